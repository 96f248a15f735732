// Database connections, table definitions and the per-file change counters.
#include "platform/dao/dao_internal.h"
#include "platform/dao/recordset_impl.h"
#include "platform/text/files.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <optional>
#include <thread>
#include <unistd.h>

namespace kuta::dao::detail {

std::shared_ptr<TableCounters> FileState::table(const QString& key)
{
    const std::u16string k(reinterpret_cast<const char16_t*>(key.utf16()), size_t(key.size()));
    auto it = tables.find(k);
    if (it != tables.end())
        return it->second;
    auto counters = std::make_shared<TableCounters>();
    counters->rows = counters->values = counters->appendOnly = next();
    tables.emplace(k, counters);
    return counters;
}

void FileState::bumpAll()
{
    global = next();
}

void FileState::bumpSchema()
{
    schema = next();
    global = next();
}

std::shared_ptr<FileState> fileState(const QString& canonicalPath)
{
    // One state per file for the whole process; kept while a connection uses it.
    static std::map<QString, std::weak_ptr<FileState>> registry;
    for (auto it = registry.begin(); it != registry.end();) {
        if (it->second.expired())
            it = registry.erase(it);
        else
            ++it;
    }
    auto& slot = registry[canonicalPath];
    if (auto existing = slot.lock())
        return existing;
    auto state = std::make_shared<FileState>();
    state->path = canonicalPath;
    slot = state;
    return state;
}

int TableInfo::indexNumber(const QString& index) const
{
    const QString key = nameKey(index);
    for (size_t i = 0; i < indexes.size(); ++i)
        if (nameKey(indexes[i].name) == key)
            return int(i);
    return -1;
}

bool Statement::prepare(sqlite3* db, const QString& sql)
{
    reset();
    const QByteArray utf8 = storableText(sql).toUtf8();
    return sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt_,
                              nullptr) == SQLITE_OK;
}

namespace {

// SQLite index names are per database, index names of the engine per table: an
// index is stored as "<table>~<index>" with every "~" of the two names doubled, so
// that table "A" index "B~C" ("A~B~~C") and table "A~B" index "C" ("A~~B~C") differ.
// Names without "~" read the same as in files made before the doubling, which stored
// the names as they were; indexName reads both forms.
QString doubledTildes(const QString& name)
{
    return QString(name).replace(u'~', QLatin1String("~~"));
}

QString sqlIndexName(const QString& table, const QString& index)
{
    return doubledTildes(table) + u'~' + doubledTildes(index);
}

// The index name within its table of a stored SQLite index of that table.
QString indexName(const QString& table, const QString& sqlName)
{
    const QString doubled = doubledTildes(table) + u'~';
    if (sqlName.startsWith(doubled, Qt::CaseInsensitive)) {
        const QString rest = sqlName.mid(doubled.size());
        QString single = rest;
        single.replace(QLatin1String("~~"), QLatin1String(""));
        if (!single.contains(u'~'))
            return QString(rest).replace(QLatin1String("~~"), QLatin1String("~"));
        return rest; // a name stored as it was
    }
    const QString plain = table + u'~';
    return sqlName.startsWith(plain, Qt::CaseInsensitive) ? sqlName.mid(plain.size()) : sqlName;
}

// Runs a statement without results; false with the message on failure.
bool run(sqlite3* db, const QString& sql, QString& error, const QVariantList& params = {})
{
    Statement st;
    if (!st.prepare(db, sql)) {
        error = sqliteError(db);
        return false;
    }
    for (int i = 0; i < params.size(); ++i)
        bindStored(st.get(), i + 1, params[i]);
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        error = sqliteError(db);
        return false;
    }
    return true;
}

// A savepoint the layer opens around the statements of one step (a table made, a stored
// table changed), so that they are kept together or not at all. Opened outside any
// transaction, the savepoint is the transaction itself and its release the commit,
// which can fail (a full disk): SQLite may then have rolled the transaction back or
// left it open.
class StepSavepoint
{
public:
    StepSavepoint(sqlite3* db, const char* name) : db_(db), name_(QLatin1String(name)) {}

    bool begin(QString& error)
    {
        outermost_ = sqlite3_get_autocommit(db_) != 0;
        return run(db_, QStringLiteral("SAVEPOINT ") + name_, error);
    }
    // Keeps the step's work; when the release fails, nothing of the step stays and
    // `error` gives the cause.
    bool release(QString& error)
    {
        if (run(db_, QStringLiteral("RELEASE ") + name_, error))
            return true;
        undo();
        return false;
    }
    // Undoes the step's work and ends the savepoint. The transaction it began is rolled
    // back whole: releasing it after the undo would be a commit again, which could fail
    // in its turn and leave the transaction open. A transaction SQLite has ended already
    // (on a full disk) holds nothing more to undo; when it was the caller's, the failure
    // the step reports (Database::fail) marks it as lost.
    void undo()
    {
        if (sqlite3_get_autocommit(db_))
            return;
        QString ignored;
        if (outermost_) {
            run(db_, QStringLiteral("ROLLBACK"), ignored);
        } else {
            run(db_, QStringLiteral("ROLLBACK TO ") + name_, ignored);
            run(db_, QStringLiteral("RELEASE ") + name_, ignored);
        }
    }

private:
    sqlite3* db_;
    QString name_;
    bool outermost_ = false;
};

