// The Fen/SBS analysis by group, the DBS analyses with their booklet-mapped tables and
// the YGS analyses over small result tables: the worked examples, the mapping through
// PuanTablo and the refusals that keep the previous tables.
#include "analysisfixture.h"

#include <sqlite3.h>

namespace kuta::test {
namespace {

using analysis::AnalysisOutcome;
using analysis::AnalysisScope;
using app::ExamType;

double num(const QVariantMap& row, const char* field)
{
    return row.value(QString::fromLatin1(field)).toDouble();
}
bool isNull(const QVariantMap& row, const char* field)
{
    return row.value(QString::fromLatin1(field)).isNull();
}

template <typename Sheet>
void add(std::vector<Sheet>& sheets, int n, const Sheet& sheet)
{
    sheets.insert(sheets.end(), size_t(n), sheet);
}

// Every count of a row, checked against the expected numbers (-1: empty).
void expectCounts(const QVariantMap& row, const std::map<const char*, double>& expected)
{
    for (const auto& [field, value] : expected) {
        if (value < 0) {
            EXPECT_TRUE(isNull(row, field)) << field;
        } else {
            EXPECT_FALSE(isNull(row, field)) << field;
            EXPECT_NEAR(num(row, field), value, 0.005) << field;
        }
    }
}

TEST(FenGroupAnalysis, WorkedExampleWithMarksUpperCased)
{
    AnalysisFixture f;
    f.addFenConstants({{"FenSS", 20.0}, {"MatSS", 30.0}});
    f.addFenKeys({{"MatCevA", QStringLiteral("ABC")}});
    // The keys as the members may be left (a TANI exam confirmed since): not read.
    f.state->exam(ExamType::Fen).details.keys.insert("MatCevA", QStringLiteral("DDDD"));
    std::vector<FenSheet> sheets;
    auto mat = [](QChar mark) { return FenSheet{"A", "7", {}, markAt(3, mark, 30)}; };
    add(sheets, 9, mat(u'C'));
    add(sheets, 1, mat(u'c'));
    add(sheets, 6, mat(u'A'));
    add(sheets, 3, mat(u' '));
    add(sheets, 1, mat(u'*'));
    add(sheets, 5, FenSheet{"B", "7", QString(30, u'A')});
    f.addFenSheets(sheets);
    ASSERT_EQ(f.run(ExamType::Sbs, AnalysisScope::ByGroup).outcome, AnalysisOutcome::Done);
    const QVariantMap r = f.row("frekans1F", "A", "7", "Matematik", 3);
    EXPECT_EQ(r.value("Dogru").toString(), "C");
    expectCounts(r, {{"A", 6},
                     {"B", 0},
                     {"C", 10},
                     {"D", 0},
                     {"Bos", 3},
                     {"gecersiz", 1},
                     {"yuzdeA", 30},
                     {"yuzdeB", 0},
                     {"yuzdeC", 50},
                     {"yuzdeD", 0},
                     {"yuzdeBos", 15},
                     {"yuzdeG", 5}});
    // Keys 7A and 7B, each with Fen Bilgisi 1-20 and Matematik 1-30 only.
    const auto all = f.rows("frekans1F");
    ASSERT_EQ(all.size(), 2 * 50);
    EXPECT_EQ(all[0].value("Grup").toString() + all[0].value("Kitap").toString(), "7A");
    EXPECT_EQ(all[50].value("Grup").toString() + all[50].value("Kitap").toString(), "7B");
    EXPECT_TRUE(f.row("frekans1F", "A", "7", "Fen Bilgisi", 21).isEmpty());
    EXPECT_EQ(num(f.row("frekans1F", "B", "7", "Fen Bilgisi", 20), "yuzdeA"), 100);
    ASSERT_NE(f.state->rs.Frekans1FRs, nullptr);
    EXPECT_EQ(f.state->rs.Frekans1FRs->recordCount(), 100);
}

// Exam 5 of 30 questions: the worked example of the whole DBS exam and its mapped table.
TEST(DbsAnalysis, WorkedExampleOfTheMappedTable)
{
    AnalysisFixture f;
    f.addDbsConstants(30.0);
    f.addDbsKeys({{"sozel_a", QStringLiteral("ABCD")}, {"sozel_b", QStringLiteral("DDDDDDD")}});
    f.addPuan("3", {"7", "", QVariant(), "12"}); // C empty, D Null
    std::vector<DbsSheet> sheets;
    add(sheets, 10, DbsSheet{"A", "1", markAt(3, u'C', 30)});
    add(sheets, 20, DbsSheet{"A", "1", markAt(3, u'D', 30)});
    add(sheets, 10, DbsSheet{"B", "1", markAt(7, u'c', 30)});
    add(sheets, 5, DbsSheet{"C", "1", markAt(3, u'A', 30)});
    add(sheets, 5, DbsSheet{"E", "1", markAt(12, u'B', 30)});
    f.addDbsSheets(sheets);
    const auto result = f.run(ExamType::Dbs);
    ASSERT_EQ(result.outcome, AnalysisOutcome::Done);
    EXPECT_EQ(result.students, 50);
    EXPECT_EQ(result.rows, 4 * 30);
    EXPECT_EQ(result.mappedRows, 30);

    const auto mapped = f.rows("Frekans2", f.dbs());
    ASSERT_EQ(mapped.size(), 30);
    const QVariantMap m3 = mapped[2];
    EXPECT_EQ(m3.value("Kitap").toString(), "A");
    EXPECT_EQ(m3.value("SozelSayisal").toString(), "Tarih");
    EXPECT_EQ(m3.value("SoruNo").toInt(), 3);
    EXPECT_EQ(m3.value("Dogru").toString(), "C");
    EXPECT_TRUE(m3.value("Grup").isNull());
    expectCounts(m3, {{"SoruNoB", 7},
                      {"SoruNoC", 0},
                      {"SoruNoD", 0},
                      {"SoruNoE", 12},
                      {"A", 0},
                      {"B", 5},
                      {"C", 20},
                      {"D", 20},
                      {"E", 0},
                      {"Bos", 0},
                      {"gecersiz", 0},
                      {"yuzdeB", 10},
                      {"yuzdeC", 40},
                      {"yuzdeD", 40},
                      {"yuzdeA", 0}});
    // No PuanTablo row for question 4: booklet A alone, of all 50 students.
    expectCounts(mapped[3], {{"SoruNoB", 0}, {"SoruNoE", 0}, {"Bos", 30}, {"yuzdeBos", 60}, {"C", 0}});
    EXPECT_EQ(mapped[3].value("Dogru").toString(), "D");
    EXPECT_EQ(mapped[4].value("Dogru").toString(), " "); // booklet A's key is shorter

    // The per-booklet table: each booklet over its own students, unraised counts empty.
    const QVariantMap b7 = f.row("Frekans", "B", {}, "Tarih", 7, f.dbs());
    EXPECT_EQ(b7.value("Dogru").toString(), "D");
    expectCounts(b7, {{"C", 10}, {"yuzdeC", 100}, {"A", -1}, {"yuzdeA", -1}});
    expectCounts(f.row("Frekans", "C", {}, "Tarih", 3, f.dbs()), {{"A", 5}, {"yuzdeA", 100}});
    ASSERT_NE(f.state->rs.FrekansDbsRs, nullptr);
    EXPECT_EQ(f.state->rs.FrekansDbsRs->recordCount(), 120);

    // A second run gives the same two tables.
    const auto frekans = f.rows("Frekans", f.dbs());
    ASSERT_EQ(f.run(ExamType::Dbs).outcome, AnalysisOutcome::Done);
    EXPECT_EQ(f.rows("Frekans", f.dbs()), frekans);
    EXPECT_EQ(f.rows("Frekans2", f.dbs()), mapped);
}

// The mapping through PuanTablo: a number given twice, booklet F through column F, a
// booklet outside A-F, a 20-character course title.
TEST(DbsAnalysis, MappingEdgeCases)
{
    AnalysisFixture f;
    f.addDbsConstants(10.0, "Matematik1", "Geometri 2");
    f.addDbsKeys({{"sozel_a", QStringLiteral("ABCDEABCDE")}});
    f.addPuan("5", {"9", {}, {}, {}, "4"});
    f.addPuan("6", {"9", {}, {}, {}, "1"});
    f.addPuan("2", {"3", {}, {}, {}, "2"});
    std::vector<DbsSheet> sheets;
    add(sheets, 2, DbsSheet{"B", "1", markAt(9, u'A', 10)}); // 9 in B: question 5 only
    add(sheets, 1, DbsSheet{"F", "1", markAt(4, u'E', 10)}); // 4 in F: question 5
    add(sheets, 1, DbsSheet{"G", "1", QString(10, u'B')});   // a stray letter
    add(sheets, 1, DbsSheet{"B", "1", QString()});           // empty answers
    f.addDbsSheets(sheets);
    ASSERT_EQ(f.run(ExamType::Dbs).outcome, AnalysisOutcome::Done);
    const QString title = QStringLiteral("Matematik1Geome"); // the first 15 of 20 characters
    const auto mapped = f.rows("Frekans2", f.dbs());
    ASSERT_EQ(mapped.size(), 10);
    for (const QVariantMap& r : mapped)
        EXPECT_EQ(r.value("SozelSayisal").toString(), title);
    EXPECT_FALSE(f.row("Frekans", "B", {}, title, 1, f.dbs()).isEmpty());
    expectCounts(mapped[4], {{"SoruNoB", 9}, {"A", 2}, {"E", 1}, {"yuzdeA", 40}, {"yuzdeE", 20}});
    expectCounts(mapped[5], {{"SoruNoB", 9}, {"A", 0}, {"E", 0}});
    // No booklet-A student: the key letters stay empty.
    EXPECT_TRUE(mapped[4].value("Dogru").isNull());
    // The F student's question 2 leads to question 2 (F column), the B students' 3 too.
    expectCounts(mapped[1], {{"SoruNoB", 3}, {"Bos", 3}});
    // The stray letter counts in its own booklet only; "B" marks reach no mapped row.
    for (const QVariantMap& r : mapped)
        EXPECT_EQ(num(r, "B"), 0);
    const QVariantMap g1 = f.row("Frekans", "G", {}, title, 1, f.dbs());
    EXPECT_EQ(g1.value("Dogru").toString(), " ");
    expectCounts(g1, {{"B", 1}, {"yuzdeB", 100}});
    expectCounts(f.row("Frekans", "F", {}, title, 4, f.dbs()), {{"E", 1}, {"yuzdeE", 100}});
    // The empty answer string raises nothing but divides the B rows.
    expectCounts(f.row("Frekans", "B", {}, title, 9, f.dbs()), {{"A", 2}, {"yuzdeA", 200.0 / 3}});
}

// A booklet's question number is the leading number of its text rounded to a whole
// number, halves to the even one; a booklet-B mark at that number counts in the row of
// its booklet-A question, in the whole exam's mapped table and in the groups' alike.
TEST(DbsAnalysis, BookletNumbersAreTheirTextsRoundedToWholeNumbers)
{
    const struct
    {
        const char* b; // the PuanTablo text of booklet B
        int number;    // SoruNoB
        int markedAt;  // where the booklet-B student marks, 0: nowhere it counts
    } numbers[] = {
        {"3.5", 4, 4}, {"2.5", 2, 2}, {"-3", -3, 0}, {"6 ", 6, 6},
        {"7.", 7, 7},  {"8x", 8, 8},  {"x", 0, 0},   {"1E9", 0, 0},
    };
    const int questions = int(std::size(numbers));
    for (const auto& [scope, table] :
         {std::pair{AnalysisScope::Whole, "Frekans2"}, std::pair{AnalysisScope::ByGroup, "Frekans3"}}) {
        SCOPED_TRACE(table);
        AnalysisFixture f;
        f.addDbsConstants(double(questions));
        f.addDbsKeys({{"sozel_a", QString(questions, u'A')}, {"sozel_b", QString(questions, u'A')}});
        std::vector<DbsSheet> sheets;
        for (int q = 1; q <= questions; ++q) {
            f.addPuan(QString::number(q), {QString::fromLatin1(numbers[q - 1].b)});
            if (numbers[q - 1].markedAt > 0)
                sheets.push_back(DbsSheet{"B", "1", markAt(numbers[q - 1].markedAt, u'C', questions)});
        }
        f.addDbsSheets(sheets);
        ASSERT_EQ(f.run(ExamType::Dbs, scope).outcome, AnalysisOutcome::Done);
        const auto mapped = f.rows(QString::fromLatin1(table), f.dbs());
        ASSERT_EQ(mapped.size(), size_t(questions));
        for (int q = 1; q <= questions; ++q) {
            SCOPED_TRACE(numbers[q - 1].b);
            const QVariantMap& row = mapped[size_t(q - 1)];
            EXPECT_EQ(row.value("SoruNoB").toInt(), numbers[q - 1].number);
            expectCounts(row, {{"C", numbers[q - 1].markedAt > 0 ? 1 : 0}});
        }
    }
}

// An exam without a course title (Ders1 Null or the empty text, Ders2 likewise): both
// runs count as ever, their rows carry an empty label.
TEST(DbsAnalysis, AnEmptyCourseTitleLeavesTheLabelEmpty)
{
    const struct
    {
        const char* what;
        QVariant title;
        AnalysisScope scope;
        const char* target;
        const char* mapped;
    } cases[] = {
        {"Null, whole exam", QVariant(), AnalysisScope::Whole, "Frekans", "Frekans2"},
        {"empty, whole exam", QStringLiteral(""), AnalysisScope::Whole, "Frekans", "Frekans2"},
        {"Null, by group", QVariant(), AnalysisScope::ByGroup, "frekans1", "Frekans3"},
        {"empty, by group", QStringLiteral(""), AnalysisScope::ByGroup, "frekans1", "Frekans3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AnalysisFixture f;
        f.addDbsConstants(3.0);
        // The stored title as another tool may leave it: sabit takes no "" through the data layer.
        ASSERT_TRUE(f.dbs()->execute("UPDATE sabit SET Ders1 = ?, Ders2 = ?", {c.title, c.title}));
        f.addDbsKeys({{"sozel_a", QStringLiteral("ABC")}});
        f.addDbsSheets(
            {DbsSheet{"A", "1", QStringLiteral("ABD")}, DbsSheet{"A", "1", QStringLiteral("A C")}});
        const auto result = f.run(ExamType::Dbs, c.scope);
        ASSERT_EQ(result.outcome, AnalysisOutcome::Done) << result.detail.toStdString();
        for (const char* table : {c.target, c.mapped}) {
            const auto all = f.rows(QString::fromLatin1(table), f.dbs());
            ASSERT_EQ(all.size(), 3) << table;
            for (const QVariantMap& r : all)
                EXPECT_TRUE(r.value("SozelSayisal").isNull()) << table;
            expectCounts(all[2], {{"C", 1}, {"D", 1}, {"yuzdeC", 50}});
            EXPECT_EQ(all[1].value("Dogru").toString(), "B") << table;
        }
    }
}

TEST(DbsAnalysis, WorkedExampleByGroup)
{
    AnalysisFixture f;
    f.addDbsConstants(10.0);
    f.addDbsKeys({{"sozel_a", QStringLiteral("ABCDC")}});
    f.addPuan("5", {"9"});
    std::vector<DbsSheet> sheets;
    add(sheets, 3, DbsSheet{"B", "3", markAt(9, u'B', 10)}); // a group of booklet B only
    add(sheets, 12, DbsSheet{"A", "12", markAt(5, u'C', 10)});
    add(sheets, 5, DbsSheet{"A", "12", markAt(5, u'A', 10)});
    add(sheets, 3, DbsSheet{"A", "12", markAt(5, u' ', 10)});
    add(sheets, 6, DbsSheet{"B", "12", markAt(9, u'C', 10)});
    add(sheets, 4, DbsSheet{"B", "12", markAt(9, u'd', 10)});
    add(sheets, 1, DbsSheet{"A", "   ", markAt(5, u'C', 10)}); // no group
    f.addDbsSheets(sheets);
    const auto result = f.run(ExamType::Dbs, AnalysisScope::ByGroup);
    ASSERT_EQ(result.outcome, AnalysisOutcome::Done) << result.detail.toStdString();
    EXPECT_EQ(result.rows, 4 * 10);
    EXPECT_EQ(result.mappedRows, 3 * 10);

    const QVariantMap a12 = f.row("frekans1", "A", "12", "Tarih", 5, f.dbs());
    EXPECT_EQ(a12.value("Dogru").toString(), "C");
    expectCounts(a12, {{"A", 5},
                       {"C", 12},
                       {"Bos", 3},
                       {"yuzdeA", 25},
                       {"yuzdeC", 60},
                       {"yuzdeBos", 15},
                       {"B", -1},
                       {"D", -1},
                       {"E", -1},
                       {"gecersiz", -1}});
    expectCounts(f.row("frekans1", "B", "12", "Tarih", 9, f.dbs()),
                 {{"C", 6}, {"D", 4}, {"yuzdeC", 60}, {"yuzdeD", 40}});

    // Frekans3: one block per group, in the order of the groups; each over the group.
    const auto mapped = f.rows("Frekans3", f.dbs());
    ASSERT_EQ(mapped.size(), 30);
    EXPECT_EQ(mapped[0].value("Grup").toString(), "");
    EXPECT_EQ(mapped[10].value("Grup").toString(), "12");
    EXPECT_EQ(mapped[20].value("Grup").toString(), "3");
    const QVariantMap m12 = mapped[14];
    EXPECT_EQ(m12.value("SoruNo").toInt(), 5);
    EXPECT_EQ(m12.value("Dogru").toString(), "C");
    expectCounts(m12, {{"SoruNoB", 9},
                       {"A", 5},
                       {"B", 0},
                       {"C", 18},
                       {"D", 4},
                       {"E", 0},
                       {"Bos", 3},
                       {"gecersiz", 0},
                       {"yuzdeA", 16.67},
                       {"yuzdeC", 60},
                       {"yuzdeD", 13.33},
                       {"yuzdeBos", 10},
                       {"yuzdeE", 0}});
    // Group 3 sat booklet B only: no key letters, its marks through SoruNoB.
    const QVariantMap m3 = mapped[24];
    EXPECT_TRUE(m3.value("Dogru").isNull());
    expectCounts(m3, {{"B", 3}, {"yuzdeB", 100}});
    // The group without a number is a group of its own.
    expectCounts(mapped[4], {{"C", 1}, {"yuzdeC", 100}});
}

// Each refusal and failure leaves both DBS tables whole.
TEST(DbsAnalysis, RefusalsKeepBothTables)
{
    struct Case
    {
        const char* name;
        std::function<void(AnalysisFixture&)> spoil;
        AnalysisOutcome outcome;
    };
    sqlite3_stmt* reading = nullptr;
    const Case cases[] = {
        {"no exam number", [](AnalysisFixture& f) { f.state->exam(ExamType::Dbs).examNo.clear(); },
         AnalysisOutcome::NoExamNumber},
        {"not evaluated", [](AnalysisFixture& f) { f.dbs()->dropTable("oss5"); },
         AnalysisOutcome::NotEvaluated},
        {"question count 0", [](AnalysisFixture& f) { f.dbs()->execute("UPDATE sabit SET SosSS = 0"); },
         AnalysisOutcome::NoConstants},
        {"question count empty",
         [](AnalysisFixture& f) { f.dbs()->execute("UPDATE sabit SET SosSS = NULL"); },
         AnalysisOutcome::NoConstants},
        {"no constants row", [](AnalysisFixture& f) { f.dbs()->execute("DELETE FROM sabit"); },
         AnalysisOutcome::NoConstants},
        // A mapped table that refuses to be emptied (a table of the run's own layout is
        // emptied, not dropped), and one of another layout that a statement still reads,
        // so that it cannot be dropped.
        {"mapped table refuses to be emptied",
         [](AnalysisFixture& f) {
             ASSERT_TRUE(f.dbs()->execute("CREATE TRIGGER kept BEFORE DELETE ON Frekans2 "
                                          "BEGIN SELECT RAISE(ABORT, 'kept'); END"));
         },
         AnalysisOutcome::WriteFailed},
        {"mapped table of another layout held",
         [&reading](AnalysisFixture& f) {
             ASSERT_TRUE(f.dbs()->execute("CREATE INDEX Frekans2Extra ON Frekans2 (S_No)"));
             sqlite3_prepare_v2(f.dbs()->handle(), "SELECT * FROM Frekans2", -1, &reading, nullptr);
             ASSERT_EQ(sqlite3_step(reading), SQLITE_ROW);
         },
         AnalysisOutcome::WriteFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnalysisFixture f;
        f.addDbsConstants(4.0);
        f.addDbsSheets({DbsSheet{"A", "1", QStringLiteral("AB")}});
        ASSERT_EQ(f.run(ExamType::Dbs).outcome, AnalysisOutcome::Done);
        const auto frekans = f.rows("Frekans", f.dbs());
        const auto mapped = f.rows("Frekans2", f.dbs());
        ASSERT_EQ(mapped.size(), 4);
        f.addDbsSheets({DbsSheet{"B", "1", QStringLiteral("CC")}});
        c.spoil(f);
        const auto result = f.run(ExamType::Dbs);
        EXPECT_EQ(result.outcome, c.outcome);
        if (c.outcome == AnalysisOutcome::WriteFailed) {
            EXPECT_FALSE(result.detail.isEmpty());
        }
        if (reading) {
            sqlite3_finalize(reading);
            reading = nullptr;
        }
        EXPECT_EQ(f.rows("Frekans", f.dbs()), frekans);
        EXPECT_EQ(f.rows("Frekans2", f.dbs()), mapped);
        ASSERT_NE(f.state->rs.FrekansDbsRs, nullptr);
        EXPECT_EQ(f.state->rs.FrekansDbsRs->recordCount(), frekans.size());
    }
}

// A YGS answer string of 100 positions: `mark` at position p (1-based), "A" in the
// unread positions 41-50 and 91-100.
QString ygsMarks(int p, QChar mark)
{
    QString s(100, u' ');
    for (int i = 40; i < 50; ++i)
        s[i] = s[i + 50] = u'A';
    s[p - 1] = mark;
    return s;
}

TEST(YgsAnalysis, WorkedExampleOfTheWholeExam)
{
    AnalysisFixture f;
    const QString keySay = QString(56, u'A') + QStringLiteral("B") + QString(43, u'C');
    std::vector<YgsSheet> sheets;
    auto fen7 = [&](QChar mark) { return YgsSheet{"C", "1", ygsMarks(57, mark), {}, keySay, {}}; };
    add(sheets, 8, fen7(u'B'));
    add(sheets, 4, fen7(u'd'));
    add(sheets, 3, fen7(u' '));
    add(sheets, 1, fen7(u'*'));
    add(sheets, 2, YgsSheet{" ", "1", ygsMarks(57, u'B')}); // a blank booklet: nothing
    f.addYgsSheets(sheets);
    f.db()->dropTable("FrekansY"); // made at the first run
    const auto result = f.run(ExamType::Ygs);
    ASSERT_EQ(result.outcome, AnalysisOutcome::Done);
    EXPECT_EQ(result.rows, 160);
    const QVariantMap r = f.row("FrekansY", "C", {}, "Fen", 7);
    EXPECT_EQ(r.value("Dogru").toString(), "B");
    expectCounts(r, {{"A", 0},
                     {"B", 8},
                     {"C", 0},
                     {"D", 4},
                     {"E", 0},
                     {"Bos", 3},
                     {"gecersiz", 1},
                     {"yuzdeA", 0},
                     {"yuzdeB", 50},
                     {"yuzdeC", 0},
                     {"yuzdeD", 25},
                     {"yuzdeE", 0},
                     {"yuzdeBos", 18.75},
                     {"yuzdeG", 6.25}});
    // Positions 41-50 and 91-100 are read nowhere; no count is empty; 40 questions.
    double marksA = 0;
    for (const QVariantMap& row : f.rows("FrekansY")) {
        marksA += num(row, "A");
        EXPECT_LE(row.value("SoruNo").toInt(), 40);
        for (const char* field : {"A", "B", "C", "D", "E", "Bos", "gecersiz", "yuzdeA", "yuzdeE", "yuzdeG"})
            EXPECT_FALSE(isNull(row, field)) << field;
    }
    EXPECT_EQ(marksA, 0);
    EXPECT_EQ(f.row("FrekansY", "C", {}, "Matematik", 40).value("Dogru").toString(), "A");
    EXPECT_EQ(f.row("FrekansY", "C", {}, "Sosyal", 1).value("Dogru").toString(), " "); // no Sözel key
    EXPECT_EQ(num(f.row("FrekansY", "C", {}, "Türkçe", 1), "Bos"), 0);                 // empty C_Soz1
}

TEST(YgsAnalysis, WorkedExampleByGroup)
{
    AnalysisFixture f;
    const QString keySay = QString(61, u'A') + QStringLiteral("C");
    std::vector<YgsSheet> sheets;
    auto fen12 = [&](QChar mark) { return YgsSheet{"B", "7", ygsMarks(62, mark), {}, keySay, {}}; };
    add(sheets, 2, fen12(u'C'));
    add(sheets, 1, fen12(u'c'));
    add(sheets, 4, fen12(u'A'));
    add(sheets, 1, fen12(u' '));
    add(sheets, 1, YgsSheet{"A", "7", ygsMarks(62, u'C'), {}, keySay, {}});
    f.addYgsSheets(sheets);
    const auto result = f.run(ExamType::Ygs, AnalysisScope::ByGroup);
    ASSERT_EQ(result.outcome, AnalysisOutcome::Done);
    EXPECT_EQ(result.rows, 2 * 160);
    const QVariantMap r = f.row("Frekans1Y", "B", "7", "Fen", 12);
    EXPECT_EQ(r.value("Dogru").toString(), "C");
    expectCounts(r, {{"A", 4},
                     {"B", 0},
                     {"C", 3},
                     {"D", 0},
                     {"E", 0},
                     {"Bos", 1},
                     {"gecersiz", 0},
                     {"yuzdeA", 50},
                     {"yuzdeC", 37.5},
                     {"yuzdeBos", 12.5},
                     {"yuzdeB", 0}});
    const auto all = f.rows("Frekans1Y");
    EXPECT_EQ(all[0].value("Grup").toString() + all[0].value("Kitap").toString(), "7B");
    EXPECT_EQ(all[160].value("Grup").toString() + all[160].value("Kitap").toString(), "7A");
}

// Either YGS run makes both YGS tables when they are missing; an existing one keeps its
// layout and rows.
TEST(YgsAnalysis, EachRunMakesBothTables)
{
    const struct
    {
        AnalysisScope scope;
        const char* own;
        const char* other;
    } cases[] = {
        {AnalysisScope::Whole, "FrekansY", "Frekans1Y"},
        {AnalysisScope::ByGroup, "Frekans1Y", "FrekansY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.own);
        const QString own = QString::fromLatin1(c.own), other = QString::fromLatin1(c.other);
        AnalysisFixture f;
        f.addYgsSheets({YgsSheet{"A", "1", QStringLiteral("AB")}});
        f.db()->dropTable("FrekansY");
        f.db()->dropTable("Frekans1Y");
        ASSERT_EQ(f.run(ExamType::Ygs, c.scope).outcome, AnalysisOutcome::Done);
        EXPECT_EQ(f.rows(own).size(), 160);
        ASSERT_TRUE(f.db()->tableExists(other));
        EXPECT_TRUE(f.rows(other).isEmpty());
        const auto def = f.db()->tableDef(other);
        const db::TableLayout* layout = db::catalogueTable(db::DbKind::Main, other);
        ASSERT_TRUE(def && layout);
        QStringList stored, catalogue;
        for (const dao::Field& field : def->fields())
            stored << field.name;
        for (const dao::Field& field : layout->fields)
            catalogue << field.name;
        EXPECT_EQ(stored, catalogue);
        ASSERT_TRUE(def->index("Kitap"));
        EXPECT_EQ(def->index("Kitap")->fields, layout->indexes.at(0).fields);

        // A second run of the same scope: the other table, as another tool left it, stays.
        ASSERT_TRUE(f.db()->dropTable(other));
        ASSERT_TRUE(db::ops::createTableWhenMissing(
            f.db(), db::TableLayout{other, {dao::text("Kitap", 1), dao::text("Eski", 5)}, {}}));
        addRow(f.db(), other, {{"Kitap", "Z"}, {"Eski", "kalır"}});
        ASSERT_EQ(f.run(ExamType::Ygs, c.scope).outcome, AnalysisOutcome::Done);
        const auto kept = f.rows(other);
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(kept[0].value("Eski").toString(), "kalır");
        EXPECT_EQ(f.db()->tableDef(other)->fields().size(), 2u);
    }
}

// A sheet whose group number is blanks forms a group of its own, stored without a
// group number (the field takes no empty text).
TEST(QuestionAnalysis, ABlankGroupIsAGroupOfItsOwn)
{
    AnalysisFixture f;
    f.addOssSheets({OssSheet{"A", "   ", QStringLiteral("B")}, OssSheet{"A", "4", QStringLiteral("C")}});
    ASSERT_EQ(f.run(ExamType::Oss, AnalysisScope::ByGroup).outcome, AnalysisOutcome::Done);
    const QVariantMap blank = f.row("frekans1", "A", "", QStringLiteral("Sözel - 1"), 1);
    EXPECT_TRUE(blank.value("Grup").isNull());
    expectCounts(blank, {{"B", 1}, {"yuzdeB", 100}, {"C", -1}});
}

TEST(QuestionAnalysis, EveryTypeHasItsWholeAndGroupMember)
{
    for (ExamType type : {ExamType::Oss, ExamType::Fen, ExamType::Sbs, ExamType::Dbs, ExamType::Ygs})
        for (AnalysisScope scope : {AnalysisScope::Whole, AnalysisScope::ByGroup})
            EXPECT_NE(analysis::analysisMember(type, scope), nullptr);
}

} // namespace
} // namespace kuta::test
