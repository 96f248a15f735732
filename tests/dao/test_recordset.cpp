// Recordsets: seeking, moving, positions, editing, finding, queries and visibility.
#include "daofixture.h"

#include "platform/dao/dao_internal.h"

#include <QElapsedTimer>
#include <QThread>

using namespace kuta::dao;
using kuta::dao::test::StudentDb;

namespace {

// Five students; two named Ali (numbers 5 and 3), two in class 9A with number 5.
struct Filled : StudentDb
{
    Filled()
    {
        add("Ali", 5, "9A");
        add("Zeynep", 1, "9B");
        add("Ali", 3, "9A");
        add("Can", 5, "9A");
        add("Bora", 2, "9C");
    }
};

} // namespace

// Seeking needs an index chosen by setIndex, and name keys match without regard to case. Rows with
// equal keys come in table order, so the Ali added first (E_NO 5) is found before the one with
// E_NO 3.
TEST(DaoRecordset, SeekTiesLandOnTheFirstInTableOrder)
{
    Filled f;
    auto rs = f.db.openTable("Ogrenci");
    // Seeking fails while no index is set, and an unknown index name is refused.
    EXPECT_FALSE(rs->seek("=", "Ali")); // no index chosen yet
    EXPECT_FALSE(rs->setIndex("YOK"));
    ASSERT_TRUE(rs->setIndex("E_ADI"));
    // Both Ali rows tie on the name, and the first one added wins the tie.
    ASSERT_TRUE(rs->seek("=", "ali"));
    EXPECT_EQ(rs->value("E_NO").toInt(), 5);
    ASSERT_TRUE(rs->moveNext());
    EXPECT_EQ(rs->value("E_NO").toInt(), 3); // the tie, then on in index order
    ASSERT_TRUE(rs->moveNext());
    // After the two Ali rows, name order goes on to Bora, not to Zeynep, which comes next in table
    // order.
    EXPECT_EQ(rs->text("E_ADI"), "Bora");

    // The cases show this index ordered by class, then number: 9A/3 Ali, 9A/5 Ali, 9A/5 Can, 9B/1
    // Zeynep, 9C/2 Bora.
    ASSERT_TRUE(rs->setIndex("sinifno"));
    struct Case
    {
        const char* op;
        QVariantList keys;
        const char* name; // nullptr: no match
    };
    // Traced on that order: "=" lands on the first row of a tie, "<=" on the last (9A/5 gives
    // Can), and "<" on the nearest row below (9A/5 gives 9A/3 Ali). A single key matches as a
    // prefix, so {9A} finds 9A/3 Ali. A key that cannot be converted to a number matches nothing,
    // as "beş" shows.
    const std::vector<Case> cases = {
        {"=", {"9A", 5}, "Ali"},   {"=", {"9a", "5"}, "Ali"}, {"=", {"9A"}, "Ali"},
        {"=", {"9A", 4}, nullptr}, {">=", {"9A", 4}, "Ali"},  {">", {"9A", 5}, "Zeynep"},
        {"<", {"9A", 5}, "Ali"},   {"<=", {"9A", 5}, "Can"},  {">", {"9C"}, nullptr},
        {"<", {"9A"}, nullptr},    {"<=", {"9Z"}, "Bora"},    {"=", {"9A", "beş"}, nullptr},
    };
    for (const Case& c : cases) {
        // Keys repeat between cases, so the trace names the operator, the first key and the key
        // count to tell failures apart.
        SCOPED_TRACE(std::string(c.op) + " " + c.keys.first().toString().toStdString() + " " +
                     std::to_string(c.keys.size()));
        // The return value of seek and noMatch must agree, and a failed seek leaves no current
        // row.
        EXPECT_EQ(rs->seek(c.op, c.keys), c.name != nullptr);
        EXPECT_EQ(rs->noMatch(), c.name == nullptr);
        if (c.name) {
            EXPECT_EQ(rs->text("E_ADI"), c.name);
        } else {
            EXPECT_FALSE(rs->hasCurrent());
        }
    }
    // This is the row just before the 9A/5 block, the Ali with number 3.
    ASSERT_TRUE(rs->seek("<", {"9A", 5}));
    EXPECT_EQ(rs->value("E_NO").toInt(), 3);
}