bool validName(const QString& name)
{
    return !Database::quoteName(name).isEmpty();
}

// The integer a pragma reads as, or none.
std::optional<qint64> pragmaNumber(sqlite3* db, const char* pragma)
{
    Statement st;
    if (!st.prepare(db, QStringLiteral("PRAGMA ") + QLatin1String(pragma)) ||
        sqlite3_step(st.get()) != SQLITE_ROW)
        return std::nullopt;
    return sqlite3_column_int64(st.get(), 0);
}

// Runs a pragma for the guard's lifetime and the one that undoes it after; an empty
// pragma sets nothing.
class PragmaWhile
{
public:
    PragmaWhile(sqlite3* db, const QString& set, const QString& back) : db_(db), back_(back)
    {
        QString ignored;
        set_ = !set.isEmpty() && run(db_, set, ignored);
    }
    ~PragmaWhile()
    {
        QString ignored;
        if (set_)
            run(db_, back_, ignored);
    }
    PragmaWhile(const PragmaWhile&) = delete;
    PragmaWhile& operator=(const PragmaWhile&) = delete;

private:
    sqlite3* db_;
    QString back_;
    bool set_ = false;
};

// While the indexes of a table just filled are built, SQLite's sorter may use threads
// of its own: a sort that outgrows the page cache is written out in parts, and other
// threads sort the parts while the table is read on.
PragmaWhile indexBuildThreads(sqlite3* db)
{
    const int threads = int(std::min(4u, std::max(1u, std::thread::hardware_concurrency()) - 1));
    const std::optional<qint64> old = pragmaNumber(db, "threads");
    if (!old || *old >= threads)
        return {db, {}, {}};
    return {db, QStringLiteral("PRAGMA threads = %1").arg(threads),
            QStringLiteral("PRAGMA threads = %1").arg(*old)};
}

// A bulk load keeps up to this many KiB of dirty pages in memory before it writes some
// out to the log: the rows of a table just filled and the indexes built after them stay
// there, so that each index build reads the table from memory instead of from the log.
// The page cache keeps its size, and so does the memory of the index builds' sorter,
// which sorts parts of the cache's size (on threads of its own, see indexBuildThreads):
// that keeps sorts of many rows fast.
constexpr qint64 kBulkDirtyKib = 128 * 1024;

PragmaWhile bulkLoadSpill(sqlite3* db)
{
    // cache_spill reads as the pages the cache may hold before it spills, 0 when it never
    // does. The bound is set in KiB (a negative number): a positive one is also read as
    // on or off by its lowest byte (32768 pages would turn spilling off). The
    // connections set no bound of their own: none (1 page) is set back, which leaves
    // the cache size as the bound again.
    const std::optional<qint64> old = pragmaNumber(db, "cache_spill");
    const qint64 pageSize = std::max<qint64>(512, pragmaNumber(db, "page_size").value_or(4096));
    if (!old || *old == 0 || *old >= kBulkDirtyKib * 1024 / pageSize)
        return {db, {}, {}};
    return {db, QStringLiteral("PRAGMA cache_spill = %1").arg(-kBulkDirtyKib),
            QStringLiteral("PRAGMA cache_spill = 1")};
}

} // namespace

} // namespace kuta::dao::detail

namespace kuta::dao {

using namespace detail;

// ---- Database::Impl ------------------------------------------------------------

void Database::Impl::checkExternal(bool force)
{
    if (!db || depth > 0)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - lastCheck < std::chrono::milliseconds(50))
        return;
    lastCheck = now;
    if (!dataVersion && !dataVersion.prepare(db, QStringLiteral("PRAGMA data_version")))
        return;
    qint64 version = -1;
    {
        StepGuard guard{dataVersion.get()};
        if (sqlite3_step(dataVersion.get()) == SQLITE_ROW)
            version = sqlite3_column_int64(dataVersion.get(), 0);
    }
    const quint64 others = file->writes - myWrites;
    if (lastDataVersion != -1 && version != lastDataVersion && others == lastOthers) {
        // Another process changed the file: nothing of it is known, so everything counts as changed.
        file->bumpSchema();
    }
    lastDataVersion = version;
    lastOthers = others;
}

