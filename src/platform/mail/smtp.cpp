// SMTP sending over libcurl (see smtp.h).
#include "platform/mail/smtp.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QTimeZone>
#include <QUrl>

#include <curl/curl.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace kuta::mail {

namespace {

using Clock = std::chrono::steady_clock;

const QByteArray kCrLf("\r\n");
// libcurl's smallest upload buffer.
constexpr long kUploadBufferBytes = 16 * 1024;
// How long the caller's thread waits between two of its `events` while a message is
// under way.
constexpr auto kEventsPeriod = std::chrono::milliseconds(40);
// Lines of a header are folded to keep within this.
constexpr qsizetype kHeaderLine = 78;
// Bytes of text in one RFC 2047 word: "=?UTF-8?B?" + 56 base64 characters + "?=" keeps a
// word with "Subject: " or a leading blank within a line.
constexpr qsizetype kWordBytes = 42;

bool hasLineBreak(const QString& text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

// base64 in lines of 76 characters, each ended by CR LF.
QByteArray base64Lines(const QByteArray& bytes)
{
    const QByteArray b64 = bytes.toBase64();
    QByteArray out;
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + kCrLf;
    return out;
}

bool isAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() > 126 || c.unicode() < 32)
            return false;
    return true;
}

bool isAsciiText(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() > 127)
            return false;
    return true;
}

// RFC 2047 base64 words of whole characters.
QList<QByteArray> encodedWords(const QString& text)
{
    QList<QByteArray> words;
    QByteArray chunk;
    auto flush = [&] {
        if (!chunk.isEmpty())
            words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray ch = text.mid(i, n).toUtf8();
        if (chunk.size() + ch.size() > kWordBytes)
            flush();
        chunk += ch;
        i += n - 1;
    }
    flush();
    return words;
}

// An RFC 2047 header value: plain when it is printable ASCII, else base64 words of
// whole characters, folded onto continuation lines.
QByteArray encodedHeader(const QString& text)
{
    if (isAscii(text))
        return text.toLatin1();
    return encodedWords(text).join("\r\n ");
}

// A header line ("Name: value", unfolded) folded before its blanks so that its lines keep
// within kHeaderLine characters wherever a blank allows it: a fold goes before a blank
// that follows a character other than a blank and has one after it somewhere, never
// right after the name.
QByteArray foldedHeader(const QByteArray& line)
{
    const qsizetype start = line.indexOf(':') + 2;
    qsizetype lastText = line.size() - 1;
    while (lastText >= 0 && (line[lastText] == ' ' || line[lastText] == '\t'))
        --lastText;
    QByteArray out;
    qsizetype from = 0;  // where the line being made begins
    qsizetype fold = -1; // the last place it could be folded
    for (qsizetype i = start; i <= line.size(); ++i) {
        const bool end = i == line.size();
        if (!end && !(line[i] == ' ' && line[i - 1] != ' ' && line[i - 1] != '\t' && i < lastText))
            continue;
        if (i - from > kHeaderLine && fold > from) {
            out += line.mid(from, fold - from) + kCrLf;
            from = fold;
        }
        fold = i;
    }
    return out + line.mid(from);
}

// Lines of a folded header.
bool fitsLines(const QByteArray& header)
{
    for (const QByteArray& line : header.split('\n'))
        if (line.size() - (line.endsWith('\r') ? 1 : 0) > kHeaderLine)
            return false;
    return true;
}

// An unstructured header (Subject): printable ASCII folded at its blanks, or RFC 2047
// words when the text holds more than ASCII or has a run too long to fold.
QByteArray unstructuredHeader(const QByteArray& name, const QString& text)
{
    if (isAscii(text)) {
        const QByteArray plain = foldedHeader(name + ": " + text.toLatin1());
        if (fitsLines(plain))
            return plain;
    }
    return foldedHeader(name + ": " + encodedWords(text).join(' '));
}

bool isAtomText(QChar c)
{
    static const QString specials = QStringLiteral("!#$%&'*+-/=?^_`{|}~");
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           specials.contains(c);
}

