/*
 * Gathers every exam of one exam type into that type's cross-exam table, then shows the type's
 * all-exams preview. kTables ties each type's table and database to how it is prepared, which
 * fields it copies and its two previews. gatherAllExams reads the exam numbers, then prepares the
 * table and copies each exam's result rows inside one transaction. It then reopens the shared
 * recordset that prepareTable released. gatherForDisplay wraps this in a busy cursor and reports
 * failures. The two entry points share runAllExams, and the group-based one tells it which preview
 * to use through a one-shot flag in AppState.
 */
#include "lists/crossexam.h"

#include "app/appstate.h"
#include "app/host.h"
#include "db/layouts.h"
#include "db/schema.h"
#include "lists/exports.h"
#include "lists/listsarea.h"
#include "platform/dao/dao.h"
#include "platform/ui/busy.h"
#include "platform/ui/dialogs.h"

namespace kuta::lists {

namespace {

using S = app::SharedRecordsets;

// The field lists hold names that may be missing from a given result table; gatherAllExams copies
// only those present in both source and target.
const QStringList kOssFields{"s_no",     "Adi",      "Grno",     "DERNO",    "SAY1D",    "SAY1Y",
                             "SAY1N",    "SOZ1D",    "SOZ1Y",    "SOZ1N",    "SAY1PUAN", "SOZ1PUAN",
                             "EA1PUAN",  "der_say1", "der_soz1", "der_ea1",  "gder_ea1", "SAY2D",
                             "SAY2Y",    "SAY2N",    "SOZ2D",    "SOZ2Y",    "SOZ2N",    "SAY2PUAN",
                             "SOZ2PUAN", "EA2PUAN",  "der_say2", "der_soz2", "der_ea2",  "gder_ea2"};
const QStringList kFenFields{
    "s_no",       "E_Adi",      "E_Grno",     "E_DERNO",   "E_FD",       "E_FN",       "E_FY",
    "E_MD",       "E_MN",       "E_MY",       "E_TD",      "E_TN",       "E_TY",       "E_SD",
    "E_SN",       "E_SY",       "E_ID",       "E_IN",      "E_IY",       "E_FENPUAN",  "E_MATPUAN",
    "E_TURPUAN",  "E_SOSPUAN",  "E_INGPUAN",  "E_TOPPUAN", "E_FENPUANT", "E_MATPUANT", "E_TURPUANT",
    "E_SOSPUANT", "E_INGPUANT", "E_TOPPUANT", "der_top",   "der_fen",    "der_mat",    "der_tur",
    "der_sos",    "der_ing",    "gder_top"};
const QStringList kYgsFields{
    "s_no",   "Adi",    "Grno",   "DERNO",    "KT",       "Bolum",    "Kimlik",  "SAY1D", "SAY1Y", "SOZ1D",
    "SOZ1Y",  "MAT1D",  "MAT1Y",  "GEO1D",    "GEO1Y",    "FIZ1D",    "FIZ1Y",   "KIM1D", "KIM1Y", "BIY1D",
    "BIY1Y",  "TUR1D",  "TUR1Y",  "TAR1D",    "TAR1Y",    "COG1D",    "COG1Y",   "FEL1D", "FEL1Y", "C_Say1",
    "C_Soz1", "D_Say1", "D_Soz1", "MAT1N",    "GEO1N",    "FIZ1N",    "KIM1N",   "BIY1N", "TUR1N", "TAR1N",
    "COG1N",  "FEL1N",  "SAY1N",  "SOZ1N",    "SAY1PUAN", "SOZ1PUAN", "EA1PUAN", "YGS1P", "YGS2P", "YGS3P",
    "YGS4P",  "YGS5P",  "YGS6P",  "der_say1", "der_soz1", "der_ea1",  "gder_ea1"};
// s_no of a DBS row is the exam's number from its constants row, not the result's.
const QStringList kDbsFields{"s_no", "E_Adi", "E_Grno",    "E_DERNO",  "E_KT",     "E_SD",
                             "E_SY", "E_SN",  "E_SOSPUAN", "E_CEVSOS", "E_CEVFEN", "tt"};

// One cross-exam table: its database, how it is prepared, what it copies and which
// previews list it. Found by the exam type's allExamsTable and database.
struct CrossExamTable
{
    QString table;
    app::WhichDb db;
    // A pointer to a layout builder. When it is set, the table is dropped and created again from
    // the current layout; when it is null, the table is only emptied.
    db::TableLayout (*remake)(const QString&); // non-null: made anew at every run, else emptied
    // A pointer to the SharedRecordsets member on this table, used as state.rs.*kept to release
    // and reopen it.
    app::RecordsetMember kept;                 // the shared recordset on it
    const QStringList* fields;
    bool numberFromConstants; // s_no: the constants' number filled to 4 characters
    QString studentPreview, groupPreview;
};

// "ossgenel" appears twice, once in the main database and once in the DBS one, so lookups must
// match both the name and the database.
const CrossExamTable kTables[] = {
    {"ossgenel", app::WhichDb::Main, nullptr, &S::OssgenelRs, &kOssFields, false, "PreListe2", "PreListe3"},
    {"fengenel", app::WhichDb::Main, db::fenResultLayout, &S::FengenelRs, &kFenFields, false, "PreListe2F",
     "PreListe3F"},
    {"ygsgenel", app::WhichDb::Main, nullptr, &S::YgsgenelRs, &kYgsFields, false, "PreListe2YGS",
     "PreListe3YGS"},
    {"ossgenel", app::WhichDb::Dbs, db::dbsResultLayout, &S::OssgenelDbsRs, &kDbsFields, true, "PreListeDTum",
     "PreListeDTum"},
};

// Returns null for a type with no allExamsTable or no matching row, which callers treat as "not
// served".
const CrossExamTable* tableOf(app::ExamType type)
{
    const app::ExamTypeInfo& t = app::info(type);
    if (t.allExamsTable.isEmpty())
        return nullptr;
    for (const CrossExamTable& c : kTables)
        if (c.table == t.allExamsTable && c.db == t.db)
            return &c;
    return nullptr;
}

dao::Database* databaseOf(app::AppState& state, app::WhichDb which)
{
    // A database that is missing or closed counts as unavailable.
    dao::Database* db = which == app::WhichDb::Dbs ? state.DbsDb.get() : state.MainDb.get();
    return db && db->isOpen() ? db : nullptr;
}

// The exam numbers of the constants table in exam-date order.
QStringList examNumbers(dao::Database& db, const QString& constantsTable)
{
    QStringList numbers;
    auto rs = db.openTable(constantsTable);
    if (!rs)
        return numbers;
    // The TARIH index orders the numbers by exam date, and the gathered rows follow that order.
    // Rows whose S_No is blank are left out.
    rs->setIndex(QStringLiteral("TARIH"));
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        const QString no = rs->text(QStringLiteral("S_No"));
        if (!no.trimmed().isEmpty())
            numbers << no;
    }
    return numbers;
}

bool prepareTable(app::AppState& state, dao::Database& db, const CrossExamTable& c)
{
    // ÖSS and YGS keep their table and only delete its rows. The delete runs inside the caller's
    // transaction, so a later failure rolls it back.
    if (!c.remake)
        return db.execute("DELETE FROM " + dao::Database::quoteName(c.table));
    // The shared recordset is released before the drop, since it stays open on the table
    // otherwise.
    state.rs.*c.kept = nullptr; // let go before the drop
    // A table that does not exist is simply created. A failed drop stops the gathering before
    // anything is created.
    if (db.tableExists(c.table) && !db.dropTable(c.table))
        return false;
    return db::ops::createTableWhenMissing(&db, c.remake(c.table));
}

} // namespace

