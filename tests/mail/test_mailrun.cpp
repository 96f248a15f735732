// The mailing run without its window, on result tables made for the case: a number that
// two rows hold, reports that cannot be written (a folder in a file's place, a full
// disk), and names that hold control characters; what is sent, what gonderilmeyen.txt
// and List1 receive, and the closing text.
#include "mail/mailrun.h"
#include "mailfixture.h"
#include "smtpserver.h"

#include "common/rows.h"
#include "common/testutil.h"
#include "db/schema.h"
#include "platform/text/codepage.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <thread>
#include <vector>

using namespace kuta;
using kuta::test::SmtpServer;

namespace {

const QString kAllWell = QStringLiteral("Tüm mesajlar tamam. Gönderilmeyen listesini kontrol ediniz.");
const QString kShared = QStringLiteral(" (numara birden fazla öğrencide)");
const QString kUnwritten = QStringLiteral(" (rapor dosyası yazılamadı)");

// A program folder with kbr.mdb (the result table fen7 of the given students) and
// veli.mdb (a parent's address for each given number).
struct Folder
{
    Folder(const QList<std::pair<QString, QString>>& students, const QStringList& parentNumbers)
    {
        EXPECT_TRUE(main.create(folder.file("kbr.mdb")));
        QList<QVariantMap> rows;
        for (const auto& [no, name] : students)
            rows << test::completeFenRow(no, name);
        EXPECT_TRUE(test::makeFenTable(main, "fen7", rows)) << main.lastError().toStdString();
        parents = db::prepareParentDatabase(folder.path());
        EXPECT_TRUE(parents);
        for (const QString& no : parentNumbers)
            test::addRow(parents.get(), "Veli",
                         {{"Derno", no}, {"Adi", "Veli"}, {"ePostasi", "v" + no + "@example.com"}});
    }

    mail::RunResult run(const SmtpServer& server, const QStringList& chosen = {})
    {
        mail::RunInput in = input(server.port());
        in.chosenStudents = chosen;
        return mail::runMailing(main, *parents, in);
    }

    mail::RunInput input(int port) const
    {
        mail::RunInput in;
        in.folder = folder.path();
        in.examNo = "7";
        in.settings = {
            "veli",         "gizli",          "127.0.0.1", QString::number(port), "okul@example.com",
            "Sınav sonucu", "Sonuç ektedir.", false};
        return in;
    }

    QByteArray bytes(const char* name) const
    {
        return test::readBytes(folder.file(QString::fromLatin1(name)));
    }
    QStringList notMailedLines() const
    {
        return text::decode(bytes("gonderilmeyen.txt")).split("\r\n", Qt::SkipEmptyParts);
    }

    test::TempFolder folder;
    dao::Database main;
    std::unique_ptr<dao::Database> parents;
};

QStringList recipients(const SmtpServer& server)
{
    QStringList to;
    for (const SmtpServer::Received& r : server.received())
        to += r.rcptTo;
    return to;
}

// While it lives, no file of this process may grow: every write fails as on a full disk.
class FullDisk
{
public:
    FullDisk()
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit none = old_;
        none.rlim_cur = 0;
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        set_ = ::setrlimit(RLIMIT_FSIZE, &none) == 0;
    }
    ~FullDisk()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, handler_);
    }
    bool set() const { return set_; }

private:
    rlimit old_{};
    void (*handler_)(int) = nullptr;
    bool set_ = false;
};

} // namespace

