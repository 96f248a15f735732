// The runs the evaluation benchmarks share: a generated exam in a new program folder,
// its evaluation timed, and the evaluation of an exam of a given program folder.
#pragma once

#include "app/appstate.h"
#include "scoring/evaluation.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace kuta::bench {

// A new program folder in a temporary directory, its shared state open, exam number
// "1" chosen for the type; `prepare` adds the exam's constants and keys, then the
// generated data file is written beside the databases.
class GeneratedExam
{
    QTemporaryDir dir_; // first, so the folder goes after the databases are closed

public:
    GeneratedExam(app::ExamType type, const QString& fileName,
                  const std::function<void(app::AppState&)>& prepare,
                  const std::function<QByteArray()>& data);
    ~GeneratedExam() { state.closeAll(); }
    app::AppState state;
    QString dataFile;
};

// The time of each phase of an evaluation (ms, in the order they ran) and its peak memory.
struct EvaluationTimes
{
    double total = 0, totalCpu = 0; // wall clock and processor (user + system) time
    struct Phase
    {
        QString name;
        double ms = 0, cpuMs = 0;
    };
    std::vector<Phase> phases;
    double peakMemoryMb = 0; // getrusage ru_maxrss, the process's peak reset before the run
};

// Evaluates the data file headless (every dialog answered by its default, the question of a
// file the cut check questions as --read-cut-files says) and returns
// its times; a run that fails or writes other than `sheets` rows is reported on
// stderr with the label.
EvaluationTimes timedEvaluation(app::AppState& state, app::ExamType type, const QString& dataFile, int sheets,
                                const char* label);

// The figures of one generated run of a type.
struct RunFigures
{
    int sheets = 0;
    EvaluationTimes evaluation;
    double raw = 0;       // the raw limit
    double reference = 0; // the same rows into the same tables with all indexes and staging rows
};

// The whole measured run of a generated exam: its evaluation, its raw limit `raw` (timed
// by the caller's function) and the reference: every row the evaluation wrote into the
// run's tables (the result table, the staging table and `moreTables`) written again in
// one transaction with prepared statements, the indexes built after them. Prints one
// line per figure, each led by `label` and the sheet count; the ratio lines compare
// ours with the limit. With a dump folder set, the tables are dumped before the
// reference rewrites them.
RunFigures measureRun(const char* label, GeneratedExam& exam, app::ExamType type, int sheets,
                      const std::function<double()>& raw, const QStringList& moreTables = {});

// Runs `run` at sheets / 10 and at `sheets` and prints the time ratio of the two.
void measureScale(const char* label, int sheets, const std::function<RunFigures(int)>& run);

// `--dump DIR`: every measured run writes its tables to DIR/<label>-<sheets>.dump (each
// row in table order, every value with its type and exact text) for comparing runs.
void setDumpFolder(const QString& folder);

// `--read-cut-files`: the question of a data file the cut check questions is answered Tamam
// (the file read as it is); without it, by its default, İptal (the run leaves the file).
void setReadCutFiles(bool read);
// The answer to that question for a bench's own reading of a file outside an evaluation (a
// raw limit): yes with --read-cut-files, none (the file refused) without.
kuta::import::ReadCutFile cutFileAnswer();

// `eval_bench --type T --folder DIR --exam NO --data FILE`: evaluates that exam of the
// program folder with the folder's settings of sinav.ini, as the program would (the
// re-evaluation question answered Ok, input boxes their default,
// the transfer window as if answered by "&Devam", the question of a file the cut check
// questions as --read-cut-files says), prints the messages shown and the
// time, and leaves the results in its database. `link` sets what else the run needs
// (the companion exams). 0 when the run completed.
int evaluateInFolder(const QString& label, app::ExamType type, const QString& folder, const QString& examNo,
                     const QString& data, const std::function<void(app::AppState&)>& link = {});

} // namespace kuta::bench
