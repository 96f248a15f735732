// Helpers the evaluation benchmarks share: random marks of generated sheets, a row added
// through the data layer (constants and key rows of the generated exams), and the raw
// prepared inserts their raw limits time (full result rows, topic tally rows).
#pragma once

#include "db/layouts.h"
#include "platform/dao/dao.h"

#include <QRandomGenerator>
#include <QString>
#include <QVariantMap>

#include <sqlite3.h>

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

// A prepared INSERT of `fields` values into the table, straight on SQLite.
inline sqlite3_stmt* prepareInsert(dao::Database& db, const QString& table, size_t fields)
{
    QString sql = QStringLiteral("INSERT INTO [%1] VALUES (").arg(table);
    for (size_t i = 0; i < fields; ++i)
        sql += i ? QStringLiteral(",?") : QStringLiteral("?");
    sql += QLatin1Char(')');
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db.handle(), sql.toUtf8().constData(), -1, &stmt, nullptr);
    return stmt;
}

// Inserts one full row of the layout: text field i takes text(i) cut to its size, every
// other field i × 1.5.
template <class Text>
void insertRawRow(sqlite3_stmt* stmt, const db::TableLayout& layout, const Text& text)
{
    for (int i = 0; i < int(layout.fields.size()); ++i) {
        const auto& f = layout.fields[size_t(i)];
        if (f.type == dao::FieldType::Text) {
            const QByteArray t = text(i).left(f.size).toUtf8();
            sqlite3_bind_text(stmt, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_double(stmt, i + 1, double(float(i * 1.5)));
        }
    }
    sqlite3_step(stmt);
    sqlite3_reset(stmt);
}

// One row (number, code, 6, 8, 10) of a topic tally table through a prepared insert.
inline void insertTallyRow(sqlite3_stmt* stmt, const QByteArray& number, const char* code)
{
    sqlite3_bind_text(stmt, 1, number.constData(), int(number.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, code, -1, SQLITE_STATIC);
    for (int k = 3; k <= 5; ++k)
        sqlite3_bind_double(stmt, k, k * 2.0);
    sqlite3_step(stmt);
    sqlite3_reset(stmt);
}

} // namespace kuta::bench
