#pragma once

// How the text of a text or field item sits in its box. Every text keeps a small inner
// margin at its box's left and right, so that two boxes laid side by side never print as
// one. A text that does not fit its box at the template's size (wider than the box, or
// more lines than the box holds) is drawn smaller, down to three quarters of that size;
// one that does not fit even then is drawn at that smallest size in narrower letters, down
// to half their width (a long name in its list's name box). Only a text that does not fit
// even so is cut at its box, and the item says so, for the template lint's look at the
// pages: the engine never cuts a text without saying. Texts that grow with their box are
// laid out by textflow.h and never shrink.
//
// Every text stands at the top of its box. One drawn smaller stands lower by as much as
// its first line's ascent shrank, as far as its box leaves room below it: its baseline is
// the one it has at the template's size, so a shrunk total and the count beside it, set
// in one row at one size, print on one line.

#include "page.h"

namespace kuta::report {

// Twips kept free at each side of a text, inside its box.
constexpr int kTextMargin = 30;
// The smallest share of the template's size a text is drawn in to fit.
constexpr double kSmallestTextScale = 0.75;
// The narrowest its letters are drawn at that size, percent of their width (FontSpec::stretch).
constexpr int kNarrowestTextStretch = 50;

// The part of the item's box its text is laid out in: the box less the side margins
// (less for a box too narrow to give them).
QRect textArea(const DrawItem& item);

// Draws the item's text (its runs, when it has some) as large as fits its text area, at
// most the template's size and at least kSmallestTextScale of it, and, where even that is
// too large, a text without runs in letters as wide as fits, down to kNarrowestTextStretch:
// sets the fonts' sizes and stretch, `fit`, `fitScale` and `textDrop`.
void fitText(DrawItem& item);

// Where the item's text is drawn from: its text area, `textDrop` lower.
QRectF textPlace(const DrawItem& item);

} // namespace kuta::report
