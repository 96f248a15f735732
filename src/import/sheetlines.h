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
        // The number's characters where the number stands, more digits than letters.
        bool numbered = false;
        bool starts = false; // startsSheet: numbered, no digit in the name, no name of answer letters
        bool named = false;  // hasName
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
    // A letter other than A-E where the name stands, and no digit there.
    bool hasName(QStringView line) const;
    // A line of a sheet's length by the layout (for layouts that take longer lines: one that
    // reaches the layout's last answer column).
    bool isSheetLine(QStringView line) const;

    // What a line is by itself in a file whose full length is `full` (ignored where the
    // layout fixes its lengths; 0: the file has none, its lines were trimmed).
    enum class Line : char {
        Blank,     // no sheet, and no piece of one but as blanks
        Own,       // a sheet of its own
        OwnIfFull, // a sheet of its own only where it has the file's full length
        Not,       // no sheet: it can only be the rest of one
    };
    Line kind(const Facts& facts, qsizetype length) const;
    Line kind(QStringView line) const { return kind(facts(line), line.size()); }
    // Whether a line is a sheet of its own in a file of full length `full` (as kind).
    bool ownSheet(QStringView line, int full) const;

    // Whether line `first`, `fillers` characters of any kind and line `rest`, joined, read as
    // one sheet up to the layout's last column: the number's characters where the number
    // stands, with fewer letters than digits; no digit where the name stands; answer marks
    // where the answers stand. The fillers stand for the characters line ends took the place
    // of, and are read as anything.
    bool joinReads(QStringView first, int fillers, QStringView rest) const;

    const SheetLineLengths& lengths() const { return lengths_; }
    // Whether the layout fixes its lines' lengths (ÖSS, TANI); otherwise a file has its own.
    bool fixedLengths() const { return !lengths_.longer; }
    // Whether a length is one of the layout's fixed ones (always false where it has none).
    bool fixedLength(qsizetype length) const { return !lengths_.longer && lengths_.fits(length); }
    // Whether a length is of a shorter form only (a four-course TANI sheet): such a line may
    // still be the first piece of a sheet of the layout's whole length.
    bool shorterForm(qsizetype length) const;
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
    };
    void place(QStringView piece, qsizetype from, Tally& tally) const;

    // The kind of every column (index: column - 1); columns past it are Other.
    std::vector<Kind> kinds_;
    std::vector<Span> number_, name_;
    SheetLineLengths lengths_;
    int answersEnd_ = 0;

    friend class ForeignLines;
};

// The full length of a file of a layout that takes longer lines (YGS, Fen, DBS): the length at
// least half of its lines that start a sheet share, where it reaches the last answer column
// (a file a reader padded); 0 where they share none (a file whose lines an editor trimmed).
class FileLength
{
public:
    explicit FileLength(const SheetLineShape& shape) : answersEnd_(shape.answersEnd()) {}
    void add(qsizetype length); // of a line that starts a sheet
    int value() const;

private:
    int answersEnd_ = 0;
    qsizetype starting_ = 0;
    std::unordered_map<qsizetype, qsizetype> counts_;
};

// Whether the lines of a file (as text::dataLines gives them with BlankLines::Sheet) are
// sheets of the layout: empty when they are (or when there are none); otherwise the
// refusal shown to the user. Callers refuse before anything stored changes.
//
// A file is refused when no line is a sheet or when more than half of them aren't: a real
// file has at most a few lines an editor trimmed, while another kind of file (a list, a CSV,
// a binary file) misses on every line. A line is a sheet when it has one of the layout's
// lengths or holds a number where the number stands (SheetLineShape::Facts::numbered); the
// refusal names the first line that does neither.
//
// It is refused too when line ends cut a sheet into pieces (a CR or LF typed into a field,
// put in by an editor or where it wrapped a long line). One test decides every join:
// - a line blank in every column the layout reads is no sheet (a reader leaves them, and
//   the tail of a wrapped line longer than the layout may be one);
// - a line is a sheet of its own when it has a full length (the layout's; where the layout
//   takes longer lines, the file's own, FileLength) and holds what such a line holds
//   (SheetLineShape::Facts::fullSheet), or starts a sheet, or has a name; any other line can't
//   be a sheet, and only such a line is ever the rest of one;
// - its first piece is one of the three lines not blank before it, with nothing but empty
//   lines, lines of blanks and at most two sheets of their own between them, and no shorter
//   than a full length: of no full length where the layout fixes them (or of a shorter form,
//   joined to make the whole length), shorter than the file's full length, any where the
//   file has none;
// - the two join where, with up to eight characters between them (no more than the line
//   end and the empty lines after the first took, or the lines of blanks and line ends
//   between them), they read as one sheet (SheetLineShape::joinReads) no longer than the
//   full length and two characters (the last column and two where the file has none);
// - a line of blanks right after a line it makes a full length with its line end is that
//   line's rest.
// The refusal names the lines of the first cut sheet and how many the file holds.
QString foreignLinesError(const QList<text::DataLine>& lines, const SheetLineShape& shape);

// The same check made line by line, for a file read one line at a time (a
// text::DataLineReader opened with BlankLines::Sheet). It holds the last few lines, and of
// the joins whose verdict waits for the file's full length (layouts that take longer lines)
// a few numbers each: a file of sound sheets costs a few bytes.
class ForeignLines
{
public:
    explicit ForeignLines(const SheetLineShape& shape) : shape_(shape), length_(shape) {}
    // Takes a line into the check; whether it is a sheet (a line of blanks may be a piece
    // of a cut sheet, but is none).
    bool add(const text::DataLine& line);
    qsizetype lines() const { return lines_; } // the sheets added
    QString error() const;                     // as foreignLinesError gives it for the lines added

private:
    // The full lengths of the file under which a join makes one sheet: none (`trimmed`), or a
    // full length F with from <= F <= to, F == only (where set) and F != except (where set).
    // A join of a layout with fixed lengths holds `always`.
    struct When
    {
        bool always = false, trimmed = false;
        int from = INT_MAX, to = INT_MAX, only = 0, except = 0;
        bool holds(int full) const;
        bool never() const { return !always && !trimmed && from == INT_MAX; }
    };
    // A first piece (line `first`) and its rest (line `rest`): `pieces` the lines from one to
    // the other, `across` where sheets of their own stand between them.
    struct Join
    {
        int first = 0, rest = 0, pieces = 0;
        bool across = false;
        When when;
    };
    // One of the last lines not empty.
    struct Recent
    {
        int lineNo = 0;
        QString text;
        SheetLineShape::Line kind = SheetLineShape::Line::Not;
        qint64 offset = 0, end = 0;
        qint64 next = 0; // where the next line not empty starts (after its line end and empty lines)
    };
    // The steps of the test, each on the line just added.
    void blanksAfter(const Recent& blanks);
    void firstPieceOf(const Recent& rest);

    SheetLineShape shape_;
    FileLength length_;
    std::deque<Recent> recent_; // at most three lines not blank, six in all
    std::vector<Join> joins_;   // in the order of their rests; a rest's in the order looked at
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
