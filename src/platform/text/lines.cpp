#include "platform/text/lines.h"

#include "platform/text/files.h"
#include "platform/text/turkish.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kuta::text {

namespace {

// Shared by the byte and the text form: a line ends by the rule of lineEndsOf.
template <typename Text, typename Char>
QList<Text> split(const Text& all, Char cr, Char lf)
{
    const Char end = lineEndsOf(all) == LineEnds::Cr ? cr : lf;
    QList<Text> lines;
    qsizetype start = 0;
    const qsizetype n = all.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (all[i] != end)
            continue;
        lines.append(all.mid(start, i - start));
        if (end == cr && i + 1 < n && all[i + 1] == lf)
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(all.mid(start));
    return lines;
}

constexpr qint64 kBlock = 1 << 20; // bytes a file is read in

} // namespace

LineEnds lineEndsOf(QByteArrayView bytes)
{
    return bytes.contains('\r') ? LineEnds::Cr : LineEnds::Lf;
}

LineEnds lineEndsOf(QStringView text)
{
    return text.contains(u'\r') ? LineEnds::Cr : LineEnds::Lf;
}

std::optional<LineEnds> lineEndsOf(QIODevice& file)
{
    if (!file.seek(0))
        return std::nullopt;
    QByteArray block(kBlock, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(block.data(), kBlock);
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return LineEnds::Lf;
        if (std::memchr(block.constData(), '\r', size_t(got)))
            return LineEnds::Cr;
    }
}

QList<QByteArray> splitLines(const QByteArray& bytes)
{
    return split(bytes, '\r', '\n');
}

QStringList splitLines(const QString& text)
{
    return split(text, QChar(u'\r'), QChar(u'\n'));
}

QList<DataLine> dataLines(const QString& text, BlankLines blanks)
{
    // The end-of-file mark, with any line ends around it, closes the file.
    qsizetype n = text.size();
    while (n > 0 && (text[n - 1] == QChar(0x1A) || text[n - 1] == u'\r' || text[n - 1] == u'\n'))
        --n;
    const QChar end = lineEndsOf(QStringView(text)) == LineEnds::Cr ? u'\r' : u'\n';
    QList<DataLine> lines;
    int lineNo = 0;
    qsizetype from = 0;
    auto take = [&](qsizetype to) {
        ++lineNo;
        if (blanks == BlankLines::Sheet && to > from) {
            lines.append(DataLine{lineNo, text.mid(from, to - from)});
            return;
        }
        for (qsizetype i = from; i < to; ++i) {
            const QChar c = text[i];
            if (c != u' ' && c != QChar(0)) {
                lines.append(DataLine{lineNo, text.mid(from, to - from)});
                return;
            }
        }
    };
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] != end)
            continue;
        take(i);
        if (end == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        from = i + 1;
    }
    if (from < n)
        take(n);
    return lines;
}

QString sheetLineText(const QString& line, SheetLetters letters)
{
    return letters == SheetLetters::Cp857Letters ? OemToAnsiTurkish(line) : line;
}

namespace {

// The message of a read of `path` that has just failed, its cause named by the system's
// error number as every reader of files names it (Qt's own text is English).
QString failedRead(const QString& path)
{
    const int err = errno;
    return readFailure(path, err != 0 ? readReason(err) : QStringLiteral("okuma hatası"));
}

} // namespace

bool DataLineReader::open(const QString& path, CodePage cp, QString* error)
{
    file_.close();
    buffer_.clear();
    at_ = 0;
    read_ = 0;
    lineNo_ = 0;
    error_.clear();
    cp_ = cp;
    if (QFileInfo(path).isDir()) {
        *error = readFailure(path, readReason(EISDIR));
        return false;
    }
    file_.setFileName(path);
    errno = 0;
    if (!file_.open(QIODevice::ReadOnly)) {
        *error = failedRead(path);
        return false;
    }
    // The end-of-file mark, with any line ends around it, closes the file: the sheets
    // end before the last run of those bytes.
    end_ = file_.size();
    constexpr qint64 kTail = 4096;
    for (bool more = true; more && end_ > 0;) {
        const qint64 from = std::max<qint64>(0, end_ - kTail);
        QByteArray tail;
        errno = 0;
        if (!file_.seek(from) || (tail = file_.read(end_ - from)).size() != end_ - from) {
            *error = failedRead(path);
            return false;
        }
        qsizetype n = tail.size();
        while (n > 0 && (tail[n - 1] == '\x1A' || tail[n - 1] == '\r' || tail[n - 1] == '\n'))
            --n;
        more = n == 0;
        end_ = from + n;
    }
    errno = 0;
    const std::optional<LineEnds> ends = lineEndsOf(file_);
    if (!ends || !file_.seek(0)) {
        *error = failedRead(path);
        return false;
    }
    ends_ = *ends;
    return true;
}

// Reads the next block of the file after the bytes not yet taken; false at the end.
bool DataLineReader::fill()
{
    if (read_ >= end_ || !error_.isEmpty())
        return false;
    buffer_.remove(0, at_);
    at_ = 0;
    const qint64 want = std::min(kBlock, end_ - read_);
    const qsizetype had = buffer_.size();
    buffer_.resize(had + want);
    errno = 0;
    const qint64 got = file_.read(buffer_.data() + had, want);
    if (got != want) {
        error_ = got < 0 ? failedRead(file_.fileName())
                         : readFailure(file_.fileName(), QStringLiteral("dosya okunurken kısaldı"));
        buffer_.resize(had);
        return false;
    }
    read_ += want;
    return true;
}

bool DataLineReader::next(DataLine& line)
{
    const char end = ends_ == LineEnds::Cr ? '\r' : '\n';
    for (;;) {
        // Read through a pointer: indexing the buffer itself checks for sharing at each byte.
        const char* bytes = buffer_.constData();
        const qsizetype size = buffer_.size();
        const void* found = at_ < size ? std::memchr(bytes + at_, end, size_t(size - at_)) : nullptr;
        const qsizetype i = found ? static_cast<const char*>(found) - bytes : size;
        // A CR that ends the block may have its LF in the next one.
        const bool ended = i < size && !(end == '\r' && i + 1 == size && read_ < end_);
        if (!ended && fill())
            continue; // the line (or its CR LF) goes on in the next block
        if (!error_.isEmpty())
            return false;
        if (at_ >= size)
            return false; // the end of the sheets
        const qsizetype from = at_;
        at_ = i < size ? i + 1 : size;
        if (end == '\r' && i < size && at_ < size && bytes[at_] == '\n')
            ++at_;
        ++lineNo_;
        bool blank = true;
        for (qsizetype k = from; k < i && blank; ++k)
            blank = bytes[k] == ' ' || bytes[k] == '\0';
        if (blank)
            continue;
        line.lineNo = lineNo_;
        line.text = decode(QByteArray::fromRawData(bytes + from, i - from), cp_);
        return true;
    }
}

QString printableText(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (!c.isPrint())
            c = u'?';
    return out;
}

QString joinLines(const QStringList& lines)
{
    QString out;
    for (const QString& line : lines) {
        out += line;
        out += QStringLiteral("\r\n");
    }
    return out;
}

std::optional<QStringList> readLines(const QString& path, CodePage cp, QString* error)
{
    std::optional<QByteArray> bytes = readFile(path, error);
    if (!bytes)
        return std::nullopt;
    return splitLines(decode(*bytes, cp));
}

bool writeLines(const QString& path, const QStringList& lines, CodePage cp, QString* error)
{
    return writeFileAtomically(path, encode(joinLines(lines), cp), error);
}

} // namespace kuta::text
