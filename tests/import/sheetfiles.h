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
//
// Besides, shapes of sound files that options() never draws (options2() draws them too; each
// is off unless asked for, so a seed's files stay as they were): files ending in a student
// who marked only answers (a make-up quiz of two or three lines), title, count and date lines
// in pairs at the start or the end, two readers' lines padded to two lengths in runs with a
// footer line as long as their difference, anonymous students who marked the booklet letter,
// the group or the section (a booklet-only sheet among them), a student whose answers stop
// short followed a line or three later by one who marked only answers, and names that hold a
// number ("OGRENCI 12"). And files whose every sheet is wrapped at one width into pieces
// (wrappedSheets).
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
    // The type as `cutcheck_bench --verdict` takes it; a saved layout's names its settings
    // file after the '@' (written by writeSettings into the folder the files are read in).
    const char* bench;
    // A saved layout's member and columns (no columns: a preset layout).
    import::TransferMember member;
    import::ColumnLayout saved;

    bool isSaved() const { return saved.fieldCount() > 0; }
    // Writes a saved layout's settings file into `folder` as the layout window saves it.
    bool writeSettings(const QString& folder) const
    {
        return !isSaved() || import::writeLayoutSettings(
                                 folder + u'/' + import::transferMember(member).settingsFile, saved);
    }
    kuta::import::SheetLineShape shape() const { return import::SheetLineShape(layout, longer); }
};

