// Sheet files as schools' readers write them, made at random from a seed, for the tests of
// the check for cut sheets: every type's layout (ÖSS, TANI with numbers 10 and 7 wide, YGS,
// Fen/SBS, DBS with numbers 5 and 7 wide, and the saved column layouts of YGS, Fen/SBS and
// DBS that move the number), students with one of the odd marks a real sheet may carry (no
// number, a reader's '*' or a letter in it, a digit in the name, a name of the letters A-E
// only, no name, no answer at all, nothing but answers), answers left blank here and there
// and stopping short, the short exams of a quiz (every block of answers filled only to a
// share of its columns), lines trimmed of their blanks or padded with columns the layout
// leaves out, TANI's four and six courses, a title line before the sheets and a count line
// after them.
#pragma once

#include "db/sheetcolumns.h"
#include "import/sheetlines.h"
#include "import/transfer.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <random>
#include <vector>

namespace kuta::test {

struct SheetType
{
    const char* what;
    db::SheetLayout layout;
    bool longer; // a layout that takes longer lines (read through the column layouts)
    import::SheetLineShape shape() const {return import::SheetLineShape(layout, longer);
}
}; // namespace kuta::test

// The layouts of every type, the saved ones among them.
inline std::vector<SheetType> sheetTypes()
{
    using import::TransferMember;
    const auto saved = [](TransferMember m, std::vector<std::pair<int, int>> fields) {
        import::ColumnLayout layout;
        for (const auto& [start, end] : fields) {
            layout.start.push_back(start);
            layout.end.push_back(end);
        }
        return import::columnSheetLayout(import::transferMember(m), layout);
    };
    return {
        {"ÖSS", db::ossSheetLayout(), false},
        {"TANI", db::taniSheetLayout(10), false},
        {"TANI, number 7 wide", db::taniSheetLayout(7), false},
        {"YGS", import::presetSheetLayout(TransferMember::Y, 5), true},
        {"Fen/SBS", import::presetSheetLayout(TransferMember::S2, 5), true},
        {"DBS", import::presetSheetLayout(TransferMember::D, 5), true},
        {"DBS, number 7 wide", import::presetSheetLayout(TransferMember::D, 7), true},
        // The number after the booklet (YGS, Fen/SBS) or before the group (DBS).
        {"YGS, saved layout",
         saved(TransferMember::Y, {{1, 18},
                                   {0, 0},
                                   {19, 21},
                                   {24, 28},
                                   {22, 22},
                                   {23, 23},
                                   {29, 39},
                                   {40, 89},
                                   {90, 139},
                                   {140, 189},
                                   {190, 239},
                                   {240, 249},
                                   {250, 259}}),
         true},
        {"Fen/SBS, saved layout",
         saved(TransferMember::S2, {{1, 20},
                                    {0, 0},
                                    {21, 23},
                                    {36, 40},
                                    {24, 33},
                                    {41, 51},
                                    {34, 34},
                                    {52, 81},
                                    {82, 111},
                                    {112, 141},
                                    {142, 171},
                                    {172, 201},
                                    {202, 204}}),
         true},
        {"DBS, saved layout",
         saved(TransferMember::D, {{1, 20}, {0, 0}, {28, 30}, {21, 27}, {31, 31}, {32, 151}}), true},
    };
}

class SheetMaker
{
public:
    explicit SheetMaker(quint32 seed) : random_(seed) {}

    int below(int n) { return int(random_() % quint32(n)); }
    bool chance(int percent) { return below(100) < percent; }

    // What a file's sheets share: how many of them lose their trailing blanks (percent), the
    // columns a reader writes past the layout's, the share of students with an odd mark.
    // A quiz: the share of each field of answers its students fill (percent; 0: the whole
    // exam). A title line before the sheets, a count line after them.
    struct Options
    {
        int trimmed = 0, extra = 0, odd = 25;
        int quiz = 0;
        bool title = false, count = false;
    };
    Options options()
    {
        Options o;
        o.trimmed = std::vector<int>{0, 50, 100}[size_t(below(3))];
        o.extra = chance(25) ? 10 : 0;
        o.quiz = chance(25) ? 10 + below(66) : 0;
        o.title = chance(10);
        o.count = chance(10);
        return o;
    }

