// `SinavAlimi` ("Diğer Sınavlar"): the companion exams of an LYS evaluation or report
// card. It lists the YGS exams (first the entry "Veri tabanı", the YGS results typed
// into OgrenciDB) and the exams of the LYS tests whose nets the current test's scores
// read, each list in the order of the exam dates, and leaves the choice in
// AppState::linked.
//
// Contract:
//  - The lists propose the companions the exam was last evaluated with in this run
//    (AppState::linked.evaluatedWith), where those exams are still listed; else they
//    open empty.
//  - "Tamam" with no YGS exam asks first whether to go on with every YGS net 0; "Hayır"
//    keeps the window open and changes nothing. Otherwise it sets every linked number
//    to "" and then the current test's ones to the first four characters of their
//    lists' texts ("Veri" gives "...."), and the cancel flag becomes 0.
//  - "İptal" and the close box set the cancel flag to 1 and keep the numbers.
#pragma once

#include <QDialog>
#include <QString>
#include <QVariant>

#include <array>

class QComboBox;
class QLabel;

namespace kuta::app {
class AppState;
}

namespace kuta::scoring {

class SinavAlimi : public QDialog
{
    Q_OBJECT
public:
    // lysNo: the LYS test (1..4) whose companions are chosen.
    SinavAlimi(app::AppState& state, int lysNo, QWidget* owner = nullptr);

    void reject() override; // "İptal" and the close box

private:
    void Command44_Click(); // "Tamam"
    void fill(QComboBox* list, const QString& constantsTable);
    void proposeLastCompanions();

    app::AppState& state_;
    int lysNo_;
    std::array<QLabel*, 4> labels_{};
    std::array<QComboBox*, 3> lists_{}; // Combo12 (YGS), Combo1, Combo2
};

// One line of an exam list: the number filled or cut to 4 characters, "  - " and the
// date when there is one, "  " and the description when there is one.
QString companionEntry(const QString& examNo, const QVariant& date, const QString& description);

// Shows the window modally over `owner` for LYS test lysNo; false when it was cancelled.
bool chooseCompanionExams(app::AppState& state, int lysNo, QWidget* owner);

} // namespace kuta::scoring
