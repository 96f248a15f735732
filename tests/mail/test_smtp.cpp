// The SMTP transport against a real local server: plain, STARTTLS and implicit TLS,
// logins accepted and refused, a refused recipient, and the message as received.
#include "platform/mail/smtp.h"
#include "smtpserver.h"

#include <gtest/gtest.h>

using kuta::mail::Attachment;
using kuta::mail::MailMessage;
using kuta::mail::SendOutcome;
using kuta::mail::SmtpSettings;
using kuta::test::SmtpServer;

namespace {

// The subject and body hold non-ASCII letters, and the body ends in a space; the delivery test
// checks that all of these arrive unchanged. The first attachment contains a line holding only
// ".", which ends the SMTP DATA phase unless the transport dot-stuffs it, so equal bytes at the
// server show that it does.
MailMessage sampleMessage(const QString& to = QStringLiteral("veli@example.com"))
{
    MailMessage m;
    m.from = QStringLiteral("okul@example.com");
    m.to = to;
    m.subject = QStringLiteral("Sınav sonucu: Öğrenci İŞÇĞÜ");
    m.body = QStringLiteral("Sayın veli,\r\nsonuç ektedir. ");
    m.attachments << Attachment{QStringLiteral("SinavSonucu.txt"),
                                QStringLiteral("text/plain; charset=windows-1254"),
                                QByteArray("Ad\xfd Soyad\xfd\r\n.\r\n")}
                  << Attachment{QStringLiteral("SinavSonucu.htm"),
                                QStringLiteral("text/html; charset=windows-1254"),
                                QByteArray("<HTML>\xdd\xfe\xf0</HTML>\r\n")};
    return m;
}

// Points at the test server on loopback. Its CA file lets the certificate be trusted, and tls asks
// for TLS to be required.
SmtpSettings settingsFor(const SmtpServer& server, bool tls = false)
{
    SmtpSettings s;
    s.server = QStringLiteral("127.0.0.1");
    s.port = server.port();
    s.user = QStringLiteral("veli");
    s.password = QStringLiteral("gizli");
    s.tls = tls;
    s.caFile = server.caFile();
    s.timeoutSeconds = 20;
    return s;
}

} // namespace

TEST(SmtpTransport, DeliversOneMessageWithBodySubjectAndAttachmentsAsGiven)
{
    SKIP_WITHOUT_SERVER();
    SmtpServer server(SmtpServer::Mode::Plain);
    ASSERT_TRUE(server.running()) << server.error().toStdString();

    const auto result = kuta::mail::sendMail(settingsFor(server), sampleMessage());
    ASSERT_EQ(result.outcome, SendOutcome::Sent) << result.serverText.toStdString();

    const auto got = server.received();
    // Exactly one envelope arrives, with the sender and the single recipient taken from the
    // message.
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].mailFrom, "okul@example.com");
    EXPECT_EQ(got[0].rcptTo, QStringList{"veli@example.com"});
    const auto headers = kuta::test::messageHeaders(got[0].raw);
    EXPECT_EQ(headers.value("from"), "okul@example.com");
    EXPECT_EQ(headers.value("to"), "veli@example.com");
    EXPECT_FALSE(headers.contains("cc"));
    EXPECT_FALSE(headers.value("date").isEmpty());
    // The subject is read back through header decoding, so the non-ASCII subject must reach the
    // server in an encoded form.
    EXPECT_EQ(kuta::test::decodedHeader(headers.value("subject")),
              QStringLiteral("Sınav sonucu: Öğrenci İŞÇĞÜ"));

    const auto parts = kuta::test::messageParts(got[0].raw);
    // One text body part followed by one part per attachment, in the order they were given.
    ASSERT_EQ(parts.size(), 3);
    EXPECT_TRUE(parts[0].headers.value("content-type").startsWith("text/plain; charset=UTF-8"));
    EXPECT_EQ(QString::fromUtf8(parts[0].body), QStringLiteral("Sayın veli,\r\nsonuç ektedir. "));
    const auto m = sampleMessage();
    // Each attachment keeps its own content type and charset and arrives with exactly the given
    // bytes.
    for (int i = 0; i < 2; ++i) {
        const auto& part = parts[i + 1];
        EXPECT_TRUE(part.headers.value("content-type").contains("charset=windows-1254"));
        EXPECT_TRUE(part.headers.value("content-disposition").contains(m.attachments[i].name));
        EXPECT_EQ(part.body, m.attachments[i].bytes);
    }
}

