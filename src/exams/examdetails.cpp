#include "exams/examdetails.h"

#include "db/schema.h"
#include "platform/text/dates.h"
#include "platform/text/vb.h"

#include <QDate>
#include <QDateTime>

namespace kuta::exams {

using app::AppState;
using app::ExamDetails;
using app::ExamType;
using app::QuestionCounts;

bool isValidExamNumber(const QString& number)
{
    if (number.isEmpty() || number.size() > 4)
        return false;
    for (QChar c : number)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

std::optional<QString> examNumberFromPickerText(const QString& text, const QStringList& entries)
{
    const QString number = text::Trim(entries.contains(text) ? text.left(4) : text);
    if (!isValidExamNumber(number))
        return std::nullopt;
    return number;
}

bool holdsValue(const QVariant& value)
{
    return !value.isNull() && value.isValid() && !value.toString().isEmpty();
}

QString countText(const QVariant& value)
{
    if (!holdsValue(value))
        return {};
    bool ok = false;
    const double number =
        value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
    return ok ? text::Str(number) : QString();
}

QString dateText(const QVariant& value)
{
    if (!holdsValue(value))
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return text::formatDateValue(value.toDateTime());
    if (value.typeId() == QMetaType::QDate)
        return text::formatShortDate(value.toDate());
    return value.toString();
}

bool seekExamRow(dao::Recordset* rs, const QString& index, const QString& number)
{
    if (!rs || !rs->isOpen() || !rs->setIndex(index) || rs->recordCount() < 1)
        return false;
    rs->moveFirst();
    return rs->seek(QStringLiteral("="), number) && !rs->noMatch();
}

QString dbsCourseTitle(const dao::Recordset& row)
{
    const QVariant first = row.value(QStringLiteral("Ders1"));
    if (!holdsValue(first))
        return {};
    const QVariant second = row.value(QStringLiteral("Ders2"));
    return first.toString() + (holdsValue(second) ? second.toString() : QString());
}

namespace {

using app::CountField;

// Name, date and description of a found constants row, then the type's counts,
// each count empty or the type's fallback when its field holds no value.
void readDescription(const dao::Recordset& row, const app::ExamTypeInfo& t, ExamDetails& d)
{
    d.constantsFound = true;
    d.institutionName = row.text(QStringLiteral("der_adi"));
    d.examDate = dateText(row.value(QStringLiteral("tarih")));
    d.description = row.text(t.descriptionField);
    for (const CountField& f : t.countFields) {
        const QString text = countText(row.value(QString::fromLatin1(f.field)));
        d.counts.*f.count = text.isEmpty() ? t.countFallback : text;
    }
    if (t.todayWhenNoDate && d.examDate.isEmpty())
        d.examDate = text::formatShortDate(QDate::currentDate());
}

// What only a DBS constants row gives: the course title, the one question count
// and whether every question is scored by its own points.
void readDbsCourse(const dao::Recordset& row, ExamDetails& d)
{
    d.courseTitle = dbsCourseTitle(row);
    d.dbsQuestionCount = countText(row.value(QStringLiteral("SosSS")));
    const QVariant b = row.value(QStringLiteral("B"));
    d.separatePoints = holdsValue(b) && b.toDouble() == 1.0;
}

// The key fields of a found key row; an empty field gives `emptyKey`.
void readKeys(const dao::Recordset& row, ExamDetails& d, const QStringList& fields, const QString& emptyKey)
{
    d.keyFound = true;
    for (const QString& field : fields) {
        const QVariant value = row.value(field);
        d.keys.insert(field, holdsValue(value) ? value.toString() : emptyKey);
    }
}

// Writes the first row of a one-row report key table. `values` maps fields to
// their values (a null QVariant writes Null). A table without a row is left alone.
void writeReportRow(dao::Recordset* rs, const QList<QPair<QString, QVariant>>& values)
{
    if (!rs || !rs->isOpen() || !rs->setIndex(QString()) || !rs->moveFirst() || !rs->hasCurrent())
        return;
    if (!rs->edit())
        return;
    for (const auto& [field, value] : values)
        rs->setValue(field, value);
    if (!rs->update())
        rs->cancelUpdate();
}

// The report key row holds exactly this exam: a key field or count the type
// doesn't have is cleared (YGS, which has no second part, clears the ÖSS keys and
// counts of part 2), and the keys of an exam without a key row are cleared too, so
// that no report shows the key of the exam before it.
void writeReportKeys(AppState& state, const app::ExamTypeInfo& t, const QString& no, const ExamDetails& d)
{
    dao::Recordset* rs = app::recordset(state.rs, t.reportKeyRs);
    if (!rs)
        return;
    QList<QPair<QString, QVariant>> values;
    if (t.reportExamNo)
        values.append({QStringLiteral("S_No"), no});
    for (const QString& field : t.reportKeyFields) {
        QVariant value;
        if (t.keyFields.contains(field) && (d.keyFound || !t.reportNullWithoutKey))
            value = d.key(field);
        values.append({field, value});
    }
    for (const CountField& f : t.reportCountFields) {
        const bool own = std::any_of(t.countFields.begin(), t.countFields.end(),
                                     [&](const CountField& c) { return c.count == f.count; });
        values.append({QString::fromLatin1(f.field), own ? d.counts.*f.count : QString()});
    }
    writeReportRow(rs, values);
}

} // namespace

void loadExamDetails(AppState& state, ExamType type)
{
    app::ExamContext& exam = state.exam(type);
    ExamDetails details;
    const QString no = exam.examNo;
    const app::ExamTypeInfo& t = app::info(type);
    if (t.type != ExamType::None && isValidExamNumber(no)) {
        dao::Recordset* constants = app::recordset(state.rs, t.constantsRs);
        if (seekExamRow(constants, QStringLiteral("S_NO"), no)) {
            readDescription(*constants, t, details);
            if (t.courseTitle)
                readDbsCourse(*constants, details);
            for (int i = 0; i < t.courseNames && i < int(details.courseNames.size()); ++i)
                details.courseNames[i] = constants->text(QStringLiteral("Ders%1").arg(i + 1));
        }
        dao::Recordset* keys = app::recordset(state.rs, t.keyRs);
        if (!t.keyFields.isEmpty() && seekExamRow(keys, QStringLiteral("S_No"), no))
            readKeys(*keys, details, t.keyFields, t.emptyKey);
        writeReportKeys(state, t, no, details);
    }
    exam.details = std::move(details);
}

bool confirmExamNumber(AppState& state, ExamType type, const QString& number)
{
    if (type == ExamType::None || !isValidExamNumber(number))
        return false;
    state.exam(type).examNo = number;
    const app::ExamTypeInfo& t = app::info(type);
    dao::Database* db = t.db == app::WhichDb::Dbs ? state.DbsDb.get() : state.MainDb.get();
    if (t.createTopicMap)
        t.createTopicMap(db, number);
    // An evaluated exam's result table gets its group index when it lacks it.
    if (t.resultGroupIndex)
        db::AddGroupIndex(db, number);
    loadExamDetails(state, type);
    return true;
}

} // namespace kuta::exams
