// Layout capabilities of the engine: growing objects, bands that go on over pages,
// groups in arrival order, text in runs, frames over several sections, page footers of
// the page's last record; bar charts; and the template reader refusing slips.
#include "report_fixtures.h"

#include "platform/report/chartpainter.h"
#include "platform/report/painter.h"
#include "platform/report/textflow.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace kuta::report;
using namespace kuta::report::test;

namespace {

// Parses a template written inline as JSON. On a refusal it records a non-fatal failure carrying
// the reader's message and returns an empty Template, so the test goes on and fails at its own
// assertions.
Template design(const char* json)
{
    QString error;
    // JSON that does not parse gives a null document whose object() is empty, so the reader then
    // reports on an empty object rather than the parse slip.
    auto t = templateFromJson(QJsonDocument::fromJson(json).object(), &error);
    if (!t)
        ADD_FAILURE() << error.toStdString();
    return t ? *t : Template();
}

// Returns the pages by reference, so the result is only valid while the report lives. The
// isRendered check runs after pages() is asked for, and a failed render adds the report's last
// error without stopping the test.
const RenderedReport& rendered(Report& report)
{
    const RenderedReport& r = report.pages();
    EXPECT_TRUE(report.isRendered()) << report.lastError().toStdString();
    return r;
}

// Top edge of each drawn item of that name, in the order itemsNamed gives. The tests read the
// values as page coordinates, so an item on page two is measured from that page's top.
QList<int> tops(const RenderedReport& r, const QString& name)
{
    QList<int> out;
    for (const DrawItem* item : r.itemsNamed(name))
        out.append(item->rect.top());
    return out;
}

// The printed text of each item of that name, in the same order as tops(), so the two lists line
// up index by index.
QStringList itemTexts(const RenderedReport& r, const QString& name)
{
    QStringList out;
    for (const DrawItem* item : r.itemsNamed(name))
        out.append(item->text);
    return out;
}

// With KUTA_REPORT_LOOK set to a folder, writes the report there as PDF to look at.
void keepToLookAt(Report& report, const QString& name)
{
    // With the variable unset this is empty and nothing is written, so a normal test run leaves no
    // files behind.
    const QString folder = qEnvironmentVariable("KUTA_REPORT_LOOK");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(report.exportPdf(folder + "/" + name + ".pdf"));
    }
}

// The page each item of that name is on.
QList<int> pagesOf(const RenderedReport& r, const QString& name)
{
    // Zero-based page index once per matching item. An object drawn in two parts, such as a frame
    // split by a page break, therefore appears once for each page it reaches.
    QList<int> out;
    for (int p = 0; p < r.pages.size(); ++p)
        for (const auto& item : r.pages[p].items)
            if (item.name == name)
                out.append(p);
    return out;
}

// Long enough to wrap to several lines in the 3000-twip box of a growing object, so the first
// record's band grows while the second record's short text does not.
const QString kLong = "Bu uzun yorum kutusuna sığmaz; satır satır kaydırılır ve altındaki nesneleri aşağı "
                      "iter. Bölüm de onunla birlikte büyür, sonraki kayıt onun altından başlar.";

} // namespace

TEST(ReportLayout, GrowingFieldsPushWhatIsBelowAndGrowTheirSection)
{
    // Margins of 1000 put the first band's top at 1000. Yorum (300 to 550) grows; Alt at 600 and
    // the line at 900 lie wholly below its top, while Yan at x 3200 lies beside it.
    Report report(design(R"J({"name": "Grow",
      "page": {"margins": {"top": 1000, "bottom": 1000, "left": 1000, "right": 1000}},
      "tables": [{"alias": "t", "fields": [{"name": "ad", "type": "text"}, {"name": "yorum", "type": "text"}]}],
      "sections": [{"name": "D", "kind": "details", "height": 1000, "objects": [
        {"name": "Ad", "source": "{t.ad}", "at": [0, 0, 2000, 250]},
        {"name": "Yorum", "source": "{t.yorum}", "at": [0, 300, 3000, 250], "grow": true},
        {"name": "Yan", "text": "yanında", "at": [3200, 300, 1000, 250]},
        {"name": "Alt", "text": "altında", "at": [0, 600, 2000, 250]},
        {"name": "Sabit", "source": "{t.yorum}", "at": [4400, 0, 1000, 250]},
        {"name": "Cizgi", "kind": "line", "at": [0, 900, 5000, 0]}]}]})J"));
    // Two records: the long comment first, so growth and the push of the second band can both be
    // measured, then a short one that must keep the designed size.
    report.setDataSource(makeTable({"ad", "yorum"}, {{"Ali", kLong}, {"Ayşe", "kısa"}}));
    const RenderedReport& r = rendered(report);
    keepToLookAt(report, "buyuyen");
    ASSERT_EQ(r.pages.size(), 1);
    const auto grown = r.itemsNamed("Yorum");
    ASSERT_EQ(grown.size(), 2);
    // The growth of the first record's Yorum; every later expected position below it is offset by
    // exactly this amount.
    const int extra = grown[0]->rect.height() - 250;
    EXPECT_GT(extra, 600) << "several lines of 10 point text";
    EXPECT_EQ(grown[0]->rect.height(), flowHeight(*grown[0])) << "its box is the height its text takes";
    EXPECT_TRUE(grown[0]->flow);
    EXPECT_EQ(grown[1]->rect.height(), 250) << "a short text keeps the designed height";
    // Below it moves by the growth, beside it stays; the next record starts below the grown band.
    EXPECT_EQ(tops(r, "Alt"), QList<int>({1600 + extra, 1000 + 1000 + extra + 600}));
    EXPECT_EQ(tops(r, "Cizgi"), QList<int>({1900 + extra, 1000 + 1000 + extra + 900}));
    // Yan starts at the same top as Yorum but to its right, so it is not pushed; 1000 + 300 =
    // 1300.
    EXPECT_EQ(tops(r, "Yan"), QList<int>({1300, 2000 + extra + 300}));
    EXPECT_EQ(tops(r, "Ad"), QList<int>({1000, 2000 + extra}));
    const auto fixed = r.itemsNamed("Sabit");
    // Sabit shows the same long text, but without "grow" it keeps 250 and is not laid out as a
    // flow.
    EXPECT_EQ(fixed[0]->rect.height(), 250) << "objects not marked keep their height";
    EXPECT_FALSE(fixed[0]->flow);
}

