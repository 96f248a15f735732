// The exam picker "Sınav Numarası" of the main window, the exam choice of the
// two-exam DBS list "Sınav Seçimi", and the exam lists of the detailed report card.
#pragma once

#include "app/appstate.h"
#include "app/host.h"
#include "platform/ui/busy.h"

#include <QGroupBox>
#include <QStringList>

class QComboBox;
class QHideEvent;
class QKeyEvent;
class QLabel;
class QListWidget;
class QPushButton;

namespace kuta::exams {

// Frame13(0): the combo Combo12(0), the buttons Command44(0) "Tamam" and
// Command45(0) "İptal", the hint Label8(0). Made once, in the host's work area, by
// FillExamPicker; registered with the host as its WorkPane::ExamPicker. Its
// examConfirmed reaches the host's events too, where the panes that keep choices
// of the current exam reset them.
class ExamPicker : public QGroupBox
{
    Q_OBJECT
public:
    explicit ExamPicker(app::Host& host);

    // Fills the list for the checked exam type and shows the picker with the panels
    // locked (until it closes) and an empty text.
    void fill();
    // "Tamam": confirms the text as the checked type's exam number. A number that is
    // not 1 to 4 digits is refused with a message and the picker stays open; an
    // empty text closes the picker like "İptal". A confirmed number refreshes the
    // caption and clears the status text of the task before.
    void confirm();
    // "İptal": closes the picker; nothing changes.
    void cancel();

    QComboBox* combo() const { return combo_; }
    const QStringList& entries() const { return entries_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

signals:
    // A number was confirmed for the type (after its details were loaded). The
    // host's events relay it first, so the choices of the previous exam are reset
    // before any other receiver runs.
    void examConfirmed(kuta::app::ExamType type);

private:
    void close();

    app::Host& host_;
    ui::PanelHold panels_; // held while the picker is open
    QStringList entries_;
    QLabel* label_ = nullptr;
    QComboBox* combo_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool open_ = false; // shown by fill() and not yet closed
};

// FillExamPicker / RefreshExamPicker: makes the picker when it doesn't exist yet and
// fills and shows it for the checked exam type.
ExamPicker* FillExamPicker(app::Host& host);

// Frame13(1) "Sınav Seçimi": picks the second exam of the two-exam DBS list. The DBS
// list pane places it (its Left 0, Top 0), calls open() and shows the preview when
// secondExamChosen arrives.
class SecondExamChoice : public QGroupBox
{
    Q_OBJECT
public:
    SecondExamChoice(app::AppState& state, QWidget* parent = nullptr);

    // Fills the combo with the other DBS exams and shows the frame.
    void open();
    // "Tamam": a valid number hides the frame and emits secondExamChosen; any other
    // text is refused with a message.
    void confirm();

    QComboBox* combo() const { return combo_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

signals:
    // The second exam's number (trimmed) and its course title (empty when the exam
    // has no constants row).
    void secondExamChosen(const QString& examNo, const QString& courseTitle);

private:
    app::AppState& state_;
    QStringList entries_;
    QComboBox* combo_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// The exam lists of the detailed report card (its List1 and List2): empties both
// and offers the earlier Fen/SBS exams of the checked type in `list1`.
void FillExamLists(app::AppState& state, QListWidget* list1, QListWidget* list2);

// The message a refused exam number gets.
QString invalidExamNumberMessage();

} // namespace kuta::exams
