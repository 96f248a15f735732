// Labelled sheet files for weighing the check for cut sheets: from a seed and a size, writes
// into a folder corpora of files made with the import tests' sheet maker, each file named in
// manifest.tsv with the type it is read as (cutcheck_bench --verdict's TYPE), its corpus and
// what it is (`sound`, `cut` or `wrapped`) and a note on how it was made. The saved layouts'
// settings files are written into the folder, and each is read back as the transfer reads it:
// a settings file that gives other columns than the sheets were made with stops the run.
//
// Sound files of every type: as the random files of the tests (odd marks, quizzes, title and
// count lines, trimmed and padded lines), the same with the further shapes drawn too, and a
// corpus of each further shape (files ending in a student who marked only answers, title and
// count lines in pairs, two readers with a footer, anonymous students who marked the booklet,
// group or section, a student who marked only answers after a sheet that stops short, quizzes,
// names with numbers). Cut sheets: one sheet of a sound file cut at a column by CR LF or LF put
// in or in place of characters, its rest next to it or after the next sheet; such cuts whose
// pieces lost their trailing blanks; in quizzes; every sheet cut at one column; in files of
// names with numbers; a sheet with a TAB in its name cut at column 12; and files whose every
// sheet is wrapped into two to five pieces (lines a few columns wider wrapped at 76 or at a
// width of 2, 3 or 4 pieces, long lines broken at 255).
//
// Shapes where how far a file's answers reach decides: sound quizzes, trimmed, of the lengths
// after which a student who marked only the booklet letter puts it in the first columns of a
// later test when joined to the line before (ÖSS 32-35 questions, YGS 22-25, Fen/SBS 9-12, ...);
// classes of anonymous students with one sheet cut; and a sheet that left a stretch of a test
// blank, cut in that stretch (its rest blanks, then the tests after it).
//
//   cutcorpus [--seed N] [--size FILES] [--only NAME,...] FOLDER
//   FILES: the scale (70000 by default: the corpora before the shapes of how far answers reach
//   make about as many files, those shapes 9,000 more; each corpus its share, one file of each
//   type at least); --only writes those corpora alone (each corpus's files depend only on the
//   seed and the size).
#include "benchfolder.h"
#include "import/transfer.h"
#include "sheetfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

using namespace kuta;

