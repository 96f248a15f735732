// report_bench cases of the YGS cards: the topic card over a class, a subreport of the
// student's topic rows in every card and the group count in every card.

#include "reportbench.h"

#include "reports/members.h"

#include <cstdio>

using kuta::report::DataTable;
using kuta::report::Report;

namespace {

constexpr int kTopicsPerStudent = 25;

// Every student's topic rows, and the topic list they name.
DataTable tallies(const DataTable& students)
{
    DataTable t({"E_Derno", "Sec_Kod", "Sor", "Dog", "Yan"});
    const int number = students.column("DERNO");
    for (int r = 0; r < students.rowCount(); ++r)
        for (int k = 0; k < kTopicsPerStudent; ++k) {
            const int questions = k % 7; // some topics without questions
            t.addRow({students.value(r, number), QString("K%1").arg(k, 2, 10, QChar('0')), questions,
                      questions ? (r + k) % (questions + 1) : 0, questions ? (r * k) % 2 : 0});
        }
    return t;
}

DataTable topicList()
{
    DataTable t({"E_GrNo", "E_GrAd", "E_Ders"});
    const char* subjects[] = {"Türkçe", "Matematik", "Fen", "Sosyal"};
    for (int k = 0; k < kTopicsPerStudent; ++k)
        t.addRow(
            {QString("K%1").arg(k, 2, 10, QChar('0')), QString("Konu adı %1").arg(k + 1), subjects[k % 4]});
    return t;
}

bool runOver(const kuta::report::Template& design, int rows, const char* title, DesignTimes* best)
{
    const DataTable students = rowsFor(design, rows);
    const DataTable madde = tallies(students), konular = topicList();
    return runDesign(
        title, design, students, nullptr,
        [&](Report& r) {
            if (Report* sub = r.openSubreport("Subreport1")) {
                sub->setDataSource(madde, 1);
                sub->setDataSource(konular, 2);
            }
        },
        best);
}

// The topic card over `rows` students and over a tenth of them: the time ratio of the two.
bool runKarneYgsMadde(int rows)
{
    return runTenthAndAll("KarneYGSMadde", rows, runOver);
}

const bool added = addReportBenchCase("KarneYGSMadde", runKarneYgsMadde);

} // namespace
