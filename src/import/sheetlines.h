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
// name, the group, booklet and section codes and the answers (found by their staging
// fields), the last column it reads, and the lengths of its lines.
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
        bool starts = false;     // startsSheet: a digit in the number, more digits than letters, no
                                 // digit in the name, no name of answer letters
        bool named = false;      // a letter other than A-E where the name stands, and no digit there
        bool nameLetter = false; // a letter where the name stands
        bool nameDigit = false;  // a digit where the name stands
        // A name that holds a digit ("AYSE 2", "9-B AYSE KAYA"): a letter other than A-E and a
        // digit where the name stands.
        bool nameWithDigit = false;
        // What a line of the file's full length needs to be a sheet of its own: the number's
        // characters where the number stands (letters fewer than digits), no digit in the
        // name, and not a name of answer letters with no digit in the number.
        bool fullSheet = false;
        // A sheet of its own: it starts a sheet or has a name, or, being of one of the file's
        // full lengths (`whole`), holds what such a line holds.
        bool ownSheet(bool whole) const { return starts || named || (whole && fullSheet); }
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
    // answers: the number's characters where the number stands, no digit where the name
    // stands, answer marks in the answers (a line that stops short of its other columns, a
    // sheet of a short exam, reads).
    bool readsAlone(QStringView line) const;
    // Whether a line holds nothing but blanks before the first answer column and a mark
    // at or after it: by itself, the sheet of a student who marked only answers.
    bool onlyAnswers(QStringView line) const;
    // Whether a line is by itself the sheet of a student who left the name and the number
    // blank: blanks in every name and number column before the first answer column, marks
    // there only in the group, booklet and section columns, and a mark somewhere (a student
    // who marked only the booklet letter is one).
    bool anonymous(QStringView line) const;

    // Whether line `first`, `fillers` characters of any kind and line `rest`, joined, read as
    // one sheet up to the layout's last column: the number's characters where the number
    // stands, with fewer letters than digits; no digit where the name stands; answer marks
    // where the answers stand, and no word of the rest there (three letters in a row, none
    // of them A-E: a word of a title or a count line). The fillers stand for the characters
    // line ends took the place of, and are read as anything.
    bool joinReads(QStringView first, int fillers, QStringView rest) const;

    const SheetLineLengths& lengths() const { return lengths_; }
    // Whether the layout fixes its lines' lengths (ÖSS, TANI); otherwise a file has its own.
    bool fixedLengths() const { return !lengths_.longer; }
    // The last column the layout reads, and the last answer column (that end where it has no
    // answers).
    int lastColumn() const { return lengths_.layoutEnd; }
    int answersEnd() const { return answersEnd_; }
    // The first answer column (the last column and one where it has no answers).
    int answersStart() const { return blocks_.empty() ? lengths_.layoutEnd + 1 : blocks_.front().first; }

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
    // What a piece placed in a join is: its first piece, or a rest, whose words stop the join
    // in the answers.
    enum class Piece : char { First, Rest };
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
    // holds it (the name and the other columns right after it one run for a first piece that
    // lost its trailing blanks: see ForeignLines) (index: column - 1).
    std::vector<int> runFirst_, runLast_;
    std::vector<Span> number_, name_;
    std::vector<Span> blocks_;       // the runs of answer columns
    std::vector<Span> answerFields_; // the answers of each test (of each field)
    std::vector<bool> codes_;        // by column: the group, booklet and section codes
    SheetLineLengths lengths_;
    int answersEnd_ = 0;

    friend class ForeignLines;
};

// How many lines have each length.
class LengthCounts
{
public:
    void add(qsizetype length);
    qsizetype at(qsizetype length) const;
    // Each length with its count (of those counted), shorter lines first.
    void forEach(const std::function<void(qsizetype length, qsizetype count)>& each) const;

private:
    std::vector<qsizetype> counts_;                 // of lines no longer than a few sheets
    std::unordered_map<qsizetype, qsizetype> long_; // of longer lines, which are rare
};

