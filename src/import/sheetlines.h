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

#include <functional>
#include <optional>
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
// name and the answers (found by their staging fields), and the lengths of its lines.
class SheetLineShape
{
public:
    explicit SheetLineShape(const db::SheetLayout& layout, bool longer = false);
    // A shape that knows only the lengths of the lines: its columns decide nothing.
    explicit SheetLineShape(const SheetLineLengths& lengths);

    // A number where the layout puts the student number (digits, with blanks or a reader's
    // mark where a digit was left empty or marked twice) and no digit where it puts the name.
    // A letter among the digits ("12A") does not keep a line from starting a sheet.
    bool startsSheet(QStringView line) const;
    // A line of a sheet's length by the layout (for layouts that take longer lines: one that
    // reaches the layout's last answer column).
    bool isSheetLine(QStringView line) const;
    // Whether `piece`, standing from column `from` (1-based) of a line, reads as part of
    // one sheet there: where the number stands digits, letters, blanks or a reader's mark,
    // where the answers stand answer marks or blanks. Columns of other fields take anything.
    bool readsAt(QStringView piece, int from) const;
    // Whether `piece`, standing from column `from`, holds a mark in the answer columns.
    bool marksAnswersAt(QStringView piece, int from) const;

    const SheetLineLengths& lengths() const { return lengths_; }
    bool hasColumns() const { return !number_.empty(); }

private:
    struct Span
    {
        int first = 0, last = 0; // columns, 1-based
    };
    enum class Kind : char { Other, Name, Number, Answers };
    // The kind of every column (index: column - 1); columns past it are Other.
    std::vector<Kind> kinds_;
    std::vector<Span> number_, name_;
    SheetLineLengths lengths_;
    int answersEnd_ = 0; // the last answer column; 0 when the layout has none
};

// Whether the lines of a file (as text::dataLines gives them with BlankLines::Sheet) are
// sheets of the layout: empty when they are (or when there are none); otherwise the
// refusal shown to the user. Callers refuse before anything stored changes.
//
// A file is refused when no line fits or when more than half of them don't: a real file
// has at most a few lines an editor trimmed, while another kind of file (a list, a CSV, a
// binary file) misses on every line; the refusal names the first line that does not fit.
//
// It is refused too when line ends cut a sheet into pieces (a CR or LF typed into a field,
// put in by an editor or where it wrapped a long line), whatever the pieces hold and
// however many there are, with any number of empty lines or lines of blanks between them.
// What a sheet line is comes from the layout, never from what the file holds most:
// - a sheet line is one of the layout's lengths (TANI's four and six courses both); where
//   the layout takes longer lines, it is the length of a line of the file that fits, or the
//   end of the layout's columns;
// - a piece is a line that is no sheet line by the layout (a line of blanks too); where the
//   layout takes longer lines, any line shorter than the file's longest sheet line;
// - pieces next to each other make a cut sheet when joined they make a sheet line, counted
//   with the line ends, empty lines and lines of blanks between them (characters of the
//   sheet became line ends), without them (they were put in), or with some of them; or,
//   two or more pieces that each miss the layout and end in a character that is not a
//   blank, when joined they are no longer than the longest sheet line (an editor trimmed
//   the pieces' trailing blanks).
// A cut sheet holds at least one line that is not blank; a line of blanks need not be one
// of its pieces, but where only one of them is not blank, one is. A line of one of the
// layout's fixed lengths is no piece, so a four-course TANI sheet is one whatever follows
// it, and an empty line is no piece: a sheet a character short followed by an empty line
// is read as it is. The refusal names the lines of the first cut sheet; a file that misses
// the layout on more than half of its lines only because of cut sheets (a file of one
// sheet cut in two, a file whose every line an editor wrapped) is refused as holding them.
QString foreignLinesError(const QList<text::DataLine>& lines, const SheetLineLengths& lengths);

// The same check made line by line, for a file read one line at a time (a
// text::DataLineReader opened with BlankLines::Sheet). It holds the lengths of the lines
// seen, lines alike in a row held once, so a file of sound sheets costs a few bytes.
class ForeignLines
{
public:
    explicit ForeignLines(const SheetLineLengths& lengths) : lengths_(lengths) {}
    // Takes a line into the check; whether it is a sheet (a line of blanks may be a piece
    // of a cut sheet, but is none).
    bool add(const text::DataLine& line);
    qsizetype lines() const { return lines_; } // the sheets added: lines not blank
    QString error() const;                     // as foreignLinesError gives it for the lines added
private:
    // Lines next to each other alike in length and kind, their line numbers `step` apart: a
    // file of sound sheets is a few of them.
    struct Run
    {
        int length = 0;
        int lineNo = 0; // of the first
        int step = 0;
        // The bytes before a line of the run after the line before it (line ends and empty
        // lines; at most SHRT_MAX, longer than any sheet line), the most of its lines; -1
        // before the first line.
        qint16 between = -1;
        bool blank = false;
        bool trimmed = false; // not blank, its last character not a blank
        qsizetype count = 1;
    };
    // The first sheet cut into pieces: its lines, the length its pieces make (`exact`: a
    // sheet line's, else the trimmed pieces' own) and how many of them miss the layout.
    struct Cut
    {
        int firstLine = 0, lastLine = 0, pieces = 0;
        qsizetype length = 0, misses = 0;
        bool exact = false;
    };
    // With `covered`, the cut sheets of the whole file are looked for, and it counts the
    // lines that miss the layout of those whose pieces make a sheet line's length.
    Cut firstCut(qsizetype* covered = nullptr) const;

    SheetLineLengths lengths_;
    qsizetype lines_ = 0, misses_ = 0;
    text::DataLine first_;  // the first line that does not fit
    std::vector<Run> runs_; // every line added
    qint64 lastEnd_ = -1;   // where the last line's characters end in the file
};
// The message of a data file that holds no sheet.
inline const QString NoSheetsText = QStringLiteral("Dosyada bilgi bulunmamaktadır");

// The sheet lines of a data file an evaluation reads (code page 1254, split by
// text::dataLines). None, with *error set, when the file can't be read ("Dosya Hatası"
// when the system gives no reason), holds no sheet (NoSheetsText) or is refused by
// foreignLinesError for `lengths`.
std::optional<QList<text::DataLine>> readSheetFileLines(const QString& path, const SheetLineLengths& lengths,
                                                        QString* error);

// The same reading with the file held a block at a time: `each` gets every sheet line in
// file order as it is read, and the refusal (or the reason the file could not be read)
// comes after the last line, so a caller keeps nothing of a refused file. False with
// *error as readSheetFileLines gives it.
bool forEachSheetFileLine(const QString& path, const SheetLineLengths& lengths, QString* error,
                          const std::function<void(const text::DataLine&)>& each);

} // namespace kuta::import
