// The lists of exams the user chooses from: the exam picker's entries, the earlier
// Fen/SBS exams of the detailed report card, and the second exam of the two-exam
// DBS list. Each reads the type's constants table in date order.
#pragma once

#include "app/appstate.h"

#include <QString>
#include <QStringList>

namespace kuta::exams {

// The exam picker's entries for an exam type, in date order, one per constants row
// with an exam number. Standard form: the number in exactly four characters
// (left-aligned), then "  - " and the date when there is one, then "  " and the
// description when there is one. DBS: the number as stored, "       - " and the
// description Ders8.
QStringList examPickerEntries(app::AppState& state, app::ExamType type);

// The earlier Fen/SBS exams the detailed report card offers, in date order, at most
// 50, the current Fen/SBS exam left out: the number right-aligned in four characters,
// two blanks, the date (eight blanks when there is none). Empty for other types.
QStringList detailedCardExamItems(app::AppState& state, app::ExamType checkedType);
constexpr int DetailedCardMaxExams = 50;

// The other DBS exams for the two-exam list, in date order: the number, "       - "
// and the description Ders8. The current DBS exam is left out.
QStringList secondDbsExamEntries(app::AppState& state);

// The course title of a DBS exam (Ders1 followed by Ders2); empty when the exam has
// no constants row.
QString dbsExamCourseTitle(app::AppState& state, const QString& examNo);

} // namespace kuta::exams
