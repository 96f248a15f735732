#pragma once

// Every preview member row of the program. The report areas add their rows here; the
// lint test walks them all against their templates and the schema catalogue.

#include "reports/reportpreview.h"

namespace kuta::reports {

QList<PreviewMember> previewMembers();

} // namespace kuta::reports