TEST(ReportLayout, GrowingSubreportShowsAllItsRows)
{
    QTemporaryDir dir;
    // The subreport is written into a temporary folder so the TemplateLibrary can find it by the
    // name GrowSub that the main template uses.
    QFile sub(dir.filePath("GrowSub.json"));
    ASSERT_TRUE(sub.open(QIODevice::WriteOnly));
    sub.write(
        R"J({"name": "GrowSub", "tables": [{"alias": "k", "fields": [{"name": "konu", "type": "text"}]}],
      "sections": [{"name": "D", "kind": "details", "height": 300, "objects": [
        {"name": "Konu", "source": "{k.konu}", "at": [0, 0, 2000, 250]}]}]})J");
    sub.close();
    TemplateLibrary library;
    library.addFolder(dir.path());
    // The same layout is rendered with the subreport box fixed and growing, and the two runs are
    // compared.
    for (const bool grow : {false, true}) {
        QString json =
            R"J({"name": "GrowMain", "page": {"margins": {"top": 0, "bottom": 0, "left": 0, "right": 0}},
          "tables": [{"alias": "t", "fields": [{"name": "ad", "type": "text"}]}],
          "sections": [{"name": "D", "kind": "details", "height": 1000, "objects": [
            {"name": "Alt", "source": "{t.ad}", "at": [0, 700, 2000, 250]},
            {"name": "Sub", "template": "GrowSub", "at": [0, 0, 3000, 650], "grow": GROW}]}]})J";
        // The placeholder becomes the JSON literal true or false before parsing.
        json.replace("GROW", grow ? "true" : "false");
        auto t = templateFromJson(QJsonDocument::fromJson(json.toUtf8()).object());
        ASSERT_TRUE(t);
        Report report(*t, library);
        report.setDataSource(makeTable({"ad"}, {{"Ali"}, {"Can"}}));
        // The subreport object must exist before its data can be given; the second call below then
        // sets that data.
        ASSERT_TRUE(report.openSubreport("Sub"));
        // Not linked to the main record, so each of the two main records shows all four topics.
        report.openSubreport("Sub")->setDataSource(
            makeTable({"konu"}, {{"Sayılar"}, {"Kümeler"}, {"Oran"}, {"Açılar"}}));
        const RenderedReport& r = rendered(report);
        // Four rows of 300 need 1200 twips: 550 more than the box.
        EXPECT_EQ(r.itemsNamed("Konu").size(), grow ? 8 : 6) << "a fixed box cuts what passes its height";
        // Growing: Alt moves from 700 to 700 + 550 = 1250. The first band becomes 1000 + 550 high,
        // so the second record's Alt is at 1550 + 1250 = 2800. Fixed: 700 and 1000 + 700.
        EXPECT_EQ(tops(r, "Alt"), grow ? QList<int>({1250, 1000 + 550 + 1250}) : QList<int>({700, 1700}));
    }
}

TEST(ReportLayout, TallReportHeaderGoesOnOverTheNextPagesBetweenItsObjects)
{
    // Six charts of 3000 twips in the report header; the body holds 16838 - 2 × 500 - 300 (page footer).
    QString charts;
    // Chart i sits at 200 + i × 3200 inside the header: 3000 high with a 200 gap. Every chart but
    // the first is preceded by a comma so the list stays valid JSON.
    for (int i = 0; i < 6; ++i)
        charts +=
            QString(
                R"J(%1{"name": "G%2", "kind": "chart", "group": 1, "value": "Average ({t.puan}, {t.grup})",
                              "title": "Grafik %2", "at": [0, %3, 9000, 3000]})J")
                .arg(i ? "," : "")
                .arg(i + 1)
                .arg(200 + i * 3200);
    const QString json =
        QString(
            R"J({"name": "Tall", "page": {"margins": {"top": 500, "bottom": 500, "left": 500, "right": 500}},
      "tables": [{"alias": "t", "fields": [{"name": "grup", "type": "text"}, "puan"]}],
      "groups": [{"field": "t.grup"}],
      "sections": [
        {"name": "RH", "kind": "reportHeader", "height": 19400, "objects": [%1,
          {"name": "Kutu", "kind": "box", "through": "RH", "at": [0, 0, 9500, 100]}]},
        {"name": "PH", "kind": "pageHeader", "height": 400, "objects": [{"name": "Baslik", "text": "Başlık", "at": [0, 0, 3000, 300]}]},
        {"name": "D", "kind": "details", "height": 300, "objects": [{"name": "P", "source": "{t.puan}", "at": [0, 0, 1000, 250]}]},
        {"name": "PF", "kind": "pageFooter", "height": 300, "objects": [{"name": "No", "source": "PageNumber", "at": [0, 0, 1000, 250]}]}]})J")
            .arg(charts);
    auto t = templateFromJson(QJsonDocument::fromJson(json.toUtf8()).object());
    ASSERT_TRUE(t);
    Report report(*t);
    // Two groups, A and B, so each chart averaging puan by grup gets two bars.
    report.setDataSource(makeTable({"grup", "puan"}, {{"A", 10}, {"B", 20}, {"A", 30}}));
    const RenderedReport& r = rendered(report);
    ASSERT_EQ(r.pages.size(), 2);
    // Page 1: room for 16038 twips: charts 1-4 (the fifth would cross the bottom).
    EXPECT_EQ(pagesOf(r, "G1") + pagesOf(r, "G2") + pagesOf(r, "G3") + pagesOf(r, "G4") + pagesOf(r, "G5") +
                  pagesOf(r, "G6"),
              QList<int>({0, 0, 0, 0, 1, 1}));
    // On page one the report header starts at the top margin with no page header above it: 500 +
    // 200 = 700.
    EXPECT_EQ(tops(r, "G1"), QList<int>{700});
    // Chart 4 ends at 500 + 200 + 3 × 3200 + 3000 = 13300. Chart 5 would end at 16500, past 16038,
    // the page's bottom above the footer.
    EXPECT_EQ(tops(r, "G4"), QList<int>{500 + 200 + 3 * 3200});
    // Page 2: its page header, then the rest of the header from where it was cut (the
    // fifth chart's top), then the rows.
    EXPECT_EQ(pagesOf(r, "Baslik"), QList<int>{1});
    // Page two begins with its page header at the margin; the header's 400 put the continued
    // report header at 900.
    EXPECT_EQ(tops(r, "Baslik"), QList<int>{500});
    // The cut in the report header's own coordinates is chart 5's top: 200 + 4 × 3200 = 13000.
    // Everything from there on moves to page two.
    const int cut = 200 + 4 * 3200;
    // G5 lands at 900 + 13000 − 13000 = 900 and G6 at 900 + 3200 = 4100.
    EXPECT_EQ(tops(r, "G5"), QList<int>{900 + 200 + 4 * 3200 - cut});
    EXPECT_EQ(tops(r, "G6"), QList<int>{900 + 200 + 5 * 3200 - cut});
    // The first detail row follows the rest of the header: 900 + 19400 − 13000 = 7300.
    EXPECT_EQ(tops(r, "P").front(), 900 + 19400 - cut);
    // Page one's footer prints its page number, 1, exactly once.
    EXPECT_EQ(r.texts(0).count("1"), 1) << "each page has its footer";
    // A box framing the header is drawn in two parts, one per page.
    QList<QRect> frame;
    for (const DrawItem* item : r.itemsNamed("Kutu"))
        frame.append(item->rect);
    // The frame spans the whole header, so it is split at the cut: 13000 high on page one from
    // 500, and 19400 − 13000 = 6400 high on page two from 900.
    EXPECT_EQ(frame, QList<QRect>({QRect(500, 500, 9500, cut), QRect(500, 900, 9500, 19400 - cut)}));
    // The chart moved to page two still holds its two group bars, A and B.
    for (const DrawItem* chart : r.itemsNamed("G5"))
        EXPECT_EQ(chart->bars.size(), 2);
}

