/*
 * Swaps SQLite's default file layer for one that wraps each opened file of the real default layer
 * and forwards every call to it, except for the faults a living DiskFaults asks for. Those faults
 * sit in one global Faults record that DiskFaults fills in. vfsOpen fixes the read-only,
 * full-folder, counted and shared-memory choices for each file when it opens. xWrite and xShmMap
 * check the record again at each call, so a file that outlives its DiskFaults goes back to plain
 * forwarding. FileSizeLimit works through the process file-size limit instead. The child-process
 * helpers pass the folder and the stop point through environment variables.
 */
#include "diskfaults.h"

#include "platform/dao/dbfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

namespace kuta::test {

namespace {

// The fault settings of the living DiskFaults; a fresh one per object, so writesSeen starts at 0
// each time.
struct Faults
{
    QStringList readOnlyFiles;
    QStringList fullFolders;
    QStringList noSharedMemory; // folders where no shared-memory file can be made
    QStringList countedFolders; // where write number `failingWrite` fails
    QStringList fullTrees;      // folders full with every folder under them
    // The first counted write makes writesSeen 1, so a failingWrite of 0 fails none of them.
    int failingWrite = 0;
    int writesSeen = 0;
};
Faults* active = nullptr;
sqlite3_vfs* real = nullptr;

// Matches only files directly in a listed folder: "/t/a/x.db" is in "/t/a", "/t/a/b/x.db" is not
// (see underTree for that).
bool inFolder(const QString& path, const QStringList& folders)
{
    const QString folder = QFileInfo(path).absolutePath();
    for (const QString& full : folders)
        if (QDir(folder) == QDir(full))
            return true;
    return false;
}

// Whether `path` is in one of `trees` or in a folder under one.
bool underTree(const char* path, const QStringList& trees)
{
    const QString file = QFileInfo(QString::fromUtf8(path)).absoluteFilePath();
    for (const QString& tree : trees)
        if (file.startsWith(QDir(tree).absolutePath() + u'/'))
            return true;
    return false;
}

struct FaultFile
{
    // Because base comes first and szOsFile is sizeof(FaultFile), the pointer SQLite passes to
    // each method is the FaultFile itself.
    sqlite3_file base; // first: SQLite sees this
    // A separately allocated file of the real default layer, of its own size, which every method
    // forwards to.
    sqlite3_file* real;
    bool full;
    bool counted;
    bool noSharedMemory;
    char* path; // its name (sqlite3_malloc), for fullTrees; null without one
};

sqlite3_file* realOf(sqlite3_file* f)
{
    return reinterpret_cast<FaultFile*>(f)->real;
}

int xClose(sqlite3_file* f)
{
    sqlite3_file* r = realOf(f);
    // A real file whose methods are null was never opened, so it is only freed.
    const int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
    sqlite3_free(r);
    sqlite3_free(reinterpret_cast<FaultFile*>(f)->path);
    return rc;
}
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 o)
{
    return realOf(f)->pMethods->xRead(realOf(f), p, n, o);
}
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 o)
{
    const FaultFile* ff = reinterpret_cast<FaultFile*>(f);
    // The full-folder and full-tree check comes first, so a write refused there does not advance
    // the shared count. The tree is checked at each write, so it reaches files opened before
    // fullDiskUnder was called.
    if (active &&
        (ff->full || (ff->path && !active->fullTrees.isEmpty() && underTree(ff->path, active->fullTrees))))
        return SQLITE_FULL;
    // One count across every counted file; only the write whose number equals failingWrite fails,
    // the ones before and after go through.
    if (active && ff->counted && ++active->writesSeen == active->failingWrite)
        return SQLITE_FULL;
    return realOf(f)->pMethods->xWrite(realOf(f), p, n, o);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int xSync(sqlite3_file* f, int flags)
{
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int xLock(sqlite3_file* f, int l)
{
    return realOf(f)->pMethods->xLock(realOf(f), l);
}
int xUnlock(sqlite3_file* f, int l)
{
    return realOf(f)->pMethods->xUnlock(realOf(f), l);
}
int xCheckReservedLock(sqlite3_file* f, int* out)
{
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg)
{
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int xSectorSize(sqlite3_file* f)
{
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int xDeviceCharacteristics(sqlite3_file* f)
{
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}
int xShmMap(sqlite3_file* f, int i, int size, int extend, void volatile** p)
{
    // What the system answers, and SQLite makes of it, when the file can't grow.
    if (active && reinterpret_cast<FaultFile*>(f)->noSharedMemory) {
        errno = ENOSPC;
        return SQLITE_IOERR_SHMSIZE;
    }
    return realOf(f)->pMethods->xShmMap(realOf(f), i, size, extend, p);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f)
{
    realOf(f)->pMethods->xShmBarrier(realOf(f));
}
int xShmUnmap(sqlite3_file* f, int deleteFlag)
{
    return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
}

// Version 2 carries the shared-memory methods; the two memory-map methods of version 3 are left
// null.
const sqlite3_io_methods methods = {2,
                                    xClose,
                                    xRead,
                                    xWrite,
                                    xTruncate,
                                    xSync,
                                    xFileSize,
                                    xLock,
                                    xUnlock,
                                    xCheckReservedLock,
                                    xFileControl,
                                    xSectorSize,
                                    xDeviceCharacteristics,
                                    xShmMap,
                                    xShmLock,
                                    xShmBarrier,
                                    xShmUnmap,
                                    nullptr,
                                    nullptr};

int vfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* ff = reinterpret_cast<FaultFile*>(file);
    // Null methods until the real open succeeds, so on any failure return SQLite does not call
    // xClose on this file.
    ff->base.pMethods = nullptr;
    ff->path = nullptr;
    ff->real = static_cast<sqlite3_file*>(sqlite3_malloc(real->szOsFile));
    if (!ff->real)
        return SQLITE_NOMEM;
    std::memset(ff->real, 0, real->szOsFile);
    const QString path = name ? QString::fromUtf8(name) : QString();
    // A listed main database asked for read-write is opened read-only instead, with CREATE dropped
    // as well.
    if (active && (flags & SQLITE_OPEN_MAIN_DB) && (flags & SQLITE_OPEN_READWRITE) &&
        active->readOnlyFiles.contains(QFileInfo(path).absoluteFilePath()))
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    // These choices hold for the file's whole life. A nameless file, such as a temporary one, gets
    // none of them and has no path for the tree check.
    ff->full = active && !path.isEmpty() && inFolder(path, active->fullFolders);
    ff->counted = active && !path.isEmpty() && inFolder(path, active->countedFolders);
    ff->noSharedMemory = active && !path.isEmpty() && inFolder(path, active->noSharedMemory);
    const int rc = real->xOpen(real, name, ff->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        sqlite3_free(ff->real);
        ff->real = nullptr;
        return rc;
    }
    // A copy of the name, freed in xClose.
    if (name)
        ff->path = sqlite3_mprintf("%s", name);
    ff->base.pMethods = &methods;
    return SQLITE_OK;
}

sqlite3_vfs* faultVfs()
{
    // Built once, from whatever layer is the default at the first call. Only the name, the file
    // size and xOpen change; every other layer method is the real one's.
    static sqlite3_vfs vfs = [] {
        real = sqlite3_vfs_find(nullptr);
        sqlite3_vfs v = *real;
        v.zName = "kuta-test-faults";
        v.szOsFile = int(sizeof(FaultFile));
        v.xOpen = vfsOpen;
        v.pAppData = nullptr;
        return v;
    }();
    return &vfs;
}

const char* stopAt = nullptr;

} // namespace

DiskFaults::DiskFaults()
{
    active = new Faults;
    // Made the default, so only connections opened from now on go through the fault layer.
    sqlite3_vfs_register(faultVfs(), 1);
}

DiskFaults::~DiskFaults()
{
    // The real layer is the default again, and files still open through the fault layer just
    // forward once active is null.
    sqlite3_vfs_register(real, 1);
    delete active;
    active = nullptr;
}

void DiskFaults::readOnlyFile(const QString& path)
{
    // Stored as an absolute path, the form vfsOpen looks it up in; it affects later opens only.
    active->readOnlyFiles << QFileInfo(path).absoluteFilePath();
}

void DiskFaults::fullDisk(const QString& folder)
{
    active->fullFolders << folder;
}

void DiskFaults::fullDiskUnder(const QString& folder)
{
    active->fullTrees << folder;
}

void DiskFaults::fullDiskFromTheStart(const QString& folder)
{
    active->fullFolders << folder;
    active->noSharedMemory << folder;
}

void DiskFaults::failWrite(const QString& folder, int n)
{
    active->countedFolders << folder;
    // Sets a single number for all counted folders; a second call replaces the number.
    active->failingWrite = n;
}

int DiskFaults::writesSeen() const
{
    return active->writesSeen;
}

FileSizeLimit::FileSizeLimit(unsigned long long bytes)
{
    rlimit limit = {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    old_ = limit.rlim_cur;
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process.
    handler_ = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = rlim_t(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit = {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(old_);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Restores the previous soft limit and the signal handler that was in place before.
    std::signal(SIGXFSZ, handler_);
}

std::unique_ptr<dao::Database> openWithSmallCache(const QString& path)
{
    auto db = std::make_unique<dao::Database>();
    if (!db->open(path) || !db->execute(QStringLiteral("PRAGMA cache_size = 10")))
        return nullptr;
    return db;
}

void forEachFailingWrite(const QString& path, std::initializer_list<int> failing,
                         const std::function<void(std::unique_ptr<dao::Database>& db)>& work)
{
    for (int n : failing) {
        SCOPED_TRACE(QStringLiteral("write %1 fails").arg(n).toStdString());
        // A new DiskFaults for each number restarts the count: with {1, 5}, the first run fails
        // its first write and the second run fails its fifth. The database's folder is the counted
        // one, so files the database writes beside it in that folder count too.
        DiskFaults faults;
        faults.failWrite(QFileInfo(path).absolutePath(), n);
        std::unique_ptr<dao::Database> db = openWithSmallCache(path);
        ASSERT_TRUE(db);
        work(db);
        // A run that never reached the failing write tested nothing, so it is reported.
        EXPECT_GE(faults.writesSeen(), n) << "the work ended before the failing write";
    }
}

int runChildStoppedAt(const char* childTest, const QString& folder, const char* stop)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KUTA_CHILD_FOLDER"), folder);
    env.insert(QStringLiteral("KUTA_CHILD_STOP_AT"), QString::fromUtf8(stop));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ChildProcess.") + QString::fromUtf8(childTest)});
    // -1 when the child does not start or does not end within a minute.
    if (!child.waitForStarted() || !child.waitForFinished(60000))
        return -1;
    return child.exitCode();
}

QString childFolder()
{
    const QString folder = qEnvironmentVariable("KUTA_CHILD_FOLDER");
    if (folder.isEmpty())
        return {};
    // Static, so the string stopAt points to lives as long as the process.
    static const QByteArray stop = qgetenv("KUTA_CHILD_STOP_AT");
    stopAt = stop.constData();
    dao::setStopPointHook([](const char* point) {
        if (std::strcmp(point, stopAt) == 0)
            ::_exit(9);
    });
    return folder;
}

} // namespace kuta::test
