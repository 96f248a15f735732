// Recordsets: table recordsets, editable queries over one table, and queries read whole.
#include "platform/dao/recordset_impl.h"

#include <QRegularExpression>

#include <algorithm>
#include <climits>

namespace kuta::dao {

using namespace detail;

namespace {

const QString kNoCurrent = QStringLiteral("Geçerli kayıt yok.");

// Every table or column name put into SQL in this file goes through Database::quoteName.
QString quoted(const QString& name)
{
    return Database::quoteName(name);
}

// The comparison operators of find criteria (besides Like).
bool isComparison(const QString& op)
{
    // Built once; Like is told apart by the callers before this test.
    static const QStringList ops = {QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("<"),
                                    QStringLiteral("<="), QStringLiteral(">"),  QStringLiteral(">=")};
    return ops.contains(op);
}

// Compares two values of one field for findWhole, giving -1, 0 or 1: Text and Memo through
// compareText, dates as their stored text, everything else as doubles. For a Long field, 2 against
// 10 gives -1, where comparing the texts "2" and "10" would give 1.
int compareValues(const QVariant& a, const QVariant& b, FieldType type)
{
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo: return compareText(a.toString(), b.toString());
    case FieldType::Date: {
        // A string is taken as already in stored form; any other value is turned into it by
        // storedDate, so both sides compare as stored text.
        const QString sa = a.typeId() == QMetaType::QString ? a.toString() : storedDate(a.toDateTime());
        const QString sb = b.typeId() == QMetaType::QString ? b.toString() : storedDate(b.toDateTime());
        return sa < sb ? -1 : sa > sb ? 1 : 0;
    }
    default: {
        const double da = a.toDouble();
        const double db = b.toDouble();
        return da < db ? -1 : da > db ? 1 : 0;
    }
    }
}

} // namespace

// ---- Impl ------------------------------------------------------------------------

bool Recordset::Impl::fail(const QString& message) const
{
    // The reason goes to the owning Database when there is one; the result is always false, so
    // callers can return it directly.
    if (db)
        db->fail(message);
    return false;
}

bool Recordset::Impl::ok() const
{
    // close() clears dbi, so a closed recordset fails every check made through ok().
    return db && dbi && dbi->db;
}

void Recordset::Impl::resetStatements()
{
    // Drops every prepared statement and every cache keyed by statement shape, since after a
    // change of layout they were prepared against the old columns; findSql is cleared so
    // findInList reads its matches again.
    batchStmt.reset();
    batchIds.clear();
    selectRow.reset();
    insertRow.reset();
    deleteRow.reset();
    orderStmt.reset();
    appendStmt.reset();
    updates.clear();
    seeks.clear();
    steps.clear();
    beyondPlans.clear();
    findStmt.reset();
    findSql.clear();
}

void Recordset::Impl::close()
{
    // Taking this Impl off the database's list means the data layer no longer reaches it; a second
    // call finds dbi null and only clears again.
    resetStatements();
    if (dbi) {
        auto& list = dbi->recordsets;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    dbi = nullptr;
    // db stays so that later calls can still report why they fail.
    rows.clear();
    order.clear();
    dead.clear();
    posOf.clear();
    orderValid = false;
    rowValid = false;
    mode = EditMode::None;
    at = At::None;
}

bool Recordset::Impl::checkSchema()
{
    if (!ok())
        return fail(QStringLiteral("Kayıt kümesi kapalı."));
    // Whole-read queries have no table info to refresh; the file's schema stamp tells whether the
    // layout changed since info was read.
    if (!editable || infoSchema == dbi->file->schema)
        return true;
    auto fresh = dbi->info(tableName);
    if (!fresh) {
        // The table is gone, so the recordset keeps no current row in it.
        at = At::None;
        return fail(QStringLiteral("'%1' tablosu artık yok.").arg(tableName));
    }
    // The edit buffer is indexed by ordinal, so it is kept only while the number of fields stays
    // the same.
    const bool sameFields = fresh->fields.size() == info->fields.size();
    info = fresh;
    infoSchema = dbi->file->schema;
    resetStatements();
    orderValid = false;
    rowValid = false;
    if (!sameFields && mode != EditMode::None)
        cancelEdit();
    // The index may have been renumbered or dropped: it is found again by name, and its key names
    // are rebuilt because orderUpToDate compares their column stamps.
    if (indexNo >= 0) {
        indexNo = info->indexNumber(indexName);
        orderKeys.clear();
        if (indexNo < 0) {
            indexName.clear();
            clearOrder(); // the list is in the order of an index that is gone
        } else {
            for (const QString& f : info->indexes[size_t(indexNo)].fields)
                orderKeys.push_back(nameKey(f));
        }
    }
    return true;
}

void Recordset::Impl::refresh()
{
    // The cheap form used by field accessors: checkSchema runs only when the schema stamp moved,
    // and a failure is reported through fail but not returned.
    if (ok() && editable && infoSchema != dbi->file->schema)
        checkSchema();
}

bool Recordset::Impl::orderUpToDate() const
{
    // The list holds while the file's global stamp, the table's rows stamp and the stamps of the
    // sort key's columns are those seen when it was read; a change to any other column can't move
    // a row in this order and keeps the list.
    if (!orderValid || seenGlobal != dbi->file->global || seenRows != counters->rows)
        return false;
    for (size_t k = 0; k < orderKeys.size(); ++k)
        if (counters->column(orderKeys[k]) != seenCols[k])
            return false;
    return true;
}

bool Recordset::Impl::ensureOrder(bool stepping)
{
    if (!ok())
        return fail(QStringLiteral("Kayıt kümesi kapalı."));
    // A whole-read query keeps its list until requery.
    if (!editable)
        return true;
    dbi->checkExternal(!stepping);
    if (!checkSchema())
        return false;
    if (orderUpToDate())
        return true;
    // Rows only appended since the list was read: read just the new ones.
    if (orderValid && kind == Kind::Table && indexNo < 0 && seenGlobal == dbi->file->global &&
        counters->appendOnly <= seenRows) {
        // The fast path needs table order and no removal that stamped appendOnly after this list
        // was read: with seenRows 10, an insert elsewhere moves rows to 11 while appendOnly stays
        // at most 10. Dead entries at the end go first, because a new row may have reused one of
        // their rowids and reading only rowids above order.back() would then miss it.
        dropTrailingDead();
        if (!appendStmt && !appendStmt.prepare(
                               dbi->db, QStringLiteral("SELECT rowid FROM %1 WHERE rowid > ?1 ORDER BY rowid")
                                            .arg(quoted(tableName))))
            return fail(sqliteError(dbi->db));
        sqlite3_stmt* st = appendStmt.get();
        StepGuard guard{st};
        // An empty list starts below every rowid.
        sqlite3_bind_int64(st, 1, order.empty() ? LLONG_MIN : order.back());
        const quint64 rowsNow = counters->rows;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            order.push_back(sqlite3_column_int64(st, 0));
            dead.push_back(0);
        }
        if (rc != SQLITE_DONE)
            return fail(sqliteError(dbi->db));
        // The stamp taken before the read marks the list as seen up to that point.
        seenRows = rowsNow;
        return true;
    }
    // Anything else, a removal elsewhere or a changed sort column included, reads the whole list
    // again.
    return rebuildOrder();
}

bool Recordset::Impl::rebuildOrder()
{
    // Stamps are recorded before the read, matching what orderUpToDate compares.
    seenGlobal = dbi->file->global;
    seenRows = counters->rows;
    seenCols.clear();
    for (const QString& k : orderKeys)
        seenCols.push_back(counters->column(k));
    // Prepared once per order; setIndex and resetStatements drop it when the order or layout
    // changes. The index form also selects the index columns and orders by them then rowid, so
    // ties keep a fixed order and each row's key comes with the list.
    if (!orderStmt) {
        QString sql;
        if (kind == Kind::Query) {
            sql = rowidSql;
        } else if (indexNo < 0) {
            sql = QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid").arg(quoted(tableName));
        } else {
            QStringList cols;
            for (const QString& f : info->indexes[size_t(indexNo)].fields)
                cols << quoted(f);
            sql = QStringLiteral("SELECT rowid, %2 FROM %1 ORDER BY %2, rowid")
                      .arg(quoted(tableName), cols.join(u','));
        }
        if (!orderStmt.prepare(dbi->db, sql)) {
            orderValid = false;
            return fail(sqliteError(dbi->db));
        }
    }
    sqlite3_stmt* st = orderStmt.get();
    StepGuard guard{st};
    // Only a query's rowidSql has parameters; for a table recordset queryParams is empty.
    for (int i = 0; i < queryParams.size(); ++i)
        bindStored(st, i + 1, queryParams[i]);
    std::vector<qint64> before;
    std::vector<char> beforeDead;
    RowBuffer beforeKeys;
    const int beforeWidth = keyWidth;
    // The old list, its dead flags and keys are swapped out rather than dropped, because keepGap
    // finds the current row's place in them.
    before.swap(order);
    beforeDead.swap(dead);
    std::swap(beforeKeys, keys);
    keys.cells.clear();
    keys.arena.clear();
    // One column is the rowid and the rest are key cells: for an index on (A, B) the statement has
    // 3 columns, keyWidth is 2, and the key of position p lies in cells 2p and 2p+1.
    keyWidth = keyedOrder() ? sqlite3_column_count(st) - 1 : 0;
    order.reserve(before.size());
    keys.cells.reserve(before.size() * size_t(keyWidth));
    // The previous list's size is the guess for the new one.
    keys.arena.reserve(beforeKeys.arena.size());
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        order.push_back(sqlite3_column_int64(st, 0));
        if (keyWidth > 0)
            keys.append(st, 1, keyWidth);
    }
    // A fresh list has no dead entries, and its positions map must be built again.
    dead.assign(order.size(), 0);
    deadCount = 0;
    posOfValid = false;
    if (rc != SQLITE_DONE) {
        // A partly read list is never kept.
        clearOrder();
        return fail(sqliteError(dbi->db));
    }
    orderValid = true;
    // Table order needs nothing here: gapIndex finds the place of a vanished row from its rowid.
    if (editable && (kind == Kind::Query || indexNo >= 0))
        keepGap(before, beforeDead, beforeKeys, beforeWidth);
    return true;
}

