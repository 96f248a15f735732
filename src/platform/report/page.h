#pragma once

// The laid-out report: pages of drawn items in twips, read by the painter and by tests.

#include "template.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

namespace kuta::report {

enum class ItemKind { Text, Field, Line, Box, Picture, Chart };

// How a text or field item's text fits its box (textfit.h): whole at the template's size,
// drawn smaller to fit, or cut at its box even at the smallest size.
enum class TextFit { Whole, Shrunk, Cut };

struct ChartBar
{
    QString label;
    double value = 0;
};

struct DrawItem
{
    ItemKind kind = ItemKind::Text;
    QString name;    // the object's name in its template, may be empty
    QString section; // the section that printed it
    QString text;
    QRect rect; // twips from the page's top-left corner
    FontSpec font;
    Qt::Alignment align = Qt::AlignLeft;
    bool wrap = false; // text objects wrap inside their box, fields stay on one line
    // Growing objects and text in runs: wrapped by the report's own text flow (textflow.h),
    // the same that measured them.
    bool flow = false;
    // Its object is marked to repeat: the item prints again at the top of every further
    // page its record's bands go on to.
    bool repeat = false;
    QList<TextRun> runs;
    TextFit fit = TextFit::Whole;
    double fitScale = 1; // the share of the template's size the text is drawn in
    // Twips its text stands below its text area's top: a text drawn smaller keeps the
    // baseline it has at the template's size (textfit.h).
    double textDrop = 0;
    QColor color = Qt::black;
    QColor background;
    int lineWidth = 15;
    QImage image; // drawn in `rect`, which keeps its proportions inside the object's box
    QString title;
    QList<ChartBar> bars;
    ChartStyle chart; // its plot area relative to `rect`
    // Each cluster's place across the bars' direction, [start, length] from the chart's
    // edge, taken from the objects the template names for them; empty = equal shares.
    QList<QPair<int, int>> barSlots;
};

// A band laid out on a page: its section, where it (or the part of it going on from the
// page before) begins, and the room the whole band takes, blank rest and the parts on other
// pages included.
struct PlacedBand
{
    QString section;
    int top = 0;
    int height = 0;
};

struct Page
{
    QList<DrawItem> items;
    QList<PlacedBand> bands; // the page body's bands, in printing order
};

struct RenderedReport
{
    int pageWidth = 11906; // twips
    int pageHeight = 16838;
    bool landscape = false;
    QMargins margins; // the template's page margins, twips: the content lies inside them
    QList<Page> pages;
    int contentHeight = 0; // a subreport's sections one under the other, twips

    // Texts of text and field items of one page in drawing order (for tests).
    QStringList texts(int page) const;
    // Every text and field item of the report whose object has that name.
    QList<const DrawItem*> itemsNamed(const QString& name) const;
};

// Numbers in Turkish form: "," before the decimals and, when asked, "." between
// thousands; decimals < 0 prints as many as the value needs (up to 10).
QString formatNumber(double value, int decimals, bool thousands);
// A value as a field object prints it: numbers by formatNumber, dates dd.MM.yyyy,
// Null as nothing.
QString formatValue(const QVariant& value, int decimals, bool thousands);

} // namespace kuta::report
