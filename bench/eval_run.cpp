/*
 * Sets up, runs and measures headless evaluations for the benchmark. GeneratedExam builds a new
 * program folder in dir_, opens its shared state, lets the caller fill tables and writes the
 * generated data file. measureRun hands that exam to timedEvaluation for wall time, processor time
 * per phase and peak memory. It then dumps the result tables if a dump folder is set, runs the
 * caller's raw limit and a reference rewrite of the same tables, and prints every ratio. The
 * file-scope dumpFolder and readCutFiles come from the setters and only affect runs started after
 * they are set.
 */
#include "evalrun.h"

#include "app/settings.h"
#include "app/startup.h"
#include "db/schema.h"
#include "platform/dao/dao.h"
#include "platform/ui/dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace kuta::bench {

GeneratedExam::GeneratedExam(app::ExamType type, const QString& fileName,
                             const std::function<void(app::AppState&)>& prepare,
                             const std::function<QByteArray()>& data)
{
    QString error;
    // A failed installation is only reported; construction goes on with the same folder.
    if (!db::createNewInstallation(dir_.path(), &error))
        std::fprintf(stderr, "eval_bench: no new program folder: %s\n", qPrintable(error));
    state.programFolder = dir_.path();
    app::openSharedState(state);
    state.checkedExamType = type;
    state.exam(type).examNo = QStringLiteral("1");
    // prepare runs after the shared state is open and the exam number is "1", so callers can write
    // exam 1's constants and key rows into the open databases.
    prepare(state);
    dataFile = dir_.filePath(fileName);
    QFile file(dataFile);
    // Generated data is written in full before any evaluation reads dataFile; a failed write is
    // only reported.
    if (!file.open(QIODevice::WriteOnly) || file.write(data()) < 0)
        std::fprintf(stderr, "eval_bench: %s can't be written\n", qPrintable(dataFile));
}

namespace {

QString dumpFolder;
bool readCutFiles = false;

// The steps' answer to the question of a file the cut check questions: with --read-cut-files,
// Tamam, the question still shown to the scripted dialogs (their log lists it); without,
// none: the question is asked, and the scripted dialogs answer it by its default, İptal.
void answerCutFiles(scoring::EvaluationSteps& steps, ui::ScriptedDialogs& dialogs)
{
    // The lambda keeps a reference to dialogs, so dialogs must outlive every use of steps; both
    // callers declare them in the same scope.
    if (readCutFiles)
        steps.readCutFile = [&dialogs](const import::SheetFileCheck& check) {
            dialogs.answer(ui::Answer::Ok);
            return import::askReadCutFile(nullptr, check, import::CutFileReader::Evaluation);
        };
}

// Lets the next getrusage peak start from the memory in use now (Linux: resetting the
// peak resident size; elsewhere the peak stays the process's).
void resetPeakMemory()
{
    // When the file cannot be opened, nothing is reset and the later peak is the whole process's.
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY);
    if (fd >= 0) {
        if (::write(fd, "5", 1) != 1)
            std::fprintf(stderr, "eval_bench: the peak memory could not be reset\n");
        ::close(fd);
    }
}

double peakMemoryMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // 204800 kB gives 200 MB.
    return double(usage.ru_maxrss) / 1024.0; // kB on Linux
}

// The processor time of the process so far (user and system), in ms.
double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Seconds and microseconds of user and system time are added in microseconds, then divided by
    // 1000: user 1 s 250000 µs and system 0 s 500000 µs give (1000000 + 250000 + 500000) / 1000 =
    // 1750 ms.
    return (double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 + double(usage.ru_utime.tv_usec) +
            double(usage.ru_stime.tv_usec)) /
           1e3;
}

double msSince(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

bool exec(sqlite3* db, const QString& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    // The failing statement and SQLite's message go to stderr; sqlite3_free accepts a null
    // message.
    std::fprintf(stderr, "eval_bench: %s: %s\n", qPrintable(sql), message ? message : "");
    sqlite3_free(message);
    return false;
}

// A table's indexes as stored: their names and the statements that build them.
struct TableIndexes
{
    QString table;
    QStringList names, sql;
};

TableIndexes indexesOf(sqlite3* db, const QString& table)
{
    TableIndexes indexes;
    indexes.table = table;
    sqlite3_stmt* st = nullptr;
    // Indexes SQLite makes for UNIQUE or PRIMARY KEY constraints have no stored SQL; the filter
    // leaves them out, so only indexes that can be dropped and rebuilt from their statement are
    // listed.
    if (sqlite3_prepare_v2(db,
                           "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 AND "
                           "sql IS NOT NULL",
                           -1, &st, nullptr) == SQLITE_OK) {
        const QByteArray name = table.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the name, so the temporary QByteArray may go before
        // the step.
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) {
            indexes.names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            indexes.sql << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        }
    }
    sqlite3_finalize(st);
    return indexes;
}

