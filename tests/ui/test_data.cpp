// The data control and the bound grid over a real table.
#include "platform/dao/dao.h"
#include "platform/ui/boundgrid.h"
#include "platform/ui/datacontrol.h"
#include "platform/ui/dialogs.h"

#include "common/gridutil.h"
#include "common/testutil.h"
#include "common/windowutil.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "printers.h"

using namespace kuta;
using namespace kuta::ui;

namespace {

// A staging table of three sheets: name Text(10), group Integer, number Text(5).
struct Staging
{
    // Members are destroyed in reverse order, so db is destroyed before the folder that holds its
    // kbr.mdb file.
    test::TempFolder folder;
    dao::Database db;

    // Builds a fresh database for each test and fills it with Ali (1, "101"), Zeynep (2, "102")
    // and Can (1, "103") in that order. The tests count on those rows sitting at positions 0, 1
    // and 2.
    Staging()
    {
        EXPECT_TRUE(db.create(folder.file("kbr.mdb")));
        dao::TableDef def = db.createTableDef("OSGECICI");
        def.appendField(dao::text("E_ADI", 10));
        def.appendField(dao::integer("E_GRNO"));
        def.appendField(dao::text("E_DERNO", 5));
        EXPECT_TRUE(db.appendTableDef(def)) << db.lastError().toStdString();
        add("Ali", 1, "101");
        add("Zeynep", 2, "102");
        add("Can", 1, "103");
    }

    // Appends one row through a recordset of its own, so a call made while a Pane is open writes
    // beside the pane's control, not through it. The fatal assertions return from this void
    // function early if the row can't be added or written.
    void add(const QString& name, int group, const QString& number)
    {
        auto rs = db.openTable("OSGECICI");
        ASSERT_TRUE(rs && rs->addNew());
        rs->setValue("E_ADI", name);
        rs->setValue("E_GRNO", group);
        rs->setValue("E_DERNO", number);
        ASSERT_TRUE(rs->update());
    }

    // The names in table order, read on a recordset of its own.
    QStringList names()
    {
        QStringList out;
        auto rs = db.openTable("OSGECICI");
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            out << rs->text("E_ADI");
        return out;
    }
    // Reads one cell on a fresh recordset after jumping to the zero-based row, so it shows what
    // the table really holds, not a bound box's unsaved text. For example, field(0, "E_GRNO")
    // gives "1" for Ali.
    QString field(int row, const QString& name)
    {
        auto rs = db.openTable("OSGECICI");
        rs->setAbsolutePosition(row);
        return rs->text(name);
    }
};

// A data control with two bound boxes, as a record-check pane holds them.
struct Pane
{
    Staging& data;
    QWidget window;
    DataControl* control;
    QLineEdit* name;
    QLineEdit* group;
    // Count of reposition signals; each one also rewrites the caption.
    int repositions = 0;
    // Copies of every validate event, in emission order, so a test can check the action and save
    // flag of earlier moves afterwards.
    std::vector<ValidateEvent> validates;

    // Binds the boxes and connects both handlers before the database and record source are set, so
    // the reposition raised by the first refresh() is already counted. Nothing is read from the
    // table until a test calls refresh(). The control and boxes are children of the window and go
    // with it.
    explicit Pane(Staging& staging, const QString& source = "select * from [OSGECICI]") : data(staging)
    {
        control = new DataControl(&window);
        control->setObjectName("Data1");
        name = new QLineEdit(&window);
        group = new QLineEdit(&window);
        control->bind(name, "e_adi"); // fields bind without regard to case
        control->bind(group, "E_GRNO");
        // Turns the zero-based position into a one-based caption: at position 2 the caption
        // becomes "Record: 3".
        QObject::connect(control, &DataControl::reposition, [this] {
            ++repositions;
            control->setCaption(QStringLiteral("Record: %1").arg(control->absolutePosition() + 1));
        });
        QObject::connect(control, &DataControl::validate,
                         [this](ValidateEvent* e) { validates.push_back(*e); });
        control->setDatabase(&staging.db);
        control->setRecordSource(source);
    }

