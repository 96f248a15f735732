#include "analysis/questionanalysis.h"

#include "app/appstate.h"
#include "db/bulkinsert.h"
#include "db/layouts.h"
#include "db/schema.h"
#include "exams/examdetails.h"
#include "platform/dao/dao.h"
#include "platform/text/turkish.h"
#include "platform/text/vb.h"
#include "scoring/evaluation.h"

#include <QHash>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <optional>

namespace kuta::analysis {

using app::ExamType;

namespace {

using S = app::SharedRecordsets;

const std::vector<AnalysisSubject> kOssSubjects = {
    {QStringLiteral("Sözel - 1"), QStringLiteral("C_Soz1"), QStringLiteral("D_Soz1"), {}},
    {QStringLiteral("Sayısal - 1"), QStringLiteral("C_Say1"), QStringLiteral("D_Say1"), {}},
    {QStringLiteral("Sözel - 2"), QStringLiteral("C_Soz2"), QStringLiteral("D_Soz2"), {}},
    {QStringLiteral("Sayısal - 2"), QStringLiteral("C_Say2"), QStringLiteral("D_Say2"), {}},
};

const std::vector<AnalysisSubject> kFenSubjects = {
    {QStringLiteral("Fen Bilgisi"), QStringLiteral("E_CEVFEN"), QStringLiteral("FenCev%1"),
     QStringLiteral("FenSS")},
    {QStringLiteral("Matematik"), QStringLiteral("E_CEVMAT"), QStringLiteral("MatCev%1"),
     QStringLiteral("MatSS")},
    {QStringLiteral("Türkçe"), QStringLiteral("E_CEVTUR"), QStringLiteral("TurCev%1"),
     QStringLiteral("TurSS")},
    {QStringLiteral("Sosyal Bilgiler"), QStringLiteral("E_CEVSOS"), QStringLiteral("SosCev%1"),
     QStringLiteral("SosSS")},
    {QStringLiteral("Yabancı Dil"), QStringLiteral("E_CEVING"), QStringLiteral("IngCev%1"),
     QStringLiteral("ingss")},
};

const std::vector<AnalysisSubject> kYgsSubjects = {
    {QStringLiteral("Matematik"), QStringLiteral("C_Say1"), QStringLiteral("D_Say1"), {}, 0},
    {QStringLiteral("Fen"), QStringLiteral("C_Say1"), QStringLiteral("D_Say1"), {}, 50},
    {QStringLiteral("Türkçe"), QStringLiteral("C_Soz1"), QStringLiteral("D_Soz1"), {}, 0},
    {QStringLiteral("Sosyal"), QStringLiteral("C_Soz1"), QStringLiteral("D_Soz1"), {}, 50},
};

// A whole-exam member; its by-group twin comes from byGroup().
AnalysisMember whole(ExamType type, const QString& target, app::RecordsetMember kept,
                     const QString& bookletField, const QString& options,
                     std::vector<AnalysisSubject> subjects, int questions, UnraisedCount unraised)
{
    AnalysisMember m;
    m.type = type;
    m.target = target;
    m.keptRs = kept;
    m.bookletField = bookletField;
    m.options = options;
    m.subjects = std::move(subjects);
    m.questions = questions;
    m.unraised = unraised;
    return m;
}

// The by-group member of a whole-exam one.
AnalysisMember byGroup(AnalysisMember m, const QString& target, app::RecordsetMember kept,
                       const QString& groupField)
{
    m.scope = AnalysisScope::ByGroup;
    m.target = target;
    m.keptRs = kept;
    m.groupField = groupField;
    return m;
}

std::vector<AnalysisMember> buildMembers()
{
    std::vector<AnalysisMember> v;
    const AnalysisMember oss =
        whole(ExamType::Oss, QStringLiteral("Frekans"), &S::FrekansRs, QStringLiteral("KT"),
              QStringLiteral("ABCDE"), kOssSubjects, 60, UnraisedCount::Null);
    v.push_back(oss);
    v.push_back(byGroup(oss, QStringLiteral("frekans1"), &S::Frekans1Rs, QStringLiteral("Grno")));

    // Fen/SBS: the keys and question counts of the exam's key and constants rows, read
    // at every run.
    AnalysisMember fen =
        whole(ExamType::Fen, QStringLiteral("frekansF"), &S::FrekansFRs, QStringLiteral("E_KT"),
              QStringLiteral("ABCD"), kFenSubjects, 30, UnraisedCount::Zero);
    fen.keyBooklets = QStringLiteral("AB");
    fen.keySource = KeySource::KeyRow;
    v.push_back(fen);
    v.push_back(byGroup(fen, QStringLiteral("frekans1F"), &S::Frekans1FRs, QStringLiteral("E_Grno")));

    // DBS: one subject, the course, of as many questions as the constants row gives (at
    // most 120); booklet F (which the evaluation keeps) has no key of its own here. Both
    // runs rebuild their booklet-mapped table too.
    AnalysisSubject course{
        {}, QStringLiteral("E_CEVSOS"), QStringLiteral("sozel_%1"), QStringLiteral("SosSS")};
    course.courseLabel = true;
    AnalysisMember dbs =
        whole(ExamType::Dbs, QStringLiteral("Frekans"), &S::FrekansDbsRs, QStringLiteral("E_KT"),
              QStringLiteral("ABCDE"), {course}, 120, UnraisedCount::Null);
    dbs.keyBooklets = QStringLiteral("ABCDE");
    dbs.keySource = KeySource::KeyRow;
    dbs.mapped = QStringLiteral("Frekans2");
    dbs.mappedPreview = QStringLiteral("preFrekans2");
    v.push_back(dbs);
    AnalysisMember dbsGroup =
        byGroup(dbs, QStringLiteral("frekans1"), &S::Frekans1DbsRs, QStringLiteral("E_Grno"));
    dbsGroup.readOrder = QStringLiteral("E_Grno, E_DERNO"); // the groups one after the other
    dbsGroup.mapped = QStringLiteral("Frekans3");
    dbsGroup.mappedPreview = QStringLiteral("preFrekans3");
    v.push_back(dbsGroup);

    // YGS: two subjects in each pair of strings, 40 of the 50 positions of each read.
    // Each run makes both tables when they are missing.
    AnalysisMember ygs = whole(ExamType::Ygs, QStringLiteral("FrekansY"), nullptr, QStringLiteral("KT"),
                               QStringLiteral("ABCDE"), kYgsSubjects, 40, UnraisedCount::Zero);
    ygs.madeWhenMissing = {QStringLiteral("Frekans1Y"), QStringLiteral("FrekansY")};
    v.push_back(ygs);
    v.push_back(byGroup(ygs, QStringLiteral("Frekans1Y"), nullptr, QStringLiteral("Grno")));
    return v;
}

// Positions of the counts of a cell: the options, then blank and invalid.
constexpr int kOptions = 5;
constexpr int kBlank = 5;
constexpr int kInvalid = 6;

// The booklets of the mapped table: their PuanTablo columns, and (B to E) the stored
// question-number fields.
const QString kMappedBooklets = QStringLiteral("ABCDEF");
constexpr int kStoredNumbers = 4; // SoruNoB .. SoruNoE

struct Cell
{
    QChar key = u' '; // a null key (mapped rows no booklet-A student reached) stays empty
    std::array<qint64, 7> counts{};
};

// The students of one booklet (of one group) and the cells of its questions; in the
// mapped table, the students of one group (or all of them) and the booklet-A questions.
struct Block
{
    QString booklet, group;
    qint64 students = 0;
    std::vector<Cell> cells;
};

// The booklet-A question a booklet's question number leads to, for the booklets of
// kMappedBooklets: to[b][q] is the 0-based booklet-A question, -1 for none; and the
// number every booklet-A question bears in the booklets B to E (0 for none).
struct BookletMap
{
    std::array<std::vector<int>, 6> to;
    std::array<std::vector<int>, kStoredNumbers> numbers;
};

int countOf(const QVariant& value, int most)
{
    if (value.isNull())
        return 0;
    bool ok = false;
    const double n = value.toDouble(&ok);
    return ok && n > 0 ? std::min(int(n), most) : 0;
}

// A question number of PuanTablo: the leading number of its text as a 16-bit whole
// number, halves to the even neighbour ("3.5" is 4, "-3" is -3); 0 when the text holds
// none or one beyond that range.
int questionNumber(const QVariant& value)
{
    return value.isNull() ? 0 : text::CInt(text::Val(value.toString()));
}

// The exam's rows of PuanTablo read once: booklet A's questions 1..n mapped to their
// numbers in the other booklets. A question with no row (or an empty column) keeps 0
// there; when two questions bear one number in a booklet, the first question has it.
BookletMap readBookletMap(dao::Database& db, const QString& examNo, int questions)
{
    BookletMap map;
    std::array<std::vector<int>, 6> numbers;
    for (auto& n : numbers)
        n.assign(size_t(questions), 0);
    for (int i = 0; i < questions; ++i)
        numbers[0][size_t(i)] = i + 1;
    if (auto rows = db.openTable(QStringLiteral("PuanTablo"))) {
        std::vector<bool> seen(size_t(questions), false);
        const QString exam = examNo.trimmed();
        for (bool ok = rows->moveFirst(); ok && !rows->eof(); ok = rows->moveNext()) {
            if (rows->text(QStringLiteral("s_no")).trimmed() != exam)
                continue;
            bool whole = false;
            const int a = rows->text(QStringLiteral("A")).trimmed().toInt(&whole);
            if (!whole || a < 1 || a > questions || seen[size_t(a - 1)])
                continue; // the first row of a question is the one found
            seen[size_t(a - 1)] = true;
            for (int b = 1; b < kMappedBooklets.size(); ++b)
                numbers[size_t(b)][size_t(a - 1)] = questionNumber(rows->value(kMappedBooklets.mid(b, 1)));
        }
    }
    for (int b = 0; b < kMappedBooklets.size(); ++b) {
        std::vector<int>& to = map.to[size_t(b)];
        to.assign(size_t(questions) + 1, -1);
        for (int i = 0; i < questions; ++i) {
            const int q = numbers[size_t(b)][size_t(i)];
            if (q >= 1 && q <= questions && to[size_t(q)] < 0)
                to[size_t(q)] = i;
        }
    }
    for (int k = 0; k < kStoredNumbers; ++k)
        map.numbers[size_t(k)] = numbers[size_t(k) + 1];
    return map;
}

// True when a stored table is just what the layout makes: the same fields in the same
// order (names as spelt, types, sizes, empty-text rule, defaults) and the same indexes.
bool storedAs(const dao::TableDef& stored, const db::TableLayout& layout)
{
    const auto sameField = [](const dao::Field& a, const dao::Field& b) {
        return a.name == b.name && a.type == b.type && a.size == b.size &&
               a.allowZeroLength == b.allowZeroLength && a.defaultValue == b.defaultValue;
    };
    if (!std::equal(stored.fields().begin(), stored.fields().end(), layout.fields.begin(),
                    layout.fields.end(), sameField) ||
        stored.indexes().size() != layout.indexes.size())
        return false;
    for (const dao::Index& index : layout.indexes) {
        const auto have = stored.index(index.name);
        if (!have || have->name != index.name || have->fields != index.fields)
            return false;
    }
    return true;
}

db::DbKind dbKindOf(ExamType type)
{
    return app::info(type).db == app::WhichDb::Dbs ? db::DbKind::Dbs : db::DbKind::Main;
}

// Makes a table of the catalogue when it is missing; an existing one stays as it is.
bool makeWhenMissing(dao::Database& db, ExamType type, const QString& name)
{
    const db::TableLayout* catalogue = db::catalogueTable(dbKindOf(type), name);
    return catalogue && db::ops::createTableWhenMissing(&db, *catalogue);
}

// Makes a table an empty one of its catalogue layout, keeping the further fields a
// stored table has (other tools' columns); inside the caller's transaction. A stored
// table of that layout already is only emptied: changing no layout spares the schema
// reloads that every connection and recordset of the file would go through. A table
// that cannot be dropped or emptied fails it.
bool remakeTable(dao::Database& db, ExamType type, const QString& name)
{
    const db::TableLayout* catalogue = db::catalogueTable(dbKindOf(type), name);
    if (!catalogue)
        return false;
    db::TableLayout layout = *catalogue;
    if (const auto stored = db.tableDef(name)) {
        for (const dao::Field& f : stored->fields())
            if (!layout.field(f.name))
                layout.fields.push_back(f);
        if (storedAs(*stored, layout))
            return db.execute(QStringLiteral("DELETE FROM ") + dao::Database::quoteName(stored->name()));
        if (!db.dropTable(name))
            return false;
    }
    return db::ops::createTableWhenMissing(&db, layout);
}

// The ASCII characters, one after another: a key letter is bound from here.
constexpr std::array<char, 128> kAscii = [] {
    std::array<char, 128> a{};
    for (int c = 0; c < 128; ++c)
        a[size_t(c)] = char(c);
    return a;
}();

// Writes the rows of the target: the first through the data layer, the others through
// one prepared INSERT of the same fields (db::BulkInsert), holding the stored forms the
// data layer would give their values. Every text the rows hold and their largest count
// go through Recordset::setValue once beforehand, so a value the table refuses stops
// the run with the data layer's reason, before any row is written.
class TargetWriter
{
public:
    // With a booklet map the table is a mapped one: its rows also hold the numbers of
    // their question in the booklets B to E, and no count is ever left empty.
    TargetWriter(dao::Database& db, dao::Recordset& target, const AnalysisMember& m, AnalysisScope scope,
                 const QString& examNo, const std::vector<QString>& labels, const BookletMap* map = nullptr)
        : db_(db), target_(target), byGroup_(scope == AnalysisScope::ByGroup),
          nullUnraised_(!map && m.unraised == UnraisedCount::Null), examNo_(examNo), map_(map)
    {
        static const QString countNames[7] = {
            QStringLiteral("A"), QStringLiteral("B"),   QStringLiteral("C"),       QStringLiteral("D"),
            QStringLiteral("E"), QStringLiteral("Bos"), QStringLiteral("gecersiz")};
        static const QString percentNames[7] = {QStringLiteral("yuzdeA"), QStringLiteral("yuzdeB"),
                                                QStringLiteral("yuzdeC"), QStringLiteral("yuzdeD"),
                                                QStringLiteral("yuzdeE"), QStringLiteral("yuzdeBos"),
                                                QStringLiteral("yuzdeG")};
        for (int c = 0; c < 7; ++c) {
            counted_[size_t(c)] = c >= kOptions || c < m.options.size();
            countCol_[size_t(c)] = counted_[size_t(c)] ? target.fieldOrdinal(countNames[c]) : -1;
            percentCol_[size_t(c)] = counted_[size_t(c)] ? target.fieldOrdinal(percentNames[c]) : -1;
        }
        kitap_ = target.fieldOrdinal(QStringLiteral("Kitap"));
        label_ = target.fieldOrdinal(QStringLiteral("SozelSayisal"));
        soruNo_ = target.fieldOrdinal(QStringLiteral("SoruNo"));
        dogru_ = target.fieldOrdinal(QStringLiteral("Dogru"));
        grup_ = target.fieldOrdinal(QStringLiteral("Grup"));
        sNo_ = target.fieldOrdinal(QStringLiteral("S_No"));
        if (map_)
            for (int k = 0; k < kStoredNumbers; ++k)
                numberCol_[size_t(k)] =
                    target.fieldOrdinal(QStringLiteral("SoruNo") + kMappedBooklets.at(k + 1));
        for (const QString& label : labels)
            labels_.emplace_back(label);
    }

