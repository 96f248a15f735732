#pragma once

// What report_bench's cases share: rendering a template to PDF against drawing the same
// items straight, and the list of cases the report areas add in their report_<area>.cpp.

#include "platform/report/engine.h"

#include <functional>
#include <vector>

// The same texts, lines, charts and fonts of `r`, drawn straight into a PDF at `path`;
// the time it took, in nanoseconds.
qint64 drawDirect(const kuta::report::RenderedReport& r, const QString& path);

// Renders `design` over `data` (and `second` as its table 2) to PDF, best of three after
// a warm-up, and prints the figures with the ratio to drawing the same pages straight.
// `prepare` (when given) runs on each report before it renders: hooks, parameters, a
// subreport's tables. `best` (when given) takes the best times, in nanoseconds.
struct DesignTimes
{
    qint64 layout = 0, total = 0, direct = 0; // layout; layout and PDF; the same drawn straight
};
bool runDesign(const char* title, const kuta::report::Template& design, const kuta::report::DataTable& data,
               const kuta::report::DataTable* second = nullptr,
               const std::function<void(kuta::report::Report&)>& prepare = {}, DesignTimes* best = nullptr);

// Loads the program's template `name` and runs `runOver` over a tenth of `rows` and over
// `rows`, then prints the time ratio of the two (target within 11) with the ratios of
// layout alone and of the same pages drawn straight.
bool runTenthAndAll(const char* name, int rows,
                    const std::function<bool(const kuta::report::Template& design, int rows,
                                             const char* title, DesignTimes* best)>& runOver);

// Rows for one of the program's templates: every field of its first table, texts as
// names, group numbers (1 to `groups`, in runs) and student numbers, numbers spread over
// a range.
kuta::report::DataTable rowsFor(const kuta::report::Template& design, int count, int groups = 20);

struct ReportBenchCase
{
    const char* name;
    bool (*run)(int rows); // `rows` is the command line's row count (2,000 when not given)
};

std::vector<ReportBenchCase>& reportBenchCases();
// Adds a case; a report_<area>.cpp calls it from a static initialiser:
//   static const bool added = addReportBenchCase("KarneYGS", runKarneYgs);
bool addReportBenchCase(const char* name, bool (*run)(int rows));
