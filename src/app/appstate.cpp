/*
 * Builds the lookup tables the shared state rests on and implements AppState's accessors.
 * sharedRecordsetTable joins the schema's list of shared tables with pointers to SharedRecordsets
 * members, so opening, listing and closing the recordsets all walk one table instead of naming
 * each member; unsetRecordsets and closeAll both iterate it. AppState hands out per-type
 * ExamContext slots and per-window file dialogs that share one last-picked path. It also tracks
 * data controls through QPointer, so destroyed ones drop out. The destructor runs closeAll.
 */
#include "app/appstate.h"

#include "db/schema.h"
#include "platform/ui/datacontrol.h"

#include <QHash>

namespace kuta::app {

dao::Recordset* constantsRecordset(SharedRecordsets& rs, ExamType type)
{
    return recordset(rs, info(type).constantsRs);
}

const std::vector<SharedRecordsetEntry>& sharedRecordsetTable()
{
    using S = SharedRecordsets;
    // Maps each schema recordset name to the SharedRecordsets member holding it; the
    // pointer-to-member is applied later as rs.*member to reach that field of a given
    // SharedRecordsets.
    static const QHash<QString, SharedRecordsets::Rs SharedRecordsets::*> members = {
        {QStringLiteral("FrekansFRs"), &S::FrekansFRs},
        {QStringLiteral("FengenelRs"), &S::FengenelRs},
        {QStringLiteral("SabitRs"), &S::SabitRs},
        {QStringLiteral("SabitDbsRs"), &S::SabitDbsRs},
        {QStringLiteral("Sabit1Rs"), &S::Sabit1Rs},
        {QStringLiteral("Sabit2Rs"), &S::Sabit2Rs},
        {QStringLiteral("Sabit3Rs"), &S::Sabit3Rs},
        {QStringLiteral("Cevap3Rs"), &S::Cevap3Rs},
        {QStringLiteral("Sabit4Rs"), &S::Sabit4Rs},
        {QStringLiteral("Cevap4Rs"), &S::Cevap4Rs},
        {QStringLiteral("Sabit5Rs"), &S::Sabit5Rs},
        {QStringLiteral("Cevap5Rs"), &S::Cevap5Rs},
        {QStringLiteral("Sabit6Rs"), &S::Sabit6Rs},
        {QStringLiteral("Cevap6Rs"), &S::Cevap6Rs},
        {QStringLiteral("Sabit7Rs"), &S::Sabit7Rs},
        {QStringLiteral("Cevap7Rs"), &S::Cevap7Rs},
        {QStringLiteral("CevapRs"), &S::CevapRs},
        {QStringLiteral("CevapDbsRs"), &S::CevapDbsRs},
        {QStringLiteral("GeciciCevapRs"), &S::GeciciCevapRs},
        {QStringLiteral("GeciciCevapDbsRs"), &S::GeciciCevapDbsRs},
        {QStringLiteral("GeciciCevapFRs"), &S::GeciciCevapFRs},
        {QStringLiteral("FrekansRs"), &S::FrekansRs},
        {QStringLiteral("Frekans1Rs"), &S::Frekans1Rs},
        {QStringLiteral("FrekansDbsRs"), &S::FrekansDbsRs},
        {QStringLiteral("Frekans1DbsRs"), &S::Frekans1DbsRs},
        {QStringLiteral("Frekans1FRs"), &S::Frekans1FRs},
        {QStringLiteral("OssgenelRs"), &S::OssgenelRs},
        {QStringLiteral("YgsgenelRs"), &S::YgsgenelRs},
        {QStringLiteral("OssgenelDbsRs"), &S::OssgenelDbsRs},
        {QStringLiteral("Cevap1Rs"), &S::Cevap1Rs},
        {QStringLiteral("Cevap2Rs"), &S::Cevap2Rs},
        {QStringLiteral("OsgeciciRs"), &S::OsgeciciRs},
        {QStringLiteral("OsgeciciDbsRs"), &S::OsgeciciDbsRs},
        {QStringLiteral("FngeciciRs"), &S::FngeciciRs},
        {QStringLiteral("OgrenciDbsRs"), &S::OgrenciDbsRs},
        {QStringLiteral("YggeciciRs"), &S::YggeciciRs},
        {QStringLiteral("L1GeciciRs"), &S::L1GeciciRs},
        {QStringLiteral("L2GeciciRs"), &S::L2GeciciRs},
        {QStringLiteral("L3GeciciRs"), &S::L3GeciciRs},
        {QStringLiteral("L4GeciciRs"), &S::L4GeciciRs},
        {QStringLiteral("TGeciciRs"), &S::TGeciciRs},
    };
    // Built on the first call by an immediately invoked lambda, as a function-local static
    // initialised once. Entries keep the schema's order, so a name listed twice in the schema
    // gives two entries pointing at the same member.
    static const std::vector<SharedRecordsetEntry> table = [] {
        std::vector<SharedRecordsetEntry> entries;
        for (const db::SharedTable& t : db::sharedTables()) {
            // Any group other than Tolerant and Core becomes Work.
            const RecordsetGroup group = t.group == db::SharedTable::Group::Tolerant
                                             ? RecordsetGroup::Tolerant
                                         : t.group == db::SharedTable::Group::Core ? RecordsetGroup::Core
                                                                                   : RecordsetGroup::Work;
            // Every schema name must have a member in the map above; this check runs only in debug
            // builds.
            Q_ASSERT(members.contains(t.recordset));
            // DbKind::Main maps to WhichDb::Main; every other kind maps to WhichDb::Dbs.
            entries.push_back({t.recordset, members.value(t.recordset), t.table,
                               t.db == db::DbKind::Main ? WhichDb::Main : WhichDb::Dbs, group});
        }
        return entries;
    }();
    return table;
}

const AnswerCodes& answerCodeTable()
{
    // Indexed by letter code minus that of "A": A (0) gives "A", F (5) gives "AB", O (14) gives
    // "DE".
    static const AnswerCodes codes = {"A",  "B",  "C",  "D",  "E",  "AB", "AC", "AD",
                                      "AE", "BC", "BD", "BE", "CD", "CE", "DE"};
    return codes;
}

AppState::AppState() = default;

AppState::~AppState()
{
    closeAll();
}

// None has no slot: noExam_ is cleared on each call and then returned, so anything written into it
// is gone by the next call. Other types index exams_ by info(type).examSlot; types with the same
// slot share one context.
ExamContext& AppState::exam(ExamType type)
{
    if (type == ExamType::None) {
        noExam_ = {};
        return noExam_;
    }
    return exams_[info(type).examSlot];
}

const ExamContext& AppState::exam(ExamType type) const
{
    // The const overload cannot clear noExam_ and returns it as it is; only the non-const overload
    // empties it.
    if (type == ExamType::None)
        return noExam_;
    return exams_[info(type).examSlot];
}

ui::FileDialog& AppState::fileDialog(const QString& window)
{
    // try_emplace builds a dialog only for a window name not yet seen and hands it the address of
    // lastPickedPath_, so all dialogs share that path. Later calls return the existing dialog, and
    // std::map keeps its address stable as other windows add theirs.
    return fileDialogs_.try_emplace(window, &lastPickedPath_).first->second;
}

void AppState::registerDataControl(ui::DataControl* control)
{
    // Null and already registered controls are ignored, so registering the same control twice is
    // harmless.
    if (control && !dataControls_.contains(control))
        dataControls_.append(control);
}

QList<ui::DataControl*> AppState::dataControls() const
{
    QList<ui::DataControl*> controls;
    // A QPointer becomes null when its object is destroyed, and qobject_cast of null gives null.
    // Destroyed controls are therefore skipped here, though they stay in dataControls_.
    for (const QPointer<QObject>& object : dataControls_)
        if (auto* control = qobject_cast<ui::DataControl*>(object.data()))
            controls.append(control);
    return controls;
}

QStringList AppState::unsetRecordsets() const
{
    QStringList names;
    for (const auto& entry : sharedRecordsetTable()) {
        // An entry counts as unset when its unique_ptr is null or its recordset is not open.
        const auto& rs = this->rs.*entry.member;
        const QString& name = entry.name;
        // A name listed twice in the table is reported once.
        if ((!rs || !rs->isOpen()) && !names.contains(name))
            names << name;
    }
    return names;
}

void AppState::closeAll()
{
    // Every recordset is reset before either database is closed.
    for (const auto& entry : sharedRecordsetTable())
        (rs.*entry.member).reset();
    // Each database is closed before it is reset. Afterwards both pointers are null, so a second
    // call finds nothing to close.
    if (MainDb)
        MainDb->close();
    if (DbsDb)
        DbsDb->close();
    MainDb.reset();
    DbsDb.reset();
}

} // namespace kuta::app
