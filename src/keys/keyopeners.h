// The entry points of the answer-key work area: "Cevap" and its icon run
// ShowAnswerKeyEditor, which runs the key opener of the checked exam type's row;
// the four key panes and the key windows of LYS and TANI register theirs here.
#pragma once

#include "app/openers.h"

namespace kuta::app {
class Host;
}

namespace kuta::keys {

// Registers ShowAnswerKeyEditor, the openers of the four key panes and LYSCevap and
// TaniCevap.
void registerKeyOpeners(app::OpenerRegistry& openers);

// Clears the status label and, when the checked type has a current exam, runs the
// type's key opener.
void ShowAnswerKeyEditor(app::Host& host);

} // namespace kuta::keys
