// SMTP sending over libcurl (see smtp.h).
#include "platform/mail/smtp.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>

#include <curl/curl.h>

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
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
// Of a reply line, the bytes kept (the rest is read and passed over), and the characters
// shown of it; the characters shown of a whole reply.
constexpr qsizetype kKeptLineBytes = 512;
constexpr qsizetype kShownReplyChars = 200;
constexpr qsizetype kShownReplyText = 500;
// Bytes read from the connection at a time.
constexpr size_t kReadBytes = 16 * 1024;
// How long the caller's thread waits between two of its `events` while a message is
// under way.
constexpr auto kEventsPeriod = std::chrono::milliseconds(40);
// The longest a wait on the server goes without a look at the message's deadline,
// which cutShort may bring nearer meanwhile.
constexpr auto kWaitSlice = std::chrono::milliseconds(200);
// How far past the message's deadline libcurl's own limits are set: the watchdog ends
// the message at the deadline, libcurl's timers only where it failed to.
constexpr auto kCurlLimitMargin = std::chrono::milliseconds(250);
// Lines of a header are folded to keep within this.
constexpr qsizetype kHeaderLine = 78;
// Bytes of text in one RFC 2047 word: "=?UTF-8?B?" + 56 base64 characters + "?=" keeps a
// word with "Subject: " or a leading blank within a line.
constexpr qsizetype kWordBytes = 42;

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

// Printable ASCII only (32-126): a header value that may stand as it is.
bool isPrintableAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() > 126 || c.unicode() < 32)
            return false;
    return true;
}

// ASCII only (0-127), control characters included: an address part that needs neither
// IDNA nor SMTPUTF8.
bool isAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() > 127)
            return false;
    return true;
}

// Header text that may go as it stands: printable ASCII that a reader gives back as it
// is. Blanks at either end are dropped by readers, and "=?" may begin what a reader takes
// for an RFC 2047 word and decodes: such text goes as words.
bool standsAsItIs(const QString& text)
{
    return isPrintableAscii(text) && !text.contains(QLatin1String("=?")) && !text.startsWith(u' ') &&
           !text.endsWith(u' ');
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

// An RFC 2047 header value: plain when it stands as it is, else base64 words of whole
// characters, folded onto continuation lines.
QByteArray encodedHeader(const QString& text)
{
    if (standsAsItIs(text))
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

// An unstructured header (Subject): text that stands as it is folded at its blanks, or
// RFC 2047 words when it does not or has a run too long to fold.
QByteArray unstructuredHeader(const QByteArray& name, const QString& text)
{
    if (standsAsItIs(text)) {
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
    if (at < 0 || isAscii(domain))
        return address;
    const QByteArray ace = QUrl::toAce(domain);
    return ace.isEmpty() ? QString() : address.left(at + 1) + QString::fromLatin1(ace);
}

// An address with more than ASCII before its "@" (SMTPUTF8 is needed for it).
bool needsSmtpUtf8(const QString& address)
{
    return !isAscii(address.left(address.lastIndexOf(u'@')));
}

// A sender text split into its name and its address: a bare address, or a name and one
// address in angle brackets at its end ("Ad <a@b>"; "<a@b>" has no name). None when the
// text is neither: more after the ">", a "<" or ">" in the name, an "@" or "," in the
// name outside a quoted string (the text would then name more than one mailbox, or
// another than the one meant), or a quote left open. The address is not checked here.
struct Mailbox
{
    QString name; // without its quotes
    QString address;
};

std::optional<Mailbox> senderParts(const QString& text)
{
    const QString t = text.trimmed();
    if (!t.endsWith(u'>')) {
        if (t.contains(u'<') || t.contains(u'>'))
            return std::nullopt;
        return Mailbox{{}, t};
    }
    const qsizetype open = t.indexOf(u'<');
    if (open < 0)
        return std::nullopt;
    Mailbox box{t.left(open).trimmed(), t.mid(open + 1, t.size() - open - 2).trimmed()};
    if (box.name.contains(u'>') || box.address.contains(u'<') || box.address.contains(u'>'))
        return std::nullopt;
    bool quoted = false;
    for (qsizetype i = 0; i < box.name.size(); ++i) {
        const QChar c = box.name[i];
        if (quoted && c == u'\\')
            ++i; // the next character stands for itself
        else if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'@' || c == u','))
            return std::nullopt;
    }
    if (quoted)
        return std::nullopt;
    // A name wholly in quotes stands without them.
    const QString& name = box.name;
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"')) {
        QString plain;
        for (qsizetype i = 1; i < name.size() - 1; ++i) {
            if (name[i] == u'\\' && i + 1 < name.size() - 1)
                ++i;
            plain += name[i];
        }
        box.name = plain;
    }
    return box;
}

// A dot-atom (RFC 5322 3.2.3): atoms of atext joined by single dots, with none at either
// end. `beyondAscii`: a character beyond ASCII counts as atext too (RFC 6532), but for a
// blank or a control character.
bool isDotAtom(QStringView text, bool beyondAscii)
{
    if (text.isEmpty() || text.startsWith(u'.') || text.endsWith(u'.') || text.contains(u".."))
        return false;
    return std::all_of(text.begin(), text.end(), [&](QChar c) {
        return c == u'.' || isAtomText(c) ||
               (beyondAscii && c.unicode() > 127 && !c.isSpace() && c.category() != QChar::Other_Control);
    });
}

// A character that is not seen where it stands, by its Unicode class: a control
// character (NUL, tab, DEL, C1), a format character (a direction mark or override such as
// U+200F or U+202E, a zero width character, a soft hyphen) or a line or paragraph
// separator (U+2028, U+2029); else a code point Unicode calls default ignorable outside
// those classes (the Hangul fillers, which are letters, the combining grapheme joiner and
// the variation selectors, which are marks, and the code points kept for such), or the
// blank Braille pattern, which shows as a blank letter. Read by code points, so that one
// beyond U+FFFF counts.
bool isInvisible(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph: return true;
    default: break;
    }
    static constexpr std::pair<char32_t, char32_t> kIgnorable[] = {
        {0x034F, 0x034F}, {0x115F, 0x1160}, {0x17B4, 0x17B5},   {0x180B, 0x180F},
        {0x2065, 0x2065}, {0x2800, 0x2800}, {0x3164, 0x3164},   {0xFE00, 0xFE0F},
        {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8}, {0xE0000, 0xE0FFF},
    };
    return std::any_of(std::begin(kIgnorable), std::end(kIgnorable),
                       [c](const auto& range) { return c >= range.first && c <= range.second; });
}

