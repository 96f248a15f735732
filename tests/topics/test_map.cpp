// The question-topic maps: one column read and written for questions 1..N.
#include "topics/entrymembers.h"
#include "topics/topicmap.h"
#include "topicsfixture.h"

using namespace kuta;
using topics::MapOutcome;

namespace {

QStringList codes(int n, const QString& code)
{
    return QStringList(n, code);
}

} // namespace

// The subject and booklet of each member name one column; texts outside the table none.
TEST(TopicMap, ColumnRules)
{
    struct Case
    {
        const topics::EntryMember* member;
        const char* subject;
        const char* booklet;
        const char* column;
    };
    const Case cases[] = {
        {&topics::konuGirisYMember(), "Matematik", "C", "MatC"},
        {&topics::konuGirisYMember(), "Türkçe", "E", "TurE"},
        {&topics::konuGirisYMember(), "Yab. Dil", "A", ""},
        {&topics::konuGirisMember(), "Yab. Dil", "B", "IngB"},
        {&topics::konuGirisMember(), "Sosyal", "A", "SosA"},
        {&topics::konuDbsMember(), "", "A", "TurA"},
        {&topics::konuDbsMember(), "", "E", "TurE"},
        {&topics::konuDbsMember(), "", "F", "MatA"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(topics::mapColumnFor(c.member->columns, QString::fromUtf8(c.subject), c.booklet), c.column)
            << c.subject << " " << c.booklet;
}

// The first save of a new exam adds the N rows; later saves change one column only.
TEST(TopicMap, FirstSaveAddsRowsLaterSavesChangeOneColumn)
{
    test::TopicsFixture f;
    db::CreateKonuYTable(f.main(), "7");
    auto r = topics::saveTopicColumn(f.main(), "KonuY7", "7", "MatC", codes(40, "M1"));
    ASSERT_EQ(r.outcome, MapOutcome::Done) << r.error.toStdString();
    QStringList expected;
    for (int q = 1; q <= 40; ++q)
        expected << QString::number(q) + "=M1";
    EXPECT_EQ(f.mapColumn(f.main(), "KonuY7", "MatC"), expected);
    EXPECT_EQ(f.mapColumn(f.main(), "KonuY7", "TurC"), expected.replaceInStrings("=M1", "=-"));

    QStringList second = codes(40, "");
    second[0] = "T1";
    ASSERT_EQ(topics::saveTopicColumn(f.main(), "KonuY7", "7", "TurC", second).outcome, MapOutcome::Done);
    ASSERT_EQ(topics::saveTopicColumn(f.main(), "KonuY7", "7", "MatC", codes(40, "M2")).outcome,
              MapOutcome::Done);
    EXPECT_EQ(f.main()->openTable("KonuY7")->recordCount(), 40);
    EXPECT_EQ(f.mapColumn(f.main(), "KonuY7", "TurC").mid(0, 2), (QStringList{"1=T1", "2= "}));
    EXPECT_EQ(f.mapColumn(f.main(), "KonuY7", "MatC").first(), "1=M2");
    EXPECT_EQ(f.mapColumn(f.main(), "KonuY7", "MatA").first(), "1=-");

    const auto load = topics::loadTopicColumn(f.main(), "KonuY7", "7", "TurC", 40);
    EXPECT_TRUE(load.hasRows);
    EXPECT_EQ(load.codes[0], QString("T1"));
    EXPECT_EQ(load.codes[1], QString("")); // a blank is no topic
    // Another exam's rows are not this one's.
    const auto other = topics::loadTopicColumn(f.main(), "KonuY7", "8", "TurC", 40);
    EXPECT_TRUE(other.hasRows);
    EXPECT_FALSE(other.codes[0].has_value());
}

// A map that can't be opened, or a column it lacks, is refused; a write the database
// refuses half-way leaves the map as it was.
TEST(TopicMap, RefusalsWriteNothing)
{
    test::TopicsFixture f;
    EXPECT_EQ(topics::saveTopicColumn(f.dbs(), "KonuD9", "9", "TurA", codes(120, "")).outcome,
              MapOutcome::NoMap);
    EXPECT_EQ(topics::loadTopicColumn(f.dbs(), "KonuD9", "9", "TurA", 120).outcome, MapOutcome::NoMap);
    EXPECT_EQ(topics::saveTopicColumn(f.dbs(), "", "", "TurA", codes(120, "")).outcome, MapOutcome::NoMap);
    db::CreateKonuDTable(f.dbs(), "9");
    EXPECT_EQ(topics::saveTopicColumn(f.dbs(), "KonuD9", "9", "IngA", codes(120, "")).outcome,
              MapOutcome::NoColumn);
    ASSERT_EQ(topics::saveTopicColumn(f.dbs(), "KonuD9", "9", "MatA", codes(120, "K")).outcome,
              MapOutcome::Done);

    // The 60th row added is refused: none of the rows before it stays.
    db::CreateKonuDTable(f.dbs(), "10");
    ASSERT_TRUE(f.dbs()->execute("CREATE TRIGGER refuse60 BEFORE INSERT ON [KonuD10] WHEN NEW.SoruNo = '60' "
                                 "BEGIN SELECT RAISE(ABORT, 'dolu'); END"));
    const auto refused = topics::saveTopicColumn(f.dbs(), "KonuD10", "10", "TurB", codes(120, "K"));
    EXPECT_EQ(refused.outcome, MapOutcome::WriteFailed);
    EXPECT_TRUE(refused.error.contains("dolu")) << refused.error.toStdString();
    EXPECT_EQ(f.dbs()->openTable("KonuD10")->recordCount(), 0);
    EXPECT_EQ(f.dbs()->transactionDepth(), 0);
    // A change refused half-way leaves the earlier codes.
    ASSERT_TRUE(f.dbs()->execute("CREATE TRIGGER refuse9 BEFORE UPDATE ON [KonuD9] WHEN NEW.SoruNo = '90' "
                                 "BEGIN SELECT RAISE(ABORT, 'dolu'); END"));
    EXPECT_EQ(topics::saveTopicColumn(f.dbs(), "KonuD9", "9", "MatA", codes(120, "L")).outcome,
              MapOutcome::WriteFailed);
    EXPECT_EQ(f.mapColumn(f.dbs(), "KonuD9", "MatA").first(), "1=K");
}