namespace {

using Lines = QList<QByteArray>;
using Options = test::SheetMaker::Options;

// One file: its lines' bytes and a note on how it was made.
struct Made
{
    QByteArray bytes;
    QByteArray note;
};

using MakeFn = std::function<Made(test::SheetMaker&, const test::SheetType&)>;

struct Corpus
{
    const char* name;
    const char* truth; // sound, cut, wrapped
    int files;         // at the scale of 70,000, over every type
    MakeFn make;
};

QByteArray lineEnd(test::SheetMaker& maker)
{
    return maker.chance(70) ? "\r\n" : "\n";
}

QByteArray trimmed(QByteArray line)
{
    while (line.endsWith(' '))
        line.chop(1);
    return line;
}

// A sound file as the tests' random files are: 1-40 students, options() drawn.
Made soundFile(test::SheetMaker& maker, const test::SheetType& type, bool furtherShapes)
{
    const int count = 1 + maker.below(40);
    const Options o = furtherShapes ? maker.options2() : maker.options();
    const Lines lines = maker.sheets(type, count, o);
    return {test::endedLines(lines, lineEnd(maker)), QByteArray::number(count) + " sheets"};
}

// A sound file of `count` students made with `o`.
Made soundFile(test::SheetMaker& maker, const test::SheetType& type, int count, const Options& o,
               const QByteArray& note)
{
    const Lines lines = maker.sheets(type, count, o);
    return {test::endedLines(lines, lineEnd(maker)), QByteArray::number(count) + " sheets, " + note};
}

// A file of 1-40 sheets made with `o` (no title or count line), which of them is to be cut, and
// the options of the student with no odd mark put in its place.
struct ToCut
{
    Lines lines;
    int count = 0, at = 0;
    Options plain;
};
ToCut toCut(test::SheetMaker& maker, const test::SheetType& type, Options o)
{
    o.title = o.count = false;
    ToCut c;
    c.count = 1 + maker.below(40);
    c.lines = maker.sheets(type, c.count, o);
    c.at = maker.below(c.count);
    c.plain = o;
    c.plain.odd = 0;
    return c;
}

// The file's sheets made with `o` (no title or count line), one of them, a student with no odd
// mark, cut at a column by a line end put in or in place of characters, its rest next to it or
// after the next sheet. `trimPieces`: both pieces lose their trailing blanks.
Made cutFile(test::SheetMaker& maker, const test::SheetType& type, Options o, bool trimPieces)
{
    auto [lines, count, at, plain] = toCut(maker, type, o);
    const QByteArray sheet = maker.sheet(type, plain);
    const QByteArray fileEnd = lineEnd(maker);
    const QByteArray end = maker.chance(80) ? fileEnd : QByteArray(fileEnd == "\n" ? "\r\n" : "\n");
    const bool inPlace = maker.chance(30);
    const int room = int(sheet.size()) - (inPlace ? int(end.size()) : 0);
    if (room < 2)
        return {};
    const int column = 2 + maker.below(room - 1); // the rest's first column, 2 .. room
    QByteArray first = sheet.left(column - 1);
    QByteArray rest = sheet.mid(column - 1 + (inPlace ? end.size() : 0));
    if (trimPieces) {
        first = trimmed(first);
        rest = trimmed(rest);
    }
    if (rest.isEmpty())
        return {};
    const bool after = at + 1 < count && maker.chance(40);
    if (after) {
        lines[at] = first;
        lines.insert(at + 2, rest);
    } else {
        lines[at] = first + end + rest;
    }
    QByteArray note = QByteArray::number(count) + " sheets, sheet " + QByteArray::number(at + 1) +
                      " cut at " + QByteArray::number(column) + " by " + (end == "\n" ? "LF" : "CR LF") +
                      (inPlace ? " in place" : " put in") + (after ? ", rest after the next sheet" : "");
    if (trimPieces)
        note += ", pieces trimmed";
    if (rest.trimmed().isEmpty())
        note += ", a rest of blanks";
    return {test::endedLines(lines, fileEnd), note};
}

// Every sheet of a file cut at one column (lines too short for it left whole).
Made everySheetCut(test::SheetMaker& maker, const test::SheetType& type)
{
    Options o = maker.options();
    o.title = o.count = false;
    const int count = 2 + maker.below(39);
    const bool inPlace = maker.chance(50);
    const int column = 2 + maker.below(type.layout.lineLength - 3);
    Lines lines;
    for (const QByteArray& sheet : maker.sheets(type, count, o)) {
        if (sheet.size() < column + 2)
            lines << sheet;
        else
            lines << sheet.left(column - 1) << sheet.mid(column - 1 + (inPlace ? 2 : 0));
    }
    return {test::endedLines(lines, lineEnd(maker)), QByteArray::number(count) + " sheets cut at " +
                                                         QByteArray::number(column) +
                                                         (inPlace ? ", two characters lost" : "")};
}

// A sheet whose name holds a TAB for its blank, cut at column 12.
Made tabNameCut(test::SheetMaker& maker, const test::SheetType& type)
{
    auto [lines, count, at, plain] = toCut(maker, type, maker.options());
    QByteArray sheet;
    for (int tries = 0; tries < 50 && !sheet.left(11).contains(' '); ++tries)
        sheet = maker.sheet(type, plain);
    const qsizetype blank = sheet.left(11).indexOf(' ');
    if (blank < 1)
        return {};
    sheet[blank] = '\t';
    const QByteArray fileEnd = lineEnd(maker);
    const bool inPlace = maker.chance(50);
    const QByteArray rest = sheet.mid(11 + (inPlace ? fileEnd.size() : 0));
    if (rest.isEmpty())
        return {};
    lines[at] = sheet.left(11) + fileEnd + rest;
    return {test::endedLines(lines, fileEnd), QByteArray::number(count) + " sheets, sheet " +
                                                  QByteArray::number(at + 1) + " with a TAB cut at 12" +
                                                  (inPlace ? " in place" : " put in")};
}

// Every sheet of a file wrapped at one width: lines a few columns wider than the layout at 76,
// lines of a layout's length and 0-10 more at a width that makes 2, 3 or 4 pieces, long lines
// with a reader's further columns broken at 255.
Made wrappedFile(test::SheetMaker& maker, const test::SheetType& type)
{
    Options o = maker.options();
    o.title = o.count = false;
    const int count = 3 + maker.below(38);
    const int shape = maker.below(10);
    int extra = 1 + maker.below(10), width = 76;
    if (shape >= 4 && shape < 8) {
        extra = maker.below(11);
        width = maker.wrapWidth(type.layout.lineLength + extra, 2 + maker.below(3));
    } else if (shape >= 8 && type.layout.lineLength + extra > 255) {
        width = 255;
    }
    if (extra > 0)
        o.trimmed = 0;
    const Lines lines = maker.wrappedSheets(type, count, o, extra, width);
    return {test::endedLines(lines, lineEnd(maker)),
            QByteArray::number(count) + " sheets, " + QByteArray::number(extra) +
                " columns more, wrapped at " + QByteArray::number(width) + (o.trimmed ? ", trimmed" : "")};
}

// A quiz of one of bookletQuizLengths (any length where the layout has none), every line
// trimmed, CR LF, one student (not the first) who marked only the booklet letter.
Made bookletQuiz(test::SheetMaker& maker, const test::SheetType& type)
{
    Options o = maker.options();
    o.title = o.count = false;
    o.trimmed = 100;
    o.extra = 0;
    const std::vector<int> lengths = test::bookletQuizLengths(type);
    const int questions =
        lengths.empty() ? 5 + maker.below(60) : lengths[size_t(maker.below(int(lengths.size())))];
    const int count = 2 + maker.below(39);
    const int booklet = 1 + maker.below(count - 1);
    Lines lines;
    for (int i = 0; i < count; ++i) {
        const test::SheetMaker::Odd odd = i == booklet          ? test::SheetMaker::BookletOnly
                                          : maker.chance(o.odd) ? test::SheetMaker::Odd(1 + maker.below(8))
                                                                : test::SheetMaker::None;
        lines << maker.sheet(type, o, odd, questions);
    }
    return {test::endedLines(lines, "\r\n"),
            QByteArray::number(count) + " sheets, a quiz of " + QByteArray::number(questions) +
                " questions, sheet " + QByteArray::number(booklet + 1) + " only the booklet letter"};
}

// A class of anonymous students (name and number blank, codes marked), one sheet, anonymous or
// not, cut as cutFile cuts it.
Made codedCut(test::SheetMaker& maker, const test::SheetType& type)
{
    Options o = maker.options();
    o.coded = 30 + maker.below(71);
    return cutFile(maker, type, o, maker.chance(25));
}

// One sheet whose answers leave a stretch of a test blank (to the test's end), cut in that
// stretch: its rest is blanks, then the answers of the tests after it and what follows them.
Made gapCut(test::SheetMaker& maker, const test::SheetType& type)
{
    auto [lines, count, at, plain] = toCut(maker, type, maker.options());
    plain.trimmed = 0;
    QByteArray sheet = maker.sheet(type, plain);
    std::vector<const db::SheetColumn*> tests;
    for (const db::SheetColumn& c : type.layout.columns)
        if (c.field.startsWith(QLatin1String("E_Cev"), Qt::CaseInsensitive) && c.end() <= sheet.size() &&
            c.end() < type.layout.lineLength)
            tests.push_back(&c);
    if (tests.empty())
        return {};
    const db::SheetColumn& test = *tests[size_t(maker.below(int(tests.size())))];
    const int from = test.start + maker.below(test.width);
    for (int k = from; k <= test.end(); ++k)
        sheet[k - 1] = ' ';
    const QByteArray fileEnd = lineEnd(maker);
    const bool inPlace = maker.chance(50);
    const int column = from + maker.below(test.end() - from + 1); // the rest's first column
    if (column < 2 || column - 1 + (inPlace ? fileEnd.size() : 0) >= sheet.size())
        return {};
    lines[at] = sheet.left(column - 1) + fileEnd + sheet.mid(column - 1 + (inPlace ? fileEnd.size() : 0));
    return {test::endedLines(lines, fileEnd),
            QByteArray::number(count) + " sheets, sheet " + QByteArray::number(at + 1) + " blank from " +
                QByteArray::number(from) + " to " + QByteArray::number(test.end()) + ", cut at " +
                QByteArray::number(column) + (inPlace ? " in place" : " put in")};
}

std::vector<Corpus> corpora()
{
    return {
        // Sound files.
        {"sound", "sound", 7000, [](auto& m, const auto& t) { return soundFile(m, t, false); }},
        {"sound-shapes", "sound", 3500, [](auto& m, const auto& t) { return soundFile(m, t, true); }},
        {"only-answers-end", "sound", 2000,
         [](test::SheetMaker& m, const test::SheetType& t) {
             Options o = m.options();
             o.title = o.count = false;
             o.lastOnlyAnswers = true;
             return soundFile(m, t, 2 + m.below(2), o, "the last marked only answers");
         }},
        {"title-pairs", "sound", 3000,
         [](test::SheetMaker& m, const test::SheetType& t) {
             Options o = m.options();
             o.trimmed = m.chance(75) ? 100 : o.trimmed;
             o.titlePairs = true;
             return soundFile(m, t, 1 + m.below(40), o, "title lines in pairs");
         }},
        {"two-readers", "sound", 3000,
         [](test::SheetMaker& m, const test::SheetType& t) {
             Options o = m.options();
             o.trimmed = 0;
             o.secondReader = m.chance(60) ? 9 : 1 + m.below(12);
             return soundFile(m, t, 2 + m.below(39), o,
                              "two readers " + QByteArray::number(o.secondReader) + " apart, a footer");
         }},
        {"coded-anonymous", "sound", 3000,
         [](test::SheetMaker& m, const test::SheetType& t) {
             Options o = m.options();
             o.coded = 10 + m.below(40);
             return soundFile(m, t, 1 + m.below(40), o, "anonymous students with codes");
         }},
        {"short-then-answers", "sound", 3000,
         [](test::SheetMaker& m, const test::SheetType& t) {
             Options o = m.options();
             o.shortThenOnlyAnswers = true;
             return soundFile(m, t, 3 + m.below(38), o, "a sheet stopping short, then only answers");
         }},
        {"quiz", "sound", 3000,
         [](test::SheetMaker& m, const test::SheetType& t) {
             Options o = m.options();
             o.quiz = 10 + m.below(66);
             return soundFile(m, t, 1 + m.below(40), o, "a quiz of " + QByteArray::number(o.quiz) + "%");
         }},
        {"digit-names", "sound", 1000,
         [](test::SheetMaker& m, const test::SheetType& t) {
             Options o = m.options();
             o.digitNames = true;
             return soundFile(m, t, 1 + m.below(40), o, "names with numbers");
         }},
        // Cut sheets.
        {"cut", "cut", 22500, [](auto& m, const auto& t) { return cutFile(m, t, m.options(), false); }},
        {"cut-trimmed-pieces", "cut", 6000,
         [](auto& m, const auto& t) { return cutFile(m, t, m.options(), true); }},
        {"cut-quiz", "cut", 3000,
         [](test::SheetMaker& m, const test::SheetType& t) {
             Options o = m.options();
             o.quiz = 10 + m.below(66);
             return cutFile(m, t, o, m.chance(25));
         }},
        {"cut-every-sheet", "cut", 3000, everySheetCut},
        {"cut-digit-names", "cut", 2500,
         [](test::SheetMaker& m, const test::SheetType& t) {
             Options o = m.options();
             o.digitNames = true;
             return cutFile(m, t, o, m.chance(25));
         }},
        {"cut-tab-name", "cut", 1500, tabNameCut},
        {"wrapped", "wrapped", 3000, wrappedFile},
        // Shapes where how far a file's answers reach decides.
        {"booklet-quiz", "sound", 3000, bookletQuiz},
        {"cut-coded", "cut", 3000, codedCut},
        {"cut-in-blank-test", "cut", 3000, gapCut},
    };
}

// The settings file of a saved layout, written and read back as the transfer reads it: the
// columns the check takes from it must be those the sheets were made with.
bool settingsWritten(const QString& folder, const test::SheetType& type)
{
    if (!type.isSaved())
        return true;
    if (!type.writeSettings(folder)) {
        std::fprintf(stderr, "%s: the settings file can't be written\n", type.what);
        return false;
    }
    const import::TransferMemberInfo& member = import::transferMember(type.member);
    const db::SheetLayout read = import::columnSheetLayout(
        member, import::savedColumnLayout(member, folder + u'/' + member.settingsFile, 5));
    bool same =
        read.lineLength == type.layout.lineLength && read.columns.size() == type.layout.columns.size();
    for (size_t k = 0; same && k < read.columns.size(); ++k)
        same = read.columns[k].field == type.layout.columns[k].field &&
               read.columns[k].start == type.layout.columns[k].start &&
               read.columns[k].width == type.layout.columns[k].width;
    if (!same)
        std::fprintf(stderr, "%s: the settings file reads as other columns\n", type.what);
    return same;
}

// A type's part of a file name: "oss", "tani-7", "ygs-saved".
QString typeTag(const test::SheetType& type)
{
    QString tag = QString::fromLatin1(type.bench).section(u'@', 0, 0).replace(u':', u'-');
    return type.isSaved() ? tag + "-saved" : tag;
}

int usage()
{
    std::fprintf(stderr, "usage: cutcorpus [--seed N] [--size FILES] [--only NAME,...] FOLDER\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    quint32 seed = 1;
    double size = 70000;
    QStringList only;
    QString folder;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if ((a == "--seed" || a == "--size" || a == "--only") && i + 1 < args.size()) {
            const QString v = args[++i];
            if (a == "--seed")
                seed = v.toUInt();
            else if (a == "--size")
                size = v.toDouble();
            else
                only = v.split(u',');
        } else if (!a.startsWith("--") && folder.isEmpty()) {
            folder = a;
        } else {
            return usage();
        }
    }
    if (folder.isEmpty() || size <= 0)
        return usage();
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "%s can't be made\n", qPrintable(folder));
        return 1;
    }
    const std::vector<test::SheetType> types = test::sheetTypes();
    for (const test::SheetType& type : types)
        if (!settingsWritten(folder, type))
            return 1;
    QFile manifest(folder + "/manifest.tsv");
    if (!manifest.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "%s can't be written\n", qPrintable(manifest.fileName()));
        return 1;
    }
    manifest.write("file\ttype\tcorpus\ttruth\tnote\n");
    const std::vector<Corpus> all = corpora();
    int written = 0;
    for (size_t c = 0; c < all.size(); ++c) {
        const Corpus& corpus = all[c];
        if (!only.isEmpty() && !only.contains(QString::fromLatin1(corpus.name)))
            continue;
        const QString dir = QString::fromLatin1(corpus.name);
        if (!QDir(folder).mkpath(dir)) {
            std::fprintf(stderr, "%s can't be made\n", qPrintable(dir));
            return 1;
        }
        const int perType =
            std::max(1, int(std::lround(corpus.files * size / 70000.0 / double(types.size()))));
        int files = 0;
        for (size_t t = 0; t < types.size(); ++t) {
            // Each corpus and type from a seed of its own: a corpus's files are the same
            // whichever others are written.
            test::SheetMaker maker(seed * 1000003u + quint32(c) * 101u + quint32(t));
            for (int i = 0; i < perType; ++i) {
                Made made;
                for (int tries = 0; tries < 20 && made.bytes.isEmpty(); ++tries)
                    made = corpus.make(maker, types[t]);
                if (made.bytes.isEmpty())
                    continue;
                const QString name =
                    QStringLiteral("%1/%2-%3.dat").arg(dir, typeTag(types[t])).arg(i, 5, 10, QChar(u'0'));
                if (!bench::writeFile(folder + u'/' + name, made.bytes)) {
                    std::fprintf(stderr, "%s can't be written\n", qPrintable(name));
                    return 1;
                }
                manifest.write(name.toUtf8() + '\t' + types[t].bench + '\t' + corpus.name + '\t' +
                               corpus.truth + '\t' + made.note + '\n');
                ++files;
            }
        }
        std::printf("%s (%s): %d files\n", corpus.name, corpus.truth, files);
        written += files;
    }
    std::printf("%d files in %s\n", written, qPrintable(folder));
    return manifest.flush() ? 0 : 1;
}
