#include "platform/office/xls.h"

#include <QFile>

#include <freexl.h>

namespace kuta::office {

std::optional<std::vector<XlsRow>> readFirstSheet(const QString& path, QString* error)
{
    const void* handle = nullptr;
    const auto fail = [&](const QString& why) -> std::optional<std::vector<XlsRow>> {
        if (handle)
            freexl_close(handle);
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QByteArray name = QFile::encodeName(path);
    if (freexl_open(name.constData(), &handle) != FREEXL_OK)
        return fail(QStringLiteral("%1 is not an old-format Excel workbook").arg(path));
    unsigned int sheets = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        return fail(QStringLiteral("%1 holds no sheet").arg(path));
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rowCount, &columnCount) != FREEXL_OK)
        return fail(QStringLiteral("the first sheet of %1 cannot be read").arg(path));
    std::vector<XlsRow> rows(rowCount, XlsRow(columnCount));
    for (unsigned int r = 0; r < rowCount; ++r)
        for (unsigned short c = 0; c < columnCount; ++c) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK)
                return fail(QStringLiteral("a cell of %1 cannot be read").arg(path));
            XlsCell& cell = rows[r][c];
            switch (value.type) {
            case FREEXL_CELL_INT:
                cell.kind = XlsCell::Kind::Number;
                cell.number = value.value.int_value;
                break;
            case FREEXL_CELL_DOUBLE:
                cell.kind = XlsCell::Kind::Number;
                cell.number = value.value.double_value;
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                cell.kind = XlsCell::Kind::Text;
                cell.text = QString::fromUtf8(value.value.text_value);
                break;
            default: break;
            }
        }
    freexl_close(handle);
    return rows;
}

} // namespace kuta::office
