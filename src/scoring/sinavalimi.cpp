/*
 * Builds the modal "Diğer Sınavlar" window, in which the user picks the YGS exam and up to two
 * companion LYS exams to go with an LYS evaluation. Each list is filled from its constants table,
 * and each entry starts with the exam number padded or cut to four characters, which later steps
 * read back with left(4). The exams last evaluated together with the current LYS exam are proposed
 * when they are still listed. Tamam or İptal writes the choice, or the cancellation, into the
 * shared linked-exam state that chooseCompanionExams then reads.
 */
#include "scoring/sinavalimi.h"

#include "app/appstate.h"
#include "platform/dao/dao.h"
#include "platform/text/dates.h"
#include "platform/text/vb.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/geometry.h"
#include "scoring/lysscoring.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kuta::scoring {

namespace {

struct ListRow
{
    const char* list;
    int labelLeft, listLeft, top; // twips; the label stands 240 above the list
};
// Row 1 (YGS), row 2 and row 3 (the companion LYS tests in ascending order).
const ListRow kRows[3] = {
    {"Combo12", 960, 840, 840}, {"Combo1", 5520, 5400, 840}, {"Combo2", 3240, 3120, 1920}};

// Backgrounds by the LYS test; the design colour is LYS4's olive.
const QColor kBackColours[4] = {ui::rgb(0, 192, 0), ui::rgb(192, 0, 192), ui::rgb(128, 128, 128),
                                ui::rgb(192, 192, 0)};

const QString kDatabaseEntry = QStringLiteral("Veri tabanı");

} // namespace

QString companionEntry(const QString& examNo, const QVariant& date, const QString& description)
{
    // The exam number is padded with blanks or cut to exactly four characters, for example "12"
    // gives "12  " and "123456" gives "1234", so left(4) of an entry gives back its number.
    QString entry = examNo.leftJustified(4, QLatin1Char(' '), true);
    if (!date.isNull() && date.toDateTime().isValid())
        entry += QStringLiteral("  - ") + text::formatShortDate(date.toDateTime().date());
    if (!description.isEmpty())
        entry += QStringLiteral("  ") + description;
    return entry;
}

SinavAlimi::SinavAlimi(app::AppState& state, int lysNo, QWidget* owner)
    : QDialog(owner), state_(state), lysNo_(std::clamp(lysNo, 1, 4))
{
    setObjectName(QStringLiteral("SinavAlimi"));
    setWindowTitle(QStringLiteral("Diğer Sınavlar"));
    setModal(true);
    setFixedSize(ui::twipsSize(10395, 4170));
    move(ui::twips(60), ui::twips(450));
    const QColor back = kBackColours[lysNo_ - 1];
    const QColor yellow = ui::rgb(255, 255, 0);
    ui::setBackColour(this, back);

    auto* frame = ui::named(new QGroupBox(QStringLiteral("Sınav Numarası"), this), QStringLiteral("Frame13"));
    ui::placeTwips(frame, 0, 0, 10695, 4575);
    ui::setBackColour(frame, back);
    ui::setForeColour(frame, yellow);

    const LysTest& test = lysTest(lysNo_);
    QStringList captions{QStringLiteral("YGS")};
    // One caption per companion test after YGS; list rows without a caption are hidden, because
    // captions.value returns an empty text for them.
    for (int companion : test.companions)
        captions << QStringLiteral("LYS%1").arg(companion);
    for (int i = 0; i < 3; ++i) {
        const ListRow& row = kRows[i];
        auto* label =
            ui::named(new QLabel(captions.value(i), frame), ui::arrayName(QStringLiteral("Label1"), i));
        ui::placeTwips(label, row.labelLeft, row.top - 240, 2415, 255);
        auto* list = ui::named(new QComboBox(frame), QString::fromLatin1(row.list));
        list->setEditable(true);
        list->setInsertPolicy(QComboBox::NoInsert);
        list->setFont(ui::fixedFont(8.25));
        ui::placeTwips(list, row.listLeft, row.top, 3855, 330);
        labels_[size_t(i)] = label;
        lists_[size_t(i)] = list;
        label->setVisible(i < captions.size());
        list->setVisible(i < captions.size());
    }
    auto* notice =
        ui::named(new QLabel(QStringLiteral("Puanlama sisteminden önce değerlendirilmiş olan "
                                            "sınavları silip tekrar değerlendirmeniz gerekmektedir."),
                             frame),
                  ui::arrayName(QStringLiteral("Label1"), 3));
    // Centred where the layout puts it, wide enough for the text in this font.
    notice->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    ui::placeTwips(notice, 120, 2640, 10215, 255);
    labels_[3] = notice;
    for (QLabel* label : labels_) {
        ui::setBackColour(label, back);
        ui::setForeColour(label, yellow);
    }

    auto* cancel = ui::named(new QPushButton(QStringLiteral("İptal"), frame), QStringLiteral("Command45"));
    ui::useSystemFace(cancel);
    cancel->setAutoDefault(false);
    ui::placeTwips(cancel, 2040, 3360, 1095, 495);
    connect(cancel, &QPushButton::clicked, this, &SinavAlimi::reject);
    auto* ok = ui::named(new QPushButton(QStringLiteral("Tamam"), frame), QStringLiteral("Command44"));
    ui::useSystemFace(ok);
    ok->setDefault(true);
    ui::placeTwips(ok, 6960, 3360, 1095, 495);
    connect(ok, &QPushButton::clicked, this, &SinavAlimi::Command44_Click);

    // The database entry is added first, so "Veri" is a pickable YGS choice that Command44_Click
    // turns into "....".
    lists_[0]->addItem(kDatabaseEntry);
    fill(lists_[0], app::info(app::ExamType::Ygs).constantsTable);
    // Only the first two companions get a list.
    for (size_t c = 0; c < test.companions.size() && c < 2; ++c)
        fill(lists_[c + 1], QStringLiteral("sabit%1").arg(test.companions[c] + 2));
    // Filling a combo box selects its first item, so every list is emptied here before any earlier
    // choice is proposed.
    for (QComboBox* list : lists_)
        list->setCurrentText(QString());
    proposeLastCompanions();
}

