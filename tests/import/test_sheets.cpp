// The ÖSS sheet import, the DBS key from the first sheet and taking that sheet out of
// the data file.
#include "common/lineforms.h"
#include "db/sheetcolumns.h"
#include "import/transfer.h"
#include "importfixture.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace kuta;
using namespace kuta::import;
using kuta::test::ImportDbFixture;
using kuta::test::sheetLine;
using kuta::test::tableRows;

TEST(OssImport, SheetsAreStoredAsRead)
{
    ImportDbFixture f;
    EXPECT_EQ(db::ossSheetLayout().lineLength, 279);
    EXPECT_EQ(db::ossSheetLayout().recordLength, 281);

    const QByteArray full = sheetLine(279, {{1, "\x80"
                                                "EL\x9F"
                                                "K"},
                                            {19, "1"},
                                            {22, " 123 "},
                                            {27, "B"},
                                            {28, "2"},
                                            {29, "12345678901"},
                                            {40, "A"},
                                            {70, "S"},
                                            {100, "M"},
                                            {130, "F"},
                                            {160, "T2"},
                                            {279, "Z"}});
    const QByteArray blanks(279, ' ');
    const QByteArray unnamed = sheetLine(279, {{40, "A"}});
    const QByteArray shortLine = "KISA";
    const QByteArray longLine = sheetLine(279, {{1, "UZUN"}}) + "FAZLA";
    const QString path = f.dataFile(full + "\r\n\r\n" + unnamed + "\r\n" + shortLine + "\r" + longLine +
                                    "\n" + blanks + "\r\n" + full);

    const ImportResult r = importOssSheetFile(f.mainDb, path);
    ASSERT_EQ(r.outcome, TransferOutcome::Stored) << r.error.toStdString();
    EXPECT_EQ(r.rows, 5); // the empty line and the blank one are skipped
    const auto rows = tableRows(f.mainDb, "OSGECICI");
    ASSERT_EQ(rows.size(), 5u);
    // No conversion: the code page 857 bytes stay as Windows-1254 reads them.
    EXPECT_EQ(rows[0]["E_Adi"].toString(), QString::fromUtf8("\u20ACEL\u0178K") + QString(13, ' '));
    EXPECT_EQ(rows[0]["E_DERNO"].toString(), " 123 ");
    EXPECT_EQ(rows[0]["E_Kt"].toString(), "B");
    EXPECT_EQ(rows[0]["E_CevSoz1"].toString(), "A" + QString(29, ' ') + "S" + QString(29, ' '));
    EXPECT_EQ(rows[0]["E_CevSay1"].toString(), "M" + QString(29, ' ') + "F" + QString(29, ' '));
    EXPECT_EQ(rows[0]["E_CEVSOZ2"].toString(), "T2" + QString(58, ' '));
    EXPECT_EQ(rows[0]["E_CEVSAY2"].toString(), QString(59, ' ') + "Z");
    // No name, no booklet: blank texts, booklet "A".
    EXPECT_EQ(rows[1]["E_Adi"].toString(), QString(18, ' '));
    EXPECT_EQ(rows[1]["E_Kt"].toString(), "A");
    // Shorter than 27 characters: no booklet.
    EXPECT_EQ(rows[2]["E_Adi"].toString(), "KISA");
    EXPECT_EQ(rows[2]["E_Kt"].toString(), "");
    // Characters after column 279 are ignored.
    EXPECT_EQ(rows[3]["E_CEVSAY2"].toString(), QString(60, ' '));

    // A second import replaces the first; a file of empty lines leaves the table empty.
    ASSERT_EQ(importOssSheetFile(f.mainDb, f.dataFile(unnamed, "iki.dat")).rows, 1);
    EXPECT_EQ(tableRows(f.mainDb, "OSGECICI").size(), 1u);
    EXPECT_EQ(importOssSheetFile(f.mainDb, f.dataFile("\r\n\r\n", "bos.dat")).outcome,
              TransferOutcome::NoRows);
    EXPECT_EQ(tableRows(f.mainDb, "OSGECICI").size(), 0u);
    // A file that can't be read leaves the table alone.
    ASSERT_EQ(importOssSheetFile(f.mainDb, path).rows, 5);
    EXPECT_EQ(importOssSheetFile(f.mainDb, f.folder.file("yok.dat")).outcome, TransferOutcome::FileError);
    EXPECT_EQ(tableRows(f.mainDb, "OSGECICI").size(), 5u);
}

