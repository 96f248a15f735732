// The SMTP transport against servers that stall or drop the connection, addresses the
// server must be told about (SMTPUTF8), and the message's headers read by a strict
// RFC 5322 parser under time zones east and west of UTC.
#include "platform/mail/smtp.h"
#include "smtpserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <optional>
#include <thread>
#include <vector>

using kuta::mail::MailMessage;
using kuta::mail::SendOutcome;
using kuta::mail::SmtpSettings;
using kuta::test::RawSmtpServer;
using Fault = kuta::test::RawSmtpServer::Fault;

namespace {

#define SKIP_WITHOUT_PYTHON()                                                                                \
    do {                                                                                                     \
        if (!QFile::exists(QStringLiteral("/usr/bin/python3")))                                              \
            GTEST_SKIP() << "no /usr/bin/python3";                                                           \
    } while (0)

MailMessage message(const QString& to = QStringLiteral("veli@example.com"))
{
    MailMessage m;
    m.from = QStringLiteral("okul@example.com");
    m.to = to;
    m.subject = QStringLiteral("Sınav sonucu");
    m.body = QStringLiteral("Sonuç ektedir. ");
    m.attachments << kuta::mail::Attachment{QStringLiteral("SinavSonucu.txt"),
                                            QStringLiteral("text/plain; charset=windows-1254"),
                                            QByteArray("Ad\xfd\r\n.\r\n")};
    return m;
}

SmtpSettings settingsFor(const RawSmtpServer& server, int limitSeconds = 20)
{
    SmtpSettings s;
    s.server = QStringLiteral("127.0.0.1");
    s.port = server.port();
    s.user = QStringLiteral("veli");
    s.password = QStringLiteral("gizli");
    s.timeoutSeconds = limitSeconds;
    return s;
}

// message() sent to each server, all at once, each on a thread of its own.
std::vector<kuta::mail::SendResult> sendToEach(const std::vector<std::unique_ptr<RawSmtpServer>>& servers,
                                               int limitSeconds)
{
    std::vector<kuta::mail::SendResult> results(servers.size());
    std::vector<std::thread> senders;
    for (size_t i = 0; i < servers.size(); ++i)
        senders.emplace_back(
            [&, i] { results[i] = kuta::mail::sendMail(settingsFor(*servers[i], limitSeconds), message()); });
    for (std::thread& t : senders)
        t.join();
    return results;
}

} // namespace

// A server that stops answering at any step costs a message no more than its limit; one
// that has accepted the message (250 to the ".") and never answers QUIT has it sent, and
// one that never answers the "." may have taken it.
// Time running out before the server has greeted and taken the log-on (its TLS handshake
// over STARTTLS or from the first byte included) means the server can't be used: no
// connection, which stops a run. Left alone, a stalled connection would last until the
// server ends (30 s): the bound on the time taken holds on a loaded machine and still
// tells the limit was kept.
TEST(SmtpFaults, AStalledServerCostsAMessageNoMoreThanItsLimit)
{
    SKIP_WITHOUT_PYTHON();
    using Tls = RawSmtpServer::Tls;
    struct Case
    {
        Fault fault;
        Tls tls;
        SendOutcome outcome;
        const char* text; // the text of what failed
        bool mayHaveArrived = false;
    };
    const Case cases[] = {
        {Fault::StallGreeting, Tls::Plain, SendOutcome::NoConnection,
         "Zaman aşımı (1 sn), sunucudan yanıt gelmeden"},
        {Fault::StallGreeting, Tls::Smtps, SendOutcome::NoConnection,
         "Zaman aşımı (1 sn), bağlantı kurulamadı"},
        {Fault::StallTls, Tls::StartTls, SendOutcome::NoConnection,
         "Zaman aşımı (1 sn), STARTTLS komutundan sonra"},
        {Fault::StallRcpt, Tls::Plain, SendOutcome::TimedOut, "Zaman aşımı (1 sn), RCPT TO komutundan sonra"},
        {Fault::StallDot, Tls::Plain, SendOutcome::TimedOut, "Zaman aşımı (1 sn), iletinin sonundan sonra",
         true},
        {Fault::StallQuit, Tls::Plain, SendOutcome::Sent, "250 2.0.0 accepted"},
    };
    for (const Case& k : cases) {
        const std::string name =
            RawSmtpServer::faultName(k.fault).toStdString() + " over " + std::to_string(int(k.tls));
        RawSmtpServer server(RawSmtpServer::faultName(k.fault), k.tls, 30);
        ASSERT_TRUE(server.running()) << server.error().toStdString();
        SmtpSettings s = settingsFor(server, 1);
        s.caFile = server.caFile();
        s.tls = k.tls == Tls::StartTls;
        s.implicitTls = k.tls == Tls::Smtps;
        QElapsedTimer clock;
        clock.start();
        const auto r = kuta::mail::sendMail(s, message());
        const qint64 ms = clock.elapsed();
        EXPECT_EQ(r.outcome, k.outcome) << name << ": " << r.serverText.toStdString();
        EXPECT_GE(ms, 1000) << name;
        EXPECT_LT(ms, 10000) << name;
        EXPECT_EQ(r.serverText.toStdString(), k.text) << name;
        EXPECT_EQ(r.mayHaveArrived, k.mayHaveArrived) << name;
    }
}

// A message the server accepted stays sent when QUIT is never answered, and the answer is
// awaited kQuitWait (4 s), not the rest of the message's limit (60 s); on the caller's
// thread and on a thread of its own alike. The wait is timed from when the server got
// QUIT (it can only be seen late, which shortens the time measured); the margin is for
// a loaded machine.
TEST(SmtpFaults, AnUnansweredQuitCostsAFewSecondsAtMost)
{
    SKIP_WITHOUT_PYTHON();
    using Clock = std::chrono::steady_clock;
    constexpr auto kMargin = std::chrono::seconds(4);
    std::unique_ptr<RawSmtpServer> servers[2];
    for (auto& server : servers) {
        server = std::make_unique<RawSmtpServer>(Fault::StallQuit, false, 90);
        ASSERT_TRUE(server->running()) << server->error().toStdString();
    }
    kuta::mail::SendResult results[2];
    std::optional<Clock::time_point> quitSeen[2];
    Clock::time_point ended[2];
    std::thread waits[2];
    for (int i = 0; i < 2; ++i)
        waits[i] = std::thread([&, i] {
            std::atomic<bool> done = false;
            std::thread watch([&] {
                while (!done && !quitSeen[i]) {
                    if (servers[i]->commands().contains("QUIT"))
                        quitSeen[i] = Clock::now();
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            });
            kuta::mail::MailSender sender(settingsFor(*servers[i], 60));
            results[i] = i == 0 ? sender.send(message()) : sender.send(message(), {}, [] {});
            ended[i] = Clock::now();
            done = true;
            watch.join();
            // Logged only after the end: it took no time at all.
            if (!quitSeen[i] && servers[i]->commands().contains("QUIT"))
                quitSeen[i] = ended[i];
        });
    for (std::thread& t : waits)
        t.join();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(results[i].outcome, SendOutcome::Sent) << i << ": " << results[i].serverText.toStdString();
        EXPECT_EQ(results[i].serverText, "250 2.0.0 accepted") << i;
        ASSERT_TRUE(quitSeen[i].has_value()) << i;
        EXPECT_LT(ended[i] - *quitSeen[i], kuta::mail::kQuitWait + kMargin) << i;
        EXPECT_EQ(servers[i]->received().size(), 1) << i;
    }
}

