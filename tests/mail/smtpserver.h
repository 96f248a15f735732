// SMTP servers for the mail tests, each a python3 child process on 127.0.0.1 at a free
// port. SmtpServer is a real one: aiosmtpd (tests/mail/smtp_server.py), with a test CA
// and a server certificate for 127.0.0.1 made with openssl; accepted messages land in a
// folder. RawSmtpServer (tests/mail/raw_smtp_server.py) is a small hand-written one that
// stalls or drops the connection at a chosen step, sends its answers in pieces, speaks
// STARTTLS or TLS from the first byte when asked, and logs the commands it was sent.
#pragma once

#include "platform/mail/smtp.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace kuta::test {

class SmtpServer
{
public:
    enum class Mode { Plain, StartTls, Smtps };

    // Empty when the server can run here; else why not (the test then skips).
    static QString unavailable();

    explicit SmtpServer(Mode mode);
    ~SmtpServer();

    bool running() const { return port_ > 0; }
    int port() const { return port_; }
    QString caFile() const; // the CA that signed the server's certificate
    QString error() const { return error_; }

    struct Received
    {
        QString mailFrom;
        QStringList rcptTo;
        QByteArray raw;
        QString peer; // the client's address and port of the connection it came over
    };
    QList<Received> received() const;

private:
    QTemporaryDir dir_;
    std::unique_ptr<QProcess> process_;
    int port_ = 0;
    QString error_;
};

// Skips the calling test (gtest's GTEST_SKIP) when no local SMTP server can be started
// here.
#define SKIP_WITHOUT_SERVER()                                                                                \
    do {                                                                                                     \
        const QString why = ::kuta::test::SmtpServer::unavailable();                                         \
        if (!why.isEmpty())                                                                                  \
            GTEST_SKIP() << "no local SMTP server: " << why.toStdString();                                   \
    } while (0)

class RawSmtpServer
{
public:
    // What the server does wrong, at one step of every dialogue (see the script).
    enum class Fault {
        None,
        StallGreeting,
        StallTls,
        StallRcpt,
        StallDot,
        StallQuit,
        DropRcpt,
        DropData,
        DropAfter354,
        DropDot
    };
    static QString faultName(Fault fault);

    // `utf8`: SMTPUTF8 is offered. The server ends by itself after `lifetimeSeconds`.
    explicit RawSmtpServer(Fault fault, bool utf8 = false, int lifetimeSeconds = 30);
    // The faults by the script's names, separated by commas ("slow-greeting=25,big-dot").
    explicit RawSmtpServer(const QString& faults, bool utf8 = false, int lifetimeSeconds = 30);
    // With TLS: STARTTLS offered (StartTls) or TLS from the first byte (Smtps), with a
    // certificate for 127.0.0.1 signed by caFile().
    using Tls = SmtpServer::Mode;
    RawSmtpServer(const QString& faults, Tls tls, int lifetimeSeconds = 30);
    ~RawSmtpServer();

    bool running() const { return port_ > 0; }
    int port() const { return port_; }
    QString error() const { return error_; }
    QString caFile() const;

    // The command lines received, "--" where a connection began (AUTH lines as "AUTH").
    QStringList commands() const;
    // The messages accepted, as received.
    QList<QByteArray> received() const;
    // How each connection ended, in the order they ended: "reset" when the client reset
    // it, else "closed".
    QStringList connectionEnds() const;
    // Waits until every connection begun has ended (at least one), `timeoutMs` at most;
    // false when some has not.
    bool waitForEveryEnd(int timeoutMs) const;

private:
    void start(const QString& faults, const QStringList& options, int lifetimeSeconds);

    QTemporaryDir dir_;
    std::unique_ptr<QProcess> process_;
    int port_ = 0;
    QString error_;
};

// A TCP socket bound to 127.0.0.1 at a port the system chose (given in `port`); -1
// when none could be made.
int loopbackSocket(int& port);
// Settings for a port of 127.0.0.1 where nothing listens: one free a moment ago, bound,
// read back and closed again (port 0 when none could be had); a message sent there is no
// connection, within a limit of 10 s.
mail::SmtpSettings closedPortSettings();

// One MIME part of a received message: its headers (names lower-cased) and its
// decoded body.
struct MimePart
{
    QMap<QString, QString> headers;
    QByteArray body;
};
// The top headers of a message (unfolded) and its parts (multipart/mixed), those of a
// nested multipart (multipart/related) in its place, in their order.
QMap<QString, QString> messageHeaders(const QByteArray& raw);
QList<MimePart> messageParts(const QByteArray& raw);
// A header decoded from its RFC 2047 words.
QString decodedHeader(const QString& value);

} // namespace kuta::test
