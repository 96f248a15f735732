// Evaluation benchmark: an ÖSS exam of N generated sheets evaluated headless, timed
// against the raw limit of the same run (reading the file once and inserting N
// result rows with a prepared SQLite statement in one transaction).
//
//   eval_bench                       10,000 and 100,000 sheets; prints both ratios
//   eval_bench --type oss|ygs --folder DIR --exam NO --data FILE
//                                    evaluates that exam of a program folder and leaves
//                                    the results in its database
//   eval_bench --type lys1          the 100,000-sheet LYS1 run alone
//   eval_bench --type lys1..lys4 --folder DIR --exam NO --data FILE [--ygs NO] [--lys1 NO] …
//                                    the same for an LYS exam with its companion exams
//   eval_bench --type fen|sbs --folder DIR --exam NO --data FILE   the same for Fen/SBS
//                                    (eval_fen.cpp; also a 100,000-sheet Fen run)
//   eval_bench --type tani [--folder DIR --exam NO --data FILE]   the 100,000-sheet TANI run
//                                    alone, or that exam of a program folder (eval_tani.cpp)
//   eval_bench --type dbs [--folder DIR --exam NO --data FILE]   the 100,000-sheet DBS run
//                                    alone, or that exam of a program folder (eval_dbs.cpp)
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
void benchFen(int sheets);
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
    scoring::readOssSheets(path, sheets, &error);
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

// Evaluates N generated sheets; returns {evaluation ms, raw ms}.
std::pair<double, double> run(int sheets)
{
    bench::GeneratedExam exam(
        app::ExamType::Oss, "oss.dat", [](app::AppState& s) { prepareExam(*s.MainDb); },
        [&] { return generateData(sheets); });
    const double evaluation =
        bench::timedEvaluation(exam.state, app::ExamType::Oss, exam.dataFile, sheets, "oss");
    return {evaluation, rawLimit(*exam.state.MainDb, exam.dataFile)};
}

int evaluateFolder(const QString& folder, const QString& examNo, const QString& data)
{
    return bench::evaluateInFolder("oss", app::ExamType::Oss, folder, examNo, data);
}

} // namespace

// bench/eval_tani.cpp
void benchTani(int sheets);
int evaluateTaniFolder(const QString& folder, const QString& examNo, const QString& data);
// bench/eval_dbs.cpp
void benchDbs(int sheets);
int evaluateDbsFolder(const QString& folder, const QString& examNo, const QString& data);

// bench/eval_ygs.cpp
void runYgsBench(int sheets);
int evaluateYgsFolder(const QString& folder, const QString& examNo, const QString& data);

// bench/eval_kde.cpp: a guidance KDE session.
void benchKde(int sheets);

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
    parser.process(app);
    if (!parser.isSet("folder") && isLysType(parser.value("type"))) {
        runLysBench(100000); // the generated LYS1 run alone
        return 0;
    }
    if (parser.value("type") == "tani") {
        if (!parser.isSet("folder")) {
            benchTani(100000);
            return 0;
        }
        return evaluateTaniFolder(parser.value("folder"), parser.value("exam"), parser.value("data"));
    }
    if (parser.isSet("folder") && isLysType(parser.value("type")))
        return evaluateLysFolder(
            parser.value("type"), parser.value("folder"), parser.value("exam"), parser.value("data"),
            {parser.value("ygs"),
             {parser.value("lys1"), parser.value("lys2"), parser.value("lys3"), parser.value("lys4")}});
    if (parser.value("type") == "dbs") {
        if (!parser.isSet("folder")) {
            benchDbs(100000);
            return 0;
        }
        return evaluateDbsFolder(parser.value("folder"), parser.value("exam"), parser.value("data"));
    }
    if (parser.isSet("folder")) {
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
    const auto [small, smallRaw] = run(10000);
    std::printf("oss 10000 sheets: evaluation %.0f ms, raw limit %.0f ms, ratio %.2f\n", small, smallRaw,
                small / smallRaw);
    const auto [large, largeRaw] = run(100000);
    std::printf("oss 100000 sheets: evaluation %.0f ms, raw limit %.0f ms, ratio %.2f\n", large, largeRaw,
                large / largeRaw);
    std::printf("oss 100000 / 10000 sheets: time ratio %.2f\n", large / small);
    runYgsBench(100000);
    runLysBench(100000);
    benchFen(100000);
    benchTani(100000);
    benchDbs(100000);
    benchKde(100000);
    return 0;
}
