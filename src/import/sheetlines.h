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
#include <functional>
#include <memory>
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
// or '*'. A name "of answer letters" holds letters, each one of A-E (a-e). A mark is any
// character but a blank.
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
        bool starts = false;     // startsSheet: numbered, no digit in the name, no name of answer letters
        bool named = false;      // a letter other than A-E where the name stands, and no digit there
        bool nameLetter = false; // a letter where the name stands
        // A name that holds a digit ("AYSE 2", "9-B AYSE KAYA"): a letter other than A-E and a
        // digit where the name stands; and such a student's with a number (more digits than
        // letters).
        bool nameWithDigit = false, numberedNameDigit = false;
        bool nameDigit = false; // a digit where the name stands
        // What a line of the file's full length needs to be a sheet of its own: the number's
        // characters where the number stands (letters fewer than digits), no digit in the
        // name, and not a name of answer letters with no digit in the number.
        bool fullSheet = false;
        // No student's: a letter and no digit where the number stands, and no letter other
        // than A-E where the name stands.
        bool noStudent = false;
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
    // Whether a line read alone holds what a sheet holds up to the end of the first block of
    // answers: the number's characters where the number stands, a name of letters, blanks and
    // the signs . - ' where the name stands, answer marks in the answers (a line that stops
    // short of its other columns, a sheet of a short exam, reads).
    bool readsAlone(QStringView line) const;
    // Whether a line holds nothing but blanks before the first answer column and a mark
    // after it: by itself, the sheet of a student who marked only answers.
    bool onlyAnswers(QStringView line) const;

    // Whether line `first`, `fillers` characters of any kind and line `rest`, joined, read as
    // one sheet up to the layout's last column: the number's characters where the number
    // stands, with fewer letters than digits; no digit where the name stands; answer marks
    // where the answers stand; no word of the rest (three letters in a row, none of them A-E:
    // a word of a title or a count line) in the answers, where the identity and telephone
    // numbers stand or in the columns after the answers; no control character in the columns
    // the layout reads. The fillers stand for the
    // characters line ends took the place of, and are read as anything.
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
    // What a piece placed in a join is: its first piece (a numbered student's whose name holds
    // a digit may keep it), or a rest, whose words stop the join in the answers.
    enum class Piece : char { First, FirstNameDigits, Rest };
    // Places `piece` from column `from` on (to `last` at most).
    void place(QStringView piece, qsizetype from, Tally& tally, Piece as = Piece::First,
               qsizetype last = INT_MAX) const;
    Kind kindAt(qsizetype column) const
    {
        return column >= 1 && column <= qsizetype(kinds_.size()) ? kinds_[size_t(column - 1)] : Kind::Other;
    }

    // The kind of every column up to the layout's last (index: column - 1).
    std::vector<Kind> kinds_;
    // Of every column, the first and the last column of the run of columns of its kind that
    // holds it (index: column - 1).
    std::vector<int> runFirst_, runLast_;
    std::vector<Span> number_, name_;
    std::vector<Span> blocks_;       // the runs of answer columns
    std::vector<Span> answerFields_; // the answers of each test (of each field's piece)
    std::vector<bool> digits_;       // by column: the identity and telephone numbers' digits
    SheetLineLengths lengths_;
    int answersEnd_ = 0;

    friend class ForeignLines;
};

// The lengths of a whole sheet line in one file: the layout's where it fixes them (ÖSS 279;
// TANI 246, 247 and 346); where it takes longer lines (YGS, Fen, DBS), the file's own, of
// those that reach the layout's last column (a line short of it lacks columns the layout
// reads, as the pieces of sheets an editor cut all at one column do): the length at least
// half of the file's lines that start a sheet and reach that column share (a file a reader
// padded), and any that several of them share, at least a third (two readers, each to its own
// length); none where they share none (a file whose lines an editor trimmed).
class FullLengths
{
public:
    // The layout's lengths; none yet where it takes longer lines (add those of the file).
    explicit FullLengths(const SheetLineShape& shape);
    void add(qsizetype length); // of a line of the file that starts a sheet, or a numbered one whose name
                                // holds a digit
    // Fixes the file's lengths from the lines added.
    void settle();

    bool has(qsizetype length) const;
    bool empty() const { return lengths_.empty(); }
    int longest() const { return lengths_.empty() ? 0 : lengths_.back(); }

private:
    std::vector<int> lengths_; // ascending
    int lastColumn_ = 0;       // of the layout: a whole line reaches it
    bool fixed_ = false;
    qsizetype starting_ = 0;
    std::vector<qsizetype> counts_; // by length, those of lines no longer than a few sheets
    std::unordered_map<qsizetype, qsizetype> longCounts_;
};

// What the check found in a sheet file. Another kind of file is refused; a sheet cut by line
// ends, a line that can't be a student's and every sheet wrapped at one column are what the
// lines look like, which a sound file may look like too: the user is asked.
enum class SheetFinding : char {
    None,
    Foreign, // not this exam's file
    Cut,     // a sheet cut into pieces by line ends
    Garbled, // a line that can't be a student's
    Wrapped, // every sheet wrapped at one column
};

