// Helpers the evaluation benchmarks share: random marks of generated sheets and a row
// added through the data layer (constants and key rows of the generated exams).
#pragma once

#include "platform/dao/dao.h"

#include <QRandomGenerator>
#include <QString>
#include <QVariantMap>

namespace kuta::bench {

inline QString randomMarks(QRandomGenerator& random, int count)
{
    static const char marks[] = "ABCDE ABCDE*";
    QString s;
    for (int i = 0; i < count; ++i)
        s += QLatin1Char(marks[random.bounded(12)]);
    return s;
}

inline bool addRow(dao::Database& db, const QString& table, const QVariantMap& values)
{
    auto rs = db.openTable(table);
    if (!rs || !rs->addNew())
        return false;
    for (auto it = values.begin(); it != values.end(); ++it)
        if (!rs->setValue(it.key(), it.value()))
            return false;
    return rs->update();
}

} // namespace kuta::bench