// The start refuses a sender exactly when the transport would refuse it (which would
// list every student with it): what the start lets through goes out (here to a port
// where nothing listens: no connection), what it refuses the transport refuses before
// anything is sent.
TEST(MailRun, TheStartRefusesASenderExactlyWhenTheTransportWould)
{
    const mail::SmtpSettings smtp = test::closedPortSettings();
    ASSERT_GT(smtp.port, 0);
    const QString nul(QChar(0));
    using mail::StartCheck;
    struct Case
    {
        QString sender;
        StartCheck start;
    };
    QList<Case> cases = {
        {"okul@example.com", StartCheck::Ok},
        {"  okul@example.com ", StartCheck::Ok},
        {"Okul <okul@example.com>", StartCheck::Ok},
        {"\"Işık, Dershane\" <okul@example.com>", StartCheck::Ok},
        {"okul@örnek.com.tr", StartCheck::Ok},
        {"okul@example.org (Okul)", StartCheck::BadSender},
        {"okul@exa\tmple.org", StartCheck::SenderForm},
        {"Okul <okul" + nul + "@example.com>", StartCheck::SenderForm},
        {"okul@example.com\x7f", StartCheck::SenderForm},
        // One form, whose From header reads back as the address the server is given: a
        // dot-atom on either side of the "@". A trailing dot, a comment, a colon (a group),
        // brackets, a backslash or a quote would have From name another address or none.
        {"o'kul+sonuc@posta.example.org", StartCheck::Ok},
        {"müdür.yardımcısı@örnek.com.tr", StartCheck::Ok},
        {"okul@example.org.", StartCheck::SenderForm},
        {"Okul <okul@example.org.>", StartCheck::SenderForm},
        {"okul(yorum)@example.org", StartCheck::SenderForm},
        {"okul:x@example.org", StartCheck::SenderForm},
        {"okul[1]@example.org", StartCheck::SenderForm},
        {"okul@[192.0.2.1]", StartCheck::SenderForm},
        {"ok\\ul@example.org", StartCheck::SenderForm},
        {"ok\"ul@example.org", StartCheck::SenderForm},
        {"\"okul\"@example.org", StartCheck::SenderForm},
        {".okul@example.org", StartCheck::SenderForm},
        {"okul.@example.org", StartCheck::SenderForm},
        {"ok..ul@example.org", StartCheck::SenderForm},
        {"okul@example..org", StartCheck::SenderForm},
        {"Okul <okul@example.org", StartCheck::BadSender},
        {"okul@example.org, mudur@example.org", StartCheck::BadSender},
        {"a@b@example.org", StartCheck::BadSender},
        // One address and no other: a second mailbox, a second address, or text after the
        // ">" would have every message go from another address than the one meant.
        {"<okul@example.com>", StartCheck::Ok},
        {"\"okul@example.com\" <okul@example.com>", StartCheck::Ok},
        {"Okul \"Merkez, Müdürlük\" <okul@example.com>", StartCheck::Ok},
        {"\"Okul \\\"Merkez\\\"\" <okul@example.com>", StartCheck::Ok},
        {"Okul <okul@example.org>, M <m@example.org>", StartCheck::BadSender},
        {"Okul <a@example.org> <b@example.org>", StartCheck::BadSender},
        {"a@example.org <b@example.org>", StartCheck::BadSender},
        {"Okul <a@example.org> x", StartCheck::BadSender},
        {"Okul, Merkez <a@example.org>", StartCheck::BadSender},
        {"Okul > <a@example.org>", StartCheck::BadSender},
        {"\"Okul <a@example.org>\" <b@example.org>", StartCheck::BadSender},
        {"\"Okul <a@example.org>", StartCheck::BadSender},
        {"Okul <>", StartCheck::BadSender},
        {"okul@example.org>", StartCheck::BadSender},
        {"okul", StartCheck::BadSender},
        {"", StartCheck::BadSender},
        {"okul@example.com\r\n", StartCheck::LineBreakInHeader},
        // An address that holds an RFC 2047 word's form, which a reader would decode into
        // another address ("Hack@okul.org"); "=" and "?" of any other form stand as they are.
        {"=?UTF-8?B?SGFjaw==?=@okul.org", StartCheck::SenderEncodedWord},
        {"Okul <=?UTF-8?B?SGFjaw==?=@okul.org>", StartCheck::SenderEncodedWord},
        {"hack@=?UTF-8?B?b2t1bA==?=.org", StartCheck::SenderEncodedWord},
        {"x=?utf-8?q?Hack?=y@okul.org", StartCheck::SenderEncodedWord},
        {"=?a?b?\?=x@okul.org", StartCheck::SenderEncodedWord},
        // The charset may be empty: these read as "Hack@example.org" and
        // "okul@evil.example.org".
        {"=??B?SGFjaw==?=@example.org", StartCheck::SenderEncodedWord},
        {"=??q?Hack?=@example.org", StartCheck::SenderEncodedWord},
        {"okul@=??q?evil?=.example.org", StartCheck::SenderEncodedWord},
        {"Okul <=??q?Hack?=@example.org>", StartCheck::SenderEncodedWord},
        {"a=b?c@okul.org", StartCheck::Ok},
        {"=?okul?=@okul.org", StartCheck::Ok},
        {"=?a?b?=@okul.org", StartCheck::Ok},
        {"okul@x=?y.org", StartCheck::Ok},
        {"=???Hack?=@okul.org", StartCheck::Ok}, // no encoding: read as it stands
        {"okul=??@okul.org", StartCheck::Ok},
        // A name that merely looks like a word goes as words, and reads back as typed.
        {"=?UTF-8?B?SGFjaw==?= <okul@example.com>", StartCheck::Ok},
        // An invisible character in the name or the address: the name goes into From as
        // it is, and a reader would cut it at a NUL or turn it round at a direction
        // override. Letters of other scripts are no such thing.
        {"Ok" + nul + "ul <okul@example.com>", StartCheck::SenderForm},
        {"Okul\tMerkez <okul@example.com>", StartCheck::SenderForm},
        {QStringLiteral("Okul \u202Eluko <okul@example.com>"), StartCheck::SenderForm},
        {QStringLiteral("\"Okul\u200F\" <okul@example.com>"), StartCheck::SenderForm},
        {QStringLiteral("Okul\u2066 <okul@example.com>"), StartCheck::SenderForm},
        {QStringLiteral("Okul\u061C <okul@example.com>"), StartCheck::SenderForm},
        {QStringLiteral("Okul\u200B <okul@example.com>"), StartCheck::SenderForm},
        {QStringLiteral("Okul <okul\u202E@example.com>"), StartCheck::SenderForm},
        {QStringLiteral("okul\U000E0041@example.com"), StartCheck::SenderForm},
        {QStringLiteral("Okulu\u0301 \u0627\u0644\u0645\u062f\u0631\u0633\u0629 <okul@example.com>"),
         StartCheck::Ok},
        // Turkish names and addresses at the edges of the rule: letters in either form
        // (a dotted i decomposed, as lower-casing "İ" gives it; a cedilla that combines),
        // a circumflex, a typographic apostrophe, blanks that show (no-break, narrow), a
        // letter beyond U+FFFF that shows.
        {QStringLiteral("İlköğretim Okulu Müdürlüğü <mudur@meb.k12.tr>"), StartCheck::Ok},
        {QStringLiteral("\"Atatürk’ün Okulu\" <okul@example.com>"), StartCheck::Ok},
        {QStringLiteral("Ağrı i\u0307l S\u0327ubesi <okul@example.com>"), StartCheck::Ok},
        {QStringLiteral("Işık\u00A0Dershanesi\u202FMerkez <okul@example.com>"), StartCheck::Ok},
        {QStringLiteral("Kâtip Çelebi Lisesi \U0001F4DA <okul@example.com>"), StartCheck::Ok},
        {QStringLiteral("i\u0307lc\u0327e.mu\u0308du\u0308rlu\u0308g\u0306u\u0308@örnek.k12.tr"),
         StartCheck::Ok},
        {QStringLiteral("ÇĞİÖŞÜ.çğıöşü.kâtip@eğitim.gov.tr"), StartCheck::Ok},
    };
    // Characters not seen where they stand beyond the controls and format characters, by
    // their classes: the line and paragraph separators; letters and marks Unicode calls
    // default ignorable (the Hangul fillers, the combining grapheme joiner, variation
    // selectors, Khmer and Mongolian ones, beyond U+FFFF too); the blank Braille pattern.
    // Each in the name and in the address alike.
    for (const char32_t c : {0x2028u, 0x2029u, 0x115Fu, 0x1160u, 0x3164u, 0xFFA0u, 0x2800u, 0x034Fu, 0xFE00u,
                             0xFE0Fu, 0x180Bu, 0x17B4u, 0xE0100u, 0xE01EFu, 0x2065u}) {
        const QString invisible = QString::fromUcs4(&c, 1);
        cases << Case{"Ok" + invisible + "ul <okul@example.com>", StartCheck::SenderForm}
              << Case{"\"Okul" + invisible + "\" <okul@example.com>", StartCheck::SenderForm}
              << Case{"ok" + invisible + "ul@example.com", StartCheck::SenderForm}
              << Case{"Okul <okul@exam" + invisible + "ple.com>", StartCheck::SenderForm};
    }
    mail::MailSettings settings{"veli", "gizli", "127.0.0.1", QString::number(smtp.port),
                                "",     "Konu",  "",          false};
    mail::MailSender sender(smtp);
    for (const Case& k : cases) {
        settings.sender = k.sender;
        EXPECT_EQ(mail::checkStart(settings), k.start) << k.sender.toStdString();
        mail::MailMessage m;
        m.from = k.sender;
        m.to = "veli@example.com";
        m.subject = "Konu";
        const mail::SendResult r = sender.send(m);
        EXPECT_EQ(r.outcome,
                  k.start == StartCheck::Ok ? mail::SendOutcome::NoConnection : mail::SendOutcome::Other)
            << k.sender.toStdString() << ": " << r.serverText.toStdString();
    }
}

