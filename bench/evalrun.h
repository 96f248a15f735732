// The runs the evaluation benchmarks share: a generated exam in a new program folder,
// its evaluation timed, and the evaluation of an exam of a given program folder.
#pragma once

#include "app/appstate.h"
#include "scoring/evaluation.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <functional>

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

// Evaluates the data file headless (every dialog answered by its default) and returns
// the time in ms; a run that fails or writes other than `sheets` rows is reported on
// stderr with the label.
double timedEvaluation(app::AppState& state, app::ExamType type, const QString& dataFile, int sheets,
                       const char* label);

// `eval_bench --type T --folder DIR --exam NO --data FILE`: evaluates that exam of the
// program folder with the folder's settings of sinav.ini, as the program would (the
// re-evaluation question answered Ok, input boxes their default,
// the transfer window as if answered by "&Devam"), prints the messages shown and the
// time, and leaves the results in its database. `link` sets what else the run needs
// (the companion exams). 0 when the run completed.
int evaluateInFolder(const QString& label, app::ExamType type, const QString& folder, const QString& examNo,
                     const QString& data, const std::function<void(app::AppState&)>& link = {});

} // namespace kuta::bench
