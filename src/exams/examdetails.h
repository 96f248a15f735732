// Confirming an exam number: the number's checks and what the confirmation loads
// about the exam (its constants row, its answer key, the report key rows).
#pragma once

#include "app/appstate.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace kuta::exams {

// True for an exam number as the program keeps it: 1 to 4 digits, nothing else.
// Only such numbers ever become part of a table name or a criterion.
bool isValidExamNumber(const QString& number);

// The exam number the picker's text names. A picked entry (the text equals one of
// `entries`) gives its first four characters; a typed text is taken whole. Either
// way the number is trimmed, so that a picked "12  " and a typed "12" are the same
// exam. Nothing when the number is not 1 to 4 digits (the empty text included).
std::optional<QString> examNumberFromPickerText(const QString& text, const QStringList& entries);

// Value tests and conversions of the fields read on confirmation.
// A field holds a value when its value, taken as text, has at least one character.
bool holdsValue(const QVariant& value);
// A question count as count text (" 40", " 0", "-2"); empty when the value is
// empty or not a number.
QString countText(const QVariant& value);
// A date value as dd.MM.yyyy (with the time of day when it carries one); a text is
// taken as it stands; empty when the value is empty.
QString dateText(const QVariant& value);

// Moves a table recordset to the row whose key in `index` equals the number.
// False (and no current row) when the recordset is missing, lacks the index,
// is empty or holds no such row.
bool seekExamRow(dao::Recordset* rs, const QString& index, const QString& number);

// The confirmation of `number` for `type` (Fen and SBS share one exam): stores the
// number, makes the exam's per-exam tables (the YGS, Fen/SBS and DBS question-topic
// maps, the group index of an evaluated DBS exam), and replaces the type's details
// by what its constants and key rows give, writing the report key row of ÖSS, YGS,
// Fen/SBS and DBS. The number must be a valid one (isValidExamNumber); any other is
// ignored and false returned.
bool confirmExamNumber(app::AppState& state, app::ExamType type, const QString& number);

// The type's details loaded anew for its current exam (also used after a restore).
void loadExamDetails(app::AppState& state, app::ExamType type);

// The course title of a DBS constants row: Ders1 followed by Ders2; Ders1 alone
// when Ders2 is empty; empty when Ders1 is.
QString dbsCourseTitle(const dao::Recordset& row);

} // namespace kuta::exams
