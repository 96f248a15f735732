// What an old-format workbook may claim before freexl opens it. freexl trusts the file:
// it allocates the cells a sheet's DIMENSIONS record claims (rows times columns, 16
// bytes each) whether the file holds them or not, and the caller walks the rows it is
// told. The check follows the compound file to its workbook streams itself and refuses
// what the file cannot hold.
//
// Contract of workbookRefusal:
//  - A file whose compound structure cannot be followed strictly (a header of a form
//    other than the format's two, a chain that leaves the file or runs in a circle, a
//    stream longer than its chain) is refused: a check that gives up would let freexl
//    read what the check never saw.
//  - Every stream named Workbook or Book is checked, each along its whole chain (not
//    only up to its stated size); it must begin with the BOF record of a BIFF5 or BIFF8
//    workbook.
//  - Every DIMENSIONS record is read in each form freexl may read it in, whatever its
//    stated length: 16-bit rows always, 32-bit rows in a BIFF8 workbook or a record of
//    14 bytes or more. It is refused when it claims more rows or columns than a sheet of
//    the format has, or more cells than the file's size bears.
#pragma once

#include <QByteArray>
#include <QString>

namespace kuta::office {

// The most rows and columns a sheet of the old format has.
inline constexpr quint32 kSheetRows = 65536;
inline constexpr quint32 kSheetColumns = 256;

// Why the workbook `file` (its bytes, named `name` in the reason) is refused; empty when
// freexl may open it.
QString workbookRefusal(const QByteArray& file, const QString& name);

} // namespace kuta::office