// An empty table is at both ends at once, and its position is -1.
TEST(DaoRecordset, EmptyTableIsAtBothEnds)
{
    StudentDb s;
    auto rs = s.db.openTable("Ogrenci");
    EXPECT_TRUE(rs->eof());
    EXPECT_TRUE(rs->bof());
    EXPECT_EQ(rs->recordCount(), 0);
    EXPECT_EQ(rs->absolutePosition(), -1);
    EXPECT_FALSE(rs->moveFirst());
    EXPECT_TRUE(rs->eof() && rs->bof());
    // The error is cleared first, so the check below can only pass if reading with no current row
    // set an error.
    s.db.clearError();
    EXPECT_TRUE(rs->value("E_ADI").isNull()); // no current row
    EXPECT_FALSE(s.db.lastError().isEmpty());
    EXPECT_FALSE(rs->edit());
    EXPECT_FALSE(rs->remove());
}

// Moving onto BOF or EOF counts as a successful move. Moving again from either end fails, and
// moving back from an end returns to the edge row.
TEST(DaoRecordset, MovingThroughTheEnds)
{
    Filled f;
    auto rs = f.db.openTable("Ogrenci");
    EXPECT_FALSE(rs->bof()); // opened on the first row
    EXPECT_EQ(rs->text("E_ADI"), "Ali");
    // From the first row, movePrevious succeeds but leaves no row, only BOF.
    EXPECT_TRUE(rs->movePrevious());
    EXPECT_TRUE(rs->bof());
    EXPECT_FALSE(rs->eof());
    EXPECT_FALSE(rs->movePrevious()); // already before the first
    EXPECT_TRUE(rs->moveNext());
    EXPECT_EQ(rs->text("E_ADI"), "Ali");
    EXPECT_TRUE(rs->moveLast());
    EXPECT_EQ(rs->text("E_ADI"), "Bora");
    EXPECT_TRUE(rs->moveNext());
    EXPECT_TRUE(rs->eof());
    EXPECT_FALSE(rs->hasCurrent());
    EXPECT_FALSE(rs->moveNext());
    EXPECT_TRUE(rs->movePrevious());
    EXPECT_EQ(rs->text("E_ADI"), "Bora");
    // With no index set, rows come in the order they were added.
    EXPECT_EQ(StudentDb::column(*rs, "E_ADI"), QStringList({"Ali", "Zeynep", "Ali", "Can", "Bora"}));
}

// In name order the rows are Ali, Ali, Bora, Can, Zeynep, so positions run 0 to 4 and position 3
// is Can.
TEST(DaoRecordset, PositionsAndBookmarks)
{
    Filled f;
    auto rs = f.db.openTable("Ogrenci");
    ASSERT_TRUE(rs->setIndex("E_ADI"));
    EXPECT_EQ(rs->recordCount(), 5);
    for (int p : {0, 4, 2, 3, 1}) {
        ASSERT_TRUE(rs->setAbsolutePosition(p));
        EXPECT_EQ(rs->absolutePosition(), p);
    }
    // Position 5 equals recordCount and lies past the end, so it is refused just like -1.
    EXPECT_FALSE(rs->setAbsolutePosition(5));
    EXPECT_FALSE(rs->setAbsolutePosition(-1));
    ASSERT_TRUE(rs->setAbsolutePosition(3)); // Can
    const Recordset::Bookmark can = rs->bookmark();
    rs->moveFirst();
    ASSERT_TRUE(rs->setBookmark(can));
    EXPECT_EQ(rs->text("E_ADI"), "Can");
    // The current row stays current when the order changes.
    ASSERT_TRUE(rs->setIndex(""));
    EXPECT_EQ(rs->text("E_ADI"), "Can");
    EXPECT_EQ(rs->absolutePosition(), 3);
    ASSERT_TRUE(rs->remove());
    // A bookmark of a removed row no longer resolves, and neither does a number that never came
    // from bookmark().
    EXPECT_FALSE(rs->setBookmark(can));
    EXPECT_FALSE(rs->setBookmark(12345));
}

