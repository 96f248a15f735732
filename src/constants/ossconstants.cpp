/*
 * Lays out the OSS constants window, frmSABITLER, from row tables, and adds the behaviour the
 * shared ConstantsForm lacks. ossConstantsConfig places the heading boxes and the Frame1 means,
 * deviations and bounds for both sections. It also places the Frame3 and Frame4 question counts
 * and the Frame2 shortcut formulas with their coefficient grid. On every box edit, changed()
 * recomputes the four section totals and rechecks whether saving is allowed. Check1 swaps Frame1
 * for Frame2. The buttons run the bound calculation, load defaults from sinav.ini or konu.ini, and
 * publish copies the heading and the section-1 counts into ExamDetails.
 */
#include "constants/ossconstants.h"

#include "app/settings.h"
#include "exams/examdetails.h"
#include "platform/text/dates.h"
#include "platform/text/vb.h"
#include "platform/ui/dialogs.h"

#include <QDir>

namespace kuta::constants {

namespace {

// Every box in this window is an index into this one txtFields array.
const QString T = QStringLiteral("txtFields");

// A question count of a section frame: caption at Left 120, box at Left 2040.
struct CountRow
{
    // Shared by the caption and the box; only box 61's caption is moved, see add() below.
    int top;
    const char* caption;
    int box;
    const char* field;
};

// Boxes 0 and 5 are the totals of the rows beneath them: 0 sums 1, 80, 2, 3 and 4, and 5 sums 6 to
// 9.
const CountRow kSection1[] = {
    {240, "Sayısal Soru Sayısı", 0, "Say1ss"},  {555, "Matematik Soru Sayısı", 1, "MatSS"},
    {870, "Geometri Soru Sayısı", 80, "geoss"}, {1185, "Fizik Soru Sayısı", 2, "fizikss"},
    {1500, "Kimya Soru Sayısı", 3, "kimyass"},  {1815, "Biyoloji Soru Sayısı", 4, "biyoss"},
    {2130, "Sözel Soru Sayısı", 5, "Soz1ss"},   {2445, "Türkçe Soru Sayısı", 6, "TurSS"},
    {2760, "Tarih Soru Sayısı", 7, "tarss"},    {3075, "Coğrafya Soru Sayısı", 8, "Cogss"},
    {3390, "Felsefe Soru Sayısı", 9, "felss"},
};
// Boxes 48 and 53 are the section-2 totals: 48 sums 49, 59, 50, 51 and 52, and 53 sums 54 to 58,
// 60 and 61.
const CountRow kSection2[] = {
    {240, "Sayısal Soru Sayısı", 48, "Say2ss"},    {555, "Matematik Soru Sayısı", 49, "Mat2"},
    {870, "Geometri Soru Sayısı", 59, "Geo2"},     {1185, "Fizik Soru Sayısı", 50, "fiz2"},
    {1500, "Kimya Soru Sayısı", 51, "kim2"},       {1815, "Biyoloji Soru Sayısı", 52, "biy2"},
    {2130, "Sözel Soru Sayısı", 53, "Soz2ss"},     {2445, "Türk D. E. Soru Sayısı", 54, "Tur2"},
    {2760, "T. Coğrafyası Soru Say.", 55, "Cog2"}, {3075, "Psikoloji Soru Sayısı", 56, "Psi2"},
    {3390, "Tarih Soru Sayısı", 57, "Tar2"},       {3705, "Ü. Coğrafyası Soru Say.", 58, "Ucog2"},
    {4020, "Sosyoloji Soru Sayısı", 60, "Sos2"},   {4335, "Mantık Soru Sayısı", 61, "Man2"},
};

// Means and deviations: row caption, Top, and per section (Ortalama box, field, Sapma box, field).
struct MeanRow
{
    const char* caption;
    int top;
    const char* stem;
    int mean1, sapma1, mean2, sapma2;
};
// The field name is the stem, plus "2" in section 2, plus _ORT or _SAP. For example, Sözel in
// section 2 is SOZ2_ORT in box 63 and SOZ2_SAP in box 62.
const MeanRow kMeans[] = {
    {"Sözel", 960, "SOZ", 16, 15, 63, 62},      {"Sayısal", 1440, "SAY", 18, 17, 65, 64},
    {"Türkçe", 1920, "TUR", 20, 19, 67, 66},    {"Sosyal", 2400, "SOS", 24, 23, 71, 70},
    {"Matematik", 2880, "MAT", 22, 21, 69, 68}, {"Fen Bilgisi", 3360, "FEN", 26, 25, 73, 72},
};

struct BoundRow
{
    const char* caption;
    int top;
    int high1, low1, high2, low2;
    const char *fHigh1, *fLow1, *fHigh2, *fLow2;
};
// Each row gives, for each section, the high and low boxes and their fields.
const BoundRow kBounds[] = {
    {"Sözel", 4440, 27, 28, 74, 75, "Sozsoz", "Sozsay", "Soz2soz", "Soz2say"},
    {"Sayısal", 4920, 29, 30, 76, 77, "Saysoz", "Saysay", "Say2soz", "Say2say"},
    {"Eşit Ağırlıklı", 5400, 31, 32, 78, 79, "Easoz", "Easay", "Ea2soz", "Ea2say"},
};

// Each row holds its caption and then the fields of the five columns Taban to Fen. They map to
// boxes 33 + 5*row + col, so 33 to 47.
const char* const kShortcutRows[3][6] = {
    {"Sözel", "fsostab", "fsotkat", "fsoskat", "fsomkat", "fsofkat"},
    {"Sayısal", "fsaytab", "fsatkat", "fsaskat", "fsamkat", "fsafkat"},
    {"Eşit Ağırlık", "featab", "featkat", "feaskat", "feamkat", "feafkat"},
};

// The tables hold UTF-8 Turkish text, so they are decoded explicitly.
QString u(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

FormConfig ossConstantsConfig()
{
    using K = BoxKind;
    using F = Fallback;
    FormConfig c;
    c.name = QStringLiteral("frmSABITLER");
    c.caption = QStringLiteral("Sabitlerin Girilmesi");
    c.examType = app::ExamType::Oss;
    c.width = 13500;
    c.height = 9480;
    // Frame1 and Frame2 share one rectangle, and Frame2 starts hidden. changed() shows exactly one
    // of them, according to Check1.
    c.frames = {
        {"Frame1", "", "", 120, 2160, 7455, 6375},
        {"Frame2", "", "", 120, 2160, 7455, 6375, false},
        {"Frame3", "1. Bölüm", "", 7800, 2160, 2655, 6375},
        {"Frame4", "2. Bölüm", "", 10680, 2160, 2655, 6375},
    };
    auto& L = c.labels;
    auto& B = c.boxes;
    auto label = [&L](const QString& caption, const QString& parent, int left, int top, int width = 1815) {
        L.push_back({caption, parent, left, top, width});
    };
    // Top of the window, in the order of the load list.
    label("Sınav No", "", 120, 120);
    label("Tarih", "", 5040, 120);
    label("Kurum Adı", "", 120, 480);
    // Pushed directly rather than through label() so that it gets a height of 420.
    L.push_back({"Kaç Yanlış 1 Doğruyu Götürsün?", "", 5040, 420, 1815, 420});
    label("Sınav Açıklaması", "", 120, 840);
    label("İlave Puan", "", 2400, 1380, 900);
    B.push_back({T, 14, "S_No", K::ExamNo, F::Keep, 4, "", 2040, 120, 735, "Sınav No", false});
    B.push_back({T, 13, "tarih", K::Date, F::Empty, 10, "", 6960, 120, 1335, "Tarih"});
    B.push_back({T, 81, "Aciklama", K::Remark, F::Empty, 25, "", 2040, 840, 2415, "Sınav Açıklaması"});
    B.push_back(
        {T, 12, "der_adi", K::Text, F::Empty, 50, "", 2040, 480, 2415, "Kurum Adı", true, true, true});
    B.push_back({T, 10, "dy", K::Number, F::Zero, 1, "", 6960, 480, 375, "Kaç Yanlış 1 Doğruyu Götürsün?",
                 true, true, true});
    // Means and deviations of Frame1.
    label("1. Bölüm", "Frame1", 1200, 240, 1000);
    label("Ortalama", "Frame1", 1200, 600, 1000);
    label("Sapma", "Frame1", 2400, 600, 1000);
    label("2. Bölüm", "Frame1", 4920, 240, 1000);
    label("Ortalama", "Frame1", 4920, 600, 1000);
    label("Sapma", "Frame1", 6120, 600, 1000);
    for (int section = 1; section <= 2; ++section)
        for (const MeanRow& r : kMeans) {
            // Left is 1200 in section 1 and 4920 in section 2. The Sapma box always sits 1200 to
            // the right of the Ortalama box.
            const QString stem = u(r.stem) + (section == 2 ? "2" : "");
            const int left = section == 1 ? 1200 : 4920;
            // Named as the window shows them: row, column and section.
            const QString row = u(r.caption), where = QStringLiteral(" (%1. Bölüm)").arg(section);
            if (section == 1)
                label(u(r.caption), "Frame1", 120, r.top, 1000);
            else
                label(u(r.caption), "Frame1", 3840, r.top, 1000);
            B.push_back({T, section == 1 ? r.sapma1 : r.sapma2, stem + "_SAP", K::Number, F::Zero, 6,
                         "Frame1", left + 1200, r.top, 1000, row + " Sapma" + where, true, true,
                         section == 1});
            B.push_back({T, section == 1 ? r.mean1 : r.mean2, stem + "_ORT", K::Number, F::Zero, 6, "Frame1",
                         left, r.top, 1000, row + " Ortalama" + where, true, true, section == 1});
        }
    // Question counts of Frame3 and Frame4; the totals are computed, not typed.
    for (int section = 1; section <= 2; ++section) {
        const QString frame = section == 1 ? "Frame3" : "Frame4";
        auto add = [&](const CountRow& r) {
            // The four totals that changed() rewrites get false in the slot where every other
            // count box gets true.
            const bool total = r.box == 0 || r.box == 5 || r.box == 48 || r.box == 53;
            // Box 61's caption is placed at 4320, while its box stays at 4335.
            label(u(r.caption), frame, 120, r.box == 61 ? 4320 : r.top);
            // Counts are two characters wide. That is what lets a three-digit total be cut short,
            // as changed() checks.
            B.push_back({T, r.box, u(r.field), K::Number, F::Zero, 2, frame, 2040, r.top, 500,
                         u(r.caption) + QStringLiteral(" (%1. Bölüm)").arg(section), !total, true, true});
        };
        if (section == 1)
            for (const CountRow& r : kSection1)
                add(r);
        else
            for (const CountRow& r : kSection2)
                add(r);
    }
    // Bounds of Frame1.
    label("En Yüksek", "Frame1", 1200, 4080, 1000);
    label("En Düşük", "Frame1", 2400, 4080, 1000);
    label("En Yüksek", "Frame1", 5040, 4080, 1000);
    label("En Düşük", "Frame1", 6240, 4080, 1000);
    for (const BoundRow& r : kBounds) {
        label(u(r.caption), "Frame1", 120, r.top, 1080);
        label(u(r.caption), "Frame1", 3960, r.top, 1080);
    }
    for (int section = 1; section <= 2; ++section)
        for (const BoundRow& r : kBounds) {
            const QString row = u(r.caption), where = QStringLiteral(" (%1. Bölüm)").arg(section);
            const bool s1 = section == 1;
            // Bound boxes are seven characters wide. Section 1 places high and low at 1200 and
            // 2280, section 2 at 5040 and 6120.
            B.push_back({T, s1 ? r.high1 : r.high2, u(s1 ? r.fHigh1 : r.fHigh2), K::Number, F::Zero, 7,
                         "Frame1", s1 ? 1200 : 5040, r.top, 1000, row + " En Yüksek" + where, true, true,
                         s1});
            B.push_back({T, s1 ? r.low1 : r.low2, u(s1 ? r.fLow1 : r.fLow2), K::Number, F::Zero, 7, "Frame1",
                         s1 ? 2280 : 6120, r.top, 1000, row + " En Düşük" + where, true, true, s1});
        }
    // Box 11 holds the extra points; changed() keeps it enabled only while Check2 is ticked.
    B.push_back({T, 11, "OObp", K::Number, F::Zero, 6, "", 3360, 1380, 1000, "İlave Puan", true, true, true});
    // The shortcut formulas of Frame2 and their coefficient grid, which stays hidden.
    const char* const formulas[6][2] = {
        {"Label1",
         "ÖSS SAY-1 = 128.37 + (Tur. Net * 0.750) + (Sos. Net * 0.527) + (Mat Net * 2.226) + (Fen net * "
         "2.218)"},
        {"Label2",
         "ÖSS EA-1 = 126.45 + (Tur. Net * 2.128) + (Sos. Net * 0.842) + (Mat Net * 2.138) + (Fen net * "
         "0.677)"},
        {"Label3",
         "ÖSS SÖZ-1 = 127.05 + (Tur. Net * 2.549) + (Sos. Net * 1.886) + (Mat Net * 0.682) + (Fen net * "
         "0.648)"},
        {"Label4",
         "ÖSS SAY-2 = 115.23 + (Tur. Net * 0.801) + (Sos 1 Net * 0.563) + (Mat 1 Net * 1.191) + (Fen 1 "
         "Net * 1.187) + (Mat 2 Net * 1.372) + (Fen 2 Net * 1.045)"},
        {"Label5",
         "ÖSS EA-2 = 120.12 + (Tur. Net * 1.056) + (Sos 1 Net * 0.838) + (Mat 1 Net * 1.061) + (Fen 1 "
         "Net * 0.672) + (Ed-Sos Net* 1.149) + (Mat 2 Net * 1.220)"},
        {"Label6",
         "ÖSS SÖZ-2= 123.63 + (Tur. Net * 1.219) + (Sos 1 Net * 0.901) + (Mat 1 Net * 0.653) + (Fen 1 "
         "Net * 0.620) + (Ed-Sos Net * 1.323) + (Sos 2 Net * 1.163)"},
    };
    const int formulaTops[6] = {1680, 2400, 3000, 3720, 4320, 4920};
    // This note shows above the formula labels in Frame2.
    L.push_back({"Kısayol formülleri ÖSYM'nin yayımladığı katsayılarla hesaplanır; katsayılar her yıl "
                 "değişebilir, sınav yılınınkileri kullanınız.",
                 "Frame2", 120, 720, 7215, 615, true, "Label7"});
    for (int i = 0; i < 6; ++i)
        L.push_back({u(formulas[i][1]), "Frame2", 240, formulaTops[i], 7100, 600, true, u(formulas[i][0])});
    const char* const columns[5] = {"Taban", "Türkçe", "Sosyal", "Matematik", "Fen"};
    for (int col = 0; col < 5; ++col)
        L.push_back({u(columns[col]), "Frame2", 960 + 1200 * col, 240, 1000, 255, false});
    // The grid's captions and boxes pass false, which the comment above says keeps them hidden.
    // The rows sit at Tops 480, 840 and 1200, and the columns at Lefts 960 to 5760 in steps of
    // 1200.
    for (int row = 0; row < 3; ++row) {
        L.push_back({u(kShortcutRows[row][0]), "Frame2", 120, 480 + 360 * row, 840, 255, false});
        for (int col = 0; col < 5; ++col)
            B.push_back({T, 33 + 5 * row + col, u(kShortcutRows[row][col + 1]), K::Number, F::Zero, 7,
                         "Frame2", 960 + 1200 * col, 480 + 360 * row, 1000,
                         u(kShortcutRows[row][0]) + " / " + u(columns[col]), true, false});
    }
    // The two checks store the fields OobpSec and formulmu.
    c.checks = {
        {"Check2", "İlave puan eklenecek", "OobpSec", "", 240, 1320, 1935, 375},
        {"Check1", "Kısayol Hesaplama", "formulmu", "", 240, 1800, 1935, 375},
    };
    c.buttons = {
        {"Command1", "Kay&det", "", 120, 8760, 960, 540},
        {"Command2", "Çı&kış", "", 1560, 8760, 975, 540},
        {"Command3", "&Varsayılan", "", 3000, 8760, 975, 540},
        {"Command4", "Son Kaydedilen Konular", "", 5760, 8760, 1815, 540, false},
        {"Command5", "Hesapla", "Frame1", 3240, 5880, 1215, 375},
    };
    return c;
}

OssConstantsForm::OssConstantsForm(app::AppState& state, QWidget* parent)
    : ConstantsForm(state, ossConstantsConfig(), parent)
{
    // The buttons are wired by name: Command5 "Hesapla" computes the bounds, Command3 loads
    // sinav.ini defaults and Command4 loads konu.ini.
    onClick("Command5", [this] { calculateBounds(); });
    onClick("Command3", [this] { loadDefaults(); });
    onClick("Command4", [this] { loadKonuIni(); });
}

void OssConstantsForm::changed(const BoxRef& ref)
{
    // A negative index marks a check-box change. Either check resets the frame visibility, but
    // only a Check2 change touches box 11.
    if (ref.index < 0) {
        // The check boxes: the shortcut panel in place of the means, the extra points box.
        const bool shortcut = check("Check1")->isChecked();
        frame("Frame1")->setVisible(!shortcut);
        frame("Frame2")->setVisible(shortcut);
        if (ref.array == QLatin1String("Check2")) {
            if (check("Check2")->isChecked()) {
                txt(11)->setEnabled(true);
            } else {
                // Unticking Check2 zeroes the extra points before disabling the box, so the stored
                // value cannot be left stale.
                txt(11)->setText(QStringLiteral("0"));
                txt(11)->setEnabled(false);
            }
        }
        return;
    }
    // Each box is parsed with text::Val, and the totals are written back with CStrTr.
    auto v = [this](int box) { return text::Val(txt(box)->text()); };
    auto sum = [&v](std::initializer_list<int> boxes) {
        double s = 0;
        for (int b : boxes)
            s += v(b);
        return s;
    };
    const double numeric1 = sum({1, 80, 2, 3, 4});
    const double verbal1 = sum({6, 7, 8, 9});
    txt(0)->setText(text::CStrTr(numeric1));
    txt(5)->setText(text::CStrTr(verbal1));
    txt(48)->setText(text::CStrTr(sum({49, 59, 50, 51, 52})));
    txt(53)->setText(text::CStrTr(sum({54, 55, 56, 57, 58, 60, 61})));
    // A total cut by its two-character box no longer reads back as its sum.
    const bool blocked = v(0) + v(5) == 0 || !text::parseDate(txt(13)->text()).isValid() ||
                         v(0) != numeric1 || v(5) != verbal1;
    setSaveBlocked(blocked);
}

void OssConstantsForm::calculateBounds()
{
    // T1, S1, M1, F1, T2, S2, M2, F2: (Ortalama, Sapma) boxes.
    const int boxes[8][2] = {{20, 19}, {24, 23}, {22, 21}, {26, 25}, {67, 66}, {71, 70}, {69, 68}, {73, 72}};
    OssTests tests;
    for (int i = 0; i < 8; ++i)
        tests[i] = {txt(boxes[i][0])->text(), txt(boxes[i][1])->text(), boxes[i][0], boxes[i][1]};
    const OssBounds bounds = ossScoreBounds(tests);
    if (bounds.outcome != CalcOutcome::Done) {
        // On failure no bound box is changed, and the message names the caption of the box
        // ossScoreBounds reported.
        ui::msgBox(this, calcFailureText(bounds.outcome, caption({T, bounds.badBox})));
        return;
    }
    // The six lows are written first, then the six highs, into the boxes listed by ossLowBoxes and
    // ossHighBoxes.
    for (int i = 0; i < 6; ++i)
        txt(ossLowBoxes()[i])->setText(boundText(bounds.low[i]));
    for (int i = 0; i < 6; ++i)
        txt(ossHighBoxes()[i])->setText(boundText(bounds.high[i]));
}

void OssConstantsForm::loadDefaults()
{
    // Reads sinav.ini from the program folder. The file name passed in labels the source for
    // applyDefaults.
    applyDefaults(QStringLiteral("sinav.ini"), ossDefaults(app::SinavIni::read(state().programFolder)));
}

void OssConstantsForm::loadKonuIni()
{
    const auto lines = readSettingsLines(QDir(state().programFolder).filePath(QStringLiteral("konu.ini")));
    Defaults d;
    // A konu.ini that can't be read still reaches applyDefaults, with the Unreadable outcome
    // instead of values.
    if (lines)
        d = konuIniValues(*lines);
    else
        d.outcome = DefaultsOutcome::Unreadable;
    applyDefaults(QStringLiteral("konu.ini"), d);
}

void OssConstantsForm::publish(app::ExamDetails& details)
{
    // Boxes 12, 13 and 81 are the institution, the date and the exam remark.
    publishHeading(details, 12, 13, 81);
    auto& n = details.counts;
    // Only section-1 counts and totals are published; the section-2 boxes are not copied.
    n.Math = countOf(1);
    n.Geometry = countOf(80);
    n.Physics = countOf(2);
    n.Chemistry = countOf(3);
    n.Biology = countOf(4);
    n.Turkish = countOf(6);
    n.History = countOf(7);
    n.Geography = countOf(8);
    n.Philosophy = countOf(9);
    n.Verbal1 = countOf(5);
    n.Numeric1 = countOf(0);
}

} // namespace kuta::constants
