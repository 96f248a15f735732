#include "textfit.h"

#include "painter.h"
#include "textflow.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace kuta::report {

namespace {

// Rounding of the measures, in twips.
constexpr qreal kSlack = 0.5;

// The metrics of a font, kept: a report measures a few fonts many times.
const QFontMetricsF& metrics(const FontSpec& spec)
{
    static std::vector<std::pair<FontSpec, QFontMetricsF>> known;
    for (const auto& [font, m] : known)
        if (font == spec)
            return m;
    if (known.size() >= 64)
        known.clear();
    known.emplace_back(spec, QFontMetricsF(twipsFont(spec)));
    return known.back().second;
}

// A font's size in the twips the painter draws it with (twipsFont).
int twipsSize(double points)
{
    return std::max(1, int(std::lround(points * 20)));
}

// Whether the item's text fits the area in the fonts it has now.
bool fits(const DrawItem& item, const QRect& area)
{
    if (item.flow)
        return flowHeight(item) <= area.height();
    const QFontMetricsF& fm = metrics(item.font);
    if (!item.text.contains('\n') && fm.height() <= area.height() + kSlack) {
        if (fm.horizontalAdvance(item.text) <= area.width() + kSlack)
            return true;
        if (!item.wrap)
            return false;
    }
    const int flags = int(item.align) | Qt::AlignTop | (item.wrap ? Qt::TextWordWrap : 0);
    const QRectF used = fm.boundingRect(QRectF(area), flags, item.text);
    return used.width() <= area.width() + kSlack && used.height() <= area.height() + kSlack;
}

} // namespace

QRect textArea(const DrawItem& item)
{
    const int margin = std::clamp(item.rect.width() / 6, 0, kTextMargin);
    return item.rect.adjusted(margin, 0, -margin, 0);
}

void fitText(DrawItem& item)
{
    item.fit = TextFit::Whole;
    item.fitScale = 1;
    if (item.text.isEmpty())
        return;
    const QRect area = textArea(item);
    if (fits(item, area))
        return;
    const FontSpec font = item.font;
    const QList<TextRun> runs = item.runs;
    const int full = twipsSize(font.size);
    const int smallest = std::max(1, int(std::ceil(full * kSmallestTextScale)));
    auto drawAt = [&](int size) {
        const double scale = double(size) / full;
        item.font.size = size / 20.0;
        for (int i = 0; i < runs.size(); ++i)
            item.runs[i].font.size = twipsSize(runs[i].font.size * scale) / 20.0;
        item.fitScale = scale;
    };
    // The largest size that fits: texts fit the better the smaller they are drawn.
    int low = smallest, high = full - 1, best = 0;
    while (low <= high) {
        const int size = (low + high) / 2;
        drawAt(size);
        if (fits(item, area)) {
            best = size;
            low = size + 1;
        } else {
            high = size - 1;
        }
    }
    drawAt(best > 0 ? best : smallest);
    item.fit = best > 0 ? TextFit::Shrunk : TextFit::Cut;
}

} // namespace kuta::report