TEST(SmtpTransport, StartTlsAndImplicitTlsCheckTheCertificate)
{
    SKIP_WITHOUT_SERVER();
    {
        SmtpServer server(SmtpServer::Mode::StartTls);
        ASSERT_TRUE(server.running()) << server.error().toStdString();
        auto s = settingsFor(server, true);
        auto r = kuta::mail::sendMail(s, sampleMessage());
        EXPECT_EQ(r.outcome, SendOutcome::Sent) << r.serverText.toStdString();
        // Only one message arrives: the TLS failure that follows is never delivered, which the
        // count of 2 below also shows.
        EXPECT_EQ(server.received().size(), 1);
        // Without the test CA the certificate is not trusted.
        s.caFile.clear();
        r = kuta::mail::sendMail(s, sampleMessage());
        EXPECT_EQ(r.outcome, SendOutcome::TlsFailed);
        // STARTTLS is used when offered even while not required.
        s = settingsFor(server, false);
        r = kuta::mail::sendMail(s, sampleMessage());
        EXPECT_EQ(r.outcome, SendOutcome::Sent) << r.serverText.toStdString();
        EXPECT_EQ(server.received().size(), 2);
    }
    {
        SmtpServer server(SmtpServer::Mode::Smtps);
        ASSERT_TRUE(server.running()) << server.error().toStdString();
        auto s = settingsFor(server, false);
        // Implicit TLS starts TLS at connection time, without STARTTLS, and the tls flag stays
        // false.
        s.implicitTls = true;
        const auto r = kuta::mail::sendMail(s, sampleMessage());
        EXPECT_EQ(r.outcome, SendOutcome::Sent) << r.serverText.toStdString();
        EXPECT_EQ(server.received().size(), 1);
    }
}

TEST(SmtpTransport, RefusalsComeBackAsTheirOutcomeWithTheServersText)
{
    SKIP_WITHOUT_SERVER();
    SmtpServer server(SmtpServer::Mode::Plain);
    ASSERT_TRUE(server.running()) << server.error().toStdString();

    auto s = settingsFor(server);
    // A wrong password yields LoginRefused, and serverText starts with the server's 535 reply.
    s.password = QStringLiteral("yanlis");
    auto r = kuta::mail::sendMail(s, sampleMessage());
    EXPECT_EQ(r.outcome, SendOutcome::LoginRefused);
    EXPECT_TRUE(r.serverText.startsWith("535")) << r.serverText.toStdString();

    // The test server refuses this recipient with 550, which yields RecipientRefused.
    r = kuta::mail::sendMail(settingsFor(server), sampleMessage(QStringLiteral("red@example.com")));
    EXPECT_EQ(r.outcome, SendOutcome::RecipientRefused);
    EXPECT_TRUE(r.serverText.startsWith("550")) << r.serverText.toStdString();

    // TLS required by the user, not offered by the server.
    r = kuta::mail::sendMail(settingsFor(server, true), sampleMessage());
    EXPECT_EQ(r.outcome, SendOutcome::TlsFailed);

    // Header text that would change the message is refused before any connection.
    auto m = sampleMessage();
    m.subject = QStringLiteral("Sonuç\r\nBcc: x@example.com");
    EXPECT_EQ(kuta::mail::sendMail(settingsFor(server), m).outcome, SendOutcome::Other);
    m = sampleMessage(QStringLiteral("a@example.com, b@example.com"));
    EXPECT_EQ(kuta::mail::sendMail(settingsFor(server), m).outcome, SendOutcome::Other);
    // Of the five attempts, none reached delivery: the first three were refused by the server or
    // by TLS, and the last two never connected.
    EXPECT_TRUE(server.received().isEmpty());
}

// One sender for many messages: each goes over a connection of its own with only its
// own envelope, whatever the message before it met.
TEST(SmtpTransport, OneSenderSendsEachMessageOnItsOwn)
{
    SKIP_WITHOUT_SERVER();
    // Plainly, and with work done while each message waits on the server: the same
    // dialogues, the work done once for every message that goes out.
    for (const bool withWork : {false, true}) {
        SmtpServer server(SmtpServer::Mode::Plain);
        ASSERT_TRUE(server.running()) << server.error().toStdString();
        // One MailSender is reused across messages whose outcomes differ, to show that a failure
        // does not carry over to the next message.
        kuta::mail::MailSender sender(settingsFor(server));
        const QStringList to = {"veli1@example.com", "red@example.com", "veli2@example.com",
                                "a@example.com, b@example.com", "veli3@example.com"};
        const QList<SendOutcome> expected = {SendOutcome::Sent, SendOutcome::RecipientRefused,
                                             SendOutcome::Sent, SendOutcome::Other, SendOutcome::Sent};
        QList<int> works;
        for (int i = 0; i < to.size(); ++i) {
            int done = 0;
            const auto r = withWork ? sender.send(sampleMessage(to[i]), [&] { ++done; })
                                    : sender.send(sampleMessage(to[i]));
            works << done;
            EXPECT_EQ(r.outcome, expected[i]) << to[i].toStdString() << ": " << r.serverText.toStdString();
        }
        // The callback runs once for each message that reaches the server, even when the recipient
        // is refused, and never for the address list that is refused before connecting.
        EXPECT_EQ(works, withWork ? (QList<int>{1, 1, 1, 0, 1}) : QList<int>(5, 0));
        const auto got = server.received();
        // Only the three Sent messages arrive, each with only its own recipient in RCPT TO and in
        // the To header.
        ASSERT_EQ(got.size(), 3);
        QStringList peers;
        for (int i = 0; i < 3; ++i) {
            const QString address = QStringLiteral("veli%1@example.com").arg(i + 1);
            EXPECT_EQ(got[i].mailFrom, "okul@example.com");
            EXPECT_EQ(got[i].rcptTo, QStringList{address});
            EXPECT_EQ(kuta::test::messageHeaders(got[i].raw).value("to"), address);
            EXPECT_FALSE(got[i].peer.isEmpty());
            // A distinct peer for every message shows that each one used a fresh connection.
            EXPECT_FALSE(peers.contains(got[i].peer)) << "two messages over one connection";
            peers << got[i].peer;
        }
    }
    {
        // Over STARTTLS: every message checks the certificate, and one that is not
        // trusted stays refused.
        SmtpServer server(SmtpServer::Mode::StartTls);
        ASSERT_TRUE(server.running()) << server.error().toStdString();
        kuta::mail::MailSender trusted(settingsFor(server, true));
        auto s = settingsFor(server, true);
        s.caFile.clear();
        kuta::mail::MailSender untrusted(s);
        for (int i = 0; i < 2; ++i) {
            // The trusted sender alternates with the untrusted one, so a trusted connection
            // succeeding in between never makes the untrusted sender pass.
            const auto r = i == 0 ? trusted.send(sampleMessage()) : trusted.send(sampleMessage(), [] {});
            EXPECT_EQ(r.outcome, SendOutcome::Sent) << r.serverText.toStdString();
            EXPECT_EQ(untrusted.send(sampleMessage()).outcome, SendOutcome::TlsFailed);
        }
        const auto got = server.received();
        ASSERT_EQ(got.size(), 2);
        EXPECT_NE(got[0].peer, got[1].peer);
    }
}