    // Gives every text of the rows and the largest count of each block to the data layer
    // once (the row is never stored), and prepares the INSERT.
    bool prepare(const std::vector<Block>& blocks)
    {
        const bool fit = [&] {
            if (!target_.addNew())
                return false;
            for (const Block& block : blocks) {
                if (!target_.setValue(kitap_, block.booklet))
                    return false;
                for (const db::BoundText& label : labels_)
                    if (!label.text().isEmpty() && !target_.setValue(label_, label.text()))
                        return false;
                if (!target_.setValue(sNo_, examNo_.text()) ||
                    (byGroup_ && !block.group.isEmpty() && !target_.setValue(grup_, block.group)) ||
                    !target_.setValue(countCol_[kBlank], block.students))
                    return false;
            }
            return true;
        }();
        target_.cancelUpdate();
        if (!fit)
            return false;
        // The fields written, each a parameter of the INSERT in this order.
        const std::array<int, 6> fixed = {kitap_, label_, soruNo_, dogru_, sNo_, byGroup_ ? grup_ : -1};
        auto use = [this](int ordinal) {
            if (ordinal < 0)
                return 0;
            columns_.push_back(ordinal);
            return int(columns_.size());
        };
        for (int ordinal : fixed)
            parameter_.push_back(use(ordinal));
        for (size_t c = 0; c < 7; ++c) {
            countParameter_[c] = counted_[c] ? use(countCol_[c]) : 0;
            percentParameter_[c] = counted_[c] ? use(percentCol_[c]) : 0;
        }
        for (size_t k = 0; k < size_t(kStoredNumbers); ++k)
            numberParameter_[k] = map_ ? use(numberCol_[k]) : 0;
        const QStringList all = target_.fieldNames();
        // An unraised count left empty keeps the field's default, as a new row does.
        for (int ordinal : columns_)
            defaults_.push_back(target_.fieldInfo(all.value(ordinal)).value_or(dao::Field{}).defaultValue);
        return insert_.prepare(db_, target_, columns_);
    }