// Objects marked to repeat head every further page their record goes on to: a card whose
// topic lines run over a page, and its footer band that moves to the next one, begin there
// under the student's name again, with the room the card leaves under it; the next
// student's card names only its own student.
TEST(ReportLayout, ObjectsMarkedToRepeatHeadEveryPageTheirRecordGoesOnTo)
{
    // The Lines subreport keeps only rows whose no equals its parameter, which each main record
    // fills with its own t.no through the link below.
    QTemporaryDir dir;
    QFile sub(dir.filePath("Lines.json"));
    ASSERT_TRUE(sub.open(QIODevice::WriteOnly));
    sub.write(R"J({"name": "Lines", "tables": [{"alias": "k", "fields": [{"name": "no", "type": "text"},
                                                                  {"name": "konu", "type": "text"}]}],
      "parameters": [{"name": "Pm-no"}], "selection": "{k.no} = {?Pm-no}",
      "sections": [{"name": "D", "kind": "details", "height": 300, "objects": [
        {"name": "Konu", "source": "{k.konu}", "at": [0, 0, 2000, 250]}]}]})J");
    sub.close();
    TemplateLibrary library;
    library.addFolder(dir.path());
    // Body 3600 below a page header of 400; the card's lines begin 400 below its name.
    auto t = templateFromJson(QJsonDocument::fromJson(smallPagesTemplate("Cards", R"J(,
        {"name": "D", "kind": "details", "height": 1000, "objects": [
          {"name": "Name", "source": "{t.ad}", "at": [0, 0, 3000, 250], "repeat": true},
          {"name": "Lines", "template": "Lines", "at": [0, 400, 3000, 300], "grow": true,
           "links": [{"parameter": "Pm-no", "value": "{t.no}"}]}]},
        {"name": "F", "kind": "groupFooter", "group": 1, "height": 1500, "objects": [
          {"name": "Foot", "text": "Son", "at": [0, 0, 3000, 250]}]})J")
                                                          .toUtf8())
                                  .object());
    ASSERT_TRUE(t);
    Report report(*t, library);
    // Ali has 20 topic lines, enough to fill two pages; Can has one line.
    report.setDataSource(makeTable({"no", "ad"}, {{"1", "Ali"}, {"2", "Can"}}));
    // Rows are added in order, so Ali's lines are numbered 1 to 20 in the order they must print.
    DataTable lines({"no", "konu"});
    for (int i = 1; i <= 20; ++i)
        lines.addRow({"1", QString("Ali %1").arg(i)});
    lines.addRow({"2", "Can 1"});
    report.openSubreport("Lines")->setDataSource(lines);
    const RenderedReport& r = rendered(report);
    keepToLookAt(report, "RepeatedName");
    // Page 1: the name and lines 1-10; page 2: the name and lines 11-20; page 3: the name
    // over Ali's footer; page 4 Can's card, which goes with its footer.
    ASSERT_EQ(r.pages.size(), 4);
    // Per page: the names printed, then the first topic or footer row together with its distance
    // below the page's first name.
    QList<QStringList> names, first;
    for (const Page& page : r.pages) {
        QStringList n, rows;
        int nameTop = -1, rowTop = -1;
        for (const DrawItem& item : page.items) {
            if (item.name == "Name") {
                n.append(item.text);
                // Only the first top on the page is kept; later matches leave it as it is.
                nameTop = nameTop < 0 ? item.rect.top() : nameTop;
            }
            if (item.name == "Konu" || item.name == "Foot") {
                rows.append(item.text);
                rowTop = rowTop < 0 ? item.rect.top() : rowTop;
            }
        }
        names.append(n);
        // value(0) gives an empty text on a page with no rows, and the distance is the first row's
        // top minus the first name's top.
        first.append({rows.value(0), QString::number(rowTop - nameTop)});
    }
    EXPECT_EQ(names, QList<QStringList>({{"Ali"}, {"Ali"}, {"Ali"}, {"Can"}}));
    EXPECT_EQ(first,
              QList<QStringList>({{"Ali 1", "400"}, {"Ali 11", "400"}, {"Son", "400"}, {"Can 1", "400"}}));
    // The repeated name on page two sits below that page's header and not at the bare margin.
    EXPECT_EQ(tops(r, "Name").value(1), 900) << "below the page header";
    // 20 lines for Ali plus 1 for Can; no line is printed twice on the pages where the name
    // repeats.
    EXPECT_EQ(itemTexts(r, "Konu").size(), 21) << "every line once";
}

// Outer group keeps arrival order; inner group on ad is sorted.
TEST(ReportLayout, GroupsKeepingArrivalOrderBreakOnEveryChange)
{
    Report report(design(R"J({"name": "Arrival",
      "tables": [{"alias": "t", "fields": [{"name": "grno", "type": "text"}, {"name": "ad", "type": "text"}]}],
      "groups": [{"field": "t.grno", "keepOrder": true}, {"field": "t.ad"}],
      "sections": [
        {"name": "GH", "kind": "groupHeader", "group": 1, "height": 300, "objects": [{"name": "G", "groupName": 1, "at": [0, 0, 1000, 250]}]},
        {"name": "D", "kind": "details", "height": 300, "objects": [{"name": "Ad", "source": "{t.ad}", "at": [0, 0, 1000, 250]}]}]})J"));
    // The grno column reads 2, 2, 1, Null, Null, 2. With no sorting, the 2 that comes back after
    // other values starts a group of its own.
    report.setDataSource(makeTable(
        {"grno", "ad"},
        {{"2", "Zeki"}, {"2", "Ali"}, {"1", "Can"}, {QVariant(), "Ece"}, {QVariant(), "Ada"}, {"2", "Naz"}}));
    const RenderedReport& r = rendered(report);
    // Four group headers for five changes of key, with the two Nulls together; a Null key prints
    // as an empty text.
    EXPECT_EQ(itemTexts(r, "G"), QStringList({"2", "1", "", "2"})) << "no sort; a group again after a change";
    // Inside each outer block the inner group sorts by name: Zeki, Ali becomes Ali, Zeki and Ece,
    // Ada becomes Ada, Ece.
    EXPECT_EQ(itemTexts(r, "Ad"), QStringList({"Ali", "Zeki", "Can", "Ada", "Ece", "Naz"}))
        << "an inner group that sorts sorts inside each";
}

