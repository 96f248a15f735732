// Guidance questionnaire reports: their preview member rows.

#include "reports/memberareas.h"

namespace kuta::reports {

void addGuidanceMembers(QList<PreviewMember>& out)
{
    Q_UNUSED(out);
}

} // namespace kuta::reports