    // Adds the row of one cell: question `question` of subject `subject` of the block.
    bool add(const Block& block, int subject, int question, const Cell& cell)
    {
        if (first_) {
            first_ = false;
            return addThroughRecordset(block, subject, question, cell);
        }
        if (&block != lastBlock_) {
            lastBlock_ = &block;
            booklet_.emplace(block.booklet);
            group_.emplace(block.group);
        }
        sqlite3_stmt* st = insert_.statement();
        booklet_->bind(st, parameter_[0]);
        // An empty label (a DBS exam without a course title) leaves SozelSayisal empty:
        // the field takes no empty text.
        if (labels_[size_t(subject)].text().isEmpty())
            sqlite3_bind_null(st, parameter_[1]);
        else
            labels_[size_t(subject)].bind(st, parameter_[1]);
        sqlite3_bind_int(st, parameter_[2], question);
        const char16_t key = cell.key.unicode();
        // A key past ASCII goes as BoundText binds a text: in UTF-8, in which SQLite takes
        // no U+FEFF or U+FFFE for a byte-order mark. It lives until the row is inserted.
        std::optional<db::BoundText> wideKey;
        if (cell.key.isNull())
            sqlite3_bind_null(st, parameter_[3]);
        else if (key < 0x80)
            sqlite3_bind_text(st, parameter_[3], &kAscii[key], 1, SQLITE_STATIC);
        else
            wideKey.emplace(QString(cell.key)).bind(st, parameter_[3]);
        examNo_.bind(st, parameter_[4]);
        if (parameter_[5]) {
            // A group number of blanks (or none) leaves Grup empty: the field takes no empty text.
            if (block.group.isEmpty())
                sqlite3_bind_null(st, parameter_[5]);
            else
                group_->bind(st, parameter_[5]);
        }
        for (size_t c = 0; c < 7; ++c) {
            if (!counted_[c])
                continue;
            const qint64 n = cell.counts[c];
            if (n == 0 && nullUnraised_) {
                bindDefault(st, countParameter_[c]);
                bindDefault(st, percentParameter_[c]);
                continue;
            }
            if (countParameter_[c])
                sqlite3_bind_int(st, countParameter_[c], int(n));
            if (percentParameter_[c] && block.students <= 0)
                bindDefault(st, percentParameter_[c]); // no percentage without students
            else if (percentParameter_[c])
                sqlite3_bind_double(st, percentParameter_[c], double(float(percent(n, block.students))));
        }
        if (map_)
            for (size_t k = 0; k < size_t(kStoredNumbers); ++k)
                sqlite3_bind_int(st, numberParameter_[k], map_->numbers[k][size_t(question - 1)]);
        return insert_.insert();
    }

private:
    static double percent(qint64 n, qint64 students) { return double(n) / double(students) * 100.0; }