TEST(DaoRecordset, AddNewKeepsTheCurrentRowAndEditChangesIt)
{
    Filled f;
    auto rs = f.db.openTable("Ogrenci");
    ASSERT_TRUE(rs->setIndex("E_ADI"));
    ASSERT_TRUE(rs->seek("=", "Can"));
    // addNew opens an empty buffer without leaving the current row. After update the recordset is
    // back on Can, and the new row is reached through lastModified.
    ASSERT_TRUE(rs->addNew());
    EXPECT_TRUE(rs->value("E_ADI").isNull()); // the new row's buffer
    ASSERT_TRUE(rs->setValue("E_ADI", "Ayşe"));
    ASSERT_TRUE(rs->update());
    EXPECT_EQ(rs->text("E_ADI"), "Can");
    EXPECT_EQ(rs->recordCount(), 6);
    ASSERT_TRUE(rs->setBookmark(rs->lastModified()));
    EXPECT_EQ(rs->text("E_ADI"), "Ayşe");
    EXPECT_EQ(rs->absolutePosition(), 2); // Ali, Ali, Ayşe

    ASSERT_TRUE(rs->edit());
    ASSERT_TRUE(rs->setValue("E_ADI", "Deniz"));
    // cancelUpdate throws away the buffer, so Ayşe stays. With no edit pending, both update and
    // setValue fail.
    rs->cancelUpdate();
    EXPECT_EQ(rs->text("E_ADI"), "Ayşe");
    EXPECT_FALSE(rs->update()); // nothing being edited
    EXPECT_FALSE(rs->setValue("E_ADI", "Deniz"));

    ASSERT_TRUE(rs->edit());
    // Field names are matched without regard to case.
    ASSERT_TRUE(rs->setValue("e_adi", "Deniz"));
    ASSERT_TRUE(rs->update());
    // Renaming moves the row in name order to Ali, Ali, Bora, Can, Deniz, Zeynep.
    EXPECT_EQ(rs->text("E_ADI"), "Deniz");
    EXPECT_EQ(rs->absolutePosition(), 4); // moved to its place in the index
    EXPECT_TRUE(rs->moveNext());
    EXPECT_EQ(rs->text("E_ADI"), "Zeynep");
}

TEST(DaoRecordset, RemoveLeavesNoCurrentRowUntilAMove)
{
    Filled f;
    auto rs = f.db.openTable("Ogrenci");
    // The recordset is in table order, so position 1 is Zeynep.
    ASSERT_TRUE(rs->setAbsolutePosition(1)); // Zeynep
    ASSERT_TRUE(rs->remove());
    EXPECT_FALSE(rs->hasCurrent());
    f.db.clearError();
    EXPECT_TRUE(rs->value("E_ADI").isNull());
    EXPECT_FALSE(f.db.lastError().isEmpty());
    // A second remove fails because the removal left no current row.
    EXPECT_FALSE(rs->remove());
    EXPECT_EQ(rs->recordCount(), 4);
    // The removed row's place is kept. Table order after it is Ali/3, so moveNext lands there.
    ASSERT_TRUE(rs->moveNext());
    EXPECT_EQ(rs->value("E_NO").toInt(), 3); // the row after the removed one
    // Emptying a table row by row, as a second evaluation does.
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        ASSERT_TRUE(rs->remove());
    // The loop above works because each remove keeps the place, and moveNext then reaches the row
    // after it. All four remaining rows go.
    EXPECT_EQ(rs->recordCount(), 0);
    // A recordset opened afresh on the table sees the same empty table.
    EXPECT_EQ(f.db.openTable("Ogrenci")->recordCount(), 0);
}

