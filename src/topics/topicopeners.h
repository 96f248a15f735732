// The entry points of the topic windows: the topic code editors frmKonular, frmKonularY
// and frmKonularDBS (modal over the main window) and the question-topic entry windows
// KonuGiris, KonuGirisY and KonuDBS (modeless; they keep the panels the opener locked
// until they close, and an open one is only brought to the front).
#pragma once

#include "app/openers.h"

namespace kuta::app {
class Host;
}

namespace kuta::topics {

void registerTopicOpeners(app::OpenerRegistry& openers);

} // namespace kuta::topics
