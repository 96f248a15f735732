// Databases, table definitions and the main recordset paths.
#include "common/testutil.h"
#include "platform/dao/dao.h"

#include <gtest/gtest.h>

using namespace kuta::dao;

namespace {

// A fresh database with a small student table: E_ADI Text(20), E_NO Integer,
// E_SINIF Text(4), indexes E_ADI and SINIFNO (E_SINIF, E_NO).
struct Fixture
{
    kuta::test::TempFolder folder;
    // Members are destroyed in reverse order, so db goes before folder, the folder that holds its
    // file.
    Database db;
    Fixture()
    {
        EXPECT_TRUE(db.create(folder.file("kbr.mdb"))) << db.lastError().toStdString();
        TableDef def = db.createTableDef("Ogrenci");
        def.appendField(text("E_ADI", 20));
        def.appendField(integer("E_NO"));
        def.appendField(text("E_SINIF", 4));
        // The indexes are appended to def only after it has been added to the database, and the
        // fixture expects both to succeed.
        EXPECT_TRUE(db.appendTableDef(def)) << db.lastError().toStdString();
        EXPECT_TRUE(def.appendIndex({"E_ADI", {"E_ADI"}}));
        EXPECT_TRUE(def.appendIndex({"SINIFNO", {"E_SINIF", "E_NO"}}));
    }
    void add(const QString& name, int no, const QString& sinif)
    {
        auto rs = db.openTable("Ogrenci");
        ASSERT_TRUE(rs);
        ASSERT_TRUE(rs->addNew());
        ASSERT_TRUE(rs->setValue("E_ADI", name));
        ASSERT_TRUE(rs->setValue("E_NO", no));
        ASSERT_TRUE(rs->setValue("E_SINIF", sinif));
        ASSERT_TRUE(rs->update()) << db.lastError().toStdString();
    }
};

} // namespace

TEST(DaoBasics, CreateAddSeekRead)
{
    Fixture f;
    f.add("Ali", 12, "9A");
    f.add("Veli", 7, "9B");
    // Table and field names are given here in lower case against the upper-case definitions, and
    // the test expects them to be found regardless of case.
    auto rs = f.db.openTable("ogrenci");
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->recordCount(), 2);
    // With no index set, the recordset opens on the first row added, Ali.
    EXPECT_EQ(rs->value("e_adi").toString(), "Ali");
    ASSERT_TRUE(rs->setIndex("e_adi"));
    // The key VELİ, with the Turkish dotted capital İ, is expected to find the stored Veli.
    EXPECT_TRUE(rs->seek("=", "VELİ"));
    EXPECT_FALSE(rs->noMatch());
    EXPECT_EQ(rs->value("E_NO").toInt(), 7);
}
