#pragma once

// Checks the area report tests share besides preview_testing.h: a member row by its window
// name, the texts an object printed, and page 1 against its golden file.

#include "preview_testing.h"

#include "reports/members.h"

namespace kuta::reports::test {

// The member row of that window; a failure when there is none.
PreviewMember member(const QString& name);
// The texts every printing of the object drew, in page order.
QStringList texts(const report::Report* report, const QString& name);
// Page 1 of the report against the golden file of its name in `folder`, or written there
// anew when KUTA_UPDATE_GOLDEN is set; a PDF of the report into the folder
// KUTA_REPORT_LOOK names, when set.
void checkFirstPage(report::Report* report, const QString& folder);

} // namespace kuta::reports::test