// The domain of an address in its ASCII (IDNA) form; empty when it has none.
QString envelopeAddress(const QString& address)
{
    const qsizetype at = address.lastIndexOf(u'@');
    const QString domain = address.mid(at + 1);
    if (at < 0 || isAsciiText(domain))
        return address;
    const QByteArray ace = QUrl::toAce(domain);
    return ace.isEmpty() ? QString() : address.left(at + 1) + QString::fromLatin1(ace);
}

// An address with more than ASCII before its "@" (SMTPUTF8 is needed for it).
bool needsSmtpUtf8(const QString& address)
{
    return !isAsciiText(address.left(address.lastIndexOf(u'@')));
}

// The name of a sender text ("Ad <a@b>" gives "Ad", a quoted name without its quotes);
// empty when the text is a bare address.
QString mailboxName(const QString& text)
{
    const QString t = text.trimmed();
    const qsizetype open = t.lastIndexOf(u'<');
    if (open < 0 || t.lastIndexOf(u'>') < open)
        return {};
    QString name = t.left(open).trimmed();
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"')) {
        QString plain;
        for (qsizetype i = 1; i < name.size() - 1; ++i) {
            if (name[i] == u'\\' && i + 1 < name.size() - 1)
                ++i;
            plain += name[i];
        }
        name = plain;
    }
    return name;
}

// The From header: the name as a phrase of atoms, a quoted string, or RFC 2047 words.
QByteArray fromHeader(const QString& text)
{
    const QByteArray address = envelopeAddress(mailboxAddress(text)).toUtf8();
    const QString name = mailboxName(text);
    if (name.isEmpty())
        return "From: " + address;
    QByteArray phrase;
    if (!isAscii(name)) {
        phrase = encodedWords(name).join(' ');
    } else if (std::all_of(name.begin(), name.end(), [](QChar c) { return c == u' ' || isAtomText(c); }) &&
               !name.contains(QStringLiteral("  "))) {
        phrase = name.toLatin1();
    } else {
        phrase = '"' + name.toLatin1().replace('\\', "\\\\").replace('"', "\\\"") + '"';
    }
    return foldedHeader("From: " + phrase + " <" + address + ">");
}

// The Date header: RFC 5322 form with English names, whatever the locale.
QByteArray dateHeader(const QDateTime& when)
{
    const QDateTime t = when.isValid() ? when : QDateTime::currentDateTime();
    const QLocale c = QLocale::c();
    const int offset = t.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(std::abs(offset) / 60, 2, 10, QChar(u'0'))
                             .arg(std::abs(offset) % 60, 2, 10, QChar(u'0'));
    return (c.toString(t, QStringLiteral("ddd, d MMM yyyy HH:mm:ss ")) + zone).toLatin1();
}

struct Upload
{
    QByteArray bytes;
    qsizetype pos = 0;
    bool done() const { return pos >= bytes.size(); } // libcurl has all of it; the "." follows
};

size_t readUpload(char* buffer, size_t size, size_t count, void* user)
{
    auto* up = static_cast<Upload*>(user);
    const size_t room = size * count;
    const size_t left = size_t(up->bytes.size() - up->pos);
    const size_t n = std::min(room, left);
    std::memcpy(buffer, up->bytes.constData() + up->pos, n);
    up->pos += qsizetype(n);
    return n;
}

// What the dialogue has come to: the server's first refusal (4xx or 5xx) and last line,
// the last command the program sent before QUIT, by its name only, and whether the
// server's last answer to EHLO offered SMTPUTF8.
struct Dialogue
{
    QString refusal, last;
    QString command; // "RCPT TO"; empty before the first
    bool smtpUtf8 = false;
    QString text() const { return refusal.isEmpty() ? last : refusal; }
};