    // Presses one of the control's arrows by name: "first", "previous", "next" or "last".
    void click(const char* arrow) { kuta::test::click(control, arrow); }
};

} // namespace

TEST(DataControl, ArrowsMoveAndBoxesShowTheRow)
{
    // Runs the same walk over a SQL query and over a bare table name, with fresh data and a fresh
    // pane each time, so both kinds of record source must behave alike.
    for (const QString source : {"select * from [OSGECICI]", "OSGECICI"}) {
        SCOPED_TRACE(source.toStdString());
        Staging data;
        Pane pane(data, source);
        pane.window.show();
        ASSERT_TRUE(pane.control->refresh());
        EXPECT_EQ(pane.repositions, 1); // the first row after opening is a reposition too
        EXPECT_EQ(pane.name->text(), "Ali");
        EXPECT_EQ(pane.group->text(), "1");
        EXPECT_EQ(pane.control->caption(), "Record: 1");

        // From Ali at 0, next reaches Zeynep at 1, and last reaches Can at 2, which is why the
        // caption then reads "Record: 3".
        pane.click("next");
        EXPECT_EQ(pane.name->text(), "Zeynep");
        pane.click("last");
        EXPECT_EQ(pane.name->text(), "Can");
        EXPECT_EQ(pane.control->caption(), "Record: 3");
        // Past either end the control stays on the last or first row.
        pane.click("next");
        EXPECT_EQ(pane.name->text(), "Can");
        EXPECT_EQ(pane.control->absolutePosition(), 2);
        pane.click("first");
        pane.click("previous");
        EXPECT_EQ(pane.name->text(), "Ali");
        EXPECT_EQ(pane.control->absolutePosition(), 0);
        EXPECT_EQ(pane.control->recordCount(), 3);
        // Every move was validated first, with nothing to save.
        ASSERT_FALSE(pane.validates.empty());
        // The refresh came before any arrow, yet the earliest entry is MoveNext, so opening the
        // source raised no validate event.
        EXPECT_EQ(pane.validates.front().action, DataAction::MoveNext);
        for (const ValidateEvent& e : pane.validates)
            EXPECT_FALSE(e.save);
    }
}

// A typed change lives only in the box until the row changes. Then moveNext raises validate with
// save set, writes the change to row 0 and loads Zeynep.
TEST(DataControl, ChangedBoxSavedWhenRowChanges)
{
    Staging data;
    Pane pane(data);
    ASSERT_TRUE(pane.control->refresh());
    pane.name->setText("Ayşe");
    EXPECT_TRUE(pane.control->isDirty());
    // Not written while the row stays current.
    EXPECT_EQ(data.field(0, "E_ADI"), "Ali");
    ASSERT_TRUE(pane.control->moveNext());
    EXPECT_TRUE(pane.validates.back().save);
    EXPECT_EQ(data.field(0, "E_ADI"), "Ayşe");
    EXPECT_EQ(data.field(0, "E_GRNO"), "1"); // untouched field kept
    EXPECT_EQ(pane.name->text(), "Zeynep");

    // An emptied number box stores Null, not a refused empty text.
    pane.group->clear();
    // Leaving row 1 (Zeynep) writes the emptied group box there; the read below checks that row on
    // a recordset of its own.
    ASSERT_TRUE(pane.control->moveFirst());
    auto rs = data.db.openTable("OSGECICI");
    rs->setAbsolutePosition(1);
    EXPECT_TRUE(rs->value("E_GRNO").isNull());
}

