// The entry points of the student windows: the group code editor frmGruplar (modal over
// the main window) with its member row of the record editor, and the roster import
// window transfer (modeless; an open one is brought forward).
#pragma once

#include "app/openers.h"
#include "topics/recordeditor.h"

namespace kuta::students {

// frmGruplar "Kod Girişi": kbr.mdb Gruplar, group number (the live search's key, at most
// 3 characters) and name (at most 50); a number another row has is refused.
const topics::EditorMember& gruplarMember();
// frmDatabase "Öğrenci Bilgi Girişi": kbr.mdb OgrenciDB.
const topics::EditorMember& ogrenciMember();

void registerStudentOpeners(app::OpenerRegistry& openers);

} // namespace kuta::students