void Recordset::Impl::clearOrder()
{
    order.clear();
    dead.clear();
    keys.cells.clear();
    keys.arena.clear();
    keyWidth = 0;
    deadCount = 0;
    posOfValid = false;
    orderValid = false;
}

// The current row is gone from the new list (removed here or elsewhere): the position
// stays between its neighbours. In table order the rowid itself tells the place
// (gapIndex), so this is for the other orders. In index order the place is the removed
// row's sort key (gapKey), taken from the list it was in, or from its values when a
// seek found it; the row after that key now is held as "just before it", found again
// at every new list, so rows added meanwhile on either side of the key fall in place.
// A query's order is its own SQL: there the row that followed it in the list before
// stands for the place.
void Recordset::Impl::keepGap(const std::vector<qint64>& before, const std::vector<char>& beforeDead,
                              const RowBuffer& beforeKeys, int beforeWidth)
{
    // Start, Bof and Eof are tied to the ends of the list and have no place to keep.
    if (at != At::Row && at != At::None)
        return;
    // While no row is current in index order, a key saved by remove or by an earlier call still
    // marks the place and is used again.
    const bool keyedGap = keyedOrder() && at == At::None && !gapKey.empty();
    // The current row is still in the new list, so its own position is its place.
    if (!keyedGap && lookup(cur) >= 0)
        return;
    int i = -1;
    if (!keyedGap) {
        // The remembered position is tried before a search of the old list.
        i = pos >= 0 && pos < int(before.size()) && before[size_t(pos)] == cur ? pos : -1;
        if (i < 0) {
            auto it = std::find(before.begin(), before.end(), cur);
            i = it == before.end() ? -1 : int(it - before.begin());
        }
    }
    qint64 next = 0;
    if (keyedOrder()) {
        if (!keyedGap) {
            // The old list's key is usable only when it was read in the same order, with the same
            // width.
            if (i >= 0 && beforeWidth == keyWidth && beforeWidth > 0) {
                listKey(beforeKeys, beforeWidth, i, cur, gapKey);
            } else if (rowId == cur && !row.cells.empty()) {
                gapKey.clear();
                for (const QString& f : info->indexes[size_t(indexNo)].fields)
                    gapKey.push_back(row.stored(info->ordinal(f)));
                gapKey.push_back(cur);
            } else {
                return; // nothing tells the place
            }
        }
        // Code 2 finds the first row strictly after the key: with an index on N and the gap key
        // ("K", 17), that is the first row with N equal to "K" and rowid above 17, else the first
        // with N above "K".
        if (!firstBeyond(2, gapKey, QString(), {}, false, next))
            return;
        // No row follows: cur keeps the removed rowid, which no list contains, so gapIndex falls
        // back to pos, set past the end below.
        if (next == 0)
            cur = gapKey.back().toLongLong(); // the removed rowid: in no list any more
    } else if (i >= 0) {
        // A query's order has no key: the first later row of the old list that survived into the
        // new one marks the place.
        for (size_t j = size_t(i) + 1; j < before.size() && next == 0; ++j)
            if (!beforeDead[j] && lookup(before[j]) >= 0)
                next = before[j];
    } else {
        return; // nothing tells the place
    }
    // Left at None with the following row as cur, startIndices finds that row through gapIndex, so
    // moveNext lands on it and movePrevious on the row before it.
    at = At::None;
    if (next != 0) {
        cur = next;
        pos = lookup(next);
        // Held so its rowid isn't given to a new row while it marks the place.
        hold(next);
    } else {
        // gapIndex clamps this to the end of the list.
        pos = INT_MAX; // after the last row
    }
}

// The sort key of the row at position p of a list in index order: its index fields as
// the list holds them, then its rowid.
void Recordset::Impl::listKey(const RowBuffer& list, int width, int p, qint64 id,
                              std::vector<QVariant>& out) const
{
    // With width 2 and p 3 the key is cells 6 and 7, then the rowid.
    out.clear();
    for (int k = 0; k < width; ++k)
        out.push_back(list.stored(p * width + k));
    out.push_back(id);
}

// A rowid a recordset stands on (or keeps as its place) is never given to a new row.
void Recordset::Impl::hold(qint64 rowid) const
{
    // held only grows: it is the largest rowid a recordset of the table has stood on or handed
    // out, and newRowid keeps new rows above it when needed.
    if (editable && counters && rowid > counters->held)
        counters->held = rowid;
}

// Rows removed at the end of the list: their rowids may be given again to new rows.
void Recordset::Impl::dropTrailingDead()
{
    // A dead entry at the end with the same rowid as a new row would be what lookup finds in table
    // order, since lower_bound stops at the first equal rowid.
    while (!order.empty() && dead.back()) {
        order.pop_back();
        dead.pop_back();
        --deadCount;
    }
}

void Recordset::Impl::compact()
{
    // Nothing to do while no entry is dead.
    if (deadCount == 0)
        return;
    size_t out = 0;
    const size_t width = size_t(keyWidth);
    // Live entries and their key cells move down in place, keeping their order: {4, 7, 9} with 7
    // dead becomes {4, 9}. Every later position shifts, so the positions map is rebuilt on next
    // use.
    for (size_t i = 0; i < order.size(); ++i) {
        if (dead[i])
            continue;
        for (size_t k = 0; k < width; ++k)
            keys.cells[out * width + k] = keys.cells[i * width + k];
        order[out++] = order[i];
    }
    order.resize(out);
    keys.cells.resize(out * width);
    dead.assign(out, 0);
    deadCount = 0;
    posOfValid = false;
}

int Recordset::Impl::lookup(qint64 id)
{
    // A whole-read query's ids are the indexes of its rows.
    if (!editable)
        return id >= 0 && id < qint64(order.size()) ? int(id) : -1;
    if (kind == Kind::Table && indexNo < 0) {
        // Table order is sorted by rowid, so a binary search finds the entry.
        auto it = std::lower_bound(order.begin(), order.end(), id);
        return it != order.end() && *it == id ? int(it - order.begin()) : -1;
    }
    // Other orders map rowids to positions in a hash, rebuilt lazily after anything invalidated
    // it; dead entries keep their positions and are found too.
    if (!posOfValid) {
        posOf.clear();
        posOf.reserve(qsizetype(order.size()));
        for (size_t i = 0; i < order.size(); ++i)
            posOf.insert(order[i], int(i));
        posOfValid = true;
    }
    return posOf.value(id, -1);
}

int Recordset::Impl::resolvePos()
{
    // Only a current row has a position to resolve.
    if (at != At::Row)
        return -1;
    // The remembered position still holds the row, the usual case, and no lookup is needed.
    if (pos >= 0 && pos < int(order.size()) && order[size_t(pos)] == cur && !dead[size_t(pos)])
        return pos;
    const int p = lookup(cur);
    if (p < 0 || dead[size_t(p)]) {
        // The row is gone or dead: the recordset is now between rows, and pos keeps the dead
        // entry's position as its place.
        at = At::None; // removed elsewhere
        if (p >= 0)
            pos = p;
        return -1;
    }
    pos = p;
    return p;
}

int Recordset::Impl::gapIndex()
{
    // lower_bound gives where the rowid would stand: with order {3, 5, 9} and a removed cur of 6
    // the index is 2, so the next row is 9 and the previous 5.
    if (editable && kind == Kind::Table && indexNo < 0)
        return int(std::lower_bound(order.begin(), order.end(), cur) - order.begin());
    // In other orders a row that keepGap holds as the place is found by its rowid; otherwise the
    // last known position, clamped into the list, is used.
    const int p = lookup(cur);
    if (p >= 0)
        return p;
    return std::clamp(pos, 0, int(order.size()));
}

int Recordset::Impl::firstAlive(int from, int direction) const
{
    // A start outside the list finds nothing and gives -1 at once.
    for (int i = from; i >= 0 && i < int(order.size()); i += direction)
        if (!dead[size_t(i)])
            return i;
    return -1;
}

// A move that can't read the order (the table dropped, the file damaged) ends the
// walk: a loop until EOF must stop, and the reason stays in lastError.
void Recordset::Impl::endWalk()
{
    // Both flags are set so a loop on either eof() or bof() stops.
    at = At::Eof;
    eofFlag = bofFlag = true;
}

void Recordset::Impl::settle()
{
    // Only a recordset just opened or requeried is at Start; the first access puts it on its first
    // live row, so opening itself reads no list.
    if (at != At::Start)
        return;
    if (!ensureOrder()) {
        endWalk();
        return;
    }
    const int p = firstAlive(0, 1);
    if (p >= 0) {
        setRow(p);
    } else {
        // An empty list is at the end and the beginning at once.
        at = At::Eof;
        eofFlag = bofFlag = true;
    }
}

