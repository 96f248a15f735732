#pragma once

// Bar charts of a report, drawn with QPainter in twips (vector output in PDF): vertical
// or horizontal bars, a plot area the template may place and clusters placed over the
// caption objects it names, so that captions beside the chart line up with the bars, one
// colour per series with the bars of one round side by side (pairs with two series),
// value labels in the template's number format, and an optional value axis with grid lines.

#include "page.h"

class QPainter;

namespace kuta::report {

// The bars' area of a chart item on the page: the template's plot area, or one worked
// out inside the chart's box around its title, labels and axis.
QRect chartPlotArea(const DrawItem& item);

// The rectangle of bar `index` on the page (empty for a value of 0 or less).
QRect chartBarRect(const DrawItem& item, int index);

void paintChart(QPainter& painter, const DrawItem& item);

} // namespace kuta::report
