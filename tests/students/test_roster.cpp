// The roster's plain functions: nets, group codes, register rows, the text reader and
// the store in one transaction.
#include "common/installation.h"
#include "common/lineforms.h"
#include "common/testutil.h"
#include "platform/text/codepage.h"
#include "platform/text/lines.h"
#include "platform/text/turkish.h"
#include "students/roster.h"

#include <QLocale>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace kuta;
using namespace kuta::students;

// Net takes a quarter point per wrong answer and never goes below zero: 30 right and 8 wrong give
// 30 - 2 = 28, 12 and 3 give 11.25, and 2 and 20 give 0. The label uses a decimal comma and drops
// a zero fraction under both default locales.
TEST(Roster, NetAndItsLabel)
{
    struct Case
    {
        double right, wrong, net;
        const char* label;
    };
    const Case cases[] = {
        {30, 8, 28, "28"}, {12, 3, 11.25, "11,25"}, {2, 20, 0, "0"}, {7, 0, 7, "7"}, {0, 1, 0, "0"}};
    for (const QLocale& locale : {QLocale(QLocale::Turkish, QLocale::Turkey), QLocale(QLocale::English)}) {
        QLocale::setDefault(locale);
        for (const Case& c : cases) {
            EXPECT_DOUBLE_EQ(Net(c.right, c.wrong), c.net);
            EXPECT_EQ(netText(Net(c.right, c.wrong)), QString::fromUtf8(c.label))
                << c.right << " " << c.wrong;
        }
    }
    // Resets the default locale so the locale set in the loop does not carry into later tests.
    QLocale::setDefault(QLocale::c());
}

// A group code is three characters made from the group's number and its letter's place in the
// order. A letter missing from the order counts as none: lower-case "9a" and "9J" under the
// default order both give "009", and an empty group gives "000".
TEST(Roster, GroupCodes)
{
    struct Case
    {
        const char* group;
        const char* order; // nullptr: the default order
        const char* code;
    };
    const Case cases[] = {{"9A", nullptr, "901"},
                          {"9-B", nullptr, "902"},
                          {"11F", nullptr, "110"},
                          {"9L", nullptr, "910"},
                          {"A", nullptr, "001"},
                          {"12", nullptr, "012"},
                          {"5", nullptr, "005"},
                          {"9a", nullptr, "009"},
                          {"9J", nullptr, "009"},
                          {"", nullptr, "000"},
                          // The 29 letters: Ç is fourth, K fourteenth.
                          {"9Ç", "ABCÇDEFGĞHIİJKLMNOÖPRSŞTUÜVYZ", "904"},
                          {"K", "ABCÇDEFGĞHIİJKLMNOÖPRSŞTUÜVYZ", "014"},
                          // A doubled letter takes its first place.
                          {"9B", "ABAB", "902"},
                          {"9A", "XAYA", "902"}};
    // A null order in a case stands for defaultGroupOrder().
    for (const Case& c : cases) {
        const QString order = c.order ? QString::fromUtf8(c.order) : defaultGroupOrder();
        EXPECT_EQ(GroupCode(QString::fromUtf8(c.group), order), QString::fromUtf8(c.code)) << c.group;
    }
    // The Turkish order used in the cases above must have exactly 29 letters, so Ç lands fourth
    // and K fourteenth.
    EXPECT_EQ(turkishAlphabet().size(), 29);
}

