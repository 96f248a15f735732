// The all-exams lists: three exams of a type gathered into its cross-exam table, one
// of them never evaluated; the preview each command asks for.
#include "lists/crossexam.h"
#include "lists/listopeners.h"
#include "listsfixture.h"

using namespace kuta;
using app::ExamType;

namespace {

struct TypeCase
{
    ExamType type;
    QString constants;
    QString prefix;
    bool dbs;
    QString nameField, numberField;
    QString studentPreview, groupPreview;
    QString scoreField;
};

class CrossExam : public ::testing::TestWithParam<TypeCase>
{
};

db::TableLayout layoutFor(const TypeCase& c, const QString& table)
{
    if (c.dbs)
        return db::dbsResultLayout(table);
    if (c.prefix == "fen")
        return db::fenResultLayout(table);
    if (c.prefix == "ygs")
        return db::ygsResultLayout(table);
    return db::ossResultLayout(table);
}

TEST_P(CrossExam, GathersEveryEvaluatedExamInDateOrderAndSkipsTheOthers)
{
    const TypeCase& c = GetParam();
    test::ListsFixture f;
    dao::Database* db = c.dbs ? f.dbsDb() : f.mainDb();
    // Exams 1, 2 and 3 in date order (entered out of order); 2 never evaluated; exam 3's
    // table carries its number's trailing blanks as a picked number does.
    f.addExam(db, c.constants, "3", QDate(2024, 3, 1));
    f.addExam(db, c.constants, "1", QDate(2024, 1, 1));
    f.addExam(db, c.constants, "2", QDate(2024, 2, 1));
    const auto exam = [&](const QString& table, const QString& no, const QStringList& students) {
        f.makeTable(db, layoutFor(c, table));
        for (const QString& s : students)
            test::addRow(
                db, table,
                {{"s_no", no}, {c.nameField, s}, {c.numberField, "1" + s.left(1)}, {c.scoreField, 50.5}});
    };
    exam(c.prefix + "1", "1", {"Ayşe", "Berk"});
    exam(c.prefix + "3   ", "3", {"Ayşe", "Cem", "Derya"});
    // Stale rows of an earlier run go.
    test::addRow(db, app::info(c.type).allExamsTable, {{c.nameField, "eski"}});
    f.check(c.type);

    const QString table = app::info(c.type).allExamsTable;
    for (int run = 0; run < 2; ++run) {
        const lists::GatherResult r = lists::gatherAllExams(f.state(), c.type);
        EXPECT_EQ(r.outcome, lists::GatherResult::Done);
        EXPECT_EQ(r.exams, 2);
        EXPECT_EQ(r.rows, 5);
        EXPECT_EQ(r.skipped, QStringList{"2"});
        EXPECT_EQ(test::column(db, table, c.nameField),
                  (QStringList{"Ayşe", "Berk", "Ayşe", "Cem", "Derya"}));
        EXPECT_EQ(test::column(db, table, c.scoreField).value(4), "50.5");
        const QStringList numbers = test::column(db, table, "s_no");
        EXPECT_EQ(numbers.first(), c.dbs ? "1   " : "1");
        EXPECT_EQ(numbers.last(), c.dbs ? "3   " : "3");
    }
    // The menu commands gather and open the list; a list not built yet says so first
    // and leaves the table as it was.
    test::addRow(db, table, {{c.nameField, "eski"}});
    for (const QString& command : {app::opener::ogrbaztum, app::opener::grbbaz_tum}) {
        SCOPED_TRACE(command.toStdString());
        const QString preview = command == app::opener::ogrbaztum ? c.studentPreview : c.groupPreview;
        f.requested.clear();
        f.dialogs.clear();
        f.host->runOpener(command);
        EXPECT_EQ(f.state().lists.AllExamsByGroup, 0);
        if (lists::isBuilt(preview)) {
            EXPECT_EQ(f.dialogs.count(), 0);
            EXPECT_EQ(f.requested, QStringList{preview});
            EXPECT_FALSE(test::column(db, table, c.nameField).contains("eski"));
        } else {
            EXPECT_EQ(f.dialogs.texts(), QStringList{app::NotReadyText});
            EXPECT_TRUE(f.requested.isEmpty());
            EXPECT_TRUE(test::column(db, table, c.nameField).contains("eski"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Types, CrossExam,
                         ::testing::Values(TypeCase{ExamType::Oss, "sabit", "oss", false, "Adi", "DERNO",
                                                    "PreListe2", "PreListe3", "SAY1PUAN"},
                                           TypeCase{ExamType::Sbs, "sabit1", "fen", false, "E_Adi", "E_DERNO",
                                                    "PreListe2F", "PreListe3F", "E_TOPPUANT"},
                                           TypeCase{ExamType::Ygs, "sabit2", "ygs", false, "Adi", "DERNO",
                                                    "PreListe2YGS", "PreListe3YGS", "YGS4P"},
                                           TypeCase{ExamType::Dbs, "sabit", "oss", true, "E_Adi", "E_DERNO",
                                                    "PreListeDTum", "PreListeDTum", "E_SOSPUAN"}),
                         [](const ::testing::TestParamInfo<TypeCase>& info) {
                             return app::info(info.param.type).itemName.toStdString();
                         });

// "Sınavlara Göre Grup-Ders Grafiği" draws the cross-exam table: it gathers the exams
// itself, so that the graph shows every evaluated exam without an all-exams list run
// first, and says what is missing rather than opening an empty page when none has results.
TEST(CrossExamTables, GraphOverAllExamsGathersThemFirst)
{
    struct Case
    {
        ExamType type;
        QString constants, prefix, nameField, preview;
    };
    const Case cases[] = {
        {ExamType::Ygs, "sabit2", "ygs", "Adi", "preGenelYGS2"},
        {ExamType::Sbs, "sabit1", "fen", "E_Adi", "preGenelF2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preview.toStdString());
        test::ListsFixture f;
        f.check(c.type);
        const QString table = app::info(c.type).allExamsTable;
        if (!lists::isBuilt(c.preview)) {
            f.host->runOpener(app::opener::DersGraf);
            EXPECT_EQ(f.dialogs.texts(), QStringList{app::NotReadyText});
            continue;
        }
        // No exam evaluated yet: said, no page.
        f.addExam(f.mainDb(), c.constants, "1", QDate(2024, 1, 1));
        f.host->runOpener(app::opener::DersGraf);
        EXPECT_EQ(f.dialogs.texts(), QStringList{lists::kNoExamForGraphText});
        EXPECT_TRUE(f.requested.isEmpty());

        // Exam 1 evaluated, no all-exams list ever run: the graph has its rows.
        const db::TableLayout layout =
            c.prefix == "ygs" ? db::ygsResultLayout(c.prefix + "1") : db::fenResultLayout(c.prefix + "1");
        f.makeTable(f.mainDb(), layout);
        for (const char* name : {"Ayşe", "Berk"})
            test::addRow(f.mainDb(), c.prefix + "1", {{"s_no", "1"}, {c.nameField, QString::fromUtf8(name)}});
        f.dialogs.clear();
        f.host->runOpener(app::opener::DersGraf);
        EXPECT_EQ(test::column(f.mainDb(), table, c.nameField), (QStringList{"Ayşe", "Berk"}));
        EXPECT_EQ(f.requested, QStringList{c.preview});
        EXPECT_FALSE(f.dialogs.texts().contains(lists::kNoExamForGraphText));
    }
}

TEST(CrossExamTables, FenTableIsMadeAnewAndKeptOpen)
{
    test::ListsFixture f;
    f.check(ExamType::Fen);
    ASSERT_TRUE(f.state().rs.FengenelRs);
    const lists::GatherResult r = lists::gatherAllExams(f.state(), ExamType::Fen);
    EXPECT_EQ(r.outcome, lists::GatherResult::Done);
    EXPECT_EQ(r.exams, 0);
    ASSERT_TRUE(f.state().rs.FengenelRs);
    EXPECT_EQ(f.state().rs.FengenelRs->recordCount(), 0);
    EXPECT_EQ(f.mainDb()->transactionDepth(), 0);
}

TEST(CrossExamTables, TypesWithoutAllExamsListsDoNothing)
{
    test::ListsFixture f;
    f.check(ExamType::Lys1);
    f.state().lists.AllExamsByGroup = 0;
    f.host->runOpener(app::opener::grbbaz_tum);
    EXPECT_TRUE(f.requested.isEmpty());
    EXPECT_EQ(f.state().lists.AllExamsByGroup, 0);
    EXPECT_EQ(f.dialogs.count(), 0);
    // The next student-based list is the student one (said not ready while unbuilt).
    f.check(ExamType::Oss);
    f.host->runOpener(app::opener::ogrbaztum);
    if (lists::isBuilt("PreListe2")) {
        EXPECT_EQ(f.requested, QStringList{"PreListe2"});
    } else
        EXPECT_EQ(f.dialogs.texts(), QStringList{app::NotReadyText});
    EXPECT_EQ(lists::gatherAllExams(f.state(), ExamType::Tani).outcome, lists::GatherResult::NotServed);
}

} // namespace
