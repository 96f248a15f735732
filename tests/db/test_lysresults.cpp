// The LYS1..LYS4 result tables: the field order the report templates read by position,
// the indexes the rank passes walk, and a creator that never touches an existing table.
#include "common/testutil.h"
#include "db/schema.h"

#include <gtest/gtest.h>

using namespace kuta;
using namespace kuta::db;
using dao::FieldType;

namespace {

// One case per LYS number. It holds the total field and index counts, spot checks by 1-based
// position, and some indexes with their exact field lists.
struct Expected
{
    int lysNo;
    int fields;
    int indexes;
    // (1-based position, name, type, Text size)
    std::vector<std::tuple<int, const char*, FieldType, int>> at;
    std::vector<std::pair<const char*, QStringList>> someIndexes;
};

// Field names in layout order, so a prefix can be compared with one list equality.
QStringList names(const std::vector<dao::Field>& fields)
{
    QStringList out;
    for (const auto& f : fields)
        out << f.name;
    return out;
}

} // namespace

// Checks the layouts produced by lysResultLayout directly, with no database involved.
TEST(LysResultTables, FieldOrderSizesAndIndexes)
{
    using T = FieldType;
    const Expected cases[] = {
        {1,
         57,
         29,
         {{1, "s_no", T::Text, 4},
          {2, "Adi", T::Text, 22},
          {8, "MATD", T::Single, 0},
          {13, "GEON", T::Single, 0},
          {20, "C_Say1", T::Text, 50},
          {21, "C_Soz1", T::Text, 30},
          {22, "tt", T::Single, 0},
          {24, "D_Soz1", T::Text, 30},
          {25, "LYSMF1", T::Double, 0},
          {35, "Dil2", T::Double, 0},
          {36, "derM", T::Single, 0},
          {39, "gderG", T::Single, 0},
          {40, "derMF1", T::Single, 0},
          {57, "gderTM3", T::Single, 0}},
         {{"GM", {"Grno", "derM"}}, {"gderTM3", {"Grno", "derTM3"}}, {"derTM3", {"derTM3"}}}},
        {2,
         64,
         19,
         {{8, "FizD", T::Single, 0},
          {16, "BiyN", T::Single, 0},
          {23, "C_Say1", T::Text, 30},
          {25, "C_Soz2", T::Text, 30},
          {26, "tt", T::Single, 0},
          {29, "D_Soz2", T::Text, 30},
          {30, "LYSMF1", T::Double, 0},
          {41, "derF", T::Single, 0},
          {46, "gderB", T::Single, 0},
          {47, "derMF1", T::Single, 0},
          {64, "gderTM3", T::Single, 0}},
         {{"GB", {"Grno", "derB"}}, {"gderMF4", {"Grno", "derMF4"}}}},
        {3,
         57,
         22,
         {{8, "TDED", T::Single, 0},
          {13, "CogN", T::Single, 0},
          {20, "C_Say1", T::Text, 56},
          {21, "C_Soz1", T::Text, 24},
          {23, "D_Say1", T::Text, 56},
          {29, "LYSTS1", T::Double, 0},
          {36, "derT", T::Single, 0},
          {44, "derTS1", T::Single, 0},
          {57, "gderTM3", T::Single, 0}},
         {{"LYSTS2", {"LYSTS2"}}, {"GC", {"Grno", "derC"}}, {"gderTS1", {"Grno", "derTS1"}}}},
        {4,
         64,
         19,
         {{8, "TarD", T::Single, 0},
          {11, "Cog2D", T::Single, 0},
          {16, "FelN", T::Single, 0},
          {23, "C_Say1", T::Text, 44},
          {25, "C_Soz2", T::Text, 44},
          {29, "D_Soz2", T::Text, 44},
          {34, "LYSTS1", T::Double, 0},
          {41, "derT", T::Single, 0},
          {46, "gderF", T::Single, 0},
          {51, "derTS1", T::Single, 0},
          {60, "gderTS1", T::Single, 0},
          {64, "gderTM3", T::Single, 0}},
         {{"GF", {"Grno", "derF"}}, {"gderTS2", {"Grno", "derTS2"}}}},
    };
    for (const Expected& e : cases) {
        SCOPED_TRACE(e.lysNo);
        const TableLayout t = lysResultLayout(e.lysNo, QStringLiteral("lys%112").arg(e.lysNo));
        // The field count is asserted first, so every pos - 1 used below stays inside t.fields.
        ASSERT_EQ(int(t.fields.size()), e.fields);
        EXPECT_EQ(int(t.indexes.size()), e.indexes);
        // All four layouts open with the same seven fields. Only the later positions differ, e.g.
        // C_Say1 is at 20 in layouts 1 and 3 but at 23 in 2 and 4.
        EXPECT_EQ(names(t.fields).mid(0, 7),
                  (QStringList{"s_no", "Adi", "Grno", "DERNO", "KT", "Bolum", "Kimlik"}));
        for (const auto& [pos, name, type, size] : e.at) {
            // Positions in the cases are 1-based, hence pos - 1.
            const dao::Field& f = t.fields[size_t(pos - 1)];
            EXPECT_EQ(f.name, QString::fromLatin1(name)) << pos;
            EXPECT_EQ(f.type, type) << name;
            if (type == T::Text) {
                EXPECT_EQ(f.size, size) << name;
            }
        }
        // Every ranked score has its score index and its group index.
        for (const auto& [name, fields] : e.someIndexes) {
            // Finds the index by exact, case-sensitive name. ASSERT_NE ends this case before `it`
            // is dereferenced when the name is absent.
            const auto it = std::find_if(t.indexes.begin(), t.indexes.end(),
                                         [&](const dao::Index& i) { return i.name == QLatin1String(name); });
            ASSERT_NE(it, t.indexes.end()) << name;
            EXPECT_EQ(it->fields, fields) << name;
        }
        // Whatever else varies, the first index of every layout is Adi.
        EXPECT_EQ(t.indexes.front().name, QStringLiteral("Adi"));
        // No zero-length text anywhere.
        for (const dao::Field& f : t.fields)
            EXPECT_FALSE(f.allowZeroLength) << f.name.toStdString();
    }
    // The per-exam tables are found by their prefix and the number as held.
    EXPECT_EQ(tableLayout(DbKind::Main, QStringLiteral("lys412"))->fields.size(), 64u);
    EXPECT_EQ(tableLayout(DbKind::Main, QStringLiteral("LYS17 "))->fields.at(19).name,
              QStringLiteral("C_Say1"));
    // Result layouts are known only for the main database, so the Dbs side yields no value.
    EXPECT_FALSE(tableLayout(DbKind::Dbs, QStringLiteral("lys112")));
}