// The number is padded with leading zeros to the width and cut to it from the left: "1234567" at
// width 5 keeps "12345", "4512" at width 3 keeps "451", and an empty number becomes all zeros.
TEST(Roster, RegisterRowsNumbersAndNames)
{
    struct Case
    {
        const char* number;
        int width;
        const char* stored;
    };
    const Case numbers[] = {{"123", 5, "00123"}, {"1234567", 5, "12345"}, {"12345", 5, "12345"},
                            {"", 5, "00000"},    {"123", 8, "00000123"},  {"4512", 3, "451"}};
    for (const Case& c : numbers)
        EXPECT_EQ(registerRow({QString(), QString::fromUtf8(c.number), QString(), QString()}, c.width,
                              defaultGroupOrder())
                      .number,
                  QString::fromUtf8(c.stored));

    // Bitişik: the whole name and a blank; Ayrı: name, blank, surname; always 20 characters.
    EXPECT_EQ(registerRow({"9A", "1", QStringLiteral("AYŞE YILMAZ"), ""}, 5, defaultGroupOrder()).name,
              QStringLiteral("AYŞE YILMAZ         "));
    // When a surname is given, it follows the name after one blank, and the result is padded to 20
    // characters.
    EXPECT_EQ(
        registerRow({"9A", "1", QStringLiteral("ALİ"), QStringLiteral("VELİ")}, 5, defaultGroupOrder()).name,
        QStringLiteral("ALİ VELİ            "));
    // A name of 25 letters is cut to its first 20.
    EXPECT_EQ(registerRow({"9A", "1", "ABCDEFGHIJKLMNOPQRSTUVWXY", ""}, 5, defaultGroupOrder()).name,
              QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    // An empty row still yields a name of 20 blanks.
    EXPECT_EQ(registerRow({"", "", "", ""}, 5, defaultGroupOrder()).name, QString(20, u' '));
}

// columns takes 1-based, inclusive positions.
TEST(Roster, ColumnsAndLines)
{
    const QString line = QStringLiteral("AB9-A  X");
    EXPECT_EQ(columns(line, 3, 7), QStringLiteral("9-A  "));
    // A start after the end gives nothing.
    EXPECT_EQ(columns(line, 5, 4), QString());
    // A start of 0 gives nothing.
    EXPECT_EQ(columns(line, 0, 4), QString());
    // An end past the line's end gives the rest of the line from the start position.
    EXPECT_EQ(columns(line, 7, 20), QStringLiteral(" X"));
}

namespace {

// Columns: group 1-3, number 4-8, name 9-18, surname 19-28.
const TextColumns kColumns = {1, 3, 4, 8, 9, 18, 19, 28};

// Encodes the lines in code page 857, the encoding the text reader converts from.
QByteArray line857(const QString& text)
{
    return text::encode(text, text::CodePage::Cp857);
}

} // namespace

// The file mixes CRLF, a lone CR and a lone LF, and its last line is shorter than the name
// columns.
TEST(Roster, TextFileIn857WithMixedLineEnds)
{
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("liste.txt"));
    QByteArray bytes = line857(QStringLiteral("9A   123ŞÜKRÜ     GÜNEŞ     ")) + "\r\n" +
                       line857(QStringLiteral("10B 4512ÇİĞDEM    ÖZIŞIK    ")) + "\r" +
                       line857(QStringLiteral("9C     7ALİ       VELİ")) + "\n" +
                       line857(QStringLiteral("9D 7")) + "\r\n";
    ASSERT_TRUE(test::writeBytes(path, bytes));

    // The last argument splits name and surname into their own columns; with false, as in the LF
    // read below, the surname stays empty.
    const ReadResult mixed = readRosterText(path, kColumns, true);
    ASSERT_TRUE(mixed.ok);
    ASSERT_EQ(mixed.rows.size(), 4u); // the lone LF ends the third line as any line end does
    EXPECT_EQ(mixed.rows[0].name, QStringLiteral("ŞÜKRÜ"));
    EXPECT_EQ(mixed.rows[0].surname, QStringLiteral("GÜNEŞ"));
    EXPECT_EQ(mixed.rows[1].group, QStringLiteral("10B"));
    EXPECT_EQ(mixed.rows[1].number, QStringLiteral("4512"));
    EXPECT_EQ(mixed.rows[1].name, QStringLiteral("ÇİĞDEM"));
    EXPECT_EQ(mixed.rows[1].surname, QStringLiteral("ÖZIŞIK"));
    EXPECT_EQ(mixed.rows[2].name, QStringLiteral("ALİ"));
    EXPECT_EQ(mixed.rows[2].surname, QStringLiteral("VELİ"));
    EXPECT_EQ(mixed.rows[3].group, QStringLiteral("9D"));

    // LF line ends; an empty line is a row too.
    bytes.replace("\r\n", "\n").replace('\r', '\n');
    // The extra LF after the final LF leaves an empty last line, read as a fifth row with an empty
    // group. The trailing CRLF in the first read made no such row.
    ASSERT_TRUE(test::writeBytes(path, bytes + "\n"));
    const ReadResult lf = readRosterText(path, kColumns, false);
    ASSERT_TRUE(lf.ok);
    ASSERT_EQ(lf.rows.size(), 5u);
    EXPECT_EQ(lf.rows[2].name, QStringLiteral("ALİ"));
    EXPECT_EQ(lf.rows[2].surname, QString()); // Bitişik: no surname
    EXPECT_EQ(lf.rows[3].group, QStringLiteral("9D"));
    EXPECT_EQ(lf.rows[4].group, QString());

    // Every form of the same lines gives a row of each line, as the file's lines stand.
    const QList<QByteArray> lines = {line857(QStringLiteral("9A   123ŞÜKRÜ     GÜNEŞ     ")),
                                     line857(QStringLiteral("10B 4512ÇİĞDEM    ÖZIŞIK    ")),
                                     line857(QStringLiteral("9C     7ALİ       VELİ"))};
    // For every line form, the expected rows come from text::textLines, then OemToAnsiTurkish,
    // then rawRowOfLine. readRosterText must therefore split and convert the lines exactly as that
    // chain does.
    for (const test::LineForm& form : test::lineForms()) {
        SCOPED_TRACE(form.what);
        const QByteArray file = form.make(lines);
        ASSERT_TRUE(test::writeBytes(path, file));
        const ReadResult read = readRosterText(path, kColumns, true);
        ASSERT_TRUE(read.ok);
        const QStringList texts = text::textLines(file);
        ASSERT_EQ(read.rows.size(), size_t(texts.size()));
        QStringList names;
        for (size_t i = 0; i < read.rows.size(); ++i) {
            const RawRow expected = rawRowOfLine(text::OemToAnsiTurkish(texts[qsizetype(i)]), kColumns, true);
            EXPECT_EQ(read.rows[i].group, expected.group) << i;
            EXPECT_EQ(read.rows[i].number, expected.number) << i;
            EXPECT_EQ(read.rows[i].name, expected.name) << i;
            if (!read.rows[i].name.isEmpty())
                names << read.rows[i].name;
        }
        // Only forms not marked cut are required to keep all three names, in their order.
        if (!form.cut) {
            EXPECT_EQ(names, (QStringList{QStringLiteral("ŞÜKRÜ"), QStringLiteral("ÇİĞDEM"),
                                          QStringLiteral("ALİ")}));
        }
    }

    // A missing file fails with a non-empty reason rather than with an empty roster.
    const ReadResult missing = readRosterText(folder.file(QStringLiteral("yok.txt")), kColumns, false);
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.reason.isEmpty());
}

