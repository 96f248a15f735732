// The ÖSS question analyses (whole exam and by group) over 100,000 and 10,000 result rows
// (5 booklets, 40 groups) against their raw limit measured in the same run: the same
// result fields read with a prepared sqlite3 statement and the same number of target rows
// written with a prepared statement in one transaction, no counting. Prints each time and
// the ratios (ours / raw, and 100k / 10k of ours).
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

void fill(dao::Database& db, int sheets)
{
    db.execute("DROP TABLE IF EXISTS oss12");
    db::ops::createTableWhenMissing(&db, db::ossResultLayout("oss12"));
    sqlite3* h = db.handle();
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        h,
        "INSERT INTO oss12 (s_no, KT, Grno, C_Soz1, C_Say1, C_Soz2, C_Say2, D_Soz1, D_Say1, D_Soz2, "
        "D_Say2) VALUES ('12', ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7, ?7, ?7)",
        -1, &st, nullptr);
    QRandomGenerator random(12);
    const QByteArray key = QByteArray("ABCDE").repeated(12);
    const char marks[] = "ABCDEabcde *";
    for (int i = 0; i < sheets; ++i) {
        const QByteArray booklet(1, "ABCDE"[i % 5]);
        const QByteArray group = QByteArray::number(1 + (i / 5) % 40);
        sqlite3_bind_text(st, 1, booklet.constData(), 1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, group.constData(), int(group.size()), SQLITE_TRANSIENT);
        for (int s = 0; s < 4; ++s) {
            QByteArray answers(60, ' ');
            for (char& c : answers)
                c = marks[random.bounded(12)];
            sqlite3_bind_text(st, 3 + s, answers.constData(), 60, SQLITE_TRANSIENT);
        }
        sqlite3_bind_text(st, 7, key.constData(), 60, SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
}

// Reads the fields the analysis reads and writes `rows` rows of the target's layout.
double raw(dao::Database& db, bool byGroup, int rows)
{
    QElapsedTimer t;
    t.start();
    sqlite3* h = db.handle();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        h,
        byGroup ? "SELECT KT, Grno, C_Soz1, D_Soz1, C_Say1, D_Say1, C_Soz2, D_Soz2, C_Say2, D_Say2 "
                  "FROM oss12"
                : "SELECT KT, C_Soz1, D_Soz1, C_Say1, D_Say1, C_Soz2, D_Soz2, C_Say2, D_Say2 FROM oss12",
        -1, &st, nullptr);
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
    std::map<std::pair<int, int>, double> ours;
    for (int sheets : {10000, 100000}) {
        fill(*state.MainDb, sheets);
        for (auto scope : {analysis::AnalysisScope::Whole, analysis::AnalysisScope::ByGroup}) {
            const bool byGroup = scope == analysis::AnalysisScope::ByGroup;
            QElapsedTimer t;
            t.start();
            const auto result = analysis::runQuestionAnalysis(state, app::ExamType::Oss, scope, {});
            const double ms = double(t.nsecsElapsed()) / 1e6;
            const double limit = raw(*state.MainDb, byGroup, result.rows);
            ours[{sheets, int(byGroup)}] = ms;
            std::printf("%s %d sheets: %d rows, ours %.0f ms, raw %.0f ms, ratio %.2f\n",
                        byGroup ? "by group" : "whole exam", sheets, result.rows, ms, limit, ms / limit);
        }
    }
    for (int byGroup : {0, 1})
        std::printf("%s 10k -> 100k: ratio %.2f\n", byGroup ? "by group" : "whole exam",
                    ours[{100000, byGroup}] / ours[{10000, byGroup}]);
    return 0;
}
