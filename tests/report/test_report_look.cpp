// What prints on the page: texts keep an inner margin and are drawn smaller, down to a
// floor, when they do not fit their boxes (cut and marked beyond it); a group's headers
// keep with its first row; pictures keep their proportions; chart clusters stand in the
// slots of the objects the template names.
#include "report_fixtures.h"

#include "platform/report/chartpainter.h"
#include "platform/report/painter.h"
#include "platform/report/textfit.h"
#include "platform/report/textflow.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cmath>
#include <utility>

using namespace kuta::report;
using namespace kuta::report::test;

namespace {

Template design(const QString& json)
{
    QString error;
    auto t = templateFromJson(QJsonDocument::fromJson(json.toUtf8()).object(), &error);
    if (!t)
        ADD_FAILURE() << error.toStdString();
    return t ? *t : Template();
}

const DrawItem* first(const RenderedReport& r, const QString& name)
{
    for (const Page& page : r.pages)
        for (const DrawItem& item : page.items)
            if (item.name == name)
                return &item;
    ADD_FAILURE() << name.toStdString();
    static const DrawItem none;
    return &none;
}

} // namespace

TEST(ReportLook, TextsShrinkToFitTheirBoxDownToAFloorAndAreCutAndMarkedBeyondIt)
{
    Report report(design(R"J({"name": "Fit", "font": {"size": 10},
      "tables": [{"alias": "t", "fields": [{"name": "a", "type": "text"}]}],
      "sections": [{"name": "D", "kind": "details", "height": 1000, "objects": [
        {"name": "Fits", "source": "{t.a}", "at": [0, 0, 3000, 240]},
        {"name": "Tight", "source": "{t.a}", "at": [0, 300, 1000, 240]},
        {"name": "Far", "source": "{t.a}", "at": [0, 600, 350, 240]},
        {"name": "Word", "text": "Genel", "at": [3000, 0, 480, 240]},
        {"name": "Lines", "text": "Genel Net Ortalaması", "at": [3000, 300, 1700, 240]},
        {"name": "Grows", "source": "{t.a}", "at": [3000, 600, 500, 240], "grow": true}]}]})J"));
    report.setDataSource(makeTable({"a"}, {{"12345678,90"}}));
    const RenderedReport& r = report.pages();
    ASSERT_TRUE(report.isRendered());
    const QString text = "12345678,90";
    const double full = QFontMetricsF(twipsFont(FontSpec{"Arial", 10})).horizontalAdvance(text);
    struct Case
    {
        const char* name;
        TextFit fit;
    };
    for (const Case& c :
         {Case{"Fits", TextFit::Whole}, Case{"Tight", TextFit::Shrunk}, Case{"Far", TextFit::Cut},
          Case{"Word", TextFit::Shrunk}, Case{"Lines", TextFit::Shrunk}, Case{"Grows", TextFit::Whole}}) {
        const DrawItem* item = first(r, c.name);
        EXPECT_EQ(item->fit, c.fit) << c.name;
        EXPECT_NEAR(item->font.size, 10 * item->fitScale, 0.05) << c.name;
        EXPECT_GE(item->fitScale, kSmallestTextScale) << c.name << ": never below the floor";
    }
    // Tight: the largest size at which the text fits inside the margins, and no larger.
    const DrawItem* tight = first(r, "Tight");
    const QRect area = textArea(*tight);
    EXPECT_EQ(area, tight->rect.adjusted(kTextMargin, 0, -kTextMargin, 0));
    EXPECT_LE(QFontMetricsF(twipsFont(tight->font)).horizontalAdvance(text), area.width() + 0.5);
    FontSpec larger = tight->font;
    larger.size += 0.05;
    EXPECT_GT(QFontMetricsF(twipsFont(larger)).horizontalAdvance(text), area.width());
    EXPECT_GT(full, area.width()) << "the case needs a text wider than its box";
    // Cut: drawn at the floor size, in the narrowest letters.
    EXPECT_DOUBLE_EQ(first(r, "Far")->fitScale, kSmallestTextScale);
    EXPECT_EQ(first(r, "Far")->font.stretch, kNarrowestTextStretch);
    EXPECT_EQ(tight->font.stretch, 100) << "a text that fits at a smaller size keeps its letters' width";
    // A caption that wraps into more lines than its box holds is shrunk onto one.
    EXPECT_EQ(first(r, "Lines")->text, "Genel Net Ortalaması");
    // A growing text takes more lines instead, at its full size.
    EXPECT_GT(first(r, "Grows")->rect.height(), 240);
}

