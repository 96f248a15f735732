// The rows of a grouped report print in the order a stable sort comparing their group
// values (compareGroupValues, equal values by QVariant's == first) gives, and a new group
// starts where a value differs from the group's first: for numbers, texts, Nulls and the
// mixes where that comparison is not a consistent order.

#include "report_fixtures.h"

#include "platform/report/formula_value.h"
#include "platform/report/page.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <limits>
#include <numeric>

using namespace kuta::report;
using namespace kuta::report::test;

namespace {

// Groups on the given fields of t (g or h); the details print t.id, each group header
// its group's name.
Template groupDesign(const QStringList& fields)
{
    QString groups, headers;
    for (int l = 0; l < fields.size(); ++l) {
        groups += QString(R"({"field": "t.%1"},)").arg(fields[l]);
        headers += QString(R"({"name": "H%1", "kind": "groupHeader", "group": %1, "height": 200, "objects": [
            {"name": "N", "kind": "field", "groupName": %1}]},)")
                       .arg(l + 1);
    }
    groups.chop(1);
    const QString json = QString(R"J({
      "name": "Order",
      "tables": [{"alias": "t", "fields": ["id", "g", "h"]}],
      "groups": [%1],
      "sections": [%2 {"name": "D", "kind": "details", "height": 200, "objects": [
        {"name": "Id", "kind": "field", "source": "{t.id}"}]}]})J")
                             .arg(groups, headers);
    QString error;
    auto design = templateFromJson(QJsonDocument::fromJson(json.toUtf8()).object(), &error);
    EXPECT_TRUE(design) << error.toStdString();
    return design ? *design : Template();
}

// A cell as the group order reads it: Null as no value, every number as a double.
QVariant groupValue(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    return isNumber(v) ? QVariant(v.toDouble()) : v;
}

// What the report prints, item by item: "H<level> <name>" at each group's start, then
// each record's id.
QStringList printed(const Template& design, const DataTable& table)
{
    Report report(design);
    report.setDataSource(table);
    EXPECT_TRUE(report.render()) << report.lastError().toStdString();
    QStringList lines;
    for (const Page& page : report.pages().pages)
        for (const DrawItem& item : page.items)
            lines.append(item.section == "D" ? item.text : item.section + " " + item.text);
    return lines;
}

// The same worked out by comparing the values: the sort, then the groups level by level.
QStringList expected(const QStringList& fields, const DataTable& table)
{
    std::vector<std::vector<QVariant>> values;
    for (const QString& field : fields) {
        values.emplace_back();
        for (int r = 0; r < table.rowCount(); ++r)
            values.back().push_back(groupValue(table.value(r, field)));
    }
    std::vector<int> order(size_t(table.rowCount()));
    std::iota(order.begin(), order.end(), 0);
    const auto before = [&](int a, int b) {
        for (const auto& v : values) {
            const QVariant &x = v[size_t(a)], &y = v[size_t(b)];
            if (x == y)
                continue;
            if (const int c = compareGroupValues(x, y); c != 0)
                return c < 0;
        }
        return false;
    };
    if (!std::is_sorted(order.begin(), order.end(), before))
        std::stable_sort(order.begin(), order.end(), before);
    QStringList lines;
    const std::function<void(const std::vector<int>&, int)> groups = [&](const std::vector<int>& rows,
                                                                         int level) {
        if (level == int(values.size())) {
            for (int r : rows)
                lines.append(table.value(r, "id").toString());
            return;
        }
        std::vector<std::vector<int>> blocks;
        QVariant first;
        for (int r : rows) {
            const QVariant& v = values[size_t(level)][size_t(r)];
            if (blocks.empty() || (v != first && compareGroupValues(first, v) != 0)) {
                blocks.emplace_back();
                first = v;
            }
            blocks.back().push_back(r);
        }
        for (const auto& b : blocks) {
            lines.append(QString("H%1 %2").arg(level + 1).arg(
                formatValue(values[size_t(level)][size_t(b.front())], -1, false)));
            groups(b, level + 1);
        }
    };
    groups(order, 0);
    return lines;
}

} // namespace

TEST(ReportGroupOrder, RowsPrintInTheOrderOfComparingTheirValues)
{
    const QVariant Null;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* name;
        QVariantList g;
    } cases[] = {
        {"numbers and Nulls", {3, Null, 1.5, 3, -2, Null, 1.5, 0.0, -0.0, 1e300, -1e-300}},
        {"other number types", {qint64(5), 3.25f, uint(2), short(-4), 5, 2.0, 5.0, qint64(1) << 53}},
        {"texts as numbers, in runs", {"10", "10", "2", "1", "1", "40", "3", "2", "2", "10"}},
        {"texts with Turkish letters",
         {"Çiğdem",  "ali", "Ali", "İnci", "ımre", "Irmak", "ıtır", "zeki", "Şule", "şule ", "",
          QString(), "ç",   "Ç",   "ŞULE", "inci", "Öykü",  "oya",  "Ümit", "uğur", "Ğ",     "gül"}},
        {"texts and Nulls", {Null, "b", "a", Null, "a ", "B", "b"}},
        {"all Null", {Null, Null, Null, Null}},
        {"floats among texts", {"2", 10, 9.5, "abc", "9,5", 1.25, "10", 2, "1.25", "9.5", Null}},
        {"numbers and texts that cycle", {10, "5", 9, 10, "5", 9, "10"}},
        {"bools among numbers", {true, 1, 0, false, 2, true, 1.0, Null, -1, false}},
        {"bools alone", {true, false, true, Null, false}},
        {"bools among texts", {"true", true, "false", false, "1", "True"}},
        {"dates",
         {QDate(2026, 1, 5), QDateTime(QDate(2025, 12, 31), QTime(10, 0)), QDate(2025, 12, 31), Null,
          QDate(2026, 1, 5)}},
        {"a value that is not a number", {nan, 1, 2.5, nan, -1, Null}},
    };
    // A second group field of texts, also sorted on: runs through a few letters.
    const QStringList h = {"b", "a", "ç", "a", "c"};
    for (const auto& c : cases) {
        DataTable table({"id", "g", "h"});
        for (int i = 0; i < c.g.size(); ++i)
            table.addRow({QString("r%1").arg(i), c.g[i], h[i % h.size()]});
        for (const QStringList& fields : {QStringList{"g"}, QStringList{"g", "h"}, QStringList{"h", "g"}})
            EXPECT_EQ(printed(groupDesign(fields), table).join(' ').toStdString(),
                      expected(fields, table).join(' ').toStdString())
                << c.name << " by " << fields.join(", ").toStdString();
    }
}