    bool addThroughRecordset(const Block& block, int subject, int question, const Cell& cell)
    {
        if (!target_.addNew() || !target_.setValue(kitap_, block.booklet) ||
            (!labels_[size_t(subject)].text().isEmpty() &&
             !target_.setValue(label_, labels_[size_t(subject)].text())) ||
            !target_.setValue(soruNo_, question) ||
            (!cell.key.isNull() && !target_.setValue(dogru_, QString(cell.key))) ||
            !target_.setValue(sNo_, examNo_.text()) ||
            (byGroup_ && !block.group.isEmpty() && !target_.setValue(grup_, block.group)))
            return false;
        for (size_t c = 0; c < 7; ++c) {
            if (!counted_[c])
                continue;
            const qint64 n = cell.counts[c];
            if (n == 0 && nullUnraised_)
                continue; // stays empty, and so does its percentage
            if (!target_.setValue(countCol_[c], n) ||
                (block.students > 0 && !target_.setValue(percentCol_[c], percent(n, block.students))))
                return false;
        }
        if (map_)
            for (size_t k = 0; k < size_t(kStoredNumbers); ++k)
                if (!target_.setValue(numberCol_[k], map_->numbers[k][size_t(question - 1)]))
                    return false;
        return target_.update();
    }

    void bindDefault(sqlite3_stmt* st, int parameter) const
    {
        if (!parameter)
            return;
        const QVariant& value = defaults_[size_t(parameter - 1)];
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong: sqlite3_bind_int64(st, parameter, value.toLongLong()); break;
        case QMetaType::Double: sqlite3_bind_double(st, parameter, value.toDouble()); break;
        default: sqlite3_bind_null(st, parameter); break;
        }
    }

