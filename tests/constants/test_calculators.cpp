// The score-bound calculators against worked figures.
#include "constants/calculators.h"

#include <gtest/gtest.h>

namespace kuta::constants {
namespace {

// Builds the eight OSS rows in the window's order, each carrying its texts and the box numbers a
// bad input is reported by; row i of `rows` takes boxes[i].
OssTests ossTests(const std::array<std::pair<const char*, const char*>, 8>& rows)
{
    // The window's boxes of T1, S1, M1, F1, T2, S2, M2, F2 (mean, sapma).
    const int boxes[8][2] = {{20, 19}, {24, 23}, {22, 21}, {26, 25}, {67, 66}, {71, 70}, {69, 68}, {73, 72}};
    OssTests tests;
    for (int i = 0; i < 8; ++i)
        tests[i] = {QString::fromUtf8(rows[i].first), QString::fromUtf8(rows[i].second), boxes[i][0],
                    boxes[i][1]};
    return tests;
}

// Each bound as the window shows it: boundText writes a decimal comma and drops a zero fraction,
// as "63,5" and "44" below.
QStringList texts(const std::array<double, 6>& values)
{
    QStringList out;
    for (double v : values)
        out << boundText(v);
    return out;
}

TEST(OssScoreBounds, WorkedExamples)
{
    struct Case
    {
        std::array<std::pair<const char*, const char*>, 8> tests;
        QStringList low, high;
    };
    const std::pair<const char*, const char*> m15{"15", "5"}, m30{"30", "3"};
    // When all eight tests are equal, all six columns show the same text; the third case shows
    // that bounds can fall below zero.
    const Case cases[] = {
        {{m15, m15, m15, m15, m15, m15, m15, m15},
         {"44", "44", "44", "44", "44", "44"},
         {"176", "176", "176", "176", "176", "176"}},
        {{{{"10", "5"},
           {"15", "5"},
           {"5", "5"},
           {"20", "10"},
           {"10", "10"},
           {"20", "5"},
           {"0", "10"},
           {"25", "5"}}},
         {"62", "74", "72", "63,5", "68,5", "80,5"},
         {"188", "185", "198", "174,5", "175", "181"}},
        {{m30, m30, m30, m30, m30, m30, m30, m30},
         {"-110", "-110", "-110", "-110", "-110", "-110"},
         {"110", "110", "110", "110", "110", "110"}},
    };
    for (const Case& c : cases) {
        const OssBounds b = ossScoreBounds(ossTests(c.tests));
        ASSERT_EQ(b.outcome, CalcOutcome::Done);
        EXPECT_EQ(texts(b.low), c.low);
        EXPECT_EQ(texts(b.high), c.high);
    }
}

TEST(OssScoreBounds, ABadInputStopsTheWholeCalculationAndNamesTheBox)
{
    const std::pair<const char*, const char*> ok{"15", "5"};
    struct Case
    {
        std::pair<const char*, const char*> fen2;
        CalcOutcome outcome;
        int box;
    };
    // fen2 is the eighth row, whose mean box is 73 and sapma box 72, so each failure names one of
    // them; "12,5" with its comma is accepted and leaves badBox at -1.
    const Case cases[] = {
        {{"", "5"}, CalcOutcome::Empty, 73},
        {{"15", "abc"}, CalcOutcome::NotNumber, 72},
        {{"15", "0"}, CalcOutcome::ZeroSapma, 72},
        {{"12,5", "4"}, CalcOutcome::Done, -1},
    };
    for (const Case& c : cases) {
        const OssBounds b = ossScoreBounds(ossTests({ok, ok, ok, ok, ok, ok, ok, c.fen2}));
        EXPECT_EQ(b.outcome, c.outcome) << c.fen2.first << "/" << c.fen2.second;
        EXPECT_EQ(b.badBox, c.box);
    }
}

// Every row Ortalama 10, Sapma 5, Katsayı 1 10, Artım 50, MF 1, count 20; TM as given.
FenSubjects fenRows(const QString& tm, const QString& lastTm)
{
    // The fifth subject's box numbers run backwards and its TM comes from `lastTm`, so a case can
    // weigh that subject alone.
    const std::array<std::array<int, 6>, 5> boxes{{{0, 1, 2, 3, 4, 23},
                                                   {5, 6, 7, 8, 9, 22},
                                                   {10, 11, 12, 13, 14, 21},
                                                   {15, 16, 17, 18, 19, 20},
                                                   {29, 28, 27, 26, 25, 24}}};
    FenSubjects s;
    for (int i = 0; i < 5; ++i)
        s[i] = {"20", {"10", "5", "10", "50", "1", i == 4 ? lastTm : tm}, boxes[i]};
    return s;
}

QStringList texts(const FenBounds& b)
{
    QStringList out;
    for (double v : b.values)
        out << boundText(v);
    return out;
}

TEST(FenScoreBounds, WorkedExamples)
{
    struct Case
    {
        const char* tm;
        const char* lastTm;
        FenMethod method;
        QStringList shown;
    };
    // Each subject spans 30 to 70: at net 0, (0 - 10) / 5 × 10 + 50 = 30, and at net 20, (20 - 10)
    // / 5 × 10 + 50 = 70. Under Osym the last two values leave TM out (5 × 30 = 150, 5 × 70 =
    // 350), while the first two weigh it: a TM of 1,1 on one subject gives 4 × 30 + 33 = 153.
    const Case cases[] = {
        {"1", "1,1", FenMethod::Osym, {"153", "357", "150", "350"}},
        {"1", "1,1", FenMethod::Kurum, {"153", "346", "150", "339"}},
        {"2", "2", FenMethod::Osym, {"300", "700", "150", "350"}},
        {"2", "2", FenMethod::Kurum, {"300", "678,43137254902", "150", "328,43137254902"}},
        {"1", "1", FenMethod::Kurum, {"150", "339,21568627451", "150", "339,21568627451"}},
    };
    for (const Case& c : cases) {
        const FenBounds b = fenScoreBounds(fenRows(c.tm, c.lastTm), c.method);
        ASSERT_EQ(b.outcome, CalcOutcome::Done);
        EXPECT_EQ(texts(b), c.shown) << c.tm << " " << int(c.method);
    }
}

TEST(FenScoreBounds, RoundsSumsToHundredths)
{
    FenSubjects s;
    // One subject: ((0 - 0) / 1 × 1 + A) × 1 = A at net 0.
    s[0] = {"0", {"0", "1", "1", "462,8819", "1", "1"}, {0, 1, 2, 3, 4, 23}};
    // With count "0" the net stays 0, so the bound is the Artım text alone and only rounding
    // changes it.
    EXPECT_EQ(boundText(fenScoreBounds(s, FenMethod::Osym).values[0]), "462,88");
    s[0].grid[3] = "-1,237";
    EXPECT_EQ(boundText(fenScoreBounds(s, FenMethod::Osym).values[0]), "-1,24");
}

TEST(FenScoreBounds, EmptyRowsAreLeftOutAndPartRowsAreRefused)
{
    FenSubjects s = fenRows("1", "1,1");
    // Emptying the fifth subject's grid leaves four subjects: 4 × 30 = 120 and 4 × 70 = 280.
    s[4].grid = {};
    FenBounds b = fenScoreBounds(s, FenMethod::Osym);
    ASSERT_EQ(b.outcome, CalcOutcome::Done);
    EXPECT_EQ(texts(b), (QStringList{"120", "280", "120", "280"}));

    EXPECT_EQ(texts(fenScoreBounds(FenSubjects{}, FenMethod::Kurum)), (QStringList{"0", "0", "0", "0"}));

    s = fenRows("1", "1");
    // A row whose only blank is its TM is refused and named by that row's TM box, boxes[2][5] = 21
    // of the array Text1.
    s[2].grid[5] = "";
    b = fenScoreBounds(s, FenMethod::Osym);
    EXPECT_EQ(b.outcome, CalcOutcome::Empty);
    EXPECT_EQ(b.badBox.array, "Text1");
    EXPECT_EQ(b.badBox.index, 21);

    s = fenRows("1", "1");
    // A zero Sapma in the second subject is named by its box, boxes[1][1] = 6.
    s[1].grid[1] = "0";
    b = fenScoreBounds(s, FenMethod::Osym);
    EXPECT_EQ(b.outcome, CalcOutcome::ZeroSapma);
    EXPECT_EQ(b.badBox.index, 6);
}

TEST(FenScoreBounds, CountsAreReadByTheirLeadingNumber)
{
    FenSubjects s = fenRows("1", "1");
    // "20,5" is read as 20, which keeps the high at 5 × 70 = 350; "abc" reads as 0, so the high
    // falls to the net-0 bound, 5 × 30 = 150.
    for (auto& subject : s)
        subject.count = "20,5";
    EXPECT_EQ(boundText(fenScoreBounds(s, FenMethod::Osym).values[1]), "350");
    for (auto& subject : s)
        subject.count = "abc";
    EXPECT_EQ(boundText(fenScoreBounds(s, FenMethod::Osym).values[1]), "150");
}

} // namespace
} // namespace kuta::constants