TEST(ReportLayout, TextInRunsKeepsEachRunsFontInOneParagraph)
{
    // The runs list mixes bold objects and plain strings. The section default of 9 point is the
    // font the plain strings inherit.
    Report report(design(R"J({"name": "Runs",
      "sections": [{"name": "RH", "kind": "reportHeader", "height": 600, "defaults": {"font": {"size": 9}}, "objects": [
        {"name": "Tanim", "at": [0, 0, 4000, 240], "grow": true, "runs": [
          {"text": "Sözel Yetenek:", "bold": true}, " Sözcüklerle akıl yürütebilme, okuduğunu anlayabilme.\n",
          {"text": "İlgi :", "bold": true}, " Kendiliğinden bir takım faaliyetlere girişmek."]},
        {"name": "Alt", "text": "altında", "at": [0, 300, 2000, 240]}]}]})J"));
    const RenderedReport& r = rendered(report);
    const auto text = r.itemsNamed("Tanim");
    ASSERT_EQ(text.size(), 1);
    // Four runs: two bold labels, each followed by plain text.
    ASSERT_EQ(text[0]->runs.size(), 4);
    EXPECT_TRUE(text[0]->runs[0].font.bold);
    EXPECT_FALSE(text[0]->runs[1].font.bold);
    EXPECT_EQ(text[0]->runs[1].font.size, 9) << "runs take the object's font, here the section default";
    // The item's text is the runs joined in order, keeping the newline that separates the two
    // paragraphs.
    EXPECT_EQ(text[0]->text, "Sözel Yetenek: Sözcüklerle akıl yürütebilme, okuduğunu anlayabilme.\n"
                             "İlgi : Kendiliğinden bir takım faaliyetlere girişmek.");
    // Two paragraphs, the first wrapping: at least three lines of 9 point.
    EXPECT_GE(text[0]->rect.height(), 3 * 180);
    // Alt at 300 is pushed by the growth beyond the designed 240; the assertion takes 360 as the
    // band's top on the page.
    EXPECT_EQ(tops(r, "Alt"), QList<int>{360 + 300 + text[0]->rect.height() - 240});
    // A bold run is wider than the same text regular, so the layout reads the runs' fonts.
    DrawItem plain = *text[0];
    plain.runs.clear();
    plain.rect.setWidth(2500);
    DrawItem bold = plain;
    bold.text = QString("Sözel Yetenek: ").repeated(6);
    plain.text = bold.text;
    bold.font.bold = true;
    EXPECT_GE(flowHeight(bold), flowHeight(plain));

    // A text set by the program replaces the runs.
    ASSERT_TRUE(report.setText("Tanim", "Düz metin"));
    const DrawItem* set = rendered(report).itemsNamed("Tanim").front();
    EXPECT_TRUE(set->runs.isEmpty());
    EXPECT_EQ(set->text, "Düz metin");
}

TEST(ReportLayout, BoxFramesAStudentsBlockFromHeaderToFooterAcrossPages)
{
    // Page 4000 high with 500 margins: the body runs from 500 to 3500. The frame in the group
    // header reaches through to the group footer.
    Report report(design(R"J({"name": "Frame",
      "page": {"height": 4000, "margins": {"top": 500, "bottom": 500, "left": 500, "right": 500}},
      "tables": [{"alias": "t", "fields": [{"name": "no", "type": "text"}, "sinav"]}],
      "groups": [{"field": "t.no"}],
      "sections": [
        {"name": "GH", "kind": "groupHeader", "group": 1, "height": 300, "objects": [
          {"name": "No", "source": "{t.no}", "at": [100, 0, 1000, 250]},
          {"name": "Cerceve", "kind": "box", "through": "GF", "at": [0, 0, 5000, 300]}]},
        {"name": "D", "kind": "details", "height": 300, "objects": [{"name": "S", "source": "{t.sinav}", "at": [100, 0, 800, 250]}]},
        {"name": "GF", "kind": "groupFooter", "group": 1, "height": 100}]})J"));
    // Student 1 has 2 exams and student 2 has 10, so student 2's block must break over the page.
    report.setDataSource(makeTable({"no", "sinav"}, {{"1", 1},
                                                     {"1", 2},
                                                     {"2", 1},
                                                     {"2", 2},
                                                     {"2", 3},
                                                     {"2", 4},
                                                     {"2", 5},
                                                     {"2", 6},
                                                     {"2", 7},
                                                     {"2", 8},
                                                     {"2", 9},
                                                     {"2", 10}}));
    const RenderedReport& r = rendered(report);
    keepToLookAt(report, "cerceve");
    // Body from 500 to 3500: student 1 takes 300 + 2 × 300 + 100 = 1000; student 2 goes on to page 2.
    ASSERT_EQ(r.pages.size(), 2);
    QList<QRect> frames;
    for (const DrawItem* item : r.itemsNamed("Cerceve"))
        frames.append(item->rect);
    ASSERT_EQ(frames.size(), 3);
    EXPECT_EQ(frames[0], QRect(500, 500, 5000, 1000)) << "header to the footer's end";
    // Page one's second part closes under its last row: header 300 plus five rows of 300.
    EXPECT_EQ(frames[1], QRect(500, 1500, 5000, 300 + 5 * 300)) << "closed below the page's last row";
    EXPECT_EQ(frames[2].top(), 500) << "goes on at the top of the next page";
    // QRect's bottom() is top + height − 1, hence the +1. Page two holds rows 6 to 10 and the
    // 100-twip footer: 500 + 1500 + 100.
    EXPECT_EQ(frames[2].bottom() + 1, 500 + 5 * 300 + 100);
    EXPECT_EQ(pagesOf(r, "Cerceve"), QList<int>({0, 0, 1}));
    // Drawn under the rows it frames.
    const auto& page = r.pages[0].items;
    // The frame's position in the page's item list comes before the first row's. Items are painted
    // in list order, so the frame lies underneath the rows.
    const auto frameAt =
        std::find_if(page.begin(), page.end(), [](const DrawItem& i) { return i.name == "Cerceve"; });
    const auto rowAt =
        std::find_if(page.begin(), page.end(), [](const DrawItem& i) { return i.name == "S"; });
    EXPECT_LT(frameAt, rowAt);
}

