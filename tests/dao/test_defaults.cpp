// Default values of fields: stored with the table, read back, given to new rows.
#include "daofixture.h"

#include <cmath>

using namespace kuta::dao;
using kuta::dao::test::StudentDb;

namespace {

// Takes the field by value, so the field the factory returned is left as it was and a copy with
// the default comes back.
Field withDefault(Field f, const QVariant& value)
{
    f.defaultValue = value;
    return f;
}

struct DefaultCase
{
    Field field;
    // A QVariant() here means the field has no default, and expectSame then asks for a null value.
    QVariant expected; // the default as a recordset hands it out
};

// One field of each type, with defaults that need care as SQL literals.
std::vector<DefaultCase> everyType()
{
    // The first case holds single quotes, a semicolon and a comment marker, so it fails unless the
    // default is quoted as a literal; N_SINGLE expects 0.1 rounded to float precision, and D_DATE
    // reads back as midnight of that day.
    return {
        {withDefault(text("T_QUOTE", 30), "O'Brien'; drop table [T]; --"), "O'Brien'; drop table [T]; --"},
        {withDefault(text("T_EMPTY", 5, true), ""), ""},
        {withDefault(text("T_TURKCE", 10), "Şğİı ç"), "Şğİı ç"},
        {withDefault(memo("T_MEMO"), "satır 1\nsatır 2"), "satır 1\nsatır 2"},
        {withDefault(byteField("N_BYTE"), 255), 255},
        {withDefault(integer("N_INT"), "-12"), -12}, // a text is taken as the number it holds
        {withDefault(longField("N_LONG"), 2147483647), 2147483647},
        {withDefault(integer("N_ZERO"), 0), 0},
        {withDefault(single("N_SINGLE"), 0.1), double(0.1f)}, // kept as a Single holds it
        {withDefault(doubleField("N_DOUBLE"), -1.0 / 3.0), -1.0 / 3.0},
        {withDefault(doubleField("N_BIG"), 1e300), 1e300},
        {withDefault(date("D_DATE"), QDate(2024, 2, 29)), QDateTime(QDate(2024, 2, 29), QTime(0, 0))},
        {withDefault(boolean("B_TRUE"), true), true},
        {withDefault(boolean("B_FALSE"), false), false},
        {integer("N_NONE"), QVariant()},
    };
}

void expectSame(const QVariant& got, const QVariant& want)
{
    // An invalid expected value means no default: whatever comes back must be null.
    if (!want.isValid()) {
        EXPECT_TRUE(got.isNull()) << got.toString().toStdString();
        return;
    }
    // In a void helper ASSERT_FALSE returns from the helper only, and the calling test goes on.
    ASSERT_FALSE(got.isNull());
    if (want.typeId() == QMetaType::Double) {
        EXPECT_EQ(got.typeId(), QMetaType::Double);
        EXPECT_EQ(got.toDouble(), want.toDouble()); // exactly: the literal reads back whole
    } else {
        EXPECT_EQ(got, want) << got.toString().toStdString() << " / " << want.toString().toStdString();
    }
}

} // namespace

TEST(DaoDefaults, EveryTypeReadsBackAndStartsANewRow)
{
    StudentDb s;
    const auto cases = everyType();
    TableDef def = s.db.createTableDef("T");
    // ID comes first so each row can be told apart and the query below can sort by it.
    ASSERT_TRUE(def.appendField(longField("ID")));
    for (const DefaultCase& c : cases)
        ASSERT_TRUE(def.appendField(c.field)) << def.lastError().toStdString();
    ASSERT_TRUE(s.db.appendTableDef(def)) << s.db.lastError().toStdString();
    ASSERT_TRUE(s.db.tableExists("T")); // the quoted text did not end the statement

    // Closing and reopening makes tableDef read the defaults back from the file rather than from
    // the def just built.
    s.db.close();
    ASSERT_TRUE(s.db.open(s.folder.file("kbr.mdb")));
    auto back = s.db.tableDef("T");
    ASSERT_TRUE(back);
    {
        auto rs = s.db.openTable("T");
        ASSERT_TRUE(rs->addNew());
        for (const DefaultCase& c : cases) {
            SCOPED_TRACE(c.field.name.toStdString());
            expectSame(back->field(c.field.name)->defaultValue, c.expected);
            expectSame(rs->value(c.field.name), c.expected); // before any setValue
        }
        // Only ID is set, so update has to store every default the new row was given.
        ASSERT_TRUE(rs->setValue("ID", 1));
        ASSERT_TRUE(rs->update()) << s.db.lastError().toStdString();
        // A row added by SQL that names none of the fields gets the same values.
        ASSERT_TRUE(s.db.execute("insert into [T] (ID) values (2)"));
    }
    auto rows = s.db.openQuery("select * from [T] order by ID");
    ASSERT_TRUE(rows);
    // Both rows, the one added through the recordset and the one added by SQL, must carry the same
    // defaults; recordCount then confirms there are two.
    for (rows->moveFirst(); !rows->eof(); rows->moveNext())
        for (const DefaultCase& c : cases) {
            SCOPED_TRACE(c.field.name.toStdString() + " in row " + rows->text("ID").toStdString());
            expectSame(rows->value(c.field.name), c.expected);
        }
    EXPECT_EQ(rows->recordCount(), 2);
}

