// The "&Karvel Kağıdı" columns as sheet layouts, and lines cut into fields and made again.
#include "import/sheetlines.h"

#include "platform/text/lines.h"

#include <gtest/gtest.h>

using namespace kuta;
using namespace kuta::import;

TEST(SheetLines, PresetLayoutsAreTheKarvelColumns)
{
    struct Case
    {
        TransferMember member;
        int numberWidth;
        const char* field;
        std::vector<std::pair<int, int>> pieces; // start, width
        int lineLength;
    } cases[] = {
        {TransferMember::Y, 5, "E_CevSoz1", {{40, 50}, {140, 50}}, 259},
        {TransferMember::Y, 5, "E_CevSay1", {{90, 50}, {190, 50}}, 259},
        {TransferMember::Y, 5, "E_Ceptel", {{250, 10}}, 259},
        {TransferMember::S2, 5, "E_TC", {{39, 11}}, 203},
        {TransferMember::S2, 5, "E_Gr2", {{201, 3}}, 203},
        {TransferMember::D, 7, "E_DERNO", {{24, 7}}, 151},
        {TransferMember::D, 7, "E_KT", {{31, 1}}, 151},
        {TransferMember::D, 16, "E_CEVSOS", {{41, 120}}, 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const db::SheetLayout layout = presetSheetLayout(c.member, c.numberWidth);
        std::vector<std::pair<int, int>> pieces;
        for (const db::SheetColumn& col : layout.columns)
            if (col.field.compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0)
                pieces.emplace_back(col.start, col.width);
        EXPECT_EQ(pieces, c.pieces);
        EXPECT_EQ(layout.lineLength, c.lineLength);
    }
}

TEST(SheetLines, CutAndComposeAreOneLayout)
{
    const SheetLineCodec ygs(presetSheetLayout(TransferMember::Y, 5));
    QString line(259, u' ');
    line.replace(0, 4, "AYŞE");
    line.replace(39, 3, "TTT");
    line.replace(139, 3, "SSS");
    QStringList values = ygs.cut(line);
    const int soz = ygs.fieldIndex("e_cevsoz1");
    EXPECT_EQ(values[soz], "TTT" + QString(47, u' ') + "SSS" + QString(47, u' '));
    EXPECT_EQ(ygs.compose(values), line);

    // A short line gives short or empty fields; composing fills every column.
    values = ygs.cut(line.left(41));
    EXPECT_EQ(values[soz], "TT");
    EXPECT_EQ(ygs.compose(values), line.left(41) + QString(259 - 41, u' '));

    // A value wider than its piece is cut, so no column moves.
    values = ygs.cut(line);
    values[ygs.fieldIndex("E_Adi")] = QString(30, u'N');
    EXPECT_EQ(ygs.compose(values).left(19), QString(18, u'N') + u' ');

    // Pieces read only above a length (TANI courses 5 and 6).
    const SheetLineCodec tani(db::taniSheetLayout(10));
    const int cev5 = tani.fieldIndex("E_Cev5");
    EXPECT_EQ(tani.cut(QString(247, u'x'))[cev5], QString());
    EXPECT_EQ(tani.cut(QString(248, u'x'))[cev5], "xx"); // columns 247 and 248
}

// A sheet cut by one line end, or by several in a row (the empty lines between its pieces
// counted in the cut), refuses the file, whether the line ends stand in place of
// characters of a field or were put in, in the first sheet or a later one; empty lines
// between whole sheets, and an empty line after a line an editor trimmed, refuse nothing.
TEST(SheetLines, LineEndsInsideASheetRefuseTheFile)
{
    SheetLineLengths fixed;
    fixed.full = 20;
    SheetLineLengths longer;
    longer.full = 15;
    longer.longer = true;
    QList<QByteArray> sheets;
    for (char c = 'A'; c <= 'E'; ++c)
        sheets << QByteArray(20, c);
    const auto file = [&](const QList<QByteArray>& lines, const QByteArray& between) {
        return lines.join(between) + "\r\n";
    };
    const auto refused = [](const QByteArray& bytes, const SheetLineLengths& lengths) {
        return !foreignLinesError(text::dataLines(bytes), lengths).isEmpty();
    };
    const char* const ends[] = {"\n", "\r", "\r\n", "\r\r\n", "\n\r", "\n\n", "\r\r", "\n\n\n", "\r\n\r\n"};
    for (const SheetLineLengths& lengths : {fixed, longer}) {
        for (const char* end : ends) {
            const QByteArray shown = QByteArray(end).replace("\r", "CR ").replace("\n", "LF ");
            for (const int sheet : {0, 2}) {
                for (const bool insert : {false, true}) {
                    SCOPED_TRACE(shown.toStdString() + (insert ? "put in" : "in place") + " sheet " +
                                 std::to_string(sheet) + (lengths.longer ? ", longer lines" : ""));
                    QList<QByteArray> cut = sheets;
                    cut[sheet].replace(7, insert ? 0 : qstrlen(end), end);
                    EXPECT_TRUE(refused(file(cut, "\r\n"), lengths));
                }
            }
            SCOPED_TRACE(shown.toStdString() + "between sheets");
            EXPECT_FALSE(refused(file(sheets, end), lengths));
            QList<QByteArray> trimmed = sheets;
            trimmed[2].truncate(12);
            EXPECT_FALSE(refused(file(trimmed, end), lengths));
        }
    }
}