namespace {

// A fresh installation whose dbs.mdb is opened directly, so that the tests can read the Ogrenci
// table storeRoster writes.
struct Register
{
    test::TempFolder folder;
    dao::Database db;
    Register()
    {
        QString error;
        EXPECT_TRUE(test::newInstallation(folder.path(), &error)) << error.toStdString();
        EXPECT_TRUE(db.open(folder.file(QStringLiteral("dbs.mdb"))));
    }
    QStringList rows(const QString& field)
    {
        QStringList out;
        auto rs = db.openTable(QStringLiteral("Ogrenci"));
        for (rs->moveFirst(); rs && !rs->eof(); rs->moveNext())
            out << rs->text(field);
        return out;
    }
};

// Students of group 9A numbered 1 to n, with each number zero-padded to `width`.
std::vector<RegisterRow> someRows(int n, int width = 5)
{
    std::vector<RegisterRow> rows;
    for (int i = 1; i <= n; ++i)
        rows.push_back(registerRow({"9A", QString::number(i), QStringLiteral("ÖĞRENCİ %1").arg(i), ""}, width,
                                   defaultGroupOrder()));
    return rows;
}

} // namespace

TEST(Roster, StoreAddsOrReplacesInOneTransaction)
{
    Register reg;
    // The last two flags are the DBS layout and the deletion of the old rows; false and false only
    // adds.
    StoreResult first = storeRoster(&reg.db, someRows(3), false, false);
    EXPECT_EQ(first.outcome, StoreOutcome::Stored);
    EXPECT_EQ(first.added, 3);
    EXPECT_EQ(storeRoster(&reg.db, someRows(3), false, false).added, 3);
    EXPECT_EQ(reg.rows(QStringLiteral("E_DERNO")).size(), 6); // added twice: every student twice
    // With the old rows deleted, only the two new students remain.
    EXPECT_EQ(storeRoster(&reg.db, someRows(2), false, true).added, 2);
    EXPECT_EQ(reg.rows(QStringLiteral("E_DERNO")), (QStringList{"00001", "00002"}));
    // Group 9A is stored as its code 901.
    EXPECT_EQ(reg.rows(QStringLiteral("E_Grno")), (QStringList{"901", "901"}));
    EXPECT_EQ(reg.rows(QStringLiteral("E_OgrNo")), (QStringList{"", ""}));

    // DBS: the number, eight wide, goes to E_OgrNo and E_DERNO stays empty.
    EXPECT_EQ(storeRoster(&reg.db, someRows(1, 8), true, true).added, 1);
    EXPECT_EQ(reg.rows(QStringLiteral("E_OgrNo")), (QStringList{"00000001"}));
    EXPECT_EQ(reg.rows(QStringLiteral("E_DERNO")), (QStringList{""}));
}