TEST(DbsKey, BookletLetters)
{
    struct Case
    {
        const char* booklet;
        const char* field;
    } cases[] = {{"A", "sozel_a"}, {"B", "sozel_b"}, {"E", "sozel_e"}, {"F", "sozel_a1"}, {"b", ""},
                 {"G", ""},        {"*", ""},        {" ", ""},        {"", ""},          {"BC", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(dbsKeyField(c.booklet), QString::fromLatin1(c.field)) << c.booklet;
}

TEST(DbsKey, StoredInTheExamsKeyRow)
{
    ImportDbFixture f;
    const QString answers = "ABCD " + QString(115, 'E');
    // No row yet: a new one with the number and the one booklet.
    ASSERT_EQ(storeDbsKey(f.dbsDb, "7", "B", answers).outcome, KeyOutcome::Stored);
    auto rows = tableRows(f.dbsDb, "Cevap");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["S_No"].toString(), "7");
    EXPECT_EQ(rows[0]["sozel_b"].toString(), answers);
    EXPECT_TRUE(rows[0]["sozel_a"].isNull());

    // The same exam again: the row's other booklets stay; F goes to sozel_a1.
    ASSERT_EQ(storeDbsKey(f.dbsDb, "7", "F", "FFF").outcome, KeyOutcome::Stored);
    rows = tableRows(f.dbsDb, "Cevap");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["sozel_b"].toString(), answers);
    EXPECT_EQ(rows[0]["sozel_a1"].toString(), "FFF");

    EXPECT_EQ(storeDbsKey(f.dbsDb, "7", "*", "X").outcome, KeyOutcome::BadBooklet);
    EXPECT_EQ(storeDbsKey(f.dbsDb, "", "A", "X").outcome, KeyOutcome::NoExam);
}

TEST(DbsKey, AKeyThatBreaksTheKeyRuleIsNotStored)
{
    struct Case
    {
        const char* what;
        QString answers;
        keys::KeyCheck check;
        int position;
    };
    const Case cases[] = {
        {"an asterisk", "AB*DE", keys::KeyCheck::WrongCharacter, 3},
        {"a lower-case letter", "ABCDe", keys::KeyCheck::WrongCharacter, 5},
        {"a letter past O", "P", keys::KeyCheck::WrongCharacter, 1},
        {"a digit after blanks", "A  1", keys::KeyCheck::WrongCharacter, 4},
        {"more than 120 questions", QString(121, 'A'), keys::KeyCheck::TooLong, 0},
    };
    for (const Case& c : cases) {
        ImportDbFixture f;
        ASSERT_EQ(storeDbsKey(f.dbsDb, "7", "A", "ABCDE").outcome, KeyOutcome::Stored);
        const KeyResult r = storeDbsKey(f.dbsDb, "7", "A", c.answers);
        EXPECT_EQ(r.outcome, KeyOutcome::WrongKey) << c.what;
        EXPECT_EQ(r.check.outcome, c.check) << c.what;
        EXPECT_EQ(r.check.position, c.position) << c.what;
        // The row keeps the key it had; another exam gets no row.
        EXPECT_EQ(storeDbsKey(f.dbsDb, "8", "B", c.answers).outcome, KeyOutcome::WrongKey) << c.what;
        const auto rows = tableRows(f.dbsDb, "Cevap");
        ASSERT_EQ(rows.size(), 1u) << c.what;
        EXPECT_EQ(rows[0]["sozel_a"].toString(), "ABCDE") << c.what;
    }
    // The widest key there is, with every kind of key character, is stored.
    const QString widest = QString("ABCDEFGHIJKLMNOX ").repeated(8).left(120);
    ImportDbFixture f;
    EXPECT_EQ(storeDbsKey(f.dbsDb, "7", "A", widest).outcome, KeyOutcome::Stored);
}

