#include "app/appstate.h"

#include "db/schema.h"

#include <QHash>

namespace kuta::app {

const std::array<ExamType, 10>& allExamTypes()
{
    static const std::array<ExamType, 10> types = {
        ExamType::Oss,  ExamType::Ygs, ExamType::Lys1, ExamType::Lys2, ExamType::Lys3,
        ExamType::Lys4, ExamType::Fen, ExamType::Sbs,  ExamType::Dbs,  ExamType::Tani};
    return types;
}

QString examTypeItemName(ExamType type)
{
    switch (type) {
    case ExamType::Oss: return QStringLiteral("OSS");
    case ExamType::Ygs: return QStringLiteral("ygs");
    case ExamType::Lys1: return QStringLiteral("LYS1");
    case ExamType::Lys2: return QStringLiteral("LYS2");
    case ExamType::Lys3: return QStringLiteral("LYS3");
    case ExamType::Lys4: return QStringLiteral("LYS4");
    case ExamType::Fen: return QStringLiteral("Fen");
    case ExamType::Sbs: return QStringLiteral("SBS");
    case ExamType::Dbs: return QStringLiteral("DBS");
    case ExamType::Tani: return QStringLiteral("tani");
    case ExamType::None: break;
    }
    return {};
}

QString examTypeItemCaption(ExamType type)
{
    switch (type) {
    case ExamType::Ygs: return QStringLiteral("YGS");
    case ExamType::Tani: return QStringLiteral("TANI");
    default: return examTypeItemName(type);
    }
}

int examTypeVbColour(ExamType type)
{
    switch (type) {
    case ExamType::Oss: return 0x0080FF;
    case ExamType::Ygs: return 0x808000;
    case ExamType::Lys1: return 0x00C000;
    case ExamType::Lys2: return 0xC000C0;
    case ExamType::Lys3: return 0x808080;
    case ExamType::Lys4: return 0x00C0C0;
    case ExamType::Fen:
    case ExamType::Sbs: return 0x0000C0;
    case ExamType::Dbs: return 0xC0C000;
    case ExamType::Tani: return 0xC00000;
    case ExamType::None: break;
    }
    return -1;
}

QColor examTypeColour(ExamType type)
{
    const int vb = examTypeVbColour(type);
    if (vb < 0)
        return {};
    return QColor(vb & 0xFF, (vb >> 8) & 0xFF, (vb >> 16) & 0xFF);
}

ExamType startExamType(int value)
{
    switch (value) {
    case 2: return ExamType::Fen;
    case 3: return ExamType::Dbs;
    case 4: return ExamType::Ygs;
    case 5: return ExamType::Lys1;
    case 6: return ExamType::Lys2;
    case 7: return ExamType::Lys3;
    case 8: return ExamType::Lys4;
    case 9: return ExamType::Tani;
    default: return ExamType::Oss;
    }
}

int lysNumber(ExamType type)
{
    switch (type) {
    case ExamType::Lys1: return 1;
    case ExamType::Lys2: return 2;
    case ExamType::Lys3: return 3;
    case ExamType::Lys4: return 4;
    default: return 0;
    }
}

dao::Recordset* constantsRecordset(SharedRecordsets& rs, ExamType type)
{
    switch (type) {
    case ExamType::Oss: return rs.SabitRs.get();
    case ExamType::Ygs: return rs.Sabit2Rs.get();
    case ExamType::Lys1: return rs.Sabit3Rs.get();
    case ExamType::Lys2: return rs.Sabit4Rs.get();
    case ExamType::Lys3: return rs.Sabit5Rs.get();
    case ExamType::Lys4: return rs.Sabit6Rs.get();
    case ExamType::Fen:
    case ExamType::Sbs: return rs.Sabit1Rs.get();
    case ExamType::Dbs: return rs.SabitDbsRs.get();
    case ExamType::Tani: return rs.Sabit7Rs.get();
    case ExamType::None: break;
    }
    return nullptr;
}

const std::vector<SharedRecordsetEntry>& sharedRecordsetTable()
{
    using S = SharedRecordsets;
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
    static const std::vector<SharedRecordsetEntry> table = [] {
        std::vector<SharedRecordsetEntry> entries;
        for (const db::SharedTable& t : db::sharedTables()) {
            const RecordsetGroup group = t.group == db::SharedTable::Group::Tolerant
                                             ? RecordsetGroup::Tolerant
                                         : t.group == db::SharedTable::Group::Core ? RecordsetGroup::Core
                                                                                   : RecordsetGroup::Work;
            Q_ASSERT(members.contains(t.recordset));
            entries.push_back({t.recordset, members.value(t.recordset), t.table,
                               t.db == db::DbKind::Main ? WhichDb::Main : WhichDb::Dbs, group});
        }
        return entries;
    }();
    return table;
}

const AnswerCodes& answerCodeTable()
{
    static const AnswerCodes codes = {"A",  "B",  "C",  "D",  "E",  "AB", "AC", "AD",
                                      "AE", "BC", "BD", "BE", "CD", "CE", "DE"};
    return codes;
}

AppState::AppState() = default;

AppState::~AppState()
{
    closeAll();
}

namespace {

// Index of the current-exam slot of a type; Fen and SBS share one.
int examSlot(ExamType type)
{
    switch (type) {
    case ExamType::Ygs: return 1;
    case ExamType::Lys1: return 2;
    case ExamType::Lys2: return 3;
    case ExamType::Lys3: return 4;
    case ExamType::Lys4: return 5;
    case ExamType::Fen:
    case ExamType::Sbs: return 6;
    case ExamType::Dbs: return 7;
    case ExamType::Tani: return 8;
    default: return 0;
    }
}

} // namespace

ExamContext& AppState::exam(ExamType type)
{
    if (type == ExamType::None) {
        noExam_ = {};
        return noExam_;
    }
    return exams_[examSlot(type)];
}

const ExamContext& AppState::exam(ExamType type) const
{
    if (type == ExamType::None)
        return noExam_;
    return exams_[examSlot(type)];
}

QStringList AppState::unsetRecordsets() const
{
    QStringList names;
    for (const auto& entry : sharedRecordsetTable()) {
        const auto& rs = this->rs.*entry.member;
        const QString& name = entry.name;
        if ((!rs || !rs->isOpen()) && !names.contains(name))
            names << name;
    }
    return names;
}

void AppState::closeAll()
{
    for (const auto& entry : sharedRecordsetTable())
        (rs.*entry.member).reset();
    if (MainDb)
        MainDb->close();
    if (DbsDb)
        DbsDb->close();
    MainDb.reset();
    DbsDb.reset();
}

} // namespace kuta::app
