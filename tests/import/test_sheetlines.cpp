// The "&Karvel Kağıdı" columns as sheet layouts, and lines cut into fields and made again.
#include "import/sheetlines.h"

#include "platform/text/lines.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>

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

// What a single line holds by its layout's columns: a number where the number stands and no
// digit in the name start a sheet, however short the line, wherever the layout puts them
// (TANI's number of any width, DBS's from the settings); a line of a sheet's length is one.
TEST(SheetLines, ShapeOfALineByItsLayoutsColumns)
{
    // A line with `text` put at each column, blanks between.
    const auto line = [](std::initializer_list<std::pair<int, const char*>> at, int length = 0) {
        QString s;
        for (const auto& [column, text] : at) {
            s = s.leftJustified(column - 1, u' ', true);
            s += QString::fromUtf8(text);
        }
        return length > 0 ? s.leftJustified(length, u' ', true) : s;
    };
    const SheetLineShape oss(db::ossSheetLayout());                          // name 1-18, number 22-26
    const SheetLineShape tani(db::taniSheetLayout(10));                      // name 1-20, number 21-30
    const SheetLineShape tani7(db::taniSheetLayout(7));                      // number 21-27
    const SheetLineShape dbs(presetSheetLayout(TransferMember::D, 7), true); // number 24-30, answers to 151
    const SheetLineShape ygs(presetSheetLayout(TransferMember::Y, 5), true); // answers to 239
    struct Case
    {
        const char* what;
        const SheetLineShape& shape;
        QString line;
        bool starts, sheet;
    };
    const Case cases[] = {
        {"ÖSS: name and number, trimmed", oss, line({{1, "AYŞE KAYA"}, {22, "12345"}}), true, false},
        {"ÖSS: the whole line", oss, line({{1, "AYŞE KAYA"}, {22, "12345"}, {40, "ABCDE"}}, 279), true, true},
        {"ÖSS: a digit left empty, one marked twice", oss, line({{1, "ALİ"}, {22, "1 3*5"}}), true, false},
        {"ÖSS: a number with a letter", oss, line({{1, "ALİ"}, {22, "12A"}}), true, false},
        {"ÖSS: the number ends the line short", oss, line({{1, "ALİ"}, {22, "12"}}), true, false},
        {"ÖSS: no number", oss, line({{1, "ALİ VELİ"}, {40, "ABCDE"}}), false, false},
        {"ÖSS: a digit in the name", oss, line({{1, "OGRENCI 7"}, {22, "12345"}}), false, false},
        {"ÖSS: a sign in the number", oss, line({{1, "ALİ"}, {22, "12-45"}}), false, false},
        {"ÖSS: answers where the number stands", oss, QString(120, u'C'), false, false},
        {"ÖSS: a line of blanks", oss, QString(279, u' '), false, true},
        {"TANI: four courses", tani, line({{1, "ALİ"}, {21, "0000012345"}}, 246), true, true},
        {"TANI: 247 characters", tani, line({{21, "12345"}}, 247), true, true},
        {"TANI: 260 characters, read in part", tani, line({{1, "ALİ"}, {21, "12345"}}, 260), true, false},
        {"TANI: six courses", tani, line({{1, "ALİ"}, {21, "12345"}}, 346), true, true},
        {"TANI: a line shorter than 21", tani, line({{1, "ALİ VELİ"}}), false, false},
        {"TANI: a course's rest of 247", tani, QString(247, u'D'), false, true},
        {"TANI: number seven wide", tani7, line({{1, "ALİ"}, {21, "1234567"}}), true, false},
        {"TANI: seven wide, the name's columns hold its digits", tani, line({{1, "ALİ"}, {18, "1234567"}}),
         false, false},
        {"DBS: number seven wide", dbs, line({{1, "ALİ"}, {24, "1234567"}, {31, "A"}, {32, "ABCD"}}), true,
         false},
        {"DBS: a line to the last answer", dbs, line({{1, "ALİ"}, {24, "1234567"}}, 151), true, true},
        {"DBS: longer than the layout", dbs, line({{1, "ALİ"}, {24, "1234567"}}, 160), true, true},
        {"DBS: a line to one before the last answer", dbs, line({{24, "1234567"}}, 150), true, false},
        {"YGS: to the last answer, the telephones left out", ygs, line({{22, "12345"}}, 239), true, true},
        {"YGS: a rest of the telephones", ygs, QString("5321234567"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.shape.startsSheet(c.line), c.starts);
        EXPECT_EQ(c.shape.isSheetLine(c.line), c.sheet);
    }

    // Where a piece stands in a line: answer marks where the answers stand, the number's
    // characters where it stands; a digit among the answers is no mark.
    EXPECT_TRUE(oss.readsAt(u"ABCDE *ABC", 100));
    EXPECT_FALSE(oss.readsAt(u"ABCDE 1ABC", 100));
    EXPECT_TRUE(oss.readsAt(u"  12345", 20));
    EXPECT_FALSE(oss.readsAt(u"  12-45", 20));
    EXPECT_TRUE(oss.readsAt(u"12-45 KAYA", 1));   // the name takes anything
    EXPECT_TRUE(ygs.readsAt(u"5321234567", 240)); // and so do the telephones
    EXPECT_FALSE(ygs.readsAt(u"5321234567", 230));
    EXPECT_TRUE(oss.marksAnswersAt(u"     A", 35));
    EXPECT_FALSE(oss.marksAnswersAt(u"     A", 30));
}

namespace {

// The lines of a data file as the check of a sheet file takes them: lines of blanks too.
QString refusal(const QByteArray& bytes, const SheetLineLengths& lengths)
{
    return foreignLinesError(text::dataLines(bytes, text::CodePage::Cp1254, text::BlankLines::Sheet),
                             lengths);
}

} // namespace

// A sheet cut by one line end, by two in a row, or with any number of empty lines between
// its pieces refuses the file, whether the line ends stand in place of characters of a
// field or were put in, in the first sheet or a later one; empty lines between whole
// sheets, and empty lines after a line an editor trimmed, refuse nothing.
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
    const char* const ends[] = {"\n",
                                "\r",
                                "\r\n",
                                "\r\r\n",
                                "\n\r",
                                "\n\n",
                                "\r\r",
                                "\r\n\r\n",
                                "\n\n\n",
                                "\r\n\r\n\r\n",
                                "\r\n\r\n\r\n\r\n",
                                "\r\n\r\n\r\n\r\n\r\n\r\n"};
    for (const SheetLineLengths& lengths : {fixed, longer}) {
        for (const char* end : ends) {
            const QByteArray shown = QByteArray(end).replace("\r", "CR ").replace("\n", "LF ");
            for (const int sheet : {0, 2}) {
                for (const bool insert : {false, true}) {
                    SCOPED_TRACE(shown.toStdString() + (insert ? "put in" : "in place") + " sheet " +
                                 std::to_string(sheet) + (lengths.longer ? ", longer lines" : ""));
                    QList<QByteArray> pieces = sheets;
                    pieces[sheet].replace(7, insert ? 0 : qstrlen(end), end);
                    EXPECT_NE(refusal(file(pieces, "\r\n"), lengths), QString());
                }
            }
            SCOPED_TRACE(shown.toStdString() + "between sheets");
            EXPECT_EQ(refusal(file(sheets, end), lengths), QString());
            QList<QByteArray> trimmed = sheets;
            trimmed[2].truncate(12);
            EXPECT_EQ(refusal(file(trimmed, end), lengths), QString());
        }
    }
}