bool Database::Impl::noticeLost(const QString& message)
{
    if (!db || depth == 0)
        return false;
    if (!lost.isEmpty())
        return true;
    if (!sqlite3_get_autocommit(db))
        return false;
    lost = message;
    if (lost.isEmpty()) {
        // Noticed only now (a read failed quietly): SQLite's last error most likely says why.
        lost = QStringLiteral("İşlem yarıda kesildi; veritabanı yapılanları geri aldı.");
        const int code = sqlite3_extended_errcode(db);
        if (code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE)
            lost += u' ' + sqliteError(db);
    }
    // Everything the transaction wrote is gone: every cached order and row is stale.
    file->bumpSchema();
    return true;
}

bool Database::Impl::writable()
{
    if (!noticeLost(QString()))
        return true;
    owner->fail(lost);
    return false;
}

std::shared_ptr<const TableInfo> Database::Impl::info(const QString& table)
{
    if (!db)
        return nullptr;
    if (infosSchema != file->schema) {
        infos.clear();
        infosSchema = file->schema;
    }
    const QString key = nameKey(table);
    auto it = infos.constFind(key);
    if (it != infos.constEnd())
        return it.value();

    // Find the stored name: SQLite matches ASCII names without case only.
    QString stored;
    {
        Statement st;
        if (!st.prepare(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
            return nullptr;
        while (sqlite3_step(st.get()) == SQLITE_ROW) {
            const QString name =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
            if (nameKey(name) == key) {
                stored = name;
                break;
            }
        }
    }
    if (stored.isEmpty() || stored.startsWith(QLatin1String("sqlite_")))
        return nullptr;

    auto info = std::make_shared<TableInfo>();
    info->name = stored;
    const QString quoted = Database::quoteName(stored);
    {
        Statement st;
        if (!st.prepare(db, QStringLiteral("PRAGMA table_xinfo(%1)").arg(quoted)))
            return nullptr;
        while (sqlite3_step(st.get()) == SQLITE_ROW) {
            if (sqlite3_column_int(st.get(), 6) != 0) // hidden (generated) column
                continue;
            Field f = fieldFromDeclaredType(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 2))));
            f.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1)));
            const QVariant stored = storedDefault(
                f, QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 4))));
            f.defaultValue = outputValue(stored, f.type);
            info->defaults.push_back(stored);
            const int ordinal = int(info->fields.size());
            info->exact.insert(f.name, ordinal);
            info->folded.insert(nameKey(f.name), ordinal);
            info->keys.push_back(nameKey(f.name));
            info->fields.push_back(f);
        }
    }
    {
        Statement list;
        if (!list.prepare(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                             "tbl_name = ?1 AND sql IS NOT NULL ORDER BY rowid")))
            return nullptr;
        bindStored(list.get(), 1, stored);
        while (sqlite3_step(list.get()) == SQLITE_ROW) {
            const QString sqlName =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 0)));
            Index index;
            index.name = indexName(stored, sqlName);
            Statement cols;
            if (!cols.prepare(db, QStringLiteral("PRAGMA index_info(%1)").arg(Database::quoteName(sqlName))))
                continue;
            while (sqlite3_step(cols.get()) == SQLITE_ROW) {
                const char* col = reinterpret_cast<const char*>(sqlite3_column_text(cols.get(), 2));
                if (col)
                    index.fields << QString::fromUtf8(col);
            }
            info->indexes.push_back(index);
            info->sqlIndexNames.push_back(sqlName);
        }
    }
    infos.insert(key, info);
    return info;
}

// ---- Database --------------------------------------------------------------------

Database::Database() : d_(std::make_unique<Impl>())
{
    d_->owner = this;
}

Database::~Database()
{
    // Recordsets that outlive their database must not report to it any more.
    for (Recordset::Impl* rs : d_->recordsets)
        rs->db = nullptr;
    close();
}

bool Database::fail(const QString& message)
{
    error_ = message;
    // The failure that made SQLite end the transaction is its cause.
    d_->noticeLost(message);
    return false;
}