struct SheetFileCheck
{
    SheetFinding kind = SheetFinding::None;
    QString text; // the finding in words, for the user

    bool found() const { return kind != SheetFinding::None; }
    // Whether the user may read the file as it is (every line a sheet).
    bool askable() const
    {
        return kind == SheetFinding::Cut || kind == SheetFinding::Garbled || kind == SheetFinding::Wrapped;
    }
    // The finding as a refusal: its text and that nothing stored was changed (empty for none).
    QString refusal() const;
};

// Whether the lines of a file (as text::dataLines gives them with BlankLines::Sheet) are
// sheets of the layout: empty when they are (or when there are none); otherwise the
// refusal shown to the user. Callers refuse before anything stored changes.
//
// Not this exam's file: more than half of the lines miss the layout (a real file has at most
// a few lines an editor trimmed, while another kind of file, a list, a CSV, a binary file,
// misses on every line), unless every line that misses is a piece of a cut sheet. A line
// misses when it has none of the layout's lengths, no number where the number stands
// (SheetLineShape::Facts::numbered) and does not read alone as a sheet up to the end of its
// first answers (SheetLineShape::readsAlone); the refusal names the first.
//
// A sheet cut into pieces by line ends (a CR or LF typed into a field, put in by an editor or
// where it wrapped a long line), judged with what the whole file holds (its full lengths,
// FullLengths; how far the answers of its students' own sheets reach):
// - a line blank in every column the layout reads is no sheet (a reader leaves them, and the
//   tail of a wrapped line longer than the layout may be one);
// - a line is a sheet of its own when it has a full length and holds what such a line holds
//   (SheetLineShape::Facts::fullSheet), or starts a sheet, or has a name; only a line that
//   can't be a sheet is ever a rest, but for a numbered student with no name and no full
//   length (below), and a student with a name, no number and no full length where the join
//   makes one of the file's full lengths and puts the letters of its name where the name
//   stands or past the layout's last column (a name cut in two);
// - its first piece is one of the three lines not blank before it, with nothing but lines of
//   blanks and at most two sheets of their own between them (not past a line that can't be a
//   sheet), shorter than the longest full length and of none (of a shorter full length, only
//   where joined they make a longer one, or, the rest ending in a mark, one shorter than the
//   longest: a four-course TANI sheet and the rest of a six-course one); where the first piece
//   is itself a rest, the sheet so far is tried first, kept only while no longer than a join
//   may be (so a chain of pieces costs what its lines do); a numbered student whose name holds
//   a digit ("AYSE 2") is passed over as a sheet, and as a first piece keeps its name's digits,
//   as does any first piece whose name holds one where no sheet stands between and the join
//   is a numbered student's;
// - the two join where, with up to eight characters between them (no more than the line end
//   after the first took, or the lines of blanks and line ends between them), they read as
//   one sheet (SheetLineShape::joinReads) no longer than the longest full length and two (the
//   last column and two where the file has none);
// - a first piece that ends in a mark may have lost its trailing blanks: its rest may stand
//   further right, up to the end of the run of columns of one kind that holds the column
//   after it (the name and the other columns right after it are one run), where the join is
//   pinned by what the rest holds: a digit of the number where the number stands, and a
//   digit of the rest in the number or in other columns before the last answer that the
//   join covers and goes on past, or, where the rest kept its leading blank, a digit in the
//   other columns after the answers that the join fills to their end. A numbered student with
//   no name and no full length is such a rest only where pinned;
// - a rest that by itself is a student who marked only answers (SheetLineShape::onlyAnswers)
//   does not join where one of its marks would land in the answers of a test further than two
//   columns past the furthest mark there of the file's numbered or named sheets of their own
//   other than the join's pieces (a short exam's such student is no rest of the line before
//   it; a file with none of those sheets takes the furthest marks of its other lines, and one
//   of no other line no limit);
// - a line of blanks right after a line it makes a full length with its line end is that
//   line's rest.
// The refusal names the lines of the first cut sheet and how many the file holds.
//
// Every sheet wrapped at one column: where every line is shorter than the layout's last
// column and at least two lines that can't be a sheet (nor have a number of their own, nor are
// a student who marked only answers) each read as one sheet with the line right before them, a
// sheet of its own of one length W (no length cap), those pairs at least half the file's
// sheets of length W and half the sheets its lines would make, were each wrapped at W.
//
// A line that can't be a student's: one that can't be a sheet, is the rest of none and has
// a letter and no digit where the number stands, and no letter other than A-E where the name
// stands; the refusal names it and the line before it.
SheetFileCheck checkSheetLines(const QList<text::DataLine>& lines, const SheetLineShape& shape);
QString foreignLinesError(const QList<text::DataLine>& lines, const SheetLineShape& shape); // its refusal

