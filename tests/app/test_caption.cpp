// The main window's caption for each exam type and its current exam.
#include "app/caption.h"
#include "common/testutil.h"

#include <gtest/gtest.h>

using namespace kuta::app;
using namespace kuta::dao;
using kuta::test::TempFolder;

namespace {

// A constants table `name` with the exam number S_NO, its index and the description.
void makeConstants(Database& db, const QString& name, const QList<QPair<QString, QVariant>>& rows,
                   bool withDescription = true)
{
    // An ASSERT inside this void helper returns only from the helper, so the caller goes on with a
    // partly built table while the test is already marked failed.
    TableDef def = db.createTableDef(name);
    ASSERT_TRUE(def.appendField(text("S_NO", 4)));
    // With withDescription false the table gets no description field at all; this is used to check
    // that a missing field leaves the caption's description empty.
    if (withDescription) {
        ASSERT_TRUE(def.appendField(text("Aciklama", 50, true)));
    }
    ASSERT_TRUE(def.appendIndex({"S_NO", {"S_NO"}}));
    ASSERT_TRUE(db.appendTableDef(def)) << db.lastError().toStdString();
    auto rs = db.openTable(name);
    ASSERT_TRUE(rs);
    // Each pair is an exam number and its description; a null QVariant stores a Null, which
    // differs from the empty string stored for row "4" of sabit2.
    for (const auto& [no, description] : rows) {
        ASSERT_TRUE(rs->addNew());
        ASSERT_TRUE(rs->setValue("S_NO", no));
        if (withDescription) {
            ASSERT_TRUE(rs->setValue("Aciklama", description));
        }
        // The database's last error is streamed, so a failed write shows its message next to the
        // assertion.
        ASSERT_TRUE(rs->update()) << db.lastError().toStdString();
    }
}

// Each test gets a new database in a new temporary folder, so rows and recordset positions never
// carry over from one test to the next.
class CaptionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        state.MainDb = std::make_unique<Database>();
        ASSERT_TRUE(state.MainDb->create(dir.file("kbr.mdb")));
        Database& db = *state.MainDb;
        // sabit7 gets no rows, so the TANI case sees an empty constants table.
        makeConstants(db, "sabit", {{"1", "Deneme 1"}, {"12", "Genel Tekrar"}});
        makeConstants(db, "sabit1", {{"7", "SBS deneme"}});
        makeConstants(db, "sabit2", {{"3", QVariant()}, {"4", ""}, {"5", "YGS 5"}});
        makeConstants(db, "sabit3", {{"1", "Lys1 bir"}});
        makeConstants(db, "sabit4", {{"1", "Lys2 bir"}});
        makeConstants(db, "sabit5", {{"1", "Lys3 bir"}});
        makeConstants(db, "sabit6", {{"1", "Lys4 bir"}});
        makeConstants(db, "sabit7", {});
        // The recordsets are opened only after every table is filled, so each one sees all of its
        // rows.
        state.rs.SabitRs = db.openTable("sabit");
        state.rs.Sabit1Rs = db.openTable("sabit1");
        state.rs.Sabit2Rs = db.openTable("sabit2");
        state.rs.Sabit3Rs = db.openTable("sabit3");
        state.rs.Sabit4Rs = db.openTable("sabit4");
        state.rs.Sabit5Rs = db.openTable("sabit5");
        state.rs.Sabit6Rs = db.openTable("sabit6");
        state.rs.Sabit7Rs = db.openTable("sabit7");
    }

    // Sets the checked type and that type's exam number, then reads the caption back through the
    // shared state, as the main window would.
    QString caption(ExamType type, const QString& examNo)
    {
        state.checkedExamType = type;
        state.exam(type).examNo = examNo;
        return ExamCaption(state);
    }

    // Members are destroyed in reverse order, so state, with its database and recordsets, goes
    // before the folder holding kbr.mdb is removed.
    TempFolder dir;
    AppState state;
};

} // namespace

