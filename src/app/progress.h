// The progress display of long tasks: a two-digit percentage drawn with digit
// pictures in a small frame of the main window, coloured after the exam type.
#pragma once

#include "app/appstate.h"

#include <QFrame>
#include <QPixmap>

#include <array>
#include <optional>

class QLabel;

namespace kuta::app {

// The percentage a step shows: the integer part of (done ÷ total) × 100, quotient
// first. No value when the step changes nothing (100 or more, or below 0); 0 when
// there is no total or the total is 0.
std::optional<int> progressPercent(double done, std::optional<qint64> total);

// The 43 × 65 pixel picture of a digit 0..9: a yellow slanted seven-segment digit on
// a blue ground.
QPixmap digitPicture(int digit);

// `Frame5` with the digit places `Image13(11)` (tens) and `Image13(10)` (units);
// hidden until ProgressStart.
class ProgressDisplay : public QFrame
{
    Q_OBJECT
public:
    explicit ProgressDisplay(QWidget* parent = nullptr);

    // Items the task will process (as a rule the RecordCount it walks); none until set.
    std::optional<qint64> ProgressTotal;
    // Items processed so far.
    double ProgressDone = 0;

    // Shows 00 in the colour of the exam type and makes the frame visible. Every exam type
    // sets its colour; None keeps the colour the frame has (initially red 0, green 0,
    // blue 192). The counters are not touched.
    void ProgressStart(ExamType type);
    // Draws the percentage of ProgressDone of ProgressTotal, below 100 only.
    void ProgressStep();
    // Hides the frame; the digits stay as they are.
    void ProgressHide();

    // The two digits shown ("00".."99"), and the frame's colour.
    QString shownDigits() const;
    QColor colour() const { return colour_; }

private:
    void showDigits(int tens, int units);
    void setColour(const QColor& colour);

    std::array<QPixmap, 10> digits_; // the digit store (Image13(0)..Image13(9))
    QLabel* tens_ = nullptr;
    QLabel* units_ = nullptr;
    int shownTens_ = 0;
    int shownUnits_ = 0;
    QColor colour_;
};

} // namespace kuta::app
