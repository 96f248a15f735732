/*
 * Builds the YGS constants window on ConstantsForm and adds the pair of formula options.
 * ygsConstantsConfig places the top block and the subject frame, whose eleven count boxes are all
 * in txtFields. Boxes 0 and 5 are totals that changed rewrites from the subjects listed in
 * kNumeric and kVerbal on each edit. FormulaOptions owns the two radio buttons in Frame1:
 * showFields loads a stored formulmu into them, and writeFields stores the choice back.
 */
#include "constants/ygsconstants.h"

#include "platform/text/dates.h"
#include "platform/text/vb.h"
#include "platform/ui/controls.h"
#include "platform/ui/geometry.h"

namespace kuta::constants {

namespace {

const QString T = QStringLiteral("txtFields");

// The subject frame Frame3, top to bottom; the two halves are totals.
struct SubjectRow
{
    int box;
    const char *caption, *field;
};
// Box 0 heads the numeric subjects and box 5 the verbal ones; each row's label and box share one
// top.
const SubjectRow kSubjects[] = {
    {0, "Sayısal Soru Sayısı", "Say1ss"},  {1, "Matematik Soru Sayısı", "MatSS"},
    {11, "Geometri Soru Sayısı", "geoss"}, {2, "Fizik Soru Sayısı", "fizikss"},
    {3, "Kimya Soru Sayısı", "kimyass"},   {4, "Biyoloji Soru Sayısı", "biyoss"},
    {5, "Sözel Soru Sayısı", "Soz1ss"},    {6, "Türkçe Soru Sayısı", "TurSS"},
    {7, "Tarih Soru Sayısı", "tarss"},     {8, "Coğrafya Soru Sayısı", "Cogss"},
    {9, "Felsefe Soru Sayısı", "felss"},
};
// Summed into box 0: mathematics, geometry, physics, chemistry, biology. Summed into box 5:
// Turkish, history, geography, philosophy.
const int kNumeric[] = {1, 11, 2, 3, 4};
const int kVerbal[] = {6, 7, 8, 9};

bool isTotal(int box)
{
    return box == 0 || box == 5;
}

} // namespace

FormulaOptions::FormulaOptions(QWidget* frame, int selected)
{
    const char* const captions[2] = {"Basit Formül", "Kısayol Formül"};
    for (int i = 0; i < 2; ++i) {
        options_[i] = ui::named(new QRadioButton(QString::fromUtf8(captions[i]), frame),
                                ui::arrayName(QStringLiteral("Option1"), i));
        ui::placeTwips(options_[i], 240, 300 + 360 * i, 1935, 285);
    }
    // A selected of 1 checks "Kısayol Formül"; any other value checks "Basit Formül".
    options_[selected == 1 ? 1 : 0]->setChecked(true);
}

int FormulaOptions::selected() const
{
    // The first checked option wins; -1 comes back only when neither is checked.
    for (int i = 0; i < 2; ++i)
        if (options_[i]->isChecked())
            return i;
    return -1;
}

void FormulaOptions::show(const QVariant& formulmu)
{
    // A stored empty text counts like Null: the options stay as they are.
    if (formulmu.isNull() || formulmu.toString().isEmpty())
        return;
    bool ok = false;
    const int value = formulmu.toInt(&ok);
    // E.g. "1" checks the second option, and "2" or "x" change nothing. Checking one option
    // unchecks the other, because radio buttons sharing a parent are auto-exclusive.
    if (ok && (value == 0 || value == 1))
        options_[value]->setChecked(true);
}

FormConfig ygsConstantsConfig()
{
    using K = BoxKind;
    using F = Fallback;
    FormConfig c;
    c.name = QStringLiteral("frmSABITY");
    c.caption = QStringLiteral("Sabitlerin Girilmesi");
    c.examType = app::ExamType::Ygs;
    c.width = 7440;
    c.height = 7560;
    c.frames = {
        {"Frame3", "", "", 240, 2400, 4215, 4200},
        {"Frame1", "Formüller", "", 4680, 2400, 2520, 1095},
    };
    c.otherFields = {{"formulmu", "Formüller"}};
    auto& L = c.labels;
    auto& B = c.boxes;
    // The top block, top to bottom.
    L.push_back({"Sınav Numarası", "", 240, 240, 2655});
    L.push_back({"Açıklama", "", 240, 1920, 2655});
    L.push_back({"Tarih", "", 240, 660, 2655});
    L.push_back({"Kurum Adı", "", 240, 1080, 2655});
    L.push_back({"Kaç Yanlış 1 Doğruyu Götürsün?", "", 240, 1500, 2655});
    B.push_back({T, 14, "S_No", K::ExamNo, F::Keep, 4, "", 3000, 240, 735, "Sınav Numarası", false});
    B.push_back({T, 15, "Aciklama", K::Remark, F::Empty, 10, "", 3000, 1920, 1500, "Açıklama"});
    B.push_back({T, 13, "tarih", K::Date, F::Empty, 10, "", 3000, 660, 1335, "Tarih"});
    B.push_back({T, 12, "der_adi", K::Text, F::Empty, 50, "", 3000, 1080, 4215, "Kurum Adı"});
    B.push_back({T, 10, "dy", K::Number, F::Zero, 1, "", 3000, 1500, 375, "Kaç Yanlış 1 Doğruyu Götürsün?"});
    // The totals are checked after the subjects they sum, so that a wrong subject
    // is the box a message names.
    std::vector<BoxRow> totals;
    // Each subject row sits 345 below the last, from 240 down to 3690 for the eleventh, inside the
    // frame's height of 4200.
    int top = 240;
    for (const SubjectRow& r : kSubjects) {
        const bool total = isTotal(r.box);
        L.push_back({QString::fromUtf8(r.caption), "Frame3", 120, top, 2655});
        (total ? totals : B)
            .push_back({T, r.box, QString::fromUtf8(r.field), K::Count, F::Zero, total ? 3 : 2, "Frame3",
                        3000, top, 615, QString::fromUtf8(r.caption), !total, true, false,
                        ui::Capitals::Turkish, total ? 999 : 99});
        top += 345;
    }
    // So boxes 0 and 5 stand after every other box.
    B.insert(B.end(), totals.begin(), totals.end());
    c.buttons = {
        {"Command1", "Kay&det", "", 240, 6840, 1095, 495},
        {"Command2", "Çı&kış", "", 1560, 6840, 1095, 495},
    };
    return c;
}

YgsConstantsForm::YgsConstantsForm(app::AppState& state, QWidget* parent)
    : ConstantsForm(state, ygsConstantsConfig(), parent), formulas_(frame(QStringLiteral("Frame1")), 1)
{
}

void YgsConstantsForm::changed(const BoxRef& ref)
{
    // Only edits to txtFields recompute; other controls change nothing here.
    if (ref.array != T)
        return;
    // Val reads a box's text as a number; e.g. mathematics 40, geometry 0, physics 14, chemistry
    // 13 and biology 13 give 80 for box 0.
    auto v = [this](int box) { return text::Val(txt(box)->text()); };
    double numeric = 0, verbal = 0;
    for (int b : kNumeric)
        numeric += v(b);
    for (int b : kVerbal)
        verbal += v(b);
    txt(0)->setText(text::CStrTr(numeric));
    txt(5)->setText(text::CStrTr(verbal));
    // Blocked when both totals read 0, when the date box does not parse, or when a total box does
    // not read back as the sum just written into it.
    const bool blocked =
        v(0) + v(5) == 0 || !text::parseDate(txt(13)->text()).isValid() || v(0) != numeric || v(5) != verbal;
    setSaveBlocked(blocked);
}

void YgsConstantsForm::rowMissing(bool tableEmpty)
{
    Q_UNUSED(tableEmpty);
    // Offers the institution into box 12, Kurum Adı, whether the table is empty or not.
    offerInstitution(12);
}

void YgsConstantsForm::showFields(dao::Recordset& row)
{
    formulas_.show(row.value(QStringLiteral("formulmu")));
}

bool YgsConstantsForm::writeFields(dao::Recordset& row, QString* error)
{
    // Any selection but 0, -1 included, is stored as 1.
    if (row.setValue(QStringLiteral("formulmu"), formulas_.selected() == 0 ? 0 : 1))
        return true;
    *error =
        QStringLiteral("\"Formüller\" (%1)").arg(row.database() ? row.database()->lastError() : QString());
    return false;
}

} // namespace kuta::constants
