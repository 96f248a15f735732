// Old-format Excel workbooks (.xls, BIFF) read over freexl: the first sheet as rows of
// cells. A cell is empty, a number or a text (dates come as their text). Only the old
// format is read: an .xlsx or any other content is refused with a reason.
#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace kuta::office {

struct XlsCell
{
    enum class Kind { Empty, Number, Text };
    Kind kind = Kind::Empty;
    double number = 0;
    QString text;
};

using XlsRow = std::vector<XlsCell>;

// The first sheet's rows, each as wide as the sheet; no value (and *error set) when the
// file cannot be read as an old-format workbook.
std::optional<std::vector<XlsRow>> readFirstSheet(const QString& path, QString* error = nullptr);

} // namespace kuta::office