bool hasInvisibleCharacter(QStringView text)
{
    const QList<uint> points = text.toUcs4();
    return std::any_of(points.begin(), points.end(), [](uint c) { return isInvisible(char32_t(c)); });
}

// An RFC 2047 word's form ("=?" charset "?" encoding "?" text "?="), whose charset and
// text may be empty. Atoms may hold "=" and "?", and a reader takes an atom of this form
// for a word and decodes it: "=?UTF-8?B?SGFjaw==?=@okul.org" and "=??q?Hack?=@okul.org"
// read as "Hack@okul.org".
bool hasEncodedWordForm(const QString& text)
{
    static const QRegularExpression word(QStringLiteral("=\\?[^?]*\\?[^?]+\\?[^?]*\\?="));
    return text.contains(word);
}

// A sender text as it goes: its name, its address as the envelope and the From header
// both take it (the domain in ASCII form), and what is wrong with it. The one rule for
// the address: a dot-atom on either side of the "@" (an addr-spec without quoted local
// parts, domain literals, comments or the obsolete forms), letters beyond ASCII allowed
// before the "@" (SMTPUTF8), and nowhere an RFC 2047 word's form. Such an address stands
// in From as it is and reads back as the address the server is given; any other might
// read as another address, a group or none. Neither the name nor the address holds an
// invisible character: the name goes into From as it is given, and a reader would show
// it, and the address after it, otherwise than typed (a NUL cuts it short, a direction
// override turns it round).
struct Sender
{
    QString name;
    QString address;
    SenderFault fault = SenderFault::None;
};

Sender readSender(const QString& text)
{
    const std::optional<Mailbox> parts = senderParts(text);
    if (!parts)
        return {{},
                envelopeAddress(text.trimmed()),
                hasLineBreak(text) ? SenderFault::LineBreak : SenderFault::NotOneAddress};
    Sender sender{parts->name, envelopeAddress(parts->address)};
    const qsizetype at = sender.address.indexOf(u'@');
    if (hasLineBreak(text))
        sender.fault = SenderFault::LineBreak;
    else if (hasInvisibleCharacter(parts->address) || hasInvisibleCharacter(parts->name))
        sender.fault = SenderFault::BadCharacter;
    else if (!isSingleAddress(parts->address))
        sender.fault = SenderFault::NotOneAddress;
    else if (at < 0 || !isDotAtom(QStringView(sender.address).left(at), true) ||
             !isDotAtom(QStringView(sender.address).mid(at + 1), false))
        sender.fault = SenderFault::AddressForm;
    else if (hasEncodedWordForm(sender.address))
        sender.fault = SenderFault::EncodedWord;
    return sender;
}

