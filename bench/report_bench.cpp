// Time of reports rendered to PDF by the report engine, against drawing the same texts
// straight with QPainter into a QPdfWriter: a 2,000-row grouped list with summaries, and
// cards whose comments grow and whose group footers carry a bar chart; and the program's
// grouped Fen/SBS list ListeFT over as many rows.
// The report areas add their own cases in report_<area>.cpp (see reportbench.h).
// Run: build/bench/report_bench [rows] [case name]

#include "reportbench.h"

#include "platform/report/painter.h"
#include "reports/members.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>

using namespace kuta::report;

namespace {

// A landscape list grouped by class: the basla formula keeps the record number where the current
// group began (the first record, or one whose e_grno differs from the previous), and sira turns it
// into the place inside the group; a group starting at record 41 gives record 43 the number 43 -
// 41 + 1 = 3. The score is coloured when it is below its group's average, so each detail row reads
// a group summary.
const char* kTemplate = R"J({
  "name": "BenchList",
  "page": {"orientation": "landscape", "margins": {"top": 500, "bottom": 500, "left": 500, "right": 500}},
  "tables": [{"alias": "osmaster", "fields": [{"name": "e_derno", "type": "text"}, {"name": "e_adi", "type": "text"},
     {"name": "e_grno", "type": "text"}, "e_td", "e_ty", "e_tn", "e_md", "e_my", "e_mn", "e_toppuan"]}],
  "formulas": [
    {"name": "basla", "text": ["numberVar bas;", "if OnFirstRecord then bas := RecordNumber",
                                "else if {osmaster.e_grno} <> Previous ({osmaster.e_grno}) then bas := RecordNumber", "else bas"]},
    {"name": "sira", "text": "RecordNumber - {@basla} + 1"},
    {"name": "grupOrt", "text": "Average ({osmaster.e_toppuan}, {osmaster.e_grno})"},
    {"name": "genelOrt", "text": "Average ({osmaster.e_toppuan})"}],
  "groups": [{"field": "osmaster.e_grno"}],
  "sections": [
    {"name": "Section2", "kind": "pageHeader", "height": 700, "objects": [
      {"name": "Text1", "kind": "text", "text": "Deneme Sınavı Sonuç Listesi", "left": 0, "top": 0, "width": 8000, "height": 300,
       "font": {"size": 12, "bold": true}},
      {"kind": "text", "text": "Sıra", "left": 0, "top": 400, "width": 500, "height": 250, "font": {"bold": true}},
      {"kind": "text", "text": "No", "left": 600, "top": 400, "width": 700, "height": 250, "font": {"bold": true}},
      {"kind": "text", "text": "Adı Soyadı", "left": 1400, "top": 400, "width": 3000, "height": 250, "font": {"bold": true}},
      {"kind": "text", "text": "Puan", "left": 9800, "top": 400, "width": 1200, "height": 250, "font": {"bold": true}},
      {"kind": "line", "left": 0, "top": 680, "width": 15000, "height": 0}]},
    {"name": "Section6", "kind": "groupHeader", "group": 1, "height": 300, "objects": [
      {"kind": "text", "text": "Grup", "left": 0, "top": 0, "width": 600, "height": 250, "font": {"bold": true}},
      {"kind": "field", "groupName": 1, "left": 700, "top": 0, "width": 800, "height": 250, "font": {"bold": true}}]},
    {"name": "Section3", "kind": "details", "height": 250, "objects": [
      {"kind": "field", "source": "{@sira}", "left": 0, "top": 0, "width": 500, "height": 240},
      {"kind": "field", "source": "{osmaster.e_derno}", "left": 600, "top": 0, "width": 700, "height": 240},
      {"kind": "field", "source": "{osmaster.e_adi}", "left": 1400, "top": 0, "width": 3000, "height": 240},
      {"kind": "field", "source": "{osmaster.e_td}", "left": 4500, "top": 0, "width": 600, "height": 240},
      {"kind": "field", "source": "{osmaster.e_ty}", "left": 5200, "top": 0, "width": 600, "height": 240},
      {"kind": "field", "source": "{osmaster.e_tn}", "decimals": 2, "left": 5900, "top": 0, "width": 700, "height": 240},
      {"kind": "field", "source": "{osmaster.e_md}", "left": 6700, "top": 0, "width": 600, "height": 240},
      {"kind": "field", "source": "{osmaster.e_my}", "left": 7400, "top": 0, "width": 600, "height": 240},
      {"kind": "field", "source": "{osmaster.e_mn}", "decimals": 2, "left": 8100, "top": 0, "width": 700, "height": 240},
      {"kind": "field", "source": "{osmaster.e_toppuan}", "decimals": 3, "thousands": true, "left": 9800, "top": 0, "width": 1200, "height": 240,
       "colors": [{"if": "{osmaster.e_toppuan} < {@grupOrt}", "color": "#a00000"}]}]},
    {"name": "Section7", "kind": "groupFooter", "group": 1, "height": 300, "objects": [
      {"kind": "text", "text": "Ortalamalar", "left": 1400, "top": 0, "width": 2000, "height": 250},
      {"kind": "field", "source": "Average ({osmaster.e_tn}, {osmaster.e_grno})", "decimals": 2, "left": 5900, "top": 0, "width": 700, "height": 250},
      {"kind": "field", "source": "Average ({osmaster.e_mn}, {osmaster.e_grno})", "decimals": 2, "left": 8100, "top": 0, "width": 700, "height": 250},
      {"kind": "field", "source": "{@grupOrt}", "decimals": 3, "left": 9800, "top": 0, "width": 1200, "height": 250}]},
    {"name": "Section4", "kind": "reportFooter", "height": 300, "objects": [
      {"kind": "text", "text": "Genel Ortalama", "left": 1400, "top": 0, "width": 2000, "height": 250},
      {"kind": "field", "source": "{@genelOrt}", "decimals": 3, "left": 9800, "top": 0, "width": 1200, "height": 250}]},
    {"name": "Section5", "kind": "pageFooter", "height": 300, "objects": [
      {"kind": "field", "source": "PageNumber", "left": 14000, "top": 0, "width": 800, "height": 250}]}]})J";

