// From the list pane to the preview: an evaluated Fen/SBS exam, the pane's sort choice and
// button, and the preview window with the exam's rows in the chosen order.
#include "exam_fixture.h"

#include "app/startup.h"
#include "common/fakehost.h"
#include "common/windowutil.h"
#include "lists/listopeners.h"
#include "lists/listpanes.h"
#include "lists/listsarea.h"
#include "platform/dao/dao.h"
#include "platform/report/engine.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"

#include <QComboBox>

#include <gtest/gtest.h>

using namespace kuta;

TEST(ListButtons, FenListButtonOpensItsPreviewWithTheExamInTheChosenOrder)
{
    reports::test::ExamFixture exam;
    ui::ScriptedDialogs dialogs;
    auto state = std::make_unique<app::AppState>();
    state->programFolder = exam.folder.path();
    ASSERT_EQ(app::openSharedState(*state), app::LoadResult::Loaded);
    test::FakeHost host(std::move(state));
    app::OpenerRegistry openers;
    lists::registerListOpeners(openers);
    host.openers = &openers;
    host.state().checkedExamType = app::ExamType::Fen;
    host.state().exam(app::ExamType::Fen).examNo = "12";
    host.runOpener(app::opener::ShowLists);

    auto* pane = ui::control<lists::ListPane>(host.owner(), app::info(app::ExamType::Fen).listsPane);
    ASSERT_NE(pane, nullptr);
    pane->sortCombo()->setCurrentIndex(pane->sortCombo()->findText("Grup No (Toplam)"));
    test::click(host.owner(), "Command15");

    reports::ReportPreview* preview = lists::ListsArea::of(host).previews().find("PreListeFT");
    ASSERT_NE(preview, nullptr) << dialogs.texts().join('\n').toStdString();
    ASSERT_NE(preview->report(), nullptr);
    dao::Database db;
    ASSERT_TRUE(db.open(exam.folder.file("kbr.mdb")));
    auto rs = db.openTable("fen12");
    ASSERT_TRUE(rs && rs->setIndex("GrupTop"));
    QStringList expected, shown;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        expected.append(rs->value("E_Adi").toString());
    for (const report::DrawItem* item : preview->report()->pages().itemsNamed("Field4"))
        shown.append(item->text);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(expected.size(), reports::test::ExamFixture::kStudents);
    preview->close();
}
