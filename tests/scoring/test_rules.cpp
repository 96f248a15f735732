// The answer check, the net rule, the subject ranges, the sheet scan and the scores.
#include "scoring/answercheck.h"
#include "scoring/ossscoring.h"

#include <gtest/gtest.h>

using namespace kuta::scoring;

TEST(CheckAnswer, RatesMarksAgainstKeyLetters)
{
    struct Case
    {
        char key, mark;
        int rating;
    };
    const Case cases[] = {
        {'A', 'A', 1}, {'A', 'B', 2}, {'A', '*', 2}, {'A', 'a', 2}, {'A', ' ', 2}, {'F', 'A', 1},
        {'F', 'B', 1}, {'F', 'C', 2}, {'O', 'D', 1}, {'O', 'E', 1}, {'O', 'A', 2}, {'J', 'B', 1},
        {'X', 'A', 0}, {' ', 'A', 0}, {'a', 'A', 0}, {'P', 'A', 0}, {'Z', 'A', 0}, {'1', 'A', 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckAnswer(QLatin1Char(c.key), QLatin1Char(c.mark)), c.rating) << c.key << c.mark;
}

TEST(CheckAnswer, KeyCharactersAllowedAtScoredPositions)
{
    for (char k : QByteArray("ABCDEFGHIJKLMNO X"))
        EXPECT_TRUE(isValidKeyCharacter(QLatin1Char(k))) << k;
    for (char k : QByteArray("PQRSTUVWYZxa1*"))
        EXPECT_FALSE(isValidKeyCharacter(QLatin1Char(k))) << k;
}

TEST(Net, DeductsWrongsAndNeverGoesBelowZero)
{
    struct Case
    {
        int k;
        double right, wrong, net;
    };
    const Case cases[] = {
        {4, 10, 4, 9}, {4, 10, 3, 9.25},         {4, 1, 8, 0},
        {4, 0, 0, 0},  {3, 10, 1, 10 - 1.0 / 3}, {0, 10, 25, 10},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Net(c.right, c.wrong, c.k), c.net) << c.k << " " << c.right << " " << c.wrong;
}

TEST(Net, DivisorFromDyRoundsHalvesToEvenAndRefusesNonNumbers)
{
    EXPECT_EQ(wrongsPerRight(4.5), 4);
    EXPECT_EQ(wrongsPerRight(3.5), 4);
    EXPECT_EQ(wrongsPerRight(0.0), 0);
    EXPECT_FALSE(wrongsPerRight(QVariant()).has_value());
    EXPECT_FALSE(wrongsPerRight(QStringLiteral("dört")).has_value());
    EXPECT_FALSE(wrongsPerRight(1e9).has_value());
}

namespace {

OssCounts counts(std::initializer_list<std::pair<int, int>> subjectCounts)
{
    OssCounts c{};
    for (auto [subject, count] : subjectCounts)
        c[subject] = count;
    return c;
}

} // namespace

TEST(OssRanges, SecondHalfStartsAfterTheGap)
{
    struct Case
    {
        int mat, geo, fiz, kim;
        PositionRange mathRange, geoRange, fizRange, kimRange;
    };
    const Case cases[] = {
        {20, 5, 10, 10, {1, 20}, {21, 25}, {31, 40}, {41, 50}},
        {24, 6, 10, 10, {1, 24}, {25, 30}, {31, 40}, {41, 50}},
        {28, 6, 10, 10, {1, 28}, {29, 34}, {35, 44}, {45, 54}},
        {28, 6, 20, 10, {1, 28}, {29, 34}, {35, 54}, {55, 60}}, // past 60: cut off
    };
    for (const Case& c : cases) {
        const auto r = ossSubjectRanges(counts({{0, c.mat}, {1, c.geo}, {2, c.fiz}, {3, c.kim}}));
        for (auto [got, want] :
             {std::pair{r[0], c.mathRange}, {r[1], c.geoRange}, {r[2], c.fizRange}, {r[3], c.kimRange}}) {
            EXPECT_EQ(got.first, want.first) << c.mat << "/" << c.geo;
            EXPECT_EQ(got.last, want.last) << c.mat << "/" << c.geo;
        }
    }
    // TurSS 0: the whole first half of Sözel-1 is unscored and Tarih starts at 31.
    const auto soz = ossSubjectRanges(counts({{5, 0}, {6, 10}}));
    EXPECT_EQ(soz[6].first, 31);
    EXPECT_EQ(soz[6].last, 40);
    EXPECT_FALSE(soz[5].holds(1));
}

namespace {

QString pad(const QString& s)
{
    return s.leftJustified(OssTestLength, QLatin1Char(' '));
}

} // namespace

TEST(OssScan, CountsRightWrongCancelledAndBuildsMarkedStrings)
{
    // Say1: Matematik 5, Geometri 0 → positions 6-30 unscored, Fizik 31-33.
    const OssPositionMap map(counts({{0, 5}, {2, 3}}));
    std::array<QString, 4> keys{pad("ABXF CD" + QString(23, ' ') + "ABC"), pad(""), pad(""), pad("")};
    const std::array<QString, 4> answers{pad("AC *BBA" + QString(23, ' ') + "B  "), pad("ABC"), pad(""),
                                         pad("")};
    EXPECT_FALSE(findOssKeyFault(keys, map));
    OssSheetCounts out;
    ASSERT_TRUE(scoreOssSheet(keys, answers, map, out));
    // 1 A/A right, 2 B/C wrong, 3 X/blank cancelled (right), 4 F/"*" wrong, 5 blank key,
    // 6-7 unscored (nothing added), 31 A/B wrong, 32-33 no mark.
    EXPECT_EQ(out.right[0], 2);
    EXPECT_EQ(out.wrong[0], 2);
    EXPECT_EQ(out.right[2], 0);
    EXPECT_EQ(out.wrong[2], 1);
    // Unscored positions with a key letter add nothing: 58 characters, not 60.
    EXPECT_EQ(out.marked[0],
              (QStringLiteral("Ac *b") + QString(23, ' ') + QStringLiteral("b")).leftJustified(58));
    EXPECT_EQ(out.marked[1], QStringLiteral("abc") + QString(57, ' ')); // blank key: lower case

    // A bad key character in an unscored gap is no fault; at a scored position it is,
    // though a sheet with no mark there passes it.
    keys[0][6] = QLatin1Char('Z');
    EXPECT_FALSE(findOssKeyFault(keys, map));
    keys[0][32] = QLatin1Char('Z');
    ASSERT_TRUE(findOssKeyFault(keys, map));
    EXPECT_EQ(findOssKeyFault(keys, map)->position, 33);
    EXPECT_TRUE(scoreOssSheet(keys, answers, map, out));
    auto marked = answers;
    marked[0][32] = QLatin1Char('A');
    EXPECT_FALSE(scoreOssSheet(keys, marked, map, out));
}

TEST(OssNets, TestNetIsTheNetOfTheSums)
{
    OssSheetCounts c;
    c.right[0] = 10; // MAT1
    c.wrong[0] = 8;
    c.wrong[1] = 4; // GEO1
    const OssNets n = ossNets(c, 4);
    EXPECT_DOUBLE_EQ(n.subject[0], 8);
    EXPECT_DOUBLE_EQ(n.subject[1], 0);
    EXPECT_DOUBLE_EQ(n.group[2], 8); // M1
    EXPECT_DOUBLE_EQ(n.test[0], 7);  // 10 − 12 / 4
    EXPECT_EQ(n.right[0], 10);
    EXPECT_EQ(n.wrong[0], 12);
    EXPECT_DOUBLE_EQ(ossNets(c, 0).test[0], 10);
}

namespace {

OssScoreConstants standardConstants()
{
    OssScoreConstants c;
    c.mean.fill(10);
    c.deviation.fill(5);
    c.low.fill(100);
    c.high.fill(150);
    return c;
}

} // namespace

TEST(OssScores, StandardRouteMapsOntoOneToThreeHundred)
{
    OssScoreConstants c = standardConstants();
    std::array<double, 8> atMean;
    atMean.fill(10);
    // Every Z is 50: raw Sözel-1 = 50 × 2.2 = 110 → 100 + 10 × 200 / 50 = 140.
    auto s = ossScores(atMean, c);
    EXPECT_DOUBLE_EQ(s[1], 140);
    EXPECT_DOUBLE_EQ(s[4], 140); // Sözel-2 raw 50 × 2.2 as well
    // Raw equal to the low value → 100, to the high value → 300, beyond → limited.
    struct Case
    {
        double low, high, score;
    };
    for (const Case& k : {Case{110, 200, 100}, Case{20, 110, 300}, Case{10, 100, 300}, Case{120, 200, 100}}) {
        c.low[1] = k.low;
        c.high[1] = k.high;
        EXPECT_DOUBLE_EQ(ossScores(atMean, c)[1], k.score) << k.low << " " << k.high;
    }
    // All nets 0: Z = 50 − 10 × mean / deviation = 30, scaled at least 100.
    for (double score : ossScores({}, standardConstants()))
        EXPECT_GE(score, 100);
}

TEST(OssScores, ShortcutRouteAndExtraPoints)
{
    OssScoreConstants c;
    c.shortcut = true;
    const auto zero = ossScores({}, c);
    const std::array<double, 6> constants = {128.37, 127.05, 126.45, 115.23, 123.63, 120.12};
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(zero[i], constants[i]);
    // No limits on the shortcut route...
    std::array<double, 8> high;
    high.fill(60);
    EXPECT_GT(ossScores(high, c)[0], 300);
    // ...except that extra points cap at 300.
    c.extraOn = true;
    c.extra = 5;
    EXPECT_DOUBLE_EQ(ossScores({}, c)[0], 133.37);
    EXPECT_DOUBLE_EQ(ossScores(high, c)[0], 300);
    // A negative extra can bring a standard score under 100.
    OssScoreConstants s = standardConstants();
    s.extraOn = true;
    s.extra = -5;
    EXPECT_DOUBLE_EQ(ossScores({}, s)[1], 95);
}
