// Walking the order: where a removed row leaves the position, walks that can't go on,
// bookmarks of removed rows, seeks around Null key parts and finds that go on from the
// current row.
#include "daofixture.h"

#include <QElapsedTimer>
#include <QFile>

using namespace kuta::dao;
using kuta::dao::test::StudentDb;

namespace {

// Steps of a walk until EOF, at most `limit` (a walk that never ends stops there).
int walkSteps(Recordset& rs, int limit = 100)
{
    int steps = 0;
    for (; !rs.eof() && steps < limit; rs.moveNext())
        ++steps;
    return steps;
}

} // namespace

// A walk whose moves fail ends at EOF with the reason kept.
TEST(DaoOrder, AFailedMoveEndsTheWalk)
{
    {
        SCOPED_TRACE("table dropped under the walk");
        StudentDb s;
        for (int i = 0; i < 5; ++i)
            s.add(QString("Ad %1").arg(i), i);
        auto rs = s.db.openTable("Ogrenci");
        ASSERT_TRUE(rs->setIndex("E_ADI"));
        ASSERT_TRUE(rs->moveFirst());
        ASSERT_TRUE(s.db.dropTable("Ogrenci"));
        s.db.clearError();
        EXPECT_LT(walkSteps(*rs), 100);
        EXPECT_TRUE(rs->eof());
        EXPECT_FALSE(s.db.lastError().isEmpty());
        EXPECT_FALSE(rs->moveNext());
        EXPECT_TRUE(rs->eof());
    }
    {
        SCOPED_TRACE("damaged file");
        kuta::test::TempFolder folder;
        const QString path = folder.file("bozuk.mdb");
        {
            StudentDb s;
            ASSERT_TRUE(s.db.beginTrans());
            for (int i = 0; i < 2000; ++i)
                s.add(QString("Öğrenci adı %1").arg(i), i % 100);
            ASSERT_TRUE(s.db.commitTrans());
            ASSERT_TRUE(s.db.checkpoint());
            s.db.close();
            QByteArray bytes = kuta::test::readBytes(s.folder.file("kbr.mdb"));
            ASSERT_GT(bytes.size(), 8 * 4096);
            for (qsizetype i = 4096; i < bytes.size(); ++i) // every page after the schema
                bytes[i] = char(0xA5 ^ (i & 0xFF));
            ASSERT_TRUE(kuta::test::writeBytes(path, bytes));
        }
        Database db;
        ASSERT_TRUE(db.open(path)) << db.lastError().toStdString();
        auto rs = db.openTable("Ogrenci");
        ASSERT_TRUE(rs);
        db.clearError();
        EXPECT_EQ(walkSteps(*rs), 0);
        EXPECT_TRUE(rs->eof());
        EXPECT_FALSE(db.lastError().isEmpty());
        auto back = db.openTable("Ogrenci");
        int steps = 0;
        for (back->moveLast(); !back->bof() && steps < 100; back->movePrevious())
            ++steps;
        EXPECT_EQ(steps, 0);
    }
}