TEST(DataControl, ValidateHandlerCanDiscardOrCancel)
{
    Staging data;
    Pane pane(data);
    ASSERT_TRUE(pane.control->refresh());
    bool discard = true, cancel = false;
    // Connected after the pane's own handler, so the pane records each event before this one
    // changes save or cancel.
    QObject::connect(pane.control, &DataControl::validate, [&](ValidateEvent* e) {
        if (discard)
            e->save = false;
        e->cancel = cancel;
    });
    pane.name->setText("Kayıp");
    // With save cleared the move still goes through, but "Kayıp" is dropped and the table keeps
    // its three names.
    ASSERT_TRUE(pane.control->moveNext());
    EXPECT_EQ(data.names(), QStringList({"Ali", "Zeynep", "Can"}));

    cancel = true;
    pane.name->setText("Bekleyen");
    // With cancel set the move is refused: moveNext returns false and the control stays on row 1.
    EXPECT_FALSE(pane.control->moveNext());
    EXPECT_EQ(pane.control->absolutePosition(), 1);
    EXPECT_EQ(pane.name->text(), "Bekleyen"); // the typed text is still there
}

TEST(DataControl, RowThatCannotBeWrittenStaysWithItsChanges)
{
    Staging data;
    Pane pane(data);
    ScriptedDialogs dialogs;
    ASSERT_TRUE(pane.control->refresh());
    pane.name->setText("Çok uzun bir ad"); // more than 10 characters
    // The failed write refuses the move, so the control keeps row 0 with the typed text, and the
    // table still holds Ali.
    EXPECT_FALSE(pane.control->moveNext());
    // The error was shown once through the seam, in Turkish, naming the field.
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.lastText().contains("E_ADI")) << dialogs.lastText().toStdString();
    EXPECT_TRUE(dialogs.lastText().contains("kaydedilmedi"));
    EXPECT_EQ(pane.control->absolutePosition(), 0);
    EXPECT_EQ(pane.name->text(), "Çok uzun bir ad");
    EXPECT_EQ(data.field(0, "E_ADI"), "Ali");

    // A handler that answers the error silences the control's own message.
    QString reported;
    // Clearing showMessage here is what keeps the dialog count at 1 below, while reported still
    // receives the message text.
    QObject::connect(pane.control, &DataControl::error, [&](DataErrorEvent* e) {
        reported = e->message;
        e->showMessage = false;
    });
    pane.group->setText("bir"); // not a number
    pane.name->setText("Ali Veli");
    // The bad group value alone makes the whole write fail; "Ali Veli" has 8 characters and would
    // fit in E_ADI.
    EXPECT_FALSE(pane.control->updateRecord());
    EXPECT_FALSE(reported.isEmpty());
    EXPECT_EQ(dialogs.count(), 1);
    // Fixed, the row is written and the move goes on.
    pane.group->setText("4");
    // Once the group is a number, both boxes are written together and only then does the move go
    // on.
    ASSERT_TRUE(pane.control->moveNext());
    EXPECT_EQ(data.field(0, "E_ADI"), "Ali Veli");
    EXPECT_EQ(data.field(0, "E_GRNO"), "4");
}

TEST(DataControl, SourceThatCannotBeOpenedRaisesError)
{
    Staging data;
    ScriptedDialogs dialogs;
    // YOK names no table in the staging database, so opening this source fails.
    Pane pane(data, "select * from [YOK]");
    int errors = 0;
    QObject::connect(pane.control, &DataControl::error, [&](DataErrorEvent*) { ++errors; });
    // One error event and one shown message, since this handler leaves showMessage as it is. The
    // control stays closed at position -1, moves are refused and the bound box stays empty.
    EXPECT_FALSE(pane.control->refresh());
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(dialogs.count(), 1);
    EXPECT_FALSE(pane.control->isOpen());
    EXPECT_EQ(pane.control->absolutePosition(), -1);
    EXPECT_FALSE(pane.control->moveNext());
    EXPECT_EQ(pane.name->text(), "");

    // A control with no database and no parent window still refuses to refresh and shows its own
    // message, the second one counted.
    DataControl noDatabase;
    noDatabase.setRecordSource("OSGECICI");
    EXPECT_FALSE(noDatabase.refresh());
    EXPECT_EQ(dialogs.count(), 2);
}

