/*
 * Works on SQLite database files as files: their "-wal", "-shm" and "-journal" side files,
 * short-lived connections of its own (Probe) that learn whether other connections lock or hold a
 * database, messages that say why a file can't be used, compacted copies written by VACUUM INTO,
 * and a switch of several files that a crash can't leave half done. switchFiles syncs the staged
 * files, writes the marker through writeMarker (temp file, fsync, rename) and hands over to
 * finishFileSwitch. finishFileSwitch reads the marker back with readMarker and also completes a
 * switch after a restart. Every stopPoint call goes to the one hook set by setStopPointHook.
 */
#include "platform/dao/dbfiles.h"

#include "platform/dao/dao_internal.h"
#include "platform/text/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace kuta::dao {

namespace {

// Name of the marker file inside the folder of a switch; its mere existence is what
// fileSwitchPending and finishFileSwitch test.
const char* const SwitchMarker = ".kuta-degisim";
// The single hook for every stop point; null makes stopPoint do nothing.
StopPoint stopHook = nullptr;

// Lets each check fill an optional error pointer and return in one statement: the message is
// written only when a destination is given, and the result is always false.
bool failWith(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

QByteArray nativePath(const QString& path)
{
    // QFile::encodeName gives the local 8-bit form of the name, which both sqlite3_open_v2 and the
    // POSIX calls below take.
    return QFile::encodeName(path);
}

// A connection of our own for a look at the file, never creating it.
struct Probe
{
    sqlite3* db = nullptr;
    // SQLITE_OPEN_CREATE is never added, so a missing file makes the open fail rather than leave
    // an empty database behind. On any failure, of the open or of registering the functions, db
    // ends up null, which is what every caller tests.
    explicit Probe(const QString& path, int flags = SQLITE_OPEN_READWRITE)
    {
        // The collation too: reading a table through one of its indexes needs it.
        if (sqlite3_open_v2(nativePath(path).constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) !=
                SQLITE_OK ||
            !detail::registerFunctions(db)) {
            // sqlite3_open_v2 may hand back a handle even when it fails, so it is closed here;
            // sqlite3_close on null does nothing.
            sqlite3_close(db);
            db = nullptr;
        }
    }
    ~Probe() { sqlite3_close(db); }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;
    // Masks the extended result code down to its primary code, so callers compare with SQLITE_OK
    // or SQLITE_BUSY directly.
    int exec(const char* sql) const { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) & 0xff; }
};

// Makes what was written to the file (or the names in a folder) last through a
// power cut before the next step relies on it.
void syncPath(const QString& path)
{
    // Read-only access is enough for fsync and also lets a folder be opened on POSIX; a path that
    // can't be opened is skipped, since the sync only adds durability.
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool renamePath(const QString& from, const QString& to)
{
    // std::rename maps to POSIX rename, which replaces an existing target in one step, so a final
    // name goes from the old file to the new one without a moment where it is missing.
    return std::rename(nativePath(from).constData(), nativePath(to).constData()) == 0;
}

bool isPlainName(const QString& name)
{
    // Rejects the empty name, any name with a slash, "." and "..", so a name can only point at an
    // entry directly inside the folder.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

// One move per non-empty line, three tab-separated fields staged, target and keep, the last
// possibly empty: "a.new", tab, "a.db", tab gives {a.new, a.db, ""}. A single malformed line fails
// the whole read, so a damaged marker never yields a partial list of renames.
bool readMarker(const QString& path, QList<FileMove>* moves)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The final newline leaves an empty last element, which the loop skips.
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            continue;
        const QStringList parts = QString::fromUtf8(line).split(QLatin1Char('\t'));
        // The marker names files of its own folder only.
        if (parts.size() != 3 || !isPlainName(parts[0]) || !isPlainName(parts[1]) ||
            (!parts[2].isEmpty() && !isPlainName(parts[2])))
            return false;
        moves->append({parts[0], parts[1], parts[2]});
    }
    return true;
}

// The text goes to path + ".tmp", is flushed and fsynced, renamed onto path, and the folder is
// synced; a crash in between leaves either no marker or a complete one, never a truncated one. On
// failure the temp file is removed and nothing at path changes.
bool writeMarker(const QString& path, const QList<FileMove>& moves)
{
    QByteArray text;
    for (const FileMove& m : moves)
        text += (m.staged + u'\t' + m.target + u'\t' + m.keep + u'\n').toUtf8();
    const QString temp = path + QStringLiteral(".tmp");
    QFile file(temp);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() ||
        !file.flush()) {
        file.close();
        QFile::remove(temp);
        return false;
    }
    ::fsync(file.handle());
    file.close();
    if (!renamePath(temp, path)) {
        QFile::remove(temp);
        return false;
    }
    // The rename changed the folder, not the file, so the folder is synced for the new name to
    // last.
    syncPath(QFileInfo(path).absolutePath());
    return true;
}

} // namespace

