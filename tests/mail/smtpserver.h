// A real SMTP server for the mail tests: aiosmtpd in a python3 child process on
// 127.0.0.1 at a free port (tests/mail/smtp_server.py), plus a test CA and a server
// certificate for 127.0.0.1 made with openssl. Accepted messages land in a folder.
#pragma once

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
