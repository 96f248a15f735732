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

// The pre-printed cards fit their paper while each card is formatted. The card section
// takes the height the hidden field `heightField` shows (none given: the section keeps its
// height) and every object of it prints at its designed Top plus the number `offsetField`
// shows, the same on every card. Both are texts read by their leading number ("12,5"
// gives 12, "1 000" 1000) and rounded to whole twips, halves to even. A height of 0 or
// less or beyond 32 bits keeps the design height; an object whose Top would leave 32 bits
// stays where it is. The objects in `staying` keep their place. Whatever the height, the
// card takes at least its room (cardRoom in memberareas.h), so that it never prints over
// the next card or its chart band, nor past the paper's edge; a card moved up stands clear
// of a chart band above it by the report engine's own rule.
void addPrintOffsetHook(report::Report& report, const QString& section, const QString& offsetField,
                        const QString& heightField, const QStringList& staying = {});
// A band below the card (the graph card's charts) takes the height typed for `parameter`,
// read as above; an answer of 0 or less, above the band's lowest object or beyond 32 bits
// keeps its height.
void addBandHeightHook(report::Report& report, const QString& section, const QString& parameter);
// The blank form laid under the ÖSS pre-printed cards: when the parameter is answered "E"
// or "e" (exactly: "E " or "Evet" is no), sablon.bmp of the folder becomes Picture1 of
// the section on every page; read once while the file stays the same. A missing or
// unreadable file leaves the template's picture.
void addFormPictureHook(report::Report& report, const QString& section, const QString& parameter,
                        const QString& folder);

// The ÖSS card with six charts, which no window shows: its card moves by `UstDeger`
// (the twelve averages of its margin stay), its chart band takes the height typed for
// `IkinciKarne`, and the form lies under its pages as on the other ÖSS cards.
void addGraphCardHooks(report::Report& report, const QString& folder);

// The answer-sheet image: every mark of a sheet goes to the row of its character, a digit
// 0 to 9 of the group and student number (0 at 3360, 240 twips a row) or a letter of the
// 29-letter alphabet (A at 240, Z at 6960, exactly as written: a lower-case letter is none
// of them). A column without a digit, or whose character is blank, empty or not in the
// alphabet, prints no mark.
void addAnswerSheetHook(report::Report& report);

} // namespace kuta::reports