TEST(ReportLayout, PageFooterShowsTheLastRecordOfItsPage)
{
    // auto without & makes t a copy of the opened design. The footer object is added to that copy,
    // and a new Report is built from it.
    auto report = openReport("TestPaging");
    auto t = report->design();
    Section* footer = nullptr;
    for (auto& s : t.sections)
        if (s.name == "Section5")
            footer = &s;
    // Section5 is the one whose texts the assertions read as footers.
    ASSERT_TRUE(footer);
    ReportObject last;
    last.name = "Son";
    last.kind = ObjectKind::Field;
    last.source = "{osmaster.e_adi}";
    last.rect = QRect(0, 0, 3000, 250);
    footer->objects.append(last);
    Report paged(t);
    // Per the assertions, 60 records give pages of 25, 25 and 10.
    paged.setDataSource(pagingRows(60));
    const RenderedReport& r = rendered(paged);
    ASSERT_EQ(r.pages.size(), 3);
    // Field1 shows the first record of each page and the new Son field its last: records 25, 50
    // and 60.
    EXPECT_EQ(itemTexts(r, "Field1"), QStringList({"Öğrenci 01", "Öğrenci 26", "Öğrenci 51"}))
        << "headers: first";
    EXPECT_EQ(itemTexts(r, "Son"), QStringList({"Öğrenci 25", "Öğrenci 50", "Öğrenci 60"}))
        << "footers: last";
}

// ---- Charts ----

TEST(ReportCharts, HorizontalBarsLineUpWithCaptionsBesideThePlacedPlot)
{
    // 23 bars, captions 430 twips apart from 2220; the chart at 600 places its plot so
    // that bar k's middle is caption k's middle: plot top = 2220 + 113 - 600 - 215.
    QString bars, captions;
    // Bar k reads field vk. Caption k is right-aligned, 226 high, at 2220 + 430 × k, so its middle
    // is at 2333 + 430 × k.
    for (int k = 0; k < 23; ++k) {
        bars += QString(R"J(%1{"label": "B%2", "value": "{t.v%2}"})J").arg(k ? "," : "").arg(k);
        captions +=
            QString(R"J(,{"name": "C%1", "text": "Bar %1", "align": "right", "at": [360, %2, 1659, 226]})J")
                .arg(k)
                .arg(2220 + 430 * k);
    }
    QStringList fields;
    for (int k = 0; k < 23; ++k)
        fields.append(QString("\"v%1\"").arg(k));
    const QString json = QString(R"J({"name": "KdeLike", "tables": [{"alias": "t", "fields": [%1]}],
          "sections": [{"name": "D", "kind": "details", "height": 14000, "objects": [
            {"name": "Graph1", "kind": "chart", "orientation": "horizontal", "at": [2040, 600, 8640, 13080],
             "plot": [0, 1518, 8000, 9890], "captions": false, "decimals": 0, "bars": [%2]}%3]}]})J")
                             .arg(fields.join(','), bars, captions);
    auto t = templateFromJson(QJsonDocument::fromJson(json.toUtf8()).object());
    ASSERT_TRUE(t);
    Report report(*t);
    // The table's columns v0 to v22 are built by a lambda called at once, matching the template's
    // field list.
    DataTable data(QStringList([&] {
        QStringList f;
        for (int k = 0; k < 23; ++k)
            f.append(QString("v%1").arg(k));
        return f;
    }()));
    std::vector<QVariant> row;
    // Values 0, 10, 20, 30 and 40 repeat, so the largest is 40.
    for (int k = 0; k < 23; ++k)
        row.push_back(k % 5 * 10);
    data.addRow(row);
    report.setDataSource(data);
    const RenderedReport& r = rendered(report);
    const DrawItem* chart = r.itemsNamed("Graph1").front();
    ASSERT_EQ(chart->bars.size(), 23);
    EXPECT_TRUE(chart->chart.horizontal);
    for (int k = 0; k < 23; ++k) {
        const DrawItem* caption = r.itemsNamed(QString("C%1").arg(k)).front();
        const QRect bar = chartBarRect(*chart, k);
        // Within 15 twips the bar's middle must match its caption's middle; e.g. k = 0 puts both
        // near 2333.
        EXPECT_NEAR(bar.center().y(), caption->rect.center().y(), 15) << k;
        EXPECT_EQ(bar.left(), chart->rect.left()) << "bars start at the plot's left";
        // The scale rounds up from 40 to 50. Bar k = 3 (value 30) is 8000 × 30 / 50 = 4800 wide,
        // and bars with value 0 have width 0.
        EXPECT_EQ(bar.width(), int(std::round(8000 * (k % 5 * 10) / 50.0)))
            << "a round scale above the largest value";
    }
}

