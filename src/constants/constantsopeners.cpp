#include "constants/constantsopeners.h"

#include "app/host.h"
#include "constants/fenconstants.h"
#include "constants/ossconstants.h"

namespace kuta::constants {

namespace {

// Shows a constants window over the main window. It holds the navigation panels
// locked while it is open; a save refreshes the caption.
template <class Form>
void showForm(app::Host& host)
{
    auto* form = new Form(host.state(), host.owner());
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->holdPanels(host.panelLock());
    QObject::connect(form, &ConstantsForm::saved, form, [&host] { host.refreshCaption(); });
    form->showMaximized();
    form->reload();
}

} // namespace

void registerConstantsOpeners(app::OpenerRegistry& openers)
{
    openers.set(app::opener::frmSABITLER, [](app::Host& host) { showForm<OssConstantsForm>(host); });
    openers.set(app::opener::frmSabitSBS, [](app::Host& host) { showForm<FenConstantsForm>(host); });
}

} // namespace kuta::constants
