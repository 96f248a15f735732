/*
 * Builds the DBS constants configuration and the window that runs it. The rows place eight
 * captions at one left edge, with their boxes beside them. The course title box has no field of
 * its own: showFields fills it from Ders1 and Ders2 on load, and writeFields splits it back inside
 * the save's transaction. The check box turns Katsayı off, Hesapla fills Katsayı from the question
 * count, and the point-table button works only for the exam that was loaded.
 */
#include "constants/dbsconstants.h"

#include "constants/dbspoints.h"
#include "exams/examdetails.h"
#include "platform/ui/datacontrol.h"
#include "platform/ui/dialogs.h"

namespace kuta::constants {

namespace {

const QString T = QStringLiteral("txtFields");
const QString kSeparate = QStringLiteral("Check1");
// These are indexes of the txtFields array, not positions in the boxes vector: 0 is the course
// title, which is not stored, 5 is the question count and 15 is the coefficient.
const int kTitleBox = 0, kCountBox = 5, kKatsayiBox = 15;

} // namespace

FormConfig dbsConstantsConfig()
{
    using K = BoxKind;
    using F = Fallback;
    FormConfig c;
    c.name = QStringLiteral("frmSABITd");
    c.caption = QStringLiteral("Sabitlerin Girilmesi");
    c.examType = app::ExamType::Dbs;
    c.width = 7440;
    c.height = 4920;
    // Katsayı takes only 6 typed characters, but a coefficient set by calculate() is shown whole.
    c.typingLimitsOnly = true;
    auto& L = c.labels;
    auto& B = c.boxes;
    const struct
    {
        int top;
        const char* caption;
    } labels[] = {{240, "Sınav Numarası"},
                  {660, "Açıklama"},
                  {1080, "Tarih"},
                  {1500, "Kurum Adı"},
                  {1920, "Kaç Yanlış 1 Doğruyu Götürsün?"},
                  {2340, "Ders Adı"},
                  {2760, "Soru Sayısı"},
                  {3600, "Katsayı"}};
    // Every caption sits at left 240 with width 2655 and keeps the default one-line height of 255.
    for (const auto& l : labels)
        L.push_back({QString::fromUtf8(l.caption), "", 240, l.top, 2655});
    // The exam number box is disabled and holds 4 characters; with Keep, an empty field leaves its
    // text as it is.
    B.push_back({T, 14, "S_No", K::ExamNo, F::Keep, 4, "", 3000, 240, 735, "Sınav Numarası", false});
    B.push_back({T, 1, "Ders8", K::Remark, F::Empty, 30, "", 3000, 660, 3015, "Açıklama"});
    B.push_back({T, 13, "tarih", K::Date, F::Empty, 10, "", 3000, 1080, 1335, "Tarih"});
    B.push_back({T, 12, "der_adi", K::Text, F::Empty, 50, "", 3000, 1500, 4215, "Kurum Adı"});
    B.push_back({T, 10, "dy", K::Number, F::Zero, 1, "", 3000, 1920, 375, "Kaç Yanlış 1 Doğruyu Götürsün?"});
    B.push_back({T, kTitleBox, "", K::Text, F::Keep, 30, "", 3000, 2340, 3015, "Ders Adı"});
    // The largest count the box takes is PointTableQuestions, the same number of rows that
    // seedPointTable adds for each exam.
    B.push_back({T, kCountBox, "SosSS", K::Count, F::Zero, 3, "", 3000, 2760, 615, "Soru Sayısı", true, true,
                 false, ui::Capitals::Turkish, PointTableQuestions});
    B.push_back({T, kKatsayiBox, "SOZ_SAP", K::Number, F::Zero, 6, "", 3000, 3600, 1335, "Katsayı"});
    // The check is stored in field B as 0 or 1, and a click reaches changed() with this name as
    // the ref's array.
    c.checks = {{kSeparate, "Ayrı ayrı puanlar (Puan Tablosu)", "B", "", 240, 3180, 3615, 285}};
    c.buttons = {
        {"Command1", "Kay&det", "", 240, 4200, 1095, 495},
        {"Command2", "Çı&kış", "", 1560, 4200, 1095, 495},
        {"Command3", "&Hesapla", "", 4560, 3555, 1095, 375},
        {"Command4", "K&arşılaştırma ve Puan Tablosu", "", 2880, 4200, 3135, 495},
    };
    return c;
}

DbsConstantsForm::DbsConstantsForm(app::AppState& state, QWidget* parent)
    : ConstantsForm(state, dbsConstantsConfig(), parent)
{
    setSaveBlocked(false); // nothing gates the save: it checks the boxes itself
    onClick("Command3", [this] { calculate(); });
    onClick("Command4", [this] { openPointTable(); });
}

void DbsConstantsForm::changed(const BoxRef& ref)
{
    // Only the check box's ref matches, because box refs carry the array name txtFields. Checked
    // means separate points, so Katsayı is disabled; unchecking enables it again.
    if (ref.array == kSeparate)
        txt(kKatsayiBox)->setEnabled(!check(kSeparate)->isChecked());
}

void DbsConstantsForm::calculate()
{
    // When pointsPerQuestion gives nothing, Katsayı keeps its text; a value it gives is set like
    // typing and runs the change rules.
    if (const auto katsayi = pointsPerQuestion(txt(kCountBox)->text()))
        txt(kKatsayiBox)->setText(*katsayi);
}

void DbsConstantsForm::rowMissing(bool tableEmpty)
{
    Q_UNUSED(tableEmpty);
    // Box 12 is the institution name, der_adi.
    offerInstitution(12);
    // A new exam starts with points per net question, whatever the exam before had.
    check(kSeparate)->setChecked(false);
}

void DbsConstantsForm::showFields(dao::Recordset& row)
{
    // The title as the exam's readers join it (none while Ders1 holds nothing), less the
    // filler blank an empty part is saved as.
    QString title;
    // dbsCourseTitle only decides whether any title exists. The box then joins the two raw parts
    // without their filler blanks.
    if (!exams::dbsCourseTitle(row).isEmpty())
        title = ui::textWithoutFiller(row.text(QStringLiteral("Ders1"))) +
                ui::textWithoutFiller(row.text(QStringLiteral("Ders2")));
    txt(kTitleBox)->setText(title);
}

bool DbsConstantsForm::writeFields(dao::Recordset& row, QString* error)
{
    const QString title = txt(kTitleBox)->text();
    // An empty part is stored as the filler blank. For example, "Matematik 10" (12 characters)
    // gives Ders1 "Matematik " and Ders2 "10", while a title of 7 characters stores the blank in
    // Ders2.
    auto part = [](const QString& text) { return text.isEmpty() ? ui::fillerBlank() : text; };
    if (row.setValue(QStringLiteral("Ders1"), part(title.left(10))) &&
        row.setValue(QStringLiteral("Ders2"), part(title.mid(10, 20))))
        return true;
    *error = QStringLiteral("\"Ders Adı\"");
    return false;
}

bool DbsConstantsForm::openPointTable()
{
    const QString examNo = loadedExamNo();
    // The rows belong to the exam the window loaded: with no load, or with a current exam that
    // changed since the load, nothing is seeded.
    if (examNo.isEmpty() || examNo != currentExamNo()) {
        ui::msgBox(this, noExamText());
        return false;
    }
    QString error;
    // HadRows and Seeded both go on to the table; only Failed stops here.
    if (seedPointTable(state().DbsDb.get(), examNo, &error) == SeedOutcome::Failed) {
        ui::msgBox(this, QStringLiteral("Puan tablosu hazırlanamadı: %1").arg(error));
        return false;
    }
    // The table lives on the stack, so a runner must not keep it after returning.
    DbsPointTable table(state(), examNo, this);
    if (runPointTable_)
        runPointTable_(table);
    else
        table.exec();
    return true;
}

} // namespace kuta::constants
