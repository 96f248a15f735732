#include "textfit.h"

#include "painter.h"
#include "textflow.h"

#include <QFontMetricsF>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace kuta::report {

namespace {

// The metrics of a font, kept: a report measures a few fonts many times. The advances of
// the Latin and Turkish letters are kept too, for the quick test of `fits`.
struct Measure
{
    explicit Measure(const QFontMetricsF& m) : metrics(m), lineHeight(m.height()) { advances.fill(-1); }
    QFontMetricsF metrics;
    qreal lineHeight;
    std::array<qreal, 0x180> advances;

    // The text's width without kerning, which only narrows a text; -1 when it holds a
    // character outside the table.
    qreal plainWidth(const QString& text)
    {
        qreal width = 0;
        for (const QChar c : text) {
            if (c.unicode() >= advances.size())
                return -1;
            qreal& advance = advances[c.unicode()];
            if (advance < 0)
                advance = metrics.horizontalAdvance(c);
            width += advance;
        }
        return width;
    }
};

Measure& measure(const FontSpec& spec)
{
    static std::vector<std::pair<FontSpec, std::unique_ptr<Measure>>> known;
    static size_t last = 0; // most texts in a row share their font
    if (last < known.size() && known[last].first == spec)
        return *known[last].second;
    for (last = 0; last < known.size(); ++last)
        if (known[last].first == spec)
            return *known[last].second;
    if (known.size() >= 64)
        known.clear();
    known.emplace_back(spec, std::make_unique<Measure>(QFontMetricsF(twipsFont(spec))));
    last = known.size() - 1;
    return *known.back().second;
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
    Measure& m = measure(item.font);
    const QFontMetricsF& fm = m.metrics;
    if (!item.text.contains('\n') && m.lineHeight <= area.height()) {
        // Kerning narrows a line by far less than a twentieth: only a width near the
        // area's is measured exactly.
        const qreal plain = m.plainWidth(item.text);
        if (plain >= 0 && plain <= area.width())
            return true;
        if ((plain < 0 || plain <= area.width() * 1.05) && fm.horizontalAdvance(item.text) <= area.width())
            return true;
        if (!item.wrap)
            return false;
    }
    const int flags = int(item.align) | Qt::AlignTop | (item.wrap ? Qt::TextWordWrap : 0);
    const QRectF used = fm.boundingRect(QRectF(area), flags, item.text);
    // The painter breaks a line a hair wider than its box: no slack.
    return used.width() <= area.width() && used.height() <= area.height();
}

// The largest value of [low, high] (low at least 1) for which `fitsAt` holds, where it
// holds for every value below one it holds for; 0 when it holds for none.
template <class Fits>
int largestFitting(int low, int high, const Fits& fitsAt)
{
    int best = 0;
    while (low <= high) {
        const int value = (low + high) / 2;
        if (fitsAt(value)) {
            best = value;
            low = value + 1;
        } else {
            high = value - 1;
        }
    }
    return best;
}

// The first line's baseline below the top of the item's text, in the fonts it has now.
qreal firstBaseline(const DrawItem& item)
{
    return item.flow ? flowBaseline(item) : measure(item.font).metrics.ascent();
}

// The height the item's text takes in the area, in the fonts it has now.
qreal textHeight(const DrawItem& item, const QRect& area)
{
    if (item.flow)
        return flowHeight(item);
    const int flags = int(item.align) | Qt::AlignTop | (item.wrap ? Qt::TextWordWrap : 0);
    return measure(item.font).metrics.boundingRect(QRectF(area), flags, item.text).height();
}

// Draws the text smaller (see fitText), its baseline not yet set.
void shrink(DrawItem& item, const QRect& area)
{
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
    auto fitsAt = [&](int size) {
        drawAt(size);
        return fits(item, area);
    };
    // The largest size that fits: texts fit the better the smaller they are drawn.
    int best = 0;
    if (!item.flow && !item.wrap && !item.text.contains('\n')) {
        // One line grows with its size: start from the size its measures give, then step.
        Measure& m = measure(font);
        const qreal plain = m.plainWidth(item.text);
        const qreal width = plain >= 0 ? plain : m.metrics.horizontalAdvance(item.text);
        const double ratio =
            std::min(area.width() / std::max(1.0, width), area.height() / std::max(1.0, m.lineHeight));
        int size = std::clamp(int(full * ratio), smallest, full - 1);
        if (fitsAt(size)) {
            for (best = size; best + 1 < full && fitsAt(best + 1);)
                ++best;
        } else {
            while (--size >= smallest && best == 0)
                if (fitsAt(size))
                    best = size;
        }
    } else {
        best = largestFitting(smallest, full - 1, fitsAt);
    }
    drawAt(best > 0 ? best : smallest);
    item.fit = best > 0 ? TextFit::Shrunk : TextFit::Cut;
    if (best > 0 || item.flow)
        return;
    // At the smallest size, the widest letters that fit: a text fits the better the
    // narrower its letters.
    const int widest = largestFitting(kNarrowestTextStretch, 99, [&](int stretch) {
        item.font.stretch = stretch;
        return fits(item, area);
    });
    item.font.stretch = widest > 0 ? widest : kNarrowestTextStretch;
    if (widest > 0)
        item.fit = TextFit::Shrunk;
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
    item.textDrop = 0;
    if (item.text.isEmpty())
        return;
    const QRect area = textArea(item);
    if (fits(item, area))
        return;
    const qreal fullBaseline = firstBaseline(item);
    shrink(item, area);
    // Lower by what the first line's ascent lost, no lower than its box allows.
    item.textDrop =
        std::max(0.0, std::min(fullBaseline - firstBaseline(item), area.height() - textHeight(item, area)));
}

QRectF textPlace(const DrawItem& item)
{
    return QRectF(textArea(item)).translated(0, item.textDrop);
}

} // namespace kuta::report