TEST(DaoRecordset, FindsInTheCurrentOrder)
{
    Filled f;
    auto rs = f.db.openTable("Ogrenci");
    ASSERT_TRUE(rs->setIndex("E_ADI"));
    // In name order the rows numbered 5 are Ali (first) and Can.
    const Criteria fives = {{"E_NO", "=", 5}};
    auto names = [&](bool forward) {
        QStringList out;
        bool found = forward ? rs->findFirst(fives) : rs->findLast(fives);
        for (; found; found = forward ? rs->findNext(fives) : rs->findPrevious(fives))
            out << rs->text("E_ADI");
        return out;
    };
    EXPECT_EQ(names(true), QStringList({"Ali", "Can"}));
    // The last failed findNext leaves noMatch set.
    EXPECT_TRUE(rs->noMatch());
    EXPECT_EQ(names(false), QStringList({"Can", "Ali"}));

    struct Case
    {
        Criteria criteria;
        const char* first; // nullptr: no match
    };
    // Each case is found in name order (Ali/5, Ali/3, Bora, Can, Zeynep). "9a" matches 9A, the
    // string "3" compares as a number, and "ALİ" with a dotted capital compares equal to Ali, so
    // Bora is the first other name. Trailing spaces in "9A  " are ignored, and only Zeynep sorts
    // at or after "d".
    const std::vector<Case> cases = {
        {{{"E_NO", ">", 2}, {"E_SINIF", "=", "9a"}}, "Ali"},
        {{{"E_NO", "<", 3}}, "Bora"},
        {{{"E_NO", "<=", "3"}}, "Ali"},
        {{{"E_ADI", "<>", "ALİ"}}, "Bora"},
        {{{"E_ADI", ">=", "d"}}, "Zeynep"},
        {{{"E_SINIF", "=", "9A  "}}, "Ali"},
        {{{"E_NO", "=", 99}}, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rs->findFirst(c.criteria), c.first != nullptr);
        if (c.first) {
            EXPECT_EQ(rs->text("E_ADI"), c.first);
        }
    }
    f.db.clearError();
    // An unknown field, an unknown operator and a value that is not a number each fail, and an
    // error is left recorded afterwards.
    EXPECT_FALSE(rs->findFirst({{"YOK", "=", 1}}));
    EXPECT_FALSE(rs->findFirst({{"E_NO", "~", 1}}));
    EXPECT_FALSE(rs->findFirst({{"E_NO", "=", "beş"}}));
    EXPECT_FALSE(f.db.lastError().isEmpty());
}

TEST(DaoRecordset, QueriesOverOneTableAreEditable)
{
    Filled f;
    // The bracketed, lower-case table name resolves to Ogrenci, and the parameter "9a" matches the
    // 9A rows.
    auto q = f.db.openQuery("SELECT * FROM [ogrenci] WHERE [E_SINIF] = ? ORDER BY [E_NO] DESC", {"9a"});
    ASSERT_TRUE(q) << f.db.lastError().toStdString();
    EXPECT_EQ(q->kind(), Recordset::Kind::Query);
    EXPECT_EQ(q->tableName(), "Ogrenci");
    EXPECT_EQ(q->recordCount(), 3);
    // Sorted by E_NO descending: Ali/5 and Can/5 in table order, then Ali/3.
    EXPECT_EQ(StudentDb::column(*q, "E_ADI"), QStringList({"Ali", "Can", "Ali"})); // ties in table order
    // A query has its own order, so choosing an index is refused.
    EXPECT_FALSE(q->setIndex("E_ADI"));
    ASSERT_TRUE(q->findFirst({{"E_ADI", "=", "can"}}));
    ASSERT_TRUE(q->edit());
    ASSERT_TRUE(q->setValue("E_NO", 9));
    ASSERT_TRUE(q->update());
    // A separate table recordset shows that the edit made through the query reached the table.
    auto rs = f.db.openTable("Ogrenci");
    ASSERT_TRUE(rs->setIndex("E_ADI"));
    ASSERT_TRUE(rs->seek("=", "Can"));
    EXPECT_EQ(rs->value("E_NO").toInt(), 9);
    ASSERT_TRUE(q->addNew());
    ASSERT_TRUE(q->setValue("E_ADI", "Ece"));
    ASSERT_TRUE(q->setValue("E_SINIF", "9A"));
    // Ece gets no E_NO, yet is counted at once and placed after the existing rows.
    ASSERT_TRUE(q->update());
    EXPECT_EQ(q->recordCount(), 4);
    ASSERT_TRUE(q->moveLast());
    EXPECT_EQ(q->text("E_ADI"), "Ece"); // added rows come at the end
    // requery sorts again, and Can, now with E_NO 9, comes first.
    ASSERT_TRUE(q->requery());
    EXPECT_EQ(q->text("E_ADI"), "Can");
    // Plain names and no clauses work as well.
    auto all = f.db.openQuery("select * from Ogrenci");
    ASSERT_TRUE(all);
    // The five original rows plus Ece.
    EXPECT_EQ(all->recordCount(), 6);
}

