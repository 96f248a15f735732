// The words of the constants windows for the fields of a constants row: what a message
// about a stored value says, so that it names the box the teacher sees, not the column
// behind it. The captions are those the window's own messages use for its boxes.
#pragma once

#include "app/examtype.h"

#include <QString>

namespace kuta::constants {

// The caption of the box (or check box) of the type's constants window that shows the field
// ("Türkçe Sapma (1. Bölüm)" for the ÖSS field TUR_SAP); the field's own name when the
// window shows it nowhere. Fields match without regard to case, as the tables' names do.
QString fieldCaption(app::ExamType type, const QString& field);

} // namespace kuta::constants
