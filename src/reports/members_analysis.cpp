// Question analysis previews: their preview member rows.

#include "reports/memberareas.h"

namespace kuta::reports {

void addAnalysisMembers(QList<PreviewMember>& out)
{
    Q_UNUSED(out);
}

} // namespace kuta::reports