// A text drawn smaller to fit stands on the baseline of the texts beside it in its row,
// set at the template's size (a total drawn at 93 % or at the floor beside the count of
// wrong answers), whatever its alignment, in runs of two fonts too, and cut at the floor
// as well. The baselines are read from the page's items and from the ink painted: digits
// without a round foot end on their baseline. A box too low for the text at its full size
// keeps it whole inside, as high as it must.
TEST(ReportLook, ATextDrawnSmallerStandsOnItsRowsBaseline)
{
    const QString digits = "1214121412";
    const QFontMetricsF full(twipsFont(FontSpec{"Arial", 10}));
    FontSpec boldSpec{"Arial", 10};
    boldSpec.bold = true;
    const double runsWidth =
        QFontMetricsF(twipsFont(boldSpec)).horizontalAdvance("1214 ") + full.horizontalAdvance("1214 1214");
    // A box whose text fits it at `scale` of its size.
    const auto box = [&](double width, double scale) { return int(width * scale) + 2 * kTextMargin; };
    const QString json = QString(R"J({"name": "Row", "font": {"size": 10},
      "sections": [{"name": "R", "kind": "reportHeader", "height": 900, "objects": [
        {"name": "Count", "text": "12", "at": [0, 100, 500, 400]},
        {"name": "Near", "text": "%1", "at": [600, 100, %2, 400]},
        {"name": "Floor", "text": "%1", "at": [2000, 100, %3, 400], "align": "right"},
        {"name": "Far", "text": "%1", "at": [3200, 100, %4, 400]},
        {"name": "Runs", "at": [4000, 100, %5, 400], "runs": [{"text": "1214 ", "bold": true}, "1214 1214"]},
        {"name": "Low", "text": "%1", "at": [6000, 100, %2, 180]}]}]})J")
                             .arg(digits)
                             .arg(box(full.horizontalAdvance(digits), 0.93))
                             .arg(box(full.horizontalAdvance(digits), 0.76))
                             .arg(box(full.horizontalAdvance(digits), 0.3))
                             .arg(box(runsWidth, 0.94));
    Report report(design(json));
    const RenderedReport& r = report.pages();
    ASSERT_TRUE(report.isRendered());
    const auto baseline = [](const DrawItem& item) {
        const double ascent = item.flow ? flowBaseline(item) : QFontMetricsF(twipsFont(item.font)).ascent();
        return textArea(item).top() + item.textDrop + ascent;
    };
    const DrawItem& count = *first(r, "Count");
    ASSERT_EQ(count.fit, TextFit::Whole);
    const int countInk = inkBottom(r, count);
    ASSERT_GT(countInk, count.rect.top());
    struct Case
    {
        const char* name;
        TextFit fit;
        double lowest, highest; // the scale it is drawn at
    };
    for (const Case& c :
         {Case{"Near", TextFit::Shrunk, 0.9, 0.95}, Case{"Floor", TextFit::Shrunk, 0.75, 0.78},
          Case{"Far", TextFit::Cut, 0.75, 0.75}, Case{"Runs", TextFit::Shrunk, 0.9, 0.96}}) {
        SCOPED_TRACE(c.name);
        const DrawItem& item = *first(r, c.name);
        EXPECT_EQ(item.fit, c.fit);
        EXPECT_GE(item.fitScale, c.lowest);
        EXPECT_LE(item.fitScale, c.highest);
        EXPECT_NEAR(baseline(item), baseline(count), 0.5);
        EXPECT_NEAR(inkBottom(r, item), countInk, 2);
    }
    // Too low for a line at full size: drawn smaller, the whole of it inside its box.
    const DrawItem& low = *first(r, "Low");
    EXPECT_EQ(low.fit, TextFit::Shrunk);
    EXPECT_LE(low.textDrop + QFontMetricsF(twipsFont(low.font)).height(), low.rect.height() + 0.5);
    EXPECT_LE(inkBottom(r, low), low.rect.bottom());
}

