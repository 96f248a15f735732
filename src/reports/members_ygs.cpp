// YGS and LYS lists and cards: their preview member rows.

#include "reports/memberareas.h"

namespace kuta::reports {

void addYgsMembers(QList<PreviewMember>& out)
{
    Q_UNUSED(out);
}

} // namespace kuta::reports
