// Comparison graphs and across-exam student lists: their preview member rows.

#include "reports/memberareas.h"

namespace kuta::reports {

void addGraphMembers(QList<PreviewMember>& out)
{
    Q_UNUSED(out);
}

} // namespace kuta::reports