    // One student's line.
    QByteArray sheet(const SheetType& type, const Options& o)
    {
        enum Odd {
            None,
            NoNumber,
            StarInNumber,
            LetterInNumber,
            DigitInName,
            AnswerLetterName,
            NoName,
            NoAnswers,
            OnlyAnswers // no name, number, class or booklet: a student who marked only answers
        };
        const Odd odd = chance(o.odd) ? Odd(1 + below(8)) : None;
        const bool four = !type.longer && type.layout.column(QStringLiteral("E_Cev5")) && chance(50);
        int length = type.layout.lineLength;
        if (four)
            length = type.layout.column(QStringLiteral("E_Cev5"))->start - 1;
        QByteArray line(length, ' ');
        const auto put = [&](int start, const QByteArray& text) {
            for (qsizetype k = 0; k < text.size() && start - 1 + k < line.size(); ++k)
                line[start - 1 + k] = text[k];
        };
        static const char* const names[] = {
            "AYSE KAYA",    "MEHMET CELIK", "ZEYNEP OZTURK",           "ALI VELI",
            "ISMAIL GUNES", "FATMA YILDIZ", "HUSEYIN SAHIN",           "ELIF DOGAN",
            "BURAK AKSOY",  "OGUZ ERDEM",   "\xDE\xDDR\xDDN \xC7\xD6L"};
        static const char* const answerNames[] = {"ECE", "ADA", "ECE DEDE", "BADE", "ABA CEDA"};
        // Where the answers stop: most students answer to the end.
        const int answered = chance(70) ? 1 << 20 : below(200);
        int answer = 0;
        for (const db::SheetColumn& c : type.layout.columns) {
            const QString f = c.field.toUpper();
            const bool answers = f.startsWith("E_CEV");
            if (odd == OnlyAnswers && !answers)
                continue;
            if (f == "E_ADI" || f == "AD") {
                QByteArray name = odd == NoName             ? QByteArray()
                                  : odd == AnswerLetterName ? QByteArray(answerNames[below(5)])
                                                            : QByteArray(names[below(11)]);
                if (odd == DigitInName)
                    name += " " + QByteArray::number(1 + below(9));
                put(c.start, name.left(c.width));
            } else if (f == "E_DERNO") {
                QByteArray number = QByteArray::number(1 + below(9999));
                if (odd == StarInNumber)
                    number[number.size() - 1] = '*';
                else if (odd == LetterInNumber && number.size() > 1)
                    number[number.size() - 1] = char('A' + below(3));
                if (odd != NoNumber)
                    put(c.start, (chance(50) ? number.rightJustified(c.width, '0') : number).left(c.width));
            } else if (answers) {
                const int filled = o.quiz > 0 ? std::max(1, c.width * o.quiz / 100) : c.width;
                for (int k = 0; k < c.width; ++k, ++answer)
                    if (odd != NoAnswers && answer < answered && k < filled && !chance(15))
                        put(c.start + k, chance(2) ? "*" : QByteArray(1, char('A' + below(5))));
            } else if (f == "E_KT" || f == "E_BOLUM") {
                put(c.start, QByteArray(1, "AB "[below(3)]));
            } else if (chance(80)) {
                QByteArray digits;
                for (int k = 0; k < c.width; ++k)
                    digits += char('0' + below(10));
                put(c.start, digits);
            }
        }
        if (type.longer && o.extra > 0)
            for (int k = 0; k < o.extra; ++k)
                line += "0123456789 "[below(11)];
        if (chance(o.trimmed))
            while (line.endsWith(' '))
                line.chop(1);
        return line;
    }

    // `count` sheets of students with no odd mark, every line trimmed or none.
    QList<QByteArray> regularSheets(const SheetType& type, int count, bool trimmed)
    {
        Options o;
        o.trimmed = trimmed ? 100 : 0;
        o.odd = 0;
        return sheets(type, count, o);
    }

    QList<QByteArray> sheets(const SheetType& type, int count, const Options& o)
    {
        QList<QByteArray> lines;
        if (o.title)
            lines << "2026 DENEME SINAVI 8-A";
        for (int i = 0; i < count; ++i)
            lines << sheet(type, o);
        if (o.count)
            lines << "TOPLAM " + QByteArray::number(count) + " OGRENCI";
        return lines;
    }

private:
    std::mt19937 random_;
};

// The lines each ended by `end`.
inline QByteArray endedLines(const QList<QByteArray>& lines, const QByteArray& end = "\r\n")
{
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + end;
    return bytes;
}

} // namespace kuta::test
