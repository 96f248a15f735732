// Sheet files read through the check for cut sheets (import::ForeignLines): each line handed
// to the caller as it is read, and what the check found after the last, before the caller
// keeps anything.
#pragma once

#include "import/sheetlines.h"
#include "platform/text/lines.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kuta::import {

// What a sheet file read through the check gives: the reason it could not be read, or the
// sheets it holds and what the check found.
struct CheckedSheetFile
{
    QString readError;
    qsizetype sheets = 0;
    SheetFileCheck check;
};
// Reads a sheet file (code page 1254) through the check: `each` gets every sheet line in file
// order as it is read, and the check's finding comes after the last line, so a caller keeps
// nothing of a file it refuses. Where the check needs the lines again (it holds what it may,
// up to `holdBytes`) it reads them again, up to where the first reading ended; a file whose
// lines changed meanwhile is not judged ("dosya okunurken değişti").
CheckedSheetFile readCheckedSheetFile(const QString& path, const SheetLineShape& shape,
                                      const std::function<void(const text::DataLine&)>& each,
                                      qsizetype holdBytes = ForeignLines::kHoldBytes);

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
