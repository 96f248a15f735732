/*
 * Registers the guidance openers. One shows RehAna modally. The others show each questionnaire's
 * report preview through a single shared ReportPreviews, with reportContext supplying what the
 * preview reads.
 */
#include "guidance/guidanceopeners.h"

#include "app/appstate.h"
#include "app/host.h"
#include "guidance/guidancewindows.h"
#include "platform/ui/busy.h"
#include "platform/ui/geometry.h"
#include "reports/members.h"

#include <QApplication>

#include <memory>

namespace kuta::guidance {

reports::PreviewContext reportContext(app::AppState& state, const QuestionnaireInfo& q)
{
    reports::PreviewContext c;
    c.folder = state.programFolder;
    c.examNumber = state.guidance.*q.session;
    app::AppState* s = &state;
    // The pointer is captured, so the logo setting is read when the preview asks for it, not when
    // the context is built; state must outlive the context.
    c.logoOnLists = [s] { return s->settings.LogoOnLists ? 1 : 0; };
    return c;
}

void registerGuidanceOpeners(app::OpenerRegistry& openers)
{
    openers.set(app::opener::RehAna, [](app::Host& host) {
        RehAna window(host, host.owner());
        ui::centreWindow(&window);
        window.exec();
    });
    // The report previews, one kept open per questionnaire for as long as the openers live.
    auto previews = std::make_shared<reports::ReportPreviews>();
    for (const QuestionnaireInfo& q : questionnaires()) {
        // Each lambda holds a copy of the shared pointer, which keeps the previews alive while any
        // opener exists; q refers into the static questionnaires list.
        openers.set(q.reportOpener, [&q, previews](app::Host& host) {
            const auto member = reports::previewMember(q.reportOpener);
            if (!member)
                return;
            // A preview requested from a modal window, such as the questionnaire window, opens
            // over that window; otherwise it opens over the host's owner.
            QWidget* owner = QApplication::activeModalWidget();
            ui::BusyCursor busy;
            previews->show(*member, reportContext(host.state(), q), owner ? owner : host.owner());
        });
    }
}

} // namespace kuta::guidance
