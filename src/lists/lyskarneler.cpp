/*
 * Builds the LYS "Karne ve Listeler" dialog from a table of controls, each parented by name to the
 * window or to a frame made earlier in the table. On each activation the dialog takes the current
 * LYS test's colour, enables the list buttons the test has lists for and resets the sort box.
 * Every Command88 click reloads the card offsets first, then shows a list, the offsets panel, or
 * closes. "De&vam" saves the offsets, asks for companion exams and opens the A5 card. The panel
 * lock taken at construction is released in done().
 */
#include "lists/lyskarneler.h"

#include "app/appstate.h"
#include "app/examtype.h"
#include "app/host.h"
#include "lists/karneini.h"
#include "lists/listsarea.h"
#include "platform/ui/activation.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/geometry.h"
#include "scoring/sinavalimi.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <map>

namespace kuta::lists {

namespace {

// How the constructor makes a row: a group box, label, combo box, button or line edit.
enum class Kind { Frame, Label, Combo, Button, Box };

// The window's controls; a parent of "" is the window. Twips of the parent's area.
struct ControlRow
{
    // A name ending in "(n)" puts the control into the control array of that base name at index n.
    const char* name;
    Kind kind;
    const char* caption;
    const char* parent;
    int left, top, width, height;
};

// Order matters: a frame's row must come before its children, since parents.at throws for a parent
// not made yet. Frame1 is made after Frame19, so it is stacked above the buttons when shown.
const ControlRow kControls[] = {
    {"Frame19", Kind::Frame, "", "", 120, 120, 10050, 6450},
    {"Label1(39)", Kind::Label, "Sıralama Şeklini Seçin :", "Frame19", 1920, 780, 2415, 255},
    {"Combo14", Kind::Combo, "", "Frame19", 4440, 720, 3255, 315},
    {"Command88(12)", Kind::Button, "Matbu Karne (A5)", "Frame19", 3397, 1800, 3255, 615},
    {"Command88(0)", Kind::Button, "Genel Liste &MF", "Frame19", 262, 3240, 3015, 615},
    {"Command88(3)", Kind::Button, "Genel Liste &TM", "Frame19", 3517, 3240, 3015, 615},
    {"Command88(4)", Kind::Button, "Genel Liste T&S", "Frame19", 6772, 3240, 3015, 615},
    {"Command88(2)", Kind::Button, "&Kapat", "Frame19", 3517, 4680, 3015, 615},
    // The offsets panel, over the button panel while it is shown.
    {"Frame1", Kind::Frame, "Bilgiler", "", 1320, 240, 3735, 2295},
    {"Label2(0)", Kind::Label, "Üst Değer", "Frame1", 240, 400, 1455, 255},
    {"Text1(0)", Kind::Box, "", "Frame1", 1800, 360, 1695, 315},
    {"Label2(1)", Kind::Label, "Sol Değer", "Frame1", 240, 820, 1455, 255},
    {"Text1(1)", Kind::Box, "", "Frame1", 1800, 780, 1695, 315},
    {"Label2(2)", Kind::Label, "İkinci Karne", "Frame1", 240, 1240, 1455, 255},
    {"Text1(2)", Kind::Box, "", "Frame1", 1800, 1200, 1695, 315},
    {"Command2", Kind::Button, "İ&ptal", "Frame1", 240, 1680, 1455, 435},
    {"Command1", Kind::Button, "De&vam", "Frame1", 2040, 1680, 1455, 435},
};

// The window's inner area (twips).
constexpr int kWidth = 10290, kHeight = 6690;
// Indices in the Command88 array of "Matbu Karne (A5)" and "&Kapat".
constexpr int kMatbu = 12, kKapat = 2;

app::ExamType lysType(int lysNo)
{
    // The first exam type whose table row carries this LYS number; None when no type matches,
    // which the callers treat as nothing to do.
    for (const app::ExamType type : app::allExamTypes())
        if (app::info(type).lysNo == lysNo)
            return type;
    return app::ExamType::None;
}

} // namespace

LysKarneler::LysKarneler(app::Host& host, QWidget* owner)
    : QDialog(owner), host_(host), panels_(host.panelLock())
{
    setObjectName(kLysKarneler);
    setWindowTitle(QStringLiteral("Karne ve Listeler"));
    setFixedSize(ui::twipsSize(kWidth, kHeight));

    // Frame rows add themselves to this map as they are made, so later rows can name them as
    // parent.
    std::map<QString, QWidget*> parents{{QString(), this}};
    for (const ControlRow& row : kControls) {
        QWidget* parent = parents.at(QString::fromLatin1(row.parent));
        const QString name = QString::fromUtf8(row.name);
        const QString caption = QString::fromUtf8(row.caption);
        QString arrayName;
        int index = -1;
        // E.g. "Command88(12)" gives arrayName "Command88" and index 12; "Command1" gives index -1
        // and becomes a plain button outside the array.
        ui::splitArrayName(name, &arrayName, &index);
        QWidget* w = nullptr;
        switch (row.kind) {
        case Kind::Frame: w = parents[name] = new QGroupBox(caption, parent); break;
        case Kind::Label: w = new QLabel(caption, parent); break;
        // The table has a single combo row, so combo_ is that box.
        case Kind::Combo: w = combo_ = new QComboBox(parent); break;
        case Kind::Button:
            // Indexed buttons join buttons_ so one handler serves them all; Command1 and Command2
            // are wired by name below.
            w = index >= 0 ? buttons_.add(index, new QPushButton(caption, parent))
                           : new QPushButton(caption, parent);
            break;
        case Kind::Box: w = boxes_.add(index, new QLineEdit(parent)); break;
        }
        w->setObjectName(name);
        ui::placeTwips(w, row.left, row.top, row.width, row.height);
    }
    combo_->addItems(app::sortChoiceTexts(app::SortPane::Lys));
    offsets_ = ui::control<QGroupBox>(this, QStringLiteral("Frame1"));
    ui::setBackColour(offsets_, ui::vbColour(0x80000000 | 15)); // button face
    offsets_->hide();

    buttons_.connectEach(&QPushButton::clicked, [this](int index) { press(index); });
    connect(ui::control<QPushButton>(this, QStringLiteral("Command1")), &QPushButton::clicked, this,
            [this] { proceed(); });
    // "İ&ptal" only hides the panel; nothing typed into the boxes is saved.
    connect(ui::control<QPushButton>(this, QStringLiteral("Command2")), &QPushButton::clicked, offsets_,
            &QWidget::hide);

    activate(); // as its first showing does
    connect(new ui::ActivationWatcher(this), &ui::ActivationWatcher::activated, this, &LysKarneler::activate);
}

int LysKarneler::lysNo() const
{
    return host_.state().exams.CurrentLysNo;
}

int LysKarneler::listButton(int slot)
{
    // Slot 0 is button 0 (MF), slot 1 is button 3 (TM), slot 2 is button 4 (TS); any other slot
    // gives -1.
    static const int buttons[] = {0, 3, 4};
    return slot >= 0 && slot < 3 ? buttons[slot] : -1;
}

void LysKarneler::activate()
{
    const app::ExamType type = lysType(lysNo());
    // With no matching test the colours and buttons keep their last state, but the sort box is
    // still reset.
    if (type != app::ExamType::None) {
        const QColor colour = app::examTypeColour(type);
        for (QWidget* w : {static_cast<QWidget*>(this), ui::control(this, QStringLiteral("Frame19")),
                           ui::control(this, QStringLiteral("Label1(39)"))})
            ui::setBackColour(w, colour);
        for (int slot = 0; slot < 3; ++slot)
            buttons_[listButton(slot)]->setEnabled(!app::info(type).lysListPreviews[size_t(slot)].isEmpty());
    }
    combo_->setCurrentText(app::kDefaultSortText);
}

void LysKarneler::readOffsets()
{
    // The boxes are refilled from karne.ini on every click, discarding unsaved edits.
    const CardOffsets offsets = loadCardOffsets(host_.state());
    boxes_[0]->setText(QString::number(offsets.top));
    boxes_[1]->setText(QString::number(offsets.left));
    boxes_[2]->setText(QString::number(offsets.second));
    // Returns the panel to its table place each time.
    ui::placeTwips(offsets_, 1320, 240, 3735, 2295);
}

void LysKarneler::press(int index)
{
    readOffsets();
    if (index == kMatbu) {
        offsets_->show();
        offsets_->raise();
        return;
    }
    if (index == kKapat) {
        close();
        return;
    }
    const app::ExamType type = lysType(lysNo());
    if (type == app::ExamType::None)
        return;
    // Only the slot whose button was pressed and which has a list acts; with none matching the
    // click does nothing past the offsets reload.
    for (int slot = 0; slot < 3; ++slot) {
        const QString& list = app::info(type).lysListPreviews[size_t(slot)];
        if (listButton(slot) == index && !list.isEmpty()) {
            // The sort state must be set before showPreview, because the preview context reads the
            // shared sort state when it is built.
            app::SortKeyLys(combo_->currentText(), host_.state().lists.sort);
            // Busy, and modal over this dialog.
            ListsArea::of(host_).showPreview(list, type, true, this);
        }
    }
}

void LysKarneler::proceed()
{
    offsets_->hide();
    app::AppState& state = host_.state();
    QString error;
    // A failed save is only warned about; the card opening goes on.
    if (!saveCardOffsets(state, boxes_[0]->text(), boxes_[1]->text(), boxes_[2]->text(), &error))
        ui::msgBox(this, error, ui::Buttons::Ok, ui::Icon::Warning); // the card still opens
    const app::ExamType type = lysType(lysNo());
    if (type == app::ExamType::None)
        return;
    // The order shown now: the window's activation when the picker closes resets the box.
    const QString order = combo_->currentText();
    // A cancelled picker ends here and no card opens.
    if (!scoring::chooseCompanionExams(state, lysNo(), this))
        return;
    app::SortKeyLys(order, state.lists.sort);
    ListsArea::of(host_).showPreview(app::info(type).lysCardPreview, type, true, this);
}

void LysKarneler::done(int result)
{
    // Releasing the lock here covers every way the dialog ends that passes through done().
    panels_.reset();
    QDialog::done(result);
}

void openLysKarneler(app::Host& host)
{
    auto* window = new LysKarneler(host, host.owner());
    // Deleted when closed, which releases the panel lock with it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    ui::centreWindow(window); // on the screen
    // show() returns at once; the caller does not wait for the dialog.
    window->show();
}

} // namespace kuta::lists