// One card per student: a growing comment pushes the score below it down, and every
// class ends with a chart of its students' scores and one of the subject averages.
const char* kGrowTemplate = R"J({
  "name": "BenchCards",
  "page": {"margins": {"top": 500, "bottom": 500, "left": 500, "right": 500}},
  "tables": [{"alias": "osmaster", "fields": [{"name": "e_derno", "type": "text"}, {"name": "e_adi", "type": "text"},
     {"name": "e_grno", "type": "text"}, {"name": "yorum", "type": "text"}, "e_tn", "e_mn", "e_toppuan"]}],
  "groups": [{"field": "osmaster.e_grno"}],
  "sections": [
    {"name": "D", "kind": "details", "height": 900, "defaults": {"height": 240, "font": {"size": 9}}, "objects": [
      {"name": "No", "source": "{osmaster.e_derno}", "at": [0, 0, 700]},
      {"name": "Ad", "source": "{osmaster.e_adi}", "at": [800, 0, 3000]},
      {"name": "Yorum", "source": "{osmaster.yorum}", "at": [0, 300, 10000], "grow": true},
      {"name": "Puan", "source": "{osmaster.e_toppuan}", "decimals": 2, "at": [0, 600, 1200]},
      {"name": "Baslik", "at": [1300, 600, 8000], "grow": true,
       "runs": [{"text": "Not:", "bold": true}, " puan ağırlıklı toplamdır."]}]},
    {"name": "GF", "kind": "groupFooter", "group": 1, "height": 3400, "objects": [
      {"name": "Puanlar", "kind": "chart", "records": true, "label": "{osmaster.e_derno}", "value": "{osmaster.e_toppuan}",
       "decimals": 0, "axis": true, "at": [0, 100, 7000, 3200]},
      {"name": "Dersler", "kind": "chart", "orientation": "horizontal", "decimals": 1,
       "series": [{"name": "Türkçe", "color": "#3060a0"}, {"name": "Matematik", "color": "#d08030"}],
       "bars": [{"label": "Ortalama", "value": "Average ({osmaster.e_tn}, {osmaster.e_grno})"},
                {"label": "", "value": "Average ({osmaster.e_mn}, {osmaster.e_grno})"}],
       "at": [7200, 100, 3600, 3200]}]}]})J";