QStringList sideFiles(const QString& path)
{
    // Always in this order: finishFileSwitch pairs two of these lists index by index.
    return {path + QStringLiteral("-wal"), path + QStringLiteral("-shm"), path + QStringLiteral("-journal")};
}

void removeSideFiles(const QString& path)
{
    // Side files that don't exist are simply not removed; results are not checked.
    for (const QString& side : sideFiles(path))
        QFile::remove(side);
}

void removeWithSideFiles(const QString& path)
{
    QFile::remove(path);
    removeSideFiles(path);
}

// BEGIN IMMEDIATE asks for the write lock, retrying for up to waitMs through the busy handler;
// when it succeeds nobody held it and the transaction is rolled back at once. Only BUSY or LOCKED
// count as held, so a file that can't be opened or isn't a database gives false.
bool lockedByAnother(const QString& path, int waitMs)
{
    if (!QFileInfo(path).isFile())
        return false;
    Probe probe(path);
    if (!probe.db)
        return false;
    sqlite3_busy_timeout(probe.db, waitMs);
    const int rc = probe.exec("BEGIN IMMEDIATE");
    if (rc == SQLITE_OK)
        probe.exec("ROLLBACK");
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

bool openElsewhere(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return false;
    Probe probe(path);
    if (!probe.db)
        return false;
    // Every connection to a database in WAL mode keeps a shared lock on it while it
    // is open, so the exclusive lock is refused while anyone else has it open.
    probe.exec("PRAGMA locking_mode = EXCLUSIVE");
    // With locking_mode EXCLUSIVE, BEGIN EXCLUSIVE needs a lock no other connection may share; no
    // busy timeout is set, so a refusal comes at once, and the lock goes when the probe closes on
    // return.
    const int rc = probe.exec("BEGIN EXCLUSIVE");
    if (rc == SQLITE_OK)
        probe.exec("ROLLBACK");
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

bool openInThisProgram(const QString& path)
{
    // canonicalFilePath is empty for a missing file, which answers false without a lookup.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // The data layer keeps one state per file while any of its connections uses it.
    return !canonical.isEmpty() && detail::fileState(canonical).use_count() > 1;
}

bool openByAnotherProgram(const QString& path)
{
    // openElsewhere counts this program's own connections too, so the second test takes them out;
    // when this program and another both have the file open, the result is false.
    return openElsewhere(path) && !openInThisProgram(path);
}

bool diskFull(const QString& folder)
{
    const QStorageInfo storage(folder);
    // Less than 64 KiB free counts as full; a volume that can't be queried (invalid or not ready)
    // is never reported full.
    return storage.isValid() && storage.isReady() && storage.bytesAvailable() < 64 * 1024;
}

// The checks run in a fixed order and the first that applies wins, so a read-only file on a full
// disk is reported as the full disk; text::writeReason gives the wording every failed write uses.
QString fileWriteProblem(const QString& path, const QString& fallback)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (diskFull(folder))
        return text::writeReason(ENOSPC);
    if (info.exists() && info.isFile() && !info.isWritable())
        return QStringLiteral("dosya salt okunur; yazılamıyor");
    if (QFileInfo(folder).isDir() && !QFileInfo(folder).isWritable())
        return QStringLiteral("klasöre yazılamıyor (salt okunur)");
    return fallback;
}

// The tests go from cheap to costly and each assumes the earlier ones passed: existence, kind,
// size, readability, header, a lock held by another connection, a read-only open, a readable table
// list, then the write checks. openError comes back only when none of them names a cause.
QString fileProblem(const QString& path, const QString& openError)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("dosya bulunamadı");
    if (info.isDir())
        return QStringLiteral("bu ad bir klasörün; veri dosyası değil");
    if (!info.isFile())
        return QStringLiteral("veri dosyası değil");
    if (info.size() == 0)
        return QStringLiteral("dosya boş (0 bayt); veri dosyası değil");
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("dosya okunamıyor (erişim izni yok)");
        // Every SQLite 3 database begins with these 16 bytes, the terminating NUL included; the
        // explicit length makes the NUL part of the comparison.
        if (file.read(16) != QByteArray("SQLite format 3\0", 16))
            return QStringLiteral("dosya bir veritabanı değil ya da bozuk");
    }
    // A wait of 0: only a lock held at this very moment counts.
    if (lockedByAnother(path, 0))
        return QStringLiteral("dosya başka bir program tarafından kullanılıyor");
    {
        Probe probe(path);
        // The probe asks for read-write; SQLite opens a file it can't write read-only instead, and
        // sqlite3_db_readonly then reports 1 for main.
        if (probe.db && sqlite3_db_readonly(probe.db, "main") == 1)
            return QStringLiteral("dosya salt okunur; yazılamıyor");
        // A damaged file fails as soon as its table list is read.
        if (probe.db && probe.exec("SELECT count(*) FROM sqlite_master") != SQLITE_OK)
            return connectionError(probe.db);
    }
    // An empty fallback, so an empty answer means no write cause was found and openError is the
    // reason.
    const QString cause = fileWriteProblem(path, {});
    if (!cause.isEmpty())
        return cause;
    return openError;
}