TEST(DataControl, AddUpdateAndDelete)
{
    Staging data;
    Pane pane(data);
    ASSERT_TRUE(pane.control->refresh());
    // While adding, the boxes are cleared and the position reads -1, since the new row is not yet
    // in the table.
    ASSERT_TRUE(pane.control->addNew());
    EXPECT_EQ(pane.name->text(), "");
    EXPECT_EQ(pane.control->absolutePosition(), -1);
    pane.name->setText("Deniz");
    pane.group->setText("3");
    // Writing the new row appends it as the fourth row and makes it current at position 3.
    ASSERT_TRUE(pane.control->updateRecord());
    // The row just written is current.
    EXPECT_EQ(pane.control->absolutePosition(), 3);
    EXPECT_EQ(pane.name->text(), "Deniz");
    EXPECT_EQ(data.names(), QStringList({"Ali", "Zeynep", "Can", "Deniz"}));

    // Deleting the last row makes the new last row current.
    ASSERT_TRUE(pane.control->removeCurrent());
    EXPECT_EQ(pane.name->text(), "Can");
    // Deleting another row makes the next row current.
    ASSERT_TRUE(pane.control->moveFirst());
    // After Ali at 0 is deleted, Zeynep moves up and becomes current.
    ASSERT_TRUE(pane.control->removeCurrent());
    EXPECT_EQ(pane.name->text(), "Zeynep");
    EXPECT_EQ(data.names(), QStringList({"Zeynep", "Can"}));

    // A new row left by moving is written too; cancelled, it leaves nothing.
    ASSERT_TRUE(pane.control->addNew());
    pane.name->setText("Ece");
    // Moving off the unwritten new row writes Ece, just as leaving a changed row would. The second
    // new row, Hiç, is dropped by cancelUpdate and never reaches the table.
    ASSERT_TRUE(pane.control->moveFirst());
    ASSERT_TRUE(pane.control->addNew());
    pane.name->setText("Hiç");
    pane.control->cancelUpdate();
    EXPECT_EQ(data.names(), QStringList({"Zeynep", "Can", "Ece"}));
}

TEST(DataControl, FindPositionAndRefresh)
{
    Staging data;
    Pane pane(data);
    ASSERT_TRUE(pane.control->refresh());
    // Criteria are field, operator and value triples; E_DERNO "103" matches Can at position 2.
    ASSERT_TRUE(pane.control->findFirst({{"E_DERNO", "=", "103"}}));
    EXPECT_FALSE(pane.control->noMatch());
    EXPECT_EQ(pane.name->text(), "Can");
    // On no match, findFirst returns false, noMatch() turns true and the position is left where it
    // was.
    EXPECT_FALSE(pane.control->findFirst({{"E_DERNO", "=", "999"}}));
    EXPECT_TRUE(pane.control->noMatch());
    EXPECT_EQ(pane.control->absolutePosition(), 2); // stayed

    EXPECT_TRUE(pane.control->setAbsolutePosition(1));
    EXPECT_EQ(pane.name->text(), "Zeynep");
    // With three rows the valid positions are 0 to 2. The values -1, 3 and 99 are refused, and the
    // current row stays Zeynep at 1.
    for (int bad : {-1, 3, 99})
        EXPECT_FALSE(pane.control->setAbsolutePosition(bad)) << bad;
    EXPECT_EQ(pane.control->absolutePosition(), 1);

    // Rows written by another recordset appear after a refresh.
    data.add("Deniz", 2, "104");
    // Refresh reopens the source and goes back to the first row, so the count becomes 4 and the
    // position 0.
    ASSERT_TRUE(pane.control->refresh());
    EXPECT_EQ(pane.control->recordCount(), 4);
    EXPECT_EQ(pane.control->absolutePosition(), 0);
}

