// The Fen/SBS result table: fields at their fixed positions (the list export and the
// reports read them so), the 24 indexes in order (none unique: equal keys are stored),
// and an existing table left alone.
#include "common/testutil.h"
#include "db/schema.h"

#include <gtest/gtest.h>

using namespace kuta;
using dao::FieldType;

TEST(FenResultTable, FieldsAtTheirPositionsAndIndexes)
{
    test::TempFolder tmp;
    dao::Database db;
    ASSERT_TRUE(db.create(tmp.file("kbr.mdb")));
    // The table is made in an empty database, so only CreateFenResultTable decides its layout.
    db::CreateFenResultTable(&db, "fen12");
    const auto def = db.tableDef("fen12");
    ASSERT_TRUE(def);
    const std::vector<dao::Field>& fields = def->fields();
    // Positions 0..102. This assertion also keeps every index used below in range.
    ASSERT_EQ(fields.size(), 103u);
    // A 0-based position, the expected name and type, and the Text size. Single entries give size
    // 0, which is never compared.
    struct At
    {
        int position;
        const char* name;
        FieldType type;
        int size;
    };
    // A sample of positions, not every field. The subject-unit block from 53 to 88 is checked in
    // full by the loop below.
    const At expected[] = {
        {0, "s_no", FieldType::Text, 4},          {1, "E_Adi", FieldType::Text, 20},
        {2, "E_Grno", FieldType::Text, 3},        {3, "E_DERNO", FieldType::Text, 5},
        {4, "E_TelNo", FieldType::Text, 10},      {5, "E_TC", FieldType::Text, 11},
        {6, "E_KT", FieldType::Text, 1},          {7, "E_FD", FieldType::Single, 0},
        {9, "E_FN", FieldType::Single, 0},        {10, "E_MD", FieldType::Single, 0},
        {18, "E_SN", FieldType::Single, 0},       {19, "E_FENPUAN", FieldType::Single, 0},
        {23, "E_TOPPUAN", FieldType::Single, 0},  {24, "der_fen", FieldType::Single, 0},
        {28, "der_top", FieldType::Single, 0},    {29, "gder_fen", FieldType::Single, 0},
        {31, "gder_tur", FieldType::Single, 0},   {33, "gder_top", FieldType::Single, 0},
        {34, "E_CEVFEN", FieldType::Text, 30},    {38, "DFEN", FieldType::Text, 30},
        {41, "DSOS", FieldType::Text, 30},        {42, "tt", FieldType::Single, 0},
        {43, "fenbas", FieldType::Single, 0},     {47, "topbas", FieldType::Single, 0},
        {48, "E_FENPUANT", FieldType::Single, 0}, {52, "E_TOPPUANT", FieldType::Single, 0},
        {53, "fen1d", FieldType::Single, 0},      {55, "fen1n", FieldType::Single, 0},
        {62, "mat1d", FieldType::Single, 0},      {71, "tur1d", FieldType::Single, 0},
        {80, "sos1d", FieldType::Single, 0},      {88, "sos3n", FieldType::Single, 0},
        {89, "E_Top_Der", FieldType::Single, 0},  {90, "E_Top_Gr_Der", FieldType::Single, 0},
        {91, "GrupAdi", FieldType::Text, 50},     {92, "E_ID", FieldType::Single, 0},
        {95, "E_INGPUAN", FieldType::Single, 0},  {96, "E_INGPUANT", FieldType::Single, 0},
        {97, "E_CEVING", FieldType::Text, 30},    {98, "ingbas", FieldType::Single, 0},
        {99, "DING", FieldType::Text, 30},        {100, "E_Gr2", FieldType::Text, 3},
        {101, "der_ing", FieldType::Single, 0},   {102, "gder_ing", FieldType::Single, 0},
    };
    for (const At& at : expected) {
        const dao::Field& f = fields[size_t(at.position)];
        EXPECT_EQ(f.name, QString::fromLatin1(at.name)) << at.position;
        EXPECT_EQ(f.type, at.type) << at.name;
        // Size is compared only for Text fields, because the Single entries carry 0 as a
        // placeholder.
        if (at.type == FieldType::Text) {
            EXPECT_EQ(f.size, at.size) << at.name;
        }
    }
    // Units 1..12, right, wrong and net, from position 53 on.
    int position = 53;
    // There are 4 subjects × 3 units × 3 parts = 36 names, from position 53 to 88. For example,
    // fen1d is at 53, fen1y at 54, mat1d at 53 + 9 = 62, tur1d at 71, sos1d at 80 and sos3n at 88.
    // These agree with the spot entries above.
    for (const char* subject : {"fen", "mat", "tur", "sos"})
        for (int unit = 1; unit <= 3; ++unit)
            for (const char* part : {"d", "y", "n"})
                EXPECT_EQ(fields[size_t(position++)].name,
                          QLatin1String(subject) + QString::number(unit) + QLatin1String(part));

    // Each index is rendered as name(field,field). One list equality then checks the index count,
    // their order and the field order inside each.
    QStringList indexes;
    for (const dao::Index& index : def->indexes())
        indexes << index.name + QLatin1Char('(') + index.fields.join(QLatin1Char(',')) + QLatin1Char(')');
    EXPECT_EQ(indexes, (QStringList{"E_Adi(E_Adi)",
                                    "E_FENPUAN(E_FENPUAN)",
                                    "E_MATPUAN(E_MATPUAN)",
                                    "E_TURPUAN(E_TURPUAN)",
                                    "E_SOSPUAN(E_SOSPUAN)",
                                    "E_INGPUAN(E_INGPUAN)",
                                    "E_TOPPUAN(E_TOPPUAN)",
                                    "E_DERNO(E_DERNO)",
                                    "der_fen(der_fen)",
                                    "der_mat(der_mat)",
                                    "der_tur(der_tur)",
                                    "der_sos(der_sos)",
                                    "der_top(der_top)",
                                    "GrupFen(E_Grno,der_fen)",
                                    "GrupMat(E_Grno,der_mat)",
                                    "GrupTur(E_Grno,der_tur)",
                                    "GrupSos(E_Grno,der_sos)",
                                    "GrupTop(E_Grno,der_top)",
                                    "E_TOPPUANT(E_TOPPUANT)",
                                    "E_Top_Der(E_Top_Der)",
                                    "E_Top_Gr_Der(E_Grno,E_Top_Der)",
                                    "E_Gr2(E_Gr2)",
                                    "der_ing(der_ing)",
                                    "GrupIng(E_Grno,der_ing)"}));

    // Equal scores and student numbers are both stored.
    auto rs = db.openTable("fen12");
    // Two rows with the same E_DERNO and E_TOPPUAN. Both updates must succeed, which would fail if
    // any index on those fields refused equal keys.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(rs->addNew());
        rs->setValue("E_DERNO", "00001");
        rs->setValue("E_TOPPUAN", 400.0);
        ASSERT_TRUE(rs->update()) << db.lastError().toStdString();
    }
    // Releases the recordset before the second create call and the recount.
    rs.reset();

    // An existing table stays as it is, rows and all.
    db::CreateFenResultTable(&db, "fen12");
    // Two rows and 103 fields after the repeated call mean the table was neither dropped nor
    // rebuilt.
    EXPECT_EQ(db.openTable("fen12")->recordCount(), 2);
    EXPECT_EQ(db.tableDef("fen12")->fields().size(), 103u);
}
