// The entry points of the sheet checking: the checking windows of YGS, Fen/SBS, TANI,
// DBS and LYS1-4 and the ÖSS frame of the main window, each under its exam type's check opener
// (the main window's "Kontrol" runs them through ShowSheetCheck), and the guidance
// windows frmOSGECICIr, frmSKO and frmCDDO under their names (the questionnaire
// window's "K&ontrol"), modal over the window that opens them.
#pragma once

#include "app/examtype.h"
#include "app/openers.h"

namespace kuta::app {
class Host;
}

namespace kuta::checking {

class SheetCheckForm;
struct CheckMember;

// Registers the opener of every member.
void registerCheckingOpeners(app::OpenerRegistry& openers);

// Opens a checking window over the host: it holds the panels locked, asks for its data
// file and loads it, and closes itself when none is loaded. Null for a type without one.
SheetCheckForm* openCheckWindow(app::Host& host, app::ExamType type);
SheetCheckForm* openCheckWindow(app::Host& host, const CheckMember& member);
// Shows the ÖSS frame with the sheets imported from SheetDataFilePath into OSGECICI; the
// host reaches it as WorkPane::OssCheck until it is left.
SheetCheckForm* openOssCheckFrame(app::Host& host);

} // namespace kuta::checking
