/*
 * Runs the administrative work on the program's two databases, kbr.mdb and dbs.mdb. It deletes one
 * exam with all its tables and rows in a single transaction, lets go of the databases and reopens
 * them, compacts a file through a checked copy, and backs up and restores the pair. Every copy is
 * checked with SQLite's quick_check before it replaces anything. A file is replaced either by a
 * single rename or through dao::switchFiles, which moves both files of a pair together.
 * releaseDatabases returns the hold that reopenDatabases needs to reopen the recordsets and
 * refresh the controls it closed.
 */
#include "exams/administration.h"

#include "db/schema.h"
#include "exams/examdetails.h"
#include "platform/dao/dbfiles.h"
#include "platform/text/vb.h"
#include "platform/ui/datacontrol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <filesystem>

namespace kuta::exams {

using app::AppState;
using app::ExamType;

namespace {

const QString kKbr = QStringLiteral("kbr.mdb");
const QString kDbs = QStringLiteral("dbs.mdb");

// The tables and recordsets of one exam type's exams.
struct ExamTables
{
    // Which database the exam type lives in, plus its constants and key recordsets. All three stay
    // null for ExamType::None.
    dao::Database* db = nullptr;
    dao::Recordset* constants = nullptr;
    dao::Recordset* keys = nullptr;
};

ExamTables examTables(AppState& state, ExamType type)
{
    const app::ExamTypeInfo& t = app::info(type);
    if (t.type == ExamType::None)
        return {};
    dao::Database* db = t.db == app::WhichDb::Dbs ? state.DbsDb.get() : state.MainDb.get();
    return {db, app::recordset(state.rs, t.constantsRs), app::recordset(state.rs, t.keyRs)};
}

// Deletes every row of the exam; false when a delete failed.
bool removeExamRows(dao::Recordset* rs, const QString& index, const QString& examNo)
{
    // After each remove, the seek starts over and finds the next row of the exam; the loop ends
    // when no row is left. A failed remove stops at once, and the rows already removed stay
    // removed until the caller rolls back.
    while (seekExamRow(rs, index, examNo))
        if (!rs->remove())
            return false;
    return true;
}

// Prefers the database's own last error and uses the fallback text when the database is null or
// reports nothing.
QString databaseError(dao::Database* db, const QString& fallback)
{
    return db && !db->lastError().isEmpty() ? db->lastError() : fallback;
}

// Always returns false, so a caller can write `return failWith(...)`; the message is stored only
// when error is not null.
bool failWith(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// Replaces `to` by `from` in one step (the old `to`, if any, is gone afterwards).
bool replaceFile(const QString& from, const QString& to)
{
    std::error_code ec;
    // std::filesystem::rename replaces a file already at `to`. The error_code overload reports a
    // failure instead of throwing.
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), ec);
    return !ec;
}

// Why a file that someone else has open can't be replaced now.
QString inUseText(const QString& path)
{
    // The message depends on whether the holder is another window of this program, which the user
    // can close, or some other program.
    return dao::openInThisProgram(path)
               ? QStringLiteral(
                     "dosya programın başka bir penceresinde açık; o pencereyi kapatıp yeniden deneyiniz.")
               : QStringLiteral("dosya başka bir program tarafından kullanılıyor.");
}

// Opens a database file and checks that it reads whole.
bool checkDatabaseFile(const QString& path, QStringList* tables, QString* error)
{
    // Anything other than a first row of "ok" counts as damaged, including a failed prepare or a
    // missing row. The table names are handed out only after the check passes.
    dao::Database db;
    if (!db.open(path))
        return failWith(error, db.lastError());
    sqlite3_stmt* st = nullptr;
    bool ok =
        sqlite3_prepare_v2(db.handle(), "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW &&
        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == QLatin1String("ok");
    sqlite3_finalize(st);
    if (!ok)
        return failWith(error, QStringLiteral("'%1' bozuk.").arg(QDir::toNativeSeparators(path)));
    if (tables)
        *tables = db.tableNames();
    return true;
}

// Lowering and then sorting makes the comparison ignore case and order: {"Sabit","konu"} and
// {"KONU","sabit"} both become {"konu","sabit"}.
QStringList lowered(QStringList names)
{
    for (QString& name : names)
        name = name.toLower();
    names.sort();
    return names;
}

bool sameFile(const QString& a, const QString& b)
{
    // canonicalFilePath is empty for a missing file, so a missing `a` never matches. Two different
    // paths to one file, for example through "..", do match.
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

// ---------------------------------------------------------------- deleting an exam

QStringList perExamTables(ExamType type, const QString& examNo)
{
    // The result table comes first, then one table per extra prefix. A result prefix "oss" with
    // exam "5" gives "oss5". An exam type with no result prefix has no per-exam tables.
    const app::ExamTypeInfo& t = app::info(type);
    if (t.resultPrefix.isEmpty())
        return {};
    QStringList tables{t.resultPrefix + examNo};
    for (const QString& prefix : t.examTablePrefixes)
        tables << prefix + examNo;
    return tables;
}

DeleteResult deleteExam(AppState& state, ExamType type, const QString& answer)
{
    // The checks run in this order: an empty answer returns with the outcome left as initialized,
    // the current exam is refused before its number is validated, and a number with no constants
    // row counts as NotFound.
    DeleteResult result;
    result.examNo = text::Trim(answer);
    if (result.examNo.isEmpty())
        return result;
    if (result.examNo == text::Trim(state.exam(type).examNo)) {
        result.outcome = DeleteOutcome::IsCurrent;
        return result;
    }
    if (!isValidExamNumber(result.examNo)) {
        result.outcome = DeleteOutcome::Invalid;
        return result;
    }
    const ExamTables t = examTables(state, type);
    if (!t.db || !t.db->isOpen() || !seekExamRow(t.constants, QStringLiteral("S_NO"), result.examNo)) {
        result.outcome = DeleteOutcome::NotFound;
        return result;
    }

    const QString& no = result.examNo;
    // Clearing first makes databaseError report only what fails in this attempt.
    t.db->clearError();
    // The drops and every row removal share one transaction. Once ok turns false, each later step
    // is skipped and the whole deletion is rolled back.
    bool ok = t.db->beginTrans();
    // Only tables that exist are dropped, so an exam that never got some of its tables can still
    // be deleted.
    for (const QString& table : perExamTables(type, no))
        if (ok && t.db->tableExists(table))
            ok = t.db->dropTable(table);
    if (const QString& pointsTable = app::info(type).pointsTable; ok && !pointsTable.isEmpty()) {
        // The question points of the exam, so that a later exam of the number
        // starts without them.
        if (auto points = t.db->openTable(pointsTable))
            ok = removeExamRows(points.get(), QStringLiteral("s_no"), no);
    }
    // The constants row goes last; while it stands, the seek above still finds the exam.
    ok = ok && removeExamRows(t.keys, QStringLiteral("S_NO"), no) &&
         removeExamRows(t.constants, QStringLiteral("S_NO"), no);
    if (ok)
        ok = t.db->commitTrans();
    if (!ok) {
        result.error = databaseError(t.db, QStringLiteral("Sınav silinemedi."));
        // The rollback runs only while a transaction is still open: beginTrans may have failed,
        // and commitTrans may have ended the transaction.
        if (t.db->transactionDepth() > 0)
            t.db->rollback();
        result.outcome = DeleteOutcome::Failed;
        return result;
    }
    result.outcome = DeleteOutcome::Deleted;
    return result;
}

// ---------------------------------------------------------------- hold on the databases

ReleasedHold releaseDatabases(AppState& state)
{
    // Only controls bound to one of the two databases are closed, each with whether it was open,
    // so reopening refreshes just those. Controls and shared recordsets are let go before the
    // databases close.
    ReleasedHold hold;
    for (ui::DataControl* control : state.dataControls()) {
        if (!control->database())
            continue;
        if (control->database() != state.MainDb.get() && control->database() != state.DbsDb.get())
            continue;
        hold.controls.append({control, control->isOpen()});
        control->close();
    }
    for (const auto& entry : app::sharedRecordsetTable())
        (state.rs.*entry.member).reset();
    if (state.MainDb)
        state.MainDb->close();
    if (state.DbsDb)
        state.DbsDb->close();
    return hold;
}

bool reopenDatabases(AppState& state, const ReleasedHold& hold, QString* error)
{
    const QDir folder(state.programFolder);
    // The existing Database objects are reused, so other holders of state.MainDb or state.DbsDb
    // keep the same objects. A failed open is not checked here; it is caught by isOpen at the end.
    for (auto [db, name] : {std::pair{&state.MainDb, kKbr}, std::pair{&state.DbsDb, kDbs}}) {
        if (!*db)
            *db = std::make_unique<dao::Database>();
        (*db)->open(folder.filePath(name));
    }
    // The schema steps run before the recordsets reopen, so tables they create can be opened. They
    // do nothing on a database that did not open.
    db::runStartupSchemaSteps(state.MainDb.get(), state.DbsDb.get());

    QStringList missing;
    bool workMissing = false;
    for (const auto& entry : app::sharedRecordsetTable()) {
        dao::Database* db = entry.db == app::WhichDb::Main ? state.MainDb.get() : state.DbsDb.get();
        auto& member = state.rs.*entry.member;
        // A recordset that is still open is kept as it is.
        if (member && member->isOpen())
            continue;
        member = db && db->isOpen() ? db->openTable(entry.table) : nullptr;
        // A missing Core table is reported. A missing Work table leads to one CreateOgrenciTable
        // call after the loop. Any other missing table is passed over silently.
        if (!member && entry.group == app::RecordsetGroup::Core)
            missing << entry.table;
        workMissing = workMissing || (!member && entry.group == app::RecordsetGroup::Work);
    }
    if (workMissing)
        db::CreateOgrenciTable(state.DbsDb.get());

    for (const auto& c : hold.controls)
        if (c.control && c.wasOpen)
            c.control->refresh();

    // The unopened files come first, and dbs.mdb is prepended last, for example "dbs.mdb, kbr.mdb,
    // Sabit". The result is false even though everything else did reopen.
    if (!state.MainDb->isOpen())
        missing.prepend(kKbr);
    if (!state.DbsDb->isOpen())
        missing.prepend(kDbs);
    missing.removeDuplicates();
    if (!missing.isEmpty())
        return failWith(error, missing.join(QStringLiteral(", ")));
    return true;
}

// ---------------------------------------------------------------- compaction

bool compactDatabase(const QString& folder, const QString& liveName, const QString& backupName,
                     QString* error)
{
    // The order of steps: check the live file, refuse while it is open elsewhere, copy it to
    // osskemo.mdb, check the copy and compare table names, store the live file as the backup, then
    // rename the copy over the live file. fail removes both temporaries.
    const QDir dir(folder);
    const QString live = dir.filePath(liveName);
    const QString compacted = dir.filePath(QStringLiteral("osskemo.mdb"));
    const QString backup = dir.filePath(backupName);
    const QString backupTemp = backup + QStringLiteral(".tmp");
    auto fail = [&](const QString& why) {
        dao::removeWithSideFiles(compacted);
        dao::removeWithSideFiles(backupTemp);
        return failWith(error, QStringLiteral("%1 düzenlenemedi: %2").arg(liveName, why));
    };

    QStringList tables;
    QString why;
    if (!checkDatabaseFile(live, &tables, &why))
        return fail(why);
    // Changes another program makes meanwhile would go into a file that is no longer
    // the live one.
    if (dao::openElsewhere(live))
        return fail(inUseText(live));
    dao::removeWithSideFiles(compacted); // left by a run cut short
    if (!dao::copyDatabaseFile(live, compacted, &why))
        return fail(why);
    QStringList compactedTables;
    if (!checkDatabaseFile(compacted, &compactedTables, &why))
        return fail(why);
    // The copy must hold the same set of tables, ignoring case and order.
    if (lowered(compactedTables) != lowered(tables))
        return fail(QStringLiteral("sıkıştırılmış kopya eksik."));

    // The file as it was becomes the backup, then the compacted copy takes the live
    // name in one step: the live name never stands empty or half-written.
    QFile::remove(backupTemp);
    if (!QFile::copy(live, backupTemp) || !replaceFile(backupTemp, backup))
        return fail(
            dao::fileWriteProblem(backupTemp, QStringLiteral("eski kopya %1 yazılamadı.").arg(backupName)));
    // The live file's side files are removed before the compacted copy takes its name, so none of
    // them remain beside the new file.
    dao::removeSideFiles(live);
    if (!replaceFile(compacted, live))
        return fail(dao::fileWriteProblem(live, QStringLiteral("sıkıştırılmış kopya yerine konamadı.")));
    return true;
}

QStringList compactBothDatabases(const QString& programFolder)
{
    // Each file is compacted on its own, so a failure on kbr.mdb still lets dbs.mdb run. The list
    // is empty when both succeed.
    QStringList errors;
    QString error;
    if (!compactDatabase(programFolder, kKbr, QStringLiteral("ossyedek.mdb"), &error))
        errors << error;
    if (!compactDatabase(programFolder, kDbs, QStringLiteral("dbsyedek.mdb"), &error))
        errors << error;
    return errors;
}

// ---------------------------------------------------------------- backup and restore

bool backUpDatabases(const QString& programFolder, const QString& targetFolder, QString* error)
{
    // The program folder is refused two ways. A matching kbr.mdb catches the folder reached by
    // another path. A matching folder catches the case where the target has no kbr.mdb, whose
    // canonical path would be empty.
    const QDir source(programFolder);
    const QDir target(targetFolder);
    if (targetFolder.isEmpty() || !target.exists())
        return failWith(error, QStringLiteral("Yedek klasörü bulunamadı."));
    if (sameFile(source.filePath(kKbr), target.filePath(kKbr)) || sameFile(programFolder, targetFolder))
        return failWith(error, QStringLiteral("Yedek, veri dosyalarının kendi klasörüne alınamaz."));
    // A backup into this folder that was cut short is completed first.
    QString why;
    if (!dao::finishFileSwitch(targetFolder, &why))
        return failWith(error, why);

    QStringList temps;
    auto cleanUp = [&] {
        for (const QString& temp : temps)
            dao::removeWithSideFiles(temp);
    };
    QList<dao::FileMove> moves;
    for (const QString& name : {kKbr, kDbs}) {
        // The copies are named ".kbr.mdb.yedek" and ".dbs.mdb.yedek" in the target folder.
        const QString tempName = QStringLiteral(".%1.yedek").arg(name);
        const QString temp = target.filePath(tempName);
        dao::removeWithSideFiles(temp);
        temps << temp;
        // The first copy or check that fails removes every temporary made so far.
        if (!dao::copyDatabaseFile(source.filePath(name), temp, &why) ||
            !checkDatabaseFile(temp, nullptr, &why)) {
            cleanUp();
            return failWith(error, QStringLiteral("%1: %2").arg(name, why));
        }
        // Side files are removed so that the file being moved stands alone.
        dao::removeSideFiles(temp);
        // The third member is left empty, where restoreDatabases passes the names from
        // keptPairNames().
        moves.append({tempName, name, {}});
    }
    // Both copies replace the older pair together, even across a kill.
    if (!dao::switchFiles(targetFolder, moves, &why)) {
        // While a switch is still pending, the temporaries stay so that finishFileSwitch on the
        // next backup can complete it.
        if (!dao::fileSwitchPending(targetFolder))
            cleanUp();
        return failWith(error, QStringLiteral("Yedek klasörüne yazılamadı: %1").arg(why));
    }
    return true;
}

// The order matches kKbr, kDbs, which restoreDatabases pairs by index.
QStringList keptPairNames()
{
    return {QStringLiteral("kbr_eski.mdb"), QStringLiteral("dbs_eski.mdb")};
}

namespace {

// Copies the backup files through SQLite into temporaries of the program folder and
// checks them as the program's databases. The temporaries are returned for the
// caller to use.
bool stageBackup(const QString& programFolder, const QString& sourceFolder, QStringList* temps,
                 QString* error)
{
    // temps is filled before each copy, so on any failure it lists every temporary made. Both
    // callers remove them. temps[0] is kbr.mdb and temps[1] is dbs.mdb.
    const QDir source(sourceFolder);
    const QDir live(programFolder);
    // A backup into that folder that was cut short is completed first, so that the
    // two files read belong together.
    QString why;
    if (dao::fileSwitchPending(sourceFolder) && !dao::finishFileSwitch(sourceFolder, &why))
        return failWith(error, why);
    for (const QString& name : {kKbr, kDbs})
        if (!QFileInfo(source.filePath(name)).isFile())
            return failWith(
                error, QStringLiteral("%1 bulunamadı.").arg(QDir::toNativeSeparators(source.filePath(name))));
    if (sameFile(source.filePath(kKbr), live.filePath(kKbr)) ||
        sameFile(source.filePath(kDbs), live.filePath(kDbs)))
        return failWith(error, QStringLiteral("Seçilen klasör, veri dosyalarının kendi klasörü."));

    for (const QString& name : {kKbr, kDbs}) {
        const QString temp = live.filePath(QStringLiteral(".%1.geri").arg(name));
        dao::removeWithSideFiles(temp);
        temps->append(temp);
        // Read as any SQLite reader sees the backup: changes held in a "-wal" file
        // beside it are part of it.
        if (!dao::copyDatabaseFile(source.filePath(name), temp, &why) ||
            !checkDatabaseFile(temp, nullptr, &why))
            return failWith(error, QStringLiteral("%1: %2").arg(name, why));
    }
    dao::Database mainDb;
    dao::Database dbsDb;
    // The open results are not checked here: missingSharedTables counts every table of an unopened
    // database as missing, so a file that will not open fails the staging.
    mainDb.open(temps->at(0));
    dbsDb.open(temps->at(1));
    const QStringList missing = db::missingSharedTables(&mainDb, &dbsDb);
    if (!missing.isEmpty())
        return failWith(error,
                        QStringLiteral("Yedek dosyaları bu programın veri dosyaları değil (eksik: %1).")
                            .arg(missing.join(QStringLiteral(", "))));
    return true;
}

} // namespace

// Checks a backup without touching the live files; the staged temporaries are always removed.
bool checkBackup(const QString& programFolder, const QString& sourceFolder, QString* error)
{
    QStringList temps;
    const bool ok = stageBackup(programFolder, sourceFolder, &temps, error);
    for (const QString& temp : temps)
        dao::removeWithSideFiles(temp);
    return ok;
}

// The backup is staged into ".kbr.mdb.geri" and ".dbs.mdb.geri". Each live file must be free, its
// "-wal" is checkpointed into it, and then one switch puts the staged pair in place, keeping the
// old pair under the names from keptPairNames().
bool restoreDatabases(const QString& programFolder, const QString& sourceFolder, QString* error)
{
    const QDir live(programFolder);
    QStringList temps;
    auto cleanUp = [&] {
        for (const QString& temp : temps)
            dao::removeWithSideFiles(temp);
    };
    if (!stageBackup(programFolder, sourceFolder, &temps, error)) {
        cleanUp();
        return false;
    }
    const QStringList names{kKbr, kDbs};
    const QStringList kept = keptPairNames();
    QList<dao::FileMove> moves;
    for (int i = 0; i < names.size(); ++i) {
        const QString path = live.filePath(names[i]);
        if (dao::openElsewhere(path)) {
            cleanUp();
            return failWith(error, QStringLiteral("%1: %2").arg(names[i], inUseText(path)));
        }
        // The file kept stands on its own: what its "-wal" holds goes into it first.
        if (QFileInfo::exists(path + QStringLiteral("-wal"))) {
            dao::Database db;
            // The error is read before close, which could change it. The temporaries go because
            // nothing has been switched yet.
            if (!db.open(path) || !db.checkpoint()) {
                const QString why = db.lastError();
                db.close();
                cleanUp();
                return failWith(error, QStringLiteral("%1: %2").arg(names[i], why));
            }
        }
        dao::removeSideFiles(temps[i]);
        // The move entries use names relative to programFolder: staged file, live name, kept name.
        moves.append({QFileInfo(temps[i]).fileName(), names[i], kept[i]});
    }
    // Both or neither: the marker written before the renames makes the next start
    // complete a switch that a kill cut short.
    QString why;
    if (!dao::switchFiles(programFolder, moves, &why)) {
        // While a switch is still pending, the temporaries stay for the next start to finish it.
        if (!dao::fileSwitchPending(programFolder))
            cleanUp();
        return failWith(error, why);
    }
    return true;
}

} // namespace kuta::exams
