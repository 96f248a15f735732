// The main window's caption: the checked exam type, its current exam number and,
// for most types, the description of that exam from its constants row.
#pragma once

#include "app/appstate.h"

#include <QString>

namespace kuta::app {

// The type word of an exam type, ending in one blank ("ÖSS ", "SBS " for Fen and
// SBS, ...); the empty text for None.
QString examTypeWord(ExamType type);

// The constants recordset a type reads its exam description from (`SabitRs`,
// `Sabit2Rs` .. `Sabit7Rs`); null for Fen, SBS, DBS and None.
dao::Recordset* captionConstants(ExamType type, SharedRecordsets& rs);

// The caption for a type word, the exam number as held and the constants recordset
// (null: no description). The number is trimmed for showing and for the "no exam"
// test; the look-up seeks it as held on the index S_NO and moves the recordset there.
// No number: word + " Sınav no girilmedi"; else word + " Sınav no: " + number +
// " : " + description (empty when there is no row, no such field, or Null).
QString examCaption(const QString& typeWord, const QString& examNo, dao::Recordset* constants);

// `ExamCaption`: the caption for the checked exam type of `state`.
QString ExamCaption(AppState& state);

} // namespace kuta::app
