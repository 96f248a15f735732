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

// The main window over the fixture's installation, with the constants windows' entry points.
std::unique_ptr<app::Ana> mainWindow(test::ConstantsFixture& f, app::OpenerRegistry& openers)
{
    // The window keeps a pointer to this registry, which each test declares before the window so
    // it outlives it.
    registerConstantsOpeners(openers);
    auto owned = std::make_unique<app::AppState>();
    owned->programFolder = f.folder.path();
    // The state is read from the fixture's folder and then owned by the window.
    EXPECT_EQ(app::openSharedState(*owned), app::LoadResult::Loaded);
    auto ana = std::make_unique<app::Ana>(std::move(owned), &openers);
    // The quit handler is set to do nothing.
    ana->setQuitHandler([] {});
    return ana;
}

// For each type the window is found by object name; its first box shows the exam number "3", the
// panel lock holds while it is open and Esc releases it.
TEST(ExamConstantsOpeners, EachTypeOpensItsWindowWithThePanelsLocked)
{
    test::ConstantsFixture f;
    app::OpenerRegistry openers;
    const auto main = mainWindow(f, openers);
    app::Ana& ana = *main;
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
        // findChild still finds a window awaiting deferred deletion, so the posted deletes are run
        // first.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(ana.findChild<ConstantsForm*>(c.window), nullptr);
    }
    ana.state().closeAll();
}

// Every constants window opens maximised. Closed by its frame after a box changed it asks
// whether to save: İptal keeps it open, Hayır drops the change; unchanged, it closes
// without a question, and so do its exit button and Esc after a change.
TEST(ExamConstantsOpeners, ClosingByTheFrameAsksBeforeDroppingAChange)
{
    test::ConstantsFixture f;
    app::OpenerRegistry openers;
    const auto main = mainWindow(f, openers);
    app::Ana& ana = *main;
    const QString question = QStringLiteral("Değişiklikler kaydedilsin mi?");
    for (app::ExamType type : app::allExamTypes()) {
        const QString window = app::info(type).constantsOpener;
        // Types without a constants window, and SBS, are skipped.
        if (window.isEmpty() || type == app::ExamType::Sbs)
            continue;
        SCOPED_TRACE(window.toStdString());
        ana.switchExamType(type);
        ana.state().exam(type).examNo = "3";
        const auto open = [&] {
            ana.ShowConstantsForm();
            return ana.findChild<ConstantsForm*>(window);
        };
        const auto gone = [&] {
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return ana.findChild<ConstantsForm*>(window) == nullptr;
        };
        ConstantsForm* form = open();
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->isMaximized());
        // A text box the user can type into.
        QString array;
        int index = -1;
        // The first enabled, visible text or remark box bound to a field is used.
        for (const BoxRow& b : form->config().boxes)
            if (index < 0 && (b.kind == BoxKind::Text || b.kind == BoxKind::Remark) && !b.field.isEmpty() &&
                b.enabled && b.visible) {
                array = b.array;
                index = b.index;
            }
        ASSERT_GE(index, 0);

        // Cleared so the dialog counts below start from zero.
        f.dialogs.clear();
        form->close(); // nothing changed: no question
        EXPECT_EQ(f.dialogs.count(), 0);
        ASSERT_TRUE(gone());

        form = open();
        test::type(form->box(array, index), "XY");
        EXPECT_TRUE(form->hasUnsavedChanges());
        // Cancel keeps the window open and the panels locked; No then closes it and frees them, so
        // the question was asked twice.
        f.dialogs.answer(ui::Answer::Cancel);
        EXPECT_FALSE(form->close());
        EXPECT_EQ(f.dialogs.lastText(), question);
        EXPECT_EQ(f.dialogs.log().last().buttons, ui::Buttons::YesNoCancel);
        EXPECT_TRUE(ana.panelLock().isLocked());
        f.dialogs.answer(ui::Answer::No);
        EXPECT_TRUE(form->close());
        EXPECT_FALSE(ana.panelLock().isLocked());
        EXPECT_TRUE(gone());
        EXPECT_EQ(f.dialogs.count(), 2);

        // The exit button and Esc leave without asking.
        for (bool byEsc : {false, true}) {
            form = open();
            test::type(form->box(array, index), "XY");
            if (byEsc)
                QTest::keyClick(form, Qt::Key_Escape);
            else
                form->button(form->config().exitButton)->click();
            EXPECT_TRUE(gone());
        }
        // Neither the exit button nor Esc added a question.
        EXPECT_EQ(f.dialogs.count(), 2);
        // The constants table is in the DBS database or the main one, as the type's info says; no
        // row for exam 3 means no close stored anything.
        dao::Database* db =
            app::info(type).db == app::WhichDb::Dbs ? ana.state().DbsDb.get() : ana.state().MainDb.get();
        auto rs = db->openTable(app::info(type).constantsTable);
        ASSERT_TRUE(rs && rs->setIndex("S_NO"));
        EXPECT_FALSE(rs->seek("=", "3")); // nothing stored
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
        // Each window gets 50 ms of event processing after show and reload before the grab, saved
        // under its object name.
        QTest::qWait(50);
        form->grab().save(QDir(out).filePath(form->objectName() + ".png"));
    }
    // Seeded first so the grid has rows in the picture.
    seedPointTable(f.state.DbsDb.get(), "12");
    DbsPointTable table(f.state, "12");
    table.show();
    QTest::qWait(50);
    table.grab().save(QDir(out).filePath("frmDBSPuan.png"));
}

} // namespace
} // namespace kuta::constants
