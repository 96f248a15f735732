// LYS scoring as one member table and plain functions: the subjects of each LYS test
// (LYS1..LYS4) with their sheet blocks, key fields and position limits; the nine score
// types with their bases and weights; the question rule; the nets of the linked
// exams (the YGS exam, or OgrenciDB, and the companion LYS tests).
//
// Contract:
//  - A subject is scored at positions 1..limit(count): up to its question count, at
//    most its block width, and never fewer positions than its fixed limit (positions
//    past the count add only the marks the question rule gives them).
//  - The question rule, for position i, key character k, mark m and count n, takes the
//    first case that holds: k "X": right when i <= n, the mark appended as read; k
//    blank: the mark appended in lower case; m blank: the blank appended; i > n:
//    nothing; no key character (past the key's end): not scored, the mark in lower
//    case; else CheckAnswer: right (m appended), wrong (m in lower case), or a key that
//    is no code (KeyIsNoCode).
//  - A score is the base plus weight × input, added in the order of the type's inputs
//    (the lower-numbered LYS test's nets, the other test's nets, the four YGS groups),
//    then limited: above 500 gives 500, then below 100 gives 100.
//  - Linked nets: a table that can't be opened, a missing row and a Null net all count
//    as 0. Student numbers match as the index DERNO seeks them (no case, trailing
//    blanks ignored); of two rows with one number the first in table order counts; a
//    blank or empty number links to nothing, whatever rows hold one. A
//    linked number names its table as held, or without its trailing blanks when only
//    that table exists.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace kuta::dao {
class Database;
}

namespace kuta::scoring {

inline constexpr double LysScoreLow = 100;
inline constexpr double LysScoreHigh = 500;

struct LysSubject
{
    const char* caption;      // in the invalid-key message: "Matematik"
    const char* keyStem;      // key fields stem + booklet letter: "MAT" → MATA..MATE
    const char* stagingField; // the sheet's block: "E_Mat"
    int width;                // block width
    int fixedLimit;           // positions scanned whatever the count
    int emptyKeyWidth;        // blanks that stand for an empty key field
    const char* countField;   // question count of the constants row: "MatSS"
    const char* stem;         // result counts stem + D, Y, N: "MATD", "MATY", "MATN"
    const char* marksField;   // "C_Say1"
    const char* keyField;     // "D_Say1"
    int resultWidth;          // width of the marks and key fields of the result table

    // The positions scored for a question count.
    int limit(int count) const;
};

enum class LysScore { MF1, MF2, MF3, MF4, TM1, TM2, TM3, TS1, TS2 };
inline constexpr int LysScoreCount = 9;

struct LysScoreType
{
    LysScore score;
    const char* name;   // users' name: "MF-1"
    const char* suffix; // fields LYS + suffix, der + suffix, gder + suffix: "MF1"
    int lowerTest;      // the two LYS tests whose nets enter, lower first
    int upperTest;
    double base;
    std::vector<double> weights; // lower test's nets, upper test's nets, YGS T, M, S, F
};
const LysScoreType& lysScoreType(LysScore score);

struct LysTest
{
    int lysNo = 0;
    std::vector<LysSubject> subjects;
    std::vector<LysScore> scores; // computed, stored and ranked in this order
    std::vector<int> companions;  // the other LYS tests whose nets the scores read, ascending
};
// The member table row of LYS test 1..4.
const LysTest& lysTest(int lysNo);

// One subject of one sheet while it is scored.
struct SubjectScan
{
    int right = 0;
    int wrong = 0;
    QString marks;
};
enum class QuestionResult { Counted, KeyIsNoCode };
// `key` is the null QChar past the key's end.
QuestionResult scoreQuestion(int position, QChar key, QChar mark, int count, SubjectScan& scan);

// Scores one subject: positions 1..limit of the key and the block (a blank mark where
// the block is shorter). The first position whose key is no code, 0 when none.
int scoreSubject(const QString& key, const QString& block, int count, int limit, SubjectScan& scan);

// The inputs of the scores of one student.
struct LysNets
{
    std::array<std::array<double, 3>, 4> test{}; // by LYS test, its subjects in order
    std::array<double, 4> ygs{};                 // Türkçe; Mat + Geo; Tar + Cog + Fel; Fiz + Kim + Biy
};
// The score unlimited, and limited to 100..500.
double lysScoreRaw(LysScore score, const LysNets& nets);
double limitLysScore(double value);
inline double lysScore(LysScore score, const LysNets& nets)
{
    return limitLysScore(lysScoreRaw(score, nets));
}

// The nets of one linked table by student number, read once.
class LinkedNets
{
public:
    using Values = std::array<float, 4>;

    // The four YGS group nets of the YGS exam's table "ygs" + number, or of OgrenciDB
    // when the number is "....". Group sums are formed in single precision.
    static LinkedNets ygs(dao::Database& mainDb, const QString& linkedNo);
    // The nets of LYS test lysNo's result table "lys<n>" + number, its subjects in order.
    static LinkedNets lys(dao::Database& mainDb, int lysNo, const QString& linkedNo);

    // The student's values; zeros when the table or the row is missing.
    Values find(const QString& studentNo) const;
    bool opened() const { return opened_; }
    int size() const { return int(rows_.size()); }

private:
    static LinkedNets read(dao::Database& db, const QString& table, const QString& numberField,
                           const std::vector<QStringList>& sums);
    bool opened_ = false;
    QHash<QString, Values> rows_;
};

} // namespace kuta::scoring
