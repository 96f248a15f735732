/*
 * Paints laid-out report pages, whose coordinates are twips, onto a QPainter, and drives two
 * outputs from that one routine: a PDF written through a QSaveFile, and a printer with a chosen
 * page range. paintPage walks one page's draw items in order and keeps the current font and pen
 * between items so that it only changes them when an item needs different ones. printScale and
 * printPages shrink a page about its centre when the printer's unprintable border is wider than
 * the report's margins. Report::exportPdf hands the report's rendered pages to writePdf and keeps
 * any error message.
 */
#include "painter.h"

#include "chartpainter.h"
#include "engine.h"
#include "textfit.h"
#include "textflow.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace kuta::report {

namespace {

// Liberation stands in for the fonts the templates name.
QString familyFor(const QString& family)
{
    // Family names match without regard to case; any family not listed here is returned unchanged.
    if (family.compare("Arial", Qt::CaseInsensitive) == 0 ||
        family.compare("MS Sans Serif", Qt::CaseInsensitive) == 0)
        return "Liberation Sans";
    if (family.compare("Times New Roman", Qt::CaseInsensitive) == 0)
        return "Liberation Serif";
    if (family.compare("Courier New", Qt::CaseInsensitive) == 0)
        return "Liberation Mono";
    return family;
}

} // namespace

QFont twipsFont(const FontSpec& spec)
{
    QFont font(familyFor(spec.family));
    // Points times 20 gives twips, so a size of 10 becomes a pixel size of 200, and the painter
    // then draws it in twip coordinates; the size is never allowed below 1.
    font.setPixelSize(std::max(1, int(std::lround(spec.size * 20))));
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    if (spec.stretch != 100)
        font.setStretch(spec.stretch);
    return font;
}

void paintPage(QPainter& p, const RenderedReport& report, int page)
{
    if (page < 0 || page >= report.pages.size())
        return;
    // These hold the font last set on the painter so that a run of items with equal FontSpecs sets
    // it only once; haveFont is cleared after flowed text and charts because those paint with
    // their own fonts.
    QFont current;
    FontSpec currentSpec;
    bool haveFont = false;
    for (const DrawItem& item : report.pages[page].items) {
        switch (item.kind) {
        case ItemKind::Text:
        case ItemKind::Field: {
            if (item.background.isValid())
                p.fillRect(item.rect, item.background);
            if (item.text.isEmpty())
                break;
            if (item.flow) {
                paintFlow(p, item);
                haveFont = false;
                break;
            }
            if (!haveFont || !(currentSpec == item.font)) {
                current = twipsFont(item.font);
                currentSpec = item.font;
                haveFont = true;
                p.setFont(current);
            }
            // Text uses a cosmetic pen of width 0; the pen is replaced only when its colour or
            // width differs from what the item needs.
            if (p.pen().color() != item.color || p.pen().widthF() != 0)
                p.setPen(QPen(item.color, 0));
            int flags = int(item.align) | Qt::AlignTop;
            if (item.wrap)
                flags |= Qt::TextWordWrap;
            p.drawText(textPlace(item), flags, item.text); // cut at its box when it does not fit
            break;
        }
        case ItemKind::Line:
            p.setPen(QPen(item.color, item.lineWidth));
            // A line is drawn horizontally along the rect's top edge unless the rect is taller
            // than it is wide; for example, 1000 by 15 gives a horizontal line, and 15 by 1000 a
            // vertical one down its left edge.
            if (item.rect.height() == 0 || item.rect.width() >= item.rect.height())
                p.drawLine(item.rect.left(), item.rect.top(), item.rect.left() + item.rect.width(),
                           item.rect.top());
            else
                p.drawLine(item.rect.left(), item.rect.top(), item.rect.left(),
                           item.rect.top() + item.rect.height());
            break;
        case ItemKind::Box:
            p.setPen(QPen(item.color, item.lineWidth));
            p.setBrush(item.background.isValid() ? QBrush(item.background) : QBrush(Qt::NoBrush));
            p.drawRect(item.rect);
            // The brush is reset so that later items do not inherit this box's fill.
            p.setBrush(Qt::NoBrush);
            break;
        case ItemKind::Picture: p.drawImage(item.rect, item.image); break;
        case ItemKind::Chart:
            paintChart(p, item);
            haveFont = false;
            break;
        }
    }
}

