#include "scoring/ranks.h"

#include <QHash>

#include <algorithm>
#include <numeric>

namespace kuta::scoring {

Ranks rankRows(const std::vector<std::optional<double>>& scores, const std::vector<QString>& groups)
{
    const size_t n = scores.size();
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (!scores[a] || !scores[b])
            return scores[a].has_value() && !scores[b].has_value();
        return *scores[a] > *scores[b];
    });
    Ranks ranks;
    ranks.overall.assign(n, 0);
    ranks.group.assign(n, 0);
    QHash<QString, int> lastInGroup;
    for (size_t rank = 0; rank < n; ++rank) {
        const size_t row = order[rank];
        ranks.overall[row] = int(rank) + 1;
        ranks.group[row] = ++lastInGroup[row < groups.size() ? groups[row] : QString()];
    }
    return ranks;
}

} // namespace kuta::scoring
