#include "analysis/questionanalysis.h"

#include "app/appstate.h"
#include "db/layouts.h"
#include "db/schema.h"
#include "platform/dao/dao.h"
#include "platform/dao/dbfiles.h"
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

std::vector<AnalysisMember> buildMembers()
{
    std::vector<AnalysisMember> v;
    AnalysisMember oss;
    oss.type = ExamType::Oss;
    oss.target = QStringLiteral("Frekans");
    oss.keptRs = &S::FrekansRs;
    oss.bookletField = QStringLiteral("KT");
    oss.options = QStringLiteral("ABCDE");
    oss.subjects = kOssSubjects;
    oss.questions = 60;
    v.push_back(oss);

    AnalysisMember ossGroup = oss;
    ossGroup.scope = AnalysisScope::ByGroup;
    ossGroup.target = QStringLiteral("frekans1");
    ossGroup.keptRs = &S::Frekans1Rs;
    ossGroup.groupField = QStringLiteral("Grno");
    v.push_back(ossGroup);

    AnalysisMember fen;
    fen.type = ExamType::Fen;
    fen.target = QStringLiteral("frekansF");
    fen.keptRs = &S::FrekansFRs;
    fen.bookletField = QStringLiteral("E_KT");
    fen.options = QStringLiteral("ABCD");
    fen.keyBooklets = QStringLiteral("AB");
    fen.subjects = kFenSubjects;
    fen.keySource = KeySource::KeyRow;
    fen.questions = 30;
    fen.unraised = UnraisedCount::Zero;
    v.push_back(fen);
    return v;
}

// Positions of the counts of a cell: the options, then blank and invalid.
constexpr int kOptions = 5;
constexpr int kBlank = 5;
constexpr int kInvalid = 6;

struct Cell
{
    QChar key = u' ';
    std::array<qint64, 7> counts{};
};

// The students of one booklet (of one group) and the cells of its questions.
struct Block
{
    QString booklet, group;
    qint64 students = 0;
    std::vector<Cell> cells;
};