// Every answer read once, however it comes in pieces: each line cut after its first,
// second, third or fourth byte, in the middle of its text, before its CR, between its CR
// and LF, or sent byte by byte (the log-on's answers byte by byte always), the end of one
// line going with the beginning of the next; in one line or three, each with a text of its
// own. The answers to MAIL FROM, RCPT TO, DATA and the "." are each refused in turn (the
// result then holds that answer, every line of it, the code once, a blank after it) or
// accepted (the result holds the answer to the "."), and the connection is cut inside an
// answer (never Sent; after the "." it may have arrived). In three lines whose last one's
// code is another, the last decides: each step refused after two lines that accept (the
// result then names the refusing code before its line), and accepted after two that
// refuse. Over plain text,
// STARTTLS and TLS from the first byte, on the caller's thread and through its events
// alike.
TEST(SmtpFaults, AnAnswerThatComesInPiecesIsReadOnce)
{
    SKIP_WITHOUT_PYTHON();
    using Tls = RawSmtpServer::Tls;
    const QStringList cuts = {"1", "2", "3", "4", "mid", "cr", "lf", "all"};
    struct Step
    {
        QString sender; // the local part: which step the server refuses, cuts or turns
        SendOutcome outcome;
        QString text;        // the result's text
        bool turned = false; // in three lines whatever the user asked for: sent once
        bool mayHaveArrived = false;
    };
    const QString bye = QStringLiteral("Bağlantı koptu, ");
    const QString queued = QStringLiteral("250 2.0.0 Ok: queued as 7D3F2A91C");
    const QList<Step> steps = {
        {"none", SendOutcome::Sent, queued},
        {"mail", SendOutcome::SenderRefused, "550 5.7.1 Sender not allowed to relay here"},
        {"rcpt", SendOutcome::RecipientRefused, "553 5.1.3 Recipient rejected: no such mailbox"},
        {"data", SendOutcome::Other, "554 5.5.1 No valid recipients, data refused"},
        {"dot", SendOutcome::Other, "552 5.3.4 Message too big for this system"},
        {"cut%1-mail", SendOutcome::Other, bye + "MAIL FROM komutundan sonra"},
        {"cut%1-rcpt", SendOutcome::Other, bye + "RCPT TO komutundan sonra"},
        {"cut%1-dot", SendOutcome::Other, bye + "iletinin sonundan sonra", false, true},
        {"turnmail", SendOutcome::SenderRefused,
         "250 2.1.0 Sender ok, go on / second line for 250 here / 550 5.7.1 Sender not allowed to relay here",
         true},
        {"turnrcpt", SendOutcome::RecipientRefused,
         "250 2.1.5 Recipient ok, mailbox exists / second line for 250 here / 553 5.1.3 Recipient rejected: "
         "no such mailbox",
         true},
        {"turndata", SendOutcome::Other,
         "354 3.0.0 End data with <CR><LF>.<CR><LF> / second line for 354 here / 554 5.5.1 No valid "
         "recipients, data refused",
         true},
        {"turndot", SendOutcome::Other,
         "250 2.0.0 Ok: queued as 7D3F2A91C / second line for 250 here / 552 5.3.4 Message too big for this "
         "system",
         true},
        {"backmail", SendOutcome::Sent, queued, true},
        {"backrcpt", SendOutcome::Sent, queued, true},
        {"backdata", SendOutcome::Sent, queued, true},
        {"backdot", SendOutcome::Sent,
         "552 5.3.4 Message too big for this system / second line for 552 here / " + queued, true},
    };
    // Where a cut answer ends, for each cut: within the first line, before and after its
    // CR, and in the second line of three.
    const int cutAt[] = {1, 2, 3, 4, 12, 30, 35, 45};
    struct Sent
    {
        QString what;
        Step step;
        kuta::mail::SendResult result;
    };
    std::vector<std::unique_ptr<RawSmtpServer>> servers;
    std::vector<std::vector<Sent>> sent;
    sent.reserve(3 * cuts.size()); // each thread holds on to its own list
    std::vector<std::thread> senders;
    for (const Tls tls : {Tls::Plain, Tls::StartTls, Tls::Smtps}) {
        servers.push_back(std::make_unique<RawSmtpServer>(QStringLiteral("varied,split=all"), tls, 120));
        const RawSmtpServer& server = *servers.back();
        ASSERT_TRUE(server.running()) << server.error().toStdString();
        for (int c = 0; c < cuts.size(); ++c) {
            sent.emplace_back();
            senders.emplace_back([&, tls, c, out = &sent.back()] {
                for (const bool multi : {false, true}) {
                    SmtpSettings s = settingsFor(server, 60);
                    s.user = "split=" + cuts[c] + (multi ? ",multi" : "");
                    s.caFile = server.caFile();
                    s.tls = tls == Tls::StartTls;
                    s.implicitTls = tls == Tls::Smtps;
                    kuta::mail::MailSender sender(s);
                    for (int i = 0; i < steps.size(); ++i) {
                        Step step = steps[i];
                        if (step.turned && multi)
                            continue;
                        if (step.sender.contains(u'%'))
                            step.sender = step.sender.arg(cutAt[c]);
                        // In three lines, the server's answer shows them all.
                        if (multi && step.text.front().isDigit())
                            step.text +=
                                " / second line for " + step.text.first(3) + " here / last line, the end";
                        MailMessage m = message();
                        m.from = step.sender + "@example.com";
                        const bool events = (c + i) % 2 == 1;
                        const auto r = events ? sender.send(m, {}, [] {}) : sender.send(m);
                        out->push_back({s.user + QStringLiteral(" over %1, ").arg(int(tls)) +
                                            (events ? "events, " : "direct, ") + step.sender,
                                        step, r});
                    }
                }
            });
        }
    }
    for (std::thread& t : senders)
        t.join();
    for (const auto& list : sent)
        for (const Sent& k : list) {
            EXPECT_EQ(k.result.outcome, k.step.outcome)
                << k.what.toStdString() << ": " << k.result.serverText.toStdString();
            EXPECT_EQ(k.result.serverText.toStdString(), k.step.text.toStdString()) << k.what.toStdString();
            EXPECT_EQ(k.result.mayHaveArrived, k.step.mayHaveArrived) << k.what.toStdString();
        }
    // The server kept each message it accepted and each whose answer to "." was cut, once:
    // two for each cut, in one line and in three, and the four accepted after refusing
    // lines.
    for (const auto& server : servers)
        EXPECT_EQ(server->received().size(), cuts.size() * 8);
}

// In the log-on too a reply of several lines is judged by its last line, its text every
// line's, shown without the continuation "-": a greeting or an answer to AUTH whose first
// lines accept and whose last refuses is a refusal, one whose first lines refuse and
// whose last accepts lets the message go; whole or byte by byte.
TEST(SmtpFaults, ALogOnReplyIsJudgedByItsLastLine)
{
    SKIP_WITHOUT_PYTHON();
    struct Case
    {
        const char* faults;
        SendOutcome outcome;
        const char* text;
    };
    const Case cases[] = {
        {"turn-greeting", SendOutcome::Other,
         "220 127.0.0.1 raw ESMTP / second line for 220 here / 554 5.3.2 No service here after all"},
        {"turn-auth", SendOutcome::LoginRefused,
         "235 2.7.0 ok / second line for 235 here / 535 5.7.8 Authentication refused after all"},
        {"back-auth", SendOutcome::Sent, "250 2.0.0 accepted"},
    };
    std::vector<std::unique_ptr<RawSmtpServer>> servers;
    QStringList names;
    for (const Case& k : cases)
        for (const char* split : {"", ",split=all"}) {
            names << QString::fromLatin1(k.faults) + QString::fromLatin1(split);
            servers.push_back(std::make_unique<RawSmtpServer>(names.back(), false, 60));
            ASSERT_TRUE(servers.back()->running()) << servers.back()->error().toStdString();
        }
    const std::vector<kuta::mail::SendResult> results = sendToEach(servers, 30);
    for (size_t i = 0; i < servers.size(); ++i) {
        const Case& k = cases[i / 2];
        const std::string name = names[i].toStdString();
        EXPECT_EQ(results[i].outcome, k.outcome) << name << ": " << results[i].serverText.toStdString();
        EXPECT_EQ(results[i].serverText.toStdString(), k.text) << name;
        EXPECT_EQ(servers[i]->received().size(), k.outcome == SendOutcome::Sent ? 1 : 0) << name;
    }
}

// Cut short (the program is ending), a message stalled at any step ends within the time
// it was left, not its limit (60 s): stalled in the log-on, after RCPT TO, after its "."
// (it may then have arrived); one the server accepted stays sent while QUIT goes
// unanswered. The time left is given once the server is stalled; the margin is for a
// loaded machine.
TEST(SmtpFaults, AMessageCutShortEndsWithinTheTimeItWasLeft)
{
    SKIP_WITHOUT_PYTHON();
    using Clock = std::chrono::steady_clock;
    constexpr auto kLeft = std::chrono::seconds(1);
    constexpr auto kMargin = std::chrono::seconds(4);
    struct Case
    {
        Fault fault;
        const char* stalledAt; // the command the server has when it is stalled
        SendOutcome outcome;
        const char* text;
        bool mayHaveArrived;
    };
    const Case cases[] = {
        {Fault::StallGreeting, "--", SendOutcome::TimedOut,
         "Gönderim yarıda kesildi, sunucudan yanıt gelmeden", false},
        {Fault::StallRcpt, "RCPT TO:<veli@example.com>", SendOutcome::TimedOut,
         "Gönderim yarıda kesildi, RCPT TO komutundan sonra", false},
        {Fault::StallDot, "DATA", SendOutcome::TimedOut, "Gönderim yarıda kesildi, iletinin sonundan sonra",
         true},
        {Fault::StallQuit, "QUIT", SendOutcome::Sent, "250 2.0.0 accepted", false},
    };
    for (const Case& k : cases) {
        const std::string name = RawSmtpServer::faultName(k.fault).toStdString();
        RawSmtpServer server(k.fault, false, 90);
        ASSERT_TRUE(server.running()) << server.error().toStdString();
        kuta::mail::MailSender sender(settingsFor(server, 60));
        std::optional<Clock::time_point> cut;
        const auto r = sender.send(message(), {}, [&] {
            if (!cut && server.commands().contains(QString::fromLatin1(k.stalledAt))) {
                cut = Clock::now();
                sender.cutShort(kLeft);
            }
        });
        const auto ended = Clock::now();
        ASSERT_TRUE(cut.has_value()) << name;
        EXPECT_LT(ended - *cut, kLeft + kMargin) << name;
        EXPECT_EQ(r.outcome, k.outcome) << name << ": " << r.serverText.toStdString();
        EXPECT_EQ(r.serverText.toStdString(), k.text) << name;
        EXPECT_EQ(r.mayHaveArrived, k.mayHaveArrived) << name;
    }
}

