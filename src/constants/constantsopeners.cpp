/*
 * Registers one callback per constants opener name, and every callback builds its window through
 * one shared helper. The helper puts the window over the host's owner and makes it delete itself
 * on close. It hands the window the host's panel lock and refreshes the host's caption after each
 * save. It then shows the window maximized and only after that calls reload(). Fen/SBS also passes
 * its topics request on to the KonuGiris opener.
 */
#include "constants/constantsopeners.h"

#include "app/host.h"
#include "constants/dbsconstants.h"
#include "constants/fenconstants.h"
#include "constants/lysconstants.h"
#include "constants/ossconstants.h"
#include "constants/taniconstants.h"
#include "constants/ygsconstants.h"

namespace kuta::constants {

namespace {

// Shows a constants window over the main window. It holds the navigation panels
// locked while it is open; a save refreshes the caption.
template <class Form, class... Args>
Form* showForm(app::Host& host, Args... args)
{
    auto* form = new Form(host.state(), args..., host.owner());
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->holdPanels(host.panelLock());
    // The slot keeps a reference to the host, so the host must outlive every window opened here.
    QObject::connect(form, &ConstantsForm::saved, form, [&host] { host.refreshCaption(); });
    form->showMaximized();
    form->reload();
    return form;
}

} // namespace

void registerConstantsOpeners(app::OpenerRegistry& openers)
{
    openers.set(app::opener::frmSABITLER, [](app::Host& host) { showForm<OssConstantsForm>(host); });
    openers.set(app::opener::frmSabitSBS, [](app::Host& host) {
        auto* form = showForm<FenConstantsForm>(host);
        QObject::connect(form, &FenConstantsForm::topicsRequested, form,
                         [&host] { host.runOpener(app::opener::KonuGiris); });
    });
    openers.set(app::opener::frmSABITY, [](app::Host& host) { showForm<YgsConstantsForm>(host); });
    // Each LYS member gets its own opener, and the lambda captures that member's type by value.
    for (const LysMember& m : lysMembers())
        openers.set(QString::fromLatin1(m.name),
                    [type = m.type](app::Host& host) { showForm<LysConstantsForm>(host, type); });
    openers.set(app::opener::frmSABITd, [](app::Host& host) { showForm<DbsConstantsForm>(host); });
    openers.set(app::opener::TaniSabit, [](app::Host& host) { showForm<TaniConstantsForm>(host); });
}

} // namespace kuta::constants