TEST(DaoRecordset, OtherQueriesAreReadOnly)
{
    Filled f;
    // Grouping gives 9A with 3 rows and 9B and 9C with 1 each; 9A sorts first by N.
    auto q = f.db.openQuery("select E_SINIF, count(*) as N from [Ogrenci] group by E_SINIF order by N desc");
    ASSERT_TRUE(q) << f.db.lastError().toStdString();
    EXPECT_EQ(q->recordCount(), 3);
    EXPECT_EQ(q->fieldNames(), QStringList({"E_SINIF", "N"}));
    EXPECT_EQ(q->text("e_sinif"), "9A");
    // N comes back as the integer 3, so the comparison is on type as well as value.
    EXPECT_EQ(q->value("N"), QVariant(3));
    EXPECT_FALSE(q->addNew());
    EXPECT_FALSE(q->edit());
    // Finds still work on a read-only query. The first row with N = 1 is one of 9B or 9C, and
    // findNext with "?" as a one-character wildcard then moves on to 9C.
    EXPECT_TRUE(q->findFirst({{"N", "=", 1}}));
    EXPECT_TRUE(q->findNext({{"E_SINIF", "Like", "9?"}}));
    EXPECT_EQ(q->text("E_SINIF"), "9C");
    // An unknown table fails, and a delete statement is refused without running, as the count of 5
    // below confirms.
    EXPECT_FALSE(f.db.openQuery("select * from [Yok]"));
    EXPECT_FALSE(f.db.openQuery("delete from [Ogrenci]"));
    EXPECT_EQ(f.db.openTable("Ogrenci")->recordCount(), 5);
}

TEST(DaoRecordset, ChangesAreSeenByOtherRecordsetsAndConnections)
{
    Filled f;
    auto first = f.db.openTable("Ogrenci");
    ASSERT_TRUE(first->setIndex("E_ADI"));
    ASSERT_TRUE(first->seek("=", "Can"));
    Database other;
    // A second Database on the same file. The table name given in upper case still opens.
    ASSERT_TRUE(other.open(f.folder.file("kbr.mdb")));
    auto second = other.openTable("OGRENCI");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->recordCount(), 5);

    // Rows added elsewhere: counted at once, current row kept.
    f.add("Aaa", 7);
    ASSERT_TRUE(second->addNew());
    ASSERT_TRUE(second->setValue("E_ADI", "Berk"));
    ASSERT_TRUE(second->update());
    // Aaa and Berk are added through different paths and both are counted. In name order (Aaa,
    // Ali, Ali, Berk, Bora, Can, Zeynep) Can is at position 5 and Bora just before it.
    EXPECT_EQ(first->recordCount(), 7);
    EXPECT_EQ(second->recordCount(), 7);
    EXPECT_EQ(first->text("E_ADI"), "Can");
    EXPECT_EQ(first->absolutePosition(), 5);
    ASSERT_TRUE(first->movePrevious());
    EXPECT_EQ(first->text("E_ADI"), "Bora");

    // A value changed through the other connection is read at once.
    ASSERT_TRUE(second->setIndex("E_ADI"));
    ASSERT_TRUE(second->seek("=", "Bora"));
    ASSERT_TRUE(second->edit());
    ASSERT_TRUE(second->setValue("E_NO", 42));
    ASSERT_TRUE(second->update());
    // The first recordset is on Bora now, and it reads the new number without moving.
    EXPECT_EQ(first->value("E_NO").toInt(), 42);

    // A row removed elsewhere: the current row is gone, the next move goes on.
    ASSERT_TRUE(second->remove());
    f.db.clearError();
    EXPECT_TRUE(first->value("E_ADI").isNull());
    EXPECT_FALSE(f.db.lastError().isEmpty());
    ASSERT_TRUE(first->moveNext());
    EXPECT_EQ(first->text("E_ADI"), "Can");
    EXPECT_EQ(first->recordCount(), 6);
}

