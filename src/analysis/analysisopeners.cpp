/*
 * Wires the question-analysis commands into the opener registry. Four launchers share
 * startAnalysis. It picks the analysis member for the checked exam type and scope, asks first
 * unless the run is mixed-booklet, closes the previews whose tables the run makes anew, runs the
 * analysis under the panel lock with a busy cursor, reports any refusal, and then reopens
 * previews. analysisPreviewContext titles each preview with the exam number stored in the table's
 * first row, plus that exam's institution and date. So a table left by another exam is labelled
 * for that exam. The student analysis only sorts the list pane and shows its preview.
 */
#include "analysis/analysisopeners.h"

#include "app/appstate.h"
#include "app/host.h"
#include "app/progress.h"
#include "exams/examdetails.h"
#include "lists/listpanes.h"
#include "lists/listsarea.h"
#include "platform/dao/dao.h"
#include "platform/ui/busy.h"
#include "platform/ui/dialogs.h"
#include "scoring/evaluation.h"
#include "scoring/scoringopeners.h"

namespace kuta::analysis {

using app::ExamType;

namespace {

const QString kGroupDoneText = QStringLiteral("Soru Analizi yapıldı.");

// The text of a refusal or failure, empty for the outcomes that say nothing.
QString outcomeText(const AnalysisResult& result, const QString& lineBreak)
{
    // Done and NoAnalysis give an empty text, so the caller shows no box for them; WriteFailed
    // appends the detail after the line break.
    switch (result.outcome) {
    case AnalysisOutcome::NoExamNumber: return texts::NoExamNumber;
    case AnalysisOutcome::NotEvaluated: return texts::NotEvaluated;
    case AnalysisOutcome::NoConstants: return texts::NoConstants;
    case AnalysisOutcome::WriteFailed: return texts::WriteFailed + lineBreak + result.detail;
    case AnalysisOutcome::Done:
    case AnalysisOutcome::NoAnalysis: break;
    }
    return {};
}

AnalysisResult runWithProgress(app::Host& host, ExamType type, AnalysisScope scope)
{
    AnalysisResult result;
    // When beginTask yields nothing, the analysis is not run and a default-constructed result is
    // returned.
    auto task = host.panelLock().beginTask();
    if (!task)
        return result;
    host.setStatusText(texts::Running);
    // The steps are built from the held task, so they are only valid while `task` lives.
    const scoring::EvaluationSteps steps = scoring::windowSteps(host, type, *task);
    {
        // The busy cursor is scoped to the run alone, so it is restored before the progress is
        // hidden and the lock released.
        ui::BusyCursor busy;
        result = runQuestionAnalysis(host.state(), type, scope, steps);
    }
    host.progress().ProgressHide();
    // The panel lock is released before the status text is cleared.
    task.reset();
    host.setStatusText(QString());
    return result;
}

// A launcher: "Genel" and "Grup" run the checked type's analysis of their scope after
// "Hesaplanacak mı?" and show the preview of its table; the mixed-booklet launchers run
// it without asking and show the preview of its mapped table (DBS only).
void startAnalysis(app::Host& host, AnalysisScope scope, bool mixed)
{
    app::AppState& state = host.state();
    const ExamType type = state.checkedExamType;
    const app::ExamTypeInfo& facts = app::info(type);
    const AnalysisMember* member = analysisMember(type, scope);
    // A type with no analysis member for this scope does nothing, not even the question.
    if (!member)
        return;
    const QString ownPreview =
        scope == AnalysisScope::Whole ? facts.analysisPreview : facts.groupAnalysisPreview;
    const QString preview = mixed ? member->mappedPreview : ownPreview;
    // An empty preview name also returns before asking, so no box is shown for a type lacking that
    // preview.
    if (preview.isEmpty())
        return;
    // The previews of the tables a run makes anew, with those tables.
    std::vector<std::pair<QString, QString>> previews;
    if (!ownPreview.isEmpty())
        previews.emplace_back(ownPreview, member->target);
    if (!member->mappedPreview.isEmpty())
        previews.emplace_back(member->mappedPreview, member->mapped);
    // A window not in `previews` maps to an empty table name.
    auto tableOf = [&previews](const QString& name) {
        for (const auto& [window, table] : previews)
            if (window == name)
                return table;
        return QString();
    };
    const ui::Answer answer =
        mixed ? ui::Answer::Yes
              : ui::msgBox(host.owner(), texts::Ask, ui::Buttons::YesNoCancel, ui::Icon::Question);
    lists::ListsArea& area = lists::ListsArea::of(host);
    if (answer == ui::Answer::Yes) {
        // An open preview holds a table the run makes anew: it is made again afterwards.
        QStringList wasOpen;
        for (const auto& [window, table] : previews)
            if (auto* open = area.previews().find(window)) {
                wasOpen << window;
                // Deleting the window closes the preview so the run can replace its table.
                delete open;
            }
        const AnalysisResult result = runWithProgress(host, type, scope);
        const QString text = outcomeText(result, state.messages.LineBreak);
        if (!text.isEmpty())
            ui::msgBox(host.owner(), text);
        const bool done = result.outcome == AnalysisOutcome::Done;
        if (done)
            host.setStatusText(scope == AnalysisScope::Whole && !mixed ? facts.analysisDoneText
                                                                       : kGroupDoneText);
        // The other previews that were open are shown again whatever the outcome; the launcher's
        // own preview is handled separately below.
        for (const QString& window : wasOpen)
            if (window != preview)
                area.showPreview(window, analysisPreviewContext(state, type, tableOf(window)), true);
        // The own preview appears after a successful run, or after a failed one if it had been
        // open, so a failure never leaves it closed.
        if (done || wasOpen.contains(preview))
            area.showPreview(preview, analysisPreviewContext(state, type, tableOf(preview)), true);
    } else if (answer == ui::Answer::No) {
        // No shows the preview of the table as it stands, without running.
        area.showPreview(preview, analysisPreviewContext(state, type, tableOf(preview)), true);
    }
    host.progress().ProgressHide();
}

} // namespace

reports::PreviewContext analysisPreviewContext(app::AppState& state, ExamType type, const QString& table)
{
    reports::PreviewContext c = lists::previewContext(state, type);
    dao::Database* db = databaseOf(state, type);
    auto rows = db ? db->openTable(table) : nullptr;
    // With no database, no table or an empty table, the context of the current exam is kept.
    if (!rows || !rows->moveFirst() || rows->eof())
        return c;
    const QString counted = rows->text(QStringLiteral("S_No"));
    // The first row's S_No names the exam the table was made for; the context changes only when
    // that differs from the current exam.
    if (counted.isEmpty() || counted == c.examNumber)
        return c;
    c.examNumber = counted;
    // Institution and date are cleared first, so that when the counted exam has no constants row
    // the current exam's values are not shown beside the other number.
    c.institution.clear();
    c.examDate.clear();
    if (auto constants = scoring::examRow(*db, app::info(type).constantsTable, counted)) {
        c.institution = constants->text(QStringLiteral("der_adi"));
        c.examDate = exams::dateText(constants->value(QStringLiteral("tarih")));
    }
    return c;
}

void StartGeneralQuestionAnalysis(app::Host& host)
{
    startAnalysis(host, AnalysisScope::Whole, false);
}

void StartGroupQuestionAnalysis(app::Host& host)
{
    startAnalysis(host, AnalysisScope::ByGroup, false);
}

void RunMixedBookletAnalysis(app::Host& host)
{
    startAnalysis(host, AnalysisScope::Whole, true);
}

void RunMixedBookletAnalysisByGroup(app::Host& host)
{
    startAnalysis(host, AnalysisScope::ByGroup, true);
}

void StartStudentQuestionAnalysis(app::Host& host)
{
    app::AppState& state = host.state();
    const ExamType type = state.checkedExamType;
    const app::ExamTypeInfo& facts = app::info(type);
    if (facts.studentAnalysisPreview.isEmpty())
        return;
    lists::ListsArea& area = lists::ListsArea::of(host);
    // The sort order of the type's list pane; a pane not made yet shows its first text.
    lists::applyListPaneSort(area, type);
    // The preview is shown by exam type rather than with a table-based context, unlike the other
    // launchers.
    area.showPreview(facts.studentAnalysisPreview, type, true);
}

void registerAnalysisOpeners(app::OpenerRegistry& openers)
{
    // Five openers are registered: the four launchers above and the student analysis.
    openers.set(app::opener::StartGeneralQuestionAnalysis, &StartGeneralQuestionAnalysis);
    openers.set(app::opener::StartGroupQuestionAnalysis, &StartGroupQuestionAnalysis);
    openers.set(app::opener::StartStudentQuestionAnalysis, &StartStudentQuestionAnalysis);
    openers.set(app::opener::RunMixedBookletAnalysis, &RunMixedBookletAnalysis);
    openers.set(app::opener::RunMixedBookletAnalysisByGroup, &RunMixedBookletAnalysisByGroup);
}

} // namespace kuta::analysis