bool copyDatabaseFile(const QString& from, const QString& to, QString* error)
{
    // The target must not exist, which also means the cleanup on failure removes only what VACUUM
    // INTO wrote.
    if (QFileInfo::exists(to))
        return failWith(error, QStringLiteral("'%1' zaten var.").arg(QDir::toNativeSeparators(to)));
    if (!QFileInfo(from).isFile())
        return failWith(error, QStringLiteral("'%1' bulunamadı.").arg(QDir::toNativeSeparators(from)));
    // Read-only, so making the copy never changes the source.
    Probe probe(from, SQLITE_OPEN_READONLY);
    if (!probe.db)
        return failWith(error, QStringLiteral("'%1' açılamadı.").arg(QDir::toNativeSeparators(from)));
    // Waits up to 2000 ms for a connection that holds the source.
    sqlite3_busy_timeout(probe.db, 2000);
    sqlite3_extended_result_codes(probe.db, 1);
    sqlite3_stmt* st = nullptr;
    const QByteArray target = to.toUtf8();
    // VACUUM INTO takes its target as an expression, so the name is bound as a parameter rather
    // than spliced into the SQL; SQLITE_TRANSIENT makes SQLite keep its own copy of the text.
    int rc = sqlite3_prepare_v2(probe.db, "VACUUM INTO ?", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(st, 1, target.constData(), int(target.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
    }
    // Finalizing null does nothing, which covers a failed prepare.
    sqlite3_finalize(st);
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        const QString why = turkishSqliteMessage(sqlite3_extended_errcode(probe.db),
                                                 QString::fromUtf8(sqlite3_errmsg(probe.db)));
        // A failed VACUUM INTO may leave a partial file and side files, and they go; the reason is
        // looked for first among full disk and unwritable file or folder, with SQLite's message as
        // fallback.
        removeWithSideFiles(to);
        return failWith(error, fileWriteProblem(to, why));
    }
    // The copy is on disk before the caller relies on it.
    syncPath(to);
    return true;
}

// ---- switch of files

bool fileSwitchPending(const QString& folder)
{
    return QFileInfo::exists(QDir(folder).filePath(QLatin1String(SwitchMarker)));
}

bool switchFiles(const QString& folder, const QList<FileMove>& moves, QString* error)
{
    const QDir dir(folder);
    stopPoint("staged");
    // The staged contents must be durable before the marker makes a restart treat them as the new
    // files.
    for (const FileMove& m : moves)
        syncPath(dir.filePath(m.staged));
    // If the marker can't be written, no rename has happened and the staged files stay as they
    // are.
    if (!writeMarker(dir.filePath(QLatin1String(SwitchMarker)), moves))
        return failWith(error, fileWriteProblem(dir.filePath(QLatin1String(SwitchMarker)),
                                                QStringLiteral("klasöre yazılamıyor")));
    stopPoint("marked");
    // From here on the same code runs as after a restart, so a cut at any later point is completed
    // the same way.
    return finishFileSwitch(folder, error);
}

// Without a marker there is nothing to do and the answer is true. With one, each move is redone
// unless its staged file is already gone, which means it was renamed before a cut, so running this
// again after any interruption picks up where the last run stopped. The marker is removed only
// after every rename and a folder sync, so a cut before that leaves it for the next call.
bool finishFileSwitch(const QString& folder, QString* error)
{
    const QDir dir(folder);
    const QString marker = dir.filePath(QLatin1String(SwitchMarker));
    if (!QFileInfo::exists(marker))
        return true;
    QList<FileMove> moves;
    if (!readMarker(marker, &moves))
        return failWith(error, QStringLiteral("'%1' okunamadı.").arg(QDir::toNativeSeparators(marker)));
    int done = 0;
    for (const FileMove& m : moves) {
        const QString staged = dir.filePath(m.staged);
        const QString target = dir.filePath(m.target);
        // Counted before the skip, so "moved N" always names the Nth entry of the marker.
        ++done;
        if (!QFileInfo::exists(staged))
            continue; // moved before the cut
        // Keeping needs a file to keep: when the target doesn't exist yet, nothing is moved aside.
        if (!m.keep.isEmpty() && QFileInfo::exists(target)) {
            // The replaced file goes with its side files, which hold its latest changes.
            const QString keep = dir.filePath(m.keep);
            // An older kept file and its side files go first, so the kept file is not paired with
            // stale side files.
            removeWithSideFiles(keep);
            if (!renamePath(target, keep))
                return failWith(
                    error, fileWriteProblem(
                               target, QStringLiteral("%1, %2 adıyla saklanamadı.").arg(m.target, m.keep)));
            const QStringList from = sideFiles(target);
            const QStringList to = sideFiles(keep);
            // Side-file renames are best effort; their results are not checked.
            for (int i = 0; i < from.size(); ++i)
                if (QFileInfo::exists(from[i]))
                    renamePath(from[i], to[i]);
        }
        // Side files left by an earlier file of the name would be read into the new one.
        removeSideFiles(target);
        // When nothing was kept, rename replaces the target in place.
        if (!renamePath(staged, target))
            return failWith(error,
                            fileWriteProblem(target, QStringLiteral("%1 yerine konamadı.").arg(m.target)));
        // The second entry reached, for example, gives "moved 2".
        const QByteArray point = "moved " + QByteArray::number(done);
        stopPoint(point.constData());
    }
    // The first sync makes every rename durable before the marker goes; the second makes its
    // removal durable.
    syncPath(folder);
    QFile::remove(marker);
    syncPath(folder);
    stopPoint("switched");
    return true;
}

void setStopPointHook(StopPoint hook)
{
    stopHook = hook;
}

void stopPoint(const char* point)
{
    if (stopHook)
        stopHook(point);
}

// ---- SQLite's messages in the user's language

QString connectionError(sqlite3* db)
{
    // The system errno tells a full disk (ENOSPC) or an exhausted quota (EDQUOT) apart from other
    // I/O errors: SQLITE_IOERR with errno ENOSPC gives writeReason(ENOSPC); any other code or
    // errno goes to turkishSqliteMessage.
    const int code = sqlite3_extended_errcode(db);
    const int system = sqlite3_system_errno(db);
    if ((code & 0xff) == SQLITE_IOERR && (system == ENOSPC || system == EDQUOT))
        return text::writeReason(system);
    return turkishSqliteMessage(code, QString::fromUtf8(sqlite3_errmsg(db)));
}

QString turkishSqliteMessage(int code, const QString& english)
{
    // Primary codes come first; a code outside the list, such as SQLITE_CONSTRAINT, falls through
    // to the matching of the English text.
    switch (code & 0xff) {
    case SQLITE_FULL: return text::writeReason(ENOSPC); // as every file write names it
    case SQLITE_READONLY: return QStringLiteral("veri dosyası salt okunur; yazılamıyor");
    case SQLITE_CANTOPEN: return QStringLiteral("veri dosyası açılamadı");
    case SQLITE_NOTADB: return QStringLiteral("dosya bir veritabanı değil");
    case SQLITE_CORRUPT: return QStringLiteral("veri dosyası bozuk");
    case SQLITE_BUSY: return QStringLiteral("veri dosyası başka bir program tarafından kullanılıyor");
    case SQLITE_LOCKED: return QStringLiteral("tablo kullanımda");
    case SQLITE_IOERR: return QStringLiteral("disk okuma/yazma hatası");
    case SQLITE_PERM: return QStringLiteral("erişim izni yok");
    case SQLITE_NOMEM: return QStringLiteral("bellek yetersiz");
    case SQLITE_TOOBIG: return QStringLiteral("değer çok büyük");
    default: break;
    }
    struct Pattern
    {
        const char* prefix;
        const char* turkish; // %1: the rest of the message
    };
    // The two transaction messages are matched whole, so %1 receives an empty rest.
    static const Pattern patterns[] = {
        {"no such table: ", "%1 tablosu yok"},
        {"no such column: ", "%1 alanı yok"},
        {"UNIQUE constraint failed: ", "aynı değer ikinci kez girilemez (%1)"},
        {"NOT NULL constraint failed: ", "değer boş bırakılamaz (%1)"},
        {"cannot rollback - no transaction is active", "geri alınacak açık işlem yok%1"},
        {"cannot commit - no transaction is active", "kaydedilecek açık işlem yok%1"},
    };
    for (const Pattern& p : patterns) {
        const QString prefix = QString::fromLatin1(p.prefix);
        if (english.startsWith(prefix))
            return QString::fromUtf8(p.turkish).arg(english.mid(prefix.size()));
    }
    if (english.startsWith(QLatin1String("table ")) && english.endsWith(QLatin1String(" already exists")))
        return QStringLiteral("%1 tablosu zaten var").arg(english.mid(6, english.size() - 6 - 15));
    return english;
}

} // namespace kuta::dao
