/*
 * Builds the TANI constants window on the ConstantsForm base: taniConstantsConfig lays out four
 * top boxes, six course rows and five buttons, and TaniConstantsForm adds the behaviour the base
 * calls into. Every box lives in the one array txtFields and is addressed by number.
 * taniCourseBoxes maps course row 0..5 to the numbers of its name, count and coefficient boxes,
 * and the config, the calculator and the default loader all go through that map. The base calls
 * changed after edits to recompute the save gate, rowMissing when no stored row is shown, and
 * writeFields when a row is saved.
 */
#include "constants/taniconstants.h"

#include "app/settings.h"

namespace kuta::constants {

namespace {

const QString T = QStringLiteral("txtFields");
// Box numbers of the top block; changed reads all four for the save gate, and loadDefaultSet hands
// kInstitutionBox to the default loader.
const int kExamNoBox = 4, kDateBox = 5, kInstitutionBox = 6, kDivisorBox = 7;
// Stored count field of course row i; e.g. row 1 is stored in TurSS and row 5 in Ce5SS.
const char* const kCountFields[6] = {"TurSS", "MatSS", "FenSS", "SosSS", "Ce5SS", "Ce6SS"};

} // namespace

const TaniCourseBoxes& taniCourseBoxes()
{
    // Built once, on the first call; e.g. course row 1 (index 0) has its name in box 11, its count
    // in box 2 and its coefficient in box 13.
    static const TaniCourseBoxes boxes{
        {11, 10, 9, 8, 17, 20}, {2, 1, 0, 3, 18, 21}, {13, 14, 15, 12, 16, 19}};
    return boxes;
}

FormConfig taniConstantsConfig()
{
    using K = BoxKind;
    using F = Fallback;
    FormConfig c;
    c.name = QStringLiteral("TaniSabit");
    c.caption = QStringLiteral("Sabitlerin Girilmesi");
    c.examType = app::ExamType::Tani;
    c.width = 7080;
    c.height = 5400;
    c.typingLimitsOnly = true;
    auto& L = c.labels;
    auto& B = c.boxes;
    L.push_back({"Sınav Numarası", "", 240, 240, 2655});
    L.push_back({"Tarih", "", 240, 660, 2655});
    L.push_back({"Kurum Adı", "", 240, 1080, 2655});
    L.push_back({"Kaç Yanlış 1 Doğruyu Götürsün?", "", 240, 1500, 2655});
    B.push_back({T, kExamNoBox, "S_NO", K::ExamNo, F::Keep, 4, "", 3000, 240, 735, "Sınav Numarası", false});
    B.push_back({T, kDateBox, "TARIH", K::Date, F::Empty, 10, "", 3000, 660, 1335, "Tarih"});
    B.push_back({T, kInstitutionBox, "DER_ADI", K::Text, F::Empty, 50, "", 3000, 1080, 3735, "Kurum Adı"});
    B.push_back(
        {T, kDivisorBox, "DY", K::Number, F::Zero, 1, "", 3000, 1500, 375, "Kaç Yanlış 1 Doğruyu Götürsün?"});
    L.push_back({"Ders Adı", "", 240, 1980, 3255});
    L.push_back({"Soru Sayısı", "", 3480, 1980, 960});
    L.push_back({"Katsayı", "", 4560, 1980, 1095});
    const TaniCourseBoxes& boxes = taniCourseBoxes();
    // Row by row: name, count, coefficient (the tab order).
    for (int i = 0; i < 6; ++i) {
        // Rows are 360 apart from 2280: row 1 sits at 2280 and row 6 at 4080, above the buttons at
        // 4620.
        const int top = 2280 + 360 * i;
        const QString course = QStringLiteral("%1. Ders").arg(i + 1);
        B.push_back({T, boxes.name[size_t(i)], QStringLiteral("Ders%1").arg(i + 1), K::Remark, F::Empty, 50,
                     "", 240, top, 3255, course + QStringLiteral(" Adı")});
        B.push_back({T, boxes.count[size_t(i)], QString::fromLatin1(kCountFields[i]), K::Count, F::Zero, 2,
                     "", 3600, top, 615, course + QStringLiteral(" Soru Sayısı")});
        B.push_back({T, boxes.coefficient[size_t(i)], QStringLiteral("KAT%1").arg(i + 1), K::Number, F::Zero,
                     5, "", 4560, top, 1095, course + QStringLiteral(" Katsayı")});
    }
    c.buttons = {
        {"Command1", "Kay&det", "", 240, 4620, 1095, 495},
        {"Command3", "&Varsayılan 1", "", 1560, 4620, 1335, 495},
        {"Command6", "V&arsayılan 2", "", 3120, 4620, 1335, 495},
        {"Command2", "Çı&kış", "", 4680, 4620, 1095, 495},
        {"Command4", "Hesapla", "", 5820, 2250, 1095, 345},
    };
    return c;
}

TaniConstantsForm::TaniConstantsForm(app::AppState& state, QWidget* parent)
    : ConstantsForm(state, taniConstantsConfig(), parent)
{
    onClick("Command4", [this] { calculate(); });
    onClick("Command3", [this] { loadDefaultSet(1); });
    onClick("Command6", [this] { loadDefaultSet(2); });
}

void TaniConstantsForm::changed(const BoxRef& ref)
{
    Q_UNUSED(ref);
    // Any of the five boxes being empty blocks the save; once one is found empty the rest are not
    // read. Which box changed plays no part.
    bool blocked = false;
    for (int b : {kExamNoBox, kDateBox, kInstitutionBox, kDivisorBox, taniCourseBoxes().count[0]})
        blocked = blocked || txt(b)->text().isEmpty();
    setSaveBlocked(blocked);
}

void TaniConstantsForm::calculate()
{
    const TaniCourseBoxes& boxes = taniCourseBoxes();
    // Each coefficient takes the text pointsPerQuestion gives for its row's count, or "0" when it
    // gives none.
    for (int i = 0; i < 6; ++i)
        txt(boxes.coefficient[size_t(i)])
            ->setText(pointsPerQuestion(txt(boxes.count[size_t(i)])->text()).value_or(QStringLiteral("0")));
}

void TaniConstantsForm::loadDefaultSet(int set)
{
    // Reads sinav.ini from the program folder on each press; the set number picks the defaults
    // that go into the institution box and the six name boxes.
    applyDefaults(QStringLiteral("sinav.ini"), taniDefaults(app::SinavIni::read(state().programFolder), set,
                                                            kInstitutionBox, taniCourseBoxes().name));
}

void TaniConstantsForm::rowMissing(bool tableEmpty)
{
    // The first TANI exam starts empty; a new exam among others from default set 1.
    if (!tableEmpty)
        loadDefaultSet(1);
}

bool TaniConstantsForm::writeFields(dao::Recordset& row, QString* error)
{
    // True once S_NO1 takes the exam number; otherwise the exam number box's caption goes back in
    // quotes through error.
    if (row.setValue(QStringLiteral("S_NO1"), currentExamNo()))
        return true;
    *error = QStringLiteral("\"Sınav Numarası\"");
    return false;
}

} // namespace kuta::constants