int countOf(const QVariant& value, int most)
{
    if (value.isNull())
        return 0;
    bool ok = false;
    const double n = value.toDouble(&ok);
    return ok && n > 0 ? std::min(int(n), most) : 0;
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

// Makes the target an empty table of its catalogue layout, keeping the further fields a
// stored table has (other tools' columns); inside the caller's transaction. A stored
// table of that layout already is only emptied: changing no layout spares the schema
// reloads that every connection and recordset of the file would go through.
bool remakeTarget(dao::Database& db, const AnalysisMember& m)
{
    const db::DbKind kind = app::info(m.type).db == app::WhichDb::Dbs ? db::DbKind::Dbs : db::DbKind::Main;
    const db::TableLayout* catalogue = db::catalogueTable(kind, m.target);
    if (!catalogue)
        return false;
    db::TableLayout layout = *catalogue;
    if (const auto stored = db.tableDef(m.target)) {
        for (const dao::Field& f : stored->fields())
            if (!layout.field(f.name))
                layout.fields.push_back(f);
        if (storedAs(*stored, layout))
            return db.execute(QStringLiteral("DELETE FROM ") + dao::Database::quoteName(stored->name()));
        if (!db.dropTable(m.target))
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

// A text bound as the data layer binds it: SQLite stores the UTF-8 it makes of the
// UTF-16, which for valid UTF-16 is Qt's UTF-8, made once here.
class BoundText
{
public:
    explicit BoundText(const QString& text)
        : text_(text), utf8_(QStringView(text).isValidUtf16() ? text.toUtf8() : QByteArray())
    {
    }
    const QString& text() const { return text_; }
    void bind(sqlite3_stmt* st, int parameter) const
    {
        if (text_.isEmpty() || !utf8_.isEmpty())
            sqlite3_bind_text(st, parameter, utf8_.constData(), int(utf8_.size()), SQLITE_STATIC);
        else
            sqlite3_bind_text16(st, parameter, text_.utf16(), int(text_.size() * 2), SQLITE_STATIC);
    }

private:
    QString text_;
    QByteArray utf8_;
};

// Writes the rows of the target. The first row goes in through the data layer, which
// gives it the rowid its rules give a new row (above every rowid a recordset held);
// the others follow it through one prepared INSERT of the same fields, holding the
// stored forms the data layer would give their values: the per-value conversions of
// Recordset::setValue cost more than the writing itself. Every text the rows hold and
// their largest count go through Recordset::setValue once beforehand, so a value the
// table refuses stops the run with the data layer's reason, before any row is written.
// The rows go in inside the caller's transaction, after the target was emptied or made
// anew (which told every recordset of the file that its rows changed), and nothing reads
// the table until the transaction ends.
class TargetWriter
{
public:
    TargetWriter(dao::Database& db, dao::Recordset& target, const AnalysisMember& m, AnalysisScope scope,
                 const QString& examNo)
        : db_(db), target_(target), byGroup_(scope == AnalysisScope::ByGroup),
          nullUnraised_(m.unraised == UnraisedCount::Null), examNo_(examNo)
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
        for (const AnalysisSubject& subject : m.subjects)
            labels_.emplace_back(subject.label);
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
                for (const BoundText& label : labels_)
                    if (!target_.setValue(label_, label.text()))
                        return false;
                if (!target_.setValue(sNo_, examNo_.text()) ||
                    (byGroup_ && !target_.setValue(grup_, block.group)) ||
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
        QStringList names, marks;
        const QStringList all = target_.fieldNames();
        for (int ordinal : columns_) {
            names << dao::Database::quoteName(all.value(ordinal));
            marks << QStringLiteral("?%1").arg(marks.size() + 1);
            // An unraised count left empty keeps the field's default, as a new row does.
            defaults_.push_back(target_.fieldInfo(all.value(ordinal)).value_or(dao::Field{}).defaultValue);
        }
        const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(dao::Database::quoteName(target_.tableName()),
                                        names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))
                                   .toUtf8();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_.handle(), sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            return failed();
        }
        insert_.reset(st);
        return true;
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
        sqlite3_stmt* st = insert_.get();
        booklet_->bind(st, parameter_[0]);
        labels_[size_t(subject)].bind(st, parameter_[1]);
        sqlite3_bind_int(st, parameter_[2], question);
        const char16_t key = cell.key.unicode();
        if (key < 0x80)
            sqlite3_bind_text(st, parameter_[3], &kAscii[key], 1, SQLITE_STATIC);
        else
            sqlite3_bind_text16(st, parameter_[3], &key, 2, SQLITE_TRANSIENT);
        examNo_.bind(st, parameter_[4]);
        if (parameter_[5])
            group_->bind(st, parameter_[5]);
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
            if (percentParameter_[c])
                sqlite3_bind_double(st, percentParameter_[c], double(float(percent(n, block.students))));
        }
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        return rc == SQLITE_DONE || failed();
    }

private:
    static double percent(qint64 n, qint64 students) { return double(n) / double(students) * 100.0; }

    bool addThroughRecordset(const Block& block, int subject, int question, const Cell& cell)
    {
        if (!target_.addNew() || !target_.setValue(kitap_, block.booklet) ||
            !target_.setValue(label_, labels_[size_t(subject)].text()) ||
            !target_.setValue(soruNo_, question) || !target_.setValue(dogru_, QString(cell.key)) ||
            !target_.setValue(sNo_, examNo_.text()) || (byGroup_ && !target_.setValue(grup_, block.group)))
            return false;
        for (size_t c = 0; c < 7; ++c) {
            if (!counted_[c])
                continue;
            const qint64 n = cell.counts[c];
            if (n == 0 && nullUnraised_)
                continue; // stays empty, and so does its percentage
            if (!target_.setValue(countCol_[c], n) ||
                !target_.setValue(percentCol_[c], percent(n, block.students)))
                return false;
        }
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

    // Leaves SQLite's reason with the database, as its own writes do (the cause, too, of a
    // transaction SQLite ended on its own).
    bool failed()
    {
        sqlite3* h = db_.handle();
        return db_.fail(QStringLiteral("Kayıt eklenemedi: %1")
                            .arg(dao::turkishSqliteMessage(sqlite3_extended_errcode(h),
                                                           QString::fromUtf8(sqlite3_errmsg(h)))));
    }

    dao::Database& db_;
    dao::Recordset& target_;
    bool byGroup_, nullUnraised_;
    BoundText examNo_;
    std::vector<BoundText> labels_;
    std::array<int, 7> countCol_{}, percentCol_{};
    std::array<bool, 7> counted_{};
    int kitap_ = -1, label_ = -1, soruNo_ = -1, dogru_ = -1, grup_ = -1, sNo_ = -1;
    std::vector<int> columns_, parameter_;
    std::vector<QVariant> defaults_;
    std::array<int, 7> countParameter_{}, percentParameter_{};
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> insert_{nullptr, sqlite3_finalize};
    bool first_ = true;
    const Block* lastBlock_ = nullptr;
    std::optional<BoundText> booklet_, group_;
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

    // Question counts and keys, read once.
    const int subjects = int(m.subjects.size());
    std::vector<int> counts(size_t(subjects), m.questions);
    std::vector<std::vector<QString>> keys(size_t(subjects),
                                           std::vector<QString>(size_t(m.keyBooklets.size())));
    if (m.keySource == KeySource::KeyRow) {
        auto constants = scoring::examRow(*db, facts.constantsTable, examNo);
        if (!constants)
            return refuse(AnalysisOutcome::NoConstants);
        bool any = false;
        for (int s = 0; s < subjects; ++s) {
            counts[size_t(s)] = countOf(constants->value(m.subjects[size_t(s)].countField), m.questions);
            any = any || counts[size_t(s)] > 0;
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

    // One pass over the result rows.
    QStringList fields{m.bookletField};
    if (scope == AnalysisScope::ByGroup)
        fields << m.groupField;
    for (const AnalysisSubject& subject : m.subjects) {
        fields << subject.answerField;
        if (m.keySource == KeySource::ResultRow)
            fields << subject.keyField;
    }
    QStringList quoted;
    for (const QString& f : fields)
        quoted << dao::Database::quoteName(f);
    // The rows are read once, in the table's order, with one prepared statement: the pass
    // only reads, and the data layer's row cache would cost more than the counting.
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
    auto rows = prepare(QStringLiteral("SELECT %1 FROM %2").arg(quoted.join(QStringLiteral(", ")), from));
    if (!count || !rows || sqlite3_step(count.get()) != SQLITE_ROW)
        return refuse(AnalysisOutcome::NotEvaluated);
    const qint64 total = sqlite3_column_int64(count.get(), 0);
    count.reset();
    sqlite3_stmt* row = rows.get();
    auto column = [row](int c) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, c));
        return text ? QString::fromUtf8(text, sqlite3_column_bytes(row, c)) : QString();
    };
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
    std::vector<Block> blocks;
    QHash<QString, int> blockOf;
    {
        scoring::ProgressPacer pacer(steps, total);
        const bool byGroup = scope == AnalysisScope::ByGroup;
        while (sqlite3_step(row) == SQLITE_ROW) {
            pacer.step(++result.students);
            int col = 0;
            const QString letter = column(col++);
            // The tables compare booklets without regard to case, so "a" counts with "A".
            const QString booklet =
                letter.trimmed().isEmpty() ? QString() : QString(text::UpperCaseChar(letter.at(0)));
            QString group;
            if (byGroup)
                group = text::RTrim(column(col++));
            if (booklet.isEmpty())
                continue; // a blank booklet adds nothing anywhere
            const QString blockKey = group + QChar(0x1f) + booklet;
            auto found = blockOf.constFind(blockKey);
            int index;
            if (found == blockOf.constEnd()) {
                index = int(blocks.size());
                blockOf.insert(blockKey, index);
                blocks.push_back(Block{booklet, group, 0, std::vector<Cell>(size_t(offsets.back()))});
            } else {
                index = found.value();
            }
            Block& block = blocks[size_t(index)];
            ++block.students;
            const int keyBooklet = m.keyBooklets.indexOf(booklet);
            for (int s = 0; s < subjects; ++s) {
                const QString answers = column(col++);
                QString key;
                if (m.keySource == KeySource::ResultRow)
                    key = column(col++);
                else if (keyBooklet >= 0)
                    key = keys[size_t(s)][size_t(keyBooklet)];
                Cell* cell = block.cells.data() + offsets[size_t(s)];
                const int n = counts[size_t(s)];
                for (int i = 0; i < n; ++i, ++cell) {
                    cell->key = i < key.size() ? key.at(i) : QChar(u' ');
                    if (i >= answers.size())
                        continue;
                    const QChar mark = answers.at(i);
                    const int slot = mark.unicode() < 128 ? asciiSlot[mark.unicode()] : slotOf(mark);
                    if (slot >= 0)
                        ++cell->counts[size_t(slot)];
                }
            }
        }
    }
    rows.reset();

    // One transaction replaces the target's rows.
    if (steps.status)
        steps.status(texts::Percentages);
    std::unique_ptr<dao::Recordset>* kept = m.keptRs ? &(state.rs.*m.keptRs) : nullptr;
    const bool hadKept = kept && *kept;
    if (hadKept)
        kept->reset(); // the table is emptied or made anew under it
    auto fail = [&]() {
        result.detail = db->lastError();
        db->rollback();
        if (hadKept)
            *kept = db->openTable(m.target);
        result.outcome = AnalysisOutcome::WriteFailed;
        return result;
    };
    if (!db->beginTrans()) {
        result.detail = db->lastError();
        if (hadKept)
            *kept = db->openTable(m.target);
        return refuse(AnalysisOutcome::WriteFailed);
    }
    if (!remakeTarget(*db, m))
        return fail();
    auto target = db->openTable(m.target);
    if (!target)
        return fail();
    const bool wrote = [&] {
        TargetWriter writer(*db, *target, m, scope, examNo);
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
    if (!wrote || !db->commitTrans())
        return fail();
    if (hadKept)
        *kept = db->openTable(m.target);
    result.outcome = AnalysisOutcome::Done;
    return result;
}

} // namespace kuta::analysis
