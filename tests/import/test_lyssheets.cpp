// The LYS answer-sheet file: its lines read with every kind of line end, short and long
// lines.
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
    // Places each piece at its column in a 143-character line; the names go through text::encode,
    // so their Turkish letters are stored in the code page and must be decoded for joinedName to
    // read "ALİ VELİ".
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

// Every case must yield identical parsed lines and differ only in count: empty and blank lines,
// the NUL padding and whatever follows the 0x1A end-of-file mark are not sheets.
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
        {"end-of-file mark", line + "\r\n" + line + "\r\n\x1a", 2},
        {"end-of-file mark after the last line", line + "\r\n" + line + "\x1a", 2},
        {"blank lines", line + "\r\n" + QByteArray(143, ' ') + "\r\n   \r" + line, 2},
        {"empty file", QByteArray(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sheets = readLysSheetLines(f.dataFile(c.bytes), layout);
        ASSERT_TRUE(sheets);
        ASSERT_EQ(int(sheets->size()), c.sheets);
        for (const LysSheetLine& s : *sheets) {
            EXPECT_EQ(s.length(), 143);
            EXPECT_EQ(s.field(layout, "E_Derno"), QStringLiteral(" 0042")); // blanks kept
            EXPECT_EQ(s.field(layout, "E_Kim"), QStringLiteral("EDC").leftJustified(30));
            EXPECT_EQ(s.field(layout, "E_CepTel"), QStringLiteral("5321234567"));
            EXPECT_EQ(s.joinedName(layout), QStringLiteral("ALİ VELİ"));
        }
    }
    // A missing file gives no result at all, while an empty file gives an empty list.
    EXPECT_FALSE(readLysSheetLines(f.folder.file("yok.dat"), layout));
}

// A blank booklet reads as A, other booklets as written; a cut line keeps its shorter length, and
// a long line keeps its extra characters.
TEST(LysSheetFile, ShortAndLongLinesAndTheBooklet)
{
    ImportDbFixture f;
    const db::SheetLayout layout = db::lysSheetLayout(2);
    const QByteArray blanks = lys2Line(" ");
    const QByteArray shortLine = lys2Line("a").left(100); // ends inside the Kimya block
    const QByteArray longLine = lys2Line() + "FAZLA";
    const auto sheets =
        readLysSheetLines(f.dataFile(blanks + "\r\n" + shortLine + "\r\n" + longLine + "\r\n"), layout);
    ASSERT_TRUE(sheets);
    ASSERT_EQ(sheets->size(), 3u);
    const LysSheetLine& blank = (*sheets)[0];
    EXPECT_EQ(blank.lineNo, 1);
    EXPECT_EQ(blank.field(layout, "E_Kt"), QStringLiteral("A")); // a blank booklet is A
    EXPECT_EQ(blank.joinedName(layout), QStringLiteral("ALİ VELİ"));
    const LysSheetLine& cut = (*sheets)[1];
    EXPECT_EQ(cut.length(), 100);
    EXPECT_EQ(cut.field(layout, "E_Kt"), QStringLiteral("a")); // as read
    // Kimya begins at column 74, so a line cut at 100 leaves 100-74+1 = 27 of its 30 characters.
    EXPECT_EQ(cut.field(layout, "E_Kim").size(), 27);
    EXPECT_EQ(cut.field(layout, "E_Biy"), QString());
    EXPECT_EQ(cut.field(layout, "E_CepTel"), QString());
    // The five extra characters count in the length, yet the fields are still read from their own
    // columns.
    EXPECT_EQ((*sheets)[2].length(), 148);
    EXPECT_EQ((*sheets)[2].field(layout, "E_CepTel"), QStringLiteral("5321234567"));
}
