/*
 * Builds one constants window for each of the four LYS exam types from a static member table, with
 * one row per subject. lysMember picks the table entry, and lysConstantsConfig turns it into the
 * layout that ConstantsForm builds. LysConstantsForm adds three hooks: it blocks saving on a bad
 * date, offers the institution when the row is missing, and writes the formula flag. The frame,
 * the window height and the button row all grow with the number of subjects.
 */
#include "constants/lysconstants.h"

#include "platform/text/dates.h"

namespace kuta::constants {

namespace {

const QString T = QStringLiteral("txtFields");

} // namespace

const std::vector<LysMember>& lysMembers()
{
    using E = app::ExamType;
    // Built once on first call and returned by reference, so every LysMember reference handed out
    // stays valid.
    static const std::vector<LysMember> members = {
        {E::Lys1, "frmSABITL1", {{"Matematik Soru Sayısı", "MatSS"}, {"Geometri Soru Sayısı", "GeoSS"}}},
        {E::Lys2,
         "frmSABITL2",
         {{"Fizik Soru Sayısı", "FizSS"}, {"Kimya Soru Sayısı", "KimSS"}, {"Biyoloji Soru Sayısı", "BiySS"}}},
        {E::Lys3, "frmSABITL3", {{"T.D. Ede. Soru Sayısı", "TDESS"}, {"Coğrafya 1 Soru Sayısı", "CogSS"}}},
        {E::Lys4,
         "frmSABITL4",
         {{"Tarih Soru Sayısı", "TarSS"},
          {"Coğrafya 2 Soru Sayısı", "Cog2SS"},
          {"Felsefe Soru Sayısı", "FelSS"}}},
    };
    return members;
}

const LysMember& lysMember(app::ExamType type)
{
    for (const LysMember& m : lysMembers())
        if (m.type == type)
            return m;
    // An unknown type quietly falls back to the first member, LYS1.
    return lysMembers().front();
}

FormConfig lysConstantsConfig(const LysMember& member)
{
    using K = BoxKind;
    using F = Fallback;
    FormConfig c;
    c.name = QString::fromLatin1(member.name);
    c.caption = QStringLiteral("Sabitlerin Girilmesi");
    c.examType = member.type;
    const int rows = int(member.subjects.size());
    // With 2 subjects this is 240 + 690 + 120 = 1050, and with 3 it is 1395. The lines below never
    // use less than 1095.
    const int frameHeight = 240 + 345 * rows + 120;
    c.width = 7440;
    c.height = 2400 + std::max(frameHeight, 1095) + 1200;
    c.frames = {{"Frame3", "", "", 240, 2040, 4215, frameHeight}};
    auto& L = c.labels;
    auto& B = c.boxes;
    L.push_back({"Sınav Numarası", "", 240, 240, 2655});
    L.push_back({"Tarih", "", 240, 660, 2655});
    L.push_back({"Kurum Adı", "", 240, 1080, 2655});
    L.push_back({"Kaç Yanlış 1 Doğruyu Götürsün?", "", 240, 1500, 2655});
    // The heading boxes use txtFields indexes 14, 13, 12 and 10. The subject boxes take 0 upward,
    // so the two sets never overlap.
    B.push_back({T, 14, "S_NO", K::ExamNo, F::Keep, 4, "", 3000, 240, 735, "Sınav Numarası", false});
    B.push_back({T, 13, "TARIH", K::Date, F::Empty, 10, "", 3000, 660, 1335, "Tarih"});
    B.push_back({T, 12, "DER_ADI", K::Text, F::Empty, 50, "", 3000, 1080, 4215, "Kurum Adı"});
    B.push_back({T, 10, "DY", K::Number, F::Zero, 1, "", 3000, 1500, 375, "Kaç Yanlış 1 Doğruyu Götürsün?"});
    for (int i = 0; i < rows; ++i) {
        const QString caption = QString::fromUtf8(member.subjects[size_t(i)].caption);
        const int top = 240 + 345 * i;
        L.push_back({caption, "Frame3", 120, top, 2655});
        // Subject i sits in box i, at the same Top as its caption. Box 0 gets length 3 and 999 as
        // its last argument; the other boxes get 2 and 99.
        B.push_back({T, i, QString::fromLatin1(member.subjects[size_t(i)].field), K::Count, F::Zero,
                     i == 0 ? 3 : 2, "Frame3", 3000, top, 615, caption, true, true, false,
                     ui::Capitals::Turkish, i == 0 ? 999 : 99});
    }
    // The buttons sit 240 below the frame, which starts at 2040.
    const int buttonsTop = 2040 + std::max(frameHeight, 1095) + 240;
    c.buttons = {
        {"Command1", "Kay&det", "", 240, buttonsTop, 1095, 495},
        {"Command2", "Çı&kış", "", 1560, buttonsTop, 1095, 495},
    };
    return c;
}

LysConstantsForm::LysConstantsForm(app::AppState& state, app::ExamType type, QWidget* parent)
    : ConstantsForm(state, lysConstantsConfig(lysMember(type)), parent)
{
}

void LysConstantsForm::changed(const BoxRef& ref)
{
    // Only txtFields edits recheck the date in box 13, and any such edit can block or unblock
    // saving.
    if (ref.array == T)
        setSaveBlocked(!text::parseDate(txt(13)->text()).isValid());
}

void LysConstantsForm::rowMissing(bool tableEmpty)
{
    Q_UNUSED(tableEmpty);
    // Box 12 is the institution box, "Kurum Adı".
    offerInstitution(12);
}

bool LysConstantsForm::writeFields(dao::Recordset& row, QString* error)
{
    Q_UNUSED(error); // a refused write is reported with the database's reason
    // No reader takes a decision from the LYS formula: it is stored as 0.
    return row.setValue(QStringLiteral("formulmu"), 0);
}

} // namespace kuta::constants
