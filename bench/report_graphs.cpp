// report_bench case "GenelGrafik": the ÖSS subject graph (twenty charts of group
// averages) over a result table of at least 100,000 rows in 40 groups, laid out and
// written to PDF by the engine, against the raw limit measured in the same run: one pass
// over the rows summing the twenty charted nets per group, and the same bars and texts
// drawn straight into a PDF with QPainter.

#include "reportbench.h"

#include "reports/members.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace kuta::report;

namespace {

constexpr int kGroups = 40;

// The raw pass: every charted field summed per group in one walk over the rows; the
// averages by group (in group order) and field.
std::vector<std::vector<double>> groupAverages(const DataTable& data)
{
    const int fields = int(data.fields().size()) - 1;
    QHash<QString, int> slot;
    std::vector<std::vector<double>> sums;
    std::vector<int> counts;
    for (int r = 0; r < data.rowCount(); ++r) {
        const auto& row = data.row(r);
        const QString group = row[0].toString();
        auto it = slot.find(group);
        if (it == slot.end()) {
            it = slot.insert(group, int(sums.size()));
            sums.emplace_back(size_t(fields), 0.0);
            counts.push_back(0);
        }
        std::vector<double>& s = sums[size_t(*it)];
        for (int c = 0; c < fields; ++c)
            s[size_t(c)] += row[size_t(c + 1)].toDouble();
        ++counts[size_t(*it)];
    }
    QStringList order = slot.keys();
    order.sort();
    std::vector<std::vector<double>> averages;
    for (const QString& g : order) {
        std::vector<double> a = sums[size_t(slot[g])];
        for (double& v : a)
            v /= counts[size_t(slot[g])];
        averages.push_back(a);
    }
    return averages;
}

bool runGenelGrafik(int rows)
{
    kuta::reports::loadReportTemplates();
    const auto design = TemplateLibrary().load("GenelGrafik");
    if (!design) {
        std::fprintf(stderr, "GenelGrafik: template does not load\n");
        return false;
    }
    const DataTable data = rowsFor(*design, std::max(rows, 100000), kGroups);
    QTemporaryDir dir;
    qint64 bestEngine = -1, bestRaw = -1;
    int pages = 0;
    for (int run = 0; run < 4; ++run) {
        Report report(*design);
        report.setDataSource(data);
        QElapsedTimer timer;
        timer.start();
        if (!report.render() || !report.exportPdf(dir.filePath("engine.pdf"))) {
            std::fprintf(stderr, "GenelGrafik: %s\n", qPrintable(report.lastError()));
            return false;
        }
        const qint64 engine = timer.nsecsElapsed();
        timer.restart();
        const auto averages = groupAverages(data);
        const qint64 raw = timer.nsecsElapsed() + drawDirect(report.pages(), dir.filePath("raw.pdf"));
        pages = int(report.pages().pages.size());
        // The two did the same work: the first chart's bars are the raw pass's Türkçe averages.
        const auto charts = report.pages().itemsNamed("Graph1");
        if (charts.size() != 1 || charts[0]->bars.size() != int(averages.size()) ||
            std::abs(charts[0]->bars[0].value - averages[0][0]) > 1e-6) {
            std::fprintf(stderr, "GenelGrafik: the chart and the raw pass differ\n");
            return false;
        }
        if (run == 0)
            continue;
        bestEngine = bestEngine < 0 ? engine : std::min(bestEngine, engine);
        bestRaw = bestRaw < 0 ? raw : std::min(bestRaw, raw);
    }
    std::printf("GenelGrafik: rows %d in %d groups, pages %d\n", data.rowCount(), kGroups, pages);
    std::printf("  engine (layout + PDF) %.1f ms; raw averages pass + same bars and texts drawn straight "
                "%.1f ms; GenelGrafik ratio %.2f (target within 3)\n",
                bestEngine / 1e6, bestRaw / 1e6, double(bestEngine) / double(bestRaw));
    return true;
}

const bool added = addReportBenchCase("GenelGrafik", runGenelGrafik);

} // namespace
