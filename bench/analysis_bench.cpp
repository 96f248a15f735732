// The question analyses against their raw limit measured in the same run: the same
// result fields read with a prepared sqlite3 statement (in the same order) and the same
// number of target rows written with a prepared statement in one transaction, no
// counting. The ÖSS analyses (whole exam and by group) over 100,000 and 10,000 result
// rows (5 booklets, 40 groups), the DBS analysis by group with its booklet-mapped table
// (120 questions, booklets B to E numbered anew, 40 groups) and the YGS analysis of the
// whole exam over 100,000 result rows. Prints each time and the ratios (ours / raw, and
// 100k / 10k of ours).
#include "benchfolder.h"

#include "analysis/questionanalysis.h"
#include "app/appstate.h"
#include "app/startup.h"
#include "db/layouts.h"
#include "db/schema.h"
#include "platform/dao/dao.h"
#include "scoring/evaluation.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

using namespace kuta;

namespace {

// Inserts `sheets` result rows of booklets A to E in 40 groups through `insert`: ?1
// the booklet, ?2 the group, ?3 the sheet's number, ?4 the key, ?5 on `strings` answer
// strings of `length` random marks; in one transaction.
void insertSheets(dao::Database& db, const char* insert, int sheets, int strings, int length, quint32 seed)
{
    sqlite3* h = db.handle();
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, insert, -1, &st, nullptr);
    QRandomGenerator random(seed);
    const QByteArray key = QByteArray("ABCDE").repeated(length / 5);
    const char marks[] = "ABCDEabcde *";
    for (int i = 0; i < sheets; ++i) {
        const QByteArray booklet(1, "ABCDE"[i % 5]);
        const QByteArray group = QByteArray::number(1 + (i / 5) % 40);
        const QByteArray number = QByteArray::number(i + 1);
        sqlite3_bind_text(st, 1, booklet.constData(), 1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, group.constData(), int(group.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, number.constData(), int(number.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, key.constData(), int(key.size()), SQLITE_STATIC);
        for (int s = 0; s < strings; ++s) {
            QByteArray answers(length, ' ');
            for (char& c : answers)
                c = marks[random.bounded(12)];
            sqlite3_bind_text(st, 5 + s, answers.constData(), length, SQLITE_TRANSIENT);
        }
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
}

void fill(dao::Database& db, int sheets)
{
    db.execute("DROP TABLE IF EXISTS oss12");
    db::ops::createTableWhenMissing(&db, db::ossResultLayout("oss12"));
    insertSheets(db,
                 "INSERT INTO oss12 (s_no, KT, Grno, DERNO, C_Soz1, C_Say1, C_Soz2, C_Say2, D_Soz1, D_Say1, "
                 "D_Soz2, D_Say2) VALUES ('12', ?1, ?2, ?3, ?5, ?6, ?7, ?8, ?4, ?4, ?4, ?4)",
                 sheets, 4, 60, 12);
}

// Reads the fields the analysis reads (`select`) and writes `rows` rows of the target's
// layout.
double raw(dao::Database& db, const char* select, int rows)
{
    QElapsedTimer t;
    t.start();
    sqlite3* h = db.handle();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, select, -1, &st, nullptr);
    qint64 bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            bytes += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))).size();
    sqlite3_finalize(st);
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(
        h,
        "CREATE TABLE rawtarget (Kitap TEXT, SozelSayisal TEXT, SoruNo INTEGER, Dogru TEXT, A INTEGER, "
        "B INTEGER, C INTEGER, D INTEGER, E INTEGER, Bos INTEGER, gecersiz INTEGER, yuzdeA REAL, "
        "yuzdeB REAL, yuzdeC REAL, yuzdeD REAL, yuzdeE REAL, yuzdeBos REAL, yuzdeG REAL, Grup TEXT, "
        "S_No TEXT)",
        nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(
        h,
        "INSERT INTO rawtarget VALUES (?1, ?2, ?3, ?4, ?5, ?5, ?5, ?5, ?5, ?5, ?5, ?6, ?6, ?6, ?6, ?6, "
        "?6, ?6, ?7, '12')",
        -1, &st, nullptr);
    for (int r = 0; r < rows; ++r) {
        sqlite3_bind_text(st, 1, "A", 1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, "Sözel - 1", -1, SQLITE_STATIC);
        sqlite3_bind_int(st, 3, r % 60 + 1);
        sqlite3_bind_text(st, 4, "C", 1, SQLITE_STATIC);
        sqlite3_bind_int(st, 5, r);
        sqlite3_bind_double(st, 6, r * 0.5);
        sqlite3_bind_text(st, 7, "12", 2, SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "CREATE INDEX rawtarget_k ON rawtarget (Kitap, Grup, SozelSayisal, SoruNo)", nullptr,
                 nullptr, nullptr);
    sqlite3_exec(h, "DROP TABLE rawtarget", nullptr, nullptr, nullptr);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    if (bytes < 0)
        std::printf("?");
    return double(t.nsecsElapsed()) / 1e6;
}

const char* ossSelect(bool byGroup)
{
    return byGroup ? "SELECT KT, Grno, C_Soz1, D_Soz1, C_Say1, D_Say1, C_Soz2, D_Soz2, C_Say2, D_Say2 "
                     "FROM oss12"
                   : "SELECT KT, C_Soz1, D_Soz1, C_Say1, D_Say1, C_Soz2, D_Soz2, C_Say2, D_Say2 FROM oss12";
}

// DBS exam 5 of 120 questions: constants, keys, booklets B to E numbering the questions
// backwards from a shifted start, and `sheets` result rows of booklets A to E in 40
// groups.
void fillDbs(dao::Database& db, int sheets)
{
    db.execute("DROP TABLE IF EXISTS oss5");
    db.execute("DELETE FROM sabit");
    db.execute("DELETE FROM Cevap");
    db.execute("DELETE FROM PuanTablo");
    db.execute("INSERT INTO sabit (S_No, SosSS, Ders1, Ders2) VALUES ('5', 120, 'Tarih', 'Dersi')");
    const QByteArray key = QByteArray("ABCDE").repeated(24);
    db.execute(QStringLiteral("INSERT INTO Cevap (S_No, sozel_a, sozel_b, sozel_c, sozel_d, sozel_e) VALUES "
                              "('5', '%1', '%1', '%1', '%1', '%1')")
                   .arg(QString::fromLatin1(key)));
    sqlite3* h = db.handle();
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    for (int q = 1; q <= 120; ++q) {
        QStringList numbers;
        for (int b = 1; b <= 5; ++b)
            numbers << QStringLiteral("'%1'").arg((120 - q + 7 * b) % 120 + 1);
        db.execute(QStringLiteral("INSERT INTO PuanTablo (s_no, A, B, C, D, E, F) VALUES ('5', '%1', %2)")
                       .arg(q)
                       .arg(numbers.join(", ")));
    }
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    db::CreateDbsResultTable(&db, "oss5");
    insertSheets(
        db,
        "INSERT INTO oss5 (s_no, E_KT, E_Grno, E_DERNO, E_CevFen, E_CEVSOS) VALUES ('5', ?1, ?2, ?3, ?4, "
        "?5)",
        sheets, 1, 120, 5);
}

// YGS exam 3: `sheets` result rows of booklets A to E with 100-position marks and keys.
void fillYgs(dao::Database& db, int sheets)
{
    db.execute("DROP TABLE IF EXISTS ygs3");
    db::ops::createTableWhenMissing(&db, db::ygsResultLayout("ygs3"));
    insertSheets(
        db,
        "INSERT INTO ygs3 (s_no, KT, Grno, DERNO, D_Say1, D_Soz1, C_Say1, C_Soz1) VALUES ('3', ?1, ?2, "
        "?3, ?4, ?4, ?5, ?6)",
        sheets, 2, 100, 3);
}

// Runs one analysis and its raw limit and prints both; returns our time.
double measure(app::AppState& state, app::ExamType type, analysis::AnalysisScope scope, dao::Database& db,
               const char* select, const char* name, int sheets)
{
    QElapsedTimer t;
    t.start();
    const auto result = analysis::runQuestionAnalysis(state, type, scope, {});
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (result.outcome != analysis::AnalysisOutcome::Done)
        std::printf("%s: the analysis did not run (%d)\n", name, int(result.outcome));
    const double limit = raw(db, select, result.rows + result.mappedRows);
    std::printf("%s %d sheets: %d rows + %d mapped, ours %.0f ms, raw %.0f ms, ratio %.2f\n", name, sheets,
                result.rows, result.mappedRows, ms, limit, ms / limit);
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!bench::newInstallation(dir))
        return 1;
    app::AppState state;
    state.programFolder = dir.path();
    if (app::openSharedState(state) != app::LoadResult::Loaded)
        return 1;
    state.exam(app::ExamType::Oss).examNo = "12";
    state.exam(app::ExamType::Dbs).examNo = "5";
    state.exam(app::ExamType::Ygs).examNo = "3";
    const QStringList only = app.arguments().mid(1); // case names: "oss", "dbs", "ygs"; none: all
    auto wanted = [&only](const char* name) { return only.isEmpty() || only.contains(QLatin1String(name)); };
    std::map<std::pair<int, int>, double> ours;
    for (int sheets : {10000, 100000}) {
        if (!wanted("oss"))
            break;
        fill(*state.MainDb, sheets);
        for (auto scope : {analysis::AnalysisScope::Whole, analysis::AnalysisScope::ByGroup}) {
            const bool byGroup = scope == analysis::AnalysisScope::ByGroup;
            ours[{sheets, int(byGroup)}] =
                measure(state, app::ExamType::Oss, scope, *state.MainDb, ossSelect(byGroup),
                        byGroup ? "by group" : "whole exam", sheets);
        }
    }
    if (wanted("oss"))
        for (int byGroup : {0, 1})
            std::printf("%s 10k -> 100k: ratio %.2f\n", byGroup ? "by group" : "whole exam",
                        ours[{100000, byGroup}] / ours[{10000, byGroup}]);
    if (wanted("dbs")) {
        fillDbs(*state.DbsDb, 100000);
        measure(state, app::ExamType::Dbs, analysis::AnalysisScope::ByGroup, *state.DbsDb,
                "SELECT E_KT, E_Grno, E_CEVSOS FROM oss5 ORDER BY E_Grno, E_DERNO", "DBS by group + Frekans3",
                100000);
    }
    if (wanted("ygs")) {
        fillYgs(*state.MainDb, 100000);
        measure(state, app::ExamType::Ygs, analysis::AnalysisScope::Whole, *state.MainDb,
                "SELECT KT, C_Say1, D_Say1, C_Soz1, D_Soz1 FROM ygs3", "YGS whole exam", 100000);
    }
    return 0;
}
