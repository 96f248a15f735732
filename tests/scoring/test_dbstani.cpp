// Scoring of DBS and TANI sheets, DBS topic tallies and the group keys of their ranks.
#include "common/testutil.h"
#include "db/schema.h"
#include "platform/dao/dao.h"
#include "scoring/dbsscoring.h"
#include "scoring/ranks.h"
#include "scoring/taniscoring.h"
#include "scoring/topictallies.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace kuta::scoring;
using kuta::dao::Database;

TEST(DbsScoring, QuestionRulesCountsAndMarkedAnswers)
{
    struct Case
    {
        const char* name;
        QString key, answers;
        int questions;
        int rights, wrongs, blanks;
        const char* marked;
    };
    const Case cases[] = {
        {"right, wrong, blank", "ABCD", "ACB ", 4, 1, 2, 1, "Acb "},
        {"cancelled is right, blank included", "XXAB", " DAB", 4, 4, 0, 0, " DAB"},
        {"blank key: answer kept in lower case as a blank", "A B", "ACB", 3, 2, 0, 1, "AcB"},
        {"two-option letter", "FF", "BC", 2, 1, 1, 0, "Bc"},
        {"past the end of the key: no question", "A", "AB", 2, 1, 0, 1, "Ab"},
        {"past the end of the answers: blank, never right", "AB", "A", 2, 1, 0, 1, "A "},
        {"only the question count is scored", "AAAA", "AAAA", 2, 2, 0, 0, "AA"},
        {"empty key field: every answer a blank", "", "AB", 2, 0, 0, 2, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DbsSheetScore s = scoreDbsSheet(c.key, c.answers, c.questions, 0, 1, nullptr);
        EXPECT_EQ(s.rights, c.rights);
        EXPECT_EQ(s.wrongs, c.wrongs);
        EXPECT_EQ(s.blanks, c.blanks);
        EXPECT_EQ(s.marked, QString::fromUtf8(c.marked));
        EXPECT_EQ(int(s.outcomes.size()), c.questions);
    }
    // The count is at most 120.
    EXPECT_EQ(scoreDbsSheet(QString(150, 'A'), QString(150, 'A'), 150, 0, 1, nullptr).rights, 120);
}

TEST(DbsScoring, PointsByCoefficientOrPerQuestion)
{
    // 6 right, 4 wrong, dy 4: net 5.
    const QString key = "AAAAAAAAAA", answers = "AAAAAABBBB";
    const DbsSheetScore byCoefficient = scoreDbsSheet(key, answers, 10, 4, 2.5, nullptr);
    EXPECT_DOUBLE_EQ(byCoefficient.net, 5.0);
    EXPECT_DOUBLE_EQ(byCoefficient.points, 12.5);

    DbsPoints points{};
    for (int q = 0; q < 10; ++q)
        points[size_t(q)] = float(q + 1); // question q+1 is worth q+1 points
    const DbsSheetScore separate = scoreDbsSheet(key, answers, 10, 4, 2.5, &points);
    EXPECT_DOUBLE_EQ(separate.net, 5.0);     // the net still deducts
    EXPECT_DOUBLE_EQ(separate.points, 21.0); // 1+..+6, wrongs cost nothing
    const DbsSheetScore cancelled = scoreDbsSheet("XA", "  ", 2, 4, 1, &points);
    EXPECT_DOUBLE_EQ(cancelled.points, 1.0); // a cancelled question earns its points
}

TEST(DbsScoring, BookletsKeyFaultsAndGroupKeys)
{
    const struct
    {
        const char* letter;
        int booklet;
    } booklets[] = {{"A", 0}, {"C", 2},  {"F", 5},  {"a", 0},   {"f", 5}, {" ", 0},
                    {"", 0},  {"G", -1}, {"*", -1}, {"AB", -1}, {"1", -1}};
    for (const auto& b : booklets)
        EXPECT_EQ(dbsBooklet(b.letter), b.booklet) << b.letter;

    EXPECT_FALSE(dbsKeyFault("ABX FO", 6));
    const auto fault = dbsKeyFault("AB*Z", 4);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->first, 3);
    EXPECT_EQ(fault->second, QLatin1Char('*'));
    EXPECT_FALSE(dbsKeyFault("ABZ", 2)); // past the question count: not used
    // Keys P-U, digits and lower case are no key codes either: the run stops before it
    // scores anything.
    for (const char* key : {"AP", "AU", "A1", "Aa"}) {
        const auto f = dbsKeyFault(key, 2);
        ASSERT_TRUE(f) << key;
        EXPECT_EQ(f->first, 2) << key;
    }

    EXPECT_EQ(dbsGroupKey("01"), dbsGroupKey("1"));
    EXPECT_EQ(dbsGroupKey(" 1 "), dbsGroupKey("1"));
    EXPECT_NE(dbsGroupKey("1A"), dbsGroupKey("1"));
    EXPECT_NE(dbsGroupKey("   "), dbsGroupKey("0"));
}

