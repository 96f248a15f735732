// Schema steps of kbr.mdb and dbs.mdb: a new installation, the start-up steps,
// the per-exam table creators and the upgrade steps run outside the start-up.
//
// Every step takes the database(s) it works on; a null or unopened database makes the
// step do nothing. Each step runs in one transaction, so a step interrupted half-way
// leaves the database as it was before the step, and the next start completes it.
// Steps are idempotent: run on an up-to-date database they change nothing. Widening a
// Text field always keeps the stored values.
#pragma once

#include "db/layouts.h"
#include "platform/dao/dao.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace kuta::db {

// A new installation: creates kbr.mdb and dbs.mdb in the folder with every table they
// bring (the one-row report-copy tables seeded). The tables of the start-up steps come
// with the start-up that follows (runStartupSchemaSteps). Fails, with the reason in
// *error, when either file exists or cannot be written; a file it made is then removed.
bool createNewInstallation(const QString& folder, QString* error);

// The start-up sequence: the eleven steps below, in this order.
void runStartupSchemaSteps(dao::Database* mainDb, dao::Database* dbsDb);

// Start-up steps, in their order.
void WidenDbsNameField(dao::Database* dbsDb);
void CreatePuanTablo(dao::Database* dbsDb);
void CreateDbsMemoTable(dao::Database* dbsDb);
void EnsureTopicGroups(dao::Database* mainDb);
void CreateKonularYTable(dao::Database* mainDb);
void CreateKonularTable(dao::Database* dbsDb);
void CreateLysSchema(dao::Database* mainDb, dao::Database* dbsDb);
void AddSabit1Aciklama(dao::Database* mainDb);
void UpgradeTaniTables(dao::Database* mainDb);
void UpgradeDbsSheetFields(dao::Database* dbsDb);
// The index S_No of dbs.mdb GeciciCevap, which the DBS report card sets; a database made
// before it existed gains it.
void AddDbsGeciciCevapIndex(dao::Database* dbsDb);

// Fallback of the start-up when a work table failed to open: creates Ogrenci of
// dbs.mdb (with E_OgrNo) when it is missing.
void CreateOgrenciTable(dao::Database* dbsDb);

// Per-exam creators, run during use. The exam number is used exactly as held (not
// trimmed); a name that cannot be quoted creates nothing.
void CreateKonuTable(dao::Database* mainDb, const QString& fenExamNo);
void CreateKonuYTable(dao::Database* mainDb, const QString& ygsExamNo);
void CreateKonuDTable(dao::Database* dbsDb, const QString& dbsExamNo);
void CreateTopicTallyTable(dao::Database* mainDb, const QString& tableName);

// The ÖSS result table (ossgenel or "oss" + exam number) when missing.
void CreateOssResultTable(dao::Database* db, const QString& tableName);
// The YGS result table ("ygs" + exam number: 72 fields, 26 indexes) when missing.
void CreateYgsResultTable(dao::Database* db, const QString& tableName);
// The result table of LYS test lysNo (1..4), "lys1".."lys4" + exam number, when missing.
void CreateLysResultTable(dao::Database* mainDb, int lysNo, const QString& tableName);
// The Fen/SBS result table (fengenel or "fen" + exam number) when missing.
void CreateFenResultTable(dao::Database* mainDb, const QString& tableName);
// The TANI result table ("tani" + exam number) when missing.
void CreateTaniResultTable(dao::Database* mainDb, const QString& tableName);
// The DBS result table of dbs.mdb (ossgenel or "oss" + exam number) when missing.
void CreateDbsResultTable(dao::Database* dbsDb, const QString& tableName);
// `AddGroupIndex`: the index GrupNo (E_Grno, E_DERNO) on the DBS exam's result table
// "oss" + exam number, when the table exists and lacks it; a table made before the
// index existed gains it, a later call changes nothing.
void AddGroupIndex(dao::Database* dbsDb, const QString& dbsExamNo);
// The DBS topic tally table of dbs.mdb ("Madde" + exam number) when missing.
void CreateDbsTopicTallyTable(dao::Database* dbsDb, const QString& tableName);

// Steps outside the start-up sequence.
void AddFrekansFStatistics(dao::Database* mainDb);
void AddSabitGeossAciklama(dao::Database* mainDb);
void AddCevapExamNumber(dao::Database* mainDb);
void AddGeciciCevapCounts(dao::Database* mainDb);
void RebuildOssGenel(dao::Database* mainDb);
void WidenDbsAnswerFields(dao::Database* dbsDb);

// Result-table upgrades.
void UpgradeFenResultTable(dao::Database* mainDb, const QString& tableName);
void AddSubjectPartFields(dao::Database* mainDb, const QString& tableName);

// The shared tables start-up opens as kept recordsets, in their opening order.
struct SharedTable
{
    enum class Group {
        Tolerant, // a failed open is forgotten (frekansF first open, fengenel)
        Core,     // a failed open ends the program ("Önemli Bir dosya silinmiş")
        Work      // a failed open runs CreateOgrenciTable
    };
    QString recordset; // FrekansFRs, SabitRs, ...
    QString table;
    DbKind db;
    Group group;
};
const std::vector<SharedTable>& sharedTables();

// The core and work tables of sharedTables() that are missing, as "kbr.mdb:name" or
// "dbs.mdb:name" (a null or unopened database misses all of its). Empty when start-up
// can open every kept recordset.
QStringList missingSharedTables(dao::Database* mainDb, dao::Database* dbsDb);

// rehber.mdb of the folder, opened: created when missing, and given every table of the
// guidance catalogue it lacks (a table it has is left as it is). Null, with the reason
// in *error, when the file can be neither opened nor made complete. Start-up runs it;
// so does every guidance window when it opens the file.
std::unique_ptr<dao::Database> prepareGuidanceDatabase(const QString& folder, QString* error = nullptr);

// veli.mdb of the folder, opened: created when missing, and given the table Veli when it
// lacks it. Null, with the reason in *error, when the file can be neither opened nor
// made complete. Start-up runs it; so does the result mail window when it opens.
std::unique_ptr<dao::Database> prepareParentDatabase(const QString& folder, QString* error = nullptr);

// Building blocks, each idempotent and run in its own transaction by the steps.
namespace ops {
// Creates the table with its fields and indexes when no table of that name exists.
// True when the table exists afterwards (created now or before).
bool createTableWhenMissing(dao::Database* db, const TableLayout& layout);
// Appends the field when the table exists and has no field of that name.
bool addFieldWhenMissing(dao::Database* db, const QString& table, const dao::Field& field);
// Appends the index when the table has none of that name and has all its fields.
bool addIndexWhenMissing(dao::Database* db, const QString& table, const dao::Index& index);
// Makes a Text field at least newSize wide keeping every value (the field then
// comes last); adds it when missing. No change when it is wide enough already.
bool widenTextField(dao::Database* db, const QString& table, const QString& field, int newSize);
// Adds each row whose key (in keyField) no row holds; never changes an existing row.
bool seedRows(dao::Database* db, const QString& table, const QString& keyField,
              const QList<QVariantMap>& rows);
} // namespace ops

} // namespace kuta::db
