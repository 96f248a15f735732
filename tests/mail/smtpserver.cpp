/*
 * Runs Python SMTP server scripts as child processes for the mail tests, and reads back what they
 * store in the object's temporary folder. Both server classes make openssl certificates when TLS
 * is asked for, start the script through startServer (which takes the port from the script's first
 * output line), and stop it in the destructor. Stored messages are read as numbered files 1.eml,
 * 2.eml and so on, up to the first gap. The free helpers split a raw message into headers and MIME
 * parts and decode UTF-8 base64 encoded words in header values.
 */
#include "smtpserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kuta::test {

namespace {

// The same fixed path is checked by unavailable(), so a missing interpreter is reported before any
// server is started.
const QString kPython = QStringLiteral("/usr/bin/python3");

// True only when the program ends within 30 s, exits normally and returns 0. A crash, a timeout or
// a failure to start all count as failure.
bool run(const QString& program, const QStringList& args, const QString& folder)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(program, args);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A CA and a server certificate for 127.0.0.1 signed by it.
bool makeCertificates(const QString& folder)
{
    const QString openssl = QStringLiteral("openssl");
    QFile ext(QDir(folder).filePath(QStringLiteral("san.ext")));
    if (!ext.open(QIODevice::WriteOnly))
        return false;
    ext.write("subjectAltName=IP:127.0.0.1\n");
    ext.close();
    // Three steps in order: a self-signed CA with its key, then the server's key and request, then
    // the request signed by the CA with the extension. The && stops at the first step that fails,
    // and both certificates last two days.
    return run(openssl,
               {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
                "-days", "2", "-subj", "/CN=KUTA Test CA"},
               folder) &&
           run(openssl,
               {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
                "-subj", "/CN=127.0.0.1"},
               folder) &&
           run(openssl,
               {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                "-out", "server.pem", "-days", "2", "-extfile", "san.ext"},
               folder);
}

// Starts a server script and reads the port it prints; false with the reason.
bool startServer(QProcess& process, const QStringList& args, const QString& folder, int& port, QString& error)
{
    // Whatever the server writes on stderr goes to a file: a pipe nobody reads would
    // fill and stop it.
    const QString log = QDir(folder).filePath(QStringLiteral("server.log"));
    process.setStandardErrorFile(log);
    process.start(kPython, args);
    if (!process.waitForStarted(10000)) {
        error = QStringLiteral("python3 did not start");
        return false;
    }
    QByteArray out;
    // Output is gathered until a newline arrives or 20 s pass with nothing new, so a script that
    // never prints ends the wait rather than hanging it.
    while (!out.contains('\n') && process.waitForReadyRead(20000))
        out += process.readAllStandardOutput();
    // The port may appear anywhere in what was read: "PORT 40123\n" gives 40123.
    const auto m = QRegularExpression(QStringLiteral("PORT (\\d+)")).match(QString::fromLatin1(out));
    if (m.hasMatch()) {
        port = m.captured(1).toInt();
        return true;
    }
    // On failure the reason carries whatever the script wrote to its error log, and `port` is left
    // as it was.
    QFile f(log);
    f.open(QIODevice::ReadOnly);
    error = QStringLiteral("the SMTP server did not start: %1").arg(QString::fromLocal8Bit(f.readAll()));
    return false;
}

void stopServer(QProcess* process)
{
    // Standard input is closed first and the script gets 10 s to finish. Only after that is it
    // killed, with a further wait of 5 s. A null or already-ended process is left alone.
    if (process && process->state() != QProcess::NotRunning) {
        process->closeWriteChannel();
        if (!process->waitForFinished(10000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
}

} // namespace

// An empty result means the server can run; otherwise the text says what is missing. A failed
// import shows up as a nonzero exit code.
QString SmtpServer::unavailable()
{
    if (!QFileInfo::exists(kPython))
        return QStringLiteral("/usr/bin/python3 is missing");
    QProcess p;
    p.start(kPython, {QStringLiteral("-c"), QStringLiteral("import aiosmtpd")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("the python3 module aiosmtpd is missing (Debian package python3-aiosmtpd)");
    return {};
}

SmtpServer::SmtpServer(Mode mode)
{
    const QString folder = dir_.path();
    QDir(folder).mkpath(QStringLiteral("mail"));
    QStringList args{QStringLiteral(KUTA_SMTP_SERVER_SCRIPT),
                     mode == Mode::Plain      ? QStringLiteral("plain")
                     : mode == Mode::StartTls ? QStringLiteral("starttls")
                                              : QStringLiteral("smtps"),
                     QDir(folder).filePath(QStringLiteral("mail"))};
    // For TLS modes the certificate and key paths follow the mail folder as further arguments. If
    // the certificates cannot be made, error_ is set and no process is started, so process_ stays
    // null, which the destructor allows.
    if (mode != Mode::Plain) {
        if (!makeCertificates(folder)) {
            error_ = QStringLiteral("openssl could not make the test certificates");
            return;
        }
        args << QDir(folder).filePath(QStringLiteral("server.pem"))
             << QDir(folder).filePath(QStringLiteral("server.key"));
    }
    process_ = std::make_unique<QProcess>();
    // The return value is not needed here: error_ carries the reason, and port_ is set only on
    // success.
    startServer(*process_, args, folder, port_, error_);
}

SmtpServer::~SmtpServer()
{
    stopServer(process_.get());
}

QString SmtpServer::caFile() const
{
    return QDir(dir_.path()).filePath(QStringLiteral("ca.pem"));
}

QList<SmtpServer::Received> SmtpServer::received() const
{
    QList<Received> list;
    const QDir mail(QDir(dir_.path()).filePath(QStringLiteral("mail")));
    for (int n = 1;; ++n) {
        QFile eml(mail.filePath(QStringLiteral("%1.eml").arg(n)));
        QFile env(mail.filePath(QStringLiteral("%1.env").arg(n)));
        // The list ends at the first number whose .eml or .env file cannot be opened, so a message
        // whose envelope is not yet written ends it.
        if (!eml.open(QIODevice::ReadOnly) || !env.open(QIODevice::ReadOnly))
            break;
        Received r;
        r.raw = eml.readAll();
        // In the envelope the first line is the sender and each further line is a recipient. Empty
        // lines are dropped, so an empty envelope gives neither.
        QStringList lines = QString::fromUtf8(env.readAll()).split(u'\n', Qt::SkipEmptyParts);
        if (!lines.isEmpty())
            r.mailFrom = lines.takeFirst();
        r.rcptTo = lines;
        // The peer file is optional, and when it is absent peer stays empty.
        QFile peer(mail.filePath(QStringLiteral("%1.peer").arg(n)));
        if (peer.open(QIODevice::ReadOnly))
            r.peer = QString::fromUtf8(peer.readAll()).trimmed();
        list << r;
    }
    return list;
}

// Maps each fault to the name the raw server script takes. An out-of-range value falls through to
// an empty name.
QString RawSmtpServer::faultName(Fault fault)
{
    switch (fault) {
    case Fault::None: return QStringLiteral("none");
    case Fault::StallGreeting: return QStringLiteral("stall-greeting");
    case Fault::StallTls: return QStringLiteral("stall-tls");
    case Fault::StallRcpt: return QStringLiteral("stall-rcpt");
    case Fault::StallDot: return QStringLiteral("stall-dot");
    case Fault::StallQuit: return QStringLiteral("stall-quit");
    case Fault::DropRcpt: return QStringLiteral("drop-rcpt");
    case Fault::DropData: return QStringLiteral("drop-data");
    case Fault::DropAfter354: return QStringLiteral("drop-after-354");
    case Fault::DropDot: return QStringLiteral("drop-dot");
    }
    return {};
}

RawSmtpServer::RawSmtpServer(Fault fault, bool utf8, int lifetimeSeconds)
    : RawSmtpServer(faultName(fault), utf8, lifetimeSeconds)
{
}

RawSmtpServer::RawSmtpServer(const QString& faults, bool utf8, int lifetimeSeconds)
{
    start(faults, utf8 ? QStringList{QStringLiteral("utf8")} : QStringList{}, lifetimeSeconds);
}

// TLS settings reach the script as options: the mode, then cert= and key= paths. If the
// certificates cannot be made, error_ is set and nothing is started.
RawSmtpServer::RawSmtpServer(const QString& faults, Tls tls, int lifetimeSeconds)
{
    QStringList options;
    if (tls != Tls::Plain) {
        if (!makeCertificates(dir_.path())) {
            error_ = QStringLiteral("openssl could not make the test certificates");
            return;
        }
        options << (tls == Tls::StartTls ? QStringLiteral("starttls") : QStringLiteral("smtps"))
                << QStringLiteral("cert=") + QDir(dir_.path()).filePath(QStringLiteral("server.pem"))
                << QStringLiteral("key=") + QDir(dir_.path()).filePath(QStringLiteral("server.key"));
    }
    start(faults, options, lifetimeSeconds);
}

void RawSmtpServer::start(const QString& faults, const QStringList& options, int lifetimeSeconds)
{
    // The argument order is fixed: the script, the folder, the faults, any options, and last the
    // lifetime in seconds.
    const QStringList args = QStringList{QStringLiteral(KUTA_RAW_SMTP_SERVER_SCRIPT), dir_.path(), faults} +
                             options + QStringList{QString::number(lifetimeSeconds)};
    process_ = std::make_unique<QProcess>();
    startServer(*process_, args, dir_.path(), port_, error_);
}

QString RawSmtpServer::caFile() const
{
    return QDir(dir_.path()).filePath(QStringLiteral("ca.pem"));
}

RawSmtpServer::~RawSmtpServer()
{
    stopServer(process_.get());
}

namespace {

// The lines of one of the server's logs; none before it is written.
QStringList logLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

QStringList RawSmtpServer::commands() const
{
    return logLines(QDir(dir_.path()).filePath(QStringLiteral("commands.log")));
}

QStringList RawSmtpServer::connectionEnds() const
{
    return logLines(QDir(dir_.path()).filePath(QStringLiteral("ends.log")));
}

bool RawSmtpServer::waitForEveryEnd(int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Lines that are exactly "--" in the command log are counted as begun connections. The
        // wait succeeds only once at least one has begun and as many ends are logged. With no
        // connection at all, it waits out the whole timeout, polling every 20 ms.
        const qsizetype begun = commands().count(QStringLiteral("--"));
        if (begun > 0 && connectionEnds().size() >= begun)
            return true;
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(20);
    }
}

// Unlike SmtpServer, which keeps mail in a subfolder, this server keeps its .eml files directly in
// the folder. The list stops at the first missing number.
QList<QByteArray> RawSmtpServer::received() const
{
    QList<QByteArray> list;
    for (int n = 1;; ++n) {
        QFile eml(QDir(dir_.path()).filePath(QStringLiteral("%1.eml").arg(n)));
        if (!eml.open(QIODevice::ReadOnly))
            break;
        list << eml.readAll();
    }
    return list;
}

namespace {

// Header names are lowercased, and a folded line is joined with one space: "Subject: a" then " b"
// gives subject "a b". A repeated header keeps only its last value, and lines without a colon are
// skipped.
QMap<QString, QString> parseHeaders(const QByteArray& block)
{
    QMap<QString, QString> headers;
    QString last;
    for (const QByteArray& line : block.split('\n')) {
        QByteArray l = line;
        if (l.endsWith('\r'))
            l.chop(1);
        if (l.isEmpty())
            continue;
        if ((l.startsWith(' ') || l.startsWith('\t')) && !last.isEmpty()) {
            headers[last] += QString::fromUtf8(l.trimmed()).prepend(u' ');
            continue;
        }
        const qsizetype colon = l.indexOf(':');
        if (colon < 0)
            continue;
        last = QString::fromUtf8(l.left(colon)).toLower();
        headers[last] = QString::fromUtf8(l.mid(colon + 1).trimmed());
    }
    return headers;
}

// Splits at the first CRLF blank line only. Without one, the whole input is taken as the head and
// the body is empty.
std::pair<QByteArray, QByteArray> splitHead(const QByteArray& raw)
{
    const qsizetype end = raw.indexOf("\r\n\r\n");
    if (end < 0)
        return {raw, {}};
    return {raw.left(end), raw.mid(end + 4)};
}

} // namespace

// The address's port is zero, so bind lets the system choose a free port, which getsockname then
// reads back. The caller owns the returned descriptor. On failure it gets -1 and `port` is left
// unchanged.
int loopbackSocket(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    port = ntohs(addr.sin_port);
    return fd;
}

// The socket is bound and then closed at once, so the port was free a moment ago and nothing
// listens there unless another process has taken it since. If no socket could be made, the port is
// 0.
mail::SmtpSettings closedPortSettings()
{
    int port = 0;
    const int fd = loopbackSocket(port);
    if (fd >= 0)
        ::close(fd);
    mail::SmtpSettings s;
    s.server = QStringLiteral("127.0.0.1");
    s.port = fd >= 0 ? port : 0;
    s.timeoutSeconds = 10;
    return s;
}

QMap<QString, QString> messageHeaders(const QByteArray& raw)
{
    return parseHeaders(splitHead(raw).first);
}

QList<MimePart> messageParts(const QByteArray& raw)
{
    QList<MimePart> parts;
    const auto [head, body] = splitHead(raw);
    const QString type = parseHeaders(head).value(QStringLiteral("content-type"));
    const auto m = QRegularExpression(QStringLiteral("boundary=\"([^\"]+)\"")).match(type);
    // Only a quoted boundary is recognised; an unquoted one gives no parts.
    if (!m.hasMatch())
        return parts;
    const QByteArray delimiter = "--" + m.captured(1).toLatin1();
    // Lines are split on LF, stripped of CR and joined again with CRLF, so splitHead finds the end
    // of each part's headers. A part's body keeps a trailing CRLF: "Merhaba" before a delimiter
    // gives "Merhaba\r\n".
    const QList<QByteArray> chunks = body.split('\n');
    QByteArray current;
    bool inPart = false;
    auto finish = [&] {
        if (!inPart)
            return;
        const auto [ph, pb] = splitHead(current);
        MimePart part;
        part.headers = parseHeaders(ph);
        if (part.headers.value(QStringLiteral("content-type"))
                .startsWith(QLatin1String("multipart/"), Qt::CaseInsensitive)) {
            // A nested multipart part is parsed as a message of its own, and its parts are added
            // flat in its place.
            parts << messageParts(current);
            return;
        }
        if (part.headers.value(QStringLiteral("content-transfer-encoding"))
                .compare(QLatin1String("base64"), Qt::CaseInsensitive) == 0)
            part.body = QByteArray::fromBase64(QByteArray(pb).replace("\r\n", ""));
        else
            part.body = pb;
        parts << part;
    };
    for (const QByteArray& line : chunks) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        // A part ends at each delimiter. After the closing "--" form inPart is false, so the text
        // after the closing delimiter is ignored, just as the text before the first delimiter is,
        // because inPart starts out false.
        if (l == delimiter || l == delimiter + "--") {
            finish();
            current.clear();
            inPart = l == delimiter;
            continue;
        }
        if (inPart)
            current += l + "\r\n";
    }
    return parts;
}

// Only UTF-8 words in B form are decoded, in any letter case. Bytes are decoded together at the
// end, so a character split across two words still joins. Blank text between two words is dropped:
// "=?UTF-8?B?QQ==?= =?UTF-8?B?Qg==?=" gives "AB".
QString decodedHeader(const QString& value)
{
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([^?]*)\\?="),
                                         QRegularExpression::CaseInsensitiveOption);
    QByteArray bytes;
    qsizetype pos = 0;
    auto it = word.globalMatch(value);
    bool any = false;
    while (it.hasNext()) {
        const auto m = it.next();
        const QString between = value.mid(pos, m.capturedStart() - pos);
        // Text before the first word is kept even when it is blank.
        if (!any || !between.trimmed().isEmpty())
            bytes += between.toUtf8();
        bytes += QByteArray::fromBase64(m.captured(1).toLatin1());
        pos = m.capturedEnd();
        any = true;
    }
    bytes += value.mid(pos).toUtf8();
    return QString::fromUtf8(bytes);
}

} // namespace kuta::test
