#include "platform/text/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <utility>

namespace kuta::text {

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

namespace {

// The causes that read the same for reading and writing; empty for the others.
QString sharedReason(int err)
{
    switch (err) {
    case EACCES:
    case EPERM: return QStringLiteral("erişim izni yok");
    case EFBIG:
    case EOVERFLOW: return QStringLiteral("dosya çok büyük");
    case ENOTDIR: return QStringLiteral("klasör yok");
    case ENAMETOOLONG: return QStringLiteral("dosya adı çok uzun");
    case ELOOP: return QStringLiteral("bağlantılar birbirini gösteriyor");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("dosya kullanımda");
    case EAGAIN: return QStringLiteral("dosya şu an kullanılamıyor");
    case EINTR: return QStringLiteral("işlem yarıda kesildi");
    case ENOMEM: return QStringLiteral("bellek yetersiz");
    case EMFILE:
    case ENFILE: return QStringLiteral("açık dosya sayısı sınırda");
    case ENXIO:
    case ENODEV: return QStringLiteral("aygıt yok");
    case ESTALE:
    case ENOTCONN:
    case ECONNRESET:
    case ECONNABORTED:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH: return QStringLiteral("ağ klasörüne ulaşılamıyor");
    case EOPNOTSUPP: return QStringLiteral("klasör bu işlemi desteklemiyor");
    case EINVAL: return QStringLiteral("ad ya da işlem bu diskte geçersiz");
    default: return {};
    }
}

QString otherReason(int err)
{
    return QStringLiteral("sistem hatası %1").arg(err);
}

} // namespace

bool writeAllAt(int fd, QByteArrayView bytes, qint64 offset)
{
    while (!bytes.isEmpty()) {
        const ssize_t n = offset < 0 ? ::write(fd, bytes.data(), size_t(bytes.size()))
                                     : ::pwrite(fd, bytes.data(), size_t(bytes.size()), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        bytes = bytes.sliced(n);
        if (offset >= 0)
            offset += n;
    }
    return true;
}

QString readReason(int err)
{
    switch (err) {
    case ENOENT: return QStringLiteral("dosya yok");
    case EIO: return QStringLiteral("disk okunamadı");
    case EISDIR: return QStringLiteral("bir klasör");
    default: {
        const QString shared = sharedReason(err);
        return shared.isEmpty() ? otherReason(err) : shared;
    }
    }
}

QString readFailure(const QString& path, const QString& reason)
{
    return QStringLiteral("Dosya okunamadı: %1 (%2)").arg(path, reason);
}

QString writeReason(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT: return QStringLiteral("disk dolu");
    case EROFS: return QStringLiteral("disk salt okunur");
    case EIO: return QStringLiteral("disk okuma/yazma hatası");
    case ENOENT: return QStringLiteral("klasör yok");
    case EISDIR: return QStringLiteral("aynı adda bir klasör var");
    case EEXIST: return QStringLiteral("aynı adda bir dosya var");
    case EXDEV: return QStringLiteral("dosya başka bir diske taşınamıyor");
    default: {
        const QString shared = sharedReason(err);
        return shared.isEmpty() ? otherReason(err) : shared;
    }
    }
}

QString writeFailure(const QString& path, const QString& reason)
{
    return QStringLiteral("Dosya yazılamadı: %1 (%2)").arg(path, reason);
}

namespace {

// Permissions of a newly created file: read and write for all, less the process umask.
mode_t newFileMode()
{
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void syncFolder(const QString& folder)
{
    int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Tries names of the form `stem` + six letters + ".tmp" until `use` takes one (true),
// or fails other than for a name already taken (false, errno set).
template <typename Use>
bool useFreshName(const QByteArray& stem, QByteArray& name, Use use)
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        quint64 random = QRandomGenerator::global()->generate64();
        name = stem;
        for (int i = 0; i < 6; ++i, random /= 62)
            name += kLetters[random % 62];
        name += ".tmp";
        if (use(name))
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Whether `name` is one useFreshName gives for `prefix`.
bool isFreshName(QByteArrayView name, QByteArrayView prefix)
{
    if (name.size() != prefix.size() + 10 || !name.startsWith(prefix) || !name.endsWith(".tmp"))
        return false;
    for (const char c : name.sliced(prefix.size(), 6))
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    return true;
}

std::atomic<bool> unnamedFiles{true};
std::atomic<bool> locksLock{true};

// Locks a copy for the write that holds `fd` (`how` as flock takes it); where locks lock
// nothing, every lock is had.
bool lockCopy(int fd, int how)
{
    return !locksLock.load(std::memory_order_relaxed) || ::flock(fd, how) == 0;
}

// A copy is left over only when no write has touched it for a day: a write under way
// writes its copy and renames it within moments (a slow network disk takes minutes).
constexpr time_t kLeftoverAge = 24 * 60 * 60;

// Removes the temporary copies of a target (the names useFreshName gives for `stem`)
// that a write stopped dead left behind: those no write holds a lock on (a write holds
// one on its copy from its start to its rename) that are old by `now`. Neither mark
// alone will do: some folders' locks lock nothing, and a copy that gets a name before
// its lock is unlocked for a moment.
void removeLeftovers(const QByteArray& stem, time_t now)
{
    const qsizetype slash = stem.lastIndexOf('/');
    const QByteArray folder = stem.left(slash);
    const QByteArrayView prefix = QByteArrayView(stem).sliced(slash + 1);
    DIR* dir = ::opendir(folder.isEmpty() ? "/" : folder.constData());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        if (!isFreshName(entry->d_name, prefix))
            continue;
        const QByteArray name = folder + '/' + entry->d_name;
        const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held = {}, named = {};
        if (lockCopy(fd, LOCK_EX | LOCK_NB) && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
            now - held.st_mtime > kLeftoverAge && ::lstat(name.constData(), &named) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            ::unlink(name.constData());
        ::close(fd);
    }
    ::closedir(dir);
}

// A file with no name in `folder`, open for writing (-1 where the system has none such:
// it gets a name through /proc).
int openUnnamed(const QByteArray& folder)
{
#ifdef O_TMPFILE
    static const bool procFs = ::access("/proc/self/fd", X_OK) == 0;
    if (procFs && unnamedFiles.load(std::memory_order_relaxed))
        return ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
#endif
    return -1;
}

} // namespace

void setFolderBehaviourForTests(FolderBehaviour behaviour)
{
    unnamedFiles = behaviour.unnamedFiles;
    locksLock = behaviour.locksLock;
}

std::optional<QByteArray> readFile(const QString& path, QString* error)
{
    const auto fail = [&](const QString& reason) {
        setError(error, readFailure(path, reason));
        return std::nullopt;
    };
    // The program's own files (":/...") come from Qt's resources.
    if (path.startsWith(u':')) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return fail(readReason(ENOENT));
        return file.readAll();
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(readReason(errno));
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        return fail(readReason(err));
    }
    // Read to the end (a file may be longer by now, and some report no size at all); the
    // byte more than its size shows the end without a second buffer.
    QByteArray bytes(qsizetype(std::max<off_t>(st.st_size, 0)) + 1, Qt::Uninitialized);
    qsizetype done = 0;
    for (;;) {
        if (done == bytes.size())
            bytes.resize(std::max<qsizetype>(bytes.size() * 2, 65536));
        const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        const int err = errno;
        ::close(fd);
        if (n < 0)
            return fail(readReason(err));
        bytes.truncate(done);
        return bytes;
    }
}

namespace {

bool failWrite(QString* error, const QString& path, const QString& reason)
{
    setError(error, writeFailure(path, reason));
    return false;
}

// writeRefusal, with the system's error number of the refusal in `err` (0 for none).
QString refusalOf(const QByteArray& name, const struct stat& st, int& err)
{
    // A file the user may not write to is not written behind their back; one that
    // nobody may write to is read-only to the superuser too.
    err = 0;
    if ((st.st_mode & 0222) == 0)
        return QStringLiteral("dosya salt okunur");
    if (::access(name.constData(), W_OK) == 0)
        return {};
    err = errno;
    return err == EACCES ? QStringLiteral("dosya salt okunur") : writeReason(err);
}

// The file a write to `path` replaces, as things stand now.
struct Target
{
    QByteArray name; // the file itself (where a symbolic link points)
    QString path;    // the same, as a text
    QString folder;
    bool hadFile = false;
    struct stat st = {};
};

// What is there now. A symbolic link keeps pointing at its file: the file it names is
// replaced. False, with the reason, when the target may not be replaced.
bool findTarget(const QString& path, Target& t, QString& reason)
{
    // A file another write replaces meanwhile is gone for a moment: looked at again.
    for (int attempt = 0;; ++attempt) {
        t.hadFile = ::lstat(QFile::encodeName(path).constData(), &t.st) == 0;
        if (t.hadFile && S_ISLNK(t.st.st_mode)) {
            const QFileInfo link(path);
            t.path = link.exists() ? link.canonicalFilePath() : link.symLinkTarget();
            t.hadFile = ::stat(QFile::encodeName(t.path).constData(), &t.st) == 0;
        } else {
            t.path = QFileInfo(path).absoluteFilePath();
        }
        t.name = QFile::encodeName(t.path);
        const qsizetype slash = t.path.lastIndexOf(u'/');
        t.folder = slash > 0 ? t.path.left(slash) : QStringLiteral("/");
        if (t.hadFile && S_ISDIR(t.st.st_mode)) {
            reason = QStringLiteral("aynı adda bir klasör var");
            return false;
        }
        int err = 0;
        if (t.hadFile && !(reason = refusalOf(t.name, t.st, err)).isEmpty()) {
            if (err == ENOENT && attempt < 10)
                continue;
            return false;
        }
        // A file that is there has its folder; a new one needs it.
        if (!t.hadFile && !QFileInfo(t.folder).isDir()) {
            reason = QStringLiteral("klasör yok");
            return false;
        }
        return true;
    }
}

// The new content takes the old file's owner and group where the system lets the writer
// give them (the group where the writer belongs to it, the owner for the superuser), so
// that those who shared the file keep it; then the old file's permissions (a change of
// owner clears the set-id bits) or, for a new file, those of any new file.
void takeOwnerAndMode(int fd, const Target& t)
{
    if (t.hadFile && ::fchown(fd, t.st.st_uid, t.st.st_gid) != 0 &&
        ::fchown(fd, uid_t(-1), t.st.st_gid) != 0) {
        // Not a group of the writer's: the copy keeps the writer's own.
    }
    ::fchmod(fd, t.hadFile ? (t.st.st_mode & 07777) : newFileMode());
}

// Gives the unnamed file `fd` the name `name`, where no file has it; false with errno set.
bool nameIfFree(int fd, const QByteArray& name)
{
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, self, AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0;
}

// Unsynced: the old file goes and the unnamed file `fd` takes its name at once, with no
// temporary name and rename between. Another write of the same file may take the name
// between the two steps: its content goes in turn, as a later rename would put it away.
// Closes fd; false with errno set on failure.
bool nameUnnamed(int fd, const Target& t)
{
    bool named = false;
    for (int attempt = 0; attempt < 100 && !named; ++attempt) {
        if (t.hadFile || attempt > 0)
            ::unlink(t.name.constData());
        named = nameIfFree(fd, t.name);
        if (!named && errno != EEXIST)
            break;
    }
    const int err = errno;
    ::close(fd);
    errno = err;
    return named;
}

// Whether `name` still names the file open as `fd`.
bool stillNamed(const QByteArray& name, int fd)
{
    struct stat named = {}, held = {};
    return ::lstat(name.constData(), &named) == 0 && ::fstat(fd, &held) == 0 && named.st_dev == held.st_dev &&
           named.st_ino == held.st_ino;
}

// What one write came to: written (0), the system's error number, or its temporary copy
// gone before the rename (another program removed it).
constexpr int kCopyLost = -1;

// Where a write's content goes: over the target, or only where there is none.
enum class Place { Replace, CreateOnly };

int writeOnce(const Target& t, const QByteArray& bytes, Sync sync, Place place = Place::Replace)
{
    // The new content goes to a temporary file beside the target, private until it is
    // whole. It has no name while it is written where the system allows (nothing is left
    // behind should the program stop half-way); it gets one just before the rename.
    const QByteArray tempStem =
        QFile::encodeName(t.folder + u'/' + u'.' + t.path.mid(t.path.lastIndexOf(u'/') + 1)) + '.';
    QByteArray tempName; // empty while the file has no name
    int fd = openUnnamed(QFile::encodeName(t.folder));
    if (fd < 0 && !useFreshName(tempStem, tempName, [&](const QByteArray& name) {
            fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            return fd >= 0;
        }))
        return errno;
    // Held until the rename: the copy is this write's, not one left behind.
    lockCopy(fd, LOCK_EX);
    // On failure the temporary file goes.
    auto dropTemp = [&](int err) {
        if (!tempName.isEmpty())
            ::unlink(tempName.constData());
        ::close(fd);
        return err;
    };
    // The copies earlier writes left, old by the system's clock and by the folder's, which
    // this copy's time gives.
    struct stat own = {};
    if ((sync == Sync::Synced || !tempName.isEmpty()) && ::fstat(fd, &own) == 0)
        removeLeftovers(tempStem, std::min(::time(nullptr), own.st_mtime));
    // Straight to the descriptor: a short write then gives its cause from errno.
    if (!writeAllAt(fd, bytes))
        return dropTemp(errno);
    takeOwnerAndMode(fd, t);
    if (sync == Sync::Synced && ::fsync(fd) != 0)
        return dropTemp(errno);
    if (place == Place::CreateOnly) {
        const bool named = tempName.isEmpty() ? nameIfFree(fd, t.name)
                                              : ::link(tempName.constData(), t.name.constData()) == 0;
        const int err = named ? 0 : errno;
        if (!named && err == ENOENT && !tempName.isEmpty() && !stillNamed(tempName, fd)) {
            tempName.clear(); // the name is not this write's any more
            return dropTemp(kCopyLost);
        }
        dropTemp(0); // the temporary name goes; the new one stays
        if (named)
            syncFolder(t.folder);
        return err;
    }
    if (tempName.isEmpty()) {
        if (sync == Sync::Unsynced)
            return nameUnnamed(fd, t) ? 0 : errno;
        if (!useFreshName(tempStem, tempName, [&](const QByteArray& name) { return nameIfFree(fd, name); })) {
            const int err = errno;
            tempName.clear();
            return dropTemp(err);
        }
    }
    if (sync == Sync::Unsynced && t.hadFile)
        ::unlink(t.name.constData());
    if (::rename(tempName.constData(), t.name.constData()) != 0) {
        const int err = errno;
        if (err == ENOENT && !stillNamed(tempName, fd)) {
            tempName.clear(); // the name is not this write's any more
            return dropTemp(kCopyLost);
        }
        return dropTemp(err);
    }
    ::close(fd);
    if (sync == Sync::Synced)
        syncFolder(t.folder);
    return 0;
}

} // namespace

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error, Sync sync)
{
    // A copy another program removed before its rename: the write starts again, from the
    // target as it is then (its folder may be gone).
    for (int attempt = 0;; ++attempt) {
        Target t;
        QString reason;
        if (!findTarget(path, t, reason))
            return failWrite(error, path, reason);
        const int result = writeOnce(t, bytes, sync);
        if (result == 0)
            return true;
        if (result != kCopyLost)
            return failWrite(error, path, writeReason(result));
        if (attempt == 2)
            return failWrite(error, path, QStringLiteral("geçici kopyası yazılırken silindi"));
    }
}

Created createFile(const QString& path, const QByteArray& bytes, QString* error)
{
    for (int attempt = 0;; ++attempt) {
        Target t;
        QString reason;
        if (!findTarget(path, t, reason)) {
            failWrite(error, path, reason);
            return Created::Failed;
        }
        if (t.hadFile)
            return Created::Exists;
        const int result = writeOnce(t, bytes, Sync::Synced, Place::CreateOnly);
        if (result == 0)
            return Created::Created;
        if (result == EEXIST)
            return Created::Exists;
        if (result != kCopyLost || attempt == 2) {
            failWrite(error, path,
                      result == kCopyLost ? QStringLiteral("geçici kopyası yazılırken silindi")
                                          : writeReason(result));
            return Created::Failed;
        }
    }
}

QString writeRefusal(const QByteArray& name, const struct stat& st)
{
    int err;
    return refusalOf(name, st, err);
}

StagedFile::StagedFile(const QString& path, QByteArray bytes) : path_(path), bytes_(std::move(bytes))
{
    Target t;
    QString reason;
    if (!findTarget(path_, t, reason))
        return; // commit() finds the same and says so
    fd_ = openUnnamed(QFile::encodeName(t.folder));
    if (fd_ < 0)
        return;
    folder_ = t.folder;
    if (!writeAllAt(fd_, bytes_)) {
        ::close(fd_);
        fd_ = -1; // commit() writes again and gives the reason
    }
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : path_(std::move(other.path_)), bytes_(std::move(other.bytes_)), folder_(std::move(other.folder_)),
      fd_(std::exchange(other.fd_, -1))
{
}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        path_ = std::move(other.path_);
        bytes_ = std::move(other.bytes_);
        folder_ = std::move(other.folder_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

StagedFile::~StagedFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool StagedFile::commit(QString* error)
{
    // Nothing staged (no unnamed files here, or the write failed): the whole write now.
    if (fd_ < 0)
        return writeFileAtomically(path_, bytes_, error, Sync::Unsynced);
    const int fd = std::exchange(fd_, -1);
    Target t;
    QString reason;
    if (!findTarget(path_, t, reason)) {
        ::close(fd);
        return failWrite(error, path_, reason);
    }
    // A link that now points into another folder: the content is written there.
    if (t.folder != folder_) {
        ::close(fd);
        return writeFileAtomically(path_, bytes_, error, Sync::Unsynced);
    }
    takeOwnerAndMode(fd, t);
    return nameUnnamed(fd, t) || failWrite(error, path_, writeReason(errno));
}

} // namespace kuta::text