TEST(DataControl, ChangesWrittenWhenTheControlCloses)
{
    Staging data;
    {
        // Cem replaces Can on the last row, and nothing calls updateRecord, so only the pane's
        // destruction at the end of this scope can write it.
        Pane pane(data);
        ASSERT_TRUE(pane.control->refresh());
        pane.control->moveLast();
        pane.name->setText("Cem");
    } // the window goes with its pending change
    EXPECT_EQ(data.names(), QStringList({"Ali", "Zeynep", "Cem"}));

    // Closing reports a row that can't be written; a window being destroyed only
    // writes what it can and shows nothing.
    ScriptedDialogs dialogs;
    {
        Pane pane(data);
        ASSERT_TRUE(pane.control->refresh());
        pane.name->setText("Bu ad sığmayacak kadar uzun");
        // Closing tries to write the too-long name, fails and shows one message; the table keeps
        // Ali.
        pane.control->close();
        EXPECT_EQ(dialogs.count(), 1);
        // Reopened, the control gets another name that won't fit. Destroying it at the end of the
        // scope writes nothing and adds no message.
        ASSERT_TRUE(pane.control->refresh());
        pane.name->setText("Yine sığmayacak kadar uzun");
    }
    EXPECT_EQ(dialogs.count(), 1);
    EXPECT_EQ(data.names(), QStringList({"Ali", "Zeynep", "Cem"}));
}

TEST(DataControl, DatabaseClosedUnderTheControlThenHandedOver)
{
    Staging data;
    ScriptedDialogs dialogs;
    Pane pane(data);
    ASSERT_TRUE(pane.control->refresh());
    pane.name->setText("Yarım");
    // Closing the database leaves the control not open: the move fails and close() shows no
    // message. The refresh below still shows Ali, so "Yarım" never reached row 0.
    data.db.close(); // maintenance closes every connection
    EXPECT_FALSE(pane.control->isOpen());
    EXPECT_FALSE(pane.control->moveNext());
    pane.control->close();
    EXPECT_EQ(dialogs.count(), 0);

    // Pointed at the reopened file, it reads again.
    dao::Database reopened;
    ASSERT_TRUE(reopened.open(data.folder.file("kbr.mdb")));
    // Same control and bindings, now reading through the newly opened Database.
    pane.control->setDatabase(&reopened);
    ASSERT_TRUE(pane.control->refresh());
    EXPECT_EQ(pane.name->text(), "Ali");
    EXPECT_EQ(pane.control->recordCount(), 3);
}

namespace {

// The grid window of the staging table: grid over its own data control.
struct GridWindow
{
    QWidget window;
    DataControl* control;
    BoundGrid* grid;

    // Declares three field columns and one with no field, then hands the grid its control. The
    // source is set and refreshed last, so the grid fills from the first read. The window is shown
    // so cells have screen positions for the clicks.
    explicit GridWindow(Staging& data)
    {
        control = new DataControl(&window);
        grid = new BoundGrid(&window);
        grid->setObjectName("grdDataGrid");
        grid->addColumn("Ad Soyad", "e_adi");
        grid->addColumn("Grup", "E_GRNO");
        // The third argument hides the number column; the test below finds column 2 hidden.
        grid->addColumn("No", "E_DERNO", true);
        // A column without a field shows empty text in every row.
        grid->addColumn("", ""); // a column with no field
        grid->setDataControl(control);
        control->setDatabase(&data.db);
        control->setRecordSource("OSGECICI");
        window.resize(500, 300);
        grid->resize(480, 250);
        window.show();
        EXPECT_TRUE(control->refresh());
    }

    // Returns the centre of a cell in viewport coordinates, which is where QTest sends the grid's
    // mouse events.
    QPoint cellCentre(int row, int column)
    {
        return grid->visualRect(grid->model()->index(row, column)).center();
    }
    void typeInto(int row, int column, const QString& text) { test::typeInto(grid, row, column, text); }
};

} // namespace

