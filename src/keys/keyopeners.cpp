/*
 * Registers the openers of the key work area and forwards the general key entry to the key opener
 * of the checked exam type.
 */
#include "keys/keyopeners.h"

#include "app/appstate.h"
#include "app/host.h"
#include "keys/keypane.h"
#include "keys/keywindow.h"

namespace kuta::keys {

void registerKeyOpeners(app::OpenerRegistry& openers)
{
    openers.set(app::opener::ShowAnswerKeyEditor, [](app::Host& host) { ShowAnswerKeyEditor(host); });
    for (const KeyPaneSpec& spec : keyPaneSpecs())
        openers.set(spec.opener, [&spec](app::Host& host) { keyPane(host, spec)->open(); });
    for (const QString& window : {app::opener::LYSCevap, app::opener::TaniCevap})
        openers.set(window, [](app::Host& host) { showKeyWindow(host); });
}

void ShowAnswerKeyEditor(app::Host& host)
{
    host.setStatusText(QString());
    app::AppState& state = host.state();
    const app::ExamType type = state.checkedExamType;
    // Without an exam number nothing opens, but the status text is cleared either way.
    if (state.exam(type).hasExamNo())
        host.runOpener(app::info(type).keyOpener);
}

} // namespace kuta::keys
