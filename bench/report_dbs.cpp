// report_bench cases of the DBS cards: the pre-printed card with its chart and a topic
// subreport per card (ten topic rows a student), and the card with its chart.
//   build/bench/report_bench 5000 KarneDMatbu

#include "reportbench.h"

#include "reports/members.h"

#include <cstdio>

using namespace kuta::report;

namespace {

// Each student gets this many topic rows in the tally table, and the topic names table has this
// many rows.
constexpr int kTopics = 10;

// The key copy: one row of keys of 120 questions by booklet.
DataTable keyRow()
{
    // The key copy has S_No followed by six booklet keys; cardRows reads a booklet's key at column
    // booklet + 1, so booklet 5 reads sozel_a1.
    DataTable keys({"S_No", "Sozel_A", "Sozel_B", "Sozel_C", "Sozel_D", "Sozel_E", "sozel_a1"});
    std::vector<QVariant> row{QString("12")};
    for (int b = 0; b < 6; ++b) {
        QString key;
        // Each key's letters cycle through A to E by (q*3+b)%5; for example, q=1, b=0 gives 'D'.
        for (int q = 0; q < 120; ++q)
            key += QChar('A' + (q * 3 + b) % 5);
        row.push_back(key);
    }
    keys.addRow(row);
    return keys;
}

// Students of the card's first table, with booklets, marks and the student's key.
DataTable cardRows(const Template& design, int count)
{
    const DataTable plain = rowsFor(design, count);
    const DataTable keys = keyRow();
    DataTable rows(plain.fields());
    for (int i = 0; i < count; ++i) {
        std::vector<QVariant> row = plain.row(i);
        // i%3 of 0, 1 or 2 maps to booklet 0, 1 or 5, which are the Sozel_A, Sozel_B and sozel_a1
        // keys.
        const int booklet = i % 3 == 2 ? 5 : i % 3; // A, B and F
        const QString key = keys.value(0, booklet + 1).toString();
        QString marks = key;
        // Every fifth answer, starting at i%7, is lowercased; for i=9 that is answers 2, 7, 12 and
        // so on.
        for (int q = i % 7; q < 120; q += 5)
            marks[q] = marks[q].toLower();
        // A field the first table lacks gives column -1 and is left unset.
        const auto set = [&](const char* field, const QVariant& v) {
            const int c = plain.column(field);
            if (c >= 0)
                row[size_t(c)] = v;
        };
        set("e_kt", booklet == 5 ? QString("F") : QString(QChar('A' + booklet)));
        set("e_cevsos", marks);
        set("e_cevfen", key);
        set("s_no", QString("12"));
        set("e_derno", QString("%1").arg(i + 1, 6, 10, QChar('0')));
        set("e_sospuan", double((i * 37) % 1000) / 10);
        rows.addRow(row);
    }
    return rows;
}

bool runKarneD(const char* name, int count, bool topics)
{
    kuta::reports::loadReportTemplates();
    const auto design = TemplateLibrary().load(name);
    if (!design) {
        std::fprintf(stderr, "%s: template does not load\n", name);
        return false;
    }
    const DataTable students = cardRows(*design, count);
    const DataTable keys = keyRow();
    DataTable tally({"E_Derno", "Sec_Kod", "Sor", "Dog", "Yan"});
    DataTable names({"E_GrNo", "E_GrAd", "E_Ders"});
    // Without topics, both tables stay empty and no prepare step runs.
    if (topics) {
        for (int t = 1; t <= kTopics; ++t)
            names.addRow(
                {QString::number(t), QString("Konu %1").arg(t), QString(t <= 5 ? "Matematik" : "Fen")});
        for (int i = 0; i < count; ++i)
            for (int t = 1; t <= kTopics; ++t)
                tally.addRow({QString("%1").arg(i + 1, 6, 10, QChar('0')), QString::number(t), 4 + t % 3,
                              (i + t) % 4, t % 2});
    }
    const auto bindTopics = [&](Report& r) {
        // Tally is bound as table 1 and names as table 2, only when the design has Subreport1.
        if (Report* sub = r.openSubreport("Subreport1")) {
            sub->setDataSource(tally, 1);
            sub->setDataSource(names, 2);
        }
    };
    const QString title = QString("%1 (%2 students%3)")
                              .arg(name)
                              .arg(count)
                              .arg(topics ? QString(", %1 topic rows each").arg(kTopics) : QString());
    // The key copy goes in as table 2.
    return runDesign(qPrintable(title), *design, students, &keys,
                     topics ? std::function<void(Report&)>(bindTopics) : std::function<void(Report&)>());
}

bool runKarneDMatbu(int rows)
{
    return runKarneD("KarneDMatbu", rows, true);
}

bool runKarneD2(int rows)
{
    return runKarneD("KarneD2", rows, false);
}

// Because of the &&, KarneD2 is added only if adding KarneDMatbu returned true.
const bool added =
    addReportBenchCase("KarneDMatbu", runKarneDMatbu) && addReportBenchCase("KarneD2", runKarneD2);

} // namespace
