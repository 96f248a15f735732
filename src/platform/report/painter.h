#pragma once

// Paints laid-out report pages with QPainter: on screen, to a printer, to PDF.

#include "page.h"

#include <QMarginsF>

class QPainter;
class QPrinter;

namespace kuta::report {

// The font a report item prints with, sized in twips (the painter draws in twips).
QFont twipsFont(const FontSpec& spec);

// Paints one page; the painter's coordinates must be twips (scale it before).
void paintPage(QPainter& painter, const RenderedReport& report, int page);

// Writes the pages to a PDF file, through a temporary file renamed into place.
bool writePdf(const RenderedReport& report, const QString& path, QString* error = nullptr);

// The scale a page prints at on a sheet whose unprintable border (twips) is `border`: 1
// when the report's margins are at least as wide, else the largest scale about the page's
// centre that keeps the content inside the printable area.
double printScale(const RenderedReport& report, const QMarginsF& border);

// Prints pages from..to (1-based, inclusive) on a printer already set up, each scaled by
// printScale() for the printer's unprintable border.
bool printPages(const RenderedReport& report, QPrinter& printer, int from, int to);

} // namespace kuta::report