// The lengths of a whole sheet line in one file: the layout's where it fixes them (ÖSS 279;
// TANI 246 and 247, its four-course forms, and 346); where it takes longer lines (YGS, Fen,
// DBS), the file's own: the length most of its lines that start a sheet have (the longer of
// two as common), where at least half of them have it and it reaches the layout's last answer
// column (a file a reader padded); none where they share none (a file whose lines an editor
// trimmed).
class FullLengths
{
public:
    // The layout's lengths; none yet where it takes longer lines (add those of the file).
    explicit FullLengths(const SheetLineShape& shape);
    void add(qsizetype length); // of a line of the file that starts a sheet
    // Fixes the file's length from the lines added.
    void settle();

    bool has(qsizetype length) const;
    bool empty() const { return lengths_.empty(); }
    int longest() const { return lengths_.empty() ? 0 : lengths_.back(); }
    // Whether a line of this length is short of a whole sheet line: of none of the lengths
    // (shorter than the file's own, where the file has one; any length where it has none).
    bool incomplete(qsizetype length) const;
    // Whether it is the length of a TANI four-course line (246 or 247 characters), which a rest
    // may make a six-course line (sixCourses()).
    bool fourCourses(qsizetype length) const { return courses_ && (length == 246 || length == 247); }
    static constexpr int sixCourses() { return 346; }

private:
    std::vector<int> lengths_; // ascending
    int lastAnswer_ = 0;       // of the layout: a whole line reaches it
    bool fixed_ = false;
    bool courses_ = false; // a layout of a shorter form, TANI's
    qsizetype starting_ = 0;
    LengthCounts counts_;
};

// What the check found in a sheet file: what the lines look like, which a sound file may look
// like too (a title and a count line around one sheet miss the layout as another kind of file
// does), so each finding says what may be, and the user is asked.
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
    // The finding as a refusal: its text and that nothing stored was changed (empty for none).
    QString refusal() const;
};

