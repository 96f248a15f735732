/*
 * Describes the parents' address-book editor to the record-editor family as one EditorMember: the
 * form and its caption, the table Veli, four boxes bound to the fields Derno, Adi, Soyadi and
 * ePostasi, the index Derno that orders and searches the rows, the text shown for a repeated key,
 * and the form's colours and size.
 */
#include "mail/parentbook.h"

#include "platform/ui/geometry.h"

namespace kuta::mail {

const topics::EditorMember& parentBookMember()
{
    // Built by the lambda on the first call only, so every caller afterwards gets a reference to
    // the same member; the object is never rebuilt or changed.
    static const topics::EditorMember m = [] {
        topics::EditorMember m;
        m.formName = QStringLiteral("frmVeli");
        m.caption = QStringLiteral("Veli Bilgi Girişi");
        m.table = QStringLiteral("Veli");
        m.boxes = {
            {1, QStringLiteral("Öğrenci No"), 1, 2160, 240, 735, 285, 5, QStringLiteral("Derno"), true},
            {0, QStringLiteral("Veli Adı"), 2, 2160, 660, 3255, 285, 25, QStringLiteral("Adi"), true},
            {2, QStringLiteral("Veli Soyadı"), 0, 2160, 1080, 3255, 285, 25, QStringLiteral("Soyadi")},
            {3, QStringLiteral("Veli e-Posta adresi"), 3, 2160, 1500, 4455, 285, 100,
             QStringLiteral("ePostasi")}};
        m.keyBox = 1;
        m.searchLength = 5; // a whole student number
        m.orderIndex = QStringLiteral("Derno");
        m.uniqueKey = true;
        m.duplicateText = QStringLiteral("Bu öğrenci numarasının velisi kayıtlı. Kaydı bulup düzeltiniz.");
        m.blankOptional = true;
        m.back = ui::rgb(0, 64, 128);
        m.captions = Qt::white;
        m.width = 6960;
        m.height = 4200;
        m.captionWidth = 1860;
        return m;
    }();
    return m;
}

} // namespace kuta::mail
