#pragma once

// The preview member rows by report area: members.cpp holds the ÖSS and Fen/SBS lists
// and cards, each other area its own members_<area>.cpp; previewMembers() gathers them.
// Below them the small pieces the areas share.

#include "reports/reportpreview.h"

namespace kuta::reports {

void addYgsMembers(QList<PreviewMember>& out);      // YGS and LYS lists and cards
void addDbsMembers(QList<PreviewMember>& out);      // DBS lists and cards
void addGraphMembers(QList<PreviewMember>& out);    // comparison graphs, across-exam lists
void addAnalysisMembers(QList<PreviewMember>& out); // question analyses
void addGuidanceMembers(QList<PreviewMember>& out); // guidance questionnaire reports

// The exam date of the context on that object.
PreviewText examDateText(const QString& object);
// kbr.mdb's group names, linked by E_Grno as the report's table `reportTable`; opened
// after the result table is known good, or before it.
PreviewTable groupsAfterCheck(int reportTable = 2);
PreviewTable groupsBeforeCheck();
// The weight of the current exam in the two-exam DBS list's combined score, as typed: a
// number from 0 to 100 with "," or "." as decimal mark; anything else gives none.
std::optional<double> readDbsWeight(const QString& answer);
// The logo of a window of several reports: wherever its chosen report holds Picture1.
PreviewStep logoWherePictureIs();

} // namespace kuta::reports
