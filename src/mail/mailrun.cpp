// The result mailing run (see mailrun.h).
#include "mail/mailrun.h"

#include "platform/dao/dao.h"
#include "platform/text/codepage.h"
#include "platform/text/files.h"
#include "platform/text/lines.h"
#include "platform/text/vb.h"

#include <QDir>
#include <QFile>

namespace kuta::mail {

namespace {

const QString kIni = QStringLiteral("ePosta.ini");
const QString kNotMailed = QStringLiteral("gonderilmeyen.txt");
const QString kTextReport = QStringLiteral("SinavSonucu.txt");
const QString kPageReport = QStringLiteral("SinavSonucu.htm");

bool hasLineBreak(const QString& text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

} // namespace

// ---- ePosta.ini ----

MailIni readMailIni(const QString& folder)
{
    MailIni ini;
    const auto lines = text::readLines(QDir(folder).filePath(kIni));
    if (!lines)
        return ini;
    const auto line = [&](int n) { return n <= lines->size() ? lines->at(n - 1) : QString(); };
    ini.user = line(1);
    ini.server = line(2);
    ini.port = line(3);
    ini.sender = line(4);
    ini.subject = line(5);
    ini.ssl = text::CInt(text::Val(line(6))) ? 1 : 0;
    ini.pictureBase = line(7);
    return ini;
}

QByteArray mailIniBytes(const MailSettings& s, const QString& pictureBase)
{
    QStringList lines{s.user,   s.server,  s.port,
                      s.sender, s.subject, s.ssl ? QStringLiteral(" 1 ") : QStringLiteral(" 0 ")};
    if (!pictureBase.isEmpty())
        lines << pictureBase;
    return text::encode(text::joinLines(lines), text::CodePage::Cp1254);
}

bool writeMailIni(const QString& folder, const MailSettings& settings, const QString& pictureBase)
{
    return text::writeFileAtomically(QDir(folder).filePath(kIni), mailIniBytes(settings, pictureBase));
}

// ---- checks and items ----

int portNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 5)
        return 0;
    for (const QChar c : t)
        if (c < u'0' || c > u'9')
            return 0;
    const int n = t.toInt();
    return n >= 1 && n <= 65535 ? n : 0;
}

StartCheck checkStart(const MailSettings& s)
{
    if (s.password.trimmed().isEmpty())
        return StartCheck::NoPassword;
    if (portNumber(s.port) == 0)
        return StartCheck::BadPort;
    if (hasLineBreak(s.sender) || hasLineBreak(s.subject))
        return StartCheck::LineBreakInHeader;
    return StartCheck::Ok;
}

QString examItem(const QString& examNo, const QString& date)
{
    return examNo.rightJustified(4, u' ') + QStringLiteral("  ") + (date.isEmpty() ? QString(8, u' ') : date);
}

QString examNoOfItem(const QString& item)
{
    return text::Trim(text::Mid(item, 1, 4));
}

QString dateOfItem(const QString& item)
{
    return text::Trim(text::Mid(item, 6));
}

// ---- chart ----

namespace {

// The result tables of the first three chosen exams, opened once: a student's chart
// columns are then one seek in each.
class ChartTables
{
public:
    ChartTables(dao::Database& mainDb, const QStringList& chosenExams)
    {
        for (int k = 0; k < std::min<qsizetype>(3, chosenExams.size()); ++k) {
            const QString& item = chosenExams[k];
            Exam exam;
            exam.dateLabel = text::Mid(item, 6);
            exam.rs = mainDb.openTable(QStringLiteral("fen") + examNoOfItem(item));
            if (exam.rs && !exam.rs->setIndex(QStringLiteral("E_DERNO")))
                exam.rs.reset();
            if (exam.rs)
                exam.hasScore = exam.rs->fieldOrdinal(QStringLiteral("E_TOPPUAN")) >= 0;
            exams_.push_back(std::move(exam));
        }
    }

    std::vector<ChartColumn> columns(const QString& derno) const
    {
        std::vector<ChartColumn> columns;
        for (const Exam& exam : exams_) {
            ChartColumn col;
            col.dateLabel = exam.dateLabel;
            if (exam.rs && exam.rs->seek(QStringLiteral("="), derno)) {
                col.found = true;
                col.hasScore = exam.hasScore;
                if (col.hasScore)
                    col.score = exam.rs->value(QStringLiteral("E_TOPPUAN"));
            }
            columns.push_back(col);
        }
        return columns;
    }

private:
    struct Exam
    {
        QString dateLabel;
        std::unique_ptr<dao::Recordset> rs; // null: the table could not be read by number
        bool hasScore = false;
    };
    std::vector<Exam> exams_;
};

} // namespace

