// The final-check grids: positions handed over, read-only and editable members, the LYS grid.
#include "common/gridutil.h"
#include "common/rows.h"
#include "import/finalcheckgrid.h"
#include "importfixture.h"
#include "platform/ui/boundgrid.h"
#include "platform/ui/datacontrol.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/geometry.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace kuta;
using namespace kuta::import;
using kuta::test::tableRows;
using kuta::test::typeInto;

namespace {

// Adds to the state fixture, whose state, dialogs and main database the tests below use, a helper
// that fills a temporary table with numbered names.
struct GridFixture : test::StateFixture
{
    // Appends count rows to table and sets only nameField, so zero-based row i shows "Öğrenci
    // i+1". A failed step stops the helper through the ASSERT macros and marks the test failed.
    void addRows(dao::Database& db, const QString& table, const QString& nameField, int count)
    {
        auto rs = db.openTable(table);
        ASSERT_TRUE(rs);
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(rs->addNew());
            ASSERT_TRUE(rs->setValue(nameField, QStringLiteral("Öğrenci %1").arg(i + 1)));
            ASSERT_TRUE(rs->update());
        }
    }
};

} // namespace

// Checks the static member table without opening any grid. LYS 3 maps to L3Gecici with a gray
// background, 7 falls back to L1Gecici, and 0 gives background 0.
TEST(FinalCheckGrid, MemberTable)
{
    const GridMemberInfo& y = gridMember(GridMember::FrmGridY);
    EXPECT_EQ(y.caption, "Son Kontrol");
    ASSERT_EQ(y.columns.size(), 7u);
    EXPECT_EQ(y.columns[5].caption, "Sözel");
    EXPECT_EQ(gridMember(GridMember::FrmGridD).columns.back().field, "");
    EXPECT_EQ(gridMember(GridMember::FrmGridF).editing, GridMemberInfo::Editing::ChangeAddDelete);
    EXPECT_FALSE(gridMember(GridMember::FrmGridFR).opened);
    EXPECT_FALSE(gridMember(GridMember::sallamasyon).opened);
    EXPECT_EQ(lysGridSource(3), "L3Gecici");
    EXPECT_EQ(lysGridSource(7), "L1Gecici");
    EXPECT_EQ(ui::vbColour(lysGridBackground(3)), ui::rgb(128, 128, 128));
    EXPECT_EQ(lysGridBackground(0), 0u);
}

// A handed position is kept only inside 0..9 for ten rows; -1, 10 and 99 open on row 0. After
// moveNext the closed grid hands back current+1, so a given 4 comes back as 5.
TEST(FinalCheckGrid, OpensOnTheHandedRowAndGivesBackTheChosenOne)
{
    GridFixture f;
    f.addRows(*f.state.MainDb, "YGGecici", "E_Adi", 10);
    struct Case
    {
        int given;
        // The row the grid must open on; the record caption shows it one-based, as "Kayıt: 5" for
        // 4.
        int current;
    } cases[] = {{4, 4}, {-1, 0}, {10, 0}, {99, 0}};
    for (const Case& c : cases) {
        FinalCheckGrid grid(f.state, GridMember::FrmGridY, c.given);
        grid.show();
        EXPECT_EQ(grid.dataControl()->absolutePosition(), c.current) << c.given;
        EXPECT_EQ(grid.dataControl()->caption(), QStringLiteral("Kayıt: %1").arg(c.current + 1));
        EXPECT_EQ(grid.grid()->rowCount(), 10);
        EXPECT_EQ(grid.grid()->columnCaption(1), "Ad Soyad");
        EXPECT_EQ(grid.grid()->cellText(c.current, 1), QStringLiteral("Öğrenci %1").arg(c.current + 1));
        grid.dataControl()->moveNext();
        grid.close(); // the close box hands back like "&Seç"
        EXPECT_EQ(grid.chosenPosition(), c.current + 1);
    }
    // Positions outside the table are replaced by row 0 without any dialog.
    EXPECT_EQ(f.dialogs.count(), 0);

    // A double click chooses the clicked row in the read-only grids, not in FrmGridF.
    FinalCheckGrid y(f.state, GridMember::FrmGridY, 0);
    y.show();
    y.grid()->setCurrentIndex(y.grid()->model()->index(6, 1));
    // A double click on row 6 hides the read-only grid and hands back 6, with no moveNext.
    emit y.grid()->rowDoubleClicked(6);
    EXPECT_FALSE(y.isVisible());
    EXPECT_EQ(y.chosenPosition(), 6);
    // FrmGridF ignores the double click, so only the close button hides it.
    f.addRows(*f.state.MainDb, "FNGECICI", "E_Adi", 3);
    FinalCheckGrid fen(f.state, GridMember::FrmGridF, 0);
    fen.show();
    emit fen.grid()->rowDoubleClicked(2);
    EXPECT_TRUE(fen.isVisible());
    fen.findChild<QPushButton*>("cmdClose")->click();
    EXPECT_FALSE(fen.isVisible());
}

