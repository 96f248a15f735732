// SMTP sending over libcurl (see smtp.h).
#include "platform/mail/smtp.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QTimeZone>

#include <curl/curl.h>

#include <cstring>
#include <mutex>
#include <utility>

namespace kuta::mail {

namespace {

const QByteArray kCrLf("\r\n");
// libcurl's smallest upload buffer.
constexpr long kUploadBufferBytes = 16 * 1024;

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

// An RFC 2047 header value: plain when it is printable ASCII, else base64 words of
// whole characters, folded onto continuation lines.
QByteArray encodedHeader(const QString& text)
{
    if (isAscii(text))
        return text.toLatin1();
    QByteArray out;
    QByteArray chunk;
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray ch = text.mid(i, n).toUtf8();
        if (chunk.size() + ch.size() > 45)
            flush();
        chunk += ch;
        i += n - 1;
    }
    flush();
    return out;
}

// The Date header: RFC 5322 form with English names, whatever the locale.
QByteArray dateHeader(const QDateTime& when)
{
    const QDateTime t = when.isValid() ? when : QDateTime::currentDateTime();
    const QLocale c = QLocale::c();
    const int offset = t.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? u'-' : u'+')
                             .arg(std::abs(offset) / 60, 2, 10, QChar(u'0'))
                             .arg(std::abs(offset) % 60, 2, 10, QChar(u'0'));
    return (c.toString(t, QStringLiteral("ddd, d MMM yyyy HH:mm:ss ")) + zone).toLatin1();
}

struct Upload
{
    QByteArray bytes;
    qsizetype pos = 0;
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

// The server's answers: the first refusal (4xx or 5xx) and the last line.
struct ServerText
{
    QString refusal, last;
    QString text() const { return refusal.isEmpty() ? last : refusal; }
};

// Keeps what the server sent; nothing the program sent is looked at.
int keepServerText(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    if (type == CURLINFO_HEADER_IN) {
        auto* kept = static_cast<ServerText*>(user);
        const QString line = QString::fromUtf8(data, qsizetype(size)).trimmed();
        if (!line.isEmpty())
            kept->last = line;
        if (kept->refusal.isEmpty() && (line.startsWith(u'4') || line.startsWith(u'5')))
            kept->refusal = line;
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
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_URL_MALFORMAT: return SendOutcome::NoConnection;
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
    auto part = [&](const QString& contentType, const QString& fileName, const QByteArray& bytes,
                    const QString& contentId) {
        const QByteArray name = encodedHeader(fileName);
        out += "--" + boundary + kCrLf;
        out += "Content-Type: " + contentType.toLatin1() + "; name=\"" + name + "\"" + kCrLf;
        if (!contentId.isEmpty())
            out += "Content-ID: <" + contentId.toLatin1() + ">" + kCrLf;
        out += "Content-Disposition: inline; filename=\"" + name + "\"" + kCrLf;
        out += "Content-Transfer-Encoding: base64" + kCrLf + kCrLf;
        out += base64Lines(bytes);
    };
    part(page.contentType, page.name, page.bytes, {});
    for (const RelatedPart& r : page.related)
        part(r.contentType, r.name, r.bytes, r.contentId);
    out += "--" + boundary + "--" + kCrLf;
    return out;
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
    out += "From: " + message.from.trimmed().toUtf8() + kCrLf;
    out += "To: " + message.to.toUtf8() + kCrLf;
    out += "Subject: " + encodedHeader(message.subject) + kCrLf;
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
        const QByteArray name = encodedHeader(a.name);
        out += "--" + boundary + kCrLf;
        out += "Content-Type: " + a.contentType.toLatin1() + "; name=\"" + name + "\"" + kCrLf;
        out += "Content-Disposition: attachment; filename=\"" + name + "\"" + kCrLf;
        out += "Content-Transfer-Encoding: base64" + kCrLf + kCrLf;
        out += base64Lines(a.bytes);
    }
    out += "--" + boundary + "--" + kCrLf;
    return out;
}

SendResult sendMail(const SmtpSettings& settings, const MailMessage& message)
{
    return MailSender(settings).send(message);
}

MailSender::MailSender(SmtpSettings settings) : settings_(std::move(settings))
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

SendResult MailSender::send(const MailMessage& message, const std::function<void()>& whileWaiting)
{
    const SmtpSettings& settings = settings_;
    const QString from = mailboxAddress(message.from);
    if (hasLineBreak(message.from) || hasLineBreak(message.subject) || !isSingleAddress(from) ||
        !isSingleAddress(message.to))
        return {SendOutcome::Other, QStringLiteral("Geçersiz adres veya konu")};
    if (settings.port < 1 || settings.port > 65535 || settings.server.trimmed().isEmpty() ||
        hasLineBreak(settings.server))
        return {SendOutcome::NoConnection, QStringLiteral("Geçersiz sunucu veya port")};
    CURL* curl = static_cast<CURL*>(curl_);
    if (!curl)
        return {SendOutcome::Other, QStringLiteral("libcurl")};
    // Nothing of the previous message's options is left.
    curl_easy_reset(curl);

    const bool implicitTls = settings.implicitTls.value_or(settings.port == 465);
    const QByteArray url =
        QStringLiteral("%1://%2:%3")
            .arg(implicitTls ? QStringLiteral("smtps") : QStringLiteral("smtp"), settings.server.trimmed())
            .arg(settings.port)
            .toUtf8();
    const QByteArray user = settings.user.toUtf8();
    QByteArray password = settings.password.toUtf8();
    const QByteArray mailFrom = "<" + from.toUtf8() + ">";
    const QByteArray rcpt = "<" + message.to.toUtf8() + ">";
    const QByteArray caFile = settings.caFile.toUtf8();
    Upload upload{mimeMessage(message)};
    ServerText serverText;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    curl_slist* recipients = curl_slist_append(nullptr, rcpt.constData());
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // A connection of its own for every message, closed (QUIT) when it is sent: no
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
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discardOutput);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, keepServerText);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &serverText);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(settings.timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The debug callback is how the server's answers are kept; it is never printed.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);

    const CURLcode code =
        multi_ ? performWhile(static_cast<CURLM*>(multi_), curl, whileWaiting) : curl_easy_perform(curl);
    const QString reason = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
    // The handle keeps no pointer into this call's buffers, the list or the password.
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, static_cast<curl_slist*>(nullptr));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
    curl_easy_setopt(curl, CURLOPT_PASSWORD, static_cast<char*>(nullptr));
    curl_slist_free_all(recipients);
    password.fill('\0');

    SendResult result;
    result.outcome = outcomeOf(code, reason);
    const bool connectionFault =
        result.outcome == SendOutcome::TlsFailed || result.outcome == SendOutcome::NoConnection;
    result.serverText = connectionFault || serverText.text().isEmpty() ? reason : serverText.text();
    return result;
}

} // namespace kuta::mail
