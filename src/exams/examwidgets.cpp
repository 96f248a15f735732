/*
 * Builds and runs the exam-number pickers. ExamPicker is made once per host and refilled by fill()
 * for the checked exam type. While it is open it holds the host's panel lock, which close()
 * releases, as does an explicit hide from elsewhere through hideEvent. Confirming parses the text
 * against the entries shown, closes the picker, confirms the number in the app state and emits
 * examConfirmed, which the constructor forwards to the host's events. SecondExamChoice only emits
 * a chosen DBS exam number and its course title, and FillExamLists refills the detailed report
 * card's exam list.
 */
#include "exams/examwidgets.h"

#include "exams/examdetails.h"
#include "exams/examlists.h"
#include "platform/text/vb.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/geometry.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace kuta::exams {

using app::ExamType;

QString invalidExamNumberMessage()
{
    return QStringLiteral(
        "Sınav numarası 1 ile 4 arası rakamdan oluşmalıdır.\rLütfen geçerli bir numara giriniz.");
}

namespace {

QComboBox* makeNumberCombo(QWidget* parent, const QString& name)
{
    auto* combo = ui::named(new QComboBox(parent), name);
    combo->setEditable(true);
    // NoInsert keeps typed text out of the list, so the items stay exactly the entries_ that the
    // confirm handlers parse against.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setFont(ui::layoutFont(QStringLiteral("Courier New"), 8.25));
    return combo;
}

// Enter in the combo presses "Tamam"; Esc, which the combo passes on to its frame,
// presses "İptal".
void wireKeys(QComboBox* combo, QPushButton* ok)
{
    QObject::connect(combo->lineEdit(), &QLineEdit::returnPressed, ok, &QPushButton::click);
}

// The frame's colours are for its caption and hint; its buttons and combo keep the
// usual colours of controls.
void keepControlColours(QWidget* widget)
{
    QPalette palette = QApplication::palette(widget);
    // Setting each role to the value it already has marks it as set on the control's own palette,
    // so these roles no longer follow the frame's palette, such as its yellow WindowText.
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Button,
                                     QPalette::ButtonText, QPalette::Text, QPalette::Base})
        palette.setColor(role, palette.color(role));
    widget->setPalette(palette);
}

bool pressesCancel(QKeyEvent* event, QPushButton* cancel)
{
    // Only a bare Esc cancels; Esc with any modifier, or any other key, goes on to the QGroupBox
    // handler.
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier)
        return false;
    cancel->click();
    return true;
}

} // namespace

// ---------------------------------------------------------------- exam picker

ExamPicker::ExamPicker(app::Host& host)
    : QGroupBox(QStringLiteral("Sınav Numarası"), host.owner()), host_(host)
{
    setObjectName(QStringLiteral("Frame13(0)"));
    ui::placeTwips(this, 60, app::WorkAreaTop, 6255, 2655);
    host.registerPane(app::WorkPane::ExamPicker, this);
    connect(this, &ExamPicker::examConfirmed, &host.events(), &app::HostEvents::examConfirmed);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, ui::rgb(255, 255, 0));
    setPalette(palette);

    label_ = ui::named(new QLabel(QStringLiteral("En fazla 4 karakter giriniz.           "
                                                 "Numara içinde . ! [] kullanmayınız."),
                                  this),
                       QStringLiteral("Label8(0)"));
    label_->setWordWrap(true);
    ui::placeTwips(label_, 1440, 240, 2775, 495);

    combo_ = makeNumberCombo(this, QStringLiteral("Combo12(0)"));
    ui::placeTwips(combo_, 840, 840, 4935, 315);

    cancel_ = ui::named(new QPushButton(QStringLiteral("İptal"), this), QStringLiteral("Command45(0)"));
    ui::placeTwips(cancel_, 840, 1560, 1095, 495);
    ok_ = ui::named(new QPushButton(QStringLiteral("Tamam"), this), QStringLiteral("Command44(0)"));
    ui::placeTwips(ok_, 4680, 1560, 1095, 495);
    ok_->setDefault(true);
    for (QWidget* control :
         {static_cast<QWidget*>(combo_), static_cast<QWidget*>(ok_), static_cast<QWidget*>(cancel_)})
        keepControlColours(control);

    connect(ok_, &QPushButton::clicked, this, &ExamPicker::confirm);
    connect(cancel_, &QPushButton::clicked, this, &ExamPicker::cancel);
    wireKeys(combo_, ok_);
    hide();
}

void ExamPicker::keyPressEvent(QKeyEvent* event)
{
    if (!pressesCancel(event, cancel_))
        QGroupBox::keyPressEvent(event);
}

void ExamPicker::hideEvent(QHideEvent* event)
{
    QGroupBox::hideEvent(event);
    // Hidden by the main window while open (a switch to a type that has its exam):
    // the panels the picker locked are enabled again.
    if (open_ && isHidden()) {
        open_ = false;
        panels_.reset();
    }
}

