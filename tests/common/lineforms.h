// The forms a data or text file of the same lines may come in, for tests that hold every
// reader of files to the one line rule: CR LF, a lone CR and a lone LF each end a line,
// whatever the rest of the file uses; the end-of-file mark 0x1A and the line ends at the
// very end close the file; a byte-order mark is no part of the first line; in a data file
// an empty line or a line of blanks is no sheet. Each form is made of the same lines, so
// every reader must read the same sheets from each (the forms marked `cut` excepted: one
// line end, two in a row, or line ends with empty lines between them, inside a field cuts
// the second line in two).
#pragma once

#include <QByteArray>
#include <QList>

#include <functional>
#include <vector>

namespace kuta::test {

struct LineForm
{
    const char* what;
    std::function<QByteArray(const QList<QByteArray>& lines)> make;
    bool cut = false;      // line ends stand inside the second line
    qsizetype resumes = 0; // with `cut`: the second line's character its second piece starts at
};

namespace lineforms {

inline QByteArray ended(const QList<QByteArray>& lines, const char* end)
{
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + end;
    return bytes;
}

// A line of blanks first, as long as makes the first line's end start at byte `at` of
// the file: the readers read a file in blocks of 1 MiB (and the sample line in chunks of
// 64 KiB), so a line end at 1 MiB stands across the edge of both.
inline QByteArray atEdge(const QList<QByteArray>& lines, const char* firstEnd, const char* rest, qsizetype at)
{
    const qsizetype blanks = at - 2 - lines[0].size();
    return QByteArray(blanks, ' ') + "\r\n" + lines[0] + firstEnd + ended(lines.mid(1), rest);
}

// The character of the second line a cut stands before.
inline constexpr qsizetype kCutAt = 5;

// The second line with `end` in place of as many of its characters from the sixth on (a
// field that holds the line ends) or, with `insert`, put in before its sixth (an
// editor's Enter, or the line ends an editor puts where it wrapped a long line).
inline LineForm cutSecond(const char* what, const char* end, bool insert)
{
    const qsizetype length = qsizetype(qstrlen(end));
    return {what,
            [=](const QList<QByteArray>& lines) {
                QList<QByteArray> cut = lines;
                cut[1].replace(kCutAt, insert ? 0 : length, end);
                return ended(cut, "\r\n");
            },
            true, kCutAt + (insert ? 0 : length)};
}

} // namespace lineforms

inline constexpr qsizetype kReaderBlock = 1 << 20;

// Every form, for lines of at least two lines, the second of at least twelve characters.
inline const std::vector<LineForm>& lineForms()
{
    using namespace lineforms;
    static const std::vector<LineForm> forms = {
        {"CR LF", [](const QList<QByteArray>& l) { return ended(l, "\r\n"); }},
        {"LF", [](const QList<QByteArray>& l) { return ended(l, "\n"); }},
        {"CR", [](const QList<QByteArray>& l) { return ended(l, "\r"); }},
        {"CR LF, CR and LF by turns",
         [](const QList<QByteArray>& l) {
             static const char* const ends[] = {"\r\n", "\r", "\n"};
             QByteArray bytes;
             for (qsizetype i = 0; i < l.size(); ++i)
                 bytes += l[i] + ends[i % 3];
             return bytes;
         }},
        {"LF with a CR LF last line",
         [](const QList<QByteArray>& l) { return ended(l.mid(0, l.size() - 1), "\n") + l.last() + "\r\n"; }},
        {"no line end after the last line",
         [](const QList<QByteArray>& l) { return ended(l, "\r\n").chopped(2); }},
        {"an end-of-file mark", [](const QList<QByteArray>& l) { return ended(l, "\r\n") + "\x1a"; }},
        {"end-of-file marks on the last line",
         [](const QList<QByteArray>& l) { return ended(l, "\n").chopped(1) + "\x1a\x1a\r\n\x1a"; }},
        {"CR CR LF throughout", [](const QList<QByteArray>& l) { return ended(l, "\r\r\n"); }},
        {"an empty line between sheets",
         [](const QList<QByteArray>& l) { return l.join("\r\n\r\n") + "\r\n"; }},
        {"empty lines and lines of blanks",
         [](const QList<QByteArray>& l) {
             return "\r\n   \n" + l.join("\r\n\r\n" + QByteArray(7, ' ') + "\r") + "\n\r\n\r\n";
         }},
        {"a byte-order mark", [](const QList<QByteArray>& l) { return "\xEF\xBB\xBF" + ended(l, "\r\n"); }},
        {"a byte-order mark and LF",
         [](const QList<QByteArray>& l) { return "\xEF\xBB\xBF" + ended(l, "\n"); }},
        {"CR LF across a block edge",
         [](const QList<QByteArray>& l) { return atEdge(l, "\r\n", "\r\n", kReaderBlock - 1); }},
        {"a lone CR ends a block, LF after",
         [](const QList<QByteArray>& l) { return atEdge(l, "\r", "\n", kReaderBlock - 1); }},
        {"a lone LF begins a block",
         [](const QList<QByteArray>& l) { return atEdge(l, "\n", "\r", kReaderBlock); }},
        // One line end, two in a row, or more with empty lines between them, cutting a
        // sheet: each held by the field in place of its characters, and each put in between
        // them.
        cutSecond("a field holding LF", "\n", false),
        cutSecond("LF put into a field", "\n", true),
        cutSecond("a field holding CR", "\r", false),
        cutSecond("CR put into a field", "\r", true),
        cutSecond("a field holding CR LF", "\r\n", false),
        cutSecond("CR LF put into a field", "\r\n", true),
        cutSecond("a field holding CR CR LF", "\r\r\n", false),
        cutSecond("CR CR LF put into a field", "\r\r\n", true),
        cutSecond("a field holding LF CR", "\n\r", false),
        cutSecond("LF CR put into a field", "\n\r", true),
        cutSecond("a field holding LF LF", "\n\n", false),
        cutSecond("LF LF put into a field", "\n\n", true),
        cutSecond("a field holding CR CR", "\r\r", false),
        cutSecond("CR CR put into a field", "\r\r", true),
        cutSecond("a field holding two empty lines", "\r\n\r\n\r\n", false),
        cutSecond("two empty lines put into a field", "\n\n\n", true),
    };
    return forms;
}

} // namespace kuta::test
