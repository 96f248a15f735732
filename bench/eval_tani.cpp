// The TANI part of eval_bench: a generated TANI exam of N sheets (six courses of 50
// questions, booklets A-D) evaluated without windows, timed against the raw limit of
// the same run (reading the file once and inserting its staging rows and result rows
// with prepared SQLite statements in one transaction); and the evaluation of a TANI
// exam of a given program folder.
#include "app/appstate.h"
#include "db/layouts.h"
#include "db/schema.h"
#include "db/sheetcolumns.h"
#include "evalparts.h"
#include "evalrun.h"
#include "import/sheetlines.h"
#include "import/transfer.h"
#include "platform/dao/dao.h"
#include "platform/text/codepage.h"
#include "platform/text/files.h"
#include "scoring/evaluation.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <cstdio>

using namespace kuta;

using bench::addRow;
using bench::randomMarks;

namespace {

// Lines of the TANI sheet (number width 10): every other sheet has six courses.
QByteArray generateData(int sheets)
{
    QRandomGenerator random(20261214);
    QByteArray bytes;
    bytes.reserve(qsizetype(sheets) * 300);
    for (int i = 0; i < sheets; ++i) {
        QString line = QStringLiteral("ÖĞRENCİ %1").arg(i).leftJustified(20, QLatin1Char(' '), true) +
                       QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0')) + QStringLiteral("12345678901") +
                       QLatin1Char("ABCD"[i % 4]) + randomMarks(random, 200) +
                       QStringLiteral("%1").arg(random.bounded(50) + 1, 3, 10, QLatin1Char('0')) +
                       QLatin1Char(i % 3 ? 'K' : 'E');
        if (i % 2)
            line += randomMarks(random, 100);
        bytes += text::encode(line) + "\r\n";
    }
    return bytes;
}

void prepareExam(dao::Database& db)
{
    addRow(db, "sabit7",
           {{"S_NO", "1"},
            {"DY", 4.0},
            {"TurSS", 50.0},
            {"MatSS", 50.0},
            {"FenSS", 50.0},
            {"SosSS", 50.0},
            {"KAT1", 1.0},
            {"KAT2", 1.5},
            {"KAT3", 2.0},
            {"KAT4", 1.0},
            {"KAT5", 1.0},
            {"KAT6", 1.0},
            {"Ders1", "TÜRKÇE"}});
    QVariantMap key{{"S_NO", "1"}};
    const QString keyText = QStringLiteral("ABCDEFGHIJKLMNOXABCD").repeated(3).left(50);
    for (const char* booklet : {"A", "B", "C", "D"})
        for (const char* stem : {"TurCev", "MatCev", "FenCev", "SosCev", "Cev5", "Cev6"})
            key.insert(QLatin1String(stem) + QLatin1String(booklet), keyText);
    addRow(db, "cevap7", key);
}

// Reading the file once, cutting its lines and inserting one staging row and one full
// result row a sheet.
double rawLimit(dao::Database& db, const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    const std::optional<QByteArray> bytes = text::readFile(path);
    const QList<text::DataLine> lines = text::dataLines(bytes.value_or(QByteArray()));
    const import::SheetLineCodec codec(db::taniSheetLayout(10));
    db::CreateTaniResultTable(&db, "rawlimit");
    db::TableLayout staging = db::tGeciciLayout().renamed("rawstaging");
    db::ops::createTableWhenMissing(&db, staging);
    const auto layout = db::taniResultLayout("rawlimit");
    sqlite3_stmt* result = bench::prepareInsert(db, "rawlimit", layout.fields.size());
    sqlite3_stmt* stage = bench::prepareInsert(db, "rawstaging", staging.fields.size());
    sqlite3_exec(db.handle(), "BEGIN", nullptr, nullptr, nullptr);
    QStringList values;
    for (const text::DataLine& line : lines) {
        codec.cut(line.text, values);
        const auto text = [&](int i) { return values[i % values.size()]; };
        bench::insertRawRow(stage, staging, text);
        bench::insertRawRow(result, layout, text);
    }
    sqlite3_exec(db.handle(), "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(result);
    sqlite3_finalize(stage);
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

// Evaluates N generated TANI sheets and prints the figures of the run.
bench::RunFigures benchTani(int sheets)
{
    bench::GeneratedExam exam(
        app::ExamType::Tani, "tani.dat", [](app::AppState& s) { prepareExam(*s.MainDb); },
        [&] { return generateData(sheets); });
    return bench::measureRun("tani", exam, app::ExamType::Tani, sheets,
                             [&] { return rawLimit(*exam.state.MainDb, exam.dataFile); });
}

// `--type tani` on a program folder: the exam's data file read as the evaluation reads it.
int evaluateTaniFolder(const QString& folder, const QString& examNo, const QString& data)
{
    return bench::evaluateInFolder("tani", app::ExamType::Tani, folder, examNo, data);
}