void SinavAlimi::proposeLastCompanions()
{
    const QString examNo = state_.exam(app::ExamType(int(app::ExamType::Lys1) + lysNo_ - 1)).examNo;
    const auto last = state_.linked.evaluatedWith.find({lysNo_, examNo});
    if (last == state_.linked.evaluatedWith.end())
        return;
    const LysTest& test = lysTest(lysNo_);
    std::array<QString, 3> numbers{last->second.ygs};
    // A stored "...." (the database entry) is shown as "Veri", the inverse of the mapping in
    // Command44_Click.
    if (numbers[0] == QLatin1String("...."))
        numbers[0] = kDatabaseEntry.left(4);
    for (size_t c = 0; c < test.companions.size() && c < 2; ++c)
        numbers[c + 1] = last->second.lys[size_t(test.companions[c] - 1)];
    // Only an exam still listed is proposed (its number typed or picked, trailing blanks
    // aside): one deleted since leaves its list empty.
    for (size_t i = 0; i < lists_.size(); ++i) {
        const QString number = text::RTrim(numbers[i]);
        if (number.isEmpty())
            continue;
        for (int item = 0; item < lists_[i]->count(); ++item)
            if (text::RTrim(lists_[i]->itemText(item).left(4)) == number) {
                lists_[i]->setCurrentIndex(item);
                break;
            }
    }
}

void SinavAlimi::fill(QComboBox* list, const QString& constantsTable)
{
    if (!state_.MainDb)
        return;
    auto rs = state_.MainDb->openTable(constantsTable);
    if (!rs)
        return;
    // The entries follow the TARIH index order; the result of setIndex is not checked.
    rs->setIndex(QStringLiteral("TARIH"));
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        const QString examNo = rs->text(QStringLiteral("S_No"));
        // Rows without an exam number are not listed.
        if (examNo.isEmpty())
            continue;
        list->addItem(
            companionEntry(examNo, rs->value(QStringLiteral("TARIH")), rs->text(QStringLiteral("Aciklama"))));
    }
}

void SinavAlimi::Command44_Click()
{
    app::LinkedExamValues& linked = state_.linked;
    std::array<QString, 3> chosen;
    for (size_t i = 0; i < 3; ++i)
        chosen[i] = lists_[i]->currentText().left(4);
    // Without a YGS exam every YGS net is 0 in the scores: only on the user's word.
    if (chosen[0].trimmed().isEmpty() &&
        ui::msgBox(this, QStringLiteral("YGS sınavı seçilmedi; YGS netleri 0 sayılacak. Devam edilsin mi?"),
                   ui::Buttons::YesNo, ui::Icon::Question) != ui::Answer::Yes) {
        lists_[0]->setFocus();
        return;
    }
    // The flag is cleared before the choice is written, so accepting always leaves it 0.
    linked.LinkedExamsCancelled = 0;
    if (chosen[0] == QLatin1String("Veri"))
        chosen[0] = QStringLiteral("....");
    linked.LinkedYgsExamNo = chosen[0];
    // Every LYS slot is cleared first, so only the slots of this test's companions hold a number.
    linked.LinkedLysExamNo.fill(QString());
    const LysTest& test = lysTest(lysNo_);
    for (size_t c = 0; c < test.companions.size() && c < 2; ++c)
        linked.LinkedLysExamNo[size_t(test.companions[c] - 1)] = chosen[c + 1];
    accept();
}

void SinavAlimi::reject()
{
    // İptal and any other close of the window through reject mark the choice as cancelled.
    state_.linked.LinkedExamsCancelled = 1;
    QDialog::reject();
}

bool chooseCompanionExams(app::AppState& state, int lysNo, QWidget* owner)
{
    // The flag is reset before the window runs, so a cancellation left over from an earlier run
    // does not carry into this one.
    state.linked.LinkedExamsCancelled = 0;
    SinavAlimi window(state, lysNo, owner);
    ui::Dialogs::runWindow(window);
    // A window the program's end closed (or never showed) counts as cancelled.
    if (ui::Dialogs::isRefusing())
        state.linked.LinkedExamsCancelled = 1;
    return state.linked.LinkedExamsCancelled == 0;
}

} // namespace kuta::scoring