TEST(DaoDefaults, AValueSetOverTheDefaultIsStoredNullIncluded)
{
    StudentDb s;
    auto def = s.db.tableDef("Ogrenci");
    ASSERT_TRUE(def->appendField(withDefault(integer("PUAN"), 7)));
    auto rs = s.db.openTable("Ogrenci");
    struct Case
    {
        bool set;
        QVariant value;
        QVariant stored;
    };
    // Not set gives the default 7, a set 3 gives 3, and a Null set explicitly is stored as Null
    // rather than replaced by the default.
    const std::vector<Case> cases = {{false, QVariant(), 7}, {true, 3, 3}, {true, QVariant(), QVariant()}};
    for (const Case& c : cases) {
        ASSERT_TRUE(rs->addNew());
        ASSERT_TRUE(rs->setValue("E_ADI", "Ali"));
        if (c.set) {
            ASSERT_TRUE(rs->setValue("PUAN", c.value));
        }
        ASSERT_TRUE(rs->update());
    }
    QVariantList stored;
    // With no index the table order is the order rows were added in, so stored[i] belongs to
    // cases[i].
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        stored << rs->value("PUAN");
    ASSERT_EQ(stored.size(), 3);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        expectSame(stored[qsizetype(i)], cases[i].stored);
    }
}

TEST(DaoDefaults, AddedToATableWithRowsLeavesThoseRowsNull)
{
    StudentDb s;
    s.add("Ali", 1);
    s.add("Veli", 2);
    auto held = s.db.openTable("Ogrenci"); // open across the change, as the shared recordsets are
    auto def = s.db.tableDef("Ogrenci");
    ASSERT_TRUE(def->appendField(withDefault(integer("A"), 0)));
    ASSERT_TRUE(def->appendField(withDefault(text("NOT", 5), "yok")));
    expectSame(def->field("A")->defaultValue, 0);
    expectSame(def->field("NOT")->defaultValue, "yok");

    // Both rows that existed before the new fields were added stay Null; the default is not
    // written into them.
    held->moveFirst();
    EXPECT_TRUE(held->value("A").isNull());
    EXPECT_TRUE(held->value("NOT").isNull());
    auto count = s.db.openQuery("select count(*) from [Ogrenci] where A is null and [NOT] is null");
    EXPECT_EQ(count->value(0).toInt(), 2);

    ASSERT_TRUE(held->addNew());
    expectSame(held->value("A"), 0);
    ASSERT_TRUE(held->setValue("E_ADI", "Can"));
    ASSERT_TRUE(held->update());
    ASSERT_TRUE(s.db.execute("insert into [Ogrenci] (E_ADI) values ('Deniz')"));
    // Null reads as an empty text here: the two old rows are empty, while Can, added through held,
    // and Deniz, added by SQL, get the defaults.
    EXPECT_EQ(StudentDb::column(*held, "A"), QStringList({"", "", "0", "0"}));
    EXPECT_EQ(StudentDb::column(*held, "NOT"), QStringList({"", "", "yok", "yok"}));
}

TEST(DaoDefaults, ADefaultThatDoesNotFitIsRefused)
{
    StudentDb s;
    s.add("Ali", 1);
    const std::vector<Field> bad = {
        withDefault(text("F", 3), "dört"),
        withDefault(text("F", 3), ""), // zero length not allowed
        withDefault(text("F", 10), QString("a") + QChar(0) + "b"),
        withDefault(byteField("F"), 256),
        withDefault(integer("F"), "on iki"),
        withDefault(single("F"), 1e300),
        withDefault(date("F"), "31.02.2024"),
        withDefault(boolean("F"), "belki"),
    };
    // The stored table already has a row, so each bad field is tried both on a new definition and
    // on a table with data.
    auto stored = s.db.tableDef("Ogrenci");
    for (const Field& f : bad) {
        SCOPED_TRACE(f.defaultValue.toString().toStdString());
        TableDef fresh = s.db.createTableDef("Yeni");
        EXPECT_FALSE(fresh.appendField(f));
        EXPECT_TRUE(fresh.lastError().contains("varsayılan")) << fresh.lastError().toStdString();
        EXPECT_FALSE(stored->appendField(f));
        // A refused field must leave nothing behind on the stored definition.
        EXPECT_FALSE(stored->field("F"));
    }
    // After all the refusals the table still has its three fields and its one row.
    EXPECT_EQ(s.db.tableDef("Ogrenci")->fields().size(), 3u);
    EXPECT_EQ(s.db.openTable("Ogrenci")->recordCount(), 1);
}
