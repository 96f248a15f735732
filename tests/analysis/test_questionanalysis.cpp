// The question analyses over small result tables: the worked examples, the edge cases
// of the counting and the refusals that keep the previous analysis.
#include "analysisfixture.h"

namespace kuta::test {
namespace {

using analysis::AnalysisOutcome;
using analysis::AnalysisScope;
using app::ExamType;

// Subject label of the first group of question rows; every row lookup below finds a question by
// booklet, group, this label and its number.
const QString kSoz1 = QStringLiteral("Sözel - 1");

// Appends `n` copies of a sheet.
void add(std::vector<OssSheet>& sheets, int n, const OssSheet& sheet)
{
    // Copies are appended at the end, so the order of the calls is the order the sheets reach the
    // analysis; the group-order checks depend on that.
    sheets.insert(sheets.end(), size_t(n), sheet);
}

double num(const QVariantMap& row, const char* field)
{
    return row.value(QString::fromLatin1(field)).toDouble();
}
bool isNull(const QVariantMap& row, const char* field)
{
    // The ÖSS tables leave counts that nobody raised as null, while the Fen table writes zeros;
    // the tests use this to tell the two apart.
    return row.value(QString::fromLatin1(field)).isNull();
}

// Booklet A question 3 worked through. Lower-case "b" joins "B", so B is 10 + 2 = 12, and "*"
// counts as invalid. Each percentage divides by all 40 students: 12/40 = 30, 25/40 = 62.5, 2/40 =
// 5 and 1/40 = 2.5.
TEST(OssAnalysis, WorkedExampleOfTheWholeExam)
{
    AnalysisFixture f;
    std::vector<OssSheet> sheets;
    add(sheets, 10, {"A", "1", markAt(3, u'B')});
    add(sheets, 2, {"A", "1", markAt(3, u'b')});
    add(sheets, 25, {"A", "1", markAt(3, u'C')});
    add(sheets, 2, {"A", "1", markAt(3, u' ')});
    add(sheets, 1, {"A", "1", markAt(3, u'*')});
    f.addOssSheets(sheets);
    const auto result = f.run(ExamType::Oss);
    ASSERT_EQ(result.outcome, AnalysisOutcome::Done);
    EXPECT_EQ(result.students, 40);
    // One booklet key gives 240 rows, four subjects of sixty questions each.
    EXPECT_EQ(result.rows, 4 * 60);
    // A finished run reports only the percentages status.
    EXPECT_EQ(f.statuses, QStringList{analysis::texts::Percentages});
    const QVariantMap r = f.row("Frekans", "A", {}, kSoz1, 3);
    EXPECT_EQ(r.value("Dogru").toString(), "C");
    EXPECT_EQ(num(r, "B"), 12);
    EXPECT_EQ(num(r, "C"), 25);
    EXPECT_EQ(num(r, "Bos"), 2);
    EXPECT_EQ(num(r, "gecersiz"), 1);
    EXPECT_FLOAT_EQ(num(r, "yuzdeB"), 30);
    EXPECT_FLOAT_EQ(num(r, "yuzdeC"), 62.5);
    EXPECT_FLOAT_EQ(num(r, "yuzdeBos"), 5);
    EXPECT_FLOAT_EQ(num(r, "yuzdeG"), 2.5);
    // Options that no sheet marked stay null, both as counts and as percentages, rather than being
    // written as 0.
    for (const char* unraised : {"A", "D", "E", "yuzdeA", "yuzdeD", "yuzdeE"})
        EXPECT_TRUE(isNull(r, unraised)) << unraised;
    EXPECT_EQ(r.value("S_No").toString(), "12");
    // Every other question of the answer strings is blank: 40 blanks, 100 %.
    const QVariantMap q4 = f.row("Frekans", "A", {}, kSoz1, 4);
    EXPECT_EQ(num(q4, "Bos"), 40);
    EXPECT_FLOAT_EQ(num(q4, "yuzdeBos"), 100);
}

// The group scope keys the table by booklet and group, and each key divides by its own students
// only: A/12 has 20 students, so 5 B marks give 25 %. A/13 has 10 of 10 and B/12 has 4 of 4, both
// 100 %.
TEST(OssAnalysis, WorkedExampleByGroup)
{
    AnalysisFixture f;
    std::vector<OssSheet> sheets;
    add(sheets, 5, {"A", "12", markAt(3, u'B')});
    add(sheets, 15, {"A", "12", markAt(3, u'C')});
    add(sheets, 10, {"A", "13", markAt(3, u'B')});
    add(sheets, 4, {"B", "12", markAt(3, u'B')});
    f.addOssSheets(sheets);
    ASSERT_EQ(f.run(ExamType::Oss, AnalysisScope::ByGroup).outcome, AnalysisOutcome::Done);
    const QVariantMap a12 = f.row("frekans1", "A", "12", kSoz1, 3);
    EXPECT_EQ(num(a12, "B"), 5);
    EXPECT_FLOAT_EQ(num(a12, "yuzdeB"), 25);
    // Within a key, an option that nobody marked stays null, as it does in the whole-exam table.
    EXPECT_TRUE(isNull(a12, "E"));
    EXPECT_TRUE(isNull(a12, "yuzdeE"));
    EXPECT_FLOAT_EQ(num(f.row("frekans1", "A", "13", kSoz1, 3), "yuzdeB"), 100);
    EXPECT_FLOAT_EQ(num(f.row("frekans1", "B", "12", kSoz1, 3), "yuzdeB"), 100);
    // Three keys (12A, 13A, 12B) of 240 rows each, in the order the rows bring them.
    const auto all = f.rows("frekans1");
    ASSERT_EQ(all.size(), 3 * 240);
    EXPECT_EQ(all[0].value("Grup").toString() + all[0].value("Kitap").toString(), "12A");
    EXPECT_EQ(all[240].value("Grup").toString() + all[240].value("Kitap").toString(), "13A");
    EXPECT_EQ(all[480].value("Grup").toString() + all[480].value("Kitap").toString(), "12B");
    // Rows in the order of the loop: question 1 of the four subjects, then question 2.
    EXPECT_EQ(all[1].value("SozelSayisal").toString(), "Sayısal - 1");
    EXPECT_EQ(all[4].value("SoruNo").toInt(), 2);
}

// The short key "ABC" leaves question 4 without a key letter. The three sheets with a blank
// booklet get no key. The sheets with "F" and "f" share a single key.
TEST(OssAnalysis, EdgeCasesOfTheCounting)
{
    AnalysisFixture f;
    f.ossKey = QStringLiteral("ABC"); // a short key: " " from question 4 on
    std::vector<OssSheet> sheets;
    add(sheets, 1, {"B", "1", QStringLiteral("aX")});   // short answers, lower case, a stray mark
    add(sheets, 1, {"B", "1", QString()});              // empty answers: rows, no count
    add(sheets, 3, {" ", "1", QStringLiteral("AAAA")}); // blank booklet: nothing
    add(sheets, 2, {"F", "1", QStringLiteral("D")});    // a stray booklet: its own counter
    add(sheets, 1, {"f", "1", QStringLiteral("E")});    // one booklet with "F"
    f.addOssSheets(sheets);
    ASSERT_EQ(f.run(ExamType::Oss).outcome, AnalysisOutcome::Done);
    const auto all = f.rows("Frekans");
    // The blank-booklet sheets add no rows, and the upper and lower "F" booklets merge, which
    // leaves two keys of 240 rows.
    EXPECT_EQ(all.size(), 2 * 240); // booklets B and F only
    const QVariantMap b1 = f.row("Frekans", "B", {}, kSoz1, 1);
    EXPECT_EQ(b1.value("Dogru").toString(), "A");
    EXPECT_EQ(num(b1, "A"), 1);
    // The sheet with the empty answer string still adds a student, so one A out of two is 50 %.
    EXPECT_FLOAT_EQ(num(b1, "yuzdeA"), 50); // both B students are the divisor
    const QVariantMap b2 = f.row("Frekans", "B", {}, kSoz1, 2);
    for (const char* count : {"A", "B", "C", "D", "E", "Bos", "gecersiz"})
        EXPECT_TRUE(isNull(b2, count)) << count; // "X" counts nowhere
    const QVariantMap b4 = f.row("Frekans", "B", {}, kSoz1, 4);
    EXPECT_EQ(b4.value("Dogru").toString(), " ");
    // Question 4 lies past the end of both answer strings, so it counts as nothing, not even a
    // blank.
    EXPECT_TRUE(isNull(b4, "Bos")); // past the end of the answers
    const QVariantMap f1 = f.row("Frekans", "F", {}, kSoz1, 1);
    EXPECT_EQ(num(f1, "D"), 2);
    EXPECT_EQ(num(f1, "E"), 1);
    // Two "D" marks out of the three students on the merged F key: 200/3 %.
    EXPECT_FLOAT_EQ(num(f1, "yuzdeD"), 200.0 / 3);
}

// One sheet per booklet and group gives 105 keys. The extra sheet makes E/21 the only key with two
// students, one A and one B, so each option gets 50 %.
TEST(OssAnalysis, GroupKeysAreUnbounded)
{
    AnalysisFixture f;
    std::vector<OssSheet> sheets;
    // 21 groups × 5 booklets = 105 keys, the last one with 2 students.
    for (int g = 1; g <= 21; ++g)
        for (const QChar b : QStringLiteral("ABCDE"))
            add(sheets, 1, {QString(b), QString::number(g), markAt(1, u'A')});
    add(sheets, 1, {"E", "21", markAt(1, u'B')});
    f.addOssSheets(sheets);
    ASSERT_EQ(f.run(ExamType::Oss, AnalysisScope::ByGroup).outcome, AnalysisOutcome::Done);
    EXPECT_EQ(f.rows("frekans1").size(), 105 * 240);
    const QVariantMap last = f.row("frekans1", "E", "21", kSoz1, 1);
    EXPECT_FLOAT_EQ(num(last, "yuzdeA"), 50);
    EXPECT_FLOAT_EQ(num(last, "yuzdeB"), 50);
    EXPECT_FLOAT_EQ(num(f.row("frekans1", "A", "1", kSoz1, 1), "yuzdeA"), 100);
}

// 33000 is larger than 32767, the greatest signed 16-bit value, so a counter of that width would
// wrap before reaching this total.
TEST(OssAnalysis, CountsBeyondSixteenBits)
{
    AnalysisFixture f;
    f.addOssSheets(ossSheets(33000, "A", QStringLiteral("A")));
    ASSERT_EQ(f.run(ExamType::Oss).outcome, AnalysisOutcome::Done);
    EXPECT_EQ(num(f.row("Frekans", "A", {}, kSoz1, 1), "A"), 33000);
}

// Two runs in each scope must give identical rows, so a run rebuilds its table rather than adding
// to it.
TEST(OssAnalysis, ASecondRunGivesTheSameTable)
{
    AnalysisFixture f;
    std::vector<OssSheet> sheets;
    add(sheets, 3, {"A", "1", QStringLiteral("AB *")});
    add(sheets, 2, {"B", "2", QStringLiteral("CC")});
    f.addOssSheets(sheets);
    for (AnalysisScope scope : {AnalysisScope::Whole, AnalysisScope::ByGroup}) {
        const QString table = scope == AnalysisScope::Whole ? "Frekans" : "frekans1";
        ASSERT_EQ(f.run(ExamType::Oss, scope).outcome, AnalysisOutcome::Done);
        const auto first = f.rows(table);
        ASSERT_EQ(f.run(ExamType::Oss, scope).outcome, AnalysisOutcome::Done);
        EXPECT_EQ(f.rows(table), first);
        // The kept recordset is open on the table made anew.
        auto* kept =
            scope == AnalysisScope::Whole ? f.state->rs.FrekansRs.get() : f.state->rs.Frekans1Rs.get();
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->recordCount(), first.size());
    }
}

// The constants give 20 Fen questions, 35 Matematik and 0 Türkçe. Booklet B question 4 has 12 "A",
// 3 "a", 4 "c" and 1 blank over 20 students, so A is 15 (75 %), C is 4 (20 %) and the blank is 5
// %.
TEST(FenAnalysis, WorkedExampleWithLowerCaseWrongMarks)
{
    AnalysisFixture f;
    f.addFenConstants({{"FenSS", 20.0}, {"MatSS", 35.0}, {"TurSS", 0.0}});
    f.addFenKeys({{"FenCevB", QStringLiteral("BCDA")}, {"MatCevA", QStringLiteral("D")}});
    std::vector<FenSheet> sheets;
    auto fenAt4 = [](QChar mark) { return markAt(4, mark, 20); };
    sheets.insert(sheets.end(), 12, FenSheet{"B", "1", fenAt4(u'A')});
    sheets.insert(sheets.end(), 3, FenSheet{"B", "1", fenAt4(u'a')});
    sheets.insert(sheets.end(), 4, FenSheet{"B", "1", fenAt4(u'c')});
    sheets.insert(sheets.end(), 1, FenSheet{"B", "1", fenAt4(u' ')});
    // The single booklet A sheet marks "E" and "*" in Fen and "d" in Matematik. The lower-case "d"
    // is counted as D against the key "D".
    sheets.push_back(FenSheet{"A", "1", QStringLiteral("E*"), QStringLiteral("d")});
    f.addFenSheets(sheets);
    ASSERT_EQ(f.run(ExamType::Sbs).outcome, AnalysisOutcome::Done);
    const QVariantMap r = f.row("frekansF", "B", {}, "Fen Bilgisi", 4);
    EXPECT_EQ(r.value("Dogru").toString(), "A");
    EXPECT_EQ(num(r, "A"), 15);
    EXPECT_EQ(num(r, "C"), 4);
    EXPECT_EQ(num(r, "Bos"), 1);
    // Unlike the ÖSS table, the Fen table writes zero into options and percentages that nobody
    // raised, instead of leaving them null.
    for (const char* zero : {"B", "D", "gecersiz", "yuzdeB", "yuzdeD", "yuzdeG"}) {
        EXPECT_FALSE(isNull(r, zero)) << zero;
        EXPECT_EQ(num(r, zero), 0) << zero;
    }
    EXPECT_FLOAT_EQ(num(r, "yuzdeA"), 75);
    EXPECT_FLOAT_EQ(num(r, "yuzdeC"), 20);
    EXPECT_FLOAT_EQ(num(r, "yuzdeBos"), 5);
    // Fen 20 questions, Matematik 35 gives 30, Türkçe 0 none, no E option.
    int fen = 0, mat = 0, tur = 0;
    for (const QVariantMap& row : f.rows("frekansF")) {
        const QString label = row.value("SozelSayisal").toString();
        fen += label == "Fen Bilgisi";
        mat += label == "Matematik";
        tur += label == "Türkçe";
    }
    EXPECT_EQ(fen, 2 * 20);
    EXPECT_EQ(mat, 2 * 30);
    EXPECT_EQ(tur, 0);
    const QVariantMap a1 = f.row("frekansF", "A", {}, "Fen Bilgisi", 1);
    EXPECT_EQ(a1.value("Dogru").toString(), " ");                            // empty key field
    EXPECT_EQ(num(a1, "A") + num(a1, "B") + num(a1, "C") + num(a1, "D"), 0); // "E" counts nowhere
    // The "*" at Fen question 2 counts as invalid.
    EXPECT_EQ(num(f.row("frekansF", "A", {}, "Fen Bilgisi", 2), "gecersiz"), 1);
    const QVariantMap m1 = f.row("frekansF", "A", {}, "Matematik", 1);
    EXPECT_EQ(m1.value("Dogru").toString(), "D");
    EXPECT_EQ(num(m1, "D"), 1);
}

// Each refusal leaves the previous analysis whole and writes nothing.
TEST(Analysis, RefusalsKeepThePreviousRows)
{
    // Each case pairs a way to spoil a finished analysis with the outcome the next run must
    // report.
    struct Case
    {
        const char* name;
        ExamType type;
        std::function<void(AnalysisFixture&)> spoil;
        AnalysisOutcome outcome;
    };
    const Case cases[] = {
        {"no ÖSS exam number", ExamType::Oss,
         [](AnalysisFixture& f) { f.state->exam(ExamType::Oss).examNo.clear(); },
         AnalysisOutcome::NoExamNumber},
        {"ÖSS exam not evaluated", ExamType::Oss,
         [](AnalysisFixture& f) { f.state->exam(ExamType::Oss).examNo = QStringLiteral("13"); },
         AnalysisOutcome::NotEvaluated},
        {"no Fen exam number", ExamType::Fen,
         [](AnalysisFixture& f) { f.state->exam(ExamType::Fen).examNo.clear(); },
         AnalysisOutcome::NoExamNumber},
        {"Fen exam not evaluated", ExamType::Fen,
         [](AnalysisFixture& f) { f.db()->dropTable(QStringLiteral("fen7")); },
         AnalysisOutcome::NotEvaluated},
        {"no Fen constants row", ExamType::Fen,
         [](AnalysisFixture& f) { f.db()->execute(QStringLiteral("DELETE FROM sabit1")); },
         AnalysisOutcome::NoConstants},
        {"no count in the Fen constants row", ExamType::Fen,
         [](AnalysisFixture& f) {
             // Both a zero count and a null count leave the constants unusable.
             f.db()->execute(QStringLiteral("UPDATE sabit1 SET FenSS = 0, MatSS = NULL"));
         },
         AnalysisOutcome::NoConstants},
    };
    // Each case uses a fresh fixture and a first run that succeeds, so there are rows to keep. The
    // spoiled run is then refused and must leave those rows unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnalysisFixture f;
        f.addOssSheets(ossSheets(2, "A", QStringLiteral("AB")));
        f.addFenConstants({{"FenSS", 5.0}, {"MatSS", 5.0}});
        f.addFenSheets({FenSheet{"A", "1", QStringLiteral("AB")}});
        ASSERT_EQ(f.run(c.type).outcome, AnalysisOutcome::Done);
        const QString table = c.type == ExamType::Oss ? "Frekans" : "frekansF";
        const auto before = f.rows(table);
        ASSERT_FALSE(before.isEmpty());
        c.spoil(f);
        // Clearing the statuses makes the final check prove that the refused run reported nothing
        // at all.
        f.statuses.clear();
        EXPECT_EQ(f.run(c.type).outcome, c.outcome);
        EXPECT_EQ(f.rows(table), before);
        EXPECT_TRUE(f.statuses.isEmpty());
    }
}

