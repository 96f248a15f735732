// The DBS part of eval_bench: a generated 120-question exam with separate points (the
// PuanTablo of every booklet) evaluated without windows, timed against the raw limit
// of the same run (reading the file once and inserting its result rows and topic-tally
// rows with prepared SQLite statements in one transaction); and the evaluation of a
// given folder, exam and data file.
#include "db/schema.h"
#include "evalparts.h"
#include "evalrun.h"
#include "import/transfer.h"
#include "platform/dao/dao.h"
#include "platform/text/codepage.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <cstdio>

using namespace kuta;

using bench::addRow;
using bench::randomMarks;

namespace {

const QString kBooklets = QStringLiteral("ABCDEF");

// Lines of the "&Karvel Kağıdı" DBS sheet with five-digit numbers (149 columns).
QByteArray generateData(int sheets)
{
    QRandomGenerator random(20261214);
    QByteArray bytes;
    bytes.reserve(qsizetype(sheets) * 151);
    for (int i = 0; i < sheets; ++i) {
        const QString line = QStringLiteral("ÖĞRENCİ %1").arg(i).leftJustified(20, QLatin1Char(' '), true) +
                             QStringLiteral("%1").arg(random.bounded(50) + 1, 3, 10, QLatin1Char('0')) +
                             QStringLiteral("%1").arg(i % 100000, 5, 10, QLatin1Char('0')) +
                             kBooklets[random.bounded(6)] + randomMarks(random, 120);
        bytes += text::encode(line) + "\r\n";
    }
    return bytes;
}

// 120 questions, dy 4, separate points: question q of booklet b is row (q + 7b) mod 120
// of the table, worth 1 to 4 points.
void prepareExam(dao::Database& db)
{
    addRow(db, "sabit", {{"S_No", "1"}, {"dy", 4.0}, {"SOZ_SAP", 1.0}, {"SosSS", 120.0}, {"B", 1}});
    for (int row = 0; row < 120; ++row) {
        QVariantMap points{{"s_no", "1"}, {"Puan", QString::number(1 + row % 4)}};
        for (int b = 0; b < 6; ++b)
            points.insert(QString(kBooklets[b]), QString::number((row + 120 - 7 * b) % 120 + 1));
        addRow(db, "PuanTablo", points);
    }
    const QString key = QStringLiteral("ABCDEFGHIJKLMNOXABCDEABCDEABCD").repeated(4);
    QVariantMap keys{{"S_No", "1"}};
    for (const char* field : {"sozel_a", "sozel_b", "sozel_c", "sozel_d", "sozel_e", "sozel_a1"})
        keys.insert(field, key);
    addRow(db, "Cevap", keys);
}

// Reading the file once and inserting one full result row and one tally row a sheet.
double rawLimit(dao::Database& db, const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    const import::TransferMemberInfo& member = import::transferMember(import::TransferMember::D);
    std::vector<std::vector<QString>> sheets;
    auto take = [&](const QStringList&, const std::vector<QString>& values) { sheets.push_back(values); };
    import::TransferOptions options;
    options.readCutFile = bench::cutFileAnswer();
    import::readSheetFile(member, path, import::presetColumnLayout(member, 5), options, take);
    db::CreateDbsResultTable(&db, "rawlimit");
    db::CreateDbsTopicTallyTable(&db, "rawtally");
    const auto layout = db::dbsResultLayout("rawlimit");
    sqlite3_stmt* result = bench::prepareInsert(db, "rawlimit", layout.fields.size());
    sqlite3_stmt* tally = bench::prepareInsert(db, "rawtally", 5);
    sqlite3_exec(db.handle(), "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& sheet : sheets) {
        bench::insertRawRow(result, layout, [&](int i) { return sheet[size_t(i) % sheet.size()]; });
        bench::insertTallyRow(tally, sheet[0].toUtf8(), "T");
    }
    sqlite3_exec(db.handle(), "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(result);
    sqlite3_finalize(tally);
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

// Evaluates N generated DBS sheets and prints the figures of the run.
bench::RunFigures benchDbs(int sheets)
{
    bench::GeneratedExam exam(
        app::ExamType::Dbs, "dbs.dat", [](app::AppState& s) { prepareExam(*s.DbsDb); },
        [&] { return generateData(sheets); });
    return bench::measureRun("dbs", exam, app::ExamType::Dbs, sheets,
                             [&] { return rawLimit(*exam.state.DbsDb, exam.dataFile); },
                             {QStringLiteral("Madde1")});
}

// `--type dbs` on a program folder: the column layout as its DegDBS.ini holds it, as if
// the transfer window were answered by "&Devam".
int evaluateDbsFolder(const QString& folder, const QString& examNo, const QString& data)
{
    return bench::evaluateInFolder("dbs", app::ExamType::Dbs, folder, examNo, data);
}
