// The main window's "Kontrol" work area (`ShowSheetCheck`): for ÖSS it imports the chosen
// data file into OSGECICI of kbr.mdb and opens the ÖSS record check; for every other exam
// type it opens that type's sheet-check window (the exam-type table's `checkOpener`),
// which chooses and loads its own file.
//
// The panels are held locked while the dispatcher works. A check that it opens takes the
// panels over: the dispatcher lets its hold go right before it runs the check's entry
// point, and the check pane or window holds them (ui::PanelHold) until it closes.
#pragma once

#include "app/examtype.h"
#include "app/openers.h"

namespace kuta::app {
class Host;
}

namespace kuta::import {

// True for the types whose check asks first whether the sheets are "Karvel" ones: those
// whose sheets are read through the saved column layout (sheetsByColumnLayout).
bool asksForKarvelSheets(app::ExamType type);

// "Kontrol".
void ShowSheetCheck(app::Host& host);

// Registers ShowSheetCheck.
void registerImportOpeners(app::OpenerRegistry& openers);

} // namespace kuta::import
