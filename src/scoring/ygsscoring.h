// YGS scoring as plain functions over one sheet: the nine subjects and their blocks in
// the two answer strings, the check of a booklet's keys, the scan of the marks against
// the key, the nets and the six YGS scores. The LYS evaluation includes this header for
// the subject order and the score formulas.
//
// Contract:
//  - Halves: 0 the numeric half (Matematik test then Fen test; staging E_CevSay1, result
//    C_Say1 / D_Say1), 1 the verbal half (Türkçe test then Sosyal test; E_CevSoz1,
//    C_Soz1 / D_Soz1). A half has 100 positions (1-based); positions 51-100 are its
//    second test, which starts after the gap that fills the first test up to 50.
//  - The nine subjects are in result-field order MAT1 GEO1 FIZ1 KIM1 BIY1 TUR1 TAR1
//    COG1 FEL1; ygsSubjects() gives each one's half, test and count field.
//  - A mark string has exactly one character per position: outside every block a blank
//    whatever the key; inside a block the mark as read when it is right or the question
//    is cancelled ("X"), in lower case when wrong or unkeyed, a blank for no mark. A
//    position past the end of a short answer string is no mark.
//  - scoreYgsSheet assumes keys checked by findYgsKeyFault.
//  - Group nets are T (Türkçe), M (Matematik, Geometri), S (Tarih, Coğrafya, Felsefe),
//    F (Fizik, Kimya, Biyoloji); the scores YGS1P..YGS6P lie between 100 and 500.
#pragma once

#include <QString>

#include <array>
#include <optional>

namespace kuta::scoring {

inline constexpr int YgsHalves = 2;
inline constexpr int YgsHalfLength = 100;
inline constexpr int YgsTestLength = 50;
inline constexpr int YgsSubjectCount = 9;
inline constexpr int YgsScoreCount = 6;

// The four tests, in the order the topic codes are looked up.
enum class YgsTest : qint8 { Matematik, Fen, Turkce, Sosyal };

struct YgsSubject
{
    const char* stem;       // result field stem: "MAT1" (fields MAT1D, MAT1Y, MAT1N)
    int half;               // 0 numeric, 1 verbal
    YgsTest test;           // the test whose block it lies in
    const char* countField; // the question count of the sabit2 row
};
const std::array<YgsSubject, YgsSubjectCount>& ygsSubjects();

// Question counts in subject order; a count below 0 is taken as 0.
using YgsCounts = std::array<int, YgsSubjectCount>;

// Which subject each position of each half belongs to (-1: gap or after the last block),
// and where each test's first question stands.
struct YgsPositionMap
{
    std::array<std::array<qint8, YgsHalfLength + 1>, YgsHalves> subjectAt{};
    std::array<int, 4> testStart{}; // by YgsTest: the position of the test's question 1
    explicit YgsPositionMap(const YgsCounts& counts);
    // The question number of position p within its test (1 for the test's first position).
    int question(int half, int p) const;
};

// The key strings of one booklet: the half's first test key and second test key, each
// filled with blanks to 50 characters (an empty or Null key stands as 50 blanks).
std::array<QString, YgsHalves> ygsKeyStrings(const QString& mat, const QString& fen, const QString& tur,
                                             const QString& sos);

// An unaccepted key character at a position inside a block.
struct YgsKeyFault
{
    int half = 0;
    int position = 0; // 1-based
    QChar key;
};
std::optional<YgsKeyFault> findYgsKeyFault(const std::array<QString, YgsHalves>& keys,
                                           const YgsPositionMap& map);

// How one question of a position came out, for the topic tallies.
enum class YgsOutcome : qint8 { Outside, Neither, Right, Wrong };

struct YgsSheetScore
{
    std::array<int, YgsSubjectCount> right{}, wrong{};
    std::array<QString, YgsHalves> marked; // C_Say1, C_Soz1: 100 characters each
    std::array<std::array<YgsOutcome, YgsHalfLength + 1>, YgsHalves> outcome{};
};
// Scans the 100 positions of both halves of one sheet.
void scoreYgsSheet(const std::array<QString, YgsHalves>& keys, const std::array<QString, YgsHalves>& answers,
                   const YgsPositionMap& map, YgsSheetScore& out);

struct YgsNets
{
    std::array<double, YgsSubjectCount> subject{};
    std::array<int, YgsHalves> right{}, wrong{}; // SAY1D SOZ1D, SAY1Y SOZ1Y
    std::array<double, YgsHalves> half{};        // SAY1N, SOZ1N: nets of the summed counts
    double T = 0, M = 0, S = 0, F = 0;           // group nets
};
YgsNets ygsNets(const std::array<int, YgsSubjectCount>& right, const std::array<int, YgsSubjectCount>& wrong,
                int wrongsPerRight);

// The formula choice of the constants row: 0 the simple formula, 1 and 2 the shortcut.
enum class YgsFormula { Simple, Shortcut };
std::optional<YgsFormula> ygsFormula(double formulmu);

// The four group question counts T M S F of the question counts.
std::array<int, 4> ygsGroupCounts(const YgsCounts& counts);

// `ComputeYgsScores`: the six scores of the group nets, the bonus added, each then held
// to at most 500 and at least 100.
std::array<double, YgsScoreCount> ComputeYgsScores(double T, double M, double S, double F,
                                                   const std::array<int, 4>& groupCounts, YgsFormula formula,
                                                   double bonus);

// The bonus as typed: a number with "," or "." as the decimal mark, blanks around; the
// empty text is 0. No value for anything else.
std::optional<double> parseYgsBonus(const QString& text);

} // namespace kuta::scoring
