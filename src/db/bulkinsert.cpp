/*
 * Wraps one prepared INSERT. prepare builds and compiles it for the recordset's table; the caller
 * binds each row's values on statement(); insert steps the statement and resets it. Failures of
 * both prepare and insert go through failed, which hands SQLite's message to the database; failed
 * reads db_, so prepare must come first.
 */
#include "db/bulkinsert.h"

#include "platform/dao/dao.h"
#include "platform/dao/dbfiles.h"

#include <QStringList>

#include <sqlite3.h>

namespace kuta::db {

// The stored text and its UTF-8 are made once here, so each bind reuses the same bytes.
BoundText::BoundText(const QString& text) : text_(dao::storableText(text)), utf8_(text_.toUtf8())
{
}

void BoundText::bind(sqlite3_stmt* st, int parameter) const
{
    // With SQLITE_STATIC SQLite keeps the pointer without copying, so this BoundText must outlive
    // every step that uses the binding.
    sqlite3_bind_text(st, parameter, utf8_.constData(), int(utf8_.size()), SQLITE_STATIC);
}

BulkInsert::BulkInsert() : insert_(nullptr, sqlite3_finalize)
{
}

BulkInsert::~BulkInsert() = default;

bool BulkInsert::prepare(dao::Database& db, const dao::Recordset& target, const std::vector<int>& ordinals)
{
    db_ = &db;
    QStringList names, marks;
    const QStringList all = target.fieldNames();
    for (int ordinal : ordinals) {
        names << dao::Database::quoteName(all.value(ordinal));
        // E.g. ordinals {3, 0} give the column of field 3 and then that of field 0, with marks ?1,
        // ?2.
        marks << QStringLiteral("?%1").arg(marks.size() + 1);
    }
    const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(dao::Database::quoteName(target.tableName()),
                                    names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))
                               .toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db.handle(), sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
        // A failed prepare leaves any earlier statement in insert_ untouched.
        sqlite3_finalize(st);
        return failed();
    }
    insert_.reset(st);
    return true;
}

bool BulkInsert::insert()
{
    sqlite3_stmt* st = insert_.get();
    const int rc = sqlite3_step(st);
    // The reset lets the statement run again; the bindings stay until the caller replaces them.
    sqlite3_reset(st);
    return rc == SQLITE_DONE || failed();
}

// Leaves SQLite's reason with the database, as its own writes do (the cause, too, of a
// transaction SQLite ended on its own).
bool BulkInsert::failed()
{
    sqlite3* h = db_->handle();
    return db_->fail(QStringLiteral("Kayıt eklenemedi: %1")
                         .arg(dao::turkishSqliteMessage(sqlite3_extended_errcode(h),
                                                        QString::fromUtf8(sqlite3_errmsg(h)))));
}

} // namespace kuta::db