// The same check made line by line, for a file read one line at a time (a
// text::DataLineReader opened with BlankLines::Sheet). What the check needs of the whole
// file it counts as the lines come; the lines that may be pieces of cut sheets it holds, with
// the few lines before each, and judges them once every line was seen. Where those are too
// many to hold (a file of no sheets), it holds none and needs every line again: replay them
// all, in order, before asking for the error.
class ForeignLines
{
public:
    explicit ForeignLines(const SheetLineShape& shape);
    ~ForeignLines();
    // Takes a line into the check; whether it is a sheet (a line of blanks may be a piece
    // of a cut sheet, but is none).
    bool add(const text::DataLine& line);
    qsizetype lines() const { return lines_; } // the sheets added
    // Whether error() needs the lines added again, through replay().
    bool needsLines() const { return dropped_; }
    // The next of the lines added, again; false (the line not taken) once every line added
    // was taken again.
    bool replay(const text::DataLine& line);
    // Whether the lines replayed were the lines added (as far as their places and lengths tell).
    bool replayedSame() const { return replayed_ == seq_ && replaySum_ == sum_; }
    SheetFileCheck check() const; // as checkSheetLines gives it for the lines added
    QString error() const { return check().refusal(); }

    class Judge; // of the joins, with what the whole file holds

private:
    // One of the last lines taken.
    struct Held
    {
        qsizetype seq = 0; // its place among the lines added
        text::DataLine line;
        bool blank = false;
    };
    // The last lines taken, oldest first: at most kPiecesBack not blank (the lines a rest looks
    // back over for its first piece), kHeld in all. A ring, so that a line taken costs no
    // allocation: the slot after the last is filled in place (next), then kept (keepNext).
    template <class Line>
    class RecentLines
    {
    public:
        static constexpr int kPiecesBack = 3, kHeld = 6;
        int size() const { return count_; }
        bool empty() const { return count_ == 0; }
        Line& at(int i) { return ring_[size_t((first_ + i) % kRing)]; } // 0: the oldest
        const Line& at(int i) const { return ring_[size_t((first_ + i) % kRing)]; }
        Line& back() { return at(count_ - 1); }
        const Line& back() const { return at(count_ - 1); }
        Line& next() { return at(count_); }
        // Takes the slot after the last in, and lets the oldest lines go past what is kept.
        void keepNext()
        {
            ++count_;
            for (;;) {
                int notBlank = 0;
                for (int i = 0; i < count_; ++i)
                    notBlank += at(i).blank ? 0 : 1;
                if (notBlank <= kPiecesBack && count_ <= kHeld)
                    return;
                first_ = (first_ + 1) % kRing;
                --count_;
            }
        }
        void push_back(Line&& line)
        {
            next() = std::move(line);
            keepNext();
        }
        void clear() { first_ = count_ = 0; }

    private:
        static constexpr int kRing = kHeld + 2; // more than the lines held and the next
        std::array<Line, kRing> ring_;
        int first_ = 0, count_ = 0;
    };
    // Whether a line may be the rest of an earlier one, by what is known before the file's
    // full lengths are.
    bool mayBeRest(const SheetLineShape::Facts& facts, SheetLineShape::Line kind, qsizetype length) const;
    // Where the answers of lines reach, in the answers of each test: the three lines that
    // reach furthest there, so that the reach of the lines other than a join's two pieces is
    // known; and how many lines were taken.
    class Reach
    {
    public:
        explicit Reach(const SheetLineShape& shape);
        void add(QStringView line, qsizetype seq);
        void merge(const Reach& other);
        // Whether a line other than `a` and `b` was taken.
        bool others(qsizetype a, qsizetype b) const;
        // The furthest column of test `f` a line other than `a` and `b` marks (the column before
        // the test's first where none does).
        int furthest(size_t f, qsizetype a, qsizetype b) const;

    private:
        struct Mark
        {
            int column = 0;
            qsizetype seq = -1;
        };
        const SheetLineShape* shape_;
        std::vector<std::array<Mark, 3>> best_; // by test, the furthest first
        qsizetype lines_ = 0;
        std::array<qsizetype, 3> first_{-1, -1, -1}; // the first lines taken
    };
    // The judge of the joins, with what the whole file holds.
    std::unique_ptr<Judge> judge() const;

    SheetLineShape shape_;
    FullLengths full_; // the layout's, or those of the lines added
    qsizetype lines_ = 0, misses_ = 0, seq_ = 0;
    qsizetype longest_ = 0;
    text::DataLine first_; // the first line that misses the layout
    // Where the answers reach: of the lines that are numbered or named sheets of their own
    // whatever the file's lengths, of those only at a full length (by length), and of all.
    Reach reachOwn_, reachAll_;
    std::unordered_map<qsizetype, Reach> reachIfFull_;
    // The lines shorter than the last column that are sheets of their own, by length.
    std::vector<qsizetype> ownOfLength_;
    RecentLines<Held> recent_;
    // The lines that may be rests, each with the lines before it, in file order; none once
    // they were too many (`dropped_`), and then the judge of the lines replayed.
    std::vector<Held> held_;
    qsizetype heldSize_ = 0, lastHeld_ = -1;
    bool dropped_ = false;
    qsizetype replayed_ = 0;
    quint64 sum_ = 0, replaySum_ = 0; // of the places and lengths of the lines added, and replayed
    std::unique_ptr<Judge> replayJudge_;
};

} // namespace kuta::import
