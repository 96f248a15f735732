// YGS scoring as plain functions: the blocks of the two halves, one position scored by
// key and mark, the key check, the nets, the two formulas with their bounds and the
// bonus text.
#include "scoring/ygsscoring.h"

#include <gtest/gtest.h>

using namespace kuta::scoring;

namespace {

// Matematik 30, Geometri 10, Fizik 14, Kimya 13, Biyoloji 13; Türkçe 40, Tarih 15,
// Coğrafya 15, Felsefe 10.
YgsCounts exampleCounts()
{
    return {30, 10, 14, 13, 13, 40, 15, 15, 10};
}

// Reads the subject index at a 1-based position of one half. Subjects are numbered 0 to 8 in
// YgsCounts order, and -1 marks a gap or a position past the last block.
int subjectAt(const YgsPositionMap& map, int half, int p)
{
    return map.subjectAt[size_t(half)][size_t(p)];
}

} // namespace

// Each half has 100 positions. Matematik and Geometri fill from position 1 and Fen starts at 51,
// unless those two blocks need more than 50 positions; then Fizik follows directly, so with 30 +
// 25 = 55 it starts at 56. The verbal half puts Türkçe from 1 and Tarih at 51.
TEST(YgsScoring, BlocksAndGaps)
{
    struct Case
    {
        const char* what;
        YgsCounts counts;
        int half, position, subject; // -1: gap or after the last block
    };
    YgsCounts wideMath = exampleCounts();
    wideMath[1] = 25; // Matematik and Geometri take 55 positions: no gap
    YgsCounts fullTurkish = exampleCounts();
    fullTurkish[5] = 50;
    YgsCounts negative = exampleCounts();
    // A negative Matematik count is taken as 0, so Geometri starts at position 1.
    negative[0] = -3;
    const Case cases[] = {
        {"last Matematik", exampleCounts(), 0, 30, 0},
        {"first Geometri", exampleCounts(), 0, 31, 1},
        {"numeric gap", exampleCounts(), 0, 41, -1},
        {"Fizik starts at 51", exampleCounts(), 0, 51, 2},
        {"last Fizik", exampleCounts(), 0, 64, 2},
        {"first Kimya", exampleCounts(), 0, 65, 3},
        {"last Biyoloji", exampleCounts(), 0, 90, 4},
        {"after Biyoloji", exampleCounts(), 0, 91, -1},
        {"no gap: Fizik after Geometri", wideMath, 0, 56, 2},
        {"no gap: Geometri to 55", wideMath, 0, 55, 1},
        {"Türkçe 40: 45 is a gap", exampleCounts(), 1, 45, -1},
        {"Tarih starts at 51", exampleCounts(), 1, 51, 6},
        {"Felsefe", exampleCounts(), 1, 90, 8},
        {"after Felsefe", exampleCounts(), 1, 91, -1},
        {"Türkçe 50: Tarih at 51", fullTurkish, 1, 51, 6},
        {"a count below 0 is 0", negative, 0, 1, 1},
    };
    for (const Case& c : cases) {
        const YgsPositionMap map(c.counts);
        EXPECT_EQ(subjectAt(map, c.half, c.position), c.subject) << c.what;
    }
    const YgsPositionMap map(exampleCounts());
    // Question numbers run within a group. Geometri continues Matematik's numbering up to 40,
    // Fen's first question is 1 wherever Fen starts, and position 66 follows Tarih's 15 questions,
    // so it is Sosyal 16.
    EXPECT_EQ(map.question(0, 51), 1); // Fen question 1
    EXPECT_EQ(map.question(0, 40), 40);
    EXPECT_EQ(map.question(1, 66), 16); // the first Coğrafya question is Sosyal 16
    EXPECT_EQ(YgsPositionMap(wideMath).question(0, 56), 1);
}

