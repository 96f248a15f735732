// The entry points of the constants windows that the main window's constants work
// area opens (through Ana::ShowConstantsForm, which has locked the panels).
#pragma once

#include "app/openers.h"

namespace kuta::constants {

// Registers frmSABITLER (ÖSS) and frmSabitSBS (Fen/SBS).
void registerConstantsOpeners(app::OpenerRegistry& openers);

} // namespace kuta::constants