TEST(DaoRecordset, WalkingOneTableWhileAddingToAnother)
{
    Filled f;
    TableDef def = f.db.createTableDef("Kopya");
    def.appendField(text("AD", 20));
    ASSERT_TRUE(f.db.appendTableDef(def));
    // The walked table is in table order, so editing E_SINIF does not move the current row during
    // the walk.
    auto from = f.db.openTable("Ogrenci");
    auto to = f.db.openTable("Kopya");
    Database other;
    ASSERT_TRUE(other.open(f.folder.file("kbr.mdb")));
    auto toOther = other.openTable("Kopya");
    QStringList seen;
    for (from->moveFirst(); !from->eof(); from->moveNext()) {
        seen << from->text("E_ADI");
        ASSERT_TRUE(to->addNew());
        ASSERT_TRUE(to->setValue("AD", from->value("E_ADI")));
        ASSERT_TRUE(to->update());
        ASSERT_TRUE(toOther->addNew());
        ASSERT_TRUE(toOther->setValue("AD", from->value("E_ADI")));
        ASSERT_TRUE(toOther->update());
        // Non-key edits of the walked table while walking it.
        ASSERT_TRUE(from->edit());
        ASSERT_TRUE(from->setValue("E_SINIF", "10"));
        ASSERT_TRUE(from->update());
    }
    EXPECT_EQ(seen, QStringList({"Ali", "Zeynep", "Ali", "Can", "Bora"}));
    // Each of the five steps adds one row through each of the two connections, giving ten rows
    // seen from both.
    EXPECT_EQ(to->recordCount(), 10);
    EXPECT_EQ(toOther->recordCount(), 10);
    EXPECT_TRUE(to->eof()); // opened on an empty table: stays past the end until moved
    ASSERT_TRUE(to->moveFirst());
    EXPECT_EQ(to->text("AD"), "Ali");
    // Each walked row got the non-key edit.
    EXPECT_EQ(StudentDb::column(*from, "E_SINIF"), QStringList(5, "10"));
}

// The common loops over a table must stay linear: a rebuild of the row order per
// step would take minutes here instead of well under a second.
TEST(DaoRecordset, CommonLoopsStayLinear)
{
    StudentDb s;
    TableDef def = s.db.createTableDef("Kopya");
    def.appendField(text("AD", 20));
    ASSERT_TRUE(s.db.appendTableDef(def));
    constexpr int n = 20000;
    QElapsedTimer timer;
    timer.start();
    // All four loops run inside one transaction, committed at the end.
    ASSERT_TRUE(s.db.beginTrans());
    auto rs = s.db.openTable("Ogrenci");
    ASSERT_TRUE(rs->setIndex("E_ADI"));
    for (int i = 0; i < n; ++i) { // (1) adding rows
        ASSERT_TRUE(rs->addNew());
        // Names count down from "Ad 20000", so the order rows are added in differs from name
        // order.
        rs->setValue("E_ADI", QString("Ad %1").arg(n - i));
        rs->setValue("E_NO", i % 1000);
        ASSERT_TRUE(rs->update());
    }
    for (int i = 0; i < n; i += 2) { // (2) seek, then change a field outside the index
        // The lower-case "ad" still finds each row, because name keys ignore case.
        ASSERT_TRUE(rs->seek("=", QString("ad %1").arg(n - i)));
        ASSERT_TRUE(rs->edit());
        rs->setValue("E_SINIF", "9A");
        ASSERT_TRUE(rs->update());
    }
    auto copy = s.db.openTable("Kopya");
    int walked = 0;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) { // (3) and (4)
        ASSERT_TRUE(rs->edit());
        // E_NO is not part of the E_ADI index, so this edit leaves the walk's order alone.
        rs->setValue("E_NO", walked++);
        ASSERT_TRUE(rs->update());
        ASSERT_TRUE(copy->addNew());
        copy->setValue("AD", rs->value("E_ADI"));
        ASSERT_TRUE(copy->update());
    }
    // Each of the n rows was visited exactly once.
    EXPECT_EQ(walked, n);
    EXPECT_EQ(copy->recordCount(), n);
    for (copy->moveFirst(); !copy->eof(); copy->moveNext()) // emptying row by row
        ASSERT_TRUE(copy->remove());
    EXPECT_EQ(copy->recordCount(), 0);
    ASSERT_TRUE(s.db.commitTrans());
    // Twenty seconds is the ceiling for all the loops together.
    EXPECT_LT(timer.elapsed(), 20000);
}