// A name too wide for its box even at the smallest size is drawn at that size in letters as
// wide as fit, no wider (a long LYS name in its list's name box of 2160 twips, a name of the
// widest capitals in it); one too wide even in the narrowest letters is cut and marked.
TEST(ReportLook, ATextTooWideAtTheSmallestSizeIsDrawnInNarrowerLetters)
{
    Report report(design(R"J({"name": "Narrow", "font": {"size": 9},
      "tables": [{"alias": "t", "fields": [{"name": "ad", "type": "text"}]}],
      "sections": [{"name": "D", "kind": "details", "height": 300, "objects": [
        {"name": "Ad", "source": "{t.ad}", "at": [1500, 0, 2160, 240]},
        {"name": "Right", "source": "{t.ad}", "at": [4000, 0, 2160, 240], "align": "right"},
        {"name": "Far", "source": "{t.ad}", "at": [7000, 0, 900, 240]}]}]})J"));
    const QString names[] = {QStringLiteral("ÜMMÜGÜLSÜM KARAMEMMEDO"), QString(22, QChar('W'))};
    report.setDataSource(makeTable({"ad"}, {{names[0]}, {names[1]}}));
    const RenderedReport& r = report.pages();
    ASSERT_TRUE(report.isRendered());
    for (const char* object : {"Ad", "Right"}) {
        const auto items = r.itemsNamed(object);
        ASSERT_EQ(items.size(), 2);
        for (const DrawItem* item : items) {
            const std::string label = object + (" " + item->text.toStdString());
            EXPECT_EQ(item->fit, TextFit::Shrunk) << label;
            EXPECT_DOUBLE_EQ(item->fitScale, kSmallestTextScale) << label;
            EXPECT_LT(item->font.stretch, 100) << label;
            EXPECT_GE(item->font.stretch, kNarrowestTextStretch) << label;
            const int width = textArea(*item).width();
            EXPECT_LE(QFontMetricsF(twipsFont(item->font)).horizontalAdvance(item->text), width) << label;
            FontSpec wider = item->font;
            wider.stretch += 1;
            EXPECT_GT(QFontMetricsF(twipsFont(wider)).horizontalAdvance(item->text), width) << label;
        }
    }
    // The real name's letters hardly narrower; the widest capitals' more.
    EXPECT_GE(r.itemsNamed("Ad")[0]->font.stretch, 95);
    EXPECT_LT(r.itemsNamed("Ad")[1]->font.stretch, r.itemsNamed("Ad")[0]->font.stretch);
    for (const DrawItem* item : r.itemsNamed("Far")) {
        EXPECT_EQ(item->fit, TextFit::Cut) << item->text.toStdString();
        EXPECT_EQ(item->font.stretch, kNarrowestTextStretch) << item->text.toStdString();
    }
}

// Two numbers in boxes 60 twips apart print apart: "1 1", not "11", as a reader (and
// pdftotext) sees them.
TEST(ReportLook, NeighbouringBoxesNeverPrintAsOneText)
{
    Report report(design(R"J({"name": "Apart", "font": {"size": 9},
      "tables": [{"alias": "t", "fields": [{"name": "sira", "type": "text"}, {"name": "grup", "type": "text"}]}],
      "sections": [{"name": "D", "kind": "details", "height": 300, "objects": [
        {"name": "Sira", "source": "{t.sira}", "at": [0, 0, 340, 240], "align": "right"},
        {"name": "Grup", "source": "{t.grup}", "at": [400, 0, 400, 240]},
        {"name": "Rank", "source": "{t.sira}", "at": [1400, 0, 400, 240], "align": "right"}]}]})J"));
    report.setDataSource(makeTable({"sira", "grup"}, {{"1", "1"}, {"12", "3"}}));
    QTemporaryDir dir;
    const QString pdf = dir.filePath("apart.pdf");
    ASSERT_TRUE(report.exportPdf(pdf));
    const DrawItem* sira = first(report.pages(), "Sira");
    const DrawItem* grup = first(report.pages(), "Grup");
    EXPECT_GE(textArea(*grup).left() - textArea(*sira).right(), 60 + 2 * kTextMargin);
    const auto read = pdfPages(pdf);
    if (!read)
        GTEST_SKIP() << "pdftotext is not installed";
    ASSERT_EQ(read->size(), 1);
    const QStringList lines = read->front().split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0].simplified(), "1 1 1");
    EXPECT_EQ(lines[1].simplified(), "12 3 12");
}