// Two groups may give one number: the parent found by it can't be sent either report.
TEST(MailRun, ANumberOfTwoRowsIsNeverMailed)
{
    SKIP_WITHOUT_SERVER();
    struct Case
    {
        QStringList chosen;
        QStringList sentTo;
        QStringList lines; // gonderilmeyen.txt
    };
    const Case cases[] = {
        {{},
         {"v00011@example.com", "v00012@example.com"},
         {"00007 IKIZ A" + kShared, "00007 IKIZ B" + kShared}},
        {{"00007 IKIZ B"}, {}, {"00007 IKIZ B" + kShared}},
        {{"00012 ÖĞRENCİ 12", "00007 IKIZ A", "00011 ÖĞRENCİ 11"},
         {"v00012@example.com", "v00011@example.com"},
         {"00007 IKIZ A" + kShared}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.chosen.join(", ").toStdString());
        Folder f({{"00011", "ÖĞRENCİ 11"}, {"00007", "IKIZ A"}, {"00007", "IKIZ B"}, {"00012", "ÖĞRENCİ 12"}},
                 {"00007", "00011", "00012"});
        SmtpServer server(SmtpServer::Mode::Plain);
        ASSERT_TRUE(server.running()) << server.error().toStdString();
        const mail::RunResult result = f.run(server, k.chosen);
        EXPECT_EQ(recipients(server), k.sentTo);
        EXPECT_EQ(result.sent, k.sentTo.size());
        EXPECT_EQ(f.notMailedLines(), k.lines);
        EXPECT_EQ(result.notMailed, QStringList(k.lines.size(), "00007"));
        // Each message carries its own student's reports.
        for (const SmtpServer::Received& r : server.received()) {
            const auto parts = test::messageParts(r.raw);
            ASSERT_GE(parts.size(), 3); // the text report second (chart pictures may follow)
            const QString text = text::decode(parts[1].body);
            EXPECT_TRUE(text.contains("No                     :" + r.rcptTo.value(0).mid(1, 5)))
                << r.rcptTo.value(0).toStdString();
            EXPECT_FALSE(text.contains("IKIZ"));
        }
        EXPECT_NE(mail::closingText(result), kAllWell);
    }
}

