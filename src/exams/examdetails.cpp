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

// A field of a constants row and the count it fills.
struct CountField
{
    const char* field;
    QString QuestionCounts::*count;
    bool reportCopy; // also written to the report key row GeciciCevap
};

using C = QuestionCounts;

// ÖSS counts in their order; YGS takes the first eleven.
const std::vector<CountField>& ossCounts()
{
    static const std::vector<CountField> fields = {
        {"MatSS", &C::Math, true},        {"geoss", &C::Geometry, true},   {"fizikss", &C::Physics, true},
        {"kimyass", &C::Chemistry, true}, {"biyoss", &C::Biology, true},   {"TurSS", &C::Turkish, true},
        {"tarss", &C::History, true},     {"Cogss", &C::Geography, true},  {"felss", &C::Philosophy, true},
        {"Soz1ss", &C::Verbal1, false},   {"Say1ss", &C::Numeric1, false}, {"Mat2", &C::Math2, true},
        {"Geo2", &C::Geometry2, true},    {"fiz2", &C::Physics2, true},    {"kim2", &C::Chemistry2, true},
        {"biy2", &C::Biology2, true},     {"Tur2", &C::Turkish2, true},    {"Cog2", &C::Geography2, true},
        {"Psi2", &C::Psychology2, true},  {"Tar2", &C::History2, true},    {"Ucog2", &C::Ucog2, true},
        {"Sos2", &C::Sociology2, true},   {"Man2", &C::Logic2, true},      {"Soz2ss", &C::Verbal2, false},
        {"Say2ss", &C::Numeric2, false},
    };
    return fields;
}
constexpr int YgsCountFields = 11;

std::vector<CountField> lysCounts(int lysNo)
{
    switch (lysNo) {
    case 1: return {{"MatSS", &C::Math, false}, {"GeoSS", &C::Geometry, false}};
    case 2:
        return {
            {"FizSS", &C::Physics, false}, {"KimSS", &C::Chemistry, false}, {"BiySS", &C::Biology, false}};
    case 3: return {{"TDESS", &C::Literature, false}, {"CogSS", &C::Geography, false}};
    default:
        return {{"TarSS", &C::History, false},
                {"Cog2SS", &C::Geography2, false},
                {"FelSS", &C::Philosophy, false}};
    }
}

const QStringList kBooklets{"A", "B", "C", "D", "E"};
const QStringList kOssKeyStems{"Tur1", "Sos1", "Mat1", "Fen1", "Tur2", "Sos2", "Mat2", "Fen2"};
const QStringList kFenKeyFields{"FenCevA", "MatCevA", "TurCevA", "SosCevA",
                                "FenCevB", "MatCevB", "TurCevB", "SosCevB"};
const QStringList kDbsKeyFields{"sozel_a", "sozel_b", "sozel_c", "sozel_d", "sozel_e"};

QStringList ossKeyFields(int stems)
{
    QStringList fields;
    for (const QString& booklet : kBooklets)
        for (int i = 0; i < stems; ++i)
            fields << kOssKeyStems[i] + booklet;
    return fields;
}

// Name, date and description of a found constants row, then the listed counts,
// each count empty or `countFallback` when its field holds no value.
void readDescription(const dao::Recordset& row, ExamDetails& d, const std::vector<CountField>& counts,
                     const QString& countFallback = {})
{
    d.constantsFound = true;
    d.institutionName = row.text(QStringLiteral("der_adi"));
    d.examDate = dateText(row.value(QStringLiteral("tarih")));
    d.description = row.text(QStringLiteral("Aciklama"));
    for (const CountField& f : counts) {
        const QString text = countText(row.value(QString::fromLatin1(f.field)));
        d.counts.*f.count = text.isEmpty() ? countFallback : text;
    }
}

// The key fields of a found key row; an empty field gives `emptyKey`.
void readKeys(const dao::Recordset& row, ExamDetails& d, const QStringList& fields,
              const QString& emptyKey = {})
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

QVariant keyValue(const ExamDetails& d, const QString& field)
{
    return d.keyFound ? QVariant(d.key(field)) : QVariant();
}

void loadOssOrYgs(AppState& state, ExamType type, const QString& no, ExamDetails& d)
{
    const bool oss = type == ExamType::Oss;
    auto& rs = state.rs;
    std::vector<CountField> counts = ossCounts();
    if (!oss)
        counts.resize(YgsCountFields);
    dao::Recordset* constants = oss ? rs.SabitRs.get() : rs.Sabit2Rs.get();
    if (seekExamRow(constants, QStringLiteral("S_NO"), no))
        readDescription(*constants, d, counts);
    dao::Recordset* keys = oss ? rs.CevapRs.get() : rs.Cevap2Rs.get();
    const QStringList keyFields = ossKeyFields(oss ? 8 : 4);
    if (seekExamRow(keys, QStringLiteral("S_No"), no))
        readKeys(*keys, d, keyFields);

    // The report key row holds exactly this exam: YGS, which has no second part,
    // clears the ÖSS keys and counts of part 2.
    QList<QPair<QString, QVariant>> values{{QStringLiteral("S_No"), no}};
    for (const QString& field : ossKeyFields(8))
        values.append({field, keyFields.contains(field) ? keyValue(d, field) : QVariant()});
    for (const CountField& f : ossCounts()) {
        if (!f.reportCopy)
            continue;
        const bool own = std::any_of(counts.begin(), counts.end(),
                                     [&](const CountField& c) { return c.count == f.count; });
        values.append({QString::fromLatin1(f.field), own ? d.counts.*f.count : QString()});
    }
    writeReportRow(rs.GeciciCevapRs.get(), values);
}

