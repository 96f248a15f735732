#include "platform/text/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kuta::text {

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString systemReason(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// Why a write failed, in the words the program uses for a full disk.
QString writeReason(int err)
{
    if (err == ENOSPC || err == EDQUOT)
        return QStringLiteral("disk dolu");
    return systemReason(err);
}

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

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error, Sync sync)
{
    auto fail = [&](const QString& reason) {
        setError(error, QStringLiteral("Dosya yazılamadı: %1 (%2)").arg(path, reason));
        return false;
    };
    // What is there now. A symbolic link keeps pointing at its file: the file it names
    // is replaced.
    struct stat st;
    bool hadFile = ::lstat(QFile::encodeName(path).constData(), &st) == 0;
    QString target;
    if (hadFile && S_ISLNK(st.st_mode)) {
        const QFileInfo link(path);
        target = link.exists() ? link.canonicalFilePath() : link.symLinkTarget();
        hadFile = ::stat(QFile::encodeName(target).constData(), &st) == 0;
    } else {
        target = QFileInfo(path).absoluteFilePath();
    }
    const QByteArray targetName = QFile::encodeName(target);
    if (hadFile && S_ISDIR(st.st_mode))
        return fail(QStringLiteral("aynı adda bir klasör var"));
    // A file the user may not write to is not replaced behind their back.
    if (hadFile && ::access(targetName.constData(), W_OK) != 0)
        return fail(QStringLiteral("dosya salt okunur"));
    const qsizetype slash = target.lastIndexOf(u'/');
    const QString folder = slash > 0 ? target.left(slash) : QStringLiteral("/");
    // A file that is there has its folder; a new one needs it.
    if (!hadFile && !QFileInfo(folder).isDir())
        return fail(QStringLiteral("klasör yok"));

    // The new content goes to a temporary file beside the target, private until it is
    // whole. It has no name while it is written where the system allows (nothing is left
    // behind should the program stop half-way); it gets one just before the rename.
    const QByteArray tempStem = QFile::encodeName(folder + u'/' + u'.' + target.mid(slash + 1)) + '.';
    QByteArray tempName; // empty while the file has no name
    int fd = openUnnamed(QFile::encodeName(folder));
    if (fd < 0 && !useFreshName(tempStem, tempName, [&](const QByteArray& name) {
            fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            return fd >= 0;
        }))
        return fail(systemReason(errno));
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
    ::fchmod(fd, hadFile ? (st.st_mode & 07777) : newFileMode());
    if (sync == Sync::Synced && ::fsync(fd) != 0) {
        const int err = errno;
        dropTemp();
        return fail(writeReason(err));
    }
    if (tempName.isEmpty()) {
        char self[40];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
        if (!useFreshName(tempStem, tempName, [&](const QByteArray& name) {
                return ::linkat(AT_FDCWD, self, AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0;
            })) {
            const int err = errno;
            tempName.clear();
            dropTemp();
            return fail(systemReason(err));
        }
    }
    if (sync == Sync::Unsynced && hadFile)
        ::unlink(targetName.constData());
    if (::rename(tempName.constData(), targetName.constData()) != 0) {
        const int err = errno;
        dropTemp();
        return fail(systemReason(err));
    }
    ::close(fd);
    if (sync == Sync::Synced)
        syncFolder(folder);
    return true;
}

} // namespace kuta::text
