// The check for cut sheets against its raw limit: data files of 1,000,000 sheet lines read
// through the check as the evaluations read them (ÖSS: lines of 279 characters; YGS through
// its column layout, every line trimmed of its trailing blanks, so the lengths all differ;
// TANI: four- and six-course sheets mixed). The raw side reads the same file line by line
// with the same reader and keeps the lines, with no check. Prints both times and the ratio
// (ours / raw) of each file; and a crafted file of as many lines that can't be sheets, against
// a sound file of as many lines (ratio: crafted / sound).
//
//   cutcheck_bench --verdict TYPE FILE...   prints each file's verdict: READ, or REFUSED and why
//   TYPE: oss | tani[:W] | ygs | fen | dbs[:N] | ygs@INI | fen@INI | dbs@INI (W the TANI number
//   width, N the DBS number width; @: the saved column layout of a settings file, read as the
//   evaluations read it)
#include "benchfolder.h"
#include "db/sheetcolumns.h"
#include "import/sheetlines.h"
#include "import/transfer.h"
#include "platform/text/codepage.h"
#include "platform/text/lines.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <tuple>

using namespace kuta;

namespace {

constexpr int kLines = 1000000;

// Sheet i of `length` characters: a name, the number at `numberAt`, answers from `answersAt`.
QByteArray sheet(int i, int length, int numberAt, int answersAt, bool trimmed)
{
    QByteArray line(length, ' ');
    static const char* const names[4] = {"AHMET YILMAZ", "AYSE KAYA", "MEHMET CELIK", "ZEYNEP OZ"};
    line.replace(0, qstrlen(names[i % 4]), names[i % 4]);
    const QByteArray number = QByteArray::number(10000 + i % 90000);
    line.replace(numberAt - 1, number.size(), number);
    for (int c = answersAt - 1; c < length; ++c)
        line[c] = "ABCDE  "[(i + c * 7) % 7];
    if (trimmed)
        while (line.endsWith(' '))
            line.chop(1);
    return line;
}

QByteArray file(const std::function<QByteArray(int)>& line)
{
    QByteArray all;
    for (int i = 0; i < kLines; ++i)
        all += line(i) + "\r\n";
    return all;
}

qsizetype rawRead(const QString& path)
{
    text::DataLineReader reader;
    QString error;
    if (!reader.open(path, text::CodePage::Cp1254, &error, text::BlankLines::Sheet))
        return -1;
    QList<text::DataLine> lines;
    text::DataLine line;
    while (reader.next(line))
        if (!line.blank)
            lines.append(line);
    return lines.size();
}

// The best of three rounds of `ours` and of the raw read, and the ratio.
bool measure(const char* what, const QString& path, const std::function<qsizetype()>& ours)
{
    qint64 best = -1, raw = -1;
    qsizetype oursLines = 0, rawLines = 0;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        oursLines = ours();
        const qint64 a = t.nsecsElapsed();
        t.restart();
        rawLines = rawRead(path);
        const qint64 b = t.nsecsElapsed();
        best = best < 0 ? a : std::min(best, a);
        raw = raw < 0 ? b : std::min(raw, b);
    }
    std::printf("cut check %s: %d lines, ours %.1f ms (%lld sheets), raw %.1f ms (%lld lines)\n", what,
                kLines, best / 1e6, qlonglong(oursLines), raw / 1e6, qlonglong(rawLines));
    std::printf("cut check %s ratio %.2f\n", what, double(best) / double(raw));
    return oursLines == kLines && rawLines == kLines;
}