// Another program writing the same file (here a plain SQLite connection that this
// process's counters know nothing of) is noticed at once by counts, first/last moves
// and finds, and by step-by-step moves within a few milliseconds.
TEST(DaoRecordset, ChangesOfAnotherProgramAreSeen)
{
    Filled f;
    auto rs = f.db.openTable("Ogrenci");
    ASSERT_TRUE(rs->moveLast());
    EXPECT_EQ(rs->recordCount(), 5);
    sqlite3* outside = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(f.folder.file("kbr.mdb")).constData(), &outside), SQLITE_OK);
    ASSERT_TRUE(kuta::dao::detail::registerFunctions(outside)); // the indexes need the collation
    auto insert = [&](const char* sql) {
        ASSERT_EQ(sqlite3_exec(outside, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    };
    // The outside insert is counted at once, and moveNext from the last row reaches it.
    insert("insert into Ogrenci (E_ADI, E_NO) values ('Dış', 8)");
    EXPECT_EQ(rs->recordCount(), 6);
    ASSERT_TRUE(rs->moveNext());
    EXPECT_EQ(rs->text("E_ADI"), "Dış");
    insert("insert into Ogrenci (E_ADI, E_NO) values ('Dış 2', 9)");
    // The wait gives step-by-step moves time to notice the second outside insert.
    QThread::msleep(60);
    ASSERT_TRUE(rs->moveNext());
    EXPECT_EQ(rs->text("E_ADI"), "Dış 2");
    insert("update Ogrenci set E_NO = 10 where E_ADI = 'Dış 2'");
    // The outside update is seen by findFirst with no pause.
    EXPECT_TRUE(rs->findFirst({{"E_NO", "=", 10}}));
    sqlite3_close(outside);
}

TEST(DaoRecordset, RemovedLastRowsAndReusedRowids)
{
    Filled f;
    auto walker = f.db.openTable("Ogrenci");
    ASSERT_TRUE(walker->moveLast());
    // The recordset is in table order, so moveLast lands on Bora.
    ASSERT_TRUE(walker->remove()); // Bora, the last row: its rowid is not given again
    f.add("Yeni", 9);              // through another recordset
    // Four rows are left plus Yeni. Walking back from Yeni skips the removed Bora and lands on
    // Can.
    EXPECT_EQ(walker->recordCount(), 5);
    ASSERT_TRUE(walker->moveLast());
    EXPECT_EQ(walker->text("E_ADI"), "Yeni");
    ASSERT_TRUE(walker->movePrevious());
    EXPECT_EQ(walker->text("E_ADI"), "Can");

    // An indexed field in use can't be deleted and keeps its values.
    auto def = f.db.tableDef("Ogrenci");
    // E_SINIF is part of the sinifno index, so deleting it fails.
    EXPECT_FALSE(def->deleteField("E_SINIF"));
    EXPECT_EQ(walker->text("E_SINIF"), "9A");
}

TEST(DaoRecordset, OutlivingItsDatabaseIsHarmless)
{
    std::unique_ptr<Recordset> rs;
    {
        StudentDb s;
        s.add("Ali", 1);
        rs = s.db.openTable("Ogrenci");
        ASSERT_TRUE(rs);
    }
    // The recordset outlived its Database, so it reports closed, reads null, and refuses moves and
    // seeks.
    EXPECT_FALSE(rs->isOpen());
    EXPECT_TRUE(rs->value("E_ADI").isNull());
    EXPECT_FALSE(rs->moveNext());
    EXPECT_FALSE(rs->seek("=", "Ali"));
}

TEST(DaoRecordset, LayoutChangesUnderAnOpenRecordset)
{
    Filled f;
    auto rs = f.db.openTable("Ogrenci");
    ASSERT_TRUE(rs->setIndex("E_ADI"));
    ASSERT_TRUE(rs->seek("=", "Can"));
    auto def = f.db.tableDef("Ogrenci");
    // The new field shows at once as a fourth field, with null in existing rows.
    ASSERT_TRUE(def->appendField(single("E_NET")));
    EXPECT_EQ(rs->fieldCount(), 4);
    EXPECT_TRUE(rs->value("E_NET").isNull());
    EXPECT_EQ(rs->text("E_ADI"), "Can"); // still on its row, in its index
    ASSERT_TRUE(rs->edit());
    ASSERT_TRUE(rs->setValue("E_NET", 12.25));
    ASSERT_TRUE(rs->update());
    EXPECT_EQ(rs->value("E_NET").toDouble(), 12.25);
    // The recordset is still on the name index after the layout change, so Zeynep follows Can.
    ASSERT_TRUE(rs->moveNext());
    EXPECT_EQ(rs->text("E_ADI"), "Zeynep");

    // The index in use is deleted: the recordset falls back to table order.
    ASSERT_TRUE(def->deleteIndex("E_ADI"));
    // With the index gone, the recordset falls to table order and can no longer seek.
    EXPECT_EQ(rs->index(), "");
    EXPECT_FALSE(rs->seek("=", "Can"));

    // After the table is dropped, moves, adds and reads all fail, and an error is recorded.
    ASSERT_TRUE(f.db.dropTable("Ogrenci"));
    f.db.clearError();
    EXPECT_FALSE(rs->moveFirst());
    EXPECT_FALSE(rs->addNew());
    EXPECT_TRUE(rs->value("E_ADI").isNull());
    EXPECT_FALSE(f.db.lastError().isEmpty());
}

TEST(DaoRecordset, EditOfARowRemovedElsewhereFails)
{
    Filled f;
    auto a = f.db.openTable("Ogrenci");
    auto b = f.db.openTable("Ogrenci");
    // Both recordsets open on the first row, so b removes the row that a is editing.
    ASSERT_TRUE(a->edit()); // Ali, 5
    ASSERT_TRUE(a->setValue("E_NO", 6));
    ASSERT_TRUE(b->remove());
    f.db.clearError();
    // The update fails instead of bringing the row back, and number 6 is never written, as the
    // failed find shows.
    EXPECT_FALSE(a->update());
    EXPECT_FALSE(f.db.lastError().isEmpty());
    EXPECT_EQ(a->recordCount(), 4);
    EXPECT_FALSE(a->findFirst({{"E_NO", "=", 6}}));
}

// Rows read ahead for a walk must never hide a change made meanwhile.
TEST(DaoRecordset, WalkSeesChangesToTheRowsAhead)
{
    StudentDb s;
    // Zero-padded names such as "Ad 07" keep name order the same as table order.
    for (int i = 0; i < 40; ++i)
        s.add(QString("Ad %1").arg(i, 2, 10, QChar('0')), i);
    auto walker = s.db.openTable("Ogrenci");
    auto other = s.db.openTable("Ogrenci");
    ASSERT_TRUE(other->setIndex("E_ADI"));
    QList<int> seen;
    int step = 0;
    for (walker->moveFirst(); !walker->eof(); walker->moveNext(), ++step) {
        seen << walker->value("E_NO").toInt();
        // When step is 0 modulo 3, the other recordset changes the row ahead to 1000 plus its
        // number before the walker reaches it. At step 39 there is no "Ad 40", so the seek fails
        // and nothing changes.
        if (step % 3 == 0) { // change the next row elsewhere
            if (other->seek("=", QString("Ad %1").arg(step + 1, 2, 10, QChar('0')))) {
                ASSERT_TRUE(other->edit());
                ASSERT_TRUE(other->setValue("E_NO", 1000 + step + 1));
                ASSERT_TRUE(other->update());
            }
        } else if (step % 3 == 1) { // and this one through the walker itself
            ASSERT_TRUE(walker->edit());
            ASSERT_TRUE(walker->setValue("E_NO", 2000 + step));
            ASSERT_TRUE(walker->update());
            EXPECT_EQ(walker->value("E_NO").toInt(), 2000 + step);
        }
    }
    ASSERT_EQ(seen.size(), 40);
    // Rows 1, 4, 7 and so on were seen with their 1000 numbers; the rest kept their own.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(seen[i], i % 3 == 1 ? 1000 + i : i) << i;
    QList<int> back;
    for (walker->moveLast(); !walker->bof(); walker->movePrevious())
        back.prepend(walker->value("E_NO").toInt());
    // Those same rows were later overwritten by the walker, so 2000 numbers win on the way back.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(back[i], i % 3 == 1 ? 2000 + i : i) << i;
}
