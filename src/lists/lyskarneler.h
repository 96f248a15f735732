// `LYSKarneler` "Karne ve Listeler": the lists work area of the LYS tests. "Listeler"
// (ShowLists) locks the main window's panels and opens it modally for the checked LYS
// test; it serves the current LYS test (ExamValues::CurrentLysNo), whose colour, list
// buttons, lists and pre-printed A5 card come from the exam-type table.
//
// Contract:
//  - At every activation (and when it is made) the window, Frame19 and Label1(39) take
//    the test's colour, the three list buttons are enabled as the test has a list for
//    them, and the sort box falls back to "Adı Soyadı".
//  - Every click of Command88 first reads karne.ini into the shared offsets and the
//    three boxes. A list button then sets the order of the sort box (SortKeyLys) and
//    shows its list modally over the window; "Matbu Karne (A5)" shows the offsets panel
//    Frame1; "&Kapat" closes the window.
//  - "De&vam" writes the boxes into the shared offsets and karne.ini, then asks for the
//    companion exams (SinavAlimi); a cancelled choice opens no card. Otherwise the card
//    opens modally over the window, in the order the sort box showed when "De&vam" was
//    pressed (the window's activation after the picker does not reset it first).
//  - The window holds the panels locked while it is open and gives them back however it
//    is closed ("&Kapat", the close box, Esc).
#pragma once

#include "platform/ui/busy.h"
#include "platform/ui/controls.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kuta::app {
class Host;
}

namespace kuta::lists {

inline const QString kLysKarneler = QStringLiteral("LYSKarneler");

class LysKarneler : public QDialog
{
    Q_OBJECT
public:
    LysKarneler(app::Host& host, QWidget* owner);

    // Algorithm of the activation: colour, list buttons, sort box.
    void activate();
    // The click of Command88(index).
    void press(int index);

    // The index of the list button (0 MF, 3 TM, 4 TS) for slot 0..2 of the exam-type
    // table's lysListPreviews.
    static int listButton(int slot);

    void done(int result) override;

private:
    int lysNo() const;
    void readOffsets();
    void proceed(); // "De&vam"

    app::Host& host_;
    ui::PanelHold panels_;
    QComboBox* combo_ = nullptr;
    QGroupBox* offsets_ = nullptr;
    ui::ControlArray<QPushButton> buttons_{QStringLiteral("Command88")};
    ui::ControlArray<QLineEdit> boxes_{QStringLiteral("Text1")};
};

// The opener of "Listeler" for the LYS tests: shows the window modally over the main window.
void openLysKarneler(app::Host& host);

} // namespace kuta::lists
