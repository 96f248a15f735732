// Tables and scripted dialogs shared by the report tests.
#pragma once

#include "platform/report/datatable.h"
#include "platform/report/engine.h"
#include "platform/report/painter.h"
#include "platform/report/reportdialogs.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <initializer_list>

#include <ostream>

// Readable texts in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace kuta::report::test {

inline DataTable makeTable(const QStringList& fields, std::initializer_list<QVariantList> rows)
{
    DataTable table(fields);
    for (const auto& r : rows)
        table.addRow(std::vector<QVariant>(r.begin(), r.end()));
    return table;
}

// Rows "Öğrenci 01", "Öğrenci 02" … of one group, as the paging template reads them.
inline DataTable pagingRows(int count)
{
    DataTable rows({"e_adi", "e_grno"});
    for (int i = 1; i <= count; ++i)
        rows.addRow({QString("Öğrenci %1").arg(i, 2, 10, QChar('0')), "1"});
    return rows;
}

// The text of each page of a PDF as pdftotext reads it (in layout mode); nothing when
// pdftotext is not installed.
inline std::optional<QStringList> pdfPages(const QString& path)
{
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(pdftotext, {"-layout", path, "-"});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).split('\f', Qt::SkipEmptyParts);
}

// The part `strip` of the item's page (twips) with the item painted alone on it, a pixel
// a twip.
inline QImage paintedAlone(const RenderedReport& pages, const DrawItem& item, const QRect& strip)
{
    RenderedReport alone;
    alone.pageWidth = pages.pageWidth;
    alone.pageHeight = pages.pageHeight;
    alone.pages.append(Page{{item}, {}});
    QImage image(strip.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(-strip.topLeft());
    paintPage(painter, alone, 0);
    painter.end();
    return image;
}

// Whether a pixel is ink: darker than light grey (the edges of letters are drawn in grey).
inline bool isInk(QRgb pixel)
{
    return qGray(pixel) < 160;
}

// The lowest row of ink the item's text leaves, painted alone, twips from the page's top,
// looked for down to a box's height below its box; -1 when it leaves none.
inline int inkBottom(const RenderedReport& pages, const DrawItem& item)
{
    const QRect strip(0, item.rect.top(), pages.pageWidth, 2 * item.rect.height());
    const QImage image = paintedAlone(pages, item, strip);
    for (int y = image.height() - 1; y >= 0; --y)
        for (int x = 0; x < image.width(); ++x)
            if (isInk(image.pixel(x, y)))
                return strip.top() + y;
    return -1;
}

// Answers parameter prompts from a list (an exhausted list cancels) and records every
// question and message.
class ScriptDialogs : public ReportDialogs
{
public:
    QStringList answers;
    QStringList prompts;
    QStringList messages;
    QString fileName;
    int saveAsked = 0;
    std::optional<QString> askText(QWidget*, const QString& prompt, const QString&) override
    {
        prompts.append(prompt);
        if (answers.isEmpty())
            return std::nullopt;
        return answers.takeFirst();
    }
    QString saveFileName(QWidget*, const QString&, const QString&) override
    {
        ++saveAsked;
        return fileName;
    }
    // Sets the printer up as the user would; none = the print dialog is cancelled.
    std::function<bool(QPrinter&, int)> printer;
    bool setupPrinter(QWidget*, QPrinter& p, int pageCount) override
    {
        return printer && printer(p, pageCount);
    }
    void message(QWidget*, const QString& text) override { messages.append(text); }
};

// Puts a script in place for one test and takes it away after.
class ScopedDialogs
{
public:
    ScopedDialogs() : previous_(&reportDialogs()) { setReportDialogs(&script); }
    ~ScopedDialogs() { setReportDialogs(previous_); }
    ScriptDialogs script;

private:
    ReportDialogs* previous_;
};

// A template on small pages (5000 twips high, margins of 500: a body of 3600 below a page
// header of 400 that shows the page number) over a table `t` of the texts `no` and `ad`,
// grouped on `no`; `sections` (JSON, each with its leading comma) follow the page header.
inline QString smallPagesTemplate(const QString& name, const QString& sections)
{
    return QString(R"J({"name": "%1",
      "page": {"width": 11906, "height": 5000, "margins": {"top": 500, "bottom": 500, "left": 500, "right": 500}},
      "tables": [{"alias": "t", "fields": [{"name": "no", "type": "text"}, {"name": "ad", "type": "text"}]}],
      "groups": [{"field": "t.no"}],
      "sections": [
        {"name": "PH", "kind": "pageHeader", "height": 400, "objects": [
          {"name": "Page", "source": "PageNumber", "at": [0, 0, 1000, 240]}]}%2]})J")
        .arg(name, sections);
}

inline std::unique_ptr<Report> openReport(const QString& name)
{
    QString error;
    auto report = Report::open(name, &error);
    if (!report)
        qFatal("%s", qPrintable(error));
    return report;
}

} // namespace kuta::report::test