bool Recordset::Impl::startIndices(int& nextFrom, int& prevFrom)
{
    // Gives the indexes where a next and a previous search begin: on the row at 4 they are 5 and
    // 3, at Eof n and n-1. A current row removed elsewhere falls through to the gap case, as
    // resolvePos has already set At::None.
    const int n = int(order.size());
    switch (at) {
    case At::Start:
        nextFrom = 0;
        prevFrom = -1;
        return true;
    case At::Row: {
        const int p = resolvePos();
        if (p >= 0) {
            nextFrom = p + 1;
            prevFrom = p - 1;
            return true;
        }
        [[fallthrough]];
    }
    case At::None: {
        const int g = gapIndex();
        nextFrom = g;
        prevFrom = g - 1;
        return true;
    }
    case At::Bof:
        nextFrom = 0;
        prevFrom = -1;
        return true;
    case At::Eof:
        nextFrom = n;
        prevFrom = n - 1;
        return true;
    }
    // Each listed value of At returns above; false is reached only for a value outside them.
    return false;
}

bool Recordset::Impl::setRow(int p)
{
    // A current row replaces any saved place, so gapKey is cleared, and its rowid is held.
    at = At::Row;
    cur = order[size_t(p)];
    pos = p;
    eofFlag = bofFlag = false;
    gapKey.clear();
    hold(cur);
    return true;
}

int Recordset::Impl::count()
{
    // A list that can't be read counts 0; dead entries are never counted.
    if (!ensureOrder())
        return 0;
    return int(order.size()) - deadCount;
}

bool Recordset::Impl::moveTo(int direction, bool fromEnd)
{
    // A failed read of the order ends the walk so that a loop until EOF stops; only moveNext and
    // movePrevious pass stepping.
    if (!ensureOrder(!fromEnd)) {
        endWalk();
        return false;
    }
    // Any move drops a pending AddNew or Edit.
    cancelEdit();
    const int n = int(order.size());
    int from;
    if (fromEnd) {
        from = direction > 0 ? 0 : n - 1;
    } else {
        // Moving on from EOF, or back from BOF, fails and keeps the flag set.
        if (at == At::Eof && direction > 0) {
            eofFlag = true;
            return fail(kNoCurrent);
        }
        if (at == At::Bof && direction < 0) {
            bofFlag = true;
            return fail(kNoCurrent);
        }
        // A fresh recordset stands on its first row, so moveNext from Start goes to the second.
        if (at == At::Start)
            settle();
        int nextFrom = 0, prevFrom = -1;
        startIndices(nextFrom, prevFrom);
        from = direction > 0 ? nextFrom : prevFrom;
    }
    const int p = firstAlive(from, direction);
    if (p >= 0)
        return setRow(p);
    // Running off the end sets EOF, and BOF as well when no live row is left; going back is the
    // mirror case. moveNext past the last row still returns true, while moveFirst or moveLast on
    // an empty list fails.
    const bool empty = n - deadCount == 0;
    if (direction > 0) {
        at = At::Eof;
        eofFlag = true;
        bofFlag = empty;
    } else {
        at = At::Bof;
        bofFlag = true;
        eofFlag = empty;
    }
    if (fromEnd)
        return fail(kNoCurrent);
    return true;
}

int Recordset::Impl::fieldCount() const
{
    // Editable recordsets take their fields from the table info, whole-read queries from their
    // result columns.
    if (editable)
        return info ? int(info->fields.size()) : 0;
    return int(columns.size());
}

const Field* Recordset::Impl::fieldAt(int ordinal) const
{
    if (ordinal < 0 || ordinal >= fieldCount())
        return nullptr;
    return editable ? &info->fields[size_t(ordinal)] : &columns[size_t(ordinal)];
}

int Recordset::Impl::ordinalOf(const QString& name) const
{
    if (editable)
        return info ? info->ordinal(name) : -1;
    // The map is built lazily and filled from the last column back, so of two columns with the
    // same nameKey the first wins.
    if (columnKeys.isEmpty())
        for (int i = int(columns.size()) - 1; i >= 0; --i) // the first of equal names wins
            columnKeys.insert(nameKey(columns[size_t(i)].name), i);
    // An exact name is tried before the nameKey lookup.
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name == name)
            return int(i);
    return columnKeys.value(nameKey(name), -1);
}

bool Recordset::Impl::ensureRow()
{
    if (!ok())
        return fail(QStringLiteral("Kayıt kümesi kapalı."));
    // A fresh recordset settles here, so the first read is of the first row.
    settle();
    if (at != At::Row)
        return fail(kNoCurrent);
    if (!editable)
        return true;
    if (!checkSchema())
        return false;
    const FileState& file = *dbi->file;
    // The buffer holds while it is of this rowid and neither the table's values stamp nor the
    // file's global stamp has moved.
    if (rowValid && rowId == cur && rowValues == counters->values && rowGlobal == file.global)
        return true;
    // A batch that holds the row saves a query.
    if (readFromBatch())
        return true;
    if (!selectRow &&
        !selectRow.prepare(dbi->db,
                           QStringLiteral("SELECT * FROM %1 WHERE rowid = ?1").arg(quoted(tableName))))
        return fail(sqliteError(dbi->db));
    sqlite3_stmt* st = selectRow.get();
    StepGuard guard{st};
    sqlite3_bind_int64(st, 1, cur);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        // Reads no more columns than the table info knows and pads to fieldCount, so the buffer
        // matches info even when SELECT * has a different width.
        row.read(st, 0, std::min(sqlite3_column_count(st), fieldCount()));
        row.cells.resize(size_t(fieldCount()));
        rowValid = true;
        rowId = cur;
        rowValues = counters->values;
        rowGlobal = file.global;
        return true;
    }
    rowValid = false;
    if (rc == SQLITE_DONE) {
        // The row was removed elsewhere: with At::None the walk goes on from its place.
        at = At::None;
        return fail(QStringLiteral("Geçerli kayıt silinmiş."));
    }
    return fail(sqliteError(dbi->db));
}

bool Recordset::Impl::batchCurrent() const
{
    // A batch is good only while no value of the table and nothing in the file changed since it
    // was read.
    return !batchIds.empty() && batchValues == counters->values && batchGlobal == dbi->file->global;
}

// Rows read in step-by-step order are read several at a time: the rows that follow
// in the order come with the current one, and serve while the table is unchanged.
bool Recordset::Impl::readFromBatch()
{
    // p is the current position when pos still holds cur, -1 otherwise.
    const int p = pos >= 0 && pos < int(order.size()) && order[size_t(pos)] == cur ? pos : -1;
    const int previous = lastReadPos;
    // lastReadPos follows every read, so a batch is read only on a step of exactly one row from
    // the last read.
    lastReadPos = p;
    auto take = [&] {
        for (size_t i = 0; i < batchIds.size(); ++i) {
            if (batchIds[i] == cur) {
                row = batch[i];
                rowValid = true;
                rowId = cur;
                rowValues = batchValues;
                rowGlobal = batchGlobal;
                ++batchUsed;
                return true;
            }
        }
        return false;
    };
    if (batchCurrent() && take())
        return true;
    // Jumps (seeks, bookmarks, finds) read the single row instead.
    if (p < 0 || !orderValid || (previous != p - 1 && previous != p + 1))
        return false;
    // Grow the batch while its rows get used, shrink it while changes spoil it early.
    if (!batchIds.empty())
        batchSize = batchUsed * 2 >= int(batchIds.size()) ? std::min(kMaxBatch, batchSize * 2)
                                                          : std::max(2, batchSize / 2);
    // Of a batch of 8, 5 rows used make the next one 16 and 2 used make it 4. The step from the
    // last read gives the direction the batch reaches in.
    const int direction = previous == p - 1 ? 1 : -1;
    if (!batchStmt) {
        QStringList marks;
        for (int k = 1; k <= kMaxBatch; ++k)
            marks << QStringLiteral("?%1").arg(k);
        // Prepared once with kMaxBatch parameters, enough for the largest batch.
        if (!batchStmt.prepare(dbi->db, QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid IN (%2)")
                                            .arg(quoted(tableName), marks.join(u','))))
            return false;
    }
    sqlite3_stmt* st = batchStmt.get();
    StepGuard guard{st};
    int bound = 0;
    // From the current row on in the direction of travel, skipping dead entries, up to batchSize
    // rowids.
    for (int i = p; i >= 0 && i < int(order.size()) && bound < batchSize; i += direction)
        if (!dead[size_t(i)])
            sqlite3_bind_int64(st, ++bound, order[size_t(i)]);
    const int count = fieldCount();
    const int columns = std::min(sqlite3_column_count(st) - 1, count);
    batch.resize(size_t(batchSize));
    batchIds.clear();
    int rc;
    // SQLite returns the rows of IN (...) in an order of its own; take() finds each by rowid, so
    // that order doesn't matter.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW && batchIds.size() < batch.size()) {
        RowBuffer& r = batch[batchIds.size()];
        r.read(st, 1, columns);
        r.cells.resize(size_t(count));
        batchIds.push_back(sqlite3_column_int64(st, 0));
    }
    // A failed read empties the batch and the caller reads the single row.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        batchIds.clear();
        return false;
    }
    // Stamped with the stamps at read time, so batchCurrent can tell when a change spoils it.
    batchValues = counters->values;
    batchGlobal = dbi->file->global;
    batchUsed = 0;
    return take();
}

// After a change of its own, the batch stays good except for the changed row.
void Recordset::Impl::keepBatch(bool wasCurrent, qint64 changed)
{
    // A batch that was already stale stays stale.
    if (!wasCurrent)
        return;
    // The own change moved the values stamp; adopting it keeps the other rows usable, while
    // blanking the changed rowid means take() never serves its old values.
    batchValues = counters->values;
    for (size_t i = 0; i < batchIds.size(); ++i)
        if (batchIds[i] == changed)
            batchIds[i] = 0; // rowids of stored rows are never 0 here
}