// The From header: the name as a phrase of atoms or a quoted string, folded at its
// blanks; as RFC 2047 words when it does not stand as it is or has a run too long to
// fold.
QByteArray fromHeader(const QString& text)
{
    const Sender sender = readSender(text);
    const QByteArray address = sender.address.toUtf8();
    const QString& name = sender.name;
    if (name.isEmpty())
        return "From: " + address;
    const QByteArray mailbox = " <" + address + ">";
    if (standsAsItIs(name)) {
        const bool atoms =
            std::all_of(name.begin(), name.end(), [](QChar c) { return c == u' ' || isAtomText(c); }) &&
            !name.contains(QStringLiteral("  "));
        const QByteArray phrase =
            atoms ? name.toLatin1() : '"' + name.toLatin1().replace('\\', "\\\\").replace('"', "\\\"") + '"';
        const QByteArray plain = foldedHeader("From: " + phrase + mailbox);
        if (fitsLines(plain))
            return plain;
    }
    return foldedHeader("From: " + encodedWords(name).join(' ') + mailbox);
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

// A line of an SMTP reply: a code of three digits, alone or followed by a blank (the
// last line) or "-" (more lines follow). `line` is without its CR LF.
bool isReplyLine(QByteArrayView line)
{
    return line.size() >= 3 && std::isdigit(uchar(line[0])) && std::isdigit(uchar(line[1])) &&
           std::isdigit(uchar(line[2])) && (line.size() == 3 || line[3] == ' ' || line[3] == '-');
}

// Whether a line of a reply speaks of an encrypted connection: a word of its text (after
// the code) is TLS, STARTTLS or SSL, or encrypt, encryption or encrypted, in any case,
// standing alone ("530 5.7.0 Encryption required (TLS)", "530 Must issue a STARTTLS
// command first.", "530 SSL required", "TLS, then log on"). Such a word inside a longer
// one ("sslhelp", "TLSA", "unencrypted") is none, and so is one that "-", ".", "@" or "/"
// join to other words into a name: a user name, an address, a host or a path
// ("tls-user", "okul@ssl.example.org", "smtp.ssl-mail.example", "/ssl/") speaks of no
// encryption. A name of such words alone ("SSL/TLS") does. A full stop that no letter or
// digit follows ends a sentence and joins nothing.
bool namesEncryption(QByteArrayView line)
{
    static const QByteArrayList kWords = {"TLS", "STARTTLS", "SSL", "ENCRYPT", "ENCRYPTION", "ENCRYPTED"};
    const auto inWord = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    const auto joins = [](QChar c) { return c == u'-' || c == u'.' || c == u'@' || c == u'/'; };
    const auto isWord = [](QStringView part) {
        return std::all_of(part.begin(), part.end(), [](QChar c) { return c.unicode() < 128; }) &&
               kWords.contains(part.toLatin1().toUpper());
    };
    const QString text = QString::fromUtf8(line.sliced(std::min<qsizetype>(line.size(), 4)));
    qsizetype at = 0;
    while (at < text.size()) {
        if (!inWord(text[at]) && !joins(text[at])) {
            ++at;
            continue;
        }
        // A run of words and the signs that join them; the full stops at its end end a
        // sentence.
        qsizetype end = at;
        while (end < text.size() && (inWord(text[end]) || joins(text[end])))
            ++end;
        qsizetype last = end;
        while (last > at && text[last - 1] == u'.')
            --last;
        const QStringView run = QStringView(text).sliced(at, last - at);
        at = end;
        if (run.isEmpty())
            continue;
        // Every part a word of the list: a sign at either end leaves an empty part.
        bool all = true;
        qsizetype from = 0;
        for (qsizetype i = 0; all && i <= run.size(); ++i)
            if (i == run.size() || joins(run[i])) {
                all = isWord(run.sliced(from, i - from));
                from = i + 1;
            }
        if (all)
            return true;
    }
    return false;
}

// A reply read line by line, each line passing isReplyLine. The last line decides (RFC
// 5321 4.2.1). Its text holds the first and the last line that say something, and the
// lines between as far as they fit, so that what a refusal names after its first line
// (the address refused, the rule) is seen too, and the last line, which most often names
// the cause, always: the code and the first line's text, then each further line's text
// after " / ", with its code only where that differs from the line shown before it (a
// line of nothing but the code before adds nothing), never the continuation "-". A line
// is cut to kShownReplyChars characters, the cut marked by "…". Where the whole would be
// longer than kShownReplyText, the first and the last line stay (each within its cut),
// the lines between stand in their order as far as they fit, and a "…" in their place
// says where the rest were left out. A reply of any length is read; what is kept of it
// meanwhile is bounded by what may be shown.
class ReplyLines
{
public:
    // Takes the next line (`cut`: more of it came than was kept); true when it ended the
    // reply.
    bool add(QByteArrayView line, bool cut)
    {
        const int code = line.first(3).toInt();
        QString text = QString::fromUtf8(line.sliced(std::min<qsizetype>(line.size(), 4))).trimmed();
        const bool last = line.size() == 3 || line[3] != '-';
        // A last line of nothing but a code stands for that code when the line before
        // it showed another (or none did).
        if (!text.isEmpty() || (last && (!latest_ || latest_->code != code))) {
            if (text.size() > kShownReplyChars) {
                text.truncate(kShownReplyChars);
                cut = true;
            }
            take({code, std::move(text), cut});
        }
        if (!last)
            return false;
        code_ = code;
        text_ = shown();
        kept_.clear();
        keptChars_ = 0;
        latest_.reset();
        leftOut_ = false;
        return true;
    }
    int code() const { return code_; }
    const QString& text() const { return text_; }

private:
    struct Line
    {
        int code;
        QString text; // kShownReplyChars characters at most
        bool cut;     // more of it came than is kept
    };

    // The line before `line` is kept when it is the first, or while the lines between
    // fit; after the first left out, none between is kept.
    void take(Line line)
    {
        if (latest_) {
            if (kept_.empty()) {
                kept_.push_back(std::move(*latest_));
            } else if (!leftOut_ && keptChars_ + latest_->text.size() <= kShownReplyText) {
                keptChars_ += latest_->text.size();
                kept_.push_back(std::move(*latest_));
            } else {
                leftOut_ = true;
            }
        }
        latest_ = std::move(line);
    }

    // A line as shown after one of `shownCode`: with its code where that is another.
    static QString piece(const Line& line, int shownCode)
    {
        const QString code = QStringLiteral("%1").arg(line.code, 3, 10, QLatin1Char('0'));
        QString out = line.code == shownCode ? line.text
                      : line.text.isEmpty()  ? code
                                             : code + u' ' + line.text;
        if (out.size() > kShownReplyChars || line.cut)
            out = out.left(kShownReplyChars) + u'…';
        return out;
    }

    // The text of the reply read: its first line, the lines between that fit, its last.
    QString shown() const
    {
        if (kept_.empty())
            return latest_ ? piece(*latest_, -1) : QString();
        const QLatin1StringView separator(" / ");
        const Line& first = kept_.front();
        const QString head = piece(first, -1);
        // What the lines between may take: the last line counted at its longest, with its
        // code, and a "…" after them when not all of them fit.
        qsizetype room = kShownReplyText - head.size() - separator.size() - piece(*latest_, -1).size();
        QStringList between;
        int shownCode = first.code;
        qsizetype used = 0;
        for (auto line = kept_.begin() + 1; line != kept_.end(); ++line) {
            between << piece(*line, shownCode);
            used += separator.size() + between.last().size();
            shownCode = line->code;
        }
        if (leftOut_ || used > room) {
            room -= separator.size() + 1;
            between.clear();
            shownCode = first.code;
            used = 0;
            for (auto line = kept_.begin() + 1; line != kept_.end(); ++line) {
                const QString next = piece(*line, shownCode);
                if (used + separator.size() + next.size() > room)
                    break;
                used += separator.size() + next.size();
                between << next;
                shownCode = line->code;
            }
            between << QStringLiteral("…");
        }
        return (QStringList{head} << between << piece(*latest_, shownCode)).join(separator);
    }

    std::vector<Line> kept_;     // the first line that says something, and those after it kept
    qsizetype keptChars_ = 0;    // the characters of kept_ after the first
    std::optional<Line> latest_; // the last line met that says something
    bool leftOut_ = false;       // a line between was not kept
    int code_ = 0;
    QString text_;
};

// What the log-on (connection, TLS, greeting, EHLO, STARTTLS, AUTH: libcurl's part of
// the dialogue) came to: the server's last refusal (a reply of 4xx or 5xx) by its text
// and code and whether a line of it speaks of an encrypted connection, whether the server
// said anything at all, the last command the program sent, by its name only, what the
// server's last answer to EHLO offered, and whether the connection is encrypted.
struct Dialogue
{
    ReplyLines reply;             // the reply being read
    bool replyEncrypting = false; // a line of it so far speaks of an encrypted connection
    QString refusal;
    int refusalCode = 0;
    bool refusalEncrypting = false;
    bool heard = false;
    QString command; // "AUTH"; empty before the first
    bool smtpUtf8 = false;
    bool size = false; // SIZE: MAIL FROM may tell the message's size
    // TLS from the first byte, or STARTTLS taken (220): a log-on that goes on after it
    // has made the TLS handshake.
    bool encrypted = false;
};

// Whether an EHLO answer line offers `extension` ("250-SIZE 35882577" offers SIZE).
bool offers(const QString& line, QLatin1StringView extension)
{
    const QString keyword = line.mid(4).section(u' ', 0, 0);
    return line.startsWith(QLatin1String("250")) && keyword.compare(extension, Qt::CaseInsensitive) == 0;
}

// Keeps what the server sent, and of what the program sent only the name of each
// command: what follows it (for AUTH the credentials) is not looked at.
int watchDialogue(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    auto* dialogue = static_cast<Dialogue*>(user);
    if (!dialogue)
        return 0;
    if (type == CURLINFO_HEADER_IN) {
        QByteArrayView bytes(data, qsizetype(size));
        while (bytes.endsWith('\n') || bytes.endsWith('\r'))
            bytes.chop(1);
        // libcurl hands the log-on's replies over line by line, and judges each by its
        // last line as well; a line that is no reply line it passes over.
        if (isReplyLine(bytes)) {
            dialogue->replyEncrypting = dialogue->replyEncrypting || namesEncryption(bytes);
            if (dialogue->reply.add(bytes, false)) {
                if (dialogue->reply.code() >= 400) {
                    dialogue->refusal = dialogue->reply.text();
                    dialogue->refusalCode = dialogue->reply.code();
                    dialogue->refusalEncrypting = dialogue->replyEncrypting;
                }
                dialogue->replyEncrypting = false;
                if (dialogue->command == QLatin1String("STARTTLS") && dialogue->reply.code() == 220)
                    dialogue->encrypted = true;
            }
        }
        const QString line = QString::fromUtf8(bytes).trimmed();
        dialogue->heard = dialogue->heard || !line.isEmpty();
        if (dialogue->command == QLatin1String("EHLO")) {
            dialogue->smtpUtf8 = dialogue->smtpUtf8 || offers(line, QLatin1String("SMTPUTF8"));
            dialogue->size = dialogue->size || offers(line, QLatin1String("SIZE"));
        }
    } else if (type == CURLINFO_HEADER_OUT) {
        static const char* const kCommands[] = {"EHLO", "HELO", "STARTTLS", "AUTH"};
        const QByteArray head(data, qsizetype(std::min<size_t>(size, 9)));
        for (const char* name : kCommands) {
            const qsizetype n = qsizetype(std::strlen(name));
            if (head.startsWith(name) && (head.size() == n || !std::isalnum(uchar(head[n])))) {
                dialogue->command = QString::fromLatin1(name);
                // Only the answer to the last EHLO tells what is offered (HELO offers nothing).
                if (dialogue->command == QLatin1String("EHLO") || dialogue->command == QLatin1String("HELO"))
                    dialogue->smtpUtf8 = dialogue->size = false;
                break;
            }
        }
    }
    return 0;
}

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

SendOutcome outcomeOf(CURLcode code)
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
    default: return SendOutcome::Other;
    }
}