// Reports that cannot be written leave every student not mailed: the closing text says
// so, and gonderilmeyen.txt holds the list whole, or (on a full disk) the last one.
TEST(MailRun, ReportsThatCannotBeWrittenAreCountedAndTheListIsNeverLostHalfWay)
{
    SKIP_WITHOUT_SERVER();
    enum class Fault { TextReportFolder, PageFolder, ListFolder, FullDisk };
    struct Case
    {
        const char* name;
        Fault fault;
        bool reportsWritten;
    };
    const Case cases[] = {{"SinavSonucu.txt a folder", Fault::TextReportFolder, false},
                          {"SinavSonucu.htm a folder", Fault::PageFolder, false},
                          {"gonderilmeyen.txt a folder", Fault::ListFolder, true},
                          {"full disk", Fault::FullDisk, false}};
    const QByteArray lastList = "00099 ESK\xdd L\xddSTE\r\n"; // the last run's, in code page 1254
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Folder f({{"00001", "AYŞE"}, {"00002", "BURAK"}, {"00003", "CEM"}}, {"00001", "00002", "00003"});
        SmtpServer server(SmtpServer::Mode::Plain);
        ASSERT_TRUE(server.running()) << server.error().toStdString();
        const QDir dir(f.folder.path());
        switch (k.fault) {
        case Fault::TextReportFolder: ASSERT_TRUE(dir.mkdir("SinavSonucu.txt")); break;
        case Fault::PageFolder: ASSERT_TRUE(dir.mkdir("SinavSonucu.htm")); break;
        case Fault::ListFolder: ASSERT_TRUE(dir.mkdir("gonderilmeyen.txt")); break;
        case Fault::FullDisk:
            ASSERT_TRUE(test::writeBytes(f.folder.file("gonderilmeyen.txt"), lastList));
            break;
        }
        mail::RunResult result;
        if (k.fault == Fault::FullDisk) {
            const FullDisk full;
            if (!full.set())
                GTEST_SKIP() << "no file size limit can be set here";
            result = f.run(server);
        } else {
            result = f.run(server);
        }

        const QStringList numbers{"00001", "00002", "00003"};
        if (k.reportsWritten) {
            EXPECT_EQ(recipients(server).size(), 3);
            EXPECT_EQ(result.sent, 3);
            EXPECT_TRUE(result.notMailed.isEmpty());
            EXPECT_TRUE(mail::closingText(result).startsWith(kAllWell));
        } else {
            EXPECT_TRUE(server.received().isEmpty());
            EXPECT_EQ(result.sent, 0);
            EXPECT_EQ(result.notMailed, numbers);
            EXPECT_TRUE(mail::closingText(result).startsWith(
                "Gönderilen: 0, gönderilemeyen: 3. Gönderilmeyen listesini kontrol ediniz."))
                << mail::closingText(result).toStdString();
        }
        switch (k.fault) {
        case Fault::TextReportFolder:
        case Fault::PageFolder:
            EXPECT_EQ(f.notMailedLines(), (QStringList{"00001 AYŞE" + kUnwritten, "00002 BURAK" + kUnwritten,
                                                       "00003 CEM" + kUnwritten}));
            EXPECT_TRUE(result.notMailedListError.isEmpty());
            break;
        case Fault::ListFolder:
        case Fault::FullDisk:
            // The list could not be written: the status line says so, and the last list stays.
            EXPECT_TRUE(result.notMailedListError.contains("gonderilmeyen.txt"));
            EXPECT_TRUE(mail::closingText(result).endsWith(result.notMailedListError));
            if (k.fault == Fault::FullDisk) {
                EXPECT_EQ(f.bytes("gonderilmeyen.txt"), lastList);
            }
            break;
        }
        EXPECT_EQ(dir.entryList({"*.tmp", ".gonderilmeyen*"}, QDir::Files | QDir::Hidden), QStringList{});
    }
}

// A number, a name or a server's reply never starts a line of gonderilmeyen.txt or an
// item of List1 of its own.
TEST(MailRun, ControlCharactersStandAsBlanksInTheListOfStudentsNotMailed)
{
    SKIP_WITHOUT_SERVER();
    // None has a parent's address.
    Folder f({{"00013", "X\r\n00099 BASKASI"},
              {"00014", "Y\n00098 Z"},
              {"00015", "A\tB\rC\x7f"
                        "D"},
              {"0\r\n16", "E"},
              {"00017", QString("F") + QChar(0x2028) + "G"}},
             {});
    SmtpServer server(SmtpServer::Mode::Plain);
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    const mail::RunResult result = f.run(server);
    EXPECT_EQ(result.notMailed, (QStringList{"0 16", "00013", "00014", "00015", "00017"}));
    const QByteArray bytes = f.bytes("gonderilmeyen.txt");
    EXPECT_EQ(bytes, "0 16 E\r\n00013 X 00099 BASKASI\r\n00014 Y 00098 Z\r\n00015 A B C D\r\n00017 F G\r\n");
}

