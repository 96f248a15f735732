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
#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

using namespace kuta;

namespace {

// The program over the fixture's folder, exam 12 of the type chosen, its list pane shown.
struct ListsWindow
{
    // Declared before host, so it is destroyed after it; the host is given only its address.
    app::OpenerRegistry openers;
    std::unique_ptr<test::FakeHost> host;
    app::ExamType type;

    // Gtest's fatal assertions cannot be used in a constructor, so a failed load is only reported
    // with EXPECT, and the window is still built.
    ListsWindow(const reports::test::ExamFixture& exam, app::ExamType examType) : type(examType)
    {
        auto state = std::make_unique<app::AppState>();
        // The program folder must be set before openSharedState, which loads the shared state from
        // that folder.
        state->programFolder = exam.folder.path();
        EXPECT_EQ(app::openSharedState(*state), app::LoadResult::Loaded);
        host = std::make_unique<test::FakeHost>(std::move(state));
        lists::registerListOpeners(openers);
        host->openers = &openers;
        // The checked type and exam number are set before the ShowLists opener runs, so the list
        // pane opens for this type and exam 12.
        host->state().checkedExamType = type;
        host->state().exam(type).examNo = "12";
        host->runOpener(app::opener::ShowLists);
    }
    lists::ListPane* pane() const
    {
        // Finds the pane by the control name the type's info gives, or returns null; each test
        // asserts that it is non-null.
        return ui::control<lists::ListPane>(host->owner(), app::info(type).listsPane);
    }
};

} // namespace

TEST(ListButtons, FenListButtonOpensItsPreviewWithTheExamInTheChosenOrder)
{
    reports::test::ExamFixture exam;
    ui::ScriptedDialogs dialogs;
    ListsWindow w(exam, app::ExamType::Fen);
    test::FakeHost& host = *w.host;
    lists::ListPane* pane = w.pane();
    ASSERT_NE(pane, nullptr);
    // findText gives -1 for a missing text, and setCurrentIndex(-1) leaves the combo with no
    // choice, so the sort text must match an item exactly.
    pane->sortCombo()->setCurrentIndex(pane->sortCombo()->findText("Grup No (Toplam)"));
    test::click(host.owner(), "Command15");

    reports::ReportPreview* preview = lists::ListsArea::of(host).previews().find("PreListeFT");
    // When no preview opens, the failure shows whatever messages the program showed instead.
    ASSERT_NE(preview, nullptr) << dialogs.texts().join('\n').toStdString();
    ASSERT_NE(preview->report(), nullptr);
    dao::Database db;
    ASSERT_TRUE(db.open(exam.folder.file("kbr.mdb")));
    // The table name is the type's prefix plus the exam number 12 set in ListsWindow.
    auto rs = db.openTable("fen12");
    // Reads the rows through the GrupTop index, which is the order the "Grup No (Toplam)" choice
    // should give in the preview.
    ASSERT_TRUE(rs && rs->setIndex("GrupTop"));
    QStringList expected, shown;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        expected.append(rs->value("E_Adi").toString());
    // itemsNamed collects every page's Field4 items in page order, one name per row.
    for (const report::DrawItem* item : preview->report()->pages().itemsNamed("Field4"))
        shown.append(item->text);
    EXPECT_EQ(shown, expected);
    // Both lists being empty would also compare equal, so the row count is checked against the
    // fixture's student count.
    EXPECT_EQ(expected.size(), reports::test::ExamFixture::kStudents);
    preview->close();
}

// A window that opens lists over itself hands itself in as the owner: the preview is
// modal over it and goes when the owner goes; without an owner it stands alone.
TEST(ListButtons, PreviewOpensModalOverAnOwnerWindow)
{
    reports::test::ExamFixture exam;
    ui::ScriptedDialogs dialogs;
    ListsWindow w(exam, app::ExamType::Fen);
    auto& area = lists::ListsArea::of(*w.host);

    auto owner = std::make_unique<QWidget>();
    owner->show();
    // A QPointer turns null when its widget is deleted, so it can still be tested after the owner
    // is gone.
    QPointer<reports::ReportPreview> modal =
        area.showPreview("PreListeFT", app::ExamType::Fen, false, owner.get());
    ASSERT_NE(modal, nullptr) << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(modal->windowModality(), Qt::WindowModal);
    EXPECT_EQ(modal->parentWidget(), owner.get());
    // Deleting the owner deletes its children, so the preview must have been made a child of it.
    owner.reset();
    EXPECT_TRUE(modal.isNull()) << "the preview goes with its owner";

    // Without an owner argument, the preview opens as its own window.
    reports::ReportPreview* alone = area.showPreview("PreListeFT", app::ExamType::Fen);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->windowModality(), Qt::NonModal);
    alone->close();
}