TEST(ReportCharts, SeriesColoursPairsFormatAndAxis)
{
    // Each record prints a chart of four bars in pairs: the student's value, then the average. The
    // two series colour the first and second bar of each pair.
    Report report(design(R"J({"name": "Pairs",
      "tables": [{"alias": "t", "fields": ["fn", "mn"]}],
      "formulas": [{"name": "fenort", "text": "Average ({t.fn})"}, {"name": "matort", "text": "Average ({t.mn})"}],
      "sections": [{"name": "D", "kind": "details", "height": 4500, "objects": [
        {"name": "Graph1", "kind": "chart", "at": [60, 0, 10620, 4320], "decimals": 1, "thousands": true, "axis": true, "axisMax": 2000,
         "series": [{"name": "Öğr.", "color": "#204080"}, {"name": "Genel", "color": "orange"}],
         "bars": [{"label": "Fen", "value": "{t.fn}"}, {"label": "", "value": "{@fenort}"},
                  {"label": "Mat", "value": "{t.mn}"}, {"label": "", "value": "{@matort}"}]}]}]})J"));
    // Two records give two chart items. The average of fn is (1500.25 + 500.25) / 2 = 1000.25.
    report.setDataSource(makeTable({"fn", "mn"}, {{1500.25, 10}, {500.25, 30}}));
    const RenderedReport& r = rendered(report);
    const auto charts = r.itemsNamed("Graph1");
    ASSERT_EQ(charts.size(), 2);
    const DrawItem& c = *charts[0];
    ASSERT_EQ(c.chart.series.size(), 2);
    EXPECT_EQ(c.chart.series[1].color, QColor("orange"));
    EXPECT_EQ(c.chart.decimals, 1);
    EXPECT_DOUBLE_EQ(c.bars[1].value, 1000.25);
    // Pairs: the two bars of a subject touch; a gap parts the subjects.
    const QRect b0 = chartBarRect(c, 0), b1 = chartBarRect(c, 1), b2 = chartBarRect(c, 2);
    // The two bars of a pair touch, within 2 twips of rounding.
    EXPECT_NEAR(b1.left(), b0.left() + b0.width(), 2);
    // The gap between pairs must be wider than half a bar, so pairs read apart.
    EXPECT_GT(b2.left() - (b1.left() + b1.width()), b0.width() / 2);
    // The scale is the template's: 1500,25 of 2000 is three quarters of the plot.
    const QRect plot = chartPlotArea(c);
    EXPECT_NEAR(b0.height(), plot.height() * 1500.25 / 2000, 2);
    // Painted: the series' colours where the bars are, the value label in the format asked.
    QImage page(2200, 1000, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    p.scale(0.2, 0.2);
    p.translate(-c.rect.topLeft() + QPoint(200, 200));
    paintChart(p, c);
    p.end();
    auto pixel = [&](const QRect& bar) {
        // Maps a bar's centre from twips to pixels by the same shift and scale as the painter, so
        // the pixel read lies inside the painted bar.
        const QPoint mid = (bar.center() - c.rect.topLeft() + QPoint(200, 200)) * 0.2;
        return page.pixelColor(mid);
    };
    EXPECT_EQ(pixel(b0), QColor("#204080"));
    EXPECT_EQ(pixel(b1), QColor("orange"));
    EXPECT_EQ(pixel(chartBarRect(c, 3)), QColor("orange"));
    // One decimal and thousands grouping with the separators shown: 1500.25 prints as 1.500,3.
    EXPECT_EQ(formatNumber(1500.25, c.chart.decimals, c.chart.thousands), "1.500,3");
}

TEST(ReportCharts, OneBarPerGroupOrPerRecord)
{
    // The group-footer chart has one bar per record of its group (label sinav, value puan). The
    // report-footer chart has no kind and is inferred from "group" and "value".
    Report report(design(R"J({"name": "PerRecord",
      "tables": [{"alias": "t", "fields": [{"name": "grup", "type": "text"}, {"name": "sinav", "type": "text"}, "puan"]}],
      "groups": [{"field": "t.grup"}],
      "sections": [
        {"name": "GF", "kind": "groupFooter", "group": 1, "height": 3000, "objects": [
          {"name": "Kayit", "kind": "chart", "records": true, "label": "{t.sinav}", "value": "{t.puan}", "at": [0, 0, 5000, 2800]}]},
        {"name": "RF", "kind": "reportFooter", "height": 3000, "objects": [
          {"name": "Grup", "group": 1, "value": "Average ({t.puan}, {t.grup})", "at": [0, 0, 5000, 2800]}]}]})J"));
    // Groups sort A before B. Within a group the records keep their arrival order, so B gives 3
    // then 1.
    report.setDataSource(makeTable({"grup", "sinav", "puan"},
                                   {{"B", "3", 40}, {"A", "1", 10}, {"A", "2", 30}, {"B", "1", 20}}));
    const RenderedReport& r = rendered(report);
    const auto perRecord = r.itemsNamed("Kayit");
    ASSERT_EQ(perRecord.size(), 2);
    auto labels = [](const DrawItem* c) {
        QStringList out;
        for (const auto& b : c->bars)
            out.append(QString("%1=%2").arg(b.label).arg(b.value));
        return out;
    };
    EXPECT_EQ(labels(perRecord[0]), QStringList({"1=10", "2=30"})) << "the records of the footer's group";
    EXPECT_EQ(labels(perRecord[1]), QStringList({"3=40", "1=20"}));
    // Group averages: A = (10 + 30) / 2 = 20 and B = (40 + 20) / 2 = 30.
    EXPECT_EQ(labels(r.itemsNamed("Grup").front()), QStringList({"A=20", "B=30"}))
        << "a chart inferred from \"group\"";
}

// ---- Writing templates safely ----

TEST(ReportTemplateReader, SlipsAreRefusedWithWhereAndWhat)
{
    struct Case
    {
        const char* object; // one object of a details section
        const char* message;
    };
    // Each case pairs one faulty object with a fragment the reader's error must contain. The check
    // is containment, so location prefixes may surround the fragment.
    const Case cases[] = {
        {R"J({"name": "A", "kind": "text", "text": "x", "heigth": 200})J",
         "bilinmeyen anahtar \"heigth\" (\"height\" mi?)"},
        {R"J({"name": "A", "source": "{t.a}", "supress": true})J", "\"supress\" (\"suppress\" mi?)"},
        {R"J({"name": "A", "text": "x", "colour": "red"})J", "\"colour\" (\"color\" mi?)"},
        {R"J({"name": "A", "text": "x", "color": "kırmızı"})J", "renk okunamadı: \"kırmızı\""},
        {R"J({"name": "A", "text": "x", "colors": [{"if": "true", "background": "#12345"}]})J",
         "renk okunamadı"},
        {R"J({"name": "A", "text": "x", "align": "middle"})J", "hizalama bilinmiyor: middle"},
        {R"J({"name": "A", "left": 10, "top": 0, "width": 100, "height": 200})J",
         "nesnenin türü (\"kind\") yazılmamış"},
        {R"J({"name": "A", "kind": "text", "source": "{t.a}"})J",
         "\"source\" anahtarı text nesnesinde kullanılmaz"},
        {R"J({"name": "A", "kind": "field", "source": "{t.a}", "left": "100"})J",
         "\"left\" için tam sayı beklenir"},
        {R"J({"name": "A", "source": "{t.a}", "at": [0, 0, 100, 200], "top": 5})J",
         "\"at\" ile \"top\" birlikte yazılmaz"},
        {R"J({"name": "A", "source": "{t.a}", "at": [0, 0, 100]})J", "\"at\" dört sayı olmalı"},
        {R"J({"name": "A", "kind": "chart", "orientation": "diagonal"})J", "grafik yönü bilinmiyor"},
        {R"J({"name": "A", "kind": "chart", "series": [{"name": "x", "colour": "red"}]})J",
         "A/series/x: bilinmeyen anahtar \"colour\""},
        {R"J({"name": "A", "text": "x", "runs": ["y"]})J", "\"text\" ile \"runs\" birlikte yazılmaz"},
        {R"J({"name": "A", "text": "x", "font": {"weight": 700}})J", "A/font: bilinmeyen anahtar \"weight\""},
    };
    for (const auto& c : cases) {
        // Each object is wrapped in a minimal template with table t and field a, so only the
        // object itself can cause the refusal.
        const QString json = QString(R"J({"name": "Kusur", "tables": [{"alias": "t", "fields": ["a"]}],
            "sections": [{"name": "D", "kind": "details", "height": 300, "objects": [%1]}]})J")
                                 .arg(QString::fromUtf8(c.object));
        QString error;
        // The template must be refused, and the error must name the slip; both report the object
        // on failure.
        EXPECT_FALSE(templateFromJson(QJsonDocument::fromJson(json.toUtf8()).object(), &error)) << c.object;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << c.object << "\n" << error.toStdString();
    }
    // The other levels check their keys too.
    const Case levels[] = {
        {R"J({"name": "K", "sections": [{"name": "D", "kind": "details", "heigth": 300}]})J",
         "D: bilinmeyen anahtar \"heigth\""},
        {R"J({"name": "K", "page": {"orientation": "landscape", "margin": {}}})J",
         "page: bilinmeyen anahtar \"margin\""},
        {R"J({"name": "K", "page": {"orientation": "yatay"}})J", "Sayfa yönü bilinmiyor"},
        {R"J({"name": "K", "groups": [{"field": "t.a", "sortby": {}}]})J", "\"sortby\" (\"sortBy\" mi?)"},
        {R"J({"name": "K", "tables": [{"alias": "t", "fields": [{"name": "a", "type": "metin"}]}]})J",
         "alan türü bilinmiyor"},
        {R"J({"name": "K", "formulas": [{"name": "f", "txt": "1"}]})J", "\"txt\" (\"text\" mi?)"},
        {R"J({"name": "K", "sectons": []})J", "\"sectons\" (\"sections\" mi?)"},
        {R"J({"name": "K", "sections": [{"name": "D", "kind": "details", "defaults": {"size": 9}}]})J",
         "D/defaults: bilinmeyen anahtar"},
    };
    // These cases are whole templates, so the slips sit in sections, page, groups, tables,
    // formulas or top-level keys instead of an object.
    for (const auto& c : levels) {
        QString error;
        EXPECT_FALSE(templateFromJson(QJsonDocument::fromJson(c.object).object(), &error)) << c.object;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << c.object << "\n" << error.toStdString();
    }
}