// A server that connects and then never greets, or never makes the TLS handshake (after
// STARTTLS or from the first byte), can't be used: the run stops at the first student, as
// for a connection not made, instead of costing every student the whole limit.
TEST(MailRun, AServerThatNeverGreetsStopsTheRunAtTheFirstStudent)
{
    if (!QFile::exists("/usr/bin/python3"))
        GTEST_SKIP() << "no /usr/bin/python3";
    using Tls = test::RawSmtpServer::Tls;
    struct Case
    {
        const char* fault;
        Tls tls;
        QString step;
    };
    const Case cases[] = {{"stall-greeting", Tls::Plain, "sunucudan yanıt gelmeden"},
                          {"stall-tls", Tls::StartTls, "STARTTLS komutundan sonra"},
                          {"stall-greeting", Tls::Smtps, "bağlantı kurulamadı"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.fault) + " over " + std::to_string(int(k.tls)));
        Folder f({{"00001", "AYŞE"}, {"00002", "BURAK"}, {"00003", "CEM"}}, {"00001", "00002", "00003"});
        test::RawSmtpServer server(QString::fromLatin1(k.fault), k.tls, 60);
        ASSERT_TRUE(server.running()) << server.error().toStdString();
        mail::RunInput in = f.input(server.port());
        in.settings.ssl = k.tls == Tls::StartTls;
        in.implicitTls = k.tls == Tls::Smtps;
        in.caFile = server.caFile();
        in.messageTimeLimit = 1;
        const mail::RunResult result = mail::runMailing(f.main, *f.parents, in);
        EXPECT_TRUE(result.stopped);
        EXPECT_EQ(result.stopOutcome, mail::SendOutcome::NoConnection);
        EXPECT_EQ(result.sent, 0);
        EXPECT_EQ(result.sendFailures, 1);
        EXPECT_EQ(result.notMailed, (QStringList{"00001", "00002", "00003"}));
        const QString stopped = " (gönderim durduruldu: giden sunucuya bağlanılamadı)";
        EXPECT_EQ(f.notMailedLines(), (QStringList{"00001 AYŞE (Zaman aşımı (1 sn), " + k.step + ")",
                                                   "00002 BURAK" + stopped, "00003 CEM" + stopped}));
        EXPECT_TRUE(
            mail::stopMessage(result).startsWith("Giden sunucuya bağlanılamadı; gönderim durduruldu."));
        // One connection only: the students after the first never tried.
        EXPECT_EQ(server.commands().count("--"), 1);
    }
}