// How a message's time ran out, when it did: at its limit, or earlier, cut short.
struct TimeEnd
{
    int limitSeconds = 0;
    std::function<bool()> cutOff;    // the watchdog ended the wait
    std::function<bool()> shortened; // cutShort brought the deadline nearer

    // What failed: the time ran out after `step`.
    QString text(const QString& step) const
    {
        if (shortened())
            return QStringLiteral("Gönderim yarıda kesildi, %1").arg(step);
        return QStringLiteral("Zaman aşımı (%1 sn), %2").arg(limitSeconds).arg(step);
    }
};

// Where the log-on was when it failed.
QString logOnStep(const Dialogue& dialogue)
{
    if (!dialogue.command.isEmpty())
        return QStringLiteral("%1 komutundan sonra").arg(dialogue.command);
    return !dialogue.heard ? QStringLiteral("sunucudan yanıt gelmeden")
                           : QStringLiteral("sunucunun karşılamasından sonra");
}

// Whether the server refused the log-on for want of an encrypted connection, over one
// that is not encrypted: AUTH met 538 (RFC 4954: encryption required for the mechanism
// asked for), or a 530 that speaks of an encrypted connection ("530 5.7.0 Must issue a
// STARTTLS command first"). Neither says the user name or the password is wrong: no
// other password helps there, an encrypted connection does.
bool logOnWantsEncryption(const Dialogue& dialogue)
{
    return !dialogue.encrypted && dialogue.command == QLatin1String("AUTH") &&
           (dialogue.refusalCode == 538 || (dialogue.refusalCode == 530 && dialogue.refusalEncrypting));
}

// The result of a log-on that failed with `code`: the server's refusal when it refused
// in words (the log-on refused for want of an encrypted connection as TlsRequired), else
// what failed and where. Time running out before the log-on ended (no
// connection, no greeting, a TLS handshake or an answer that never came, over STARTTLS
// or TLS from the first byte alike) means the server can't be used: no connection.
SendResult logOnFailure(CURLcode code, const QString& reason, const Dialogue& dialogue, const TimeEnd& time,
                        bool connected)
{
    if (time.cutOff() || code == CURLE_OPERATION_TIMEDOUT) {
        const QString step = connected ? logOnStep(dialogue) : QStringLiteral("bağlantı kurulamadı");
        // Cut short, the server is not to blame.
        return {time.shortened() ? SendOutcome::TimedOut : SendOutcome::NoConnection, time.text(step)};
    }
    // libcurl reads at most some hundred kilobytes of answers in the log-on.
    if (code == CURLE_RECV_ERROR && reason.startsWith(QLatin1String("Too large response")))
        return {SendOutcome::Other,
                dialogue.command.isEmpty()
                    ? QStringLiteral("Sunucunun karşılama yanıtı çok uzun")
                    : QStringLiteral("Sunucunun %1 komutuna yanıtı çok uzun").arg(dialogue.command)};
    const SendOutcome outcome = outcomeOf(code);
    if (outcome == SendOutcome::NoConnection || outcome == SendOutcome::TlsFailed)
        return {outcome, reason};
    if (!dialogue.refusal.isEmpty())
        return {outcome == SendOutcome::LoginRefused && logOnWantsEncryption(dialogue)
                    ? SendOutcome::TlsRequired
                    : outcome,
                dialogue.refusal};
    if (code == CURLE_RECV_ERROR || code == CURLE_SEND_ERROR || code == CURLE_GOT_NOTHING)
        return {outcome, QStringLiteral("Bağlantı koptu, %1").arg(logOnStep(dialogue))};
    return {outcome, QStringLiteral("%1, %2").arg(reason, logOnStep(dialogue))};
}