// A sheet cut into any number of pieces is refused whatever they hold: pieces that each
// pass as a sheet where longer lines fit, a piece of the blanks of a name not written,
// pieces on either side of one of blanks, pieces with empty lines between them; where
// lines legitimately vary, a line of any length the layout takes is read. The forms a
// reader writes are read whole.
TEST(SheetLines, CutSheetsAreRefusedWhateverThePiecesHold)
{
    // A layout of 40 columns (a name 1-10, answers from 14 on) whose lines need reach
    // only column 14, like DBS's; its file of ten sheets, the sixth without a name.
    SheetLineLengths longer;
    longer.full = 14;
    longer.longer = true;
    longer.layoutEnd = 40;
    SheetLineLengths fixed;
    fixed.full = 40;
    const SheetLineLengths tani = sheetLineLengths(db::taniSheetLayout(10)); // 246-247 or 346
    const auto sheet = [](int i, int length = 40) {
        QByteArray s = (i == 5 ? QByteArray(10, ' ') : QByteArray("OGRENCI") + char('A' + i) + "  ") + "01A";
        while (s.size() < length)
            s += char('A' + (s.size() + i) % 5);
        return s;
    };
    // Ten sheets of `length`, sheet `at` given by `make`, each line ended by `end`.
    const auto file = [&](int at, const std::function<QByteArray(QByteArray)>& make, const char* end = "\r\n",
                          int length = 40) {
        QByteArray bytes;
        for (int i = 0; i < 10; ++i)
            bytes += (i == at ? make(sheet(i, length)) : sheet(i, length)) + end;
        return bytes;
    };
    const auto cutAt = [](std::initializer_list<std::pair<int, const char*>> cuts, bool insert) {
        return [=](QByteArray s) {
            // From the last column on, so the columns of the others stay.
            for (auto it = std::rbegin(cuts); it != std::rend(cuts); ++it)
                s.replace(it->first - 1, insert ? 0 : qstrlen(it->second), it->second);
            return s;
        };
    };
    const auto same = [](QByteArray s) { return s; };
    struct Case
    {
        const char* what;
        const SheetLineLengths& lengths;
        QByteArray bytes;
        const char* refusal; // empty: read as it is
    };
    const Case cases[] = {
        // Each piece long enough to pass as a sheet.
        {"a line end in the answers, both pieces pass", longer, file(2, cutAt({{20, "\r\n"}}, false)),
         "3-4. satırlardaki 2 parça birleşince bir kağıt satırı (40 karakter)"},
        {"a line end put into the answers", longer, file(2, cutAt({{20, "\n"}}, true)),
         "3-4. satırlardaki 2 parça"},
        {"CR CR LF in the answers", longer, file(2, cutAt({{20, "\r\r\n"}}, false)),
         "3-5. satırlardaki 2 parça"},
        {"the first sheet", longer, file(0, cutAt({{22, "\r"}}, false)), "1-2. satırlardaki 2 parça"},
        {"the last sheet, no line end after it", longer, file(9, cutAt({{22, "\n"}}, true)).chopped(2),
         "10-11. satırlardaki 2 parça"},
        // A name not written: its first piece blanks only.
        {"inside the blanks of a name", longer, file(5, cutAt({{4, "\r\n"}}, false)),
         "6-7. satırlardaki 2 parça"},
        {"inside the blanks of a name, put in", fixed, file(5, cutAt({{6, "\r"}}, true)),
         "6-7. satırlardaki 2 parça"},
        {"a piece of blanks between two cuts", longer, file(3, cutAt({{9, "\n"}, {11, "\r\n"}}, true)),
         "4-6. satırlardaki 3 parça"},
        {"cut at three places", longer, file(4, cutAt({{12, "\r\n"}, {20, "\n"}, {30, "\r"}}, false)),
         "5-8. satırlardaki 4 parça"},
        {"cut at three places, fixed length", fixed,
         file(4, cutAt({{12, "\r\n"}, {20, "\n"}, {30, "\r"}}, true)), "5-8. satırlardaki 4 parça"},
        {"the reader's lines longer than the layout", longer,
         file(2, cutAt({{30, "\r\n"}}, false), "\r\n", 60), "birleşince bir kağıt satırı (60 karakter)"},
        {"a six-course TANI sheet cut in its fifth course", tani,
         [&] {
             QByteArray bytes;
             for (int i = 0; i < 6; ++i)
                 bytes += QByteArray(i == 3 ? 346 : 246, 'A' + i) + "\r\n";
             return bytes.replace(3 * 248 + 270, 2, "\r\n");
         }(),
         "4-5. satırlardaki 2 parça birleşince bir kağıt satırı (346 karakter)"},
        // The forms a reader writes, read whole.
        {"CR CR LF throughout", longer, file(-1, same, "\r\r\n"), ""},
        {"CR CR LF throughout, fixed length", fixed, file(-1, same, "\r\r\n"), ""},
        {"an empty line between sheets", longer, file(-1, same, "\r\n\r\n"), ""},
        {"a sheet a character short, an empty line after it", longer,
         file(3, [](QByteArray s) { return s.chopped(1) + "\r\n"; }), ""},
        {"a sheet a character short, an empty line after it, fixed length", fixed,
         file(3, [](QByteArray s) { return s.chopped(1) + "\r\n"; }), ""},
        {"every sheet a character short, an empty line after each", longer,
         [&] {
             QByteArray bytes;
             for (int i = 0; i < 10; ++i)
                 bytes += sheet(i).chopped(1) + "\r\n\r\n";
             return bytes;
         }(),
         ""},
        {"two pieces with three empty lines between them", longer,
         file(3, [](QByteArray s) { return s.left(18) + "\r\n\r\n\r\n\r\n" + s.mid(18 + 8); }),
         "4-8. satırlardaki 2 parça birleşince bir kağıt satırı (40 karakter)"},
        {"lines of blanks that make a sheet's length", longer,
         file(3,
              [](QByteArray s) { return QByteArray(20, ' ') + "\r\n" + QByteArray(18, ' ') + "\r\n" + s; }),
         ""},
        {"a four-course TANI sheet and a line trimmed to a hundred characters", tani,
         [] {
             QByteArray bytes;
             for (int i = 0; i < 6; ++i)
                 bytes += QByteArray(i == 3 ? 100 : 246, 'A' + i) + "\r\n";
             return bytes;
         }(),
         ""},
        {"four- and six-course TANI sheets in one file", tani,
         [] {
             QByteArray bytes;
             for (int i = 0; i < 6; ++i)
                 bytes += QByteArray(i % 3 ? 246 : 346, 'A' + i) + (i == 2 ? "\n" : "\r\n");
             return bytes;
         }(),
         ""},
        {"lines of every length past the layout's columns", longer,
         [&] {
             QByteArray bytes;
             for (int i = 0; i < 10; ++i)
                 bytes += sheet(i, 30 + 3 * i) + "\r\n";
             return bytes;
         }(),
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString error = refusal(c.bytes, c.lengths);
        if (*c.refusal == 0) {
            EXPECT_EQ(error, QString());
        } else {
            EXPECT_TRUE(
                error.startsWith(QStringLiteral("Bu dosyada satır sonlarıyla parçalara bölünmüş bir cevap "
                                                "kağıdı var: ")))
                << error.toStdString();
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.refusal))) << error.toStdString();
        }
    }
}

