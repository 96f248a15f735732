/*
 * Maps the combo texts of each list pane to a result-table index and a group flag, and writes them
 * into the shared SortState. applySortKey finds the pane's fixed list through sortChoices and
 * copies the first entry whose text matches. The TANI window uses a separate per-course table,
 * built once from db::taniCourses and searched by SortKeyTani. The same table also feeds
 * sortChoices(SortPane::Tani), cut down to its no-course index and mode. Every lookup compares
 * texts exactly, and every call sets the caption whether or not a text matched.
 */
#include "app/sortorder.h"

#include "db/tanicourses.h"

namespace kuta::app {

namespace {

// Group-number entries carry byGroup 1. The score and group entries ending in "- 1" and "- 2" read
// separate indexes with the same name stem.
const QList<SortChoice> kOss = {
    {QStringLiteral("Adı Soyadı"), QStringLiteral("Adi"), 0},
    {QStringLiteral("Öğrenci No"), QStringLiteral("DERNO"), 0},
    {QStringLiteral("Grup No (Sözel - 1)"), QStringLiteral("GrupSoz1"), 1},
    {QStringLiteral("Grup No (Sayısal - 1)"), QStringLiteral("GrupSay1"), 1},
    {QStringLiteral("Grup No (Eşit Ağırlıklı - 1)"), QStringLiteral("GrupEa1"), 1},
    {QStringLiteral("Sözel Puan - 1"), QStringLiteral("der_soz1"), 0},
    {QStringLiteral("Sayısal Puan - 1"), QStringLiteral("der_say1"), 0},
    {QStringLiteral("Eşit Ağırlıklı Puan - 1"), QStringLiteral("der_ea1"), 0},
    {QStringLiteral("Grup No (Sözel - 2)"), QStringLiteral("GrupSoz2"), 1},
    {QStringLiteral("Grup No (Sayısal - 2)"), QStringLiteral("GrupSay2"), 1},
    {QStringLiteral("Grup No (Eşit Ağırlıklı - 2)"), QStringLiteral("GrupEa2"), 1},
    {QStringLiteral("Sözel Puan - 2"), QStringLiteral("der_soz2"), 0},
    {QStringLiteral("Sayısal Puan - 2"), QStringLiteral("der_say2"), 0},
    {QStringLiteral("Eşit Ağırlıklı Puan - 2"), QStringLiteral("der_ea2"), 0},
};

const QList<SortChoice> kDbs = {
    {QStringLiteral("Adı Soyadı"), QStringLiteral("E_Adi"), 0},
    {QStringLiteral("Öğrenci No"), QStringLiteral("E_DERNO"), 0},
    {QStringLiteral("Puan"), QStringLiteral("der_sos"), 0},
    {QStringLiteral("Grup No - Puan"), QStringLiteral("GrupSos"), 1},
    {QStringLiteral("Grup No - No"), QStringLiteral("GrupNo"), 1},
};

const QList<SortChoice> kFenSbs = {
    {QStringLiteral("Adı Soyadı"), QStringLiteral("E_Adi"), 0},
    {QStringLiteral("Öğrenci No"), QStringLiteral("E_DERNO"), 0},
    {QStringLiteral("Grup No (Fen Bilgisi)"), QStringLiteral("GrupFen"), 1},
    {QStringLiteral("Grup No (Matematik)"), QStringLiteral("GrupMat"), 1},
    {QStringLiteral("Grup No (Türkçe)"), QStringLiteral("GrupTur"), 1},
    {QStringLiteral("Grup No (Sosyal Bilgiler)"), QStringLiteral("GrupSos"), 1},
    {QStringLiteral("Grup No (Toplam)"), QStringLiteral("GrupTop"), 1},
    {QStringLiteral("Fen Bilgisi Puanı"), QStringLiteral("der_fen"), 0},
    {QStringLiteral("Grup 2 (Okul)"), QStringLiteral("E_Gr2"), 1},
    {QStringLiteral("Matematik Puanı"), QStringLiteral("der_mat"), 0},
    {QStringLiteral("Türkçe Puanı"), QStringLiteral("der_tur"), 0},
    {QStringLiteral("Sosyal Bilgiler Puanı"), QStringLiteral("der_sos"), 0},
    {QStringLiteral("Fen Ağırlıklı Toplam Puan"), QStringLiteral("der_top"), 0},
    {QStringLiteral("Toplam Ağırlıklı Puan"), QStringLiteral("E_Top_Der"), 0},
};

const QList<SortChoice> kYgs = {
    {QStringLiteral("Adı Soyadı"), QStringLiteral("Adi"), 0},
    {QStringLiteral("Öğrenci No"), QStringLiteral("DERNO"), 0},
    {QStringLiteral("YGS1 Puanı"), QStringLiteral("der1"), 0},
    {QStringLiteral("YGS2 Puanı"), QStringLiteral("der2"), 0},
    {QStringLiteral("YGS3 Puanı"), QStringLiteral("der3"), 0},
    {QStringLiteral("YGS4 Puanı"), QStringLiteral("der4"), 0},
    {QStringLiteral("YGS5 Puanı"), QStringLiteral("der5"), 0},
    {QStringLiteral("YGS6 Puanı"), QStringLiteral("der6"), 0},
    {QStringLiteral("YGS1 Puanı (Grup)"), QStringLiteral("gder1"), 1},
    {QStringLiteral("YGS2 Puanı (Grup)"), QStringLiteral("gder2"), 1},
    {QStringLiteral("YGS3 Puanı (Grup)"), QStringLiteral("gder3"), 1},
    {QStringLiteral("YGS4 Puanı (Grup)"), QStringLiteral("gder4"), 1},
    {QStringLiteral("YGS5 Puanı (Grup)"), QStringLiteral("gder5"), 1},
    {QStringLiteral("YGS6 Puanı (Grup)"), QStringLiteral("gder6"), 1},
};

// Takes one field of each course through the pointer to member, so one loop yields either the rank
// or the group index of every course. The list follows the order of db::taniCourses, and
// SortKeyTani reads entry course - 1, so that order is the course numbering.
QStringList taniIndexes(const char* db::TaniCourse::*index)
{
    QStringList out;
    for (const db::TaniCourse& c : db::taniCourses())
        out << QString::fromLatin1(c.*index);
    return out;
}

// Gives kTaniCourses copies of one index, for orders that do not depend on the course; for example
// "E_Adi" once per course.
QStringList sameForEveryCourse(const QString& index)
{
    return QStringList(db::kTaniCourses, index);
}
// The LYS window offers the two orders every LYS result table has an index for.
const QList<SortChoice> kLys = {
    {QStringLiteral("Adı Soyadı"), QStringLiteral("Adi"), 0},
    {QStringLiteral("Öğrenci No"), QStringLiteral("DERNO"), 0},
};

} // namespace

const QList<TaniSortChoice>& taniSortChoices()
{
    // As a function-local static, this is built on the first call, so the course table is read
    // then and not during static initialisation. "Cinsiyet" shares the indexes of "Puan (Grup)"
    // and differs only in its mode, 2.
    static const QList<TaniSortChoice> choices = {
        {QStringLiteral("Adı Soyadı"), sameForEveryCourse("E_Adi"), QStringLiteral("E_Adi"), 0},
        {QStringLiteral("Öğrenci No"), sameForEveryCourse("E_DERNO"), QStringLiteral("E_DERNO"), 0},
        {QStringLiteral("Puan"), taniIndexes(&db::TaniCourse::rank), db::kTaniTotalRankIndex, 0},
        {QStringLiteral("Puan (Grup)"), taniIndexes(&db::TaniCourse::groupIndex), db::kTaniGroupTotalIndex,
         1},
        {QStringLiteral("TC Kimlik No"), sameForEveryCourse("E_TC"), QStringLiteral("E_TC"), 1},
        {QStringLiteral("Cinsiyet"), taniIndexes(&db::TaniCourse::groupIndex), db::kTaniGroupTotalIndex, 2},
    };
    return choices;
}

void SortKeyTani(const QString& comboText, int course, SortState& state)
{
    for (const TaniSortChoice& choice : taniSortChoices()) {
        if (choice.text == comboText) {
            // Example: course 3 reads courseIndexes[2], while course 0 or 7 reads noCourseIndex.
            // The mode is copied unchanged, so byGroup can be 2 here, which no other pane
            // produces.
            state.indexName = course >= 1 && course <= db::kTaniCourses ? choice.courseIndexes.at(course - 1)
                                                                        : choice.noCourseIndex;
            state.byGroup = choice.mode;
            break;
        }
    }
    // Without a match, indexName and byGroup keep the values of the previous order, and only the
    // caption changes.
    state.caption = comboText;
}

const QList<SortChoice>& sortChoices(SortPane pane)
{
    // Built once from the TANI entries, keeping each entry's no-course index and using its mode as
    // byGroup.
    static const QList<SortChoice> tani = [] {
        QList<SortChoice> out;
        for (const TaniSortChoice& c : taniSortChoices())
            out.append({c.text, c.noCourseIndex, c.mode});
        return out;
    }();
    switch (pane) {
    case SortPane::Oss: return kOss;
    case SortPane::Dbs: return kDbs;
    case SortPane::FenSbs: return kFenSbs;
    case SortPane::Tani: return tani;
    case SortPane::Lys: return kLys;
    // Ygs leaves the switch so that the final return gives kYgs, and so does any value outside the
    // enumerators.
    case SortPane::Ygs: break;
    }
    return kYgs;
}

QStringList sortChoiceTexts(SortPane pane)
{
    QStringList texts;
    for (const SortChoice& choice : sortChoices(pane))
        texts << choice.text;
    return texts;
}

void applySortKey(SortPane pane, const QString& comboText, SortState& state)
{
    // The Fen/SBS procedure never resets the group flag: an unmatched text there keeps
    // the flag of the previous order. The LYS one never touches it: none of its orders
    // runs within groups.
    if (pane != SortPane::FenSbs && pane != SortPane::Lys)
        state.byGroup = 0;
    // The first equal text wins. Example: "Grup No - No" on the DBS pane gives indexName "GrupNo"
    // with byGroup 1. The same text on the LYS pane matches nothing, so only the caption changes.
    for (const SortChoice& choice : sortChoices(pane)) {
        if (choice.text == comboText) {
            state.indexName = choice.indexName;
            // On the LYS pane the flag stays as it was even when a text matches.
            if (pane != SortPane::Lys)
                state.byGroup = choice.byGroup;
            break;
        }
    }
    state.caption = comboText;
}

} // namespace kuta::app