const QStringList& crossExamFields(app::ExamType type)
{
    // A static empty list lets the function return a reference that stays valid for types without
    // a table.
    static const QStringList none;
    const CrossExamTable* c = tableOf(type);
    return c ? *c->fields : none;
}

QString allExamsPreview(app::ExamType type, bool byGroup)
{
    const CrossExamTable* c = tableOf(type);
    // DBS uses the same preview for both student-based and group-based lists.
    return c ? (byGroup ? c->groupPreview : c->studentPreview) : QString();
}

GatherResult gatherAllExams(app::AppState& state, app::ExamType type)
{
    GatherResult result;
    const CrossExamTable* c = tableOf(type);
    const app::ExamTypeInfo& t = app::info(type);
    if (!c) {
        result.outcome = GatherResult::NotServed;
        return result;
    }
    dao::Database* db = databaseOf(state, c->db);
    if (!db) {
        result.outcome = GatherResult::Failed;
        result.error = QStringLiteral("Veritabanı açık değil.");
        return result;
    }
    // The error text is read before the rollback, so it describes the failing step. The rollback
    // also runs when beginTrans itself failed.
    const auto fail = [&](GatherResult r) {
        r.outcome = GatherResult::Failed;
        r.error = db->lastError();
        db->rollback();
        return r;
    };
    // The numbers are read before the transaction begins. An empty constants table makes an
    // emptied target and Done with zero exams.
    const QStringList numbers = examNumbers(*db, t.constantsTable);

    const bool began = db->beginTrans();
    if (!began)
        return fail(result);
    bool ok = prepareTable(state, *db, *c);
    // The target is opened only when preparation succeeded; a null target leads to fail.
    std::unique_ptr<dao::Recordset> target = ok ? db->openTable(c->table) : nullptr;
    if (!target) {
        result = fail(result);
    } else {
        for (const QString& no : numbers) {
            // For DBS a short number is padded with blanks on the right, so "12" becomes "12  ".
            // Other types pass the stored number through unchanged.
            const QString number = c->numberFromConstants && no.size() < 4 ? no.leftJustified(4) : no;
            const QString table = findResultTable(*db, t.resultPrefix, number);
            std::unique_ptr<dao::Recordset> source = table.isEmpty() ? nullptr : db->openTable(table);
            if (!source) {
                // A missing result table does not fail the run. Its trimmed number is recorded and
                // the next exam follows.
                result.skipped << no.trimmed();
                continue;
            }
            // Only the fields both tables have are copied; the others stay empty.
            QStringList fields;
            // Fields present in only one of the two tables are left out, so those target columns
            // stay empty.
            for (const QString& f : *c->fields)
                if (source->fieldOrdinal(f) >= 0 && target->fieldOrdinal(f) >= 0)
                    fields << f;
            for (source->moveFirst(); !source->eof(); source->moveNext()) {
                if (!target->addNew()) {
                    ok = false;
                    break;
                }
                for (const QString& f : fields)
                    target->setValue(f, source->value(f));
                // DBS rows get the padded constants number in s_no, replacing any value copied
                // from the source.
                if (c->numberFromConstants)
                    target->setValue(QStringLiteral("s_no"), number);
                if (!target->update()) {
                    ok = false;
                    break;
                }
                ++result.rows;
            }
            // A failed addNew or update stops all further exams, and result.exams counts only the
            // exams whose rows were all written.
            if (!ok)
                break;
            ++result.exams;
        }
        // The target recordset is closed before the commit or rollback ends the transaction.
        target.reset();
        if (!ok)
            result = fail(result);
        else if (!db->commitTrans())
            result = fail(result);
    }
    // This reopens the shared recordset after a success or a failure when prepareTable released
    // it. It leaves it alone when it was still held.
    if (!(state.rs.*c->kept))
        state.rs.*c->kept = db->openTable(c->table);
    return result;
}