// The YGS pane: a list button opens its preview over the exam's rows, button 4 the grouped
// list under a group order; "Matbu Karne (A5) Madde" shows the offsets, "Devam" the A5 card
// moved by them.
TEST(ListButtons, YgsPaneOpensItsListsAndThePrePrintedCardThroughItsOffsets)
{
    reports::test::ExamFixture exam;
    ui::ScriptedDialogs dialogs;
    ListsWindow w(exam, app::ExamType::Ygs);
    test::FakeHost& host = *w.host;
    lists::ListPane* pane = w.pane();
    ASSERT_NE(pane, nullptr);
    auto& area = lists::ListsArea::of(host);

    pane->sortCombo()->setCurrentIndex(pane->sortCombo()->findText("Öğrenci No"));
    test::click(host.owner(), "Command88(0)");
    reports::ReportPreview* list = area.previews().find("PreListeYGS");
    ASSERT_NE(list, nullptr) << dialogs.texts().join('\n').toStdString();
    QStringList numbers;
    for (const report::DrawItem* item : list->report()->pages().itemsNamed("Field3"))
        numbers.append(item->text);
    ASSERT_EQ(numbers.size(), reports::test::ExamFixture::kStudents);
    // Sorting by student number puts the thirty five-digit numbers in ascending order, from 00001
    // to 00030.
    EXPECT_EQ(numbers.front(), "00001");
    EXPECT_EQ(numbers.back(), "00030");
    list->close();

    pane->sortCombo()->setCurrentIndex(pane->sortCombo()->findText("YGS2 Puanı (Grup)"));
    test::click(host.owner(), "Command88(4)");
    reports::ReportPreview* grouped = area.previews().find("PreTum4YGSgr");
    ASSERT_NE(grouped, nullptr) << dialogs.texts().join('\n').toStdString();
    // With a group order chosen, button 4 opens only the grouped report and never the plain one.
    EXPECT_EQ(area.previews().find("PreTum4YGS"), nullptr);
    grouped->close();

    test::click(host.owner(), "Command88(12)");
    auto* top = ui::control<QLineEdit>(host.owner(), "Text1(35)");
    auto* left = ui::control<QLineEdit>(host.owner(), "Text1(34)");
    auto* second = ui::control<QLineEdit>(host.owner(), "Text1(33)");
    ASSERT_TRUE(top && left && second);
    // With no karne.ini, the top offset field starts at 0.
    EXPECT_EQ(top->text(), "0") << "no karne.ini yet";
    top->setText("120");
    left->setText("-60");
    // 8400 is the place of the second card on the sheet, handed to the card as its second offset.
    second->setText("8400");
    test::click(host.owner(), "Command86(1)");
    reports::ReportPreview* card = area.previews().find("PreKarneYGSyarimMatbu");
    ASSERT_NE(card, nullptr) << dialogs.texts().join('\n').toStdString();
    report::Report* r = card->report();
    const report::DrawItem* name = r->pages().itemsNamed("Field2").value(0);
    ASSERT_NE(name, nullptr);
    // The name's expected place is the margins plus 1080 across and 650 down, moved by the left
    // offset -60 and the top offset 120.
    EXPECT_EQ(name->rect.topLeft(),
              QPoint(r->design().page.leftMargin + 1080 - 60, r->topMargin() + 650 + 120));
    // Thirty students at two cards a sheet give fifteen pages.
    EXPECT_EQ(r->pages().pages.size(), 15) << "two cards a sheet";
    card->close();
}
