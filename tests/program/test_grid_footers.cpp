// The bars under the grid windows: every one names the row the grid stands on in the
// program's words, "Kayıt: n", counted from 1 and following the moves.
#include "common/rows.h"
#include "import/finalcheckgrid.h"
#include "platform/ui/boundgrid.h"
#include "platform/ui/datacontrol.h"
#include "programfixture.h"
#include "students/studentgrid.h"

#include <memory>

using namespace kuta;

TEST(GridFooters, EveryGridNamesItsRowInTurkish)
{
    test::Program p;
    app::AppState& state = p.ana->state();
    // Three rows in the table of each grid.
    for (int i = 1; i <= 3; ++i) {
        // Three rows make the captions after opening, moveLast and moveFirst all differ: 2, 3 and
        // 1.
        const QString name = QStringLiteral("Öğrenci %1").arg(i);
        test::addRow(state.MainDb.get(), "OgrenciDB",
                     {{"E_Adi", name}, {"E_Derno", QString::number(100 + i)}});
        test::addRow(state.MainDb.get(), "YGGecici", {{"E_Adi", name}});
        test::addRow(state.MainDb.get(), "FNGECICI", {{"E_Adi", name}});
        // OSGECICI is filled in the DBS database; the other grid tables are in the main one.
        test::addRow(state.DbsDb.get(), "OSGECICI", {{"E_Adi", name}});
        test::addRow(state.MainDb.get(), "L2Gecici", {{"E_Adi", name}});
    }
    struct Case
    {
        const char* window;
        std::function<QDialog*()> open; // the grid, standing on its second row
    };
    using import::FinalCheckGrid;
    using import::GridMember;
    // Each window is built only when its case runs, so each is made and owned inside its own
    // trace.
    const Case cases[] = {
        {"FrmGridDB", [&]() -> QDialog* { return new students::StudentGrid(state, 1, p.ana.get()); }},
        {"FrmGridY",
         [&]() -> QDialog* { return new FinalCheckGrid(state, GridMember::FrmGridY, 1, p.ana.get()); }},
        {"FrmGridF",
         [&]() -> QDialog* { return new FinalCheckGrid(state, GridMember::FrmGridF, 1, p.ana.get()); }},
        {"FrmGridD",
         [&]() -> QDialog* { return new FinalCheckGrid(state, GridMember::FrmGridD, 1, p.ana.get()); }},
        {"frmGridLYSS",
         [&]() -> QDialog* { return new FinalCheckGrid(state, GridMember::frmGridLYSS, 1, p.ana.get(), 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        // The unique_ptr deletes the dialog at the end of each pass, which also takes it off the
        // main window's children.
        std::unique_ptr<QDialog> window(c.open());
        window->show();
        // The caption is read from the first ui::DataControl found under the window.
        auto* data = window->findChild<ui::DataControl*>();
        ASSERT_NE(data, nullptr);
        // Opened on the second row of three: the caption counts from 1, so it reads 2, then 3
        // after moveLast and 1 after moveFirst.
        EXPECT_EQ(data->caption(), "Kayıt: 2");
        data->moveLast();
        EXPECT_EQ(data->caption(), "Kayıt: 3");
        data->moveFirst();
        EXPECT_EQ(data->caption(), "Kayıt: 1");
        window->close();
    }
    // No grid may raise any message box during the whole run.
    EXPECT_EQ(p.dialogs.texts(), QStringList());
}