TEST(YgsScoring, OnePositionByKeyAndMark)
{
    // Matematik 2 (positions 1-2), gap 3-50, Fizik 1 (51), nothing after.
    const YgsPositionMap map({2, 0, 1, 0, 0, 0, 0, 0, 0});
    // Each case puts one key character and one mark at a single position, then checks that
    // subject's counts, the shown character and the outcome.
    struct Case
    {
        const char* what;
        int position;
        QChar key, mark;
        int right, wrong;
        QChar shown;
        YgsOutcome outcome;
    };
    // Wrong marks show in lowercase, and positions outside a block show a blank. Key X counts as
    // right inside a block whether or not a mark is present. With key F, B is right and C is
    // wrong. A blank key scores neither, yet still shows the mark in lowercase.
    const Case cases[] = {
        {"right", 1, 'A', 'A', 1, 0, 'A', YgsOutcome::Right},
        {"wrong", 1, 'A', 'C', 0, 1, 'c', YgsOutcome::Wrong},
        {"two options, one marked", 1, 'F', 'B', 1, 0, 'B', YgsOutcome::Right},
        {"two options, another marked", 1, 'F', 'C', 0, 1, 'c', YgsOutcome::Wrong},
        {"invalid mark", 1, 'A', '*', 0, 1, '*', YgsOutcome::Wrong},
        {"cancelled, marked", 1, 'X', 'D', 1, 0, 'D', YgsOutcome::Right},
        {"cancelled, no mark", 1, 'X', ' ', 1, 0, ' ', YgsOutcome::Right},
        {"blank key", 1, ' ', 'C', 0, 0, 'c', YgsOutcome::Neither},
        {"blank mark", 1, 'A', ' ', 0, 0, ' ', YgsOutcome::Neither},
        {"gap, keyed", 10, 'A', 'B', 0, 0, ' ', YgsOutcome::Outside},
        {"gap, cancelled", 10, 'X', 'B', 0, 0, ' ', YgsOutcome::Outside},
        {"gap, blank key", 10, ' ', 'B', 0, 0, ' ', YgsOutcome::Outside},
        {"after the last block, cancelled", 60, 'X', 'A', 0, 0, ' ', YgsOutcome::Outside},
        {"Fizik", 51, 'E', 'E', 1, 0, 'E', YgsOutcome::Right},
    };
    for (const Case& c : cases) {
        QString key(100, QLatin1Char(' '));
        QString answers(100, QLatin1Char(' '));
        key[c.position - 1] = c.key;
        answers[c.position - 1] = c.mark;
        YgsSheetScore score;
        // The second half has a blank key and an empty answer string.
        scoreYgsSheet({key, QString(100, QLatin1Char(' '))}, {answers, QString()}, map, score);
        // In this map, positions 1-2 are Matematik (0) and position 51 is Fizik (2).
        const int subject = c.position > 50 ? 2 : 0;
        EXPECT_EQ(score.right[size_t(subject)], c.right) << c.what;
        EXPECT_EQ(score.wrong[size_t(subject)], c.wrong) << c.what;
        ASSERT_EQ(score.marked[0].size(), 100) << c.what;
        ASSERT_EQ(score.marked[1].size(), 100) << c.what; // an empty answer string: all blank
        EXPECT_EQ(score.marked[0][c.position - 1], c.shown) << c.what;
        // outcome is indexed by the 1-based position, while marked uses the 0-based string index.
        EXPECT_EQ(score.outcome[0][size_t(c.position)], c.outcome) << c.what;
    }
}

TEST(YgsScoring, ShortAnswerStringsAreBlankMarks)
{
    const YgsPositionMap map({2, 0, 2, 0, 0, 0, 0, 0, 0});
    YgsSheetScore score;
    // The key accepts A at 51 and 52; the line ended after position 51.
    const QString key =
        QString(50, QLatin1Char(' ')).replace(0, 2, QStringLiteral("AA")) + QStringLiteral("AA");
    // The answer string has only 51 characters, so position 52 has no mark and scores neither
    // right nor wrong. Position 2 is blank and scores neither as well.
    scoreYgsSheet({key, QString()}, {QStringLiteral("A").leftJustified(50) + QStringLiteral("A"), QString()},
                  map, score);
    EXPECT_EQ(score.right[0], 1);
    EXPECT_EQ(score.right[2], 1); // 51 right, 52 no mark
    EXPECT_EQ(score.wrong[2], 0);
    EXPECT_EQ(score.marked[0].mid(50, 3), QStringLiteral("A  "));
    EXPECT_EQ(score.outcome[0][52], YgsOutcome::Neither);
}

