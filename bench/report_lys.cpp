// report_bench case of the LYS1 pre-printed A5 card: a card for every student, each with
// the student's rows of the linked YGS exam and of the LYS2 and LYS3 companions, three
// tables of as many rows linked by the student number, two cards a sheet.

#include "reportbench.h"

#include "reports/memberareas.h"

#include <cstdio>

using kuta::report::DataTable;
using kuta::report::Report;
using kuta::report::Template;

namespace {

// The rows under the column names the table's fields read (a field's `source`).
DataTable asSourceColumns(const kuta::report::TableDef& table, const DataTable& rows)
{
    QStringList columns;
    for (const auto& f : table.fields)
        columns.append(f.source.isEmpty() ? f.name : f.source);
    DataTable out(columns);
    for (int r = 0; r < rows.rowCount(); ++r)
        out.addRow(rows.row(r));
    return out;
}

// Rows for each linked table of the card (its tables 2, 3 and 4): the same student
// numbers as the card's own rows, each table in the reverse order.
std::vector<DataTable> linkedRows(const Template& design, int rows)
{
    std::vector<DataTable> out;
    for (int k = 1; k < design.tables.size(); ++k) {
        Template linked = design;
        std::swap(linked.tables[0], linked.tables[k]);
        const DataTable forward = rowsFor(linked, rows);
        DataTable reversed(forward.fields());
        for (int r = forward.rowCount() - 1; r >= 0; --r)
            reversed.addRow(forward.row(r));
        out.push_back(asSourceColumns(design.tables[k], reversed));
    }
    return out;
}

bool runOver(const Template& design, int rows, const char* title, DesignTimes* best)
{
    const DataTable own = asSourceColumns(design.tables[0], rowsFor(design, rows));
    const std::vector<DataTable> linked = linkedRows(design, rows);
    return runDesign(
        title, design, own, nullptr,
        [&](Report& r) {
            for (size_t k = 0; k < linked.size(); ++k)
                r.setDataSource(linked[k], int(k) + 2);
            kuta::reports::addHalfCardHeightHook(r, "Section3", 8400);
        },
        best);
}

// The card over `rows` students and over a tenth of them: the time ratio of the two.
bool runKarneLys1YarimMatbu(int rows)
{
    return runTenthAndAll("KarneLYS1yarimMatbu", rows, runOver);
}

const bool added = addReportBenchCase("KarneLYS1yarimMatbu", runKarneLys1YarimMatbu);

} // namespace
