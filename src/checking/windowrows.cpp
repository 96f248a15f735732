// A checking window's own rows, and the folders of ended windows removed.
#include "checking/windowrows.h"

#include "platform/text/files.h"

#include <QDir>
#include <QFile>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kuta::checking {

namespace {

constexpr char kPrefix[] = "kuta-pencere-";
constexpr char kLock[] = "kilit";
// The lock file while it is made: it takes its name only once it is locked.
constexpr char kNewLock[] = "kilit.yeni";

// Whether `name` is one mkdtemp gives for a window's folder.
bool isWindowFolder(const char* name)
{
    const size_t prefix = sizeof kPrefix - 1;
    if (std::strlen(name) != prefix + 6 || std::strncmp(name, kPrefix, prefix) != 0)
        return false;
    for (const char* c = name + prefix; *c; ++c)
        if (!std::isalnum(static_cast<unsigned char>(*c)))
            return false;
    return true;
}

// The entries of the folder open as `fd` (which stays open); null when they can't be read.
DIR* listing(int fd)
{
    const int copy = ::dup(fd);
    DIR* dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!dir && copy >= 0)
        ::close(copy);
    return dir;
}

int openFolder(int parent, const char* name)
{
    return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Removes a window's folder, open as `folder`, named `name` in `parent` (a descriptor,
// or AT_FDCWD with a full path): its files, its "kilit" last, then itself. Cut short, it
// leaves a folder with its "kilit", which a later start removes, or an empty one.
void removeFolder(int folder, int parent, const char* name)
{
    if (DIR* dir = listing(folder)) {
        while (const dirent* entry = ::readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0 &&
                std::strcmp(entry->d_name, kLock) != 0)
                ::unlinkat(folder, entry->d_name, 0);
        ::closedir(dir);
    }
    ::unlinkat(folder, kLock, 0);
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

// The system's temporary folder: TMPDIR as it is named, else /tmp (QDir::tempPath gives
// an empty path, the current folder, for a TMPDIR that is missing).
QString temporaryFolder()
{
    const QString folder = qEnvironmentVariable("TMPDIR");
    return folder.isEmpty() ? QStringLiteral("/tmp") : folder;
}

// The message of a temporary folder the window can't write in.
QString folderFailure(const QString& folder, int err)
{
    return QStringLiteral("Geçici klasöre yazılamadı: %1 (%2)")
        .arg(QDir::toNativeSeparators(folder), text::writeReason(err));
}

} // namespace

WindowRows::WindowRows() = default;

// The database goes first, the lock last.
WindowRows::~WindowRows()
{
    db_.reset();
    const QByteArray path = QFile::encodeName(folder_);
    if (const int folder = path.isEmpty() ? -1 : openFolder(AT_FDCWD, path.constData()); folder >= 0) {
        removeFolder(folder, AT_FDCWD, path.constData());
        ::close(folder);
    }
    if (lock_ >= 0)
        ::close(lock_);
}

std::unique_ptr<WindowRows> WindowRows::make(dao::Database& source, const QString& table, QString* error)
{
    const auto failed = [error](const QString& reason) {
        if (error)
            *error = reason;
        return nullptr;
    };
    const std::optional<dao::TableDef> layout = source.tableDef(table);
    if (!layout)
        return failed(source.lastError());
    std::unique_ptr<WindowRows> rows(new WindowRows);
    const QString temp = temporaryFolder();
    rows->temp_ = temp;
    QByteArray folder = QFile::encodeName(QDir(temp).absoluteFilePath(QLatin1String(kPrefix) + "XXXXXX"));
    if (!::mkdtemp(folder.data()))
        return failed(folderFailure(temp, errno));
    rows->folder_ = QFile::decodeName(folder);
    // "kilit" is locked before it has its name, so a start never finds it free while the
    // window lives. Where the folder's system locks nothing the window works all the
    // same, and its folder is never taken for a left one.
    const QByteArray newLock = folder + '/' + kNewLock;
    const int fd = ::open(newLock.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return failed(folderFailure(rows->folder_, errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::rename(newLock.constData(), (folder + '/' + kLock).constData()) == 0)
        rows->lock_ = fd;
    else
        ::close(fd);
    rows->db_ = std::make_unique<dao::Database>();
    dao::Database& db = *rows->db_;
    if (!db.createPrivate(rows->folder_ + QStringLiteral("/pencere.mdb")))
        return failed(rows->failure(db.lastError()));
    dao::TableDef def = db.createTableDef(layout->name());
    for (const dao::Field& field : layout->fields())
        if (!def.appendField(field))
            return failed(def.lastError());
    for (const dao::Index& index : layout->indexes())
        if (!def.appendIndex(index))
            return failed(def.lastError());
    // The table is stored by a commit of its own, whose failure (a full disk: the new
    // file's first pages) is its cause.
    if (!db.beginTrans() || !db.appendTableDef(def) || !db.commitTrans())
        return failed(rows->failure(db.lastError()));
    return rows;
}

QString WindowRows::failure(const QString& error) const
{
    // The data layer names a full disk by the cause every file write gives it, alone or
    // after what failed ("Kayıt değiştirilemedi: disk dolu").
    const QString full = text::writeReason(ENOSPC);
    if (error == full || error.endsWith(QStringLiteral(": ") + full))
        return folderFailure(temp_, ENOSPC);
    return error;
}

bool copyRows(dao::Database& from, dao::Database& to, const QString& table, QString* error)
{
    std::unique_ptr<dao::Recordset> source = from.openTable(table);
    std::unique_ptr<dao::Recordset> target = source ? to.openTable(table) : nullptr;
    if (!target || !to.beginTrans()) {
        if (error)
            *error = source ? to.lastError() : from.lastError();
        return false;
    }
    std::vector<int> ordinals;
    for (const QString& name : source->fieldNames())
        ordinals.push_back(target->fieldOrdinal(name));
    bool ok = true;
    for (source->moveFirst(); ok && !source->eof(); source->moveNext()) {
        ok = target->addNew();
        for (int f = 0; ok && f < int(ordinals.size()); ++f)
            if (ordinals[size_t(f)] >= 0)
                ok = target->setValue(ordinals[size_t(f)], source->value(f));
        ok = ok && target->update();
    }
    target.reset();
    if (!ok || !to.commitTrans()) {
        if (error)
            *error = to.lastError().isEmpty() ? from.lastError() : to.lastError();
        to.rollback();
        return false;
    }
    return true;
}

void removeLeftWindowRows()
{
    const int temp =
        ::open(QFile::encodeName(temporaryFolder()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (temp < 0)
        return;
    DIR* dir = listing(temp);
    while (const dirent* entry = dir ? ::readdir(dir) : nullptr) {
        if (!isWindowFolder(entry->d_name))
            continue;
        const int folder = openFolder(temp, entry->d_name);
        if (folder < 0)
            continue;
        // Only a folder of this user's, whose lock nobody holds.
        struct stat st = {};
        const int lock = ::fstat(folder, &st) == 0 && st.st_uid == ::geteuid()
                             ? ::openat(folder, kLock, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)
                             : -1;
        if (lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) == 0)
            removeFolder(folder, temp, entry->d_name);
        if (lock >= 0)
            ::close(lock);
        ::close(folder);
    }
    if (dir)
        ::closedir(dir);
    ::close(temp);
}

} // namespace kuta::checking
