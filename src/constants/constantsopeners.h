// The entry points of the constants windows that the main window's constants work
// area opens (through Ana::ShowConstantsForm, which has locked the panels).
#pragma once

#include "app/openers.h"

namespace kuta::constants {

// Registers frmSABITLER (ÖSS), frmSabitSBS (Fen/SBS), frmSABITY (YGS),
// frmSABITL1..frmSABITL4 (LYS1..LYS4), frmSABITd (DBS) and TaniSabit (TANI).
void registerConstantsOpeners(app::OpenerRegistry& openers);

} // namespace kuta::constants