TEST(BoundGrid, ShowsColumnsByFieldAndFollowsTheControl)
{
    Staging data;
    GridWindow w(data);
    EXPECT_EQ(w.grid->rowCount(), 3);
    // With adding not allowed the model has no extra empty line, so model rows equal table rows.
    EXPECT_EQ(w.grid->model()->rowCount(), 3); // no line for adding
    EXPECT_EQ(w.grid->cellText(1, 0), "Zeynep");
    EXPECT_EQ(w.grid->cellText(2, 1), "1");
    EXPECT_EQ(w.grid->cellText(0, 3), "");
    EXPECT_TRUE(w.grid->isColumnHidden(2));
    EXPECT_EQ(w.grid->model()->headerData(0, Qt::Horizontal).toString(), "Ad Soyad");

    // The grid follows the control: moving the control to its last row makes row 2 the grid's
    // current row.
    w.control->moveLast();
    EXPECT_EQ(w.grid->currentIndex().row(), 2);
    // A click on a row makes it the control's current row.
    QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, w.cellCentre(1, 0));
    EXPECT_EQ(w.control->absolutePosition(), 1);

    int doubleClicked = -1;
    QObject::connect(w.grid, &BoundGrid::rowDoubleClicked, [&](int row) { doubleClicked = row; });
    // Without edit triggers the double click opens no cell editor.
    w.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The first click of a double click makes the row current, then the double click.
    QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, w.cellCentre(0, 1));
    EXPECT_EQ(w.control->absolutePosition(), 0);
    QTest::mouseDClick(w.grid->viewport(), Qt::LeftButton, {}, w.cellCentre(0, 1));
    EXPECT_EQ(doubleClicked, 0);
}

TEST(BoundGrid, CellEditCommittedWhenRowChanges)
{
    Staging data;
    ScriptedDialogs dialogs;
    GridWindow w(data);
    // The typed cell shows at once and raises no message, but the table is written only when the
    // current row changes below.
    w.typeInto(0, 0, "Ayla");
    EXPECT_EQ(dialogs.count(), 0);
    EXPECT_EQ(w.grid->cellText(0, 0), "Ayla"); // shown before it is written
    EXPECT_EQ(data.field(0, "E_ADI"), "Ali");
    w.grid->setCurrentIndex(w.grid->model()->index(1, 0));
    EXPECT_EQ(data.field(0, "E_ADI"), "Ayla");
    EXPECT_EQ(w.control->absolutePosition(), 1);

    // A value the field refuses keeps the grid on its row, nothing written.
    w.typeInto(1, 1, "x");
    w.grid->setCurrentIndex(w.grid->model()->index(2, 0));
    EXPECT_EQ(dialogs.count(), 1);
    EXPECT_EQ(w.grid->currentIndex().row(), 1);
    EXPECT_EQ(w.control->absolutePosition(), 1);
    EXPECT_EQ(data.field(1, "E_GRNO"), "2");
}

TEST(BoundGrid, ReadOnlyGridRefusesEdits)
{
    Staging data;
    GridWindow w(data);
    // With updates off, the model drops the editable flag and setData refuses, so a row change has
    // nothing to write.
    w.grid->setAllowUpdate(false);
    const QModelIndex cell = w.grid->model()->index(0, 0);
    EXPECT_FALSE(w.grid->model()->flags(cell) & Qt::ItemIsEditable);
    EXPECT_FALSE(w.grid->model()->setData(cell, "Değişti"));
    w.grid->setCurrentIndex(w.grid->model()->index(1, 0));
    EXPECT_EQ(data.names(), QStringList({"Ali", "Zeynep", "Can"}));
}

