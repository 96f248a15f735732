// The forms a data or text file of the same lines may come in, for tests that hold every
// reader of files to the one line rule: CR LF, a lone CR and a lone LF each end a line,
// whatever the rest of the file uses; the end-of-file mark 0x1A and the line ends at the
// very end close the file; a byte-order mark is no part of the first line; in a data file
// an empty line or a line of blanks is no sheet. Each form is made of the same lines, so
// every reader must read the same sheets from each (the forms marked `cut` excepted: a
// line end inside a field cuts the second line in two).
#pragma once

#include <QByteArray>
#include <QList>

#include <vector>

namespace kuta::test {

struct LineForm
{
    const char* what;
    QByteArray (*make)(const QList<QByteArray>& lines);
    bool cut = false; // a line end stands inside the second line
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

// The second line with `end` in place of its sixth character (a line end typed into a
// field) or, with `insert`, put in before it (an editor's Enter).
inline QByteArray cutSecond(const QList<QByteArray>& lines, const char* end, bool insert)
{
    QList<QByteArray> cut = lines;
    cut[1].replace(5, insert ? 0 : 1, end);
    return ended(cut, "\r\n");
}

} // namespace lineforms

inline constexpr qsizetype kReaderBlock = 1 << 20;

// Every form, for lines of at least two lines, the second of at least six characters.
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
        {"a stray LF in a field",
         [](const QList<QByteArray>& l) { return lineforms::cutSecond(l, "\n", false); }, true},
        {"a stray CR in a field",
         [](const QList<QByteArray>& l) { return lineforms::cutSecond(l, "\r", false); }, true},
        {"a CR LF typed into a field",
         [](const QList<QByteArray>& l) { return lineforms::cutSecond(l, "\r\n", true); }, true},
    };
    return forms;
}

} // namespace kuta::test