// Every other key position holds a valid letter, A in one half and B in the other, so only the
// placed character can fault. Inside a block, lowercase letters, digits, P and Ç fault, while O
// and X are accepted. In a gap or past the last block, nothing is checked.
TEST(YgsScoring, KeyFaultsOnlyInsideBlocks)
{
    const YgsPositionMap map(exampleCounts());
    struct Case
    {
        const char* what;
        int half, position;
        QChar key;
        bool fault;
    };
    const Case cases[] = {
        {"small x in Türkçe", 1, 3, 'x', true},    {"digit in Tarih", 1, 51, '1', true},
        {"P in Fizik", 0, 52, 'P', true},          {"Turkish letter", 0, 1, QChar(0x00C7), true},
        {"small x in the gap", 1, 45, 'x', false}, {"digit after Biyoloji", 0, 95, '1', false},
        {"two-option code O", 0, 2, 'O', false},   {"cancelled", 0, 2, 'X', false},
    };
    for (const Case& c : cases) {
        std::array<QString, 2> keys{QString(100, QLatin1Char('A')), QString(100, QLatin1Char('B'))};
        keys[size_t(c.half)][c.position - 1] = c.key;
        const auto fault = findYgsKeyFault(keys, map);
        EXPECT_EQ(fault.has_value(), c.fault) << c.what;
        // Checked only when a fault is both expected and found, so a missing fault is reported
        // once above and is never dereferenced.
        if (fault && c.fault) {
            EXPECT_EQ(fault->half, c.half) << c.what;
            EXPECT_EQ(fault->position, c.position) << c.what;
            EXPECT_EQ(fault->key, c.key) << c.what;
        }
    }
    // Key fields fill to 50 each, an empty one stands as blanks.
    const auto keys =
        ygsKeyStrings(QStringLiteral("AB"), QString(), QStringLiteral("C"), QStringLiteral("D"));
    EXPECT_EQ(keys[0], QStringLiteral("AB").leftJustified(100));
    EXPECT_EQ(keys[1], QStringLiteral("C").leftJustified(50) + QStringLiteral("D").leftJustified(50));
}

TEST(YgsScoring, Nets)
{
    // Divisor 4: Matematik 0 right 8 wrong, Fizik 5 right; Türkçe 10 right 4 wrong.
    std::array<int, 9> right{0, 0, 5, 0, 0, 10, 0, 0, 0}, wrong{8, 0, 0, 0, 0, 4, 0, 0, 0};
    const YgsNets nets = ygsNets(right, wrong, 4);
    EXPECT_EQ(nets.subject[0], 0); // never below 0
    EXPECT_EQ(nets.subject[2], 5);
    EXPECT_EQ(nets.right[0], 5);
    EXPECT_EQ(nets.wrong[0], 8);
    EXPECT_EQ(nets.half[0], 3); // the net of the summed counts
    EXPECT_EQ(nets.subject[5], 9);
    EXPECT_EQ(nets.T, 9);
    EXPECT_EQ(nets.M, 0);
    EXPECT_EQ(nets.F, 5);
    // Divisor 0: the net is the right count.
    EXPECT_EQ(ygsNets(right, wrong, 0).subject[5], 10);
    EXPECT_EQ(ygsNets(right, wrong, 0).half[1], 10);
}

