// Scoring of the diagnostic test (TANI): six courses of up to 50 questions, scored
// against the key of the sheet's booklet (A-D), with points per course, the success
// rates of courses 1-4 and the gender code.
//
// Contract:
//  - Per course, positions 1..50 of the key: "X" is right whatever was marked; a blank
//    key character, or a position past the end of the key, is no question; a blank mark,
//    or a position past the end of the answers, is not counted. Other key characters go
//    to CheckAnswer; the caller has checked them (taniKeyFault) before scoring.
//  - Points: coefficient x net; an empty coefficient of courses 1-4 leaves that course's
//    points and the total empty; an empty coefficient of course 5 or 6 (rows made before
//    those courses existed) counts as 0.
//  - Success rates: 100 x net / question count, empty when the count is 0 or empty;
//    the overall rate over courses 1-4 the same with the sums.
#pragma once

#include <QString>

#include <array>
#include <optional>

namespace kuta::scoring {

inline constexpr int TaniCourses = 6;
inline constexpr int TaniQuestions = 50;

struct TaniCourseScore
{
    int right = 0, wrong = 0;
    double net = 0;
    std::optional<double> points;
};

struct TaniSheetScore
{
    std::array<TaniCourseScore, TaniCourses> courses;
    std::optional<double> total;
    std::array<std::optional<double>, 4> rates; // courses 1-4
    std::optional<double> overallRate;
};

struct TaniConstants
{
    std::array<std::optional<double>, 4> counts;                 // TurSS, MatSS, FenSS, SosSS
    std::array<std::optional<double>, TaniCourses> coefficients; // KAT1..KAT6
    int wrongsPerRight = 0;
};

TaniSheetScore scoreTaniSheet(const std::array<QString, TaniCourses>& keys,
                              const std::array<QString, TaniCourses>& answers,
                              const TaniConstants& constants);

// The first key character that is no key code at positions 1..50, as (1-based
// position, character); none when the key is good.
std::optional<std::pair<int, QChar>> taniKeyFault(const QString& key);

// The gender code of the staged mark: 1 for "1", "K" or "A", 2 for "2", "E" or "B"
// (blanks around it ignored), 0 for anything else.
int taniGenderCode(const QString& mark);

} // namespace kuta::scoring
