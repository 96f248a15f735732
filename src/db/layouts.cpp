// The table catalogue of kbr.mdb and dbs.mdb (rehber.mdb: guidancelayouts.cpp).
#include "db/layouts.h"

#include <QRegularExpression>

#include <span>

namespace kuta::db {

using dao::Field;
using dao::Index;

namespace {

// Text fields without the extra flag; txtZ passes true as the third argument of dao::text, as the
// staging tables and report copies need.
Field txt(const QString& name, int size)
{
    return dao::text(name, size);
}
Field txtZ(const QString& name, int size)
{
    return dao::text(name, size, true);
}
// Short names for the dao field makers, so each layout reads as a list of fields.
Field sng(const QString& name)
{
    return dao::single(name);
}
Field dbl(const QString& name)
{
    return dao::doubleField(name);
}
Field intg(const QString& name)
{
    return dao::integer(name);
}
Field dat(const QString& name)
{
    return dao::date(name);
}

// An index over the field of the same name.
Index idx(const QString& name)
{
    // E.g. idx("DERNO") makes an index named DERNO over DERNO. The two-argument form lets the name
    // and the fields differ, as in idx("S_NO", {"S_No"}).
    return Index{name, {name}};
}
Index idx(const QString& name, const QStringList& fields)
{
    return Index{name, fields};
}

void add(std::vector<Field>& fields, std::initializer_list<Field> more)
{
    // Appends in the order given, after the fields already there.
    fields.insert(fields.end(), more);
}

// Fields named stem + suffix for each stem and suffix, stems outermost.
void addGrid(std::vector<Field>& fields, const QStringList& stems, const QStringList& suffixes,
             const std::function<Field(const QString&)>& make)
{
    // E.g. stems {"SAY1", "SOZ1"} with kRightWrongNet give SAY1D, SAY1Y, SAY1N, SOZ1D, SOZ1Y,
    // SOZ1N.
    for (const QString& stem : stems)
        for (const QString& suffix : suffixes)
            fields.push_back(make(stem + suffix));
}

void addSingles(std::vector<Field>& fields, const QStringList& names)
{
    for (const QString& name : names)
        fields.push_back(sng(name));
}

void addDoubles(std::vector<Field>& fields, const QStringList& names)
{
    for (const QString& name : names)
        fields.push_back(dbl(name));
}

// The booklet letters A to E, suffixes of most key tables.
const QStringList kBooklets5{"A", "B", "C", "D", "E"};
// Suffixes of the result tables' count fields, each stem getting one field per suffix.
const QStringList kRightWrongNet{"D", "Y", "N"};

// ---- kbr.mdb tables that come with a new installation ----

TableLayout ossConstants()
{
    // 84 fields: 8 head fields, 11 first-level counts, 14 second-level counts, 24 means and
    // deviations, then 12 and 15 more doubles.
    TableLayout t{"sabit", {}, {}};
    auto& f = t.fields;
    add(f, {txt("S_No", 4), dat("tarih"), txt("der_adi", 50), txt("Aciklama", 25), dbl("dy"), dbl("OObp"),
            intg("OobpSec"), intg("formulmu")});
    addDoubles(f, {"Say1ss", "MatSS", "geoss", "fizikss", "kimyass", "biyoss", "Soz1ss", "TurSS", "tarss",
                   "Cogss", "felss"});
    addDoubles(f, {"Say2ss", "Mat2", "Geo2", "fiz2", "kim2", "biy2", "Soz2ss", "Tur2", "Cog2", "Psi2", "Tar2",
                   "Ucog2", "Sos2", "Man2"});
    // The empty level comes first: SOZ_ORT, SOZ_SAP … FEN_SAP, then SOZ2_ORT … FEN2_SAP.
    for (const QString& level : {QString(), QStringLiteral("2")})
        for (const QString& row : QStringList{"SOZ", "SAY", "TUR", "SOS", "MAT", "FEN"}) {
            f.push_back(dbl(row + level + "_ORT"));
            f.push_back(dbl(row + level + "_SAP"));
        }
    addDoubles(f, {"Sozsoz", "Sozsay", "Saysoz", "Saysay", "Easoz", "Easay", "Soz2soz", "Soz2say", "Say2soz",
                   "Say2say", "Ea2soz", "Ea2say"});
    addDoubles(f, {"fsostab", "fsotkat", "fsoskat", "fsomkat", "fsofkat", "fsaytab", "fsatkat", "fsaskat",
                   "fsamkat", "fsafkat", "featab", "featkat", "feaskat", "feamkat", "feafkat"});
    t.indexes = {idx("S_NO", {"S_No"}), idx("TARIH", {"tarih"})};
    return t;
}

// The constants window reads the four score bounds by position 69..72, so 69 fields
// stand before them.
TableLayout fenConstants()
{
    // Counted from 0: 5 head fields, 5 counts, 30 statistics, 12 unit names, B, 12 unit values and
    // 4 spares make 69. So EKTMASP lands at 69 and EBMFASP at 72, and any field added before them
    // moves the bounds.
    TableLayout t{"sabit1", {}, {}};
    auto& f = t.fields;
    add(f, {txt("S_No", 4), dat("tarih"), txt("der_adi", 50), txt("Aciklama", 25), dbl("dy")});
    addDoubles(f, {"FenSS", "MatSS", "TurSS", "SosSS", "ingss"});
    addDoubles(f, {"fsap", "Fort", "fkat1", "fart", "fkat2", "msap",  "Mort",  "mkat1", "mart",  "mkat2",
                   "tsap", "Tort", "tkat1", "tart", "tkat2", "ssap",  "s_ort", "skat1", "sart",  "skat2",
                   "isap", "iort", "ikat1", "iart", "ikat2", "fkat3", "mkat3", "tkat3", "skat3", "ikat3"});
    const QStringList units{"funit1", "funit2", "funit3", "munit1", "munit2", "munit3",
                            "tunit1", "tunit2", "tunit3", "sunit1", "sunit2", "sunit3"};
    // Unit names as texts of 10; after B the same twelve names with "s" appended follow as
    // doubles, e.g. funit1 and funit1s.
    for (const QString& u : units)
        f.push_back(txt(u, 10));
    f.push_back(dbl("B"));
    for (const QString& u : units)
        f.push_back(dbl(u + "s"));
    // Spare fields that keep the bounds at their positions: unit names of the foreign
    // language and the work field the other constants tables carry.
    add(f, {txt("iunit1", 10), txt("iunit2", 10), txt("iunit3", 10), txt("tt", 25)});
    addDoubles(f, {"EKTMASP", "EBTMASP", "EKMFASP", "EBMFASP"});
    t.indexes = {idx("S_NO", {"S_No"}), idx("TARIH", {"tarih"})};
    return t;
}

TableLayout ygsConstants()
{
    // 17 fields: five head fields, the eleven counts in the window's order, and formulmu last.
    TableLayout t{"sabit2", {}, {}};
    auto& f = t.fields;
    add(f, {txt("S_No", 4), dat("tarih"), txt("der_adi", 50), txt("Aciklama", 25), dbl("dy")});
    addDoubles(f, {"Say1ss", "MatSS", "geoss", "fizikss", "kimyass", "biyoss", "Soz1ss", "TurSS", "tarss",
                   "Cogss", "felss"});
    f.push_back(intg("formulmu"));
    t.indexes = {idx("S_NO", {"S_No"}), idx("TARIH", {"tarih"})};
    return t;
}

const QStringList kOssKeyStems{"Tur1", "Sos1", "Mat1", "Fen1", "Tur2", "Sos2", "Mat2", "Fen2"};
const QStringList kYgsKeyStems{"Tur1", "Sos1", "Mat1", "Fen1"};

// Booklet outermost: Tur1A … Fen2A, then Tur1B …, which makes 40 key fields of 30 after S_No.
TableLayout ossKeys()
{
    TableLayout t{"Cevap", {txt("S_No", 4)}, {idx("S_No")}};
    for (const QString& booklet : kBooklets5)
        for (const QString& stem : kOssKeyStems)
            t.fields.push_back(txt(stem + booklet, 30));
    return t;
}

TableLayout fenKeys()
{
    TableLayout t{"cevap1", {txt("S_No", 4)}, {idx("S_No")}};
    // Two grids of one suffix each, so every A key precedes every B key: FenCevA … SosCevA,
    // FenCevB … SosCevB, then the two foreign-language keys.
    addGrid(t.fields, {"FenCev", "MatCev", "TurCev", "SosCev"}, {"A"},
            [](const QString& n) { return txt(n, 30); });
    addGrid(t.fields, {"FenCev", "MatCev", "TurCev", "SosCev"}, {"B"},
            [](const QString& n) { return txt(n, 30); });
    add(t.fields, {txt("IngCevA", 30), txt("IngCevB", 30)});
    return t;
}

TableLayout ygsKeys()
{
    TableLayout t{"cevap2", {txt("S_No", 4)}, {idx("S_No")}};
    // Stem outermost, unlike ossKeys: Tur1A … Tur1E, Sos1A … Fen1E, which makes 20 keys of 50.
    addGrid(t.fields, kYgsKeyStems, kBooklets5, [](const QString& n) { return txt(n, 50); });
    return t;
}

// The one-row report copies take whatever the exam selection writes, empty text too.
TableLayout ossReportKey()
{
    // 1 + 40 + 21 = 62 fields; here the question counts are held as texts of 10.
    TableLayout t{"GeciciCevap", {txtZ("S_No", 4)}, {}};
    for (const QString& booklet : kBooklets5)
        for (const QString& stem : kOssKeyStems)
            t.fields.push_back(txtZ(stem + booklet, 50)); // also the 50-character YGS keys
    for (const QString& count :
         QStringList{"MatSS", "geoss", "fizikss", "kimyass", "biyoss", "TurSS", "tarss",
                     "Cogss", "felss", "Mat2",    "Geo2",    "fiz2",   "kim2",  "biy2",
                     "Tur2",  "Cog2",  "Psi2",    "Tar2",    "Ucog2",  "Sos2",  "Man2"})
        t.fields.push_back(txtZ(count, 10));
    return t;
}

TableLayout fenReportKey()
{
    // The ten keys of cevap1 in its order, after S_No.
    TableLayout t{"GeciciCevapF", {txtZ("S_No", 4)}, {}};
    for (const QString& n : QStringList{"FenCevA", "MatCevA", "TurCevA", "SosCevA", "FenCevB", "MatCevB",
                                        "TurCevB", "SosCevB", "IngCevA", "IngCevB"})
        t.fields.push_back(txtZ(n, 30));
    return t;
}

// The sheet grid of the ÖSS check binds two more columns, E_CEVSOS and E_CEVFEN, which
// no import fills: they stand after the ten sheet fields so the grid finds them (empty).
TableLayout ossStaging()
{
    TableLayout t{"OSGECICI", {}, {}};
    add(t.fields, {txtZ("E_Adi", 18), txtZ("E_Grno", 3), txtZ("E_DERNO", 5), txtZ("E_Kt", 1),
                   txtZ("E_Bolum", 1), txtZ("E_Kimlik", 11), txtZ("E_CevSoz1", 60), txtZ("E_CevSay1", 60),
                   txtZ("E_CEVSOZ2", 60), txtZ("E_CEVSAY2", 60), txtZ("E_CEVSOS", 60), txtZ("E_CEVFEN", 60)});
    return t;
}

// Field order matters: the transfer addresses these fields by position.
TableLayout fenStaging()
{
    TableLayout t{"FNGECICI", {}, {}};
    add(t.fields, {txtZ("E_Adi", 20), txtZ("E_Grno", 3), txtZ("E_DERNO", 5), txtZ("E_Kt", 1),
                   txtZ("E_CevFen", 30), txtZ("E_CEVMAT", 30), txtZ("E_CEVTUR", 30), txtZ("E_CEVSOS", 30),
                   txtZ("E_TelNo", 10), txtZ("E_TC", 11), txtZ("E_Gr2", 3), txtZ("E_CEVING", 30)});
    return t;
}

TableLayout ygsStaging()
{
    TableLayout t{"YGGecici", {}, {}};
    // Ten sheet fields, with the two answer fields 100 wide.
    add(t.fields, {txtZ("E_Adi", 18), txtZ("E_Grno", 3), txtZ("E_DERNO", 5), txtZ("E_Kt", 1),
                   txtZ("E_Bolum", 1), txtZ("E_Kimlik", 11), txtZ("E_CevSoz1", 100), txtZ("E_CevSay1", 100),
                   txtZ("E_Evtel", 10), txtZ("E_Ceptel", 10)});
    return t;
}

TableLayout groups()
{
    // Group number and name, indexed on the number.
    return TableLayout{"Gruplar", {txt("E_Grno", 3), txt("E_GrAd", 50)}, {idx("E_Grno")}};
}

// ---- dbs.mdb tables that come with a new installation ----

TableLayout dbsConstants()
{
    TableLayout t{"sabit", {}, {}};
    // Ten fields; here B is an integer, where the fen constants hold it as a double.
    add(t.fields, {txt("S_No", 4), dat("tarih"), txt("der_adi", 50), dbl("dy"), dbl("SOZ_SAP"), dbl("SosSS"),
                   intg("B"), txt("Ders1", 10), txt("Ders2", 20), txt("Ders8", 30)});
    t.indexes = {idx("S_NO", {"S_No"}), idx("TARIH", {"tarih"})};
    return t;
}

const QStringList kDbsKeyFields{"sozel_a", "sozel_b", "sozel_c", "sozel_d", "sozel_e", "sozel_a1"};

TableLayout dbsKeys()
{
    // Six kDbsKeyFields and Sozel_F, each 120 wide; dbsReportKey copies only the six.
    TableLayout t{"Cevap", {txt("S_No", 4)}, {idx("S_No")}};
    for (const QString& n : kDbsKeyFields)
        t.fields.push_back(txt(n, 120));
    t.fields.push_back(txt("Sozel_F", 120));
    return t;
}

TableLayout dbsReportKey()
{
    TableLayout t{"GeciciCevap", {txtZ("S_No", 4)}, {}};
    for (const QString& n : kDbsKeyFields)
        t.fields.push_back(txtZ(n, 120));
    t.indexes.push_back(idx("S_No")); // the DBS card sets it (AddDbsGeciciCevapIndex)
    return t;
}

TableLayout dbsStaging()
{
    TableLayout t{"OSGECICI", {}, {}};
    // Five fields, with the answer string 120 wide like the keys.
    add(t.fields,
        {txtZ("E_ADI", 26), txtZ("E_GRNO", 3), txtZ("E_DERNO", 16), txtZ("E_KT", 1), txtZ("E_CEVSOS", 120)});
    return t;
}

// The question-analysis record: A-E or A-D options, the index by group or not.
} // namespace

TableLayout questionAnalysisLayout(const QString& name, bool fiveOptions, bool byGroup)
{
    // 4 head fields, six Long counts, six Single percentages and Grup. Five-option tables add E
    // and yuzdeE after Grup, so S_No is the 18th or the 20th field and the last.
    TableLayout t{name, {}, {}};
    auto& f = t.fields;
    add(f, {txt("Kitap", 1), txt("SozelSayisal", 15), intg("SoruNo"), txt("Dogru", 1)});
    for (const QString& n : QStringList{"A", "B", "C", "D", "Bos", "gecersiz"})
        f.push_back(dao::longField(n));
    addSingles(f, {"yuzdeA", "yuzdeB", "yuzdeC", "yuzdeD", "yuzdeBos", "yuzdeG"});
    f.push_back(txt("Grup", 3));
    if (fiveOptions)
        add(f, {dao::longField("E"), sng("yuzdeE")});
    f.push_back(txt("S_No", 4));
    // One index named Kitap; byGroup puts Grup right after Kitap.
    t.indexes = {byGroup ? idx("Kitap", {"Kitap", "Grup", "SozelSayisal", "SoruNo"})
                         : idx("Kitap", {"Kitap", "SozelSayisal", "SoruNo"})};
    return t;
}

TableLayout mixedQuestionAnalysisLayout(const QString& name, bool byGroup)
{
    TableLayout t = questionAnalysisLayout(name, true, byGroup);
    // Field 1 is SozelSayisal, widened here to 50.
    t.fields[1] = txt("SozelSayisal", 50);
    // S_No is taken off and put back after SoruNoB … SoruNoE, so it stays last: 20 - 1 + 4 + 1 =
    // 24 fields.
    t.fields.pop_back(); // S_No comes last
    for (const char* n : {"SoruNoB", "SoruNoC", "SoruNoD", "SoruNoE"})
        t.fields.push_back(intg(QString::fromLatin1(n)));
    t.fields.push_back(txt("S_No", 4));
    const QStringList lead =
        byGroup ? QStringList{"Kitap", "Grup", "SozelSayisal"} : QStringList{"Kitap", "SozelSayisal"};
    t.indexes.clear();
    const QStringList numbers{"SoruNo", "SoruNoB", "SoruNoC", "SoruNoD", "SoruNoE"};
    // One index per question number: Kitap, Kitap2 … Kitap5. E.g. k = 2 with byGroup gives Kitap3
    // over Kitap, Grup, SozelSayisal, SoruNoC.
    for (int k = 0; k < numbers.size(); ++k)
        t.indexes.push_back(idx(k == 0 ? QStringLiteral("Kitap") : QStringLiteral("Kitap%1").arg(k + 1),
                                lead + QStringList{numbers[k]}));
    return t;
}

namespace {

// The Fen/SBS question analyses come with 0 as the default of every count: their
// writers only add 1 to the stored count of a new row.
TableLayout withZeroCounts(TableLayout t)
{
    // Only the six count names are matched, exactly as written; the four-option tables passed here
    // have no E count.
    for (Field& f : t.fields)
        if (QStringList{"A", "B", "C", "D", "Bos", "gecersiz"}.contains(f.name))
            f.defaultValue = 0;
    return t;
}

std::vector<TableLayout> buildMainInstallation()
{
    // Tables of a new kbr.mdb in creation order; catalogueTable returns the first whose name
    // matches.
    std::vector<TableLayout> v;
    // The topic list of the main file; the dbs.mdb topic list comes with its start-up steps
    // instead.
    v.push_back(topicListLayout("Konular"));
    v.push_back(ossConstants());
    v.push_back(fenConstants());
    v.push_back(ygsConstants());
    v.push_back(ossKeys());
    v.push_back(fenKeys());
    v.push_back(ygsKeys());
    v.push_back(ossReportKey());
    v.push_back(fenReportKey());
    v.push_back(questionAnalysisLayout("Frekans", true, false));
    v.push_back(questionAnalysisLayout("frekans1", true, true));
    v.push_back(withZeroCounts(questionAnalysisLayout("frekansF", false, false)));
    v.push_back(withZeroCounts(questionAnalysisLayout("frekans1F", false, true)));
    v.push_back(ossResultLayout("ossgenel"));
    v.push_back(fenResultLayout("fengenel"));
    v.push_back(ossStaging());
    v.push_back(fenStaging());
    v.push_back(ygsStaging());
    v.push_back(groups());
    // Stand-ins for earlier exams of the multi-exam report card.
    for (const QString& n : QStringList{"gecicioss1", "gecicioss2", "gecicioss3"})
        v.push_back(fenResultLayout(n));
    return v;
}

std::vector<TableLayout> buildDbsInstallation()
{
    std::vector<TableLayout> v;
    v.push_back(dbsConstants());
    v.push_back(dbsKeys());
    v.push_back(dbsReportKey());
    v.push_back(dbsStaging());
    // These question analyses share their names and layouts with those of kbr.mdb.
    v.push_back(questionAnalysisLayout("Frekans", true, false));
    v.push_back(questionAnalysisLayout("frekans1", true, true));
    v.push_back(dbsResultLayout("ossgenel"));
    // The student table, with the 16-character E_OgrNo.
    v.push_back(ogrenciDbsLayout(true));
    return v;
}

std::vector<TableLayout> buildMainStepTables()
{
    std::vector<TableLayout> v;
    v.push_back(topicListLayout("KonularY"));
    // LYS 1..4 give sabit3..sabit6, cevap3..cevap6 and L1Gecici..L4Gecici.
    for (int lys = 1; lys <= 4; ++lys) {
        v.push_back(sabitLysLayout(lys));
        v.push_back(cevapLysLayout(lys));
        v.push_back(lysStagingLayout(lys));
    }
    v.push_back(sabit7Layout());
    v.push_back(cevap7Layout());
    v.push_back(tGeciciLayout());
    v.push_back(ogrenciDbLayout());
    v.push_back(ygsResultLayout("ygsgenel"));
    // The YGS question analyses, made by their first run.
    v.push_back(questionAnalysisLayout("FrekansY", true, false));
    v.push_back(questionAnalysisLayout("Frekans1Y", true, true));
    return v;
}

std::vector<TableLayout> buildDbsStepTables()
{
    // The mixed-booklet question analyses are made anew by each of their runs.
    return {puanTabloLayout(), dbsMemoLayout(), topicListLayout("Konular"),
            mixedQuestionAnalysisLayout("Frekans2", false), mixedQuestionAnalysisLayout("Frekans3", true)};
}

} // namespace

const Field* TableLayout::field(const QString& fieldName) const
{
    // The first field whose name equals fieldName, ignoring case; nullptr when none does.
    for (const Field& f : fields)
        if (f.name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

TableLayout TableLayout::renamed(const QString& tableName) const
{
    // Fields and indexes are copied unchanged; only the table name differs.
    TableLayout copy = *this;
    copy.name = tableName;
    return copy;
}

const std::vector<TableLayout>& newInstallationTables(DbKind db)
{
    // Both lists are built on the first call and kept for the program's life, so the references
    // handed out stay valid.
    static const std::vector<TableLayout> mainTables = buildMainInstallation();
    static const std::vector<TableLayout> dbsTables = buildDbsInstallation();
    if (db == DbKind::Guidance)
        return guidanceTables();
    if (db == DbKind::Parents)
        return parentTables();
    // Any kind other than Main, Guidance or Parents gets the dbs.mdb list.
    return db == DbKind::Main ? mainTables : dbsTables;
}

const TableLayout* catalogueTable(DbKind db, const QString& name)
{
    static const std::vector<TableLayout> mainSteps = buildMainStepTables();
    static const std::vector<TableLayout> dbsSteps = buildDbsStepTables();
    static const std::vector<TableLayout> noSteps;
    // Only Main and Dbs have start-up step tables; other kinds search an empty list.
    const std::vector<TableLayout>* steps = db == DbKind::Main  ? &mainSteps
                                            : db == DbKind::Dbs ? &dbsSteps
                                                                : &noSteps;
    // Installation tables are searched before step tables and the first case-insensitive match
    // wins; the pointer points into a static list.
    for (const auto* list : {&newInstallationTables(db), steps})
        for (const TableLayout& t : *list)
            if (t.name.compare(name, Qt::CaseInsensitive) == 0)
                return &t;
    return nullptr;
}

std::optional<TableLayout> tableLayout(DbKind db, const QString& name)
{
    // A catalogue name wins over the prefix rules below, and is returned as a copy.
    if (const TableLayout* t = catalogueTable(db, name))
        return *t;
    // Per-exam tables: a prefix and the exam number as held (trailing blanks kept).
    struct PerExam
    {
        const char* prefix;
        TableLayout (*layout)(const QString&);
    };
    static const PerExam mainTables[] = {{"oss", ossResultLayout},    {"ygs", ygsResultLayout},
                                         {"fen", fenResultLayout},    {"KonuY", konuYLayout},
                                         {"Konu", konuLayout},        {"MaddeY", topicTallyLayout},
                                         {"Madde", topicTallyLayout}, {"tani", taniResultLayout}};
    static const PerExam lysTables[] = {{"lys1", [](const QString& n) { return lysResultLayout(1, n); }},
                                        {"lys2", [](const QString& n) { return lysResultLayout(2, n); }},
                                        {"lys3", [](const QString& n) { return lysResultLayout(3, n); }},
                                        {"lys4", [](const QString& n) { return lysResultLayout(4, n); }}};
    static const PerExam dbsTables[] = {
        {"oss", dbsResultLayout}, {"KonuD", konuDLayout}, {"Madde", dbsTopicTallyLayout}};
    static const PerExam guidanceSessions[] = {{"abko", abkoResultLayout},
                                               {"kde", kdeResultLayout},
                                               {"reh", rehResultLayout},
                                               {"sko", skoResultLayout}};
    const auto match = [&name](const char* prefix) {
        // One or more digits, then blanks only: "oss12" and "oss12  " match, "oss" and "ossgenel"
        // do not. The prefix is compared ignoring case.
        static const QRegularExpression number(QStringLiteral("^\\d+ *$"));
        const QString p = QString::fromLatin1(prefix);
        return name.startsWith(p, Qt::CaseInsensitive) && number.match(name.mid(p.size())).hasMatch();
    };
    const std::span<const PerExam> perExam = db == DbKind::Main  ? std::span<const PerExam>(mainTables)
                                             : db == DbKind::Dbs ? std::span<const PerExam>(dbsTables)
                                             : db == DbKind::Guidance
                                                 ? std::span<const PerExam>(guidanceSessions)
                                                 : std::span<const PerExam>();
    // The first prefix whose rest is a number wins; the layout receives the name as given, blanks
    // included.
    for (const PerExam& e : perExam)
        if (match(e.prefix))
            return e.layout(name);
    // LYS result tables are looked for only in kbr.mdb; e.g. "lys37" gives lysResultLayout(3,
    // "lys37").
    if (db == DbKind::Main)
        for (const PerExam& e : lysTables)
            if (match(e.prefix))
                return e.layout(name);
    // Parents names, which have no per-exam tables, and unmatched names end here.
    return std::nullopt;
}

// ---- LYS and TANI tables of kbr.mdb ----

namespace {
struct LysSubjects
{
    QStringList counts; // question-count fields
    QStringList stats;  // prefixes of the mean and deviation fields
    // The number of KAT coefficient fields sabitLysLayout adds.
    int katCount;
};

LysSubjects lysSubjects(int lysNo)
{
    switch (lysNo) {
    case 1: return {{"MatSS", "GeoSS"}, {"MAT", "GEO"}, 2};
    case 2: return {{"FizSS", "KimSS", "BiySS"}, {"FIZ", "KIM", "BIY"}, 3};
    case 3: return {{"TDESS", "CogSS"}, {"TDE", "COG"}, 2};
    // Any number other than 1..3 gets the LYS4 subjects.
    default: return {{"TarSS", "Cog2SS", "FelSS"}, {"Tar", "Cog2", "Fel"}, 3};
    }
}
} // namespace

TableLayout sabitLysLayout(int lysNo)
{
    const LysSubjects s = lysSubjects(lysNo);
    // LYS n is stored in sabit(n+2): LYS1 in sabit3, LYS4 in sabit6.
    TableLayout t{QStringLiteral("sabit%1").arg(lysNo + 2), {}, {}};
    auto& f = t.fields;
    f.push_back(dbl("LYSSS"));
    addDoubles(f, s.counts);
    // E.g. LYS1 ends with 29 fields and LYS2, with one more count, statistic pair and KAT, with
    // 33.
    add(f, {dbl("DY"), dbl("B"), txt("DER_ADI", 50), dat("TARIH"), txt("S_NO", 4)});
    for (const QString& p : s.stats)
        add(f, {dbl(p + "_ORT"), dbl(p + "_SAP")});
    add(f, {intg("formulmu"), dbl("TABAN")});
    // KAT1..KAT2 or KAT1..KAT3, following katCount.
    for (int k = 1; k <= s.katCount; ++k)
        f.push_back(dbl(QStringLiteral("KAT%1").arg(k)));
    addDoubles(f, {"LYSMF1", "LYSMF2", "LYSMF3", "LYSMF4", "LYSTS1", "LYSTS2", "LYSTM1", "LYSTM2", "LYSTM3",
                   "Dil1", "Dil2"});
    add(f, {txt("Aciklama", 25), txt("tt", 25)});
    t.indexes = {idx("S_NO"), idx("TARIH")};
    return t;
}

TableLayout cevapLysLayout(int lysNo)
{
    struct Subject
    {
        QString prefix;
        int size;
    };
    std::vector<Subject> subjects;
    switch (lysNo) {
    case 1: subjects = {{"MAT", 50}, {"GEO", 30}}; break;
    case 2: subjects = {{"FIZ", 50}, {"KIM", 30}, {"BIY", 30}}; break;
    case 3: subjects = {{"TDE", 56}, {"COG", 24}}; break;
    default: subjects = {{"Tar", 44}, {"Cog2", 44}, {"Fel", 44}}; break;
    }
    // cevap3 … cevap6, numbered like the constants, with S_NO and its index first.
    TableLayout t{QStringLiteral("cevap%1").arg(lysNo + 2), {txt("S_NO", 4)}, {idx("S_NO")}};
    if (lysNo == 4) {
        // The widened geography-2 and philosophy keys stand behind the history keys,
        // where the widening of an older table leaves them too.
        for (const QString& booklet : kBooklets5)
            t.fields.push_back(txt(subjects[0].prefix + booklet, subjects[0].size));
        subjects.erase(subjects.begin());
    }
    // Booklet outermost: e.g. LYS1 gives MATA, GEOA, MATB, GEOB … GEOE.
    for (const QString& booklet : kBooklets5)
        for (const Subject& s : subjects)
            t.fields.push_back(txt(s.prefix + booklet, s.size));
    return t;
}

TableLayout lysStagingLayout(int lysNo)
{
    // L1Gecici … L4Gecici: six sheet fields, the answer fields of the test, and E_CepTel last.
    TableLayout t{QStringLiteral("L%1Gecici").arg(lysNo), {}, {}};
    auto& f = t.fields;
    add(f, {txt("E_Adi", 22), txt("E_GrNo", 4), txt("E_Derno", 5), txt("E_Kt", 1), txt("E_Bolum", 1),
            txt("E_Kimlik", 11)});
    switch (lysNo) {
    case 1: add(f, {txt("E_Mat", 50), txt("E_Geo", 30)}); break;
    case 2: add(f, {txt("E_Fiz", 30), txt("E_Kim", 30), txt("E_Biy", 30)}); break;
    case 3: add(f, {txt("E_TDE", 56), txt("E_Cog", 24)}); break;
    default: add(f, {txt("E_Tar", 44), txt("E_Cog2", 44), txt("E_Fel", 44)}); break;
    }
    f.push_back(txt("E_CepTel", 10));
    return t;
}

TableLayout sabit7Layout(bool withCourses56)
{
    TableLayout t{"sabit7", {}, {idx("S_NO"), idx("TARIH")}};
    auto& f = t.fields;
    // 19 fields; with courses 5 and 6, six more follow Aciklama, 25 in all.
    add(f, {txt("S_NO", 4), dbl("FenSS"), dbl("MatSS"), dbl("TurSS"), dbl("SosSS"), dbl("DY"), dbl("B"),
            txt("DER_ADI", 50), dat("TARIH"), txt("S_NO1", 4), txt("Ders1", 50), txt("Ders2", 50),
            txt("Ders3", 50), txt("Ders4", 50), sng("KAT1"), sng("KAT2"), sng("KAT3"), sng("KAT4"),
            txt("Aciklama", 25)});
    if (withCourses56)
        add(f, {txt("Ders5", 50), txt("Ders6", 50), sng("KAT5"), sng("KAT6"), dbl("Ce5SS"), dbl("Ce6SS")});
    return t;
}

TableLayout cevap7Layout(bool withCourses56)
{
    TableLayout t{"cevap7", {txt("S_NO", 4)}, {idx("S_NO")}};
    // Booklets A-D outermost: FenCevA … SosCevA, FenCevB …; courses 5 and 6 follow as Cev5A …
    // Cev5D, Cev6A … Cev6D.
    for (const QString& booklet : QStringList{"A", "B", "C", "D"})
        for (const QString& course : QStringList{"FenCev", "MatCev", "TurCev", "SosCev"})
            t.fields.push_back(txt(course + booklet, 50));
    if (withCourses56)
        addGrid(t.fields, {"Cev5", "Cev6"}, {"A", "B", "C", "D"},
                [](const QString& n) { return txt(n, 50); });
    return t;
}

// The upgraded layout has courses 5 and 6 and the 16-character student number last,
// as the upgrade of an older table leaves them.
TableLayout tGeciciLayout(bool upgraded)
{
    TableLayout t{"TGecici", {}, {}};
    t.fields.push_back(txt("E_Adi", 20));
    // E_Derno is the second field, 10 wide, in the older layout and the last, 16 wide, in the
    // upgraded one: 11 or 13 fields.
    if (!upgraded)
        t.fields.push_back(txt("E_Derno", 10));
    add(t.fields,
        {txt("E_TC", 11), txt("E_Kt", 1), txt("E_CevFen", 50), txt("E_CevMat", 50), txt("E_CevTur", 50),
         txt("E_CevSos", 50), txt("E_Gr2", 3), txt("E_GrNo", 3), txt("E_TelNo", 10)});
    if (upgraded)
        add(t.fields, {txt("E_Cev5", 50), txt("E_Cev6", 50), txt("E_Derno", 16)});
    return t;
}

namespace {
const QStringList kYgsSubjects{"MAT", "GEO", "FIZ", "KIM", "BIY", "TUR", "TAR", "COG", "FEL"};
}

TableLayout ogrenciDbLayout()
{
    TableLayout t{"OgrenciDB", {}, {}};
    add(t.fields,
        {txt("E_Adi", 10), txt("E_Soyadi", 11), txt("E_GrNo", 3), txt("E_Derno", 5), txt("E_Bolum", 1),
         txt("E_TC", 11), txt("E_TelNo", 10), txt("E_CepNo", 10), txt("E_Gr2", 3)});
    // MAT1D, MAT1Y, MAT1N … FEL1N: 27 Singles after the nine student fields, 36 in all.
    for (const QString& s : kYgsSubjects)
        addSingles(t.fields, {s + "1D", s + "1Y", s + "1N"});
    t.indexes = {idx("DERNO", {"E_Derno"}), idx("Soyadi", {"E_Soyadi"}), idx("TC", {"E_TC"})};
    return t;
}

QList<QPair<QString, QString>> ogrenciDbAsYgsResult()
{
    // Each pair puts a field of the YGS result layout first and an OgrenciDB field second.
    return {
        {"Adi", "E_Adi"}, {"Grno", "E_GrNo"}, {"DERNO", "E_Derno"}, {"Bolum", "E_Bolum"}, {"Kimlik", "E_TC"}};
}

// ---- result layouts ----

TableLayout ossResultLayout(const QString& tableName)
{
    TableLayout t{tableName, {}, {}};
    auto& f = t.fields;
    add(f, {txt("s_no", 4), txt("Adi", 18), txt("Grno", 3), txt("DERNO", 5), txt("KT", 1), txt("Bolum", 1),
            txt("Kimlik", 11)});
    // The section counts SAY1D … SOZ2N come first; the per-subject grids follow the six scores.
    addGrid(f, {"SAY1", "SOZ1", "SAY2", "SOZ2"}, kRightWrongNet, sng);
    addSingles(f, {"SAY1PUAN", "SOZ1PUAN", "EA1PUAN", "SAY2PUAN", "SOZ2PUAN", "EA2PUAN"});
    addGrid(f, {"MAT1", "GEO1", "FIZ1", "KIM1", "BIY1", "TUR1", "TAR1", "COG1", "FEL1"}, kRightWrongNet, sng);
    addGrid(f,
            {"MAT2", "GEO2", "FIZ2", "KIM2", "BIY2", "TUR2", "COG2", "PSI2", "TAR2", "UCOG2", "SOS2", "MAN2"},
            kRightWrongNet, sng);
    addSingles(f, {"der_say1", "der_soz1", "der_ea1", "der_say2", "der_soz2", "der_ea2", "gder_say1",
                   "gder_soz1", "gder_ea1", "gder_say2", "gder_soz2", "gder_ea2"});
    add(f, {txt("C_Say1", 60), txt("C_Soz1", 60), txt("C_Say2", 60), txt("C_Soz2", 60), sng("tt"),
            txt("D_Say1", 60), txt("D_Soz1", 60), txt("D_Say2", 60), txt("D_Soz2", 60)});
    // Index names may differ in case from their fields, e.g. Say1PUAN over SAY1PUAN; the Grup
    // indexes pair the group with a rank.
    t.indexes = {idx("Adi"),
                 idx("Say1PUAN", {"SAY1PUAN"}),
                 idx("Soz1PUAN", {"SOZ1PUAN"}),
                 idx("EA1PUAN"),
                 idx("Say2PUAN", {"SAY2PUAN"}),
                 idx("Soz2PUAN", {"SOZ2PUAN"}),
                 idx("EA2PUAN"),
                 idx("DERNO"),
                 idx("der_say1"),
                 idx("der_soz1"),
                 idx("der_ea1"),
                 idx("der_say2"),
                 idx("der_soz2"),
                 idx("der_ea2"),
                 idx("GrupSay1", {"Grno", "der_say1"}),
                 idx("GrupSoz1", {"Grno", "der_soz1"}),
                 idx("GrupEa1", {"Grno", "der_ea1"}),
                 idx("GrupSay2", {"Grno", "der_say2"}),
                 idx("GrupSoz2", {"Grno", "der_soz2"}),
                 idx("GrupEa2", {"Grno", "der_ea2"})};
    return t;
}

TableLayout ygsResultLayout(const QString& tableName)
{
    TableLayout t{tableName, {}, {}};
    auto& f = t.fields;
    add(f, {txt("s_no", 4), txt("Adi", 18), txt("Grno", 3), txt("DERNO", 5), txt("KT", 1), txt("Bolum", 1),
            txt("Kimlik", 11)});
    // The first-level fields of the ÖSS layout only, with marks and keys 100 wide; the six YGS
    // scores and their ranks follow.
    addGrid(f, {"SAY1", "SOZ1"}, kRightWrongNet, sng);
    addSingles(f, {"SAY1PUAN", "SOZ1PUAN", "EA1PUAN"});
    addGrid(f, {"MAT1", "GEO1", "FIZ1", "KIM1", "BIY1", "TUR1", "TAR1", "COG1", "FEL1"}, kRightWrongNet, sng);
    addSingles(f, {"der_say1", "der_soz1", "der_ea1", "gder_say1", "gder_soz1", "gder_ea1"});
    add(f, {txt("C_Say1", 100), txt("C_Soz1", 100), sng("tt"), txt("D_Say1", 100), txt("D_Soz1", 100)});
    QStringList scores, ranks, groupRanks;
    for (int i = 1; i <= 6; ++i) {
        scores << QStringLiteral("YGS%1P").arg(i);
        ranks << QStringLiteral("der%1").arg(i);
        groupRanks << QStringLiteral("gder%1").arg(i);
    }
    addSingles(f, scores);
    addSingles(f, ranks);
    addSingles(f, groupRanks);
    // 26 indexes: Adi, the six scores, DERNO, the twelve ranks, then GYGS1..GYGS6 over Grno and
    // der1..der6.
    t.indexes.push_back(idx("Adi"));
    for (const QString& s : scores)
        t.indexes.push_back(idx(s));
    t.indexes.push_back(idx("DERNO"));
    for (const QString& r : ranks + groupRanks)
        t.indexes.push_back(idx(r));
    for (int i = 1; i <= 6; ++i)
        t.indexes.push_back(idx(QStringLiteral("GYGS%1").arg(i), {"Grno", QStringLiteral("der%1").arg(i)}));
    return t;
}

TableLayout fenResultLayout(const QString& tableName)
{
    TableLayout t{tableName, {}, {}};
    auto& f = t.fields;
    add(f, {txt("s_no", 4), txt("E_Adi", 20), txt("E_Grno", 3), txt("E_DERNO", 5), txt("E_TelNo", 10),
            txt("E_TC", 11), txt("E_KT", 1)});
    // The four course counts E_FD … E_SN come before scores, ranks and the answer and key strings
    // of 30.
    addGrid(f, {"E_F", "E_M", "E_T", "E_S"}, kRightWrongNet, sng);
    addSingles(f,
               {"E_FENPUAN", "E_MATPUAN", "E_TURPUAN", "E_SOSPUAN", "E_TOPPUAN", "der_fen", "der_mat",
                "der_tur", "der_sos", "der_top", "gder_fen", "gder_mat", "gder_tur", "gder_sos", "gder_top"});
    add(f, {txt("E_CEVFEN", 30), txt("E_CEVMAT", 30), txt("E_CEVTUR", 30), txt("E_CEVSOS", 30),
            txt("DFEN", 30), txt("DMAT", 30), txt("DTUR", 30), txt("DSOS", 30)});
    addSingles(f, {"tt", "fenbas", "matbas", "turbas", "sosbas", "topbas", "E_FENPUANT", "E_MATPUANT",
                   "E_TURPUANT", "E_SOSPUANT", "E_TOPPUANT"});
    addGrid(f,
            {"fen1", "fen2", "fen3", "mat1", "mat2", "mat3", "tur1", "tur2", "tur3", "sos1", "sos2", "sos3"},
            {"d", "y", "n"}, sng);
    // The foreign-language fields E_ID … gder_ing stand after the group name, at the end.
    add(f, {sng("E_Top_Der"), sng("E_Top_Gr_Der"), txt("GrupAdi", 50), sng("E_ID"), sng("E_IY"), sng("E_IN"),
            sng("E_INGPUAN"), sng("E_INGPUANT"), txt("E_CEVING", 30), sng("ingbas"), txt("DING", 30),
            txt("E_Gr2", 3), sng("der_ing"), sng("gder_ing")});
    t.indexes = {idx("E_Adi"),
                 idx("E_FENPUAN"),
                 idx("E_MATPUAN"),
                 idx("E_TURPUAN"),
                 idx("E_SOSPUAN"),
                 idx("E_INGPUAN"),
                 idx("E_TOPPUAN"),
                 idx("E_DERNO"),
                 idx("der_fen"),
                 idx("der_mat"),
                 idx("der_tur"),
                 idx("der_sos"),
                 idx("der_top"),
                 idx("GrupFen", {"E_Grno", "der_fen"}),
                 idx("GrupMat", {"E_Grno", "der_mat"}),
                 idx("GrupTur", {"E_Grno", "der_tur"}),
                 idx("GrupSos", {"E_Grno", "der_sos"}),
                 idx("GrupTop", {"E_Grno", "der_top"}),
                 idx("E_TOPPUANT"),
                 idx("E_Top_Der"),
                 idx("E_Top_Gr_Der", {"E_Grno", "E_Top_Der"}),
                 idx("E_Gr2"),
                 idx("der_ing"),
                 idx("GrupIng", {"E_Grno", "der_ing"})};
    return t;
}

TableLayout lysResultLayout(int lysNo, const QString& tableName)
{
    struct LysResult
    {
        QStringList stems;     // subject counts: stem + D, Y, N
        QList<int> markWidths; // C_Say1, C_Soz1, C_Soz2 and the keys D_… of the same widths
        QStringList letters;   // subject ranks der…, gder… and indexes G… (no code writes them)
        QStringList ranked;    // the score families the test's evaluation ranks: "MF", "TS", "TM"
    };
    static const LysResult kResults[] = {
        {{"MAT", "GEO"}, {50, 30}, {"M", "G"}, {"MF", "TM"}},
        {{"Fiz", "Kim", "Biy"}, {30, 30, 30}, {"F", "K", "B"}, {"MF"}},
        {{"TDE", "Cog"}, {56, 24}, {"T", "C"}, {"TS", "TM"}},
        {{"Tar", "Cog2", "Fel"}, {44, 44, 44}, {"T", "C", "F"}, {"TS"}},
    };
    // lysNo is clamped to 1..4: 0 gives the LYS1 row and 7 the LYS4 row.
    const LysResult& r = kResults[qBound(1, lysNo, 4) - 1];
    const QStringList markNames{"Say1", "Soz1", "Soz2"};
    const QStringList mf{"MF1", "MF2", "MF3", "MF4"}, ts{"TS1", "TS2"}, tm{"TM1", "TM2", "TM3"};
    const QStringList all = mf + ts + tm;
    auto prefixed = [](const QString& prefix, const QStringList& names) {
        QStringList out;
        for (const QString& n : names)
            out << prefix + n;
        return out;
    };
    // The score types of the families given, in the order MF, TS, TM.
    auto family = [&](const QStringList& families) {
        QStringList out;
        // Walks all in the order MF, TS, TM and keeps the types whose first two letters are a
        // family given, so a family listed twice still yields each type once.
        for (const QString& s : all)
            if (families.contains(s.left(2)))
                out << s;
        return out;
    };

    TableLayout t{tableName, {}, {}};
    auto& f = t.fields;
    add(f, {txt("s_no", 4), txt("Adi", 22), txt("Grno", 4), txt("DERNO", 5), txt("KT", 1), txt("Bolum", 1),
            txt("Kimlik", 11)});
    addGrid(f, r.stems, kRightWrongNet, sng);
    addSingles(f, {"der_say1", "der_soz1", "der_ea1", "gder_say1", "gder_soz1", "gder_ea1"});
    // One mark field per width: e.g. LYS2 gets C_Say1, C_Soz1 and C_Soz2, each 30 wide.
    for (int i = 0; i < r.markWidths.size(); ++i)
        f.push_back(txt("C_" + markNames[i], r.markWidths[i]));
    f.push_back(sng("tt"));
    for (int i = 0; i < r.markWidths.size(); ++i)
        f.push_back(txt("D_" + markNames[i], r.markWidths[i]));
    // LYSMF1 … LYSTM3 and Dil1, Dil2: the same 11 doubles in every LYS table.
    addDoubles(f, prefixed("LYS", all) + QStringList{"Dil1", "Dil2"});
    addSingles(f, prefixed("der", r.letters) + prefixed("gder", r.letters));
    addSingles(f, prefixed("der", all) + prefixed("gder", all));

    // Score indexes: MF in every table, then the test's own TS and TM types.
    t.indexes.push_back(idx("Adi"));
    // E.g. LYS3 (TS, TM) indexes LYSMF1 … LYSMF4, LYSTS1, LYSTS2 and LYSTM1 … LYSTM3, while LYS2
    // (MF) indexes only LYSMF1 … LYSMF4.
    for (const QString& s : family(r.ranked + QStringList{"MF"}))
        t.indexes.push_back(idx("LYS" + s));
    t.indexes.push_back(idx("DERNO"));
    for (const QString& l : prefixed("der", r.letters) + prefixed("gder", r.letters))
        t.indexes.push_back(idx(l));
    for (const QString& l : r.letters)
        t.indexes.push_back(idx("G" + l, {"Grno", "der" + l}));
    // E.g. LYS4 gets gderTS1 over Grno and derTS1, and gderTS2 likewise.
    for (const QString& s : family(r.ranked))
        t.indexes.push_back(idx("gder" + s, {"Grno", "der" + s}));
    if (lysNo == 1) // LYS1 also indexes its overall ranks alone
        for (const QString& s : family(r.ranked))
            t.indexes.push_back(idx("der" + s));
    return t;
}

TableLayout dbsResultLayout(const QString& tableName)
{
    TableLayout t{tableName, {}, {}};
    auto& f = t.fields;
    // E_DERNO is 16 wide, as in the DBS student tables.
    add(f, {txt("s_no", 4), txt("E_Adi", 26), txt("E_Grno", 3), txt("E_DERNO", 16), txt("E_KT", 1)});
    addGrid(f, {"E_F", "E_S"}, kRightWrongNet, sng);
    addSingles(f, {"E_FENPUAN", "E_SOSPUAN", "E_EAPUAN"});
    addGrid(f, {"E_MAT", "E_FIZ", "E_KIM", "E_BIY", "E_TUR", "E_TAR", "E_COG", "E_FEL"}, kRightWrongNet, sng);
    addSingles(f, {"der_fen", "der_sos", "der_ea", "gder_fen", "gder_sos", "gder_ea"});
    // The answer strings are 120 wide, like dbs.mdb's keys.
    add(f, {txt("E_CEVFEN", 120), txt("E_CEVSOS", 120), sng("tt")});
    addSingles(f, {"E_FENALAN", "E_SOSALAN", "E_EAALAN", "E_FENAD", "E_SOSAD", "E_EAAD"});
    t.indexes = {idx("E_Adi"),
                 idx("E_SOSPUAN"),
                 idx("E_DERNO"),
                 idx("der_sos"),
                 idx("GrupSos", {"E_Grno", "der_sos"}),
                 idx("GrupNo", {"E_Grno", "E_DERNO"})};
    return t;
}

TableLayout taniResultLayout(const QString& tableName)
{
    TableLayout t{tableName, {}, {}};
    auto& f = t.fields;
    add(f, {txt("s_no", 4), txt("E_Adi", 20), txt("E_Grno", 3), txt("E_DERNO", 10), txt("E_TelNo", 10),
            txt("E_TC", 11), txt("E_KT", 1)});
    addGrid(f, {"E_F", "E_M", "E_T", "E_S"}, kRightWrongNet, sng);
    addSingles(f,
               {"E_FENPUAN", "E_MATPUAN", "E_TURPUAN", "E_SOSPUAN", "E_TOPPUAN", "der_fen", "der_mat",
                "der_tur", "der_sos", "der_top", "gder_fen", "gder_mat", "gder_tur", "gder_sos", "gder_top"});
    add(f, {txt("E_CEVFEN", 50), txt("E_CEVMAT", 50), txt("E_CEVTUR", 50), txt("E_CEVSOS", 50),
            txt("DFEN", 50), txt("DMAT", 50), txt("DTUR", 50), txt("DSOS", 50)});
    addSingles(f, {"tt", "fenbas", "matbas", "turbas", "sosbas", "topbas", "E_FENPUANT", "E_MATPUANT",
                   "E_TURPUANT", "E_SOSPUANT", "E_TOPPUANT", "E_Top_Der", "E_Top_Gr_Der"});
    f.push_back(txt("GrupAdi", 50));
    // Courses 5 and 6 add E_5D, E_5Y, E_5N, E_5PUAN, der_5 and gder_5, and the same for 6.
    for (const QString& course : {QStringLiteral("5"), QStringLiteral("6")})
        addSingles(f, {"E_" + course + "D", "E_" + course + "Y", "E_" + course + "N", "E_" + course + "PUAN",
                       "der_" + course, "gder_" + course});
    // Each score index pairs the score with E_DERNO.
    t.indexes = {idx("E_Adi"),
                 idx("E_FENPUAN", {"E_FENPUAN", "E_DERNO"}),
                 idx("E_MATPUAN", {"E_MATPUAN", "E_DERNO"}),
                 idx("E_TURPUAN", {"E_TURPUAN", "E_DERNO"}),
                 idx("E_SOSPUAN", {"E_SOSPUAN", "E_DERNO"}),
                 idx("E_5PUAN", {"E_5PUAN", "E_DERNO"}),
                 idx("E_6PUAN", {"E_6PUAN", "E_DERNO"}),
                 idx("E_TOPPUAN", {"E_TOPPUAN", "E_DERNO"}),
                 idx("E_DERNO"),
                 idx("der_fen"),
                 idx("der_mat"),
                 idx("der_tur"),
                 idx("der_sos"),
                 idx("der_5"),
                 idx("der_6"),
                 idx("der_top"),
                 idx("GrupFen", {"E_Grno", "der_fen"}),
                 idx("GrupMat", {"E_Grno", "der_mat"}),
                 idx("GrupTur", {"E_Grno", "der_tur"}),
                 idx("GrupSos", {"E_Grno", "der_sos"}),
                 idx("Grup5", {"E_Grno", "der_5"}),
                 idx("Grup6", {"E_Grno", "der_6"}),
                 idx("GrupTop", {"E_Grno", "der_top"}),
                 idx("E_TOPPUANT"),
                 idx("E_Top_Der"),
                 idx("E_Top_Gr_Der", {"E_Grno", "E_Top_Der"}),
                 idx("E_TC")};
    return t;
}

// ---- topic maps, tallies and code lists ----

namespace {
const QStringList kTopicSubjects{"Tur", "Mat", "Fen", "Sos"};
}

TableLayout konuLayout(const QString& tableName)
{
    // s_No and SoruNo, then TurA, TurB, MatA … IngB: 12 fields, with the index over s_No and
    // SoruNo.
    TableLayout t{tableName, {txt("s_No", 4), txt("SoruNo", 2)}, {idx("s_no", {"s_No", "SoruNo"})}};
    addGrid(t.fields, kTopicSubjects + QStringList{"Ing"}, {"A", "B"},
            [](const QString& n) { return txt(n, 3); });
    return t;
}

TableLayout konuYLayout(const QString& tableName)
{
    TableLayout t{tableName, {txt("s_No", 4), txt("SoruNo", 2)}, {idx("s_no", {"s_No", "SoruNo"})}};
    // Tur, Mat, Fen and Sos with booklets A-E, stem outermost: 20 topic codes of 3 after the two
    // keys.
    addGrid(t.fields, kTopicSubjects, kBooklets5, [](const QString& n) { return txt(n, 3); });
    return t;
}

TableLayout konuDLayout(const QString& tableName)
{
    // SoruNo is 3 wide here; group number, group name and course stand before the topic codes, 25
    // fields in all.
    TableLayout t{tableName,
                  {txt("s_No", 4), txt("SoruNo", 3), txt("E_GrNo", 3), txt("E_GrAd", 25), txt("E_Ders", 10)},
                  {idx("s_no", {"s_No", "SoruNo"}), idx("E_GrNo", {"E_Grno"})}};
    addGrid(t.fields, kTopicSubjects, kBooklets5, [](const QString& n) { return txt(n, 3); });
    return t;
}

TableLayout topicTallyLayout(const QString& tableName)
{
    // One row per student number and topic code, with the index Bir over both.
    return TableLayout{tableName,
                       {txt("E_DERNO", 5), txt("Sec_Kod", 3), sng("Sor"), sng("Dog"), sng("Yan")},
                       {idx("Bir", {"E_Derno", "Sec_Kod"})}};
}

TableLayout dbsTopicTallyLayout(const QString& tableName)
{
    TableLayout t = topicTallyLayout(tableName);
    t.fields.front().size = 16; // E_DERNO: the DBS student number is up to 16 characters
    return t;
}

TableLayout topicListLayout(const QString& tableName)
{
    // Group number, group name and course, indexed on the group number.
    return TableLayout{
        tableName, {txt("E_GrNo", 3), txt("E_GrAd", 25), txt("E_Ders", 10)}, {idx("E_GrNo", {"E_Grno"})}};
}

// ---- dbs.mdb tables of the start-up steps ----

TableLayout puanTabloLayout()
{
    // A is a plain text, while B … F and Puan use txtZ; the six indexes A … F each cover s_no and
    // that letter.
    TableLayout t{"PuanTablo", {txt("s_no", 4), txt("A", 4)}, {idx("s_no")}};
    for (const QString& n : QStringList{"B", "C", "D", "E", "F", "Puan"})
        t.fields.push_back(txtZ(n, 4));
    for (const QString& n : QStringList{"A", "B", "C", "D", "E", "F"})
        t.indexes.push_back(idx(n, {"s_no", n}));
    return t;
}

TableLayout dbsMemoLayout()
{
    // A single memo field.
    return TableLayout{"dbsmemo", {dao::memo("memo1")}, {}};
}

TableLayout ogrenciDbsLayout(bool withOgrNo)
{
    TableLayout t{"Ogrenci",
                  {txt("s_no", 4), txt("E_Adi", 20), txt("E_Grno", 3), txt("E_DERNO", 5)},
                  {idx("E_DERNO"), idx("E_Adi"), idx("E_Grno", {"E_Grno", "E_DERNO"})}};
    // dbs.mdb's installation asks for E_OgrNo.
    if (withOgrNo)
        t.fields.push_back(txt("E_OgrNo", 16));
    return t;
}

const std::vector<TableLayout>& parentTables()
{
    // One table, Veli, built on the first call; each of its four text fields passes true to
    // dao::text.
    static const std::vector<TableLayout> tables = {TableLayout{
        QStringLiteral("Veli"),
        {dao::text(QStringLiteral("Derno"), 5, true), dao::text(QStringLiteral("Adi"), 25, true),
         dao::text(QStringLiteral("Soyadi"), 25, true), dao::text(QStringLiteral("ePostasi"), 100, true)},
        {dao::Index{QStringLiteral("Derno"), {QStringLiteral("Derno")}}}}};
    return tables;
}

} // namespace kuta::db