bool writePdf(const RenderedReport& report, const QString& path, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QString("Dosya yazılamadı: %1").arg(path);
        return false;
    }
    {
        // The inner scope ends the QPainter and the writer before commit(), so the PDF is finished
        // before the temporary file is renamed into place.
        QPdfWriter writer(&file);
        writer.setResolution(kTwipsPerInch);
        // Twips divided by 20 give points. The size always has the short side as its width, and
        // the orientation then turns it; a 16000 by 12000 twip page becomes 600 by 800 points in
        // landscape.
        const double w = std::min(report.pageWidth, report.pageHeight) / 20.0;
        const double h = std::max(report.pageWidth, report.pageHeight) / 20.0;
        writer.setPageSize(QPageSize(QSizeF(w, h), QPageSize::Point, QString(), QPageSize::FuzzyMatch));
        writer.setPageOrientation(report.pageWidth > report.pageHeight ? QPageLayout::Landscape
                                                                       : QPageLayout::Portrait);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setCreator("KUTA");
        QPainter painter(&writer);
        for (int i = 0; i < report.pages.size(); ++i) {
            if (i > 0)
                writer.newPage();
            paintPage(painter, report, i);
        }
        // With no pages, a single white twip is still filled so that the page the painter opened
        // has some content.
        if (report.pages.isEmpty())
            painter.fillRect(QRect(0, 0, 1, 1), Qt::white);
    }
    if (!file.commit()) {
        if (error)
            *error = QString("Dosya yazılamadı: %1").arg(path);
        return false;
    }
    return true;
}

double printScale(const RenderedReport& report, const QMarginsF& border)
{
    // Worked example for one side: a half-width cx of 6000, a left margin of 200 and a border of
    // 500 give a reach of 5800 and a scale of 5500/5800, about 0.948. Scaled about the centre, the
    // content edge then lands exactly on the border. A side whose margin already covers its border
    // yields 1.
    const double cx = report.pageWidth / 2.0, cy = report.pageHeight / 2.0;
    const QMargins& m = report.margins;
    // Each side: the content's edge, `from` the centre, must come within the border.
    const auto fit = [](double centre, double margin, double unprintable) {
        const double reach = centre - margin;
        return reach > 0 && margin < unprintable ? std::max(0.0, centre - unprintable) / reach : 1.0;
    };
    return std::min({1.0, fit(cx, m.left(), border.left()), fit(cx, m.right(), border.right()),
                     fit(cy, m.top(), border.top()), fit(cy, m.bottom(), border.bottom())});
}

bool printPages(const RenderedReport& report, QPrinter& printer, int from, int to)
{
    // A to of 0 or less means the last page, and both ends are clamped to the pages that exist.
    // With 5 pages, 3..9 prints 3..5. With no pages, from exceeds to and nothing is begun on the
    // printer.
    from = std::max(1, from);
    to = std::min(int(report.pages.size()), to <= 0 ? int(report.pages.size()) : to);
    if (from > to)
        return false;
    // With full-page mode, coordinates start at the sheet's corner rather than the printable area,
    // which printScale's border arithmetic relies on.
    printer.setFullPage(true);
    printer.setPageOrientation(report.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const double scale = printer.resolution() / double(kTwipsPerInch);
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Point);
    // The layout was switched to points, so multiplying by 20 gives the border in the twips that
    // printScale expects.
    const QMarginsF border = layout.minimumMargins() * 20; // points to twips
    const double fit = printScale(report, border);
    for (int page = from; page <= to; ++page) {
        if (page > from)
            printer.newPage();
        // Saving and restoring around each page keeps the scaling from piling up across pages; the
        // fit scaling is applied about the page centre.
        painter.save();
        painter.scale(scale, scale);
        if (fit < 1) {
            painter.translate(report.pageWidth / 2.0, report.pageHeight / 2.0);
            painter.scale(fit, fit);
            painter.translate(-report.pageWidth / 2.0, -report.pageHeight / 2.0);
        }
        paintPage(painter, report, page - 1);
        painter.restore();
    }
    return painter.end();
}

bool Report::exportPdf(const QString& path)
{
    const RenderedReport& rendered = pages();
    if (!isRendered())
        return false;
    QString error;
    if (!writePdf(rendered, path, &error)) {
        error_ = error;
        return false;
    }
    return true;
}

} // namespace kuta::report
