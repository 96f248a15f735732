// The entry points of every part of the program, registered in one place: the
// program's main and the tests that drive the whole program call it.
#pragma once

#include "analysis/analysisopeners.h"
#include "analysis/failedquestionpane.h"
#include "app/openers.h"
#include "checking/checkopeners.h"
#include "constants/constantsopeners.h"
#include "constants/gensabit.h"
#include "exams/examopeners.h"
#include "guidance/guidanceopeners.h"
#include "import/sheetcheck.h"
#include "keys/keyopeners.h"
#include "lists/listopeners.h"
#include "mail/epostaform.h"
#include "scoring/scoringopeners.h"
#include "students/studentopeners.h"
#include "topics/topicopeners.h"

namespace kuta {

inline void registerProgramOpeners(app::OpenerRegistry& openers)
{
    exams::registerExamOpeners(openers);
    import::registerImportOpeners(openers);
    constants::registerConstantsOpeners(openers);
    constants::registerGeneralSettingsOpeners(openers);
    scoring::registerScoringOpeners(openers);
    keys::registerKeyOpeners(openers);
    checking::registerCheckingOpeners(openers);
    lists::registerListOpeners(openers);
    guidance::registerGuidanceOpeners(openers);
    topics::registerTopicOpeners(openers);
    students::registerStudentOpeners(openers);
    analysis::registerAnalysisOpeners(openers);
    analysis::registerFailedQuestionOpeners(openers);
    mail::registerMailOpeners(openers);
}

} // namespace kuta