TEST(SmtpTransport, AClosedPortIsNoConnection)
{
    const SmtpSettings s = kuta::test::closedPortSettings();
    ASSERT_GT(s.port, 0);
    // A port with nothing listening yields NoConnection, as opposed to Other for messages refused
    // before connecting.
    EXPECT_EQ(kuta::mail::sendMail(s, sampleMessage()).outcome, SendOutcome::NoConnection);
}

TEST(SmtpTransport, AddressChecks)
{
    using kuta::mail::isSingleAddress;
    for (const char* good : {"veli@example.com", "a.b-c@okul.k12.tr"})
        EXPECT_TRUE(isSingleAddress(QString::fromUtf8(good))) << good;
    // Rejected forms include empty or partial addresses, two '@', spaces, lists split by ',' or
    // ';', CRLF, angle brackets and control characters. Any of these could add recipients or
    // commands.
    for (const char* bad :
         {"", "@", "veli@", "@example.com", "a@b@c", "a b@c.com", "a@b.com,c@d.com", "a@b.com;c@d",
          "a@b.com\r\nRCPT TO:<x@y>", "<a@b.com>", "a\t@b.com", "a@b\x7f.com", "a@b.com\xc2\x85"})
        EXPECT_FALSE(isSingleAddress(QString::fromUtf8(bad))) << bad;
    // mailboxAddress takes the bare address from the "Name <address>" form.
    EXPECT_EQ(kuta::mail::mailboxAddress(QStringLiteral("Okul <okul@example.com>")), "okul@example.com");
}

// A NUL (or any control character) in an address never reaches a command or a header:
// the message is refused before a connection is made, with a text that says why.
TEST(SmtpTransport, AnAddressHoldingANulIsRefusedBeforeAnythingIsSent)
{
    using namespace Qt::StringLiterals;
    // Nothing listens here: a message that went out would fail as no connection.
    const SmtpSettings s = kuta::test::closedPortSettings();
    ASSERT_GT(s.port, 0);
    // A one-character string holding NUL, placed at the start, middle or end of an address.
    const QString nul(QChar(0));
    struct Case
    {
        QString from, to, text;
    };
    const QList<Case> cases = {
        {"okul@example.com", "veli" + nul + "@example.com", u"Alıcı adresinde geçersiz karakter var"_s},
        {"okul@example.com", "veli@example.com" + nul, u"Alıcı adresinde geçersiz karakter var"_s},
        {"okul@example.com", nul + "veli@example.com", u"Alıcı adresinde geçersiz karakter var"_s},
        {"Okul <okul" + nul + "@example.com>", "veli@example.com",
         u"Gönderen adresinde geçersiz karakter var"_s},
        {"okul@example.com", "a@b.com, c@d.com", u"Alıcı adresi tek bir e-posta adresi değil"_s},
    };
    // Each case must end as Other with the exact Turkish reason in serverText, and not as
    // NoConnection, which shows the check runs before any connection attempt.
    for (const Case& k : cases) {
        MailMessage m = sampleMessage(k.to);
        m.from = k.from;
        const auto r = kuta::mail::sendMail(s, m);
        EXPECT_EQ(r.outcome, SendOutcome::Other) << k.text.toStdString();
        EXPECT_EQ(r.serverText, k.text);
    }
}