// SQLite gives a new row the largest rowid + 1: after the last row is removed, a new
// row would take its rowid, and the removed row's bookmark would lead to the new row.
TEST(DaoOrder, ABookmarkOfARemovedRowStaysInvalid)
{
    enum class Remover { Itself, OtherRecordset, Sql };
    for (Remover remover : {Remover::Itself, Remover::OtherRecordset, Remover::Sql}) {
        SCOPED_TRACE(int(remover));
        StudentDb s;
        s.add("Ali", 1);
        s.add("Can", 2);
        auto rs = s.db.openTable("Ogrenci");
        ASSERT_TRUE(rs->moveLast());
        const Recordset::Bookmark can = rs->bookmark();
        switch (remover) {
        case Remover::Itself: ASSERT_TRUE(rs->remove()); break;
        case Remover::OtherRecordset: {
            auto other = s.db.openTable("Ogrenci");
            ASSERT_TRUE(other->moveLast());
            ASSERT_TRUE(other->remove());
            break;
        }
        case Remover::Sql: ASSERT_TRUE(s.db.execute("DELETE FROM Ogrenci WHERE E_NO = 2")); break;
        }
        Database other; // a new row through another connection
        ASSERT_TRUE(other.open(s.folder.file("kbr.mdb")));
        auto adder = other.openTable("Ogrenci");
        ASSERT_TRUE(adder->addNew());
        ASSERT_TRUE(adder->setValue("E_ADI", "Yeni"));
        ASSERT_TRUE(adder->update());
        const Recordset::Bookmark yeni = adder->lastModified();
        EXPECT_NE(yeni, can);
        EXPECT_FALSE(rs->setBookmark(can));
        ASSERT_TRUE(rs->setBookmark(yeni));
        EXPECT_EQ(rs->text("E_ADI"), "Yeni");
        // The same for a row added and removed again through the bookmark it was given.
        ASSERT_TRUE(adder->setBookmark(yeni));
        ASSERT_TRUE(adder->remove());
        s.add("Son", 3);
        EXPECT_FALSE(rs->setBookmark(yeni));
        EXPECT_EQ(StudentDb::column(*rs, "E_ADI"), QStringList({"Ali", "Son"}));
    }
}

// Seeks on a two-field index find the rows the index order shows, Null key parts
// sorting first.
TEST(DaoOrder, SeeksSeeNullKeyPartsWhereTheOrderShowsThem)
{
    StudentDb s;
    auto rs = s.db.openTable("Ogrenci");
    const struct
    {
        const char* name;
        const char* sinif;
        QVariant no;
    } rows[] = {{"b2", "9B", 2},
                {"a5", "9A", 5},
                {"a0", "9A", QVariant()},
                {"b0", "9B", QVariant()},
                {"a1", "9A", 1}};
    for (const auto& r : rows) {
        ASSERT_TRUE(rs->addNew());
        ASSERT_TRUE(rs->setValue("E_ADI", r.name));
        ASSERT_TRUE(rs->setValue("E_SINIF", r.sinif));
        ASSERT_TRUE(rs->setValue("E_NO", r.no));
        ASSERT_TRUE(rs->update());
    }
    ASSERT_TRUE(rs->setIndex("SINIFNO"));
    ASSERT_EQ(StudentDb::column(*rs, "E_ADI"), QStringList({"a0", "a1", "a5", "b0", "b2"}));
    const QVariant null;
    struct Case
    {
        const char* op;
        QVariantList keys;
        const char* name; // nullptr: no match
    };
    const std::vector<Case> cases = {
        {"<", {"9A", 1}, "a0"},     {"<", {"9A", 0}, "a0"},     {"<=", {"9A", 0}, "a0"},
        {"<", {"9B", 2}, "b0"},     {"<=", {"9B", 1}, "b0"},    {"<=", {"9B", 2}, "b2"},
        {"<", {"9B"}, "a5"},        {"<=", {"9B"}, "b2"},       {">", {"9A", 5}, "b0"},
        {">", {"9A"}, "b0"},        {">=", {"9B"}, "b0"},       {">", {"9A", null}, "a1"},
        {">=", {"9A", null}, "a0"}, {"<=", {"9A", null}, "a0"}, {"<", {"9A", null}, nullptr},
        {">", {"9B", 2}, nullptr},  {"<", {"9B", null}, "a5"},  {">=", {"9A", 3}, "a5"},
        {">", {null}, "a0"},        {"<=", {null}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + QVariant(c.keys).toStringList().join(',').toStdString());
        EXPECT_EQ(rs->seek(c.op, c.keys), c.name != nullptr);
        EXPECT_EQ(rs->noMatch(), c.name == nullptr);
        if (c.name) {
            EXPECT_EQ(rs->text("E_ADI"), c.name);
        }
    }
}