// Keeps what the server sent, and of what the program sent only the name of each
// command: what follows it (addresses, and for AUTH the credentials) is not looked at.
int watchDialogue(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    auto* dialogue = static_cast<Dialogue*>(user);
    if (!dialogue)
        return 0;
    if (type == CURLINFO_HEADER_IN) {
        const QString line = QString::fromUtf8(data, qsizetype(size)).trimmed();
        if (!line.isEmpty())
            dialogue->last = line;
        if (dialogue->refusal.isEmpty() && (line.startsWith(u'4') || line.startsWith(u'5')))
            dialogue->refusal = line;
        if (dialogue->command == QLatin1String("EHLO") && line.startsWith(QLatin1String("250")) &&
            line.mid(4).compare(QLatin1String("SMTPUTF8"), Qt::CaseInsensitive) == 0)
            dialogue->smtpUtf8 = true;
    } else if (type == CURLINFO_HEADER_OUT) {
        static const char* const kCommands[][2] = {
            {"EHLO", "EHLO"}, {"HELO", "HELO"},      {"STARTTLS", "STARTTLS"},
            {"AUTH", "AUTH"}, {"MAIL", "MAIL FROM"}, {"RCPT", "RCPT TO"},
            {"DATA", "DATA"}, {"NOOP", "NOOP"},      {"RSET", "RSET"}};
        const QByteArray head(data, qsizetype(std::min<size_t>(size, 9)));
        for (const auto& [name, shown] : kCommands) {
            const qsizetype n = qsizetype(std::strlen(name));
            if (head.startsWith(name) && (head.size() == n || !std::isalnum(uchar(head[n])))) {
                dialogue->command = QString::fromLatin1(shown);
                if (dialogue->command == QLatin1String("EHLO"))
                    dialogue->smtpUtf8 = false;
                break;
            }
        }
    }
    return 0;
}

size_t discardOutput(char*, size_t size, size_t count, void*)
{
    return size * count;
}

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

SendOutcome outcomeOf(CURLcode code, const QString& reason)
{
    switch (code) {
    case CURLE_OK: return SendOutcome::Sent;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_URL_MALFORMAT: return SendOutcome::NoConnection;
    case CURLE_OPERATION_TIMEDOUT: return SendOutcome::TimedOut;
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR: return SendOutcome::TlsFailed;
    case CURLE_LOGIN_DENIED: return SendOutcome::LoginRefused;
    default: break;
    }
    if (reason.startsWith(QLatin1String("RCPT failed")))
        return SendOutcome::RecipientRefused;
    return SendOutcome::Other;
}

// Where the dialogue was when it failed with `code`.
QString failedStep(CURLcode code, const Dialogue& dialogue, const Upload* upload)
{
    if (upload && upload->pos > 0)
        return upload->done() && code != CURLE_SEND_ERROR ? QStringLiteral("iletinin sonundan (.) sonra")
                                                          : QStringLiteral("ileti gönderilirken");
    if (!dialogue.command.isEmpty())
        return QStringLiteral("%1 komutundan sonra").arg(dialogue.command);
    return dialogue.last.isEmpty() ? QStringLiteral("sunucudan yanıt gelmeden")
                                   : QStringLiteral("sunucunun karşılamasından sonra");
}

// The result of a transfer that ended with `code`: the server's refusal when it refused
// in words, else what failed and where.
SendResult resultOf(CURLcode code, const QString& reason, const Dialogue& dialogue, const Upload* upload,
                    bool cutOff, int limitSeconds)
{
    SendResult result;
    result.outcome = code != CURLE_OK && cutOff ? SendOutcome::TimedOut : outcomeOf(code, reason);
    switch (result.outcome) {
    case SendOutcome::Sent: result.serverText = dialogue.last; break;
    case SendOutcome::NoConnection:
    case SendOutcome::TlsFailed: result.serverText = reason; break;
    case SendOutcome::TimedOut:
        result.serverText = QStringLiteral("Zaman aşımı (%1 sn), %2")
                                .arg(limitSeconds)
                                .arg(failedStep(code, dialogue, upload));
        break;
    default:
        if (!dialogue.refusal.isEmpty())
            result.serverText = dialogue.refusal;
        else if (code == CURLE_RECV_ERROR || code == CURLE_SEND_ERROR || code == CURLE_GOT_NOTHING)
            result.serverText = QStringLiteral("Bağlantı koptu, %1").arg(failedStep(code, dialogue, upload));
        else
            result.serverText = QStringLiteral("%1, %2").arg(reason, failedStep(code, dialogue, upload));
        break;
    }
    return result;
}

