// ÖSS scoring as plain functions over one sheet: the subjects and their position
// ranges, the scan of the marks against the booklet's key, the nets, and the six
// scores by the standard or the shortcut route with the extra points.
//
// Contract:
//  - Tests are numbered in the order Say1, Soz1, Say2, Soz2; a test has 60 positions
//    (1-based), the two 30-character key parts and answer blocks joined.
//  - The 21 subjects are in result-field order (MAT1 … MAN2); ossSubjects() gives
//    each one's test, half, count field and field stem.
//  - Group nets are T1 S1 M1 F1 T2 S2 M2 F2; scores are in result-field order
//    SAY1PUAN SOZ1PUAN EA1PUAN SAY2PUAN SOZ2PUAN EA2PUAN.
//  - scoreOssSheet assumes keys checked by findOssKeyFault (a fault it still meets
//    makes it return false and leaves `out` unspecified).
#pragma once

#include <QString>

#include <array>
#include <optional>

namespace kuta::scoring {

inline constexpr int OssTests = 4;
inline constexpr int OssSubjectCount = 21;
inline constexpr int OssTestLength = 60;
inline constexpr int OssHalfLength = 30;

struct OssSubject
{
    const char* stem;       // result field stem: "MAT1" (fields MAT1D, MAT1Y, MAT1N)
    int test;               // 0 Say1, 1 Soz1, 2 Say2, 3 Soz2
    int half;               // the half the subject begins in: 1 or 2
    const char* countField; // the question count of the constants row
};
const std::array<OssSubject, OssSubjectCount>& ossSubjects();
// "SAY1", "SOZ1", "SAY2", "SOZ2".
const std::array<const char*, OssTests>& ossTestStems();

using OssCounts = std::array<int, OssSubjectCount>;

// First and last position of a subject (1-based, inclusive); empty when last < first.
struct PositionRange
{
    int first = 1;
    int last = 0;
    bool holds(int p) const { return p >= first && p <= last; }
};
// The ranges of the subjects with the half-2 gap rule; positions past 60 are cut off.
std::array<PositionRange, OssSubjectCount> ossSubjectRanges(const OssCounts& counts);

// Which subject each position of each test belongs to (-1: none), for the scan.
struct OssPositionMap
{
    std::array<std::array<qint8, OssTestLength + 1>, OssTests> subjectAt{};
    explicit OssPositionMap(const OssCounts& counts);
};

// An unaccepted key character at a scored position.
struct KeyFault
{
    int test = 0;
    int position = 0; // 1-based
    QChar key;
};
// The first key character that is neither a blank, "X" nor A..O at a scored position.
std::optional<KeyFault> findOssKeyFault(const std::array<QString, OssTests>& keys, const OssPositionMap& map);

struct OssSheetCounts
{
    OssCounts right{}, wrong{};
    std::array<QString, OssTests> marked; // the marked-answer strings
};
// Scans the 60 positions of each test (a position past the end of a string is blank).
bool scoreOssSheet(const std::array<QString, OssTests>& keys, const std::array<QString, OssTests>& answers,
                   const OssPositionMap& map, OssSheetCounts& out);

// The constants the nets and scores read.
struct OssScoreConstants
{
    int wrongsPerRight = 0;
    std::array<double, 8> mean{}, deviation{}; // by group net T1 … F2
    std::array<double, 6> high{}, low{};       // by score (result-field order)
    bool shortcut = false;                     // formulmu not 0
    bool extraOn = false;                      // OobpSec not 0
    double extra = 0;                          // OObp
};

struct OssNets
{
    std::array<double, OssSubjectCount> subject{};
    std::array<int, OssTests> right{}, wrong{};
    std::array<double, OssTests> test{};
    std::array<double, 8> group{};
};
OssNets ossNets(const OssSheetCounts& counts, int wrongsPerRight);

// The six scores of the group nets, by the exam's route, with the extra points.
std::array<double, 6> ossScores(const std::array<double, 8>& groupNets, const OssScoreConstants& c);

} // namespace kuta::scoring
