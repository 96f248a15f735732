#include "evalrun.h"

#include "app/settings.h"
#include "app/startup.h"
#include "db/schema.h"
#include "platform/ui/dialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace kuta::bench {

GeneratedExam::GeneratedExam(app::ExamType type, const QString& fileName,
                             const std::function<void(app::AppState&)>& prepare,
                             const std::function<QByteArray()>& data)
{
    QString error;
    if (!db::createNewInstallation(dir_.path(), &error))
        std::fprintf(stderr, "eval_bench: no new program folder: %s\n", qPrintable(error));
    state.programFolder = dir_.path();
    app::openSharedState(state);
    state.checkedExamType = type;
    state.exam(type).examNo = QStringLiteral("1");
    prepare(state);
    dataFile = dir_.filePath(fileName);
    QFile file(dataFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(data()) < 0)
        std::fprintf(stderr, "eval_bench: %s can't be written\n", qPrintable(dataFile));
}

double timedEvaluation(app::AppState& state, app::ExamType type, const QString& dataFile, int sheets,
                       const char* label)
{
    ui::ScriptedDialogs dialogs;
    scoring::EvaluationSteps steps;
    steps.dataFile = dataFile;
    steps.events = [] { QCoreApplication::processEvents(); };
    QElapsedTimer timer;
    timer.start();
    const auto result = scoring::runEvaluation(state, type, steps);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (result.outcome != scoring::EvaluationOutcome::Done || result.sheets != sheets)
        std::fprintf(stderr, "%s evaluation failed: outcome %d, %d rows, %s\n", label, int(result.outcome),
                     result.sheets, qPrintable(result.detail));
    return ms;
}

int evaluateInFolder(const QString& label, app::ExamType type, const QString& folder, const QString& examNo,
                     const QString& data, const std::function<void(app::AppState&)>& link)
{
    app::AppState state;
    state.programFolder = folder;
    if (app::openSharedState(state) != app::LoadResult::Loaded) {
        std::fprintf(stderr, "eval_bench: %s is no program folder\n", qPrintable(folder));
        return 1;
    }
    // The folder's settings, read as the program's start reads them.
    app::readSinavIni(folder, state.settings);
    state.checkedExamType = type;
    state.exam(type).examNo = examNo;
    if (link)
        link(state);
    ui::ScriptedDialogs dialogs;
    scoring::EvaluationSteps steps;
    steps.dataFile = data;
    QElapsedTimer timer;
    timer.start();
    const auto result = scoring::runEvaluation(state, type, steps);
    for (const QString& text : dialogs.texts())
        std::printf("message: %s\n", qPrintable(text));
    std::printf("%s exam %s: %d result rows in %.1f ms, outcome %d\n", qPrintable(label), qPrintable(examNo),
                result.sheets, double(timer.nsecsElapsed()) / 1e6, int(result.outcome));
    state.closeAll();
    return result.outcome == scoring::EvaluationOutcome::Done ? 0 : 1;
}

} // namespace kuta::bench
