// The one booklet rule over every exam type: a sheet read with a lower-case booklet letter
// is scored with that booklet's key and its result row stores the letter it was scored
// with, the row otherwise the same as for the sheet read with the capital.
#include "dbsfixture.h"
#include "fenfixture.h"
#include "lysfixture.h"
#include "tanifixture.h"
#include "ygsfixture.h"

#include <functional>

using namespace kuta;
using namespace kuta::test;
using scoring::EvaluationOutcome;

namespace {

// The one row of a result table, field by field.
QVariantMap onlyRow(dao::Database* db, const QString& table)
{
    QVariantMap row;
    auto rs = db->openTable(table);
    EXPECT_TRUE(rs) << table.toStdString();
    if (!rs)
        return row;
    rs->moveFirst();
    EXPECT_FALSE(rs->eof()) << table.toStdString() << ": no row";
    if (rs->eof())
        return row;
    for (const QString& field : rs->fieldNames())
        row.insert(field, rs->value(field));
    rs->moveNext();
    EXPECT_TRUE(rs->eof()) << table.toStdString() << ": more than one row";
    return row;
}

// Each case evaluates one sheet read with the given booklet letter in a new installation
// and gives its result row.
using RunSheet = std::function<QVariantMap(const QString& booklet)>;

// The result row of a run that scored its one sheet.
QVariantMap scoredRow(const scoring::EvaluationResult& r, dao::Database* db, const QString& table)
{
    EXPECT_EQ(r.outcome, EvaluationOutcome::Done) << r.detail.toStdString();
    EXPECT_TRUE(r.leftOut.isEmpty()) << r.leftOut.join('\n').toStdString();
    return onlyRow(db, table);
}

QVariantMap oss(const QString& booklet)
{
    ScoringFixture f;
    f.prepareExam();
    const auto r = f.evaluate(f.writeData({{"BERNA", "1", "1002", booklet, "EDCBAXAEDC", "EDCBA"}}));
    return scoredRow(r, f.db(), "oss12");
}

QVariantMap ygs(const QString& booklet)
{
    YgsFixture f;
    f.prepareExam();
    const auto r = f.evaluate(
        f.writeData({{"BERNA", "02", "102", booklet, "EDCBAE", "EDCBAAAA", "AAAAAAA", "EEEEEEEEE"}}));
    return scoredRow(r, f.db(), "ygs7");
}

QVariantMap fen(const QString& booklet)
{
    FenFixture f;
    f.prepareFenExam();
    const auto r = f.evaluateFen(
        f.writeFenData({{"BERNA", "1", "1002", booklet, "EDCBAEDCBA", "EDCBAAAEDC", "EDCBA", ""}}));
    return scoredRow(r, f.db(), "fen7");
}

QVariantMap lys(int lysNo, const QString& booklet)
{
    LysFixture f(lysNo);
    const auto& subjects = scoring::lysTest(lysNo).subjects;
    std::vector<double> counts(subjects.size(), 10);
    f.addConstants(counts);
    LysSheet sheet{{"Ad", "BERNA"}, {"E_GrNo", "1"}, {"E_Derno", "1002"}, {"E_Kt", booklet}};
    QStringList keysA, keysB;
    for (const scoring::LysSubject& subject : subjects) {
        keysA << "ABCDEABCDE";
        keysB << "EDCBAXFEDC";
        sheet[QString::fromLatin1(subject.stagingField)] = "EDCBA BEDC";
    }
    f.addKeys({{"A", keysA}, {"B", keysB}});
    const auto r = f.evaluateLys(f.writeLys({sheet}));
    return scoredRow(r, f.db(), f.resultTable());
}

QVariantMap tani(const QString& booklet)
{
    TaniFixture f;
    f.prepareTaniExam();
    const auto r = f.evaluateTani(f.writeTaniData(
        {{"BERNA", "0000001002", booklet, "EDCBAEDCBA", "EDCBAAAEDC", "EDCBA", "", "1", "E"}}));
    return scoredRow(r, f.db(), "tani7");
}

QVariantMap dbs(const QString& booklet)
{
    DbsFixture f;
    f.prepareDbsExam();
    f.setDbsValue("Cevap", "sozel_b", "EDCBAXFEDC");
    const auto r = f.evaluateDbs(f.writeDbsData({{"BERNA", "1", "1002", booklet, "EDCBA BEDC"}}));
    return scoredRow(r, f.dbs(), "oss5");
}

} // namespace

TEST(OneBookletRule, LowerCaseBookletStoresTheLetterScoredWith)
{
    struct Case
    {
        const char* type;
        RunSheet run;
        const char* bookletField;
    };
    const Case cases[] = {
        {"ÖSS", oss, "KT"},
        {"YGS", ygs, "KT"},
        {"Fen/SBS", fen, "E_KT"},
        {"LYS1", [](const QString& b) { return lys(1, b); }, "KT"},
        {"LYS2", [](const QString& b) { return lys(2, b); }, "KT"},
        {"LYS3", [](const QString& b) { return lys(3, b); }, "KT"},
        {"LYS4", [](const QString& b) { return lys(4, b); }, "KT"},
        {"TANI", tani, "E_KT"},
        {"DBS", dbs, "E_KT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const QVariantMap capital = c.run("B");
        const QVariantMap small = c.run("b");
        ASSERT_FALSE(capital.isEmpty());
        EXPECT_EQ(capital.value(c.bookletField).toString(), "B");
        EXPECT_EQ(small.value(c.bookletField).toString(), "B") << "stored as scored, not as read";
        // Scored with booklet B's key: the rest of the row, scores and marks, the same.
        for (auto it = capital.begin(); it != capital.end(); ++it)
            EXPECT_EQ(small.value(it.key()), it.value()) << it.key().toStdString();
    }
}
