// Inner workings of the data layer shared by its source files: the Turkish
// collation, value conversion, the stored column types, the per-file change
// counters and the cached table layouts.
#pragma once

#include "platform/dao/dao.h"

#include <sqlite3.h>

#include <QHash>
#include <QSet>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kuta::dao::detail {

// ---- Turkish collation -------------------------------------------------------

// Name of the collation every text column is declared with.
inline constexpr const char* kCollation = "TRK";
// Name of the SQL function behind the Like operator of finds: kuta_like(pattern, value).
inline constexpr const char* kLikeFunction = "kuta_like";

// Compares two texts as the collation does (text::CompareTurkish): Turkish alphabet,
// no case, trailing blanks ignored.
int compareText(const QString& a, const QString& b);
// Jet Like: * any run, ? one character, # one digit, [abc] / [!abc] / [a-z] one of a set.
// Letters compare as the collation does.
bool likeMatch(const QString& pattern, const QString& value);
// Registers the collation and the Like function on a connection.
bool registerFunctions(sqlite3* db);

// Key under which a table, field or index name is matched (case folded, I/ı/İ/i alike).
QString nameKey(const QString& name);

// ---- stored column types -----------------------------------------------------

// Declared column type of a field, e.g. "TEXT(26) COLLATE TRK".
QString columnDefinition(const Field& field);
// The field a declared column type describes (name not set).
Field fieldFromDeclaredType(const QString& declared);
// The SQL literal of a field's default value, made from the value in the form it is
// stored in (never from the text as given): a number, a quoted text, or empty for
// no default. Fails (with a message) when the default doesn't fit the field.
bool defaultLiteral(const Field& field, QString& literal, QString& error);
// A default literal read back from the stored table, in the stored form of the field
// (as toStored gives it); Null for none or for a default this layer did not write.
QVariant storedDefault(const Field& field, const QString& literal);

// ---- values ------------------------------------------------------------------

// Converts a value given for a field into the value stored for it. Fails (with a
// message) when the value doesn't fit: too long, empty text not allowed, out of
// range, not a number, not a date. checkText = false skips the length and empty-text
// rules (values compared in finds and seeks).
bool toStored(const Field& field, const QVariant& in, QVariant& out, QString& error, bool checkText = true);
// The value a find criterion compares a field with: Byte, Integer and Long compare
// with the number as given (not rounded, not limited to the field's range); the other
// types take the stored form without the text rules.
bool criterionValue(const Field& field, const QVariant& in, QVariant& out, QString& error);
// Binds a stored value (as toStored gives it) to a statement parameter.
void bindStored(sqlite3_stmt* stmt, int index, const QVariant& value);
// One row read from a stepped statement, kept raw until a value is asked for.
struct Cell
{
    int type = SQLITE_NULL;
    qint64 i = 0;
    double d = 0;
    int off = 0;
    int len = 0;
};
struct RowBuffer
{
    std::vector<Cell> cells;
    std::string arena; // texts of the cells, one after another
    // Copies columns first .. first+count-1 of the statement's current row.
    void read(sqlite3_stmt* stmt, int first, int count);
    // The same, after the cells already held (several rows in one buffer).
    void append(sqlite3_stmt* stmt, int first, int count);
    // Reads the columns into the cells from `base` on, their texts after the arena's.
    void fill(sqlite3_stmt* stmt, int first, int count, size_t base);
    // The value of a cell as the field's type gives it (see Recordset::value).
    QVariant value(int col, FieldType type) const;
    // The value of a cell as it is stored (as toStored gives it); Null for a missing cell.
    QVariant stored(int col) const;
};
// Stored form (as toStored gives it) back to the form values are handed out in.
QVariant outputValue(const QVariant& stored, FieldType type);
// A value as text: Null as "", dates as dd.MM.yyyy, numbers in the program's own text
// form (CStr with the decimal comma: "63,5", "1E+20"; Single with at most 7 digits).
QString displayText(const QVariant& value, FieldType type);
// Text form of a date as stored: "yyyy-MM-dd HH:mm:ss".
QString storedDate(const QDateTime& dt);
QDateTime parseStoredDate(const QString& text);

// ---- change tracking ---------------------------------------------------------

// Change counters of one table, shared by every connection of the process to the
// same file. A recordset's cached row order is valid while the counters it depends
// on are unchanged.
struct TableCounters
{
    quint64 rows = 1;                // rows added or removed
    quint64 values = 1;              // any change of any value
    quint64 appendOnly = 0;          // value of `rows` after the last change other than an append
    quint64 added = 0;               // last row added
    QHash<QString, quint64> columns; // name key -> last change of that column
    // Rowids: SQLite gives a new row the largest rowid + 1, which may be the rowid of a
    // removed row that a recordset (of any connection to the file) still stands on, keeps
    // as its place, or handed out as a bookmark. New rows get a rowid above every one so
    // held, checked after a removal or an unknown change, so that a rowid once removed
    // never comes back as another row.
    qint64 held = 0;           // largest rowid a recordset stood on or handed out
    bool removed = false;      // a row was removed since the last check
    quint64 checkedGlobal = 0; // FileState::global at the last check
    quint64 column(const QString& key) const { return columns.value(key, 0); }
};

