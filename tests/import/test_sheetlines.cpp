// The "&Karvel Kağıdı" columns as sheet layouts, and lines cut into fields and made again.
#include "import/checkedfile.h"
#include "import/sheetlines.h"

#include "sheetfiles.h"

#include "platform/text/lines.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <iterator>
#include <map>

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

namespace {

// A sheet of a layout as a reader writes it: a name of letters, the number of sheet i where
// the layout puts it, answer marks where the answers stand, digits in the other fields
// (groups, identity and telephone numbers, the booklet a letter); `length` characters
// (the layout's line when 0), blanks past the columns.
QByteArray shapedSheet(const db::SheetLayout& layout, int i, int length = 0)
{
    QByteArray line(length > 0 ? length : layout.lineLength, ' ');
    const auto put = [&](int start, const QByteArray& text) {
        for (qsizetype k = 0; k < text.size() && start - 1 + k < line.size(); ++k)
            line[start - 1 + k] = text[k];
    };
    for (const db::SheetColumn& c : layout.columns) {
        const QString f = c.field.toUpper();
        if (f == "E_ADI")
            put(c.start, QByteArray("OGRENCI ") + char('A' + i % 26) + char('A' + i / 26 % 26));
        else if (f == "E_DERNO")
            put(c.start, QByteArray::number(1000 + i).rightJustified(c.width, '0'));
        else if (f.startsWith("E_CEV"))
            for (int k = 0; k < c.width; ++k)
                put(c.start + k, QByteArray(1, "ABCDE *DCA"[(i + k) % 10]));
        else if (f == "E_KT")
            put(c.start, "A");
        else
            put(c.start, QByteArray("5551234567890").left(c.width));
    }
    for (int k = layout.lineLength; k < line.size(); ++k)
        line[k] = 'X'; // the reader's columns the layout leaves out
    return line;
}

QByteArray trimmed(QByteArray line)
{
    while (line.endsWith(' '))
        line.chop(1);
    return line;
}

// The lines of a data file as the check of a sheet file takes them: lines of blanks too.
QString refusal(const QByteArray& bytes, const SheetLineShape& shape)
{
    return foreignLinesError(text::dataLines(bytes, text::CodePage::Cp1254, text::BlankLines::Sheet), shape);
}

const char* const kCutText = "Bu dosyada satır sonlarıyla parçalara bölünmüş bir cevap kağıdı olabilir: ";

} // namespace

// What a single line holds by its layout's columns: a number where the number stands and no
// digit in the name start a sheet, however short the line, wherever the layout puts them
// (TANI's number of any width, DBS's from the settings), unless the name holds only answer
// letters; a letter other than A-E in the name is a name; a line of a full length is a sheet
// of its own where it holds what a sheet holds; any other line can only be a rest. Where
// pieces joined read as one sheet: the number's characters where the number stands, no digit
// in the name, answer marks in the answers.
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
    using L = SheetLineShape::Line;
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
        L kind;
    };
    const Case cases[] = {
        {"ÖSS: name and number, trimmed", oss, line({{1, "AYŞE KAYA"}, {22, "12345"}}), true, false, L::Own},
        {"ÖSS: the whole line", oss, line({{1, "AYŞE KAYA"}, {22, "12345"}, {40, "ABCDE"}}, 279), true, true,
         L::Own},
        {"ÖSS: a digit left empty, one marked twice", oss, line({{1, "ALİ"}, {22, "1 3*5"}}), true, false,
         L::Own},
        {"ÖSS: a number with a letter", oss, line({{1, "ALİ"}, {22, "12A"}}), true, false, L::Own},
        {"ÖSS: the number ends the line short", oss, line({{1, "ALİ"}, {22, "12"}}), true, false, L::Own},
        {"ÖSS: no number, a name", oss, line({{1, "ALİ VELİ"}, {40, "ABCDE"}}), false, false, L::Own},
        {"ÖSS: a digit in the name", oss, line({{1, "OGRENCI 7"}, {22, "12345"}}), false, false, L::Not},
        {"ÖSS: a digit in the name, the whole line", oss, line({{1, "OGRENCI 7"}, {22, "12345"}}, 279), false,
         true, L::Not},
        {"ÖSS: a name of answer letters and a number", oss, line({{1, "ECE DEDE"}, {22, "12345"}}), false,
         false, L::OwnIfFull},
        {"ÖSS: a name of answer letters, the whole line", oss, line({{1, "ECE DEDE"}, {22, "12345"}}, 279),
         false, true, L::OwnIfFull},
        {"ÖSS: a name of answer letters, no number, the whole line", oss, line({{1, "ECE"}}, 279), false,
         true, L::Not},
        {"ÖSS: no name, no number, the whole line", oss, line({{40, "ABCDE"}}, 279), false, true,
         L::OwnIfFull},
        {"ÖSS: no name, no number, trimmed", oss, line({{40, "ABCDE"}}), false, false, L::OwnIfFull},
        {"ÖSS: a sign in the number", oss, line({{1, "ALİ"}, {22, "12-45"}}), false, false, L::Own},
        {"ÖSS: answers where the number stands", oss, QString(120, u'C'), false, false, L::Not},
        {"ÖSS: a line of blanks", oss, QString(279, u' '), false, true, L::Blank},
        {"ÖSS: blanks to the last column, more past it", oss, QString(279, u' ') + "12345", false, false,
         L::Blank},
        {"TANI: four courses", tani, line({{1, "ALİ"}, {21, "0000012345"}}, 246), true, true, L::Own},
        {"TANI: 247 characters", tani, line({{21, "12345"}}, 247), true, true, L::Own},
        {"TANI: 260 characters, read in part", tani, line({{1, "ALİ"}, {21, "12345"}}, 260), true, false,
         L::Own},
        {"TANI: six courses", tani, line({{1, "ALİ"}, {21, "12345"}}, 346), true, true, L::Own},
        {"TANI: a line shorter than 21", tani, line({{1, "ALİ VELİ"}}), false, false, L::Own},
        {"TANI: a course's rest of 247", tani, QString(247, u'D'), false, true, L::Not},
        {"TANI: number seven wide", tani7, line({{1, "ALİ"}, {21, "1234567"}}), true, false, L::Own},
        {"TANI: seven wide, the name's columns hold its digits", tani, line({{1, "ALİ"}, {18, "1234567"}}),
         false, false, L::Not},
        {"DBS: number seven wide", dbs, line({{1, "ALİ"}, {24, "1234567"}, {31, "A"}, {32, "ABCD"}}), true,
         false, L::Own},
        {"DBS: a line to the last answer", dbs, line({{1, "ALİ"}, {24, "1234567"}}, 151), true, true, L::Own},
        {"DBS: longer than the layout", dbs, line({{1, "ALİ"}, {24, "1234567"}}, 160), true, true, L::Own},
        {"DBS: a line to one before the last answer", dbs, line({{24, "1234567"}}, 150), true, false, L::Own},
        {"DBS: no name, no number: a sheet only of the file's length", dbs, line({{32, "ABCD"}}, 151), false,
         true, L::OwnIfFull},
        {"YGS: to the last answer, the telephones left out", ygs, line({{22, "12345"}}, 239), true, true,
         L::Own},
        {"YGS: a rest of the telephones", ygs, QString("5321234567"), false, false, L::Not},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.shape.startsSheet(c.line), c.starts);
        EXPECT_EQ(c.shape.isSheetLine(c.line), c.sheet);
        EXPECT_EQ(int(c.shape.kind(c.line)), int(c.kind));
    }

    // The full lengths: the layout's; where it takes longer lines, the file's own: the length
    // most of its lines that start a sheet have (the longer of two as common), where at least
    // half of them have it and it reaches the layout's last answer; none in a file an editor
    // trimmed.
    const FullLengths ossFull(oss);
    EXPECT_TRUE(ossFull.has(279));
    EXPECT_FALSE(ossFull.has(278));
    const FullLengths taniFull(tani);
    for (const int length : {245, 246, 247, 248, 346})
        EXPECT_EQ(taniFull.has(length), length != 245 && length != 248) << length;
    const auto fileLengths = [&](std::initializer_list<int> lengths) {
        FullLengths full(dbs);
        for (const int length : lengths)
            full.add(length);
        full.settle();
        std::vector<int> found;
        for (int length = 1; length < 300; ++length)
            if (full.has(length))
                found.push_back(length);
        return found;
    };
    EXPECT_EQ(fileLengths({151, 151, 151, 160, 160, 140}), (std::vector<int>{151}));
    EXPECT_EQ(fileLengths({151, 151, 160, 160}), (std::vector<int>{160}));
    EXPECT_EQ(fileLengths({151, 151, 151, 151, 151, 160}), (std::vector<int>{151}));
    EXPECT_EQ(fileLengths({140, 140, 140, 160, 160}), (std::vector<int>{})); // 140 short of the last answer
    EXPECT_EQ(fileLengths({151, 152, 153, 155, 160, 170}), (std::vector<int>{})); // trimmed
    EXPECT_EQ(fileLengths({151}), (std::vector<int>{151}));
    // A line that reaches the last answer is a whole one, the telephones after it left out.
    FullLengths ygsFull(ygs);
    for (const int length : {255, 255, 255, 259})
        ygsFull.add(length);
    ygsFull.settle();
    EXPECT_TRUE(ygsFull.has(255));
    EXPECT_FALSE(ygsFull.has(259));
    EXPECT_TRUE(ygsFull.incomplete(254));
    EXPECT_FALSE(ygsFull.incomplete(259));

    // Pieces joined: answer marks where the answers stand, the number's characters where it
    // stands (fewer letters than digits), no digit in the name; what line ends took the place
    // of reads as anything.
    const QString sheet = line({{1, "AYŞE KAYA"}, {22, "12345"}, {40, "ABCDE *ABC"}}, 279);
    struct Join
    {
        const char* what;
        QString first;
        int fillers;
        QString rest;
        bool reads;
    };
    const Join joins[] = {
        {"cut in the answers", sheet.left(100), 0, sheet.mid(100), true},
        {"cut in the answers, two characters in place", sheet.left(100), 2, sheet.mid(102), true},
        {"cut in the number", sheet.left(23), 0, sheet.mid(23), true},
        {"a rest moved by one", sheet.left(100), 1, sheet.mid(100), true},
        {"a digit among the answers", sheet.left(100), 0, "ABC1", false},
        {"a sign in the number", sheet.left(21), 0, "12-45", false},
        {"answer letters for the number", sheet.left(21), 0, "ABCDE", false},
        {"the number moved into the name", sheet.left(15), 0, sheet.mid(21), false},
        {"past the last column anything", sheet, 0, "12-45", true},
    };
    for (const Join& j : joins) {
        SCOPED_TRACE(j.what);
        EXPECT_EQ(oss.joinReads(j.first, j.fillers, j.rest), j.reads);
    }
}

