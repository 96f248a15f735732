#include "platform/text/lines.h"

#include "platform/text/files.h"
#include "platform/text/turkish.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace kuta::text {

namespace {

constexpr qint64 kBlock = 1 << 20; // bytes a file is read in

char16_t unit(char c)
{
    return char16_t(uchar(c));
}
char16_t unit(QChar c)
{
    return c.unicode();
}
// The end of the sheets in data[from..size): the run of end-of-file marks and line ends
// that closes the text left off.
template <typename Char>
qsizetype sheetsEnd(const Char* data, qsizetype from, qsizetype size)
{
    qsizetype n = size;
    while (n > from && closesFile(unit(data[n - 1])))
        --n;
    return n;
}

// The end of a text's lines in data[from..size): the first end-of-file mark in the run of
// marks and line ends the text ends with, or the end of the text when that run holds none.
template <typename Char>
qsizetype textEnd(const Char* data, qsizetype from, qsizetype size)
{
    for (qsizetype i = sheetsEnd(data, from, size); i < size; ++i)
        if (unit(data[i]) == 0x1A)
            return i;
    return size;
}

// The lines of all[from..]: CR LF, a lone CR and a lone LF each end one.
template <typename Text>
QList<Text> split(const Text& all, qsizetype from)
{
    QList<Text> lines;
    qsizetype start = from;
    const qsizetype n = textEnd(all.constData(), from, all.size());
    for (qsizetype i = from; i < n; ++i) {
        const char16_t c = unit(all[i]);
        if (!isLineEnd(c))
            continue;
        lines.append(all.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && unit(all[i + 1]) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(all.mid(start, n - start));
    return lines;
}

// The bytes of the line end that starts at data[at] (none: at the end, or another byte).
template <typename Char>
int endingAt(const Char* data, qsizetype size, qsizetype at)
{
    if (at >= size || !isLineEnd(unit(data[at])))
        return 0;
    return unit(data[at]) == u'\r' && at + 1 < size && unit(data[at + 1]) == u'\n' ? 2 : 1;
}

// A line of blanks, or of the NUL bytes a reader program may leave.
template <typename Char>
bool blankLine(const Char* data, qsizetype from, qsizetype to)
{
    for (qsizetype i = from; i < to; ++i)
        if (unit(data[i]) != u' ' && unit(data[i]) != 0)
            return false;
    return true;
}

// The sheet lines of data[from..size); `make` gives the text of the line at [start, end).
template <typename Char, typename Make>
QList<DataLine> sheetLines(const Char* data, qsizetype from, qsizetype size, BlankLines blanks, Make make)
{
    const qsizetype n = sheetsEnd(data, from, size);
    QList<DataLine> lines;
    int lineNo = 0;
    qsizetype start = from;
    const auto take = [&](qsizetype to) {
        ++lineNo;
        const bool blank = blankLine(data, start, to);
        const bool sheet = blanks == BlankLines::Sheet ? to > start : !blank;
        if (sheet)
            lines.append(DataLine{lineNo, make(start, to), start, endingAt(data, size, to), blank});
    };
    for (qsizetype i = from; i < n; ++i) {
        const char16_t c = unit(data[i]);
        if (!isLineEnd(c))
            continue;
        take(i);
        if (c == u'\r' && i + 1 < n && unit(data[i + 1]) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        take(n);
    return lines;
}

} // namespace

int lineEndLength(QByteArrayView bytes, qsizetype at)
{
    return endingAt(bytes.constData(), bytes.size(), at);
}

qsizetype byteOrderMarkLength(QByteArrayView bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
}

QList<QByteArray> splitLines(const QByteArray& bytes)
{
    return split(bytes, byteOrderMarkLength(bytes));
}

QStringList splitLines(const QString& text)
{
    return split(text, 0);
}

qsizetype linesEnd(QByteArrayView bytes)
{
    return textEnd(bytes.constData(), byteOrderMarkLength(bytes), bytes.size());
}

QStringList textLines(const QByteArray& bytes, CodePage cp)
{
    const qsizetype from = byteOrderMarkLength(bytes);
    const qsizetype end = linesEnd(bytes);
    return split(decode(QByteArray::fromRawData(bytes.constData() + from, end - from), cp), 0);
}

QList<DataLine> dataLines(const QByteArray& bytes, CodePage cp, BlankLines blanks)
{
    return sheetLines(bytes.constData(), byteOrderMarkLength(bytes), bytes.size(), blanks,
                      [&](qsizetype from, qsizetype to) {
                          return decode(QByteArray::fromRawData(bytes.constData() + from, to - from), cp);
                      });
}

QList<DataLine> dataLines(const QString& text, BlankLines blanks)
{
    return sheetLines(text.constData(), 0, text.size(), blanks,
                      [&](qsizetype from, qsizetype to) { return text.mid(from, to - from); });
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

bool DataLineReader::open(const QString& path, CodePage cp, QString* error, BlankLines blanks)
{
    blanks_ = blanks;
    file_.close();
    buffer_.clear();
    at_ = 0;
    scanned_ = 0;
    read_ = 0;
    start_ = 0;
    lineNo_ = 0;
    tail_.clear();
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
    // A byte-order mark at the start is no part of the first line.
    errno = 0;
    const QByteArray head = file_.read(3);
    if (head.size() != std::min<qint64>(3, file_.size())) {
        *error = failedRead(path);
        return false;
    }
    const qint64 mark = byteOrderMarkLength(head);
    // The end-of-file mark, with any line ends around it, closes the file: the sheets
    // end before the last run of those bytes.
    end_ = file_.size();
    constexpr qint64 kTail = 4096;
    for (bool more = true; more && end_ > mark;) {
        const qint64 from = std::max<qint64>(mark, end_ - kTail);
        QByteArray tail;
        errno = 0;
        if (!file_.seek(from) || (tail = file_.read(end_ - from)).size() != end_ - from) {
            *error = failedRead(path);
            return false;
        }
        qsizetype n = tail.size();
        while (n > 0 && closesFile(unit(tail[n - 1])))
            --n;
        more = n == 0;
        end_ = from + n;
    }
    end_ = std::max(end_, mark);
    // The bytes after the sheets: the last line's end, if it has one.
    errno = 0;
    if (!file_.seek(end_) || (tail_ = file_.read(2)).size() < std::min<qint64>(2, file_.size() - end_) ||
        !file_.seek(mark)) {
        *error = failedRead(path);
        return false;
    }
    read_ = start_ = mark;
    return true;
}

// Reads the next block of the file after the bytes not yet taken; false at the end.
bool DataLineReader::fill()
{
    if (read_ >= end_ || !error_.isEmpty())
        return false;
    buffer_.remove(0, at_);
    start_ += at_;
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
    for (;;) {
        // Read through a pointer: indexing the buffer itself checks for sharing at each byte.
        const char* bytes = buffer_.constData();
        const qsizetype size = buffer_.size();
        qsizetype i = at_ + scanned_;
        while (i < size && bytes[i] != '\r' && bytes[i] != '\n')
            ++i;
        // A CR that ends the block may have its LF in the next one.
        const bool ended = i < size && !(bytes[i] == '\r' && i + 1 == size && read_ < end_);
        if (!ended) {
            scanned_ = i - at_; // a long line is searched once, whatever blocks it spans
            if (fill())
                continue; // the line (or its CR LF) goes on in the next block
        }
        scanned_ = 0;
        if (!error_.isEmpty())
            return false;
        if (at_ >= size)
            return false; // the end of the sheets
        const qsizetype from = at_;
        // The last sheet's line end stands among the bytes that close the file.
        const int ending = i < size ? endingAt(bytes, size, i) : lineEndLength(tail_, 0);
        at_ = std::min(size, i + ending);
        ++lineNo_;
        const bool blank = blankLine(bytes, from, i);
        if (blank && (blanks_ == BlankLines::NoSheet || from == i))
            continue;
        line.lineNo = lineNo_;
        line.text = decode(QByteArray::fromRawData(bytes + from, i - from), cp_);
        line.offset = start_ + from;
        line.ending = ending;
        line.blank = blank;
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

QString oneLine(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i; // CR LF is one line break
        const QChar::Category category = c.category();
        const bool breaks = category == QChar::Other_Control || category == QChar::Separator_Line ||
                            category == QChar::Separator_Paragraph;
        out += breaks ? QChar(u' ') : c;
    }
    return out;
}

QString shownLine(const QString& text)
{
    const QString line = oneLine(text);
    QString out;
    out.reserve(line.size());
    for (qsizetype i = 0; i < line.size();) {
        // By code points: a format character beyond U+FFFF (a tag) counts too.
        const qsizetype n =
            line[i].isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate() ? 2 : 1;
        const char32_t c = n == 2 ? QChar::surrogateToUcs4(line[i], line[i + 1]) : line[i].unicode();
        if (QChar::category(c) != QChar::Other_Format)
            out += QStringView(line).sliced(i, n);
        i += n;
    }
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
    return textLines(*bytes, cp);
}

FileLine readFileLine(const QString& path, int lineNo, qsizetype limit)
{
    FileLine out;
    if (QFileInfo(path).isDir()) {
        out.error = readFailure(path, readReason(EISDIR));
        return out;
    }
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        out.error = failedRead(path);
        return out;
    }
    constexpr qint64 kChunk = 1 << 16;
    QByteArray chunk;
    qsizetype at = 0;
    bool first = true;
    // The next byte of the file (a byte-order mark at its start left out); -1 at its end,
    // -2 when it can't be read further.
    const auto nextByte = [&]() -> int {
        while (at == chunk.size()) {
            errno = 0;
            chunk = file.read(kChunk);
            at = 0;
            if (chunk.isEmpty())
                return file.error() == QFileDevice::NoError ? -1 : -2;
            if (std::exchange(first, false))
                at = byteOrderMarkLength(chunk);
        }
        return uchar(chunk[at++]);
    };
    qint64 offset = 0; // of the next byte, from the end of the mark
    int current = 1;   // the line the bytes belong to
    qint64 start = 0;  // its first byte
    bool afterCr = false;
    qint64 from = -1, to = -1; // the line asked for, without its line end
    // The run of end-of-file marks and line ends the bytes read end with, and its first
    // mark: where the lines would end were the file to end here.
    bool inRun = false;
    qint64 runMark = -1;
    bool more = false; // something other than marks and line ends follows the line
    int c;
    while ((c = nextByte()) >= 0) {
        const qint64 here = offset++;
        if (closesFile(char16_t(c))) {
            if (!inRun)
                runMark = -1;
            inRun = true;
            if (c == 0x1A && runMark < 0)
                runMark = here;
        } else {
            inRun = false;
        }
        if (to >= 0) {
            if (!inRun) {
                more = true;
                break;
            }
            continue;
        }
        if (std::exchange(afterCr, false) && c == '\n') {
            start = here + 1;
            continue;
        }
        if (c == '\r' || c == '\n') {
            if (current == lineNo) {
                from = start;
                to = here;
            } else {
                ++current;
                start = here + 1;
                afterCr = c == '\r';
            }
            continue;
        }
        if (current == lineNo && out.bytes.size() < limit)
            out.bytes.append(char(c));
    }
    if (c == -2) {
        out.bytes.clear();
        out.error = failedRead(path);
        return out;
    }
    if (to < 0 && current == lineNo) {
        from = start; // the last line, without a line end
        to = offset;
    }
    // The line is one of the file's unless the file ends before it, or the run of marks
    // and line ends the file ends with holds a mark at or before its start; a mark in
    // that run ends it.
    const qint64 marked = !more && inRun && runMark >= 0 ? runMark : -1;
    if (to < 0 || (marked >= 0 && from >= marked) || (!more && from >= offset)) {
        out.bytes.clear();
        out.outcome = FileLine::Outcome::NoLine;
        return out;
    }
    const qint64 length = (marked >= 0 ? std::min(to, marked) : to) - from;
    out.bytes.truncate(qsizetype(std::min<qint64>(limit, length)));
    out.outcome = FileLine::Outcome::Read;
    return out;
}

bool writeLines(const QString& path, const QStringList& lines, CodePage cp, QString* error)
{
    return writeFileAtomically(path, encode(joinLines(lines), cp), error);
}

} // namespace kuta::text
