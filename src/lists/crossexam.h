// The all-exams lists: every exam of one exam type gathered into its cross-exam table
// (ossgenel of kbr.mdb for ÖSS, fengenel for Fen/SBS, ygsgenel for YGS, ossgenel of
// dbs.mdb for DBS), one row per student and exam, in exam-date order, then listed per
// student or per group by the type's preview.
//
// gatherAllExams is a plain function over the data layer and runs in one transaction:
// the table is emptied (ÖSS, YGS: one statement) or made anew in the current result
// layout (Fen/SBS, DBS; the shared recordset on it is let go first and opened again
// after), then each exam of the constants table, in TARIH order, adds its result rows.
// An exam without a result table (never evaluated) is skipped and the gathering goes
// on; exam numbers are matched trimmed; there is no cap on the number of exams. A DBS
// exam's rows carry its number filled with blanks to 4 characters in s_no.
#pragma once

#include "app/examtype.h"

#include <QString>
#include <QStringList>

namespace kuta::app {
class AppState;
class Host;
} // namespace kuta::app

namespace kuta::lists {

struct GatherResult
{
    enum Outcome { Done, NotServed, Failed } outcome = Done;
    int exams = 0;       // exams gathered
    int rows = 0;        // rows written
    QStringList skipped; // exam numbers without a result table
    QString error;       // Failed: the cause
};

// The fields each cross-exam table takes from its exam's result rows.
const QStringList& crossExamFields(app::ExamType type);

GatherResult gatherAllExams(app::AppState& state, app::ExamType type);

// gatherAllExams under the busy pointer for a list or graph about to show the table; a
// failure is told over the host's window ("Tüm sınavlar listesi hazırlanamadı: …").
GatherResult gatherForDisplay(app::Host& host, app::ExamType type);

// The previews of the all-exams lists of a type (student-based, group-based); empty
// for a type without.
QString allExamsPreview(app::ExamType type, bool byGroup);

// ogrbaztum / grbbaz_tum: gathers the checked type's exams and opens its list.
void StudentBasedAllExams(app::Host& host);
void GroupBasedAllExams(app::Host& host);

} // namespace kuta::lists
