// Sending one e-mail over SMTP (libcurl): the settings and the message in, an outcome
// out, together with the last text the server answered.
//
// Contract:
//  - Port 465 speaks TLS from the first byte (smtps). Any other port starts in plain
//    text; with `tls` set the connection must be upgraded by STARTTLS (a server that
//    does not offer it gives TlsFailed), without it STARTTLS is used when offered.
//  - Certificates and host names are checked against the system's store, or against
//    `caFile` when one is given.
//  - The user name and password log on when the server offers AUTH. The password goes
//    to libcurl and nowhere else: nothing is logged or traced, and the server text kept
//    is only what the server sent.
//  - The message is MIME: a text/plain UTF-8 body, the subject as RFC 2047 words when it
//    holds other than printable ASCII, has a blank at either end, or holds "=?" (which a
//    reader could take for a word and decode), a Date header, and the attachments
//    base64-encoded from the bytes given, each with its own content type. An attachment
//    with related parts (a page and its pictures) goes as a multipart/related of the
//    page, inline, and those parts, each with its Content-ID.
//  - Its headers keep to RFC 5322: the Date's zone as a sign and four digits; a sender's
//    name as it stands when it is a plain phrase, quoted when it holds other signs, as
//    RFC 2047 words when it would not stand as it is (as for the subject); long headers
//    folded at their blanks onto lines of at most 78 characters (a subject or a sender's
//    name that cannot be, as RFC 2047 words).
//  - A domain of more than ASCII goes in its ASCII (IDNA) form, in the envelope and the
//    headers. An address with more than ASCII before its "@" needs the server's SMTPUTF8:
//    the server's offer is read from its answer to EHLO, and without it the message is
//    refused (QUIT) before any address is sent (SenderRefused for the sender, else
//    RecipientRefused for the recipient), with a text that says so. A lasting refusal of
//    a MAIL FROM that asks for SMTPUTF8 for the recipient's address alone is that
//    message's (RecipientRefused) when it is about SMTPUTF8: a line of it, any line,
//    names SMTPUTF8 or has an enhanced status code 5.6.x (the message's content, 5.6.7
//    among them), or it is 555 (a parameter not taken); any other is the sender's
//    (SenderRefused). A 530 to MAIL FROM, RCPT TO or DATA asks for a log-on
//    (LoginRequired: every message would meet it), or, where a line of it speaks of an
//    encrypted connection and the connection is not encrypted, for an encrypted
//    connection (TlsRequired). A log-on refused is LoginRefused (535: the user name or
//    the password), but over a connection that is not encrypted a 538 to AUTH
//    (encryption required for the mechanism) or a 530 to it that speaks of an encrypted
//    connection ("530 5.7.0 Must issue a STARTTLS command first") is TlsRequired. A line
//    speaks of an encrypted connection where a word of it names TLS, STARTTLS or SSL or
//    says encrypt, encryption or encrypted, in any case, standing alone: not inside
//    another word ("TLSA", "unencrypted"), nor joined by "-", ".", "@" or "/" to other
//    words into a name ("tls-user", "okul@ssl.example.org", "smtp.ssl-mail.example",
//    "/ssl/"), unless all of them are such words ("SSL/TLS"); a full stop that ends a
//    sentence joins nothing.
//  - From and Subject holding CR or LF, or an address that is not one address (a control
//    character, NUL included, makes it none), are refused before anything is sent
//    (Other), with a text that says which: no SMTP command and no header ever holds a
//    NUL, CR or LF from an address, the sender or the subject. A sender is taken only in
//    the one form whose From header reads back as the address the server is given, its
//    name and address free of invisible characters (see senderFault, for a caller to
//    check it before a run of messages); the envelope and the header take its address
//    from the same reading.
//  - libcurl makes the connection and logs on (TLS, greeting, EHLO, STARTTLS, AUTH); the
//    envelope, the message and QUIT then go over that connection from here, each reply
//    read whole however long it is. A reply of several lines is judged by the code of
//    its last line (RFC 5321 4.2.1), in the log-on as after it; what its text says of
//    SMTPUTF8 or of encryption by every line. A message is Sent exactly when the server
//    accepted it: a 2xx reply to its "." (what QUIT meets after it changes nothing); a
//    refusal in words (4xx or 5xx) comes back with the server's text, a lasting one (5xx)
//    of MAIL FROM as SenderRefused, but for 552 (too big) and 530 (a log-on or an
//    encrypted connection asked for). The text of a reply holds its lines on one line:
//    the code, a blank and the first line's text, then each further line's text after
//    " / ", its code shown only where it differs from the line shown before (never the
//    continuation "-"); a line cut to 200 characters. Where all of them would make more
//    than 500, the first and the last line stay whole (within that cut), so that the
//    last, which most often names the cause, is always seen, and of the lines between as
//    many as fit stand in their order, a "…" where the rest were left out.
//  - A message, with all its dialogue, takes at most `timeoutSeconds`, and may take all
//    of it at any step, the greeting and the log-on included. When it runs out, a
//    watchdog thread (one for the sender's life) cuts the connection off, whatever
//    libcurl waits on, never before the deadline (libcurl's own limits are set past it):
//    TimedOut after the log-on; NoConnection before its end (no
//    connection, greeting, TLS handshake or log-on by then: the server can't be used),
//    over STARTTLS and TLS from the first byte alike. The answer to QUIT is awaited
//    kQuitWait at most: a message the server accepted stays Sent meanwhile.
//  - A message given up after its dialogue began (a time-out, a lost connection, an
//    answer that is no SMTP reply) has its connection reset, never closed in order: what
//    is still queued to go is dropped, so a server that reads slowly never gets the rest
//    of it, nor its ".", later. A failure after the whole message and its "." were
//    handed over leaves it unknown whether the server took the message: mayHaveArrived
//    says so, but only when all of it had gone out by the reset (nothing unsent in the
//    connection's send queue, SIOCOUTQNSD); otherwise the message is not sent, for good.
//  - MailSender::cutShort (the program is ending) leaves the message under way a given
//    time at most: what has not ended by then is cut off, TimedOut, "Gönderim yarıda
//    kesildi, ..." with the step.
//  - The transfer runs on the caller's thread, or, when the caller has events to let
//    through while it waits, on a thread of its own (see MailSender::send).
//  - A failure the server did not refuse in words is told by what failed and after which
//    step ("Bağlantı koptu, RCPT TO komutundan sonra", "Zaman aşımı (60 sn), iletinin
//    sonundan sonra", "Sunucunun EHLO komutuna yanıtı çok uzun"), never by the last
//    good answer.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kuta::mail {