// Steps through every row of a table in table order.
void forEachRow(sqlite3* db, const QString& table, const std::function<void(sqlite3_stmt*)>& each)
{
    sqlite3_stmt* st = nullptr;
    // Table order is rowid order, which gives the dump and the reference copy the same sequence of
    // rows.
    const QByteArray sql = QStringLiteral("SELECT * FROM [%1] ORDER BY rowid").arg(table).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            each(st);
    // sqlite3_finalize is a no-op on a null statement, so a failed prepare needs no separate
    // branch.
    sqlite3_finalize(st);
}

// One value: its type and its exact text.
QByteArray valueText(sqlite3_value* v)
{
    // The type letter keeps an integer 1, a real 1 and a text "1" apart in a dump.
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return "N";
    case SQLITE_INTEGER: return "I" + QByteArray::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT: {
        char text[40];
        // %.17g keeps enough digits to tell any two different doubles apart.
        std::snprintf(text, sizeof text, "R%.17g", sqlite3_value_double(v));
        return text;
    }
    case SQLITE_TEXT:
        // Percent-encoding everything but spaces turns '|' and line breaks into escapes, so they
        // cannot split fields or lines: "a|b c" becomes Ta%7Cb c.
        return "T" + QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v))
                         .toPercentEncoding(" ");
    default:
        return "B" + QByteArray(reinterpret_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v))
                         .toHex();
    }
}

// Every row of the tables, a line a row.
void dumpTables(sqlite3* db, const QStringList& tables, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "eval_bench: %s can't be written\n", qPrintable(path));
        return;
    }
    for (const QString& table : tables) {
        file.write("table " + table.toUtf8() + "\n");
        forEachRow(db, table, [&](sqlite3_stmt* st) {
            QByteArray line;
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                line += (c ? "|" : "") + valueText(sqlite3_column_value(st, c));
            file.write(line + "\n");
        });
    }
}

// The reference write: the tables emptied and their rows written again through prepared
// statements in one transaction, their indexes dropped first and built after the rows.
// The rows come from a plain copy of each table made before (not timed), read in table
// order. Times by part: {result rows, staging rows, other rows, indexes, commit, total}.
std::array<double, 6> referenceWrite(sqlite3* db, const QStringList& tables)
{
    std::vector<TableIndexes> indexes;
    for (int t = 0; t < tables.size(); ++t) {
        // The copies and the index lists are made before any timer starts; CREATE TABLE AS keeps
        // the column order but no indexes, which the positional INSERT below relies on.
        exec(db, QStringLiteral("CREATE TABLE [refsource%1] AS SELECT * FROM [%2] ORDER BY rowid")
                     .arg(t)
                     .arg(tables[t]));
        indexes.push_back(indexesOf(db, tables[t]));
    }
    std::array<double, 6> times{};
    QElapsedTimer total;
    total.start();
    // One transaction spans all the tables, and the indexes are rebuilt inside it.
    exec(db, QStringLiteral("BEGIN IMMEDIATE"));
    for (int t = 0; t < tables.size(); ++t) {
        QElapsedTimer timer;
        timer.start();
        exec(db, QStringLiteral("DELETE FROM [%1]").arg(tables[t]));
        // Indexes are dropped after the DELETE, so emptying the table still maintains them and its
        // time counts in that table's share.
        for (const QString& name : indexes[size_t(t)].names)
            exec(db, QStringLiteral("DROP INDEX [%1]").arg(name));
        sqlite3_stmt* insert = nullptr;
        forEachRow(db, QStringLiteral("refsource%1").arg(t), [&](sqlite3_stmt* st) {
            const int columns = sqlite3_column_count(st);
            // The statement is prepared at the first row, once the column count is known; for an
            // empty table insert stays null and the finalize below does nothing.
            if (!insert) {
                QString sql = QStringLiteral("INSERT INTO [%1] VALUES (?").arg(tables[t]);
                for (int c = 1; c < columns; ++c)
                    sql += QStringLiteral(",?");
                sql += QLatin1Char(')');
                sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &insert, nullptr);
            }
            for (int c = 0; c < columns; ++c)
                sqlite3_bind_value(insert, c + 1, sqlite3_column_value(st, c));
            sqlite3_step(insert);
            sqlite3_reset(insert);
        });
        sqlite3_finalize(insert);
        // Table 0 counts as result rows and table 1 as staging rows; every later table adds into
        // slot 2, other rows.
        times[size_t(std::min(t, 2))] += msSince(timer);
    }
    QElapsedTimer timer;
    timer.start();
    // Indexes are built only after every table has its rows, from the statements stored before
    // they were dropped.
    for (const TableIndexes& table : indexes)
        for (const QString& sql : table.sql)
            exec(db, sql);
    times[3] = msSince(timer);
    timer.restart();
    exec(db, QStringLiteral("COMMIT"));
    times[4] = msSince(timer);
    // The total is taken before the copies are dropped, so their removal is not timed.
    times[5] = msSince(total);
    for (int t = 0; t < tables.size(); ++t)
        exec(db, QStringLiteral("DROP TABLE [refsource%1]").arg(t));
    return times;
}

} // namespace

