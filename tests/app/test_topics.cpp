// Topic look-ups between topic codes and names, each on its own connection.
#include "app/topics.h"
#include "common/testutil.h"
#include "platform/dao/dao.h"

#include <gtest/gtest.h>

using namespace kuta::app;
using namespace kuta::dao;
using kuta::test::TempFolder;
using kuta::test::writeBytes;

namespace {

class TopicsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = dir.file("kbr.mdb");
        Database db;
        ASSERT_TRUE(db.create(path));
        for (const QString& name : {QStringLiteral("Konular"), QStringLiteral("KonularY")}) {
            TableDef def = db.createTableDef(name);
            ASSERT_TRUE(def.appendField(integer("E_GrNo")));
            ASSERT_TRUE(def.appendField(text("E_GrAd", 25)));
            ASSERT_TRUE(def.appendField(text("E_Ders", 20)));
            ASSERT_TRUE(def.appendIndex({"E_GrNo", {"E_GrNo"}}));
            ASSERT_TRUE(db.appendTableDef(def)) << db.lastError().toStdString();
        }
        // In table order; codes deliberately not ascending.
        const QList<QPair<int, QVariant>> rows = {
            {10, "Kümeler"}, {2, "Sayılar"},  {3, QVariant()},
            {4, "Olasılık"}, {1, "Olasılık"}, {8, "Türkiye'nin Yer Şekilleri"},
        };
        auto rs = db.openTable("Konular");
        ASSERT_TRUE(rs);
        for (const auto& [code, name] : rows) {
            ASSERT_TRUE(rs->addNew());
            ASSERT_TRUE(rs->setValue("E_GrNo", code));
            if (!name.isNull()) {
                ASSERT_TRUE(rs->setValue("E_GrAd", name));
            }
            ASSERT_TRUE(rs->update()) << db.lastError().toStdString();
        }
    }

    TempFolder dir;
    QString path;
};

} // namespace

TEST_F(TopicsTest, NameByCode)
{
    struct Case
    {
        QVariant code;
        QString name;
    };
    const Case cases[] = {
        {2, "Sayılar"},
        {QStringLiteral("10"), "Kümeler"},
        {QStringLiteral(" 4"), "Olasılık"},
        {1, "Olasılık"},
        {8, "Türkiye'nin Yer Şekilleri"},
        {99, ""},
        {3, ""},                     // the topic has no name
        {QStringLiteral("abc"), ""}, // not a code the index can take
        {QStringLiteral(""), ""},
        {QVariant(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TopicNameByCode(path, "Konular", c.code), c.name) << c.code.toString().toStdString();
}

TEST_F(TopicsTest, CodeByName)
{
    struct Case
    {
        QString name;
        QString code;
    };
    const Case cases[] = {
        {"Sayılar", "2"},
        {"KÜMELER", "10"},                  // case does not count, Turkish letters included
        {"OLASILIK", "4"},                  // two rows carry the name: the first in table order
        {"Türkiye'nin Yer Şekilleri", "8"}, // an apostrophe is searched for as it stands
        {"Türkiye", ""},
        {"", ""}, // the nameless topic gives nothing
        {"x' or '1'='1", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TopicCodeByName(path, "Konular", c.name), c.code) << c.name.toStdString();
}

TEST_F(TopicsTest, EmptyListMissingTableOrFileGiveNothing)
{
    EXPECT_EQ(TopicNameByCode(path, "KonularY", 2), "");
    EXPECT_EQ(TopicCodeByName(path, "KonularY", "Sayılar"), "");
    EXPECT_EQ(TopicNameByCode(path, "Yok", 2), "");
    EXPECT_EQ(TopicCodeByName(path, "Yok", "Sayılar"), "");
    EXPECT_EQ(TopicNameByCode(dir.file("yok.mdb"), "Konular", 2), "");
    EXPECT_EQ(TopicCodeByName(dir.file("yok.mdb"), "Konular", "Sayılar"), "");
    EXPECT_FALSE(QFileInfo::exists(dir.file("yok.mdb"))); // a look-up never creates a file
    ASSERT_TRUE(writeBytes(dir.file("bozuk.mdb"), "not a database"));
    EXPECT_EQ(TopicNameByCode(dir.file("bozuk.mdb"), "Konular", 2), "");
}

TEST_F(TopicsTest, LooksUpWhileAnotherConnectionHoldsTheFile)
{
    Database main;
    ASSERT_TRUE(main.open(path));
    auto held = main.openTable("Konular");
    ASSERT_TRUE(held && held->moveLast());
    EXPECT_EQ(TopicNameByCode(path, "Konular", 10), "Kümeler");
    EXPECT_EQ(TopicCodeByName(path, "Konular", "sayılar"), "2");
    EXPECT_TRUE(held->hasCurrent());
    EXPECT_EQ(held->value("E_GrNo").toInt(), 8); // the caller's recordset is not moved
}
