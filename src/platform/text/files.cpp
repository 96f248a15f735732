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

#include <utility>

namespace kuta::text {

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

QString writeReason(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT: return QStringLiteral("disk dolu");
    case EACCES:
    case EPERM: return QStringLiteral("erişim izni yok");
    case EROFS: return QStringLiteral("disk salt okunur");
    case EIO: return QStringLiteral("disk okuma/yazma hatası");
    case EFBIG: return QStringLiteral("dosya çok büyük");
    case ENOENT:
    case ENOTDIR: return QStringLiteral("klasör yok");
    case EISDIR: return QStringLiteral("aynı adda bir klasör var");
    case ENAMETOOLONG: return QStringLiteral("dosya adı çok uzun");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("dosya kullanımda");
    case ENOMEM: return QStringLiteral("bellek yetersiz");
    case EMFILE:
    case ENFILE: return QStringLiteral("açık dosya sayısı sınırda");
    default: return QString::fromLocal8Bit(std::strerror(err));
    }
}

QString writeFailure(const QString& path, const QString& reason)
{
    return QStringLiteral("Dosya yazılamadı: %1 (%2)").arg(path, reason);
}

namespace {

// Writes all of `bytes` to the descriptor; false with errno set when it can't.
bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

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

// Removes the temporary copies of a target (the names useFreshName gives for `stem`)
// that a write stopped dead left behind. A write under way holds a lock on its copy
// from its start to its rename, so a copy that can be locked belongs to no one.
void removeLeftovers(const QByteArray& stem)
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
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
            ::lstat(name.constData(), &named) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino)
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
    if (procFs)
        return ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
#endif
    return -1;
}

} // namespace

std::optional<QByteArray> readFile(const QString& path, QString* error)
{
    if (QFileInfo(path).isDir()) {
        setError(error, QStringLiteral("Dosya okunamadı: %1 (bir klasör)").arg(path));
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("Dosya okunamadı: %1 (%2)").arg(path, file.errorString()));
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        setError(error, QStringLiteral("Dosya okunamadı: %1 (%2)").arg(path, file.errorString()));
        return std::nullopt;
    }
    return bytes;
}

namespace {

bool failWrite(QString* error, const QString& path, const QString& reason)
{
    setError(error, writeFailure(path, reason));
    return false;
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
    // A file the user may not write to is not replaced behind their back; one that
    // nobody may write to is read-only to the superuser too.
    if (t.hadFile && (::access(t.name.constData(), W_OK) != 0 || (t.st.st_mode & 0222) == 0)) {
        reason = QStringLiteral("dosya salt okunur");
        return false;
    }
    // A file that is there has its folder; a new one needs it.
    if (!t.hadFile && !QFileInfo(t.folder).isDir()) {
        reason = QStringLiteral("klasör yok");
        return false;
    }
    return true;
}

// The permissions the new content takes: the old file's, or those of a new file.
mode_t modeFor(const Target& t)
{
    return t.hadFile ? (t.st.st_mode & 07777) : newFileMode();
}

// Unsynced: the old file goes and the unnamed file `fd` takes its name at once, with no
// temporary name and rename between. Closes fd; false with errno set on failure.
bool nameUnnamed(int fd, const Target& t)
{
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    if (t.hadFile)
        ::unlink(t.name.constData());
    const bool named = ::linkat(AT_FDCWD, self, AT_FDCWD, t.name.constData(), AT_SYMLINK_FOLLOW) == 0;
    const int err = errno;
    ::close(fd);
    errno = err;
    return named;
}

} // namespace

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error, Sync sync)
{
    auto fail = [&](const QString& reason) { return failWrite(error, path, reason); };
    Target t;
    QString reason;
    if (!findTarget(path, t, reason))
        return fail(reason);

    // The new content goes to a temporary file beside the target, private until it is
    // whole. It has no name while it is written where the system allows (nothing is left
    // behind should the program stop half-way); it gets one just before the rename.
    const QByteArray tempStem =
        QFile::encodeName(t.folder + u'/' + u'.' + t.path.mid(t.path.lastIndexOf(u'/') + 1)) + '.';
    QByteArray tempName; // empty while the file has no name
    int fd = openUnnamed(QFile::encodeName(t.folder));
    if (sync == Sync::Synced || fd < 0)
        removeLeftovers(tempStem);
    if (fd < 0 && !useFreshName(tempStem, tempName, [&](const QByteArray& name) {
            fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            return fd >= 0;
        }))
        return fail(writeReason(errno));
    // Held until the rename: the copy is this write's, not one left behind.
    ::flock(fd, LOCK_EX);
    // On failure the temporary file goes.
    auto dropTemp = [&] {
        if (!tempName.isEmpty())
            ::unlink(tempName.constData());
        ::close(fd);
    };
    // Straight to the descriptor: a short write then gives its cause from errno.
    if (!writeAll(fd, bytes)) {
        const int err = errno;
        dropTemp();
        return fail(writeReason(err));
    }
    // The new content keeps the old file's permissions (a temporary file starts private).
    ::fchmod(fd, modeFor(t));
    if (sync == Sync::Synced && ::fsync(fd) != 0) {
        const int err = errno;
        dropTemp();
        return fail(writeReason(err));
    }
    if (tempName.isEmpty()) {
        if (sync == Sync::Unsynced)
            return nameUnnamed(fd, t) || fail(writeReason(errno));
        char self[40];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
        if (!useFreshName(tempStem, tempName, [&](const QByteArray& name) {
                return ::linkat(AT_FDCWD, self, AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0;
            })) {
            const int err = errno;
            tempName.clear();
            dropTemp();
            return fail(writeReason(err));
        }
    }
    if (sync == Sync::Unsynced && t.hadFile)
        ::unlink(t.name.constData());
    if (::rename(tempName.constData(), t.name.constData()) != 0) {
        const int err = errno;
        dropTemp();
        return fail(writeReason(err));
    }
    ::close(fd);
    if (sync == Sync::Synced)
        syncFolder(t.folder);
    return true;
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
    if (!writeAll(fd_, bytes_)) {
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
    ::fchmod(fd, modeFor(t));
    return nameUnnamed(fd, t) || failWrite(error, path_, writeReason(errno));
}

} // namespace kuta::text