QVariant Recordset::Impl::value(int ordinal)
{
    const Field* f = fieldAt(ordinal);
    if (!f) {
        fail(QStringLiteral("%1 numaralı alan yok.").arg(ordinal));
        return QVariant();
    }
    // During AddNew or Edit values come from the edit buffer, which holds stored forms, converted
    // for output.
    if (mode != EditMode::None)
        return outputValue(buffer[size_t(ordinal)], f->type);
    if (!ensureRow())
        return QVariant();
    // For a whole-read query cur is the index of the row.
    if (!editable)
        return rows[size_t(cur)].value(ordinal, f->type);
    return row.value(ordinal, f->type);
}

// The rowid of a row about to be added: 0 lets SQLite choose (the largest + 1), unless
// that could be the rowid of a removed row that a recordset still holds.
bool Recordset::Impl::newRowid(qint64& rowid)
{
    rowid = 0;
    TableCounters& c = *counters;
    // Nothing held, or no removal and no outside change since the last check: SQLite's own choice,
    // the largest rowid plus one, can't hit a held rowid.
    if (c.held == 0 || (!c.removed && c.checkedGlobal == dbi->file->global))
        return true;
    Statement st;
    if (!st.prepare(dbi->db, QStringLiteral("SELECT max(rowid) FROM %1").arg(quoted(tableName))))
        return fail(sqliteError(dbi->db));
    if (sqlite3_step(st.get()) != SQLITE_ROW)
        return fail(sqliteError(dbi->db));
    // With rows 1 to 10 and row 10 removed but held, max is 9 and SQLite would give 10 again, so
    // 11 is chosen. max(rowid) of an empty table is NULL, which reads as 0.
    if (sqlite3_column_int64(st.get(), 0) < c.held)
        rowid = c.held + 1;
    // The check is remembered until the next removal or outside change.
    c.removed = false;
    c.checkedGlobal = dbi->file->global;
    return true;
}

// A rowid handed out as a bookmark is never given to a new row.
qint64 Recordset::Impl::handOut(qint64 rowid) const
{
    hold(rowid);
    return rowid;
}

// A statement of the searches, prepared once; null (with the reason) when it can't be.
sqlite3_stmt* Recordset::Impl::step(const QString& sql)
{
    // Cached by SQL text; a failed prepare drops the empty entry so a later call tries again.
    Statement& stmt = steps[sql];
    if (!stmt && !stmt.prepare(dbi->db, sql)) {
        steps.erase(sql);
        fail(sqliteError(dbi->db));
        return nullptr;
    }
    return stmt.get();
}

// Keeps the row a statement stands on ("SELECT rowid, * ...") as the values of its
// rowid; gives the rowid.
qint64 Recordset::Impl::keepRow(sqlite3_stmt* st)
{
    const int count = fieldCount();
    // Column 0 is the rowid and the fields follow it; the stamps mark the buffer fresh, so
    // ensureRow doesn't read the row again.
    row.read(st, 1, std::min(sqlite3_column_count(st) - 1, count));
    row.cells.resize(size_t(count));
    rowValid = true;
    rowId = sqlite3_column_int64(st, 0);
    rowValues = counters->values;
    rowGlobal = dbi->file->global;
    return rowId;
}

// The first row in the current order (table order or index order, then rowid) whose
// sort key compares with `keys` as `code` says (1 ">=", 2 ">", 3 "<=", 4 "<"; "<" and
// "<=" look backwards from the key). keys are stored values of the leading parts of the
// sort key: index fields, then the rowid (in table order the rowid alone); no keys
// start from the first row (the last, backwards). Null sorts first, as in the order
// moves show, so the search is made of steps that SQLite runs on the index: the rows
// equal on the first j keys and beyond the next one, from the last key to the first.
// `extra` (with its parameters) is a further condition. found is the rowid, 0 for
// none; readRow reads the row found into the row buffer.
bool Recordset::Impl::firstBeyond(int code, const std::vector<QVariant>& keys, const QString& extra,
                                  const QVariantList& extraParams, bool readRow, qint64& found)
{
    found = 0;
    const int n = int(keys.size());
    // One bit per Null key, for the first 64 keys: a Null key changes the SQL of its step.
    quint64 nulls = 0;
    for (int k = 0; k < n && k < 64; ++k)
        if (keys[size_t(k)].isNull())
            nulls |= quint64(1) << k;
    // A plan depends only on this shape, not on the key values, which are bound at each call.
    const auto shape = std::make_tuple(code, n, nulls, readRow, extra);
    auto plan = beyondPlans.find(shape);
    if (plan == beyondPlans.end()) {
        QStringList parts;
        if (indexNo >= 0)
            for (const QString& f : info->indexes[size_t(indexNo)].fields)
                parts << quoted(f);
        parts << QStringLiteral("rowid");
        // Codes 3 and 4 search backwards, so every part of the order is DESC.
        const bool backwards = code >= 3;
        QStringList orderBy;
        for (const QString& p : parts)
            orderBy << (backwards ? p + QStringLiteral(" DESC") : p);
        std::vector<BeyondStep> tries;
        // From the last key to the first: step j keeps keys 0 to j-1 equal (IS, so Null equals
        // Null) and goes beyond key j. Forward with code 2, an index on A and keys (5, 17), the
        // tries are A IS 5 AND rowid > 17, then A > 5. With no keys j starts at -1 and gives one
        // try with no key condition.
        for (int j = n - 1; j >= std::min(0, n - 1); --j) {
            const bool last = j == n - 1;
            const bool isNull = j >= 0 && keys[size_t(j)].isNull();
            const bool isRowid = j == int(parts.size()) - 1;
            // Conditions on key j, tried in turn (backwards, Null comes after the other values).
            QStringList beyond;
            if (j < 0) {
                beyond << QString(); // no keys: from the first (last) row
            } else if (!backwards) {
                // The last key of code 1 may be equal; a Null last key puts no condition, since
                // every value sorts at or after Null.
                if (last && code == 1)
                    beyond << (isNull ? QString() : parts[j] + QStringLiteral(" >= ?"));
                else
                    beyond << parts[j] + (isNull ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" > ?"));
            } else if (!isNull) {
                // Backwards, values below the key come first; Null rows sort before every value,
                // so they are tried after them, and rowid is never Null.
                beyond << parts[j] + (last && code == 3 ? QStringLiteral(" <= ?") : QStringLiteral(" < ?"));
                if (!isRowid)
                    beyond << parts[j] + QStringLiteral(" IS NULL");
            } else if (last && code == 3) {
                // Backwards from a Null key only code 3 finds more, the other Null rows; code 4
                // has nothing below Null at this level.
                beyond << parts[j] + QStringLiteral(" IS NULL");
            }
            for (const QString& condition : beyond) {
                QStringList where;
                for (int k = 0; k < j; ++k)
                    where << parts[k] + QStringLiteral(" IS ?");
                if (!condition.isEmpty())
                    where << condition;
                if (!extra.isEmpty())
                    where << u'(' + extra + u')';
                QString sql = QStringLiteral("SELECT rowid%1 FROM %2")
                                  .arg(readRow ? QStringLiteral(", *") : QString(), quoted(tableName));
                if (!where.isEmpty())
                    sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
                sql += QStringLiteral(" ORDER BY ") + orderBy.join(u',') + QStringLiteral(" LIMIT 1");
                sqlite3_stmt* st = step(sql);
                if (!st)
                    return false;
                // A j of -1 becomes 0 equal keys; bindsKey records whether the condition ends in a
                // parameter for key j.
                tries.push_back({st, std::max(j, 0), condition.endsWith(u'?')});
            }
        }
        plan = beyondPlans.emplace(shape, std::move(tries)).first;
    }
    // The tries run in order and the first row found ends the search; parameters are bound as the
    // SQL was built: equal keys, key j, then extraParams.
    for (const BeyondStep& s : plan->second) {
        sqlite3_stmt* st = s.stmt;
        StepGuard guard{st};
        int b = 0;
        for (int k = 0; k < s.equalKeys; ++k)
            bindStored(st, ++b, keys[size_t(k)]);
        if (s.bindsKey)
            bindStored(st, ++b, keys[size_t(s.equalKeys)]);
        for (const QVariant& v : extraParams)
            bindStored(st, ++b, v);
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            found = readRow ? keepRow(st) : sqlite3_column_int64(st, 0);
            return true;
        }
        if (rc != SQLITE_DONE)
            return fail(sqliteError(dbi->db));
    }
    // No try found a row: found stays 0 and the answer is still true.
    return true;
}

void Recordset::Impl::cancelEdit()
{
    mode = EditMode::None;
    buffer.clear();
    dirty.clear();
}

void Recordset::Impl::afterOwnInsert(qint64 id, bool wasCurrent)
{
    // A list already stale, or one in index order where the new row's place isn't known: the
    // insert gave the rows stamp a new value, so orderUpToDate fails and the list is read again on
    // next use.
    if (!wasCurrent || indexNo >= 0) {
        orderValid = orderValid && orderUpToDate();
        return;
    }
    // In table order (and in a query, as DAO's dynasets do) the new row goes to the end.
    if (kind == Kind::Table)
        dropTrailingDead();
    // In table order dead rowids at the end go first, since the new row may carry one of them.
    order.push_back(id);
    dead.push_back(0);
    if (posOfValid)
        posOf.insert(id, int(order.size()) - 1);
    // The own insert counts as seen, so it causes no rebuild.
    seenRows = counters->rows;
}

