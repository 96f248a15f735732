// Default values in the table catalogue, and widening that keeps a field's default.
#include "common/installation.h"
#include "common/testutil.h"
#include "db/schema.h"

#include <gtest/gtest.h>

using namespace kuta;
using namespace kuta::db;
using dao::Database;

namespace {

// The six count field names. hasZeroDefault pairs them with the two analysis tables, so a field
// called A in any other table is expected to have a Null default.
const QStringList kCounts{"A", "B", "C", "D", "Bos", "gecersiz"};

// The fields that carry a default (0): the counts of the Fen/SBS question analyses.
bool hasZeroDefault(const QString& table, const QString& field)
{
    // Both comparisons are exact and case-sensitive, as is QStringList::contains here, so
    // "FrekansF" or "b" would not count.
    const bool analysis = table == QLatin1String("frekansF") || table == QLatin1String("frekans1F");
    return analysis && kCounts.contains(field);
}

} // namespace

TEST(CatalogueDefaults, OnlyTheFenSbsAnalysisCountsStartAtZero)
{
    test::TempFolder tmp;
    QString error;
    ASSERT_TRUE(test::newInstallation(tmp.path(), &error)) << error.toStdString();
    Database main, dbs;
    ASSERT_TRUE(main.open(tmp.file("kbr.mdb")));
    ASSERT_TRUE(dbs.open(tmp.file("dbs.mdb")));
    // The steps run before the walk, so the checked definitions are those a started program sees,
    // not only what the installer wrote.
    runStartupSchemaSteps(&main, &dbs);

    int withDefault = 0;
    for (Database* db : {&main, &dbs})
        for (const QString& table : db->tableNames()) {
            const auto def = db->tableDef(table);
            ASSERT_TRUE(def);
            // The catalogue is asked with the kind of the database being walked. It may give null
            // for tables it lacks, so the layout is asserted only where a default is expected.
            const TableLayout* layout = catalogueTable(db == &main ? DbKind::Main : DbKind::Dbs, table);
            for (const dao::Field& f : def->fields()) {
                SCOPED_TRACE((table + "." + f.name).toStdString());
                if (hasZeroDefault(table, f.name)) {
                    ++withDefault;
                    EXPECT_EQ(f.defaultValue, QVariant(0));
                    ASSERT_TRUE(layout);
                    EXPECT_EQ(layout->field(f.name)->defaultValue, QVariant(0));
                } else {
                    EXPECT_TRUE(f.defaultValue.isNull());
                }
            }
        }
    // Six count names in each of frekansF and frekans1F give 12. A missing analysis table, or a
    // default on any other field, changes this total.
    EXPECT_EQ(withDefault, 12);

    // The analysis adds 1 to the stored count of a new row.
    for (const QString& table : {QStringLiteral("frekansF"), QStringLiteral("frekans1F")}) {
        SCOPED_TRACE(table.toStdString());
        auto rs = main.openTable(table);
        ASSERT_TRUE(rs && rs->addNew());
        ASSERT_TRUE(rs->setValue("Kitap", "A"));
        // B is read from the unsaved new row, so it already holds the default: 0 + 1 stores 1. A
        // Null would also give 1 through toInt, so A and gecersiz, never set here, carry the real
        // check that the default is applied.
        ASSERT_TRUE(rs->setValue("B", rs->value("B").toInt() + 1));
        ASSERT_TRUE(rs->update());
        ASSERT_TRUE(rs->moveFirst());
        EXPECT_EQ(rs->value("A"), QVariant(0));
        EXPECT_EQ(rs->value("B"), QVariant(1));
        EXPECT_EQ(rs->value("gecersiz"), QVariant(0));
        EXPECT_TRUE(rs->value("yuzdeA").isNull());
        EXPECT_TRUE(rs->value("SoruNo").isNull());
    }
}

// A five-wide Text field with default "yok" holds one value and one Null. It is widened to 40, and
// its size, default and stored values are checked.
TEST(CatalogueDefaults, WideningKeepsTheDefaultAndEveryValue)
{
    test::TempFolder tmp;
    Database db;
    ASSERT_TRUE(db.create(tmp.file("kbr.mdb")));
    dao::Field note = dao::text("NOT", 5);
    note.defaultValue = QStringLiteral("yok");
    ASSERT_TRUE(ops::createTableWhenMissing(&db, TableLayout{"T", {dao::integer("NO"), note}, {}}));
    {
        auto rs = db.openTable("T");
        // The second row stores an explicit Null, which must stay Null after widening and not be
        // filled with the default.
        for (const QVariant& value : {QVariant(QStringLiteral("var")), QVariant()}) {
            ASSERT_TRUE(rs->addNew());
            ASSERT_TRUE(rs->setValue("NOT", value));
            ASSERT_TRUE(rs->update());
        }
    }
    ASSERT_TRUE(ops::widenTextField(&db, "T", "NOT", 40));
    const auto def = db.tableDef("T");
    ASSERT_TRUE(def);
    EXPECT_EQ(def->field("NOT")->size, 40);
    EXPECT_EQ(def->field("NOT")->defaultValue, QVariant(QStringLiteral("yok")));

    auto rs = db.openTable("T");
    ASSERT_TRUE(rs->addNew());
    // A row added after widening with no value set must come back holding "yok", so the default
    // moved onto the widened field.
    ASSERT_TRUE(rs->update());
    QVariantList values;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        values << rs->value("NOT");
    EXPECT_EQ(values, (QVariantList{QStringLiteral("var"), QVariant(), QStringLiteral("yok")}));
}
