// "Soru Analizleri" in the whole program: its buttons reach the analyses of the checked
// exam type, and the booklet chosen for the mixed-booklet previews is kept.
#include "common/rows.h"
#include "common/windowutil.h"
#include "db/layouts.h"
#include "db/schema.h"
#include "platform/report/engine.h"
#include "platform/ui/controls.h"
#include "programfixture.h"
#include "reports/reportpreview.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>

using namespace kuta;
using app::ExamType;

TEST(ProgramAnalysis, SoruAnalizleriRunsTheAnalysisOfTheCheckedType)
{
    test::Program p;
    app::Ana& ana = *p.ana;
    dao::Database* db = ana.state().MainDb.get();
    ASSERT_TRUE(db::ops::createTableWhenMissing(db, db::ossResultLayout("oss1")));
    test::addRow(db, "oss1", {{"s_no", "1"}, {"KT", "A"}, {"Grno", "1"}, {"C_Soz1", "ABC"}});
    ana.switchExamType(ExamType::Oss);

    QWidget* frame21 = ui::control(&ana, "Frame21");
    ASSERT_NE(frame21, nullptr);
    test::click(&ana, "Label52");
    ASSERT_TRUE(frame21->isVisible());
    const QString look = qEnvironmentVariable("KUTA_PROGRAM_LOOK");
    if (!look.isEmpty())
        ana.grab().save(QDir(look).filePath("Frame21.png"));

    // The booklet order of the mixed-booklet previews.
    auto* booklet = qobject_cast<QComboBox*>(ui::control(frame21, "Combo6(1)"));
    ASSERT_NE(booklet, nullptr);
    booklet->setCurrentText("C");
    EXPECT_EQ(ana.state().analysis.MixedBookletOrder, "C");

    p.dialogs.answer(ui::Answer::Yes);
    test::click(&ana, "Command71");
    EXPECT_FALSE(frame21->isVisible());
    EXPECT_EQ(p.dialogs.texts(), QStringList{"Hesaplanacak mı?"});
    EXPECT_EQ(ana.staLabel()->text(), "ÖSS Soru Analizi yapıldı.");
    auto frekans = db->openTable("Frekans");
    ASSERT_TRUE(frekans);
    EXPECT_EQ(frekans->recordCount(), 240);
    EXPECT_TRUE(ui::control(&ana, "Frame18")->isEnabled());
}

// "Karışık Genel" over a DBS exam whose booklets number the questions anew: the preview
// lists the rows in the order of the booklet chosen in "Sıralama", booklet C's here (a
// question booklet C lacks first).
TEST(ProgramAnalysis, KarisikGenelListsTheChosenBookletsOrder)
{
    test::Program p;
    app::Ana& ana = *p.ana;
    dao::Database* dbs = ana.state().DbsDb.get();
    db::CreateDbsResultTable(dbs, "oss1");
    test::addRow(dbs, "oss1", {{"s_no", "1"}, {"E_KT", "A"}, {"E_Grno", "1"}, {"E_CEVSOS", "ABCD"}});
    test::addRow(dbs, "sabit", {{"S_No", "1"}, {"SosSS", 4.0}, {"Ders1", "Tarih"}});
    const char* numbersInC[] = {"3", "", "1", "2"}; // question 2 has no number in booklet C
    for (int q = 0; q < 4; ++q)
        test::addRow(dbs, "PuanTablo", {{"s_no", "1"}, {"A", QString::number(q + 1)}, {"C", numbersInC[q]}});
    ana.switchExamType(ExamType::Dbs);
    test::click(&ana, "Label52");
    auto* booklet = qobject_cast<QComboBox*>(ui::control(ui::control(&ana, "Frame21"), "Combo6(1)"));
    ASSERT_NE(booklet, nullptr);
    booklet->setCurrentText("C");
    test::click(&ana, "Command74(0)");
    EXPECT_TRUE(p.dialogs.texts().isEmpty());
    EXPECT_EQ(ana.staLabel()->text(), "Soru Analizi yapıldı.");
    reports::ReportPreview* preview = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "preFrekans2")
            preview = dynamic_cast<reports::ReportPreview*>(w);
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(preview->report(), nullptr);
    QStringList order;
    for (const auto* item : preview->report()->pages().itemsNamed("FieldSoruNo"))
        order << item->text;
    QStringList inC;
    for (const auto* item : preview->report()->pages().itemsNamed("FieldSoruNoC"))
        inC << item->text;
    EXPECT_EQ(order, (QStringList{"2", "3", "4", "1"}));
    EXPECT_EQ(inC, (QStringList{"0", "1", "2", "3"}));
    const QString look = qEnvironmentVariable("KUTA_PROGRAM_LOOK");
    if (!look.isEmpty()) {
        EXPECT_TRUE(preview->report()->exportPdf(QDir(look).filePath("preFrekans2_C.pdf")));
    }
}
