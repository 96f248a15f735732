// Sheet lines cut into their fields and made again from them, over the one column
// layout of each sheet (db::SheetLayout): the ÖSS and TANI layouts of db/sheetcolumns.h
// and, for the families of the column-layout windows, the columns of their
// "&Karvel Kağıdı" preset taken from the member table of sheetlayouts.h. The sheet
// checking reads a data file into its staging table and writes it back through these.
//
// A field may stand in several pieces of a line (the YGS answers: Türkçe at 40 and
// Sosyal at 140 make E_CevSoz1); its pieces follow each other in the field in the
// order of their columns.
#pragma once

#include "db/sheetcolumns.h"
#include "import/sheetlayouts.h"
#include "platform/text/lines.h"

#include <QString>
#include <QStringList>

#include <array>
#include <climits>
#include <deque>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kuta::import {

// The columns of a family's "&Karvel Kağıdı" preset as a sheet layout: every field
// at its preset start with its default width (the DBS number `studentNoLength` wide,
// the columns after it moved along); a field held for a later one stands in the field
// that takes it. The line length is the last column's end.
db::SheetLayout presetSheetLayout(TransferMember member, int studentNoLength);

// Cuts lines into the fields of a layout and makes lines of field values.
class SheetLineCodec
{
public:
    explicit SheetLineCodec(db::SheetLayout layout);

    const db::SheetLayout& layout() const { return layout_; }
    // The staging fields, each once, in the order of their first column.
    const QStringList& fields() const { return fields_; }
    int fieldIndex(const QString& field) const; // no case; -1 when missing

    // The value of every field (by fields()) as the line holds it: its pieces joined,
    // a piece shorter where the line ends and empty where it ends before the piece, or
    // where the line is not longer than the piece's `readAbove`.
    void cut(const QString& line, QStringList& values) const;
    QStringList cut(const QString& line) const;

    // The line of a row: every piece takes its characters of its field (the first piece
    // of a field from character 1 on, the next after it), filled with blanks on the right
    // to the piece's width; a longer value is cut, so no column moves. `values` by fields().
    QString compose(const QStringList& values) const;

private:
    struct Piece
    {
        int start = 1, width = 0, readAbove = 0;
        int field = 0;  // index in fields_
        int offset = 0; // first character of the field it holds, from 0
    };
    db::SheetLayout layout_;
    QStringList fields_;
    std::vector<Piece> pieces_; // in column order
};

// The lengths a sheet line of a layout may have: the whole line, the shorter forms the
// layout reads in part (from the end of the columns always read up to the length above
// which a further column is read), and, where the layout leaves out further columns of
// the reader's line, anything longer.
struct SheetLineLengths
{
    int full = 0;
    std::vector<std::pair<int, int>> shorter; // first and last length of each shorter form
    bool longer = false;
    // The end of the layout's last column (with `longer`, `full` may be less: the least a
    // line needs).
    int layoutEnd = 0;

    bool fits(qsizetype length) const;
    QString text() const; // "279 karakter", "246-247 veya 346 karakter", "en az 259 karakter"
};

// A layout's lengths: its line length, and the shorter form of its `readAbove` columns.
SheetLineLengths sheetLineLengths(const db::SheetLayout& layout, bool longer = false);

// What single lines hold by a layout's columns: where it puts the student number, the
// name and the answers (found by their staging fields), the last column it reads, and the
// lengths of its lines.
//
// Characters: a blank is a space or a NUL a reader may leave; a letter is an ASCII letter or
// any character of the code page's upper half (the Turkish letters among them); a number
// character is a digit, a letter, a blank or a reader's '*'; an answer mark a letter, a blank
// or '*'. A name "of answer letters" holds letters, each one of A-E (a-e).
class SheetLineShape
{
public:
    explicit SheetLineShape(const db::SheetLayout& layout, bool longer = false);

