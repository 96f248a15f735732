// "Soru Analizleri" in the whole program: its buttons reach the analyses of the checked
// exam type, and the booklet chosen for the mixed-booklet previews is kept.
#include "common/rows.h"
#include "common/windowutil.h"
#include "db/layouts.h"
#include "db/schema.h"
#include "platform/ui/controls.h"
#include "programfixture.h"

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
