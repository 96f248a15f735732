// The launchers of the "Soru Analizleri" pane: "Genel" and "Grup" ask "Hesaplanacak
// mı?", run the checked exam type's analysis on Yes and show its preview after a run
// that went through, or at once on No over the stored analysis; "Öğrenci" takes the
// sort order of the type's list pane and shows the per-student preview. Which analysis,
// status text and previews belong to a type comes from the exam-type table and the
// analysis member table; a type without them (LYS, TANI) does nothing at all.
// "Karışık Genel" and "Karışık Grup" run the DBS analyses (whole exam, by group) without
// asking and show the preview of their booklet-mapped table; for any other exam type
// they do nothing.
//
// Contract: a run holds the panel task (the panels locked, every exit unlocking them),
// shows its progress and hides it on every way out; a refusal is said in the program's
// words and shows no preview; an open preview of a table the run makes anew (its
// target or mapped table) is made anew after the run. The heading of an analysis
// preview names the exam the stored rows were counted for (its date and institution
// from that exam's constants row).
#pragma once

#include "analysis/questionanalysis.h"
#include "app/openers.h"
#include "reports/reportpreview.h"

namespace kuta::app {
class AppState;
class Host;
} // namespace kuta::app

namespace kuta::analysis {

// Registers StartGeneralQuestionAnalysis, StartGroupQuestionAnalysis,
// StartStudentQuestionAnalysis, RunMixedBookletAnalysis and RunMixedBookletAnalysisByGroup.
void registerAnalysisOpeners(app::OpenerRegistry& openers);

void StartGeneralQuestionAnalysis(app::Host& host);
void StartGroupQuestionAnalysis(app::Host& host);
void StartStudentQuestionAnalysis(app::Host& host);
void RunMixedBookletAnalysis(app::Host& host);
void RunMixedBookletAnalysisByGroup(app::Host& host);

// The context of a type's analysis preview over `table`: the type's own, with the exam
// number, institution and date of the exam the table's rows were counted for when that
// is another exam.
reports::PreviewContext analysisPreviewContext(app::AppState& state, app::ExamType type,
                                               const QString& table);

} // namespace kuta::analysis