namespace {

// How a connection uses its file: a shared one (every database of the program folder)
// is opened by other connections and copies of the program at once, and keeps every
// commit; a private one is made, used and removed by this connection alone.
enum class Use { Open, Create, CreatePrivate };

bool openConnection(Database& self, Database::Impl& d, const QString& path, Use use)
{
    sqlite3* db = nullptr;
    const bool shared = use != Use::CreatePrivate;
    const int flags =
        SQLITE_OPEN_READWRITE | (use == Use::Open ? 0 : SQLITE_OPEN_CREATE) | SQLITE_OPEN_NOMUTEX;
    const QByteArray file = QFile::encodeName(path);
    if (sqlite3_open_v2(file.constData(), &db, flags, nullptr) != SQLITE_OK) {
        const QString why = sqliteError(db);
        sqlite3_close(db);
        return self.fail(QStringLiteral("'%1' veritabanı açılamadı: %2").arg(path, why));
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 5000);
    QString error;
    // A private file is locked by its first read and stays locked until the connection
    // closes: no lock is taken and given back around each read and transaction.
    if (!shared)
        run(db, QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"), error);
    // Reading the schema tells a database from any other file; only then may the
    // journal mode be set, which writes to the file. A shared file's transactions go
    // through a log, so that readers of other connections never wait for a writer; a
    // private file's rollback journal stays in memory, so that its pages are written
    // once, straight into the file.
    if (!run(db, QStringLiteral("SELECT count(*) FROM sqlite_master"), error) ||
        !run(db,
             shared ? QStringLiteral("PRAGMA journal_mode = WAL")
                    : QStringLiteral("PRAGMA journal_mode = MEMORY"),
             error)) {
        sqlite3_close(db);
        return self.fail(QStringLiteral("'%1' bir veritabanı değil ya da açılamıyor: %2").arg(path, error));
    }
    // A commit to a shared file lasts through a crash of the program (and, past the next
    // checkpoint, of the system); a private file is thrown away with them.
    run(db,
        shared ? QStringLiteral("PRAGMA synchronous = NORMAL") : QStringLiteral("PRAGMA synchronous = OFF"),
        error);
    run(db, QStringLiteral("PRAGMA cache_size = -8192"), error); // 8 MB of pages per connection
    if (!registerFunctions(db)) {
        sqlite3_close(db);
        return self.fail(QStringLiteral("'%1': karşılaştırma işlevleri kurulamadı.").arg(path));
    }
    d.db = db;
    d.path = path;
    d.file = fileState(QFileInfo(path).canonicalFilePath());
    d.depth = 0;
    d.lost.clear();
    d.lastDataVersion = -1;
    d.myWrites = 0;
    d.lastOthers = d.file->writes;
    d.infos.clear();
    d.checkExternal();
    return true;
}

bool createConnection(Database& self, Database::Impl& d, const QString& path, Use use)
{
    self.close();
    if (QFileInfo::exists(path))
        return self.fail(QStringLiteral("'%1' zaten var; yeni veritabanı yaratılamadı.").arg(path));
    return openConnection(self, d, path, use);
}

} // namespace

bool Database::open(const QString& path)
{
    close();
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("'%1' veritabanı bulunamadı.").arg(path));
    // SQLite takes an empty file for an empty database and would write one into it:
    // a file is a database only when it starts with the database header.
    static const QByteArray header("SQLite format 3", 16); // with its closing zero byte
    QByteArray head(header.size(), '\0');
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    ssize_t got = -1;
    if (fd >= 0) {
        do
            got = ::pread(fd, head.data(), size_t(head.size()), 0);
        while (got < 0 && errno == EINTR);
        const int err = errno;
        ::close(fd);
        errno = err;
    }
    if (got < 0)
        return fail(QStringLiteral("'%1' veritabanı açılamadı: %2").arg(path, text::readReason(errno)));
    if (head.left(got) != header)
        return fail(QStringLiteral("'%1' bir veritabanı değil.").arg(path));
    return openConnection(*this, *d_, path, Use::Open);
}

bool Database::create(const QString& path)
{
    return createConnection(*this, *d_, path, Use::Create);
}

bool Database::createPrivate(const QString& path)
{
    return createConnection(*this, *d_, path, Use::CreatePrivate);
}

void Database::close()
{
    if (!d_->db)
        return;
    // Recordsets unregister themselves as they close.
    while (!d_->recordsets.empty())
        d_->recordsets.back()->close();
    if (d_->depth > 0) {
        QString ignored;
        run(d_->db, QStringLiteral("ROLLBACK"), ignored);
        d_->file->bumpAll();
    }
    d_->dataVersion.reset();
    d_->infos.clear();
    sqlite3_close_v2(d_->db);
    d_->db = nullptr;
    d_->depth = 0;
    d_->lost.clear();
    d_->file.reset();
}

bool Database::isOpen() const
{
    return d_->db != nullptr;
}
QString Database::path() const
{
    return d_->path;
}
sqlite3* Database::handle() const
{
    return d_->db;
}