// The verdict of the check on each file, read as the evaluations read the type's files.
int verdicts(const QString& type, const QStringList& files)
{
    const QString base = type.section(u'@', 0, 0).section(u':', 0, 0);
    const QString settings = type.section(u'@', 1);
    const int width = type.section(u'@', 0, 0).section(u':', 1).toInt();
    std::function<QString(const QString&)> verdict;
    if (base == "oss" || base == "tani") {
        const db::SheetLayout layout =
            base == "oss" ? db::ossSheetLayout() : db::taniSheetLayout(width > 0 ? width : 10);
        verdict = [layout](const QString& path) {
            QString error;
            import::readSheetFileLines(path, import::SheetLineShape(layout), &error);
            return error == import::NoSheetsText ? QString() : error;
        };
    } else {
        const import::TransferMember m = base == "ygs"   ? import::TransferMember::Y
                                         : base == "fen" ? import::TransferMember::S2
                                         : base == "dbs" ? import::TransferMember::D
                                                         : import::TransferMember::S;
        if (m == import::TransferMember::S) {
            std::fprintf(stderr, "unknown type %s\n", qPrintable(type));
            return 2;
        }
        const import::TransferMemberInfo& member = import::transferMember(m);
        const int n = width > 0 ? width : 5;
        const import::ColumnLayout layout = settings.isEmpty()
                                                ? import::presetColumnLayout(member, n)
                                                : import::savedColumnLayout(member, settings, n);
        verdict = [&member, layout](const QString& path) {
            const import::TransferResult r =
                import::forEachSheetLine(path, member, layout, [](const text::DataLine&) {});
            return r.outcome == import::TransferOutcome::Refused ||
                           r.outcome == import::TransferOutcome::FileError
                       ? (r.error.isEmpty() ? QStringLiteral("?") : r.error)
                       : QString();
        };
    }
    for (const QString& path : files) {
        const QString error = verdict(path);
        std::printf("%s %s\n", qPrintable(path), error.isEmpty() ? "READ" : qPrintable("REFUSED " + error));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 3 && QByteArray(argv[1]) == "--verdict") {
        QStringList files;
        for (int i = 3; i < argc; ++i)
            files << QString::fromLocal8Bit(argv[i]);
        return verdicts(QString::fromLocal8Bit(argv[2]), files);
    }
    QTemporaryDir dir;
    const QString oss = dir.filePath("oss.dat"), ygs = dir.filePath("ygs.dat"),
                  tani = dir.filePath("tani.dat");
    if (!bench::writeFile(oss, file([](int i) { return sheet(i, 279, 22, 40, false); })) ||
        !bench::writeFile(ygs, file([](int i) { return sheet(i, 239 - i % 50, 22, 40, true); })) ||
        !bench::writeFile(tani, file([](int i) { return sheet(i, i % 3 ? 246 : 346, 21, 43, false); })))
        return 1;
    const auto sheets = [](const QString& path, const db::SheetLayout& layout) {
        return [path, layout]() -> qsizetype {
            QString error;
            const auto lines = import::readSheetFileLines(path, import::SheetLineShape(layout), &error);
            return lines ? lines->size() : -1;
        };
    };
    const import::TransferMemberInfo& member = import::transferMember(import::TransferMember::Y);
    const import::ColumnLayout layout = import::presetColumnLayout(member, 5);
    bool ok = measure("ÖSS", oss, sheets(oss, db::ossSheetLayout()));
    ok = measure("YGS trimmed", ygs,
                 [&]() -> qsizetype {
                     QList<text::DataLine> lines;
                     const import::TransferResult r = import::forEachSheetLine(
                         ygs, member, layout, [&](const text::DataLine& line) { lines.append(line); });
                     return r.outcome == import::TransferOutcome::Stored ? lines.size() : -1;
                 }) &&
         ok;
    ok = measure("TANI", tani, sheets(tani, db::taniSheetLayout(10))) && ok;

    // A crafted file of as many lines, each a piece that can't be a sheet ("AB "), every
    // 20th "99 ": read as ÖSS and through DBS's column layout, against a sound ÖSS file and
    // a sound DBS file of as many lines, each through the same reader.
    const QString crafted = dir.filePath("crafted.dat"), dbs = dir.filePath("dbs.dat");
    if (!bench::writeFile(crafted, file([](int i) { return QByteArray(i % 20 == 19 ? "99 " : "AB "); })) ||
        !bench::writeFile(dbs, file([](int i) { return sheet(i, 149, 24, 30, false); })))
        return 1;
    const import::TransferMemberInfo& dbsMember = import::transferMember(import::TransferMember::D);
    const import::ColumnLayout dbsLayout = import::presetColumnLayout(dbsMember, 5);
    const auto transfer = [&](const QString& path) {
        return [&, path]() -> qsizetype {
            qsizetype lines = 0;
            import::forEachSheetLine(path, dbsMember, dbsLayout, [&](const text::DataLine&) { ++lines; });
            return lines;
        };
    };
    const auto best = [](const std::function<qsizetype()>& run) {
        qint64 fastest = -1;
        for (int round = 0; round < 3; ++round) {
            QElapsedTimer t;
            t.start();
            run();
            const qint64 took = t.nsecsElapsed();
            fastest = fastest < 0 ? took : std::min(fastest, took);
        }
        return fastest;
    };
    using Run = std::function<qsizetype()>;
    const std::tuple<const char*, Run, Run> runs[] = {
        {"ÖSS", sheets(crafted, db::ossSheetLayout()), sheets(oss, db::ossSheetLayout())},
        {"DBS", transfer(crafted), transfer(dbs)}};
    for (const auto& [what, craftedRun, soundRun] : runs) {
        const qint64 craftedTime = best(craftedRun), soundTime = best(soundRun);
        std::printf("cut check crafted %s: %d lines, %.1f ms; a sound file of as many, %.1f ms\n", what, kLines,
                    craftedTime / 1e6, soundTime / 1e6);
        std::printf("cut check crafted %s ratio %.2f\n", what, double(craftedTime) / double(soundTime));
    }
    return ok ? 0 : 1;
}