TEST(DbsKey, KeySheetLineIsTakenOutWithABackup)
{
    test::TempFolder program;
    test::TempFolder data;
    struct Case
    {
        QByteArray before;
        QByteArray after;
    } cases[] = {
        {"KEY\r\nS1\r\n\r\nS3", "S1\r\n\r\nS3"}, // empty lines kept, the last without its end
        {"KEY\rS1\rS2\r", "S1\rS2\r"},           // CR line ends
        {"KEY\nS1\n\nS3\n", "S1\n\nS3\n"},       // LF line ends
        {"KEY\r\nS1\nS2\r\n", "S1\nS2\r\n"},     // each line keeps its own line end
        {"KEY\nS1\r\n", "S1\r\n"},               // a lone LF ends the key line
        {"KEY\r\n", ""},                         // the key line alone
        {"KEY", ""},                             // ... without its line end
        {"K\x80Y\r\nS\x9F\r\n", "S\x9F\r\n"},    // bytes kept as they are
        {"\xEF\xBB\xBFKEY\r\nS1\r\n", "S1\r\n"}, // the byte-order mark goes with the key line
        {"KEY\r\nS1\r\n\x1a", "S1\r\n\x1a"},     // the end-of-file mark stays
    };
    for (const Case& c : cases) {
        const QString path = data.file("dbs.dat");
        ASSERT_TRUE(test::writeBytes(path, c.before));
        const RemoveResult r = removeKeySheetLine(path, program.path());
        ASSERT_EQ(r.outcome, RemoveOutcome::Removed) << r.error.toStdString();
        EXPECT_EQ(test::readBytes(path), c.after) << c.before.constData();
        EXPECT_EQ(test::readBytes(program.file("yedek.dat")), c.before);
        EXPECT_FALSE(QFile::exists(path + ".yeni"));
    }
    // Every form of the same lines: the file reads the same lines after it, but the first.
    const QList<QByteArray> sheets = {"KEY  b  ABCDE", "ALI  A  ABCDA", "VELI A  EDCBA"};
    for (const test::LineForm& form : test::lineForms()) {
        SCOPED_TRACE(form.what);
        const QString path = data.file("bicim.dat");
        const QByteArray bytes = form.make(sheets);
        ASSERT_TRUE(test::writeBytes(path, bytes));
        ASSERT_EQ(removeKeySheetLine(path, program.path()).outcome, RemoveOutcome::Removed);
        EXPECT_EQ(text::textLines(test::readBytes(path)), text::textLines(bytes).mid(1));
    }
    // A file without a line has no key line; nothing changes.
    for (const QByteArray& none : {QByteArray(), QByteArray("\x1a"), QByteArray("\xEF\xBB\xBF\x1a\r\n")}) {
        const QString empty = data.file("bos.dat");
        ASSERT_TRUE(test::writeBytes(empty, none));
        EXPECT_EQ(removeKeySheetLine(empty, program.path()).outcome, RemoveOutcome::NoLine);
        EXPECT_EQ(test::readBytes(empty), none);
    }
    EXPECT_EQ(removeKeySheetLine(data.file("yok.dat"), program.path()).outcome, RemoveOutcome::ReadError);
}

TEST(DbsKey, AFailedBackupLeavesTheDataFileWhole)
{
    test::TempFolder data;
    const QString path = data.file("dbs.dat");
    ASSERT_TRUE(test::writeBytes(path, "KEY\r\nS1\r\n"));
    const RemoveResult r = removeKeySheetLine(path, data.file("yok/klasor"));
    EXPECT_EQ(r.outcome, RemoveOutcome::BackupError);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(test::readBytes(path), "KEY\r\nS1\r\n");
    EXPECT_FALSE(QFile::exists(path + ".yeni"));
}