// The check of a sheet file's lines (as text::dataLines gives them with BlankLines::Sheet)
// against a layout. It takes them in two steps: what the whole file holds, then each line
// that may be a piece of another with the lines before it. E below is the layout's last
// column; columns are 1-based.
//
// 1. What a line is. A line of blanks (and NULs) only is blank. A line is a sheet of its own
//    when it has one of the file's full lengths (FullLengths) and holds what such a line holds
//    (SheetLineShape::Facts::fullSheet), when it starts a sheet, or when it has a name. Any
//    other line can't be a sheet by itself: it is a piece of one, or no student's. A student
//    with a number and no name, of no full length, is a sheet of its own that may yet be a
//    piece where only what it holds puts it (step 4).
//
// 2. How far the file's sheets reach. For the answers of each test, the furthest column
//    holding a mark on a line that is a sheet of its own and has a number or a name; where the
//    file has no such line, on any line. A test reaches no further than the run of answer
//    columns holding it (the furthest mark in the run): a test none of the sheets marked
//    reaches no further than the tests before it. A student who left the name and the number
//    blank (SheetLineShape::anonymous: a group, a booklet letter or a section marked at most)
//    joins no line before it where one of its marks would land in a test's answers more than
//    two columns past that reach: the short exam's anonymous student (a booklet letter after
//    a quiz's trimmed sheet landing in the first column of a test nobody answered among them)
//    is no rest of the line before it.
//
// 3. Not this exam's file. More than half the lines not blank up to E miss the layout, and not
//    every one that misses is a piece of a cut or wrapped sheet. A line misses when it has
//    none of the layout's lengths, no number where the number stands, and does not read alone
//    as a sheet up to the end of its first block of answers. A list, a CSV file, a binary
//    file miss on almost every line; a real file at most on a few an editor trimmed.
//
// 4. A sheet cut into pieces by line ends (a CR or LF typed into a field, put in by an editor
//    or where it wrapped a long line). A line that can't be a sheet is the rest of one of the
//    three lines not blank before it (walking back over lines of blanks, at most two sheets of
//    their own, and students who marked only answers that joined nothing; never past another
//    line that can't be a sheet, nor, once past such an answers-only student, onto a line that
//    can't be a sheet), the first piece, when:
//    - the first piece is short of a whole line (FullLengths::incomplete; a TANI four-course
//      line too, where the join makes the six-course length);
//    - with k characters between them, k from 0 up to the bytes of the first piece's line end
//      and the empty lines after it (at most 8), or, across lines of blanks, their characters
//      and line ends, the two read as one sheet up to E (SheetLineShape::joinReads) no longer
//      than the longest full length and two (E and two where the file has none);
//    - a first piece that ends in a mark may have lost its trailing blanks: its rest may stand
//      further right, up to the end of the run of columns of one kind holding the column after
//      it (the name with the other columns right after it is one run; a block of answers is
//      one run), only where the join is pinned: the number stands where the number stands,
//      and a digit of the rest lands in a run of number or other columns before the last
//      answer column that the join covers and goes on past with a mark; or a rest that kept
//      its leading blank fills the run of other columns after the answers to its end with no
//      blank. A student with a number and no name (step 1) joins only so pinned, with any k;
//      a TANI four-course line joins a trimmed rest to less than the six-course length;
//    - a rest that by itself is a student who marked only answers (SheetLineShape::onlyAnswers)
//      and would put a mark in an answer column joins only where the join is pinned so, the
//      number aside (a digit is what pins it; one with no digit never joins there): such a
//      student after a sheet that stops short is a student of his own;
//    - where the first piece is itself a rest, the sheet so far is tried first; it is kept only
//      while no longer than a join may be, past which a further piece joins the line alone.
//    A line of blanks right after a short line that it makes a full length with its line end
//    is that line's rest too. The finding names the lines of the first cut sheet and counts
//    the cut sheets (a piece joined to a sheet's rest adds to that sheet while the sheet is no
//    longer than a join may be; past it, that rest and the piece are another sheet: the lines
//    named join to no more than one line).
//
// 5. Every sheet wrapped at one column W (a mail program or an editor that breaks long
//    lines). Wrapped into pieces: a chain is a line W long (W at least 20, not blank), then
//    pieces that can't be a sheet (or are blank, or are a student with a number and no name),
//    each W long but the last, which is shorter or is followed by a sheet or the file's end,
//    reaching no further than E + W; the line and its pieces read as one sheet up to E with no
//    length cap (step 2's reach kept). Where W is at or past E, only a W past it counts, and
//    each chain is the line and one shorter piece of digits and blanks, all of one length (a
//    reader's extra columns wrapped). Chains at one W, at least two and at least half the
//    lines W long that are no piece, where every line is shorter than E or the chains' lines
//    are more than half the file's: the file is wrapped at W, whatever step 4 found. Short
//    of that, where every line is shorter than E: pairs of a line that can't be a sheet and
//    the line right before it, W long and a sheet of its own, reading as one sheet up to E
//    with no length cap (step 2's reach and step 4's pin for an answers-only rest kept), at
//    least two and half the sheets W long: wrapped at W, where step 4 found no cut. The finding
//    counts every sheet wrapped: the pairs whose line before is a student who marked only
//    answers too, though they don't count toward finding the file wrapped (a count line after
//    such a student is no sign of a wrap).
//
// 6. A line that can't be a student's: one that can't be a sheet and is the rest of none, with
//    a letter and no digit where the number stands and no letter other than A-E where the name
//    stands. The finding names it and the line before it.
//
// The findings are told in this order: 3, 5 (chains), 4, 5 (pairs), 6. The cost is linear:
// each line is tried against at most six lines before it, and a sheet so far is no longer
// than a join may be.
SheetFileCheck checkSheetLines(const QList<text::DataLine>& lines, const SheetLineShape& shape);
QString foreignLinesError(const QList<text::DataLine>& lines, const SheetLineShape& shape); // its refusal

