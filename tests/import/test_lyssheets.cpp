// The LYS answer-sheet file: its lines read with every kind of line end, short and long
// lines, the staging load of the check window and the write-back at the full length.
#include "import/lyssheets.h"
#include "importfixture.h"

#include "platform/text/codepage.h"

#include <gtest/gtest.h>

using namespace kuta;
using namespace kuta::import;
using kuta::test::ImportDbFixture;
using kuta::test::sheetLine;
using kuta::test::tableRows;

namespace {

// A full LYS2 line (143 characters): ALİ VELİ, group 12, number " 0042", booklet as given.
QByteArray lys2Line(const QByteArray& booklet = "B", const QByteArray& number = " 0042")
{
    return sheetLine(143, {{1, text::encode("ALİ")},
                           {11, text::encode("VELİ")},
                           {22, "12"},
                           {26, number},
                           {31, booklet},
                           {32, "S"},
                           {33, "12345678901"},
                           {44, "ABCDE"},
                           {74, "EDC"},
                           {104, "AAA"},
                           {134, "5321234567"}});
}

} // namespace

TEST(LysSheetFile, LinesAreReadWithEveryLineEnd)
{
    ImportDbFixture f;
    const db::SheetLayout layout = db::lysSheetLayout(2);
    const QByteArray line = lys2Line();
    struct Case
    {
        const char* name;
        QByteArray bytes;
        int sheets;
    };
    const Case cases[] = {
        {"CR LF", line + "\r\n" + line + "\r\n" + line + "\r\n", 3},
        {"no end after the last", line + "\r\n" + line + "\r\n" + line, 3},
        {"CR", line + "\r" + line + "\r" + line + "\r", 3},
        {"LF", line + "\n" + line + "\n" + line + "\n", 3},
        {"empty lines and a NUL tail", line + "\r\n\r\n" + line + "\r\n" + QByteArray(145, '\0'), 2},
        {"empty file", QByteArray(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sheets = readLysSheetLines(f.dataFile(c.bytes), layout);
        ASSERT_TRUE(sheets);
        ASSERT_EQ(int(sheets->size()), c.sheets);
        for (const LysSheetLine& s : *sheets) {
            EXPECT_EQ(s.length, 143);
            EXPECT_EQ(s.field(layout, "E_Derno"), QStringLiteral(" 0042")); // blanks kept
            EXPECT_EQ(s.field(layout, "E_Kim"), QStringLiteral("EDC").leftJustified(30));
            EXPECT_EQ(s.field(layout, "E_CepTel"), QStringLiteral("5321234567"));
            EXPECT_EQ(s.joinedName(), QStringLiteral("ALİ VELİ"));
            EXPECT_EQ(s.paddedName(), QStringLiteral("ALİ       VELİ        "));
        }
    }
    EXPECT_FALSE(readLysSheetLines(f.folder.file("yok.dat"), layout));
}

TEST(LysSheetFile, ShortAndLongLinesAndTheBooklet)
{
    ImportDbFixture f;
    const db::SheetLayout layout = db::lysSheetLayout(2);
    const QByteArray blanks(143, ' ');
    const QByteArray shortLine = lys2Line("a").left(100); // ends inside the Kimya block
    const QByteArray longLine = lys2Line() + "FAZLA";
    const auto sheets =
        readLysSheetLines(f.dataFile(blanks + "\r\n" + shortLine + "\r\n" + longLine + "\r\n"), layout);
    ASSERT_TRUE(sheets);
    ASSERT_EQ(sheets->size(), 3u);
    const LysSheetLine& blank = (*sheets)[0];
    EXPECT_EQ(blank.lineNo, 1);
    EXPECT_EQ(blank.field(layout, "E_Kt"), QStringLiteral("A")); // a blank booklet is A
    EXPECT_EQ(blank.joinedName(), QStringLiteral(" "));
    const LysSheetLine& cut = (*sheets)[1];
    EXPECT_EQ(cut.length, 100);
    EXPECT_EQ(cut.field(layout, "E_Kt"), QStringLiteral("a")); // as read
    EXPECT_EQ(cut.field(layout, "E_Kim").size(), 27);
    EXPECT_EQ(cut.field(layout, "E_Biy"), QString());
    EXPECT_EQ(cut.field(layout, "E_CepTel"), QString());
    EXPECT_EQ((*sheets)[2].length, 148);
    EXPECT_EQ((*sheets)[2].field(layout, "E_CepTel"), QStringLiteral("5321234567"));
}

TEST(LysSheetFile, CheckLoadAndWriteBackAtTheFullLength)
{
    ImportDbFixture f;
    db::CreateLysSchema(&f.mainDb, &f.dbsDb); // the start-up step that makes L2Gecici
    const db::SheetLayout layout = db::lysSheetLayout(2);
    const QByteArray blanks(143, ' ');
    const QByteArray shortLine = lys2Line().left(40);
    const QString path =
        f.dataFile(lys2Line(" ") + "\r\n\r\n" + blanks + "\n" + shortLine + "\r" + lys2Line() + "FAZLA");
    QString error;
    const auto stored = loadLysSheetFile(f.mainDb, path, layout, &error);
    ASSERT_TRUE(stored) << error.toStdString();
    EXPECT_EQ(*stored, 4);
    const auto rows = tableRows(f.mainDb, "L2Gecici");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].value("E_Adi"), QVariant("ALİ       VELİ        "));
    EXPECT_EQ(rows[0].value("E_Kt"), QVariant("A"));
    EXPECT_EQ(rows[2].value("E_Kimlik"), QVariant("12345678")); // cut short
    EXPECT_TRUE(rows[2].value("E_CepTel").isNull());

    {
        auto rs = f.mainDb.openTable("L2Gecici");
        ASSERT_TRUE(rs);
        rs->moveFirst();
        ASSERT_TRUE(rs->edit());
        ASSERT_TRUE(rs->setValue("E_GrNo", "7"));
        ASSERT_TRUE(rs->update());
        ASSERT_TRUE(writeLysSheetFile(path, layout, *rs));
    }
    const QByteArray written = test::readBytes(path);
    const QList<QByteArray> lines = written.split('\n');
    ASSERT_EQ(lines.size(), 5); // four lines, each ended by CR LF
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[i].size(), 144) << i; // 143 and the CR
        EXPECT_TRUE(lines[i].endsWith('\r'));
    }
    QByteArray first = lys2Line("A");
    first.replace(21, 4, "7   ");
    EXPECT_EQ(lines[0].chopped(1), first);
    EXPECT_EQ(lines[1].chopped(1), QByteArray(30, ' ') + "A" + QByteArray(112, ' '));
    EXPECT_EQ(lines[2].chopped(1), shortLine + QByteArray(103, ' '));
    EXPECT_EQ(lines[3].chopped(1), lys2Line()); // the extra characters are gone
    // The written file reads back as it was stored.
    const auto again = readLysSheetLines(path, layout);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->size(), 4u);
    EXPECT_EQ((*again)[0].field(layout, "E_GrNo"), QStringLiteral("7   "));
}
