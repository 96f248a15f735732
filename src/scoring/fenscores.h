// The Fen/SBS scores of the score calculator as a plain function: five subject nets
// and the exam's `sabit1` constants give each subject's MF and TM score and the two
// totals mapped onto 100-700 (not limited).
//
// Contract: readFenConstants names in `faults` every value missing from the row and
// a standard deviation of 0, and flags equal bounds of each total; scores are
// computed only from a row without faults and with bounds that differ.
#pragma once

#include <QStringList>

#include <array>

namespace kuta::dao {
class Recordset;
}

namespace kuta::scoring {

// Subjects in the order Fen, Matematik, Türkçe, Sosyal, Yabancı dil.
inline constexpr int FenSubjects = 5;

struct FenConstants
{
    struct Subject
    {
        double mean = 0, deviation = 1, factor = 0, increment = 0, mf = 0, tm = 0;
    };
    std::array<Subject, FenSubjects> subjects{};
    double mfLow = 0, mfHigh = 0, tmLow = 0, tmHigh = 0;
};

struct FenConstantsRead
{
    FenConstants constants;
    QStringList faults;
    bool mfBoundsEqual = false, tmBoundsEqual = false;
};
FenConstantsRead readFenConstants(const dao::Recordset& row);

struct FenScores
{
    std::array<double, FenSubjects> mf{}, tm{};
    double mfTotal = 0, tmTotal = 0;
};
FenScores fenScores(const std::array<double, FenSubjects>& nets, const FenConstants& c);

} // namespace kuta::scoring