// Builds `count` rows in the column order given to the table. Each row's values follow from its
// index alone, so every run and both drawing paths see the same data.
DataTable students(int count)
{
    DataTable t(
        {"e_derno", "e_adi", "e_grno", "e_td", "e_ty", "e_tn", "e_md", "e_my", "e_mn", "e_toppuan", "yorum"});
    const QString comment =
        "Dersleri düzenli izliyor; matematikte problem çözme hızını artırmalı, Türkçede okuduğunu "
        "anlama çalışmalarını sürdürmeli. ";
    const QStringList names = {"Ali",   "Ayşe",   "Çağla", "Deniz",  "Emre",
                               "Fatma", "Gökhan", "Hülya", "İsmail", "Şule"};
    for (int i = 0; i < count; ++i) {
        // Worked for i = 5: td 4, ty 6, md 26, my 4, so e_tn = 4 - 1.5 = 2.5, e_mn = 26 - 1 = 25
        // and e_toppuan = 100 + 11.25 + 81.25 = 192.5.
        const int td = (i * 7) % 31, ty = (i * 3) % 9, md = (i * 11) % 29, my = (i * 5) % 7;
        // The number is zero-padded to five digits (i = 0 gives "00001"). The class is 1 + (i ×
        // 13) % 20, so the 20 classes are spread through the rows rather than in blocks (i = 5
        // gives class 6). The comment is repeated one to three times, which gives the cards three
        // heights.
        t.addRow({QString("%1").arg(i + 1, 5, 10, QChar('0')),
                  names[i % 10] + " Öğrenci " + QString::number(i), QString::number(1 + (i * 13) % 20), td,
                  ty, td - ty / 4.0, md, my, md - my / 4.0,
                  100 + 4.5 * (td - ty / 4.0) + 3.25 * (md - my / 4.0), comment.repeated(1 + i % 3)});
    }
    return t;
}

} // namespace

// The same texts, lines and fonts, drawn straight into a PDF.
qint64 drawDirect(const RenderedReport& r, const QString& path)
{
    // The clock starts before the writer is made, so setting up the PDF counts on this side as
    // well.
    QElapsedTimer timer;
    timer.start();
    QPdfWriter writer(path);
    // With this resolution the rectangles of the rendered items are used as they are, with no
    // scaling.
    writer.setResolution(kTwipsPerInch);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    // A single font serves every text, whatever font the item was given.
    QFont regular("Liberation Sans");
    regular.setPixelSize(200);
    painter.setFont(regular);
    for (int p = 0; p < r.pages.size(); ++p) {
        // Every page but the first is started here, because the writer opens with one page
        // already.
        if (p > 0)
            writer.newPage();
        for (const DrawItem& item : r.pages[p].items) {
            // A line is drawn along the top edge of its rectangle, so its height plays no part.
            if (item.kind == ItemKind::Line) {
                painter.drawLine(item.rect.topLeft(), item.rect.topRight());
            } else if (item.kind == ItemKind::Chart) {
                // The bars as plain rectangles with their labels.
                painter.drawRect(item.rect);
                // The slot is the chart width divided by the bar count, with at least one bar
                // assumed so an empty chart does not divide by zero. A width of 7000 with 20 bars
                // gives slots of 350 and bars 175 wide.
                const int slot = item.rect.width() / std::max(1, int(item.bars.size()));
                for (int i = 0; i < item.bars.size(); ++i) {
                    // Every bar is 2000 high whatever its value, anchored at the chart's bottom;
                    // only the cost of drawing is compared, not the chart's look.
                    const QRect bar(item.rect.left() + i * slot, item.rect.bottom() - 2000, slot / 2, 2000);
                    painter.fillRect(bar, Qt::darkBlue);
                    painter.drawText(bar.translated(0, -200), Qt::AlignHCenter | Qt::AlignBottom,
                                     formatNumber(item.bars[i].value, 0, false));
                    // The label box starts at the bar's bottom, and top alignment puts the text
                    // just below the bar.
                    painter.drawText(bar.translated(0, 2000), Qt::AlignHCenter | Qt::AlignTop,
                                     item.bars[i].label);
                }
            } else {
                // Each text keeps its own horizontal alignment, sits at the top of its box and
                // wraps only when the item asks for it.
                painter.drawText(item.rect,
                                 int(item.align) | Qt::AlignTop | (item.wrap ? Qt::TextWordWrap : 0),
                                 item.text);
            }
        }
    }
    // The PDF is finished inside the timed span, just as the engine's export is timed to its end.
    painter.end();
    return timer.nsecsElapsed();
}