// An empty result table is not a refusal: the run succeeds and replaces the earlier rows with
// none.
TEST(Analysis, AnEmptyResultTableEmptiesTheAnalysis)
{
    AnalysisFixture f;
    f.addOssSheets(ossSheets(1, "A", QStringLiteral("A")));
    ASSERT_EQ(f.run(ExamType::Oss).outcome, AnalysisOutcome::Done);
    f.db()->execute(QStringLiteral("DELETE FROM oss12"));
    const auto result = f.run(ExamType::Oss);
    EXPECT_EQ(result.outcome, AnalysisOutcome::Done);
    EXPECT_TRUE(f.rows("Frekans").isEmpty());
}

// Lys1, Tani and None have no analysis. SBS and Fen share one analysis member for the whole exam.
TEST(Analysis, TypesWithoutAnAnalysisDoNothing)
{
    AnalysisFixture f;
    for (ExamType type : {ExamType::Lys1, ExamType::Tani, ExamType::None})
        EXPECT_EQ(f.run(type).outcome, AnalysisOutcome::NoAnalysis);
    EXPECT_EQ(analysis::analysisMember(ExamType::Sbs, AnalysisScope::Whole),
              analysis::analysisMember(ExamType::Fen, AnalysisScope::Whole));
}

} // namespace
} // namespace kuta::test
