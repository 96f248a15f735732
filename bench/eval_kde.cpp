// The KDE part of eval_bench: a guidance session of N generated KDE sheets evaluated
// without windows on a new rehber.mdb with made-up norms, timed against the raw limit
// of the same run (reading the file once, cutting its records, and inserting the
// staging rows and the full result rows with prepared SQLite statements in one
// transaction).
#include "db/layouts.h"
#include "db/schema.h"
#include "db/sheetcolumns.h"
#include "evalparts.h"
#include "evalrun.h"
#include "guidance/guidancerun.h"
#include "import/sheetlines.h"
#include "platform/dao/dao.h"
#include "platform/text/codepage.h"
#include "platform/text/files.h"
#include "platform/ui/dialogs.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

using namespace kuta;

namespace {

// Each line is 279 characters (a 19-character name, cut or padded, then 3 + 5 + 10 + 11 digits, a
// K/E letter and 230 marks) plus CR LF, which is the 281 reserved per sheet. The fixed seed makes
// every run read the same file.
QByteArray generateKdeData(int sheets)
{
    // Six marks drawn with equal weight, so about a third of all answers are blank or starred.
    static const char marks[] = "ABCD *";
    QRandomGenerator random(20261215);
    QByteArray bytes;
    bytes.reserve(qsizetype(sheets) * 281);
    for (int i = 0; i < sheets; ++i) {
        QString answers(230, u' ');
        for (QChar& c : answers)
            c = QLatin1Char(marks[random.bounded(6)]);
        const QString line = QStringLiteral("ÖĞRENCİ %1").arg(i).leftJustified(19, u' ', true) +
                             QStringLiteral("%1").arg(random.bounded(50) + 1, 3, 10, QLatin1Char('0')) +
                             QStringLiteral("%1").arg(i % 100000, 5, 10, QLatin1Char('0')) +
                             QStringLiteral("5321234567") + QStringLiteral("12345678901") +
                             QLatin1Char(i % 2 ? 'K' : 'E') + answers;
        bytes += text::encode(line) + "\r\n";
    }
    return bytes;
}

// NormKDE with a row for every raw score 0 to 40: 1000 + the score in every column.
void fillKdeNorms(dao::Database& db)
{
    const db::TableLayout* norms = db::catalogueTable(db::DbKind::Guidance, "NormKDE");
    db.beginTrans();
    // The 41 inserts share one transaction, so they are committed once. For example, row 12 holds
    // 1012 in every column except Puan.
    for (int puan = 0; puan <= 40; ++puan) {
        QVariantMap row{{"Puan", puan}};
        for (const dao::Field& f : norms->fields)
            if (f.name != QLatin1String("Puan"))
                row.insert(f.name, 1000.0 + puan);
        bench::addRow(db, "NormKDE", row);
    }
    db.commitTrans();
}

double kdeRawLimit(dao::Database& db, const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    // An unreadable file gives an empty array, and the loop below then inserts nothing.
    const QByteArray bytes = text::readFile(path).value_or(QByteArray());
    const db::SheetLayout sheet = db::abkoSheetLayout();
    const import::SheetLineCodec codec(sheet);
    const db::TableLayout result = db::kdeResultLayout("rawlimit");
    // The staging table has the same fields as FNGECICI under another name, so the raw rows never
    // mix with the evaluation's own staging rows.
    const db::TableLayout staging =
        db::catalogueTable(db::DbKind::Guidance, "FNGECICI")->renamed("rawstaging");
    db::ops::createTableWhenMissing(&db, result);
    db::ops::createTableWhenMissing(&db, staging);
    sqlite3_stmt* resultInsert = bench::prepareInsert(db, "rawlimit", result.fields.size());
    sqlite3_stmt* stagingInsert = bench::prepareInsert(db, "rawstaging", staging.fields.size());
    sqlite3_exec(db.handle(), "BEGIN", nullptr, nullptr, nullptr);
    QStringList values;
    // A record is read only while a whole record length is left, so a trailing part shorter than
    // one record is skipped. Only the line's own bytes are decoded.
    for (qsizetype at = 0; at + sheet.recordLength <= bytes.size(); at += sheet.recordLength) {
        codec.cut(text::decode(bytes.mid(at, sheet.lineLength)), values);
        // Field i takes cut value i modulo the number of values, so a table with more fields than
        // the cut line still gets text in every column.
        const auto text = [&](int i) { return values[i % values.size()]; };
        bench::insertRawRow(stagingInsert, staging, text);
        bench::insertRawRow(resultInsert, result, text);
    }
    sqlite3_exec(db.handle(), "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(resultInsert);
    sqlite3_finalize(stagingInsert);
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

// Evaluates N generated KDE sheets and prints the times and their ratio.
bench::RunFigures benchKde(int sheets)
{
    bench::RunFigures figures;
    figures.sheets = sheets;
    QTemporaryDir dir;
    // The temporary directory and the database in it are removed when dir goes out of scope at
    // return.
    auto db = db::prepareGuidanceDatabase(dir.path());
    if (!db) {
        std::fprintf(stderr, "eval_bench: no rehber.mdb in %s\n", qPrintable(dir.path()));
        // Only the sheet count is set, so the caller sees a run without times.
        return figures;
    }
    fillKdeNorms(*db);
    const QString path = dir.filePath("kde.dat");
    QFile file(path);
    // A write failure is only reported. The evaluation still runs and then finds a missing or
    // short file.
    if (!file.open(QIODevice::WriteOnly) || file.write(generateKdeData(sheets)) < 0)
        std::fprintf(stderr, "eval_bench: %s can't be written\n", qPrintable(path));
    file.close();

    app::AppState state;
    state.programFolder = dir.path();
    state.guidance.KdeSessionNo = QStringLiteral("1");
    ui::ScriptedDialogs dialogs;
    guidance::GuidanceSteps steps;
    steps.dataFile = path;
    QElapsedTimer timer;
    // Only the evaluation itself is timed. Database setup, norms and data generation stay outside.
    timer.start();
    const auto result = guidance::runGuidanceEvaluation(
        state, *db, guidance::questionnaire(guidance::Questionnaire::Kde), steps);
    const double evaluation = double(timer.nsecsElapsed()) / 1e6;
    // A wrong outcome or row count is printed, but the figures are still returned.
    if (result.outcome != guidance::GuidanceOutcome::Done || result.rows != sheets)
        std::fprintf(stderr, "kde evaluation failed: outcome %d, %d rows, %s\n", int(result.outcome),
                     result.rows, qPrintable(result.detail));
    // The raw limit runs afterwards on the same database, beside the tables the evaluation filled.
    // For example, evaluation 1200 ms and raw 400 ms give ratio 3.00.
    const double raw = kdeRawLimit(*db, path);
    std::printf("kde %d sheets: evaluation %.0f ms, raw limit %.0f ms, ratio %.2f\n", sheets, evaluation, raw,
                evaluation / raw);
    figures.evaluation.total = evaluation;
    figures.raw = raw;
    return figures;
}
