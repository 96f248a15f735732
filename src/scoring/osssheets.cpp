/*
 * Turns one data-file line into an OssSheet by cutting fixed columns, and reads a whole file of
 * such lines. Column positions are looked up once, by staging field name, in db::ossSheetLayout
 * and kept in a function-local static. The line shape that checks a file is built once from the
 * same layout, so the file check and the cutting agree on columns and line length.
 */
#include "scoring/osssheets.h"

#include "db/sheetcolumns.h"
#include "import/sheetlines.h"
#include "platform/text/lines.h"
#include "scoring/ossscoring.h"

namespace kuta::scoring {

namespace {

// Where each value of an OssSheet comes from: the columns of the one ÖSS sheet layout.
struct OssColumns
{
    db::SheetColumn name, group, studentNo, booklet, section, identity;
    std::array<db::SheetColumn, OssTests> answers; // Say1, Soz1, Say2, Soz2
    int lineLength = 0;

    OssColumns()
    {
        const db::SheetLayout layout = db::ossSheetLayout();
        auto column = [&](const char* field) {
            const db::SheetColumn* c = layout.column(QLatin1String(field));
            // Every staging field name is expected in the layout; the assertion stops a debug
            // build when one is not.
            Q_ASSERT(c);
            return *c;
        };
        name = column("E_Adi");
        group = column("E_Grno");
        studentNo = column("E_DERNO");
        booklet = column("E_Kt");
        section = column("E_Bolum");
        identity = column("E_Kimlik");
        answers = {column("E_CevSay1"), column("E_CevSoz1"), column("E_CEVSAY2"), column("E_CEVSOZ2")};
        lineLength = layout.lineLength;
    }
};

} // namespace

OssSheet ossSheetOfLine(const QString& text)
{
    // Built on the first call and reused for every later line.
    static const OssColumns columns;
    QString line = text;
    // Padding first means mid never runs past the end: a trimmed line still gives full-width
    // fields, filled with blanks.
    if (line.size() < columns.lineLength)
        line.append(QString(columns.lineLength - line.size(), u' '));
    // Layout columns are 1-based, hence start - 1.
    auto field = [&](const db::SheetColumn& c) { return line.mid(c.start - 1, c.width); };
    OssSheet sheet;
    sheet.name = field(columns.name);
    sheet.group = field(columns.group);
    sheet.studentNo = field(columns.studentNo);
    sheet.booklet = field(columns.booklet);
    // Only a field equal to one blank is defaulted, so this matches a one-character booklet
    // column.
    if (sheet.booklet == QLatin1String(" "))
        sheet.booklet = QStringLiteral("A");
    sheet.section = field(columns.section);
    sheet.identity = field(columns.identity);
    for (int t = 0; t < OssTests; ++t)
        sheet.answers[size_t(t)] = field(columns.answers[size_t(t)]);
    return sheet;
}

const import::SheetLineShape& ossLineShape()
{
    static const import::SheetLineShape shape(db::ossSheetLayout());
    return shape;
}

bool readOssSheets(const QString& path, std::vector<OssSheet>& sheets, QString* error,
                   const import::ReadCutFile& readCutFile)
{
    sheets.clear();
    const auto keep = [&](const text::DataLine& line) { sheets.push_back(ossSheetOfLine(line.text)); };
    if (import::forEachSheetFileLine(path, ossLineShape(), error, keep, readCutFile))
        return true;
    // Cleared again on failure, so a caller never keeps the sheets read before the error.
    sheets.clear();
    return false;
}

} // namespace kuta::scoring