// Removing the rows of one key in index order, row by row, as the program's deletions
// do: after each removal the next move goes to the row that followed the removed one,
// whoever removed it and whatever was added meanwhile.
TEST(DaoOrder, ARemovedRowLeavesThePositionBetweenItsNeighbours)
{
    enum class Remover { Itself, ItselfWhileOthersAdd, OtherRecordset, OtherConnection };
    for (Remover remover : {Remover::Itself, Remover::ItselfWhileOthersAdd, Remover::OtherRecordset,
                            Remover::OtherConnection}) {
        SCOPED_TRACE(int(remover));
        StudentDb s;
        int no = 0;
        for (const char* name : {"B", "A", "C", "B", "A", "B"})
            s.add(name, ++no);
        Database other;
        ASSERT_TRUE(other.open(s.folder.file("kbr.mdb")));
        auto elsewhere = (remover == Remover::OtherConnection ? other : s.db).openTable("Ogrenci");
        auto rs = s.db.openTable("Ogrenci");
        ASSERT_TRUE(rs->setIndex("E_ADI"));
        ASSERT_TRUE(rs->seek("=", "B"));
        QList<int> removed;
        while (!rs->eof() && rs->text("E_ADI") == "B" && removed.size() < 10) {
            removed << rs->value("E_NO").toInt();
            if (remover == Remover::Itself || remover == Remover::ItselfWhileOthersAdd) {
                ASSERT_TRUE(rs->remove());
            } else {
                ASSERT_TRUE(elsewhere->setBookmark(rs->bookmark()));
                ASSERT_TRUE(elsewhere->remove());
            }
            if (remover == Remover::ItselfWhileOthersAdd) {
                s.add("Aa", 100 + removed.size()); // before the Bs
                s.add("Ba", 200 + removed.size()); // after them
            }
            ASSERT_TRUE(rs->moveNext());
        }
        EXPECT_EQ(removed, QList<int>({1, 4, 6})); // in index order, ties in table order
        const bool added = remover == Remover::ItselfWhileOthersAdd;
        EXPECT_EQ(rs->text("E_ADI"), added ? "Ba" : "C");
        EXPECT_EQ(StudentDb::column(*rs, "E_ADI"),
                  added ? QStringList({"A", "A", "Aa", "Aa", "Aa", "Ba", "Ba", "Ba", "C"})
                        : QStringList({"A", "A", "C"}));
    }

    // Backwards from a removed row: its neighbour before it.
    StudentDb s;
    for (const char* name : {"B", "A", "C", "B"})
        s.add(name, 1);
    auto rs = s.db.openTable("Ogrenci");
    ASSERT_TRUE(rs->setIndex("E_ADI"));
    ASSERT_TRUE(rs->seek("=", "B"));
    auto elsewhere = s.db.openTable("Ogrenci");
    ASSERT_TRUE(elsewhere->setBookmark(rs->bookmark()));
    ASSERT_TRUE(elsewhere->remove());
    s.add("C", 2); // after it: doesn't move the place
    ASSERT_TRUE(rs->movePrevious());
    EXPECT_EQ(rs->text("E_ADI"), "A");
    ASSERT_TRUE(rs->moveNext());
    EXPECT_EQ(rs->text("E_ADI"), "B");
    ASSERT_TRUE(rs->remove());
    s.add("A", 3);
    ASSERT_TRUE(rs->movePrevious());
    EXPECT_EQ(rs->text("E_ADI"), "A");
    EXPECT_EQ(rs->value("E_NO").toInt(), 3);
    ASSERT_TRUE(rs->moveNext());
    EXPECT_EQ(rs->text("E_ADI"), "C");
}