// How long the answer to QUIT is awaited once the message has come to its end.
inline constexpr std::chrono::seconds kQuitWait{4};

struct SmtpSettings
{
    QString server;
    int port = 25;
    QString user;
    QString password;
    bool tls = false;
    // TLS from the first byte; unset: on port 465 only.
    std::optional<bool> implicitTls;
    QString caFile;          // certificates to trust instead of the system store
    int timeoutSeconds = 60; // for the whole message, from the call to its end
};

// A part that a page of the message refers to by "cid:<contentId>" (a picture).
struct RelatedPart
{
    QString contentId;   // without angle brackets: "yesil.jpg@kuta.eposta"
    QString name;        // file name shown to the reader
    QString contentType; // "image/jpeg"
    QByteArray bytes;
};

struct Attachment
{
    QString name;        // file name shown to the reader
    QString contentType; // "text/plain; charset=windows-1254"
    QByteArray bytes;
    // The parts this page refers to by "cid:". With any, the page goes inline, shown in
    // the message, as the first part of a multipart/related that holds them after it.
    QList<RelatedPart> related = {};
};

struct MailMessage
{
    QString from; // an address, or "Name <address>"
    QString to;   // one address
    QString subject;
    QString body;
    QList<Attachment> attachments;
    QDateTime date; // the Date header; invalid: the time of sending
};

enum class SendOutcome {
    Sent,
    NoConnection,
    TlsFailed, // no encrypted connection: TLS failed, or was asked for and not offered
    // The server takes no message, or no log-on, over a connection that is not encrypted
    // (a 538 to AUTH, or a 530 to AUTH or the envelope that speaks of TLS, SSL or
    // encryption): no log-on or password helps, SSL does.
    TlsRequired,
    LoginRefused, // the user name or the password was not taken (535 ...)
    // The server asks for a log-on before it takes a message (530 to MAIL FROM, RCPT TO
    // or DATA): none was made (no user name, or the server offered no way to log on), or
    // it was not enough.
    LoginRequired,
    SenderRefused, // for good: every message with this sender would be refused alike
    RecipientRefused,
    TimedOut,
    Other
};

