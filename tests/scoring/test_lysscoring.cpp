// LYS scoring rules: the question rule, the position limits, the nine score types with
// their worked values and limits, and the nets of the linked exams.
#include "lysfixture.h"

using namespace kuta;
using namespace kuta::scoring;
using kuta::test::LysFixture;

// Each row runs one key and mark at one position through scoreQuestion, then checks the result and
// what it added to the scan. The rows fix the order of checks: past the count nothing is added
// unless the key or the mark is blank; a blank mark appends a blank; a blank key appends the mark
// in lower case. Only then is the key tested, so a lower-case or P key within the count returns
// KeyIsNoCode and adds nothing.
TEST(LysQuestionRule, EveryCase)
{
    struct Case
    {
        const char* name;
        int position;
        char key, mark;
        int count;
        int right, wrong;
        const char* marks;
        QuestionResult result;
    };
    const QuestionResult ok = QuestionResult::Counted;
    const Case cases[] = {
        {"X within the count: right, mark as read", 3, 'X', 'B', 10, 1, 0, "B", ok},
        {"X within the count, no mark: right", 3, 'X', ' ', 10, 1, 0, " ", ok},
        {"X past the count: nothing", 11, 'X', 'B', 10, 0, 0, "", ok},
        {"blank key: mark in lower case", 3, ' ', 'B', 10, 0, 0, "b", ok},
        {"blank key past the count too", 12, ' ', 'C', 10, 0, 0, "c", ok},
        {"blank mark: the blank", 3, 'A', ' ', 10, 0, 0, " ", ok},
        {"blank mark past the count", 12, 'A', ' ', 10, 0, 0, " ", ok},
        {"past the count: nothing", 11, 'A', 'A', 10, 0, 0, "", ok},
        {"right", 3, 'C', 'C', 10, 1, 0, "C", ok},
        {"right, two options", 3, 'F', 'B', 10, 1, 0, "B", ok},
        {"wrong", 3, 'A', 'C', 10, 0, 1, "c", ok},
        {"wrong, no option letter", 3, 'A', '*', 10, 0, 1, "*", ok},
        {"a key in lower case is no code", 7, 'a', 'A', 10, 0, 0, "", QuestionResult::KeyIsNoCode},
        {"P is no code", 7, 'P', 'A', 10, 0, 0, "", QuestionResult::KeyIsNoCode},
        {"no code past the count is not looked at", 11, 'a', 'A', 10, 0, 0, "", ok},
        {"no code with a blank mark is not looked at", 7, 'a', ' ', 10, 0, 0, " ", ok},
    };
    for (const Case& c : cases) {
        // A fresh scan for each row, so the expected counts and marks belong to that one question
        // alone.
        SubjectScan scan;
        EXPECT_EQ(scoreQuestion(c.position, QLatin1Char(c.key), QLatin1Char(c.mark), c.count, scan), c.result)
            << c.name;
        EXPECT_EQ(scan.right, c.right) << c.name;
        EXPECT_EQ(scan.wrong, c.wrong) << c.name;
        EXPECT_EQ(scan.marks, QString::fromLatin1(c.marks)) << c.name;
    }
}