// findNext and findPrevious go on from the current row in every order, each match
// once, and a loop over many matches reads the table once, not once per match.
TEST(DaoOrder, FindsGoOnFromTheCurrentRow)
{
    StudentDb s;
    auto rs = s.db.openTable("Ogrenci");
    const char* classes[] = {"9B", "9A", nullptr, "9A"};
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(rs->addNew());
        ASSERT_TRUE(rs->setValue("E_ADI", QString("Ad %1").arg((i * 7) % 40)));
        ASSERT_TRUE(rs->setValue("E_SINIF", classes[i % 4] ? QVariant(classes[i % 4]) : QVariant()));
        ASSERT_TRUE(rs->setValue("E_NO", i % 5 == 0 ? QVariant() : QVariant(i % 3)));
        ASSERT_TRUE(rs->update());
    }
    const Criteria criteria = {{"E_NO", "<>", 1}, {"E_SINIF", "<>", "9B"}};
    for (const char* index : {"", "E_ADI", "SINIFNO"}) {
        SCOPED_TRACE(index);
        ASSERT_TRUE(rs->setIndex(index));
        // What a walk shows: the matches in the current order.
        QStringList expected;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            if (!rs->value("E_NO").isNull() && rs->value("E_NO").toInt() != 1 && rs->text("E_SINIF") != "" &&
                rs->text("E_SINIF") != "9B")
                expected << rs->text("E_ADI");
        ASSERT_FALSE(expected.isEmpty());
        QStringList forward, backward;
        for (bool found = rs->findFirst(criteria); found; found = rs->findNext(criteria))
            forward << rs->text("E_ADI");
        for (bool found = rs->findLast(criteria); found; found = rs->findPrevious(criteria))
            backward.prepend(rs->text("E_ADI"));
        EXPECT_EQ(forward, expected);
        EXPECT_EQ(backward, expected);
        // From a removed row: on with the row that followed it.
        ASSERT_TRUE(rs->findFirst(criteria));
        ASSERT_TRUE(rs->findNext(criteria));
        ASSERT_TRUE(rs->remove());
        ASSERT_TRUE(rs->findNext(criteria));
        EXPECT_EQ(rs->text("E_ADI"), expected[2]);
        ASSERT_TRUE(rs->findPrevious(criteria));
        EXPECT_EQ(rs->text("E_ADI"), expected[0]);
        EXPECT_FALSE(rs->findPrevious(criteria));
        EXPECT_TRUE(rs->noMatch());
    }

    // Many matches: each findNext starts where the last one stopped.
    StudentDb big;
    ASSERT_TRUE(big.db.beginTrans());
    auto all = big.db.openTable("Ogrenci");
    constexpr int n = 32000;
    for (int i = 0; i < n; ++i) {
        ASSERT_TRUE(all->addNew());
        all->setValue("E_ADI", QString("Ad %1").arg(n - i));
        all->setValue("E_NO", i % 2);
        ASSERT_TRUE(all->update());
    }
    ASSERT_TRUE(big.db.commitTrans());
    QElapsedTimer timer;
    timer.start();
    auto query = big.db.openQuery("select * from [Ogrenci] order by [E_ADI] desc");
    ASSERT_TRUE(query);
    for (const char* order : {"", "E_ADI", "query"}) {
        SCOPED_TRACE(order);
        Recordset* walker = all.get();
        if (QByteArray(order) == "query")
            walker = query.get();
        else
            ASSERT_TRUE(all->setIndex(order));
        int matches = 0;
        for (bool found = walker->findFirst({{"E_NO", "=", 0}}); found;
             found = walker->findNext({{"E_NO", "=", 0}}))
            ++matches;
        EXPECT_EQ(matches, n / 2);
    }
    // About 2 s on an idle machine; a walk that started over at every find would take
    // minutes. The bound leaves room for a loaded machine.
    EXPECT_LT(timer.elapsed(), 20000);
}