namespace {

// The lengths of a family's sheet lines as the transfer reads them: its "&Karvel Kağıdı"
// columns, a line reaching the last field's first column, longer lines taken.
SheetLineLengths columnLengths(TransferMember member)
{
    const db::SheetLayout layout = presetSheetLayout(member, 5);
    SheetLineLengths lengths;
    lengths.longer = true;
    lengths.layoutEnd = layout.lineLength;
    for (const db::SheetColumn& c : layout.columns)
        lengths.full = std::max(lengths.full, c.start);
    return lengths;
}

// Sheet i of `length` characters: a name and a number, then answers with stretches of ten
// blanks, and three blanks at the end.
QByteArray typeSheet(int i, int length)
{
    QByteArray s = QByteArray("OGRENCI ") + QByteArray::number(i);
    s = s.leftJustified(20, ' ') + QByteArray::number(100000 + i);
    while (s.size() < length - 3)
        s += (s.size() / 10) % 4 == 3 ? ' ' : char('A' + (s.size() + i) % 5);
    return s + "   ";
}

// Line `at` cut before column `column` by `between` put in (or, `inPlace`, standing in
// place of as many characters), its pieces trimmed of their trailing blanks with `trim`.
QList<QByteArray> cutLine(QList<QByteArray> lines, int at, int column, const QByteArray& between,
                          bool inPlace = false, bool trim = false)
{
    QByteArray first = lines[at].left(column - 1),
               rest = lines[at].mid(column - 1 + (inPlace ? between.size() : 0));
    if (trim) {
        while (first.endsWith(' '))
            first.chop(1);
        while (rest.endsWith(' '))
            rest.chop(1);
    }
    lines[at] = first + between + rest;
    return lines;
}

QByteArray crlf(const QList<QByteArray>& lines)
{
    return lines.join("\r\n") + "\r\n";
}

} // namespace