bool Database::execute(const QString& sql, const QVariantList& params)
{
    if (!d_->db)
        return fail(QStringLiteral("Veritabanı açık değil."));
    const QByteArray utf8 = storableText(sql).toUtf8();
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(d_->db, utf8.constData(), int(utf8.size()), &raw, &tail) != SQLITE_OK)
        return fail(QStringLiteral("SQL hatası: %1").arg(sqliteError(d_->db)));
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
    if (!raw)
        return fail(QStringLiteral("SQL metni boş."));
    if (tail && !QByteArray(tail).trimmed().isEmpty() && QByteArray(tail).trimmed() != ";")
        return fail(QStringLiteral("Bir seferde yalnız bir SQL komutu çalıştırılır."));
    if (sqlite3_bind_parameter_count(raw) != params.size())
        return fail(QStringLiteral("SQL komutu %1 değer bekliyor, %2 verildi.")
                        .arg(sqlite3_bind_parameter_count(raw))
                        .arg(params.size()));
    for (int i = 0; i < params.size(); ++i)
        bindStored(raw, i + 1, params[i]);
    const bool writes = !sqlite3_stmt_readonly(raw);
    if (writes && !d_->writable())
        return false;
    static const QRegularExpression ddl(QStringLiteral(R"(^\s*(create|alter|drop)\b)"),
                                        QRegularExpression::CaseInsensitiveOption);
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    }
    if (writes) {
        // Which rows changed is not known: every cached order and row is stale.
        d_->wrote();
        if (ddl.match(sql).hasMatch())
            d_->file->bumpSchema();
        else
            d_->file->bumpAll();
    }
    if (rc != SQLITE_DONE)
        return fail(QStringLiteral("SQL hatası: %1").arg(sqliteError(d_->db)));
    return true;
}

bool Database::tableExists(const QString& name) const
{
    d_->checkExternal();
    return d_->info(name) != nullptr;
}

QStringList Database::tableNames() const
{
    QStringList names;
    if (!d_->db)
        return names;
    Statement st;
    if (!st.prepare(d_->db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                                           "LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name")))
        return names;
    while (sqlite3_step(st.get()) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
    return names;
}

TableDef Database::createTableDef(const QString& name) const
{
    TableDef def;
    def.name_ = name;
    return def;
}

namespace {

// Checks a field before it becomes part of a table; gives the SQL that declares it
// (name, type and, with a default value, its DEFAULT clause).
bool checkField(const Field& f, QString& error, QString* sql = nullptr)
{
    if (!validName(f.name)) {
        error = QStringLiteral("Geçersiz alan adı: '%1'.").arg(f.name);
        return false;
    }
    if (f.type == FieldType::Text && (f.size < 1 || f.size > 255)) {
        error = QStringLiteral("'%1' metin alanının boyu 1 ile 255 arasında olmalı (%2 verildi).")
                    .arg(f.name)
                    .arg(f.size);
        return false;
    }
    QString literal;
    if (!defaultLiteral(f, literal, error))
        return false;
    if (sql) {
        *sql = Database::quoteName(f.name) + u' ' + columnDefinition(f);
        if (!literal.isEmpty())
            *sql += QStringLiteral(" DEFAULT ") + literal;
    }
    return true;
}

} // namespace

bool Database::appendTableDef(TableDef& def)
{
    if (!d_->db)
        return fail(QStringLiteral("Veritabanı açık değil."));
    if (def.isAttached())
        return fail(QStringLiteral("'%1' tablo tanımı zaten kayıtlı.").arg(def.name_));
    if (!validName(def.name_) || def.name_.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
        return fail(QStringLiteral("Geçersiz tablo adı: '%1'.").arg(def.name_));
    if (tableExists(def.name_))
        return fail(QStringLiteral("'%1' tablosu zaten var.").arg(def.name_));
    if (def.fields_.empty())
        return fail(QStringLiteral("'%1' tablosunun hiç alanı yok.").arg(def.name_));
    if (!d_->writable())
        return false;
    QStringList columns;
    for (const Field& f : def.fields_) {
        QString error, sql;
        if (!checkField(f, error, &sql))
            return fail(error);
        columns << sql;
    }
    // The table and its indexes are stored together or not at all.
    StepSavepoint savepoint(d_->db, "kuta_tabledef");
    QString error;
    if (!savepoint.begin(error))
        return fail(error);
    bool ok = run(
        d_->db,
        QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteName(def.name_), columns.join(QStringLiteral(", "))),
        error);
    for (size_t i = 0; ok && i < def.indexes_.size(); ++i) {
        const Index& index = def.indexes_[i];
        QStringList cols;
        for (const QString& f : index.fields)
            cols << quoteName(def.field(f) ? def.field(f)->name
                                           : f); // SQLite matches only ASCII without case
        ok = run(d_->db,
                 QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                     .arg(quoteName(sqlIndexName(def.name_, index.name)), quoteName(def.name_),
                          cols.join(QStringLiteral(", "))),
                 error);
    }
    if (!ok) {
        savepoint.undo();
        return fail(QStringLiteral("'%1' tablosu yaratılamadı: %2").arg(def.name_, error));
    }
    // Outside a transaction the release is the commit, which a full disk refuses.
    if (!savepoint.release(error))
        return fail(QStringLiteral("'%1' tablosu yaratılamadı: %2").arg(def.name_, error));
    d_->wrote();
    d_->file->bumpSchema();
    def.db_ = this;
    return true;
}

std::optional<TableDef> Database::tableDef(const QString& name)
{
    d_->checkExternal();
    auto info = d_->info(name);
    if (!info) {
        fail(QStringLiteral("'%1' tablosu yok.").arg(name));
        return std::nullopt;
    }
    TableDef def;
    def.db_ = this;
    def.name_ = info->name;
    def.fields_ = info->fields;
    def.indexes_ = info->indexes;
    return def;
}

