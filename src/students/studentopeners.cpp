#include "students/studentopeners.h"

#include "app/host.h"
#include "platform/ui/geometry.h"
#include "students/transferform.h"
#include "topics/recordeditorform.h"

#include <QPointer>

#include <memory>

namespace kuta::students {

const topics::EditorMember& gruplarMember()
{
    static const topics::EditorMember m = [] {
        topics::EditorMember m;
        m.formName = QStringLiteral("frmGruplar");
        m.caption = QStringLiteral("Kod Girişi");
        m.db = app::WhichDb::Main;
        m.table = QStringLiteral("Gruplar");
        m.boxes = {
            {1, QStringLiteral("Grup No"), 1, 1560, 240, 615, 285, 3, QStringLiteral("E_Grno"), true},
            {0, QStringLiteral("Grup Adı"), 2, 1560, 660, 5295, 285, 50, QStringLiteral("E_GrAd"), true}};
        m.keyBox = 1;
        // A twin number would never be found: every seek stops at the first row.
        m.uniqueKey = true;
        m.duplicateText = QStringLiteral("Bu grup numarası kayıtlı.");
        m.back = ui::rgb(192, 0, 0);
        m.captions = Qt::yellow;
        m.width = 7455;
        m.height = 3795;
        return m;
    }();
    return m;
}

void registerStudentOpeners(app::OpenerRegistry& openers)
{
    openers.set(app::opener::frmGruplar, [](app::Host& host) {
        topics::showRecordEditor(host.state(), gruplarMember(), host.owner());
    });
    // The import window is modeless; a second opening brings the open one forward.
    auto open = std::make_shared<QPointer<TransferForm>>();
    openers.set(app::opener::transfer, [open](app::Host& host) {
        if (!*open) {
            *open = new TransferForm(host.state(), host.owner());
            ui::centreWindow(*open, host.owner());
        }
        (*open)->show();
        (*open)->raise();
        (*open)->activateWindow();
    });
}

} // namespace kuta::students
