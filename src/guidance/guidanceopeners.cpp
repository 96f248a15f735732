#include "guidance/guidanceopeners.h"

#include "app/host.h"
#include "guidance/guidancewindows.h"
#include "platform/ui/geometry.h"

namespace kuta::guidance {

void registerGuidanceOpeners(app::OpenerRegistry& openers)
{
    openers.set(app::opener::RehAna, [](app::Host& host) {
        RehAna window(host, host.owner());
        ui::centreWindow(&window);
        window.exec();
    });
}

} // namespace kuta::guidance
