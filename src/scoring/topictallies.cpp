/*
 * Accumulates asked, right and wrong counts per pair of student number and topic code, then writes
 * them to a table. Both names are keyed by their Turkish-folded text, so texts differing only in
 * case share one key. SheetTally gathers one sheet's counts by topic index and hands them to
 * TopicTallies in a single pass. replaceTopicTallies empties the target table and refills it from
 * the rows in their order of first appearance.
 */
#include "scoring/topictallies.h"

#include "db/bulkinsert.h"
#include "platform/dao/dao.h"
#include "platform/text/turkish.h"

#include <sqlite3.h>

#include <optional>

namespace kuta::scoring {

void TopicTallies::add(const QString& studentNo, const QString& code, Outcome outcome)
{
    add(studentNo, code, TopicTally{1, outcome == Outcome::Right, outcome == Outcome::Wrong});
}

void TopicTallies::add(const QString& studentNo, const QString& code, const TopicTally& counts)
{
    add(student(studentNo), this->code(code), counts);
}

// keys maps a folded text to its key, latest holds per key the index in texts of the spelling last
// seen, and texts grows with every change of spelling. For example, "ab12" then "AB12" share key
// 0, and texts becomes ["ab12", "AB12"] with latest[0] = 1. Going back to "ab12" appends it again
// rather than reusing index 0.
TopicTallies::Name TopicTallies::nameOf(Names& names, const QString& text)
{
    const QString folded = text::FoldTurkish(text);
    auto it = names.keys.constFind(folded);
    if (it == names.keys.constEnd()) {
        it = names.keys.insert(folded, int(names.latest.size()));
        names.latest.push_back(int(names.texts.size()));
        names.texts.push_back(text);
    }
    int& latest = names.latest[size_t(*it)];
    if (names.texts[size_t(latest)] != text) {
        latest = int(names.texts.size());
        names.texts.push_back(text);
    }
    return Name{*it, latest};
}

TopicTallies::Name TopicTallies::student(const QString& studentNo)
{
    return nameOf(students_, studentNo);
}

TopicTallies::Name TopicTallies::code(const QString& code)
{
    return nameOf(codes_, code);
}

void TopicTallies::add(Name student, Name code, const TopicTally& counts)
{
    // Student key in the high 32 bits, code key in the low 32; both are non-negative indexes, so
    // distinct pairs never collide.
    const quint64 key = (quint64(quint32(student.key)) << 32) | quint32(code.key);
    auto it = at_.find(key);
    if (it == at_.end()) {
        it = at_.insert(key, quint32(rows_.size()));
        // The row keeps the spellings current when the pair was first added; later spellings don't
        // rename it.
        rows_.push_back(Row{student.text, code.text});
    }
    Row& row = rows_[*it];
    row.asked += counts.asked;
    row.right += counts.right;
    row.wrong += counts.wrong;
}

void SheetTally::count(int topic, bool right, bool wrong)
{
    if (size_t(topic) >= counts_.size())
        counts_.resize(size_t(topic) + 1);
    TopicTally& t = counts_[size_t(topic)];
    // asked is zero only before the topic's first count in this sheet, because addTo resets each
    // met topic, so met_ lists each topic once in order of first meeting.
    if (t.asked == 0)
        met_.push_back(topic);
    ++t.asked;
    t.right += right;
    t.wrong += wrong;
}

void SheetTally::addTo(TopicTallies& tallies, const QString& studentNo, const QStringList& codes)
{
    if (met_.empty())
        return;
    const TopicTallies::Name student = tallies.student(studentNo);
    for (int topic : met_) {
        if (size_t(topic) >= codeNames_.size())
            codeNames_.resize(size_t(topic) + 1);
        TopicTallies::Name& code = codeNames_[size_t(topic)];
        // A topic's code is read from codes the first time any sheet meets it and cached for every
        // later call.
        if (code.key < 0)
            code = tallies.code(codes[topic]);
        tallies.add(student, code, counts_[size_t(topic)]);
        // Cleared so the next sheet starts from zero and re-registers the topic in met_.
        counts_[size_t(topic)] = {};
    }
    met_.clear();
}

bool replaceTopicTallies(dao::Database& db, const QString& table,
                         void (*create)(dao::Database*, const QString&), const TopicTallies& tallies)
{
    const QString quoted = dao::Database::quoteName(table);
    if (quoted.isEmpty())
        return false;
    // The table is made only when missing; the second existence check catches a create that did
    // nothing.
    if (!db.tableExists(table))
        create(&db, table);
    if (!db.tableExists(table) || !db.execute(QStringLiteral("DELETE FROM ") + quoted))
        return false;
    // Empty tallies still leave the table emptied.
    if (tallies.rows().empty())
        return true;
    // Many rows go in at once: the index is built after them.
    return db.withIndexesDeferred(table, [&] {
        auto rs = db.openTable(table);
        if (!rs)
            return false;
        const QString names[] = {QStringLiteral("E_DERNO"), QStringLiteral("Sec_Kod"), QStringLiteral("Sor"),
                                 QStringLiteral("Dog"), QStringLiteral("Yan")};
        std::vector<int> field;
        for (const QString& name : names)
            field.push_back(rs->fieldOrdinal(name));
        // -1 when the field size is unknown, so left() keeps the whole text.
        auto size = [&](int f) {
            const auto info = rs->fieldInfo(names[f]);
            return info && info->size > 0 ? info->size : -1;
        };
        // Each text cut to its field once; an empty one stays Null (no value given).
        auto cut = [](const std::vector<QString>& texts, int size) {
            std::vector<std::optional<db::BoundText>> values;
            values.reserve(texts.size());
            for (const QString& text : texts)
                values.push_back(text.isEmpty() ? std::nullopt
                                                : std::optional(db::BoundText(text.left(size))));
            return values;
        };
        const auto numbers = cut(tallies.studentNos(), size(0)), codes = cut(tallies.codes(), size(1));
        const auto& rows = tallies.rows();
        // The first row through the data layer; the counts are Single, stored rounded to float.
        const TopicTallies::Row& first = rows.front();
        const auto& firstNumber = numbers[size_t(first.studentNo)];
        const auto& firstCode = codes[size_t(first.code)];
        if (!rs->addNew() || (firstNumber && !rs->setValue(field[0], firstNumber->text())) ||
            (firstCode && !rs->setValue(field[1], firstCode->text())) ||
            !rs->setValue(field[2], first.asked) || !rs->setValue(field[3], first.right) ||
            !rs->setValue(field[4], first.wrong) || !rs->update())
            return false;
        db::BulkInsert insert;
        // The statement's parameters 1 to 5 follow field's order: number, code, asked, right,
        // wrong.
        if (!insert.prepare(db, *rs, field))
            return false;
        sqlite3_stmt* st = insert.statement();
        for (size_t r = 1; r < rows.size(); ++r) {
            const TopicTallies::Row& row = rows[r];
            const auto& number = numbers[size_t(row.studentNo)];
            const auto& code = codes[size_t(row.code)];
            if (number)
                number->bind(st, 1);
            else
                sqlite3_bind_null(st, 1);
            if (code)
                code->bind(st, 2);
            else
                sqlite3_bind_null(st, 2);
            // The same float rounding as the first row, so every row's counts compare alike.
            sqlite3_bind_double(st, 3, double(float(row.asked)));
            sqlite3_bind_double(st, 4, double(float(row.right)));
            sqlite3_bind_double(st, 5, double(float(row.wrong)));
            if (!insert.insert())
                return false;
        }
        return true;
    });
}

} // namespace kuta::scoring
