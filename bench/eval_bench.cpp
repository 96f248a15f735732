// Evaluation benchmark: exams of N generated sheets evaluated headless, one run a type
// (ÖSS here, the others in eval_<type>.cpp), each timed against the raw limit of the same
// run (reading the file once and inserting N result rows with a prepared SQLite
// statement in one transaction) and against the reference write (the same rows into
// the same tables with all indexes and the staging rows); with the time of each phase
// and the peak memory.
//
//   eval_bench [--type T] [--sheets N] [--dump DIR]
//                                    every type (or type T: oss, ygs, lys1, fen, tani, dbs, kde) at
//                                    N / 10 and N sheets (N 100,000 unless given), with the
//                                    time ratio of the two; --dump writes each run's tables
//   eval_bench --type oss|ygs --folder DIR --exam NO --data FILE
//                                    evaluates that exam of a program folder and leaves
//                                    the results in its database
//   eval_bench --type lys1..lys4 --folder DIR --exam NO --data FILE [--ygs NO] [--lys1 NO] …
//                                    the same for an LYS exam with its companion exams
//   eval_bench --type fen|sbs|tani|dbs --folder DIR --exam NO --data FILE   the same for
//                                    Fen/SBS, TANI and DBS
//   --read-cut-files                 with any of the above: a data file the cut check questions
//                                    (another exam's file, a sheet cut by line ends, a line
//                                    that can't be a student's, every sheet wrapped) is read as it is, the
//                                    question answered Tamam; without it the question is
//                                    answered by its default, İptal, and the run leaves the file
#include "eval_lys.h"
#include "evalparts.h"
#include "evalrun.h"

#include "app/appstate.h"
#include "db/schema.h"
#include "platform/dao/dao.h"
#include "platform/text/codepage.h"
#include "scoring/evaluation.h"
#include "scoring/osssheets.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <cstdio>

using namespace kuta;

// eval_fen.cpp
bench::RunFigures benchFen(int sheets);
int evaluateFenFolder(const QString& type, const QString& folder, const QString& examNo, const QString& data);

using bench::addRow;
using bench::randomMarks;