// What a line holds alone up to its first answers, and what a rest may put where: a name of
// letters or signs reads, a digit in it doesn't; a line of nothing but answers is a student
// who marked only them; a line with only a group or a booklet code before the answers is an
// anonymous student's; letters and no digit where the number stands, with no name, are no
// student's; a word of a rest (three letters, none of them A-E) stands not in the answers, but
// may stand where the telephones are written.
TEST(SheetLines, WhatALineHoldsAloneAndWhereARestsWordsMayStand)
{
    const SheetLineShape oss(db::ossSheetLayout());
    const SheetLineShape ygs(presetSheetLayout(TransferMember::Y, 5), true);
    const QString answers = QString(39, u' ') + QStringLiteral("ABCDE");
    // A line with `code` at `column` (ÖSS: the group 19-21, the booklet 27, the section 28, the
    // identity number 29-39), and answers.
    const auto coded = [&](int column, const char* code) {
        QString line = answers;
        line.replace(column - 1, qsizetype(qstrlen(code)), QString::fromLatin1(code));
        return line;
    };
    struct Case
    {
        QString line;
        bool alone, onlyAnswers, anonymous, noStudent, nameWithDigit;
    } cases[] = {
        {QStringLiteral("AYSE KAYA"), true, false, false, false, false},
        {QStringLiteral("O'NEIL-KAYA M."), true, false, false, false, false},
        {QStringLiteral("ad;soyad;no"), true, false, false, false, false},
        {QStringLiteral("AYSE 2"), false, false, false, false, true},
        {answers, true, true, true, false, false},
        {coded(27, "B"), true, false, true, false, false},
        {coded(19, "10A"), true, false, true, false, false},
        {coded(28, "S"), true, false, true, false, false},
        {coded(27, "B").left(27), true, false, true, false, false},
        {coded(30, "5"), true, false, false, false, false},
        {QString(21, u' ') + QStringLiteral("ABC"), true, false, false, true, false},
        {QStringLiteral("1") + QString(20, u' ') + QStringLiteral("ABC"), false, false, false, true, false},
        {QStringLiteral("ECE") + QString(18, u' ') + QStringLiteral("ABC"), true, false, false, true, false},
        {QString(60, u' '), true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const SheetLineShape::Facts f = oss.facts(c.line);
        EXPECT_EQ(oss.readsAlone(c.line), c.alone);
        EXPECT_EQ(oss.onlyAnswers(c.line), c.onlyAnswers);
        EXPECT_EQ(oss.anonymous(c.line), c.anonymous);
        EXPECT_EQ(f.noStudent, c.noStudent);
        EXPECT_EQ(f.nameWithDigit, c.nameWithDigit);
    }
    // A rest's word: in the answers, where the telephones are written, and in the name; a
    // count line after a whole trimmed sheet puts its words where the telephones are.
    const QString trimmedSheet = QStringLiteral("AYSE KAYA") + QString(12, u' ') + QStringLiteral("12345") +
                                 QString(13, u' ') + QString(200, u'A');
    EXPECT_TRUE(ygs.joinReads(trimmedSheet, 0, QStringLiteral("TOPLAM 12 OGRENCI")));
    EXPECT_FALSE(ygs.joinReads(trimmedSheet.left(60), 0, QStringLiteral("TOPLAM")));
    EXPECT_TRUE(ygs.joinReads(trimmedSheet.left(60), 0, QStringLiteral("ABACAD")));
    EXPECT_TRUE(
        ygs.joinReads(QStringLiteral("AYSE KA"), 0, QStringLiteral("YALAR") + QString(9, u' ') + "12345"));
}

// A sheet cut by one line end, by two in a row, or with any number of empty lines between
// its pieces is found (the file asked about), whether the line ends stand in place of
// characters of a field or were put in, in the first sheet or a later one, in its name or its
// answers; empty lines between whole sheets, and empty lines after a line an editor trimmed,
// find nothing.
TEST(SheetLines, LineEndsInsideASheetAreFound)
{
    struct Type
    {
        const char* what;
        db::SheetLayout layout;
        bool longer;
    };
    const Type types[] = {
        {"ÖSS", db::ossSheetLayout(), false},
        {"DBS", presetSheetLayout(TransferMember::D, 7), true},
    };
    const auto file = [&](const QList<QByteArray>& lines, const QByteArray& between) {
        return lines.join(between) + "\r\n";
    };
    const char* const ends[] = {
        "\n",       "\r",     "\r\n",         "\r\r\n",          "\n\r", "\n\n", "\r\r",
        "\r\n\r\n", "\n\n\n", "\r\n\r\n\r\n", "\r\n\r\n\r\n\r\n"};
    for (const Type& type : types) {
        const SheetLineShape shape(type.layout, type.longer);
        QList<QByteArray> sheets;
        for (int i = 0; i < 5; ++i)
            sheets << shapedSheet(type.layout, i);
        for (const char* end : ends) {
            const QByteArray shown = QByteArray(end).replace("\r", "CR ").replace("\n", "LF ");
            for (const int column : {7, 60})
                for (const int sheet : {0, 2})
                    for (const bool insert : {false, true}) {
                        SCOPED_TRACE(std::string(type.what) + ": " + shown.toStdString() +
                                     (insert ? "put in" : "in place") + " at " + std::to_string(column) +
                                     ", sheet " + std::to_string(sheet));
                        QList<QByteArray> pieces = sheets;
                        pieces[sheet].replace(column - 1, insert ? 0 : qstrlen(end), end);
                        EXPECT_TRUE(refusal(file(pieces, "\r\n"), shape).startsWith(kCutText))
                            << refusal(file(pieces, "\r\n"), shape).toStdString();
                    }
            SCOPED_TRACE(std::string(type.what) + ": " + shown.toStdString() + "between sheets");
            EXPECT_EQ(refusal(file(sheets, end), shape), QString());
            QList<QByteArray> cut = sheets;
            cut[2].truncate(12);
            EXPECT_EQ(refusal(file(cut, end), shape), QString());
        }
    }
}

// A sheet cut into pieces is found whatever they hold: pieces that each pass as a sheet where
// longer lines fit, a piece of the blanks of a name not written, pieces with empty lines
// between them; the forms a reader writes are read whole, and lines of any length a layout of
// longer lines takes. The finding names the lines from the first piece to its rest (a line of
// blanks between them one of them).
TEST(SheetLines, CutSheetsAreFoundWhateverThePiecesHold)
{
    const db::SheetLayout dbsLayout = presetSheetLayout(TransferMember::D, 7);
    const SheetLineShape dbs(dbsLayout, true), oss(db::ossSheetLayout());
    const SheetLineShape tani(db::taniSheetLayout(10));
    // Sheet i of a layout, the sixth without a name.
    const auto sheet = [](const db::SheetLayout& layout, int i, int length = 0) {
        QByteArray s = shapedSheet(layout, i, length);
        if (i == 5)
            s.replace(0, layout.column("E_Adi")->width, QByteArray(layout.column("E_Adi")->width, ' '));
        return s;
    };
    // Ten sheets, sheet `at` given by `make`, each line ended by `end`.
    const auto file = [&](const db::SheetLayout& layout, int at,
                          const std::function<QByteArray(QByteArray)>& make, const char* end = "\r\n",
                          int length = 0) {
        QByteArray bytes;
        for (int i = 0; i < 10; ++i)
            bytes += (i == at ? make(sheet(layout, i, length)) : sheet(layout, i, length)) + end;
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
    const db::SheetLayout ossLayout = db::ossSheetLayout();
    struct Case
    {
        const char* what;
        const SheetLineShape& shape;
        QByteArray bytes;
        const char* refusal; // empty: read as it is; the cut's lines, or '!' and the whole message
    };
    const Case cases[] = {
        // Each piece long enough to pass as a sheet where longer lines fit.
        {"a line end in the answers, both pieces pass", dbs, file(dbsLayout, 2, cutAt({{80, "\r\n"}}, false)),
         "3-4. satırlar birleşince bir kağıt satırı oluyor. Kayıtlı"},
        {"a line end put into the answers", dbs, file(dbsLayout, 2, cutAt({{80, "\n"}}, true)),
         "3-4. satırlar"},
        {"CR CR LF in the answers", dbs, file(dbsLayout, 2, cutAt({{80, "\r\r\n"}}, false)), "3-5. satırlar"},
        {"the first sheet", dbs, file(dbsLayout, 0, cutAt({{82, "\r"}}, false)), "1-2. satırlar"},
        {"the last sheet, no line end after it", dbs,
         file(dbsLayout, 9, cutAt({{82, "\n"}}, true)).chopped(2), "10-11. satırlar"},
        // A name not written: its first piece blanks only.
        {"inside the blanks of a name", dbs, file(dbsLayout, 5, cutAt({{4, "\r\n"}}, false)),
         "6-7. satırlar"},
        {"inside the blanks of a name, put in", oss, file(ossLayout, 5, cutAt({{6, "\r"}}, true)),
         "6-7. satırlar"},
        {"cut at three places", dbs,
         file(dbsLayout, 4, cutAt({{42, "\r\n"}, {80, "\n"}, {120, "\r"}}, false)),
         "5-8. satırlardaki 4 parça"},
        {"cut at three places, fixed length", oss,
         file(ossLayout, 4, cutAt({{42, "\r\n"}, {120, "\n"}, {200, "\r"}}, true)),
         "5-8. satırlardaki 4 parça"},
        {"two pieces with three empty lines between them", dbs,
         file(dbsLayout, 3, [](QByteArray s) { return s.left(78) + "\r\n\r\n\r\n\r\n" + s.mid(78 + 8); }),
         "4-8. satırlar"},
        {"a line of blanks between the pieces", oss,
         file(ossLayout, 3, [](QByteArray s) { return s.left(100) + "\r\n      \r\n" + s.mid(100); }),
         "4-6. satırlardaki 3 parça"},
        // Names that hold a digit: no first piece reads with a digit where the name stands, so
        // every piece of a wrapped sheet is a line that can't be a student's.
        {"every sheet wrapped, names with a digit", oss,
         [&] {
             QByteArray bytes;
             for (int i = 0; i < 10; ++i) {
                 QByteArray s = sheet(ossLayout, i);
                 s.replace(0, 10, QByteArray("OGRENCI ") + QByteArray::number(i + 10));
                 for (qsizetype at = 72; at < s.size(); at += 74)
                     s.insert(at, "\r\n");
                 bytes += s + "\r\n";
             }
             return bytes;
         }(),
         "!Bu dosyanın 2. satırı bir öğrencinin cevap kağıdı olmayabilir: numaranın yerinde rakam değil "
         "harf, "
         "adın "
         "yerinde ad yok. 1. satırdaki kağıdın satır sonuyla ayrılmış bir parçası olabilir. Dosyada böyle 30 "
         "satır "
         "var. Kayıtlı bilgiler değiştirilmedi."},
        {"the reader's lines longer than the layout", dbs,
         file(dbsLayout, 2, cutAt({{90, "\r\n"}}, false), "\r\n", 170), "3-4. satırlar"},
        {"a six-course TANI sheet cut in its fifth course", tani,
         [&] {
             QByteArray bytes;
             for (int i = 0; i < 6; ++i)
                 bytes += shapedSheet(db::taniSheetLayout(10), i, i == 3 ? 346 : 246) + "\r\n";
             return bytes.replace(3 * 248 + 270, 2, "\r\n");
         }(),
         "4-5. satırlar"},
        // The forms a reader writes, read whole.
        {"CR CR LF throughout", dbs, file(dbsLayout, -1, same, "\r\r\n"), ""},
        {"CR CR LF throughout, fixed length", oss, file(ossLayout, -1, same, "\r\r\n"), ""},
        {"an empty line between sheets", dbs, file(dbsLayout, -1, same, "\r\n\r\n"), ""},
        {"a sheet a character short, an empty line after it", dbs,
         file(dbsLayout, 3, [](QByteArray s) { return s.chopped(1) + "\r\n"; }), ""},
        {"a sheet a character short, an empty line after it, fixed length", oss,
         file(ossLayout, 3, [](QByteArray s) { return s.chopped(1) + "\r\n"; }), ""},
        {"every sheet a character short, an empty line after each", dbs,
         [&] {
             QByteArray bytes;
             for (int i = 0; i < 10; ++i)
                 bytes += sheet(dbsLayout, i).chopped(1) + "\r\n\r\n";
             return bytes;
         }(),
         ""},
        {"lines of blanks before a sheet", dbs,
         file(dbsLayout, 3,
              [](QByteArray s) { return QByteArray(20, ' ') + "\r\n" + QByteArray(18, ' ') + "\r\n" + s; }),
         ""},
        {"a four-course TANI sheet and a line trimmed to a hundred characters", tani,
         [] {
             QByteArray bytes;
             for (int i = 0; i < 6; ++i)
                 bytes += shapedSheet(db::taniSheetLayout(10), i, i == 3 ? 100 : 246) + "\r\n";
             return bytes;
         }(),
         ""},
        {"four- and six-course TANI sheets in one file", tani,
         [] {
             QByteArray bytes;
             for (int i = 0; i < 6; ++i)
                 bytes +=
                     shapedSheet(db::taniSheetLayout(10), i, i % 3 ? 246 : 346) + (i == 2 ? "\n" : "\r\n");
             return bytes;
         }(),
         ""},
        {"lines of every length past the layout's columns", dbs,
         [&] {
             QByteArray bytes;
             for (int i = 0; i < 10; ++i)
                 bytes += sheet(dbsLayout, i, 160 + 3 * i) + "\r\n";
             return bytes;
         }(),
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString error = refusal(c.bytes, c.shape);
        if (*c.refusal == 0) {
            EXPECT_EQ(error, QString()) << error.toStdString();
        } else if (*c.refusal == '!') {
            EXPECT_EQ(error, QString::fromUtf8(c.refusal + 1));
        } else {
            EXPECT_TRUE(error.startsWith(QString::fromUtf8(kCutText) + QString::fromUtf8(c.refusal)))
                << error.toStdString();
        }
    }
}

namespace {

// What a family's sheet lines hold as the transfer reads them: its "&Karvel Kağıdı" columns,
// longer lines taken.
SheetLineShape columnShape(TransferMember member)
{
    return SheetLineShape(presetSheetLayout(member, 5), true);
}

// Sheet i of `length` characters: a name and a number, then answers with stretches of ten
// blanks, and three blanks at the end.
QByteArray typeSheet(int i, int length)
{
    QByteArray s = QByteArray("OGRENCI ") + char('K' + i % 16) + char('K' + i / 16 % 16);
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
// of 500 sheets of each type (TANI's of four and six courses mixed), with one sheet cut,
// pieces with empty lines or a line of blanks between them, or trimmed of their trailing
// blanks (DBS aside: its pieces that reach the answers are sheet lines there), are found cut,
// naming the first cut sheet; every sheet, every other or every third wrapped (an editor's
// line wrap at 72, 76 or 80) are found wrapped at that column, counting the wrapped sheets,
// or, where the wrapped sheets' lines are no more than half the file's, cut; the whole file,
// a file of one sheet, a sheet a character short with an empty line after it and a line an
// editor trimmed are read. Where two readers padded the lines to two lengths, the file's
// length is one of them: a sheet of the other cut with empty lines between its pieces is a
// rest that joins nothing, a line that can't be a student's.
TEST(SheetLines, CutSheetsJudgedFromEachTypesLayout)
{
    constexpr int kSheets = 500;
    struct Type
    {
        const char* what;
        SheetLineShape shape;
        std::function<int(int)> length; // of sheet i
        bool trimmedPieces = true;      // pieces trimmed of their blanks are told
    };
    const Type types[] = {
        {"ÖSS", SheetLineShape(db::ossSheetLayout()), [](int) { return 279; }},
        {"TANI", SheetLineShape(db::taniSheetLayout(10)), [](int i) { return i % 3 == 1 ? 346 : 246; }},
        {"Fen/SBS", columnShape(TransferMember::S2), [](int) { return 203; }},
        {"YGS", columnShape(TransferMember::Y), [](int) { return 259; }},
        {"DBS", columnShape(TransferMember::D), [](int) { return 149; }, false},
        {"DBS read on two readers", columnShape(TransferMember::D), [](int i) { return i < 250 ? 149 : 160; },
         false},
    };
    using Lines = const QList<QByteArray>&;
    struct Case
    {
        const char* what;
        std::function<QByteArray(Lines)> bytes;
        int firstLine;              // of the cut named (of a wrap: every this many sheets); 0: read as it is
        bool trimmedPieces = false; // a case for the types that tell them
        int wrappedAt = 0;          // every sheet wrapped at this column
        int emptyLines = 0;         // between the pieces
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
        {"every sheet wrapped at 72", [&](Lines l) { return wrap(l, 72, 1); }, 1, false, 72},
        {"every sheet wrapped at 76", [&](Lines l) { return wrap(l, 76, 1); }, 1, false, 76},
        {"every sheet wrapped at 80", [&](Lines l) { return wrap(l, 80, 1); }, 1, false, 80},
        {"every other sheet wrapped at 72", [&](Lines l) { return wrap(l, 72, 2); }, 2, false, 72},
        {"every other sheet wrapped at 76", [&](Lines l) { return wrap(l, 76, 2); }, 2, false, 76},
        {"every other sheet wrapped at 80", [&](Lines l) { return wrap(l, 80, 2); }, 2, false, 80},
        {"every third sheet wrapped at 72", [&](Lines l) { return wrap(l, 72, 3); }, 3, false, 72},
        {"every third sheet wrapped at 76", [&](Lines l) { return wrap(l, 76, 3); }, 3, false, 76},
        {"every third sheet wrapped at 80", [&](Lines l) { return wrap(l, 80, 3); }, 3, false, 80},
        {"two empty lines put in", [](Lines l) { return crlf(cutLine(l, 300, 60, "\r\n\r\n\r\n")); }, 301,
         false, 0, 2},
        {"two empty lines in place", [](Lines l) { return crlf(cutLine(l, 300, 60, "\n\n\n", true)); }, 301,
         false, 0, 2},
        {"five empty lines put in", [](Lines l) { return crlf(cutLine(l, 300, 60, "\r\r\r\r\r\r")); }, 301,
         false, 0, 5},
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
            const QString error = refusal(c.bytes(sheets), type.shape);
            const std::string both = std::string(type.what) + ": " + c.what;
            const QString cut =
                QStringLiteral("Bu dosyada satır sonlarıyla parçalara bölünmüş bir cevap kağıdı olabilir: ");
            if (c.firstLine == 0) {
                EXPECT_EQ(error, QString()) << error.toStdString();
            } else if (c.wrappedAt > 0 && both != "DBS: every third sheet wrapped at 76" &&
                       both != "DBS: every third sheet wrapped at 80" &&
                       both != "DBS read on two readers: every third sheet wrapped at 80") {
                EXPECT_EQ(error,
                          QStringLiteral(
                              "Dosyadaki kağıtlar %1. sütunda bölünmüş olabilir: %2 kağıt. Kayıtlı bilgiler "
                              "değiştirilmedi.")
                              .arg(c.wrappedAt)
                              .arg(kSheets / c.firstLine));
            } else if (c.wrappedAt > 0) {
                EXPECT_TRUE(error.startsWith(
                    cut + QStringLiteral("%1-%2. satırlar").arg(c.firstLine).arg(c.firstLine + 1)))
                    << error.toStdString();
            } else if (std::string(type.what) == "DBS read on two readers" && c.emptyLines > 0) {
                EXPECT_TRUE(error.startsWith(
                    QStringLiteral("Bu dosyanın %1. satırı bir öğrencinin cevap kağıdı olmayabilir")
                        .arg(c.firstLine + c.emptyLines + 1)))
                    << error.toStdString();
            } else {
                EXPECT_TRUE(error.startsWith(cut + QStringLiteral("%1-").arg(c.firstLine)))
                    << error.toStdString();
            }
        }
    }
}

// Each type's sound files at the edges are read and its cut sheets beside them refused:
// neighbours trimmed to their name and number (or their first 40 or 80 columns), lines that
// end at their last answer, a line twice a sheet's length or longer than the others, a
// trimmed sheet whose number holds a letter, TANI's short lines side by side; a six-course
// TANI sheet cut at 99, 100, 246 or 247, a sheet whose rest stands after the next sheet,
// DBS lines wider than the layout every one wrapped.
TEST(SheetLines, SoundFilesAtTheEdgesBesideTheCuts)
{
    constexpr int kSheets = 12;
    struct Type
    {
        const char* what;
        db::SheetLayout layout;
        bool longer;
        int answersEnd; // the last answer column
    };
    const Type types[] = {
        {"ÖSS", db::ossSheetLayout(), false, 279},
        {"TANI", db::taniSheetLayout(10), false, 346},
        {"Fen/SBS", presetSheetLayout(TransferMember::S2, 5), true, 200},
        {"YGS", presetSheetLayout(TransferMember::Y, 5), true, 239},
        // The settings' number seven characters wide: the columns after it move along.
        {"DBS", presetSheetLayout(TransferMember::D, 7), true, 151},
    };
    using Lines = QList<QByteArray>;
    struct Case
    {
        const char* what;
        std::function<Lines(const Type&, Lines)> lines;
        const char* refusal; // empty: read as it is
        bool longerOnly = false;
    };
    const auto numberEnd = [](const Type& t) { return t.layout.column("E_Derno")->end(); };
    const Case cases[] = {
        {"the whole file", [](const Type&, Lines l) { return l; }, ""},
        {"neighbours trimmed to their name and number",
         [&](const Type& t, Lines l) {
             l[4] = l[4].left(numberEnd(t));
             l[5] = l[5].left(numberEnd(t));
             return l;
         },
         ""},
        {"neighbours trimmed to 40 and 80 columns",
         [](const Type&, Lines l) {
             l[4] = trimmed(l[4].left(40));
             l[5] = trimmed(l[5].left(80));
             l[6] = trimmed(l[6].left(40));
             return l;
         },
         ""},
        {"every line ending at an answer short of the last",
         [](const Type& t, Lines l) {
             for (QByteArray& line : l)
                 line = trimmed(line.left(t.answersEnd - 75));
             return l;
         },
         ""},
        {"a line twice a sheet's length",
         [](const Type&, Lines l) {
             l[3] += l[3];
             return l;
         },
         ""},
        {"a line longer than the others",
         [](const Type&, Lines l) {
             l[3] += QByteArray(30, 'X');
             return l;
         },
         ""},
        {"a trimmed sheet whose number holds a letter",
         [&](const Type& t, Lines l) {
             const int number = t.layout.column("E_Derno")->start;
             l[7] = l[7].left(number - 1) + "12A";
             l[8] = l[8].left(number + 3);
             return l;
         },
         ""},
        {"a rest after the next sheet",
         [](const Type&, Lines l) {
             const QByteArray rest = l[4].mid(120);
             l[4].truncate(120);
             l.insert(6, rest);
             return l;
         },
         "5. ve 7. satırlar"},
        {"a sheet cut in its answers",
         [](const Type&, Lines l) {
             l.insert(5, l[4].mid(120));
             l[4].truncate(120);
             return l;
         },
         "5-6. satırlar"},
        {"a sheet cut in its answers, its pieces trimmed",
         [](const Type&, Lines l) {
             l.insert(5, trimmed(l[4].mid(100)));
             l[4] = trimmed(l[4].left(100));
             return l;
         },
         "5-6. satırlar"},
        {"a file of one sheet short of the layout's end cut in two",
         [](const Type& t, Lines l) {
             return Lines{l[4].left(100), l[4].mid(100, t.answersEnd - 110)};
         },
         "1-2. satırlar", true},
        {"lines wider than the layout, every one wrapped at 76",
         [](const Type& t, Lines l) {
             Lines wrapped;
             for (int i = 0; i < l.size(); ++i) {
                 const QByteArray wide = shapedSheet(t.layout, i, t.layout.lineLength + 9);
                 for (qsizetype at = 0; at < wide.size(); at += 76)
                     wrapped << wide.mid(at, 76);
             }
             return wrapped;
         },
         "*", true}, // as cut, or (where the tails run past a sheet) as lines of no sheet's length
    };
    for (const Type& type : types) {
        const SheetLineShape shape(type.layout, type.longer);
        Lines sheets;
        for (int i = 0; i < kSheets; ++i)
            sheets << shapedSheet(type.layout, i);
        for (const Case& c : cases) {
            if (c.longerOnly && !type.longer)
                continue;
            SCOPED_TRACE(std::string(type.what) + ": " + c.what);
            const QString error = refusal(crlf(c.lines(type, sheets)), shape);
            if (*c.refusal == 0) {
                EXPECT_EQ(error, QString()) << error.toStdString();
            } else if (*c.refusal == '*') {
                EXPECT_NE(error, QString());
            } else {
                EXPECT_TRUE(
                    error.startsWith(QStringLiteral("Bu dosyada satır sonlarıyla parçalara bölünmüş bir "
                                                    "cevap kağıdı olabilir: ") +
                                     QString::fromUtf8(c.refusal)))
                    << error.toStdString();
            }
        }
    }
}

// TANI's lines as its evaluation reads them: the short lines side by side (shorter than 21
// and than 42 characters, 248 to 296), four and six courses mixed, are read; a six-course
// sheet cut at 99, 100, 246 or 247, whether it starts the file or follows a sheet of four,
// is refused naming its two lines.
TEST(SheetLines, TaniShortLinesReadAndSixCoursesCut)
{
    const db::SheetLayout layout = db::taniSheetLayout(10);
    const SheetLineShape shape(layout);
    const auto sheet = [&](int i, int length) { return shapedSheet(layout, i, length).left(length); };
    const QString sideBySide = refusal(crlf({sheet(0, 42), sheet(1, 260), sheet(2, 42), sheet(3, 20),
                                             sheet(4, 296), sheet(5, 248), sheet(6, 346), sheet(7, 246)}),
                                       shape);
    EXPECT_EQ(sideBySide, QString()) << sideBySide.toStdString();
    for (const int at : {99, 100, 246, 247}) {
        for (const bool afterFour : {false, true}) {
            SCOPED_TRACE(std::to_string(at) + (afterFour ? " after a sheet of four courses" : ""));
            QList<QByteArray> lines{sheet(0, 246), sheet(1, 346), sheet(2, 346)};
            if (!afterFour)
                lines.removeFirst();
            const QByteArray six = lines[afterFour ? 1 : 0];
            lines[afterFour ? 1 : 0] = six.left(at);
            lines.insert(afterFour ? 2 : 1, six.mid(at));
            const QString error = refusal(crlf(lines), shape);
            const int first = afterFour ? 2 : 1;
            EXPECT_TRUE(error.startsWith(
                QStringLiteral(
                    "Bu dosyada satır sonlarıyla parçalara bölünmüş bir cevap kağıdı olabilir: %1-%2. "
                    "satırlar birleşince bir kağıt satırı oluyor.")
                    .arg(first)
                    .arg(first + 1)))
                << error.toStdString();
        }
    }
}

// Sound files made at random, every type and layout, with the odd marks real sheets carry,
// short exams, title and count lines (in pairs too), two readers and a footer, students who
// marked only answers (after a sheet that stops short, or ending a file of two or three
// lines), anonymous students who marked a booklet letter, a group or a section, names with a
// digit, lines trimmed or padded: each is read, but for the files listed here, asked about,
// whose lines the check can't tell from a cut sheet (a title or count line, a reader's footer
// or an anonymous student after a line that stops short, joined as its rest) or from another
// kind of file (title lines more than its sheets). The files the maker made with its first
// shapes alone are made too, as they always were. The list holds what the check finds of
// them, so that any change is seen.
TEST(SheetLines, SoundFilesMadeAtRandomAreReadButThoseListedAskedAbout)
{
    // By type, the files found and what: c cut, g a line that can't be a student's, w wrapped,
    // f not this exam's file.
    const std::map<std::string, std::string> found = {
        {"DBS", ""},
        {"DBS, number 7 wide", ""},
        {"DBS, saved layout", ""},
        {"Fen/SBS", ""},
        {"Fen/SBS, saved layout", ""},
        {"TANI", ""},
        {"TANI, number 7 wide", ""},
        {"YGS", "145c"},
        {"YGS, saved layout", "145c"},
        {"ÖSS", ""},
        {"DBS +", "68f 78c 94f 104c 108c 118c 123c 128c 129c 137c 146c"},
        {"DBS, number 7 wide +", "68f 78c 94f 104c 108c 118c 123c 128c 129c 137c 146c"},
        {"DBS, saved layout +", "117c 138c"},
        {"Fen/SBS +", "20c 22f 46c 58c 72f 79c 84c 99c 100c 116c 124f 126f 128c 135c"},
        {"Fen/SBS, saved layout +", "41c 68c 82c 83c 119c"},
        {"TANI +", "10f 20c 26c 28f 40w 48c 107c 108c 111c 125c 139f 149c"},
        {"TANI, number 7 wide +", "10f 20c 26c 28f 40w 48c 107c 139f 149c"},
        {"YGS +", "23c 28c 48c 53c 62f 65c 91c 100f 109c 120c 127f 131c 141c"},
        {"YGS, saved layout +", "28c 48c 53c 62f 65c 91c 100f 109c 120c 127f 131c 143c"},
        {"ÖSS +", "21f 121f 136c"},
    };
    int files = 0;
    std::map<std::string, std::string> got;
    // The maker's first shapes (options()) and, apart, all of them (options2(): " +").
    for (const test::SheetType& type : test::sheetTypes())
        for (const bool further : {false, true}) {
            const SheetLineShape shape = type.shape();
            test::SheetMaker maker(20261217);
            std::string& list = got[std::string(type.what) + (further ? " +" : "")];
            for (int i = 0; i < 150; ++i, ++files) {
                const int count = 1 + maker.below(40);
                const QList<QByteArray> sheets =
                    maker.sheets(type, count, further ? maker.options2() : maker.options());
                const QByteArray bytes = test::endedLines(sheets, maker.chance(70) ? "\r\n" : "\n");
                const SheetFileCheck check = checkSheetLines(
                    text::dataLines(bytes, text::CodePage::Cp1254, text::BlankLines::Sheet), shape);
                if (check.found())
                    list += (list.empty() ? "" : " ") + std::to_string(i) + " fcgw"[int(check.kind)];
            }
        }
    std::string shown;
    for (const auto& [what, list] : got)
        shown += "        {\"" + what + "\", \"" + list + "\"},\n";
    EXPECT_EQ(got, found) << shown;
    EXPECT_GE(files, 3000);
}

// Realistic files (answers left blank here and there and stopping short; padded and trimmed)
// with one sheet cut at every column, by CR LF or LF put in or in place of characters, its
// rest next to it or after the next sheet. The cuts read are rests of blanks after the next
// sheet (the first piece holds all the sheet holds): their count per type is held here so
// that it only falls.
TEST(SheetLines, RealisticSheetsCutAtEveryColumn)
{
    const std::map<std::string, int> mostRead = {
        {"ÖSS", 0},
        {"TANI", 0},
        {"TANI, number 7 wide", 0},
        {"YGS", 0},
        {"Fen/SBS", 12},
        {"DBS", 96},
        {"DBS, number 7 wide", 96},
        {"YGS, saved layout", 0},
        {"Fen/SBS, saved layout", 0},
        {"DBS, saved layout", 96},
    };
    int all = 0;
    for (const test::SheetType& type : test::sheetTypes()) {
        const SheetLineShape shape = type.shape();
        int read = 0, cuts = 0;
        for (const int trimmedPercent : {0, 100}) {
            const QList<QByteArray> sheets =
                test::SheetMaker(4242).regularSheets(type, 12, trimmedPercent > 0);
            ASSERT_EQ(refusal(test::endedLines(sheets), shape), QString()) << type.what;
            const QByteArray& cut = sheets[5];
            for (int column = 2; column <= cut.size(); ++column)
                for (const QByteArray& end : {QByteArray("\r\n"), QByteArray("\n")})
                    for (const bool inPlace : {false, true})
                        for (const bool after : {false, true}) {
                            const QByteArray first = cut.left(column - 1);
                            const QByteArray rest = cut.mid(column - 1 + (inPlace ? end.size() : 0));
                            if (rest.isEmpty())
                                continue;
                            QList<QByteArray> lines = sheets;
                            if (after) {
                                lines[5] = first;
                                lines.insert(7, rest);
                            } else {
                                lines[5] = first + end + rest;
                            }
                            ++cuts;
                            if (refusal(test::endedLines(lines, end), shape).isEmpty())
                                ++read;
                        }
        }
        all += cuts;
        std::printf("%s: %d of %d cuts read\n", type.what, read, cuts);
        EXPECT_LE(read, mostRead.at(type.what)) << type.what;
    }
    EXPECT_GE(all, 20000);
}

// Realistic files whose every line is wider than the layout (a reader's further columns of
// digits), each line wrapped by a mail program at 76 or broken by an editor at 255 (where
// longer): found wrapped at that column, every sheet counted. And realistic sheets broken by an editor at a
// blank, the blank left out and both pieces trimmed of their trailing blanks, at every blank of every sheet:
// the reads are those whose rest reads as a student of its own; their count per type is held here so that it
// only falls.
TEST(SheetLines, RealisticSheetsWrappedAndBrokenAtBlanks)
{
    const std::map<std::string, int> mostRead = {
        {"ÖSS", 0},
        {"TANI", 0},
        {"TANI, number 7 wide", 0},
        {"YGS", 0},
        {"Fen/SBS", 0},
        {"DBS", 0},
        {"DBS, number 7 wide", 0},
        {"YGS, saved layout", 4},
        {"Fen/SBS, saved layout", 2},
        {"DBS, saved layout", 0},
    };
    int broken = 0;
    for (const test::SheetType& type : test::sheetTypes()) {
        const SheetLineShape shape = type.shape();
        test::SheetMaker maker(76);
        for (const int width : {76, 255})
            for (const int extra : {3, 10})
                for (const bool trimmed : {false, true}) {
                    if (type.layout.lineLength + extra <= width)
                        continue;
                    SCOPED_TRACE(std::string(type.what) + ", wrapped at " + std::to_string(width) + ", " +
                                 std::to_string(extra) + " columns more");
                    QList<QByteArray> lines;
                    for (QByteArray line : maker.regularSheets(type, 30, trimmed)) {
                        line = line.leftJustified(type.layout.lineLength, ' ');
                        for (int k = 0; k < extra; ++k)
                            line += char('0' + maker.below(10));
                        for (qsizetype at = 0; at < line.size(); at += width)
                            lines << line.mid(at, width);
                    }
                    EXPECT_EQ(
                        refusal(test::endedLines(lines), shape),
                        QStringLiteral(
                            "Dosyadaki kağıtlar %1. sütunda bölünmüş olabilir: 30 kağıt. Kayıtlı bilgiler "
                            "değiştirilmedi.")
                            .arg(width));
                }
        int read = 0, cuts = 0;
        for (const bool trimmedFile : {false, true}) {
            const QList<QByteArray> sheets = test::SheetMaker(4242).regularSheets(type, 12, trimmedFile);
            for (int s = 0; s < sheets.size(); ++s) {
                const QByteArray& cut = sheets[s];
                for (int column = 2; column < cut.size(); ++column) {
                    if (cut[column - 1] != ' ' || cut[column - 2] == ' ')
                        continue; // a blank after a mark: where an editor breaks a line
                    QList<QByteArray> lines = sheets;
                    lines[s] = trimmed(cut.left(column - 1));
                    lines.insert(s + 1, trimmed(cut.mid(column)));
                    if (lines[s + 1].trimmed().isEmpty())
                        continue;
                    ++cuts;
                    if (refusal(test::endedLines(lines), shape).isEmpty())
                        ++read;
                }
            }
        }
        broken += cuts;
        std::printf("%s: %d of %d broken at a blank read\n", type.what, read, cuts);
        EXPECT_LE(read, mostRead.at(type.what)) << type.what;
    }
    EXPECT_GE(broken, 1000);
}

namespace {

// `line` with field `field` (its first column) holding `text`, blanks after it to the field's
// end; the line is lengthened with blanks where it is shorter.
QByteArray withField(QByteArray line, const db::SheetLayout& layout, const char* field,
                     const QByteArray& text)
{
    const db::SheetColumn* c = layout.column(QString::fromLatin1(field));
    if (!c)
        return line;
    if (line.size() < c->end())
        line = line.leftJustified(c->end(), ' ');
    line.replace(c->start - 1, c->width, text.leftJustified(c->width, ' ', true));
    return line;
}

// Every answer field blank from `from` of its columns on.
QByteArray answersUpTo(QByteArray line, const db::SheetLayout& layout, int from)
{
    for (const db::SheetColumn& c : layout.columns)
        if (c.field.startsWith(QLatin1String("E_Cev"), Qt::CaseInsensitive))
            for (int k = from; k < c.width && c.start - 1 + k < line.size(); ++k)
                line[c.start - 1 + k] = ' ';
    return line;
}

// The line broken as an editor wraps text: at the last blank up to `width`, the blank left
// out, each piece without its trailing blanks.
QList<QByteArray> wrappedAtBlank(QByteArray line, int width)
{
    QList<QByteArray> pieces;
    while (line.size() > width) {
        qsizetype at = line.lastIndexOf(' ', width);
        if (at <= 0)
            at = width;
        pieces << trimmed(line.left(at));
        line = line.mid(at + (line[at] == ' ' ? 1 : 0));
    }
    pieces << trimmed(line);
    return pieces;
}

} // namespace

// A file with more lines that may be pieces of cut sheets than the check holds (a big
// trimmed file of students with a number and no name, a file of no sheets) is read again for
// its finding, which is the one its lines give held at once: on the generator's sound files,
// their cuts and their wrapped forms, the check holding everything, nothing, or a few lines'
// worth finds the same. Where the second reading does not find the lines of the first (the
// file changed meanwhile, even in place keeping every line's length), it is not judged.
TEST(SheetLines, LinesTooManyToHoldAreReadAgain)
{
    const auto found = [](const QList<text::DataLine>& lines, const SheetLineShape& shape, qsizetype hold) {
        ForeignLines check(shape, hold);
        for (const text::DataLine& line : lines)
            check.add(line);
        if (check.needsLines()) {
            for (const text::DataLine& line : lines)
                check.replay(line);
            EXPECT_TRUE(check.replayedSame());
        }
        return std::pair(check.needsLines(), check.check());
    };
    int files = 0, replayed = 0, findings = 0;
    for (const test::SheetType& type : test::sheetTypes()) {
        const SheetLineShape shape = type.shape();
        test::SheetMaker maker(1217);
        for (int i = 0; i < 60; ++i, ++files) {
            QList<QByteArray> lines = maker.sheets(type, 2 + maker.below(30), maker.options());
            if (i % 3 == 1) { // a sheet cut at a random column
                const int at = maker.below(int(lines.size()));
                const int column = 1 + maker.below(int(std::max<qsizetype>(lines[at].size(), 1)));
                lines.insert(at + 1, lines[at].mid(column));
                lines[at].truncate(column);
            } else if (i % 3 == 2) { // every sheet wrapped
                const int width = 60 + maker.below(40);
                QList<QByteArray> wrapped;
                for (const QByteArray& line : lines)
                    for (qsizetype at = 0; at < line.size(); at += width)
                        wrapped << line.mid(at, width);
                lines = wrapped;
            }
            const QList<text::DataLine> read =
                text::dataLines(test::endedLines(lines), text::CodePage::Cp1254, text::BlankLines::Sheet);
            const auto [heldAll, all] = found(read, shape, qsizetype(1) << 30);
            const auto [heldNone, none] = found(read, shape, 0);
            const auto [heldFew, few] = found(read, shape, 2000);
            SCOPED_TRACE(std::string(type.what) + ", file " + std::to_string(i));
            EXPECT_FALSE(heldAll);
            replayed += heldNone ? 1 : 0;
            findings += all.found() ? 1 : 0;
            EXPECT_EQ(int(none.kind), int(all.kind));
            EXPECT_EQ(none.text, all.text);
            EXPECT_EQ(int(few.kind), int(all.kind));
            EXPECT_EQ(few.text, all.text);
        }
    }
    EXPECT_GE(replayed, files / 2);
    EXPECT_GE(findings, files / 3);

    QTemporaryDir dir;
    const db::SheetLayout dbs = presetSheetLayout(TransferMember::D, 5);
    const SheetLineShape shape(dbs, true);
    QList<QByteArray> anonymous, crafted{trimmed(shapedSheet(dbs, 0))};
    for (int i = 0; i < 40000; ++i)
        anonymous << trimmed(i % 2 ? withField(shapedSheet(dbs, i), dbs, "E_Adi", "") : shapedSheet(dbs, i));
    for (int i = 0; i < 300000; ++i)
        crafted << (i % 20 == 19 ? "99 " : "AB ");
    for (const auto& [what, lines, refused] :
         {std::tuple{"anonymous students", anonymous, false}, std::tuple{"crafted", crafted, true}}) {
        SCOPED_TRACE(what);
        const QByteArray bytes = test::endedLines(lines);
        const QList<text::DataLine> read =
            text::dataLines(bytes, text::CodePage::Cp1254, text::BlankLines::Sheet);
        ForeignLines check(shape);
        for (const text::DataLine& line : read)
            check.add(line);
        EXPECT_TRUE(check.needsLines());
        const QString path = dir.filePath(QString::fromUtf8(what) + ".dat");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        qsizetype taken = 0;
        const CheckedSheetFile checked =
            readCheckedSheetFile(path, shape, [&](const text::DataLine&) { ++taken; });
        EXPECT_EQ(checked.readError, QString());
        EXPECT_EQ(checked.sheets, taken);
        EXPECT_EQ(checked.check.refusal(), foreignLinesError(read, shape));
        EXPECT_EQ(checked.check.refusal().isEmpty(), !refused) << checked.check.refusal().toStdString();

        // The second reading finds a line of another length: not judged.
        ForeignLines changed(shape);
        for (const text::DataLine& line : read)
            changed.add(line);
        for (text::DataLine line : read) {
            if (line.lineNo == 1000)
                line.text.chop(1);
            changed.replay(line);
        }
        EXPECT_FALSE(changed.replayedSame());
    }

    // Another program writes over a cut's rest in place while the file is read the first time,
    // every line keeping its length: the second reading tells.
    QList<QByteArray> sheets = test::SheetMaker(3).regularSheets(test::sheetTypes()[0], 300, false);
    sheets.insert(151, sheets[150].mid(100));
    sheets[150].truncate(100);
    const QByteArray bytes = test::endedLines(sheets);
    const QString path = dir.filePath("yaziliyor.dat");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    const SheetLineShape oss(db::ossSheetLayout());
    for (const bool rewrite : {false, true}) {
        SCOPED_TRACE(rewrite ? "written over" : "as it is");
        const CheckedSheetFile checked = readCheckedSheetFile(
            path, oss,
            [&](const text::DataLine& line) {
                if (!rewrite || line.lineNo != 301)
                    return;
                QFile other(path);
                ASSERT_TRUE(other.open(QIODevice::ReadWrite));
                other.seek(text::dataLines(bytes)[151].offset);
                other.write(QByteArray(sheets[151].size(), ' '));
            },
            0);
        if (rewrite) {
            EXPECT_TRUE(checked.readError.contains(QStringLiteral("dosya okunurken değişti")))
                << checked.readError.toStdString();
        } else {
            EXPECT_EQ(checked.readError, QString());
            EXPECT_EQ(checked.check.kind, SheetFinding::Cut) << checked.check.text.toStdString();
        }
    }
}

// The shapes of sound files and of cut sheets that stand closest to each other, side by side
// for every type: students who wrote only their name, neighbours with no number who answered
// a fifth, a trimmed sheet and one named "AYSE 2", numbers "1A" and "    *", anonymous
// students who answered nothing, a numberless student where every line stops short, a line
// of dashes, a title line and a count line, a short exam whose students who marked only
// answers stand among the others, a short exam's anonymous students who marked a booklet
// letter or a group after a sheet that stops short, a file of two lines ending in a student
// who marked only answers, are read; a rest after the next sheet, a sheet cut in its
// name with its rest after the next sheet, every sheet cut (named by its first cut and
// counted), a line that can't be a student's (named with the line before it), six TANI
// courses left short and cut at 97-100, TANI wrapped at a blank near column 76 (named by the
// column most of its pieces were broken at), every line wider than the layout broken at 255
// (named by the column and counted), are found.
TEST(SheetLines, SoundAndCutShapesSideBySide)
{
    using Lines = QList<QByteArray>;
    struct Case
    {
        const char* what;
        bool trimmedFile;
        std::function<Lines(const test::SheetType&, Lines)> lines;
        const char* refusal; // empty: read as it is; the cut sheet's lines (or '!' and the message)
        // The types whose finding differs from the others', by the types' columns.
        std::map<std::string, const char*> butFor = {};
    };
    // The fifth sheet cut after `at` characters, its rest after the next sheet.
    const auto restAfterNext = [](qsizetype at) {
        return [at](const test::SheetType&, Lines l) {
            const QByteArray rest = l[4].mid(at);
            l[4].truncate(at);
            l.insert(6, rest);
            return l;
        };
    };
    // The sheets, then a line of dashes, a student who marked only answers and a count line.
    const auto dashesOnlyAnswersCount = [](const test::SheetType& t, Lines l) {
        QByteArray answers(t.layout.lineLength, ' ');
        for (const db::SheetColumn& c : t.layout.columns)
            if (c.field.startsWith(QLatin1String("E_Cev"), Qt::CaseInsensitive))
                for (int k = c.start - 1; k < c.start - 1 + 20 && k < c.end(); ++k)
                    answers[k] = "ABCDE"[k % 5];
        l << QByteArray(12, '-') << trimmed(answers) << "TOPLAM: 31";
        return l;
    };
    const Case cases[] = {
        {"two students who wrote only their name", true,
         [](const test::SheetType&, Lines l) {
             l[4] = "AYSE KAYA";
             l[5] = text::encode(QStringLiteral("MEHMET ÇELİK"));
             return l;
         },
         ""},
        {"two neighbours with no number who answered a fifth", true,
         [](const test::SheetType& t, Lines l) {
             for (const int i : {4, 5})
                 l[i] = trimmed(answersUpTo(withField(l[i], t.layout, "E_Derno", ""), t.layout, 10));
             return l;
         },
         ""},
        {"a trimmed sheet, then one named AYSE 2", true,
         [](const test::SheetType& t, Lines l) {
             l[4] = trimmed(answersUpTo(l[4], t.layout, 20));
             l[5] = withField(l[5], t.layout, "E_Adi", "AYSE 2");
             return l;
         },
         ""},
        {"trimmed sheets numbered 1A and *", true,
         [](const test::SheetType& t, Lines l) {
             l[4] = trimmed(answersUpTo(withField(l[4], t.layout, "E_Derno", "1A"), t.layout, 20));
             l[5] = trimmed(answersUpTo(withField(l[5], t.layout, "E_Derno", "    *"), t.layout, 20));
             return l;
         },
         ""},
        {"two anonymous students who answered nothing", true,
         [](const test::SheetType& t, Lines l) {
             for (const int i : {4, 5})
                 l[i] = trimmed(
                     answersUpTo(withField(withField(l[i], t.layout, "E_Adi", ""), t.layout, "E_Derno", ""),
                                 t.layout, 0));
             return l;
         },
         ""},
        {"a numberless student where every line stops short of the last answer", true,
         [](const test::SheetType& t, Lines l) {
             for (QByteArray& line : l)
                 line = trimmed(answersUpTo(line, t.layout, 25));
             l[5] = trimmed(withField(l[5], t.layout, "E_Derno", ""));
             return l;
         },
         ""},
        {"a line of dashes after the sheets", true,
         [](const test::SheetType&, Lines l) {
             l << QByteArray(40, '-');
             return l;
         },
         ""},
        {"a rest after the next sheet", false, restAfterNext(75), "5. ve 7. satırlar"},
        {"a sheet cut in its name, its rest after the next sheet", false, restAfterNext(4),
         "5. ve 7. satırlar"},
        {"every sheet cut", false,
         [](const test::SheetType&, Lines l) {
             Lines cut;
             for (const QByteArray& line : l)
                 cut << line.left(60) << line.mid(60);
             return cut;
         },
         "1-2. satırlar birleşince bir kağıt satırı oluyor. Dosyada böyle 12 kağıt olabilir."},
        {"a title line and a count line", true,
         [](const test::SheetType&, Lines l) {
             l.prepend("2026 DENEME SINAVI 8-A");
             l << "TOPLAM 12 OGRENCI";
             return l;
         },
         ""},
        {"a short exam, two students who marked only answers among its sheets", true,
         [](const test::SheetType& t, Lines l) {
             for (QByteArray& line : l)
                 line = trimmed(answersUpTo(line, t.layout, 12));
             for (const int i : {4, 9}) {
                 QByteArray only(l[i].size(), ' ');
                 for (const db::SheetColumn& c : t.layout.columns)
                     if (c.field.startsWith(QLatin1String("E_Cev"), Qt::CaseInsensitive))
                         for (int k = c.start - 1; k < c.end() && k < only.size(); ++k)
                             only[k] = l[i][k];
                 l[i] = trimmed(only);
             }
             return l;
         },
         ""},
        {"a short exam's sheet, then a student who marked only the booklet letter, one who marked only "
         "answers, and one who marked his group and answers",
         true,
         [](const test::SheetType& t, Lines l) {
             for (QByteArray& line : l)
                 line = trimmed(answersUpTo(line, t.layout, 12));
             const QByteArray blank(t.layout.lineLength, ' ');
             QByteArray answers = blank;
             for (const db::SheetColumn& c : t.layout.columns)
                 if (c.field.startsWith(QLatin1String("E_Cev"), Qt::CaseInsensitive))
                     for (int k = c.start - 1; k < c.start - 1 + 12 && k < c.end(); ++k)
                         answers[k] = "ABCDE"[k % 5];
             l.insert(5, trimmed(withField(blank, t.layout, "E_Kt", "B")));
             l.insert(6, trimmed(answers));
             l.insert(7, trimmed(withField(answers, t.layout, "E_Grno", "1")));
             return l;
         },
         "",
         // The number three digits shorter: the booklet letter after the six-course sheet lands
         // past the layout's last column, within the two a join may add.
         {{"TANI, number 7 wide", "5-6. satırlar"}}},
        // A student who marked only answers is a sheet between a first piece and a later rest, and
        // past it a line that can't be a sheet is no first piece: the count line is no rest of
        // the dashes.
        {"a line of dashes, a student who marked only answers, and a count line", false,
         dashesOnlyAnswersCount, ""},
        // The same after trimmed sheets: where the last stops at its answers, the dashes land in
        // YGS's telephone columns and may be its rest (the reference finds them so too).
        {"trimmed sheets, a line of dashes, a student who marked only answers, and a count line",
         true,
         dashesOnlyAnswersCount,
         "",
         {{"YGS", "12-13. satırlar"}, {"YGS, saved layout", "12-13. satırlar"}}},
        // A student who left the name and the number blank, cut where as many columns of his
        // answers are blank as stand before the first answer column: the rest is, by itself, a
        // student who marked only answers, and joins only where its digits pin it (the columns
        // after the answers filled to the layout's end, or a run of codes before later answers)
        // or where its marks land only past the answers (Fen/SBS: this student's answers stop
        // before the cut). Types with no digit after the cut read two students.
        {"a numberless nameless student cut in blank answer columns",
         false,
         [](const test::SheetType& t, Lines l) {
             QByteArray s = withField(withField(l[4], t.layout, "E_Adi", ""), t.layout, "E_Derno", "");
             for (const char* code : {"E_Grno", "E_Kt", "E_Bolum", "E_TC", "E_Kimlik", "E_TelNo"})
                 s = withField(s, t.layout, code, "");
             int first = INT_MAX;
             for (const db::SheetColumn& c : t.layout.columns)
                 if (c.field.startsWith(QLatin1String("E_Cev"), Qt::CaseInsensitive))
                     first = std::min(first, c.start);
             const int from = first + 50, blank = first - 1;
             s.replace(from - 1, blank, QByteArray(blank, ' '));
             l[4] = s.left(from - 1);
             l.insert(5, s.mid(from - 1));
             return l;
         },
         "",
         {{"YGS", "5-6. satırlar"},
          {"YGS, saved layout", "5-6. satırlar"},
          {"Fen/SBS", "5-6. satırlar"},
          {"Fen/SBS, saved layout", "5-6. satırlar"},
          {"TANI", "5-6. satırlar"},
          {"TANI, number 7 wide", "5-6. satırlar"}}},
        {"a file of a sheet that stops short and a student who marked only answers", true,
         [](const test::SheetType& t, Lines l) {
             QByteArray answers(t.layout.lineLength, ' ');
             for (const db::SheetColumn& c : t.layout.columns)
                 if (c.field.startsWith(QLatin1String("E_Cev"), Qt::CaseInsensitive))
                     for (int k = c.start - 1; k < c.end(); ++k)
                         answers[k] = "ABCDE "[k % 6];
             return Lines{trimmed(answersUpTo(l[0], t.layout, 20)), trimmed(answers)};
         },
         ""},
        {"a line that can't be a student's", false,
         [](const test::SheetType& t, Lines l) {
             l.insert(5, trimmed(withField(withField(QByteArray(), t.layout, "E_Adi", "1"), t.layout,
                                           "E_Derno", "ABC")));
             return l;
         },
         "!Bu dosyanın 6. satırı bir öğrencinin cevap kağıdı olmayabilir: numaranın yerinde rakam değil "
         "harf, "
         "adın "
         "yerinde ad yok. 5. satırdaki kağıdın satır sonuyla ayrılmış bir parçası olabilir. Kayıtlı bilgiler "
         "değiştirilmedi."},
    };
    for (const test::SheetType& type : test::sheetTypes()) {
        const SheetLineShape shape = type.shape();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(type.what) + ": " + c.what);
            const QList<QByteArray> sheets = test::SheetMaker(99).regularSheets(type, 12, c.trimmedFile);
            const QString error = refusal(test::endedLines(c.lines(type, sheets)), shape);
            const auto but = c.butFor.find(type.what);
            const char* expected = but != c.butFor.end() ? but->second : c.refusal;
            if (*expected == 0)
                EXPECT_EQ(error, QString()) << error.toStdString();
            else if (*expected == '!')
                EXPECT_EQ(error, QString::fromUtf8(expected + 1));
            else
                EXPECT_TRUE(error.startsWith(QString::fromUtf8(kCutText) + QString::fromUtf8(expected)))
                    << error.toStdString();
        }
    }

    // Six TANI courses, each answered to its 40th question, cut at 97-100: the rest is no
    // four-course sheet. TANI wrapped at a blank near column 76, the pieces trimmed: two sheets
    // were broken at the same column, 73, and that is the column named.
    const db::SheetLayout tani = db::taniSheetLayout(10);
    const SheetLineShape taniShape(tani);
    Lines six;
    for (int i = 0; i < 6; ++i)
        six << answersUpTo(shapedSheet(tani, i, 346), tani, 40);
    for (const int at : {97, 98, 99, 100}) {
        SCOPED_TRACE("TANI cut at " + std::to_string(at));
        Lines lines = six;
        lines.insert(3, lines[2].mid(at - 1));
        lines[2].truncate(at - 1);
        EXPECT_TRUE(refusal(test::endedLines(lines), taniShape)
                        .startsWith(QString::fromUtf8(kCutText) + QStringLiteral("3-4. satırlar")));
    }
    Lines wrapped;
    for (const QByteArray& line : six)
        wrapped << wrappedAtBlank(line, 76);
    EXPECT_EQ(
        refusal(test::endedLines(wrapped), taniShape),
        QStringLiteral(
            "Dosyadaki kağıtlar 73. sütunda bölünmüş olabilir: 2 kağıt. Kayıtlı bilgiler değiştirilmedi."));

    // Trimmed sheets, the last and a student who marked only answers after it both 200
    // characters (Fen's layout ends at 203), then a count line: read. The answers-only student
    // pairs with the sheet before it, but is no sheet for the count line after it to pair with:
    // one pair, no file wrapped at 200.
    const db::SheetLayout fen = presetSheetLayout(TransferMember::S2, 5);
    const QByteArray fenSheet = shapedSheet(fen, 2).left(200);
    const QByteArray onlyAnswers = QByteArray(50, ' ') + fenSheet.mid(50);
    EXPECT_EQ(refusal(test::endedLines({shapedSheet(fen, 0).left(88), shapedSheet(fen, 1).left(117), fenSheet,
                                        onlyAnswers, "TOPLAM 4 OGRENCI"}),
                      SheetLineShape(fen, true)),
              QString());

    // DBS lines ten columns longer than the layout, every one wrapped at 76: never a row for
    // a wrapped tail.
    const db::SheetLayout dbs = presetSheetLayout(TransferMember::D, 7);
    Lines wide;
    for (int i = 0; i < 40; ++i) {
        const QByteArray line = shapedSheet(dbs, i, dbs.lineLength + 10);
        for (qsizetype at = 0; at < line.size(); at += 76)
            wide << line.mid(at, 76);
    }
    ForeignLines check((SheetLineShape(dbs, true)));
    for (const text::DataLine& line :
         text::dataLines(test::endedLines(wide), text::CodePage::Cp1254, text::BlankLines::Sheet))
        check.add(line);
    EXPECT_TRUE(!check.error().isEmpty() || check.lines() == 40) << check.lines();

    // YGS lines ten columns longer than the layout, every one broken at 255: no piece makes a
    // sheet of the layout's length with another, but each rest reads with its line.
    const db::SheetLayout ygs = presetSheetLayout(TransferMember::Y, 5);
    Lines broken;
    for (int i = 0; i < 30; ++i) {
        const QByteArray line = shapedSheet(ygs, i, ygs.lineLength + 10);
        broken << line.left(255) << line.mid(255);
    }
    EXPECT_EQ(
        refusal(test::endedLines(broken), SheetLineShape(ygs, true)),
        QStringLiteral(
            "Dosyadaki kağıtlar 255. sütunda bölünmüş olabilir: 30 kağıt. Kayıtlı bilgiler değiştirilmedi."));

    // A DBS class of 30 on a 40-question exam, one student who marked only answers, lines ten
    // columns longer than the layout wrapped into pieces (at 76: three; at 60: two, the rest the
    // longer, so that pairs tell it): every wrapped sheet is counted, that student's too.
    for (const int width : {76, 60})
        for (const int only : {0, 4, 29}) {
            SCOPED_TRACE("DBS wrapped at " + std::to_string(width) + ", the answers-only student " +
                         std::to_string(only + 1));
            Lines pieces;
            for (int i = 0; i < 30; ++i) {
                QByteArray line = answersUpTo(shapedSheet(dbs, i, dbs.lineLength + 10), dbs, 40);
                if (i == only)
                    line = QByteArray(dbs.column(QStringLiteral("E_CEVSOS"))->start - 1, ' ') +
                           line.mid(dbs.column(QStringLiteral("E_CEVSOS"))->start - 1);
                pieces << line.left(width);
                for (qsizetype at = width; at < line.size(); at += width == 60 ? line.size() : width)
                    pieces << line.mid(at, width == 60 ? -1 : width);
            }
            EXPECT_EQ(
                refusal(test::endedLines(pieces), SheetLineShape(dbs, true)),
                QStringLiteral("Dosyadaki kağıtlar %1. sütunda bölünmüş olabilir: 30 kağıt. Kayıtlı bilgiler "
                               "değiştirilmedi.")
                    .arg(width));
        }

    // One sheet start, then a hundred lines "AB ", each the rest of the sheet so far: the lines
    // named join to no more than a whole line and two, past which the pieces are counted as
    // further sheets.
    Lines chain{trimmed(shapedSheet(db::ossSheetLayout(), 0).left(44))};
    for (int i = 0; i < 100; ++i)
        chain << "AB ";
    const QString named = refusal(test::endedLines(chain), SheetLineShape(db::ossSheetLayout()));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Bu dosyada satır sonlarıyla parçalara bölünmüş bir "
                                          "cevap kağıdı olabilir: (\\d+)-(\\d+)\\. satırlardaki "
                                          "(\\d+) parça birleşince bir kağıt satırı oluyor\\. "
                                          "Dosyada böyle (\\d+) kağıt olabilir\\."))
            .match(named);
    ASSERT_TRUE(m.hasMatch()) << named.toStdString();
    qsizetype joined = 0;
    for (int line = m.captured(1).toInt(); line <= m.captured(2).toInt(); ++line)
        joined += chain[line - 1].size();
    EXPECT_EQ(m.captured(3).toInt(), m.captured(2).toInt() - m.captured(1).toInt() + 1);
    EXPECT_LE(joined, 279 + 2);
    EXPECT_GT(joined, 279 - 3);
    EXPECT_GT(m.captured(4).toInt(), 1);
}

