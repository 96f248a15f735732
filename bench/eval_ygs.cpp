// The YGS part of eval_bench: a YGS exam of N generated sheets evaluated headless,
// timed against the raw limit of the same run (reading the file once and inserting N
// result rows with a prepared SQLite statement in one transaction), and the
// evaluation of a YGS exam of a given program folder.
#include "app/appstate.h"
#include "db/layouts.h"
#include "db/schema.h"
#include "evalparts.h"
#include "evalrun.h"
#include "import/transfer.h"
#include "platform/dao/dao.h"
#include "platform/text/codepage.h"
#include "scoring/evaluation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <cstdio>

using namespace kuta;

using bench::addRow;
using bench::randomMarks;

namespace {

const import::TransferMemberInfo& ygsMember()
{
    return import::transferMember(import::TransferMember::Y);
}

// The "&Karvel Kağıdı" columns, as the layout window saves them.
import::ColumnLayout presetLayout(){import::ColumnLayout layout;
const auto& member = ygsMember();
for (int k = 0; k < member.fieldCount(); ++k) {
    const int start = member.fields[size_t(k)].preset(5);
    layout.start.push_back(start);
    layout.end.push_back(start + member.defaultWidth(k, 5) - 1);
}
return layout;
} // namespace

QByteArray generateData(int sheets)
{
    static const char marks[] = "ABCDE ABCDE*";
    QRandomGenerator random(20261214);
    auto block = [&](int count) {
        QString s;
        for (int i = 0; i < count; ++i)
            s += QLatin1Char(marks[random.bounded(12)]);
        return s;
    };
    QByteArray bytes;
    bytes.reserve(qsizetype(sheets) * 262);
    for (int i = 0; i < sheets; ++i) {
        const QString line = QStringLiteral("ÖĞRENCİ %1").arg(i).leftJustified(18, QLatin1Char(' '), true) +
                             QStringLiteral("%1").arg(random.bounded(50) + 1, 3, 10, QLatin1Char('0')) +
                             QStringLiteral("%1").arg(i % 100000, 5, 10, QLatin1Char('0')) +
                             QLatin1String(i % 2 ? "B" : "A") + QStringLiteral("1") +
                             QStringLiteral("12345678901") + block(200) +
                             QStringLiteral("0212555000005325550000");
        bytes += text::encode(line) + "\r\n";
    }
    return bytes;
}

void prepareExam(app::AppState& state)
{
    QVariantMap constants{{"S_No", "1"}, {"dy", 4.0}, {"formulmu", 0}};
    const std::pair<const char*, double> counts[] = {{"MatSS", 30},   {"geoss", 10},  {"fizikss", 14},
                                                     {"kimyass", 13}, {"biyoss", 13}, {"TurSS", 40},
                                                     {"tarss", 15},   {"Cogss", 15},  {"felss", 10}};
    for (auto [field, count] : counts)
        constants.insert(field, count);
    addRow(*state.MainDb, "sabit2", constants);
    QVariantMap key{{"S_No", "1"}};
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOXABCDEABCDEABCDEABCDEABCDEABCDEABCD");
    for (const char* booklet : {"A", "B"})
        for (const char* stem : {"Tur1", "Sos1", "Mat1", "Fen1"})
            key.insert(QLatin1String(stem) + QLatin1String(booklet), letters);
    addRow(*state.MainDb, "cevap2", key);
    import::writeLayoutSettings(QDir(state.programFolder).filePath(ygsMember().settingsFile), presetLayout());
}

// Reading the file once and inserting the same number of full result rows.
double rawLimit(dao::Database& db, const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    std::vector<std::vector<QString>> rows;
    auto take = [&](const QStringList&, const std::vector<QString>& values) { rows.push_back(values); };
    import::TransferOptions options;
    options.readCutFile = bench::cutFileAnswer();
    import::readSheetFile(ygsMember(), path, presetLayout(), options, take);
    db::CreateYgsResultTable(&db, "rawlimit");
    const auto layout = db::ygsResultLayout("rawlimit");
    sqlite3_stmt* stmt = bench::prepareInsert(db, "rawlimit", layout.fields.size());
    sqlite3_exec(db.handle(), "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& row : rows)
        bench::insertRawRow(stmt, layout, [&](int i) { return row[size_t(i % row.size())]; });
    sqlite3_exec(db.handle(), "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(stmt);
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

// Evaluates N generated YGS sheets and prints the figures of the run.
bench::RunFigures runYgsBench(int sheets)
{
    bench::GeneratedExam exam(
        app::ExamType::Ygs, "ygs.dat", [](app::AppState& s) { prepareExam(s); },
        [&] { return generateData(sheets); });
    return bench::measureRun("ygs", exam, app::ExamType::Ygs, sheets,
                             [&] { return rawLimit(*exam.state.MainDb, exam.dataFile); },
                             {QStringLiteral("MaddeY1")});
}

// Evaluates YGS exam `examNo` of a program folder with the layout its DegYGS.ini holds
// (as if the layout window were left with "&Devam") and the bonus 0.
int evaluateYgsFolder(const QString& folder, const QString& examNo, const QString& data)
{
    return bench::evaluateInFolder("ygs", app::ExamType::Ygs, folder, examNo, data);
}
