/*
 * Builds, once and on first use, the eleven-row table of ExamTypeInfo indexed by int(ExamType),
 * and answers every per-type query from it. buildTable fills the rows in a fixed order, because
 * some rows are copies of others: YGS starts as a copy of the finished ÖSS row and SBS as a copy
 * of Fen. The four LYS rows come from one helper that derives their numbers and table names from
 * the LYS number. The None row keeps its defaults apart from its navigation. info() hands out
 * references into a function-local static array, so they stay valid for the whole run, and the
 * short accessors below only read from it.
 */
#include "app/examtype.h"

#include "app/appstate.h"
#include "app/openers.h"
#include "db/schema.h"

namespace kuta::app {

namespace {

using C = QuestionCounts;
using S = SharedRecordsets;
// One-letter aliases so that each nine-entry navigation array fits on one line and reads as a row
// of Off, On and Kept.
constexpr auto F = Availability::Off;
constexpr auto T = Availability::On;
constexpr auto K = Availability::Kept;

// The ÖSS counts in their order; YGS takes the first eleven.
const std::vector<CountField> kOssCounts = {
    {"MatSS", &C::Math},        {"geoss", &C::Geometry},  {"fizikss", &C::Physics},
    {"kimyass", &C::Chemistry}, {"biyoss", &C::Biology},  {"TurSS", &C::Turkish},
    {"tarss", &C::History},     {"Cogss", &C::Geography}, {"felss", &C::Philosophy},
    {"Soz1ss", &C::Verbal1},    {"Say1ss", &C::Numeric1}, {"Mat2", &C::Math2},
    {"Geo2", &C::Geometry2},    {"fiz2", &C::Physics2},   {"kim2", &C::Chemistry2},
    {"biy2", &C::Biology2},     {"Tur2", &C::Turkish2},   {"Cog2", &C::Geography2},
    {"Psi2", &C::Psychology2},  {"Tar2", &C::History2},   {"Ucog2", &C::Ucog2},
    {"Sos2", &C::Sociology2},   {"Man2", &C::Logic2},     {"Soz2ss", &C::Verbal2},
    {"Say2ss", &C::Numeric2},
};

// The ÖSS counts the report key row GeciciCevap carries (all but the verbal and
// numeric totals).
std::vector<CountField> reportCounts()
{
    // Drops every field whose name starts with "Soz" or "Say", case-sensitively. Of the 25 ÖSS
    // counts that removes Soz1ss, Say1ss, Soz2ss and Say2ss, leaving 21 in their original order.
    // "Sos2" stays, because it starts with "Sos" and not "Soz".
    std::vector<CountField> fields;
    for (const CountField& f : kOssCounts) {
        const QLatin1String name(f.field);
        if (!name.startsWith(QLatin1String("Soz")) && !name.startsWith(QLatin1String("Say")))
            fields.push_back(f);
    }
    return fields;
}

// Takes the first n entries of kOssCounts as a copy. There is no bounds check, so n must not
// exceed 25. With n = 11 the result runs from MatSS to Say1ss.
std::vector<CountField> firstCounts(int n)
{
    return {kOssCounts.begin(), kOssCounts.begin() + n};
}

// The key fields Tur1A..Fen2E of ÖSS (8 stems) and YGS (the first 4), booklet by booklet.
QStringList ossKeyFields(int stems)
{
    // The booklet is the outer loop and the stem the inner one, so the fields come grouped by
    // booklet. With stems = 4 the result is Tur1A, Sos1A, Mat1A, Fen1A, Tur1B, … Fen1E, which is
    // 20 fields. With 8 stems it is 40 fields. stems must not exceed the eight entries of kStems.
    static const QStringList kStems{"Tur1", "Sos1", "Mat1", "Fen1", "Tur2", "Sos2", "Mat2", "Fen2"};
    QStringList fields;
    for (const QChar booklet : QStringLiteral("ABCDE"))
        for (int i = 0; i < stems; ++i)
            fields << kStems[i] + booklet;
    return fields;
}

// Two booklets, A and B, with four key fields each, grouped booklet by booklet.
const QStringList kFenKeyFields{"FenCevA", "MatCevA", "TurCevA", "SosCevA",
                                "FenCevB", "MatCevB", "TurCevB", "SosCevB"};
const QStringList kDbsKeyFields{"sozel_a", "sozel_b", "sozel_c", "sozel_d", "sozel_e"};

// Makes an LYS row from its number n, for n from 1 to 4. For n = 3: the type is Lys1 + 2 = Lys3,
// startValue is 7, examSlot is 4, the tables are sabit5, cevap5 and L3Gecici, and the result
// prefix is "lys3". LYS rows get no key fields, report key table, topic openers or list previews
// here; buildTable sets lysListPreviews afterwards.
ExamTypeInfo lys(int n, int colour, RecordsetMember constants, RecordsetMember key, RecordsetMember staging,
                 const QString& constantsOpener, const QString& checkOpener, std::vector<CountField> counts)
{
    const QString no = QString::number(n);
    ExamTypeInfo t;
    t.type = ExamType(int(ExamType::Lys1) + n - 1);
    t.itemName = t.itemCaption = QStringLiteral("LYS") + no;
    t.vbColour = colour;
    t.startValue = 4 + n;
    t.lysNo = n;
    t.examSlot = 1 + n;
    t.captionWord = QStringLiteral("LYS%1 ").arg(n);
    t.captionDescription = true;
    t.backgroundPicture = QStringLiteral("resimlys%1.jpg").arg(n);
    t.navigation = {F, F, F, F, F, F, F, F, K};
    t.listsPane = QStringLiteral("LYSKarneler");
    t.lysCardPreview = QStringLiteral("PreKarneLYS%1yarimMatbu").arg(n);
    t.constantsTable = QStringLiteral("sabit%1").arg(n + 2);
    t.keyTable = QStringLiteral("cevap%1").arg(n + 2);
    t.stagingTable = QStringLiteral("L%1Gecici").arg(n);
    t.constantsRs = constants;
    t.keyRs = key;
    t.stagingRs = staging;
    t.resultPrefix = QStringLiteral("lys") + no;
    t.booklets = QStringLiteral("ABCDE");
    t.constantsOpener = constantsOpener;
    t.keyOpener = opener::LYSCevap;
    t.checkOpener = checkOpener;
    t.descriptionField = QStringLiteral("Aciklama");
    t.countFields = std::move(counts);
    return t;
}

std::array<ExamTypeInfo, 11> buildTable()
{
    std::array<ExamTypeInfo, 11> rows;
    // Row 0 is the None row. It keeps every default (vbColour -1, examSlot -1, empty tables and
    // openers) and only its navigation is set, to Kept for all nine controls.
    rows[0].navigation = {K, K, K, K, K, K, K, K, K};

    ExamTypeInfo& oss = rows[int(ExamType::Oss)];
    oss.type = ExamType::Oss;
    oss.itemName = oss.itemCaption = QStringLiteral("OSS");
    oss.vbColour = 0x0080FF;
    oss.startValue = 1;
    oss.examSlot = 0;
    oss.captionWord = QStringLiteral("ÖSS ");
    oss.captionDescription = true;
    oss.backgroundPicture = QStringLiteral("resimoss.jpg");
    oss.navigation = {F, F, F, T, F, T, T, T, T};
    oss.allExamsLists = true;
    oss.listsPane = QStringLiteral("Frame3");
    oss.allExamsTable = QStringLiteral("ossgenel");
    oss.constantsTable = QStringLiteral("sabit");
    oss.keyTable = QStringLiteral("Cevap");
    oss.stagingTable = QStringLiteral("OSGECICI");
    oss.reportKeyTable = QStringLiteral("GeciciCevap");
    oss.constantsRs = &S::SabitRs;
    oss.keyRs = &S::CevapRs;
    oss.stagingRs = &S::OsgeciciRs;
    oss.reportKeyRs = &S::GeciciCevapRs;
    oss.resultPrefix = QStringLiteral("oss");
    oss.booklets = QStringLiteral("ABCDE");
    oss.constantsOpener = opener::frmSABITLER;
    oss.keyOpener = opener::OssKeyPane;
    oss.checkOpener = opener::OssRecordCheck;
    oss.descriptionField = QStringLiteral("Aciklama");
    oss.countFields = kOssCounts;
    oss.keyFields = ossKeyFields(8);
    oss.reportKeyFields = ossKeyFields(8);
    oss.reportCountFields = reportCounts();
    oss.reportExamNo = true;
    oss.analysisPreview = QStringLiteral("preFrekans");
    oss.groupAnalysisPreview = QStringLiteral("preFrekans1");
    oss.analysisDoneText = QStringLiteral("ÖSS Soru Analizi yapıldı.");
    oss.studentAnalysisPreview = QStringLiteral("PreFrekOgr");

    ExamTypeInfo& ygs = rows[int(ExamType::Ygs)];
    // YGS starts as a full copy of the finished ÖSS row, so this must come after the ÖSS block.
    // Any column not reassigned below keeps its ÖSS value. That includes booklets,
    // descriptionField, captionDescription and all of the report key columns: reportKeyTable,
    // reportKeyRs, reportKeyFields, reportCountFields and reportExamNo.
    ygs = oss;
    ygs.type = ExamType::Ygs;
    ygs.itemName = QStringLiteral("ygs");
    ygs.itemCaption = QStringLiteral("YGS");
    ygs.vbColour = 0x808000;
    ygs.startValue = 4;
    ygs.examSlot = 1;
    ygs.captionWord = QStringLiteral("YGS ");
    ygs.backgroundPicture = QStringLiteral("resimygs.jpg");
    ygs.navigation = {F, T, T, T, F, F, T, F, F};
    ygs.allExamsLists = false;
    ygs.listsPane = QStringLiteral("Frame19");
    ygs.allExamsTable = QStringLiteral("ygsgenel");
    ygs.constantsTable = QStringLiteral("sabit2");
    ygs.keyTable = QStringLiteral("cevap2");
    ygs.stagingTable = QStringLiteral("YGGecici");
    ygs.sheetLetters = text::SheetLetters::Cp857Letters;
    ygs.sheetsByColumnLayout = true;
    ygs.constantsRs = &S::Sabit2Rs;
    ygs.keyRs = &S::Cevap2Rs;
    ygs.stagingRs = &S::YggeciciRs;
    ygs.resultPrefix = QStringLiteral("ygs");
    ygs.examTablePrefixes = {QStringLiteral("KonuY"), QStringLiteral("MaddeY")};
    ygs.constantsOpener = opener::frmSABITY;
    ygs.keyOpener = opener::YgsKeyPane;
    ygs.checkOpener = opener::frmYGSKontrol;
    ygs.topicEntryOpener = opener::KonuGirisY;
    ygs.topicCodeOpener = opener::frmKonularY;
    ygs.createTopicMap = &db::CreateKonuYTable;
    ygs.countFields = firstCounts(11);
    ygs.keyFields = ossKeyFields(4);
    ygs.analysisPreview = QStringLiteral("preFrekans");
    ygs.groupAnalysisPreview = QStringLiteral("preFrekans1");
    ygs.analysisDoneText = QStringLiteral("YGS Soru Analizi yapıldı.");
    // The only copied ÖSS column that YGS clears. An empty value means YGS has no per-student
    // analysis preview.
    ygs.studentAnalysisPreview.clear();

    // Each LYS type lists only its own question counts. Their field spellings (for example
    // "GeoSS", "FizSS") differ from the ÖSS ones, so each entry pairs a field name with the
    // QuestionCounts member it fills.
    rows[int(ExamType::Lys1)] =
        lys(1, 0x00C000, &S::Sabit3Rs, &S::Cevap3Rs, &S::L1GeciciRs, opener::frmSABITL1,
            opener::frmLYS1Kontrol, {{"MatSS", &C::Math}, {"GeoSS", &C::Geometry}});
    rows[int(ExamType::Lys2)] = lys(
        2, 0xC000C0, &S::Sabit4Rs, &S::Cevap4Rs, &S::L2GeciciRs, opener::frmSABITL2, opener::frmLYS2Kontrol,
        {{"FizSS", &C::Physics}, {"KimSS", &C::Chemistry}, {"BiySS", &C::Biology}});
    rows[int(ExamType::Lys3)] =
        lys(3, 0x808080, &S::Sabit5Rs, &S::Cevap5Rs, &S::L3GeciciRs, opener::frmSABITL3,
            opener::frmLYS3Kontrol, {{"TDESS", &C::Literature}, {"CogSS", &C::Geography}});
    rows[int(ExamType::Lys4)] = lys(
        4, 0x00C0C0, &S::Sabit6Rs, &S::Cevap6Rs, &S::L4GeciciRs, opener::frmSABITL4, opener::frmLYS4Kontrol,
        {{"TarSS", &C::History}, {"Cog2SS", &C::Geography2}, {"FelSS", &C::Philosophy}});
    // The three slots are the "Genel Liste MF", "TM" and "TS" buttons of the LYS card window. An
    // empty QString disables that button. So LYS1 offers MF and TM, LYS2 only MF, LYS3 TM and TS,
    // and LYS4 only TS.
    rows[int(ExamType::Lys1)].lysListPreviews = {QStringLiteral("PreListeL1DYN"),
                                                 QStringLiteral("PreListeL1DYNTM"), QString()};
    rows[int(ExamType::Lys2)].lysListPreviews = {QStringLiteral("PreListeL2DYN"), QString(), QString()};
    rows[int(ExamType::Lys3)].lysListPreviews = {QString(), QStringLiteral("PreListeL3DYN"),
                                                 QStringLiteral("PreListeL3DYNTS")};
    rows[int(ExamType::Lys4)].lysListPreviews = {QString(), QString(), QStringLiteral("PreListeL4DYN")};

    ExamTypeInfo& fen = rows[int(ExamType::Fen)];
    fen.type = ExamType::Fen;
    fen.itemName = fen.itemCaption = QStringLiteral("Fen");
    fen.vbColour = 0x0000C0;
    fen.startValue = 2;
    fen.examSlot = 6;
    // The Fen row's caption word is "SBS ", and SBS is later built as a copy of this row. Both
    // menu items therefore show the same caption word, colour and exam slot.
    fen.captionWord = QStringLiteral("SBS ");
    fen.backgroundPicture = QStringLiteral("resimoks.jpg");
    fen.navigation = {K, K, K, K, K, K, K, K, K};
    fen.allExamsLists = true;
    fen.listsPane = QStringLiteral("Frame7");
    fen.allExamsTable = QStringLiteral("fengenel");
    fen.constantsTable = QStringLiteral("sabit1");
    fen.keyTable = QStringLiteral("cevap1");
    fen.stagingTable = QStringLiteral("FNGECICI");
    fen.reportKeyTable = QStringLiteral("GeciciCevapF");
    fen.constantsRs = &S::Sabit1Rs;
    fen.keyRs = &S::Cevap1Rs;
    fen.stagingRs = &S::FngeciciRs;
    fen.reportKeyRs = &S::GeciciCevapFRs;
    fen.resultPrefix = QStringLiteral("fen");
    fen.examTablePrefixes = {QStringLiteral("Konu"), QStringLiteral("Madde")};
    fen.booklets = QStringLiteral("AB");
    fen.sheetLetters = text::SheetLetters::Cp857Letters;
    fen.sheetsByColumnLayout = true;
    fen.constantsOpener = opener::frmSabitSBS;
    fen.keyOpener = opener::FenKeyPane;
    fen.checkOpener = opener::frmOSGECICI;
    fen.topicEntryOpener = opener::KonuGiris;
    fen.topicCodeOpener = opener::frmKonular;
    fen.createTopicMap = &db::CreateKonuTable;
    fen.descriptionField = QStringLiteral("Aciklama");
    fen.countFields = {{"MatSS", &C::Math},
                       {"FenSS", &C::Science},
                       {"TurSS", &C::Turkish},
                       {"SosSS", &C::Social},
                       {"ingss", &C::English}};
    // A count field without a value reads as "0" for Fen and SBS. ÖSS, YGS and LYS leave
    // countFallback empty.
    fen.countFallback = QStringLiteral("0");
    fen.todayWhenNoDate = true;
    fen.keyFields = kFenKeyFields;
    fen.emptyKey = QString(30, u' ');
    fen.reportKeyFields = kFenKeyFields;
    fen.analysisPreview = QStringLiteral("preFrekansF");
    fen.groupAnalysisPreview = QStringLiteral("preFrekansF1");
    fen.analysisDoneText = QStringLiteral("Soru Analizi yapıldı.");
    fen.studentAnalysisPreview = QStringLiteral("PreFrekOgrF");

    ExamTypeInfo& sbs = rows[int(ExamType::Sbs)];
    // SBS is a full copy of the finished Fen row, so it shares Fen's colour, exam slot 6, tables,
    // recordsets and openers. Only the type, the names, startValue and navigation differ.
    sbs = fen;
    sbs.type = ExamType::Sbs;
    sbs.itemName = sbs.itemCaption = QStringLiteral("SBS");
    // startExamType skips a start value of 0, so no StartExamType value ever selects SBS. A value
    // of 2 selects Fen instead.
    sbs.startValue = 0;
    sbs.navigation = {T, T, T, T, T, T, T, T, T};

    ExamTypeInfo& dbs = rows[int(ExamType::Dbs)];
    dbs.type = ExamType::Dbs;
    dbs.itemName = dbs.itemCaption = QStringLiteral("DBS");
    dbs.vbColour = 0xC0C000;
    dbs.startValue = 3;
    dbs.examSlot = 7;
    dbs.captionWord = QStringLiteral("DBS ");
    dbs.backgroundPicture = QStringLiteral("resimdbs.jpg");
    dbs.navigation = {T, T, T, T, F, F, T, T, T};
    dbs.listsPane = QStringLiteral("Frame9");
    // DBS reuses the ÖSS table names (sabit, Cevap, OSGECICI, GeciciCevap) and the "oss" result
    // prefix. Setting db to WhichDb::Dbs and using separate DBS recordsets keeps these tables
    // apart from the ÖSS ones. allExamsLists stays false even though allExamsTable is set.
    dbs.allExamsTable = QStringLiteral("ossgenel");
    dbs.db = WhichDb::Dbs;
    dbs.constantsTable = QStringLiteral("sabit");
    dbs.keyTable = QStringLiteral("Cevap");
    dbs.stagingTable = QStringLiteral("OSGECICI");
    dbs.reportKeyTable = QStringLiteral("GeciciCevap");
    dbs.constantsRs = &S::SabitDbsRs;
    dbs.keyRs = &S::CevapDbsRs;
    dbs.stagingRs = &S::OsgeciciDbsRs;
    dbs.reportKeyRs = &S::GeciciCevapDbsRs;
    dbs.resultPrefix = QStringLiteral("oss");
    dbs.examTablePrefixes = {QStringLiteral("KonuD"), QStringLiteral("Madde")};
    dbs.pointsTable = QStringLiteral("PuanTablo");
    dbs.booklets = QStringLiteral("ABCDEF");
    dbs.sheetLetters = text::SheetLetters::Cp857Letters;
    dbs.sheetsByColumnLayout = true;
    dbs.constantsOpener = opener::frmSABITd;
    dbs.keyOpener = opener::DbsKeyPane;
    dbs.checkOpener = opener::frmDBSGECICI;
    dbs.topicEntryOpener = opener::KonuDBS;
    dbs.topicCodeOpener = opener::frmKonularDBS;
    dbs.createTopicMap = &db::CreateKonuDTable;
    dbs.resultGroupIndex = true;
    dbs.descriptionField = QStringLiteral("Ders8");
    dbs.courseTitle = true;
    dbs.keyFields = kDbsKeyFields;
    // An empty DBS key field reads as 100 blanks, where Fen uses 30.
    dbs.emptyKey = QString(100, u' ');
    dbs.reportKeyFields = kDbsKeyFields;
    dbs.reportExamNo = true;
    // Only DBS sets this to false, so a missing key row makes its report keys "" instead of Null.
    dbs.reportNullWithoutKey = false;
    dbs.analysisPreview = QStringLiteral("preFrekans");
    dbs.groupAnalysisPreview = QStringLiteral("preFrekans1");
    dbs.analysisDoneText = QStringLiteral("Soru Analizi yapıldı.");
    dbs.studentAnalysisPreview = QStringLiteral("PreFrekOgrD");

    ExamTypeInfo& tani = rows[int(ExamType::Tani)];
    tani.type = ExamType::Tani;
    tani.itemName = QStringLiteral("tani");
    tani.itemCaption = QStringLiteral("TANI");
    tani.vbColour = 0xC00000;
    tani.startValue = 9;
    tani.examSlot = 8;
    tani.listsPane = QStringLiteral("TaniListe");
    tani.captionWord = QStringLiteral("TANI ");
    tani.captionDescription = true;
    tani.backgroundPicture = QStringLiteral("resimtan.jpg");
    // TANI has no key fields, no report key table, no topic tables or topic openers, and no
    // allExamsTable. Its rows name six courses, Ders1 to Ders6.
    tani.navigation = {T, F, F, F, F, F, F, F, K};
    tani.constantsTable = QStringLiteral("sabit7");
    tani.keyTable = QStringLiteral("cevap7");
    tani.stagingTable = QStringLiteral("TGecici");
    tani.constantsRs = &S::Sabit7Rs;
    tani.keyRs = &S::Cevap7Rs;
    tani.stagingRs = &S::TGeciciRs;
    tani.resultPrefix = QStringLiteral("tani");
    tani.booklets = QStringLiteral("ABCD");
    tani.constantsOpener = opener::TaniSabit;
    tani.keyOpener = opener::TaniCevap;
    tani.checkOpener = opener::frmTaniKontrol;
    tani.descriptionField = QStringLiteral("Aciklama");
    tani.countFields = {{"TurSS", &C::Turkish}, {"MatSS", &C::Math},    {"FenSS", &C::Science},
                        {"SosSS", &C::Social},  {"Ce5SS", &C::History}, {"Ce6SS", &C::Geography}};
    tani.countFallback = QStringLiteral("0");
    tani.todayWhenNoDate = true;
    tani.courseNames = 6;
    return rows;
}

} // namespace

dao::Recordset* recordset(SharedRecordsets& rs, RecordsetMember member)
{
    // Applies the pointer-to-member to the shared state. A null member gives nullptr, and so does
    // a member whose unique_ptr holds no recordset.
    return member ? (rs.*member).get() : nullptr;
}

const ExamTypeInfo& info(ExamType type)
{
    // A function-local static, so buildTable runs once on the first call and that initialisation
    // is thread-safe. The rows then live until the program ends, which keeps every returned
    // reference valid.
    static const std::array<ExamTypeInfo, 11> rows = buildTable();
    const int index = int(type);
    // An index outside 0 to 10 falls back to row 0, the None row, instead of reading past the
    // array.
    return rows[index >= 0 && index < int(rows.size()) ? index : 0];
}

const std::array<ExamType, 10>& allExamTypes()
{
    static const std::array<ExamType, 10> types = {
        ExamType::Oss,  ExamType::Ygs, ExamType::Lys1, ExamType::Lys2, ExamType::Lys3,
        ExamType::Lys4, ExamType::Fen, ExamType::Sbs,  ExamType::Dbs,  ExamType::Tani};
    return types;
}

QString examTypeItemName(ExamType type)
{
    return info(type).itemName;
}

QString examTypeItemCaption(ExamType type)
{
    return info(type).itemCaption;
}

int examTypeVbColour(ExamType type)
{
    return info(type).vbColour;
}

QColor examTypeColour(ExamType type)
{
    const int vb = examTypeVbColour(type);
    if (vb < 0)
        return {};
    // Unpacks 0x00BBGGRR with the low byte as red. For ÖSS, 0x0080FF gives QColor(0xFF, 0x80,
    // 0x00). Fen and SBS share 0x0000C0 and so get the same colour.
    return QColor(vb & 0xFF, (vb >> 8) & 0xFF, (vb >> 16) & 0xFF);
}

ExamType startExamType(int value)
{
    // Scans in menu order and returns the first type whose startValue equals value. A value of 0
    // or below matches nothing, which keeps None and SBS from being chosen. For example, 7 returns
    // Lys3 (4 + 3), and any unmatched value returns Oss.
    for (ExamType type : allExamTypes())
        if (value > 0 && info(type).startValue == value)
            return type;
    return ExamType::Oss;
}

int lysNumber(ExamType type)
{
    // lysNo is set only by lys(), so every other row returns the default of 0.
    return info(type).lysNo;
}

} // namespace kuta::app