TEST(ReportTemplateReader, KindIsInferredDefaultsAndCompactGeometryApply)
{
    // The section defaults fill whatever an object leaves out. F's three-number "at" takes its
    // height from the default of 240.
    const Template t = design(R"J({"name": "Kisa", "tables": [{"alias": "t", "fields": ["a"]}],
      "sections": [{"name": "D", "kind": "details", "height": 300,
        "defaults": {"font": {"size": 9, "bold": true}, "height": 240, "align": "right", "decimals": 2},
        "objects": [
          {"name": "F", "source": "{t.a}", "at": [100, 20, 900]},
          {"name": "T", "text": "Başlık", "at": [1100, 20, 900, 300], "font": {"bold": false}},
          {"name": "L", "kind": "line", "left": 0, "top": 290, "width": 5000},
          {"name": "K", "decimals": 0, "bars": [{"label": "a", "value": "{t.a}"}], "at": [0, 0, 10, 10]}]}]})J");
    const Section* s = t.section("D");
    ASSERT_TRUE(s);
    const ReportObject* f = s->object("F");
    EXPECT_EQ(f->kind, ObjectKind::Field) << "a field written without its kind still prints";
    // 100, 20 and 900 come from "at"; 240 is the default height.
    EXPECT_EQ(f->rect, QRect(100, 20, 900, 240));
    EXPECT_EQ(f->font.size, 9);
    EXPECT_TRUE(f->font.bold);
    EXPECT_EQ(f->align, Qt::AlignRight);
    EXPECT_EQ(f->decimals, 2);
    const ReportObject* text = s->object("T");
    EXPECT_EQ(text->kind, ObjectKind::Text);
    EXPECT_EQ(text->rect.height(), 300);
    EXPECT_FALSE(text->font.bold) << "the object's own font over the default";
    EXPECT_EQ(text->font.size, 9);
    // The line was given no height, and the default 240 does not apply to lines, so it stays 0.
    EXPECT_EQ(s->object("L")->rect.height(), 0) << "lines take no default height";
    EXPECT_EQ(s->object("K")->kind, ObjectKind::Chart);
    EXPECT_EQ(s->object("K")->chart.decimals, 0);

    Report report(t);
    report.setDataSource(makeTable({"a"}, {{12.5}}));
    // The two default decimals format 12.5 as 12,50.
    EXPECT_EQ(rendered(report).itemsNamed("F").front()->text, "12,50");
}