TEST(LysResultTables, CreatorMakesTheTableOnceAndLeavesItAlone)
{
    test::TempFolder folder;
    dao::Database db;
    ASSERT_TRUE(db.create(folder.file("kbr.mdb")));
    CreateLysResultTable(&db, 1, QStringLiteral("lys112"));
    ASSERT_TRUE(db.tableExists(QStringLiteral("lys112")));
    const auto def = db.tableDef(QStringLiteral("lys112"));
    ASSERT_TRUE(def);
    // 57 fields and 29 indexes are the LYS1 counts from the layout test.
    EXPECT_EQ(def->fields().size(), 57u);
    EXPECT_EQ(def->indexes().size(), 29u);

    {
        auto rs = db.openTable(QStringLiteral("lys112"));
        ASSERT_TRUE(rs && rs->addNew());
        // The stored names are Grno and DERNO, so these calls succeed only because field names
        // match regardless of case.
        EXPECT_TRUE(rs->setValue("GrNo", "01")); // names match without case
        EXPECT_TRUE(rs->setValue("Derno", "123"));
        // An empty string is refused because no field allows zero length. 31 characters are
        // refused by D_Soz1, which holds 30. Both fields stay Null and the row still saves.
        EXPECT_FALSE(rs->setValue("C_Say1", QString())); // no empty text
        EXPECT_FALSE(rs->setValue("D_Soz1", QString(31, 'A')));
        ASSERT_TRUE(rs->update());
    }
    // A second call, even with another test's layout, changes nothing.
    CreateLysResultTable(&db, 4, QStringLiteral("lys112"));
    EXPECT_EQ(db.tableDef(QStringLiteral("lys112"))->fields().size(), 57u);
    auto rs = db.openTable(QStringLiteral("lys112"));
    ASSERT_TRUE(rs);
    // The single row saved above survives the second call.
    EXPECT_EQ(rs->recordCount(), 1);
    rs->moveFirst();
    EXPECT_EQ(rs->value("Grno"), QVariant("01"));
    EXPECT_TRUE(rs->value("C_Say1").isNull());
    EXPECT_TRUE(rs->value("D_Soz1").isNull());

    // A name the database can't hold creates nothing.
    CreateLysResultTable(&db, 2, QStringLiteral("lys2[1]"));
    EXPECT_FALSE(db.tableExists(QStringLiteral("lys2[1]")));
}