TEST(BoundGrid, AddOnTheEmptyLineAndDeleteBySelectedRow)
{
    Staging data;
    GridWindow w(data);
    w.grid->setAllowAddNew(true);
    w.grid->setAllowDelete(true);
    ASSERT_EQ(w.grid->model()->rowCount(), 4); // the empty line for a new row
    // Typing on the empty line starts an add on the control; the second cell goes into the same
    // new row.
    w.typeInto(3, 0, "Deniz");
    EXPECT_TRUE(w.control->isAdding());
    w.typeInto(3, 1, "2");
    // Moving to row 0 writes the new row as Deniz in group 2, the fourth row of the table.
    w.grid->setCurrentIndex(w.grid->model()->index(0, 0));
    EXPECT_EQ(data.names(), QStringList({"Ali", "Zeynep", "Can", "Deniz"}));
    EXPECT_EQ(data.field(3, "E_GRNO"), "2");
    EXPECT_EQ(w.grid->rowCount(), 4);

    // The row header selects a row; Delete removes it at once.
    QTest::mouseClick(w.grid->verticalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(5, w.grid->verticalHeader()->sectionViewportPosition(1) + 5));
    EXPECT_EQ(w.control->absolutePosition(), 1);
    // With a header-selected row and delete allowed, Delete removes Zeynep from the table at once,
    // and Can moves up to row 1.
    QTest::keyClick(w.grid, Qt::Key_Delete);
    EXPECT_EQ(data.names(), QStringList({"Ali", "Can", "Deniz"}));
    EXPECT_EQ(w.grid->rowCount(), 3);
    EXPECT_EQ(w.grid->cellText(1, 0), "Can");

    // Delete on a cell, with no row selected by its header, deletes nothing.
    w.grid->setCurrentIndex(w.grid->model()->index(0, 0));
    QTest::keyClick(w.grid, Qt::Key_Delete);
    EXPECT_EQ(data.names().size(), 3);
    // Without delete allowed the key does nothing.
    w.grid->setAllowDelete(false);
    // Selects row 0 as a header click would, so only the disallowed delete keeps the row.
    w.grid->selectDataRow(0);
    QTest::keyClick(w.grid, Qt::Key_Delete);
    EXPECT_EQ(data.names().size(), 3);
}

TEST(DataControl, TypedTextToFieldValues)
{
    // note is built with a third argument true and, unlike name, keeps an empty box as an empty
    // string rather than Null.
    const dao::Field name = dao::text("AD", 10), note = dao::text("NOT", 10, true);
    const dao::Field count = dao::integer("SAYI"), net = dao::doubleField("NET"), day = dao::date("TARIH");
    const struct
    {
        dao::Field field;
        QString typed;
        bool ok;
        QVariant value;
    } cases[] = {
        {name, "Ali", true, "Ali"},
        {name, "", true, QVariant()}, // empty box: Null, not a refused empty text
        {note, "", true, QString("")},
        {count, " 12 ", true, 12},
        {count, "", true, QVariant()},
        {count, "1,5", false, {}},
        {count, "on iki", false, {}},
        {net, "2,75", true, 2.75},
        {net, "1.234,5", true, 1234.5},
        {day, "01.02.2026", true, QDateTime(QDate(2026, 2, 1), QTime(0, 0))},
        {day, "31.02.2026", false, {}},
    };
    // Each case says whether textToValue accepts the typed text and, if so, the value it yields.
    // Spaces are trimmed (" 12 " gives 12), a comma is the decimal sign ("2,75" gives 2.75) and a
    // dot groups thousands ("1.234,5" gives 1234.5). Integers refuse a fraction, and dates read as
    // day.month.year, with impossible days refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field.name.toStdString() + " '" + c.typed.toStdString() + "'");
        QVariant value;
        ASSERT_EQ(textToValue(c.typed, c.field, &value), c.ok);
        if (!c.ok)
            continue;
        // Values are compared by Null-ness and then as text, so an int 12 and the expected 12
        // match whatever their variant types.
        EXPECT_EQ(value.isNull(), c.value.isNull());
        if (!c.value.isNull()) {
            EXPECT_EQ(value.toString(), c.value.toString());
        }
    }
}

