// Sheet-line columns of the ÖSS, LYS, TANI and guidance staging tables.
#include "db/sheetcolumns.h"

namespace kuta::db {

// A linear search that ignores case, so "e_grno" finds E_Grno, and the first match wins. The
// pointer points into columns, so it is only good while the layout and its vector stay unchanged.
const SheetColumn* SheetLayout::column(const QString& field) const
{
    for (const SheetColumn& c : columns)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

namespace {
// Appends a column right after the last one.
void next(SheetLayout& layout, const QString& field, int width, int readAbove = 0)
{
    // Each column starts right after the end of the one before it. E_Adi (start 1, width 18) ends
    // at 18, so E_Grno starts at 19 and, being 3 wide, ends at 21.
    const int start = layout.columns.empty() ? 1 : layout.columns.back().end() + 1;
    layout.columns.push_back(SheetColumn{field, start, width, readAbove});
}
} // namespace

// The ten columns sit end to end. The four 60-wide answer fields take columns 40-99, 100-159,
// 160-219 and 220-279, which makes lineLength 279 and recordLength 281.
SheetLayout ossSheetLayout()
{
    SheetLayout s;
    s.table = QStringLiteral("OSGECICI");
    next(s, "E_Adi", 18);
    next(s, "E_Grno", 3);
    next(s, "E_DERNO", 5);
    next(s, "E_Kt", 1);
    next(s, "E_Bolum", 1);
    next(s, "E_Kimlik", 11);
    next(s, "E_CevSoz1", 60);
    next(s, "E_CevSay1", 60);
    next(s, "E_CEVSOZ2", 60);
    next(s, "E_CEVSAY2", 60);
    s.lineLength = s.columns.back().end();
    s.recordLength = s.lineLength + 2;
    return s;
}

SheetLayout lysSheetLayout(int lysNo)
{
    SheetLayout s;
    // The shared part ends with E_Kimlik at 33-43, so each test's fields start at column 44.
    s.table = QStringLiteral("L%1Gecici").arg(lysNo);
    next(s, "Ad", 10);
    next(s, "Soyad", 11);
    next(s, "E_GrNo", 4);
    next(s, "E_Derno", 5);
    next(s, "E_Kt", 1);
    next(s, "E_Bolum", 1);
    next(s, "E_Kimlik", 11);
    switch (lysNo) {
    // E_Mat at 44-93 and E_Geo at 94-123 put E_CepTel at 124-133, giving a line of 133.
    case 1:
        next(s, "E_Mat", 50);
        next(s, "E_Geo", 30);
        break;
    case 2:
        next(s, "E_Fiz", 30);
        next(s, "E_Kim", 30);
        next(s, "E_Biy", 30);
        break;
    case 3:
        next(s, "E_TDE", 56);
        next(s, "E_Cog", 24);
        break;
    // Test 4 and every number outside 1..3 take this branch: three 44-wide fields fill 44-175 and
    // E_CepTel takes 176-185, giving a line of 185.
    default:
        next(s, "E_Tar", 44);
        next(s, "E_Cog2", 44);
        next(s, "E_Fel", 44);
        break;
    }
    next(s, "E_CepTel", 10);
    s.lineLength = s.columns.back().end();
    s.recordLength = s.lineLength + 2;
    return s;
}

// With the default width of 10, E_Derno takes 21-30, E_TC 31-41 and the four answer fields 43-242,
// and E_Gr2 lands on 246. E_Cev5 and E_Cev6 then take 247-346, giving a line of 346.
SheetLayout taniSheetLayout(int numberWidth)
{
    SheetLayout s;
    s.table = QStringLiteral("TGecici");
    next(s, "E_Adi", 20);
    next(s, "E_Derno", numberWidth);
    next(s, "E_TC", 11);
    next(s, "E_Kt", 1);
    next(s, "E_CevTur", 50);
    next(s, "E_CevMat", 50);
    next(s, "E_CevFen", 50);
    next(s, "E_CevSos", 50);
    next(s, "E_GrNo", 3);
    next(s, "E_Gr2", 1);
    // Lines of at most 237 + width characters carry no courses 5 and 6.
    const int courses56From = s.columns.back().end() + 1;
    next(s, "E_Cev5", 50, courses56From);
    next(s, "E_Cev6", 50, courses56From);
    s.lineLength = s.columns.back().end();
    s.recordLength = s.lineLength + 2;
    return s;
}

namespace {
// A layout of the fields one after another from column 1.
SheetLayout inOrder(const QString& table, std::initializer_list<std::pair<const char*, int>> fields)
{
    SheetLayout s;
    s.table = table;
    for (const auto& [field, width] : fields)
        next(s, QString::fromLatin1(field), width);
    s.lineLength = s.columns.back().end();
    s.recordLength = s.lineLength + 2;
    return s;
}
} // namespace

SheetLayout abkoSheetLayout()
{
    // The widths add up to 279, so the answers take columns 50-279.
    return inOrder(QStringLiteral("FNGECICI"), {{"E_Adi", 19},
                                                {"E_Grno", 3},
                                                {"E_DERNO", 5},
                                                {"E_TelNo", 10},
                                                {"E_TC", 11},
                                                {"E_Cins", 1},
                                                {"E_CevFen", 230}});
}

SheetLayout cddoSheetLayout()
{
    return inOrder(QStringLiteral("Gecici"),
                   {{"AdSoyad", 19}, {"Grup", 3}, {"Numara", 5}, {"Telefon", 10}, {"Cevap", 73}});
}

SheetLayout skoSheetLayout()
{
    return inOrder(QStringLiteral("skoGecici"),
                   {{"AdSoyad", 19}, {"Grup", 3}, {"Numara", 5}, {"Telefon", 10}, {"Cevap", 50}});
}

} // namespace kuta::db
