// The member table of the sheet checking.
#include "checking/checkmembers.h"

#include "import/sheetlines.h"

#include <algorithm>

namespace kuta::checking {

using app::ExamType;
using import::TransferMember;

// Searches by each box's own index value, not by its position in boxes. For example, box(3) finds
// the booklet box wherever it sits in the list, and an index that no box has gives nullptr.
const RecordBox* CheckMember::box(int index) const
{
    for (const RecordBox& b : boxes)
        if (b.index == index)
            return &b;
    return nullptr;
}

int CheckMember::limit(const RecordBox& b, const app::AppState& state) const
{
    // A positive limit on the box wins. A box with limit 0, such as the Öğrenci No box of tani and
    // dbs, takes its width from the member's numberWidth for the current state. A member without
    // numberWidth falls back to 5.
    return b.limit > 0 ? b.limit : numberWidth ? numberWidth(state) : 5;
}

namespace {

// Each added piece is nine blanks and one digit, so digit N sits at column 10·N. kTens30 is thus
// 30 characters, the same length as units(30) printed beneath it.
const QString kTens30 = QStringLiteral("         1         2         3");
const QString kTens40 = kTens30 + QStringLiteral("         4");
const QString kTens50 = kTens40 + QStringLiteral("         5");
const QString kTens60 = kTens50 + QStringLiteral("         6");
const QString kUnits10 = QStringLiteral("1234567890");

QString units(int length)
{
    // Repeats the ten digits enough times and cuts the result to length. For example, 44 gives
    // five copies (50 characters) cut to 44, and 0 gives the empty text.
    return kUnits10.repeated((length + 9) / 10).left(length);
}

// StudentNoLength: 3..16, else 5 (as the settings read it).
int dbsNumberWidth(const app::AppState& state)
{
    const int n = state.settings.StudentNoLength;
    // For example, a setting of 12 gives 12, while 2 or 20 gives 5.
    return n >= 3 && n <= 16 ? n : 5;
}

int taniNumberWidth(const app::AppState& state)
{
    // Taken as stored, with no range check here.
    return state.sheets.TaniNumberWidth;
}

// A required identity box, and an answer box of the fixed-pitch font.
RecordBox required(int index, const QString& caption, const QString& field, int limit)
{
    // Offset 0 and required true; the members after the sixth take their defaults.
    return {index, caption, field, 0, limit, true};
}
RecordBox answers(int index, const QString& caption, const QString& field, int offset, int limit,
                  int padTo = 0)
{
    // The limit is passed twice, once as the box limit and again in the seventh position, followed
    // by padTo (0 unless given) and the fixed-pitch flag.
    RecordBox b{index, caption, field, offset, limit, false, limit, padTo, true};
    b.capitals = ui::Capitals::Key;
    return b;
}
// The required booklet box (index 3): a mark of the sheet, typed by the key rule.
RecordBox booklet(const QString& field)
{
    // Index 3 is the same in every exam member. Among the guidance members only ABKÖ uses index 3,
    // for Cinsiyet.
    RecordBox b = required(3, "Kitapçık Türü", field, 1);
    b.capitals = ui::Capitals::Key;
    return b;
}

CheckMember ygs()
{
    CheckMember m;
    m.formName = "frmYGSKontrol";
    m.type = ExamType::Ygs;
    m.boxArray = "txtFi";
    // Sosyal and Fen reuse the fields of Türkçe and Matematik at offset 50, so each field carries
    // two 50-character tests. For example, Sosyal reads characters 51-100 of E_CevSoz1.
    m.boxes = {required(0, "Soyadı Adı", "E_Adi", 18),
               required(1, "Grup No", "E_Grno", 3),
               required(2, "Öğrenci No", "E_DERNO", 5),
               booklet("E_Kt"),
               {13, "Bölümü", "E_Bolum", 0, 1, false, 0, 1},
               {12, "TC Kimlik No", "E_Kimlik", 0, 11, false, 0, 11},
               answers(4, "Türkçe", "E_CevSoz1", 0, 50, 50),
               answers(5, "Matematik", "E_CevSay1", 0, 50, 50),
               answers(6, "Sosyal", "E_CevSoz1", 50, 50, 50),
               answers(7, "Fen", "E_CevSay1", 50, 50, 50),
               {8, "Ev Telefonu", "E_Evtel", 0, 10, false, 0, 0, true},
               {9, "Cep Telefonu", "E_Ceptel", 0, 10, false, 0, 0, true}};
    m.rulers = {{4, "Label16(0)", kTens50, "Label14(0)", units(50)}};
    m.legendName = "Label2";
    m.legend = {"YGS ",
                "Ad Soyad........18 ",
                "Grup No..........3 ",
                "Öğr. No..........5 ",
                "Kitapçık.........1 ",
                "Bölüm............1 ",
                "TC Kimlik.......11 ",
                "Türkçe..........50 ",
                "Matematik.......50 ",
                "Sosyal..........50 ",
                "Fen.............50 ",
                "Ev Tel..........10 ",
                "Cep Tel.........10 "};
    m.back = m.labelBack = QColor(0, 128, 128);
    m.labelText = QColor(255, 255, 0);
    m.titledFrame = true;
    // The state is ignored: the student number width is fixed at 5, the same as box 2's limit.
    m.layout = [](const app::AppState&) { return import::presetSheetLayout(TransferMember::Y, 5); };
    m.emptyTableKeepsFile = true;
    m.pathInState = true;
    m.grid = import::GridMember::FrmGridY;
    // Each answer box index is paired with a key stem and its width; for example, box 4 goes with
    // "Tur1" and 50.
    m.keyBoxes = {{4, {"Tur1", 50}}, {5, {"Mat1", 50}}, {6, {"Sos1", 50}}, {7, {"Fen1", 50}}};
    m.bookletMessage = true;
    return m;
}

CheckMember fenSbs()
{
    CheckMember m;
    m.formName = "frmOSGECICI";
    m.type = ExamType::Fen;
    m.boxArray = "txtFields";
    // Telefon and TC Kimlik are optional boxes, and their limit is repeated in the seventh
    // position.
    m.boxes = {required(0, "Soyadı Adı", "E_Adi", 20),        required(1, "Grup No", "E_Grno", 3),
               required(2, "Öğrenci No", "E_DERNO", 5),       {9, "Telefon ", "E_TelNo", 0, 10, false, 10},
               {8, "TC Kimlik No", "E_TC", 0, 11, false, 11}, booklet("E_Kt"),
               answers(6, "Türkçe", "E_CEVTUR", 0, 30),       answers(5, "Matematik", "E_CEVMAT", 0, 30),
               answers(4, "Fen Bilgisi", "E_CevFen", 0, 30),  answers(7, "Sosyal", "E_CEVSOS", 0, 30),
               answers(10, "Yabancı Dil", "E_CEVING", 0, 30), {11, "Okul Kodu (Grup 2)", "E_Gr2", 0, 3}};
    m.rulers = {{6, "Label4", kTens30, "Label2", units(30)}};
    m.legendName = "Label3";
    m.legend = {"SBS ",
                "Ad Soyad........20 ",
                "Grup No..........3 ",
                "Öğr. No..........5 ",
                "Telefon.........10 ",
                "TC Kimlik.......11 ",
                "Kitapçık.........1 ",
                "Türkçe..........30 ",
                "Matematik.......30 ",
                "Fen.............30 ",
                "Sosyal..........30 ",
                "Yab. Dil........30 ",
                "Grup 2...........3 "};
    m.back = m.labelBack = QColor(192, 0, 0);
    m.labelText = QColor(255, 255, 0);
    m.layout = [](const app::AppState&) { return import::presetSheetLayout(TransferMember::S2, 5); };
    m.emptyPieces = {{"E_CEVING", " "}, {"E_Gr2", " "}};
    m.grid = import::GridMember::FrmGridF;
    m.keyBoxes = {{4, {"FenCev", 30}},
                  {5, {"MatCev", 30}},
                  {6, {"TurCev", 30}},
                  {7, {"SosCev", 30}},
                  {10, {"IngCev", 30}}};
    return m;
}

CheckMember tani()
{
    CheckMember m;
    m.formName = "frmTaniKontrol";
    m.type = ExamType::Tani;
    m.boxArray = "txtFields";
    // Öğrenci No has limit 0, so limit() takes its width from taniNumberWidth each time it is
    // asked.
    m.boxes = {required(0, "Soyadı Adı", "E_Adi", 20),
               required(2, "Öğrenci No", "E_Derno", 0),
               {8, "TC Kimlik No", "E_TC", 0, 11, false, 11},
               booklet("E_Kt"),
               answers(6, "Ders 1", "E_CevTur", 0, 50),
               answers(5, "Ders 2", "E_CevMat", 0, 50),
               answers(4, "Ders 3", "E_CevFen", 0, 50),
               answers(7, "Ders 4", "E_CevSos", 0, 50),
               required(1, "Grup No", "E_GrNo", 3),
               {9, "Cinsiyet", "E_Gr2", 0, 1, false, 1, 0, false, true},
               answers(11, "Ders 5", "E_Cev5", 0, 50),
               answers(10, "Ders 6", "E_Cev6", 0, 50)};
    m.rulers = {{6, "Label4", kTens50, "Label2", units(50)}};
    m.legendName = "Label3";
    m.legend = {"TANI ",           "Ad..........20 ", "Öğr. No.....10 ", "TC Kimlik...11 ", "Kitapçık.....1 ",
                "Ders1.......50 ", "Ders2.......50 ", "Ders3.......50 ", "Ders4.......50 ", "Grup.........3 ",
                "Cinsiyet.....1",  "Ders5.......50 ", "Ders6.......50 "};
    m.legendEndsWithLineEnd = false;
    m.back = m.labelBack = QColor(0, 0, 192);
    m.labelText = QColor(255, 255, 0);
    // Reads the same TaniNumberWidth setting as numberWidth, so the sheet layout and the number
    // box follow one value.
    m.layout = [](const app::AppState& s) { return db::taniSheetLayout(s.sheets.TaniNumberWidth); };
    m.numberWidth = &taniNumberWidth;
    // The two extra answer fields get 50 blanks, the width of their answer boxes 11 and 10.
    m.emptyPieces = {{"E_Gr2", " "}, {"E_Cev5", QString(50, u' ')}, {"E_Cev6", QString(50, u' ')}};
    m.trimmedOnWrite = "E_Gr2";
    m.keyBoxes = {{6, {"TurCev", 50}}, {5, {"MatCev", 50}}, {4, {"FenCev", 50}},
                  {7, {"SosCev", 50}}, {11, {"Cev5", 50}},  {10, {"Cev6", 50}}};
    m.saveChecksBooklet = true; // the evaluation leaves a sheet of any other booklet out
    return m;
}

CheckMember dbs()
{
    CheckMember m;
    m.formName = "frmDBSGECICI";
    m.type = ExamType::Dbs;
    m.boxArray = "txtFields";
    // Boxes 4 and 5 both write E_CEVSOS, at offsets 0 and 60, so one field holds up to 120
    // answers. The second box has no caption.
    m.boxes = {required(0, "Soyadı Adı", "E_Adi", 20),    required(1, "Grup No", "E_Grno", 3),
               required(2, "Öğrenci No", "E_DERNO", 0),   booklet("E_Kt"),
               answers(4, "Test", "E_CEVSOS", 0, 60, 60), answers(5, {}, "E_CEVSOS", 60, 60)};
    m.rulers = {
        {4, "Label4", kTens60, "Label2", units(60)},
        {5, "Label7", "6         7         8         9       10        11        12", "Label6", units(60)}};
    m.legendName = "Label3";
    m.legend = {"DBS ",
                "Ad Soyad.......20 ",
                "Grup No.........3 ",
                "Öğr. No....3 - 11 ",
                "Kitapçık........1 ",
                "Cevaplar....<=120 "};
    m.back = m.labelBack = QColor(0, 192, 192);
    m.labelText = QColor(0, 0, 0);
    m.layout = [](const app::AppState& s) {
        // The number column follows StudentNoLength through dbsNumberWidth, the same function box
        // 2's width comes from.
        return import::presetSheetLayout(TransferMember::D, dbsNumberWidth(s));
    };
    m.numberWidth = &dbsNumberWidth;
    m.nameSearchWithNumber = true;
    m.grid = import::GridMember::FrmGridD;
    m.keyBoxes = {{4, {{}, 60, true}}, {5, {{}, 60, true}}};
    return m;
}

CheckMember oss()
{
    CheckMember m;
    m.formName = "OssRecordCheck";
    m.type = ExamType::Oss;
    m.pane = true;
    m.boxArray = "txtFi";
    // Each of the four answer fields holds two 30-character tests at offsets 0 and 30, for eight
    // answer boxes in all.
    m.boxes = {required(0, "Soyadı Adı", "E_Adi", 18),
               required(1, "Grup No", "E_Grno", 3),
               required(2, "Öğrenci No", "E_DERNO", 5),
               required(12, "TC Kimlik No", "E_Kimlik", 11),
               required(13, "Bölümü", "E_Bolum", 1),
               booklet("E_Kt"),
               answers(4, "Türkçe - 1", "E_CevSoz1", 0, 30, 30),
               answers(5, "Sosyal - 1", "E_CevSoz1", 30, 30, 30),
               answers(6, "Matematik - 1", "E_CevSay1", 0, 30, 30),
               answers(7, "Fen - 1", "E_CevSay1", 30, 30, 30),
               answers(8, "Türkçe - 2", "E_CEVSOZ2", 0, 30, 30),
               answers(9, "Sosyal - 2", "E_CEVSOZ2", 30, 30, 30),
               answers(10, "Matematik - 2", "E_CEVSAY2", 0, 30, 30),
               answers(11, "Fen - 2", "E_CEVSAY2", 30, 30, 30)};
    m.rulers = {{4, "Label16(0)", kTens30, "Label14(0)", units(30)},
                {8, "Label16(1)", kTens30, "Label14(1)", units(30)}};
    m.back = m.labelBack = QColor(0, 0, 128);
    m.labelText = QColor(255, 255, 255);
    m.titledFrame = true;
    m.rowStep = 300;
    m.layout = [](const app::AppState&) { return db::ossSheetLayout(); };
    m.pathInState = true;
    m.nameSearchWithNumber = true;
    m.grid = import::GridMember::FrmGrid;
    m.gridWhenEmpty = true;
    // Boxes 4 through 11 each get a key box with an empty stem and width 30, one for each answer
    // box.
    for (int i = 4; i <= 11; ++i)
        m.keyBoxes.push_back({i, {{}, 30}});
    m.ossKey = true;
    m.bookletMessage = true;
    return m;
}

// The LYS sheet as the checking window stores it: the name columns Ad (1-10) and Soyad
// (11-21) are the two pieces of E_Adi, joined into it on load and cut from it again
// when the file is written.
db::SheetLayout lysCheckLayout(int lysNo)
{
    // Only the field names change; the columns keep their order and positions, so Ad fills
    // characters 1-10 of E_Adi and Soyad fills 11-21.
    db::SheetLayout layout = db::lysSheetLayout(lysNo);
    for (db::SheetColumn& c : layout.columns)
        if (c.field == QLatin1String("Ad") || c.field == QLatin1String("Soyad"))
            c.field = QStringLiteral("E_Adi");
    return layout;
}

// One instantiation per LYS number gives a plain function pointer that already carries its number.
// A lambda capturing lysNo could not be passed as that pointer type.
template <int LysNo>
db::SheetLayout lysLayout(const app::AppState&)
{
    return lysCheckLayout(LysNo);
}

// An answer box of an LYS test and the key fields it fills (stem and booklet letter).
struct LysSubject
{
    QString caption, field;
    int width;
    QString keyStem;
};

// The LYS1..LYS4 windows: the same form, their subjects (boxes 6, 5 and 10) and legend.
CheckMember lys(int lysNo, db::SheetLayout (*layout)(const app::AppState&), const QColor& colour,
                const std::vector<LysSubject>& subjects, const QString& tens, const QStringList& legend,
                bool legendEndsWithLineEnd = true)
{
    // The i-th subject goes to the i-th of these boxes, so subjects must hold one to three
    // entries. front() below also needs at least one.
    static const int subjectBoxes[] = {6, 5, 10};
    CheckMember m;
    m.formName = QStringLiteral("frmLYS%1Kontrol").arg(lysNo);
    // Relies on the LYS values following Lys1 in order; for example, lysNo 3 gives Lys1 plus 2.
    m.type = ExamType(int(ExamType::Lys1) + lysNo - 1);
    m.boxArray = "txtFields";
    // Ad (offset 0, width 10) and Soyad (offset 10, width 11) are two boxes on one E_Adi field of
    // 21 characters. Only Ad is required.
    m.boxes = {{0, "Ad", "E_Adi", 0, 10, true, 0, 10},
               {7, "Soyad", "E_Adi", 10, 11, false, 11, 11, false, false, 9},
               required(1, "Grup No", "E_Grno", 4),
               required(2, "Öğrenci No", "E_DERNO", 5),
               booklet("E_Kt"),
               {4, "Bölüm", "E_Bolum", 0, 1, false, 1},
               {8, "TC Kimlik No", "E_Kimlik", 0, 11, false, 11}};
    for (size_t i = 0; i < subjects.size(); ++i) {
        const LysSubject& s = subjects[i];
        m.boxes.push_back(answers(subjectBoxes[i], s.caption, s.field, 0, s.width));
        m.keyBoxes.push_back({subjectBoxes[i], {s.keyStem, s.width}});
    }
    m.boxes.push_back({9, "Cep Telefonu", "E_CepTel", 0, 10, false, 10, 0, false, false, 7});
    // The units row is sized to the first subject, the one in box 6.
    m.rulers = {{6, "Label4", tens, "Label2", units(subjects.front().width)}};
    m.legendName = "Label3";
    m.legend = legend;
    m.legendEndsWithLineEnd = legendEndsWithLineEnd;
    m.back = m.labelBack = colour;
    m.labelText = QColor(255, 255, 0);
    m.layout = layout;
    m.grid = import::GridMember::frmGridLYSS;
    m.saveChecksBooklet = true;
    m.leaveButton = true;
    m.searchCaptions = true;
    return m;
}

CheckMember lys1()
{
    return lys(1, &lysLayout<1>, QColor(0, 192, 0),
               {{"Matematik", "E_Mat", 50, "MAT"}, {"Geometri", "E_Geo", 30, "GEO"}}, kTens50,
               {"LYS1 ", "Ad.........10 ", "Soyad......11 ", "Grup No.....4 ", "Öğr. No.....5 ",
                "Kitapçık....1 ", "Bölüm.......1 ", "TC Kimlik..11 ", "Matematik..50 ", "Geometri...30 ",
                "Cep Tel....10 "});
}

CheckMember lys2()
{
    return lys(
        2, &lysLayout<2>, QColor(192, 0, 192),
        {{"Fizik", "E_Fiz", 30, "FIZ"}, {"Kimya", "E_Kim", 30, "KIM"}, {"Biyoloji", "E_Biy", 30, "BIY"}},
        kTens30,
        {"LYS2 ", "Ad.........10 ", "Soyad......11 ", "Grup No.....4 ", "Öğr. No.....5 ", "Kitapçık....1 ",
         "Bölüm.......1 ", "TC Kimlik..11 ", "Fizik......30 ", "Kimya......30 ", "Biyoloji...30 ",
         "Cep Tel....10"},
        false);
}

CheckMember lys3()
{
    return lys(3, &lysLayout<3>, QColor(128, 128, 128),
               {{"T.D.Edebiyatı", "E_TDE", 56, "TDE"}, {"Coğrafya 1", "E_Cog", 24, "COG"}}, kTens50,
               {"LYS3 ", "Ad............10 ", "Soyad.........11 ", "Grup No........4 ", "Öğr. No........5 ",
                "Kitapçık.......1 ", "Bölüm..........1 ", "TC Kimlik.....11 ", "T.D.Edebiyatı.56 ",
                "Coğrafya 1....24 ", "Cep Tel.......10 "});
}

CheckMember lys4()
{
    return lys(4, &lysLayout<4>, QColor(192, 192, 0),
               {{"Tarih", "E_Tar", 44, "Tar"},
                {"Coğrafya 2", "E_Cog2", 44, "Cog2"},
                {"Felsefe", "E_Fel", 44, "Fel"}},
               kTens40,
               {"LYS4 ", "Ad..........10 ", "Soyad.......11 ", "Grup No......4 ", "Öğr. No......5 ",
                "Kitapçık.....1 ", "Bölüm........1 ", "TC Kimlik...11 ", "Tarih.......44 ", "Coğrafya 2..44 ",
                "Felsefe.....44 ", "Cep Tel.....10 "});
}

// A box of a guidance sheet: every character typed becomes its Turkish capital, the
// value is stored filled with blanks to its width, and an empty optional box is filled
// with blanks by "Kaydet".
RecordBox guidanceBox(int index, const QString& caption, const QString& field, int limit, bool required,
                      int offset = 0, bool fixedPitch = false)
{
    // Required boxes put 0 in the seventh position and optional boxes put their limit there; the
    // eighth is the limit in both cases. For example, Telefon gives 10 and 10, and Soyadı Adı
    // gives 0 and 19.
    RecordBox b{index, caption, field, offset, limit, required, required ? 0 : limit, limit, fixedPitch};
    b.capitals = ui::Capitals::Turkish;
    return b;
}

// What the guidance members share: rehber.mdb, no booklet, no key, no grid, modal over
// the questionnaire window, the search captions and one ruler over the first answer box.
CheckMember guidanceMember(const QString& formName, const QString& caption, const QColor& colour,
                           db::SheetLayout (*layout)(const app::AppState&))
{
    CheckMember m;
    m.formName = formName;
    m.database = db::DbKind::Guidance;
    m.caption = caption;
    m.modal = true;
    m.boxArray = "txtFields";
    m.bookletBox = -1;
    m.rulers = {{6, "Label4", kTens50, "Label2", units(50)}};
    m.back = m.labelBack = colour;
    m.labelText = QColor(0, 0, 0);
    m.layout = layout;
    m.searchCaptions = true;
    m.keyButton = false;
    m.tableInert = true;
    return m;
}

const QString kGuidanceCaption = QStringLiteral("Okunan Kağıtların Kontrolü (%1)");

// ABKÖ and KDE: one window, its caption and colour the questionnaire's, chosen at the
// first activation; the design look is ABKÖ's.
CheckMember abkoKde(const QString& formName, const QString& designScale, const QColor& designColour)
{
    CheckMember m = guidanceMember(formName, kGuidanceCaption.arg(designScale), designColour,
                                   [](const app::AppState&) { return db::abkoSheetLayout(); });
    // The five answer boxes cut E_CevFen at offsets 0, 50, 100, 150 and 200, giving 230 positions
    // (four of 50 and one of 30). This matches the captions' numbering.
    m.boxes = {guidanceBox(0, "Soyadı Adı", "E_Adi", 19, true),
               guidanceBox(1, "Grup No", "E_Grno", 3, true),
               guidanceBox(2, "Öğrenci No", "E_DERNO", 5, true),
               guidanceBox(9, "Telefon ", "E_TelNo", 10, false),
               guidanceBox(8, "TC Kimlik No", "E_TC", 11, false),
               guidanceBox(3, "Cinsiyet", "E_Cins", 1, true),
               guidanceBox(6, "1 - 50", "E_CevFen", 50, false, 0, true),
               guidanceBox(5, "51 - 100", "E_CevFen", 50, false, 50, true),
               guidanceBox(4, "101 - 150", "E_CevFen", 50, false, 100, true),
               guidanceBox(7, "151 - 200", "E_CevFen", 50, false, 150, true),
               guidanceBox(10, "201 - 230", "E_CevFen", 30, false, 200, true)};
    return m;
}

CheckMember abko()
{
    CheckMember m = abkoKde("frmOSGECICIr", "ABKÖ", QColor(255, 192, 128));
    // Only ABKÖ gets these looks; pte, built by the same function, keeps the single caption and
    // colour set by abkoKde.
    m.looks = {{0, kGuidanceCaption.arg("ABKÖ"), QColor(255, 192, 128)},
               {3, kGuidanceCaption.arg("KDE"), QColor(255, 128, 255)}};
    return m;
}

// Its PTE twin: a row of the family that nothing opens.
CheckMember pte()
{
    CheckMember m = abkoKde("frmOSGECICIp", "PTE", QColor(255, 128, 128));
    // The same boxes and layout as ABKÖ, with hasOpener cleared.
    m.hasOpener = false;
    return m;
}

// SKÖ and ÇDDÖ: the five (six) boxes and the layout help.
CheckMember skoCddo(const QString& formName, const QString& scale, const QColor& colour,
                    db::SheetLayout (*layout)(const app::AppState&), int answers)
{
    CheckMember m = guidanceMember(formName, kGuidanceCaption.arg(scale), colour, layout);
    m.boxes = {guidanceBox(0, "Soyadı Adı", "AdSoyad", 19, true), guidanceBox(1, "Grup No", "Grup", 3, true),
               guidanceBox(2, "Öğrenci No", "Numara", 5, true),
               guidanceBox(9, "Telefon ", "Telefon", 10, false),
               guidanceBox(6, "1 - 50", "Cevap", 50, false, 0, true)};
    // The answer count decides the second box. SKÖ's 50 fits in box 6 alone, while ÇDDÖ's 73 adds
    // box 5 with width 23 at offset 50.
    if (answers > 50)
        m.boxes.push_back(guidanceBox(5, "51 - 100", "Cevap", answers - 50, false, 50, true));
    m.layoutHelpTitle = "FMT için alan sırası:";
    // The help repeats the box widths 19, 3, 5 and 10 and the answer count; for example, ÇDDÖ's
    // line reads "73 karakter".
    m.layoutHelp = {{"Adı Soyadı", "19 karakter"},
                    {"Grup No", "3 karakter"},
                    {"Öğrenci No", "5 karakter"},
                    {"Telefon", "10 karakter"},
                    {"Cevaplar", QStringLiteral("%1 karakter").arg(answers)}};
    return m;
}

CheckMember sko()
{
    return skoCddo(
        "frmSKO", "SKÖ", QColor(128, 128, 255), [](const app::AppState&) { return db::skoSheetLayout(); },
        50);
}

CheckMember cddo()
{
    return skoCddo(
        "frmCDDO", "ÇDDÖ", QColor(192, 255, 192), [](const app::AppState&) { return db::cddoSheetLayout(); },
        73);
}

} // namespace

const std::vector<CheckMember>& checkMembers()
{
    // Built once on first call and never changed afterwards, so pointers returned from it stay
    // valid for the program's life. Its order is the search order of both look-ups below.
    static const std::vector<CheckMember> members{ygs(),  fenSbs(), tani(), dbs(), oss(), lys1(), lys2(),
                                                  lys3(), lys4(),   abko(), pte(), sko(), cddo()};
    return members;
}

const CheckMember* checkMemberFor(ExamType type)
{
    if (type == ExamType::None)
        return nullptr; // the guidance members have none
    // Only fenSbs carries Fen, so Sbs and Fen both resolve to that one member.
    const ExamType own = type == ExamType::Sbs ? ExamType::Fen : type;
    for (const CheckMember& m : checkMembers())
        if (m.type == own)
            return &m;
    return nullptr;
}

const CheckMember* checkMemberNamed(const QString& formName)
{
    // An exact, case-sensitive comparison. frmOSGECICI and frmOSGECICIr, for example, name
    // different members, and an unknown name gives nullptr.
    for (const CheckMember& m : checkMembers())
        if (m.formName == formName)
            return &m;
    return nullptr;
}

} // namespace kuta::checking
