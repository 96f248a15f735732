#pragma once

// Wrapped text laid out the same way for measuring and for painting: the engine asks how
// tall a growing text or field becomes in its width, and the painter draws it with the
// very same line breaks, so that what grew is what prints. Text in several runs of
// different fonts (a bold heading and regular text in one paragraph) goes the same way;
// a "\n" starts a new paragraph.

#include "page.h"

class QPainter;

namespace kuta::report {

// The height in twips that the item's text (its runs, when it has some) takes wrapped in
// the width of its text area (the box less its side margins, textfit.h).
int flowHeight(const DrawItem& item);

// The first line's baseline, twips below the top of the item's text laid out as
// flowHeight lays it out.
qreal flowBaseline(const DrawItem& item);

// Paints the item's text wrapped in its text area, from its place (textPlace).
void paintFlow(QPainter& painter, const DrawItem& item);

} // namespace kuta::report