// A group's title block never stands alone at the foot of a page: it goes over with the
// group's first row; a header with room for its row stays.
TEST(ReportLook, GroupHeaderKeepsWithItsFirstRow)
{
    // Body 4000 high: after the first group (header 1200 and 5 rows of 300) 1300 twips
    // are left, room for the next header (1200) but not for it and its row.
    const Template t = design(R"J({"name": "Keep",
      "page": {"width": 11906, "height": 5000, "margins": {"top": 500, "bottom": 500, "left": 500, "right": 500}},
      "tables": [{"alias": "t", "fields": [{"name": "g", "type": "text"}, {"name": "ad", "type": "text"}]}],
      "groups": [{"field": "t.g"}],
      "sections": [
        {"name": "GH", "kind": "groupHeader", "group": 1, "height": 1200, "objects": [
          {"name": "Title", "groupName": 1, "at": [0, 0, 3000, 240]}]},
        {"name": "D", "kind": "details", "height": 300, "objects": [
          {"name": "Ad", "source": "{t.ad}", "at": [0, 0, 3000, 240]}]}]})J");
    for (const int rows : {5, 4}) {
        DataTable data({"g", "ad"});
        for (int i = 0; i < rows; ++i)
            data.addRow({"A", QString("a%1").arg(i)});
        data.addRow({"B", "b0"});
        Report report(t);
        report.setDataSource(data);
        const RenderedReport& r = report.pages();
        ASSERT_TRUE(report.isRendered());
        const auto titles = r.itemsNamed("Title");
        ASSERT_EQ(titles.size(), 2);
        int pageOfB = -1, pageOfRow = -1;
        for (int p = 0; p < r.pages.size(); ++p)
            for (const DrawItem& item : r.pages[p].items) {
                if (&item == titles[1])
                    pageOfB = p;
                if (item.text == "b0")
                    pageOfRow = p;
            }
        EXPECT_EQ(pageOfB, pageOfRow) << rows << " rows before it";
        EXPECT_EQ(pageOfB, rows == 5 ? 1 : 0) << rows;
    }
}

namespace {

// The page (0-based) of each text printed, in order; texts printed twice keep their first.
QHash<QString, int> pageOfTexts(const RenderedReport& r)
{
    QHash<QString, int> pages;
    for (int p = 0; p < r.pages.size(); ++p)
        for (const DrawItem& item : r.pages[p].items)
            if (!pages.contains(item.text))
                pages.insert(item.text, p);
    return pages;
}

// A list on pages 5000 twips high (body 4000, of which a page header of 400): room for 12
// rows of 300, or a group heading of 600 and 10 rows. `header` and `footer` are the group
// header's and footer's keys beyond their kind, `more` further sections.
Template groupedList(const QString& header, const QString& footer = {}, const QString& more = {})
{
    return design(QString(R"J({"name": "Groups",
      "page": {"width": 11906, "height": 5000, "margins": {"top": 500, "bottom": 500, "left": 500, "right": 500}},
      "tables": [{"alias": "t", "fields": [{"name": "g", "type": "text"}, {"name": "ad", "type": "text"}]}],
      "groups": [{"field": "t.g"}],
      "sections": [
        {"name": "PH", "kind": "pageHeader", "height": 400, "objects": [
          {"name": "Page", "source": "PageNumber", "at": [0, 0, 1000, 240]}]},
        {"name": "GH", "kind": "groupHeader", "group": 1, "height": 600, %1 "objects": [
          {"name": "Title", "groupName": 1, "at": [0, 0, 3000, 240]},
          {"name": "Caption", "text": "Adı Soyadı", "at": [0, 300, 3000, 240]}]},
        {"name": "D", "kind": "details", "height": 300, "objects": [
          {"name": "Ad", "source": "{t.ad}", "at": [0, 0, 3000, 240]}]},
        {"name": "GF", "kind": "groupFooter", "group": 1, "height": 300, %2 "objects": [
          {"name": "Average", "text": "Ortalamalar", "at": [0, 0, 3000, 240]}]} %3]})J")
                      .arg(header, footer, more));
}

DataTable groupRows(const QList<QPair<QString, int>>& groups)
{
    DataTable data({"g", "ad"});
    for (const auto& [g, n] : groups)
        for (int i = 1; i <= n; ++i)
            data.addRow({g, QString("%1%2").arg(g).arg(i)});
    return data;
}

} // namespace

