// Scoring of the course-achievement test (DBS): one sheet against the key of its
// booklet, the per-topic tallies of its questions, and the group key of its ranks.
//
// Contract:
//  - A booklet letter is read as every evaluation reads it (sheetBookletIndex): a-f
//    are A-F, a blank one is A, any other is no booklet and its sheet is not scored.
//  - The key and the answers are read one position at a time up to the question count
//    (at most 120). A position past the end of the key is no question (as a blank key
//    character); past the end of the answers it is a blank mark, never right.
//  - "X" is right for every sheet whatever was marked; a blank key character is no
//    question (an answer there counts as a blank and is kept in lower case); a blank
//    mark is a blank. Other key characters go to CheckAnswer; the caller has checked
//    them first (dbsKeyFault), so scoring meets no bad key character.
//  - Points: Net x coefficient, or, with separate points, the sum of the points of the
//    questions counted right (cancelled ones included); wrongs cost nothing there.
#pragma once

#include "scoring/topictallies.h"

#include <QString>
#include <QVariant>

#include <array>
#include <optional>
#include <vector>

namespace kuta::scoring {

inline constexpr int DbsMaxQuestions = 120;
inline constexpr int DbsBooklets = 6; // A-F

// The booklet ordinal 0..5 of a staged booklet letter; -1 for no booklet of A-F.
int dbsBooklet(const QString& letter);

struct DbsSheetScore
{
    int rights = 0, wrongs = 0, blanks = 0;
    double net = 0, points = 0;
    QString marked;                // one character per question
    std::vector<Outcome> outcomes; // by question, 0-based
};

// Points per question of one booklet (index 0 = question 1); null: points are Net x
// coefficient.
using DbsPoints = std::array<float, DbsMaxQuestions>;

DbsSheetScore scoreDbsSheet(const QString& key, const QString& answers, int questions, int wrongsPerRight,
                            double coefficient, const DbsPoints* points);

// The first key character that is no key code at positions 1..questions, as
// (1-based position, character); none when the key is good.
std::optional<std::pair<int, QChar>> dbsKeyFault(const QString& key, int questions);

// The topic code of a cell of the question-to-topic map: the value as stored, or "T"
// when it is empty or blank.
QString dbsTopicCode(const QVariant& cell);

// The key by which the ranks tell DBS groups apart: the whole-number value of the
// group number when it has one ("01" and "1" are one group), its text otherwise.
QString dbsGroupKey(const QString& group);

} // namespace kuta::scoring
