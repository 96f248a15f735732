// The check for cut sheets against its raw limit: data files of 1,000,000 sheet lines read
// through the check as the evaluations read them (ÖSS: lines of 279 characters; YGS through
// its column layout, every line trimmed of its trailing blanks, so the lengths all differ;
// TANI: four- and six-course sheets mixed). The raw side reads the same file line by line
// with the same reader and keeps the lines, with no check. Prints both times and the ratio
// (ours / raw) of each file; and files of as many lines that can't be sheets (a crafted file,
// and chains of pieces each the rest of the sheet so far), against a sound file of as many
// lines, in time and in memory (ratios: theirs / the sound file's); and a file of one line of
// 100 MB against the raw read of it.
//
//   cutcheck_bench --verdict TYPE FILE...   prints each file's verdict: READ, or REFUSED and why
//   TYPE: oss | tani[:W] | ygs | fen | dbs[:N] | ygs@INI | fen@INI | dbs@INI (W the TANI number
//   width, N the DBS number width; @: the saved column layout of a settings file, read as the
//   evaluations read it)
#include "benchfolder.h"
#include "db/sheetcolumns.h"
#include "import/checkedfile.h"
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

#include <sys/wait.h>
#include <unistd.h>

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

// What one run of the check took: its time, and the most memory the process held meanwhile.
struct Cost
{
    qint64 ns = -1;
    qint64 peakKib = -1;
};

// Runs the check once on a file, in a process of its own (`cutcheck_bench --cost oss|dbs
// FILE`, so that the memory it takes is its own): its time, and the most memory the process
// held.
Cost costOf(const char* layout, const QString& path)
{
    const QByteArray self = QCoreApplication::applicationFilePath().toLocal8Bit(), file = path.toLocal8Bit();
    int pipe[2];
    if (::pipe(pipe) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipe[1], 1);
        ::close(pipe[0]);
        ::execl(self.constData(), self.constData(), "--cost", layout, file.constData(), nullptr);
        ::_exit(127);
    }
    ::close(pipe[1]);
    QByteArray out;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, n);
    ::close(pipe[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    const QList<QByteArray> figures = out.trimmed().split(' ');
    return {figures.value(0).toLongLong(), figures.value(1).toLongLong()};
}

// The one run of `--cost`: the file streamed through the check as the ÖSS evaluation reads it,
// or through DBS's column layout as the transfer does; prints the nanoseconds it took and the
// peak of the process's resident memory (its own: the run's program, not the forking bench's).
int costRun(const QByteArray& layout, const QString& path)
{
    QElapsedTimer t;
    t.start();
    qsizetype lines = 0;
    const auto count = [&](const text::DataLine&) { ++lines; };
    if (layout == "raw") {
        lines = rawRead(path);
    } else if (layout == "oss") {
        QString error;
        import::forEachSheetFileLine(path, import::SheetLineShape(db::ossSheetLayout()), &error, count);
    } else {
        const import::TransferMemberInfo& member = import::transferMember(import::TransferMember::D);
        import::forEachSheetLine(path, member, import::presetColumnLayout(member, 5), count);
    }
    const qint64 ns = t.nsecsElapsed();
    qint64 peakKib = -1;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                peakKib = line.mid(6).trimmed().split(' ').value(0).toLongLong();
    std::printf("%lld %lld\n", qlonglong(ns), qlonglong(peakKib));
    return lines > 0 ? 0 : 1;
}

// The best time and memory of three runs.
Cost bestCost(const char* layout, const QString& path)
{
    Cost best;
    for (int round = 0; round < 3; ++round) {
        const Cost c = costOf(layout, path);
        best.ns = best.ns < 0 ? c.ns : std::min(best.ns, c.ns);
        best.peakKib = best.peakKib < 0 ? c.peakKib : std::min(best.peakKib, c.peakKib);
    }
    return best;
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
    if (argc == 4 && QByteArray(argv[1]) == "--cost")
        return costRun(argv[2], QString::fromLocal8Bit(argv[3]));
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

    // Files of as many lines that can't be sheets, against a sound file of as many lines, each
    // through the same reader, in time and in the memory the reading takes: the crafted file
    // ("AB ", every 20th "99 "), and two chain files (a sheet start, then lines "*" or "AB ",
    // each the rest of the sheet so far), read as ÖSS and through DBS's column layout.
    const QString crafted = dir.filePath("crafted.dat"), dbs = dir.filePath("dbs.dat"),
                  starChain = dir.filePath("chain-star.dat"), abChain = dir.filePath("chain-ab.dat");
    const QByteArray start = sheet(0, 40, 22, 40, true);
    if (!bench::writeFile(crafted, file([](int i) { return QByteArray(i % 20 == 19 ? "99 " : "AB "); })) ||
        !bench::writeFile(dbs, file([](int i) { return sheet(i, 149, 24, 30, false); })) ||
        !bench::writeFile(starChain, file([&](int i) { return i == 0 ? start : QByteArray("*"); })) ||
        !bench::writeFile(abChain, file([&](int i) { return i == 0 ? start : QByteArray("AB "); })))
        return 1;
    const std::tuple<const char*, const char*, QString, QString> runs[] = {
        {"crafted ÖSS", "oss", crafted, oss},   {"crafted DBS", "dbs", crafted, dbs},
        {"chain * ÖSS", "oss", starChain, oss}, {"chain AB ÖSS", "oss", abChain, oss},
        {"chain * DBS", "dbs", starChain, dbs}, {"chain AB DBS", "dbs", abChain, dbs}};
    for (const auto& [what, layout, path, soundPath] : runs) {
        const Cost ours = bestCost(layout, path), sound = bestCost(layout, soundPath);
        std::printf("cut check %s: %d lines, %.1f ms, %lld KiB at most; a sound file of as many, %.1f ms, "
                    "%lld KiB\n",
                    what, kLines, ours.ns / 1e6, qlonglong(ours.peakKib), sound.ns / 1e6,
                    qlonglong(sound.peakKib));
        std::printf("cut check %s ratio %.2f (time)\n", what, double(ours.ns) / double(sound.ns));
        std::printf("cut check %s memory ratio %.2f\n", what, double(ours.peakKib) / double(sound.peakKib));
    }

    // One line of 100 MB (no line end, a file of another kind): read through the check as the
    // ÖSS evaluation and the DBS transfer read it, against the raw read of it, in time and memory.
    const QString wide = dir.filePath("wide.dat");
    QByteArray one(100 << 20, ' ');
    for (qsizetype i = 0; i < one.size(); ++i)
        one[i] = "ABCDE 0123456789"[(i * 7919) % 16];
    if (!bench::writeFile(wide, one))
        return 1;
    one = {};
    const Cost raw = bestCost("raw", wide);
    for (const char* layout : {"oss", "dbs"}) {
        const Cost ours = bestCost(layout, wide);
        std::printf("cut check one line of 100 MB as %s: %.1f ms, %lld KiB at most; the raw read %.1f ms, "
                    "%lld KiB\n",
                    layout, ours.ns / 1e6, qlonglong(ours.peakKib), raw.ns / 1e6, qlonglong(raw.peakKib));
        std::printf("cut check one line of 100 MB as %s ratio %.2f (time)\n", layout,
                    double(ours.ns) / double(raw.ns));
        std::printf("cut check one line of 100 MB as %s memory ratio %.2f\n", layout,
                    double(ours.peakKib) / double(raw.peakKib));
    }
    return ok ? 0 : 1;
}