// A sender the server refuses for good (550 to MAIL FROM; an address beyond ASCII and no
// SMTPUTF8) would fail every student alike, each after logging on again: the run stops at
// the first, as for a refused login, every other student listed with the reason; so does
// a server that takes no message before a log-on (530 to MAIL FROM or RCPT TO), which
// says so, or before STARTTLS (a 530 that speaks of TLS, SSL or encryption), which says it
// wants an encrypted connection and what to do. So does a log-on the server refuses: for
// want of an encrypted connection (538 to AUTH, or a 530 to it that speaks of one) with
// that advice, never as a wrong password; a 535 as the user name or password not taken.
// A 530 whose word of encryption stands inside a name ("tls-user") asks for a log-on, with
// no advice of SSL. The first student stands with the
// server's reply: its first and last lines and those between that fit. The list and the
// message show it alike, its control characters as blanks and without the direction
// marks that would turn it round. A refusal for now (451) is that student's alone: the
// run goes on.
TEST(MailRun, ARefusedSenderOrLogOnStopsTheRunAtTheFirstStudent)
{
    if (!QFile::exists("/usr/bin/python3"))
        GTEST_SKIP() << "no /usr/bin/python3";
    struct Case
    {
        QString faults;
        QString sender;
        QString reason;                                   // the first student's
        mail::SendOutcome stop = mail::SendOutcome::Sent; // Sent: the run goes on
        QString after = {};                               // the others' when it stops
        QString message = {};                             // why it stopped, before the server's text
    };
    const QString senderRefused = " (gönderim durduruldu: sunucu gönderen adresi kabul etmedi)";
    const QString senderMessage = "Sunucu gönderen adresi kabul etmedi; gönderim durduruldu.\r";
    const QString tlsStopped = " (gönderim durduruldu: sunucu güvenli (SSL) bağlantı istiyor)";
    const QString tlsMessage = "Sunucu gönderim için güvenli (SSL) bağlantı istiyor; gönderim durduruldu. "
                               "\"SSL Kullanılsın\" kutusunu işaretleyip SMTP Port olarak sunucunun güvenli "
                               "bağlantı portunu (çoğunlukla 465) yazarak yeniden gönderiniz.\r";
    const QString loginStopped = " (gönderim durduruldu: sunucu kullanıcı adı ve şifreyle giriş istiyor)";
    const QString loginMessage =
        "Sunucu gönderim için kullanıcı adı ve şifreyle giriş istiyor; gönderim durduruldu.\r";
    const QString passwordStopped = " (gönderim durduruldu: kullanıcı adı veya şifre kabul edilmedi)";
    const QString passwordMessage =
        "Sunucu kullanıcı adını veya şifreyi kabul etmedi; gönderim durduruldu.\r";
    // A refusal of twenty lines: its last, which names the cause, is shown.
    QStringList rules;
    for (int i = 1; i <= 18; ++i)
        rules << QStringLiteral("553-Rule %1: ").arg(i, 2, 10, QLatin1Char('0')) + QString(50, u'r');
    const QString longRefusal = "refuse-mail=553-5.7.1 Sorry, we cannot take this|" + rules.join(u'|') +
                                "|553 5.7.1 <okul@example.com>: Sender address rejected";
    const Case cases[] = {
        {"varied", "Okul <mail@example.com>", "550 5.7.1 Sender not allowed to relay here",
         mail::SendOutcome::SenderRefused, senderRefused, senderMessage},
        {"none", "müdür@example.com",
         "Gönderen adresinde ASCII dışı karakter var ve sunucu SMTPUTF8 sunmuyor: müdür@example.com",
         mail::SendOutcome::SenderRefused, senderRefused, senderMessage},
        {"refuse-mail=530 5.7.0 Authentication required", "okul@example.com",
         "530 5.7.0 Authentication required", mail::SendOutcome::LoginRequired, loginStopped, loginMessage},
        {"refuse-rcpt=530 5.7.0 Authentication required", "okul@example.com",
         "530 5.7.0 Authentication required", mail::SendOutcome::LoginRequired, loginStopped, loginMessage},
        {"refuse-mail=530 5.7.0 Authentication \u202Erequired\u202C\tnow", "okul@example.com",
         "530 5.7.0 Authentication required now", mail::SendOutcome::LoginRequired, loginStopped,
         loginMessage},
        {"refuse-rcpt=530 5.7.0 Encryption required (TLS)", "okul@example.com",
         "530 5.7.0 Encryption required (TLS)", mail::SendOutcome::TlsRequired, tlsStopped, tlsMessage},
        {longRefusal, "okul@example.com",
         "553 5.7.1 Sorry, we cannot take this / " +
             rules.first(6).join(QStringLiteral(" / ")).remove("553-") +
             " / … / 5.7.1 <okul@example.com>: Sender address rejected",
         mail::SendOutcome::SenderRefused, senderRefused, senderMessage},
        {"refuse-mail=530 5.7.0 Must issue a STARTTLS command first", "okul@example.com",
         "530 5.7.0 Must issue a STARTTLS command first", mail::SendOutcome::TlsRequired, tlsStopped,
         tlsMessage},
        {"split=all,refuse-mail=530-5.7.0 Authentication required|530 5.7.0 Must issue a STARTTLS command "
         "first",
         "okul@example.com", "530 5.7.0 Authentication required / 5.7.0 Must issue a STARTTLS command first",
         mail::SendOutcome::TlsRequired, tlsStopped, tlsMessage},
        {"split=lf,refuse-mail=553-Sorry, we cannot take this|553 5.7.1 <okul@example.com>: Sender address "
         "rejected",
         "okul@example.com",
         "553 Sorry, we cannot take this / 5.7.1 <okul@example.com>: Sender address rejected",
         mail::SendOutcome::SenderRefused, senderRefused, senderMessage},
        {"refuse-auth=538 5.7.11 Encryption required for requested authentication mechanism",
         "okul@example.com", "538 5.7.11 Encryption required for requested authentication mechanism",
         mail::SendOutcome::TlsRequired, tlsStopped, tlsMessage},
        {"split=mid,refuse-auth=530 5.7.0 Must issue a STARTTLS command first", "okul@example.com",
         "530 5.7.0 Must issue a STARTTLS command first", mail::SendOutcome::TlsRequired, tlsStopped,
         tlsMessage},
        {"refuse-login=535 5.7.8 Authentication credentials invalid", "okul@example.com",
         "535 5.7.8 Authentication credentials invalid", mail::SendOutcome::LoginRefused, passwordStopped,
         passwordMessage},
        {"refuse-mail=530 5.7.0 Authentication required for tls-user", "okul@example.com",
         "530 5.7.0 Authentication required for tls-user", mail::SendOutcome::LoginRequired, loginStopped,
         loginMessage},
        {"split=all,refuse-rcpt=530 5.7.0 Log on as okul@ssl.example.org", "okul@example.com",
         "530 5.7.0 Log on as okul@ssl.example.org", mail::SendOutcome::LoginRequired, loginStopped,
         loginMessage},
        {"temp-mail", "okul@example.com", "451 4.3.0 Try again later"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.faults.toStdString());
        const bool stops = k.stop != mail::SendOutcome::Sent;
        Folder f({{"00001", "AYŞE"}, {"00002", "BURAK"}, {"00003", "CEM"}}, {"00001", "00002", "00003"});
        test::RawSmtpServer server(k.faults, false, 30);
        ASSERT_TRUE(server.running()) << server.error().toStdString();
        mail::RunInput in = f.input(server.port());
        in.settings.sender = k.sender;
        const mail::RunResult result = mail::runMailing(f.main, *f.parents, in);
        EXPECT_EQ(result.stopped, stops);
        EXPECT_EQ(result.sent, 0);
        EXPECT_EQ(result.notMailed, (QStringList{"00001", "00002", "00003"}));
        const QString first = " (" + k.reason + ")";
        const QString after = stops ? k.after : first;
        EXPECT_EQ(f.notMailedLines(),
                  (QStringList{"00001 AYŞE" + first, "00002 BURAK" + after, "00003 CEM" + after}));
        EXPECT_EQ(server.commands().count("--"), stops ? 1 : 3);
        if (stops) {
            EXPECT_EQ(result.stopOutcome, k.stop);
            EXPECT_EQ(mail::stopMessage(result), k.message + k.reason);
        }
    }
}

