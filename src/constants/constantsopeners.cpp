#include "constants/constantsopeners.h"

#include "app/ana.h"
#include "constants/fenconstants.h"
#include "constants/ossconstants.h"

#include <QPointer>

namespace kuta::constants {

namespace {

// Shows a constants window over the main window: the panels, locked by the caller,
// are unlocked when it closes; a save refreshes the caption.
template <class Form>
void showForm(app::Ana& ana)
{
    auto* form = new Form(ana.state(), &ana);
    form->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<app::Ana> host(&ana);
    QObject::connect(form, &ConstantsForm::closed, &ana, [host] {
        if (host)
            host->UnlockMainPanels();
    });
    QObject::connect(form, &ConstantsForm::saved, &ana, [host] {
        if (host)
            host->ExamCaption();
    });
    form->showMaximized();
    form->reload();
}

} // namespace

void registerConstantsOpeners(app::OpenerRegistry& openers)
{
    openers.set(app::opener::frmSABITLER, [](app::Ana& ana) { showForm<OssConstantsForm>(ana); });
    openers.set(app::opener::frmSabitSBS, [](app::Ana& ana) { showForm<FenConstantsForm>(ana); });
}

} // namespace kuta::constants
