// The member table of the column-layout windows.
#include "import/sheetlayouts.h"

namespace kuta::import {

// An out-of-range k gives 0, and a table width of 0 means the student-number width. For example, a
// DBS "Öğrenci No" with a student-number width of 8 gives 8, while the YGS field keeps its fixed
// 5.
int TransferMemberInfo::defaultWidth(int k, int studentNoLength) const
{
    if (k < 0 || k >= fieldCount())
        return 0;
    const int width = fields[size_t(k)].defaultWidth;
    return width == 0 ? studentNoLength : width;
}

namespace {

// The colour of each field row, by k.
constexpr quint32 kColours[13] = {0x008080FF, 0x000000FF, 0x00FF80FF, 0x00FF0000, 0x000080FF,
                                  0x00FFFF00, 0x0000FFFF, 0x0000FF00, 0x00C0FFFF, 0x00FFC0C0,
                                  0x0000C000, 0x0000C0C0, 0x00C0C000};

using R = FieldRule;

// `numberFromSettings` follows the DBS flag, so only the DBS member takes its number width from
// the settings; the others use 5.
TransferMemberInfo member(TransferMember which, const QString& form, const QString& settings, bool dbs,
                          const QString& table, int nameWidth, int joined, int separate)
{
    TransferMemberInfo m;
    m.member = which;
    m.formName = form;
    m.settingsFile = settings;
    m.dbsDatabase = dbs;
    m.stagingTable = table;
    m.nameWidth = nameWidth;
    m.joinedNameWidth = joined;
    m.separateNameWidth = separate;
    m.numberFromSettings = dbs;
    return m;
}

// Fields 0..3, alike in every member but for the name width.
std::vector<TransferField> personFields(int nameWidth, int separateWidth, int numberWidth, bool byName)
{
    // `byName` selects the upper-case staging field names, which only the DBS member uses.
    const QString name = byName ? QStringLiteral("E_ADI") : QStringLiteral("E_Adi");
    const QString group = byName ? QStringLiteral("E_GRNO") : QStringLiteral("E_Grno");
    // The preset columns follow the name. With nameWidth 18, the name takes 1..18, the group
    // 19..21 and the number from 22. Surname has preset 0, so it gets no Karvel column.
    return {
        {"Ad Soyad", 3, nameWidth, 1, false, kColours[0], name, R::Name},
        {"Soyad", 4, separateWidth, 0, false, kColours[1], name, R::Surname},
        {"Grup No", 1, 3, nameWidth + 1, false, kColours[2], group, R::Group},
        {"Öğrenci No", 2, numberWidth, nameWidth + 4, false, kColours[3], "E_DERNO", R::Number},
    };
}

// `k` is the index the new field will have. Its caption label is k+1 and its colour is
// kColours[k]; that table has 13 entries, and the YGS and Fen/SBS members each reach index 12.
void add(std::vector<TransferField>& fields, const QString& caption, int width, int preset,
         const QString& staging, FieldRule rule, int heldFrom = -1, int sampleWidth = 2595)
{
    const int k = int(fields.size());
    fields.push_back(
        {caption, k + 1, width, preset, false, kColours[k], staging, rule, heldFrom, sampleWidth});
}

TransferMemberInfo ygs()
{
    TransferMemberInfo m = member(TransferMember::Y, "transferY", "DegYGS.ini", false, "YGGecici", 18, 18, 9);
    m.fields = personFields(18, 9, 5, false);
    add(m.fields, "Kitapçık Türü", 1, 27, "E_Kt", R::Trimmed);
    add(m.fields, "Bölümü", 1, 28, "E_Bolum", R::Trimmed);
    add(m.fields, "TC Kimlik No", 11, 29, "E_Kimlik", R::Trimmed);
    // Türkçe (index 7) and Matematik (index 8) fill no staging field. Sosyal and Fen join their
    // held text, by heldFrom 7 and 8, into E_CevSoz1 and E_CevSay1.
    add(m.fields, "Türkçe", 50, 40, {}, R::HeldFirst, -1, 6600);
    add(m.fields, "Matematik", 50, 90, {}, R::HeldFirst, -1, 6600);
    add(m.fields, "Sosyal", 50, 140, "E_CevSoz1", R::JoinedRest, 7, 6600);
    add(m.fields, "Fen", 50, 190, "E_CevSay1", R::JoinedRest, 8, 6600);
    add(m.fields, "Ev Telefonu", 10, 240, "E_Evtel", R::Trimmed);
    add(m.fields, "Cep Telefonu", 10, 250, "E_Ceptel", R::Trimmed);
    return m;
}

TransferMemberInfo fenSbs()
{
    TransferMemberInfo m =
        member(TransferMember::S2, "transferS2", "DegSBS.ini", false, "FNGECICI", 20, 20, 10);
    // With a name width of 20, the group takes 21..23 and the number 24..28, so Telefon starts at
    // 29.
    m.fields = personFields(20, 10, 5, false);
    add(m.fields, "Telefon", 10, 29, "E_TelNo", R::Trimmed);
    add(m.fields, "TC Kimlik No", 11, 39, "E_TC", R::Trimmed);
    add(m.fields, "Kitapçık", 1, 50, "E_Kt", R::Trimmed);
    add(m.fields, "Türkçe", 30, 51, "E_CEVTUR", R::Subject30, -1, 6600);
    add(m.fields, "Matematik", 30, 81, "E_CEVMAT", R::Subject30, -1, 6600);
    add(m.fields, "Fen", 30, 111, "E_CevFen", R::Subject30, -1, 6600);
    add(m.fields, "Sosyal", 30, 141, "E_CEVSOS", R::Subject30, -1, 6600);
    add(m.fields, "Yabancı Dil", 30, 171, "E_CEVING", R::Subject30, -1, 6600);
    add(m.fields, "Grup 2", 3, 201, "E_Gr2", R::Trimmed);
    return m;
}

// The older Fen/SBS window: every field from k = 4 on trimmed, no colours.
TransferMemberInfo fenSbsOld()
{
    // The older window is the Fen/SBS row copied, then given its own member, form name, top and
    // sample widths.
    TransferMemberInfo m = fenSbs();
    m.member = TransferMember::S;
    m.formName = "transferS";
    m.coloured = false;
    m.firstRowTop = 2760;
    for (size_t k = 0; k < m.fields.size(); ++k) {
        TransferField& f = m.fields[k];
        f.colour = 0;
        if (k >= 4)
            f.rule = R::Trimmed;
        if (f.sampleWidth == 6600)
            f.sampleWidth = 6595;
    }
    return m;
}

TransferMemberInfo dbs()
{
    // The stored name width is 18 while the fields use 20. Number width 0 makes the number take
    // the student-number width from the settings.
    TransferMemberInfo m = member(TransferMember::D, "transferD", "DegDBS.ini", true, "OSGECICI", 18, 20, 10);
    m.fields = personFields(20, 10, 0, true);
    add(m.fields, "Kitapçık Türü", 1, 24, "E_KT", R::Trimmed);
    // The booklet's preset follows the number. With a width of 8, the number takes 24..31 and
    // Kitapçık starts at 32.
    m.fields.back().presetAfterNumber = true;
    // Pushed directly, not through add: it gets caption label 8, its own colour, 120 answers, and
    // a preset of 25 plus the number width.
    m.fields.push_back({"Türkçe", 8, 120, 25, true, 0x0000FF00, "E_CEVSOS", R::Answers120, -1, 7680});
    return m;
}

} // namespace

const std::vector<TransferMemberInfo>& transferMembers()
{
    // The table is built once, on first use, in the order Y, S2, S, D.
    static const std::vector<TransferMemberInfo> members{ygs(), fenSbs(), fenSbsOld(), dbs()};
    return members;
}

const TransferMemberInfo& transferMember(TransferMember member)
{
    // A member not found in the table falls back to the first row, the YGS one.
    for (const TransferMemberInfo& m : transferMembers())
        if (m.member == member)
            return m;
    return transferMembers().front();
}

} // namespace kuta::import