// One transfer on the multi handle `multi`, in the loop curl_easy_perform runs, with
// `work` (when given) done once where the transfer first waits on the server; the
// result is the transfer's.
CURLcode performWhile(CURLM* multi, CURL* curl, const std::function<void()>& work)
{
    if (curl_multi_add_handle(multi, curl) != CURLM_OK)
        return CURLE_FAILED_INIT;
    bool worked = false;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK || running == 0)
            break;
        if (!worked) {
            worked = true;
            if (work)
                work();
        } else if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) {
            break;
        }
    }
    CURLcode code = CURLE_FAILED_INIT; // the multi handle failed before the transfer ended
    int left = 0;
    while (CURLMsg* done = curl_multi_info_read(multi, &left))
        if (done->msg == CURLMSG_DONE && done->easy_handle == curl)
            code = done->data.result;
    curl_multi_remove_handle(multi, curl);
    return code;
}

// One base64 part of a multipart body, from its delimiter line: its type and file name,
// its Content-ID when it has one, shown "inline" or as an "attachment".
void appendPart(QByteArray& out, const QByteArray& boundary, const QString& contentType,
                const QString& fileName, const QByteArray& bytes, const char* disposition,
                const QString& contentId = {})
{
    const QByteArray name = encodedHeader(fileName);
    out += "--" + boundary + kCrLf;
    out += "Content-Type: " + contentType.toLatin1() + "; name=\"" + name + "\"" + kCrLf;
    if (!contentId.isEmpty())
        out += "Content-ID: <" + contentId.toLatin1() + ">" + kCrLf;
    out += QByteArray("Content-Disposition: ") + disposition + "; filename=\"" + name + "\"" + kCrLf;
    out += "Content-Transfer-Encoding: base64" + kCrLf + kCrLf;
    out += base64Lines(bytes);
}

// A page and the parts it refers to by "cid:", as one multipart/related part of the
// message whose boundary is `outer`: the page first (the root, shown in the message,
// under its file name), then each part with its Content-ID.
QByteArray relatedParts(const Attachment& page, const QByteArray& outer)
{
    // Neither boundary begins with the other, so no delimiter line is taken for the other's.
    const QByteArray boundary = "=_rel" + outer;
    const QByteArray pageType = page.contentType.section(u';', 0, 0).trimmed().toLatin1();
    QByteArray out;
    out +=
        "Content-Type: multipart/related; type=\"" + pageType + "\"; boundary=\"" + boundary + "\"" + kCrLf;
    out += kCrLf;
    appendPart(out, boundary, page.contentType, page.name, page.bytes, "inline");
    for (const RelatedPart& r : page.related)
        appendPart(out, boundary, r.contentType, r.name, r.bytes, "inline", r.contentId);
    out += "--" + boundary + "--" + kCrLf;
    return out;
}

// The same, with nothing done while it waits.
CURLcode drive(CURLM* multi, CURL* curl)
{
    return performWhile(multi, curl, {});
}

} // namespace

QString mailboxAddress(const QString& text)
{
    const QString t = text.trimmed();
    const qsizetype open = t.lastIndexOf(u'<');
    const qsizetype close = t.lastIndexOf(u'>');
    if (open >= 0 && close > open)
        return t.mid(open + 1, close - open - 1).trimmed();
    return t;
}

bool isSingleAddress(const QString& address)
{
    if (address.count(u'@') != 1)
        return false;
    const qsizetype at = address.indexOf(u'@');
    if (at == 0 || at == address.size() - 1)
        return false;
    for (const QChar c : address)
        if (c.isSpace() || c == u',' || c == u';' || c == u'<' || c == u'>' || c == u'\r' || c == u'\n')
            return false;
    return true;
}

