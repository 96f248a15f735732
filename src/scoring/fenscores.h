// The Fen/SBS scores of the score calculator as a plain function: five subject nets
// and the exam's `sabit1` constants give each subject's MF and TM score and the two
// totals mapped onto 100-700 (not limited).
//
// Contract: readFenConstants names in `faults` every value missing from the row and
// a standard deviation of 0 of the subjects that have questions, and flags equal bounds
// of each total; scores are computed only from a row without faults and with bounds
// that differ. A subject without questions is scored only when its values are all
// there and its deviation is not 0; otherwise it has no scores and adds nothing to
// the totals.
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
        bool scored = true;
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
// The six constants fields of each subject in the order mean, deviation, "Katsayı 1",
// "Artım", "MF Katsayı", "TM Katsayı" ("fsap", "Fort", "fkat1", "fart", "fkat2", "fkat3" …).
const std::array<std::array<const char*, 6>, FenSubjects>& fenConstantFields();

// `asked`: the subjects that have questions (all of them unless the caller knows better).
FenConstantsRead readFenConstants(const dao::Recordset& row, const std::array<bool, FenSubjects>& asked = {
                                                                 true, true, true, true, true});

// The totals are mapped onto 100-700 from the bounds; limits and extra points are the
// caller's.
struct FenScores
{
    std::array<double, FenSubjects> mf{}, tm{}; // 0 for a subject that is not scored
    double mfTotal = 0, tmTotal = 0;
};
FenScores fenScores(const std::array<double, FenSubjects>& nets, const FenConstants& c);

} // namespace kuta::scoring
