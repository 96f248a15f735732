#pragma once

// Geometry of one printed band (an instance of a section): how objects that grow push
// the ones below them down and the band with them, and where a band too tall for the
// page is cut between its objects to continue on the next page.

#include "page.h"

#include <QList>
#include <QRect>

#include <vector>

namespace kuta::report {

struct BandGrowth
{
    std::vector<int> shift; // how far each object moves down
    int height = 0;         // the band's grown height
};

// Objects at `rects` (relative to the band), of which object i needs `extra[i]` more
// height: every object lying wholly below a growing (or moved) one moves down by that
// one's growth and move; objects beside it stay. The band grows by the largest growth
// and move.
BandGrowth growBand(const std::vector<QRect>& rects, const std::vector<int>& extra, int height);

// Where to cut a band whose items (relative to the band's top) don't fit in `room`: the
// lowest point within `room` that crosses no text, field, picture or chart (boxes and
// lines may be cut). A band whose first such object is itself taller than the room is
// cut below that object, so that every page makes progress.
int bandCut(const QList<DrawItem>& items, int room);

// Whether a band can start in `room`: a cut within it leaves a text, field, picture or chart
// of the band above it.
bool partFits(const QList<DrawItem>& items, int room);

// Takes the part of `items` above `cut` out of the list: items wholly above go, boxes
// and lines across the cut are cut in two, and what is left moves up by `cut`.
QList<DrawItem> takeAbove(QList<DrawItem>& items, int cut);

} // namespace kuta::report
