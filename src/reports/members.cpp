#include "reports/members.h"

namespace kuta::reports {

QList<PreviewMember> previewMembers()
{
    return {};
}

} // namespace kuta::reports
