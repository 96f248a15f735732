// How a report table takes the columns of the rows handed to it: by name, by position,
// by a per-field source name, or by a binding the caller gives for rows of another layout.
#include "report_fixtures.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace kuta::report;
using namespace kuta::report::test;

namespace {

// A card over two tables linked by the student number: the first bound by position under
// names of its own, the second by name, one of its fields fed from another column.
const char* kCard = R"J({"name": "Kart",
  "tables": [
    {"alias": "LYSMaster", "bind": "position",
     "fields": ["s_no", "e_adi", "e_grno", "e_derno", "e_matn"]},
    {"alias": "OSMASTERYGS", "fields": ["DERNO", "MAT1N", {"name": "Ad", "source": "Adi"}]}],
  "links": [{"from": "LYSMaster.e_derno", "to": "OSMASTERYGS.DERNO"}],
  "sections": [{"name": "D", "kind": "details", "height": 300, "objects": [
    {"name": "Ad", "kind": "field", "source": "{LYSMaster.e_adi}", "left": 0, "top": 0, "width": 2000, "height": 250},
    {"name": "Net", "kind": "field", "source": "{LYSMaster.e_matn}", "left": 2000, "top": 0, "width": 800, "height": 250},
    {"name": "YgsNet", "kind": "field", "source": "{OSMASTERYGS.MAT1N}", "left": 3000, "top": 0, "width": 800, "height": 250},
    {"name": "YgsAd", "kind": "field", "source": "{OSMASTERYGS.Ad}", "left": 4000, "top": 0, "width": 2000, "height": 250}]}]})J";

Template card()
{
    QString error;
    const auto t = templateFromJson(QJsonDocument::fromJson(kCard).object(), &error);
    if (!t)
        qFatal("%s", qPrintable(error));
    return *t;
}

QStringList texts(Report& report, const QString& name)
{
    QStringList out;
    for (const DrawItem* item : report.pages().itemsNamed(name))
        out.append(item->text);
    return out;
}

// The LYS1 result table's first columns, in its order and under its own names, and one
// more than the report table lists.
DataTable lysRows()
{
    return makeTable({"s_no", "Adi", "Grno", "DERNO", "MATN", "GEOD"},
                     {{"5", "Ali", "1", "00012", 20.25, 3.0}, {"5", "Cem", "1", "00031", 7.5, 1.0}});
}

} // namespace

TEST(ReportBinding, ByPositionAndBySourceName)
{
    Report report(card());
    ASSERT_TRUE(report.setDataSource(lysRows(), 1));
    ASSERT_TRUE(
        report.setDataSource(makeTable({"s_no", "Adi", "DERNO", "MAT1N"},
                                       {{"3", "Cem Y.", "00031", 30.0}, {"3", "Ali Y.", "00012", 12.5}}),
                             2));
    EXPECT_EQ(texts(report, "Ad"), QStringList({"Ali", "Cem"}));
    EXPECT_EQ(texts(report, "Net"), QStringList({"20,25", "7,5"}));
    EXPECT_EQ(texts(report, "YgsNet"), QStringList({"12,5", "30"})) << "linked on the fourth field, e_derno";
    EXPECT_EQ(texts(report, "YgsAd"), QStringList({"Ali Y.", "Cem Y."}));
}

// The hand-entered student table stands in for the YGS results: the caller's binding,
// from the schema catalogue, names the columns that the YGS layout calls otherwise.
TEST(ReportBinding, CallersBindingForRowsOfAnotherLayout)
{
    Report report(card());
    ASSERT_TRUE(report.setDataSource(lysRows(), 1));
    const DataTable students = makeTable({"E_Adi", "E_Soyadi", "E_GrNo", "E_Derno", "MAT1N"},
                                         {{"Ali", "Yılmaz", "1", "00012", 11.0}});
    ASSERT_TRUE(report.setDataSource(students, 2, {{"DERNO", "E_Derno"}, {"Ad", "E_Soyadi"}}));
    EXPECT_EQ(texts(report, "YgsNet"), QStringList({"11", ""}));
    EXPECT_EQ(texts(report, "YgsAd"), QStringList({"Yılmaz", ""}));
    EXPECT_FALSE(report.setDataSource(students, 3, {{"DERNO", "E_Derno"}})) << "no third table";
}

TEST(ReportBinding, ColumnsEachFieldReads)
{
    const Template t = card();
    const QStringList lys = {"s_no", "Adi", "Grno", "DERNO", "MATN", "GEOD"};
    EXPECT_EQ(boundColumns(t.tables[0], lys), QStringList({"s_no", "Adi", "Grno", "DERNO", "MATN"}));
    EXPECT_EQ(boundColumns(t.tables[0], lys.mid(0, 3)), QStringList({"s_no", "Adi", "Grno", "", ""}))
        << "a source shorter than the field list";
    EXPECT_EQ(boundColumns(t.tables[1], {"adi", "derno"}), QStringList({"derno", "", "adi"}));
    EXPECT_EQ(boundColumns(t.tables[0], lys, {{"e_adi", "adi"}, {"e_derno", "DERNO"}}),
              QStringList({"s_no", "Adi", "", "DERNO", ""}))
        << "the caller's binding replaces position: the rest go by their own names";
}

TEST(ReportBinding, BindingSlipsAreRefused)
{
    for (const char* table : {R"({"alias": "t", "bind": "sideways", "fields": ["a"]})",
                              R"({"alias": "t", "bind": "position"})"}) {
        const QByteArray json = QByteArray(R"({"name": "Kusurlu", "tables": [)") + table + "]}";
        QString error;
        EXPECT_FALSE(templateFromJson(QJsonDocument::fromJson(json).object(), &error)) << table;
        EXPECT_TRUE(error.contains("t")) << error.toStdString();
    }
}