// An empty folder leaves the dump out of measureRun.
void setDumpFolder(const QString& folder)
{
    dumpFolder = folder;
}

void setReadCutFiles(bool read)
{
    readCutFiles = read;
}

kuta::import::ReadCutFile cutFileAnswer()
{
    // Off, the reader gets an empty function; on, every cut-file check is answered yes without any
    // dialog, for the raw-limit reads.
    if (!readCutFiles)
        return {};
    return [](const import::SheetFileCheck&) { return true; };
}

EvaluationTimes timedEvaluation(app::AppState& state, app::ExamType type, const QString& dataFile, int sheets,
                                const char* label)
{
    ui::ScriptedDialogs dialogs;
    scoring::EvaluationSteps steps;
    steps.dataFile = dataFile;
    steps.events = [] { QCoreApplication::processEvents(); };
    answerCutFiles(steps, dialogs);
    EvaluationTimes times;
    QElapsedTimer timer, phase;
    QString current = QStringLiteral("prepare");
    double cpuStart = 0, cpuPhase = 0;
    // Each phase call closes the phase running until then under its previous name, starting with
    // "prepare", and opens the named one. Time after the last call appears only in total and
    // totalCpu.
    steps.phase = [&](const char* name) {
        const double cpu = cpuMs();
        times.phases.push_back({current, msSince(phase), cpu - cpuPhase});
        current = QString::fromLatin1(name);
        phase.restart();
        cpuPhase = cpu;
    };
    // The peak is reset before the timers start, so setup done earlier is less likely to raise the
    // peak read afterwards.
    resetPeakMemory();
    timer.start();
    phase.start();
    cpuStart = cpuPhase = cpuMs();
    const auto result = scoring::runEvaluation(state, type, steps);
    times.total = msSince(timer);
    times.totalCpu = cpuMs() - cpuStart;
    times.peakMemoryMb = peakMemoryMb();
    // A wrong outcome or a row count other than sheets is only reported; the times are still
    // returned and printed.
    if (result.outcome != scoring::EvaluationOutcome::Done || result.sheets != sheets)
        std::fprintf(stderr, "%s evaluation failed: outcome %d, %d rows, %s\n", label, int(result.outcome),
                     result.sheets, qPrintable(result.detail));
    return times;
}

