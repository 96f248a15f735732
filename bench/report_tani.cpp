// report_bench case of the TANI lists: the four-course list by group and gender over a
// large exam, its rows gathered by group and gender (twenty groups arriving in rank
// order, the genders mixed), four blank columns filled on every line and the identity
// switch, against drawing the same pages straight.
//   build/bench/report_bench 20000 ListeTGC

#include "reportbench.h"

#include "reports/memberareas.h"
#include "reports/members.h"

#include <cstdio>

using namespace kuta::report;

namespace {

// Students as the rank index delivers them: group by group is not their order, and the
// genders alternate within a group.
DataTable students(const Template& design, int count)
{
    const DataTable plain = rowsFor(design, count);
    DataTable rows(plain.fields());
    const int grno = plain.column("E_Grno"), tt = plain.column("tt");
    for (int i = 0; i < count; ++i) {
        std::vector<QVariant> row = plain.row(i);
        row[size_t(grno)] = QString::number(1 + (i * 7) % 20);
        row[size_t(tt)] = i % 3;
        rows.addRow(row);
    }
    return rows;
}

bool runListeTgc(int rows)
{
    kuta::reports::loadReportTemplates();
    const auto design = TemplateLibrary().load("ListeTGC");
    if (!design) {
        std::fprintf(stderr, "ListeTGC does not load\n");
        return false;
    }
    const DataTable data = students(*design, rows);
    return runDesign("ListeTGC", *design, data, nullptr, [](Report& r) {
        const char* blanks[][2] = {
            {"Field11", "Text10"}, {"Field13", "Text45"}, {"Field14", "Text46"}, {"Field15", "Text47"}};
        for (const auto& b : blanks)
            kuta::reports::addBlankCountHook(r, "Section3", 30, {b[0]}, b[1]);
        r.addFormatHook("Section3", [](SectionFormat& f) {
            f.setSuppress("Field32", true);
            f.setSuppress("Field3", false);
        });
    });
}

const bool added = addReportBenchCase("ListeTGC", runListeTgc);

} // namespace
