// The mailing run against bare sends: 1,000 students of a result table mailed to the
// local SMTP server of the mail tests, each with both reports built, written and
// attached, the score chart reading two earlier exams; against the same 1,000 messages
// with the same bytes sent without building or writing anything. Bare rounds and runs
// alternate (three runs unless a count is given); prints each run's times and ratio
// (run / bare), then the median. Both sides send through one sender each (a libcurl
// handle kept for the run or the round, a connection per message). The process's CPU
// time of each side is printed beside its wall time.
#include "db/schema.h"
#include "mail/mailrun.h"
#include "platform/dao/dao.h"
#include "platform/text/files.h"
#include "smtpserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

using namespace kuta;

namespace {

constexpr int kStudents = 1000;

// CPU time of this process so far (user and system), in seconds.
double cpuSeconds()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The two earlier exams of the score chart: every student's total score in each.
const QStringList kChartExams = {QStringLiteral("5"), QStringLiteral("6")};

bool fill(dao::Database& main, dao::Database& parents)
{
    for (const QString& exam : kChartExams + QStringList{QStringLiteral("7")})
        if (!db::ops::createTableWhenMissing(&main, db::fenResultLayout(QStringLiteral("fen") + exam)))
            return false;
    auto rs = main.openTable(QStringLiteral("fen7"));
    std::vector<std::unique_ptr<dao::Recordset>> earlier;
    for (const QString& exam : kChartExams)
        earlier.push_back(main.openTable(QStringLiteral("fen") + exam));
    auto veli = parents.openTable(QStringLiteral("Veli"));
    main.beginTrans();
    for (int i = 1; i <= kStudents; ++i) {
        const QString no = QStringLiteral("%1").arg(i, 5, 10, QChar(u'0'));
        rs->addNew();
        rs->setValue(QStringLiteral("s_no"), QStringLiteral("7"));
        rs->setValue(QStringLiteral("E_DERNO"), no);
        rs->setValue(QStringLiteral("E_Adi"), QStringLiteral("ÖĞRENCİ %1").arg(i));
        rs->setValue(QStringLiteral("E_Grno"), QStringLiteral("8A"));
        rs->setValue(QStringLiteral("GrupAdi"), QStringLiteral("8-A Şubesi"));
        rs->setValue(QStringLiteral("E_KT"), QStringLiteral("A"));
        for (const char* f :
             {"E_TD",       "E_TY",      "E_TN",      "E_SD",      "E_SY",      "E_SN",      "E_MD",
              "E_MY",       "E_MN",      "E_FD",      "E_FY",      "E_FN",      "E_ID",      "E_IY",
              "E_IN",       "E_TURPUAN", "E_SOSPUAN", "E_MATPUAN", "E_FENPUAN", "E_INGPUAN", "E_TOPPUAN",
              "E_TOPPUANT", "der_top",   "gder_top",  "turbas",    "topbas"})
            rs->setValue(QString::fromLatin1(f), double(i % 40) + 0.25);
        for (const char* f : {"E_CEVTUR", "E_CEVMAT", "E_CEVFEN", "E_CEVSOS", "DTUR", "DMAT", "DFEN", "DSOS"})
            rs->setValue(QString::fromLatin1(f), QStringLiteral("ABCDabcdABCD ABCDabcdABCD"));
        if (!rs->update())
            return false;
        for (size_t k = 0; k < earlier.size(); ++k) {
            dao::Recordset* exam = earlier[k].get();
            if (!exam || !exam->addNew() || !exam->setValue(QStringLiteral("E_DERNO"), no) ||
                !exam->setValue(QStringLiteral("E_TOPPUAN"), 250.5 + double(i % 50) * (k + 1)) ||
                !exam->update())
                return false;
        }
        veli->addNew();
        veli->setValue(QStringLiteral("Derno"), no);
        veli->setValue(QStringLiteral("Adi"), QStringLiteral("Veli"));
        veli->setValue(QStringLiteral("ePostasi"), QStringLiteral("veli%1@example.com").arg(i));
        if (!veli->update())
            return false;
    }
    return main.commitTrans();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString why = test::SmtpServer::unavailable();
    if (!why.isEmpty()) {
        std::printf("mail_bench: no local SMTP server: %s\n", qPrintable(why));
        return 0;
    }
    QTemporaryDir folder;
    dao::Database main;
    main.create(folder.filePath(QStringLiteral("kbr.mdb")));
    auto parents = db::prepareParentDatabase(folder.path());
    if (!parents || !fill(main, *parents)) {
        std::printf("mail_bench: the fixture could not be made: %s\n", qPrintable(main.lastError()));
        return 1;
    }

    test::SmtpServer server(test::SmtpServer::Mode::Plain);
    if (!server.running()) {
        std::printf("mail_bench: %s\n", qPrintable(server.error()));
        return 1;
    }
    mail::RunInput in;
    in.folder = folder.path();
    in.examNo = QStringLiteral("7");
    in.settings = {QStringLiteral("veli"),
                   QStringLiteral("gizli"),
                   QStringLiteral("127.0.0.1"),
                   QString::number(server.port()),
                   QStringLiteral("okul@example.com"),
                   QStringLiteral("Sınav sonucu"),
                   QStringLiteral("Sayın veli, sonuç ektedir."),
                   false};
    in.institutionName = QStringLiteral("Işık Dershanesi");
    in.examDate = QStringLiteral("14.12.2026");
    in.scienceCount = in.mathCount = in.turkishCount = QStringLiteral(" 20");
    in.socialCount = QStringLiteral(" 15");
    in.englishCount = QStringLiteral("0");
    for (const QString& exam : kChartExams)
        in.chosenExams << mail::examItem(exam, QStringLiteral("0%1.11.2026").arg(exam));

    // The bare side: the messages as the run sends them, built before any clock starts,
    // from the same rows and the same context as the run's.
    QList<mail::MailMessage> messages;
    mail::PageContext page;
    page.institutionName = in.institutionName;
    page.examDate = in.examDate;
    page.rowCount = kStudents;
    page.scienceCount = in.scienceCount;
    page.mathCount = in.mathCount;
    page.turkishCount = in.turkishCount;
    page.socialCount = in.socialCount;
    page.englishCount = in.englishCount;
    QElapsedTimer build;
    build.start();
    auto rs = main.openTable(QStringLiteral("fen7"));
    rs->setIndex(QStringLiteral("E_DERNO"));
    const mail::ResultRow::Reader rows(*rs);
    // No picture server: the chart's pictures go inside every message, as in the run.
    const QList<mail::RelatedPart> pictures = mail::inlineChartPictures(in.folder);
    for (bool more = rs->moveFirst(); more && !rs->eof(); more = rs->moveNext()) {
        const mail::ResultRow row = rows.current();
        page.earlier =
            mail::chartColumns(main, in.chosenExams, rs->value(QStringLiteral("E_DERNO")).toString());
        mail::MailMessage m;
        m.from = in.settings.sender;
        m.to =
            QStringLiteral("veli%1@example.com").arg(rs->value(QStringLiteral("E_DERNO")).toString().toInt());
        m.subject = in.settings.subject;
        m.body = in.settings.message + u' ';
        const QString pageText = mail::htmlResultPage(row, page);
        m.attachments << mail::Attachment{QStringLiteral("SinavSonucu.txt"),
                                          QStringLiteral("text/plain; charset=windows-1254"),
                                          mail::reportFileBytes(mail::textResultReport(row))}
                      << mail::Attachment{QStringLiteral("SinavSonucu.htm"),
                                          QStringLiteral("text/html; charset=windows-1254"),
                                          mail::reportFileBytes(pageText),
                                          mail::picturesOfPage(pictures, pageText)};
        messages << m;
    }
    std::printf("mail_bench: building the reports %.3f s\n", double(build.nsecsElapsed()) / 1e9);
    mail::SmtpSettings smtp;
    smtp.server = QStringLiteral("127.0.0.1");
    smtp.port = server.port();
    smtp.user = in.settings.user;
    smtp.password = in.settings.password;

    // Bare rounds and runs alternate, bare first and last: each run is set against the
    // bare rounds on either side of it, so that neither side gains from the order or
    // from a change of the machine's load between rounds.
    QElapsedTimer timer;
    double bareCpu = 0;
    auto bareSends = [&] {
        int sent = 0;
        timer.restart();
        const double cpu = cpuSeconds();
        mail::MailSender sender(smtp);
        for (const mail::MailMessage& m : messages)
            sent += sender.send(m).outcome == mail::SendOutcome::Sent;
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        bareCpu = cpuSeconds() - cpu;
        return sent == kStudents ? seconds : -1.0;
    };
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    // The server's first messages are slower than the rest: a few go before any clock.
    {
        mail::MailSender sender(smtp);
        for (int i = 0; i < 200; ++i)
            sender.send(messages[i]);
    }
    std::vector<double> ratios, cpuRatios;
    double bareBefore = bareSends();
    double bareCpuBefore = bareCpu;
    for (int r = 0; r < runs && bareBefore > 0; ++r) {
        timer.restart();
        const double cpu = cpuSeconds();
        const mail::RunResult result = mail::runMailing(main, *parents, in);
        const double run = double(timer.nsecsElapsed()) / 1e9;
        const double runCpu = cpuSeconds() - cpu;
        const double bareAfter = bareSends();
        const double bareCpuAfter = bareCpu;
        if (result.sent != kStudents || bareAfter < 0) {
            std::printf("mail_bench: not every message was sent (run %d of %d)\n", result.sent, kStudents);
            return 1;
        }
        // The run attached what it wrote: its last files hold the bare side's last bytes.
        const auto written = [&](const char* name) {
            QFile f(folder.filePath(QString::fromLatin1(name)));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        if (written("SinavSonucu.txt") != messages.last().attachments[0].bytes ||
            written("SinavSonucu.htm") != messages.last().attachments[1].bytes) {
            std::printf("mail_bench: the run's reports differ from the bare side's bytes\n");
            return 1;
        }
        const double bare = (bareBefore + bareAfter) / 2;
        const double cpuBare = (bareCpuBefore + bareCpuAfter) / 2;
        ratios.push_back(run / bare);
        cpuRatios.push_back(runCpu / cpuBare);
        std::printf("mail_bench: run %d: %d messages, bare sends %.3f s (before %.3f, after %.3f), run with "
                    "reports %.3f s, ratio %.3f; CPU bare %.3f s, run %.3f s, CPU ratio %.3f\n",
                    r + 1, kStudents, bare, bareBefore, bareAfter, run, run / bare, cpuBare, runCpu,
                    runCpu / cpuBare);
        bareBefore = bareAfter;
        bareCpuBefore = bareCpuAfter;
    }
    if (ratios.empty()) {
        std::printf("mail_bench: not every bare message was sent\n");
        return 1;
    }

    // What the writing of the reports alone takes (the rest of the run's own work is
    // building them, above).
    build.restart();
    for (const mail::MailMessage& m : messages) {
        text::writeFileAtomically(folder.filePath("a.txt"), m.attachments[0].bytes, nullptr,
                                  text::Sync::Unsynced);
        text::writeFileAtomically(folder.filePath("a.htm"), m.attachments[1].bytes, nullptr,
                                  text::Sync::Unsynced);
    }
    std::printf("mail_bench: writing the reports %.3f s\n", double(build.nsecsElapsed()) / 1e9);

    std::sort(ratios.begin(), ratios.end());
    std::sort(cpuRatios.begin(), cpuRatios.end());
    std::printf("mail_bench: %d messages, %d runs, median ratio %.3f (lowest %.3f, highest %.3f); median CPU "
                "ratio %.3f\n",
                kStudents, int(ratios.size()), ratios[ratios.size() / 2], ratios.front(), ratios.back(),
                cpuRatios[cpuRatios.size() / 2]);
    return 0;
}