// The same check made line by line, for a file read one line at a time (a
// text::DataLineReader opened with BlankLines::Sheet). What the check needs of the whole
// file it counts as the lines come; the lines that may be pieces (with the few lines before
// each) it holds, up to `holdBytes`, and judges them once every line was seen. Where those are
// too many to hold (a file of no sheets), it holds none and needs every line again: replay
// them all, in order, before asking for the finding.
class ForeignLines
{
public:
    static constexpr qsizetype kHoldBytes = qsizetype(4) << 20;
    explicit ForeignLines(const SheetLineShape& shape, qsizetype holdBytes = kHoldBytes);
    ~ForeignLines();
    // Takes a line into the check; whether it is a sheet (a line blank up to the layout's last
    // column may be a piece of a cut sheet, but is none).
    bool add(const text::DataLine& line);
    qsizetype lines() const { return lines_; } // the sheets added
    // Whether check() needs the lines added again, through replay().
    bool needsLines() const { return dropped_; }
    // The next of the lines added, again; false (the line not taken) once every line added
    // was taken again.
    bool replay(const text::DataLine& line);
    // Whether the lines replayed were the lines added: their places, lengths and characters.
    bool replayedSame() const { return replayed_ == seq_ && replaySum_ == sum_; }
    SheetFileCheck check() const; // as checkSheetLines gives it for the lines added
    QString error() const { return check().refusal(); }

    class Judge; // of the pieces, with what the whole file holds

    // A line as the check holds it: its place, its length, its characters up to the layout's
    // last column, and what the rest of it holds.
    struct Kept
    {
        int lineNo = 0;
        qsizetype seq = 0;                    // its place among the lines added
        qint64 offset = 0, end = 0, next = 0; // next: where the next line not empty starts
        qsizetype length = 0;
        qsizetype before = -1;    // the length of the line not empty before it (-1: none)
        QString text;             // up to the layout's last column
        QChar last;               // the line's last character
        bool blank = false;       // blanks and NULs only
        bool digit = false;       // a digit anywhere
        bool digitsOnly = false;  // digits and blanks only
        bool miss = false;        // misses the layout (step 3)
        bool onlyAnswers = false; // SheetLineShape::onlyAnswers
        bool anonymous = false;   // SheetLineShape::anonymous
    };

private:
    // One of the last lines taken, whole.
    struct Recent
    {
        qsizetype seq = 0;
        text::DataLine line;
        qint64 next = 0; // where the next line not empty starts, once known
        qsizetype before = -1;
        bool blank = false, miss = false;
    };
    Kept kept(const Recent& recent) const;
    // The last lines taken, oldest first: at most three not blank (the lines a rest looks back
    // over for its first piece), six in all.
    std::array<Recent, 8> recent_;
    int recentFirst_ = 0, recentCount_ = 0, recentNotBlank_ = 0;
    Recent& recentAt(int i) { return recent_[size_t((recentFirst_ + i) % 8)]; }
    void keepRecent(Recent&& line);

    // What the whole file holds, as the lines come (step 1 to 3), and settled.
    struct Facts;
    std::unique_ptr<Facts> facts_;
    std::unique_ptr<Judge> judge() const;

    SheetLineShape shape_;
    qsizetype holdBytes_;
    qsizetype lines_ = 0, misses_ = 0, seq_ = 0;
    text::DataLine first_;        // the first line that misses the layout
    std::array<int, 5> missed_{}; // the numbers of the first lines that miss it
    // The lines that may be pieces, each with the lines before it, in file order; none once
    // they were too many (`dropped_`), and then the judge of the lines replayed.
    std::vector<Kept> held_;
    qsizetype heldSize_ = 0, lastHeld_ = -1, lastLength_ = -1;
    bool dropped_ = false;
    qsizetype replayed_ = 0, replayBefore_ = -1;
    quint64 sum_ = 0,
            replaySum_ = 0; // of the places, lengths and characters of the lines added, and replayed
    std::unique_ptr<Judge> replayJudge_;
};

} // namespace kuta::import
