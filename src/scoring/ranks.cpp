/*
 * Gives each row an overall rank and a rank within its group from one descending stable sort.
 * GroupNumbers turns group texts into dense numbers in order of first appearance. The rank pass
 * walks the sorted order and counts per group.
 */
#include "scoring/ranks.h"

#include <algorithm>
#include <numeric>

namespace kuta::scoring {

// Numbers follow first sight: "B", "A", "B" give 0, 1, 0.
int GroupNumbers::number(const QString& group)
{
    const auto it = numbers_.constFind(group);
    if (it != numbers_.constEnd())
        return *it;
    const int n = int(numbers_.size());
    numbers_.insert(group, n);
    return n;
}

std::vector<int> GroupNumbers::numbers(const std::vector<QString>& groups)
{
    std::vector<int> out;
    out.reserve(groups.size());
    for (const QString& group : groups)
        out.push_back(number(group));
    return out;
}

Ranks rankRows(const std::vector<std::optional<double>>& scores, const std::vector<QString>& groups)
{
    GroupNumbers numbers;
    std::vector<int> ids = numbers.numbers(groups);
    // A row without a group text is in the group of the empty text.
    ids.resize(std::max(ids.size(), scores.size()), numbers.number(QString()));
    return rankRows(scores, ids);
}

Ranks rankRows(const std::vector<std::optional<double>>& scores, const std::vector<int>& groups)
{
    const size_t n = scores.size();
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t(0));
    // Scored rows come first, highest first, and Null rows last. The stable sort keeps row order
    // among equal scores, so ties get consecutive ranks: scores 5, 7, 5 rank 2, 1, 3.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (!scores[a] || !scores[b])
            return scores[a].has_value() && !scores[b].has_value();
        return *scores[a] > *scores[b];
    });
    Ranks ranks;
    ranks.overall.assign(n, 0);
    ranks.group.assign(n, 0);
    std::vector<int> lastInGroup;
    for (size_t rank = 0; rank < n; ++rank) {
        const size_t row = order[rank];
        // A row with no group entry counts in group 0, and the per-group counters grow to fit any
        // group number met.
        const size_t group = row < groups.size() ? size_t(groups[row]) : 0;
        if (group >= lastInGroup.size())
            lastInGroup.resize(group + 1, 0);
        ranks.overall[row] = int(rank) + 1;
        ranks.group[row] = ++lastInGroup[group];
    }
    return ranks;
}

} // namespace kuta::scoring
