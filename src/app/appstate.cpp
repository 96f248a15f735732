#include "app/appstate.h"

namespace kuta::app {

const std::array<ExamType, 10>& allExamTypes()
{
    static const std::array<ExamType, 10> types = {ExamType::Oss,  ExamType::Ygs, ExamType::Lys1, ExamType::Lys2,
                                                   ExamType::Lys3, ExamType::Lys4, ExamType::Fen, ExamType::Sbs,
                                                   ExamType::Dbs,  ExamType::Tani};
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

const std::vector<SharedRecordsetEntry>& sharedRecordsetTable()
{
    using S = SharedRecordsets;
    using G = RecordsetGroup;
    constexpr auto M = WhichDb::Main;
    constexpr auto D = WhichDb::Dbs;
    static const std::vector<SharedRecordsetEntry> table = {
        {"FrekansFRs", &S::FrekansFRs, "frekansF", M, G::Tolerant},
        {"FengenelRs", &S::FengenelRs, "fengenel", M, G::Tolerant},
        {"SabitRs", &S::SabitRs, "sabit", M, G::Core},
        {"SabitDbsRs", &S::SabitDbsRs, "sabit", D, G::Core},
        {"Sabit1Rs", &S::Sabit1Rs, "sabit1", M, G::Core},
        {"Sabit2Rs", &S::Sabit2Rs, "sabit2", M, G::Core},
        {"Sabit3Rs", &S::Sabit3Rs, "sabit3", M, G::Core},
        {"Cevap3Rs", &S::Cevap3Rs, "cevap3", M, G::Core},
        {"Sabit4Rs", &S::Sabit4Rs, "sabit4", M, G::Core},
        {"Cevap4Rs", &S::Cevap4Rs, "cevap4", M, G::Core},
        {"Sabit5Rs", &S::Sabit5Rs, "sabit5", M, G::Core},
        {"Cevap5Rs", &S::Cevap5Rs, "cevap5", M, G::Core},
        {"Sabit6Rs", &S::Sabit6Rs, "sabit6", M, G::Core},
        {"Cevap6Rs", &S::Cevap6Rs, "cevap6", M, G::Core},
        {"Sabit7Rs", &S::Sabit7Rs, "sabit7", M, G::Core},
        {"Cevap7Rs", &S::Cevap7Rs, "cevap7", M, G::Core},
        {"CevapRs", &S::CevapRs, "Cevap", M, G::Core},
        {"CevapDbsRs", &S::CevapDbsRs, "Cevap", D, G::Core},
        {"GeciciCevapRs", &S::GeciciCevapRs, "GeciciCevap", M, G::Core},
        {"GeciciCevapDbsRs", &S::GeciciCevapDbsRs, "GeciciCevap", D, G::Core},
        {"GeciciCevapFRs", &S::GeciciCevapFRs, "GeciciCevapF", M, G::Core},
        {"FrekansRs", &S::FrekansRs, "Frekans", M, G::Core},
        {"Frekans1Rs", &S::Frekans1Rs, "frekans1", M, G::Core},
        {"FrekansDbsRs", &S::FrekansDbsRs, "Frekans", D, G::Core},
        {"Frekans1DbsRs", &S::Frekans1DbsRs, "frekans1", D, G::Core},
        {"FrekansFRs", &S::FrekansFRs, "frekansF", M, G::Core},
        {"Frekans1FRs", &S::Frekans1FRs, "frekans1F", M, G::Core},
        {"OssgenelRs", &S::OssgenelRs, "ossgenel", M, G::Core},
        {"YgsgenelRs", &S::YgsgenelRs, "ygsgenel", M, G::Core},
        {"OssgenelDbsRs", &S::OssgenelDbsRs, "ossgenel", D, G::Core},
        {"Cevap1Rs", &S::Cevap1Rs, "cevap1", M, G::Work},
        {"Cevap2Rs", &S::Cevap2Rs, "cevap2", M, G::Work},
        {"OsgeciciRs", &S::OsgeciciRs, "OSGECICI", M, G::Work},
        {"OsgeciciDbsRs", &S::OsgeciciDbsRs, "OSGECICI", D, G::Work},
        {"FngeciciRs", &S::FngeciciRs, "FNGECICI", M, G::Work},
        {"OgrenciDbsRs", &S::OgrenciDbsRs, "Ogrenci", D, G::Work},
        {"YggeciciRs", &S::YggeciciRs, "YGGecici", M, G::Work},
        {"L1GeciciRs", &S::L1GeciciRs, "L1Gecici", M, G::Work},
        {"L2GeciciRs", &S::L2GeciciRs, "L2Gecici", M, G::Work},
        {"L3GeciciRs", &S::L3GeciciRs, "L3Gecici", M, G::Work},
        {"L4GeciciRs", &S::L4GeciciRs, "L4Gecici", M, G::Work},
        {"TGeciciRs", &S::TGeciciRs, "TGecici", M, G::Work},
    };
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
        const QString name = QString::fromLatin1(entry.name);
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