TEST(DbsScoring, RanksTellGroupsApartByValueForDbsAndByTextForTani)
{
    const std::vector<std::optional<double>> scores{90, 80, 70, 60};
    const std::vector<QString> groups{"1", "01", "1", "2"};
    std::vector<QString> dbsGroups;
    for (const QString& g : groups)
        dbsGroups.push_back(dbsGroupKey(g));
    EXPECT_EQ(rankRows(scores, dbsGroups).group, (std::vector<int>{1, 2, 3, 1}));
    EXPECT_EQ(rankRows(scores, groups).group, (std::vector<int>{1, 1, 2, 1}));
}

TEST(TopicTallies, CountPerStudentAndTopic)
{
    TopicTallies tallies;
    tallies.add("001", "T", Outcome::Right);
    tallies.add("001", "T", Outcome::Neither);
    tallies.add("001", "12", Outcome::Wrong);
    tallies.add("002", "T", Outcome::Wrong);
    tallies.add("001", "T", Outcome::Right); // same student again (another sheet): adds up
    ASSERT_EQ(tallies.rows().size(), 3u);
    const auto& first = tallies.rows()[0];
    EXPECT_EQ(tallies.studentNo(first), "001");
    EXPECT_EQ(tallies.code(first), "T");
    EXPECT_EQ(first.asked, 3);
    EXPECT_EQ(first.right, 2);
    EXPECT_EQ(first.wrong, 0);
    EXPECT_EQ(tallies.rows()[1].wrong, 1);

    // A code met in another case or with trailing blanks (another booklet's column) is
    // the same row, as the table's index finds it; the first text stays.
    TopicTallies cased;
    cased.add("001", "K1", Outcome::Right);
    cased.add("001", "k1 ", Outcome::Wrong);
    cased.add("001 ", "İ2", Outcome::Right);
    cased.add("001", "i2", Outcome::Neither);
    ASSERT_EQ(cased.rows().size(), 2u);
    EXPECT_EQ(cased.code(cased.rows()[0]), "K1");
    EXPECT_EQ(cased.rows()[0].asked, 2);
    EXPECT_EQ(cased.rows()[0].wrong, 1);
    EXPECT_EQ(cased.code(cased.rows()[1]), "İ2");
    // Each row keeps the texts it was started with, though its student was spelt
    // otherwise before.
    EXPECT_EQ(cased.studentNo(cased.rows()[0]), "001");
    EXPECT_EQ(cased.studentNo(cased.rows()[1]), "001 ");
    EXPECT_EQ(cased.rows()[1].asked, 2);

    EXPECT_EQ(dbsTopicCode(QVariant()), "T");
    EXPECT_EQ(dbsTopicCode(QString("   ")), "T");
    EXPECT_EQ(dbsTopicCode(QString("7  ")), "7  "); // as stored
}

namespace {

// Every row of the table in table order, each value with its stored type.
QStringList storedRows(Database& db, const QString& table)
{
    QStringList rows;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QStringLiteral("SELECT * FROM [%1] ORDER BY rowid").arg(table).toUtf8();
    EXPECT_EQ(sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &st, nullptr), SQLITE_OK);
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList values;
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            values << QStringLiteral("%1:%2").arg(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_decltype(st, c))),
                sqlite3_column_type(st, c) == SQLITE_NULL
                    ? QStringLiteral("Null")
                    : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))) + u'/' +
                          QString::number(sqlite3_column_type(st, c)));
        rows << values.join(u'|');
    }
    sqlite3_finalize(st);
    return rows;
}

} // namespace

// The rows of a run go in as the data layer would store them, each added through a
// recordset: texts cut to their fields, an empty number Null, counts as Single.
TEST(TopicTallies, WrittenAsTheDataLayerStoresThem)
{
    kuta::test::TempFolder folder;
    Database db;
    ASSERT_TRUE(db.create(folder.file("tally.mdb")));
    TopicTallies tallies;
    tallies.add("001", "T", Outcome::Right);
    tallies.add("1234567", "İKİNCİ", Outcome::Right);
    tallies.add("", "M", Outcome::Wrong);
    tallies.add("ÇÖĞ", "T", TopicTally{70000, 40000, 30000});
    tallies.add("001", "T", Outcome::Neither);
    tallies.add("002", "", Outcome::Right);

    // The same rows through the data layer, one recordset row each.
    kuta::db::CreateTopicTallyTable(&db, "Madde2");
    auto rs = db.openTable("Madde2");
    for (const TopicTallies::Row& row : tallies.rows()) {
        ASSERT_TRUE(rs->addNew());
        if (!tallies.studentNo(row).isEmpty()) {
            ASSERT_TRUE(rs->setValue("E_DERNO", tallies.studentNo(row).left(5)));
        }
        if (!tallies.code(row).isEmpty()) {
            ASSERT_TRUE(rs->setValue("Sec_Kod", tallies.code(row).left(3)));
        }
        ASSERT_TRUE(rs->setValue("Sor", row.asked) && rs->setValue("Dog", row.right) &&
                    rs->setValue("Yan", row.wrong) && rs->update());
    }
    rs.reset();

    ASSERT_TRUE(db.beginTrans());
    TopicTallies earlier;
    earlier.add("999", "X", Outcome::Right);
    ASSERT_TRUE(replaceTopicTallies(db, "Madde1", kuta::db::CreateTopicTallyTable, earlier));
    ASSERT_TRUE(replaceTopicTallies(db, "Madde1", kuta::db::CreateTopicTallyTable, tallies));
    ASSERT_TRUE(db.commitTrans());
    const QStringList written = storedRows(db, "Madde1");
    EXPECT_EQ(written.size(), 5);
    EXPECT_EQ(written, storedRows(db, "Madde2"));
    EXPECT_EQ(db.openTable("Madde1")->recordCount(), 5);
}