void loadFen(AppState& state, const QString& no, ExamDetails& d)
{
    auto& rs = state.rs;
    if (seekExamRow(rs.Sabit1Rs.get(), QStringLiteral("S_NO"), no)) {
        readDescription(*rs.Sabit1Rs, d,
                        {{"MatSS", &C::Math, false},
                         {"FenSS", &C::Science, false},
                         {"TurSS", &C::Turkish, false},
                         {"SosSS", &C::Social, false},
                         {"ingss", &C::English, false}},
                        QStringLiteral("0"));
        if (d.examDate.isEmpty())
            d.examDate = text::formatShortDate(QDate::currentDate());
    }
    if (seekExamRow(rs.Cevap1Rs.get(), QStringLiteral("S_No"), no))
        readKeys(*rs.Cevap1Rs, d, kFenKeyFields, QString(30, u' '));

    // The report copy always follows the confirmed exam, so that an exam without
    // a key never shows the key of the exam before it.
    QList<QPair<QString, QVariant>> values;
    for (const QString& field : kFenKeyFields)
        values.append({field, keyValue(d, field)});
    writeReportRow(rs.GeciciCevapFRs.get(), values);
}

void loadLys(AppState& state, int lysNo, const QString& no, ExamDetails& d)
{
    auto& rs = state.rs;
    dao::Recordset* constants[] = {rs.Sabit3Rs.get(), rs.Sabit4Rs.get(), rs.Sabit5Rs.get(),
                                   rs.Sabit6Rs.get()};
    dao::Recordset* row = constants[lysNo - 1];
    if (seekExamRow(row, QStringLiteral("S_NO"), no))
        readDescription(*row, d, lysCounts(lysNo));
}

void loadDbs(AppState& state, const QString& no, ExamDetails& d)
{
    auto& rs = state.rs;
    dao::Recordset* row = rs.SabitDbsRs.get();
    if (seekExamRow(row, QStringLiteral("S_NO"), no)) {
        d.constantsFound = true;
        d.institutionName = row->text(QStringLiteral("der_adi"));
        d.courseTitle = dbsCourseTitle(*row);
        d.examDate = dateText(row->value(QStringLiteral("tarih")));
        d.dbsQuestionCount = countText(row->value(QStringLiteral("SosSS")));
        d.description = row->text(QStringLiteral("Ders8"));
        const QVariant b = row->value(QStringLiteral("B"));
        d.separatePoints = holdsValue(b) && b.toDouble() == 1.0;
    }
    if (seekExamRow(rs.CevapDbsRs.get(), QStringLiteral("S_No"), no))
        readKeys(*rs.CevapDbsRs, d, kDbsKeyFields, QString(100, u' '));

    QList<QPair<QString, QVariant>> values{{QStringLiteral("S_No"), no}};
    for (const QString& field : kDbsKeyFields)
        values.append({field, d.key(field)});
    writeReportRow(rs.GeciciCevapDbsRs.get(), values);
}

void loadTani(AppState& state, const QString& no, ExamDetails& d)
{
    dao::Recordset* row = state.rs.Sabit7Rs.get();
    if (!seekExamRow(row, QStringLiteral("S_NO"), no))
        return;
    readDescription(*row, d,
                    {{"TurSS", &C::Turkish, false},
                     {"MatSS", &C::Math, false},
                     {"FenSS", &C::Science, false},
                     {"SosSS", &C::Social, false},
                     {"Ce5SS", &C::History, false},
                     {"Ce6SS", &C::Geography, false}},
                    QStringLiteral("0"));
    if (d.examDate.isEmpty())
        d.examDate = text::formatShortDate(QDate::currentDate());
    for (int i = 0; i < 6; ++i)
        d.courseNames[i] = row->text(QStringLiteral("Ders%1").arg(i + 1));
}

} // namespace

void loadExamDetails(AppState& state, ExamType type)
{
    app::ExamContext& exam = state.exam(type);
    ExamDetails details;
    const QString no = exam.examNo;
    if (isValidExamNumber(no)) {
        switch (type) {
        case ExamType::Oss:
        case ExamType::Ygs: loadOssOrYgs(state, type, no, details); break;
        case ExamType::Fen:
        case ExamType::Sbs: loadFen(state, no, details); break;
        case ExamType::Lys1:
        case ExamType::Lys2:
        case ExamType::Lys3:
        case ExamType::Lys4: loadLys(state, app::lysNumber(type), no, details); break;
        case ExamType::Dbs: loadDbs(state, no, details); break;
        case ExamType::Tani: loadTani(state, no, details); break;
        case ExamType::None: break;
        }
    }
    exam.details = std::move(details);
}

bool confirmExamNumber(AppState& state, ExamType type, const QString& number)
{
    if (type == ExamType::None || !isValidExamNumber(number))
        return false;
    state.exam(type).examNo = number;
    switch (type) {
    case ExamType::Ygs: db::CreateKonuYTable(state.MainDb.get(), number); break;
    case ExamType::Fen:
    case ExamType::Sbs: db::CreateKonuTable(state.MainDb.get(), number); break;
    case ExamType::Dbs:
        db::CreateKonuDTable(state.DbsDb.get(), number);
        // An evaluated exam's result table gets its group index when it lacks it.
        if (state.DbsDb && state.DbsDb->tableExists(QStringLiteral("oss") + number))
            db::ops::addIndexWhenMissing(
                state.DbsDb.get(), QStringLiteral("oss") + number,
                {QStringLiteral("GrupNo"), {QStringLiteral("E_Grno"), QStringLiteral("E_DERNO")}});
        break;
    default: break;
    }
    loadExamDetails(state, type);
    return true;
}

} // namespace kuta::exams
