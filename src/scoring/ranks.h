// The one rank routine of every evaluation: overall ranks by descending score and
// group ranks that restart at 1 in each group.
//
// Contract:
//  - Overall: the highest score gets 1; every row gets its own number (no shared
//    ranks). Of equal scores, the row that comes first in the rows given (the order
//    of the sheets in the data file) gets the smaller number. Rows with an empty
//    score come after every score, in the same order.
//  - Group: within each group the rows keep the order of their overall ranks and are
//    numbered from 1. Groups are told apart by their text exactly as stored ("01"
//    and "1" are two groups).
//  - Callers pass the scores as they are stored, so that equal stored scores tie.
#pragma once

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace kuta::scoring {

struct Ranks
{
    std::vector<int> overall; // by row, 1-based
    std::vector<int> group;   // by row, 1-based
};

Ranks rankRows(const std::vector<std::optional<double>>& scores, const std::vector<QString>& groups);
// The same with each row's group given as its number (GroupNumbers), one a row.
Ranks rankRows(const std::vector<std::optional<double>>& scores, const std::vector<int>& groups);

// Numbers the groups in the order first met, telling them apart by their text exactly
// as stored: the rank routine then holds a number a row instead of its text.
class GroupNumbers
{
public:
    int number(const QString& group);
    std::vector<int> numbers(const std::vector<QString>& groups);

private:
    QHash<QString, int> numbers_;
};

// Ranks each of the first `count` scores of the scored sheets `rows` (indexes into
// `scored`, in the order that breaks ties) within their `groups`: `score(sheet, k)`
// reads score k of a sheet, and its ranks go into the sheet's `rank[k]` and
// `groupRank[k]`.
template <class Scored, class Score>
void rankScores(std::vector<Scored>& scored, const std::vector<size_t>& rows, const std::vector<int>& groups,
                size_t count, const Score& score)
{
    std::vector<std::optional<double>> scores(rows.size());
    for (size_t k = 0; k < count; ++k) {
        for (size_t n = 0; n < rows.size(); ++n)
            scores[n] = score(scored[rows[n]], k);
        const Ranks r = rankRows(scores, groups);
        for (size_t n = 0; n < rows.size(); ++n) {
            scored[rows[n]].rank[k] = r.overall[n];
            scored[rows[n]].groupRank[k] = r.group[n];
        }
    }
}

template <class Scored, class Score>
void rankScores(std::vector<Scored>& scored, const std::vector<size_t>& rows,
                const std::vector<QString>& groups, size_t count, const Score& score)
{
    rankScores(scored, rows, GroupNumbers().numbers(groups), count, score);
}

} // namespace kuta::scoring