TEST(YgsScoring, FormulasAndBounds)
{
    // Question counts of the four groups; ygsGroupCounts below derives 40 for each from the
    // example subject counts.
    const std::array<int, 4> forty{40, 40, 40, 40};
    using F = YgsFormula;
    struct Case
    {
        const char* what;
        double T, M, S, F;
        std::array<int, 4> counts;
        YgsFormula formula;
        double bonus;
        std::array<double, 6> scores;
    };
    // Simple scores are 100 at zero nets and 500 with every answer right, and a group of 20
    // questions has its net doubled to the 40 scale. The bonus is added before the 100-500 bounds
    // are applied, so 488 + 30 stops at 500 and 110 - 30 stops at 100.
    const Case cases[] = {
        {"simple, all nets 0", 0, 0, 0, 0, forty, F::Simple, 0, {100, 100, 100, 100, 100, 100}},
        {"simple, every answer right", 40, 40, 40, 40, forty, F::Simple, 0, {500, 500, 500, 500, 500, 500}},
        {"simple, 20 questions a group: net 10 counts as 20",
         10,
         0,
         0,
         0,
         {20, 20, 20, 20},
         F::Simple,
         0,
         {140, 140, 180, 160, 174, 166}},
        {"simple, Türkçe without questions",
         10,
         10,
         0,
         0,
         {0, 40, 40, 40},
         F::Simple,
         0,
         {140, 130, 120, 120, 133, 137}},
        {"shortcut, all nets 0: bases raised to 100",
         0,
         0,
         0,
         0,
         forty,
         F::Shortcut,
         0,
         {100, 100, 100, 100, 100, 100}},
        {"shortcut, T 40",
         40,
         0,
         0,
         0,
         forty,
         F::Shortcut,
         0,
         {200.956, 201.471, 284.78, 240.974, 273.352, 260.3}},
        {"shortcut on raw nets",
         10,
         10,
         10,
         10,
         {10, 10, 10, 10},
         F::Shortcut,
         0,
         {198.616, 198.651, 197.2, 197.164, 197.622, 198.15}},
        {"bonus 30 on 488", 38, 38, 40, 40, forty, F::Simple, 30, {500, 500, 500, 500, 500, 500}},
        {"bonus -30 on 110", 5, 0, 0, 0, forty, F::Simple, -30, {100, 100, 100, 100, 100, 100}},
        {"bonus 2.5", 0, 0, 0, 0, forty, F::Simple, 2.5, {102.5, 102.5, 102.5, 102.5, 102.5, 102.5}},
    };
    for (const Case& c : cases) {
        const auto scores = ComputeYgsScores(c.T, c.M, c.S, c.F, c.counts, c.formula, c.bonus);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(scores[size_t(i)], c.scores[size_t(i)], 1e-9) << c.what << " YGS" << i + 1 << "P";
    }
    // The scores before their bonus.
    EXPECT_NEAR(ComputeYgsScores(38, 38, 40, 40, forty, F::Simple, 0)[0], 488, 1e-9);
    EXPECT_NEAR(ComputeYgsScores(5, 0, 0, 0, forty, F::Simple, 0)[0], 110, 1e-9);

    // Only 0, 1 and 2 choose a formula. Any other stored value gives no formula, which the
    // evaluation refuses as bad constants.
    EXPECT_EQ(ygsFormula(0), F::Simple);
    EXPECT_EQ(ygsFormula(1), F::Shortcut);
    EXPECT_EQ(ygsFormula(2), F::Shortcut); // the same scores as 1
    EXPECT_FALSE(ygsFormula(3).has_value());
    // Türkçe has 40, Matematik with Geometri 30 + 10 = 40, Tarih, Coğrafya and Felsefe 15 + 15 +
    // 10 = 40, and the three Fen subjects 14 + 13 + 13 = 40.
    EXPECT_EQ(ygsGroupCounts({30, 10, 14, 13, 13, 40, 15, 15, 10}), (std::array<int, 4>{40, 40, 40, 40}));
}

// Blank text means a zero bonus. Either a comma or a point may mark decimals, and a sign may lead.
// A thousands separator, a second comma, a lone sign or any word gives no number, and the
// evaluation answers that with a message and asks again.
TEST(YgsScoring, BonusText)
{
    struct Case
    {
        const char* typed;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"", 0.0},
        {"  ", 0.0},
        {"5", 5.0},
        {"2,5", 2.5},
        {"2.5", 2.5},
        {" -3 ", -3.0},
        {"+4", 4.0},
        {",5", 0.5},
        {"abc", std::nullopt},
        {"1,2,3", std::nullopt},
        {"5 puan", std::nullopt},
        {"1.000,5", std::nullopt},
        {"-", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseYgsBonus(QString::fromUtf8(c.typed)), c.value) << c.typed;
}
