// The table of exam-type facts: every row is walked against the schema of a new
// installation and the shared recordsets, so that a column filled in wrongly for
// one type shows here and not in that type's window.
#include "app/appstate.h"
#include "app/examtype.h"
#include "app/openers.h"
#include "common/installation.h"
#include "common/testutil.h"
#include "db/schema.h"

#include <QDir>
#include <QSet>

#include <gtest/gtest.h>

using namespace kuta;
using namespace kuta::app;

namespace {

// The shared-recordset entry that keeps a member (null for none).
const SharedRecordsetEntry* entryOf(RecordsetMember member)
{
    for (const SharedRecordsetEntry& e : sharedRecordsetTable())
        if (e.member == member)
            return &e;
    return nullptr;
}

struct Installation
{
    test::TempFolder folder;
    dao::Database main, dbs;
    Installation()
    {
        QString error;
        EXPECT_TRUE(test::newInstallation(folder.path(), &error)) << error.toStdString();
        EXPECT_TRUE(main.open(folder.file("kbr.mdb")));
        EXPECT_TRUE(dbs.open(folder.file("dbs.mdb")));
        db::runStartupSchemaSteps(&main, &dbs); // the LYS and TANI tables come from these
    }
    dao::Database& of(WhichDb which) { return which == WhichDb::Dbs ? dbs : main; }
};

// The table is non-empty, kept in the type's database, and has every field named.
void expectTable(Installation& inst, WhichDb which, const QString& table, RecordsetMember member,
                 const QStringList& fields)
{
    SCOPED_TRACE(table.toStdString());
    ASSERT_FALSE(table.isEmpty());
    auto rs = inst.of(which).openTable(table);
    ASSERT_TRUE(rs);
    for (const QString& field : fields)
        EXPECT_TRUE(rs->fieldInfo(field).has_value()) << field.toStdString();
    // The kept recordset of the table is the one the shared state opens on it.
    const SharedRecordsetEntry* entry = entryOf(member);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->table.toLower(), table.toLower());
    EXPECT_EQ(entry->db, which);
}

QStringList countFieldNames(const std::vector<CountField>& counts)
{
    QStringList names;
    for (const CountField& c : counts)
        names << QString::fromLatin1(c.field);
    return names;
}

} // namespace

TEST(ExamTypeTable, EveryRowMatchesTheSchemaAndTheSharedRecordsets)
{
    Installation inst;
    QSet<int> startValues;
    QSet<QString> names;
    for (ExamType type : allExamTypes()) {
        const ExamTypeInfo& t = info(type);
        SCOPED_TRACE(t.itemName.toStdString());
        EXPECT_EQ(t.type, type);
        EXPECT_FALSE(names.contains(t.itemName));
        names << t.itemName;
        EXPECT_FALSE(t.itemCaption.isEmpty());
        EXPECT_TRUE(examTypeColour(type).isValid());
        EXPECT_TRUE(t.captionWord.endsWith(' '));
        EXPECT_TRUE(t.backgroundPicture.startsWith("resim") && t.backgroundPicture.endsWith(".jpg"));
        if (t.startValue) {
            EXPECT_FALSE(startValues.contains(t.startValue));
            startValues << t.startValue;
            EXPECT_EQ(startExamType(t.startValue), type);
        }
        EXPECT_GE(t.examSlot, 0);
        EXPECT_LT(t.examSlot, 9);
        EXPECT_EQ(t.lysNo != 0, t.resultPrefix.startsWith("lys"));

        // Tables, fields and kept recordsets.
        expectTable(inst, t.db, t.constantsTable, t.constantsRs,
                    countFieldNames(t.countFields) +
                        QStringList{"S_No", "der_adi", "tarih", t.descriptionField});
        expectTable(inst, t.db, t.keyTable, t.keyRs, t.keyFields + QStringList{"S_No"});
        expectTable(inst, t.db, t.stagingTable, t.stagingRs, {"E_Adi", "E_Kt"});
        EXPECT_EQ(t.reportKeyTable.isEmpty(), t.reportKeyRs == nullptr);
        if (t.reportKeyRs) {
            expectTable(inst, t.db, t.reportKeyTable, t.reportKeyRs,
                        t.reportKeyFields + countFieldNames(t.reportCountFields));
            for (const QString& field : t.keyFields)
                EXPECT_TRUE(t.reportKeyFields.contains(field)) << field.toStdString();
        }
        if (!t.pointsTable.isEmpty()) {
            EXPECT_TRUE(inst.of(t.db).tableExists(t.pointsTable));
        }
        EXPECT_FALSE(t.resultPrefix.isEmpty());
        EXPECT_EQ(t.examTablePrefixes.isEmpty(), t.createTopicMap == nullptr);

        // Booklets run from A; every key field belongs to one of them.
        EXPECT_TRUE(t.booklets.startsWith('A'));
        EXPECT_EQ(t.booklets, QString("ABCDEF").left(t.booklets.size()));

        // The types read through the saved column layout take its letters of code page 857.
        EXPECT_EQ(t.sheetsByColumnLayout, t.sheetLetters == kuta::text::SheetLetters::Cp857Letters);

        // The windows of the type.
        EXPECT_FALSE(t.constantsOpener.isEmpty());
        EXPECT_FALSE(t.keyOpener.isEmpty());
        EXPECT_FALSE(t.checkOpener.isEmpty());
        EXPECT_EQ(t.topicEntryOpener.isEmpty(), t.topicCodeOpener.isEmpty());
    }
    EXPECT_EQ(startValues.size(), 9);
}

TEST(ExamTypeTable, FenAndSbsShareTheirExamAndTheirTables)
{
    const ExamTypeInfo& fen = info(ExamType::Fen);
    const ExamTypeInfo& sbs = info(ExamType::Sbs);
    EXPECT_EQ(fen.examSlot, sbs.examSlot);
    EXPECT_EQ(fen.constantsRs, sbs.constantsRs);
    EXPECT_EQ(fen.keyRs, sbs.keyRs);
    EXPECT_EQ(fen.vbColour, sbs.vbColour);
    EXPECT_EQ(fen.constantsOpener, opener::frmSabitSBS);
    // Every other type has a slot of its own.
    QSet<int> examSlots;
    for (ExamType type : allExamTypes())
        if (type != ExamType::Sbs)
            examSlots << info(type).examSlot;
    EXPECT_EQ(examSlots.size(), 9);
    // None is a row of empty values.
    const ExamTypeInfo& none = info(ExamType::None);
    EXPECT_EQ(none.vbColour, -1);
    EXPECT_TRUE(none.itemName.isEmpty());
    EXPECT_TRUE(none.constantsOpener.isEmpty());
    EXPECT_EQ(none.constantsRs, nullptr);
}
