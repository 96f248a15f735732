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

} // namespace kuta::scoring
