#include "scoring/topictallies.h"

#include "platform/dao/dao.h"
#include "platform/text/turkish.h"

namespace kuta::scoring {

void TopicTallies::add(const QString& studentNo, const QString& code, Outcome outcome)
{
    add(studentNo, code, TopicTally{1, outcome == Outcome::Right, outcome == Outcome::Wrong});
}

void TopicTallies::add(const QString& studentNo, const QString& code, const TopicTally& counts)
{
    add(studentKey(studentNo), codeKey(code), studentNo, code, counts);
}

int TopicTallies::keyOf(QHash<QString, int>& keys, const QString& text)
{
    const QString folded = text::FoldTurkish(text);
    auto it = keys.constFind(folded);
    if (it == keys.constEnd())
        it = keys.insert(folded, int(keys.size()));
    return *it;
}

int TopicTallies::studentKey(const QString& studentNo)
{
    return keyOf(students_, studentNo);
}

int TopicTallies::codeKey(const QString& code)
{
    return keyOf(codes_, code);
}

void TopicTallies::add(int student, int code, const QString& studentNo, const QString& codeText,
                       const TopicTally& counts)
{
    const quint64 key = (quint64(quint32(student)) << 32) | quint32(code);
    auto it = at_.find(key);
    if (it == at_.end()) {
        it = at_.insert(key, quint32(rows_.size()));
        rows_.push_back(Row{studentNo, codeText});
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
    const int student = tallies.studentKey(studentNo);
    for (int topic : met_) {
        if (size_t(topic) >= codeKeys_.size())
            codeKeys_.resize(size_t(topic) + 1, -1);
        int& code = codeKeys_[size_t(topic)];
        if (code < 0)
            code = tallies.codeKey(codes[topic]);
        tallies.add(student, code, studentNo, codes[topic], counts_[size_t(topic)]);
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
    if (!db.tableExists(table))
        create(&db, table);
    if (!db.tableExists(table) || !db.execute(QStringLiteral("DELETE FROM ") + quoted))
        return false;
    if (tallies.rows().empty())
        return true;
    // Many rows go in at once: the index is built after them.
    return db.withIndexesDeferred(table, [&] {
        auto rs = db.openTable(table);
        if (!rs)
            return false;
        const QString names[] = {QStringLiteral("E_DERNO"), QStringLiteral("Sec_Kod"), QStringLiteral("Sor"),
                                 QStringLiteral("Dog"), QStringLiteral("Yan")};
        int field[5];
        for (int f = 0; f < 5; ++f)
            field[f] = rs->fieldOrdinal(names[f]);
        auto size = [&](int f) {
            const auto info = rs->fieldInfo(names[f]);
            return info && info->size > 0 ? info->size : -1;
        };
        const int numberSize = size(0), codeSize = size(1);
        for (const TopicTallies::Row& row : tallies.rows())
            if (!rs->addNew() ||
                (!row.studentNo.isEmpty() && !rs->setValue(field[0], row.studentNo.left(numberSize))) ||
                (!row.code.isEmpty() && !rs->setValue(field[1], row.code.left(codeSize))) ||
                !rs->setValue(field[2], row.asked) || !rs->setValue(field[3], row.right) ||
                !rs->setValue(field[4], row.wrong) || !rs->update())
                return false;
        return true;
    });
}

} // namespace kuta::scoring