// While a message waits on a stalled server (for its whole limit of 3 s), the caller's
// events go on again and again, never held up for more than a fraction of the wait, and
// the work to do while waiting is done once. (They come every few hundredths of a second;
// the bounds leave room for a loaded machine.)
TEST(SmtpFaults, WaitingLetsTheCallersEventsThrough)
{
    SKIP_WITHOUT_PYTHON();
    for (const Fault fault : {Fault::StallDot, Fault::StallQuit}) {
        RawSmtpServer server(fault, false, 30);
        ASSERT_TRUE(server.running()) << server.error().toStdString();
        kuta::mail::MailSender sender(settingsFor(server, 3));
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, longestGap = 0;
        int events = 0, works = 0;
        sender.send(
            message(), [&] { ++works; },
            [&] {
                ++events;
                longestGap = std::max(longestGap, clock.elapsed() - last);
                last = clock.elapsed();
            });
        longestGap = std::max(longestGap, clock.elapsed() - last);
        EXPECT_EQ(works, 1);
        EXPECT_GE(clock.elapsed(), 3000);
        EXPECT_GE(events, 5) << RawSmtpServer::faultName(fault).toStdString();
        EXPECT_LT(longestGap, 1000) << RawSmtpServer::faultName(fault).toStdString();
    }
}

// Each message has the whole of its limit at every step: a server slow to greet, to
// answer EHLO or to log on gets the message within it. (The slow steps take more than
// 20 s together; the servers are tried side by side.)
TEST(SmtpFaults, ASlowGreetingOrLogOnHasTheWholeLimit)
{
    SKIP_WITHOUT_PYTHON();
    const QStringList cases = {"slow-greeting=21", "slow-greeting=11,slow-ehlo=11", "slow-auth=21"};
    std::vector<std::unique_ptr<RawSmtpServer>> servers;
    for (const QString& faults : cases) {
        servers.push_back(std::make_unique<RawSmtpServer>(faults, false, 90));
        ASSERT_TRUE(servers.back()->running()) << servers.back()->error().toStdString();
    }
    const std::vector<kuta::mail::SendResult> results = sendToEach(servers, 60);
    for (size_t i = 0; i < servers.size(); ++i) {
        EXPECT_EQ(results[i].outcome, SendOutcome::Sent)
            << cases[int(i)].toStdString() << ": " << results[i].serverText.toStdString();
        EXPECT_EQ(servers[i]->received().size(), 1) << cases[int(i)].toStdString();
    }
}

