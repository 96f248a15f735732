/*
 * Describes the two record editors of the student area, for groups and for student entry, and
 * registers the openers that show them and the import window. Each description is built once, on
 * first call, into a function-local static and handed out by reference. The student entry and the
 * import window are kept to one instance each: a shared QPointer captured by the opener lambda
 * remembers the open window. That pointer reads null once the window is destroyed, so the next
 * call builds a fresh one. The group editor is shown through topics::showRecordEditor on every
 * call.
 */
#include "students/studentopeners.h"

#include "app/host.h"
#include "platform/ui/geometry.h"
#include "students/roster.h"
#include "students/studentgrid.h"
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
        // Grup No allows 3 characters, as many as a code built by GroupCode.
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

const topics::EditorMember& ogrenciMember()
{
    static const topics::EditorMember m = [] {
        topics::EditorMember m;
        m.formName = QStringLiteral("frmDatabase");
        m.caption = QStringLiteral("Öğrenci Bilgi Girişi");
        m.db = app::WhichDb::Main;
        m.table = QStringLiteral("OgrenciDB");
        const int left = 2280;
        // Places box `index` on row `row` of the column at left 2280, with its top at 240 + 420 ×
        // row (row 3 sits at 1500 twips) and its caption on label 20 + index.
        auto identity = [&](int index, const char* caption, int row, int width, int maxLength,
                            const char* field, bool required) {
            return topics::EditorBox{
                index,     QString::fromUtf8(caption), 20 + index, left, 240 + 420 * row, width, 285,
                maxLength, QString::fromLatin1(field), required};
        };
        // The list is in screen order, not index order: the surname is box 0 on row 0 and the
        // first name is box 4 on row 1.
        m.boxes = {identity(0, "Soyadı   (*)", 0, 1455, 10, "E_Soyadi", true),
                   identity(4, "Adı   (*)", 1, 1455, 10, "E_Adi", true),
                   identity(1, "Grup No   (*)", 2, 495, 3, "E_GrNo", true),
                   identity(2, "Öğrenci No   (*)", 3, 855, 5, "E_Derno", true),
                   identity(3, "Bölümü", 4, 375, 1, "E_Bolum", false),
                   identity(5, "TC Kimlik No", 5, 1575, 11, "E_TC", false),
                   identity(6, "Ev Telefonu", 6, 1455, 10, "E_TelNo", false),
                   identity(7, "Cep Telefonu", 7, 1455, 10, "E_CepNo", false)};
        // Captions are lblLabels(20 + box); lblLabels(15..18) are the nets.
        // The YGS counts: a pair of boxes per subject, its net right of the pair.
        const char* subjects[] = {"Türkçe", "Mat.", "Sos.", "Fen"};
        const char* prefixes[] = {"TUR1", "MAT1", "TAR1", "FIZ1"};
        // The frame's title and the heading "Net" above the first net stand clear of each
        // other: the counts begin 540 twips below the frame's top.
        const int countsTop = 4020;
        for (int k = 0; k < 4; ++k) {
            const QString prefix = QString::fromLatin1(prefixes[k]);
            for (int j = 0; j < 2; ++j) {
                // Boxes 8 to 15: subject k gets 8 + 2k for right and 9 + 2k for wrong. Mat. wrong
                // is box 11, field MAT1Y, at top 4020 + 720 + 360 = 5100.
                const int index = 8 + 2 * k + j;
                topics::EditorBox b{index,
                                    QString::fromUtf8(subjects[k]) +
                                        (j ? QStringLiteral(" Yanlış") : QStringLiteral(" Doğru")),
                                    20 + index,
                                    left,
                                    countsTop + 720 * k + 360 * j,
                                    495,
                                    285,
                                    2,
                                    prefix + (j ? u'Y' : u'D'),
                                    false};
                b.number = true;
                m.boxes.push_back(b);
            }
            // Each net pairs a subject's D and Y fields, names its N field, and shows on label 15
            // + k at left 3480, 210 twips below the subject's first box; Türkçe's net sits at
            // 4230.
            m.nets.push_back({prefix + u'D', prefix + u'Y', prefix + u'N', 15 + k, left + 1200,
                              countsTop + 720 * k + 210, 975});
        }
        // Box 2 is the student number, field E_Derno.
        m.keyBox = 2;
        m.liveSearch = false;
        m.prefixBox = 0;
        m.blankOptional = true;
        m.showFirst = true;
        m.toolsAtRight = true;
        // Each net is right minus a quarter of wrong, never below 0, shown with a decimal comma.
        m.net = &Net;
        m.netText = &netText;
        m.zeroFields = {QStringLiteral("GEO1N"), QStringLiteral("KIM1N"), QStringLiteral("BIY1N"),
                        QStringLiteral("COG1N"), QStringLiteral("FEL1N")};
        m.frameCaption = QStringLiteral("YGS Sonucu");
        m.frameLeft = 120;
        // The frame starts at 3480 and is 3420 high, so it ends at 6900. The last wrong box, at
        // 6540 plus 285, ends at 6825, inside it.
        m.frameTop = countsTop - 540;
        m.frameWidth = 8265;
        m.frameHeight = 720 * 4 + 540;
        m.tableView = true;
        // The grid hands back a row position, which moves the entry to that row.
        m.pickRow = &pickStudent;
        m.back = ui::rgb(0, 128, 128);
        m.captions = Qt::white;
        m.captionWidth = 1935;
        m.width = 8505;
        m.height = 9315;
        return m;
    }();
    return m;
}

void registerStudentOpeners(app::OpenerRegistry& openers)
{
    openers.set(app::opener::frmGruplar, [](app::Host& host) {
        topics::showRecordEditor(host.state(), gruplarMember(), host.owner());
    });
    // The student entry is modeless; a second opening brings the open one forward. It
    // keeps its row and typed boxes across activations: only the grid's pick moves it.
    auto entry = std::make_shared<QPointer<topics::RecordEditorForm>>();
    // The form is built with WA_DeleteOnClose, so closing destroys it and the QPointer then reads
    // null.
    openers.set(app::opener::frmDatabase, [entry](app::Host& host) {
        if (!*entry) {
            *entry = new topics::RecordEditorForm(host.state(), ogrenciMember(), host.owner());
            (*entry)->setModal(false);
            (*entry)->setAttribute(Qt::WA_DeleteOnClose);
            ui::centreWindow(*entry);
        }
        (*entry)->show();
        (*entry)->raise();
        (*entry)->activateWindow();
    });
    // The import window is modeless; a second opening brings the open one forward.
    auto open = std::make_shared<QPointer<TransferForm>>();
    // This form gets no WA_DeleteOnClose here, so the QPointer reads null only once the form is
    // destroyed some other way.
    openers.set(app::opener::transfer, [open](app::Host& host) {
        if (!*open) {
            *open = new TransferForm(host, host.owner());
            ui::centreWindow(*open, host.owner());
        }
        (*open)->show();
        (*open)->raise();
        (*open)->activateWindow();
    });
}

} // namespace kuta::students
