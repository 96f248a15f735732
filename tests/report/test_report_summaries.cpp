// A summary of a field alone reads the field's cells directly; a summary of anything else
// goes through the formula evaluator. Both must give the same values for every kind of
// cell a table can hold.

#include "report_fixtures.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>

using namespace kuta::report;
using namespace kuta::report::test;

namespace {

const QStringList functions = {"Sum", "Average", "Count", "Maximum", "Minimum"};
// Over the report, per group of t.g (a group of the report), per value of t.h (no group).
const QStringList scopes = {"", ", {t.g}", ", {t.h}"};

// Details print each summary twice: of {t.x} itself (F…) and of the formula {@x} whose
// value is {t.x} (E…).
Template summaryDesign()
{
    QString objects;
    for (int f = 0; f < functions.size(); ++f)
        for (int s = 0; s < scopes.size(); ++s)
            for (const char* which : {"F", "E"}) {
                const QString argument = QString(which) == "F" ? "{t.x}" : "{@x}";
                objects += QString(R"O({"name": "%1%2_%3", "kind": "field", "source": "%4 (%5%6)"},)O")
                               .arg(which)
                               .arg(f)
                               .arg(s)
                               .arg(functions[f], argument, scopes[s]);
            }
    objects.chop(1);
    const QString json = QString(R"J({
      "name": "Summaries",
      "tables": [{"alias": "t", "fields": [{"name": "g", "type": "text"}, {"name": "h", "type": "text"}, "x"]}],
      "groups": [{"field": "t.g"}],
      "formulas": [{"name": "x", "text": "{t.x}"}],
      "sections": [{"name": "D", "kind": "details", "height": 200, "objects": [%1]}]})J")
                             .arg(objects);
    QString error;
    auto design = templateFromJson(QJsonDocument::fromJson(json.toUtf8()).object(), &error);
    EXPECT_TRUE(design) << error.toStdString();
    return design ? *design : Template();
}

QString describe(const QVariant& v)
{
    return QString("%1:%2").arg(v.typeName() ? v.typeName() : "Null", v.toString());
}

} // namespace

TEST(ReportSummaries, FieldAloneAndFormulaGiveTheSameValues)
{
    const QVariant Null;
    const struct
    {
        const char* name;
        QVariantList x;
    } cases[] = {
        {"numbers and Nulls", {10, Null, 2.5, -3, Null, 7}},
        {"other number types", {qint64(5), 3.25f, uint(2), short(-4), 1e300, 0}},
        {"texts among numbers", {"12,5", "abc", 7, Null, "", QString()}},
        {"texts only", {"Ayşe", "ali", "Çiğdem", "ımre", "İnci", "zeki"}},
        {"all Null", {Null, Null, Null, Null, Null, Null}},
        {"bools and dates", {true, false, 3, QDate(2026, 1, 5), QDate(2025, 12, 31), Null}},
    };
    const Template design = summaryDesign();
    for (const auto& c : cases) {
        DataTable table({"g", "h", "x"});
        for (int i = 0; i < c.x.size(); ++i)
            table.addRow({i % 2 ? "b" : "a", i % 3 ? "p" : "q", c.x[i]});
        Report report(design);
        report.setDataSource(table);
        QStringList fast, general;
        report.addFormatHook("D", [&](SectionFormat& f) {
            for (int fn = 0; fn < functions.size(); ++fn)
                for (int s = 0; s < scopes.size(); ++s) {
                    const QString at = QString("%1_%2").arg(fn).arg(s);
                    fast.append(functions[fn] + scopes[s] + " " + describe(f.value("F" + at)));
                    general.append(functions[fn] + scopes[s] + " " + describe(f.value("E" + at)));
                }
        });
        ASSERT_TRUE(report.render()) << report.lastError().toStdString();
        ASSERT_EQ(fast.size(), c.x.size() * functions.size() * scopes.size()) << c.name;
        EXPECT_EQ(fast.join('\n').toStdString(), general.join('\n').toStdString()) << c.name;
    }
}
