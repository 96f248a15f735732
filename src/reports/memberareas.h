#pragma once

// The preview member rows by report area: members.cpp holds the ÖSS and Fen/SBS lists
// and cards, each other area its own members_<area>.cpp; previewMembers() gathers them.
// Below them the small pieces the areas share.

#include "reports/reportpreview.h"

namespace kuta::reports {

void addYgsMembers(QList<PreviewMember>& out);      // YGS lists and cards
void addLysMembers(QList<PreviewMember>& out);      // LYS lists
void addDbsMembers(QList<PreviewMember>& out);      // DBS lists and cards
void addGraphMembers(QList<PreviewMember>& out);    // comparison graphs, across-exam lists
void addAnalysisMembers(QList<PreviewMember>& out); // question analyses
void addGuidanceMembers(QList<PreviewMember>& out); // guidance questionnaire reports
void addLysCardMembers(QList<PreviewMember>& out);  // LYS1-LYS4 pre-printed A5 cards
void addTaniMembers(QList<PreviewMember>& out);     // TANI lists
void addFailedMembers(QList<PreviewMember>& out);   // lists of students who failed a question

// The exam date of the context on that object.
PreviewText examDateText(const QString& object);
// kbr.mdb's group names, linked by E_Grno as the report's table `reportTable`; opened
// after the result table is known good, or before it.
PreviewTable groupsAfterCheck(int reportTable = 2);
PreviewTable groupsBeforeCheck();
// The weight of the current exam in the two-exam DBS list's combined score, as typed: a
// number from 0 to 100 with "," or "." as decimal mark; anything else gives none.
std::optional<double> readDbsWeight(const QString& answer);

// A text object and the shared value it shows (a question count).
struct CountText
{
    const char* object;
    const char* value;
};
// The shared values of those names added, each read by its leading number (an empty or
// unreadable one counts 0), as the shortest text ("50", not "50.0").
PreviewText countSumText(const QString& object, const QStringList& valueNames);
// The blank answers of a record: `count` less the values of `fields`, never below 0, as a
// whole number ("3", "0") into the text object `target` at every formatting of `section`.
void addBlankCountHook(report::Report& report, const QString& section, double count,
                       const QStringList& fields, const QString& target);
// The logo of a window of several reports: wherever its chosen report holds Picture1.
PreviewStep logoWherePictureIs();

// The pre-printed YGS and LYS cards. Every object of the card's section, a subreport too,
// moves by (left, top) twips from the template's own place at each formatting, so a card
// prints at the same place at every opening.
void addCardOffsetHook(report::Report& report, const QString& section, int left, int top);
// Two A5 cards on an A4 sheet: the first card of a sheet (an odd record number) takes
// `secondOffset` twips, so the second prints exactly that far below it, both moved alike by
// the top offset; the second takes 7432. An offset of 0 or less would print the second card
// over the first: the band keeps 8450. A card never takes less than its printed height (from
// its highest printed object's top to its lowest one's bottom, leastCardPitch), so the second
// card never prints over the first, and the top offset, which moves both cards alike, never
// changes where the second one stands. The odd card opens a sheet and the even one stays on
// it at its place, whatever room the bottom margin leaves: an offset that moves it past the
// paper's edge leaves it there, for the page check to name, and never moves it to another
// sheet.
void addHalfCardHeightHook(report::Report& report, const QString& section, int secondOffset);
inline constexpr int kHalfCardHeight = 8450;
// Both hooks of an A5 card's section "Section3", from the context's CardLeftOffset,
// CardTopOffset and CardSecondOffset (texts read by their leading number).
PreviewStep halfCardHooks();

// The texts of `fields` in the row of exam `examNo` of a constants table (sabit2 …
// sabit6, found by its index S_NO): a number as its shortest text with a decimal comma
// and no leading blank ("40", "12,5"), another value as its text. A field that is Null
// or empty, a row or table that is missing and an empty number give no entry. Reads
// only.
QHash<QString, QString> readConstantsTexts(dao::Database* db, const QString& table, const QString& examNo,
                                           const QStringList& fields);
inline constexpr int kSecondHalfCardHeight = 7432;

} // namespace kuta::reports