// A group header marked to repeat heads every page its group goes on to, with the group's
// own name, below the page header; unmarked, it prints once.
TEST(ReportLook, GroupHeaderMarkedToRepeatHeadsEveryPageOfItsGroup)
{
    for (const bool repeat : {true, false}) {
        Report report(groupedList(repeat ? R"("repeat": true,)" : ""));
        report.setDataSource(groupRows({{"A", 25}, {"B", 1}}));
        const RenderedReport& r = report.pages();
        ASSERT_TRUE(report.isRendered());
        QStringList heads; // per page: the titles printed on it, and what follows the page header
        for (const Page& page : r.pages) {
            QStringList texts;
            for (const DrawItem& item : page.items)
                if (item.section == "GH" && item.name == "Title")
                    texts.append(item.text);
            heads.append(texts.join(','));
        }
        if (repeat) {
            // A: 10 rows on page 1, 10 under the repeated heading on page 2, 5 and its
            // footer on page 3, where B begins.
            EXPECT_EQ(heads, QStringList({"A", "A", "A,B"}));
            const Page& second = r.pages[1];
            int titleTop = -1, firstRowTop = 1 << 30;
            for (const DrawItem& item : second.items) {
                if (item.name == "Title")
                    titleTop = item.rect.top();
                if (item.name == "Ad")
                    firstRowTop = std::min(firstRowTop, item.rect.top());
            }
            EXPECT_EQ(titleTop, 500 + 400) << "right below the page header";
            EXPECT_EQ(firstRowTop, 500 + 400 + 600);
        } else {
            EXPECT_EQ(heads.first(), "A");
            EXPECT_EQ(heads[1], "");
        }
    }
}

// A group's last row goes over with the group's footer, and the report's last row with the
// report footer, when the footer has no room left below it; a footer too tall to go with
// its row on a new page prints where it falls.
TEST(ReportLook, FootersKeepWithTheRowBeforeThem)
{
    const QString reportFooter =
        R"(, {"name": "RF", "kind": "reportFooter", "height": %1, "objects": [
          {"name": "Total", "text": "Genel", "at": [0, 0, 3000, 240]}]})";
    struct Case
    {
        const char* what;
        int rows, reportFooterHeight;
        QString lastRow, footerText;
        int expectedPage;
    };
    // 10 rows fill page 1 below the heading: the footer of a group of 10 has no room.
    const Case cases[] = {
        {"group footer", 10, 0, "A10", "Ortalamalar", 1},
        {"room for both", 9, 0, "A9", "Ortalamalar", 0},
        // 9 rows and the group footer fill page 1: the report footer takes the last row along
        // (and with it the group footer).
        {"report footer", 9, 300, "A9", "Genel", 1},
        // Row, group footer and a report footer of 3500 are taller than a page's body: the
        // row and its group footer stay, the report footer goes on alone.
        {"too tall to go along", 9, 3500, "A9", "Ortalamalar", 0},
    };
    for (const Case& c : cases) {
        Report report(
            groupedList("", "", c.reportFooterHeight > 0 ? reportFooter.arg(c.reportFooterHeight) : ""));
        report.setDataSource(groupRows({{"A", c.rows}}));
        const RenderedReport& r = report.pages();
        ASSERT_TRUE(report.isRendered());
        const auto pages = pageOfTexts(r);
        EXPECT_EQ(pages.value(c.lastRow, -1), c.expectedPage) << c.what;
        EXPECT_EQ(pages.value(c.footerText, -1), c.expectedPage) << c.what;
        EXPECT_EQ(pages.value(c.lastRow), pages.value("Ortalamalar")) << c.what;
    }
}

// A group marked to keep together starts on a new page when it does not fit the room left
// but fits a page; one taller than a page starts where it falls.
TEST(ReportLook, GroupMarkedToKeepTogetherStartsOnANewPageWhole)
{
    Report report(groupedList(R"("keepTogether": true,)"));
    // A takes 600 + 5 rows + 300 = 2400 of 3600; B (2400) does not fit below it; C is
    // taller than a page and follows B directly.
    report.setDataSource(groupRows({{"A", 5}, {"B", 5}, {"C", 14}}));
    const RenderedReport& r = report.pages();
    ASSERT_TRUE(report.isRendered());
    const auto pages = pageOfTexts(r);
    EXPECT_EQ(pages.value("A5"), 0);
    EXPECT_EQ(pages.value("B1"), 1);
    EXPECT_EQ(pages.value("B5"), 1);
    EXPECT_EQ(pages.value("C1"), 1) << "a group taller than a page starts where it falls";
}

