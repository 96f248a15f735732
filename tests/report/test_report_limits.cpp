// Templates and hooks at the edges of what the engine takes: subreports that name
// themselves, sections of absurd height.
#include "report_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <climits>

using namespace kuta::report;
using namespace kuta::report::test;

namespace {

// A template with one details band of a field and, when given, a subreport object.
QByteArray bandTemplate(const QString& name, const QString& subreport = {}, int height = 300)
{
    QString sub;
    if (!subreport.isEmpty())
        sub = QString(R"(, {"name": "Sub%1", "kind": "subreport", "template": "%1",
                         "left": 0, "top": 300, "width": 3000, "height": 600})")
                  .arg(subreport);
    return QString(R"({"name": "%1", "tables": [{"alias": "t", "fields": ["a"]}],
        "sections": [{"name": "D", "kind": "details", "height": %2, "objects": [
          {"name": "F%1", "kind": "field", "source": "{t.a}", "left": 0, "top": 0, "width": 2000,
           "height": 250}%3]}]})")
        .arg(name)
        .arg(height)
        .arg(sub)
        .toUtf8();
}

struct TemplateFolder
{
    QTemporaryDir dir;
    TemplateLibrary library;
    TemplateFolder() { library.addFolder(dir.path()); }
    void write(const QString& name, const QByteArray& json)
    {
        QFile f(QDir(dir.path()).filePath(name + ".json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json);
    }
};

} // namespace

TEST(ReportLimits, SubreportsNamingThemselvesAreFoundNotFollowed)
{
    TemplateFolder folder;
    folder.write("Kendi", bandTemplate("Kendi", "Kendi"));
    folder.write("Bir", bandTemplate("Bir", "Iki"));
    folder.write("Iki", bandTemplate("Iki", "Bir"));
    struct Case
    {
        const char* name;
        const char* chain;
    };
    for (const Case& c : {Case{"Kendi", "Kendi → Kendi"}, Case{"Bir", "Bir → Iki → Bir"}}) {
        const auto design = folder.library.load(c.name);
        ASSERT_TRUE(design);
        const QString problems = lintTemplate(*design, folder.library).join('\n');
        EXPECT_TRUE(problems.contains(QString::fromUtf8("alt rapor kendini içeriyor")))
            << problems.toStdString();
        EXPECT_TRUE(problems.contains(QString::fromUtf8(c.chain))) << problems.toStdString();

        // Rendered, the report prints its own rows and leaves the looping subreport out.
        auto report = Report::open(c.name, nullptr, folder.library);
        ASSERT_TRUE(report);
        report->setDataSource(makeTable({"a"}, {{"x"}, {"y"}}));
        QStringList printed;
        for (const auto& page : report->pages().pages)
            for (const auto& item : page.items)
                printed.append(item.text);
        EXPECT_TRUE(printed.contains("x") && printed.contains("y")) << printed.join(',').toStdString();
    }
}

TEST(ReportLimits, SectionHeightsStayWithinTheirBound)
{
    // A template's height out of range is refused with the section's name.
    for (const char* height : {"2147483000", "-5", "1e12"}) {
        QString error;
        const auto json = QJsonDocument::fromJson(
            bandTemplate("Yuksek", {}, 300).replace("\"height\": 300", QByteArray("\"height\": ") + height));
        EXPECT_FALSE(templateFromJson(json.object(), &error)) << height;
        EXPECT_TRUE(error.contains(QString::fromUtf8("yüksekliği"))) << error.toStdString();
    }

    // A hook that makes one band as tall as an int goes: the band gets the tallest height
    // a section may have.
    TemplateFolder folder;
    folder.write("Bantlar", bandTemplate("Bantlar"));
    auto report = Report::open("Bantlar", nullptr, folder.library);
    ASSERT_TRUE(report);
    report->setDataSource(makeTable({"a"}, {{"1"}, {"2"}, {"3"}, {"4"}}));
    int seen = 0;
    report->addFormatHook("D", [&seen](SectionFormat& f) {
        if (f.recordNumber() == 2) {
            f.setHeight(INT_MAX);
            seen = f.height();
        }
    });
    const RenderedReport& pages = report->pages();
    EXPECT_EQ(seen, kMaxSectionHeight);
    QStringList order;
    for (int p = 0; p < pages.pages.size(); ++p)
        for (const auto& item : pages.pages[p].items) {
            EXPECT_GE(item.rect.top(), 0) << item.text.toStdString();
            order.append(QString("%1:%2").arg(p + 1).arg(item.text));
        }
    // The tall band's objects fit under the first row: it starts there, and what is left of it
    // below its objects is blank room that ends with that page, so the rows after it share the
    // next one.
    EXPECT_EQ(pages.pages.size(), 2);
    EXPECT_EQ(order, QStringList({"1:1", "1:2", "2:3", "2:4"})) << order.join(' ').toStdString();
}