std::vector<ChartColumn> chartColumns(dao::Database& mainDb, const QStringList& chosenExams,
                                      const QString& derno)
{
    return ChartTables(mainDb, chosenExams).columns(derno);
}

// ---- the run ----

namespace {

class Run
{
public:
    Run(dao::Database& mainDb, dao::Database& parentDb, const RunInput& input,
        const std::function<void(const RunProgress&)>& progress)
        : mainDb_(mainDb), parentDb_(parentDb), in_(input), progress_(progress)
    {
    }

    RunResult go();

private:
    void refreshHeadings();
    void handle(const QString& derno);
    void recordNotMailed(const QString& derno, const QString& reason = {});
    QString nameOfRow() const;

    dao::Database& mainDb_;
    dao::Database& parentDb_;
    const RunInput& in_;
    const std::function<void(const RunProgress&)>& progress_;
    RunResult result_;
    std::unique_ptr<dao::Recordset> results_, parents_;
    std::optional<ResultRow::Reader> rows_; // the rows of results_
    std::optional<ChartTables> chart_;
    QFile notMailedFile_;
    PageContext page_;
    std::optional<MailSender> sender_; // one for the whole run
};

QString Run::nameOfRow() const
{
    return results_->value(QStringLiteral("E_Adi")).toString();
}

void Run::recordNotMailed(const QString& derno, const QString& reason)
{
    result_.notMailed << derno;
    QString line = derno + u' ' + nameOfRow();
    if (!reason.isEmpty())
        line += u' ' + reason;
    if (notMailedFile_.isOpen()) {
        notMailedFile_.write(text::encode(line + QStringLiteral("\r\n"), text::CodePage::Cp1254));
        notMailedFile_.flush();
    }
}

void Run::refreshHeadings()
{
    result_.institutionName = in_.institutionName;
    result_.examDate = in_.examDate;
    auto constants = mainDb_.openTable(QStringLiteral("sabit1"));
    if (!constants || !constants->setIndex(QStringLiteral("S_NO")) ||
        !constants->seek(QStringLiteral("="), in_.examNo))
        return;
    const QString name = constants->value(QStringLiteral("der_adi")).toString();
    if (!name.isEmpty())
        result_.institutionName = name;
    const QString date = constants->text(QStringLiteral("tarih"));
    if (!date.isEmpty())
        result_.examDate = date;
}

void Run::handle(const QString& derno)
{
    if (result_.stopped) {
        recordNotMailed(derno);
        return;
    }
    if (!parents_ || !parents_->seek(QStringLiteral("="), derno)) {
        recordNotMailed(derno);
        return;
    }
    const QString address = parents_->value(QStringLiteral("ePostasi")).toString().trimmed();
    if (!isSingleAddress(address)) {
        recordNotMailed(derno);
        return;
    }
    RunProgress progress;
    progress.statusText = derno + u' ' + address;

    const ResultRow row = rows_->current();
    page_.earlier = chart_->columns(derno);
    const QByteArray textBytes = reportFileBytes(textResultReport(row));
    const QString page = htmlResultPage(row, page_);
    const QByteArray pageBytes = reportFileBytes(page);
    progress.reportText = page;
    const QDir folder(in_.folder);
    // A report that cannot be written means this student is not mailed: the files
    // then hold nothing of another student's that could be taken for this one's.
    if (!text::writeFileAtomically(folder.filePath(kTextReport), textBytes, nullptr, text::Sync::Unsynced) ||
        !text::writeFileAtomically(folder.filePath(kPageReport), pageBytes, nullptr, text::Sync::Unsynced)) {
        recordNotMailed(derno, QStringLiteral("(rapor dosyası yazılamadı)"));
        return;
    }

    MailMessage message;
    message.from = in_.settings.sender;
    message.to = address;
    message.subject = in_.settings.subject;
    message.body = in_.settings.message + u' ';
    message.attachments << Attachment{kTextReport, QStringLiteral("text/plain; charset=windows-1254"),
                                      textBytes}
                        << Attachment{kPageReport, QStringLiteral("text/html; charset=windows-1254"),
                                      pageBytes};
    const SendResult sent = sender_->send(message);
    if (sent.outcome == SendOutcome::Sent) {
        ++result_.sent;
    } else {
        ++result_.sendFailures;
        recordNotMailed(derno, QStringLiteral("(%1)").arg(sent.serverText));
        if (sent.outcome == SendOutcome::NoConnection || sent.outcome == SendOutcome::TlsFailed ||
            sent.outcome == SendOutcome::LoginRefused) {
            result_.stopped = true;
            result_.stopOutcome = sent.outcome;
            result_.stopText = sent.serverText;
        }
    }
    if (progress_)
        progress_(progress);
}

RunResult Run::go()
{
    result_.start = checkStart(in_.settings);
    if (result_.start != StartCheck::Ok)
        return result_;

    writeMailIni(in_.folder, in_.settings, in_.pictureBase);
    notMailedFile_.setFileName(QDir(in_.folder).filePath(kNotMailed));
    notMailedFile_.open(QIODevice::WriteOnly | QIODevice::Truncate);
    refreshHeadings();

    SmtpSettings smtp;
    smtp.server = in_.settings.server.trimmed();
    smtp.port = portNumber(in_.settings.port);
    smtp.user = in_.settings.user;
    smtp.password = in_.settings.password;
    smtp.tls = in_.settings.ssl;
    smtp.caFile = in_.caFile;
    smtp.implicitTls = in_.implicitTls;
    sender_.emplace(std::move(smtp));

    // The exam's result table, opened afresh for this run.
    results_ = mainDb_.openTable(QStringLiteral("fen") + in_.examNo);
    result_.tableOpened = results_ && results_->setIndex(QStringLiteral("E_DERNO"));
    parents_ = parentDb_.openTable(QStringLiteral("Veli"));
    if (parents_ && !parents_->setIndex(QStringLiteral("Derno")))
        parents_.reset();

    if (result_.tableOpened) {
        rows_.emplace(*results_);
        chart_.emplace(mainDb_, in_.chosenExams);
        page_.institutionName = result_.institutionName;
        page_.examDate = result_.examDate;
        page_.rowCount = results_->recordCount();
        page_.scienceCount = in_.scienceCount;
        page_.mathCount = in_.mathCount;
        page_.turkishCount = in_.turkishCount;
        page_.socialCount = in_.socialCount;
        page_.englishCount = in_.englishCount;
        page_.pictureBase = in_.pictureBase;
        if (!in_.chosenStudents.isEmpty()) {
            for (const QString& item : in_.chosenStudents) {
                const QString derno = item.left(5);
                if (results_->seek(QStringLiteral("="), derno))
                    handle(derno);
            }
        } else {
            for (bool more = results_->moveFirst(); more && !results_->eof(); more = results_->moveNext())
                handle(results_->value(QStringLiteral("E_DERNO")).toString());
        }
    }
    notMailedFile_.close();
    return result_;
}

} // namespace