// A kept group stays whole where it fits a page: inside an outer kept group taller than a
// page (a class of students, each student kept), and as the last group before the report
// footer, whose last row the footer does not take away from it.
TEST(ReportLook, KeptGroupsStayWholeInsideTallGroupsAndBeforeTheReportFooter)
{
    // Pages as in groupedList: 3600 of body below the page header. A class heading of 300,
    // each student a heading of 300 and three rows of 300. Class A (two students, 2700)
    // leaves 900 on page 1; class B (300 + 4 × 1200) is taller than a page, and its first
    // student does not fit the 900 left.
    const QString nested = QString(R"J({"name": "Nested",
      "page": {"width": 11906, "height": 5000, "margins": {"top": 500, "bottom": 500, "left": 500, "right": 500}},
      "tables": [{"alias": "t", "fields": [{"name": "sinif", "type": "text"}, {"name": "no", "type": "text"},
                                           {"name": "ad", "type": "text"}]}],
      "groups": [{"field": "t.sinif"}, {"field": "t.no"}],
      "sections": [
        {"name": "PH", "kind": "pageHeader", "height": 400, "objects": [
          {"name": "Page", "source": "PageNumber", "at": [0, 0, 1000, 240]}]},
        {"name": "CH", "kind": "groupHeader", "group": 1, "height": 300, %1 "objects": [
          {"name": "Class", "groupName": 1, "at": [0, 0, 3000, 240]}]},
        {"name": "SH", "kind": "groupHeader", "group": 2, "height": 300, "keepTogether": true, "objects": [
          {"name": "Student", "groupName": 2, "at": [0, 0, 3000, 240]}]},
        {"name": "D", "kind": "details", "height": 300, "objects": [
          {"name": "Ad", "source": "{t.ad}", "at": [0, 0, 3000, 240]}]}]})J");
    DataTable classes({"sinif", "no", "ad"});
    for (const auto& [name, students] : {std::pair("A", 2), std::pair("B", 4)})
        for (int student = 1; student <= students; ++student)
            for (int row = 1; row <= 3; ++row)
                classes.addRow({name, QString("%1.%2").arg(name).arg(student),
                                QString("%1.%2.%3").arg(name).arg(student).arg(row)});
    // Groups of 3 and 2 rows (1800 and 1500 with heading and footer): B fits below A, but
    // not with the report footer of 600 after it.
    const QString reportFooter = R"(, {"name": "RF", "kind": "reportFooter", "height": 600, "objects": [
          {"name": "Total", "text": "Genel", "at": [0, 0, 3000, 240]}]})";
    struct Case
    {
        const char* what;
        Template design;
        DataTable rows;
        QStringList texts;
        QList<int> pages;
    };
    const Case cases[] = {
        {"outer group kept",
         design(nested.arg(R"("keepTogether": true,)")),
         classes,
         {"A.2.3", "B", "B.1", "B.1.1", "B.1.2", "B.1.3"},
         {0, 1, 1, 1, 1, 1}},
        {"outer group not kept",
         design(nested.arg("")),
         classes,
         {"A.2.3", "B", "B.1", "B.1.1", "B.1.2", "B.1.3"},
         {0, 1, 1, 1, 1, 1}},
        {"report footer after the last group",
         groupedList(R"("keepTogether": true,)", "", reportFooter),
         groupRows({{"A", 3}, {"B", 2}}),
         {"A3", "B1", "B2", "Genel"},
         {0, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        Report report(c.design);
        report.setDataSource(c.rows);
        const RenderedReport& r = report.pages();
        ASSERT_TRUE(report.isRendered()) << c.what;
        const auto pages = pageOfTexts(r);
        QList<int> found;
        for (const QString& text : c.texts)
            found.append(pages.value(text, -1));
        EXPECT_EQ(found, c.pages) << c.what << ": " << c.texts.join(' ').toStdString();
    }
}

// A card (details) and its chart band (the student's group footer) print on one page: the
// report header stands alone on the first page when the three don't fit together.
TEST(ReportLook, CardKeepsWithItsChartBand)
{
    const Template t = design(R"J({"name": "Cards",
      "page": {"width": 11906, "height": 16838, "margins": {"top": 360, "bottom": 360, "left": 360, "right": 360}},
      "tables": [{"alias": "t", "fields": [{"name": "no", "type": "text"}]}],
      "groups": [{"field": "t.no"}],
      "sections": [
        {"name": "RH", "kind": "reportHeader", "height": 4360, "objects": [
          {"name": "Head", "text": "Karne", "at": [0, 0, 3000, 240]}]},
        {"name": "Card", "kind": "details", "height": 6170, "objects": [
          {"name": "No", "source": "{t.no}", "at": [0, 0, 3000, 240]}]},
        {"name": "Charts", "kind": "groupFooter", "group": 1, "height": 9515, "objects": [
          {"name": "Of", "source": "{t.no}", "at": [0, 0, 3000, 240]}]}]})J");
    Report report(t);
    report.setDataSource(makeTable({"no"}, {{"1"}, {"2"}, {"3"}}));
    const RenderedReport& r = report.pages();
    ASSERT_TRUE(report.isRendered());
    ASSERT_EQ(r.pages.size(), 4);
    EXPECT_EQ(r.pages[0].items.size(), 1) << "the report header alone";
    for (int p = 1; p < 4; ++p) {
        const QStringList texts = r.texts(p);
        EXPECT_EQ(texts, QStringList({QString::number(p), QString::number(p)})) << "page " << p + 1;
    }
}

