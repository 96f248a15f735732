// Fen/SBS scoring rules over one sheet: marking, the key check, the row's scores and
// totals, the extra points as typed, and the topic tallies.
#include "scoring/fenscoring.h"

#include <gtest/gtest.h>

using namespace kuta::scoring;

namespace {

// One subject (Fen) of a sheet marked alone; the other subjects have no key.
FenMarks markOne(const QString& key, const QString& answers)
{
    FenKey keys;
    for (QString& k : keys)
        k = fenKeyString(QVariant());
    keys[0] = fenKeyString(key);
    FenMarks marks;
    markFenSheet(keys, {answers, QString(), QString(), QString(), QString()}, marks);
    return marks;
}

FenConstants plainConstants()
{
    // Score = net (MF) and 2 × net (TM) for every subject; bounds 0..40 and 0..60.
    FenConstants c;
    for (auto& s : c.subjects)
        s = {0, 1, 1, 0, 1, 2, true};
    c.mfLow = 0;
    c.mfHigh = 40;
    c.tmLow = 0;
    c.tmHigh = 60;
    return c;
}

} // namespace

TEST(FenMarking, RulesOfOnePosition)
{
    struct Case
    {
        const char* what;
        const char* key;
        const char* answers;
        int right, wrong;
        const char* marked;
    };
    const Case cases[] = {
        {"cancelled, left blank", "X", " ", 1, 0, " "},
        {"cancelled, any mark", "X", "*", 1, 0, "*"},
        {"no question: nothing counted or kept", " ", "A", 0, 0, ""},
        {"unanswered", "B", " ", 0, 0, " "},
        {"right", "B", "B", 1, 0, "B"},
        {"wrong, in lower case", "B", "D", 0, 1, "d"},
        {"a reader's sign is wrong, kept", "B", "*", 0, 1, "*"},
        {"F takes A", "F", "A", 1, 0, "A"},
        {"F takes B", "F", "B", 1, 0, "B"},
        {"F refuses C", "F", "C", 0, 1, "c"},
        {"a lower-case mark is no option", "A", "a", 0, 1, "a"},
        {"example: A B X D", "ABXD", "AC D", 3, 1, "Ac D"},
        {"a blank inside the key drops its position", "AB D", "ABCD", 3, 0, "ABD"},
        {"20 questions: 20 marks kept", "ABCDEABCDEABCDEABCDE", "ABCDEABCDEABCDEABCDEAAAAAAAAAA", 20, 0,
         "ABCDEABCDEABCDEABCDE"},
        {"answers shorter than the key are unanswered", "ABCDE", "AB", 2, 0, "AB   "},
        {"an empty key counts nothing", "", "ABCDE", 0, 0, ""},
    };
    for (const Case& c : cases) {
        const FenMarks m = markOne(QString::fromUtf8(c.key), QString::fromUtf8(c.answers));
        EXPECT_EQ(m.right[0], c.right) << c.what;
        EXPECT_EQ(m.wrong[0], c.wrong) << c.what;
        EXPECT_EQ(m.marked[0], QString::fromUtf8(c.marked)) << c.what;
        EXPECT_LE(m.right[0] + m.wrong[0], QString::fromUtf8(c.key).trimmed().size()) << c.what;
    }
    // Flags of the example, position by position.
    const FenMarks m = markOne("ABXD", "AC D");
    EXPECT_EQ(m.at[0][0], FenMark::Right);
    EXPECT_EQ(m.at[0][1], FenMark::Wrong);
    EXPECT_EQ(m.at[0][2], FenMark::Right);
    EXPECT_EQ(m.at[0][4], FenMark::None);
}

