// The table catalogue of rehber.mdb, the guidance database.
#include "db/layouts.h"

namespace kuta::db {

using dao::Field;
using dao::Index;

namespace {

// A staging table: one text field per sheet field, each taking the empty text.
TableLayout staging(const QString& name, std::initializer_list<std::pair<const char*, int>> fields)
{
    // Fields in the order given; staging tables get no index.
    TableLayout t{name, {}, {}};
    for (const auto& [field, size] : fields)
        t.fields.push_back(dao::text(QString::fromLatin1(field), size, true));
    return t;
}

// A norm table: the raw score Puan and one norm-score column per scale, index Puan.
TableLayout norms(const QString& name, const QStringList& columns)
{
    // Puan, an integer, comes first, then one Single per scale; e.g. Norm gets 17 fields and
    // NormKDE 24.
    TableLayout t{name, {dao::integer(QStringLiteral("Puan"))}, {Index{"Puan", {"Puan"}}}};
    for (const QString& c : columns)
        t.fields.push_back(dao::single(c));
    return t;
}

void addSingles(TableLayout& t, const QStringList& names)
{
    for (const QString& n : names)
        t.fields.push_back(dao::single(n));
}

void addTexts(TableLayout& t, const QStringList& names, int size)
{
    for (const QString& n : names)
        t.fields.push_back(dao::text(n, size));
}

// S_No to Cevaplar, the nine fields the ABKÖ and KDE result tables begin with.
TableLayout sheetResultHead(const QString& tableName)
{
    // The one index on Adi stays with the ABKÖ and KDE layouts built on this head.
    return TableLayout{tableName,
                       {dao::text("S_No", 4), dao::date("Tarih"), dao::text("Grup", 3), dao::text("No", 5),
                        dao::text("Adi", 19), dao::text("Cins", 1), dao::text("Telefon", 10),
                        dao::text("TCKimlik", 11), dao::text("Cevaplar", 230)},
                       {Index{"Adi", {"Adi"}}}};
}

// s_no to Telefon and the fourteen counts AD, AY … GD, GY of the ÇDDÖ and SKÖ tables.
TableLayout countResultHead(const QString& tableName)
{
    TableLayout t{tableName,
                  {dao::text("s_no", 4), dao::text("Adi", 19), dao::text("Grno", 3), dao::text("DERNO", 5),
                   dao::text("Telefon", 10)},
                  {}};
    // E.g. A gives AD and then AY, so the seven letters add 14 Singles after Telefon, 19 fields in
    // all.
    for (const char letter : {'A', 'B', 'C', 'D', 'E', 'F', 'G'})
        addSingles(t, {QStringLiteral("%1D").arg(letter), QStringLiteral("%1Y").arg(letter)});
    return t;
}

void addComments(TableLayout& t)
{
    // Seven memo fields, AYorum to GYorum, one per letter in the order of the counts.
    for (const char letter : {'A', 'B', 'C', 'D', 'E', 'F', 'G'})
        t.fields.push_back(dao::memo(QStringLiteral("%1Yorum").arg(letter)));
}

std::vector<TableLayout> buildGuidanceTables()
{
    // Tables in the order listed; a name lookup takes the first of that name.
    std::vector<TableLayout> v;
    v.push_back(staging("FNGECICI", {{"E_Adi", 19},
                                     {"E_Grno", 3},
                                     {"E_DERNO", 5},
                                     {"E_TelNo", 10},
                                     {"E_TC", 11},
                                     {"E_Cins", 1},
                                     {"E_CevFen", 230}}));
    // Gecici and skoGecici differ only in the width of the answer field, 73 against 50.
    v.push_back(
        staging("Gecici", {{"AdSoyad", 19}, {"Grup", 3}, {"Numara", 5}, {"Telefon", 10}, {"Cevap", 73}}));
    v.push_back(
        staging("skoGecici", {{"AdSoyad", 19}, {"Grup", 3}, {"Numara", 5}, {"Telefon", 10}, {"Cevap", 50}}));
    v.push_back(norms("Norm", {"Sozel", "Sayisal", "Sekil", "Goz", "Fen", "Sosyal", "Ikna", "Yab", "Ticaret",
                               "Ziraat", "Mekanik", "Isayrinti", "Edebiyat", "Sanat", "Muzik", "Sosyar"}));
    v.push_back(
        norms("NormKDE", {"Sozel",   "Sayisal", "Sekil", "Temel", "SosBil", "Can",    "Mekanik", "Ikna",
                          "Ticaret", "Isayri",  "Edeb",  "Guze",  "Muzi",   "Sosyar", "YetKul",  "Yarat",
                          "Yaris",   "IsBir",   "Degis", "Duzen", "Lider",  "Kazanc", "UnSah"}));
    // Kategori and Yorum are indexed on their key fields, as the norm tables are on Puan; the
    // staging tables have no index.
    v.push_back(TableLayout{"Kategori",
                            {dao::text("SoruNo", 2), dao::text("Kategori", 1), dao::text("Cevap", 1)},
                            {Index{"SoruNo", {"SoruNo"}}}});
    v.push_back(TableLayout{
        "Yorum", {dao::text("Sec_Kod", 2), dao::memo("Yorumu")}, {Index{"Sec_Kod", {"Sec_Kod"}}}});
    return v;
}

} // namespace

const std::vector<TableLayout>& guidanceTables()
{
    // Built once, on the first call, and kept for the program's life.
    static const std::vector<TableLayout> tables = buildGuidanceTables();
    return tables;
}

TableLayout abkoResultLayout(const QString& tableName)
{
    // 9 head fields, 16 Singles and two texts of 30: 27 fields, indexed on Adi.
    TableLayout t = sheetResultHead(tableName);
    addSingles(t, {"YSoz", "Ysay", "YSek", "YGoz", "IFen", "ISos", "IIkn", "IYab", "ITic", "IZir", "IMek",
                   "IISa", "IEde", "ISan", "IMuz", "ISoy"});
    addTexts(t, {"Yetenek", "Ilgi"}, 30);
    return t;
}

TableLayout kdeResultLayout(const QString& tableName)
{
    // 9 head fields, 23 Singles and three texts of 30: 35 fields, indexed on Adi.
    TableLayout t = sheetResultHead(tableName);
    addSingles(t, {"YSoz", "Ysay", "YSek", "ITem", "ISos", "ICan", "IMek", "IIkn",
                   "ITic", "IIsa", "IEde", "IGuz", "IMuz", "ISya", "DYet", "DYar",
                   "DYrs", "DIsb", "DDeg", "DDuz", "DLid", "DKaz", "DUns"});
    addTexts(t, {"Yetenek", "Ilgi", "Degerler"}, 30);
    return t;
}

TableLayout rehResultLayout(const QString& tableName)
{
    // 19 head fields, seven PUAN scores, seven comments and der, gder and tt make 36 fields. The
    // index on Adi is set here, since countResultHead gives none.
    TableLayout t = countResultHead(tableName);
    addSingles(t, {"APUAN", "BPUAN", "CPUAN", "DPUAN", "EPUAN", "FPUAN", "GPUAN"});
    addComments(t);
    addSingles(t, {"der", "gder", "tt"});
    t.indexes = {Index{"Adi", {"Adi"}}};
    return t;
}

TableLayout skoResultLayout(const QString& tableName)
{
    // 19 head fields, seven comments and tt make 27 fields, indexed on Grno and then Adi.
    TableLayout t = countResultHead(tableName);
    addComments(t);
    addSingles(t, {"tt"});
    t.indexes = {Index{"Adi", {"Grno", "Adi"}}};
    return t;
}

} // namespace kuta::db
