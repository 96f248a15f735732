// The constants windows of YGS, LYS1-4, DBS and TANI as the main window opens them,
// and their pictures.
#include "app/ana.h"
#include "constants/constantsopeners.h"
#include "constants/dbsconstants.h"
#include "constants/dbspoints.h"
#include "constants/lysconstants.h"
#include "constants/taniconstants.h"
#include "constants/ygsconstants.h"
#include "constantsfixture.h"
#include "platform/ui/boundgrid.h"

#include <QApplication>
#include <QDir>

namespace kuta::constants {
namespace {

TEST(ExamConstantsOpeners, EachTypeOpensItsWindowWithThePanelsLocked)
{
    test::ConstantsFixture f;
    app::OpenerRegistry openers;
    registerConstantsOpeners(openers);
    auto owned = std::make_unique<app::AppState>();
    owned->programFolder = f.folder.path();
    ASSERT_EQ(app::openSharedState(*owned), app::LoadResult::Loaded);
    app::Ana ana(std::move(owned), &openers);
    ana.setQuitHandler([] {});
    struct Case
    {
        app::ExamType type;
        const char* window;
    };
    const Case cases[] = {{app::ExamType::Ygs, "frmSABITY"},   {app::ExamType::Lys1, "frmSABITL1"},
                          {app::ExamType::Lys2, "frmSABITL2"}, {app::ExamType::Lys3, "frmSABITL3"},
                          {app::ExamType::Lys4, "frmSABITL4"}, {app::ExamType::Dbs, "frmSABITd"},
                          {app::ExamType::Tani, "TaniSabit"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        ana.switchExamType(c.type);
        ana.state().exam(c.type).examNo = "3";
        ana.ShowConstantsForm();
        auto* form = ana.findChild<ConstantsForm*>(c.window);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->txt(form->config().boxes.front().index)->text(), "3");
        EXPECT_TRUE(ana.panelLock().isLocked());
        QTest::keyClick(form, Qt::Key_Escape);
        EXPECT_FALSE(ana.panelLock().isLocked());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(ana.findChild<ConstantsForm*>(c.window), nullptr);
    }
    ana.state().closeAll();
}

// KUTA_CONSTANTS_LOOK=<folder> keeps a picture of each window there, to look at.
TEST(ConstantsLook, ExamWindows)
{
    const QString out = qEnvironmentVariable("KUTA_CONSTANTS_LOOK");
    if (out.isEmpty())
        GTEST_SKIP() << "set KUTA_CONSTANTS_LOOK to a folder to keep the pictures";
    test::ConstantsFixture f;
    QStringList ini;
    for (int i = 1; i <= 60; ++i)
        ini << QStringLiteral("Ders %1").arg(i);
    ini[19] = QStringLiteral("ÖZEL ÇAĞ DERSHANESİ");
    f.writeFile("sinav.ini", ini);
    f.addRow("sabit7", {{"S_NO", "1"}});
    for (app::ExamType t : {app::ExamType::Ygs, app::ExamType::Lys2, app::ExamType::Dbs, app::ExamType::Tani})
        f.state.exam(t).examNo = "12";
    YgsConstantsForm ygs(f.state);
    LysConstantsForm lys(f.state, app::ExamType::Lys2);
    DbsConstantsForm dbs(f.state);
    TaniConstantsForm tani(f.state);
    for (ConstantsForm* form : std::initializer_list<ConstantsForm*>{&ygs, &lys, &dbs, &tani}) {
        form->show();
        form->reload();
        QTest::qWait(50);
        form->grab().save(QDir(out).filePath(form->objectName() + ".png"));
    }
    seedPointTable(f.state.DbsDb.get(), "12");
    DbsPointTable table(f.state, "12");
    table.show();
    QTest::qWait(50);
    table.grab().save(QDir(out).filePath("frmDBSPuan.png"));
}

} // namespace
} // namespace kuta::constants