// The layouts of every type, the saved ones among them.
inline std::vector<SheetType> sheetTypes()
{
    using import::TransferMember;
    const auto columns = [](std::vector<std::pair<int, int>> fields) {
        import::ColumnLayout layout;
        for (const auto& [start, end] : fields) {
            layout.start.push_back(start);
            layout.end.push_back(end);
        }
        return layout;
    };
    const auto saved = [](TransferMember m, const import::ColumnLayout& layout) {
        return import::columnSheetLayout(import::transferMember(m), layout);
    };
    // The number after the booklet (YGS, Fen/SBS) or before the group (DBS).
    const import::ColumnLayout ygs = columns({{1, 18},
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
                                              {250, 259}});
    const import::ColumnLayout fen = columns({{1, 20},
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
                                              {202, 204}});
    const import::ColumnLayout dbs = columns({{1, 20}, {0, 0}, {28, 30}, {21, 27}, {31, 31}, {32, 151}});
    const TransferMember none = TransferMember::S;
    return {
        {"ÖSS", db::ossSheetLayout(), false, "oss", none, {}},
        {"TANI", db::taniSheetLayout(10), false, "tani", none, {}},
        {"TANI, number 7 wide", db::taniSheetLayout(7), false, "tani:7", none, {}},
        {"YGS", import::presetSheetLayout(TransferMember::Y, 5), true, "ygs", none, {}},
        {"Fen/SBS", import::presetSheetLayout(TransferMember::S2, 5), true, "fen", none, {}},
        {"DBS", import::presetSheetLayout(TransferMember::D, 5), true, "dbs", none, {}},
        {"DBS, number 7 wide", import::presetSheetLayout(TransferMember::D, 7), true, "dbs:7", none, {}},
        {"YGS, saved layout", saved(TransferMember::Y, ygs), true, "ygs@DegYGS.ini", TransferMember::Y, ygs},
        {"Fen/SBS, saved layout", saved(TransferMember::S2, fen), true, "fen@DegSBS.ini", TransferMember::S2,
         fen},
        {"DBS, saved layout", saved(TransferMember::D, dbs), true, "dbs@DegDBS.ini", TransferMember::D, dbs},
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
    //
    // The shapes options() leaves out, each off by default:
    // - lastOnlyAnswers: the last student marked only answers;
    // - titlePairs: title, count and date lines in pairs ("10-A SINIFI" and "TOPLAM: 31",
    //   "SAYFA 1" and "TOPLAM: 31", a date twice) at the start or the end of the file;
    // - secondReader: every line padded by one of two readers, in runs, the second's this
    //   many columns longer (blanks or its further digits; a layout of one length keeps its
    //   lines), and a footer line as long after a run;
    // - coded: the share of anonymous students (percent): name and number blank, the booklet
    //   letter, the group or the section marked, with or without answers; a booklet-only
    //   sheet among them;
    // - shortThenOnlyAnswers: a student whose answers stop short, the line trimmed, and one
    //   to three lines later a student who marked only answers;
    // - digitNames: every name a word and a number ("OGRENCI 12").
    struct Options
    {
        int trimmed = 0, extra = 0, odd = 25;
        int quiz = 0;
        bool title = false, count = false;
        bool lastOnlyAnswers = false, titlePairs = false;
        int secondReader = 0, coded = 0;
        bool shortThenOnlyAnswers = false, digitNames = false;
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
    // options() and then the shapes it leaves out, each drawn now and then.
    Options options2()
    {
        Options o = options();
        o.lastOnlyAnswers = chance(10);
        o.titlePairs = chance(15);
        o.secondReader = chance(15) ? (chance(50) ? 9 : 1 + below(12)) : 0;
        o.coded = chance(20) ? 5 + below(30) : 0;
        o.shortThenOnlyAnswers = chance(15);
        o.digitNames = chance(10);
        return o;
    }

    // What sets a student apart, if anything.
    enum Odd {
        None,
        NoNumber,
        StarInNumber,
        LetterInNumber,
        DigitInName,
        AnswerLetterName,
        NoName,
        NoAnswers,
        OnlyAnswers, // no name, number, class or booklet: a student who marked only answers
        Coded,       // no name or number; the booklet letter, group or section marked
        BookletOnly, // no name or number, no answer: only the booklet letter
    };

    // One student's line, with an odd mark in a share of o.odd.
    QByteArray sheet(const SheetType& type, const Options& o)
    {
        const Odd odd = chance(o.odd) ? Odd(1 + below(8)) : None;
        return sheet(type, o, odd);
    }

    // One student's line, `odd` as given; the answers stop after `answered` (-1: drawn).
    QByteArray sheet(const SheetType& type, const Options& o, Odd odd, int answered = -1)
    {
        const bool coded = odd == Coded || odd == BookletOnly;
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
        static const char* const digitNames[] = {"OGRENCI ", "OGRENCI", "OGR ", "OGR. ", "SINAV "};
        // Where the answers stop: most students answer to the end.
        if (answered < 0)
            answered = chance(70) ? 1 << 20 : below(200);
        // An anonymous student's codes: which of the layout's booklet, group and section
        // columns are marked (one at least; the booklet alone on a booklet-only sheet), and
        // whether the answers are.
        std::vector<QString> codes;
        bool codedAnswers = false;
        if (coded) {
            for (const db::SheetColumn& c : type.layout.columns)
                if (isCode(c.field) && (odd == Coded || c.field.toUpper() == "E_KT"))
                    codes.push_back(c.field.toUpper());
            while (odd == Coded && codes.size() > 1 && chance(50))
                codes.erase(codes.begin() + below(int(codes.size())));
            codedAnswers = odd == Coded && chance(80);
        }
        int answer = 0;
        for (const db::SheetColumn& c : type.layout.columns) {
            const QString f = c.field.toUpper();
            const bool answers = f.startsWith("E_CEV");
            if (odd == OnlyAnswers && !answers)
                continue;
            if (coded) {
                if (std::find(codes.begin(), codes.end(), f) != codes.end())
                    put(c.start, code(f, c.width));
                if (!answers || !codedAnswers)
                    continue;
            }
            if (f == "E_ADI" || f == "AD") {
                QByteArray name;
                if (odd != NoName && o.digitNames) {
                    name = digitNames[below(5)];
                    name += QByteArray::number(1 + below(60));
                } else if (odd != NoName) {
                    name = odd == AnswerLetterName ? answerNames[below(5)] : names[below(11)];
                }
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
        // The student whose answers stop short, and the one after it who marked only answers.
        int shortAt = -1, onlyAt = -1;
        if (o.shortThenOnlyAnswers && count >= 2) {
            shortAt = below(count - 1);
            onlyAt = std::min(count - 1, shortAt + 1 + below(3));
        }
        // Two readers: which one writes the run of lines, and how many lines more it writes;
        // the footer after the run that ends at `footerAfter`.
        int reader = 0, run = 0, footerAfter = -1;
        if (o.secondReader > 0)
            footerAfter = chance(50) ? count - 1 : below(count);
        QList<QByteArray> lines;
        if (o.title)
            lines << "2026 DENEME SINAVI 8-A";
        for (int i = 0; i < count; ++i) {
            QByteArray line;
            if (i == shortAt) {
                line =
                    stoppedShort(type, sheet(type, o, None, below(std::max(1, answerCount(type) * 3 / 4))));
            } else if (i == onlyAt || (o.lastOnlyAnswers && i == count - 1)) {
                line = sheet(type, o, OnlyAnswers);
            } else if (o.coded > 0 && chance(o.coded)) {
                line = sheet(type, o, chance(15) ? BookletOnly : Coded);
            } else {
                line = sheet(type, o);
            }
            if (o.secondReader > 0) {
                if (run == 0) {
                    reader = i == 0 ? below(2) : 1 - reader;
                    run = 1 + below(8);
                }
                --run;
                line = readersLine(type, o, line, reader);
            }
            lines << line;
            if (i == footerAfter) {
                lines << footer(o.secondReader, count);
                if (run > 0 && i < count - 1)
                    run = 0; // the other reader's lines follow the footer
            }
        }
        if (o.count)
            lines << "TOPLAM " + QByteArray::number(count) + " OGRENCI";
        if (o.titlePairs)
            addTitlePairs(lines, count, o.title ? 1 : 0);
        return lines;
    }

    // `count` sheets made with `o` (with `extra` > 0 each padded to its layout's length, TANI's
    // four courses to theirs, and `extra` digits of a reader's further columns put after it),
    // each wrapped every `width` characters, as a mail program or an editor breaks long lines.
    QList<QByteArray> wrappedSheets(const SheetType& type, int count, Options o, int extra, int width)
    {
        o.extra = 0;
        const db::SheetColumn* five = type.layout.column(QStringLiteral("E_Cev5"));
        const int fourLength = five && !type.longer ? five->start - 1 : type.layout.lineLength;
        QList<QByteArray> lines;
        for (QByteArray line : sheets(type, count, o)) {
            if (extra > 0) {
                line =
                    line.leftJustified(line.size() <= fourLength ? fourLength : type.layout.lineLength, ' ');
                for (int k = 0; k < extra; ++k)
                    line += char('0' + below(10));
            }
            for (qsizetype at = 0; at < line.size(); at += width)
                lines << line.mid(at, width);
        }
        return lines;
    }

    // A width that wraps a line of `length` characters into `pieces` pieces (2 at least).
    int wrapWidth(int length, int pieces)
    {
        const int least = (length + pieces - 1) / pieces;              // no more pieces
        const int most = std::max(least, (length - 1) / (pieces - 1)); // no fewer
        return least + below(most - least + 1);
    }

    // The answer columns of a layout.
    static int answerCount(const SheetType& type)
    {
        int n = 0;
        for (const db::SheetColumn& c : type.layout.columns)
            if (c.field.startsWith(QLatin1String("E_Cev"), Qt::CaseInsensitive))
                n += c.width;
        return n;
    }

private:
    // The line ending at its last answer mark (before the answers where it has none): the
    // columns after the answers left blank, and no trailing blank.
    static QByteArray stoppedShort(const SheetType& type, QByteArray line)
    {
        qsizetype end = 0, first = line.size();
        for (const db::SheetColumn& c : type.layout.columns)
            if (c.field.startsWith(QLatin1String("E_Cev"), Qt::CaseInsensitive)) {
                first = std::min<qsizetype>(first, c.start - 1);
                for (qsizetype k = std::min<qsizetype>(c.end(), line.size()); k >= c.start; --k)
                    if (line[k - 1] != ' ') {
                        end = std::max(end, k);
                        break;
                    }
            }
        line.truncate(end > 0 ? end : first);
        while (line.endsWith(' '))
            line.chop(1);
        return line;
    }

    static bool isCode(const QString& field)
    {
        const QString f = field.toUpper();
        return f == "E_KT" || f == "E_GRNO" || f == "E_BOLUM";
    }

    // What an anonymous student marks in a booklet, group or section field.
    QByteArray code(const QString& field, int width)
    {
        if (field == "E_KT")
            return QByteArray(1, "ABCD"[below(4)]);
        if (field == "E_BOLUM")
            return QByteArray(1, "ABCD1234"[below(8)]);
        QByteArray group = QByteArray::number(1 + below(12));
        if (chance(50))
            group += char('A' + below(6));
        return group.left(width);
    }

    // A line as one of two readers writes it: the first pads it to the layout's length and
    // its further columns, the second `o.secondReader` columns more (blanks or its digits).
    // A layout of one length takes no longer line: there both write the line as made.
    QByteArray readersLine(const SheetType& type, const Options& o, QByteArray line, int reader)
    {
        if (!type.longer)
            return line;
        line = line.leftJustified(type.layout.lineLength + o.extra, ' ');
        if (reader == 1) {
            const bool digits = chance(30);
            for (int k = 0; k < o.secondReader; ++k)
                line += digits ? char('0' + below(10)) : ' ';
        }
        return line;
    }

    // A reader's footer line of `width` characters: blanks, a rule, the count.
    QByteArray footer(int width, int count)
    {
        switch (below(4)) {
        case 0: return QByteArray(width, ' ');
        case 1: return QByteArray(width, '-');
        case 2: return QByteArray::number(count).rightJustified(width, '0', true);
        default: return ("TOPLAM " + QByteArray::number(count)).leftJustified(width, ' ', true);
        }
    }

    // A pair of title, count or date lines at the start (after `skip` lines) or at the end,
    // now and then both.
    void addTitlePairs(QList<QByteArray>& lines, int count, int skip)
    {
        const auto pair = [&]() -> QList<QByteArray> {
            const QByteArray total = "TOPLAM: " + QByteArray::number(count);
            switch (below(5)) {
            case 0: {
                QByteArray title = QByteArray::number(5 + below(8)) + "-";
                title += char('A' + below(6));
                return {title + " SINIFI", total};
            }
            case 1: return {"SAYFA " + QByteArray::number(1 + below(3)), total};
            case 2: {
                QByteArray date = QByteArray::number(10 + below(18)) + ".0";
                date += QByteArray::number(1 + below(9)) + ".2026";
                return {date, date};
            }
            case 3:
                return {"DENEME SINAVI " + QByteArray::number(1 + below(9)),
                        "OGRENCI SAYISI: " + total.mid(8)};
            default: return {total, "SAYFA 1"};
            }
        };
        const int where = below(3); // 0 the start, 1 the end, 2 both
        if (where != 1) {
            const QList<QByteArray> p = pair();
            for (int k = 0; k < p.size(); ++k)
                lines.insert(skip + k, p[k]);
        }
        if (where != 0)
            lines << pair();
    }

    std::mt19937 random_;
};

// The columns of a layout's answers, in column order.
inline std::vector<int> answerColumns(const SheetType& type)
{
    std::vector<int> columns;
    for (const db::SheetColumn& c : type.layout.columns)
        if (c.field.startsWith(QLatin1String("E_Cev"), Qt::CaseInsensitive))
            for (int k = c.start; k <= c.end(); ++k)
                columns.push_back(k);
    std::sort(columns.begin(), columns.end());
    return columns;
}

// The quiz lengths (questions answered) after which the line of a student who marked only the
// booklet letter, joined to a trimmed sheet with the bytes of a line end or fewer between, puts
// its letter in the first two columns of a later test, and in an answer column whatever the
// bytes between.
inline std::vector<int> bookletQuizLengths(const SheetType& type)
{
    const db::SheetColumn* booklet = type.layout.column(QStringLiteral("E_Kt"));
    const std::vector<int> answers = answerColumns(type);
    std::vector<int> lengths;
    if (!booklet || answers.empty())
        return lengths;
    const auto isAnswer = [&](int column) {
        return std::binary_search(answers.begin(), answers.end(), column);
    };
    for (const db::SheetColumn& c : type.layout.columns) {
        if (!c.field.startsWith(QLatin1String("E_Cev"), Qt::CaseInsensitive) || c.start <= answers.front())
            continue;
        for (int last = c.start - booklet->start - 2; last <= c.start + 1 - booklet->start; ++last) {
            bool lands = isAnswer(last);
            for (int between = 0; between <= 2 && lands; ++between)
                lands = isAnswer(last + between + booklet->start);
            const int q = int(std::upper_bound(answers.begin(), answers.end(), last) - answers.begin());
            if (lands && std::find(lengths.begin(), lengths.end(), q) == lengths.end())
                lengths.push_back(q);
        }
    }
    return lengths;
}

// The lines each ended by `end`.
inline QByteArray endedLines(const QList<QByteArray>& lines, const QByteArray& end = "\r\n")
{
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + end;
    return bytes;
}

} // namespace kuta::test
