// The score-bound calculators of the constants windows, as plain functions over the
// texts of the boxes they read; the windows only hand in box texts and show the
// results. Numbers are read the Turkish way (decimal comma, a "." only as a thousands
// mark), question counts by their leading number. A calculation either gives every
// bound or says which box stopped it: no bound is ever written from a partial sum.
#pragma once

#include <QString>

#include <array>
#include <optional>

namespace kuta::constants {

// Where an input box of a calculator stands: its control array and index.
struct BoxRef
{
    QString array;
    int index = -1;
};

enum class CalcOutcome {
    Done,
    Empty,      // an input box is empty
    NotNumber,  // an input box holds no number
    StrayPoint, // an input box holds a "." that cannot be a thousands mark ("1.5")
    ZeroSapma,  // a standard deviation is 0
};

// ---- ÖSS: the conversion bounds of the six raw scores ----

// One test's mean and standard deviation as typed, with the boxes they came from.
struct OssTestInput
{
    QString mean, sapma;
    int meanBox = -1, sapmaBox = -1;
};

// The eight tests in the order T1, S1, M1, F1 (section 1 Türkçe, Sosyal, Matematik,
// Fen Bilgisi), T2, S2, M2, F2.
using OssTests = std::array<OssTestInput, 8>;

struct OssBounds
{
    CalcOutcome outcome = CalcOutcome::Done;
    int badBox = -1; // txtFields index of the box that stopped it
    // Raw scores in the order section 1 Sözel, Sayısal, Eşit Ağırlıklı, then section 2.
    std::array<double, 6> low{};  // every net 0 ("En Düşük")
    std::array<double, 6> high{}; // every net 30 ("En Yüksek")
};

// Standard score 50 + 10 × (net − mean) / sapma per test, weighted into the six raw
// scores; the low bounds at net 0, the high at net 30.
OssBounds ossScoreBounds(const OssTests& tests);

// The boxes of the ÖSS window the calculator reads (by test) and writes: the
// low bounds go to 28, 30, 32, 75, 77, 79, the high ones to 27, 29, 31, 74, 76, 78.
const std::array<int, 6>& ossLowBoxes();
const std::array<int, 6>& ossHighBoxes();

// ---- Fen/SBS: the TM and MF bounds ----

// One subject row as typed: its question count and the six grid boxes Ortalama,
// Sapma, Katsayı 1, Artım, MF Katsayı, TM Katsayı.
struct FenSubjectInput
{
    QString count;
    std::array<QString, 6> grid;
    std::array<int, 6> gridBoxes{}; // Text1 indexes, for the message
};

// Fen Bilgisi, Matematik, Türkçe, Sosyal, Yabancı Dil.
using FenSubjects = std::array<FenSubjectInput, 5>;

enum class FenMethod { Osym, Kurum };

struct FenBounds
{
    CalcOutcome outcome = CalcOutcome::Done;
    BoxRef badBox;
    // txtFields(44) .. (47): smallest TM, largest TM, smallest MF, largest MF.
    std::array<double, 4> values{};
};

// Each subject's term ((net − O) / S × K + A) × weight, summed and brought to
// hundredths (add 0.005, × 100, floor, ÷ 100); smallest at every net 0, largest at
// each net equal to the subject's question count. "Kurum" lowers both largest
// bounds by the TM maximum × 33 / 1071. A subject whose six grid boxes are all empty
// is not in the exam and adds nothing.
FenBounds fenScoreBounds(const FenSubjects& subjects, FenMethod method);

// ---- DBS and TANI: the coefficient of a course ----

// 100 ÷ the question count (the number the text begins with), so that a net equal
// to the count earns 100 points: Turkish number text of at most 15 significant
// digits, unrounded ("40" gives "2,5", "30" gives "3,33333333333333"). Nothing when
// the count is not above 0.
std::optional<QString> pointsPerQuestion(const QString& count);

// A bound as the box shows it: Turkish number text, at most 15 significant digits.
QString boundText(double value);

} // namespace kuta::constants