// A server not reached within the limit is no connection (which stops a run); one
// reached that then says nothing is a time-out of that message (see above).
TEST(SmtpFaults, AConnectionNotMadeInTimeIsNoConnection)
{
    // A listener whose one place in its queue is taken: a further connection is never
    // answered.
    int port = 0;
    const int listener = kuta::test::loopbackSocket(port);
    ASSERT_GE(listener, 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    int unused = 0;
    const int queued = kuta::test::loopbackSocket(unused);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(quint16(port));
    ASSERT_EQ(::connect(queued, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    SmtpSettings s;
    s.server = QStringLiteral("127.0.0.1");
    s.port = port;
    s.timeoutSeconds = 2;
    const auto r = kuta::mail::sendMail(s, message());
    EXPECT_EQ(r.outcome, SendOutcome::NoConnection) << r.serverText.toStdString();
    EXPECT_EQ(r.serverText, QStringLiteral("Zaman aşımı (2 sn), bağlantı kurulamadı"));
    ::close(queued);
    ::close(listener);
}

// A reply is read for what it says, however long: a message the server accepted is Sent
// whatever the length of the answer to its "." (one line of 1 MB, 100,000 lines: its
// first lines and its last shown, within 500 characters), a refusal of any length is the
// server's refusal (200 characters of a line kept), a long answer to RCPT TO is read
// past. An answer in the log-on too long to read says so.
TEST(SmtpFaults, ALongAnswerIsReadForWhatItSays)
{
    SKIP_WITHOUT_PYTHON();
    struct Case
    {
        const char* faults;
        SendOutcome outcome;
        QString text; // what the result's text begins with
        int stored;
        qsizetype cutAt = 0; // the length of the result's text where it is cut (and marked)
        QString ends = {};   // what the result's text ends with, when it is long
    };
    const Case cases[] = {
        {"big-dot", SendOutcome::Sent, "250 xxxxxxxxxx", 1, 201},
        {"many-lines-dot", SendOutcome::Sent, "250 line 0 / line 1 / line 2 / line 3", 1, 0,
         " / … / 2.0.0 accepted"},
        {"big-rcpt", SendOutcome::Sent, "250 2.0.0 accepted", 1},
        {"big-refusal-dot", SendOutcome::Other, "550 xxxxxxxxxx", 0, 201},
        {"big-greeting", SendOutcome::Other, "Sunucunun karşılama yanıtı çok uzun", 0},
        {"big-ehlo", SendOutcome::Other, "Sunucunun EHLO komutuna yanıtı çok uzun", 0},
        {"many-lines-ehlo", SendOutcome::Other, "Sunucunun EHLO komutuna yanıtı çok uzun", 0},
    };
    for (const Case& k : cases) {
        RawSmtpServer server(QString::fromLatin1(k.faults), false, 30);
        ASSERT_TRUE(server.running()) << server.error().toStdString();
        const auto r = kuta::mail::sendMail(settingsFor(server), message());
        EXPECT_EQ(r.outcome, k.outcome) << k.faults << ": " << r.serverText.toStdString();
        EXPECT_TRUE(r.serverText.startsWith(k.text))
            << k.faults << ": " << r.serverText.left(80).toStdString();
        if (k.cutAt > 0) {
            EXPECT_EQ(r.serverText.size(), k.cutAt) << k.faults;
            EXPECT_TRUE(r.serverText.endsWith(u'…')) << k.faults;
        } else if (!k.ends.isEmpty()) {
            EXPECT_TRUE(r.serverText.endsWith(k.ends)) << k.faults << ": " << r.serverText.toStdString();
            EXPECT_LE(r.serverText.size(), 500) << k.faults;
        } else {
            EXPECT_LE(r.serverText.size(), 200) << k.faults;
        }
        EXPECT_EQ(server.received().size(), k.stored) << k.faults;
    }
}

// A connection the server drops is recorded by the step after which it went, never by
// the last good answer before it.
TEST(SmtpFaults, ADroppedConnectionSaysWhatFailed)
{
    SKIP_WITHOUT_PYTHON();
    struct Case
    {
        Fault fault;
        QStringList where; // one of them (a drop after 354 may meet the message on its way)
    };
    const Case cases[] = {
        {Fault::DropRcpt, {"RCPT TO komutundan sonra"}},
        {Fault::DropData, {"DATA komutundan sonra"}},
        {Fault::DropAfter354, {"ileti gönderilirken", "iletinin sonundan sonra"}},
        {Fault::DropDot, {"iletinin sonundan sonra"}},
    };
    for (const Case& k : cases) {
        const std::string name = RawSmtpServer::faultName(k.fault).toStdString();
        RawSmtpServer server(k.fault, false, 10);
        ASSERT_TRUE(server.running()) << server.error().toStdString();
        const auto r = kuta::mail::sendMail(settingsFor(server), message());
        EXPECT_EQ(r.outcome, SendOutcome::Other) << name << ": " << r.serverText.toStdString();
        EXPECT_TRUE(r.serverText.startsWith(QStringLiteral("Bağlantı koptu, ")))
            << r.serverText.toStdString();
        EXPECT_TRUE(std::any_of(k.where.begin(), k.where.end(),
                                [&](const QString& w) { return r.serverText.contains(w); }))
            << name << ": " << r.serverText.toStdString();
        EXPECT_FALSE(r.serverText.contains(QStringLiteral("250 ok")) || r.serverText.contains("354 go"))
            << r.serverText.toStdString();
        // Gone after the whole message was read (drop-dot): the server may have taken it.
        // Dropped right after 354, the server read none of it: the message, handed over
        // whole or not, came back from the server's machine unread (a message that came
        // in before the drop would be taken there, and may have arrived: that rare turn is
        // the only other outcome).
        if (k.fault == Fault::DropDot) {
            EXPECT_TRUE(r.mayHaveArrived) << name;
        } else if (k.fault != Fault::DropAfter354 || r.serverText.endsWith(QStringLiteral("gönderilirken"))) {
            EXPECT_FALSE(r.mayHaveArrived) << name;
        }
    }
}

// A message whose end never left this machine (the server stopped reading, its window
// full, the rest of the message in the connection's send queue) did not arrive, whatever
// step the time ran out at: after the whole message was handed over ("iletinin sonundan
// sonra") as while it was being handed over. The server stops reading right after 354
// or some KB into the message; messages of about 18 KB (a class's report) and 300 KB, over
// plain text and STARTTLS, on servers side by side. The smaller ones on a server that
// reads them whole and then says nothing may have arrived (the limit leaves a loaded
// machine's server the time to read them).
// A message given up is given up for good: its connection is reset, so a server that
// goes on reading, slowly (512 bytes every 0.25 s, its receive buffer small), never gets
// the rest, nor the "." that would have it store the message, over plain text, STARTTLS
// and TLS from the first byte alike. Closed in order, the system would send the rest on
// and the server store the message seconds after it was given up as not sent.
TEST(SmtpFaults, AMessageLeftInTheSendQueueHasNotArrived)
{
    SKIP_WITHOUT_PYTHON();
    using Tls = RawSmtpServer::Tls;
    struct Case
    {
        const char* faults;
        Tls tls;
        int attachmentBytes;
        bool mayHaveArrived;
        bool readsOn = false; // the server reads what comes until the connection ends
    };
    const Case cases[] = {
        {"stop-reading=0", Tls::Plain, 17 * 1024, false},
        {"stop-reading=0", Tls::StartTls, 17 * 1024, false},
        {"stop-reading=1000", Tls::Plain, 17 * 1024, false},
        {"stop-reading=4096", Tls::StartTls, 300 * 1024, false},
        {"stop-reading=0,split=all", Tls::Plain, 300 * 1024, false},
        {"stall-dot", Tls::Plain, 17 * 1024, true, true},
        {"stall-dot", Tls::StartTls, 17 * 1024, true, true},
        // More than the server reads within the limit, over TLS too (where it takes a
        // record of 16 KB at a time), and less than the system queues at once.
        {"slow-read", Tls::Plain, 60 * 1024, false, true},
        {"slow-read", Tls::StartTls, 60 * 1024, false, true},
        {"slow-read", Tls::Smtps, 60 * 1024, false, true},
    };
    const int n = int(std::size(cases));
    std::vector<std::unique_ptr<RawSmtpServer>> servers;
    for (const Case& k : cases) {
        servers.push_back(std::make_unique<RawSmtpServer>(QString::fromLatin1(k.faults), k.tls, 120));
        ASSERT_TRUE(servers.back()->running()) << servers.back()->error().toStdString();
    }
    std::vector<kuta::mail::SendResult> results(n);
    std::vector<std::thread> senders;
    for (int i = 0; i < n; ++i)
        senders.emplace_back([&, i] {
            SmtpSettings s = settingsFor(*servers[i], 4);
            s.caFile = servers[i]->caFile();
            s.tls = cases[i].tls == Tls::StartTls;
            s.implicitTls = cases[i].tls == Tls::Smtps;
            MailMessage m = message();
            QByteArray bytes;
            for (int b = 0; bytes.size() < cases[i].attachmentBytes; ++b)
                bytes += QByteArray::number(b * 7919 % 100003) + ' ';
            m.attachments[0].bytes = bytes;
            results[i] = kuta::mail::sendMail(s, m);
        });
    for (std::thread& t : senders)
        t.join();
    for (int i = 0; i < n; ++i) {
        const Case& k = cases[i];
        const std::string name = std::string(k.faults) + " over " + std::to_string(int(k.tls)) + ", " +
                                 std::to_string(k.attachmentBytes);
        const auto& r = results[i];
        EXPECT_EQ(r.outcome, SendOutcome::TimedOut) << name << ": " << r.serverText.toStdString();
        EXPECT_EQ(r.mayHaveArrived, k.mayHaveArrived) << name << ": " << r.serverText.toStdString();
        if (k.mayHaveArrived || k.attachmentBytes < 100 * 1024) {
            EXPECT_EQ(r.serverText.toStdString(), "Zaman aşımı (4 sn), iletinin sonundan sonra") << name;
        }
        if (k.readsOn) {
            // Left alone, the rest of a slowly read message would take the server half a
            // minute.
            ASSERT_TRUE(servers[i]->waitForEveryEnd(90000)) << name;
            EXPECT_EQ(servers[i]->connectionEnds(), QStringList{QStringLiteral("reset")}) << name;
        }
        EXPECT_TRUE(servers[i]->received().isEmpty()) << name;
    }
}

// A lasting refusal of the sender (550 to MAIL FROM) is SenderRefused: every message with
// it would be refused alike. One for now (451), or of this message's size (552), is the
// message's own; 530 asks for a log-on, or, naming STARTTLS, for an encrypted connection.
// Whether a refusal is about SMTPUTF8 or STARTTLS is read from every line of the reply,
// however its lines come in pieces.
TEST(SmtpFaults, OnlyALastingRefusalOfMailFromRefusesTheSender)
{
    SKIP_WITHOUT_PYTHON();
    struct Case
    {
        const char* faults;
        const char* from;
        SendOutcome outcome;
        const char* text;
        const char* to = "veli@example.com";
    };
    const Case cases[] = {
        {"varied", "mail@example.com", SendOutcome::SenderRefused,
         "550 5.7.1 Sender not allowed to relay here"},
        {"temp-mail", "okul@example.com", SendOutcome::Other, "451 4.3.0 Try again later"},
        {"big-mail", "okul@example.com", SendOutcome::Other,
         "552 5.3.4 Message size exceeds fixed maximum message size"},
        // SMTPUTF8, offered and then refused: asked for by the recipient's address alone,
        // the refusal is that message's; asked for by the sender's, it is the sender's.
        {"refuse-utf8-mail", "okul@example.com", SendOutcome::RecipientRefused,
         "Alıcı adresinde ASCII dışı karakter var ve sunucu SMTPUTF8 isteğini kabul etmedi: 555 5.6.7 "
         "SMTPUTF8 is not accepted here",
         "öğretmen@example.com"},
        {"refuse-utf8-mail", "müdür@example.com", SendOutcome::SenderRefused,
         "555 5.6.7 SMTPUTF8 is not accepted here", "öğretmen@example.com"},
        {"refuse-utf8-mail", "müdür@example.com", SendOutcome::SenderRefused,
         "555 5.6.7 SMTPUTF8 is not accepted here"},
        // A refusal not of SMTPUTF8 may be of the sender itself, whoever asked for it.
        {"refuse-utf8-mail=553 5.1.8 Sender address refused", "okul@example.com", SendOutcome::SenderRefused,
         "553 5.1.8 Sender address refused", "öğretmen@example.com"},
        // Of several lines, any may say the refusal is of SMTPUTF8: the text shown holds
        // them all.
        {"refuse-utf8-mail=553-Sorry, we cannot take this|553 5.6.7 SMTPUTF8 not permitted",
         "okul@example.com", SendOutcome::RecipientRefused,
         "Alıcı adresinde ASCII dışı karakter var ve sunucu SMTPUTF8 isteğini kabul etmedi: 553 Sorry, we "
         "cannot take this / 5.6.7 SMTPUTF8 not permitted",
         "öğretmen@example.com"},
        {"split=4,refuse-utf8-mail=553-Sorry, we cannot take this|553 5.6.7 SMTPUTF8 not permitted",
         "okul@example.com", SendOutcome::RecipientRefused,
         "Alıcı adresinde ASCII dışı karakter var ve sunucu SMTPUTF8 isteğini kabul etmedi: 553 Sorry, we "
         "cannot take this / 5.6.7 SMTPUTF8 not permitted",
         "öğretmen@example.com"},
        {"split=all,refuse-utf8-mail=550-Sorry|550-5.6.7 Non-ASCII addresses are not permitted|550 Try later",
         "okul@example.com", SendOutcome::RecipientRefused,
         "Alıcı adresinde ASCII dışı karakter var ve sunucu SMTPUTF8 isteğini kabul etmedi: 550 Sorry / "
         "5.6.7 "
         "Non-ASCII addresses are not permitted / Try later",
         "öğretmen@example.com"},
        {"split=lf,refuse-utf8-mail=550-Sorry, we cannot take this|550-your request for smtputf8|550 was "
         "refused",
         "okul@example.com", SendOutcome::RecipientRefused,
         "Alıcı adresinde ASCII dışı karakter var ve sunucu SMTPUTF8 isteğini kabul etmedi: 550 Sorry, we "
         "cannot take this / your request for smtputf8 / was refused",
         "öğretmen@example.com"},
        {"split=cr,refuse-utf8-mail=553-5.6.7 Non-ASCII address|553", "okul@example.com",
         SendOutcome::RecipientRefused,
         "Alıcı adresinde ASCII dışı karakter var ve sunucu SMTPUTF8 isteğini kabul etmedi: 553 5.6.7 "
         "Non-ASCII address",
         "öğretmen@example.com"},
        // No line says so (5.16.7 and 5.5.6 are no codes of the message's content).
        {"split=mid,refuse-utf8-mail=553-Sorry, we cannot take this|553 5.1.8 Sender address refused",
         "okul@example.com", SendOutcome::SenderRefused,
         "553 Sorry, we cannot take this / 5.1.8 Sender address refused", "öğretmen@example.com"},
        {"refuse-utf8-mail=550-5.16.7 Sender refused|550-5.5.6 here|550 5.1.0 Sender unknown",
         "okul@example.com", SendOutcome::SenderRefused,
         "550 5.16.7 Sender refused / 5.5.6 here / 5.1.0 Sender unknown", "öğretmen@example.com"},
        // Of the sender's own address, a refusal of SMTPUTF8 in any line is the sender's.
        {"split=3,refuse-utf8-mail=553-Sorry, we cannot take this|553 5.6.7 SMTPUTF8 not permitted",
         "müdür@example.com", SendOutcome::SenderRefused,
         "553 Sorry, we cannot take this / 5.6.7 SMTPUTF8 not permitted"},
        // 530: the server takes no sender before a log-on (none is made here: the user
        // name is empty), in one line or several.
        {"refuse-mail=530 5.7.0 Authentication required", "okul@example.com", SendOutcome::LoginRequired,
         "530 5.7.0 Authentication required"},
        {"split=mid,refuse-mail=530-5.7.0 Authentication required|530 5.7.0 Log on first", "okul@example.com",
         SendOutcome::LoginRequired, "530 5.7.0 Authentication required / 5.7.0 Log on first"},
        // A 530 that names STARTTLS, in any line and any case, wants an encrypted
        // connection first, however it comes in pieces; other refusals that name it stay
        // what their code makes them.
        {"refuse-mail=530 5.7.0 Must issue a STARTTLS command first", "okul@example.com",
         SendOutcome::TlsRequired, "530 5.7.0 Must issue a STARTTLS command first"},
        {"split=all,refuse-mail=530-5.7.0 Authentication required|530 5.7.0 Must issue a STARTTLS command "
         "first",
         "okul@example.com", SendOutcome::TlsRequired,
         "530 5.7.0 Authentication required / 5.7.0 Must issue a STARTTLS command first"},
        {"split=lf,refuse-mail=530-5.7.0 Must issue a starttls command first|530 5.7.0 Then log on",
         "okul@example.com", SendOutcome::TlsRequired,
         "530 5.7.0 Must issue a starttls command first / 5.7.0 Then log on"},
        {"split=20,refuse-mail=530-Must issue a STARTTLS|530-command first|530", "okul@example.com",
         SendOutcome::TlsRequired, "530 Must issue a STARTTLS / command first"},
        {"refuse-mail=550 5.7.1 Sender refused, STARTTLS or not", "okul@example.com",
         SendOutcome::SenderRefused, "550 5.7.1 Sender refused, STARTTLS or not"},
    };
    for (const Case& k : cases) {
        RawSmtpServer server(QString::fromLatin1(k.faults), true, 10);
        ASSERT_TRUE(server.running()) << server.error().toStdString();
        MailMessage m = message(QString::fromUtf8(k.to));
        m.from = QString::fromUtf8(k.from);
        SmtpSettings settings = settingsFor(server);
        if (k.outcome == SendOutcome::LoginRequired || k.outcome == SendOutcome::TlsRequired)
            settings.user.clear();
        const auto r = kuta::mail::sendMail(settings, m);
        EXPECT_EQ(r.outcome, k.outcome) << k.faults << ": " << r.serverText.toStdString();
        EXPECT_EQ(r.serverText.toStdString(), k.text) << k.faults;
        EXPECT_TRUE(server.commands().filter(QStringLiteral("RCPT")).isEmpty()) << k.faults;
    }
}

// A refusal's text holds every line of it, however the reply comes in pieces: each line
// cut at every place in turn, and byte by byte. The code shows once, and again only where
// a line's code is another; a line of nothing but the code adds nothing.
TEST(SmtpFaults, ARefusalOfSeveralLinesShowsEveryLine)
{
    SKIP_WITHOUT_PYTHON();
    struct Case
    {
        const char* reply; // to MAIL FROM, its lines separated by "|"
        SendOutcome outcome;
        const char* text;
    };
    const Case cases[] = {
        {"553-Sorry, we cannot take this|553 5.7.1 <okul@example.com>: Sender address rejected",
         SendOutcome::SenderRefused,
         "553 Sorry, we cannot take this / 5.7.1 <okul@example.com>: Sender address rejected"},
        {"550-|550-5.7.1 Relaying denied.|550-  |550 5.7.1 See the site", SendOutcome::SenderRefused,
         "550 5.7.1 Relaying denied. / 5.7.1 See the site"},
        {"451-4.3.0 Try again later|451", SendOutcome::Other, "451 4.3.0 Try again later"},
        {"250-Sender ok|550 5.7.1 Not after all", SendOutcome::SenderRefused,
         "250 Sender ok / 550 5.7.1 Not after all"},
        {"250-Sender ok|550", SendOutcome::SenderRefused, "250 Sender ok / 550"},
    };
    struct Sent
    {
        QString split;
        kuta::mail::SendResult result;
    };
    std::vector<std::unique_ptr<RawSmtpServer>> servers;
    std::vector<std::vector<Sent>> sent(std::size(cases) * 4);
    for (const Case& k : cases) {
        servers.push_back(
            std::make_unique<RawSmtpServer>("refuse-mail=" + QString::fromLatin1(k.reply), false, 120));
        ASSERT_TRUE(servers.back()->running()) << servers.back()->error().toStdString();
    }
    std::vector<std::thread> senders;
    for (size_t c = 0; c < std::size(cases); ++c) {
        const Case& k = cases[c];
        const RawSmtpServer& server = *servers[c];
        // Every place in the longest line (its CR LF included), and the named ones.
        QStringList splits = {"all", "mid", "cr", "lf"};
        qsizetype longest = 0;
        for (const QString& line : QString::fromLatin1(k.reply).split(u'|'))
            longest = std::max(longest, line.size() + 2);
        for (qsizetype at = 1; at < longest; ++at)
            splits << QString::number(at);
        for (int part = 0; part < 4; ++part)
            senders.emplace_back([&, splits, part, out = &sent[senders.size()]] {
                for (qsizetype i = part; i < splits.size(); i += 4) {
                    SmtpSettings s = settingsFor(server, 60);
                    s.user = "split=" + splits[i];
                    out->push_back({splits[i], kuta::mail::sendMail(s, message())});
                }
            });
    }
    for (std::thread& t : senders)
        t.join();
    for (size_t i = 0; i < sent.size(); ++i) {
        const Case& k = cases[i / 4];
        for (const Sent& one : sent[i]) {
            const std::string name = k.reply + (" split=" + one.split.toStdString());
            EXPECT_EQ(one.result.outcome, k.outcome) << name << ": " << one.result.serverText.toStdString();
            EXPECT_EQ(one.result.serverText.toStdString(), k.text) << name;
        }
    }
}

// A reply too long to show whole keeps its first line and its last, which most often
// names the cause, each within 200 characters, and of the lines between as many as fit,
// in their order, a "…" where the rest were left out: the whole within 500 characters,
// however the reply comes in pieces.
TEST(SmtpFaults, ALongReplyKeepsItsFirstAndLastLine)
{
    SKIP_WITHOUT_PYTHON();
    const QString last = QStringLiteral("5.7.1 <okul@example.com>: Sender address rejected");
    // Twenty lines: eighteen rules between, six of which fit.
    QStringList rules;
    for (int i = 1; i <= 18; ++i)
        rules << QStringLiteral("Rule %1: ").arg(i, 2, 10, QLatin1Char('0')) + QString(50, u'r');
    // First and last lines longer than a line may show, cut; two of ten between fit.
    QStringList shortRules;
    for (int i = 1; i <= 10; ++i)
        shortRules << QStringLiteral("Rule %1: ").arg(i, 2, 10, QLatin1Char('0')) + QString(21, u's');
    const QString longFirst = "5.7.1 " + QString(300, u'a'), longLast = "5.7.1 " + QString(300, u'z');
    const struct Case
    {
        QStringList lines; // of the reply to MAIL FROM, each without its code
        QString text;
    } cases[] = {
        {QStringList{"5.7.1 Sorry, we cannot take this"} << rules << last,
         "553 5.7.1 Sorry, we cannot take this / " + rules.first(6).join(QStringLiteral(" / ")) + " / … / " +
             last},
        {QStringList{longFirst} << shortRules << longLast,
         "553 " + longFirst.left(196) + "… / " + shortRules.first(2).join(QStringLiteral(" / ")) + " / … / " +
             longLast.left(200) + u'…'},
    };
    for (const Case& k : cases) {
        QStringList reply;
        for (const QString& line : k.lines)
            reply << (&line == &k.lines.last() ? "553 " : "553-") + line;
        RawSmtpServer server("refuse-mail=" + reply.join(u'|'), false, 60);
        ASSERT_TRUE(server.running()) << server.error().toStdString();
        for (const char* split : {"all", "mid", "cr", "7"}) {
            SmtpSettings s = settingsFor(server);
            s.user = QStringLiteral("split=") + split;
            const auto r = kuta::mail::sendMail(s, message());
            EXPECT_EQ(r.outcome, SendOutcome::SenderRefused) << split;
            EXPECT_EQ(r.serverText.toStdString(), k.text.toStdString()) << split;
            EXPECT_LE(r.serverText.size(), 500) << split;
        }
    }
}

// A 530 to MAIL FROM, RCPT TO or DATA asks for a log-on (RFC 4954): every message would
// meet it. Where a line of it speaks of an encrypted connection (TLS, STARTTLS, SSL,
// encrypt, encryption or encrypted: whole words in any case), it asks for one, over a
// connection that is not encrypted; over one that is (STARTTLS taken, or TLS from the
// first byte) it can only ask for a log-on. The words are read in every line however the
// reply comes in pieces, a cut inside the word among them; a word inside another
// ("sslhelp", "TLSA", "unencrypted") is none of them. Nothing after the refused command
// goes but QUIT.
TEST(SmtpFaults, A530AsksForALogOnOrAnEncryptedConnection)
{
    SKIP_WITHOUT_PYTHON();
    using Tls = RawSmtpServer::Tls;
    struct Case
    {
        const char* faults;
        SendOutcome outcome;
        const char* text;
        Tls tls = Tls::Plain;
    };
    const Case cases[] = {
        {"refuse-rcpt=530 5.7.0 Authentication required", SendOutcome::LoginRequired,
         "530 5.7.0 Authentication required"},
        {"refuse-data=530 5.7.0 Authentication required", SendOutcome::LoginRequired,
         "530 5.7.0 Authentication required"},
        {"refuse-mail=530 5.7.0 Encryption required (TLS)", SendOutcome::TlsRequired,
         "530 5.7.0 Encryption required (TLS)"},
        {"split=6,refuse-mail=530 SSL required", SendOutcome::TlsRequired, "530 SSL required"},
        {"split=mid,refuse-rcpt=530 Must issue a STARTTLS command first", SendOutcome::TlsRequired,
         "530 Must issue a STARTTLS command first"},
        {"split=all,refuse-rcpt=530 5.7.0 encryption Required", SendOutcome::TlsRequired,
         "530 5.7.0 encryption Required"},
        {"split=lf,refuse-rcpt=530-5.7.0 Authentication required|530 5.7.0 Use an encrypted connection",
         SendOutcome::TlsRequired, "530 5.7.0 Authentication required / 5.7.0 Use an encrypted connection"},
        {"split=cr,refuse-data=530-Sorry|530 5.7.0 You must ENCRYPT first", SendOutcome::TlsRequired,
         "530 Sorry / 5.7.0 You must ENCRYPT first"},
        {"split=11,refuse-rcpt=530-5.7.0 tls:|530 5.7.0 Try again", SendOutcome::TlsRequired,
         "530 5.7.0 tls: / 5.7.0 Try again"},
        // Words inside others.
        {"refuse-rcpt=530 5.7.0 Authentication required, see sslhelp and TLSA records",
         SendOutcome::LoginRequired, "530 5.7.0 Authentication required, see sslhelp and TLSA records"},
        {"refuse-mail=530 5.7.0 Unencrypted relay needs authentication", SendOutcome::LoginRequired,
         "530 5.7.0 Unencrypted relay needs authentication"},
        // Over an encrypted connection.
        {"refuse-mail=530 5.7.0 Encryption required (TLS)", SendOutcome::LoginRequired,
         "530 5.7.0 Encryption required (TLS)", Tls::StartTls},
        {"refuse-rcpt=530 SSL required", SendOutcome::LoginRequired, "530 SSL required", Tls::Smtps},
    };
    for (const Case& k : cases) {
        const std::string name = std::string(k.faults) + " over " + std::to_string(int(k.tls));
        RawSmtpServer server(QString::fromLatin1(k.faults), k.tls, 20);
        ASSERT_TRUE(server.running()) << server.error().toStdString();
        // No log-on is made: the user name is empty. Over STARTTLS, the box for SSL is not
        // ticked: STARTTLS offered is taken all the same.
        SmtpSettings settings = settingsFor(server);
        settings.user.clear();
        settings.caFile = server.caFile();
        settings.implicitTls = k.tls == Tls::Smtps;
        const auto r = kuta::mail::sendMail(settings, message());
        EXPECT_EQ(r.outcome, k.outcome) << name << ": " << r.serverText.toStdString();
        EXPECT_EQ(r.serverText.toStdString(), k.text) << name;
        QStringList commands = server.commands();
        ASSERT_FALSE(commands.isEmpty()) << name;
        EXPECT_EQ(commands.last(), "QUIT") << name;
        // The command refused: "mail", "rcpt" or "data" of "refuse-…=".
        const QString faults = QString::fromLatin1(k.faults);
        const QString refused = faults.mid(faults.indexOf(QLatin1String("refuse-")) + 7).section(u'=', 0, 0);
        const auto after = std::find_if(commands.begin(), commands.end(), [&](const QString& c) {
            return c.startsWith(refused, Qt::CaseInsensitive);
        });
        ASSERT_NE(after, commands.end()) << name;
        EXPECT_EQ(commands.end() - after, 2) << name << ": " << commands.join(u'|').toStdString();
        EXPECT_TRUE(server.received().isEmpty()) << name;
        EXPECT_EQ(commands.contains("STARTTLS"), k.tls == Tls::StartTls) << name;
    }
}

// A word of encryption counts only standing alone: at either end of a line, in brackets,
// before a comma or ending a sentence, in any line of the reply; joined by "-", ".", "@"
// or "/" into a name (a user, an address, a host, a path) it speaks of no encryption, and
// the 530 asks for a log-on as any other does. Alike in a 530 to MAIL FROM (LoginRequired
// otherwise) and to AUTH (LoginRefused otherwise), whole and in pieces cut anywhere.
TEST(SmtpFaults, AWordOfEncryptionCountsOnlyStandingAlone)
{
    SKIP_WITHOUT_PYTHON();
    struct Case
    {
        const char* reply; // its lines separated by "|"
        bool alone;        // a word stands alone in some line
    };
    const Case cases[] = {
        {"530 TLS required", true},
        {"530 5.7.0 Log on over (TLS)", true},
        {"530 5.7.0 TLS, then log on", true},
        {"530 5.7.0 Must issue a STARTTLS command first.", true},
        {"530 5.7.0 Log on over SSL", true},
        {"530 Encryption required", true},
        {"530 5.7.0 The connection must be encrypted.", true},
        {"530 5.7.0 SSL/TLS required", true},
        {"530-5.7.0 Log on first|530-5.7.0 STARTTLS is offered|530 5.7.0 then log on", true},
        {"530-5.7.0 tls|530 5.7.0 Log on as tls-user", true},
        {"530-5.7.0 Log on as tls-user|530 5.7.0 over TLS", true},
        {"530 5.7.0 Authentication required for tls-user", false},
        {"530 5.7.0 okul@ssl.example.org must log on", false},
        {"530 5.7.0 Log on at smtp.ssl-mail.example", false},
        {"530 5.7.0 Log on at smtp.ssl-mail.example.", false},
        {"530 tls-user must log on", false},
        {"530 5.7.0 Log on as ssl.user", false},
        {"530 5.7.0 See /ssl/", false},
        {"530 5.7.0 See https://okul.example.org/ssl/ for help", false},
        {"530 5.7.0 Log on as STARTTLS-user@encrypted.example/TLS", false},
        {"530-5.7.0 tls-user|530-okul@ssl.example.org|530 5.7.0 smtp.ssl-mail.example", false},
    };
    // Each reply to MAIL FROM and to AUTH, one of them whole and the other cut in pieces,
    // by turns.
    const QStringList splits = {"all", "mid", "cr", "lf", "5", "13", "17"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        std::vector<std::unique_ptr<RawSmtpServer>> servers;
        QStringList names;
        const QString split = "split=" + splits[qsizetype(i) % splits.size()] + ",";
        for (const char* step : {"mail", "auth"}) {
            const bool cut = (i % 2 == 0) == (std::strcmp(step, "mail") == 0);
            names << (cut ? split : QString()) + "refuse-" + step + "=" + QString::fromLatin1(k.reply);
            servers.push_back(std::make_unique<RawSmtpServer>(names.back(), false, 30));
            ASSERT_TRUE(servers.back()->running()) << servers.back()->error().toStdString();
        }
        const std::vector<kuta::mail::SendResult> results = sendToEach(servers, 20);
        for (size_t s = 0; s < servers.size(); ++s) {
            const bool auth = names[qsizetype(s)].contains(QLatin1String("refuse-auth"));
            const SendOutcome outcome = k.alone ? SendOutcome::TlsRequired
                                        : auth  ? SendOutcome::LoginRefused
                                                : SendOutcome::LoginRequired;
            const std::string name = names[qsizetype(s)].toStdString();
            EXPECT_EQ(results[s].outcome, outcome) << name << ": " << results[s].serverText.toStdString();
            EXPECT_TRUE(results[s].serverText.startsWith(QLatin1String("530 "))) << name;
            EXPECT_TRUE(servers[s]->received().isEmpty()) << name;
        }
    }
}

// A log-on refused for want of an encrypted connection (538 to AUTH, RFC 4954, or a 530
// to it that speaks of one), whether it refuses AUTH itself or the user name and password
// after it, asks for an encrypted connection: it says nothing of the password. A 535
// stays a user name or password not taken, whatever it names, and so does a 530 that
// speaks of no encryption; over an encrypted connection (STARTTLS taken, or TLS from the
// first byte) a refusal can't ask for one. No envelope goes after the refusal.
TEST(SmtpFaults, ALogOnRefusedForWantOfEncryptionAsksForIt)
{
    SKIP_WITHOUT_PYTHON();
    using Tls = RawSmtpServer::Tls;
    struct Case
    {
        const char* faults;
        SendOutcome outcome;
        const char* text;
        Tls tls = Tls::Plain;
    };
    const char* const kNeeded = "538 5.7.11 Encryption required for requested authentication mechanism";
    const Case cases[] = {
        {"refuse-auth=538 5.7.11 Encryption required for requested authentication mechanism",
         SendOutcome::TlsRequired, kNeeded},
        {"split=all,refuse-login=538 5.7.11 Encryption required for requested authentication mechanism",
         SendOutcome::TlsRequired, kNeeded},
        {"split=lf,refuse-auth=538-5.7.11 Sorry|538 5.7.11 Not here", SendOutcome::TlsRequired,
         "538 5.7.11 Sorry / 5.7.11 Not here"},
        {"split=mid,refuse-auth=530 5.7.0 Must issue a STARTTLS command first", SendOutcome::TlsRequired,
         "530 5.7.0 Must issue a STARTTLS command first"},
        {"split=cr,refuse-login=530-5.7.0 Log on refused|530 5.7.0 Must issue a STARTTLS command first",
         SendOutcome::TlsRequired, "530 5.7.0 Log on refused / 5.7.0 Must issue a STARTTLS command first"},
        {"refuse-login=535 5.7.8 Authentication credentials invalid", SendOutcome::LoginRefused,
         "535 5.7.8 Authentication credentials invalid"},
        {"split=7,refuse-auth=535 5.7.8 Authentication failed, try TLS", SendOutcome::LoginRefused,
         "535 5.7.8 Authentication failed, try TLS"},
        {"refuse-auth=530 5.7.0 Authentication required", SendOutcome::LoginRefused,
         "530 5.7.0 Authentication required"},
        {"refuse-auth=538 5.7.11 Encryption required for requested authentication mechanism",
         SendOutcome::LoginRefused, kNeeded, Tls::StartTls},
        {"refuse-login=530 5.7.0 Must issue a STARTTLS command first", SendOutcome::LoginRefused,
         "530 5.7.0 Must issue a STARTTLS command first", Tls::Smtps},
    };
    for (const Case& k : cases) {
        const std::string name = std::string(k.faults) + " over " + std::to_string(int(k.tls));
        RawSmtpServer server(QString::fromLatin1(k.faults), k.tls, 20);
        ASSERT_TRUE(server.running()) << server.error().toStdString();
        SmtpSettings settings = settingsFor(server);
        settings.caFile = server.caFile();
        settings.implicitTls = k.tls == Tls::Smtps;
        const auto r = kuta::mail::sendMail(settings, message());
        EXPECT_EQ(r.outcome, k.outcome) << name << ": " << r.serverText.toStdString();
        EXPECT_EQ(r.serverText.toStdString(), k.text) << name;
        const QStringList commands = server.commands();
        EXPECT_TRUE(commands.contains("AUTH")) << name;
        EXPECT_TRUE(commands.filter(QRegularExpression("^MAIL")).isEmpty()) << name;
        EXPECT_EQ(commands.contains("STARTTLS"), k.tls == Tls::StartTls) << name;
        EXPECT_TRUE(server.received().isEmpty()) << name;
    }
}

// An address with more than ASCII before its "@" goes only to a server that offers
// SMTPUTF8; a domain of more than ASCII goes in its ASCII (IDNA) form.
TEST(SmtpFaults, AnAddressBeyondAsciiNeedsTheServersSmtpUtf8)
{
    SKIP_WITHOUT_PYTHON();
    struct Case
    {
        const char* from;
        const char* to;
        bool utf8;
        SendOutcome outcome;
        const char* rcpt; // the RCPT TO line the server gets; none when refused
    };
    const Case cases[] = {
        {"okul@example.com", "öğrenci@example.com", false, SendOutcome::RecipientRefused, nullptr},
        {"müdür@example.com", "veli@example.com", false, SendOutcome::SenderRefused, nullptr},
        // The sender is what every message of a run would fail on.
        {"müdür@example.com", "öğrenci@example.com", false, SendOutcome::SenderRefused, nullptr},
        {"okul@example.com", "öğrenci@example.com", true, SendOutcome::Sent, "RCPT TO:<öğrenci@example.com>"},
        {"okul@example.com", "veli@örnek.com.tr", false, SendOutcome::Sent,
         "RCPT TO:<veli@xn--rnek-4qa.com.tr>"},
    };
    for (const Case& k : cases) {
        RawSmtpServer server(Fault::None, k.utf8, 10);
        ASSERT_TRUE(server.running()) << server.error().toStdString();
        MailMessage m = message(QString::fromUtf8(k.to));
        m.from = QString::fromUtf8(k.from);
        const auto r = kuta::mail::sendMail(settingsFor(server), m);
        EXPECT_EQ(r.outcome, k.outcome) << k.to << ": " << r.serverText.toStdString();
        const QStringList commands = server.commands();
        QStringList rcpts = commands.filter(QStringLiteral("RCPT"));
        if (!k.rcpt) {
            EXPECT_TRUE(rcpts.isEmpty()) << rcpts.join(u'|').toStdString();
            EXPECT_TRUE(r.serverText.contains(QStringLiteral("SMTPUTF8"))) << r.serverText.toStdString();
            EXPECT_TRUE(server.received().isEmpty());
            continue;
        }
        EXPECT_EQ(rcpts, QStringList{QString::fromUtf8(k.rcpt)});
        ASSERT_EQ(server.received().size(), 1);
        // SMTPUTF8 is asked for exactly when an address needs it.
        const QStringList mail = commands.filter(QStringLiteral("MAIL FROM"));
        ASSERT_EQ(mail.size(), 1);
        EXPECT_EQ(mail[0].contains(QStringLiteral("SMTPUTF8")), k.utf8) << mail[0].toStdString();
    }
}

namespace {

// TZ for the life of the guard (the C library and Qt's local time follow it).
class TimeZone
{
public:
    explicit TimeZone(const char* zone) : old_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        ::tzset();
    }
    ~TimeZone()
    {
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        ::tzset();
    }

private:
    QByteArray old_;
    bool had_;
};

// What check_headers.py read from each message, in order.
QList<QJsonObject> readStrictly(const QList<QByteArray>& messages, QString& error)
{
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < messages.size(); ++i) {
        QFile f(dir.filePath(QStringLiteral("%1.eml").arg(i)));
        if (!f.open(QIODevice::WriteOnly) || f.write(messages[i]) != messages[i].size())
            return {};
        files << f.fileName();
    }
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral(KUTA_HEADER_CHECK_SCRIPT)} + files);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    QList<QJsonObject> out;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty())
            out << QJsonDocument::fromJson(line).object();
    return out;
}

} // namespace