bool Recordset::Impl::criterionSql(const Criterion& c, QString& sql, QVariantList& params)
{
    // Like with a Null value never matches ("0"); otherwise it calls the function named by
    // kLikeFunction with the pattern first. With a Null value "=" becomes IS NULL, "<>" IS NOT
    // NULL and any other comparison "0"; other values are converted by criterionValue and bound as
    // one parameter.
    const int o = ordinalOf(c.field);
    if (o < 0)
        return fail(QStringLiteral("'%1' alanı yok.").arg(c.field));
    const Field& f = *fieldAt(o);
    const QString col = quoted(f.name);
    const QString op = c.op.trimmed();
    const bool isNull = !c.value.isValid() || c.value.isNull();
    if (op.compare(QLatin1String("like"), Qt::CaseInsensitive) == 0) {
        if (isNull) {
            sql = QStringLiteral("0");
            return true;
        }
        sql = QStringLiteral("%1(?, %2)").arg(QLatin1String(kLikeFunction), col);
        params << displayText(c.value, FieldType::Memo);
        return true;
    }
    if (!isComparison(op))
        return fail(QStringLiteral("Bilinmeyen karşılaştırma: '%1'.").arg(c.op));
    if (isNull) {
        sql = op == QLatin1String("=")    ? col + QStringLiteral(" IS NULL")
              : op == QLatin1String("<>") ? col + QStringLiteral(" IS NOT NULL")
                                          : QStringLiteral("0");
        return true;
    }
    QVariant stored;
    QString error;
    if (!criterionValue(f, c.value, stored, error))
        return fail(error);
    sql = col + u' ' + op + QStringLiteral(" ?");
    params << stored;
    return true;
}

bool Recordset::Impl::find(const Criteria& criteria, int direction, bool fromEnd)
{
    if (!ensureOrder())
        return false;
    // A find drops a pending edit and settles a fresh recordset, so findNext starts after its
    // first row.
    cancelEdit();
    if (at == At::Start)
        settle();
    // Whole-read queries test their rows in memory.
    if (!editable)
        return findWhole(criteria, direction, fromEnd);
    QStringList conds;
    QVariantList params;
    for (const Criterion& c : criteria) {
        QString sql;
        if (!criterionSql(c, sql, params)) {
            noMatch = true;
            return false;
        }
        conds << sql;
    }
    // -2 means undecided: queries always, and tables whose findInOrder answer doesn't fit the
    // list, search the list instead.
    int best = -2;
    if (kind == Kind::Table &&
        !findInOrder(conds.join(QStringLiteral(" AND ")), params, direction, fromEnd, best)) {
        noMatch = true;
        return false;
    }
    if (best == -2 && !findInList(conds, params, criteria, direction, fromEnd, best)) {
        noMatch = true;
        return false;
    }
    noMatch = best < 0;
    if (noMatch) {
        // A vanished current row leaves its last position as the place before the recordset goes
        // between rows.
        if (at == At::Row)
            resolvePos();
        at = At::None;
        gapKey.clear(); // no current row, and no removed one's place either
        return false;
    }
    return setRow(best);
}

// Queries: the rowids that match are read once and kept while the rows added and the
// fields of the criteria are unchanged (rows removed meanwhile are simply no longer in
// the list); the search goes along the list from the start row. best: the position, -1
// for none.
bool Recordset::Impl::findInList(const QStringList& conds, const QVariantList& params,
                                 const Criteria& criteria, int direction, bool fromEnd, int& best)
{
    // The match set is cached under the SQL, its parameters and stamps of rows added, of the file
    // and of each criterion's column.
    QString sql = QStringLiteral("SELECT rowid FROM %1").arg(quoted(tableName));
    if (!conds.isEmpty())
        sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
    std::vector<quint64> stamps{counters->added, dbi->file->global};
    // A change to a criterion's column makes the set stale; removed rows need no new read, as they
    // are dead or gone from the list.
    for (const Criterion& c : criteria)
        stamps.push_back(counters->column(info->keys[size_t(ordinalOf(c.field))]));
    if (sql != findSql || !findStmt || params != findParams || stamps != findStamps) {
        findSql.clear();
        if (!findStmt.prepare(dbi->db, sql))
            return fail(sqliteError(dbi->db));
        sqlite3_stmt* st = findStmt.get();
        StepGuard guard{st};
        for (int i = 0; i < params.size(); ++i)
            bindStored(st, i + 1, params[i]);
        findMatches.clear();
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            findMatches.insert(sqlite3_column_int64(st, 0));
        if (rc != SQLITE_DONE)
            return fail(sqliteError(dbi->db));
        findSql = sql;
        findParams = params;
        findStamps = stamps;
    }
    int nextFrom = 0, prevFrom = -1;
    startIndices(nextFrom, prevFrom);
    const int n = int(order.size());
    best = -1;
    // fromEnd starts at an end; otherwise next to the current row or its place.
    const int from = fromEnd ? (direction > 0 ? 0 : n - 1) : (direction > 0 ? nextFrom : prevFrom);
    for (int i = from; i >= 0 && i < n && best < 0; i += direction)
        if (!dead[size_t(i)] && findMatches.contains(order[size_t(i)]))
            best = i;
    return true;
}

// Finds of a table recordset ask SQLite for the next match in the order itself, going
// on from the row where the search starts, so that a findNext loop reads each row once.
// found: the position in the list, -1 for no match, -2 when the answer doesn't fit the
// list (the caller then searches the whole list).
bool Recordset::Impl::findInOrder(const QString& condition, const QVariantList& params, int direction,
                                  bool fromEnd, int& found)
{
    found = -1;
    std::vector<QVariant> keys;
    bool beyondKey = false; // beyond the key rather than from it
    // From the current row the search goes beyond its key (codes 2 and 4); from a place between
    // rows it starts at the first live row in that direction, which may itself match (codes 1 and
    // 3).
    if (!fromEnd) {
        if (at == At::Row && resolvePos() >= 0) {
            beyondKey = true; // beyond the current row, whose key is usually at hand
            if (!keyOf(cur, keys))
                return false;
        } else {
            int nextFrom = 0, prevFrom = -1;
            startIndices(nextFrom, prevFrom);
            const int from = firstAlive(direction > 0 ? nextFrom : prevFrom, direction);
            if (from < 0)
                return true; // nothing left in that direction
            if (!keyOf(order[size_t(from)], keys))
                return false;
        }
    }
    qint64 id = 0;
    const int code = direction > 0 ? (beyondKey ? 2 : 1) : (beyondKey ? 4 : 3);
    if (!firstBeyond(code, keys, condition, params, false, id))
        return false;
    if (id == 0)
        return true;
    // A row found that isn't in the list (added since it was read, or marked dead) gives -2, and
    // the caller searches the list.
    found = lookup(id);
    if (found < 0 || dead[size_t(found)])
        found = -2;
    return true;
}

// The sort key of a row in the current order: its index fields (as stored), then its rowid.
bool Recordset::Impl::keyOf(qint64 id, std::vector<QVariant>& keys)
{
    keys.clear();
    if (indexNo >= 0) {
        const QStringList& fields = info->indexes[size_t(indexNo)].fields;
        // The row buffer gives the key when it is fresh and of this row; otherwise the index
        // columns are read by rowid.
        if (rowValid && rowId == id && rowValues == counters->values && rowGlobal == dbi->file->global) {
            for (const QString& f : fields)
                keys.push_back(row.stored(info->ordinal(f)));
        } else {
            QStringList cols;
            for (const QString& f : fields)
                cols << quoted(f);
            const QString sql =
                QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(cols.join(u','), quoted(tableName));
            sqlite3_stmt* st = step(sql);
            if (!st)
                return false;
            StepGuard guard{st};
            sqlite3_bind_int64(st, 1, id);
            if (sqlite3_step(st) != SQLITE_ROW)
                return fail(sqliteError(dbi->db));
            RowBuffer key;
            key.read(st, 0, int(cols.size()));
            for (int k = 0; k < int(cols.size()); ++k)
                keys.push_back(key.stored(k));
        }
    }
    // The rowid ends every key; in table order it is the whole key.
    keys.push_back(id);
    return true;
}

bool Recordset::Impl::findWhole(const Criteria& criteria, int direction, bool fromEnd)
{
    struct Test
    {
        int col;
        QString op;
        QVariant value;
        bool like;
    };
    std::vector<Test> tests;
    // Every criterion is checked first, so an unknown field or operator fails before any row is
    // tested.
    for (const Criterion& c : criteria) {
        const int o = ordinalOf(c.field);
        if (o < 0) {
            noMatch = true;
            return fail(QStringLiteral("'%1' alanı yok.").arg(c.field));
        }
        const QString op = c.op.trimmed();
        const bool like = op.compare(QLatin1String("like"), Qt::CaseInsensitive) == 0;
        if (!like && !isComparison(op)) {
            noMatch = true;
            return fail(QStringLiteral("Bilinmeyen karşılaştırma: '%1'.").arg(c.op));
        }
        tests.push_back({o, op, c.value, like});
    }
    auto matches = [&](const RowBuffer& r) {
        for (const Test& t : tests) {
            const FieldType type = columns[size_t(t.col)].type;
            const QVariant v = r.value(t.col, type);
            const bool vNull = !v.isValid() || v.isNull();
            const bool cNull = !t.value.isValid() || t.value.isNull();
            if (t.like) {
                // Like fails on any Null; otherwise it matches the field's display text against
                // the pattern.
                if (vNull || cNull || !likeMatch(t.value.toString(), displayText(v, type)))
                    return false;
                continue;
            }
            // "=" passes when both are Null and "<>" when only the criterion is; every other test
            // with a Null fails.
            if (vNull || cNull) {
                const bool pass = (t.op == QLatin1String("=") && vNull && cNull) ||
                                  (t.op == QLatin1String("<>") && cNull && !vNull);
                if (!pass)
                    return false;
                continue;
            }
            const int c = compareValues(v, t.value, type);
            const bool pass = t.op == QLatin1String("=")    ? c == 0
                              : t.op == QLatin1String("<>") ? c != 0
                              : t.op == QLatin1String("<")  ? c < 0
                              : t.op == QLatin1String("<=") ? c <= 0
                              : t.op == QLatin1String(">")  ? c > 0
                                                            : c >= 0;
            if (!pass)
                return false;
        }
        return true;
    };
    int nextFrom = 0, prevFrom = -1;
    startIndices(nextFrom, prevFrom);
    // rows and order have the same size here, and i is both a position and a row index.
    const int n = int(rows.size());
    int from = fromEnd ? (direction > 0 ? 0 : n - 1) : (direction > 0 ? nextFrom : prevFrom);
    for (int i = from; i >= 0 && i < n; i += direction) {
        if (matches(rows[size_t(i)])) {
            noMatch = false;
            return setRow(i);
        }
    }
    // No match leaves the recordset between rows, with its current row as the place.
    noMatch = true;
    at = At::None;
    return false;
}

