// The entry points of the lists area: ShowLists, the LYS window LYSKarneler,
// ShowDetailedReportCard, the three
// comparison graphs (pugrgraf, degrgraf, DersGraf) and the two all-exams lists
// (ogrbaztum, grbbaz_tum). main.cpp registers them with one line.
#pragma once

#include "app/examtype.h"
#include "app/openers.h"

#include <QString>

namespace kuta::lists {

void registerListOpeners(app::OpenerRegistry& openers);

// The preview a graph command opens for an exam type; empty when it opens nothing.
QString graphPreview(const QString& command, app::ExamType type);
// What the graph over all exams says, instead of an empty page, when no exam of the
// type has results.
inline const QString kNoExamForGraphText =
    QStringLiteral("Grafik için değerlendirilmiş sınav yok. Önce sınavları değerlendirin.");

// Every preview and report name that the list panes, their buttons, the LYS window and
// the graph and all-exams commands name, built or not.
QStringList namedPreviews();

} // namespace kuta::lists
