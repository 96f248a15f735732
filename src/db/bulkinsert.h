// Many rows into one table through one prepared INSERT, beside the data layer: for a
// run that writes a great many rows in one transaction, where the per-value
// conversions of Recordset::setValue cost more than the writing itself.
//
// Contract:
//  - The caller binds each value in the stored form the data layer would give it (a
//    text as BoundText binds it, a Single rounded to float, Null where the data layer
//    leaves a field Null), and makes sure beforehand that the table takes every value
//    (through Recordset::setValue once where one could be refused).
//  - The first row of a run goes in through the data layer (addNew / update), which
//    gives it the rowid its rules give a new row (above every rowid a recordset held);
//    the rows after it follow it here. They go in inside the caller's transaction, after
//    the table was emptied or made anew (which told every recordset of the file that
//    its rows changed), and nothing reads the table until the transaction ends.
//  - A failure leaves SQLite's reason with the database, as its own writes do.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace kuta::dao {
class Database;
class Recordset;
} // namespace kuta::dao

namespace kuta::db {

// A text bound as the data layer binds it: as dao::storableText gives it (a lone half of
// a surrogate pair as U+FFFD), in the UTF-8 SQLite would make of it, made once here.
class BoundText
{
public:
    explicit BoundText(const QString& text);
    const QString& text() const { return text_; }
    void bind(sqlite3_stmt* st, int parameter) const;

private:
    QString text_;
    QByteArray utf8_;
};

class BulkInsert
{
public:
    BulkInsert();
    ~BulkInsert();
    BulkInsert(const BulkInsert&) = delete;
    BulkInsert& operator=(const BulkInsert&) = delete;

    // Prepares the INSERT of the fields `ordinals` of the recordset's table, parameter
    // k + 1 for ordinals[k]. False when it can't be prepared.
    bool prepare(dao::Database& db, const dao::Recordset& target, const std::vector<int>& ordinals);
    // The statement whose parameters the caller binds for the next row.
    sqlite3_stmt* statement() const { return insert_.get(); }
    // Adds the row bound and readies the statement for the next one.
    bool insert();

private:
    bool failed();

    dao::Database* db_ = nullptr;
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> insert_;
};

} // namespace kuta::db
