// "&Detaylı Karne": the pane Frame4 where up to three earlier Fen/SBS exams are moved
// from the available exams (List1) to the chosen ones (List2) for the detailed report
// card PreKarneDetayF, which reads the chosen slots (AppState::lists
// DetailCardExamNos/Dates 1..3, DetailCardExamCount) when it loads. The slots always
// mirror List2; confirming another exam number empties both lists and the slots.
#pragma once

#include "platform/ui/busy.h"

#include <QGroupBox>

class QLabel;
class QListWidget;
class QPushButton;

namespace kuta::app {
class Host;
}

namespace kuta::lists {

class DetailCardPane : public QGroupBox
{
    Q_OBJECT
public:
    explicit DetailCardPane(app::Host& host);

    // ShowDetailedReportCard's steps from the panel lock on: fills List1, starts an
    // empty choice and shows the pane.
    void open();
    void add();       // "&Ekle >>"
    void remove();    // "<< Çıka&r"
    void confirm();   // "&Tamam"
    void closePane(); // "&Kapat"

    QListWidget* available() const { return list1_; }
    QListWidget* chosen() const { return list2_; }

private:
    void clearChoice();
    void rebuildSlots();

    app::Host& host_;
    QListWidget* list1_ = nullptr;
    QListWidget* list2_ = nullptr;
    QLabel* label22_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* ok_ = nullptr;
    ui::PanelHold panels_;
};

// The number and the date of a list item: characters 1-4 and from 6 on, trimmed.
QString itemExamNo(const QString& item);
QString itemExamDate(const QString& item);

// The "&Detaylı Karne" label: ÖSS says the card isn't ready, DBS does nothing, every
// other type opens the pane.
void ShowDetailedReportCard(app::Host& host);

} // namespace kuta::lists
