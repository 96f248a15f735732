/*
 * Reads an LYS sheet file line by line into LysSheetLine records and cuts a field from a record's
 * stored line only when asked, by layout column. readLysSheetLines opens the file in code page
 * 1254 through text::DataLineReader and keeps each line with its line number. When opening or
 * reading fails, it returns no value and reports the reader's reason.
 */
#include "import/lyssheets.h"

#include "import/transfer.h"
#include "platform/text/codepage.h"
#include "platform/text/lines.h"
#include "platform/text/vb.h"

namespace kuta::import {

namespace {

const QString kBooklet = QStringLiteral("E_Kt");

} // namespace

QString LysSheetLine::field(const db::SheetLayout& layout, size_t column) const
{
    if (column >= layout.columns.size())
        return {};
    const db::SheetColumn& c = layout.columns[column];
    return cutColumns(line, c.start, c.end());
}

// The first layout column whose name matches, ignoring case, is used.
QString LysSheetLine::field(const db::SheetLayout& layout, const QString& name) const
{
    for (size_t i = 0; i < layout.columns.size(); ++i)
        if (layout.columns[i].field.compare(name, Qt::CaseInsensitive) == 0)
            return field(layout, i);
    return {};
}

QString LysSheetLine::joinedName(const db::SheetLayout& layout) const
{
    // Layout columns 0 and 1 are taken as the two name parts.
    return text::Trim(field(layout, size_t(0))) + QLatin1Char(' ') + text::Trim(field(layout, size_t(1)));
}

std::optional<std::vector<LysSheetLine>> readLysSheetLines(const QString& path, const db::SheetLayout& layout,
                                                           QString* error)
{
    // Line after line from the file: a run's sheets are held once, as their lines.
    text::DataLineReader reader;
    QString why;
    if (!reader.open(path, text::CodePage::Cp1254, &why)) {
        if (error)
            *error = why;
        return std::nullopt;
    }
    // The booklet column is matched case-sensitively, unlike field(name), and the last E_Kt column
    // wins.
    const db::SheetColumn* booklet = nullptr;
    for (const db::SheetColumn& c : layout.columns)
        if (c.field == kBooklet)
            booklet = &c;
    std::vector<LysSheetLine> sheets;
    for (text::DataLine l; reader.next(l);) {
        LysSheetLine sheet{l.lineNo, std::move(l.text)};
        // Only a booklet cut to exactly one blank is changed, in place at the 1-based start.
        if (booklet && cutColumns(sheet.line, booklet->start, booklet->end()) == QLatin1String(" "))
            sheet.line[booklet->start - 1] = u'A';
        sheets.push_back(std::move(sheet));
    }
    // A read error after some lines drops every sheet already kept.
    if (!reader.error().isEmpty()) {
        if (error)
            *error = reader.error();
        return std::nullopt;
    }
    return sheets;
}

} // namespace kuta::import
