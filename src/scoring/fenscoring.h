// Fen/SBS scoring as plain functions over one sheet: the booklet's five keys, the
// marking of the 30 positions of every subject, the row's nets, scores, scaled totals
// and success percentages, the question-topic map and the per-student topic tallies.
//
// Contract:
//  - Subjects are in the marking order Fen, Matematik, Türkçe, Sosyal, Yabancı dil
//    (FenSubjects of fenscores.h); positions run 1..30.
//  - Keys are 30 characters (an empty field is 30 blanks, a shorter one padded);
//    findFenKeyFault finds the first character that is neither a blank, "X" nor A..O.
//    markFenSheet assumes keys without a fault.
//  - Answers shorter than 30 characters are blank (unanswered) past their end.
//  - The scaled totals take the extra points after the mapping and are then held to
//    100..700. A subject that is not scored has no score; without questions it has no
//    success percentage.
#pragma once

#include "scoring/fenscores.h"
#include "scoring/topictallies.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>
#include <vector>

namespace kuta::dao {
class Database;
}

namespace kuta::scoring {

inline constexpr int FenPositions = 30;

using FenKey = std::array<QString, FenSubjects>;

// A key field as marked: 30 characters, blanks where the field has none.
QString fenKeyString(const QVariant& field);

struct FenKeyFault
{
    int booklet = 0; // 0 A, 1 B
    int subject = 0;
    int position = 0; // 1-based
    QChar key;
};
std::optional<FenKeyFault> findFenKeyFault(const std::array<FenKey, 2>& keys);

// What one position of one subject came to.
enum class FenMark : qint8 { None, Right, Wrong };

struct FenMarks
{
    std::array<int, FenSubjects> right{}, wrong{};
    // Right and cancelled marks as read, wrong ones in lower case, unanswered ones as
    // blanks; positions without a question left out.
    std::array<QString, FenSubjects> marked;
    std::array<std::array<FenMark, FenPositions>, FenSubjects> at{};
};
void markFenSheet(const FenKey& key, const std::array<QString, FenSubjects>& answers, FenMarks& out);

// What a result row holds beside the counts.
struct FenRowScores
{
    std::array<double, FenSubjects> nets{};
    std::array<std::optional<double>, FenSubjects> mf, tm, success;
    double mfTotal = 0, tmTotal = 0;
    std::optional<double> successTotal;
};
// `counts`: the question counts of the constants row; `extra`: the points added to
// both totals.
FenRowScores fenRowScores(const FenMarks& marks, int wrongsPerRight, const FenConstants& constants,
                          const std::array<double, FenSubjects>& counts, double extra);

// The extra points as typed: a number with "," or "." as the decimal mark; empty is 0.
std::optional<double> parseExtraPoints(const QString& text);

// ---- topics

// The codes of every position by booklet (0 A, 1 any other) and subject: the map's
// cell, or the subject's default code ("F", "M", "T", "S", "I") where the cell is
// Null or empty. A cell of blanks is kept (the position then counts under no topic).
struct FenTopicMap
{
    std::array<std::array<FenKey, FenPositions>, 2> codes;
    FenTopicMap(); // every position under the default codes
};
// The map of the exam from table `table` (rows of the exam number, blanks around it
// removed); the default codes where the table, the row or the cell is missing.
FenTopicMap readFenTopicMap(dao::Database& db, const QString& table, const QString& examNo);

// The tally rows of the topic table: one per student number and topic code (both as
// the table's index matches them), in the order they are first met.
class FenTopicTally
{
public:
    explicit FenTopicTally(const FenTopicMap& map);
    // Adds the positions of one sheet under the codes of its booklet.
    void add(const QString& studentNo, int booklet, const FenMarks& marks);

    const TopicTallies& tallies() const { return tallies_; }
    const std::vector<TopicTallies::Row>& rows() const { return tallies_.rows(); }

private:
    // Per booklet: the distinct codes in the order met, and each position's code index
    // (-1: no topic).
    struct Codes
    {
        QStringList codes, folded;
        std::array<std::array<int, FenPositions>, FenSubjects> index{};
    };
    std::array<Codes, 2> booklets_;
    TopicTallies tallies_;
};

} // namespace kuta::scoring
