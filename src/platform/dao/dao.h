// The program's data layer: databases, table definitions and recordsets in the
// manner of the Jet engine, over SQLite. The rules of the program are written in
// these terms (Seek on an index, NoMatch, AddNew/Update, EOF, RecordCount), so the
// layer keeps Jet's behaviour where outcomes depend on it:
//  - names of tables, fields and indexes match without regard to case; index names
//    are per table;
//  - Text(n) refuses longer values and, unless zero length is allowed, the empty text;
//  - Integer is 16 bit, Byte 0..255, Long 32 bit; Single is stored rounded to float;
//  - Null is distinct from "" and 0;
//  - a text is stored as its characters: a half of a UTF-16 surrogate pair without its
//    other half (pasted text, a damaged file) and U+FFFE are stored as U+FFFD, the
//    replacement character, and a lone half never joins the character after it; NUL and
//    a leading U+FEFF are kept as they are;
//  - text compares and sorts with the Turkish case-insensitive collation, trailing
//    blanks ignored;
//  - table order is insertion order, index order breaks ties by insertion order;
//  - changes are seen at once by every recordset and connection of the same file
//    in this process; changes by another program are noticed at the next count,
//    first/last move, find or requery, and by step-by-step moves within a few
//    milliseconds.
// Nothing here throws: every operation returns success and leaves the reason in
// Database::lastError(). A successful operation leaves lastError as it was, so that
// a caller can run several steps and test the error state once (then clearError).
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace kuta::dao {

// Field types with the engine's type codes.
enum class FieldType {
    Boolean = 1,
    Byte = 2,
    Integer = 3, // 16 bit
    Long = 4,    // 32 bit
    Single = 6,
    Double = 7,
    Date = 8,
    Text = 10, // Text(size)
    Memo = 12,
};

QString fieldTypeName(FieldType type); // "Text", "Integer", ... for messages

// The text as it is stored: every half of a surrogate pair that stands without its
// other half becomes U+FFFD, and so does U+FFFE (a byte-swapped byte-order mark, no
// character of any text). Every text bound for SQLite passes through here (SQLite
// would join a lone half to the character after it). A leading U+FEFF is stored.
QString storableText(const QString& text);
// A text as SQLite hands it back (UTF-8), every character kept: a leading U+FEFF too,
// which QString::fromUtf8 would take for a byte-order mark and drop.
QString storedText(const char* utf8, qsizetype size);

struct Field
{
    QString name;
    FieldType type = FieldType::Text;
    int size = 0; // Text: most characters held; ignored for the other types
    bool allowZeroLength = false;
    // The value a new row starts with (Null: no default). It must fit the field as a
    // value given to setValue must; it is stored in the type of the field and reads
    // back in the form Recordset::value hands out. Adding a field with a default to a
    // table that holds rows leaves those rows Null; rows added later start with it.
    QVariant defaultValue = QVariant();
};

// Helpers to write layouts tersely: text("E_ADI", 26), integer("E_GRNO"), ...
Field text(const QString& name, int size, bool allowZeroLength = false);
Field memo(const QString& name);
Field byteField(const QString& name);
Field integer(const QString& name);
Field longField(const QString& name);
Field single(const QString& name);
Field doubleField(const QString& name);
Field date(const QString& name);
Field boolean(const QString& name);

// An index: a name unique within its table and its fields in order, all ascending.
// No index is unique or primary.
struct Index
{
    QString name;
    QStringList fields;
};

class Database;
class Recordset;

// A table definition. Made unattached by Database::createTableDef, filled with
// fields and indexes, then stored by Database::appendTableDef, after which it is
// attached. Database::tableDef gives the attached definition of a stored table.
// On an attached definition appendField, appendIndex, renameField, deleteField and
// deleteIndex change the stored table at once, wholly or not at all (outside a
// transaction by a commit of their own, whose failure they report); on a definition
// whose append failed (the table existed) they only change the definition in memory,
// so a create step never alters an existing table.
class TableDef
{
public:
    TableDef() = default;

    const QString& name() const { return name_; }
    bool isAttached() const { return db_ != nullptr; }

    const std::vector<Field>& fields() const { return fields_; }
    const std::vector<Index>& indexes() const { return indexes_; }
    std::optional<Field> field(const QString& name) const;
    std::optional<Index> index(const QString& name) const;

    // Fails when a field of that name exists (whatever its type and size) or its
    // default value doesn't fit it.
    bool appendField(const Field& field);
    // Fails when an index of that name exists or one of its fields is missing.
    bool appendIndex(const Index& index);
    // Attached only. Fails when the field is missing or the new name is taken.
    bool renameField(const QString& from, const QString& to);
    // Attached only. Fails when the field is missing or an index uses it.
    bool deleteField(const QString& name);
    bool deleteIndex(const QString& name);

    const QString& lastError() const { return error_; }

private:
    friend class Database;
    bool fail(const QString& message);
    bool storeChange(const QStringList& statements);

    Database* db_ = nullptr;
    QString name_;
    std::vector<Field> fields_;
    std::vector<Index> indexes_;
    QString error_;
};

// One condition of a find: field, operator and a value passed as a parameter.
// Operators: "=", "<>", "<", "<=", ">", ">=", "Like" (with * and ? wildcards).
// Text comparison follows the collation (Turkish, no case, trailing blanks ignored).
struct Criterion
{
    QString field;
    QString op;
    QVariant value;
};
using Criteria = QList<Criterion>; // all must hold

class Database
{
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing database file, shared and writable. Fails for a missing
    // file or one that is not a database.
    bool open(const QString& path);
    // Creates a new, empty database file and opens it. Fails when the file exists.
    bool create(const QString& path);
    // Creates a new, empty database file that no other connection ever opens, and opens
    // it: a file of the program's own, thrown away when its work is done (a checking
    // window's rows). The connection holds the file locked until it closes, keeps its
    // rollback journal in memory and never waits for the disk: transactions still roll
    // back, but what they wrote lasts only while the program runs (a crash of the
    // program or of the system may leave the file unreadable). Fails when the file exists.
    bool createPrivate(const QString& path);
    // Closes the connection and every recordset opened on it.
    void close();
    bool isOpen() const;
    QString path() const;

    const QString& lastError() const { return error_; }
    void clearError() { error_.clear(); }

    // Runs one SQL statement with values bound to its ? parameters.
    bool execute(const QString& sql, const QVariantList& params = {});

    bool tableExists(const QString& name) const;
    QStringList tableNames() const;

    // A table recordset over the whole table, in table order until setIndex.
    // Null when the table does not exist (opening is the existence test).
    std::unique_ptr<Recordset> openTable(const QString& name);
    // A query recordset over a SELECT ([bracketed] names, WHERE, ORDER BY).
    // "select * from [T]" with an optional WHERE and ORDER BY is edited through the
    // table: its rows are read again when rows of T are added or removed elsewhere,
    // rows it adds itself come at its end. Any other SELECT (chosen columns, joins,
    // grouping) is read whole when opened and at requery, and can't be edited.
    std::unique_ptr<Recordset> openQuery(const QString& sql, const QVariantList& params = {});

    // Table definitions.
    TableDef createTableDef(const QString& name) const;
    // Stores the table with its fields and indexes; fails when a table of that
    // name exists (the definition then stays unattached). Outside a transaction the
    // table is stored by a commit of its own: when that fails (a full disk), nothing of
    // the table stays, the definition stays unattached and lastError names the cause.
    bool appendTableDef(TableDef& def);
    std::optional<TableDef> tableDef(const QString& name);
    bool dropTable(const QString& name);
    // Runs fill with the table's indexes set aside and builds them again after it:
    // loading many rows that way sorts each index once instead of inserting into it
    // row by row. Meant inside a transaction: when fill or a rebuild fails, the
    // caller's rollback brings the indexes back with the rows. The indexes are built
    // again after a failed fill too (unless SQLite has ended the transaction, which
    // brought them back already), and the fill's error stays the reason.
    bool withIndexesDeferred(const QString& table, const std::function<bool()>& fill);

    // Transactions nest (savepoints inside); a rollback undoes the innermost open one.
    // The outermost one holds the file's write lock until it ends: other connections
    // wait for it (a few seconds at most) before their writes fail.
    // On some failures (a full disk, an I/O error) SQLite undoes the whole transaction
    // by itself. From then on every write, beginTrans and commitTrans fail with that
    // first error, until the outermost level is rolled back; each rollback then
    // succeeds without undoing anything more, leaving the first error in lastError.
    bool beginTrans();
    bool commitTrans();
    bool rollback();
    int transactionDepth() const;

    // Writes a compacted copy of the database to a new file (which must not exist).
    bool compactInto(const QString& path);
    // Moves every committed change into the database file itself, so that the file
    // alone is complete (changes otherwise wait a while in the "-wal" file beside it).
    // Call before copying the file; fails while a transaction is open. Restoring a file
    // over this one must wait until every connection to it is closed.
    bool checkpoint();

    // Quotes a table or field name for SQL text: "[name]" form, refusing names that
    // hold ] or control characters. Empty result for a name that can't be quoted.
    static QString quoteName(const QString& name);

    // The connection, for the rare work that needs SQLite itself.
    sqlite3* handle() const;

    // Internal bookkeeping shared with recordsets and table definitions.
    struct Impl;
    Impl* impl() const { return d_.get(); }
    bool fail(const QString& message);

private:
    std::unique_ptr<Impl> d_;
    QString error_;
};

class Recordset
{
public:
    enum class Kind { Table, Query };
    enum class EditMode { None, Edit, AddNew };

    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    Kind kind() const;
    bool isOpen() const;
    void close();
    Database* database() const;
    QString tableName() const; // the table of a table recordset or of an editable query

    // Table recordsets: order by an index ("" = table order). Fails when the table
    // has no such index. The current row stays the current row.
    bool setIndex(const QString& indexName);
    QString index() const;
    // Seeks in the current index: op is "=", "<", "<=", ">" or ">="; keys are the
    // leading index fields. "=" lands on the first row (in index order) whose key
    // equals; NoMatch tells whether one was found. Returns true when a row was found.
    // Without a match there is no current row until the next move.
    bool seek(const QString& op, const QVariantList& keys);
    bool seek(const QString& op, const QVariant& key) { return seek(op, QVariantList{key}); }
    bool noMatch() const;

    // Finds in the current order from the first row (findFirst), after the current
    // row (findNext), before it (findPrevious) or from the last (findLast).
    // Return true when a row was found (and NoMatch is false).
    bool findFirst(const Criteria& criteria);
    bool findNext(const Criteria& criteria);
    bool findPrevious(const Criteria& criteria);
    bool findLast(const Criteria& criteria);

    bool moveFirst();
    bool moveLast();
    bool moveNext();
    bool movePrevious();
    bool eof() const;
    bool bof() const;
    // True when there is a current row (not EOF, BOF, nor a deleted row).
    bool hasCurrent() const;

    // Exact number of rows at once.
    int recordCount() const;
    // 0-based position of the current row in the current order, -1 for none.
    int absolutePosition() const;
    bool setAbsolutePosition(int position);

    // Identifies a row of this recordset; stays valid while the row exists.
    using Bookmark = qint64;
    Bookmark bookmark() const;
    bool setBookmark(Bookmark bookmark);
    // The row last added or changed through this recordset.
    Bookmark lastModified() const;

    // Editing: addNew or edit, set values, update. cancelUpdate forgets the edit.
    // addNew starts the new row with the fields' default values. remove deletes the
    // current row (the recordset then has no current row until it moves).
    bool addNew();
    bool edit();
    bool update();
    void cancelUpdate();
    bool remove();
    EditMode editMode() const;

    // Fields by name (no case) or by ordinal (0-based, in table order).
    int fieldCount() const;
    QStringList fieldNames() const;
    int fieldOrdinal(const QString& name) const; // -1 when missing
    std::optional<Field> fieldInfo(const QString& name) const;
    // Null QVariant for Null; Text/Memo as QString; Byte/Integer/Long as int;
    // Single/Double as double; Date as QDateTime; Boolean as bool. While a row is
    // edited (after addNew or edit), a field as update will store it.
    QVariant value(const QString& name) const;
    QVariant value(int ordinal) const;
    // The value as text, Null as "": numbers in the program's own form ("63,5", "1E+20"),
    // dates as dd.MM.yyyy. A number given to a Text or Memo field is stored in that form.
    QString text(const QString& name) const;
    // Sets a value of the row being edited (after addNew/edit). Fails, keeping the
    // old value, when the value doesn't fit the field (too long, empty text not
    // allowed, out of range, not a number).
    bool setValue(const QString& name, const QVariant& value);
    bool setValue(int ordinal, const QVariant& value);

    // Reads the data again (query recordsets run their query again).
    bool requery();

    struct Impl;

private:
    friend class Database;
    explicit Recordset(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d_;
};

} // namespace kuta::dao