// With no rows the caption reads "Kayıt: 0" and choose hands back -1, even though 3 was handed in.
TEST(FinalCheckGrid, EmptyDbsTableHandsBackNoRow)
{
    GridFixture f;
    FinalCheckGrid grid(f.state, GridMember::FrmGridD, 3);
    grid.show();
    EXPECT_EQ(grid.grid()->rowCount(), 0);
    EXPECT_EQ(grid.dataControl()->caption(), "Kayıt: 0");
    EXPECT_EQ(grid.grid()->columnCount(), 6);
    grid.choose();
    EXPECT_EQ(grid.chosenPosition(), -1);
}

// The layouts give the grids no column widths: every column is as wide as the widest
// of its texts (caption included) in the grid's font, so names and answer strings show whole.
TEST(FinalCheckGrid, ColumnsShowTheirWholeTexts)
{
    GridFixture f;
    // Fifty-one characters, ending in wide W letters, so a width counted in characters would fall
    // short of the measured one.
    const QString answers = QStringLiteral("ABCDEABCDE ABCDE*ABCDEABCDEABCDEABCDEABCDEABCDEWWWW");
    test::addRow(f.state.MainDb.get(), "YGGecici",
                 {{"E_Adi", "ŞAHİNOĞLU MUSTAFA"},
                  {"E_DERNO", "12345"},
                  {"E_KT", "A"},
                  {"E_CEVSOZ1", answers},
                  {"E_CEVSAY1", answers.left(20)}});
    // 51+49 gives a 100-character E_CEVSAY1 in the short-named row, so the widest cell of a column
    // can come from a different row than the widest name.
    test::addRow(f.state.MainDb.get(), "YGGecici",
                 {{"E_Adi", "AL"}, {"E_CEVSAY1", answers + answers.left(49)}});
    f.addRows(*f.state.MainDb, "FNGECICI", "E_Adi", 1);
    for (GridMember member : {GridMember::FrmGridY, GridMember::FrmGridF}) {
        FinalCheckGrid grid(f.state, member, 0);
        grid.show();
        const ui::BoundGrid* g = grid.grid();
        const QFontMetrics fm(g->font());
        for (int c = 0; c < g->columnCount(); ++c) {
            // Starts from the caption's width so a column with short or empty cells is still at
            // least as wide as its header.
            int widest = fm.horizontalAdvance(g->columnCaption(c));
            for (int r = 0; r < g->rowCount(); ++r)
                widest = std::max(widest, fm.horizontalAdvance(g->cellText(r, c)));
            EXPECT_GE(g->columnWidth(c), widest) << g->columnCaption(c).toStdString();
            // Allows at most two average characters plus 12 pixels over the widest text, so making
            // every column very wide fails too.
            EXPECT_LE(g->columnWidth(c), widest + 2 * fm.averageCharWidth() + 12)
                << g->columnCaption(c).toStdString();
        }
    }
}

TEST(FinalCheckGrid, ATableThatCannotBeReadIsReportedInTheProgramsWords)
{
    GridFixture f;
    // Without the table the grid cannot open its source.
    ASSERT_TRUE(f.state.MainDb->dropTable("YGGecici"));
    FinalCheckGrid grid(f.state, GridMember::FrmGridY, 2);
    // The message appears already while the grid is built, before show.
    EXPECT_EQ(f.dialogs.texts(), QStringList{"Bu sınav değerlendirilmemiş"});
    grid.choose();
    EXPECT_EQ(grid.chosenPosition(), 2); // the opener stays on its row
}

// setData is refused and Delete removes nothing; after choose the table still holds three rows
// with the first name unchanged.
TEST(FinalCheckGrid, ReadOnlyGridsRefuseEdits)
{
    GridFixture f;
    f.addRows(*f.state.MainDb, "YGGecici", "E_Adi", 3);
    FinalCheckGrid grid(f.state, GridMember::FrmGridY, 0);
    grid.show();
    const QModelIndex cell = grid.grid()->model()->index(0, 1);
    EXPECT_FALSE(grid.grid()->model()->setData(cell, "Değişti"));
    grid.grid()->selectDataRow(1);
    QTest::keyClick(grid.grid(), Qt::Key_Delete);
    grid.choose();
    const auto rows = tableRows(*f.state.MainDb, "YGGecici");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["E_Adi"].toString(), "Öğrenci 1");
}

