#include "import/lyssheets.h"

#include "import/transfer.h"
#include "platform/text/codepage.h"
#include "platform/text/files.h"
#include "platform/text/lines.h"
#include "platform/text/vb.h"

namespace kuta::import {

namespace {

const QString kBooklet = QStringLiteral("E_Kt");

} // namespace

QString LysSheetLine::field(const db::SheetLayout& layout, const QString& name) const
{
    for (size_t i = 0; i < layout.columns.size() && i < size_t(fields.size()); ++i)
        if (layout.columns[i].field.compare(name, Qt::CaseInsensitive) == 0)
            return fields[qsizetype(i)];
    return {};
}

QString LysSheetLine::joinedName() const
{
    return text::Trim(fields.value(0)) + QLatin1Char(' ') + text::Trim(fields.value(1));
}

std::optional<std::vector<LysSheetLine>> readLysSheetLines(const QString& path, const db::SheetLayout& layout,
                                                           QString* error)
{
    const std::optional<QByteArray> bytes = text::readFile(path, error);
    if (!bytes)
        return std::nullopt;
    const QList<text::DataLine> lines = text::dataLines(text::decode(*bytes));
    std::vector<LysSheetLine> sheets;
    sheets.reserve(size_t(lines.size()));
    for (const text::DataLine& l : lines) {
        const QString& line = l.text;
        LysSheetLine sheet;
        sheet.lineNo = l.lineNo;
        sheet.length = int(line.size());
        for (const db::SheetColumn& c : layout.columns) {
            QString value = cutColumns(line, c.start, c.end());
            if (c.field == kBooklet && value == QLatin1String(" "))
                value = QStringLiteral("A");
            sheet.fields << value;
        }
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

} // namespace kuta::import