namespace {

// Renders `json` over `data` to PDF (best of three after a warm-up) and prints the
// figures with the ratio to drawing the same pages straight.
bool runCase(const char* title, const char* json, const DataTable& data)
{
    // The text is parsed as JSON, and its top object is handed to the template loader.
    const auto design = templateFromJson(QJsonDocument::fromJson(json).object());
    if (!design) {
        std::fprintf(stderr, "%s: template does not load\n", title);
        return false;
    }
    return runDesign(title, *design, data);
}

} // namespace

// Makes `count` rows for the fields of the design's first table, so the design must have at least
// one table. Names are compared in lower case, so E_Grno and e_grno both take the class column.
DataTable rowsFor(const Template& design, int count, int groups)
{
    const TableDef& table = design.tables.front();
    QStringList fields;
    for (const auto& f : table.fields)
        fields.append(f.name);
    DataTable t(fields);
    for (int i = 0; i < count; ++i) {
        std::vector<QVariant> row;
        for (int c = 0; c < fields.size(); ++c) {
            const QString f = fields[c].toLower();
            // Classes come in equal consecutive blocks: with 2000 rows and 20 groups, i = 99 gives
            // 1 + 1980 / 2000 = 1 and i = 100 gives 2. The product is taken in 64 bits so that
            // large counts do not overflow.
            if (f.endsWith("grno"))
                row.push_back(QString::number(1 + int(qint64(i) * groups / count)));
            else if (table.fields[c].type == "text")
                row.push_back(QString("Öğrenci %1").arg(i + 1, 5, 10, QChar('0')));
            else
                row.push_back(double((i * (7 + c)) % 40) / (c % 3 + 1));
        }
        t.addRow(row);
    }
    return t;
}

// Makes a new report for each of four runs and discards the first as a warm-up. Each figure then
// keeps its own minimum over the remaining three, so the best layout, total and direct times may
// come from different runs. The `prepare` hook runs before the clock starts.
bool runDesign(const char* title, const Template& design, const DataTable& data, const DataTable* second,
               const std::function<void(Report&)>& prepare, DesignTimes* best)
{
    QTemporaryDir dir;
    qint64 bestRender = -1, bestTotal = -1, bestDirect = -1;
    int pages = 0;
    for (int run = 0; run < 4; ++run) {
        Report report(design);
        report.setDataSource(data);
        // The second table, when given, is bound as data source 2.
        if (second)
            report.setDataSource(*second, 2);
        if (prepare)
            prepare(report);
        QElapsedTimer timer;
        timer.start();
        if (!report.render()) {
            std::fprintf(stderr, "%s\n", qPrintable(report.lastError()));
            return false;
        }
        // The timer is not restarted after this, so `total` includes the layout as well as the PDF
        // export.
        const qint64 render = timer.nsecsElapsed();
        if (!report.exportPdf(dir.filePath("bench.pdf")))
            return false;
        const qint64 total = timer.nsecsElapsed();
        // Both paths draw the same pages, taken from the report's rendered output.
        const qint64 direct = drawDirect(report.pages(), dir.filePath("direct.pdf"));
        // The page count printed below comes from the last run.
        pages = int(report.pages().pages.size());
        if (run == 0)
            continue;
        // A value of -1 marks a figure that has no time yet, so the first kept run sets it.
        auto keep = [](qint64& best, qint64 v) { best = best < 0 ? v : std::min(best, v); };
        keep(bestRender, render);
        keep(bestTotal, total);
        keep(bestDirect, direct);
    }
    std::printf("%s: rows %d, pages %d\n", title, data.rowCount(), pages);
    std::printf("  layout %.1f ms, layout + PDF %.1f ms, %.2f ms per page\n", bestRender / 1e6,
                bestTotal / 1e6, bestTotal / 1e6 / pages);
    std::printf("  same texts drawn straight into a PDF %.1f ms; %s ratio %.2f (target within 3)\n",
                bestDirect / 1e6, title, double(bestTotal) / double(bestDirect));
    // The caller receives the three best times: layout, layout plus PDF, and drawing straight into
    // a PDF.
    if (best)
        *best = {bestRender, bestTotal, bestDirect};
    return true;
}

