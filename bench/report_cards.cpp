// The ÖSS pre-printed card with its chart band (KarneMatbu2): two cards and twelve charts a
// sheet over as many students as asked for (3,000 when the command line gives 2,000 or
// none), the form scan laid under every page and the cards moved by their offset.

#include "reportbench.h"

#include "platform/report/template.h"
#include "reports/members.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>

using namespace kuta::report;

namespace {

// A scan of the blank form, as large as a page scanned at 150 dpi.
bool writeForm(const QString& path)
{
    QImage form(1240, 1754, QImage::Format_RGB32);
    form.fill(Qt::white);
    QPainter p(&form);
    p.setPen(QPen(Qt::darkGray, 3));
    for (int y = 100; y < form.height(); y += 60)
        p.drawLine(60, y, form.width() - 60, y);
    for (int x = 60; x < form.width(); x += 200)
        p.drawLine(x, 100, x, form.height() - 100);
    p.end();
    return form.save(path, "BMP");
}

bool runKarneMatbu2(int rows)
{
    kuta::reports::loadReportTemplates();
    const auto design = TemplateLibrary().load("KarneMatbu2");
    QTemporaryDir folder;
    if (!design || !writeForm(folder.filePath("sablon.bmp"))) {
        std::fprintf(stderr, "KarneMatbu2: template or form not ready\n");
        return false;
    }
    const TableDef& keys = design->tables.at(1);
    QStringList fields;
    for (const auto& f : keys.fields)
        fields.append(f.name);
    DataTable key(fields);
    std::vector<QVariant> row;
    for (const QString& f : fields)
        row.push_back(f.endsWith("SS", Qt::CaseInsensitive) ? QVariant("30")
                                                            : QVariant(QString("ABCDE").repeated(6)));
    key.addRow(row);
    const int count = rows == 2000 ? 3000 : rows;
    return runDesign("KarneMatbu2", *design, rowsFor(*design, count), &key, [&](Report& report) {
        report.setParameter("UstDeger", "500");
        report.setParameter("IkinciKarne", "6500");
        report.setParameter("SablonKoyulacakmi", "E");
        kuta::reports::CardAlignment card;
        card.offsetField = "Field102";
        card.heightField = "Field103";
        card.charts = "Section7";
        kuta::reports::addCardAlignment(report, card);
        kuta::reports::addFormPictureHook(report, "Section10", "SablonKoyulacakmi", folder.path());
    });
}

const bool added = addReportBenchCase("KarneMatbu2", runKarneMatbu2);

} // namespace