    // What one line holds, by the columns its layout reads.
    struct Facts
    {
        bool blank = false; // blanks in every column up to the layout's last (past it anything)
        // The number's characters where the number stands, its digits and reader's marks
        // more than its letters.
        bool numbered = false;
        bool starts = false; // startsSheet: numbered, no digit in the name, no name of answer letters
        bool named = false;  // a letter other than A-E where the name stands, and no digit there
        // What a line of the file's full length needs to be a sheet of its own: the number's
        // characters where the number stands (letters fewer than digits), no digit in the
        // name, and not a name of answer letters with no digit in the number.
        bool fullSheet = false;
    };
    Facts facts(QStringView line) const;

    // A number where the layout puts the student number (a digit, more digits than
    // letters, otherwise blanks or a reader's '*'), no digit where it puts the name, and no
    // name of answer letters: however short the line, a student's own sheet.
    bool startsSheet(QStringView line) const;
    // A line of a sheet's length by the layout (for layouts that take longer lines: one that
    // reaches the layout's last answer column).
    bool isSheetLine(QStringView line) const;

    // What a line is by itself.
    enum class Line : char {
        Blank,     // no sheet, and no piece of one but as blanks
        Own,       // a sheet of its own
        OwnIfFull, // a sheet of its own only where it has one of the file's full lengths
        Not,       // no sheet: it can only be the rest of one
    };
    Line kind(const Facts& facts) const;
    Line kind(QStringView line) const { return kind(facts(line)); }
    // Whether a line may be a sheet of its own, whatever the file's lengths: one that can't
    // (Line::Not, or where the layout fixes its lengths a line of none of them that is no
    // sheet by what it holds) and a line of blanks can only be a piece of another's.
    bool mayBeSheet(QStringView line) const;

    // Whether line `first`, `fillers` characters of any kind and line `rest`, joined, read as
    // one sheet up to the layout's last column: the number's characters where the number
    // stands, with fewer letters than digits; no digit where the name stands; answer marks
    // where the answers stand; no control character in the columns the layout reads. The
    // fillers stand for the characters line ends took the place of, and are read as anything.
    bool joinReads(QStringView first, int fillers, QStringView rest) const;

    const SheetLineLengths& lengths() const { return lengths_; }
    // Whether the layout fixes its lines' lengths (ÖSS, TANI); otherwise a file has its own.
    bool fixedLengths() const { return !lengths_.longer; }
    // The last column the layout reads, and the last answer column (that end where it has no
    // answers).
    int lastColumn() const { return lengths_.layoutEnd; }
    int answersEnd() const { return answersEnd_; }

private:
    enum class Kind : char { Other, Name, Number, Answers };
    struct Span
    {
        int first = 0, last = 0; // columns, 1-based
    };
    // The digits and letters a join holds where the number stands, and whether every column
    // it covered so far holds what that column takes.
    struct Tally
    {
        int digits = 0, letters = 0;
        bool reads = true;
        // Whether the join read as one sheet: every column, and fewer letters than digits.
        bool sheet() const { return reads && (letters == 0 || letters < digits); }
    };
    void place(QStringView piece, qsizetype from, Tally& tally) const;

    // The kind of every column (index: column - 1); columns past it are Other.
    std::vector<Kind> kinds_;
    std::vector<Span> number_, name_;
    SheetLineLengths lengths_;
    int answersEnd_ = 0;

    friend class ForeignLines;
};

// The lengths of a whole sheet line in one file: the layout's where it fixes them (ÖSS 279;
// TANI 246, 247 and 346); where it takes longer lines (YGS, Fen, DBS), the file's own, of
// those that reach the layout's last column (a line short of it lacks columns the layout
// reads, as the pieces of sheets an editor cut all at one column do): the length at least
// half of the file's lines that start a sheet share (a file a reader padded), and any that
// several of them share, at least a third (two readers, each to its own length); none where
// they share none (a file whose lines an editor trimmed).
class FullLengths
{
public:
    // The layout's lengths; none yet where it takes longer lines (add those of the file).
    explicit FullLengths(const SheetLineShape& shape);
    void add(qsizetype length); // of a line of the file that starts a sheet
    // Fixes the file's lengths from the lines added.
    void settle();