TEST(LysQuestionRule, SubjectScanAndPositionLimits)
{
    // Count 8 of 10 positions: 9 and 10 leave a character only for a blank key or mark.
    SubjectScan scan;
    // Traced: positions 1 to 8 compare ABCDEABC with ABCDDABC, giving 7 right and position 5
    // wrong, written as 'd'. Positions 9 and 10 have blank keys, so their marks come out as "ac".
    // The 0 return means no key position was refused.
    EXPECT_EQ(scoreSubject("ABCDEABC  ", "ABCDDABCAC", 8, 10, scan), 0);
    EXPECT_EQ(scan.right, 7);
    EXPECT_EQ(scan.wrong, 1);
    EXPECT_EQ(scan.marks, QStringLiteral("ABCDdABCac"));
    SubjectScan full;
    // Position 9 has a blank mark, which is still appended as ' '. Position 10 is past the count
    // with a key and a mark that are not blank, so nothing is added and marks has 9 characters.
    EXPECT_EQ(scoreSubject("ABCDEABCDE", "ABCDDABC C", 8, 10, full), 0);
    EXPECT_EQ(full.marks, QStringLiteral("ABCDdABC "));
    // A key shorter than the count: its missing questions are not scored; past the
    // count a missing key character adds nothing.
    SubjectScan shortKey;
    // Key positions 7 and 8 are missing within the count and act as blank keys, giving "bc".
    // Position 6 matches, which makes 5 right.
    EXPECT_EQ(scoreSubject("ABCDEA", "ABCDDABCAC", 8, 10, shortKey), 0);
    EXPECT_EQ(shortKey.right, 5);
    EXPECT_EQ(shortKey.wrong, 1);
    EXPECT_EQ(shortKey.marks, QStringLiteral("ABCDdAbc"));
    SubjectScan bad;
    // The lower-case b at key position 7 is no code, so scoreSubject returns 7.
    EXPECT_EQ(scoreSubject("ABCDEAbC", "ABCDEABC", 8, 10, bad), 7);

    // Limits: up to the count, at most the block, never fewer than the fixed limit.
    const auto& lys4 = lysTest(4).subjects;
    struct Limit
    {
        const LysSubject& subject;
        int count, limit;
    };
    // lys4[1] shows both sides of the rule: count 10 is raised to 16 and count 20 is kept. lys4[2]
    // at count 50 is held to 44.
    const Limit limits[] = {
        {lysTest(1).subjects[0], 40, 50},
        {lysTest(1).subjects[1], 35, 30},
        {lysTest(3).subjects[1], 30, 24},
        {lys4[1], 10, 16},
        {lys4[1], 20, 20},
        {lys4[2], 32, 32},
        {lys4[2], 30, 30},
        {lys4[2], 50, 44},
        {lys4[0], 40, 44},
    };
    for (const Limit& l : limits)
        EXPECT_EQ(l.subject.limit(l.count), l.limit) << l.subject.caption << " " << l.count;
}

TEST(LysScoreTypes, WorkedValuesAndLimits)
{
    LysNets nets;
    nets.test[0] = {30, 15, 0};
    nets.test[1] = {12.5, 10, 8.75};
    nets.ygs = {32.5, 28, 25, 15};
    struct Case
    {
        LysScore score;
        double value;
    };
    for (const Case& c : {Case{LysScore::MF1, 329.5555}, Case{LysScore::MF2, 311.97},
                          Case{LysScore::MF3, 309.60925}, Case{LysScore::MF4, 324.78525}})
        EXPECT_NEAR(lysScore(c.score, nets), c.value, 1e-9) << lysScoreType(c.score).name;

    // Only the YGS nets: MF1 = 97.898 + 44.6225 + 41.02 + 12.6 + 10.77.
    LysNets ygsOnly;
    ygsOnly.ygs = {32.5, 28, 25, 15};
    // The sum runs 142.5205, 183.5405, 196.1405, then 206.9105.
    EXPECT_NEAR(lysScore(LysScore::MF1, ygsOnly), 206.9105, 1e-9);

    // The largest LYS3 and LYS4 nets with every YGS group at 40: 500.022, kept at 500.
    LysNets large;
    large.test[2] = {56, 24, 0};
    large.test[3] = {44, 16, 30};
    large.ygs = {40, 40, 40, 40};
    // lysScoreRaw gives the unbounded 500.022, and lysScore passes it through limitLysScore, which
    // holds it at 500.
    EXPECT_NEAR(lysScoreRaw(LysScore::TS2, large), 500.022, 1e-9);
    EXPECT_EQ(lysScore(LysScore::TS2, large), 500.0);

    // No net at all: every type is its base, below 100, so 100.
    for (int k = 0; k < LysScoreCount; ++k) {
        EXPECT_LT(lysScoreRaw(LysScore(k), LysNets{}), 100) << k;
        EXPECT_EQ(lysScore(LysScore(k), LysNets{}), 100.0) << k;
    }
    EXPECT_EQ(limitLysScore(100), 100.0);
    EXPECT_EQ(limitLysScore(500), 500.0);
    // Anything under 100, even a negative value, is raised to 100.
    EXPECT_EQ(limitLysScore(-3), 100.0);

    // Each type reads two LYS tests and is computed by the evaluations of both.
    for (int k = 0; k < LysScoreCount; ++k) {
        const LysScoreType& t = lysScoreType(LysScore(k));
        // There is one weight for each subject of both tests plus one for each YGS group, the four
        // values of nets.ygs. A subject added to a test must therefore come with a weight in every
        // type that reads that test.
        const size_t inputs = lysTest(t.lowerTest).subjects.size() + lysTest(t.upperTest).subjects.size() + 4;
        EXPECT_EQ(t.weights.size(), inputs) << t.name;
        for (int test : {t.lowerTest, t.upperTest}) {
            const auto& scores = lysTest(test).scores;
            EXPECT_NE(std::find(scores.begin(), scores.end(), t.score), scores.end())
                << t.name << " " << test;
        }
    }
}