// A function-local static is built on first use, so cases that register while other files are
// being statically initialised find the list ready, whatever order those files load in.
std::vector<ReportBenchCase>& reportBenchCases()
{
    static std::vector<ReportBenchCase> cases;
    return cases;
}

// Runs the named program template at a tenth of `rows` (at least 1) and then at `rows`, and prints
// how each time grows. Linear growth gives about 10; with 2000 rows the runs are 200 and 2000
// students.
bool runTenthAndAll(const char* name, int rows,
                    const std::function<bool(const Template& design, int rows, const char* title,
                                             DesignTimes* best)>& runOver)
{
    kuta::reports::loadReportTemplates();
    const auto design = TemplateLibrary().load(name);
    if (!design) {
        std::fprintf(stderr, "%s does not load\n", name);
        return false;
    }
    DesignTimes small, large;
    const int tenth = std::max(1, rows / 10);
    const QByteArray smallTitle = QByteArray(name) + " (a tenth)";
    if (!runOver(*design, tenth, smallTitle.constData(), &small) || !runOver(*design, rows, name, &large))
        return false;
    // The divisor is at least 1, so a zero time still gives a ratio instead of dividing by zero.
    auto ratio = [](qint64 a, qint64 b) { return double(a) / double(std::max<qint64>(1, b)); };
    std::printf("  %s %d -> %d students: time ratio %.2f (target within 11); layout alone %.2f, "
                "the same pages drawn straight %.2f\n",
                name, tenth, rows, ratio(large.total, small.total), ratio(large.layout, small.layout),
                ratio(large.direct, small.direct));
    return true;
}

// The bool return lets another file call this while initialising a static variable.
bool addReportBenchCase(const char* name, bool (*run)(int rows))
{
    reportBenchCases().push_back({name, run});
    return true;
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // A missing argument gives 2000 rows. A non-numeric one is read by atoi as 0 and then raised
    // to 1.
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 2000;
    const DataTable data = students(rows);
    // The program's own grouped Fen/SBS list (ListeFT, 30 columns, group names linked).
    kuta::reports::loadReportTemplates();
    const auto listeFT = TemplateLibrary().load("ListeFT");
    // Twenty classes named for the group numbers 1 to 20, linked to ListeFT as its second source.
    DataTable groups({"E_Grno", "E_Grad"});
    for (int g = 1; g <= 20; ++g)
        groups.addRow({QString::number(g), QString("Sınıf %1").arg(g)});
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    // A case runs when no name is given or when its name matches exactly.
    auto wanted = [&](const char* name) { return only.isEmpty() || only == QLatin1String(name); };
    bool ok = true;
    if (wanted("grouped list"))
        ok = runCase("grouped list", kTemplate, data) && ok;
    if (wanted("growing cards and charts"))
        ok = runCase("growing cards and charts", kGrowTemplate, data) && ok;
    if (wanted("ListeFT"))
        ok = listeFT && runDesign("ListeFT", *listeFT, rowsFor(*listeFT, rows), &groups) && ok;
    for (const ReportBenchCase& c : reportBenchCases())
        if (wanted(c.name))
            ok = c.run(rows) && ok;
    return ok ? 0 : 1;
}
