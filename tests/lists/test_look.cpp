// Pictures of the list panes and the detailed-card pane in the main window, for a look
// against their layouts: written when KUTA_LISTS_LOOK names a folder.
#include "app/ana.h"
#include "lists/listpanes.h"
#include "lists/paneactions.h"
#include "listsfixture.h"

#include <QDir>
#include <QTest>

using namespace kuta;

TEST(ListPanes, Screenshots)
{
    const QString folder = qEnvironmentVariable("KUTA_LISTS_LOOK");
    if (folder.isEmpty())
        GTEST_SKIP() << "KUTA_LISTS_LOOK not set";
    struct Look
    {
        app::ExamType type;
        QString opener;
        QString file;
    };
    const Look looks[] = {
        {app::ExamType::Oss, app::opener::ShowLists, "Frame3"},
        {app::ExamType::Fen, app::opener::ShowLists, "Frame7"},
        {app::ExamType::Dbs, app::opener::ShowLists, "Frame9"},
        {app::ExamType::Ygs, app::opener::ShowLists, "Frame19"},
        {app::ExamType::Fen, app::opener::ShowDetailedReportCard, "Frame4"},
    };
    // Each picture starts from a fresh installation and state, so nothing carries over from one
    // pane to the next.
    for (const Look& look : looks) {
        test::TempFolder dir;
        ASSERT_TRUE(test::newInstallation(dir.path()));
        auto state = std::make_unique<app::AppState>();
        state->programFolder = dir.path();
        ASSERT_EQ(app::openSharedState(*state), app::LoadResult::Loaded);
        app::OpenerRegistry openers;
        lists::registerListOpeners(openers);
        // The window owns the state, and the openers registered for lists run the pane command.
        app::Ana ana(std::move(state), &openers);
        ana.setQuitHandler([] {});
        ana.show();
        // The short waits let the window show and lay out before it is switched and grabbed.
        QTest::qWait(50);
        ana.switchExamType(look.type);
        ana.runOpener(look.opener);
        // For the Frame19 picture, the card offsets are opened on its pane with "A4" before the
        // grab.
        if (look.file == "Frame19")
            lists::openCardOffsets(*ui::control<lists::ListPane>(&ana, "Frame19"), "A4");
        QTest::qWait(50);
        // The picture is saved under the pane's name, for example Frame9.png.
        EXPECT_TRUE(ana.grab().save(QDir(folder).filePath(look.file + ".png")));
    }
}