    bool has(qsizetype length) const;
    bool empty() const { return lengths_.empty(); }
    int longest() const { return lengths_.empty() ? 0 : lengths_.back(); }

private:
    std::vector<int> lengths_; // ascending
    int lastColumn_ = 0; // of the layout: a whole line reaches it
    bool fixed_ = false;
    qsizetype starting_ = 0;
    std::vector<qsizetype> counts_; // by length, those of lines no longer than a few sheets
    std::unordered_map<qsizetype, qsizetype> longCounts_;
};

// Whether the lines of a file (as text::dataLines gives them with BlankLines::Sheet) are
// sheets of the layout: empty when they are (or when there are none); otherwise the
// refusal shown to the user. Callers refuse before anything stored changes.
//
// A file is refused when no line is a sheet or when more than half of them aren't: a real
// file has at most a few lines an editor trimmed, while another kind of file (a list, a CSV,
// a binary file) misses on every line. A line is a sheet when it has one of the layout's
// lengths or holds a number where the number stands (SheetLineShape::Facts::numbered); the
// refusal names the first line that does neither. (A file whose lines miss only as pieces of
// cut sheets, a sheet cut in two or every sheet wrapped, is refused as holding them.)
//
// It is refused too when line ends cut a sheet into pieces (a CR or LF typed into a field,
// put in by an editor or where it wrapped a long line). One test decides every join:
// - a line blank in every column the layout reads is no sheet (a reader leaves them, and
//   the tail of a wrapped line longer than the layout may be one);
// - a line is a sheet of its own when it has a full length (FullLengths) and holds what such
//   a line holds (SheetLineShape::Facts::fullSheet), or starts a sheet, or has a name; any
//   other line can't be a sheet, and only such a line is ever the rest of one;
// - its first piece is one of the three lines not blank before it, with nothing but empty
//   lines, lines of blanks and at most two sheets of their own between them, and of no full
//   length (of a full length shorter than the longest, only where joined they make a longer
//   full length: a four-course TANI sheet and the rest of a six-course one);
// - the two join where, with up to eight characters between them (no more than the line
//   end and the empty lines after the first took, or the lines of blanks and line ends
//   between them), they read as one sheet (SheetLineShape::joinReads) no longer than the
//   longest full length and two characters (the last column and two where the file has none);
// - a line of blanks right after a line it makes a full length with its line end is that
//   line's rest.
// The refusal names the lines of the first cut sheet and how many the file holds.
QString foreignLinesError(const QList<text::DataLine>& lines, const SheetLineShape& shape);

// The same check made line by line, for a file read one line at a time (a
// text::DataLineReader opened with BlankLines::Sheet). It holds the last few lines, and of
// the joins whose verdict waits for the file's full lengths (layouts that take longer lines)
// a few numbers each: a file of sound sheets costs a few bytes.
class ForeignLines
{
public:
    explicit ForeignLines(const SheetLineShape& shape) : shape_(shape), full_(shape) {}
    // Takes a line into the check; whether it is a sheet (a line of blanks may be a piece
    // of a cut sheet, but is none).
    bool add(const text::DataLine& line);
    qsizetype lines() const { return lines_; } // the sheets added
    QString error() const;                     // as foreignLinesError gives it for the lines added

private:
    // How a first piece and its rest read as one sheet: the first piece's length, and the
    // fillers with which they do (bit k: k fillers; bit kWide + k: `wideFrom` + k).
    struct Fit
    {
        int length = 0;
        quint32 fills = 0;
        int wideFrom = 0;
    };
    // A first piece (line `first`) and a line after it that may be its rest (line `rest`),
    // with what their verdict needs of them whatever the file's full lengths: how the line
    // alone fits as the first piece, and where it is the last rest of a cut sheet, how that
    // sheet so far does (`sheet`); `between` the lengths of the lines between them that are
    // sheets of their own only at a full length, `pieces` the lines from one to the other,
    // `across` where sheets stand between them, `blanks` where the first piece is a line of
    // blanks (named only where no line before it joins the rest). A line of blanks as the
    // rest (`blankRest`) joins where with up to `alone.fills` characters it makes a full
    // length.
    struct Join
    {
        int first = 0, rest = 0, pieces = 0;
        int restLength = 0;
        Fit alone, sheet;
        int between[2] = {0, 0};
        bool across = false, blanks = false, blankRest = false, restIfFull = false;
        // Where the first piece can't be a sheet: the line not blank before it (a cut sheet's
        // piece that follows its earlier pieces belongs to that sheet).
        int after = 0;
        bool firstMisses = false, restMisses = false; // of the layout's lengths, and no number
    };
    // One of the last lines not empty.
    struct Recent
    {
        int lineNo = 0;
        QString text;
        SheetLineShape::Line kind = SheetLineShape::Line::Not;
        bool misses = false;
        QString chain; // where it is the rest of a cut sheet, that sheet up to its end
        qint64 offset = 0, end = 0;
        qint64 next = 0; // where the next line not empty starts (after its line end and empty lines)
    };
    // The last lines not empty, oldest first: a ring, so that a line taken costs no allocation.
    class RecentLines
    {
    public:
        int size() const { return count_; }
        bool empty() const { return count_ == 0; }
        Recent& at(int i) { return ring_[size_t((first_ + i) % kRing)]; } // 0: the oldest
        const Recent& at(int i) const { return ring_[size_t((first_ + i) % kRing)]; }
        Recent& back() { return at(count_ - 1); }
        void push_back(Recent&& r)
        {
            ring_[size_t((first_ + count_) % kRing)] = std::move(r);
            ++count_;
        }
        void pop_front()
        {
            first_ = (first_ + 1) % kRing;
            --count_;
        }