// A parent's address beyond ASCII asks the server for SMTPUTF8. A server that offers it
// and then refuses the MAIL FROM that asks for it, saying the refusal is of SMTPUTF8 (by
// naming it, by a code of the message's content, 5.6.x, or by 555, a parameter not
// taken), refuses that student's message alone: the sender (of ASCII) goes to every
// other parent, and the student is listed with the reason. Any other refusal may be of
// the sender itself, which every message would meet: it stops the run as for a parent
// of ASCII.
TEST(MailRun, OnlyARefusalOfSmtpUtf8ForAParentsAddressIsThatStudentsAlone)
{
    if (!QFile::exists("/usr/bin/python3"))
        GTEST_SKIP() << "no /usr/bin/python3";
    struct Case
    {
        QString reply; // to the MAIL FROM that asks for SMTPUTF8, its lines separated by "|"
        bool stops;
        QString shown = {}; // the text shown of it, when other than the reply
        QString split = {}; // where each line of every answer is cut ("split=" of the server)
    };
    const Case cases[] = {
        {"555 5.6.7 SMTPUTF8 is not accepted here", false},
        {"550 5.6.7 Non-ASCII addresses are not permitted for that sender", false},
        {"554 5.6.9 UTF-8 header message cannot be transferred", false},
        {"555 5.5.4 Unsupported option", false},
        {"501 Smtputf8 is not allowed for this account", false},
        {"553 5.1.8 Sender address refused", true},
        {"550 Sender refused", true},
        {"550 5.7.1 Sender not allowed to relay here", true},
        {"550 5.5.4 Sender address refused", true},
        {"550 5.16.7 Sender refused", true},
        // Every line of a reply is read, and listed: a later one may say it is of
        // SMTPUTF8, however the reply comes in pieces.
        {"553-Sorry, we cannot take this|553 5.6.7 SMTPUTF8 not permitted", false,
         "553 Sorry, we cannot take this / 5.6.7 SMTPUTF8 not permitted"},
        {"553-Sorry, we cannot take this|553 5.6.7 SMTPUTF8 not permitted", false,
         "553 Sorry, we cannot take this / 5.6.7 SMTPUTF8 not permitted", "all"},
        {"553-Sorry, we cannot take this|553-5.6.7 Non-ASCII address|553 Goodbye", false,
         "553 Sorry, we cannot take this / 5.6.7 Non-ASCII address / Goodbye", "5"},
        {"553-Sorry, we cannot take this|553 5.1.8 Sender address refused", true,
         "553 Sorry, we cannot take this / 5.1.8 Sender address refused", "cr"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE((k.reply + " " + k.split).toStdString());
        Folder f({{"00001", "AYŞE"}, {"00002", "BURAK"}, {"00003", "CEM"}}, {"00001", "00003"});
        test::addRow(f.parents.get(), "Veli",
                     {{"Derno", "00002"}, {"Adi", "Veli"}, {"ePostasi", "öğretmen@example.com"}});
        const QString shown = k.shown.isEmpty() ? k.reply : k.shown;
        test::RawSmtpServer server((k.split.isEmpty() ? QString() : "split=" + k.split + ",") +
                                       "refuse-utf8-mail=" + k.reply,
                                   true, 30);
        ASSERT_TRUE(server.running()) << server.error().toStdString();
        const mail::RunResult result = mail::runMailing(f.main, *f.parents, f.input(server.port()));
        EXPECT_EQ(result.stopped, k.stops);
        if (k.stops) {
            EXPECT_EQ(result.stopOutcome, mail::SendOutcome::SenderRefused);
            EXPECT_EQ(result.sent, 1);
            EXPECT_EQ(result.notMailed, (QStringList{"00002", "00003"}));
            EXPECT_EQ(f.notMailedLines(),
                      (QStringList{"00002 BURAK (" + shown + ")",
                                   "00003 CEM (gönderim durduruldu: sunucu gönderen adresi kabul etmedi)"}));
            EXPECT_EQ(server.received().size(), 1);
        } else {
            EXPECT_EQ(result.sent, 2);
            EXPECT_EQ(result.notMailed, QStringList{"00002"});
            EXPECT_EQ(f.notMailedLines(),
                      QStringList{"00002 BURAK (Alıcı adresinde ASCII dışı karakter var ve sunucu SMTPUTF8 "
                                  "isteğini kabul etmedi: " +
                                  shown + ")"});
            EXPECT_EQ(server.received().size(), 2);
        }
    }
}

// A message given up at its limit while a slow server (reading 512 bytes every 0.25 s,
// its receive buffer small) still reads it never arrives afterwards: no student listed
// as not sent is ever stored by the server, however long it reads on, so a new run mails
// no parent twice; over plain text, STARTTLS and TLS from the first byte.
TEST(MailRun, AStudentListedNotSentIsNeverMailedLater)
{
    if (!QFile::exists("/usr/bin/python3"))
        GTEST_SKIP() << "no /usr/bin/python3";
    using Tls = test::RawSmtpServer::Tls;
    const Tls modes[] = {Tls::Plain, Tls::StartTls, Tls::Smtps};
    const int n = int(std::size(modes));
    std::vector<std::unique_ptr<Folder>> folders;
    std::vector<std::unique_ptr<test::RawSmtpServer>> servers;
    for (const Tls tls : modes) {
        folders.push_back(std::make_unique<Folder>(
            QList<std::pair<QString, QString>>{{"00001", "AYŞE"}, {"00002", "BURAK"}},
            QStringList{"00001", "00002"}));
        servers.push_back(std::make_unique<test::RawSmtpServer>("slow-read", tls, 120));
        ASSERT_TRUE(servers.back()->running()) << servers.back()->error().toStdString();
    }
    // Far more than the server reads within the limit.
    QString body;
    while (body.size() < 60 * 1024)
        body += "Sınav sonucu ektedir. ";
    std::vector<mail::RunResult> results(n);
    std::vector<std::thread> runs;
    for (int i = 0; i < n; ++i)
        runs.emplace_back([&, i] {
            mail::RunInput in = folders[i]->input(servers[i]->port());
            in.settings.ssl = modes[i] == Tls::StartTls;
            in.settings.message = body;
            in.caFile = servers[i]->caFile();
            in.implicitTls = modes[i] == Tls::Smtps;
            in.messageTimeLimit = 4;
            results[i] = mail::runMailing(folders[i]->main, *folders[i]->parents, in);
        });
    for (std::thread& t : runs)
        t.join();
    const QString givenUp = " (Zaman aşımı (4 sn), iletinin sonundan sonra)";
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(int(modes[i]));
        // Left alone, the rest of a message would take the server half a minute or more.
        ASSERT_TRUE(servers[i]->waitForEveryEnd(90000));
        QStringList stored;
        for (const QByteArray& raw : servers[i]->received())
            stored << test::messageHeaders(raw).value("to");
        const QStringList lines = folders[i]->notMailedLines();
        for (const QString& line : lines) {
            if (!line.contains("veliye ulaşmış olabilir")) {
                EXPECT_FALSE(stored.contains("v" + line.left(5) + "@example.com")) << line.toStdString();
            }
        }
        EXPECT_EQ(lines, (QStringList{"00001 AYŞE" + givenUp, "00002 BURAK" + givenUp}));
        EXPECT_EQ(servers[i]->connectionEnds(), (QStringList{"reset", "reset"}));
    }
}

