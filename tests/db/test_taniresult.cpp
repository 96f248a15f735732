// The TANI result table: the 68 fields in their fixed order, the indexes the ranks and
// lists name (E_TC among them), the per-exam name known to the catalogue,
// and an existing table left alone.
#include "common/testutil.h"
#include "db/layouts.h"
#include "db/schema.h"

#include <gtest/gtest.h>

using namespace kuta;
using dao::FieldType;

TEST(TaniResultTable, FieldsInOrderIndexesAndAnExistingTable)
{
    test::TempFolder tmp;
    dao::Database db;
    ASSERT_TRUE(db.create(tmp.file("kbr.mdb")));
    db::CreateTaniResultTable(&db, "tani7");
    const auto def = db.tableDef("tani7");
    ASSERT_TRUE(def);
    QStringList fields;
    // Each field becomes one entry: a Text field reads "name:size" (E_TC of size 11 gives
    // "E_TC:11"), a Single field reads as its bare name, and any other type gets ":?". A field
    // whose type changes therefore no longer matches the expected list.
    for (const dao::Field& f : def->fields())
        fields << (f.type == FieldType::Text     ? QStringLiteral("%1:%2").arg(f.name).arg(f.size)
                   : f.type == FieldType::Single ? f.name
                                                 : f.name + QStringLiteral(":?"));
    // The expected entries are written as one space-separated string, and the split turns it into
    // the 68-entry list in the table's field order.
    const QStringList expected =
        QStringLiteral("s_no:4 E_Adi:20 E_Grno:3 E_DERNO:10 E_TelNo:10 E_TC:11 E_KT:1 "
                       "E_FD E_FY E_FN E_MD E_MY E_MN E_TD E_TY E_TN E_SD E_SY E_SN "
                       "E_FENPUAN E_MATPUAN E_TURPUAN E_SOSPUAN E_TOPPUAN "
                       "der_fen der_mat der_tur der_sos der_top gder_fen gder_mat gder_tur "
                       "gder_sos gder_top E_CEVFEN:50 E_CEVMAT:50 E_CEVTUR:50 E_CEVSOS:50 "
                       "DFEN:50 DMAT:50 DTUR:50 DSOS:50 tt fenbas matbas turbas sosbas topbas "
                       "E_FENPUANT E_MATPUANT E_TURPUANT E_SOSPUANT E_TOPPUANT E_Top_Der "
                       "E_Top_Gr_Der GrupAdi:50 E_5D E_5Y E_5N E_5PUAN der_5 gder_5 "
                       "E_6D E_6Y E_6N E_6PUAN der_6 gder_6")
            .split(QLatin1Char(' '));
    // The count is checked apart from the list, so a missing or extra field is reported as a plain
    // number even when the list comparison below fails.
    EXPECT_EQ(fields.size(), 68);
    EXPECT_EQ(fields, expected);

    QStringList indexes;
    // Each index becomes "name(field,field)", with its fields in key order; for example
    // E_Top_Gr_Der reads "E_Top_Gr_Der(E_Grno,E_Top_Der)".
    for (const dao::Index& index : def->indexes())
        indexes << index.name + QLatin1Char('(') + index.fields.join(QLatin1Char(',')) + QLatin1Char(')');
    // The lists are compared in order, so reordering the indexes, or the fields inside one, fails
    // the test just as a missing index does.
    EXPECT_EQ(indexes, (QStringList{"E_Adi(E_Adi)",
                                    "E_FENPUAN(E_FENPUAN,E_DERNO)",
                                    "E_MATPUAN(E_MATPUAN,E_DERNO)",
                                    "E_TURPUAN(E_TURPUAN,E_DERNO)",
                                    "E_SOSPUAN(E_SOSPUAN,E_DERNO)",
                                    "E_5PUAN(E_5PUAN,E_DERNO)",
                                    "E_6PUAN(E_6PUAN,E_DERNO)",
                                    "E_TOPPUAN(E_TOPPUAN,E_DERNO)",
                                    "E_DERNO(E_DERNO)",
                                    "der_fen(der_fen)",
                                    "der_mat(der_mat)",
                                    "der_tur(der_tur)",
                                    "der_sos(der_sos)",
                                    "der_5(der_5)",
                                    "der_6(der_6)",
                                    "der_top(der_top)",
                                    "GrupFen(E_Grno,der_fen)",
                                    "GrupMat(E_Grno,der_mat)",
                                    "GrupTur(E_Grno,der_tur)",
                                    "GrupSos(E_Grno,der_sos)",
                                    "Grup5(E_Grno,der_5)",
                                    "Grup6(E_Grno,der_6)",
                                    "GrupTop(E_Grno,der_top)",
                                    "E_TOPPUANT(E_TOPPUANT)",
                                    "E_Top_Der(E_Top_Der)",
                                    "E_Top_Gr_Der(E_Grno,E_Top_Der)",
                                    "E_TC(E_TC)"}));

    // Two sheets of one student number are both stored.
    auto rs = db.openTable("tani7");
    // Both rows carry the same E_DERNO, so every update succeeding shows that nothing in the table
    // rejects a repeated student number.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(rs->addNew());
        rs->setValue("E_DERNO", "0000000001");
        rs->setValue("E_TOPPUAN", 40.0);
        // On failure, the database's last error is printed beside the assertion.
        ASSERT_TRUE(rs->update()) << db.lastError().toStdString();
    }
    // The recordset is released before the table is created again, so none is held open on it
    // during that call.
    rs.reset();
    // Calling the creation again on a table that exists must keep its two rows and its 68 fields,
    // as the next two checks require.
    db::CreateTaniResultTable(&db, "tani7");
    EXPECT_EQ(db.openTable("tani7")->recordCount(), 2);
    EXPECT_EQ(db.tableDef("tani7")->fields().size(), 68u);

    // The catalogue knows the per-exam tables, trailing blanks of the number kept.
    const auto layout = db::tableLayout(db::DbKind::Main, "tani12 ");
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->name, QStringLiteral("tani12 "));
    // The catalogue layout has the same 68 fields as the table created above.
    EXPECT_EQ(layout->fields.size(), 68u);
}