    private:
        static constexpr int kRing = 8; // more than the lines held
        std::array<Recent, kRing> ring_;
        int first_ = 0, count_ = 0;
    };
    // The cut sheets found, in the order of their rests: the first, how many, and how many
    // lines that miss the layout are their pieces.
    struct Cuts
    {
        Join first;
        qsizetype count = 0, covered = 0;
        int lastRest = 0;
        void take(const Join& join);
    };
    // The steps of the test, each on the line just added: a line of blanks as the rest of
    // the line before it; the lines before a line that can't be a sheet that may be its first
    // piece; whether a join makes one sheet in a file of the given full lengths; of the joins
    // of one rest, the one that makes it a cut sheet's (none where none holds).
    void blanksAfter(const Recent& blanks);
    void firstPieceOf(Recent& rest);
    bool holds(const Join& join, const Fit& fit, const FullLengths& full) const;
    // Whether a join makes one sheet, its first piece the sheet so far where that is the
    // last rest of a cut sheet.
    bool holds(const Join& join, const FullLengths& full, int lastRest) const;
    const Join* held(const Join* from, const Join* to, const FullLengths& full, int lastRest) const;
    // The joins of the line just added: where the layout fixes the lengths, taken into the
    // cut sheets at once; else kept for the file's full lengths.
    void settle(std::vector<Join>& joins);

    SheetLineShape shape_;
    FullLengths full_;          // the layout's, or those of the lines added
    RecentLines recent_;        // at most three lines not blank, six in all
    size_t recentNotBlank_ = 0; // of recent_
    std::deque<Join> joins_;    // in the order of their rests; a rest's in the order looked at
    Cuts cuts_;                 // where the layout fixes the lengths
    qsizetype lines_ = 0, misses_ = 0;
    text::DataLine first_; // the first line that is no sheet
};
// The message of a data file that holds no sheet.
inline const QString NoSheetsText = QStringLiteral("Dosyada bilgi bulunmamaktadır");

// The sheet lines of a data file an evaluation reads (code page 1254, split by
// text::dataLines). None, with *error set, when the file can't be read ("Dosya Hatası"
// when the system gives no reason), holds no sheet (NoSheetsText) or is refused by
// foreignLinesError for `shape`.
std::optional<QList<text::DataLine>> readSheetFileLines(const QString& path, const SheetLineShape& shape,
                                                        QString* error);

// The same reading with the file held a block at a time: `each` gets every sheet line in
// file order as it is read, and the refusal (or the reason the file could not be read)
// comes after the last line, so a caller keeps nothing of a refused file. False with
// *error as readSheetFileLines gives it.
bool forEachSheetFileLine(const QString& path, const SheetLineShape& shape, QString* error,
                          const std::function<void(const text::DataLine&)>& each);

} // namespace kuta::import