// ---- Recordset -------------------------------------------------------------------------

Recordset::Recordset(std::unique_ptr<Impl> impl) : d_(std::move(impl))
{
}

Recordset::~Recordset()
{
    // Closing takes the Impl off the database's list before it is freed.
    d_->close();
}

Recordset::Kind Recordset::kind() const
{
    return d_->kind;
}
bool Recordset::isOpen() const
{
    return d_->ok();
}
void Recordset::close()
{
    d_->close();
}
Database* Recordset::database() const
{
    return d_->db;
}
QString Recordset::tableName() const
{
    // Whole-read queries have no table.
    return d_->editable ? d_->tableName : QString();
}

bool Recordset::setIndex(const QString& indexName)
{
    if (d_->kind != Kind::Table)
        return d_->fail(QStringLiteral("Dizin yalnız tablo kayıt kümelerinde seçilir."));
    if (!d_->checkSchema())
        return false;
    int number = -1;
    if (!indexName.isEmpty()) {
        number = d_->info->indexNumber(indexName);
        if (number < 0)
            return d_->fail(QStringLiteral("'%1' tablosunda '%2' dizini yok.").arg(d_->tableName, indexName));
    }
    // Settling first gives a fresh recordset a current row, which the new order then finds by
    // rowid.
    d_->settle();
    d_->cancelEdit();
    d_->indexNo = number;
    // The name is taken from the table info, so it is spelt as the table spells it.
    d_->indexName = number < 0 ? QString() : d_->info->indexes[size_t(number)].name;
    d_->orderKeys.clear();
    if (number >= 0)
        for (const QString& f : d_->info->indexes[size_t(number)].fields)
            d_->orderKeys.push_back(nameKey(f));
    d_->orderStmt.reset();
    d_->gapKey.clear();
    d_->seeks.clear(); // they search the previous index
    d_->steps.clear();
    d_->beyondPlans.clear();
    // Clearing the list makes the next use read it in the new order.
    d_->clearOrder(); // the list is in the previous order
    return true;
}

QString Recordset::index() const
{
    // A dropped index reads as empty after the refresh.
    d_->refresh();
    return d_->indexName;
}

bool Recordset::seek(const QString& op, const QVariantList& keys)
{
    Impl& d = *d_;
    if (d.kind != Kind::Table)
        return d.fail(QStringLiteral("Seek yalnız tablo kayıt kümelerinde kullanılır."));
    if (!d.checkSchema())
        return false;
    if (d.indexNo < 0)
        return d.fail(QStringLiteral("Seek için önce bir dizin seçilmeli."));
    d.cancelEdit();
    const Index& ix = d.info->indexes[size_t(d.indexNo)];
    const int n = int(keys.size());
    // At least 1 and at most the number of index fields; fewer keys match on a leading part of the
    // index.
    if (n == 0 || n > ix.fields.size())
        return d.fail(QStringLiteral("'%1' dizini için %2 anahtar değeri verildi.").arg(ix.name).arg(n));
    static const char* const ops[] = {"=", ">=", ">", "<=", "<"};
    int code = -1;
    // Codes 1 to 4 have the meanings of firstBeyond's codes; 0 is "=".
    for (int k = 0; k < 5; ++k)
        if (op == QLatin1String(ops[k]))
            code = k;
    if (code < 0)
        return d.fail(QStringLiteral("Seek için bilinmeyen karşılaştırma: '%1'.").arg(op));

    std::vector<QVariant> values(static_cast<size_t>(n));
    // Keys are converted to the stored form of their fields, so they compare as the table stores
    // them.
    for (int k = 0; k < n; ++k) {
        const int o = d.info->ordinal(ix.fields[k]);
        QString error;
        if (o < 0 || !toStored(d.info->fields[size_t(o)], keys[k], values[size_t(k)], error, false)) {
            d.noMatch = true;
            d.at = Impl::At::None;
            return d.fail(error.isEmpty() ? QStringLiteral("'%1' alanı yok.").arg(ix.fields[k]) : error);
        }
    }
    qint64 found = 0; // a failure leaves no row found, and its reason
    if (code == 0) {
        // "=" has its own statement per key count n: the leading n fields IS the keys, ordered by
        // the whole index and rowid, so the first match in index order comes back.
        Statement& stmt = d.seeks[n];
        if (!stmt) {
            QStringList conds, orderBy;
            for (int k = 0; k < ix.fields.size(); ++k) {
                const QString col = quoted(ix.fields[k]);
                if (k < n)
                    conds << QStringLiteral("%1 IS ?%2").arg(col).arg(k + 1);
                orderBy << col;
            }
            orderBy << QStringLiteral("rowid");
            const QString sql =
                QStringLiteral("SELECT rowid, * FROM %1 WHERE %2 ORDER BY %3 LIMIT 1")
                    .arg(quoted(d.tableName), conds.join(QStringLiteral(" AND ")), orderBy.join(u','));
            if (!stmt.prepare(d.dbi->db, sql))
                return d.fail(sqliteError(d.dbi->db));
        }
        sqlite3_stmt* st = stmt.get();
        StepGuard guard{st};
        for (int k = 0; k < n; ++k)
            bindStored(st, k + 1, values[size_t(k)]);
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW)
            found = d.keepRow(st);
        else if (rc != SQLITE_DONE)
            d.fail(sqliteError(d.dbi->db));
    } else {
        // Other operators go through firstBeyond, which reads the row it finds into the buffer.
        d.firstBeyond(code, values, QString(), {}, true, found);
    }
    d.gapKey.clear();
    if (found) {
        d.at = Impl::At::Row;
        d.cur = found;
        // The position is unknown: pos -1 makes resolvePos find it by lookup.
        d.pos = -1;
        d.eofFlag = d.bofFlag = false;
        d.noMatch = false;
        d.hold(found);
        return true;
    }
    d.noMatch = true;
    // No match: a current row becomes the place of the walk, as after a removal.
    if (d.at == Impl::At::Row || d.at == Impl::At::Start)
        d.at = Impl::At::None;
    return false;
}

bool Recordset::noMatch() const
{
    return d_->noMatch;
}

bool Recordset::findFirst(const Criteria& criteria)
{
    return d_->find(criteria, 1, true);
}
bool Recordset::findNext(const Criteria& criteria)
{
    return d_->find(criteria, 1, false);
}
bool Recordset::findPrevious(const Criteria& criteria)
{
    return d_->find(criteria, -1, false);
}
bool Recordset::findLast(const Criteria& criteria)
{
    return d_->find(criteria, -1, true);
}

bool Recordset::moveFirst()
{
    return d_->moveTo(1, true);
}
bool Recordset::moveLast()
{
    return d_->moveTo(-1, true);
}
bool Recordset::moveNext()
{
    return d_->moveTo(1, false);
}
bool Recordset::movePrevious()
{
    return d_->moveTo(-1, false);
}

bool Recordset::eof() const
{
    // Settles first, so a fresh or empty recordset reports its real state.
    d_->settle();
    return d_->eofFlag;
}

bool Recordset::bof() const
{
    d_->settle();
    return d_->bofFlag;
}

bool Recordset::hasCurrent() const
{
    if (!d_->ok())
        return false;
    d_->settle();
    if (d_->at != Impl::At::Row)
        return false;
    if (!d_->ensureOrder())
        return false;
    // The row must also be in the up-to-date list and not dead.
    return d_->resolvePos() >= 0;
}

int Recordset::recordCount() const
{
    return d_->count();
}

int Recordset::absolutePosition() const
{
    Impl& d = *d_;
    d.settle();
    if (d.at != Impl::At::Row || !d.ensureOrder())
        return -1;
    // Dead entries go first, so positions count live rows only: with {1, 2, 3}, 2 dead and 3
    // current, the answer is 1, not 2.
    d.compact();
    return d.resolvePos();
}

bool Recordset::setAbsolutePosition(int position)
{
    Impl& d = *d_;
    if (!d.ensureOrder())
        return false;
    d.compact();
    // Positions are 0-based over live rows after compacting.
    if (position < 0 || position >= int(d.order.size()))
        return d.fail(QStringLiteral("Geçersiz kayıt sırası: %1.").arg(position));
    d.cancelEdit();
    return d.setRow(position);
}

Recordset::Bookmark Recordset::bookmark() const
{
    Impl& d = *d_;
    d.settle();
    if (!d.ok() || d.at != Impl::At::Row) {
        d.fail(kNoCurrent);
        return -1;
    }
    // A bookmark is the rowid (for a whole-read query the row index), held so no new row reuses
    // it.
    return d.handOut(d.cur);
}

bool Recordset::setBookmark(Bookmark bookmark)
{
    Impl& d = *d_;
    if (!d.ensureOrder())
        return false;
    // Valid only while the row is in the list and not dead.
    const int p = d.lookup(bookmark);
    if (p < 0 || d.dead[size_t(p)])
        return d.fail(QStringLiteral("Yer imi geçersiz: kayıt yok."));
    d.cancelEdit();
    return d.setRow(p);
}