RunResult runMailing(dao::Database& mainDb, dao::Database& parentDb, const RunInput& input,
                     const std::function<void(const RunProgress&)>& progress)
{
    return Run(mainDb, parentDb, input, progress).go();
}

QString closingText(const RunResult& result)
{
    if (result.sendFailures == 0 && !result.stopped)
        return QStringLiteral("Tüm mesajlar tamam. Gönderilmeyen listesini kontrol ediniz.");
    return QStringLiteral("Gönderilen: %1, gönderilemeyen: %2. Gönderilmeyen listesini kontrol ediniz.")
        .arg(result.sent)
        .arg(result.notMailed.size());
}

QString stopMessage(const RunResult& result)
{
    switch (result.stopOutcome) {
    case SendOutcome::LoginRefused:
        return QStringLiteral("Sunucu kullanıcı adını veya şifreyi kabul etmedi; gönderim durduruldu.\r%1")
            .arg(result.stopText);
    case SendOutcome::TlsFailed:
        return QStringLiteral("Sunucuyla güvenli (SSL) bağlantı kurulamadı; gönderim durduruldu.\r%1")
            .arg(result.stopText);
    default:
        return QStringLiteral("Giden sunucuya bağlanılamadı; gönderim durduruldu.\r%1").arg(result.stopText);
    }
}

} // namespace kuta::mail