    dao::Database& db_;
    dao::Recordset& target_;
    bool byGroup_, nullUnraised_;
    db::BoundText examNo_;
    std::vector<db::BoundText> labels_;
    std::array<int, 7> countCol_{}, percentCol_{};
    std::array<bool, 7> counted_{};
    int kitap_ = -1, label_ = -1, soruNo_ = -1, dogru_ = -1, grup_ = -1, sNo_ = -1;
    std::vector<int> columns_, parameter_;
    std::vector<QVariant> defaults_;
    const BookletMap* map_;
    std::array<int, kStoredNumbers> numberCol_{}, numberParameter_{};
    std::array<int, 7> countParameter_{}, percentParameter_{};
    db::BulkInsert insert_;
    bool first_ = true;
    const Block* lastBlock_ = nullptr;
    std::optional<db::BoundText> booklet_, group_;
};

} // namespace

dao::Database* databaseOf(app::AppState& state, ExamType type)
{
    return app::info(type).db == app::WhichDb::Dbs ? state.DbsDb.get() : state.MainDb.get();
}

const std::vector<AnalysisMember>& analysisMembers()
{
    static const std::vector<AnalysisMember> members = buildMembers();
    return members;
}

const AnalysisMember* analysisMember(ExamType type, AnalysisScope scope)
{
    if (type == ExamType::None)
        return nullptr;
    for (const AnalysisMember& m : analysisMembers())
        if (m.scope == scope && app::info(m.type).examSlot == app::info(type).examSlot)
            return &m;
    return nullptr;
}