struct SendResult
{
    SendOutcome outcome = SendOutcome::Other;
    // Sent: the server's last answer; refused: the server's refusal; else what failed.
    QString serverText;
    // Not Sent, yet the whole message went and no refusal came: the server may have
    // taken it.
    bool mayHaveArrived = false;
};

SendResult sendMail(const SmtpSettings& settings, const MailMessage& message);

// Sends messages one after another with the same settings over one libcurl handle, so
// that what the handle holds (its transfer machinery, names looked up, TLS sessions) is
// not made anew for each: for runs of many messages. Every message still has a
// connection of its own and its whole SMTP dialogue, from the greeting to QUIT, exactly
// as sendMail gives it.
class MailSender
{
public:
    explicit MailSender(SmtpSettings settings);
    ~MailSender();
    MailSender(const MailSender&) = delete;
    MailSender& operator=(const MailSender&) = delete;

    SendResult send(const MailMessage& message);
    // The same dialogue and bytes, with `whileWaiting` done at most once on this thread
    // while the message is under way (its transfer goes on meanwhile): for work that would
    // otherwise wait for the send. Not done when the message is refused before anything
    // is sent. `events`, when given, is done on this thread again and again, some 25
    // times a second, until the message is done: to let a window's events through.
    SendResult send(const MailMessage& message, const std::function<void()>& whileWaiting,
                    const std::function<void()>& events = {});
    // Leaves the message under way `within` at most of its time (from `events`, or from
    // any thread while send runs); nothing when none is under way.
    void cutShort(std::chrono::milliseconds within);

private:
    struct Sockets; // the sockets of the message under way, to cut it off
    struct Outgoing;
    SendResult run(const Outgoing& out, const std::function<void()>& whileWaiting,
                   const std::function<void()>& events);
    SendResult transfer(const Outgoing& out, const std::function<void()>& work);

    SmtpSettings settings_;
    void* curl_ = nullptr;  // CURL*
    void* multi_ = nullptr; // CURLM*: drives each transfer, and is woken to cut one off
    std::unique_ptr<Sockets> sockets_;
};

// The message as it goes on the wire (headers and MIME body, CR LF line ends).
QByteArray mimeMessage(const MailMessage& message);

// CR or LF in a text: an address, a sender or a subject holding one is refused.
bool hasLineBreak(const QString& text);
// The bare address of a sender text ("Ad <a@b>" gives "a@b"; a text that is not one
// address, or a name and one, gives the trimmed text).
QString mailboxAddress(const QString& text);
// A control character (NUL, CR, LF, tab, DEL, C1) in a text.
bool hasControlCharacter(const QString& text);
// One address: exactly one "@", something on both sides, no blank, comma, semicolon,
// angle bracket or control character (NUL, CR, LF ...).
bool isSingleAddress(const QString& address);
// What keeps the transport from taking a sender text, if anything. It takes one line,
// an address ("a@b") or a name with one address in angle brackets at its end ("Okul
// <a@b>"), the name holding no "<" or ">" and no "@" or "," outside quotes ("\"Okul,
// Merkez\" <a@b>"), whose address is a dot-atom on either side of its "@" (its domain
// in ASCII form; letters beyond ASCII may stand before the "@") holding nothing of the
// form of an RFC 2047 word ("=?UTF-8?B?SGFjaw==?=", "=??q?Hack?=": the charset may be
// empty), and neither the name nor the address an invisible character: the From header
// then names exactly the address the server is given, and shows the name as typed.
enum class SenderFault {
    None,
    LineBreak,     // CR or LF
    NotOneAddress, // no address, or more than one, or more than a name and an address
    // A character not seen where it stands, in the address or the name: a control
    // character (NUL, tab, DEL ...), a format character (a direction mark or override, a
    // zero width character), a line or paragraph separator, or one Unicode calls default
    // ignorable or that shows as a blank letter (a filler, a variation selector, U+034F,
    // the blank Braille pattern).
    BadCharacter,
    // A comment, quote, backslash, colon, bracket, or a dot at an end or twice.
    AddressForm,
    // An RFC 2047 word's form in the address, which a reader decodes into another address.
    EncodedWord,
};
SenderFault senderFault(const QString& from);

} // namespace kuta::mail