TEST(FinalCheckGrid, FenSbsGridEditsAsksBeforeDeletingAndKeepsARowItCannotWrite)
{
    GridFixture f;
    f.addRows(*f.state.MainDb, "FNGECICI", "E_Adi", 3);
    FinalCheckGrid grid(f.state, GridMember::FrmGridF, 0);
    grid.show();
    ui::BoundGrid* g = grid.grid();
    // A changed cell is stored when the row changes.
    typeInto(g, 0, 4, "ABCD");
    // Moving to row 1 is what writes row 0's edit to FNGECICI.
    g->setCurrentIndex(g->model()->index(1, 0));
    EXPECT_EQ(tableRows(*f.state.MainDb, "FNGECICI")[0]["E_CEVTUR"].toString(), "ABCD");

    // Deleting asks first: "Hayır" keeps the row, "Evet" removes it.
    f.dialogs.answer(ui::Answer::No);
    // The No answer is set before Delete, so the confirmation returns Hayır and the count stays 3.
    g->setCurrentIndex(g->model()->index(2, 0));
    g->selectDataRow(2);
    QTest::keyClick(g, Qt::Key_Delete);
    EXPECT_EQ(f.dialogs.lastText(), "Seçili kayıt silinecek. Emin misiniz?");
    EXPECT_EQ(tableRows(*f.state.MainDb, "FNGECICI").size(), 3u);
    f.dialogs.answer(ui::Answer::Yes);
    // The second try selects row 2 again with Evet set, which leaves two rows.
    g->selectDataRow(2);
    QTest::keyClick(g, Qt::Key_Delete);
    EXPECT_EQ(tableRows(*f.state.MainDb, "FNGECICI").size(), 2u);

    // A value the field can't take is reported and the row stays in edit; closing is refused.
    const int shown = f.dialogs.count();
    typeInto(g, 0, 3, "XYZ"); // E_Kt holds one character
    grid.choose();
    EXPECT_GT(f.dialogs.count(), shown);
    EXPECT_TRUE(grid.isVisible());
    EXPECT_TRUE(grid.dataControl()->isDirty());
    // The failed write leaves the stored E_Kt empty.
    EXPECT_EQ(tableRows(*f.state.MainDb, "FNGECICI")[0]["E_Kt"].toString(), "");
    // Dropping the pending edit clears the dirty row, after which choose closes the grid.
    grid.dataControl()->cancelUpdate();
    grid.choose();
    EXPECT_FALSE(grid.isVisible());
}

// The LYS grid takes its table from state.exams.CurrentLysNo when built: 3 gives L3Gecici with a
// gray window; 9 falls back to L1Gecici, as lysGridSource(7) does.
TEST(FinalCheckGrid, LysGridFollowsTheCurrentLys)
{
    GridFixture f;
    f.addRows(*f.state.MainDb, "L3Gecici", "E_Adi", 2);
    f.state.exams.CurrentLysNo = 3;
    FinalCheckGrid grid(f.state, GridMember::frmGridLYSS, 1);
    grid.show();
    EXPECT_EQ(grid.dataControl()->recordSource(), "L3Gecici");
    EXPECT_EQ(grid.dataControl()->objectName(), "Data1");
    EXPECT_EQ(grid.grid()->objectName(), "DBGrid1");
    EXPECT_EQ(grid.palette().color(QPalette::Window), ui::rgb(128, 128, 128));
    EXPECT_EQ(grid.grid()->columnCaption(0), "Adi Soyadi");
    EXPECT_EQ(grid.grid()->columnCaption(2), "Ogr. No");
    EXPECT_EQ(grid.grid()->columnField(6), "E_TDE");
    EXPECT_EQ(grid.dataControl()->absolutePosition(), 1);
    // Cells change; no row is added.
    EXPECT_FALSE(grid.grid()->allowAddNew());
    EXPECT_TRUE(grid.grid()->allowUpdate());

    // Only a grid built after this change reads the new number; it need not be shown.
    f.state.exams.CurrentLysNo = 9;
    FinalCheckGrid other(f.state, GridMember::frmGridLYSS, 0);
    EXPECT_EQ(other.dataControl()->recordSource(), "L1Gecici");
}

TEST(FinalCheckGrid, Screenshot)
{
    // Pictures are kept only when KUTA_SCREENSHOTS names a folder; otherwise the test is skipped.
    const QByteArray dir = qgetenv("KUTA_SCREENSHOTS");
    if (dir.isEmpty())
        GTEST_SKIP() << "set KUTA_SCREENSHOTS to a folder to keep the pictures";
    GridFixture f;
    f.addRows(*f.state.MainDb, "YGGecici", "E_Adi", 12);
    FinalCheckGrid grid(f.state, GridMember::FrmGridY, 3);
    // The size is given in twips, 12000 by 4515, and converted by ui::twipsSize.
    grid.resize(ui::twipsSize(12000, 4515));
    grid.show();
    grid.grab().save(QString::fromLocal8Bit(dir) + "/FrmGridY.png");
}
