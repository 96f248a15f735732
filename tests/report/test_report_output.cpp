/*
 * Tests report templates and output from start to finish. Every template in the source tree must
 * load and lint clean, and a deliberately broken template must yield each expected lint message. A
 * paging report's PDF, read back as text page by page, must hold its rows in order. Other tests
 * check that export to an unwritable path fails with an error, that prepareOutput writes only once
 * the scripted dialog supplies a file name, and that painting a page leaves ink inside item
 * rectangles and nowhere else.
 */
#include "report_fixtures.h"

#include "platform/report/painter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace kuta::report;
using namespace kuta::report::test;

TEST(ReportTemplates, EveryTemplateResolves)
{
    TemplateLibrary library;
    // Templates are read from the source tree, so the lint covers the checked-in files.
    library.addFolder(QStringLiteral(KUTA_SOURCE_DIR) + "/src/reports/templates");
    const QStringList names = library.names();
    EXPECT_TRUE(names.contains("TestObjects")) << "the test templates are linted too";
    for (const QString& name : names) {
        QString error;
        const auto design = library.load(name, &error);
        ASSERT_TRUE(design) << error.toStdString();
        const QStringList problems = lintTemplate(*design, library);
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    }
}

TEST(ReportTemplates, LintFindsWhatDoesNotResolve)
{
    TemplateLibrary library;
    // Each fault maps to one expected message: field b missing from table t, undefined formula g
    // and parameter p, unparsable formula h, a group on unknown table u, names X and x clashing,
    // and a subreport naming a template the empty library lacks.
    const auto design = templateFromJson(QJsonDocument::fromJson(R"J({"name": "Kusurlu",
        "tables": [{"alias": "t", "fields": ["a"]}],
        "formulas": [{"name": "f", "text": "{t.b} + {@g} + {?p}"}, {"name": "h", "text": "if then"}],
        "groups": [{"field": "u.a"}],
        "sections": [
          {"name": "S1", "kind": "details", "objects": [
            {"name": "X", "kind": "text"}, {"name": "x", "kind": "field", "source": "{t.a}"},
            {"name": "Sub", "kind": "subreport", "template": "Yok"}]}]})J")
                                             .object());
    ASSERT_TRUE(design);
    const QString problems = lintTemplate(*design, library).join('\n');
    // Matching is by substring, so the order of problems and any extra wording do not matter.
    for (const char* expected : {"alan yok: t.b", "formül yok: @g", "parametre yok: ?p", "@h:",
                                 "tablo yok: u", "iki kez kullanılmış: x", "Yok: rapor şablonu bulunamadı"})
        EXPECT_TRUE(problems.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                    << problems.toStdString();
}

TEST(ReportOutput, PdfOfThreePagesReadsBackInOrder)
{
    QTemporaryDir dir;
    auto report = openReport("TestPaging");
    report->setDataSource(pagingRows(60));
    const QString pdf = dir.filePath("liste.pdf");
    ASSERT_TRUE(report->exportPdf(pdf)) << report->lastError().toStdString();
    const auto read = pdfPages(pdf);
    // An empty result means the text extractor is missing, so the test skips instead of failing.
    if (!read)
        GTEST_SKIP() << "pdftotext is not installed (scripts/install-deps brings it)";
    const QStringList pages = *read;
    ASSERT_EQ(pages.size(), 3);
    for (int p = 0; p < 3; ++p) {
        int last = -1;
        // Pages hold 25 rows each: page 1 holds rows 1–25, page 2 rows 26–50, page 3 rows 51–60.
        // Each search starts after the previous match, which enforces order.
        for (int row = p * 25 + 1; row <= std::min(60, p * 25 + 25); ++row) {
            // Row numbers are zero-padded to two digits, so row 7 is searched as 07.
            const int at = pages[p].indexOf(QString("Öğrenci %1").arg(row, 2, 10, QChar('0')), last + 1);
            ASSERT_GT(at, last) << "row " << row << " on page " << p + 1 << "\n" << pages[p].toStdString();
            last = at;
        }
        // Three forms tolerate the spacing the text extractor may put in the page footer.
        EXPECT_TRUE(pages[p].contains(QString("Sayfa %1").arg(p + 1)) ||
                    pages[p].contains(QString("Sayfa  %1").arg(p + 1)) ||
                    pages[p].simplified().contains(QString("Sayfa %1").arg(p + 1)))
            << pages[p].toStdString();
    }
    // The report header must come before the first-row line on page 1.
    EXPECT_LT(pages[0].indexOf("Rapor Başı"), pages[0].indexOf("İlk öğrenci:"));
    EXPECT_TRUE(pages[2].contains("Rapor Sonu"));
}

