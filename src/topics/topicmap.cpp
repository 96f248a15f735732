// The question-topic maps.
#include "topics/topicmap.h"

#include "platform/dao/dao.h"

namespace kuta::topics {

namespace {

// kIndex names the index that seekQuestion searches by, while kExam and kQuestion name the columns
// that saveTopicColumn writes into each row.
const QString kIndex = QStringLiteral("s_no");
const QString kExam = QStringLiteral("s_No");
const QString kQuestion = QStringLiteral("SoruNo");

std::unique_ptr<dao::Recordset> openMap(dao::Database* db, const QString& table)
{
    // Null when the table name is empty, cannot be quoted or is not in the database; a recordset
    // that refuses the index is also dropped, so every recordset handed on can be searched with
    // seek.
    if (!db || table.isEmpty() || dao::Database::quoteName(table).isEmpty() || !db->tableExists(table))
        return nullptr;
    auto rs = db->openTable(table);
    if (rs && !rs->setIndex(kIndex))
        return nullptr;
    return rs;
}

// The map with its column, or null with the reason in `outcome`.
std::unique_ptr<dao::Recordset> openColumn(dao::Database* db, const QString& table, const QString& column,
                                           MapOutcome* outcome)
{
    auto rs = openMap(db, table);
    if (!rs)
        *outcome = MapOutcome::NoMap;
    else if (column.isEmpty() || rs->fieldOrdinal(column) < 0)
        *outcome = MapOutcome::NoColumn;
    else
        return rs;
    return nullptr;
}

bool seekQuestion(dao::Recordset& rs, const QString& examNo, int question)
{
    // The seek matches both index keys at once: the exam number as held and the question as
    // decimal text, so question 7 is looked up as "7"; a question counts as found only when the
    // seek succeeds and reports a match.
    return rs.seek(QStringLiteral("="), {examNo, QString::number(question)}) && !rs.noMatch();
}

} // namespace

QString mapColumnFor(const std::vector<MapColumn>& rules, const QString& subject, const QString& booklet)
{
    // The first rule with the same subject and booklet wins, so a later duplicate line is never
    // used.
    for (const MapColumn& r : rules)
        if (r.subject == subject && r.booklet == booklet)
            return r.column;
    return {};
}

MapColumnLoad loadTopicColumn(dao::Database* db, const QString& table, const QString& examNo,
                              const QString& column, int questions)
{
    MapColumnLoad load;
    // The codes are sized before the map is opened, so even a failed load gives one empty entry
    // per question; a negative count gives none.
    load.codes.assign(size_t(std::max(0, questions)), std::nullopt);
    auto rs = openColumn(db, table, column, &load.outcome);
    if (!rs)
        return load;
    // With no rows at all, every question keeps no code and no seek is tried.
    load.hasRows = rs->recordCount() > 0;
    if (!load.hasRows)
        return load;
    for (int q = 1; q <= questions; ++q)
        if (seekQuestion(*rs, examNo, q))
            load.codes[size_t(q - 1)] = rs->text(column).trimmed();
    return load;
}

MapSave saveTopicColumn(dao::Database* db, const QString& table, const QString& examNo, const QString& column,
                        const QStringList& codes)
{
    MapSave result;
    auto rs = openColumn(db, table, column, &result.outcome);
    if (!rs)
        return result;
    // Each failure path drops the pending edit or addition, rolls the transaction back and reports
    // the database's reason, so a partial save never stays.
    auto fail = [&] {
        result.outcome = MapOutcome::WriteFailed;
        result.error = db->lastError();
        rs->cancelUpdate();
        db->rollback();
        return result;
    };
    if (!db->beginTrans())
        return fail();
    for (int q = 1; q <= codes.size(); ++q) {
        const bool found = seekQuestion(*rs, examNo, q);
        // An empty code is stored as a single blank, so the column is never left empty for a
        // question that was written.
        const QString code = codes[q - 1].isEmpty() ? QStringLiteral(" ") : codes[q - 1];
        // The first failed write stops the save: the transaction may have ended with it.
        if (!(found ? rs->edit() : rs->addNew()) || !rs->setValue(kExam, examNo) ||
            !rs->setValue(kQuestion, QString::number(q)) || !rs->setValue(column, code) || !rs->update())
            return fail();
    }
    if (!db->commitTrans())
        return fail();
    return result;
}

} // namespace kuta::topics
