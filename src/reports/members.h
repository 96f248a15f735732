#pragma once

// Every preview member row of the program. The report areas add their rows here; the
// lint test walks them all against their templates and the schema catalogue.
//
// The lists and cards of the ÖSS and Fen/SBS exams are rows named as their windows
// ("PreSayisal", "PreListeFT", "PreKarneF" …); the list panes open them by name through
// previewMember(). What an opener puts into the context besides the sort and the exam:
// the ÖSS cards and the Fen/SBS cards read the question counts of the exam chosen last
// ("TurkishQuestionCount" … as the shared state names them), the lesson lists
// "LessonName" (the lesson box's text), the detailed card "DetailCardExamNo1..3" and
// "DetailCardExamDate1..3".

#include "reports/reportpreview.h"

namespace kuta::reports {

// Makes the program's templates (compiled into this library) loadable; previewMembers()
// calls it, code that opens a template by name without a member row calls it first.
void loadReportTemplates();

QList<PreviewMember> previewMembers();
// The row of that window name, or none.
std::optional<PreviewMember> previewMember(const QString& name);

// The pre-printed cards fit their paper while each card is formatted: every object of the
// card's band but those `staying` prints at its designed Top plus the number its hidden
// field `offsetField` shows (the top offset, "Üst Değer"), the same on every card. The
// charts printed under each card in a band of their own (`charts`) keep their designed
// place for an offset of 0 or more and move up with the card for a negative one, so that
// the next card, moved up alike, never prints over them.
//
// The next card begins one pitch below: the card band's height and the chart band's. The
// second-card answer ("İkinci Karne") sets the card band's height through its hidden field
// `heightField`, or, on the graph card, the chart band's through the parameter
// `chartsHeightParameter`; the offset never changes the pitch. Both bands are placed by
// their hooks: the blank rest of each below its printed objects ends with the sheet, so a
// card whose objects and charts fit the sheet stays on it. A typed height that would
// print one card's objects over the next card's is raised to the least pitch that keeps
// them apart (leastCardPitch); any other places the next card exactly there. A card band
// typed so tall that its charts could not follow it on a sheet of its own is lowered to
// the most that keeps them there, their lowest mark 5 mm above the paper's bottom edge,
// where most printers still print (one card a sheet). The numbers are
// texts read by their leading number ("12,5" gives 12, "1 000" 1000) and rounded to whole
// twips, halves to even; a height of 0 or less, without a number or beyond 32 bits keeps
// the design height, and an object whose Top would leave 32 bits stays where it is.
struct CardAlignment
{
    QString card = "Section3";
    QString offsetField;                  // of the card band, showing the top offset
    QString offsetParameter = "UstDeger"; // the same offset, read by the chart band
    QString heightField;                  // of the card band, showing the card band's height
    QString charts;                       // the chart band under each card; empty: none
    QString chartsHeightParameter;        // the chart band's height; empty: its design height
    QStringList staying;                  // objects of the card band that keep their place and room
};
void addCardAlignment(report::Report& report, const CardAlignment& card);
// The least pitch at which cards printed one under the other keep their printed objects
// apart (at their designed Tops): the next card clears the whole card, and the charts
// printed under each card in their band clear their card, where the card band's height is
// the one typed, or the next card, where the chart band's is (`chartsHeightTyped`); the
// other band keeps its designed height.
int leastCardPitch(const report::Template& t, const QString& card, const QString& charts = {},
                   bool chartsHeightTyped = false);
// The blank form laid under the ÖSS pre-printed cards: when the parameter is answered "E"
// or "e" (exactly: "E " or "Evet" is no), sablon.bmp of the folder becomes Picture1 of
// the section on every page; read once while the file stays the same. A missing or
// unreadable file leaves the template's picture.
void addFormPictureHook(report::Report& report, const QString& section, const QString& parameter,
                        const QString& folder);

// The ÖSS card with six charts, which no window shows: its card moves by `UstDeger`
// (the twelve averages of its margin stay), its chart band takes the height typed for
// `IkinciKarne` (addCardAlignment), and the form lies under its pages as on the other ÖSS
// cards.
void addGraphCardHooks(report::Report& report, const QString& folder);

// The answer-sheet image: every mark of a sheet goes to the row of its character, a digit
// 0 to 9 of the group and student number (0 at 3360, 240 twips a row) or a letter of the
// 29-letter alphabet (A at 240, Z at 6960, exactly as written: a lower-case letter is none
// of them). A column without a digit, or whose character is blank, empty or not in the
// alphabet, prints no mark.
void addAnswerSheetHook(report::Report& report);

} // namespace kuta::reports