RunFigures measureRun(const char* label, GeneratedExam& exam, app::ExamType type, int sheets,
                      const std::function<double()>& raw, const QStringList& moreTables)
{
    RunFigures f;
    f.sheets = sheets;
    f.evaluation = timedEvaluation(exam.state, type, exam.dataFile, sheets, label);
    const app::ExamTypeInfo& facts = app::info(type);
    // The exam type decides which database holds its result and staging tables.
    dao::Database& db = facts.db == app::WhichDb::Dbs ? *exam.state.DbsDb : *exam.state.MainDb;
    const QStringList tables =
        QStringList{facts.resultPrefix + exam.state.exam(type).examNo, facts.stagingTable} + moreTables;
    // The dump comes before raw() and referenceWrite, which rewrites these same tables.
    if (!dumpFolder.isEmpty())
        dumpTables(db.handle(), tables,
                   QDir(dumpFolder).filePath(QStringLiteral("%1-%2.dump").arg(label).arg(sheets)));
    // The raw limit runs after the evaluation and in the same database, so it meets the same file
    // caches and database size.
    f.raw = raw();
    const auto reference = referenceWrite(db.handle(), tables);
    f.reference = reference[5];

    const QByteArray head = QStringLiteral("%1 %2 sheets:").arg(label).arg(sheets).toUtf8();
    const double ms = f.evaluation.total;
    std::printf("%s evaluation %.0f ms, raw limit %.0f ms, ratio %.2f (target at most 2)\n", head.constData(),
                ms, f.raw, ms / f.raw);
    for (const auto& p : f.evaluation.phases)
        std::printf("%s phase %-8s %7.0f ms (processor %.0f ms)\n", head.constData(), qPrintable(p.name),
                    p.ms, p.cpuMs);
    std::printf("%s processor time %.0f ms of the evaluation's %.0f ms\n", head.constData(),
                f.evaluation.totalCpu, ms);
    std::printf("%s peak memory MB %.0f (%.2f KB a sheet)\n", head.constData(), f.evaluation.peakMemoryMb,
                f.evaluation.peakMemoryMb * 1024 / sheets);
    std::printf("%s reference %.0f ms: the same rows into the same tables with all indexes and staging rows "
                "(result rows %.0f, staging rows %.0f, other rows %.0f, indexes %.0f, commit %.0f ms); "
                "evaluation / reference ratio %.2f\n",
                head.constData(), f.reference, reference[0], reference[1], reference[2], reference[3],
                reference[4], ms / f.reference);
    std::fflush(stdout);
    return f;
}

void measureScale(const char* label, int sheets, const std::function<RunFigures(int)>& run)
{
    // The small run comes first with integer division, so 100000 sheets run 10000 first and 15
    // sheets run 1.
    const RunFigures small = run(sheets / 10);
    const RunFigures large = run(sheets);
    std::printf("%s %d / %d sheets: time ratio %.2f (target at most 10.5)", label, sheets, sheets / 10,
                large.evaluation.total / small.evaluation.total);
    // Runs timed by measureRun also give the ratio of their processor times, which the
    // load of a shared machine disturbs less.
    if (small.evaluation.totalCpu > 0)
        std::printf(", processor time ratio %.2f", large.evaluation.totalCpu / small.evaluation.totalCpu);
    std::printf("\n");
    std::fflush(stdout);
}

int evaluateInFolder(const QString& label, app::ExamType type, const QString& folder, const QString& examNo,
                     const QString& data, const std::function<void(app::AppState&)>& link)
{
    app::AppState state;
    state.programFolder = folder;
    // Anything but Loaded ends here with exit code 1 before any setting is read.
    if (app::openSharedState(state) != app::LoadResult::Loaded) {
        std::fprintf(stderr, "eval_bench: %s is no program folder\n", qPrintable(folder));
        return 1;
    }
    // The folder's settings, read as the program's start reads them.
    app::readSinavIni(folder, state.settings);
    state.checkedExamType = type;
    state.exam(type).examNo = examNo;
    // link is optional: YGS and TANI pass none, and LYS uses it for its linked exam numbers.
    if (link)
        link(state);
    ui::ScriptedDialogs dialogs;
    scoring::EvaluationSteps steps;
    steps.dataFile = data;
    answerCutFiles(steps, dialogs);
    QElapsedTimer timer;
    timer.start();
    const auto result = scoring::runEvaluation(state, type, steps);
    // The texts are printed after the run, in the order the scripted dialogs recorded them.
    for (const QString& text : dialogs.texts())
        std::printf("message: %s\n", qPrintable(text));
    std::printf("%s exam %s: %d result rows in %.1f ms, outcome %d\n", qPrintable(label), qPrintable(examNo),
                result.sheets, double(timer.nsecsElapsed()) / 1e6, int(result.outcome));
    // The state's databases are closed before the exit code is returned.
    state.closeAll();
    // Exit code 0 only for Done; every other outcome gives 1.
    return result.outcome == scoring::EvaluationOutcome::Done ? 0 : 1;
}

} // namespace kuta::bench