// A quiz's sheets, trimmed, each answered to the same question, and a student who marked only
// the booklet letter: joined to the sheet before it with the bytes of a line end or fewer
// between, the letter would stand in the first two columns of a later test, which none of the
// sheets marked. Each test reaches no further than the run of answers holding it: the letter is
// past it, and the file is read (joining the two lines as told would give that student's
// neighbour a mark). Where the test starts a run of answers of its own (TANI's fifth course),
// nothing before it in the run bounds it, and the letter is within the two columns a join may
// add past where the run's marks reach: asked about. So is the letter where a sheet marks as far
// as it would land.
TEST(SheetLines, AQuizsBookletOnlyStudentIsNoRestOfTheLineBefore)
{
    for (const test::SheetType& type : test::sheetTypes()) {
        const db::SheetColumn* booklet = type.layout.column(QStringLiteral("E_Kt"));
        const std::vector<int> answers = test::answerColumns(type);
        const std::vector<int> lengths = test::bookletQuizLengths(type);
        if (!booklet)
            continue;
        // (DBS has one test)
        EXPECT_EQ(lengths.empty(), QByteArray(type.bench).startsWith("dbs")) << type.what;
        const SheetLineShape shape = type.shape();
        // Sheet i answered to question `questions` (its mark there), trimmed.
        const auto quizSheet = [&](int i, int questions) {
            QByteArray line = shapedSheet(type.layout, i);
            for (size_t q = 0; q < answers.size(); ++q)
                line[answers[q] - 1] = q + 1 < size_t(questions)    ? line[answers[q] - 1]
                                       : q + 1 == size_t(questions) ? 'A'
                                                                    : ' ';
            return trimmed(line.left(std::max(booklet->end(), answers[size_t(questions) - 1])));
        };
        const QByteArray bookletOnly = QByteArray(booklet->start - 1, ' ') + 'B';
        for (const int questions : lengths) {
            SCOPED_TRACE(std::string(type.what) + ", a quiz of " + std::to_string(questions));
            QList<QByteArray> lines;
            for (int i = 0; i < 8; ++i)
                lines << (i == 4 ? bookletOnly : quizSheet(i, questions));
            int later = INT_MAX; // the first column of the test the letter lands in
            for (const db::SheetColumn& c : type.layout.columns)
                if (c.field.startsWith(QLatin1String("E_Cev"), Qt::CaseInsensitive) &&
                    c.start > answers[size_t(questions) - 1])
                    later = std::min(later, c.start);
            if (std::binary_search(answers.begin(), answers.end(), later - 1))
                EXPECT_EQ(refusal(test::endedLines(lines), shape), QString());
            else
                EXPECT_TRUE(refusal(test::endedLines(lines), shape).startsWith(kCutText));
            // A sheet marked as far as the letter would land: the letter may be a rest.
            const int lands = answers[size_t(questions) - 1] + 2 + booklet->start;
            lines[6] =
                quizSheet(6, int(std::upper_bound(answers.begin(), answers.end(), lands) - answers.begin()));
            EXPECT_TRUE(refusal(test::endedLines(lines), shape).startsWith(kCutText)) << type.what;
        }
    }
}

// Every sheet of a file cut at one column (an editor that breaks every line at its longest,
// 255 characters in some), put in or in place of two characters, at every column: refused,
// the pieces never taken for the file's own length.
TEST(SheetLines, EverySheetCutAtOneColumn)
{
    for (const test::SheetType& type : test::sheetTypes()) {
        const SheetLineShape shape = type.shape();
        for (const int trimmedPercent : {0, 100}) {
            const QList<QByteArray> sheets = test::SheetMaker(5).regularSheets(type, 20, trimmedPercent > 0);
            QStringList read;
            for (int column = 2; column <= type.layout.lineLength - 2; ++column)
                for (const bool inPlace : {false, true}) {
                    QList<QByteArray> lines;
                    for (const QByteArray& sheet : sheets) {
                        if (sheet.size() < column + 2) {
                            lines << sheet;
                            continue;
                        }
                        lines << sheet.left(column - 1) << sheet.mid(column - 1 + (inPlace ? 2 : 0));
                    }
                    if (refusal(test::endedLines(lines), shape).isEmpty())
                        read << QString::number(column) + (inPlace ? "*" : "");
                }
            EXPECT_EQ(read, QStringList()) << type.what << (trimmedPercent ? ", trimmed" : ", padded");
        }
    }
}