// Each type's sheet lines come from its layout, not from what its file holds most: files
// of 500 sheets of each type (TANI's of four and six courses mixed), with one sheet or
// every sheet, every other or every third cut (an editor's line wrap at 72, 76 or 80),
// pieces with empty lines or a line of blanks between them, or trimmed of their trailing
// blanks (DBS aside: its pieces that reach the answers are sheet lines there), are refused
// naming the first cut sheet; the whole file, a file of one sheet, a sheet a character
// short with an empty line after it and a line an editor trimmed are read.
TEST(SheetLines, CutSheetsJudgedFromEachTypesLayout)
{
    constexpr int kSheets = 500;
    struct Type
    {
        const char* what;
        SheetLineLengths lengths;
        std::function<int(int)> length; // of sheet i
        bool trimmedPieces = true;      // pieces trimmed of their blanks are told
    };
    const Type types[] = {
        {"ÖSS", sheetLineLengths(db::ossSheetLayout()), [](int) { return 279; }},
        {"TANI", sheetLineLengths(db::taniSheetLayout(10)), [](int i) { return i % 3 == 1 ? 346 : 246; }},
        {"Fen/SBS", columnLengths(TransferMember::S2), [](int) { return 203; }},
        {"YGS", columnLengths(TransferMember::Y), [](int) { return 259; }},
        {"DBS", columnLengths(TransferMember::D), [](int) { return 149; }, false},
        {"DBS read on two readers", columnLengths(TransferMember::D),
         [](int i) { return i < 250 ? 149 : 160; }, false},
    };
    using Lines = const QList<QByteArray>&;
    struct Case
    {
        const char* what;
        std::function<QByteArray(Lines)> bytes;
        int firstLine;              // of the cut named; 0: read as it is
        bool trimmedPieces = false; // a case for the types that tell them
    };
    const auto wrap = [](Lines sheets, int width, int every) {
        QList<QByteArray> lines;
        for (qsizetype i = 0; i < sheets.size(); ++i)
            for (qsizetype at = 0; at < sheets[i].size(); at += (i + 1) % every ? sheets[i].size() : width)
                lines << sheets[i].mid(at, (i + 1) % every ? -1 : width);
        return crlf(lines);
    };
    const Case cases[] = {
        {"the whole file", [](Lines l) { return crlf(l); }, 0},
        {"a file of one sheet", [](Lines l) { return crlf(l.mid(7, 1)); }, 0},
        {"a file of one sheet cut in two", [](Lines l) { return crlf(cutLine(l.mid(7, 1), 0, 60, "\r\n")); },
         1},
        {"a file of one sheet cut in two in place",
         [](Lines l) { return crlf(cutLine(l.mid(7, 1), 0, 60, "\n", true)); }, 1},
        {"every sheet wrapped at 72", [&](Lines l) { return wrap(l, 72, 1); }, 1},
        {"every sheet wrapped at 76", [&](Lines l) { return wrap(l, 76, 1); }, 1},
        {"every sheet wrapped at 80", [&](Lines l) { return wrap(l, 80, 1); }, 1},
        {"every other sheet wrapped at 72", [&](Lines l) { return wrap(l, 72, 2); }, 2},
        {"every other sheet wrapped at 76", [&](Lines l) { return wrap(l, 76, 2); }, 2},
        {"every other sheet wrapped at 80", [&](Lines l) { return wrap(l, 80, 2); }, 2},
        {"every third sheet wrapped at 72", [&](Lines l) { return wrap(l, 72, 3); }, 3},
        {"every third sheet wrapped at 76", [&](Lines l) { return wrap(l, 76, 3); }, 3},
        {"every third sheet wrapped at 80", [&](Lines l) { return wrap(l, 80, 3); }, 3},
        {"two empty lines put in", [](Lines l) { return crlf(cutLine(l, 300, 60, "\r\n\r\n\r\n")); }, 301},
        {"two empty lines in place", [](Lines l) { return crlf(cutLine(l, 300, 60, "\n\n\n", true)); }, 301},
        {"five empty lines put in", [](Lines l) { return crlf(cutLine(l, 300, 60, "\r\r\r\r\r\r")); }, 301},
        {"a line of blanks put in", [](Lines l) { return crlf(cutLine(l, 300, 60, "\r\n          \r\n")); },
         301},
        {"a line of blanks and empty lines put in",
         [](Lines l) { return crlf(cutLine(l, 300, 60, "\r\n\r\n      \r\n\r\n")); }, 301},
        {"pieces trimmed", [](Lines l) { return crlf(cutLine(l, 300, 72, "\r\n", false, true)); }, 301, true},
        {"pieces trimmed, two empty lines between",
         [](Lines l) { return crlf(cutLine(l, 300, 72, "\n\n\n", false, true)); }, 301, true},
        {"pieces trimmed, a line of blanks between",
         [](Lines l) { return crlf(cutLine(l, 300, 72, "\r\n     \r\n", false, true)); }, 301, true},
        {"a sheet a character short, an empty line after it",
         [](Lines l) {
             QList<QByteArray> lines = l;
             lines[300] = lines[300].chopped(1) + "\r\n";
             return crlf(lines);
         },
         0},
        {"a line an editor trimmed",
         [](Lines l) {
             QList<QByteArray> lines = l;
             while (lines[300].endsWith(' '))
                 lines[300].chop(1);
             return crlf(lines);
         },
         0},
    };
    for (const Type& type : types) {
        QList<QByteArray> sheets;
        for (int i = 0; i < kSheets; ++i)
            sheets << typeSheet(i, type.length(i));
        for (const Case& c : cases) {
            if (c.trimmedPieces && !type.trimmedPieces)
                continue;
            SCOPED_TRACE(std::string(type.what) + ": " + c.what);
            const QString error = refusal(c.bytes(sheets), type.lengths);
            if (c.firstLine == 0) {
                EXPECT_EQ(error, QString());
            } else {
                EXPECT_TRUE(error.startsWith(
                    QStringLiteral("Bu dosyada satır sonlarıyla parçalara bölünmüş bir cevap kağıdı var: %1-")
                        .arg(c.firstLine)))
                    << error.toStdString();
            }
        }
    }
}