// Drives the log-on (the transfer of a CONNECT_ONLY handle) on `multi` to its end, with
// `work` (when given) done once where it first waits on the server. The handle stays on
// `multi`, its connection open for the rest of the dialogue.
CURLcode logOn(CURLM* multi, CURL* curl, const std::function<void()>& work)
{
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
    return code;
}

// The message as it goes after DATA: every line that begins with "." gets one more in
// front of it, and the "." line ends it.
QByteArray dataBytes(const QByteArray& message)
{
    QByteArray out;
    out.reserve(message.size() + 8);
    if (message.startsWith('.'))
        out += '.';
    qsizetype from = 0;
    for (qsizetype lineEnd = message.indexOf("\n."); lineEnd >= 0;
         lineEnd = message.indexOf("\n.", lineEnd + 1)) {
        out.append(QByteArrayView(message).sliced(from, lineEnd + 1 - from));
        out += '.';
        from = lineEnd + 1;
    }
    out.append(QByteArrayView(message).sliced(from));
    if (!out.isEmpty() && !out.endsWith(kCrLf))
        out += kCrLf;
    return out + "." + kCrLf;
}

// The dialogue after the log-on, over the connection libcurl made and logged on
// (CONNECT_ONLY): each command is sent and each whole reply read through libcurl (so
// through TLS where it is used), every wait bounded by the message's deadline and by
// `limit`, which another thread may bring nearer meanwhile. A reply of any length is
// read; of each line only the beginning is kept.
class Session
{
public:
    enum class Failure { None, Closed, TimedOut, Garbled };
    struct Reply
    {
        int code = 0; // of its last line
        QString text; // see ReplyLines
    };

    Session(CURL* curl, Clock::time_point deadline, const std::atomic<Clock::time_point>& limit)
        : curl_(curl), deadline_(deadline), limit_(limit)
    {
        curl_easy_getinfo(curl, CURLINFO_ACTIVESOCKET, &socket_);
    }

    // False when the connection failed or the time ran out (see failure()).
    bool send(const QByteArray& bytes)
    {
        qsizetype at = 0;
        while (at < bytes.size()) {
            size_t sent = 0;
            // After CURLE_AGAIN the same bytes go again, as TLS needs.
            const CURLcode code =
                curl_easy_send(curl_, bytes.constData() + at, size_t(bytes.size() - at), &sent);
            if (code == CURLE_AGAIN) {
                if (!wait(POLLOUT))
                    return false;
                continue;
            }
            if (code != CURLE_OK)
                return fail(Failure::Closed);
            at += qsizetype(sent);
        }
        return true;
    }

    // One whole reply, each of its lines (as kept) handed to `eachLine` when given. False
    // as for send, or when what came is not an SMTP reply.
    bool read(Reply& reply, const std::function<void(QByteArrayView)>& eachLine = {})
    {
        reply = {};
        ReplyLines lines;
        for (;;) {
            QByteArray line;
            bool cut = false;
            if (!readLine(line, cut))
                return false;
            if (!isReplyLine(line))
                return fail(Failure::Garbled);
            if (eachLine)
                eachLine(line);
            if (lines.add(line, cut)) {
                reply = {lines.code(), lines.text()};
                return true;
            }
        }
    }

    bool command(const QByteArray& line, Reply& reply,
                 const std::function<void(QByteArrayView)>& eachLine = {})
    {
        return send(line + kCrLf) && read(reply, eachLine);
    }
    // Whether every byte handed over has gone out: none is left unsent in the connection's
    // send queue (some may still be on their way to the other end). False when it can't be
    // told.
    bool allSent() const
    {
        int unsent = 0;
        return socket_ != CURL_SOCKET_BAD && ::ioctl(socket_, SIOCOUTQNSD, &unsent) == 0 && unsent == 0;
    }
    // Ends the connection at once by a reset: what is still in its send queue is dropped
    // and never goes, where an orderly close (or TLS's close_notify, which may flush a
    // record still held) would have the system send it on to a server that reads slowly.
    // The socket is disconnected now, however late libcurl closes it; a linger of 0 makes
    // that close a reset as well.
    void reset()
    {
        if (socket_ == CURL_SOCKET_BAD)
            return;
        const linger now{1, 0};
        ::setsockopt(socket_, SOL_SOCKET, SO_LINGER, &now, sizeof now);
        sockaddr none{};
        none.sa_family = AF_UNSPEC;
        ::connect(socket_, &none, sizeof none);
    }
    Failure failure() const { return failure_; }
    // Every wait from now on ends by `deadline` at the latest.
    void limitTo(Clock::time_point deadline) { deadline_ = std::min(deadline_, deadline); }

private:
    bool fail(Failure failure)
    {
        failure_ = failure;
        return false;
    }

    bool wait(short events)
    {
        for (;;) {
            const Clock::time_point until = std::min(deadline_, limit_.load());
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
            if (left.count() <= 0)
                return fail(Failure::TimedOut);
            pollfd p{socket_, events, 0};
            const int ready = ::poll(&p, 1, int(std::min(left, kWaitSlice).count()));
            if (ready > 0)
                return true; // ready, or failed: the next call tells which
            if (ready < 0 && errno != EINTR)
                return fail(Failure::Closed);
        }
    }

