// The LYS part of eval_bench: an LYS1 exam of N generated sheets with linked YGS nets
// evaluated headless, timed against the raw limit of the same run (reading the file once
// and inserting N result rows with a prepared SQLite statement in one transaction), and
// the evaluation of LYS1..LYS4 exams of a program folder.
#include "eval_lys.h"
#include "evalparts.h"
#include "evalrun.h"

#include "app/appstate.h"
#include "db/schema.h"
#include "db/sheetcolumns.h"
#include "import/lyssheets.h"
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

// Each line has 133 characters: a name padded to 10, the number padded to 11, a zero-padded value
// from 1 to 50 in 4 digits, i % 100000 in 5 digits, booklet A or B by parity, a "1", 11 fixed
// digits, 80 random marks and 10 fixed digits. With CR LF that is the 135 reserved a sheet when
// each character encodes to one byte.
QByteArray generateLys1(int sheets)
{
    // A fixed seed gives the same sheets in every run, so runs can be compared.
    QRandomGenerator random(20261214);
    QByteArray bytes;
    bytes.reserve(qsizetype(sheets) * 135);
    for (int i = 0; i < sheets; ++i) {
        const QString line =
            QStringLiteral("ÖĞRENCİ").leftJustified(10) + QString::number(i).leftJustified(11) +
            QStringLiteral("%1").arg(random.bounded(50) + 1, 4, 10, QLatin1Char('0')) +
            QStringLiteral("%1").arg(i % 100000, 5, 10, QLatin1Char('0')) +
            (i % 2 ? QStringLiteral("B") : QStringLiteral("A")) + QStringLiteral("1") +
            QStringLiteral("12345678901") + randomMarks(random, 80) + QStringLiteral("5321234567");
        bytes += text::encode(line) + "\r\n";
    }
    return bytes;
}

// LYS1 exam 1 (Matematik 50, Geometri 30, dy 4) and the YGS exam 1 of every student.
void prepareLys1(dao::Database& db, int sheets)
{
    addRow(db, "sabit3", {{"S_NO", "1"}, {"DY", 4.0}, {"MatSS", 50.0}, {"GeoSS", 30.0}});
    // The key has 50 letters, the Matematik count; Geometri takes its first 30 for booklet A and
    // its last 30 for booklet B.
    const QString key = QStringLiteral("ABCDEFGHIJKLMNOXABCDEABCDEABCDEABCDEABCDEABCDEABCD");
    addRow(db, "cevap3",
           {{"S_NO", "1"}, {"MATA", key}, {"GEOA", key.left(30)}, {"MATB", key}, {"GEOB", key.right(30)}});
    db::ops::createTableWhenMissing(&db, db::ygsResultLayout("ygs1"));
    db.beginTrans();
    auto rs = db.openTable("ygs1");
    for (int i = 0; i < sheets; ++i) {
        rs->addNew();
        // DERNO repeats the 5-digit number on sheet i, so each sheet finds a linked YGS row; from
        // 100000 sheets on the numbers repeat.
        rs->setValue("DERNO", QStringLiteral("%1").arg(i % 100000, 5, 10, QLatin1Char('0')));
        for (const char* net :
             {"TUR1N", "MAT1N", "GEO1N", "FIZ1N", "KIM1N", "BIY1N", "TAR1N", "COG1N", "FEL1N"})
            rs->setValue(QLatin1String(net), double(i % 40) / 2);
        rs->update();
    }
    // The recordset is released before the commit, so no table stays open across it.
    rs.reset();
    db.commitTrans();
}

// Reading the file once and inserting the same number of full result rows.
double rawLimit(dao::Database& db, const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    const db::SheetLayout sheetLayout = db::lysSheetLayout(1);
    const auto sheets = import::readLysSheetLines(path, sheetLayout);
    db::CreateLysResultTable(&db, 1, "rawlimit");
    const auto layout = db::lysResultLayout(1, "rawlimit");
    sqlite3_stmt* stmt = bench::prepareInsert(db, "rawlimit", layout.fields.size());
    sqlite3_exec(db.handle(), "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& sheet : *sheets)
        bench::insertRawRow(stmt, layout, [&](int i) {
            // Result fields take sheet columns by index modulo the column count, so the row gets
            // the result layout's full width with no mapping: with 5 columns, field 7 gets column
            // 2.
            return sheet.field(sheetLayout, size_t(i) % sheetLayout.columns.size());
        });
    sqlite3_exec(db.handle(), "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(stmt);
    return double(timer.nsecsElapsed()) / 1e6;
}

// Position plus one is the LYS number used by evaluateLysFolder.
const char* const kTypeNames[] = {"lys1", "lys2", "lys3", "lys4"};

} // namespace

bench::RunFigures runLysBench(int sheets)
{
    bench::GeneratedExam exam(
        app::ExamType::Lys1, "lys1.dat",
        [&](app::AppState& s) {
            s.linked.LinkedYgsExamNo = "1";
            // GeneratedExam's constructor runs this before returning, while sheets is still alive;
            // linked YGS exam "1" is the ygs1 table prepareLys1 fills.
            prepareLys1(*s.MainDb, sheets);
        },
        [&] { return generateLys1(sheets); });
    return bench::measureRun("lys1", exam, app::ExamType::Lys1, sheets,
                             [&] { return rawLimit(*exam.state.MainDb, exam.dataFile); });
}

bool isLysType(const QString& type)
{
    return std::find(std::begin(kTypeNames), std::end(kTypeNames), type) != std::end(kTypeNames);
}

int evaluateLysFolder(const QString& type, const QString& folder, const QString& examNo, const QString& data,
                      const LysLinks& links)
{
    // "lys3" is at index 2, so lysNo is 3 and the type is Lys1 + 2. This relies on Lys1..Lys4
    // being consecutive and on type passing isLysType, since an unknown type gives lysNo 5.
    const int lysNo =
        int(std::find(std::begin(kTypeNames), std::end(kTypeNames), type) - std::begin(kTypeNames)) + 1;
    const app::ExamType examType = app::ExamType(int(app::ExamType::Lys1) + lysNo - 1);
    return bench::evaluateInFolder(type, examType, folder, examNo, data, [&](app::AppState& s) {
        s.linked.LinkedYgsExamNo = links.ygs;
        s.linked.LinkedLysExamNo = links.lys;
    });
}