GatherResult gatherForDisplay(app::Host& host, app::ExamType type)
{
    GatherResult result;
    {
        ui::BusyCursor busy;
        // The busy cursor lasts only for the gathering, so the error box below appears with the
        // normal pointer.
        result = gatherAllExams(host.state(), type);
    }
    if (result.outcome == GatherResult::Failed)
        ui::msgBox(host.owner(), QStringLiteral("Tüm sınavlar listesi hazırlanamadı: ") + result.error,
                   ui::Buttons::Ok, ui::Icon::Critical);
    return result;
}

namespace {

void runAllExams(app::Host& host)
{
    app::AppState& state = host.state();
    host.setStatusText(QString());
    // The group flag is one-shot: it is read and reset to 0 at once, so a later student-based run
    // is not shown by group.
    const bool byGroup = state.lists.AllExamsByGroup == 1;
    state.lists.AllExamsByGroup = 0;
    const app::ExamType type = state.checkedExamType;
    if (!tableOf(type))
        return;
    const QString preview = allExamsPreview(type, byGroup);
    // When the preview is reported not ready, nothing is gathered and the table keeps its previous
    // contents.
    if (sayNotReady(host.owner(), {preview}))
        return; // the table is gathered only for a list that can show it
    // NotServed cannot reach here because tableOf was checked above. Only Failed stops the
    // preview, and a run with skipped exams still shows.
    if (gatherForDisplay(host, type).outcome == GatherResult::Failed)
        return;
    ListsArea::of(host).showPreview(preview, type, true);
}

} // namespace

void StudentBasedAllExams(app::Host& host)
{
    runAllExams(host);
}

void GroupBasedAllExams(app::Host& host)
{
    // This sets the flag that runAllExams reads and clears, so the group preview is chosen.
    host.state().lists.AllExamsByGroup = 1;
    runAllExams(host);
}

} // namespace kuta::lists
