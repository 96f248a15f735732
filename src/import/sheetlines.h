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

    bool fits(qsizetype length) const;
    QString text() const; // "279 karakter", "246-247 veya 346 karakter", "en az 259 karakter"
};

// A layout's lengths: its line length, and the shorter form of its `readAbove` columns.
SheetLineLengths sheetLineLengths(const db::SheetLayout& layout, bool longer = false);

// Whether the lines are a file of the sheet: empty when they are (or when there are none);
// otherwise the refusal shown to the user, naming the first line that does not fit. A file
// is refused when no line fits or when more than half of them don't: a real file has at
// most a few lines an editor trimmed, while another kind of file (a list, a CSV, a binary
// file) misses on every line. It is refused too when a line end stands inside a sheet (a
// CR or LF typed into a field, or several in a row, as CR CR LF, LF CR or LF LF): that
// cuts the sheet into lines next to each other (or with the empty lines of the line ends
// in a row between them) which don't fit, and which joined again with the line ends
// between them make a line that does (one of the sheets' length around them, for a
// layout that takes longer lines), so the file is not read as other sheets than it
// holds. Callers refuse before anything stored changes.
QString foreignLinesError(const QList<text::DataLine>& lines, const SheetLineLengths& lengths);

// The same count made line by line, for a file read one line at a time.
class ForeignLines
{
public:
    explicit ForeignLines(const SheetLineLengths& lengths) : lengths_(lengths) {}
    void add(const text::DataLine& line);
    qsizetype lines() const { return lines_; }
    QString error() const; // as foreignLinesError gives it for the lines added
private:
    // A line seen, for the joins of the lines after it.
    struct Seen
    {
        int lineNo = 0;
        qint64 offset = 0; // its first character in the file
        qsizetype length = 0;
        int ending = 0;
        bool fits = false;
        qsizetype fitBefore = -1; // the length of the last line before it that fits
    };
    // Whether the line `lineNo` at `offset` is the piece of a cut sheet that comes after
    // `before`: the next line, or the one after the empty lines that line ends in a row
    // make.
    static bool follows(const Seen& before, int lineNo, qint64 offset);
    // Whether lines next to each other are the pieces of one sheet: `joined` characters
    // with the line ends between them (characters of the sheet became line ends),
    // `bare` without (line ends were put in); `fitBefore` as in Seen for the first.
    void join(qsizetype joined, qsizetype bare, qsizetype fitBefore);
    bool isSheet(qsizetype length, qsizetype fitBefore) const;

    SheetLineLengths lengths_;
    qsizetype lines_ = 0, misses_ = 0;
    text::DataLine first_;          // the first line that does not fit
    std::vector<Seen> recent_;      // the last lines, for joins of up to three
    qsizetype lastFit_ = -1;        // the length of the last line that fits
    std::vector<qsizetype> unsure_; // joined lengths waiting for a line that fits, to compare with
    bool cut_ = false;              // a line end stands inside a sheet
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