TEST(DataControl, NumbersAndDatesShownAndSavedTheTurkishWay)
{
    test::TempFolder folder;
    dao::Database db;
    ASSERT_TRUE(db.create(folder.file("kbr.mdb")));
    dao::TableDef def = db.createTableDef("sabit");
    def.appendField(dao::single("PUAN"));
    def.appendField(dao::doubleField("NET"));
    def.appendField(dao::date("TARIH"));
    ASSERT_TRUE(db.appendTableDef(def));
    {
        auto rs = db.openTable("sabit");
        rs->addNew();
        // PUAN is a Single field, so 12.1 is stored with float precision.
        rs->setValue("PUAN", 12.1);
        rs->setValue("NET", 2.5);
        rs->setValue("TARIH", QDateTime(QDate(2026, 3, 9), QTime(0, 0)));
        ASSERT_TRUE(rs->update());
    }
    QWidget window;
    DataControl control(&window);
    QLineEdit points, net, day;
    control.bind(&points, "PUAN");
    control.bind(&net, "NET");
    control.bind(&day, "TARIH");
    control.setDatabase(&db);
    control.setRecordSource("sabit");
    ASSERT_TRUE(control.refresh());
    EXPECT_EQ(points.text(), "12,1"); // not the float's 12.1000003814697
    EXPECT_EQ(net.text(), "2,5");
    EXPECT_EQ(day.text(), "09.03.2026");
    // Showing the stored values in the boxes does not count as an edit.
    EXPECT_FALSE(control.isDirty());

    net.setText("3,75");
    day.setText("10.03.2026");
    ASSERT_TRUE(control.updateRecord());
    auto rs = db.openTable("sabit");
    rs->moveFirst();
    EXPECT_DOUBLE_EQ(rs->value("NET").toDouble(), 3.75);
    EXPECT_EQ(rs->value("TARIH").toDateTime().date(), QDate(2026, 3, 10));
    EXPECT_NEAR(rs->value("PUAN").toDouble(), 12.1, 1e-5); // untouched

    ScriptedDialogs dialogs;
    // Day 32 is refused: the write fails, the message names TARIH and the box keeps the typed
    // text.
    day.setText("32.03.2026");
    EXPECT_FALSE(control.updateRecord());
    EXPECT_TRUE(dialogs.lastText().contains("TARIH"));
    EXPECT_EQ(day.text(), "32.03.2026");
}

TEST(BoundGrid, WithoutColumnsShowsEveryFieldAndEscForgetsEdits)
{
    Staging data;
    QWidget window;
    auto* control = new DataControl(&window);
    auto* grid = new BoundGrid(&window);
    grid->setDataControl(control);
    control->setDatabase(&data.db);
    control->setRecordSource("OSGECICI");
    window.show();
    ASSERT_TRUE(control->refresh());
    // With no columns added, the grid builds one column per field, captioned by the field's name,
    // in table order.
    ASSERT_EQ(grid->columnCount(), 3);
    EXPECT_EQ(grid->columnCaption(0), "E_ADI");
    EXPECT_EQ(grid->columnField(2), "E_DERNO");
    EXPECT_EQ(grid->cellText(2, 2), "103");

    // Writing through the model changes the shown cell at once. Escape then restores the stored
    // value and clears the control's dirty state, so the row change below writes nothing.
    ASSERT_TRUE(grid->model()->setData(grid->model()->index(0, 0), "Değişen"));
    EXPECT_EQ(grid->cellText(0, 0), "Değişen");
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(grid->cellText(0, 0), "Ali");
    EXPECT_FALSE(control->isDirty());
    grid->setCurrentIndex(grid->model()->index(1, 0));
    EXPECT_EQ(data.names(), QStringList({"Ali", "Zeynep", "Can"}));
}
