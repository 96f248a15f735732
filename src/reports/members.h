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

// The pre-printed cards fit their paper while each card is formatted: the card section
// takes the height the hidden field `heightField` shows and every object of it moves
// down by the number `offsetField` shows (a text read by its leading number; the
// objects in `staying` keep their place, and the card keeps room down to their bottom).
void addPrintOffsetHook(report::Report& report, const QString& section, const QString& offsetField,
                        const QString& heightField, const QStringList& staying = {});
// The blank form laid under the ÖSS pre-printed cards: when the parameter is answered "E"
// (either case), sablon.bmp of the folder becomes Picture1 of the section.
void addFormPictureHook(report::Report& report, const QString& section, const QString& parameter,
                        const QString& folder);

} // namespace kuta::reports