void ExamPicker::fill()
{
    // The lock is taken first; open_ is cleared and the frame hidden next so that the hideEvent
    // this may cause does not release the hold just taken.
    panels_ = ui::PanelHold(host_.panelLock());
    combo_->clear();
    open_ = false;
    hide();
    const ExamType type = host_.state().checkedExamType;
    entries_ = examPickerEntries(host_.state(), type);
    combo_->addItems(entries_);
    const QColor colour = app::examTypeColour(type);
    ui::setBackColour(this, colour);
    ui::setBackColour(label_, colour);
    // Index -1 with an empty edit text shows no entry, so pressing Enter straight away confirms
    // empty text and just closes the picker.
    combo_->setCurrentIndex(-1);
    combo_->setEditText(QString());
    host_.showPane(this, 60);
    // Set only after showPane, so that no hide happening while the pane is being shown is taken
    // for a close.
    open_ = true;
    combo_->setFocus();
}

void ExamPicker::close()
{
    // open_ is cleared before hide() so that hideEvent does not reset the hold a second time.
    open_ = false;
    panels_.reset();
    hide();
}

void ExamPicker::cancel()
{
    close();
}

void ExamPicker::confirm()
{
    const QString text = combo_->currentText();
    // Blank or whitespace-only text counts as a cancel, not as an error.
    if (text::Trim(text).isEmpty()) {
        close();
        return;
    }
    const std::optional<QString> number = examNumberFromPickerText(text, entries_);
    if (!number) {
        ui::msgBox(this, invalidExamNumberMessage(), ui::Buttons::Ok, ui::Icon::Warning);
        // Focus returns to the combo with its text selected, so the next keystroke replaces the
        // refused number.
        combo_->setFocus();
        combo_->lineEdit()->selectAll();
        return;
    }
    // The picker closes and the panels unlock before the number is confirmed; if confirmExamNumber
    // refuses it, the caption and status stay as they were and no signal goes out.
    close();
    const ExamType type = host_.state().checkedExamType;
    if (!confirmExamNumber(host_.state(), type, *number))
        return;
    host_.refreshCaption();
    // What the status strip says of a task belongs to the exam before.
    host_.setStatusText(QString());
    emit examConfirmed(type);
}

ExamPicker* FillExamPicker(app::Host& host)
{
    // qobject_cast gives null when no pane is registered or it is not an ExamPicker; a new picker
    // is then made, and its constructor registers it.
    auto* picker = qobject_cast<ExamPicker*>(host.pane(app::WorkPane::ExamPicker));
    if (!picker)
        picker = new ExamPicker(host);
    picker->fill();
    return picker;
}

// ---------------------------------------------------------------- second DBS exam

SecondExamChoice::SecondExamChoice(app::AppState& state, QWidget* parent)
    : QGroupBox(QStringLiteral("Sınav Seçimi"), parent), state_(state)
{
    setObjectName(QStringLiteral("Frame13(1)"));
    // Shown over the list buttons of the DBS pane: a face of its own, so that the
    // buttons under it do not show through.
    ui::setBackColour(this, ui::vbColour(0x80000000 | 15)); // button face
    ui::placeTwips(this, 0, 0, 6255, 1935);
    combo_ = makeNumberCombo(this, QStringLiteral("Combo12(1)"));
    ui::placeTwips(combo_, 240, 480, 5775, 315);
    cancel_ = ui::named(new QPushButton(QStringLiteral("İptal"), this), QStringLiteral("Command45(1)"));
    ui::placeTwips(cancel_, 840, 1200, 1095, 495);
    auto* ok = ui::named(new QPushButton(QStringLiteral("Tamam"), this), QStringLiteral("Command44(1)"));
    ui::placeTwips(ok, 4680, 1200, 1095, 495);
    connect(ok, &QPushButton::clicked, this, &SecondExamChoice::confirm);
    // Cancel only hides the frame; nothing is emitted, so the DBS pane receives no choice.
    connect(cancel_, &QPushButton::clicked, this, &QWidget::hide);
    wireKeys(combo_, ok);
    hide();
}

void SecondExamChoice::keyPressEvent(QKeyEvent* event)
{
    if (!pressesCancel(event, cancel_))
        QGroupBox::keyPressEvent(event);
}

void SecondExamChoice::open()
{
    combo_->clear();
    entries_ = secondDbsExamEntries(state_);
    combo_->addItems(entries_);
    combo_->setCurrentIndex(-1);
    combo_->setEditText(QString());
    // Placed at the parent's top-left and raised above its siblings on each open, so it covers the
    // list buttons beneath it.
    move(0, 0);
    show();
    raise();
    combo_->setFocus();
}

void SecondExamChoice::confirm()
{
    // There is no empty-text shortcut here: whatever is typed goes to the parser, and a refusal
    // leaves the frame open with the text as typed.
    const std::optional<QString> number = examNumberFromPickerText(combo_->currentText(), entries_);
    if (!number) {
        ui::msgBox(this, invalidExamNumberMessage(), ui::Buttons::Ok, ui::Icon::Warning);
        return;
    }
    hide();
    emit secondExamChosen(*number, dbsExamCourseTitle(state_, *number));
}

// ---------------------------------------------------------------- detailed report card

void FillExamLists(app::AppState& state, QListWidget* list1, QListWidget* list2)
{
    // list2 is emptied even when list1 is null; only list1 is refilled.
    if (list2)
        list2->clear();
    if (!list1)
        return;
    list1->clear();
    list1->addItems(detailedCardExamItems(state, state.checkedExamType));
}

} // namespace kuta::exams