// A recordset on a removed row never lands on another row: the rowid of a removed row
// is not given again, whichever recordset or connection removed it and added the next.
TEST(DaoOrder, ARemovedRowsRowidIsNeverGivenAgain)
{
    for (bool otherConnection : {false, true}) {
        SCOPED_TRACE(otherConnection ? "other connection" : "same connection");
        StudentDb s;
        Database second;
        ASSERT_TRUE(second.open(s.folder.file("kbr.mdb")));
        Database& db = otherConnection ? second : s.db;
        auto other = db.openTable("Ogrenci");
        auto add = [&](const QString& name) {
            ASSERT_TRUE(other->addNew());
            ASSERT_TRUE(other->setValue("E_ADI", name));
            ASSERT_TRUE(other->update()) << db.lastError().toStdString();
        };
        add("a");
        auto rs = s.db.openTable("Ogrenci");
        ASSERT_TRUE(rs->moveFirst());
        ASSERT_TRUE(other->moveFirst());
        ASSERT_TRUE(other->remove());
        add("b");
        EXPECT_FALSE(rs->hasCurrent());
        EXPECT_FALSE(rs->edit());
        EXPECT_TRUE(rs->value("E_ADI").isNull());
        // The place stays where 'a' was: the new row follows it.
        ASSERT_TRUE(rs->moveNext());
        EXPECT_EQ(rs->text("E_ADI"), "b");

        // Emptied by SQL while a recordset stands on the last row: the same.
        ASSERT_TRUE(rs->moveLast());
        ASSERT_TRUE(db.execute("DELETE FROM Ogrenci"));
        add("c");
        EXPECT_FALSE(rs->hasCurrent());
        EXPECT_FALSE(rs->edit());
    }
}

// In index order a removed row's place is its key: rows added later on either side of
// it fall in place, whoever removed it and whether or not it was read.
TEST(DaoOrder, ARemovedRowsPlaceIsItsKey)
{
    enum class Remover { Itself, OtherConnectionUnread };
    struct Case
    {
        const char* what;
        QStringList before;  // added in this order
        const char* removed; // sought, then removed
        QStringList after;   // added after the removal
        const char* next;    // where moveNext goes ("" for EOF)
        const char* previous;
    } cases[] = {
        {"added between the key and its old neighbour", {"b", "a", "d"}, "b", {"c"}, "c", "a"},
        {"added after the last row", {"c", "a"}, "c", {"d"}, "d", "a"},
        {"added just before the key", {"b", "a", "d"}, "b", {"aa"}, "d", "aa"},
        {"added with the same key", {"b", "a", "d"}, "b", {"b"}, "b", "a"},
        {"nothing added", {"b", "a", "d"}, "b", {}, "d", "a"},
        {"the only row", {"b"}, "b", {"a", "c"}, "c", "a"},
    };
    for (Remover remover : {Remover::Itself, Remover::OtherConnectionUnread}) {
        for (const Case& c : cases) {
            for (bool forward : {true, false}) {
                SCOPED_TRACE(QString("%1, %2, %3")
                                 .arg(c.what)
                                 .arg(int(remover))
                                 .arg(forward ? "next" : "previous")
                                 .toStdString());
                StudentDb s;
                int no = 0;
                for (const QString& name : c.before)
                    s.add(name, ++no);
                auto rs = s.db.openTable("Ogrenci");
                ASSERT_TRUE(rs->setIndex("E_ADI"));
                if (remover == Remover::Itself) {
                    ASSERT_TRUE(rs->seek("=", c.removed));
                    ASSERT_TRUE(rs->remove());
                } else {
                    // Walked onto the row without reading it; another connection removes it.
                    Database other;
                    ASSERT_TRUE(other.open(s.folder.file("kbr.mdb")));
                    auto remove = other.openTable("Ogrenci");
                    ASSERT_TRUE(remove->setIndex("E_ADI"));
                    ASSERT_TRUE(remove->seek("=", c.removed));
                    ASSERT_TRUE(rs->moveFirst());
                    while (rs->bookmark() != remove->bookmark())
                        ASSERT_TRUE(rs->moveNext());
                    ASSERT_TRUE(remove->remove());
                }
                for (const QString& name : c.after)
                    s.add(name, ++no);
                EXPECT_FALSE(rs->hasCurrent());
                ASSERT_TRUE(forward ? rs->moveNext() : rs->movePrevious());
                const char* expected = forward ? c.next : c.previous;
                if (*expected == 0) {
                    EXPECT_TRUE(forward ? rs->eof() : rs->bof());
                } else {
                    ASSERT_TRUE(rs->hasCurrent());
                    EXPECT_EQ(rs->text("E_ADI"), expected);
                    if (QString(expected) == c.removed) {
                        EXPECT_GT(rs->value("E_NO").toInt(), c.before.size()); // the one added
                    }
                }
            }
        }
    }
}