QByteArray mimeMessage(const MailMessage& message)
{
    const QByteArray boundary =
        "=_kuta_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + "_";
    QByteArray out;
    out += "Date: " + dateHeader(message.date) + kCrLf;
    out += fromHeader(message.from) + kCrLf;
    out += "To: " + envelopeAddress(message.to).toUtf8() + kCrLf;
    out += unstructuredHeader("Subject", message.subject) + kCrLf;
    out += "MIME-Version: 1.0" + kCrLf;
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"" + kCrLf;
    out += kCrLf;
    out += "--" + boundary + kCrLf;
    out += "Content-Type: text/plain; charset=UTF-8" + kCrLf;
    out += "Content-Transfer-Encoding: base64" + kCrLf + kCrLf;
    out += base64Lines(message.body.toUtf8());
    for (const Attachment& a : message.attachments) {
        if (!a.related.isEmpty()) {
            out += "--" + boundary + kCrLf;
            out += relatedParts(a, boundary);
            continue;
        }
        appendPart(out, boundary, a.contentType, a.name, a.bytes, "attachment");
    }
    out += "--" + boundary + "--" + kCrLf;
    return out;
}

SendResult sendMail(const SmtpSettings& settings, const MailMessage& message)
{
    return MailSender(settings).send(message);
}

// The sockets libcurl opened for the transfer under way, and a watchdog thread (one for
// the sender's life) that cuts the transfer off at its deadline: a socket shut for
// reading ends at once whatever wait libcurl makes on it, also the ones it makes inside
// a single call (the answers to "." and to QUIT), and the progress callback ends the
// rest.
struct MailSender::Sockets
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<curl_socket_t> open;
    std::optional<Clock::time_point> deadline; // of the transfer under way
    Clock::time_point watched{};                // what the watchdog waits for
    CURLM* multi = nullptr;                     // woken when the transfer is cut off
    bool cut = false;                           // the transfer is cut off: a socket opened now is shut too
    bool quit = false;
    std::atomic<bool> abort{false}; // for libcurl's progress callback
    std::thread watchdog;

    ~Sockets()
    {
        {
            const std::lock_guard lock(mutex);
            quit = true;
        }
        changed.notify_one();
        if (watchdog.joinable())
            watchdog.join();
    }

    // A transfer begins, to end by `until`.
    void arm(Clock::time_point until, CURLM* wake)
    {
        const std::lock_guard lock(mutex);
        open.clear(); // every socket of an earlier transfer has been closed
        cut = false;
        abort = false;
        multi = wake;
        deadline = until;
        if (!watchdog.joinable())
            watchdog = std::thread([this] { watch(); });
        else if (watched == Clock::time_point{} || until < watched)
            changed.notify_one();
    }

    // The transfer has ended; true when it was cut off.
    bool disarm()
    {
        const std::lock_guard lock(mutex);
        deadline.reset();
        return cut;
    }

    void watch()
    {
        std::unique_lock lock(mutex);
        while (!quit) {
            if (!deadline) {
                watched = {};
                changed.wait(lock);
                continue;
            }
            if (Clock::now() < *deadline) {
                watched = *deadline;
                changed.wait_until(lock, watched);
                continue;
            }
            cut = true;
            abort = true;
            for (const curl_socket_t s : open)
                ::shutdown(s, SHUT_RD);
            if (multi)
                curl_multi_wakeup(multi);
            deadline.reset();
        }
    }

    static int opened(void* user, curl_socket_t s, curlsocktype)
    {
        auto* self = static_cast<Sockets*>(user);
        const std::lock_guard lock(self->mutex);
        self->open.push_back(s);
        if (self->cut)
            ::shutdown(s, SHUT_RD);
        return CURL_SOCKOPT_OK;
    }

    static int closed(void* user, curl_socket_t s)
    {
        auto* self = static_cast<Sockets*>(user);
        const std::lock_guard lock(self->mutex);
        self->open.erase(std::remove(self->open.begin(), self->open.end(), s), self->open.end());
        return ::close(s);
    }

    static int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return static_cast<Sockets*>(user)->abort ? 1 : 0;
    }
};

