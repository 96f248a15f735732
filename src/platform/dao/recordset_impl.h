// State of a recordset.
//
// A table recordset, or a query recordset over one table, walks an ordered list of
// rowids that is rebuilt lazily when the table's change counters show that rows were
// added or removed (or, in index order, that a key field changed). The current row is
// held by its rowid, so it stays the current row whatever happens elsewhere (a rowid
// once removed never comes back as another row); its values
// are read by rowid when first asked for and kept until the table changes. Rows this
// recordset removes are marked dead in the list instead of rebuilding it, and rows it
// appends in table order are added to its end, so loops over large tables stay linear.
// The place of a removed current row is its sort key: the rowid in table order, the
// index fields and rowid in index order (the list keeps each row's index fields for
// that, so a row removed elsewhere before it was read still tells its place).
// Seeks go straight to SQL. Other queries (joins, grouping, chosen columns) are read
// whole when opened and are read only.
#pragma once

#include "platform/dao/dao_internal.h"

#include <map>
#include <tuple>

namespace kuta::dao {

struct Recordset::Impl
{
    Database* db = nullptr;
    Database::Impl* dbi = nullptr;
    Kind kind = Kind::Table;
    bool editable = true; // false: a query read whole
    QString tableName;    // stored name (editable kinds)
    std::shared_ptr<const detail::TableInfo> info;
    quint64 infoSchema = 0;
    std::shared_ptr<detail::TableCounters> counters;

    // Query recordsets.
    QString querySql;
    QVariantList queryParams;
    QString rowidSql; // editable queries: the query giving the rowids in order
    // Queries read whole: fields, rows.
    std::vector<Field> columns;
    mutable QHash<QString, int> columnKeys; // name key -> ordinal
    std::vector<detail::RowBuffer> rows;

    // Order.
    int indexNo = -1; // -1: table order (or the query's order)
    QString indexName;
    std::vector<qint64> order;
    std::vector<char> dead;
    int deadCount = 0;
    QHash<qint64, int> posOf;
    bool posOfValid = false;
    bool orderValid = false;
    quint64 seenGlobal = 0;
    quint64 seenRows = 0;
    std::vector<quint64> seenCols;
    std::vector<QString> orderKeys; // name keys of the index fields
    // Index order of a table recordset: the index fields of each row of `order` as
    // stored, keyWidth cells a row.
    detail::RowBuffer keys;
    int keyWidth = 0;
    // In index order, the place of a removed current row (at None): its sort key, the
    // index fields then the rowid. Rows are found beyond it and before it.
    std::vector<QVariant> gapKey;

    // Cursor.
    enum class At { Start, Row, Bof, Eof, None };
    At at = At::Start;
    bool eofFlag = false;
    bool bofFlag = false;
    qint64 cur = 0; // rowid (or row number of a query read whole)
    int pos = -1;   // position of cur in order, -1 when not known
    bool noMatch = false;
    qint64 lastModified = -1;

    // Values of the current row.
    detail::RowBuffer row;
    bool rowValid = false;
    qint64 rowId = 0;
    quint64 rowValues = 0;
    quint64 rowGlobal = 0;

    // Rows read ahead for step-by-step moves.
    static constexpr int kMaxBatch = 32;
    std::vector<detail::RowBuffer> batch;
    std::vector<qint64> batchIds;
    quint64 batchValues = 0;
    quint64 batchGlobal = 0;
    int batchSize = 4;
    int batchUsed = 0;
    int lastReadPos = -2;
    detail::Statement batchStmt;

    // Editing.
    EditMode mode = EditMode::None;
    std::vector<QVariant> buffer;
    std::vector<char> dirty;
    qint64 editRow = 0;

    // Statements, prepared once.
    detail::Statement selectRow, insertRow, deleteRow, orderStmt, appendStmt;
    std::map<std::string, detail::Statement> updates; // by the set of changed fields
    std::map<int, detail::Statement> seeks;           // "=" seeks, by key count
    std::map<QString, detail::Statement> steps;       // the steps of firstBeyond, by their SQL
    // The steps one call of firstBeyond tries in turn, by what shapes them: its code, the
    // number of keys, which keys are Null, whether it reads the row, its extra condition.
    struct BeyondStep
    {
        sqlite3_stmt* stmt; // one of `steps`
        int equalKeys;      // keys bound for "IS ?" before the condition
        bool bindsKey;      // the condition compares with key number equalKeys
    };
    std::map<std::tuple<int, int, quint64, bool, QString>, std::vector<BeyondStep>> beyondPlans;
    detail::Statement findStmt;
    QString findSql;
    QVariantList findParams;
    std::vector<quint64> findStamps; // rows added, global and the criteria fields when read
    QSet<qint64> findMatches;        // rowids matching findSql (queries)

    bool fail(const QString& message) const;
    bool ok() const;
    void close();
    void resetStatements();
    bool checkSchema();
    void refresh(); // checkSchema when the layout may have changed
    // True when the order list still matches the table (without asking SQLite).
    bool orderUpToDate() const;
    bool ensureOrder(bool stepping = false); // stepping: moveNext/movePrevious
    bool rebuildOrder();
    void clearOrder();
    void keepGap(const std::vector<qint64>& before, const std::vector<char>& beforeDead,
                 const detail::RowBuffer& beforeKeys, int beforeWidth);
    bool keyedOrder() const { return kind == Kind::Table && indexNo >= 0; }
    void listKey(const detail::RowBuffer& list, int width, int p, qint64 id,
                 std::vector<QVariant>& out) const;
    void hold(qint64 rowid) const;
    void compact();
    void dropTrailingDead();
    int lookup(qint64 id);
    int resolvePos();
    bool ensureRow();
    bool batchCurrent() const;
    bool readFromBatch();
    void keepBatch(bool wasCurrent, qint64 changed);
    void endWalk();
    void settle();
    int gapIndex();
    bool startIndices(int& nextFrom, int& prevFrom);
    int firstAlive(int from, int direction) const;
    int fieldCount() const;
    const Field* fieldAt(int ordinal) const;
    int ordinalOf(const QString& name) const;
    QVariant value(int ordinal);
    bool setRow(int p);
    bool moveTo(int direction, bool fromEnd);
    bool find(const Criteria& criteria, int direction, bool fromEnd);
    bool findInOrder(const QString& condition, const QVariantList& params, int direction, bool fromEnd,
                     int& found);
    bool keyOf(qint64 id, std::vector<QVariant>& keys);
    bool findInList(const QStringList& conds, const QVariantList& params, const Criteria& criteria,
                    int direction, bool fromEnd, int& best);
    bool findWhole(const Criteria& criteria, int direction, bool fromEnd);
    bool criterionSql(const Criterion& c, QString& sql, QVariantList& params);
    void afterOwnInsert(qint64 id, bool wasCurrent);
    bool newRowid(qint64& rowid);
    sqlite3_stmt* step(const QString& sql);
    qint64 keepRow(sqlite3_stmt* st);
    bool firstBeyond(int code, const std::vector<QVariant>& keys, const QString& extra,
                     const QVariantList& extraParams, bool readRow, qint64& found);
    qint64 handOut(qint64 rowid) const;
    void cancelEdit();
    int count();
};

} // namespace kuta::dao
