// The DBS constants window frmSABITd and the question-point table frmDBSPuan.
#include "common/gridutil.h"
#include "constants/dbsconstants.h"
#include "constants/dbspoints.h"
#include "constantsfixture.h"
#include "platform/ui/boundgrid.h"
#include "platform/ui/controls.h"
#include "platform/ui/datacontrol.h"

#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QToolButton>

namespace kuta::constants {
namespace {

using app::ExamType;
using test::type;

// Each test gets a fresh fixture, and boxes are reached by index: 14 exam number, 13 date, 12
// institution, 5 question count, 10 the wrong-answer count, 15 coefficient, 0 course title.
struct DbsWindow : test::ConstantsFixture, ::testing::Test
{
    std::unique_ptr<DbsConstantsForm> form;

    // The exam number goes into the shared state before the form is built; reload() then fills the
    // boxes from the stored sabit row for that number, or as a new exam when there is none.
    void open(const QString& examNo = "12")
    {
        state.exam(ExamType::Dbs).examNo = examNo;
        form = std::make_unique<DbsConstantsForm>(state);
        form->reload();
    }
    QLineEdit* box(int i) { return form->txt(i); }
    // Gives -1 when the table cannot be opened, so a failed open is not mistaken for an empty
    // table.
    int dbsRows(const QString& table)
    {
        auto rs = state.DbsDb->openTable(table);
        return rs ? rs->recordCount() : -1;
    }
    // Any failed step (open, index, seek) returns an invalid QVariant, which tests read as "no
    // row" through isNull().
    QVariant row(const QString& field, const QString& examNo = "12")
    {
        auto rs = state.DbsDb->openTable("sabit");
        if (!rs || !rs->setIndex("S_NO") || !rs->seek("=", examNo))
            return {};
        return rs->value(field);
    }
    // A failing ASSERT in this void helper ends only the helper, as gtest does; the failure is
    // still recorded, with the key that could not be set.
    void addDbsRow(const QVariantMap& values)
    {
        auto rs = state.DbsDb->openTable("sabit");
        ASSERT_TRUE(rs && rs->addNew());
        for (auto it = values.begin(); it != values.end(); ++it)
            ASSERT_TRUE(rs->setValue(it.key(), it.value())) << it.key().toStdString();
        ASSERT_TRUE(rs->update());
    }
    // These tests fill the date and the question count before expecting a save to pass; without a
    // date the save is refused (see EvetOnClosingSavesTheChanges).
    void fillRequired()
    {
        type(box(13), "10.04.2026");
        type(box(5), "40");
    }
};

TEST_F(DbsWindow, ANewExamIsStoredByItsFirstSaveWithItsCourseTitleSplit)
{
    QStringList ini;
    for (int i = 1; i <= 20; ++i)
        ini << QStringLiteral("L%1").arg(i);
    writeFile("sinav.ini", ini);
    open();
    // A new exam: the exam number comes from the shared state and is locked, and no sabit row
    // exists until the first save.
    EXPECT_EQ(box(14)->text(), "12");
    EXPECT_FALSE(box(14)->isEnabled());
    EXPECT_EQ(box(12)->text(), "L20");
    EXPECT_FALSE(form->check("Check1")->isChecked());
    EXPECT_TRUE(form->button("Command1")->isEnabled());
    EXPECT_EQ(dbsRows("sabit"), 0);

    QSignalSpy closed(form.get(), &ConstantsForm::closed);
    fillRequired();
    // The title is split at 10 characters: "MATEMATIK " (9 letters and the blank) goes to Ders1,
    // the other 15 to Ders2.
    type(box(0), "MATEMATIK VE GEOMETRI DER"); // 25 characters
    type(box(10), "4");
    form->button("Command3")->click();
    // Command3 gives 100 / 40 = 2.5, shown with a decimal comma.
    EXPECT_EQ(box(15)->text(), "2,5");
    ASSERT_TRUE(form->save());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(row("Ders1").toString(), "MATEMATIK ");
    EXPECT_EQ(row("Ders2").toString(), "VE GEOMETRI DER");
    // A title part with nothing to hold is stored as a single blank, as Ders8 is here.
    EXPECT_EQ(row("Ders8").toString(), " ");
    EXPECT_EQ(row("SosSS").toDouble(), 40);
    EXPECT_EQ(row("SOZ_SAP").toDouble(), 2.5);
    EXPECT_EQ(row("B").toInt(), 0);
    EXPECT_EQ(row("dy").toDouble(), 4);
    // The save also updates the shared exam details; there the count reads " 40", with a leading
    // blank.
    const app::ExamDetails& d = state.exam(ExamType::Dbs).details;
    EXPECT_TRUE(d.constantsFound);
    EXPECT_EQ(d.courseTitle, "MATEMATIK VE GEOMETRI DER");
    EXPECT_EQ(d.dbsQuestionCount, " 40");
    EXPECT_EQ(d.institutionName, "L20");
    EXPECT_EQ(d.examDate, "10.04.2026");
    EXPECT_FALSE(d.separatePoints);

    open();
    EXPECT_EQ(box(0)->text(), "MATEMATIK VE GEOMETRI DER");
    EXPECT_EQ(box(15)->text(), "2,5");
    EXPECT_EQ(box(1)->text(), ""); // the stored blank shows as an empty box

    // A short title keeps a blank in Ders2.
    type(box(0), "FIZIK");
    ASSERT_TRUE(form->save());
    EXPECT_EQ(row("Ders1").toString(), "FIZIK");
    EXPECT_EQ(row("Ders2").toString(), " ");
}

// The coefficient is 100 divided by the count, written with a decimal comma to 15 significant
// digits: 100 / 15 gives "6,66666666666667". An empty or zero count leaves the box as it was:
// those rows follow the 30 case and expect its value.
TEST_F(DbsWindow, HesaplaGivesOneHundredOverTheCount)
{
    open();
    struct Case
    {
        const char* count;
        const char* katsayi;
    };
    const Case cases[] = {{"40", "2,5"},
                          {"30", "3,33333333333333"},
                          {"", "3,33333333333333"},
                          {"0", "3,33333333333333"},
                          {"15", "6,66666666666667"},
                          {"120", "0,833333333333333"}};
    for (const Case& c : cases) {
        type(box(5), c.count);
        form->button("Command3")->click();
        EXPECT_EQ(box(15)->text(), c.katsayi) << c.count;
        // The box shows the coefficient from its start (its cursor, which the box keeps
        // in view, stands before the first character), not the end of a long one.
        EXPECT_EQ(box(15)->cursorPosition(), 0) << c.count;
    }
    EXPECT_EQ(dialogs.count(), 0);
    // The full-precision coefficient is stored as shown.
    type(box(13), "10.04.2026");
    ASSERT_TRUE(form->save());
    // EXPECT_DOUBLE_EQ allows a few units in the last place, so the 15-digit text converts back
    // close enough to 100.0 / 120.
    EXPECT_DOUBLE_EQ(row("SOZ_SAP").toDouble(), 100.0 / 120);
}

// Each case makes one box wrong, checks that save fails with the message naming that box and
// writes no row, then puts the box back so the next case again has a single wrong box.
TEST_F(DbsWindow, BadBoxesAreNamedAndNothingIsStored)
{
    open();
    fillRequired();
    struct Case
    {
        int box;
        const char* text;
        QString message;
    };
    const Case cases[] = {
        {5, "150", badCountText("Soru Sayısı", 120)},
        {5, "-5", badCountText("Soru Sayısı", 120)},
        {5, "4,5", badCountText("Soru Sayısı", 120)},
        {10, "A", badNumberText("Kaç Yanlış 1 Doğruyu Götürsün?")},
        {15, "2,5X", badNumberText("Katsayı")},
        {13, "32.01.2026", badDateText()},
    };
    for (const Case& c : cases) {
        const QString before = box(c.box)->text();
        type(box(c.box), c.text);
        EXPECT_FALSE(form->save()) << c.text;
        EXPECT_EQ(dialogs.lastText(), c.message);
        EXPECT_EQ(dbsRows("sabit"), 0);
        type(box(c.box), before);
    }
    // 120, the bound named in the count message, is accepted, while 150, -5 and 4,5 were refused.
    type(box(5), "120");
    ASSERT_TRUE(form->save());
    EXPECT_EQ(row("SosSS").toDouble(), 120);
}

// Ticking Check1 locks the coefficient box at once, but the shared separatePoints flag and the
// stored B field change only on a save.
TEST_F(DbsWindow, SeparatePointsChangeTheSharedValueOnlyWhenSaved)
{
    open();
    fillRequired();
    type(box(15), "2,5");
    form->check("Check1")->setChecked(true);
    EXPECT_FALSE(box(15)->isEnabled());
    EXPECT_FALSE(state.exam(ExamType::Dbs).details.separatePoints);
    ASSERT_TRUE(form->save());
    EXPECT_EQ(row("B").toInt(), 1);
    EXPECT_EQ(row("SOZ_SAP").toDouble(), 2.5); // still stored
    EXPECT_TRUE(state.exam(ExamType::Dbs).details.separatePoints);

    // Reopened, the window shows the stored tick; unticking frees the box, and leaving by the exit
    // button keeps B at 1 and the shared flag true.
    open();
    EXPECT_TRUE(form->check("Check1")->isChecked());
    EXPECT_FALSE(box(15)->isEnabled());
    form->check("Check1")->setChecked(false);
    EXPECT_TRUE(box(15)->isEnabled());
    form->button(form->config().exitButton)->click(); // left without saving
    EXPECT_EQ(row("B").toInt(), 1);
    EXPECT_TRUE(state.exam(ExamType::Dbs).details.separatePoints);

    // A new exam does not take the state of the exam shown before it.
    open();
    // The same form is reloaded for exam 13, which has no row, so the tick must be cleared rather
    // than kept from exam 12.
    state.exam(ExamType::Dbs).examNo = "13";
    form->reload();
    EXPECT_FALSE(form->check("Check1")->isChecked());
    EXPECT_TRUE(box(15)->isEnabled());
}

// Closed by its frame after typing, the window asks; Evet stores as "Kay&det" does, and a
// box that "Kay&det" would refuse keeps the window open with its message.
TEST_F(DbsWindow, EvetOnClosingSavesTheChanges)
{
    // With no date, Yes runs a save that fails: close() returns false and the dialogs show the
    // question and then the date message, in that order.
    open();
    type(box(5), "40");
    dialogs.answer(ui::Answer::Yes);
    EXPECT_FALSE(form->close()); // no date yet
    EXPECT_EQ(dialogs.texts(), QStringList({"Değişiklikler kaydedilsin mi?", badDateText()}));
    EXPECT_TRUE(row("S_NO").isNull());

    QSignalSpy closed(form.get(), &ConstantsForm::closed);
    type(box(13), "10.04.2026");
    dialogs.answer(ui::Answer::Yes);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(row("SosSS").toDouble(), 40);
}

TEST_F(DbsWindow, ThePointTableIsSeededOnceAndTypingSurvivesIt)
{
    // A stored row for exam 12 with count 40 exists first, so the reload after the point table
    // shows 40 next to the unsaved title.
    addDbsRow({{"S_No", "12"}, {"SosSS", 40.0}});
    open();
    type(box(0), "KIMYA");
    int shown = -1;
    // The runner is given the built table; here it only records the grid's row count.
    form->setPointTableRunner([&](DbsPointTable& table) { shown = table.grid()->rowCount(); });
    ASSERT_TRUE(form->openPointTable());
    EXPECT_EQ(shown, PointTableQuestions);
    EXPECT_EQ(dbsRows("PuanTablo"), PointTableQuestions);
    // Back from the grid: what was typed is still there.
    form->reload();
    EXPECT_EQ(box(0)->text(), "KIMYA");
    EXPECT_EQ(box(5)->text(), "40");

    form->button("Command4")->click();
    EXPECT_EQ(dbsRows("PuanTablo"), PointTableQuestions); // the exam has rows: none added
}

// ------------------------------------------------------------------ the point table

struct PointTable : test::ConstantsFixture, ::testing::Test
{
    std::unique_ptr<DbsPointTable> table;