TEST_F(CaptionTest, TypesNumbersAndDescriptions)
{
    struct Case
    {
        ExamType type;
        QString examNo;
        QString caption;
    };
    // Blank numbers give "Sınav no girilmedi"; any other number shows with whatever description is
    // found. For example, Oss with "12" yields "ÖSS " + " Sınav no: 12 : " + "Genel Tekrar". The
    // doubled space comes from the caption word's trailing space, and None has an empty word.
    const Case cases[] = {
        {ExamType::Oss, "", "ÖSS  Sınav no girilmedi"},
        {ExamType::Oss, "1", "ÖSS  Sınav no: 1 : Deneme 1"},
        {ExamType::Oss, "12", "ÖSS  Sınav no: 12 : Genel Tekrar"},
        {ExamType::Oss, "   ", "ÖSS  Sınav no girilmedi"}, // blanks only: no exam chosen
        {ExamType::Oss, " 1 ", "ÖSS  Sınav no: 1 : "},     // sought as held: no row " 1"
        {ExamType::Oss, "9", "ÖSS  Sınav no: 9 : "},       // no row
        {ExamType::Ygs, "3", "YGS  Sınav no: 3 : "},       // Null description
        {ExamType::Ygs, "4", "YGS  Sınav no: 4 : "},       // empty description
        {ExamType::Ygs, "5", "YGS  Sınav no: 5 : YGS 5"},
        {ExamType::Lys1, "1", "LYS1  Sınav no: 1 : Lys1 bir"},
        {ExamType::Lys2, "1", "LYS2  Sınav no: 1 : Lys2 bir"},
        {ExamType::Lys3, "1", "LYS3  Sınav no: 1 : Lys3 bir"},
        {ExamType::Lys4, "1", "LYS4  Sınav no: 1 : Lys4 bir"},
        {ExamType::Lys4, "", "LYS4  Sınav no girilmedi"},
        {ExamType::Sbs, "7", "SBS  Sınav no: 7 : "}, // Fen, SBS and DBS show no description
        {ExamType::Fen, "7", "SBS  Sınav no: 7 : "},
        {ExamType::Dbs, "2", "DBS  Sınav no: 2 : "},
        {ExamType::Dbs, "", "DBS  Sınav no girilmedi"},
        {ExamType::Tani, "1", "TANI  Sınav no: 1 : "}, // empty constants table
        {ExamType::None, "", " Sınav no girilmedi"},
    };
    // The expected caption is streamed so that a failing row can be told apart.
    for (const Case& c : cases)
        EXPECT_EQ(caption(c.type, c.examNo), c.caption) << c.caption.toStdString();
}

TEST_F(CaptionTest, LookUpMovesTheConstantsRecordsetToTheExam)
{
    EXPECT_EQ(caption(ExamType::Oss, "12"), "ÖSS  Sınav no: 12 : Genel Tekrar");
    // The look-up leaves the shared recordset on the S_NO index and positioned at the found row.
    EXPECT_EQ(state.rs.SabitRs->index(), "S_NO");
    EXPECT_EQ(state.rs.SabitRs->text("S_NO"), "12");
}

TEST_F(CaptionTest, MissingRecordsetOrFieldLeavesDescriptionEmpty)
{
    // A null recordset does not fail the caption: the number is still shown, with no description.
    state.rs.SabitRs.reset();
    EXPECT_EQ(caption(ExamType::Oss, "1"), "ÖSS  Sınav no: 1 : ");

    makeConstants(*state.MainDb, "sabitx", {{"1", QVariant()}}, false);
    auto noField = state.MainDb->openTable("sabitx");
    // Called directly with a caption word, a number and a raw recordset, because no exam type is
    // bound to sabitx.
    EXPECT_EQ(examCaption("YGS ", "1", noField.get()), "YGS  Sınav no: 1 : ");

    state.rs.Sabit2Rs->close();
    // Row "5" holds "YGS 5", yet a closed recordset yields the same empty description as a missing
    // one.
    EXPECT_EQ(caption(ExamType::Ygs, "5"), "YGS  Sınav no: 5 : ");
}