// One transfer: its limit and what the dialogue came to.
struct MailSender::Transfer
{
    Clock::time_point deadline;
    Dialogue dialogue;
    bool cutOff = false; // the limit ran out before the transfer ended
};

MailSender::MailSender(SmtpSettings settings)
    : settings_(std::move(settings)), sockets_(std::make_unique<Sockets>())
{
    initCurlOnce();
    curl_ = curl_easy_init();
    multi_ = curl_multi_init();
}

MailSender::~MailSender()
{
    if (curl_)
        curl_easy_cleanup(static_cast<CURL*>(curl_));
    if (multi_)
        curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

SendResult MailSender::send(const MailMessage& message)
{
    return send(message, {});
}

// Runs the transfer set up on curl_ to its end, the watchdog armed with its deadline.
// Without `events` it runs on this thread, which does `whileWaiting` where the transfer
// first waits on the server. With `events` it runs on a thread of its own, while this
// thread does `whileWaiting` once and then `events` every kEventsPeriod until it ends:
// libcurl waits for some answers inside a single call, which no event would get past.
int MailSender::perform(Transfer& transfer, const std::function<void()>& whileWaiting,
                        const std::function<void()>& events)
{
    CURL* curl = static_cast<CURL*>(curl_);
    CURLM* multi = static_cast<CURLM*>(multi_);
    sockets_->arm(transfer.deadline, multi);
    CURLcode code = CURLE_FAILED_INIT;
    if (!events) {
        code = multi ? performWhile(multi, curl, whileWaiting) : curl_easy_perform(curl);
    } else {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        std::thread worker([&] {
            const CURLcode result = multi ? drive(multi, curl) : curl_easy_perform(curl);
            {
                const std::lock_guard lock(mutex);
                code = result;
                done = true;
            }
            ended.notify_one();
        });
        if (whileWaiting)
            whileWaiting();
        std::unique_lock lock(mutex);
        while (!ended.wait_for(lock, kEventsPeriod, [&] { return done; })) {
            lock.unlock();
            events();
            lock.lock();
        }
        lock.unlock();
        worker.join();
    }
    transfer.cutOff = sockets_->disarm();
    return code;
}

SendResult MailSender::send(const MailMessage& message, const std::function<void()>& whileWaiting,
                            const std::function<void()>& events)
{
    const SmtpSettings& settings = settings_;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::seconds(std::max(1, settings.timeoutSeconds));
    const QString from = envelopeAddress(mailboxAddress(message.from));
    const QString to = envelopeAddress(message.to);
    if (hasLineBreak(message.from) || hasLineBreak(message.subject) || !isSingleAddress(from) ||
        !isSingleAddress(to))
        return {SendOutcome::Other, QStringLiteral("Geçersiz adres veya konu")};
    if (settings.port < 1 || settings.port > 65535 || settings.server.trimmed().isEmpty() ||
        hasLineBreak(settings.server))
        return {SendOutcome::NoConnection, QStringLiteral("Geçersiz sunucu veya port")};
    CURL* curl = static_cast<CURL*>(curl_);
    if (!curl)
        return {SendOutcome::Other, QStringLiteral("libcurl")};

    const bool implicitTls = settings.implicitTls.value_or(settings.port == 465);
    const QByteArray url =
        QStringLiteral("%1://%2:%3")
            .arg(implicitTls ? QStringLiteral("smtps") : QStringLiteral("smtp"), settings.server.trimmed())
            .arg(settings.port)
            .toUtf8();
    const QByteArray user = settings.user.toUtf8();
    QByteArray password = settings.password.toUtf8();
    const QByteArray caFile = settings.caFile.toUtf8();
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // The options of every transfer of this message: the connection, the log-on, the
    // limits (what is left of the message's) and the watch on the dialogue.
    auto setUp = [&](Transfer& transfer) {
        // Nothing of the previous transfer's options is left.
        curl_easy_reset(curl);
        errorBuffer[0] = 0;
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
        // A connection of its own for every transfer, closed (QUIT) when it ends: no
        // message starts on a connection an earlier one left in any state.
        curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
        if (!implicitTls)
            curl_easy_setopt(curl, CURLOPT_USE_SSL, long(settings.tls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!caFile.isEmpty())
            curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
        if (!user.isEmpty()) {
            curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
            curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
        }
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discardOutput);
        curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, watchDialogue);
        curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &transfer.dialogue);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
        // libcurl's own limits, each within what is left of the message's: the transfer's,
        // the connection's, and the wait for any one answer (which alone bounds the
        // answer to QUIT); the cut-off below holds them all to the deadline.
        const long leftMs = std::max<long>(
            1, long(std::chrono::duration_cast<std::chrono::milliseconds>(transfer.deadline - Clock::now())
                        .count()));
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, leftMs);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min(20000L, leftMs));
        curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, std::max(1L, (leftMs + 999) / 1000));
        curl_easy_setopt(curl, CURLOPT_SOCKOPTFUNCTION, &Sockets::opened);
        curl_easy_setopt(curl, CURLOPT_SOCKOPTDATA, sockets_.get());
        curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, &Sockets::closed);
        curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, sockets_.get());
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Sockets::progress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, sockets_.get());
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        // The debug callback is how the dialogue is watched; it is never printed.
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    };
    // The handle keeps no pointer into this call's buffers or the password.
    auto tidy = [&] {
        curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, static_cast<curl_slist*>(nullptr));
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
        curl_easy_setopt(curl, CURLOPT_PASSWORD, static_cast<char*>(nullptr));
        curl_easy_setopt(curl, CURLOPT_DEBUGDATA, static_cast<void*>(nullptr));
        curl_easy_setopt(curl, CURLOPT_READDATA, static_cast<void*>(nullptr));
    };
    auto reasonOf = [&](CURLcode code) {
        return QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
    };

    std::function<void()> work = whileWaiting;
    // An address with more than ASCII before its "@" goes only where the server offers
    // SMTPUTF8: its offer is read first, in a dialogue without a message (NOOP).
    if (needsSmtpUtf8(from) || needsSmtpUtf8(to)) {
        Transfer probe{deadline, {}, false};
        setUp(probe);
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "NOOP");
        const auto code = CURLcode(perform(probe, std::exchange(work, {}), events));
        const QString reason = reasonOf(code);
        tidy();
        if (code != CURLE_OK) {
            password.fill('\0');
            return resultOf(code, reason, probe.dialogue, nullptr, probe.cutOff, settings.timeoutSeconds);
        }
        if (!probe.dialogue.smtpUtf8) {
            password.fill('\0');
            const bool recipient = needsSmtpUtf8(to);
            return {recipient ? SendOutcome::RecipientRefused : SendOutcome::Other,
                    QStringLiteral("%1 adresinde ASCII dışı karakter var ve sunucu SMTPUTF8 sunmuyor: %2")
                        .arg(recipient ? QStringLiteral("Alıcı") : QStringLiteral("Gönderen"),
                             recipient ? to : from)};
        }
    }

    Transfer transfer{deadline, {}, false};
    setUp(transfer);
    const QByteArray mailFrom = "<" + from.toUtf8() + ">";
    const QByteArray rcpt = "<" + to.toUtf8() + ">";
    Upload upload{mimeMessage(message)};
    curl_slist* recipients = curl_slist_append(nullptr, rcpt.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, mailFrom.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // libcurl takes its upload buffer, and twice that for the SMTP dot escaping, afresh
    // for every message and frees them after it: at the smallest size these stay within
    // the heap instead of growing and trimming it around each of a run's messages.
    curl_easy_setopt(curl, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBufferBytes);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.bytes.size()));

    const auto code = CURLcode(perform(transfer, work, events));
    const QString reason = reasonOf(code);
    tidy();
    curl_slist_free_all(recipients);
    password.fill('\0');
    return resultOf(code, reason, transfer.dialogue, &upload, transfer.cutOff, settings.timeoutSeconds);
}

} // namespace kuta::mail