TEST(FenMarking, KeyCharactersAndPadding)
{
    EXPECT_EQ(fenKeyString(QVariant()), QString(30, u' '));
    EXPECT_EQ(fenKeyString(QStringLiteral("AB")), QStringLiteral("AB").leftJustified(30));
    struct Case
    {
        const char* key;
        int position; // 0: no fault
    };
    const Case cases[] = {{"ABCDEFGHIJKLMNO X", 0}, {"ABx", 3}, {"A1", 2}, {"AP", 2}, {"*", 1}, {"A Z", 3}};
    for (const Case& c : cases) {
        std::array<FenKey, 2> keys;
        for (auto& booklet : keys)
            for (QString& k : booklet)
                k = fenKeyString(QVariant());
        keys[1][3] = fenKeyString(QString::fromUtf8(c.key)); // booklet B, Sosyal
        const auto fault = findFenKeyFault(keys);
        EXPECT_EQ(fault.has_value(), c.position != 0) << c.key;
        if (fault) {
            EXPECT_EQ(fault->booklet, 1);
            EXPECT_EQ(fault->subject, 3);
            EXPECT_EQ(fault->position, c.position) << c.key;
        }
    }
}

TEST(FenScores, NetsScoresTotalsAndSuccess)
{
    FenMarks marks;
    marks.right = {8, 10, 5, 2, 0};
    marks.wrong = {4, 0, 10, 0, 0};
    const std::array<double, FenSubjects> counts{10, 10, 10, 10, 0};
    FenConstants c = plainConstants();
    c.subjects[4].scored = false; // no foreign language
    const FenRowScores r = fenRowScores(marks, 4, c, counts, 0);
    // Nets: 8 − 1, 10, 5 − 2.5, 2; Türkçe's 10 wrongs take only 2.5.
    EXPECT_EQ(r.nets, (std::array<double, FenSubjects>{7, 10, 2.5, 2, 0}));
    EXPECT_DOUBLE_EQ(*r.mf[2], 2.5);
    EXPECT_DOUBLE_EQ(*r.tm[2], 5);
    EXPECT_FALSE(r.mf[4]);
    EXPECT_FALSE(r.tm[4]);
    EXPECT_DOUBLE_EQ(r.mfTotal, 100 + 15 * 21.5);
    EXPECT_DOUBLE_EQ(r.tmTotal, 100 + 20 * 21.5);
    EXPECT_DOUBLE_EQ(*r.success[0], 70);
    EXPECT_FALSE(r.success[4]); // no questions
    EXPECT_DOUBLE_EQ(*r.successTotal, 21.5 / 40 * 100);

    // More wrongs than rights make the net 0, never less; a divisor of 0 takes no wrongs off.
    marks.right = {1, 0, 0, 0, 0};
    marks.wrong = {9, 0, 0, 0, 0};
    EXPECT_EQ(fenRowScores(marks, 4, c, counts, 0).nets[0], 0);
    EXPECT_EQ(fenRowScores(marks, 0, c, counts, 0).nets[0], 1);
}

TEST(FenScores, ScaledTotalsTakeTheExtraPointsThenTheLimits)
{
    FenConstants c = plainConstants();
    c.mfLow = 10;
    c.mfHigh = 30;
    struct Case
    {
        const char* what;
        double net; // of each of the five subjects: the raw total is 5 × net
        double extra;
        double total;
    };
    const Case cases[] = {
        {"at the lower bound", 2, 0, 100},
        {"lower bound and extra points", 2, 7.5, 107.5},
        {"a negative extra is held at 100", 2, -5, 100},
        {"at the upper bound: 700, extra or not", 6, 3, 700},
        {"below the lower bound, lifted", 0, 20, 100},
        {"middle", 4, 0, 400},
    };
    for (const Case& k : cases) {
        FenMarks marks;
        for (size_t s = 0; s < FenSubjects; ++s)
            marks.right[s] = int(k.net);
        const FenRowScores r = fenRowScores(marks, 0, c, {10, 10, 10, 10, 10}, k.extra);
        EXPECT_DOUBLE_EQ(r.mfTotal, k.total) << k.what;
    }
    // Bounds the other way round: higher raw totals map lower.
    std::swap(c.mfLow, c.mfHigh);
    FenMarks marks;
    marks.right = {6, 6, 6, 6, 6}; // raw 30, the "smallest" bound now
    EXPECT_DOUBLE_EQ(fenRowScores(marks, 0, c, {10, 10, 10, 10, 10}, 0).mfTotal, 100);
    marks.right = {2, 2, 2, 2, 2}; // raw 10
    EXPECT_DOUBLE_EQ(fenRowScores(marks, 0, c, {10, 10, 10, 10, 10}, 0).mfTotal, 700);
}

