// A fresh database with a small student table, shared by the data-layer tests.
#pragma once
#include "common/testutil.h"
#include "platform/dao/dao.h"

#include <gtest/gtest.h>

namespace kuta::dao::test {

// Ogrenci: E_ADI Text(20), E_NO Integer, E_SINIF Text(4);
// indexes E_ADI (E_ADI) and SINIFNO (E_SINIF, E_NO).
struct StudentDb
{
    kuta::test::TempFolder folder;
    Database db;

    StudentDb()
    {
        EXPECT_TRUE(db.create(folder.file("kbr.mdb"))) << db.lastError().toStdString();
        TableDef def = db.createTableDef("Ogrenci");
        def.appendField(text("E_ADI", 20));
        def.appendField(integer("E_NO"));
        def.appendField(text("E_SINIF", 4));
        EXPECT_TRUE(db.appendTableDef(def)) << db.lastError().toStdString();
        EXPECT_TRUE(def.appendIndex({"E_ADI", {"E_ADI"}}));
        EXPECT_TRUE(def.appendIndex({"SINIFNO", {"E_SINIF", "E_NO"}}));
    }

    // Adds rows through a table recordset of its own.
    void add(const QString& name, int no, const QString& sinif = "9A")
    {
        auto rs = db.openTable("Ogrenci");
        ASSERT_TRUE(rs);
        ASSERT_TRUE(rs->addNew());
        ASSERT_TRUE(rs->setValue("E_ADI", name));
        ASSERT_TRUE(rs->setValue("E_NO", no));
        ASSERT_TRUE(rs->setValue("E_SINIF", sinif));
        ASSERT_TRUE(rs->update()) << db.lastError().toStdString();
    }

    // The values of one field over the whole recordset, in its order.
    static QStringList column(Recordset& rs, const QString& field)
    {
        QStringList out;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out << rs.text(field);
        return out;
    }
};

} // namespace kuta::dao::test
