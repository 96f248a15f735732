// The entry points of the scoring area: "Değer lendirme" runs the evaluation of the
// checked exam type, "&Puan Hesabı" opens the score calculator.
#pragma once

#include "app/openers.h"
#include "platform/ui/busy.h"
#include "scoring/evaluation.h"

#include <QFrame>

#include <array>

class QLineEdit;

namespace kuta::app {
class Host;
}

namespace kuta::scoring {

// Registers EvaluateCurrentExam and ShowScoreCalculator.
void registerScoringOpeners(app::OpenerRegistry& openers);

// The steps of a long task of the main window: its texts go to the status strip, its
// progress to the host's progress display (started here in the type's colour; the
// caller hides it), its pending events through the panel task, which must outlive them.
EvaluationSteps windowSteps(app::Host& host, app::ExamType type, ui::PanelLock::Task& task);

// Runs the evaluation of the checked exam type with the panels locked and the
// progress shown; on every way out the panels are unlocked and the progress hidden.
// A refusal for missing or bad constants opens the type's constants window when an
// exam number is chosen.
void EvaluateCurrentExam(app::Host& host);
// Opens the calculator of the checked exam type (ÖSS: Frame16, Fen/SBS: Frame10),
// emptied; the other types have none.
void ShowScoreCalculator(app::Host& host);

// `Frame16`: the ÖSS score calculator. The eight group nets (Text1(16..19) level 1,
// Text1(21..24) level 2) give the six scores (Text1(11..15), Text1(20)) of the
// current ÖSS exam by the evaluation's own scoring; an empty or unreadable net is 0.
class OssScoreCalculator : public QFrame
{
    Q_OBJECT
public:
    explicit OssScoreCalculator(app::Host& host);
    void clear();
    void calculate();

private:
    app::Host& host_;
    std::array<QLineEdit*, 8> nets_{};   // T1 S1 M1 F1 T2 S2 M2 F2
    std::array<QLineEdit*, 6> scores_{}; // SAY1 SOZ1 EA1 SAY2 SOZ2 EA2
};

// `Frame10`: the Fen/SBS score calculator. Five nets (Text1(0..3), Text1(32)) give
// each subject's MF and TM score and the two totals of the current Fen/SBS exam.
class FenScoreCalculator : public QFrame
{
    Q_OBJECT
public:
    explicit FenScoreCalculator(app::Host& host);
    void clear();
    void calculate();

private:
    app::Host& host_;
    std::array<QLineEdit*, 5> nets_{}, mf_{}, tm_{}; // Fen, Matematik, Türkçe, Sosyal, Yabancı dil
    QLineEdit* mfTotal_ = nullptr;
    QLineEdit* tmTotal_ = nullptr;
};

} // namespace kuta::scoring