TEST(FenScores, ExtraPointsAsTyped)
{
    struct Case
    {
        const char* typed;
        std::optional<double> value;
    };
    const Case cases[] = {{"", 0.0},
                          {"  ", 0.0},
                          {"0", 0.0},
                          {"5", 5.0},
                          {"2,5", 2.5},
                          {"2.5", 2.5},
                          {"-3", -3.0},
                          {" +4 ", 4.0},
                          {",5", 0.5},
                          {"abc", std::nullopt},
                          {"5 puan", std::nullopt},
                          {"1.234,5", std::nullopt},
                          {"2,,5", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(parseExtraPoints(QString::fromUtf8(c.typed)), c.value) << c.typed;
}

TEST(FenTopics, DefaultCodesMapCellsAndMerging)
{
    FenKey keys;
    for (QString& k : keys)
        k = fenKeyString(QVariant());
    keys[0] = fenKeyString(QStringLiteral("ABCDX"));
    keys[1] = fenKeyString(QStringLiteral("AB"));
    FenMarks marks;
    markFenSheet(keys, {QStringLiteral("AD  "), QStringLiteral("AB"), {}, {}, {}}, marks);

    // No map: five rows of 30 positions, rights and wrongs as marked.
    FenTopicTally plain{FenTopicMap()};
    plain.add(QStringLiteral("00012"), 0, marks);
    ASSERT_EQ(plain.rows().size(), 5u);
    EXPECT_EQ(plain.tallies().code(plain.rows()[0]), QStringLiteral("F"));
    EXPECT_EQ(plain.rows()[0].asked, 30);
    EXPECT_EQ(plain.rows()[0].right, 2); // A and the cancelled 5th
    EXPECT_EQ(plain.rows()[0].wrong, 1);
    EXPECT_EQ(plain.tallies().code(plain.rows()[1]), QStringLiteral("M"));
    EXPECT_EQ(plain.rows()[1].right, 2);
    EXPECT_EQ(plain.tallies().code(plain.rows()[4]), QStringLiteral("I"));
    // The same student number (as the index matches it) adds into the same rows.
    plain.add(QStringLiteral("00012 "), 1, marks);
    ASSERT_EQ(plain.rows().size(), 5u);
    EXPECT_EQ(plain.rows()[0].asked, 60);
    EXPECT_EQ(plain.rows()[0].right, 4);

    // Position 1: Fen and Matematik under one topic "K1" (counted twice), Sosyal kept
    // out by a blank cell; booklet B reads its own column.
    FenTopicMap map;
    map.codes[0][0][0] = QStringLiteral("K1");
    map.codes[0][0][1] = QStringLiteral("k1"); // the index matches without regard to case
    map.codes[0][0][3] = QStringLiteral(" ");
    map.codes[1][0][0] = QStringLiteral("K2");
    FenTopicTally mapped{map};
    mapped.add(QStringLiteral("00012"), 0, marks);
    QStringList rows;
    for (const auto& r : mapped.rows())
        rows << QStringLiteral("%1 %2/%3/%4")
                    .arg(mapped.tallies().code(r))
                    .arg(r.asked)
                    .arg(r.right)
                    .arg(r.wrong);
    EXPECT_EQ(rows, (QStringList{"K1 2/2/0", "T 30/0/0", "I 30/0/0", "F 29/1/1", "M 29/1/0", "S 29/0/0"}));
    FenTopicTally booklet{map};
    booklet.add(QStringLiteral("00012"), 1, marks);
    EXPECT_EQ(booklet.tallies().code(booklet.rows()[0]), QStringLiteral("K2"));
}
