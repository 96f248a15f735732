/*
 * Lays out wrapped, multi-font text as a stack of QTextLayout paragraphs, and uses that one layout
 * to measure height, find the first baseline and paint. Each call to flowHeight, flowBaseline or
 * paintFlow rebuilds the layout through layoutFlow. Measuring and drawing therefore break lines in
 * the same places.
 */
#include "textflow.h"

#include "painter.h"
#include "textfit.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <memory>
#include <vector>

namespace kuta::report {

namespace {

// The item's paragraphs laid out in its width, one under the other from y = 0.
struct Flow
{
    // One layout for each "\n"-separated paragraph. Line positions run on across paragraphs, so
    // every paragraph is drawn from the same origin.
    std::vector<std::unique_ptr<QTextLayout>> paragraphs;
    // Running total of line heights, which is where the next line's top is placed.
    qreal height = 0;
};

Flow layoutFlow(const DrawItem& item)
{
    Flow flow;
    QList<TextRun> runs = item.runs;
    // An item without runs is laid out as one run of its own text and font.
    if (runs.isEmpty())
        runs.append({item.text, item.font});
    QTextOption option(item.align == Qt::AlignJustify ? Qt::AlignJustify : item.align);
    // A word wider than the line is broken inside the word, not left to overflow.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QFont base = twipsFont(item.font);
    const int width = textArea(item).width();

    // Paragraphs as text plus the font ranges of their runs.
    QString text;
    QList<QTextLayout::FormatRange> formats;
    // Closes the paragraph gathered so far, breaks it into lines, and clears the buffers for the
    // next one.
    auto finish = [&] {
        auto layout = std::make_unique<QTextLayout>(text, base);
        layout->setTextOption(option);
        layout->setFormats(formats);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            // Leading counts toward each line's height, so it is part of the item's height.
            line.setLeadingIncluded(true);
            // A zero or negative area width is raised to 1.
            line.setLineWidth(std::max(1, width));
            line.setPosition(QPointF(0, flow.height));
            flow.height += line.height();
        }
        layout->endLayout();
        flow.paragraphs.push_back(std::move(layout));
        text.clear();
        formats.clear();
    };
    // Runs without "\n" add to the same paragraph, so a bold run and a regular run can share one
    // line.
    for (const TextRun& run : runs) {
        const QStringList parts = run.text.split('\n');
        for (int i = 0; i < parts.size(); ++i) {
            if (i > 0)
                finish();
            // An empty part adds no format range, but the paragraph break before it still happens.
            if (parts[i].isEmpty())
                continue;
            QTextCharFormat format;
            format.setFont(twipsFont(run.font));
            // The range starts at the paragraph text's current length, so it covers exactly the
            // characters appended next.
            formats.append({int(text.size()), int(parts[i].size()), format});
            text += parts[i];
        }
    }
    finish();
    return flow;
}

} // namespace

int flowHeight(const DrawItem& item)
{
    // Rounds up, so a fraction of a twip still counts as a whole twip of height.
    return int(std::ceil(layoutFlow(item).height));
}

qreal flowBaseline(const DrawItem& item)
{
    const Flow flow = layoutFlow(item);
    // Skips paragraphs that have no lines. Returns 0 when there are none.
    for (const auto& paragraph : flow.paragraphs)
        if (paragraph->lineCount() > 0) {
            const QTextLine line = paragraph->lineAt(0);
            return line.y() + line.ascent();
        }
    return 0;
}

void paintFlow(QPainter& painter, const DrawItem& item)
{
    const Flow flow = layoutFlow(item);
    // Pen width 0 is a cosmetic pen.
    painter.setPen(QPen(item.color, 0));
    for (const auto& paragraph : flow.paragraphs)
        paragraph->draw(&painter, textPlace(item).topLeft());
}

} // namespace kuta::report
