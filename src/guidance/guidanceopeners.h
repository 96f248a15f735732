// The entry point of the guidance wing: the main window's "Rehberlik" shows the guidance
// main window RehAna modally, centred on the screen.
#pragma once

#include "app/openers.h"

namespace kuta::guidance {

void registerGuidanceOpeners(app::OpenerRegistry& openers);

} // namespace kuta::guidance