    // The next line, without its CR LF: its first kKeptLineBytes bytes (`cut` when it had
    // more).
    bool readLine(QByteArray& line, bool& cut)
    {
        qsizetype length = 0;
        for (;;) {
            const qsizetype end = buffer_.indexOf('\n', at_);
            const qsizetype stop = end < 0 ? buffer_.size() : end;
            if (length < kKeptLineBytes)
                line.append(
                    QByteArrayView(buffer_).sliced(at_, std::min(stop - at_, kKeptLineBytes - length)));
            length += stop - at_;
            // What was taken is gone from the buffer: a line that comes in pieces, with
            // nothing to read between two of them, gets each byte once.
            at_ = stop;
            if (end >= 0) {
                at_ = end + 1;
                if (length <= kKeptLineBytes && line.endsWith('\r'))
                    line.chop(1);
                cut = length > kKeptLineBytes + 1;
                return true;
            }
            char chunk[kReadBytes];
            size_t got = 0;
            const CURLcode code = curl_easy_recv(curl_, chunk, sizeof chunk, &got);
            if (code == CURLE_AGAIN) {
                if (!wait(POLLIN))
                    return false;
                continue;
            }
            if (code != CURLE_OK || got == 0)
                return fail(Failure::Closed);
            buffer_ = QByteArray(chunk, qsizetype(got));
            at_ = 0;
        }
    }

    CURL* curl_;
    Clock::time_point deadline_;
    const std::atomic<Clock::time_point>& limit_;
    curl_socket_t socket_ = CURL_SOCKET_BAD;
    QByteArray buffer_; // the last bytes read; from at_ on not yet taken
    qsizetype at_ = 0;
    Failure failure_ = Failure::None;
};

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

} // namespace