bool Database::dropTable(const QString& name)
{
    auto info = d_->info(name);
    if (!info)
        return fail(QStringLiteral("'%1' tablosu yok.").arg(name));
    if (!d_->writable())
        return false;
    QString error;
    if (!run(d_->db, QStringLiteral("DROP TABLE %1").arg(quoteName(info->name)), error))
        return fail(QStringLiteral("'%1' tablosu silinemedi: %2").arg(info->name, error));
    d_->wrote();
    d_->file->bumpSchema();
    return true;
}

bool Database::withIndexesDeferred(const QString& table, const std::function<bool()>& fill)
{
    auto info = d_->info(table);
    if (!info)
        return fail(QStringLiteral("'%1' tablosu yok.").arg(table));
    if (!d_->writable())
        return false;
    QStringList names, statements;
    {
        Statement st;
        if (!st.prepare(d_->db, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND "
                                               "tbl_name = ? AND sql IS NOT NULL")))
            return fail(sqliteError(d_->db));
        bindStored(st.get(), 1, info->name);
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
            names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
            statements << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1)));
        }
        if (rc != SQLITE_DONE) // a read can end the transaction too (a full disk as it frees pages)
            return fail(QStringLiteral("'%1' tablosunun dizinleri okunamadı: %2")
                            .arg(info->name, sqliteError(d_->db)));
    }
    QString error;
    auto schemaChanged = [&] {
        d_->wrote();
        d_->file->bumpSchema();
    };
    for (const QString& name : names)
        if (!run(d_->db, QStringLiteral("DROP INDEX %1").arg(quoteName(name)), error)) {
            schemaChanged();
            return fail(QStringLiteral("'%1' dizini kaldırılamadı: %2").arg(name, error));
        }
    if (!names.isEmpty())
        schemaChanged();
    const PragmaWhile spill = bulkLoadSpill(d_->db);
    const bool filled = fill();
    // When SQLite has ended the transaction, the dropped indexes came back with the undone
    // rows: nothing is built again, and the first error stays the reason. Otherwise they
    // are built again whatever the fill did, so that no table is left without its
    // indexes; a fill that failed keeps its error as the reason.
    if (!d_->writable())
        return false;
    const PragmaWhile threads = indexBuildThreads(d_->db);
    for (const QString& sql : statements)
        if (!run(d_->db, sql, error)) {
            schemaChanged();
            if (!filled) {
                d_->noticeLost(error_);
                return false;
            }
            return fail(
                QStringLiteral("'%1' tablosunun dizinleri oluşturulamadı: %2").arg(info->name, error));
        }
    if (!names.isEmpty())
        schemaChanged();
    return filled;
}

bool Database::beginTrans()
{
    if (!d_->db)
        return fail(QStringLiteral("Veritabanı açık değil."));
    // A savepoint outside any transaction would start one of its own.
    if (!d_->writable())
        return false;
    QString error;
    const QString sql = d_->depth == 0 ? QStringLiteral("BEGIN IMMEDIATE")
                                       : QStringLiteral("SAVEPOINT kuta_t%1").arg(d_->depth);
    // The outermost transaction takes the write lock at once, so that bulk work can't
    // fail half way because another connection wrote in between.
    if (!run(d_->db, sql, error))
        return fail(QStringLiteral("İşlem başlatılamadı: %1").arg(error));
    ++d_->depth;
    return true;
}

bool Database::commitTrans()
{
    if (!d_->db || d_->depth == 0)
        return fail(QStringLiteral("Açık işlem yok."));
    if (!d_->writable())
        return false;
    QString error;
    const QString sql =
        d_->depth == 1 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE kuta_t%1").arg(d_->depth - 1);
    if (!run(d_->db, sql, error))
        return fail(QStringLiteral("İşlem kaydedilemedi: %1").arg(error));
    --d_->depth;
    if (d_->depth == 0) {
        // Other connections now see what the transaction wrote.
        d_->wrote();
        d_->file->bumpAll();
    }
    return true;
}

bool Database::rollback()
{
    if (!d_->db || d_->depth == 0)
        return fail(QStringLiteral("Açık işlem yok."));
    QString error;
    bool ok;
    if (d_->noticeLost(QString())) {
        // The engine has already undone the whole transaction (a full disk, an I/O
        // error): each level's rollback only counts it off, and lastError names the cause.
        d_->file->bumpSchema();
        error_ = d_->lost;
        if (--d_->depth == 0)
            d_->lost.clear();
        return true;
    }
    if (d_->depth == 1) {
        ok = run(d_->db, QStringLiteral("ROLLBACK"), error);
    } else {
        const QString name = QStringLiteral("kuta_t%1").arg(d_->depth - 1);
        ok = run(d_->db, QStringLiteral("ROLLBACK TO ") + name, error) &&
             run(d_->db, QStringLiteral("RELEASE ") + name, error);
    }
    // Whatever was undone, every cached order and row is stale now.
    d_->file->bumpSchema();
    if (!ok)
        return fail(QStringLiteral("İşlem geri alınamadı: %1").arg(error));
    --d_->depth;
    return true;
}

