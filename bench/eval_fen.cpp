// The Fen/SBS part of eval_bench: a generated exam of 100,000 sheets evaluated without
// windows, timed against the raw limit of the same run (reading the file once and
// inserting its result rows and topic-tally rows with prepared SQLite statements in one
// transaction); and the evaluation of a given folder, exam and data file.
#include "app/appstate.h"
#include "db/schema.h"
#include "evalparts.h"
#include "evalrun.h"
#include "import/transfer.h"
#include "platform/dao/dao.h"
#include "platform/text/codepage.h"
#include "scoring/evaluation.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <cstdio>

using namespace kuta;

using bench::addRow;
using bench::randomMarks;

namespace {

// Lines of the standard Fen/SBS sheet (203 columns).
QByteArray generateData(int sheets)
{
    QRandomGenerator random(20261214);
    QByteArray bytes;
    bytes.reserve(qsizetype(sheets) * 205);
    for (int i = 0; i < sheets; ++i) {
        const QString line = QStringLiteral("ÖĞRENCİ %1").arg(i).leftJustified(20, QLatin1Char(' '), true) +
                             QStringLiteral("%1").arg(random.bounded(50) + 1, 3, 10, QLatin1Char('0')) +
                             QStringLiteral("%1").arg(i % 100000, 5, 10, QLatin1Char('0')) +
                             QStringLiteral("5551234567") + QStringLiteral("12345678901") +
                             (i % 2 ? QStringLiteral("B") : QStringLiteral("A")) + randomMarks(random, 150) +
                             QStringLiteral("S%1").arg(random.bounded(10), 2, 10, QLatin1Char('0'));
        bytes += text::encode(line) + "\r\n";
    }
    return bytes;
}

void prepareExam(dao::Database& db)
{
    QVariantMap constants{{"S_No", "1"},       {"dy", 3.0},        {"FenSS", 20.0},   {"MatSS", 20.0},
                          {"TurSS", 20.0},     {"SosSS", 20.0},    {"ingss", 20.0},   {"EKMFASP", -50.0},
                          {"EBMFASP", 1000.0}, {"EKTMASP", -50.0}, {"EBTMASP", 900.0}};
    for (const char* s : {"f", "m", "t", "i"}) {
        constants.insert(QStringLiteral("%1sap").arg(s), 10.0);
        constants.insert(QStringLiteral("%1kat1").arg(s), 10.0);
        constants.insert(QStringLiteral("%1art").arg(s), 50.0);
        constants.insert(QStringLiteral("%1kat2").arg(s), 3.0);
        constants.insert(QStringLiteral("%1kat3").arg(s), 2.0);
    }
    for (const char* f : {"ssap", "skat1", "sart", "skat2", "skat3"})
        constants.insert(f, constants.value(QStringLiteral("f") + QLatin1String(f + 1)));
    for (const char* f : {"Fort", "Mort", "Tort", "s_ort", "iort"})
        constants.insert(f, 5.0);
    addRow(db, "sabit1", constants);
    QVariantMap key{{"S_No", "1"}};
    for (const char* booklet : {"A", "B"})
        for (const char* stem : {"FenCev", "MatCev", "TurCev", "SosCev", "IngCev"})
            key.insert(QLatin1String(stem) + QLatin1String(booklet), QStringLiteral("ABCDEFGHIJKLMNOXABCD"));
    addRow(db, "cevap1", key);
}

// Reading the file once and inserting one full result row and five tally rows a sheet.
double rawLimit(dao::Database& db, const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    const import::TransferMemberInfo& member = import::transferMember(import::TransferMember::S2);
    std::vector<std::vector<QString>> sheets;
    auto take = [&](const QStringList&, const std::vector<QString>& values) { sheets.push_back(values); };
    import::TransferOptions options;
    options.readCutFile = bench::cutFileAnswer();
    import::readSheetFile(member, path, import::presetColumnLayout(member, 5), options, take);
    db::CreateFenResultTable(&db, "rawlimit");
    db::CreateTopicTallyTable(&db, "rawtally");
    const auto layout = db::fenResultLayout("rawlimit");
    sqlite3_stmt* result = bench::prepareInsert(db, "rawlimit", layout.fields.size());
    sqlite3_stmt* tally = bench::prepareInsert(db, "rawtally", 5);
    sqlite3_exec(db.handle(), "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& sheet : sheets) {
        bench::insertRawRow(result, layout, [&](int i) { return sheet[size_t(i) % sheet.size()]; });
        const QByteArray number = sheet[0].toUtf8();
        for (const char* code : {"F", "M", "T", "S", "I"})
            bench::insertTallyRow(tally, number, code);
    }
    sqlite3_exec(db.handle(), "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(result);
    sqlite3_finalize(tally);
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

// Evaluates N generated Fen sheets and prints the figures of the run.
bench::RunFigures benchFen(int sheets)
{
    bench::GeneratedExam exam(
        app::ExamType::Fen, "fen.dat", [](app::AppState& s) { prepareExam(*s.MainDb); },
        [&] { return generateData(sheets); });
    return bench::measureRun("fen", exam, app::ExamType::Fen, sheets,
                             [&] { return rawLimit(*exam.state.MainDb, exam.dataFile); },
                             {QStringLiteral("Madde1")});
}

// `--type fen` / `--type sbs` on a program folder: the column layout as its DegSBS.ini
// holds it, as if the transfer window were answered by "&Devam".
int evaluateFenFolder(const QString& type, const QString& folder, const QString& examNo, const QString& data)
{
    const app::ExamType examType = type == QLatin1String("sbs") ? app::ExamType::Sbs : app::ExamType::Fen;
    return bench::evaluateInFolder(type, examType, folder, examNo, data);
}