// A failing insert must undo the whole store, so the old rows deleted at its start come back.
TEST(Roster, RefusedRowRollsBackTheDeletionToo)
{
    Register reg;
    ASSERT_EQ(storeRoster(&reg.db, someRows(2), false, false).added, 2);
    // The register refuses the third student of the next import.
    ASSERT_EQ(sqlite3_exec(reg.db.handle(),
                           "CREATE TRIGGER refuse BEFORE INSERT ON Ogrenci WHEN NEW.E_DERNO = '00003' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // This store was meant to delete the old rows; refusedRow counts from 1, so the trigger's
    // third student is row 3.
    const StoreResult result = storeRoster(&reg.db, someRows(5), false, true);
    EXPECT_EQ(result.outcome, StoreOutcome::RowRefused);
    EXPECT_EQ(result.refusedRow, 3);
    EXPECT_EQ(result.added, 0);
    EXPECT_FALSE(result.reason.isEmpty());
    EXPECT_EQ(reg.rows(QStringLiteral("E_DERNO")), (QStringList{"00001", "00002"}));
    // No transaction is left open after the rollback.
    EXPECT_EQ(reg.db.transactionDepth(), 0);

    // A null database is reported as NoDatabase.
    EXPECT_EQ(storeRoster(nullptr, someRows(1), false, true).outcome, StoreOutcome::NoDatabase);
}

// 10A and 10B both give code 100, so they are listed once as "code: groups". The second 10A row is
// not listed again, and 9A with code 901 shares with no group.
TEST(Roster, SharedGroupCodesAreListed)
{
    const std::vector<RawRow> rows = {
        {"10A", "1", "", ""}, {"10B", "2", "", ""}, {"10A", "3", "", ""}, {"9A", "4", "", ""}};
    EXPECT_EQ(sharedGroupCodes(rows, defaultGroupOrder()), (QStringList{"100: 10A, 10B"}));
    // A single row can share its code with nothing.
    EXPECT_TRUE(sharedGroupCodes({rows[3]}, defaultGroupOrder()).isEmpty());
}

// The settings file holds one value per line: the surname flag, eight text columns, then four
// workbook columns.
TEST(Roster, TransferSettingsFile)
{
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("Aktar.ini"));
    // Missing: Bitişik, empty text columns, workbook columns 2 3 4 5.
    TransferSettings missing = readTransferSettings(path);
    EXPECT_FALSE(missing.separateSurname);
    EXPECT_EQ(missing.textColumns[0], QString());
    EXPECT_EQ(missing.workbookColumns, (std::array<QString, 4>{"2", "3", "4", "5"}));

    // Nine lines: the text columns as stored, the default workbook columns.
    ASSERT_TRUE(test::writeBytes(path, " 1 \r\n 1 \r\n 3 \r\n 4 \r\n 8 \r\n 9 \r\n 18 \r\n 19 \r\n 28 \r\n"));
    TransferSettings nine = readTransferSettings(path);
    EXPECT_TRUE(nine.separateSurname);
    EXPECT_EQ(nine.textColumns, (std::array<QString, 8>{"1", "3", "4", "8", "9", "18", "19", "28"}));
    EXPECT_EQ(nine.workbookColumns, (std::array<QString, 4>{"2", "3", "4", "5"}));

    // An empty box is written as 0 and comes back as "0"; the file is replaced whole.
    ASSERT_TRUE(
        writeTransferSettings(path, false, {"1", "3", "", "8x", "9", "18", "19", "28"}, {"6", "", "4", "5"}));
    EXPECT_EQ(test::readBytes(path), QByteArray(" 0 \r\n 1 \r\n 3 \r\n 0 \r\n 8 \r\n 9 \r\n 18 \r\n 19 \r\n "
                                                "28 \r\n 6 \r\n 0 \r\n 4 \r\n 5 \r\n"));
    TransferSettings back = readTransferSettings(path);
    EXPECT_EQ(back.textColumns[2], "0");
    EXPECT_EQ(back.workbookColumns, (std::array<QString, 4>{"6", "0", "4", "5"}));
}
