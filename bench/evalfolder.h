// The evaluation of a given program folder, exam and data file that `eval_bench --type
// T --folder DIR --exam NO --data FILE` runs: without windows, so the column layout is
// the one the folder's settings file holds (as if the transfer window were answered by
// "&Devam"); the re-evaluation question is answered Ok and input boxes their default.
// Prints every message shown and one line with the rows written and the time taken;
// returns 0 when the evaluation was done.
#pragma once

#include "app/appstate.h"
#include "app/startup.h"
#include "platform/ui/dialogs.h"
#include "scoring/evaluation.h"

#include <QElapsedTimer>

#include <cstdio>

namespace kuta::bench {

inline int evaluateExamFolder(app::ExamType type, const char* label, const QString& folder,
                              const QString& examNo, const QString& data)
{
    app::AppState state;
    state.programFolder = folder;
    if (app::openSharedState(state) != app::LoadResult::Loaded) {
        std::fprintf(stderr, "eval_bench: %s is no program folder\n", qPrintable(folder));
        return 1;
    }
    state.checkedExamType = type;
    state.exam(type).examNo = examNo;
    ui::ScriptedDialogs dialogs;
    scoring::EvaluationSteps steps;
    steps.dataFile = data;
    QElapsedTimer timer;
    timer.start();
    const auto result = scoring::runEvaluation(state, type, steps);
    for (const QString& text : dialogs.texts())
        std::printf("message: %s\n", qPrintable(text));
    std::printf("%s exam %s: %d result rows in %.1f ms, outcome %d\n", label, qPrintable(examNo),
                result.sheets, double(timer.nsecsElapsed()) / 1e6, int(result.outcome));
    state.closeAll();
    return result.outcome == scoring::EvaluationOutcome::Done ? 0 : 1;
}

} // namespace kuta::bench
