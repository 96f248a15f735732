/*
 * Registers an opener for each topic window name. The three code editors open through
 * showRecordEditor with their own member. The three entry windows go through entryOpener, which
 * remembers the window it made: while that window exists, a new request only raises and activates
 * it; otherwise a new one is built, takes the host's panel lock, is centred on the owner and
 * shown.
 */
#include "topics/topicopeners.h"

#include "app/host.h"
#include "platform/ui/geometry.h"
#include "topics/dbstopicentryform.h"
#include "topics/recordeditorform.h"
#include "topics/topicentryform.h"

#include <QPointer>

#include <memory>

namespace kuta::topics {

namespace {

// Opens an entry window, or brings the open one to the front.
template <class Make>
app::OpenerRegistry::Opener entryOpener(Make make)
{
    // The pointer is shared so every copy of the returned opener sees the same window; QPointer
    // turns null when the window is destroyed, and the next call then builds a new one.
    auto open = std::make_shared<QPointer<QWidget>>();
    return [open, make](app::Host& host) {
        if (*open) {
            (*open)->raise();
            (*open)->activateWindow();
            return;
        }
        auto* window = make(host);
        *open = window;
        // The lock is handed over before the window is shown, so the panels are locked for the
        // whole time it is visible.
        window->holdPanels(host.panelLock());
        ui::centreWindow(window, host.owner());
        window->show();
    };
}

} // namespace

void registerTopicOpeners(app::OpenerRegistry& openers)
{
    const std::pair<QString, const EditorMember*> editors[] = {
        {app::opener::frmKonular, &konularMember()},
        {app::opener::frmKonularY, &konularYMember()},
        {app::opener::frmKonularDBS, &konularDbsMember()}};
    for (const auto& [name, member] : editors)
        openers.set(name, [member = member](app::Host& host) {
            showRecordEditor(host.state(), *member, host.owner());
        });
    openers.set(app::opener::KonuGiris, entryOpener([](app::Host& host) {
                    return new TopicEntryForm(host.state(), konuGirisMember(), host.owner());
                }));
    openers.set(app::opener::KonuGirisY, entryOpener([](app::Host& host) {
                    return new TopicEntryForm(host.state(), konuGirisYMember(), host.owner());
                }));
    openers.set(app::opener::KonuDBS, entryOpener([](app::Host& host) {
                    return new DbsTopicEntryForm(host.state(), host.owner());
                }));
}

} // namespace kuta::topics