// Every header of the message parses strictly: the Date's zone with its sign and the
// offset of the zone the program runs in, a sender's name of any letters as RFC 2047
// words, a long subject folded onto lines of at most 78 characters; and a reader gets each
// text as it was given: one that merely looks like an RFC 2047 word is not decoded, blanks
// at either end of a subject are kept.
TEST(SmtpFaults, HeadersAreReadStrictlyUnderEveryTimeZone)
{
    SKIP_WITHOUT_PYTHON();
    QString words;
    for (int i = 0; words.size() < 1500; ++i)
        words += QStringLiteral("sonuc%1 ").arg(i);
    words = words.left(1500);
    struct Case
    {
        QString from, name, address, subject;
        QDateTime date; // invalid: now
    };
    const QDateTime winter(QDate(2026, 1, 15), QTime(9, 30));
    const QDateTime summer(QDate(2026, 7, 1), QTime(23, 59, 59));
    const QList<Case> cases = {
        {"okul@example.com", "", "okul@example.com", "Sınav sonucu", {}},
        {"Işık Dershanesi <okul@example.com>", "Işık Dershanesi", "okul@example.com", "Sonuç", winter},
        {"\"Okul (Merkez), Müdürlük\" <okul@example.com>", "Okul (Merkez), Müdürlük", "okul@example.com", "x",
         summer},
        {"A. Yilmaz <okul@example.com>", "A. Yilmaz", "okul@example.com", words, winter},
        {"\"Okul \\\"Merkez\\\"\" <okul@example.com>", "Okul \"Merkez\"", "okul@example.com",
         QString(1500, u'x'), summer},
        {QStringLiteral("Öğretmenler Odası ") + QString(60, u'Ş') + " <okul@example.com>",
         QStringLiteral("Öğretmenler Odası ") + QString(60, u'Ş'),
         "okul@example.com",
         QString(300, u'ğ') + words.left(200),
         {}},
        // Names with a run too long to fold at a blank: as words, whatever signs they hold.
        {QString(1200, u'A') + " <okul@example.com>", QString(1200, u'A'), "okul@example.com", "x", winter},
        {"\"Okul " + QString(300, u'(') + "\" <okul@example.com>", "Okul " + QString(300, u'('),
         "okul@example.com", "x", summer},
        // Texts a reader would change if they went as they stand.
        {"=?UTF-8?B?SGFjaw==?= <okul@example.com>", "=?UTF-8?B?SGFjaw==?=", "okul@example.com",
         "=?UTF-8?B?SGFjaw==?=", winter},
        {"\"Okul =?utf-8?q?Hack?= Merkez\" <okul@example.com>", "Okul =?utf-8?q?Hack?= Merkez",
         "okul@example.com", "Sonuç =?iso-8859-9?Q?Hack?= ektedir", summer},
        {"okul@example.com", "", "okul@example.com", "   Sınav sonucu", winter},
        {"okul@example.com", "", "okul@example.com", "  leading and trailing blanks  ", {}},
        {"okul@example.com", "", "okul@example.com", "  ", summer},
    };
    struct Zone
    {
        const char* tz;
        int winterOffset, summerOffset;
    };
    for (const Zone& zone :
         {Zone{"UTC", 0, 0}, Zone{"Europe/Istanbul", 180, 180}, Zone{"America/New_York", -300, -240}}) {
        TimeZone tz(zone.tz);
        QList<QByteArray> raw;
        for (const Case& k : cases) {
            MailMessage m = message();
            m.from = k.from;
            m.subject = k.subject;
            m.date = k.date.isValid() ? QDateTime(k.date.date(), k.date.time()) : QDateTime();
            raw << kuta::mail::mimeMessage(m);
        }
        QString error;
        const QList<QJsonObject> read = readStrictly(raw, error);
        ASSERT_EQ(read.size(), cases.size()) << error.toStdString();
        const int now = int(QDateTime::currentDateTime().offsetFromUtc() / 60);
        for (int i = 0; i < cases.size(); ++i) {
            const Case& k = cases[i];
            const QJsonObject& r = read[i];
            const std::string where = std::string(zone.tz) + ", case " + std::to_string(i);
            EXPECT_TRUE(r.value("problems").toArray().isEmpty())
                << where << ": " << QJsonDocument(r.value("problems").toArray()).toJson().toStdString();
            const int offset = !k.date.isValid()            ? now
                               : k.date.date().month() == 1 ? zone.winterOffset
                                                            : zone.summerOffset;
            EXPECT_EQ(r.value("date_offset").toInt(-9999), offset) << where;
            EXPECT_EQ(r.value("from_name").toString(), k.name) << where;
            EXPECT_EQ(r.value("from_address").toString(), k.address) << where;
            EXPECT_EQ(r.value("to").toString(), "veli@example.com") << where;
            EXPECT_EQ(r.value("subject").toString(), k.subject) << where;
        }
    }
}

