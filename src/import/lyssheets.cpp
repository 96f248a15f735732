#include "import/lyssheets.h"

#include "import/transfer.h"
#include "platform/dao/dao.h"
#include "platform/text/codepage.h"
#include "platform/text/files.h"
#include "platform/text/lines.h"
#include "platform/text/vb.h"

namespace kuta::import {

namespace {

const QString kFirstName = QStringLiteral("Ad");
const QString kSurname = QStringLiteral("Soyad");
const QString kBooklet = QStringLiteral("E_Kt");

bool onlyNul(const QString& line)
{
    for (QChar c : line)
        if (c != QChar(0))
            return false;
    return true;
}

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

QString LysSheetLine::paddedName() const
{
    return fields.value(0).leftJustified(10, QLatin1Char(' ')) +
           fields.value(1).leftJustified(11, QLatin1Char(' ')) + QLatin1Char(' ');
}

std::optional<std::vector<LysSheetLine>> readLysSheetLines(const QString& path, const db::SheetLayout& layout,
                                                           QString* error)
{
    const std::optional<QByteArray> bytes = text::readFile(path, error);
    if (!bytes)
        return std::nullopt;
    const QStringList lines = dataFileLines(text::decode(*bytes), true);
    std::vector<LysSheetLine> sheets;
    sheets.reserve(size_t(lines.size()));
    int lineNo = 0;
    for (const QString& line : lines) {
        ++lineNo;
        if (line.isEmpty() || onlyNul(line))
            continue;
        LysSheetLine sheet;
        sheet.lineNo = lineNo;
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

QString formatLysSheetLine(const db::SheetLayout& layout, const std::function<QString(const QString&)>& value)
{
    QString line;
    line.reserve(layout.lineLength);
    const QString name = value(QStringLiteral("E_Adi")).leftJustified(22, QLatin1Char(' ')).left(21);
    for (const db::SheetColumn& c : layout.columns) {
        if (c.field == kFirstName)
            line += name.left(10);
        else if (c.field == kSurname)
            line += name.mid(10, 11);
        else
            line += value(c.field).leftJustified(c.width, QLatin1Char(' '), true);
    }
    return line;
}

bool writeLysSheetFile(const QString& path, const db::SheetLayout& layout, dao::Recordset& staging,
                       QString* error)
{
    QStringList lines;
    for (staging.moveFirst(); !staging.eof(); staging.moveNext())
        lines << formatLysSheetLine(layout, [&](const QString& field) { return staging.text(field); });
    return text::writeLines(path, lines, text::CodePage::Cp1254, error);
}

std::optional<int> loadLysSheetFile(dao::Database& mainDb, const QString& path, const db::SheetLayout& layout,
                                    QString* error)
{
    const auto sheets = readLysSheetLines(path, layout, error);
    if (!sheets)
        return std::nullopt;
    auto fail = [&] {
        if (error)
            *error = mainDb.lastError();
        mainDb.rollback();
        return std::nullopt;
    };
    auto rs = mainDb.openTable(layout.table);
    if (!rs || !mainDb.beginTrans()) {
        if (error)
            *error = mainDb.lastError();
        return std::nullopt;
    }
    if (!mainDb.execute(QStringLiteral("DELETE FROM ") + dao::Database::quoteName(layout.table)))
        return fail();
    for (const LysSheetLine& sheet : *sheets) {
        if (!rs->addNew() || !rs->setValue(QStringLiteral("E_Adi"), sheet.paddedName()))
            return fail();
        for (size_t i = 2; i < layout.columns.size(); ++i) {
            const QString& v = sheet.fields[qsizetype(i)];
            if (!v.isEmpty() && !rs->setValue(layout.columns[i].field, v))
                return fail();
        }
        if (!rs->update())
            return fail();
    }
    rs.reset();
    if (!mainDb.commitTrans())
        return fail();
    return int(sheets->size());
}

} // namespace kuta::import