Recordset::Bookmark Recordset::lastModified() const
{
    // Held like any other bookmark.
    return d_->handOut(d_->lastModified);
}

bool Recordset::addNew()
{
    Impl& d = *d_;
    if (!d.checkSchema())
        return false;
    if (!d.editable)
        return d.fail(QStringLiteral("Bu kayıt kümesi salt okunur."));
    d.settle();
    d.mode = EditMode::AddNew;
    d.buffer = d.info->defaults; // a new row starts with the default values
    // Nothing is dirty yet; an insert writes every field of the buffer, defaults included.
    d.dirty.assign(size_t(d.fieldCount()), 0);
    return true;
}

bool Recordset::edit()
{
    Impl& d = *d_;
    if (!d.editable)
        return d.fail(QStringLiteral("Bu kayıt kümesi salt okunur."));
    d.cancelEdit();
    if (!d.ensureRow())
        return false;
    const int count = d.fieldCount();
    d.buffer.resize(size_t(count));
    for (int o = 0; o < count; ++o) {
        // Keep the stored form in the buffer: it is what an unchanged field writes back.
        d.buffer[size_t(o)] = d.row.stored(o);
    }
    d.dirty.assign(size_t(count), 0);
    d.mode = EditMode::Edit;
    // Kept apart from cur so update writes the row that was being edited.
    d.editRow = d.cur;
    return true;
}

bool Recordset::update()
{
    Impl& d = *d_;
    if (d.mode == EditMode::None)
        return d.fail(QStringLiteral("Update için önce AddNew ya da Edit gerekir."));
    if (!d.checkSchema())
        return false;
    if (d.mode == EditMode::None) // the layout changed under the edit
        return d.fail(QStringLiteral("Tablonun yapısı değişti; düzenleme iptal edildi."));
    // writable() reports its own failure.
    if (!d.dbi->writable())
        return false;
    FileState& file = *d.dbi->file;
    const int count = d.fieldCount();
    if (d.mode == EditMode::AddNew) {
        if (!d.insertRow) {
            // Built once: the rowid is ?1 and field o is ?(o+2).
            QStringList cols{QStringLiteral("rowid")}, marks{QStringLiteral("?1")};
            for (int o = 0; o < count; ++o) {
                cols << quoted(d.info->fields[size_t(o)].name);
                marks << QStringLiteral("?%1").arg(o + 2);
            }
            if (!d.insertRow.prepare(d.dbi->db,
                                     QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                         .arg(quoted(d.tableName), cols.join(u','), marks.join(u','))))
                return d.fail(sqliteError(d.dbi->db));
        }
        qint64 rowid = 0;
        if (!d.newRowid(rowid))
            return false;
        sqlite3_stmt* st = d.insertRow.get();
        StepGuard guard{st};
        // ?1 gets a value only when newRowid chose one.
        if (rowid > 0)
            sqlite3_bind_int64(st, 1, rowid);
        for (int o = 0; o < count; ++o)
            bindStored(st, o + 2, d.buffer[size_t(o)]);
        if (sqlite3_step(st) != SQLITE_DONE)
            return d.fail(QStringLiteral("Kayıt eklenemedi: %1").arg(sqliteError(d.dbi->db)));
        const qint64 id = sqlite3_last_insert_rowid(d.dbi->db);
        // Taken before the stamps move, so the own insert can be added to a list and batch that
        // were current instead of forcing a reread.
        const bool wasCurrent = d.orderUpToDate();
        const bool batchWasCurrent = d.batchCurrent();
        // Each file.next() gives a fresh stamp; rows and added move together, values separately.
        d.counters->rows = file.next();
        d.counters->added = d.counters->rows;
        d.counters->values = file.next();
        d.keepBatch(batchWasCurrent, id);
        d.dbi->wrote();
        d.afterOwnInsert(id, wasCurrent);
        d.lastModified = id;
        d.cancelEdit();
        return true;
    }

    // One '0' or '1' per field names the set of changed fields, and one UPDATE is cached per set:
    // with fields a, b, c, d and b, d changed the key is "0101" and the SQL sets b = ?1, d = ?2
    // WHERE rowid = ?3.
    std::string key(size_t(count), '0');
    bool any = false;
    for (int o = 0; o < count; ++o)
        if (d.dirty[size_t(o)]) {
            key[size_t(o)] = '1';
            any = true;
        }
    // No changed field: success without a write, and lastModified still names the row.
    if (!any) {
        d.lastModified = d.editRow;
        d.cancelEdit();
        return true;
    }
    Statement& stmt = d.updates[key];
    if (!stmt) {
        QStringList sets;
        int k = 0;
        for (int o = 0; o < count; ++o)
            if (d.dirty[size_t(o)])
                sets << QStringLiteral("%1 = ?%2").arg(quoted(d.info->fields[size_t(o)].name)).arg(++k);
        if (!stmt.prepare(d.dbi->db, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
                                         .arg(quoted(d.tableName), sets.join(u','))
                                         .arg(k + 1)))
            return d.fail(sqliteError(d.dbi->db));
    }
    sqlite3_stmt* st = stmt.get();
    {
        StepGuard guard{st};
        int k = 0;
        for (int o = 0; o < count; ++o)
            if (d.dirty[size_t(o)])
                bindStored(st, ++k, d.buffer[size_t(o)]);
        sqlite3_bind_int64(st, k + 1, d.editRow);
        if (sqlite3_step(st) != SQLITE_DONE)
            return d.fail(QStringLiteral("Kayıt değiştirilemedi: %1").arg(sqliteError(d.dbi->db)));
    }
    // No row changed: it was removed meanwhile, and the edit is dropped.
    if (sqlite3_changes(d.dbi->db) == 0) {
        d.cancelEdit();
        return d.fail(QStringLiteral("Kayıt değiştirilemedi: kayıt silinmiş."));
    }
    const bool batchWasCurrent = d.batchCurrent();
    d.counters->values = file.next();
    d.keepBatch(batchWasCurrent, d.editRow);
    // Only changed columns get new stamps, so index orders on other columns keep their lists.
    for (int o = 0; o < count; ++o)
        if (d.dirty[size_t(o)])
            d.counters->columns.insert(d.info->keys[size_t(o)], file.next());
    d.dbi->wrote();
    d.lastModified = d.editRow;
    d.cancelEdit();
    return true;
}

void Recordset::cancelUpdate()
{
    d_->cancelEdit();
}

bool Recordset::remove()
{
    Impl& d = *d_;
    if (!d.editable)
        return d.fail(QStringLiteral("Bu kayıt kümesi salt okunur."));
    if (!d.checkSchema())
        return false;
    d.cancelEdit();
    d.settle();
    if (d.at != Impl::At::Row)
        return d.fail(kNoCurrent);
    if (!d.dbi->writable())
        return false;
    // The row's place in the list is kept (marked dead), so the list must be current.
    if (!d.ensureOrder())
        return false;
    // resolvePos may find the row gone, which sets At::None.
    const int p = d.resolvePos();
    if (d.at != Impl::At::Row)
        return d.fail(kNoCurrent);
    // In index order the place is the row's sort key, which goes with the row.
    std::vector<QVariant> place;
    if (d.keyedOrder()) {
        // The list's key cells serve when the row is in the list; otherwise its key is read by
        // rowid.
        if (p >= 0 && d.keyWidth > 0)
            d.listKey(d.keys, d.keyWidth, p, d.cur, place);
        else if (!d.keyOf(d.cur, place))
            return false;
    }
    if (!d.deleteRow &&
        !d.deleteRow.prepare(d.dbi->db,
                             QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(quoted(d.tableName))))
        return d.fail(sqliteError(d.dbi->db));
    sqlite3_stmt* st = d.deleteRow.get();
    {
        StepGuard guard{st};
        sqlite3_bind_int64(st, 1, d.cur);
        if (sqlite3_step(st) != SQLITE_DONE)
            return d.fail(QStringLiteral("Kayıt silinemedi: %1").arg(sqliteError(d.dbi->db)));
    }
    if (sqlite3_changes(d.dbi->db) == 0) {
        d.at = Impl::At::None;
        return d.fail(QStringLiteral("Kayıt silinemedi: kayıt zaten silinmiş."));
    }
    FileState& file = *d.dbi->file;
    const bool batchWasCurrent = d.batchCurrent();
    // A removal stamps rows and appendOnly, so other recordsets' lists fail the append-only fast
    // path and are read again; removed tells newRowid to check held rowids.
    d.counters->rows = file.next();
    d.counters->appendOnly = d.counters->rows;
    d.counters->values = file.next();
    d.counters->removed = true;
    d.keepBatch(batchWasCurrent, d.cur);
    d.dbi->wrote();
    // Only a row of this list is marked dead; the own removal then counts as seen, so no rebuild
    // follows.
    if (p >= 0) {
        d.dead[size_t(p)] = 1;
        ++d.deadCount;
        d.seenRows = d.counters->rows;
    }
    // Between rows, with its key as the place in index order and its rowid as the place in table
    // order.
    d.at = Impl::At::None;
    d.gapKey = std::move(place);
    d.rowValid = false;
    return true;
}

Recordset::EditMode Recordset::editMode() const
{
    return d_->mode;
}

int Recordset::fieldCount() const
{
    d_->refresh();
    return d_->fieldCount();
}

QStringList Recordset::fieldNames() const
{
    d_->refresh();
    QStringList names;
    for (int o = 0; o < d_->fieldCount(); ++o)
        names << d_->fieldAt(o)->name;
    return names;
}

int Recordset::fieldOrdinal(const QString& name) const
{
    d_->refresh();
    return d_->ordinalOf(name);
}