// A report header that draws nothing leaves no blank page: the first card and its charts
// open the first page, without the header's empty room.
TEST(ReportLook, AnEmptyReportHeaderLeavesNoBlankPage)
{
    const Template t = design(R"J({"name": "Cards",
      "page": {"width": 11906, "height": 16838, "margins": {"top": 360, "bottom": 360, "left": 360, "right": 360}},
      "tables": [{"alias": "t", "fields": [{"name": "no", "type": "text"}]}],
      "groups": [{"field": "t.no"}],
      "sections": [
        {"name": "RH", "kind": "reportHeader", "height": 4360, "objects": []},
        {"name": "Card", "kind": "details", "height": 6170, "objects": [
          {"name": "No", "source": "{t.no}", "at": [0, 0, 3000, 240]}]},
        {"name": "Charts", "kind": "groupFooter", "group": 1, "height": 9515, "objects": [
          {"name": "Of", "source": "{t.no}", "at": [0, 0, 3000, 240]}]},
        {"name": "PF", "kind": "pageFooter", "height": 240, "objects": [
          {"name": "Page", "source": "PageNumber", "at": [0, 0, 1000, 240]}]}]})J");
    Report report(t);
    report.setDataSource(makeTable({"no"}, {{"1"}, {"2"}, {"3"}}));
    const RenderedReport& r = report.pages();
    ASSERT_TRUE(report.isRendered());
    ASSERT_EQ(r.pages.size(), 3);
    for (int p = 0; p < 3; ++p) {
        const QString n = QString::number(p + 1);
        EXPECT_EQ(r.texts(p), QStringList({n, n, n})) << "page " << p + 1;
    }
    EXPECT_EQ(first(r, "No")->rect.top(), 360) << "the card opens the page";
}

// Only a group header repeats or keeps its group together.
TEST(ReportLook, RepeatAndKeepTogetherOnlyOnAGroupHeader)
{
    for (const QString& key : QStringList{"repeat", "keepTogether"}) {
        QString error;
        const auto t = templateFromJson(
            QJsonDocument::fromJson(QString(R"J({"name": "X", "tables": [{"alias": "t"}], "sections": [
              {"name": "D", "kind": "details", "height": 300, "%1": true}]})J")
                                        .arg(key)
                                        .toUtf8())
                .object(),
            &error);
        EXPECT_FALSE(t) << key.toStdString();
        EXPECT_TRUE(error.contains("grup başlığı")) << error.toStdString();
    }
}

// A picture of other proportions than its box is as large as fits, centred, undistorted.
TEST(ReportLook, PicturesKeepTheirProportionsCentredInTheirBox)
{
    QImage wide(300, 100, QImage::Format_RGB32), tall(50, 100, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    tall.fill(Qt::red);
    QTemporaryDir dir;
    ASSERT_TRUE(wide.save(dir.filePath("wide.png")) && tall.save(dir.filePath("tall.png")));
    const QString json =
        QString(R"J({"name": "Pic", "page": {"margins": {"top": 0, "bottom": 0, "left": 0, "right": 0}},
      "sections": [{"name": "R", "kind": "reportHeader", "height": 2000, "objects": [
        {"name": "Wide", "kind": "picture", "image": "%1", "at": [100, 0, 990, 990]},
        {"name": "Tall", "kind": "picture", "image": "%2", "at": [2000, 0, 990, 990]},
        {"name": "Same", "kind": "picture", "image": "%1", "at": [4000, 0, 1500, 500]}]}]})J")
            .arg(dir.filePath("wide.png"), dir.filePath("tall.png"));
    Report report(design(json));
    const RenderedReport& r = report.pages();
    ASSERT_TRUE(report.isRendered());
    EXPECT_EQ(first(r, "Wide")->rect, QRect(100, 330, 990, 330));
    EXPECT_EQ(first(r, "Tall")->rect, QRect(2000 + 247, 0, 495, 990));
    EXPECT_EQ(first(r, "Same")->rect, QRect(4000, 0, 1500, 500));
}

