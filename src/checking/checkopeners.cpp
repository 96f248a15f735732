/*
 * Puts one opener per row of checkMembers() into the registry and opens the windows those openers
 * ask for. Exam-type rows open through checkMemberFor. Guidance rows (type None) are registered
 * under their formName, and each lambda keeps a reference to its row, so those rows must stay in
 * place while the opener can run. The pane row gets openOssCheckFrame, which shows the rows
 * already imported instead of asking for a file. Every form is made with WA_DeleteOnClose and
 * holds the host's panel lock until it closes.
 */
#include "checking/checkopeners.h"

#include "app/host.h"
#include "checking/sheetcheckform.h"
#include "platform/ui/geometry.h"

#include <QApplication>

namespace kuta::checking {

SheetCheckForm* openCheckWindow(app::Host& host, app::ExamType type)
{
    const CheckMember* member = checkMemberFor(type);
    return member ? openCheckWindow(host, *member) : nullptr;
}

SheetCheckForm* openCheckWindow(app::Host& host, const CheckMember& member)
{
    // A pane member is reached only through openOssCheckFrame, so this path hands back no window
    // for it.
    if (member.pane)
        return nullptr;
    // A modal member is owned by the modal window that opens it (the questionnaire window).
    QWidget* owner = host.owner();
    // The modal window that is active at this moment becomes the owner; with none active the
    // host's owner is kept.
    if (member.modal && QApplication::activeModalWidget())
        owner = QApplication::activeModalWidget();
    auto* form = new SheetCheckForm(host, member, owner);
    form->setAttribute(Qt::WA_DeleteOnClose);
    if (member.modal)
        form->setWindowModality(Qt::ApplicationModal);
    form->holdPanels(host.panelLock());
    ui::centreWindow(form); // centred on the screen
    form->show();
    // When no file is loaded, openDataFile has already closed the form, which deletes itself on
    // close, so no pointer to it is handed back.
    return form->openDataFile() ? form : nullptr;
}

SheetCheckForm* openOssCheckFrame(app::Host& host)
{
    auto* form = new SheetCheckForm(host, *checkMemberFor(app::ExamType::Oss), host.owner());
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->holdPanels(host.panelLock());
    host.registerPane(app::WorkPane::OssCheck, form);
    // No file dialog here: the frame shows the rows the import stored, for the path already kept
    // in the state.
    form->showImported(host.state().sheets.SheetDataFilePath);
    host.showPane(form, 10);
    return form;
}

void registerCheckingOpeners(app::OpenerRegistry& openers)
{
    for (const CheckMember& m : checkMembers()) {
        const app::ExamType type = m.type;
        if (type == app::ExamType::None) { // a guidance member, under its window's name
            if (m.hasOpener)
                openers.set(m.formName, [&m](app::Host& host) { openCheckWindow(host, m); });
            continue;
        }
        // The pane row registers the frame opener under its type's check opener; every other typed
        // row registers the window opener.
        if (m.pane)
            openers.set(app::info(type).checkOpener, [](app::Host& host) { openOssCheckFrame(host); });
        else
            openers.set(app::info(type).checkOpener,
                        [type](app::Host& host) { openCheckWindow(host, type); });
    }
}

} // namespace kuta::checking