std::optional<Field> Recordset::fieldInfo(const QString& name) const
{
    d_->refresh();
    const Field* f = d_->fieldAt(d_->ordinalOf(name));
    if (!f)
        return std::nullopt;
    return *f;
}

QVariant Recordset::value(const QString& name) const
{
    d_->refresh();
    const int o = d_->ordinalOf(name);
    if (o < 0) {
        d_->fail(QStringLiteral("'%1' alanı yok.").arg(name));
        return QVariant();
    }
    return d_->value(o);
}

QVariant Recordset::value(int ordinal) const
{
    d_->refresh();
    return d_->value(ordinal);
}

QString Recordset::text(const QString& name) const
{
    d_->refresh();
    const int o = d_->ordinalOf(name);
    if (o < 0) {
        d_->fail(QStringLiteral("'%1' alanı yok.").arg(name));
        return QString();
    }
    return displayText(d_->value(o), d_->fieldAt(o)->type);
}

bool Recordset::setValue(const QString& name, const QVariant& value)
{
    d_->refresh();
    const int o = d_->ordinalOf(name);
    if (o < 0)
        return d_->fail(QStringLiteral("'%1' alanı yok.").arg(name));
    return setValue(o, value);
}

bool Recordset::setValue(int ordinal, const QVariant& value)
{
    Impl& d = *d_;
    if (d.mode == EditMode::None)
        return d.fail(QStringLiteral("Değer vermek için önce AddNew ya da Edit gerekir."));
    const Field* f = d.fieldAt(ordinal);
    if (!f)
        return d.fail(QStringLiteral("%1 numaralı alan yok.").arg(ordinal));
    QVariant stored;
    QString error;
    // The value is converted to stored form first; one that doesn't fit the field fails and leaves
    // the buffer unchanged.
    if (!toStored(*f, value, stored, error))
        return d.fail(error);
    d.buffer[size_t(ordinal)] = std::move(stored);
    d.dirty[size_t(ordinal)] = 1;
    return true;
}

bool Recordset::requery()
{
    Impl& d = *d_;
    if (!d.ok())
        return d.fail(QStringLiteral("Kayıt kümesi kapalı."));
    d.cancelEdit();
    if (d.editable) {
        // An editable list is simply read again.
        d.orderValid = false;
        if (!d.ensureOrder())
            return false;
    } else {
        // A whole-read query runs its SQL again and keeps every row in memory; order then holds
        // the row indexes 0 to n-1.
        Statement st;
        if (!st.prepare(d.dbi->db, d.querySql))
            return d.fail(sqliteError(d.dbi->db));
        StepGuard guard{st.get()};
        for (int i = 0; i < d.queryParams.size(); ++i)
            bindStored(st.get(), i + 1, d.queryParams[i]);
        std::vector<RowBuffer> rows;
        int rc;
        const int count = int(d.columns.size());
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
            rows.emplace_back();
            rows.back().read(st.get(), 0, count);
        }
        if (rc != SQLITE_DONE)
            return d.fail(sqliteError(d.dbi->db));
        d.rows = std::move(rows);
        d.order.resize(d.rows.size());
        for (size_t i = 0; i < d.order.size(); ++i)
            d.order[i] = qint64(i);
        d.dead.assign(d.order.size(), 0);
        d.deadCount = 0;
    }
    // Back to Start and settled onto the first row, with no place or find result left over.
    d.at = Impl::At::Start;
    d.gapKey.clear();
    d.noMatch = false;
    d.settle();
    return true;
}

// ---- opening -----------------------------------------------------------------------------

std::unique_ptr<Recordset> Database::openTable(const QString& name)
{
    if (!d_->db) {
        fail(QStringLiteral("Veritabanı açık değil."));
        return nullptr;
    }
    d_->checkExternal();
    auto info = d_->info(name);
    if (!info) {
        fail(QStringLiteral("'%1' tablosu yok.").arg(name));
        return nullptr;
    }
    auto impl = std::make_unique<Recordset::Impl>();
    impl->db = this;
    impl->dbi = d_.get();
    impl->kind = Recordset::Kind::Table;
    impl->tableName = info->name;
    impl->info = info;
    impl->infoSchema = d_->file->schema;
    // The table's counters come from the file state by nameKey; this recordset's stamp checks read
    // them.
    impl->counters = d_->file->table(nameKey(info->name));
    // Registered so close() can take it off the list again.
    d_->recordsets.push_back(impl.get());
    return std::unique_ptr<Recordset>(new Recordset(std::move(impl)));
}

std::unique_ptr<Recordset> Database::openQuery(const QString& sql, const QVariantList& params)
{
    if (!d_->db) {
        fail(QStringLiteral("Veritabanı açık değil."));
        return nullptr;
    }
    d_->checkExternal();
    auto impl = std::make_unique<Recordset::Impl>();
    impl->db = this;
    impl->dbi = d_.get();
    impl->kind = Recordset::Kind::Query;
    impl->querySql = sql;
    impl->queryParams = params;

    // "select * from [T] [where ...] [order by ...]" is edited through the table.
    static const QRegularExpression simple(
        QStringLiteral(R"(^\s*select\s+\*\s+from\s+(?:\[([^\]]+)\]|([A-Za-z_][A-Za-z0-9_]*))\s*)"
                       R"((where\s.*?)?\s*(order\s+by\s.*?)?\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // Grouping, limits, unions, joins, HAVING, DISTINCT or a nested SELECT make the query read
    // whole even when it fits the simple shape.
    static const QRegularExpression complex(
        QStringLiteral(R"(\b(group|limit|union|join|having|distinct|select\s+.*\bselect)\b)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = simple.match(sql);
    std::shared_ptr<const TableInfo> info;
    // "select * from T where x > ? order by y" makes T editable, with rowidSql "SELECT rowid FROM"
    // the quoted T, then "where x > ? order by y, rowid".
    if (m.hasMatch() && !complex.match(sql).hasMatch()) {
        const QString table = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        info = d_->info(table);
        if (!info) {
            fail(QStringLiteral("'%1' tablosu yok.").arg(table));
            return nullptr;
        }
        impl->editable = true;
        impl->tableName = info->name;
        impl->info = info;
        impl->infoSchema = d_->file->schema;
        impl->counters = d_->file->table(nameKey(info->name));
        QString rowidSql = QStringLiteral("SELECT rowid FROM ") + quoteName(info->name);
        if (!m.captured(3).isEmpty())
            rowidSql += u' ' + m.captured(3).trimmed();
        // rowid is added so ties keep a fixed order; without ORDER BY the order is rowid.
        rowidSql += m.captured(4).isEmpty() ? QStringLiteral(" ORDER BY rowid")
                                            : u' ' + m.captured(4).trimmed() + QStringLiteral(", rowid");
        impl->rowidSql = rowidSql;
        // Prepared only to check the SQL and count its parameters.
        Statement check;
        if (!check.prepare(d_->db, rowidSql)) {
            fail(QStringLiteral("Sorgu hatalı: %1").arg(sqliteError(d_->db)));
            return nullptr;
        }
        if (sqlite3_bind_parameter_count(check.get()) != params.size()) {
            fail(QStringLiteral("Sorgu %1 değer bekliyor, %2 verildi.")
                     .arg(sqlite3_bind_parameter_count(check.get()))
                     .arg(params.size()));
            return nullptr;
        }
    } else {
        impl->editable = false;
        Statement st;
        if (!st.prepare(d_->db, sql)) {
            fail(QStringLiteral("Sorgu hatalı: %1").arg(sqliteError(d_->db)));
            return nullptr;
        }
        // A whole-read query may only read.
        if (!sqlite3_stmt_readonly(st.get())) {
            fail(QStringLiteral("Sorgu yalnız okuyabilir (SELECT)."));
            return nullptr;
        }
        if (sqlite3_bind_parameter_count(st.get()) != params.size()) {
            fail(QStringLiteral("Sorgu %1 değer bekliyor, %2 verildi.")
                     .arg(sqlite3_bind_parameter_count(st.get()))
                     .arg(params.size()));
            return nullptr;
        }
        const int count = sqlite3_column_count(st.get());
        for (int c = 0; c < count; ++c) {
            const char* decl = sqlite3_column_decltype(st.get(), c);
            // A column without a declared type starts as Double with size -1, resolved after the
            // first read below.
            Field f = decl ? fieldFromDeclaredType(QString::fromUtf8(decl))
                           : Field{QString(), FieldType::Double, 0, false};
            f.name = QString::fromUtf8(sqlite3_column_name(st.get(), c));
            if (!decl)
                f.size = -1; // type taken from the first value
            impl->columns.push_back(f);
        }
    }
    d_->recordsets.push_back(impl.get());
    std::unique_ptr<Recordset> rs(new Recordset(std::move(impl)));
    // requery reads the rows or the list and settles on the first row.
    if (!rs->requery())
        return nullptr;
    // Columns without a declared type (expressions) take the kind of their first value.
    Recordset::Impl& d = *rs->d_;
    // The first non-Null value's storage class gives the type: INTEGER Long, FLOAT Double,
    // anything else Memo; a column holding only Nulls stays Double, and size 0 marks it resolved.
    for (size_t c = 0; c < d.columns.size(); ++c) {
        Field& f = d.columns[c];
        if (f.size != -1)
            continue;
        f.size = 0;
        for (const RowBuffer& r : d.rows) {
            const int type = r.cells[c].type;
            if (type == SQLITE_NULL)
                continue;
            f.type = type == SQLITE_INTEGER ? FieldType::Long
                     : type == SQLITE_FLOAT ? FieldType::Double
                                            : FieldType::Memo;
            break;
        }
    }
    return rs;
}

} // namespace kuta::dao
