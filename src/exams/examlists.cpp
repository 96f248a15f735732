/*
 * Builds the exam lists the user chooses from, and a DBS exam's course title, out of a type's
 * constants recordset in the shared state. Every list walks that recordset through
 * forEachExamByDate, which sets the TARIH index and skips rows without an exam number. Each caller
 * only formats the visited rows and decides whether to go on. The walk and the seek move the
 * shared recordset's index and current row.
 */
#include "exams/examlists.h"

#include "exams/examdetails.h"
#include "platform/text/dates.h"
#include "platform/text/vb.h"

#include <functional>

namespace kuta::exams {

using app::AppState;
using app::ExamType;

namespace {

dao::Recordset* constantsOf(AppState& state, ExamType type)
{
    return app::constantsRecordset(state.rs, type);
}

// Visits the rows holding an exam number in date order until `visit` returns false.
void forEachExamByDate(dao::Recordset* rs, const std::function<bool(const dao::Recordset&)>& visit)
{
    // Nothing is visited when the recordset is missing, closed, lacks the TARIH index or holds no
    // rows.
    if (!rs || !rs->isOpen() || !rs->setIndex(QStringLiteral("TARIH")) || rs->recordCount() < 1)
        return;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        if (rs->text(QStringLiteral("S_No")).isEmpty())
            continue;
        if (!visit(*rs))
            break;
    }
}

QString dbsEntry(const dao::Recordset& row)
{
    // The number goes in as stored, without the four-character padding of the standard entries.
    return row.text(QStringLiteral("S_No")) + QStringLiteral("       - ") + row.text(QStringLiteral("Ders8"));
}

} // namespace

QStringList examPickerEntries(AppState& state, ExamType type)
{
    QStringList entries;
    const bool dbs = type == ExamType::Dbs;
    forEachExamByDate(constantsOf(state, type), [&](const dao::Recordset& row) {
        if (dbs) {
            entries << dbsEntry(row);
            return true;
        }
        // Truncating or padding to four characters keeps the number's place fixed: "12" gives "12
        // ". examNumberFromPickerText takes the first four characters back from a picked entry.
        QString entry = row.text(QStringLiteral("S_No")).leftJustified(4, u' ', true);
        // The date alone, without a time of day the stored value may carry.
        const QVariant tarih = row.value(QStringLiteral("tarih"));
        const QString date =
            tarih.typeId() == QMetaType::QDateTime ? text::formatShortDate(tarih.toDate()) : dateText(tarih);
        if (!date.isEmpty())
            entry += QStringLiteral("  - ") + date;
        const QString description = row.text(QStringLiteral("Aciklama"));
        if (!description.isEmpty())
            entry += QStringLiteral("  ") + description;
        entries << entry;
        return true;
    });
    return entries;
}

QStringList detailedCardExamItems(AppState& state, ExamType checkedType)
{
    QStringList items;
    if (checkedType != ExamType::Fen && checkedType != ExamType::Sbs)
        return items;
    // Fen and SBS share one exam, so the Fen number stands for both. Comparing trimmed texts
    // matches a stored "12 " with "12".
    const QString current = text::Trim(state.exam(ExamType::Fen).examNo);
    forEachExamByDate(state.rs.Sabit1Rs.get(), [&](const dao::Recordset& row) {
        const QString no = row.text(QStringLiteral("S_No"));
        if (text::Trim(no) == current)
            return true;
        const QString date = dateText(row.value(QStringLiteral("tarih")));
        items << no.rightJustified(4, u' ') + QStringLiteral("  ") +
                     (date.isEmpty() ? QString(8, u' ') : date);
        // Returning false once 50 items are gathered ends the walk.
        return items.size() < DetailedCardMaxExams;
    });
    return items;
}

QStringList secondDbsExamEntries(AppState& state)
{
    QStringList entries;
    const QString current = text::Trim(state.exam(ExamType::Dbs).examNo);
    forEachExamByDate(state.rs.SabitDbsRs.get(), [&](const dao::Recordset& row) {
        if (text::Trim(row.text(QStringLiteral("S_No"))) != current)
            entries << dbsEntry(row);
        return true;
    });
    return entries;
}

QString dbsExamCourseTitle(AppState& state, const QString& examNo)
{
    dao::Recordset* rs = state.rs.SabitDbsRs.get();
    // seekExamRow leaves the found row current, so dbsCourseTitle reads that exam's row.
    if (!seekExamRow(rs, QStringLiteral("S_NO"), examNo))
        return {};
    return dbsCourseTitle(*rs);
}

} // namespace kuta::exams
