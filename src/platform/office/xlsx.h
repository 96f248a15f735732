// Excel workbooks written as .xlsx (libxlsxwriter): one sheet, cells addressed as
// Excel counts them (row 1, column 1 = A1), texts (trimmed at the right), numbers,
// formulas with a number format, column widths, page margins and a picture.
//
// Contract: a workbook is written whole or not at all. The library builds it in memory
// (keeping its parts in temporary files beside the target meanwhile, so that they take
// room on the target's disk); close() reads it back and checks that every part is
// whole (the sheet holds a row for every row that got cells), then hands it to the
// shared file writer, which puts it in place with one rename over the old file: a new
// workbook gets the permissions of any new file, a replaced one keeps its own, a
// read-only target is refused. A failure leaves the old workbook as it was and names
// its cause as every file write does ("Dosya yazılamadı: <path> (disk dolu)"); for a part
// cut short the system is asked the cause (a full disk, a disk error, a size limit).
// Every write returns quietly when the workbook could not be started; close() then gives
// the cause.
// Texts: a character XML has no place for (NUL and the other control characters but tab,
// line feed and carriage return, a lone half of a surrogate pair, U+FFFE, U+FFFF) is
// written as U+FFFD, in cells, formulas, number formats and the sheet's name alike; a
// cell text that looks like an escaped character (_x0041_) is escaped itself, so that a
// reader shows it as it was written.
#pragma once

#include <QString>
#include <QVariant>

#include <memory>

namespace kuta::office {

class XlsxWriter
{
public:
    // The sheet takes the program's name unless it is given another.
    explicit XlsxWriter(const QString& path, const QString& sheetName = QStringLiteral("Karvel"));
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    bool isOpen() const;

    // Page margins in points.
    void setMargins(double left, double right, double top, double bottom);
    // Width of a column in Excel's character units.
    void setColumnWidth(int column, double width);
    // A text without its blanks at the right (the padding of fixed-width fields); no
    // cell for a text of blanks.
    void writeText(int row, int column, const QString& text, bool bold = false);
    // A number, shown with the number format when one is given ("#,##0.00").
    void writeNumber(int row, int column, double value, const QString& numberFormat = {});
    // A text as text, a number as number (with the number format), Null as an empty cell.
    void writeValue(int row, int column, const QVariant& value, const QString& numberFormat = {});
    // A formula ("=SUM(E8:E37)/30") shown with the number format ("#0.00").
    void writeFormula(int row, int column, const QString& formula, const QString& numberFormat = {});
    // A picture file (any format Qt reads) of the given size in points, placed at the
    // given distance in points from the top left corner of the sheet. False when the
    // file cannot be read; the workbook goes on without it.
    bool insertPicture(const QString& file, double left, double top, double width, double height);

    // Writes the workbook. False with the message of the cause in *error.
    bool close(QString* error = nullptr);

    // The column name of a column number as Excel names them: "A" … "Z", "AA" … "AZ",
    // "BA" …; empty for a number below 1.
    static QString columnLetter(int column);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace kuta::office