bool hasLineBreak(const QString& text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

QString mailboxAddress(const QString& text)
{
    const std::optional<Mailbox> parts = senderParts(text);
    return parts ? parts->address : text.trimmed();
}

bool hasControlCharacter(const QString& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

SenderFault senderFault(const QString& from)
{
    return readSender(from).fault;
}

bool isSingleAddress(const QString& address)
{
    if (address.count(u'@') != 1)
        return false;
    const qsizetype at = address.indexOf(u'@');
    if (at == 0 || at == address.size() - 1)
        return false;
    for (const QChar c : address)
        if (c.isSpace() || c == u',' || c == u';' || c == u'<' || c == u'>' ||
            c.category() == QChar::Other_Control)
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

// The sockets libcurl opened for the message under way, and a watchdog thread (one for
// the sender's life) that cuts the message off at its deadline: a socket shut for
// reading ends at once whatever wait is made on it, also one libcurl makes inside a
// single call of the log-on, and the progress callback ends the rest.
struct MailSender::Sockets
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<curl_socket_t> open;
    std::optional<Clock::time_point> deadline; // of the message under way
    Clock::time_point watched{};               // what the watchdog waits for
    CURLM* multi = nullptr;                    // woken when the message is cut off
    bool cut = false;                          // the message is cut off: a socket opened now is shut too
    bool shortened = false;                    // cutShort brought its deadline nearer
    bool quit = false;
    std::atomic<bool> abort{false}; // for libcurl's progress callback
    // The deadline as cutShort left it (none: the latest time), for the waits of the
    // dialogue after the log-on.
    std::atomic<Clock::time_point> limit{Clock::time_point::max()};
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

    // A message begins, to end by `until`.
    void arm(Clock::time_point until, CURLM* wake)
    {
        const std::lock_guard lock(mutex);
        open.clear(); // every socket of an earlier message has been closed
        cut = false;
        shortened = false;
        abort = false;
        limit = Clock::time_point::max();
        multi = wake;
        deadline = until;
        if (!watchdog.joinable())
            watchdog = std::thread([this] { watch(); });
        else if (watched == Clock::time_point{} || until < watched)
            changed.notify_one();
    }

    // The message under way is to end by `until` at the latest.
    void shorten(Clock::time_point until)
    {
        const std::lock_guard lock(mutex);
        if (!deadline || until >= *deadline)
            return;
        deadline = until;
        shortened = true;
        limit = until;
        if (watched == Clock::time_point{} || until < watched)
            changed.notify_one();
    }

    // The message has ended.
    void disarm()
    {
        const std::lock_guard lock(mutex);
        deadline.reset();
    }

    // The message under way was cut off at its deadline.
    bool isCut()
    {
        const std::lock_guard lock(mutex);
        return cut;
    }

    // Its deadline was brought nearer by cutShort.
    bool isShortened()
    {
        const std::lock_guard lock(mutex);
        return shortened;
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

namespace {

// A message as it goes: its envelope and its bytes after DATA.
struct Envelope
{
    QByteArray from, to;                             // addresses, without angle brackets
    bool fromNeedsUtf8 = false, toNeedsUtf8 = false; // more than ASCII before the "@"
    qsizetype size = 0;                              // of the message, for SIZE
    QByteArray data;                                 // dot-stuffed, ended by the "." line
};

// Whether a line of a lasting refusal of a MAIL FROM that asked for SMTPUTF8 says it is
// about SMTPUTF8: it names SMTPUTF8, or its enhanced status code is one of the message's
// content (5.6.x, RFC 3463), of which nothing but what SMTPUTF8 announces is known by MAIL
// FROM (RFC 6531 gives 5.6.7, "non-ASCII addresses not permitted"). Any line of the reply
// may say so ("553-Sorry, we cannot take this", "553 5.6.7 SMTPUTF8 not permitted"); so
// does a reply of 555, a parameter of MAIL FROM not taken, where the one besides SIZE
// (sent only when offered) is SMTPUTF8. Any other refusal may be of the sender itself and
// is taken as that: a run that went on with a sender the server refuses would fail every
// message.
bool refusesSmtpUtf8(QByteArrayView line)
{
    static const QRegularExpression content(QStringLiteral("^5\\d\\d[ -]5\\.6\\.\\d{1,3}(\\s|$)"));
    const QString text = QString::fromUtf8(line);
    return text.contains(QLatin1String("SMTPUTF8"), Qt::CaseInsensitive) || content.match(text).hasMatch();
}

// MAIL FROM, RCPT TO, DATA, the message and QUIT on a logged-on session. Sent only when
// the server accepted the message: a 2xx reply to its ".", however long; what QUIT then
// meets changes nothing. `time` tells how a failed wait's time ran out.
SendResult deliver(Session& session, const Dialogue& logOn, const Envelope& envelope, const TimeEnd& time)
{
    const auto& [from, to, fromNeedsUtf8, toNeedsUtf8, size, data] = envelope;
    Session::Reply reply;
    // A message given up is given up for good: the connection is reset, so that nothing
    // still queued goes after it. When the whole message had gone out by then, it is
    // unknown whether the server took it; when any of it had not, the "." at its end
    // never reaches the server.
    auto failed = [&](const QString& step, bool afterDot = false) {
        SendResult result;
        switch (session.failure()) {
        case Session::Failure::TimedOut: result = {SendOutcome::TimedOut, time.text(step)}; break;
        case Session::Failure::Garbled:
            result = {SendOutcome::Other, QStringLiteral("Sunucunun yanıtı anlaşılamadı, %1").arg(step)};
            break;
        default:
            result = time.cutOff()
                         ? SendResult{SendOutcome::TimedOut, time.text(step)}
                         : SendResult{SendOutcome::Other, QStringLiteral("Bağlantı koptu, %1").arg(step)};
        }
        result.mayHaveArrived = afterDot && session.allSent();
        session.reset();
        return result;
    };
    // The dialogue ends politely: QUIT, whatever it meets, its answer awaited a few
    // seconds at most (what the message came to is known by then).
    auto quit = [&] {
        session.limitTo(Clock::now() + kQuitWait);
        Session::Reply bye;
        session.command("QUIT", bye);
    };
    auto refused = [&](SendOutcome outcome, const QString& text = {}) {
        const SendResult result{outcome, text.isEmpty() ? reply.text : text};
        quit();
        return result;
    };

    // The sender is looked at first: a server that can't take it takes no message of the
    // run.
    if ((fromNeedsUtf8 || toNeedsUtf8) && !logOn.smtpUtf8) {
        quit();
        return {fromNeedsUtf8 ? SendOutcome::SenderRefused : SendOutcome::RecipientRefused,
                QStringLiteral("%1 adresinde ASCII dışı karakter var ve sunucu SMTPUTF8 sunmuyor: %2")
                    .arg(fromNeedsUtf8 ? QStringLiteral("Gönderen") : QStringLiteral("Alıcı"),
                         QString::fromUtf8(fromNeedsUtf8 ? from : to))};
    }
    QByteArray mailFrom = "MAIL FROM:<" + from + ">";
    if (logOn.size)
        mailFrom += " SIZE=" + QByteArray::number(size);
    if (fromNeedsUtf8 || toNeedsUtf8)
        mailFrom += " SMTPUTF8";
    bool aboutSmtpUtf8 = false;   // a line of the reply says it is about SMTPUTF8
    bool namesEncrypting = false; // a line of the reply speaks of an encrypted connection
    const auto readEncrypting = [&](QByteArrayView line) {
        namesEncrypting = namesEncrypting || namesEncryption(line);
    };
    // 530 to a command of the envelope: the server takes no message before a log-on (RFC
    // 4954: to any command but AUTH, EHLO, HELO, NOOP, RSET and QUIT), which was not made
    // or not enough; every message would meet it. One that speaks of an encrypted
    // connection ("530 5.7.0 Must issue a STARTTLS command first", "530 SSL required")
    // takes none over a connection that is not encrypted (RFC 3207): no log-on helps
    // there, an encrypted connection does. Over one that is, it can only ask for a log-on.
    const auto logOnAskedFor = [&] {
        return refused(namesEncrypting && !logOn.encrypted ? SendOutcome::TlsRequired
                                                           : SendOutcome::LoginRequired);
    };
    if (!session.command(mailFrom, reply, [&](QByteArrayView line) {
            aboutSmtpUtf8 = aboutSmtpUtf8 || refusesSmtpUtf8(line);
            readEncrypting(line);
        }))
        return failed(QStringLiteral("MAIL FROM komutundan sonra"));
    if (reply.code == 530)
        return logOnAskedFor();
    // A lasting refusal of MAIL FROM is one of the sender, and so of every message sent
    // with it; only 552 (the message's size, given with SIZE) is this message's own, and
    // so is a refusal of SMTPUTF8 that the recipient's address alone asked for: a message
    // to an address of ASCII goes without it. Any other refusal, of the sender itself,
    // stays the sender's, SMTPUTF8 asked for or not.
    if (reply.code / 100 == 5 && reply.code != 552) {
        if (toNeedsUtf8 && !fromNeedsUtf8 && (reply.code == 555 || aboutSmtpUtf8))
            return refused(SendOutcome::RecipientRefused,
                           QStringLiteral("Alıcı adresinde ASCII dışı karakter var ve sunucu SMTPUTF8 "
                                          "isteğini kabul etmedi: %1")
                               .arg(reply.text));
        return refused(SendOutcome::SenderRefused);
    }
    if (reply.code / 100 != 2)
        return refused(SendOutcome::Other);
    namesEncrypting = false;
    if (!session.command("RCPT TO:<" + to + ">", reply, readEncrypting))
        return failed(QStringLiteral("RCPT TO komutundan sonra"));
    if (reply.code == 530)
        return logOnAskedFor();
    if (reply.code / 100 != 2)
        return refused(SendOutcome::RecipientRefused);
    namesEncrypting = false;
    if (!session.command("DATA", reply, readEncrypting))
        return failed(QStringLiteral("DATA komutundan sonra"));
    if (reply.code == 530)
        return logOnAskedFor();
    if (reply.code != 354)
        return refused(SendOutcome::Other);
    if (!session.send(data))
        return failed(QStringLiteral("ileti gönderilirken"));
    if (!session.read(reply))
        return failed(QStringLiteral("iletinin sonundan sonra"), true);
    if (reply.code / 100 != 2)
        return refused(SendOutcome::Other);
    const SendResult sent{SendOutcome::Sent, reply.text};
    quit();
    return sent;
}

} // namespace

// A message ready to go, and its deadline.
struct MailSender::Outgoing
{
    Envelope envelope;
    Clock::time_point deadline;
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

void MailSender::cutShort(std::chrono::milliseconds within)
{
    sockets_->shorten(Clock::now() + within);
}

SendResult MailSender::send(const MailMessage& message)
{
    return send(message, {});
}

// The whole dialogue of one message on this thread: libcurl makes the connection and
// logs on (CONNECT_ONLY), doing `work` where it first waits on the server; the envelope,
// the message and QUIT go over that connection, which is closed at the end.
SendResult MailSender::transfer(const Outgoing& out, const std::function<void()>& work)
{
    const SmtpSettings& settings = settings_;
    CURL* curl = static_cast<CURL*>(curl_);
    CURLM* multi = static_cast<CURLM*>(multi_);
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
    Dialogue dialogue;
    dialogue.encrypted = implicitTls;

    // Nothing of the previous message's options is left.
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(curl, CURLOPT_CONNECT_ONLY, 1L);
    // A connection of its own for every message: none starts on a connection an earlier
    // one left in any state. (It stays open after the log-on, for the rest of the
    // dialogue, and is closed when the handle leaves the multi handle.)
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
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
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, watchDialogue);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &dialogue);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    // The log-on may take all that is left of the message's time: its connection, its
    // greeting and each of its answers. The watchdog ends it at the deadline exactly;
    // libcurl's own limits, which it counts in whole milliseconds from its own start,
    // are set a little past it, so that none of them ends a message before its time.
    const long leftMs = std::max<long>(
        1, long(std::chrono::ceil<std::chrono::milliseconds>(out.deadline - Clock::now()).count()) +
               long(kCurlLimitMargin.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, leftMs);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, leftMs);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, (leftMs + 999) / 1000);
    curl_easy_setopt(curl, CURLOPT_SOCKOPTFUNCTION, &Sockets::opened);
    curl_easy_setopt(curl, CURLOPT_SOCKOPTDATA, sockets_.get());
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, &Sockets::closed);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, sockets_.get());
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Sockets::progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, sockets_.get());
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The debug callback is how the log-on is watched; it is never printed.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);

    const TimeEnd time{settings.timeoutSeconds, [this] { return sockets_->isCut(); },
                       [this] { return sockets_->isShortened(); }};
    SendResult result{SendOutcome::Other, QStringLiteral("libcurl")};
    if (curl_multi_add_handle(multi, curl) == CURLM_OK) {
        const CURLcode code = logOn(multi, curl, work);
        if (code != CURLE_OK) {
            curl_off_t connectTime = 0;
            curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connectTime);
            result =
                logOnFailure(code, QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code)),
                             dialogue, time, connectTime > 0);
        } else {
            Session session(curl, out.deadline, sockets_->limit);
            result = deliver(session, dialogue, out.envelope, time);
        }
        // The connection is closed as its handle leaves the multi handle.
        curl_multi_remove_handle(multi, curl);
    }
    // The handle keeps no pointer into this call's buffers or the password.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
    curl_easy_setopt(curl, CURLOPT_PASSWORD, static_cast<char*>(nullptr));
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, static_cast<void*>(nullptr));
    password.fill('\0');
    return result;
}