int Database::transactionDepth() const
{
    return d_->depth;
}

bool Database::compactInto(const QString& path)
{
    if (!d_->db)
        return fail(QStringLiteral("Veritabanı açık değil."));
    if (QFileInfo::exists(path))
        return fail(QStringLiteral("'%1' zaten var; sıkıştırılmış kopya yazılamadı.").arg(path));
    QString error;
    if (!run(d_->db, QStringLiteral("VACUUM INTO ?"), error, {path})) {
        QFile::remove(path);
        return fail(QStringLiteral("Sıkıştırılmış kopya yazılamadı: %1").arg(error));
    }
    return true;
}

bool Database::checkpoint()
{
    if (!d_->db)
        return fail(QStringLiteral("Veritabanı açık değil."));
    if (d_->depth > 0)
        return fail(QStringLiteral("Açık işlem varken veritabanı dosyası tamamlanamaz."));
    int logFrames = 0, done = 0;
    const int rc = sqlite3_wal_checkpoint_v2(d_->db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &done);
    if (rc != SQLITE_OK)
        return fail(QStringLiteral("Veritabanı dosyası tamamlanamadı: %1").arg(sqliteError(d_->db)));
    return true;
}

QString Database::quoteName(const QString& name)
{
    if (name.isEmpty())
        return {};
    for (QChar c : name)
        if (c == u']' || c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control)
            return {};
    return u'[' + name + u']';
}

// ---- TableDef ------------------------------------------------------------------------

bool TableDef::fail(const QString& message)
{
    error_ = message;
    if (db_)
        db_->fail(message);
    return false;
}

std::optional<Field> TableDef::field(const QString& name) const
{
    const QString key = nameKey(name);
    for (const Field& f : fields_)
        if (nameKey(f.name) == key)
            return f;
    return std::nullopt;
}

std::optional<Index> TableDef::index(const QString& name) const
{
    const QString key = nameKey(name);
    for (const Index& i : indexes_)
        if (nameKey(i.name) == key)
            return i;
    return std::nullopt;
}

namespace {

// The stored layout behind an attached definition, or a failure message.
std::shared_ptr<const TableInfo> storedInfo(Database* db, const QString& table, QString& error)
{
    if (!db->isOpen()) {
        error = QStringLiteral("Veritabanı açık değil.");
        return nullptr;
    }
    auto info = db->impl()->info(table);
    if (!info)
        error = QStringLiteral("'%1' tablosu yok.").arg(table);
    return info;
}

} // namespace

// An attached definition changes the stored table: run the statements as one
// unit, then take the stored layout back into the definition.
bool TableDef::storeChange(const QStringList& statements)
{
    sqlite3* db = db_->handle();
    if (!db_->impl()->writable())
        return fail(db_->lastError());
    StepSavepoint savepoint(db, "kuta_alter");
    QString error;
    if (!savepoint.begin(error))
        return fail(error);
    for (const QString& sql : statements) {
        if (!run(db, sql, error)) {
            savepoint.undo();
            return fail(error);
        }
    }
    // Outside a transaction the release is the commit, which a full disk refuses.
    if (!savepoint.release(error))
        return fail(error);
    db_->impl()->wrote();
    db_->impl()->file->bumpSchema();
    if (auto fresh = db_->impl()->info(name_)) {
        name_ = fresh->name;
        fields_ = fresh->fields;
        indexes_ = fresh->indexes;
    }
    return true;
}

bool TableDef::appendField(const Field& f)
{
    QString error;
    if (!checkField(f, error))
        return fail(error);
    if (field(f.name))
        return fail(QStringLiteral("'%1' tablosunda '%2' alanı zaten var.").arg(name_, f.name));
    if (!db_) {
        fields_.push_back(f);
        return true;
    }
    auto info = storedInfo(db_, name_, error);
    if (!info)
        return fail(error);
    if (info->ordinal(f.name) >= 0)
        return fail(QStringLiteral("'%1' tablosunda '%2' alanı zaten var.").arg(name_, f.name));
    QString sql;
    checkField(f, error, &sql);
    const QString table = Database::quoteName(info->name);
    QStringList statements{QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, sql)};
    // SQLite shows the default in the rows already there; the engine leaves them Null
    // and gives the default only to rows added afterwards.
    if (!f.defaultValue.isNull())
        statements << QStringLiteral("UPDATE %1 SET %2 = NULL").arg(table, Database::quoteName(f.name));
    return storeChange(statements);
}