TEST(ReportOutput, ExportRefusesAPlaceItCannotWrite)
{
    auto report = openReport("TestPaging");
    report->setDataSource(pagingRows(3));
    EXPECT_FALSE(report->exportPdf("/nonexistent-folder/liste.pdf"));
    EXPECT_TRUE(report->lastError().contains("yazılamadı"));
}

TEST(ReportOutput, PrepareOutputAsksWhereAndWritesPdf)
{
    QTemporaryDir dir;
    ScopedDialogs dialogs;
    auto report = openReport("TestPaging");
    report->setDataSource(pagingRows(3));
    // The dialog script starts with no file name, which counts as a cancel.
    EXPECT_FALSE(report->prepareOutput()) << "cancelled: nothing written";
    dialogs.script.fileName = dir.filePath("cikti.pdf");
    ASSERT_TRUE(report->prepareOutput());
    QFile file(dialogs.script.fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A written PDF starts with the %PDF marker.
    EXPECT_TRUE(file.read(5).startsWith("%PDF"));
}

TEST(ReportOutput, PaintingPutsInkWhereTheItemsAre)
{
    auto report = openReport("TestObjects");
    report->setDataSource(makeTable({"e_adi", "puan"}, {{"Ali", 70}, {"Can", 30}}));
    const RenderedReport& r = report->pages();
    // A page at 72 dpi: 1 pixel = 20 twips.
    QImage image(r.pageWidth / 20, r.pageHeight / 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // After scaling, the painter works in twips, the same units as the item rectangles.
        painter.scale(1.0 / 20, 1.0 / 20);
        paintPage(painter, r, 0);
    }
    auto inked = [&](const QRect& twips) {
        // The size is clamped to at least one pixel, so a 10×10 twip item is still checked as 1×1
        // px.
        const QRect px(twips.left() / 20, twips.top() / 20, std::max(1, twips.width() / 20),
                       std::max(1, twips.height() / 20));
        for (int y = px.top(); y <= px.bottom(); ++y)
            for (int x = px.left(); x <= px.right(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    return true;
        return false;
    };
    EXPECT_TRUE(inked(r.itemsNamed("Picture1")[0]->rect));
    EXPECT_TRUE(inked(r.itemsNamed("Text1")[0]->rect));
    EXPECT_TRUE(inked(r.itemsNamed("Graph1")[0]->rect));
    // This square is 20×20 px at (550, 250) px and lies outside every item.
    EXPECT_FALSE(inked(QRect(11000, 5000, 400, 400))) << "outside every item";
    // The low score prints in red.
    bool red = false;
    // Index 1 is Field2 on the second data row, Can with 30. The colour test requires strong red
    // and little green, which rules out both black text and white background.
    const QRect score = r.itemsNamed("Field2")[1]->rect;
    for (int y = score.top() / 20; y < score.bottom() / 20; ++y)
        for (int x = score.left() / 20; x < score.right() / 20; ++x)
            red = red || (qRed(image.pixel(x, y)) > 150 && qGreen(image.pixel(x, y)) < 100);
    EXPECT_TRUE(red);
}
