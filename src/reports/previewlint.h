#pragma once

// The lint of a preview member row: the row, its template and the schema catalogue hold
// together. The template loads and passes the template lint; every table the row binds
// feeds a report table that exists (of the report, or of the named subreport) and no
// report table is fed twice; each bound table is in the catalogue of its database (a
// per-exam table by its layout), and every field of the report table it feeds reads a
// column the layout has, as the template or the row binds it, and the row's binding names
// columns the layout has; the sections and objects
// the row's texts, logo, layout changes and steps reach exist in the template.
// Its look pass reads the pages a report rendered: a text that does not fit its box even at
// the smallest size the engine draws it in is cut there, and the pass names each one.

#include "reports/reportpreview.h"

#include <QStringList>

namespace kuta::reports {

// One message per fault, each beginning with the member's name; empty when sound.
QStringList lintPreviewMember(const PreviewMember& member,
                              const report::TemplateLibrary& library = report::TemplateLibrary());

// A text of rendered pages not drawn whole at its template's size.
struct TextFitNote
{
    QString report;
    QString object; // the object's name, or its section's when it has none
    QString text;
    int page = 0; // 1-based
    report::TextFit fit = report::TextFit::Whole;
    double scale = 1;
};

// Every text of the pages drawn smaller than its template's size or cut at its box.
QList<TextFitNote> textFitNotes(const QString& reportName, const report::RenderedReport& pages);

// The objects drawn past the page's margins (a rule running off the paper), one message
// per object, beginning with the report's name and naming the first page it does so on.
QStringList lookAtEdges(const QString& reportName, const report::RenderedReport& pages);

// The look pass: one message per text cut at its box, each beginning with the report's name
// and naming the page, the object and the text, and those of lookAtEdges; empty when every
// text prints whole and everything inside the margins.
QStringList lookAtPages(const QString& reportName, const report::RenderedReport& pages);

// The look pass of the pages of a grouped report: one message per page that goes on with a
// group without that group's heading (a group header that prints somewhere in the report),
// per page on which a footer (a group's or the report's) stands alone below the page
// header though the row before it would have fitted there with it, and per group kept
// together (its header marked so) that prints over two pages though it takes no more room
// than a page's body.
QStringList lookAtGroupPages(const report::Template& design, const report::RenderedReport& pages);

} // namespace kuta::reports