// Change counters of one database file in this process.
struct FileState
{
    QString path;
    quint64 seq = 1;    // source of counter values (strictly increasing)
    quint64 global = 1; // any change whose tables are not known (rollback, raw SQL, other process)
    quint64 schema = 1; // any change of a table layout
    quint64 writes = 0; // writes by connections of this process
    std::unordered_map<std::u16string, std::shared_ptr<TableCounters>> tables;

    quint64 next() { return ++seq; }
    std::shared_ptr<TableCounters> table(const QString& key);
    void bumpAll();
    void bumpSchema();
};

std::shared_ptr<FileState> fileState(const QString& canonicalPath);

// Layout of a stored table as read from SQLite.
struct TableInfo
{
    QString name; // as stored
    std::vector<Field> fields;
    std::vector<QVariant> defaults; // stored form of each field's default (a new row's values)
    std::vector<Index> indexes;
    std::vector<QString> sqlIndexNames; // SQLite name of each index
    QHash<QString, int> exact;          // field name as stored -> ordinal
    QHash<QString, int> folded;         // name key -> ordinal
    std::vector<QString> keys;          // name key of each field

    mutable QHash<QString, int> spellings; // other spellings met so far -> ordinal (or -1)

    int ordinal(const QString& field) const
    {
        auto it = exact.constFind(field);
        if (it != exact.constEnd())
            return it.value();
        auto seen = spellings.constFind(field);
        if (seen != spellings.constEnd())
            return seen.value();
        const int o = folded.value(nameKey(field), -1);
        if (spellings.size() < 1000)
            spellings.insert(field, o);
        return o;
    }
    int indexNumber(const QString& index) const;
};

// One prepared statement, finalized with its owner.
class Statement
{
public:
    Statement() = default;
    ~Statement() { reset(); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& o) noexcept : stmt_(o.stmt_) { o.stmt_ = nullptr; }
    Statement& operator=(Statement&& o) noexcept
    {
        if (this != &o) {
            reset();
            stmt_ = o.stmt_;
            o.stmt_ = nullptr;
        }
        return *this;
    }
    bool prepare(sqlite3* db, const QString& sql);
    void reset()
    {
        if (stmt_)
            sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
    sqlite3_stmt* get() const { return stmt_; }
    explicit operator bool() const { return stmt_ != nullptr; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Resets a statement and clears its bindings when it leaves scope, so that no
// statement stays in the middle of a step between calls.
struct StepGuard
{
    sqlite3_stmt* stmt;
    ~StepGuard()
    {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

QString sqliteError(sqlite3* db);

} // namespace kuta::dao::detail

namespace kuta::dao {

struct Database::Impl
{
    Database* owner = nullptr;
    sqlite3* db = nullptr;
    QString path;
    std::shared_ptr<detail::FileState> file;
    std::vector<Recordset::Impl*> recordsets;
    int depth = 0;
    detail::Statement dataVersion;
    qint64 lastDataVersion = -1;
    quint64 myWrites = 0;   // writes through this connection
    quint64 lastOthers = 0; // writes by other connections of this process at the last check
    // Table layouts read from SQLite, by name key; valid while file->schema is unchanged.
    QHash<QString, std::shared_ptr<const detail::TableInfo>> infos;
    quint64 infosSchema = 0;

    // Notices changes made by other processes (and, afterwards, by other
    // connections of this process) through PRAGMA data_version. Step-by-step moves
    // ask at most every few milliseconds (each asking is a read transaction of its
    // own); inside a transaction of this connection nobody else can write.
    void checkExternal(bool force = true);
    std::chrono::steady_clock::time_point lastCheck;
    // Stored layout of a table, null when missing.
    std::shared_ptr<const detail::TableInfo> info(const QString& table);
    void wrote()
    {
        ++file->writes;
        ++myWrites;
    }

    // A transaction that SQLite ended on its own (a full disk, an I/O error): it rolled
    // every change of it back and left the connection outside any transaction, while the
    // callers still count their levels. `lost` holds the first error, which every further
    // write reports until the outermost level is rolled back.
    QString lost;
    // Notes a transaction ended under the layer (with `message` as its cause when it is
    // the first); true when the transaction is gone.
    bool noticeLost(const QString& message);
    // False (with the first error in lastError) when the open transaction is gone.
    bool writable();
};

} // namespace kuta::dao