// Runs the message's transfer to its end, the watchdog armed with its deadline. Without
// `events` it runs on this thread, which does `whileWaiting` where the transfer first
// waits on the server. With `events` it runs on a thread of its own, while this thread
// does `whileWaiting` once and then `events` every kEventsPeriod until it ends.
SendResult MailSender::run(const Outgoing& out, const std::function<void()>& whileWaiting,
                           const std::function<void()>& events)
{
    sockets_->arm(out.deadline, static_cast<CURLM*>(multi_));
    SendResult result;
    if (!events) {
        result = transfer(out, whileWaiting);
    } else {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        std::thread worker([&] {
            SendResult sent = transfer(out, {});
            {
                const std::lock_guard lock(mutex);
                result = std::move(sent);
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
    sockets_->disarm();
    return result;
}

SendResult MailSender::send(const MailMessage& message, const std::function<void()>& whileWaiting,
                            const std::function<void()>& events)
{
    const SmtpSettings& settings = settings_;
    Outgoing out;
    out.deadline = Clock::now() + std::chrono::seconds(std::max(1, settings.timeoutSeconds));
    const Sender sender = readSender(message.from);
    const QString& from = sender.address;
    const QString to = envelopeAddress(message.to);
    if (hasLineBreak(message.from) || hasLineBreak(message.subject))
        return {SendOutcome::Other, QStringLiteral("Gönderen veya konu tek satır değil")};
    const auto addressFault = [](bool badCharacter, const QString& whose) {
        return badCharacter ? QStringLiteral("%1 adresinde geçersiz karakter var").arg(whose)
                            : QStringLiteral("%1 adresi tek bir e-posta adresi değil").arg(whose);
    };
    if (sender.fault == SenderFault::AddressForm)
        return {SendOutcome::Other, QStringLiteral("Gönderen adresi e-posta adresi biçiminde değil")};
    if (sender.fault == SenderFault::EncodedWord)
        return {SendOutcome::Other, QStringLiteral("Gönderen adresinde kodlanmış sözcük (=?…?=) biçimi var")};
    if (sender.fault != SenderFault::None)
        return {SendOutcome::Other,
                addressFault(sender.fault == SenderFault::BadCharacter, QStringLiteral("Gönderen"))};
    if (!isSingleAddress(to))
        return {SendOutcome::Other, addressFault(hasControlCharacter(to), QStringLiteral("Alıcı"))};
    if (settings.port < 1 || settings.port > 65535 || settings.server.trimmed().isEmpty() ||
        hasLineBreak(settings.server))
        return {SendOutcome::NoConnection, QStringLiteral("Geçersiz sunucu veya port")};
    if (!curl_ || !multi_)
        return {SendOutcome::Other, QStringLiteral("libcurl")};
    Envelope& envelope = out.envelope;
    envelope.from = from.toUtf8();
    envelope.to = to.toUtf8();
    envelope.fromNeedsUtf8 = needsSmtpUtf8(from);
    envelope.toNeedsUtf8 = needsSmtpUtf8(to);
    const QByteArray mime = mimeMessage(message);
    envelope.size = mime.size();
    envelope.data = dataBytes(mime);
    return run(out, whileWaiting, events);
}

} // namespace kuta::mail