AnalysisResult runQuestionAnalysis(app::AppState& state, ExamType type, AnalysisScope scope,
                                   const scoring::EvaluationSteps& steps)
{
    AnalysisResult result;
    const AnalysisMember* member = analysisMember(type, scope);
    if (!member)
        return result;
    const AnalysisMember& m = *member;
    const app::ExamTypeInfo& facts = app::info(m.type);
    auto refuse = [&result](AnalysisOutcome outcome) {
        result.outcome = outcome;
        return result;
    };
    const QString examNo = state.exam(m.type).examNo;
    if (examNo.isEmpty())
        return refuse(AnalysisOutcome::NoExamNumber);
    dao::Database* db = databaseOf(state, m.type);
    const QString resultTable = facts.resultPrefix + examNo;
    if (!db || !db->tableExists(resultTable))
        return refuse(AnalysisOutcome::NotEvaluated);

    // Question counts, labels and keys, read once.
    const int subjects = int(m.subjects.size());
    std::vector<int> counts(size_t(subjects), m.questions);
    std::vector<QString> labels;
    for (const AnalysisSubject& subject : m.subjects)
        labels.push_back(subject.label);
    std::vector<std::vector<QString>> keys(size_t(subjects),
                                           std::vector<QString>(size_t(m.keyBooklets.size())));
    if (m.keySource == KeySource::KeyRow) {
        auto constants = scoring::examRow(*db, facts.constantsTable, examNo);
        if (!constants)
            return refuse(AnalysisOutcome::NoConstants);
        bool any = false;
        for (int s = 0; s < subjects; ++s) {
            const AnalysisSubject& subject = m.subjects[size_t(s)];
            counts[size_t(s)] = countOf(constants->value(subject.countField), m.questions);
            any = any || counts[size_t(s)] > 0;
            if (subject.courseLabel)
                labels[size_t(s)] = exams::dbsCourseTitle(*constants).left(15);
        }
        if (!any)
            return refuse(AnalysisOutcome::NoConstants);
        if (auto key = scoring::examRow(*db, facts.keyTable, examNo))
            for (int s = 0; s < subjects; ++s)
                for (int b = 0; b < m.keyBooklets.size(); ++b)
                    keys[size_t(s)][size_t(b)] =
                        key->text(m.subjects[size_t(s)].keyField.arg(m.keyBooklets[b]));
    }
    std::vector<int> offsets(size_t(subjects) + 1, 0);
    for (int s = 0; s < subjects; ++s)
        offsets[size_t(s) + 1] = offsets[size_t(s)] + counts[size_t(s)];
    const int maxQuestions = subjects ? *std::max_element(counts.begin(), counts.end()) : 0;
    const bool mapped = !m.mapped.isEmpty() && subjects > 0;
    const int mappedQuestions = mapped ? counts[0] : 0;
    const BookletMap bookletMap = mapped ? readBookletMap(*db, examNo, mappedQuestions) : BookletMap{};
    // The key letters of the mapped rows are booklet A's, from the key row.
    const int bookletA = m.keySource == KeySource::KeyRow ? int(m.keyBooklets.indexOf(u'A')) : -1;

    // The result fields, each read once (two subjects may share a string).
    const bool byGroup = scope == AnalysisScope::ByGroup;
    QStringList fields;
    auto columnOf = [&fields](const QString& field) {
        for (int c = 0; c < fields.size(); ++c)
            if (fields[c].compare(field, Qt::CaseInsensitive) == 0)
                return c;
        fields << field;
        return int(fields.size()) - 1;
    };
    const int bookletCol = columnOf(m.bookletField);
    const int groupCol = byGroup ? columnOf(m.groupField) : -1;
    std::vector<int> answerCol, keyCol;
    for (const AnalysisSubject& subject : m.subjects) {
        answerCol.push_back(columnOf(subject.answerField));
        keyCol.push_back(m.keySource == KeySource::ResultRow ? columnOf(subject.keyField) : -1);
    }
    QStringList quoted;
    for (const QString& f : fields)
        quoted << dao::Database::quoteName(f);
    QStringList order;
    for (const QString& f : m.readOrder.split(u',', Qt::SkipEmptyParts))
        order << dao::Database::quoteName(f.trimmed());
    // The rows are read once, with one prepared statement: the pass only reads, and the
    // data layer's row cache would cost more than the counting.
    const QString from = dao::Database::quoteName(resultTable);
    sqlite3* handle = db->handle();
    auto prepare = [handle](const QString& sql) {
        sqlite3_stmt* st = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(handle, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            st = nullptr;
        }
        return std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>(st, sqlite3_finalize);
    };
    auto count = prepare(QStringLiteral("SELECT count(*) FROM ") + from);
    auto rows =
        prepare(QStringLiteral("SELECT %1 FROM %2%3")
                    .arg(quoted.join(QStringLiteral(", ")), from,
                         order.isEmpty() ? QString()
                                         : QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "))));
    if (!count || !rows || sqlite3_step(count.get()) != SQLITE_ROW)
        return refuse(AnalysisOutcome::NotEvaluated);
    const qint64 total = sqlite3_column_int64(count.get(), 0);
    count.reset();
    sqlite3_stmt* row = rows.get();
    std::vector<QString> values(size_t(fields.size()));
    // The count a mark raises, by the mark as upper-cased: an option, blank or invalid;
    // -1 none. Looked up in a table for the ASCII marks that fill the answer strings.
    auto slotOf = [&m](QChar mark) {
        const QChar upper = text::UpperCaseChar(mark);
        const int option = m.options.indexOf(upper);
        return option >= 0 ? option : upper == u' ' ? kBlank : upper == u'*' ? kInvalid : -1;
    };
    std::array<int, 128> asciiSlot{};
    for (int c = 0; c < 128; ++c)
        asciiSlot[size_t(c)] = slotOf(QChar(c));
    auto raise = [&](Cell& cell, const QString& answers, int position) {
        if (position >= answers.size())
            return;
        const QChar mark = answers.at(position);
        const int slot = mark.unicode() < 128 ? asciiSlot[mark.unicode()] : slotOf(mark);
        if (slot >= 0)
            ++cell.counts[size_t(slot)];
    };
    std::vector<Block> blocks, mappedBlocks;
    // The blocks of one group (the one group of the whole exam): by booklet letter, and
    // the mapped block. The rows of a group mostly come one after the other, so the
    // group of the row before is tried first.
    struct GroupBlocks
    {
        QString group;
        int mapped = -1;
        std::array<int, 128> byAscii;
        QHash<char16_t, int> byOther;
    };
    std::vector<GroupBlocks> groups;
    QHash<QString, int> groupOf;
    QString lastRawGroup;
    int lastGroup = -1;
    auto newBlock = [](std::vector<Block>& list, const QString& booklet, const QString& group, int cells,
                       QChar key) {
        list.push_back(Block{booklet, group, 0, std::vector<Cell>(size_t(cells), Cell{key, {}})});
        return int(list.size()) - 1;
    };
    auto groupBlocks = [&](const QString& group) {
        groups.push_back(GroupBlocks{group, -1, {}, {}});
        groups.back().byAscii.fill(-1);
        if (mapped) // the whole exam's mapped rows stand even without students
            groups.back().mapped =
                newBlock(mappedBlocks, QStringLiteral("A"), group, mappedQuestions, QChar());
        return int(groups.size()) - 1;
    };
    if (!byGroup)
        lastGroup = groupBlocks(QString());
    {
        scoring::ProgressPacer pacer(steps, total);
        while (sqlite3_step(row) == SQLITE_ROW) {
            pacer.step(++result.students);
            for (int c = 0; c < fields.size(); ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, c));
                values[size_t(c)] = text ? dao::storedText(text, sqlite3_column_bytes(row, c)) : QString();
            }
            if (byGroup && (lastGroup < 0 || values[size_t(groupCol)] != lastRawGroup)) {
                lastRawGroup = values[size_t(groupCol)];
                const QString group = text::RTrim(lastRawGroup);
                auto found = groupOf.constFind(group);
                lastGroup = found != groupOf.constEnd() ? found.value()
                                                        : groupOf.insert(group, groupBlocks(group)).value();
            }
            GroupBlocks& inGroup = groups[size_t(lastGroup)];
            // Every student (of the group) is of the mapped table's divisor.
            Block* mappedBlock = mapped ? &mappedBlocks[size_t(inGroup.mapped)] : nullptr;
            if (mappedBlock)
                ++mappedBlock->students;
            const QString& letter = values[size_t(bookletCol)];
            bool blank = true;
            for (const QChar c : letter)
                blank = blank && c.isSpace();
            if (blank)
                continue; // a blank booklet adds nothing anywhere
            // The tables compare booklets without regard to case, so "a" counts with "A".
            const QChar bookletLetter = text::UpperCaseChar(letter.at(0));
            int& index = bookletLetter.unicode() < 128 ? inGroup.byAscii[bookletLetter.unicode()]
                                                       : inGroup.byOther[bookletLetter.unicode()];
            if (index < 0)
                index = newBlock(blocks, QString(bookletLetter), inGroup.group, offsets.back(), QChar(u' '));
            const QString& booklet = blocks[size_t(index)].booklet;
            Block& block = blocks[size_t(index)];
            ++block.students;
            const int keyBooklet = m.keyBooklets.indexOf(booklet);
            for (int s = 0; s < subjects; ++s) {
                const QString& answers = values[size_t(answerCol[size_t(s)])];
                QString key;
                if (m.keySource == KeySource::ResultRow)
                    key = values[size_t(keyCol[size_t(s)])];
                else if (keyBooklet >= 0)
                    key = keys[size_t(s)][size_t(keyBooklet)];
                const int offset = m.subjects[size_t(s)].offset;
                Cell* cell = block.cells.data() + offsets[size_t(s)];
                const int n = counts[size_t(s)];
                for (int i = 0; i < n; ++i, ++cell) {
                    cell->key = offset + i < key.size() ? key.at(offset + i) : QChar(u' ');
                    raise(*cell, answers, offset + i);
                }
            }
            // The mapped rows: booklet A writes the key letters, every booklet A to F its
            // marks at the booklet-A question its question number leads to.
            const int mappedBooklet = mapped ? kMappedBooklets.indexOf(booklet) : -1;
            if (mappedBooklet < 0)
                continue;
            const std::vector<int>& to = bookletMap.to[size_t(mappedBooklet)];
            const QString& answers = values[size_t(answerCol[0])];
            const QString keyA = bookletA >= 0 ? keys[0][size_t(bookletA)] : QString();
            for (int q = 1; q <= mappedQuestions; ++q) {
                const int i = to[size_t(q)];
                if (i < 0)
                    continue;
                Cell& cell = mappedBlock->cells[size_t(i)];
                if (mappedBooklet == 0)
                    cell.key = i < keyA.size() ? keyA.at(i) : QChar(u' ');
                raise(cell, answers, q - 1);
            }
        }
    }
    rows.reset();

    // One transaction replaces the target's rows and the mapped table.
    if (steps.status)
        steps.status(texts::Percentages);
    std::unique_ptr<dao::Recordset>* kept = m.keptRs ? &(state.rs.*m.keptRs) : nullptr;
    const bool hadKept = kept && *kept;
    if (hadKept)
        kept->reset(); // the table is made anew under it
    auto fail = [&]() {
        result.detail = db->lastError();
        db->rollback();
        if (hadKept)
            *kept = db->openTable(m.target);
        result.outcome = AnalysisOutcome::WriteFailed;
        result.rows = result.mappedRows = 0;
        return result;
    };
    if (!db->beginTrans()) {
        result.detail = db->lastError();
        if (hadKept)
            *kept = db->openTable(m.target);
        return refuse(AnalysisOutcome::WriteFailed);
    }
    for (const QString& table : m.madeWhenMissing)
        if (!makeWhenMissing(*db, m.type, table))
            return fail();
    if (!remakeTable(*db, m.type, m.target))
        return fail();
    auto target = db->openTable(m.target);
    if (!target)
        return fail();
    // The rows go in with the indexes in place: setting them aside and building them
    // afterwards changes the layout and was measured slower.
    const bool wrote = [&] {
        TargetWriter writer(*db, *target, m, scope, examNo, labels);
        if (!writer.prepare(blocks))
            return false;
        for (const Block& block : blocks)
            for (int i = 0; i < maxQuestions; ++i)
                for (int s = 0; s < subjects; ++s) {
                    if (i >= counts[size_t(s)])
                        continue;
                    if (!writer.add(block, s, i + 1, block.cells[size_t(offsets[size_t(s)] + i)]))
                        return false;
                    ++result.rows;
                }
        return true;
    }();
    target.reset();
    if (!wrote)
        return fail();
    if (mapped) {
        if (!remakeTable(*db, m.type, m.mapped))
            return fail();
        auto table = db->openTable(m.mapped);
        if (!table)
            return fail();
        const bool wroteMapped = [&] {
            TargetWriter writer(*db, *table, m, scope, examNo, labels, &bookletMap);
            if (!writer.prepare(mappedBlocks))
                return false;
            for (const Block& block : mappedBlocks)
                for (int i = 0; i < mappedQuestions; ++i) {
                    if (!writer.add(block, 0, i + 1, block.cells[size_t(i)]))
                        return false;
                    ++result.mappedRows;
                }
            return true;
        }();
        table.reset();
        if (!wroteMapped)
            return fail();
    }
    if (!db->commitTrans())
        return fail();
    if (hadKept)
        *kept = db->openTable(m.target);
    result.outcome = AnalysisOutcome::Done;
    return result;
}

} // namespace kuta::analysis