TEST(TaniScoring, CoursesPointsRatesAndTotal)
{
    std::array<QString, TaniCourses> keys, answers;
    // Course 1: 10 right, 6 wrong of 16 keyed (dy 4: net 8.5).
    keys[0] = QString(16, 'A');
    answers[0] = QString(10, 'A') + QString(6, 'B');
    // Course 2: X at question 7 is right for a blank too; blank key ignores the mark.
    keys[1] = "ABCDEAX B";
    answers[1] = "ABCDEA CB";
    // Course 3: a short answer line: missing positions are not counted.
    keys[2] = "AAAA";
    answers[2] = "AA";
    TaniConstants constants;
    constants.wrongsPerRight = 4;
    constants.counts = {20.0, 10.0, 0.0, std::nullopt};
    constants.coefficients = {2.0, 1.0, 1.0, 1.0, std::nullopt, std::nullopt};
    const TaniSheetScore s = scoreTaniSheet(keys, answers, constants);
    EXPECT_EQ(s.courses[0].right, 10);
    EXPECT_EQ(s.courses[0].wrong, 6);
    EXPECT_DOUBLE_EQ(s.courses[0].net, 8.5);
    EXPECT_DOUBLE_EQ(*s.courses[0].points, 17.0);
    EXPECT_EQ(s.courses[1].right, 8);
    EXPECT_EQ(s.courses[1].wrong, 0);
    EXPECT_EQ(s.courses[2].right, 2);
    EXPECT_EQ(s.courses[2].wrong, 0);
    EXPECT_EQ(s.courses[4].right, 0);            // empty keys of courses 5 and 6
    EXPECT_DOUBLE_EQ(*s.courses[4].points, 0.0); // an empty KAT5 counts as 0
    EXPECT_DOUBLE_EQ(*s.total, 17.0 + 8 + 2);
    EXPECT_DOUBLE_EQ(*s.rates[0], 42.5);
    EXPECT_DOUBLE_EQ(*s.rates[1], 80.0);
    EXPECT_FALSE(s.rates[2]);    // count 0: empty
    EXPECT_FALSE(s.rates[3]);    // no count: empty
    EXPECT_FALSE(s.overallRate); // a count of courses 1-4 is empty

    constants.counts = {20.0, 10.0, 0.0, 10.0};
    constants.coefficients[0] = std::nullopt;
    const TaniSheetScore t = scoreTaniSheet(keys, answers, constants);
    EXPECT_FALSE(t.courses[0].points); // an empty coefficient of courses 1-4 stays empty
    EXPECT_FALSE(t.total);
    EXPECT_DOUBLE_EQ(*t.overallRate, 100.0 * (8.5 + 8 + 2 + 0) / 40);

    // With net 13.75 of 20 questions the rate is 68.75.
    keys = {};
    answers = {};
    keys[0] = QString(20, 'A');
    answers[0] = QString(15, 'A') + QString(5, 'B');
    const TaniSheetScore u = scoreTaniSheet(keys, answers, constants);
    EXPECT_DOUBLE_EQ(*u.rates[0], 68.75);
}

TEST(TaniScoring, GenderCodesAndKeyFaults)
{
    const struct
    {
        const char* mark;
        int code;
    } cases[] = {{"1", 1}, {"K", 1}, {" A ", 1}, {"2", 2}, {"E", 2}, {"B", 2},
                 {"k", 0}, {" ", 0}, {"", 0},    {"3", 0}, {"KE", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(taniGenderCode(c.mark), c.code) << c.mark;
    EXPECT_FALSE(taniKeyFault("ABCDX "));
    const auto fault = taniKeyFault("AAZ");
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->first, 3);
    const auto small = taniKeyFault("ABx"); // "x" is no cancelled question
    ASSERT_TRUE(small);
    EXPECT_EQ(small->second, QChar('x'));
    EXPECT_FALSE(taniKeyFault(QString(50, 'A') + "Z")); // past question 50: no question
}
