// The shared rank routine.
#include "scoring/ranks.h"

#include <gtest/gtest.h>

using namespace kuta::scoring;

TEST(Ranks, OverallAndGroupRanks)
{
    using S = std::optional<double>;
    struct Case
    {
        const char* what;
        std::vector<S> scores;
        std::vector<QString> groups;
        std::vector<int> overall, group;
    };
    // In the ties case, 250 ranks 1, the two 240s take 2 and 3 with the earlier row first, and 200
    // takes 4; an empty optional ranks after every number, and group ranks count only rows sharing
    // the exact group text.
    const Case cases[] = {
        {"one student", {S(250)}, {"001"}, {1}, {1}},
        {"ties take consecutive numbers, the earlier sheet first",
         {S(240), S(250), S(240), S(200)},
         {"1", "1", "1", "1"},
         {2, 1, 3, 4},
         {2, 1, 3, 4}},
        {"groups restart at 1 in the order of the overall ranks",
         {S(300), S(280), S(260), S(240)},
         {"001", "002", "001", "002"},
         {1, 2, 3, 4},
         {1, 1, 2, 2}},
        {"groups compared as stored text: 01 and 1 differ",
         {S(300), S(280), S(260)},
         {"01", "1", "01"},
         {1, 2, 3},
         {1, 1, 2}},
        {"an empty score ranks last",
         {S(), S(100), S(), S(120)},
         {"1", "1", "1", "1"},
         {3, 2, 4, 1},
         {3, 2, 4, 1}},
        {"no rows", {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        // Both rank vectors are indexed like the input rows, not in sorted order.
        const Ranks r = rankRows(c.scores, c.groups);
        // The case text names the failing case, since all cases share one loop.
        EXPECT_EQ(r.overall, c.overall) << c.what;
        EXPECT_EQ(r.group, c.group) << c.what;
    }
}