TEST(ReportTemplateReader, ExtendsMergesByNameAndRefusesUnnamedObjects)
{
    QTemporaryDir dir;
    // The QFile closes when it goes out of scope at the lambda's end, so the file is complete
    // before the library loads it.
    auto write = [&](const QString& name, const char* json) {
        QFile f(dir.filePath(name + ".json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json);
    };
    // The base's first object has no name. The merge cannot match it and must keep it as it is.
    write("Taban", R"J({"name": "Taban", "tables": [{"alias": "t", "fields": ["a"]}],
      "sections": [{"name": "D", "kind": "details", "height": 300, "objects": [
        {"kind": "line", "at": [0, 290, 5000, 0]},
        {"name": "F", "source": "{t.a}", "at": [0, 0, 1000, 250]},
        {"name": "G", "source": "{t.a}", "left": 2000, "top": 0, "width": 1000, "height": 250}]}]})J");
    // By name, F's single "left" replaces only that side of the base's "at", G's "at" replaces all
    // four of its sides, and H is new.
    write("Cocuk", R"J({"name": "Cocuk", "extends": "Taban", "sections": [{"name": "D", "objects": [
        {"name": "F", "left": 500}, {"name": "G", "at": [3000, 10, 500, 200]}, {"name": "H", "text": "yeni", "at": [0, 0, 10, 10]}]}]})J");
    write("Adsiz", R"J({"name": "Adsiz", "extends": "Taban", "sections": [{"name": "D", "objects": [
        {"source": "{t.a}", "at": [0, 0, 1000, 250]}]}]})J");
    TemplateLibrary library;
    library.addFolder(dir.path());
    QString error;
    const auto child = library.load("Cocuk", &error);
    ASSERT_TRUE(child) << error.toStdString();
    const Section* s = child->section("D");
    // Unnamed line, F, G and H: four objects, with the base's order first.
    ASSERT_EQ(s->objects.size(), 4) << "the unnamed line of the base stays, the new object joins";
    EXPECT_EQ(s->objects[0].kind, ObjectKind::Line);
    EXPECT_EQ(s->object("F")->rect, QRect(500, 0, 1000, 250)) << "a side over the base's \"at\"";
    EXPECT_EQ(s->object("G")->rect, QRect(3000, 10, 500, 200)) << "\"at\" over the base's sides";
    EXPECT_EQ(s->object("G")->kind, ObjectKind::Field);

    // An object with no name in a child template cannot be merged and fails the whole load.
    EXPECT_FALSE(library.load("Adsiz", &error));
    EXPECT_TRUE(error.contains("adsız öğe")) << error.toStdString();

    // A grouped twin: the base's details become a group header under a new name, with
    // everything they held; a rename of a section the base lacks is refused.
    write("Gruplu", R"J({"name": "Gruplu", "extends": "Taban", "groups": [{"field": "t.a"}],
      "sections": [{"name": "D", "rename": "GH", "kind": "groupHeader", "group": 1, "height": 250, "objects": [{"name": "F", "top": 5}]},
                   {"name": "D", "kind": "details", "height": 100}]})J");
    write(
        "Torun",
        R"J({"name": "Torun", "extends": "Cocuk", "sections": [{"name": "D", "objects": [{"name": "G", "remove": true}]}]})J");
    // Renaming a section the base does not have is refused, with "rename" in the error.
    write("YokBolum",
          R"J({"name": "YokBolum", "extends": "Taban", "sections": [{"name": "Yok", "rename": "X"}]})J");
    const auto grouped = library.load("Gruplu", &error);
    ASSERT_TRUE(grouped) << error.toStdString();
    ASSERT_EQ(grouped->sections.size(), 2);
    const Section* header = grouped->section("GH");
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->kind, SectionKind::GroupHeader);
    EXPECT_EQ(header->height, 250) << "a section's height given anew (no geometry key is left behind)";
    EXPECT_EQ(header->objects.size(), 3);
    // Only top changes from the base's (0, 0, 1000, 250).
    EXPECT_EQ(header->object("F")->rect, QRect(0, 5, 1000, 250));
    EXPECT_TRUE(grouped->section("D")->objects.isEmpty()) << "a new section of the old name starts empty";
    const auto grandchild = library.load("Torun", &error);
    ASSERT_TRUE(grandchild) << error.toStdString();
    // Torun extends Cocuk, which moved G; removing G by name drops it whatever Cocuk changed.
    EXPECT_EQ(grandchild->section("D")->object("G"), nullptr)
        << "an object removed two steps down is gone, whatever the middle template changed of it";
    EXPECT_FALSE(library.load("YokBolum", &error));
    EXPECT_TRUE(error.contains("rename")) << error.toStdString();
}

// A KDE-like page through the PDF writer: horizontal bars in series colours with an axis,
// vertical paired bars, and a definitions text in runs. Set KUTA_REPORT_LOOK to a folder
// to keep the PDF there and look at it (pdftoppm -png).
TEST(ReportCharts, ChartsAndRunsGoToPdf)
{
    // The horizontal chart prints with no decimals and the vertical one with two. The runs text
    // grows below both charts.
    Report report(design(R"J({"name": "Bakis",
      "tables": [{"alias": "t", "fields": [{"name": "ad", "type": "text"}, "a", "b", "c", "d"]}],
      "sections": [{"name": "D", "kind": "details", "height": 15000, "objects": [
        {"name": "Ad", "source": "{t.ad}", "at": [480, 120, 3840, 360], "font": {"size": 12, "bold": true}},
        {"name": "Yatay", "kind": "chart", "orientation": "horizontal", "title": "Yatay çubuklar", "axis": true,
         "decimals": 0, "at": [480, 600, 10000, 4000],
         "bars": [{"label": "Sözel", "value": "{t.a}"}, {"label": "Sayısal", "value": "{t.b}"},
                  {"label": "Şekil Uzay", "value": "{t.c}"}, {"label": "Müzik", "value": "{t.d}"}]},
        {"name": "Dikey", "kind": "chart", "at": [480, 4800, 10000, 4320], "decimals": 2, "axis": true,
         "series": [{"name": "Öğr.", "color": "#204080"}, {"name": "Genel", "color": "#e08020"}],
         "bars": [{"label": "Fen", "value": "{t.a}"}, {"label": "", "value": "{t.b}"},
                  {"label": "Mat", "value": "{t.c}"}, {"label": "", "value": "{t.d}"}]},
        {"name": "Tanim", "at": [480, 9400, 10000, 600], "grow": true, "font": {"size": 9}, "runs": [
          {"text": "Yetenek :", "bold": true}, " Öğrenme gücü, belirli bir eğitimden yararlanma gücü olarak tanımlanabilir. Bireylerin kalıtımsal getirilen gizil gücünün eğitim ve çevreyle geliştirilmiş kısmını ifade eder.\n",
          {"text": "İlgi :", "bold": true}, " Herhangi bir zorlanma altında olmadan kendiliğinden bir takım faaliyetlere girişmek."]}]}]})J"));
    report.setDataSource(makeTable({"ad", "a", "b", "c", "d"}, {{"Ayşe Yılmaz", 42, 17.5, 30, 8.25}}));
    QTemporaryDir dir;
    const QString look = qEnvironmentVariable("KUTA_REPORT_LOOK");
    // The PDF goes to the inspection folder if one is set, else to a temporary folder that is
    // removed at the end.
    const QString pdf = (look.isEmpty() ? dir.path() : look) + "/grafik.pdf";
    ASSERT_TRUE(report.exportPdf(pdf)) << report.lastError().toStdString();
    const auto read = pdfPages(pdf);
    // pdfPages gives no value when the text cannot be read back; the test is then skipped, not
    // failed.
    if (!read)
        GTEST_SKIP() << "pdftotext is not installed";
    // simplified() folds line breaks and repeated spaces, so fragments split by the PDF's layout
    // still match.
    const QString text = read->join("").simplified();
    // 42 is printed with 0 decimals on the horizontal chart, while 17.5 and 8.25 print as 17,50
    // and 8,25 on the vertical one with two decimals.
    for (const char* expected : {"Yatay çubuklar", "Sözel", "42", "Şekil Uzay", "17,50", "8,25", "Öğr.",
                                 "Genel", "Yetenek : Öğrenme gücü", "İlgi : Herhangi"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}