// A sender is taken in one form only, and its From header then reads back, by a strict
// reader, as the very address MAIL FROM gives the server, whatever signs of that form it
// holds. Every other form, which From would give as another address, a group or none, is
// refused before anything is sent (the run's start check is the same rule).
TEST(SmtpFaults, TheFromHeaderNamesTheAddressTheServerIsGiven)
{
    SKIP_WITHOUT_PYTHON();
    struct Case
    {
        const char* from;
        const char* address; // in MAIL FROM and in From alike
    };
    const Case taken[] = {
        {"okul@example.org", "okul@example.org"},
        {"Okul <okul.mudur@posta.example.org>", "okul.mudur@posta.example.org"},
        {"<o'kul+sonuc@example.org>", "o'kul+sonuc@example.org"},
        {"!#$%&'*+-/=?^_`{|}~@example.org", "!#$%&'*+-/=?^_`{|}~@example.org"},
        {"\"okul@example.org (Okul)\" <okul@x-y.example.org>", "okul@x-y.example.org"},
        {"okul@örnek.com.tr", "okul@xn--rnek-4qa.com.tr"},
        // "=" and "?" but not in an RFC 2047 word's form.
        {"=?okul?=@x=?y.example.org", "=?okul?=@x=?y.example.org"},
        {"Okul <a=?b?=c@example.org>", "a=?b?=c@example.org"},
        {"=???Hack?=@example.org", "=???Hack?=@example.org"}, // no encoding: no word
    };
    RawSmtpServer server(Fault::None, false, 30);
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    for (const Case& k : taken) {
        MailMessage m = message();
        m.from = QString::fromUtf8(k.from);
        EXPECT_EQ(kuta::mail::sendMail(settingsFor(server), m).outcome, SendOutcome::Sent) << k.from;
    }
    const QStringList mailFrom = server.commands().filter(QStringLiteral("MAIL FROM"));
    QString error;
    const QList<QJsonObject> read = readStrictly(server.received(), error);
    ASSERT_EQ(mailFrom.size(), qsizetype(std::size(taken)));
    ASSERT_EQ(read.size(), qsizetype(std::size(taken))) << error.toStdString();
    for (qsizetype i = 0; i < read.size(); ++i) {
        const QString address = QString::fromUtf8(taken[i].address);
        EXPECT_EQ(mailFrom[i], "MAIL FROM:<" + address + ">") << taken[i].from;
        EXPECT_EQ(read[i].value("from_address").toString(), address) << taken[i].from;
        EXPECT_TRUE(read[i].value("problems").toArray().isEmpty())
            << taken[i].from << QJsonDocument(read[i].value("problems").toArray()).toJson().toStdString();
    }

    using kuta::mail::SenderFault;
    const QString notAnAddress = QStringLiteral("Gönderen adresi e-posta adresi biçiminde değil");
    const QString encodedWord = QStringLiteral("Gönderen adresinde kodlanmış sözcük (=?…?=) biçimi var");
    struct Refused
    {
        const char* from;
        SenderFault fault = SenderFault::AddressForm;
    };
    const Refused refused[] = {
        {"okul@example.org."},
        {"okul(yorum)@example.org"},
        {"okul@example.org(yorum)"},
        {"okul:x@example.org"},
        {"okul[x]@example.org"},
        {"okul@[127.0.0.1]"},
        {"ok\\ul@example.org"},
        {"\"okul\"@example.org"},
        {"ok\"ul@example.org"},
        {".okul@example.org"},
        {"okul.@example.org"},
        {"ok..ul@example.org"},
        {"okul@.example.org"},
        {"okul@example..org"},
        {"Okul <okul:x@example.org>"},
        // Read as "Hack@okul.org", "hack@okul.org", "Hack@example.org" (twice) and
        // "okul@evil.example.org": the charset may be empty.
        {"=?UTF-8?B?SGFjaw==?=@okul.org", SenderFault::EncodedWord},
        {"hack@=?UTF-8?B?b2t1bA==?=.org", SenderFault::EncodedWord},
        {"=??B?SGFjaw==?=@example.org", SenderFault::EncodedWord},
        {"=??q?Hack?=@example.org", SenderFault::EncodedWord},
        {"okul@=??q?evil?=.example.org", SenderFault::EncodedWord},
    };
    for (const Refused& k : refused) {
        EXPECT_EQ(kuta::mail::senderFault(QString::fromUtf8(k.from)), k.fault) << k.from;
        MailMessage m = message();
        m.from = QString::fromUtf8(k.from);
        const auto r = kuta::mail::sendMail(settingsFor(server), m);
        EXPECT_EQ(r.outcome, SendOutcome::Other) << k.from;
        EXPECT_EQ(r.serverText, k.fault == SenderFault::EncodedWord ? encodedWord : notAnAddress) << k.from;
    }
    EXPECT_EQ(server.commands().count(QStringLiteral("--")), qsizetype(std::size(taken)));
}