bool TableDef::appendIndex(const Index& idx)
{
    if (!validName(idx.name))
        return fail(QStringLiteral("Geçersiz dizin adı: '%1'.").arg(idx.name));
    if (index(idx.name))
        return fail(QStringLiteral("'%1' tablosunda '%2' dizini zaten var.").arg(name_, idx.name));
    if (idx.fields.isEmpty())
        return fail(QStringLiteral("'%1' dizininin alanı yok.").arg(idx.name));
    QStringList cols;
    for (const QString& f : idx.fields) {
        auto known = field(f);
        if (!known)
            return fail(
                QStringLiteral("'%1' dizininin '%2' alanı '%3' tablosunda yok.").arg(idx.name, f, name_));
        cols << Database::quoteName(known->name);
    }
    if (!db_) {
        indexes_.push_back(idx);
        return true;
    }
    QString error;
    auto info = storedInfo(db_, name_, error);
    if (!info)
        return fail(error);
    if (info->indexNumber(idx.name) >= 0)
        return fail(QStringLiteral("'%1' tablosunda '%2' dizini zaten var.").arg(name_, idx.name));
    return storeChange({QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                            .arg(Database::quoteName(sqlIndexName(info->name, idx.name)),
                                 Database::quoteName(info->name), cols.join(QStringLiteral(", ")))});
}

bool TableDef::renameField(const QString& from, const QString& to)
{
    if (!db_)
        return fail(QStringLiteral("'%1' tablosu kayıtlı değil; alan adı değiştirilemez.").arg(name_));
    QString error;
    auto info = storedInfo(db_, name_, error);
    if (!info)
        return fail(error);
    const int ordinal = info->ordinal(from);
    if (ordinal < 0)
        return fail(QStringLiteral("'%1' tablosunda '%2' alanı yok.").arg(name_, from));
    if (!validName(to))
        return fail(QStringLiteral("Geçersiz alan adı: '%1'.").arg(to));
    const int taken = info->ordinal(to);
    if (taken >= 0 && taken != ordinal)
        return fail(QStringLiteral("'%1' tablosunda '%2' alanı zaten var.").arg(name_, to));
    const QString table = Database::quoteName(info->name);
    const QString old = info->fields[size_t(ordinal)].name;
    if (old == to)
        return true;
    if (taken == ordinal) {
        // Only the case changes: go through a free name, inside one savepoint.
        const QString temp = QStringLiteral("kuta_rename_%1").arg(ordinal);
        return storeChange({QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
                                .arg(table, Database::quoteName(old), Database::quoteName(temp)),
                            QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
                                .arg(table, Database::quoteName(temp), Database::quoteName(to))});
    }
    return storeChange({QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
                            .arg(table, Database::quoteName(old), Database::quoteName(to))});
}

bool TableDef::deleteField(const QString& name)
{
    if (!db_)
        return fail(QStringLiteral("'%1' tablosu kayıtlı değil; alan silinemez.").arg(name_));
    QString error;
    auto info = storedInfo(db_, name_, error);
    if (!info)
        return fail(error);
    const int ordinal = info->ordinal(name);
    if (ordinal < 0)
        return fail(QStringLiteral("'%1' tablosunda '%2' alanı yok.").arg(name_, name));
    const QString key = info->keys[size_t(ordinal)];
    for (const Index& idx : info->indexes)
        for (const QString& f : idx.fields)
            if (nameKey(f) == key)
                return fail(QStringLiteral("'%1' alanı '%2' dizininde kullanıldığı için silinemez.")
                                .arg(info->fields[size_t(ordinal)].name, idx.name));
    if (info->fields.size() == 1)
        return fail(QStringLiteral("'%1' tablosunun son alanı silinemez.").arg(name_));
    return storeChange(
        {QStringLiteral("ALTER TABLE %1 DROP COLUMN %2")
             .arg(Database::quoteName(info->name), Database::quoteName(info->fields[size_t(ordinal)].name))});
}

bool TableDef::deleteIndex(const QString& name)
{
    if (!db_) {
        const QString key = nameKey(name);
        auto it = std::find_if(indexes_.begin(), indexes_.end(),
                               [&](const Index& i) { return nameKey(i.name) == key; });
        if (it == indexes_.end())
            return fail(QStringLiteral("'%1' tablosunda '%2' dizini yok.").arg(name_, name));
        indexes_.erase(it);
        return true;
    }
    QString error;
    auto info = storedInfo(db_, name_, error);
    if (!info)
        return fail(error);
    const int number = info->indexNumber(name);
    if (number < 0)
        return fail(QStringLiteral("'%1' tablosunda '%2' dizini yok.").arg(name_, name));
    return storeChange(
        {QStringLiteral("DROP INDEX %1").arg(Database::quoteName(info->sqlIndexNames[size_t(number)]))});
}

} // namespace kuta::dao