TEST(LysLinkedNets, MissingTableRowAndNullNets)
{
    LysFixture f;
    // The expected Values group these nets as TUR1N; MAT1N plus GEO1N; TAR1N, COG1N and FEL1N;
    // then FIZ1N, KIM1N and BIY1N. For 1001 that gives 32.5, 28.25, 25 and 15.
    auto ygsRow = [](const char* number, QVariant mat) {
        return QVariantMap{{"DERNO", number}, {"TUR1N", 32.5}, {"MAT1N", mat}, {"GEO1N", 8.25},
                           {"TAR1N", 10.0},   {"COG1N", 10.0}, {"FEL1N", 5.0}, {"FIZ1N", 5.0},
                           {"KIM1N", 5.0},    {"BIY1N", 5.0}};
    };
    f.addResult("ygs7", ygsRow("1001", 20.0));
    f.addResult("ygs7", ygsRow("1002", QVariant())); // a Null net counts as 0
    // This row is ignored, which is why size stays 2 and 1001 keeps 28.25.
    f.addResult("ygs7", ygsRow("1001", 1.0));        // the first row of a number counts
    f.addResult("lys23", {{"DERNO", "1001"}, {"FizN", 12.5}, {"KimN", 10.0}});
    f.addRow("OgrenciDB", {{"E_Derno", "1003"}, {"TUR1N", 11.0}, {"MAT1N", 2.0}, {"GEO1N", 3.0}});

    const LinkedNets ygs = LinkedNets::ygs(*f.db(), "7");
    EXPECT_TRUE(ygs.opened());
    EXPECT_EQ(ygs.size(), 2);
    EXPECT_EQ(ygs.find("1001"), (LinkedNets::Values{32.5f, 28.25f, 25, 15}));
    EXPECT_EQ(ygs.find("1001  "), ygs.find("1001")); // trailing blanks are no difference
    EXPECT_EQ(ygs.find("1002"), (LinkedNets::Values{32.5f, 8.25f, 25, 15}));
    EXPECT_EQ(ygs.find("9999"), LinkedNets::Values{}); // missing row

    // The "...." exam reads OgrenciDB by E_Derno. 1003 gives TUR1N 11 and MAT1N plus GEO1N as 5,
    // and its missing columns give 0.
    const LinkedNets database = LinkedNets::ygs(*f.db(), "....");
    EXPECT_EQ(database.find("1003"), (LinkedNets::Values{11, 5, 0, 0}));

    // An empty exam number, or one with no filled table, leaves the nets unopened, and every
    // lookup then yields empty Values.
    for (const LinkedNets& none : {LinkedNets::ygs(*f.db(), ""), LinkedNets::ygs(*f.db(), "99"),
                                   LinkedNets::lys(*f.db(), 2, ""), LinkedNets::lys(*f.db(), 3, "3")}) {
        EXPECT_FALSE(none.opened());
        EXPECT_EQ(none.find("1001"), LinkedNets::Values{});
    }
    const LinkedNets lys2 = LinkedNets::lys(*f.db(), 2, "3");
    EXPECT_EQ(lys2.find("1001"), (LinkedNets::Values{12.5f, 10, 0, 0})); // BiyN Null: 0
}

TEST(LysLinkedNets, ABlankNumberLinksToNothing)
{
    LysFixture f;
    f.addResult("ygs7", {{"DERNO", "     "}, {"TUR1N", 30.0}, {"MAT1N", 20.0}});
    f.addResult("ygs7", {{"DERNO", QVariant()}, {"TUR1N", 31.0}});
    f.addResult("ygs7", {{"DERNO", "1001"}, {"TUR1N", 12.0}});
    f.addResult("lys23", {{"DERNO", "  "}, {"FizN", 12.5}});
    f.addRow("OgrenciDB", {{"E_Derno", " "}, {"TUR1N", 11.0}});
    const LinkedNets tables[] = {LinkedNets::ygs(*f.db(), "7"), LinkedNets::lys(*f.db(), 2, "3"),
                                 LinkedNets::ygs(*f.db(), "....")};
    // Every source opens despite its blank or Null numbers, yet no run of blanks finds those rows.
    // Meanwhile 1001, beside them, is found with its missing groups at 0.
    for (const LinkedNets& linked : tables) {
        EXPECT_TRUE(linked.opened());
        for (const char* number : {"", " ", "     ", "                "})
            EXPECT_EQ(linked.find(number), LinkedNets::Values{}) << '"' << number << '"';
    }
    EXPECT_EQ(tables[0].find("1001"), (LinkedNets::Values{12, 0, 0, 0}));
}
