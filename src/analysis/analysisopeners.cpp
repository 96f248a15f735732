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
    auto task = host.panelLock().beginTask();
    if (!task)
        return result;
    host.setStatusText(texts::Running);
    const scoring::EvaluationSteps steps = scoring::windowSteps(host, type, *task);
    {
        ui::BusyCursor busy;
        result = runQuestionAnalysis(host.state(), type, scope, steps);
    }
    host.progress().ProgressHide();
    task.reset();
    host.setStatusText(QString());
    return result;
}

void startAnalysis(app::Host& host, AnalysisScope scope)
{
    app::AppState& state = host.state();
    const ExamType type = state.checkedExamType;
    const app::ExamTypeInfo& facts = app::info(type);
    const QString preview =
        scope == AnalysisScope::Whole ? facts.analysisPreview : facts.groupAnalysisPreview;
    const AnalysisMember* member = analysisMember(type, scope);
    if (preview.isEmpty() || !member)
        return;
    const ui::Answer answer =
        ui::msgBox(host.owner(), texts::Ask, ui::Buttons::YesNoCancel, ui::Icon::Question);
    lists::ListsArea& area = lists::ListsArea::of(host);
    if (answer == ui::Answer::Yes) {
        // An open preview holds the table the run makes anew: it is made again afterwards.
        const bool wasOpen = area.previews().find(preview);
        delete area.previews().find(preview);
        const AnalysisResult result = runWithProgress(host, type, scope);
        const QString text = outcomeText(result, state.messages.LineBreak);
        if (!text.isEmpty())
            ui::msgBox(host.owner(), text);
        if (result.outcome == AnalysisOutcome::Done)
            host.setStatusText(scope == AnalysisScope::Whole ? facts.analysisDoneText : kGroupDoneText);
        if (result.outcome == AnalysisOutcome::Done || wasOpen)
            area.showPreview(preview, analysisPreviewContext(state, type, member->target), true);
    } else if (answer == ui::Answer::No) {
        area.showPreview(preview, analysisPreviewContext(state, type, member->target), true);
    }
    host.progress().ProgressHide();
}

} // namespace

reports::PreviewContext analysisPreviewContext(app::AppState& state, ExamType type, const QString& table)
{
    reports::PreviewContext c = lists::previewContext(state, type);
    dao::Database* db = databaseOf(state, type);
    auto rows = db ? db->openTable(table) : nullptr;
    if (!rows || !rows->moveFirst() || rows->eof())
        return c;
    const QString counted = rows->text(QStringLiteral("S_No"));
    if (counted.isEmpty() || counted == c.examNumber)
        return c;
    c.examNumber = counted;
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
    startAnalysis(host, AnalysisScope::Whole);
}

void StartGroupQuestionAnalysis(app::Host& host)
{
    startAnalysis(host, AnalysisScope::ByGroup);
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
    if (auto* pane = qobject_cast<lists::ListPane*>(area.pane(facts.listsPane)))
        pane->applySort();
    else
        app::applySortKey(lists::listPaneSpec(facts.listsPane).sort, app::kDefaultSortText, state.lists.sort);
    area.showPreview(facts.studentAnalysisPreview, type, true);
}

void registerAnalysisOpeners(app::OpenerRegistry& openers)
{
    openers.set(app::opener::StartGeneralQuestionAnalysis, &StartGeneralQuestionAnalysis);
    openers.set(app::opener::StartGroupQuestionAnalysis, &StartGroupQuestionAnalysis);
    openers.set(app::opener::StartStudentQuestionAnalysis, &StartStudentQuestionAnalysis);
}

} // namespace kuta::analysis