namespace {

QByteArray generateData(int sheets)
{
    QRandomGenerator random(20261214);
    QByteArray bytes;
    bytes.reserve(qsizetype(sheets) * 281);
    for (int i = 0; i < sheets; ++i) {
        QString line = QStringLiteral("ÖĞRENCİ %1").arg(i).leftJustified(18, QLatin1Char(' '), true) +
                       QStringLiteral("%1").arg(random.bounded(50) + 1, 3, 10, QLatin1Char('0')) +
                       QStringLiteral("%1").arg(i % 100000, 5, 10, QLatin1Char('0')) +
                       (i % 2 ? QStringLiteral("B") : QStringLiteral("A")) + QStringLiteral("1") +
                       QStringLiteral("12345678901") + randomMarks(random, 240);
        bytes += text::encode(line) + "\r\n";
    }
    return bytes;
}

void prepareExam(dao::Database& db)
{
    QVariantMap constants{{"S_No", "1"}, {"dy", 4.0}, {"formulmu", 0}, {"OobpSec", 0}};
    const std::pair<const char*, double> counts[] = {
        {"MatSS", 20}, {"geoss", 10}, {"fizikss", 10}, {"kimyass", 10}, {"biyoss", 10}, {"TurSS", 30},
        {"tarss", 10}, {"Cogss", 10}, {"felss", 10},   {"Mat2", 20},    {"Geo2", 10},   {"fiz2", 10},
        {"kim2", 10},  {"biy2", 10},  {"Tur2", 10},    {"Cog2", 10},    {"Psi2", 10},   {"Tar2", 10},
        {"Ucog2", 10}, {"Sos2", 10},  {"Man2", 10}};
    for (auto [field, count] : counts)
        constants.insert(field, count);
    for (const char* stem : {"TUR", "SOS", "MAT", "FEN", "TUR2", "SOS2", "MAT2", "FEN2"}) {
        constants.insert(QStringLiteral("%1_ORT").arg(stem), 8.0);
        constants.insert(QStringLiteral("%1_SAP").arg(stem), 4.0);
    }
    for (const char* f : {"Sozsoz", "Saysoz", "Easoz", "Soz2soz", "Say2soz", "Ea2soz"})
        constants.insert(f, 120.0);
    for (const char* f : {"Sozsay", "Saysay", "Easay", "Soz2say", "Say2say", "Ea2say"})
        constants.insert(f, 40.0);
    addRow(db, "sabit", constants);
    QVariantMap key{{"S_No", "1"}};
    for (const char* booklet : {"A", "B"})
        for (const char* stem : {"Tur1", "Sos1", "Mat1", "Fen1", "Tur2", "Sos2", "Mat2", "Fen2"})
            key.insert(QLatin1String(stem) + QLatin1String(booklet),
                       QStringLiteral("ABCDEFGHIJKLMNOXABCDEABCDEABCD"));
    addRow(db, "Cevap", key);
}

// Reading the file once and inserting the same number of full result rows.
double rawLimit(dao::Database& db, const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    std::vector<scoring::OssSheet> sheets;
    QString error;
    scoring::readOssSheets(path, sheets, &error, bench::cutFileAnswer());
    db::CreateOssResultTable(&db, "rawlimit");
    const auto layout = db::ossResultLayout("rawlimit");
    sqlite3_stmt* stmt = bench::prepareInsert(db, "rawlimit", layout.fields.size());
    sqlite3_exec(db.handle(), "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& sheet : sheets)
        bench::insertRawRow(stmt, layout, [&](int i) { return i < 7 ? sheet.name : sheet.answers[0]; });
    sqlite3_exec(db.handle(), "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(stmt);
    return double(timer.nsecsElapsed()) / 1e6;
}

// Evaluates N generated sheets and prints the figures of the run.
bench::RunFigures run(int sheets)
{
    bench::GeneratedExam exam(
        app::ExamType::Oss, "oss.dat", [](app::AppState& s) { prepareExam(*s.MainDb); },
        [&] { return generateData(sheets); });
    return bench::measureRun("oss", exam, app::ExamType::Oss, sheets,
                             [&] { return rawLimit(*exam.state.MainDb, exam.dataFile); });
}

int evaluateFolder(const QString& folder, const QString& examNo, const QString& data)
{
    return bench::evaluateInFolder("oss", app::ExamType::Oss, folder, examNo, data);
}

} // namespace

// bench/eval_tani.cpp
bench::RunFigures benchTani(int sheets);
int evaluateTaniFolder(const QString& folder, const QString& examNo, const QString& data);
// bench/eval_dbs.cpp
bench::RunFigures benchDbs(int sheets);
int evaluateDbsFolder(const QString& folder, const QString& examNo, const QString& data);

// bench/eval_ygs.cpp
bench::RunFigures runYgsBench(int sheets);
int evaluateYgsFolder(const QString& folder, const QString& examNo, const QString& data);

// bench/eval_kde.cpp: a guidance KDE session.
bench::RunFigures benchKde(int sheets);

namespace {

// The generated runs, one a type, in the order the whole benchmark runs them.
struct GeneratedRun
{
    const char* type;
    std::function<bench::RunFigures(int)> run;
};

const std::vector<GeneratedRun>& generatedRuns()
{
    static const std::vector<GeneratedRun> runs = {
        {"oss", run},        {"ygs", runYgsBench}, {"lys1", runLysBench}, {"fen", benchFen},
        {"tani", benchTani}, {"dbs", benchDbs},    {"kde", benchKde},
    };
    return runs;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"type", "Exam type (oss, ygs).", "TYPE", "oss"});
    parser.addOption({"folder", "Program folder to evaluate in.", "DIR"});
    parser.addOption({"exam", "Exam number.", "NO"});
    parser.addOption({"data", "Answer-sheet data file.", "FILE"});
    parser.addOption({"ygs", "Linked YGS exam (LYS; \"....\": OgrenciDB).", "NO"});
    for (const char* lys : {"lys1", "lys2", "lys3", "lys4"})
        parser.addOption({lys, "Companion exam of that LYS test.", "NO"});
    parser.addOption({"sheets", "Generated run of N sheets (and of N / 10 for the time ratio).", "N"});
    parser.addOption({"dump", "Dump the tables of every generated run into DIR.", "DIR"});
    parser.addOption({"read-cut-files", "Read a data file the cut check questions as it is (Tamam)."});
    parser.process(app);
    bench::setDumpFolder(parser.value("dump"));
    bench::setReadCutFiles(parser.isSet("read-cut-files"));
    if (!parser.isSet("folder")) {
        const int sheets = parser.isSet("sheets") ? parser.value("sheets").toInt() : 100000;
        QString type = parser.value("type");
        if (type.startsWith(QLatin1String("lys")))
            type = QStringLiteral("lys1"); // the generated LYS run is LYS1's
        std::vector<const GeneratedRun*> chosen;
        for (const GeneratedRun& r : generatedRuns())
            if (!parser.isSet("type") || type == QLatin1String(r.type))
                chosen.push_back(&r);
        if (chosen.empty() || sheets < 10) {
            std::fprintf(stderr, "eval_bench: no generated run of type %s and %d sheets\n", qPrintable(type),
                         sheets);
            return 1;
        }
        for (const GeneratedRun* r : chosen)
            bench::measureScale(r->type, sheets, r->run);
        return 0;
    }
    if (parser.value("type") == "tani")
        return evaluateTaniFolder(parser.value("folder"), parser.value("exam"), parser.value("data"));
    if (isLysType(parser.value("type")))
        return evaluateLysFolder(
            parser.value("type"), parser.value("folder"), parser.value("exam"), parser.value("data"),
            {parser.value("ygs"),
             {parser.value("lys1"), parser.value("lys2"), parser.value("lys3"), parser.value("lys4")}});
    if (parser.value("type") == "dbs")
        return evaluateDbsFolder(parser.value("folder"), parser.value("exam"), parser.value("data"));
    if (parser.value("type") == "ygs")
        return evaluateYgsFolder(parser.value("folder"), parser.value("exam"), parser.value("data"));
    if (parser.value("type") == "fen" || parser.value("type") == "sbs")
        return evaluateFenFolder(parser.value("type"), parser.value("folder"), parser.value("exam"),
                                 parser.value("data"));
    if (parser.value("type") != "oss") {
        std::fprintf(stderr, "eval_bench: no evaluation of type %s\n", qPrintable(parser.value("type")));
        return 1;
    }
    return evaluateFolder(parser.value("folder"), parser.value("exam"), parser.value("data"));
}
