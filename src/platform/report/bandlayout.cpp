/*
 * Works out the geometry of one band, with every rect relative to the band's top and a bottom
 * taken as top plus height. growBand moves objects down below the ones that grow, and bandCut
 * picks a break that crosses no solid item. partFits asks bandCut whether a solid item would land
 * above the break, and takeAbove splits the list at the break and moves what stays up by the
 * break.
 */
#include "bandlayout.h"

#include <algorithm>
#include <numeric>
#include <set>

namespace kuta::report {

namespace {

// Items that a cut may not cross.
bool solid(const DrawItem& item)
{
    return item.kind != ItemKind::Box && item.kind != ItemKind::Line;
}

int bottomOf(const QRect& r)
{
    return r.top() + r.height(); // QRect::bottom() is one less
}

} // namespace

BandGrowth growBand(const std::vector<QRect>& rects, const std::vector<int>& extra, int height)
{
    const size_t n = rects.size();
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    // Sorted by top, each object is reached after every object above it has been moved, and the
    // inner loop ends at the first object that starts lower.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return rects[a].top() < rects[b].top(); });
    BandGrowth out;
    out.shift.assign(n, 0);
    int most = 0;
    for (size_t i : order) {
        for (size_t g : order) {
            if (rects[g].top() > rects[i].top())
                break;
            const int push = out.shift[g] + extra[g];
            if (g != i && push > 0 && bottomOf(rects[g]) <= rects[i].top())
                out.shift[i] = std::max(out.shift[i], push);
        }
        // Example: A ends at 10 and grows 5, and B starts at 10, so B moves 5 and the band grows
        // by 5.
        most = std::max(most, out.shift[i] + extra[i]);
    }
    out.height = height + most;
    return out;
}

int bandCut(const QList<DrawItem>& items, int room)
{
    std::set<int> candidates = {room};
    for (const DrawItem& item : items) {
        candidates.insert(item.rect.top());
        candidates.insert(bottomOf(item.rect));
    }
    auto crossed = [&](int cut) {
        return std::any_of(items.begin(), items.end(), [&](const DrawItem& item) {
            return solid(item) && item.rect.top() < cut && bottomOf(item.rect) > cut;
        });
    };
    int best = 0;
    for (int c : candidates)
        if (c > 0 && c <= room && !crossed(c))
            best = c;
    if (best > 0)
        return best;
    // Example: room 100 and one text from 0 to 150 give the candidates 0, 100 and 150. Only 150
    // does not cross the text, so the band is cut there.
    for (int c : candidates) // nothing fits: below the first object, even past the room
        if (c > 0 && !crossed(c))
            return c;
    return room;
}

bool partFits(const QList<DrawItem>& items, int room)
{
    const int cut = bandCut(items, room);
    return cut > 0 && cut <= room && std::any_of(items.begin(), items.end(), [&](const DrawItem& item) {
               return solid(item) && bottomOf(item.rect) <= cut;
           });
}

QList<DrawItem> takeAbove(QList<DrawItem>& items, int cut)
{
    QList<DrawItem> above, below;
    for (DrawItem item : items) {
        // A zero-height item lying on the cut goes below, so it opens the next part at 0.
        if (bottomOf(item.rect) <= cut && !(item.rect.height() == 0 && item.rect.top() == cut)) {
            above.append(item);
        } else if (item.rect.top() >= cut) {
            item.rect.translate(0, -cut);
            below.append(item);
        } else {
            DrawItem top = item; // a box or line across the cut
            // QRect's bottom is inclusive, so this piece ends exactly at the cut.
            top.rect.setBottom(cut - 1);
            above.append(top);
            item.rect.setTop(cut);
            item.rect.translate(0, -cut);
            below.append(item);
        }
    }
    items = below;
    return above;
}

} // namespace kuta::report