    void open(const QString& examNo = "12") { table = std::make_unique<DbsPointTable>(state, examNo); }
    ui::BoundGrid* grid() { return table->grid(); }
    // Column of a booklet letter or "Puan" in the grid (s_no is column 0).
    static int column(QChar c) { return c == u'P' ? 7 : c.unicode() - u'A' + 1; }
    // Reads one column top to bottom in the grid's current order, so after a sort it shows that
    // order.
    QStringList columnTexts(QChar c)
    {
        QStringList out;
        for (int r = 0; r < grid()->rowCount(); ++r)
            out << grid()->cellText(r, column(c));
        return out;
    }
    QVariant stored(const QString& examNo, const QString& a, const QString& field)
    {
        auto rs = state.DbsDb->openQuery("select * from [PuanTablo] where [s_no]=? and [A]=?", {examNo, a});
        return rs && !rs->eof() ? rs->value(field) : QVariant(QStringLiteral("<none>"));
    }
};

// Seeding is per exam: exam 7 is seeded after 12, and a third call for 12 finds its rows. The
// table then holds two exams' rows; question 120 of exam 7 exists with B empty, and a null
// database gives Failed.
TEST_F(PointTable, SeedingGivesAnExamItsRowsOnce)
{
    EXPECT_EQ(seedPointTable(state.DbsDb.get(), "12"), SeedOutcome::Seeded);
    EXPECT_EQ(seedPointTable(state.DbsDb.get(), "7"), SeedOutcome::Seeded);
    EXPECT_EQ(seedPointTable(state.DbsDb.get(), "12"), SeedOutcome::HadRows);
    // Row "1" of booklet A changed: the exam still has rows, nothing is added.
    ASSERT_TRUE(state.DbsDb->execute("update PuanTablo set A='999' where s_no='12' and A='1'"));
    EXPECT_EQ(seedPointTable(state.DbsDb.get(), "12"), SeedOutcome::HadRows);
    auto rs = state.DbsDb->openTable("PuanTablo");
    EXPECT_EQ(rs->recordCount(), 2 * PointTableQuestions);
    EXPECT_EQ(stored("7", "120", "B"), QVariant());
    EXPECT_EQ(seedPointTable(nullptr, "1"), SeedOutcome::Failed);
}

TEST_F(PointTable, TheGridShowsTheExamInNumericOrderAndSortsByEachBooklet)
{
    seedPointTable(state.DbsDb.get(), "12");
    seedPointTable(state.DbsDb.get(), "7");
    open();
    // Only exam 12's rows are shown although exam 7 is seeded too.
    EXPECT_EQ(table->objectName(), "frmDBSPuan");
    EXPECT_EQ(table->windowTitle(), "DBS Soru No ve Puan Girişi");
    EXPECT_EQ(grid()->rowCount(), PointTableQuestions);
    EXPECT_TRUE(grid()->isColumnHidden(0));
    EXPECT_EQ(grid()->columnCaption(7), "Puan");
    EXPECT_FALSE(grid()->allowAddNew());
    EXPECT_FALSE(grid()->allowDelete());
    const QStringList a = columnTexts(u'A');
    EXPECT_EQ(a.mid(0, 3), QStringList({"1", "2", "3"}));
    // Numeric order puts "10" tenth; text order would put it second, after "1".
    EXPECT_EQ(a[9], "10"); // numeric, not text order

    // Booklet numbers typed for three questions; each sort lists empty cells first.
    ASSERT_TRUE(state.DbsDb->execute("update PuanTablo set C='30', F='2' where s_no='12' and A='1'"));
    ASSERT_TRUE(state.DbsDb->execute("update PuanTablo set C='4', F='10' where s_no='12' and A='2'"));
    ASSERT_TRUE(state.DbsDb->execute("update PuanTablo set C='100', F='1' where s_no='12' and A='3'"));
    struct Case
    {
        int booklet;
        bool byHeader;
        QStringList firstA, lastA;
    };
    // Sorted by C (4, 30, 100) the last three A numbers are 2, 1, 3; by F (1, 2, 10) they are 3,
    // 1, 2; numeric, where text order would put "100" before "30". Booklet 0 sorts by A again, 1
    // to 120.
    const Case cases[] = {
        {2, false, {"4", "5"}, {"2", "1", "3"}},
        {5, true, {"4", "5"}, {"3", "1", "2"}},
        {0, true, {"1", "2"}, {"118", "119", "120"}},
    };
    for (const Case& c : cases) {
        // The header section is booklet + 1 because column 0 holds s_no; the Image1(n) buttons
        // take the booklet number itself.
        if (c.byHeader)
            emit grid()->horizontalHeader()->sectionClicked(c.booklet + 1);
        else
            ui::control<QToolButton>(table.get(), QStringLiteral("Image1(%1)").arg(c.booklet))->click();
        EXPECT_EQ(table->sortedBy(), c.booklet);
        const QStringList shown = columnTexts(u'A');
        ASSERT_EQ(shown.size(), PointTableQuestions);
        EXPECT_EQ(shown.mid(0, 2), c.firstA) << c.booklet;
        EXPECT_EQ(shown.mid(PointTableQuestions - 3), c.lastA) << c.booklet;
    }
}

TEST_F(PointTable, EditsAreCheckedAndStoredInTheirPlainForm)
{
    seedPointTable(state.DbsDb.get(), "12");
    open();
    table->show();
    test::typeInto(grid(), 0, column(u'B'), "07");
    test::typeInto(grid(), 0, column(u'P'), "2,5");
    // "07" in B is stored as "7" and "2,5" in Puan as "2.5", with no message.
    grid()->setCurrentIndex(grid()->model()->index(1, 1)); // leaving the row writes it
    EXPECT_EQ(stored("12", "1", "B").toString(), "7");
    EXPECT_EQ(stored("12", "1", "Puan").toString(), "2.5");
    EXPECT_EQ(dialogs.count(), 0);

    struct Case
    {
        QChar column;
        const char* text;
        const char* field;
    };
    const Case bad[] = {{u'C', "7a", "C"}, {u'P', "iki", "Puan"}, {u'P', "12345", "Puan"}, {u'D', "-3", "D"}};
    for (const Case& c : bad) {
        SCOPED_TRACE(c.text);
        const int before = dialogs.count();
        // Each wrong cell brings one message naming its column or "Puan", keeps the grid on row 1
        // and writes nothing; cancelUpdate drops the edit before the next case.
        test::typeInto(grid(), 1, column(c.column), c.text);
        grid()->setCurrentIndex(grid()->model()->index(2, 1));
        EXPECT_EQ(dialogs.count(), before + 1);
        EXPECT_TRUE(
            dialogs.lastText().contains(c.column == u'P' ? QStringLiteral("Puan") : QString(c.column)));
        EXPECT_EQ(table->dataControl()->absolutePosition(), 1); // the grid stays on the row
        EXPECT_TRUE(stored("12", "2", c.field).isNull());
        table->dataControl()->cancelUpdate();
    }
    // Closing with a wrong row keeps the window open; with a right one it writes it.
    test::typeInto(grid(), 1, column(u'E'), "x");
    EXPECT_FALSE(table->close());
    // The blanks and leading zero are dropped: " 012 " is stored as "12".
    test::typeInto(grid(), 1, column(u'E'), " 012 ");
    EXPECT_TRUE(table->close());
    EXPECT_EQ(stored("12", "2", "E").toString(), "12");
}

// Typing as a user does: a click on a cell, keys to the focused control, the arrow
// down to the next row. Each column is typed down on its own; the text lands in the
// cell shown, booklet A's numbers stay, and every row read back holds what was typed.
TEST_F(PointTable, TypingGoesIntoTheCurrentCellAndTheArrowsKeepTheColumn)
{
    seedPointTable(state.DbsDb.get(), "12");
    open();
    table->show();
    table->activateWindow();
    // Waits until the window is active so the key clicks reach the focused widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(table.get()));
    const auto focused = [this] {
        QWidget* f = QApplication::focusWidget();
        return f ? f : grid();
    };
    // Each key goes to the control that has the focus then (the grid, then its editor).
    const auto typeKeys = [&](const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(focused(), c.toLatin1());
    };
    const auto clickCell = [this](int row, int col) {
        const QRect cell = grid()->visualRect(grid()->model()->index(row, col));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
    };
    constexpr int kRows = 4;
    for (const QChar c : {u'B', u'C', u'D', u'E', u'F', u'P'}) {
        SCOPED_TRACE(QString(c).toStdString());
        clickCell(0, column(c));
        for (int r = 0; r < kRows; ++r) {
            // Each cell gets 10 times its column plus its row: B (column 2) on row 3 gets 23, Puan
            // (column 7) on row 0 gets 70.
            typeKeys(QString::number(10 * column(c) + r));
            QTest::keyClick(focused(), Qt::Key_Down);
            // Lets the row change finish before the current column is checked.
            QCoreApplication::processEvents();
            EXPECT_EQ(grid()->currentIndex().column(), column(c));
        }
    }
    // F2 edits the cell shown, not booklet A's.
    clickCell(kRows, column(u'B'));
    QTest::keyClick(focused(), Qt::Key_F2);
    typeKeys("9");
    QTest::keyClick(focused(), Qt::Key_Return);
    QCoreApplication::processEvents();
    QTest::keyClick(focused(), Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.count(), 0) << dialogs.texts().join('\n').toStdString();

    for (int r = 0; r < kRows; ++r) {
        const QString a = QString::number(r + 1);
        SCOPED_TRACE(a.toStdString());
        for (const QChar c : {u'B', u'C', u'D', u'E', u'F', u'P'})
            EXPECT_EQ(stored("12", a, c == u'P' ? QStringLiteral("Puan") : QString(c)).toString(),
                      QString::number(10 * column(c) + r));
        EXPECT_EQ(grid()->cellText(r, column(u'A')), a);
    }
    EXPECT_EQ(stored("12", "5", "B").toString(), "9");
    EXPECT_EQ(columnTexts(u'A').mid(0, kRows + 1), QStringList({"1", "2", "3", "4", "5"}));
}

// questionNumberText trims and drops leading zeros ("07" to "7", "000" to "0") and refuses a
// fraction; pointsText trims but keeps leading zeros and turns a decimal comma into a point. Both
// give "" for blank input and nullopt for a negative, letters or "12345".
TEST(PointValues, TypedTextsToTheirStoredForm)
{
    struct Case
    {
        const char* typed;
        std::optional<QString> number, points;
    };
    const Case cases[] = {
        {"7", "7", "7"},
        {"07", "7", "07"},
        {" 0120 ", "120", "0120"},
        {"", "", ""},
        {"  ", "", ""},
        {"2,5", std::nullopt, "2.5"},
        {"2.5", std::nullopt, "2.5"},
        {"-1", std::nullopt, std::nullopt},
        {"1a", std::nullopt, std::nullopt},
        {"12345", std::nullopt, std::nullopt},
        {"000", "0", "000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(questionNumberText(c.typed), c.number) << c.typed;
        EXPECT_EQ(pointsText(c.typed), c.points) << c.typed;
    }
}

} // namespace
} // namespace kuta::constants
