#include "exams/examwidgets.h"

#include "app/ana.h"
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
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Button,
                                     QPalette::ButtonText, QPalette::Text, QPalette::Base})
        palette.setColor(role, palette.color(role));
    widget->setPalette(palette);
}

bool pressesCancel(QKeyEvent* event, QPushButton* cancel)
{
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier)
        return false;
    cancel->click();
    return true;
}

void setComboText(app::Ana& ana, const QString& name, const QString& text)
{
    if (auto* combo = ui::control<QComboBox>(&ana, name)) {
        if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentIndex(combo->findText(text));
    }
}

} // namespace

// ---------------------------------------------------------------- exam picker

ExamPicker::ExamPicker(app::Ana& ana) : QGroupBox(QStringLiteral("Sınav Numarası"), ana.workArea()), ana_(ana)
{
    setObjectName(QStringLiteral("Frame13(0)"));
    ui::placeTwips(this, 60, app::Ana::WorkAreaTop, 6255, 2655);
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
        ana_.UnlockMainPanels();
    }
}

void ExamPicker::fill()
{
    ana_.LockMainPanels();
    combo_->clear();
    open_ = false;
    hide();
    const ExamType type = ana_.checkedExamType();
    entries_ = examPickerEntries(ana_.state(), type);
    combo_->addItems(entries_);
    const QColor colour = app::examTypeColour(type);
    ui::setBackColour(this, colour);
    ui::setBackColour(label_, colour);
    combo_->setCurrentIndex(-1);
    combo_->setEditText(QString());
    ana_.showPane(this, 60);
    open_ = true;
    combo_->setFocus();
}

void ExamPicker::close()
{
    open_ = false;
    ana_.UnlockMainPanels();
    hide();
}

void ExamPicker::cancel()
{
    close();
}

void ExamPicker::confirm()
{
    const QString text = combo_->currentText();
    if (text::Trim(text).isEmpty()) {
        close();
        return;
    }
    const std::optional<QString> number = examNumberFromPickerText(text, entries_);
    if (!number) {
        ui::msgBox(this, invalidExamNumberMessage(), ui::Buttons::Ok, ui::Icon::Warning);
        combo_->setFocus();
        combo_->lineEdit()->selectAll();
        return;
    }
    close();
    const ExamType type = ana_.checkedExamType();
    if (!confirmExamNumber(ana_.state(), type, *number))
        return;
    ana_.ExamCaption();
    resetChoicesOfPreviousExam();
    emit examConfirmed(type);
}

// The choices that belonged to the previous exam: the lists start in name order,
// the booklet of the mixed-booklet analyses is A, the lesson of the single-lesson
// lists is Fen Bilgisi, and the detailed report card's exam choice is empty.
void ExamPicker::resetChoicesOfPreviousExam()
{
    for (const char* name : {"Combo2", "Combo14", "Combo4", "Combo6(0)"})
        setComboText(ana_, QString::fromLatin1(name), QStringLiteral("Adı Soyadı"));
    setComboText(ana_, QStringLiteral("Combo6(1)"), QStringLiteral("A"));
    setComboText(ana_, QStringLiteral("Combo11"), QStringLiteral("Fen Bilgisi"));
    for (const char* name : {"List1", "List2"})
        if (auto* list = ui::control<QListWidget>(&ana_, QString::fromLatin1(name)))
            list->clear();
}

ExamPicker* FillExamPicker(app::Ana& ana)
{
    auto* picker = ui::control<ExamPicker>(&ana, QStringLiteral("Frame13(0)"));
    if (!picker)
        picker = new ExamPicker(ana);
    picker->fill();
    return picker;
}

// ---------------------------------------------------------------- second DBS exam

SecondExamChoice::SecondExamChoice(app::AppState& state, QWidget* parent)
    : QGroupBox(QStringLiteral("Sınav Seçimi"), parent), state_(state)
{
    setObjectName(QStringLiteral("Frame13(1)"));
    ui::placeTwips(this, 0, 0, 6255, 1935);
    combo_ = makeNumberCombo(this, QStringLiteral("Combo12(1)"));
    ui::placeTwips(combo_, 240, 480, 5775, 315);
    cancel_ = ui::named(new QPushButton(QStringLiteral("İptal"), this), QStringLiteral("Command45(1)"));
    ui::placeTwips(cancel_, 840, 1200, 1095, 495);
    auto* ok = ui::named(new QPushButton(QStringLiteral("Tamam"), this), QStringLiteral("Command44(1)"));
    ui::placeTwips(ok, 4680, 1200, 1095, 495);
    connect(ok, &QPushButton::clicked, this, &SecondExamChoice::confirm);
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
    move(0, 0);
    show();
    raise();
    combo_->setFocus();
}

void SecondExamChoice::confirm()
{
    const std::optional<QString> number = examNumberFromPickerText(combo_->currentText(), entries_);
    if (!number) {
        ui::msgBox(this, invalidExamNumberMessage(), ui::Buttons::Ok, ui::Icon::Warning);
        return;
    }
    hide();
    emit secondExamChosen(*number, dbsExamCourseTitle(state_, *number));
}

// ---------------------------------------------------------------- detailed report card

void FillExamLists(app::Ana& ana)
{
    auto* list1 = ui::control<QListWidget>(&ana, QStringLiteral("List1"));
    auto* list2 = ui::control<QListWidget>(&ana, QStringLiteral("List2"));
    if (list2)
        list2->clear();
    if (!list1)
        return;
    list1->clear();
    list1->addItems(detailedCardExamItems(ana.state(), ana.checkedExamType()));
}

} // namespace kuta::exams
