#include "analysis/questionanalysis.h"

#include "app/appstate.h"
#include "db/layouts.h"
#include "db/schema.h"
#include "platform/dao/dao.h"
#include "platform/text/turkish.h"
#include "platform/text/vb.h"
#include "scoring/evaluation.h"

#include <QHash>

#include <sqlite3.h>

#include <algorithm>
#include <array>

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

// Makes the target anew from its catalogue layout, keeping the further fields a stored
// table has (other tools' columns); inside the caller's transaction.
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
        if (!db.dropTable(m.target))
            return false;
    }
    return db::ops::createTableWhenMissing(&db, layout);
}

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
        kept->reset(); // the table is made anew under it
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
    const QString countNames[7] = {QStringLiteral("A"),       QStringLiteral("B"), QStringLiteral("C"),
                                   QStringLiteral("D"),       QStringLiteral("E"), QStringLiteral("Bos"),
                                   QStringLiteral("gecersiz")};
    const QString percentNames[7] = {QStringLiteral("yuzdeA"), QStringLiteral("yuzdeB"),
                                     QStringLiteral("yuzdeC"), QStringLiteral("yuzdeD"),
                                     QStringLiteral("yuzdeE"), QStringLiteral("yuzdeBos"),
                                     QStringLiteral("yuzdeG")};
    std::array<int, 7> countCol{}, percentCol{};
    std::array<bool, 7> counted{};
    for (int c = 0; c < 7; ++c) {
        counted[size_t(c)] = c >= kOptions || c < m.options.size();
        countCol[size_t(c)] = counted[size_t(c)] ? target->fieldOrdinal(countNames[c]) : -1;
        percentCol[size_t(c)] = counted[size_t(c)] ? target->fieldOrdinal(percentNames[c]) : -1;
    }
    const int kitap = target->fieldOrdinal(QStringLiteral("Kitap"));
    const int label = target->fieldOrdinal(QStringLiteral("SozelSayisal"));
    const int soruNo = target->fieldOrdinal(QStringLiteral("SoruNo"));
    const int dogru = target->fieldOrdinal(QStringLiteral("Dogru"));
    const int grup = target->fieldOrdinal(QStringLiteral("Grup"));
    const int sNo = target->fieldOrdinal(QStringLiteral("S_No"));
    const bool wrote = db->withIndexesDeferred(m.target, [&] {
        for (const Block& block : blocks)
            for (int i = 0; i < maxQuestions; ++i)
                for (int s = 0; s < subjects; ++s) {
                    if (i >= counts[size_t(s)])
                        continue;
                    const Cell& cell = block.cells[size_t(offsets[size_t(s)] + i)];
                    if (!target->addNew() || !target->setValue(kitap, block.booklet) ||
                        !target->setValue(label, m.subjects[size_t(s)].label) ||
                        !target->setValue(soruNo, i + 1) || !target->setValue(dogru, QString(cell.key)) ||
                        !target->setValue(sNo, examNo))
                        return false;
                    if (scope == AnalysisScope::ByGroup && !target->setValue(grup, block.group))
                        return false;
                    for (size_t c = 0; c < 7; ++c) {
                        if (!counted[c])
                            continue;
                        const qint64 n = cell.counts[c];
                        if (n == 0 && m.unraised == UnraisedCount::Null)
                            continue; // stays empty, and so does its percentage
                        if (!target->setValue(countCol[c], n) ||
                            !target->setValue(percentCol[c], double(n) / double(block.students) * 100.0))
                            return false;
                    }
                    if (!target->update())
                        return false;
                    ++result.rows;
                }
        return true;
    });
    target.reset();
    if (!wrote || !db->commitTrans())
        return fail();
    if (hadKept)
        *kept = db->openTable(m.target);
    result.outcome = AnalysisOutcome::Done;
    return result;
}

} // namespace kuta::analysis