// The clusters of a chart stand over the captions it names, wherever they are, and a
// slip in the names is the lint's to find.
TEST(ReportLook, ChartClustersStandInTheSlotsOfTheirCaptions)
{
    const QString json = R"J({"name": "Slots",
      "tables": [{"alias": "t", "fields": ["a", "b", "c", "d", "e", "f"]}],
      "sections": [{"name": "D", "kind": "details", "height": 5000, "objects": [
        {"name": "Graph1", "kind": "chart", "at": [60, 0, 10620, 3600], "slots": ["L1", "L2", "L3"],
         "series": [{"name": "Öğr."}, {"name": "Genel"}], "captions": false,
         "bars": [{"label": "", "value": "{t.a}"}, {"label": "", "value": "{t.b}"}, {"label": "", "value": "{t.c}"},
                  {"label": "", "value": "{t.d}"}, {"label": "", "value": "{t.e}"}, {"label": "", "value": "{t.f}"}]},
        {"name": "L1", "text": "Fen Bilgisi", "at": [1560, 3720, 1400, 240]},
        {"name": "L2", "text": "Matematik", "at": [3000, 3720, 1400, 240]},
        {"name": "L3", "text": "Yabancı Dil", "at": [7320, 3720, 1400, 240]}]}]})J";
    Report report(design(json));
    report.setDataSource(makeTable({"a", "b", "c", "d", "e", "f"}, {{1, 2, 3, 4, 5, 6}}));
    const RenderedReport& r = report.pages();
    ASSERT_TRUE(report.isRendered());
    const DrawItem* chart = first(r, "Graph1");
    for (int k = 0; k < 3; ++k) {
        const DrawItem* label = first(r, QString("L%1").arg(k + 1));
        const QRect pair = chartBarRect(*chart, 2 * k).united(chartBarRect(*chart, 2 * k + 1));
        EXPECT_NEAR(pair.center().x(), label->rect.center().x(), 2) << k;
        EXPECT_GE(pair.left(), label->rect.left()) << k;
        EXPECT_LE(pair.right(), label->rect.right()) << k;
    }

    Template slip = design(QString(json).replace("\"L3\"]", "\"L4\"]"));
    EXPECT_TRUE(lintTemplate(slip, TemplateLibrary()).join('\n').contains("L4"));
    Template count = design(QString(json).replace(", \"L3\"]", "]"));
    EXPECT_TRUE(lintTemplate(count, TemplateLibrary()).join('\n').contains("3 çubuk öbeğine 2 yer"));
}

// A text a hair wider than its box would be broken onto a second line by the painter, and
// that line cut: it is drawn smaller instead, on one line.
TEST(ReportLook, ATextAHairWiderThanItsBoxIsDrawnSmallerOnOneLine)
{
    const FontSpec font{"Arial", 10};
    const QString text = "Sözel 2";
    const double advance = QFontMetricsF(twipsFont(font)).horizontalAdvance(text);
    const int inner = int(std::ceil(advance)) - 1; // narrower than the text by under a twip
    const QString json = QString(R"J({"name": "Hair", "font": {"size": 10},
      "sections": [{"name": "R", "kind": "reportHeader", "height": 300, "objects": [
        {"name": "Label", "text": "%1", "at": [0, 0, %2, 240]}]}]})J")
                             .arg(text)
                             .arg(inner + 2 * kTextMargin);
    Report report(design(json));
    const RenderedReport& r = report.pages();
    ASSERT_TRUE(report.isRendered());
    const DrawItem* label = first(r, "Label");
    EXPECT_EQ(label->fit, TextFit::Shrunk);
    const QFontMetricsF drawn(twipsFont(label->font));
    EXPECT_EQ(drawn.boundingRect(QRectF(textArea(*label)), Qt::TextWordWrap, text).height(), drawn.height())
        << "one line";
}
