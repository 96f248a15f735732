#pragma once

// The lint of a preview member row: the row, its template and the schema catalogue hold
// together. The template loads and passes the template lint; every table the row binds
// feeds a report table that exists (of the report, or of the named subreport) and no
// report table is fed twice; each bound table is in the catalogue of its database (a
// per-exam table by its layout), and every field of the report table it feeds reads a
// column the layout has, as the template or the row binds it, and the row's binding names
// columns the layout has; the sections and objects
// the row's texts, logo, layout changes and steps reach exist in the template.

#include "reports/reportpreview.h"

#include <QStringList>

namespace kuta::reports {

// One message per fault, each beginning with the member's name; empty when sound.
QStringList lintPreviewMember(const PreviewMember& member,
                              const report::TemplateLibrary& library = report::TemplateLibrary());

} // namespace kuta::reports