// An address that holds a NUL or another control character is never sent anywhere: its
// student is listed with the reason, which names the character's code (it can't be seen
// where the address is shown); an address without "@" is listed by number and name.
TEST(MailRun, AnAddressHoldingANulIsListedWithTheReasonAndNeverSent)
{
    SKIP_WITHOUT_SERVER();
    Folder f({{"00001", "AYŞE"}, {"00002", "BURAK"}, {"00003", "CEM"}, {"00004", "DENİZ"}, {"00005", "ECE"}},
             {});
    const QString nul(QChar(0));
    const QList<std::pair<QString, QString>> addresses = {{"00001", "v1@example.com"},
                                                          {"00002", "veli" + nul + "@example.com"},
                                                          {"00003", "veli@example.com" + nul},
                                                          {"00004", "ve\tli@example.com"},
                                                          {"00005", nul + "veli.example.com"}};
    for (const auto& [no, address] : addresses)
        test::addRow(f.parents.get(), "Veli", {{"Derno", no}, {"Adi", "Veli"}, {"ePostasi", address}});
    SmtpServer server(SmtpServer::Mode::Plain);
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    const mail::RunResult result = f.run(server);
    EXPECT_EQ(recipients(server), QStringList{"v1@example.com"});
    EXPECT_EQ(result.sent, 1);
    EXPECT_EQ(result.sendFailures, 0);
    EXPECT_EQ(result.notMailed, (QStringList{"00002", "00003", "00004", "00005"}));
    const QString reason = " (veli adresinde geçersiz karakter var, kod %1)";
    EXPECT_EQ(f.notMailedLines(), (QStringList{"00002 BURAK" + reason.arg(0), "00003 CEM" + reason.arg(0),
                                               "00004 DENİZ" + reason.arg(9), "00005 ECE"}));
}
