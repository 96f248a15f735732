// Sort-order choices of the list panes. Each list pane of the main window carries a
// combo of fixed sort orders; every list, report-card and export button first turns
// the combo's text into the result-table index to read in, the order's caption and
// whether the order runs within groups.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kuta::app {

// The list panes that carry a sort combo.
enum class SortPane {
    Oss,    // Combo2 of Frame3
    Dbs,    // Combo6(0) of Frame9
    FenSbs, // Combo4 of Frame7 (Fen and SBS)
    Ygs,    // Combo14 of Frame19
    Tani,   // Combo4 of the TANI list window (TaniListe)
    Lys,    // Combo14 of the LYS window LYSKarneler (LYS1..LYS4)
};

// One entry of a pane's combo.
struct SortChoice
{
    QString text;      // the combo text
    QString indexName; // index of the exam's result table
    int byGroup = 0;   // 1: the order runs within groups
};

// The shared values the sort procedures write. `byGroup` is also the main window's
// running group member of the DBS evaluation, so it lives with the other two.
struct SortState
{
    QString indexName; // SortIndexName
    QString caption;   // SortCaption
    int byGroup = 0;   // SortByGroup
};

// The text every combo gets when an exam number is chosen.
inline const QString kDefaultSortText = QStringLiteral("Adı Soyadı");

// The pane's entries in the order of its combo list.
const QList<SortChoice>& sortChoices(SortPane pane);
QStringList sortChoiceTexts(SortPane pane);

// The pane's sort-key procedure (SortKeyOss, SortKeyDbs, SortKeyFenSbs, SortKeyYgs,
// SortKeyLys): the ÖSS, DBS and YGS panes first reset byGroup to 0, the Fen/SBS and LYS
// ones leave it;
// an entry equal to the text (exact, case-sensitive, untrimmed) sets indexName and
// byGroup; no match leaves indexName as it was; caption always takes the text.
void applySortKey(SortPane pane, const QString& comboText, SortState& state);

inline void SortKeyOss(const QString& text, SortState& s)
{
    applySortKey(SortPane::Oss, text, s);
}
inline void SortKeyDbs(const QString& text, SortState& s)
{
    applySortKey(SortPane::Dbs, text, s);
}
inline void SortKeyFenSbs(const QString& text, SortState& s)
{
    applySortKey(SortPane::FenSbs, text, s);
}
inline void SortKeyYgs(const QString& text, SortState& s)
{
    applySortKey(SortPane::Ygs, text, s);
}
inline void SortKeyLys(const QString& text, SortState& s)
{
    applySortKey(SortPane::Lys, text, s);
}

// The TANI list window's entries: the index of each course 1..6, the index of the lists
// over several courses (no course number), and the list mode (0 plain, 1 by group, 2 by
// group and gender). sortChoices(SortPane::Tani) gives them with the index of no course
// and the mode as byGroup.
struct TaniSortChoice
{
    QString text;
    QStringList courseIndexes; // courses 1..6
    QString noCourseIndex;
    int mode = 0;
};
const QList<TaniSortChoice>& taniSortChoices();

// SortKeyTani: the entry equal to the text (exact) sets the index for `course` (1..6, any
// other number: the lists over several courses) and the mode; no match leaves both;
// the caption always takes the text. Without a course number "Puan" orders by the total
// rank and "Puan (Grup)" and "Cinsiyet" by group and total rank.
void SortKeyTani(const QString& comboText, int course, SortState& state);

} // namespace kuta::app
