// The entry points of the guidance wing: the main window's "Rehberlik" shows the guidance
// main window RehAna modally, centred on the screen; each questionnaire's "&Rapor"
// (PreABKO, PreSKO, PreKDE, PreListeDReh) shows its session's report preview, modal over
// the window that asked (the questionnaire window), maximised, one page per respondent.
// A session never evaluated says the preview's "Bu sınav değerlendirilmemiş…" and opens
// nothing.
#pragma once

#include "app/openers.h"
#include "reports/reportpreview.h"

namespace kuta::app {
class AppState;
}

namespace kuta::guidance {

struct QuestionnaireInfo;

void registerGuidanceOpeners(app::OpenerRegistry& openers);

// What a questionnaire's preview reads: the program folder, the session number as the
// exam number (its result table is the prefix and that number), the logo setting.
reports::PreviewContext reportContext(app::AppState& state, const QuestionnaireInfo& q);

} // namespace kuta::guidance
