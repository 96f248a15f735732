// The old-format workbook reader and the roster read from it.
#include "common/testutil.h"
#include "platform/office/xls.h"
#include "platform/office/xlsx.h"
#include "students/roster.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace kuta;
using namespace kuta::students;

namespace {
const QString kOkul = QStringLiteral(STUDENTS_FIXTURES "/okul.xls");
}

TEST(Workbook, FirstSheetAsCells)
{
    QString error;
    const auto sheet = office::readFirstSheet(kOkul, &error);
    ASSERT_TRUE(sheet) << error.toStdString();
    ASSERT_EQ(sheet->size(), 5u);
    ASSERT_EQ((*sheet)[0].size(), 5u);
    EXPECT_EQ((*sheet)[0][2].text, QStringLiteral("Şube"));
    EXPECT_EQ((*sheet)[2][1].kind, office::XlsCell::Kind::Text);
    EXPECT_EQ((*sheet)[3][1].kind, office::XlsCell::Kind::Number);
    EXPECT_EQ((*sheet)[3][1].number, 4512);
    EXPECT_EQ((*sheet)[4][1].kind, office::XlsCell::Kind::Empty);
}

TEST(Workbook, RosterFromTheThirdRow)
{
    // Ayrı, the default columns: number B, group C, name D, surname E.
    const ReadResult read = readRosterWorkbook(kOkul, {2, 3, 4, 5}, true);
    ASSERT_TRUE(read.ok) << read.reason.toStdString();
    ASSERT_EQ(read.rows.size(), 3u);
    EXPECT_EQ(read.rows[0].number, "123"); // the text "00123" as a number
    EXPECT_EQ(read.rows[0].group, "9A");
    EXPECT_EQ(read.rows[0].name, QStringLiteral("ÇİĞDEM"));
    EXPECT_EQ(read.rows[0].surname, QStringLiteral("ÖZIŞIK"));
    EXPECT_EQ(read.rows[1].number, "4512");
    EXPECT_EQ(read.rows[1].group, "10");
    EXPECT_EQ(read.rows[1].surname, "");
    EXPECT_EQ(read.rows[2].number, "");
    EXPECT_EQ(read.rows[2].name, "");
    EXPECT_EQ(registerRow(read.rows[0], 5, defaultGroupOrder()).number, "00123");
    EXPECT_EQ(registerRow(read.rows[1], 4, defaultGroupOrder()).number, "4512");

    // A column past the sheet, or below the first, gives empty texts.
    const ReadResult past = readRosterWorkbook(kOkul, {9, 0, 4, 5}, false);
    ASSERT_TRUE(past.ok);
    EXPECT_EQ(past.rows[0].number, "");
    EXPECT_EQ(past.rows[0].group, "");
    EXPECT_EQ(past.rows[0].surname, ""); // Bitişik: no surname
}

TEST(Workbook, OtherContentIsRefused)
{
    test::TempFolder folder;
    const QString xlsx = folder.file(QStringLiteral("Okul.xls"));
    {
        office::XlsxWriter writer(folder.file(QStringLiteral("yeni.xlsx")));
        writer.writeText(1, 1, QStringLiteral("Numara"));
        ASSERT_TRUE(writer.close());
    }
    ASSERT_TRUE(QFile::rename(folder.file(QStringLiteral("yeni.xlsx")), xlsx));
    for (const QString& path : {xlsx, folder.file(QStringLiteral("yok.xls"))}) {
        const ReadResult read = readRosterWorkbook(path, {2, 3, 4, 5}, false);
        EXPECT_FALSE(read.ok);
        EXPECT_FALSE(read.reason.isEmpty());
        EXPECT_TRUE(read.rows.empty());
    }
}
