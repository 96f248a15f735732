/*
 * Lays out and paints a bar chart in twips. chartPlotArea finds the bars' area: the template's
 * plot rectangle moved into the item's box, or what is left of the box after padding, the title
 * and legend row, labels and axis take their room. chartBarRect scales each bar against a scale
 * top and places it in its cluster's slot. Bars form clusters of one bar per series, with bar i
 * belonging to series i % k. paintChart draws the frame, title, legend, axis and grid, then the
 * bars with their value labels and captions, reusing the same layout functions so that what is
 * drawn matches the rectangles others ask for.
 */
#include "chartpainter.h"

#include "painter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kuta::report {

namespace {

const QColor kPalette[] = {QColor(0x3b, 0x6e, 0xb5), QColor(0xd9, 0x6c, 0x2c), QColor(0x4c, 0x9a, 0x4c),
                           QColor(0xb8, 0x3b, 0x5e), QColor(0x7a, 0x5c, 0xa8), QColor(0x2c, 0x9c, 0xa8)};
constexpr int kPalettes = int(std::size(kPalette));
constexpr int kPad = 60, kTitleHeight = 240, kLabelHeight = 220, kValueHeight = 200, kAxisWidth = 600;
constexpr int kTicks = 5;

// Rounds v up to 1, 2, 2.5, 5 or 10 times its power of ten: 37 gives magnitude 10, steps 10, 20
// and 25 fall short, and 50 is returned. Zero or negative gives 1, so scaling never divides by
// zero. The 1e-9 tolerance keeps 20.0000000001 at 20.
double niceCeiling(double v)
{
    if (v <= 0)
        return 1;
    const double magnitude = std::pow(10.0, std::floor(std::log10(v)));
    for (double step : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (step * magnitude >= v - 1e-9 * magnitude)
            return step * magnitude;
    return 10 * magnitude;
}

// A positive axisMax from the template wins; otherwise the largest bar value is rounded up by
// niceCeiling, which is 1 when there are no bars or none above zero.
double scaleTop(const DrawItem& item)
{
    if (item.chart.axisMax > 0)
        return item.chart.axisMax;
    double top = 0;
    for (const auto& b : item.bars)
        top = std::max(top, b.value);
    return niceCeiling(top);
}

int seriesCount(const DrawItem& item)
{
    // At least 1, so the cluster arithmetic never divides by zero when the chart names no series.
    return std::max(1, int(item.chart.series.size()));
}

// With no series, bars cycle through the palette by index. With series, bar 4 of a three-series
// chart belongs to series 1 and takes that series' colour, or the palette's colour at 1 when it
// has none.
QColor barColor(const DrawItem& item, int index)
{
    const auto& series = item.chart.series;
    if (series.isEmpty())
        return kPalette[index % kPalettes];
    const int s = index % int(series.size());
    return series[s].color.isValid() ? series[s].color : kPalette[s % kPalettes];
}

bool hasLegend(const DrawItem& item)
{
    return std::any_of(item.chart.series.begin(), item.chart.series.end(),
                       [](const ChartSeries& s) { return !s.name.isEmpty(); });
}

// Where bar `index` sits across the bars' direction, from the plot's edge: its start and
// thickness. A cluster takes the slot the template places it in, else an equal share of
// the plot.
std::pair<double, double> barSlot(const DrawItem& item, int index, const QRect& plot)
{
    const int k = seriesCount(item);
    // Rounded up: 5 bars over 2 series make 3 clusters, the last holding a single bar.
    const int clusters = std::max(1, int((item.bars.size() + k - 1) / k));
    const int cluster = index / k;
    double start = 0, slot = 0;
    // Template slots count only when there is one per cluster. Their positions are measured from
    // the chart's box, so they are shifted by the distance from the box's edge to the plot's edge.
    if (item.barSlots.size() == clusters) {
        const auto [from, length] = item.barSlots[cluster];
        start =
            from + (item.chart.horizontal ? item.rect.top() - plot.top() : item.rect.left() - plot.left());
        slot = length;
    } else {
        slot = double(item.chart.horizontal ? plot.height() : plot.width()) / clusters;
        start = cluster * slot;
    }
    // Bars fill 70% of the slot, leaving 15% on each side. For a slot of 1000 with k = 2,
    // thickness is 350: bar 0 starts at 150 and bar 1 at 500.
    const double thickness = slot * 0.7 / k;
    return {start + slot * 0.15 + (index % k) * thickness, thickness};
}

QString valueText(const DrawItem& item, double value)
{
    return formatNumber(value, item.chart.decimals, item.chart.thousands);
}

} // namespace

QRect chartPlotArea(const DrawItem& item)
{
    const QRect r = item.rect;
    const ChartStyle& c = item.chart;
    if (!c.plot.isEmpty())
        return c.plot.translated(r.topLeft());
    // The title row is kept when there is a title or a named series, since the legend shares that
    // row.
    int top = r.top() + kPad + (item.title.isEmpty() && !hasLegend(item) ? 0 : kTitleHeight);
    int left = r.left() + kPad, right = r.right() - kPad, bottom = r.bottom() - kPad;
    if (c.horizontal) {
        // Horizontal bars keep captions to the left, capped at a quarter of the width or 1800,
        // value labels to the right, and scale labels below.
        if (c.captions)
            left += std::min(r.width() / 4, 1800);
        if (c.valueLabels)
            right -= 700;
        if (c.axis)
            bottom -= kLabelHeight;
    } else {
        // Vertical bars always reserve the strip above the plot for value labels.
        top += kValueHeight;
        if (c.captions)
            bottom -= kLabelHeight;
        if (c.axis)
            left += kAxisWidth;
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QRect chartBarRect(const DrawItem& item, int index)
{
    const QRect plot = chartPlotArea(item);
    const double top = scaleTop(item);
    // Negative values clamp to 0 and give an empty rectangle; values over an explicit axisMax stop
    // at the plot's edge. With top 50, value 37 and a plot 5000 high, the length is 3700.
    const double value = std::clamp(item.bars[index].value, 0.0, top);
    if (item.chart.horizontal) {
        const auto [start, thickness] = barSlot(item, index, plot);
        const int length = int(std::round(plot.width() * value / top));
        return QRect(plot.left(), int(std::round(plot.top() + start)), length, int(std::round(thickness)));
    }
    const auto [start, thickness] = barSlot(item, index, plot);
    const int length = int(std::round(plot.height() * value / top));
    // Vertical bars stand on the plot's bottom edge, so the top is found by subtracting the length
    // from that edge.
    return QRect(int(std::round(plot.left() + start)), plot.top() + plot.height() - length,
                 int(std::round(thickness)), length);
}

void paintChart(QPainter& p, const DrawItem& item)
{
    const QRect r = item.rect;
    const ChartStyle& c = item.chart;
    constexpr int kFramePen = 10;
    p.setPen(QPen(Qt::black, kFramePen));
    p.setBrush(Qt::NoBrush);
    // The frame's stroke lies inside the chart's box, so that nothing drawn leaves it.
    if (c.frame) {
        const double half = kFramePen / 2.0;
        p.drawRect(QRectF(r).adjusted(half, half, -half, -half));
    }
    FontSpec small = item.font;
    small.size = std::min(small.size, 8.0);
    p.setFont(twipsFont(small));
    if (!item.title.isEmpty())
        p.drawText(QRect(r.left(), r.top() + kPad / 2, r.width(), kTitleHeight),
                   Qt::AlignHCenter | Qt::AlignTop, item.title);
    if (hasLegend(item)) {
        int x = r.right() - kPad;
        // The legend is built right to left from the last series, so entries read in series order.
        // Each entry is its name, then a 120 swatch 180 to its left, then a 200 gap.
        for (int s = int(c.series.size()) - 1; s >= 0; --s) {
            const int w = p.fontMetrics().horizontalAdvance(c.series[s].name);
            x -= w;
            p.drawText(QRect(x, r.top() + kPad / 2, w, kTitleHeight), Qt::AlignLeft | Qt::AlignTop,
                       c.series[s].name);
            x -= 180;
            p.fillRect(QRect(x, r.top() + kPad / 2 + 40, 120, 120), barColor(item, s));
            x -= 200;
        }
    }
    const QRect plot = chartPlotArea(item);
    // A box left with no plot room after the reserved strips shows only its frame, title and
    // legend.
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    const double top = scaleTop(item);
    if (c.axis) {
        // Scale labels and light grid lines at fifths of the scale.
        for (int t = 0; t <= kTicks; ++t) {
            const double v = top * t / kTicks;
            // Whole tick values print without decimals. With top 25 the ticks 0, 5 … 25 are all
            // whole; with top 2.5 the odd ticks use the chart's decimals.
            const QString label = formatNumber(v, std::floor(v) == v ? 0 : c.decimals, c.thousands);
            p.setPen(QPen(QColor(0xc8, 0xc8, 0xc8), 5));
            if (c.horizontal) {
                const int x = plot.left() + int(std::round(plot.width() * t / double(kTicks)));
                // No grid line at t = 0, where the baseline is drawn.
                if (t > 0)
                    p.drawLine(x, plot.top(), x, plot.bottom());
                p.setPen(QPen(Qt::black, 0));
                p.drawText(QRect(x - 400, plot.bottom() + 20, 800, kLabelHeight),
                           Qt::AlignHCenter | Qt::AlignTop, label);
            } else {
                const int y = plot.bottom() - int(std::round(plot.height() * t / double(kTicks)));
                if (t > 0)
                    p.drawLine(plot.left(), y, plot.right(), y);
                p.setPen(QPen(Qt::black, 0));
                p.drawText(
                    QRect(plot.left() - kAxisWidth, y - kLabelHeight / 2, kAxisWidth - 60, kLabelHeight),
                    Qt::AlignRight | Qt::AlignVCenter, label);
            }
        }
    }
    // The baseline runs along the edge the bars grow from. The opposite scale line is drawn only
    // with the axis.
    p.setPen(QPen(Qt::black, 10));
    if (c.horizontal)
        p.drawLine(plot.topLeft(), plot.bottomLeft());
    else
        p.drawLine(plot.bottomLeft(), plot.bottomRight());
    if (c.axis) {
        if (c.horizontal)
            p.drawLine(plot.bottomLeft(), plot.bottomRight());
        else
            p.drawLine(plot.topLeft(), plot.bottomLeft());
    }
    p.setPen(QPen(Qt::black, 0));
    for (int i = 0; i < item.bars.size(); ++i) {
        const auto& b = item.bars[i];
        const QRect bar = chartBarRect(item, i);
        // A zero-length bar is not filled, but its value label and caption still print.
        if (!bar.isEmpty())
            p.fillRect(bar, barColor(item, i));
        if (c.horizontal) {
            const auto [start, thickness] = barSlot(item, i, plot);
            const QRect band(0, int(std::round(plot.top() + start)), 0,
                             std::max(kLabelHeight, int(thickness)));
            // Label rows are centred on the bar's thickness. The value label starts 60 past the
            // bar's end.
            const int mid = band.top() + int(thickness) / 2;
            if (c.valueLabels)
                p.drawText(QRect(plot.left() + bar.width() + 60, mid - kLabelHeight / 2, 700, kLabelHeight),
                           Qt::AlignLeft | Qt::AlignVCenter, valueText(item, b.value));
            if (c.captions)
                p.drawText(QRect(r.left() + kPad, mid - kLabelHeight / 2, plot.left() - r.left() - kPad - 60,
                                 kLabelHeight),
                           Qt::AlignRight | Qt::AlignVCenter, b.label);
        } else {
            const auto [start, thickness] = barSlot(item, i, plot);
            // Labels are at least 400 wide and centred on the bar, so a narrow bar's label may
            // reach over its neighbours.
            const int width = std::max(int(thickness), 400);
            const int x = int(std::round(plot.left() + start + thickness / 2)) - width / 2;
            if (c.valueLabels)
                p.drawText(QRect(x, plot.bottom() - bar.height() - kValueHeight, width, kValueHeight),
                           Qt::AlignHCenter | Qt::AlignBottom, valueText(item, b.value));
            if (c.captions)
                p.drawText(QRect(x, plot.bottom() + 20, width, kLabelHeight), Qt::AlignHCenter | Qt::AlignTop,
                           b.label);
        }
    }
}

} // namespace kuta::report
