#include "platform/text/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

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
    // A symbolic link keeps pointing at its file: the file it names is replaced.
    QFileInfo info(path);
    QString target = !info.isSymLink() ? info.absoluteFilePath()
                     : info.exists()   ? info.canonicalFilePath()
                                       : info.symLinkTarget();
    QFileInfo targetInfo(target);
    if (targetInfo.isDir())
        return fail(QStringLiteral("aynı adda bir klasör var"));
    // A file the user may not write to is not replaced behind their back.
    if (targetInfo.exists() && !targetInfo.isWritable())
        return fail(QStringLiteral("dosya salt okunur"));
    const QString folder = targetInfo.absolutePath();
    if (!QFileInfo(folder).isDir())
        return fail(QStringLiteral("klasör yok"));

    QTemporaryFile temp(folder + u'/' + u'.' + targetInfo.fileName() + QStringLiteral(".XXXXXX.tmp"));
    temp.setAutoRemove(true);
    if (!temp.open())
        return fail(temp.errorString());
    // Straight to the descriptor: a short write then gives its cause from errno.
    const int fd = temp.handle();
    if (!writeAll(fd, bytes))
        return fail(writeReason(errno));
    // The new content keeps the old file's permissions (a temporary file starts private).
    struct stat st;
    const bool hadFile = ::stat(QFile::encodeName(target).constData(), &st) == 0;
    ::fchmod(fd, hadFile ? (st.st_mode & 07777) : newFileMode());
    if (sync == Sync::Synced && ::fsync(fd) != 0)
        return fail(writeReason(errno));
    if (sync == Sync::Unsynced && hadFile)
        ::unlink(QFile::encodeName(target).constData());
    if (::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return fail(systemReason(errno));
    temp.setAutoRemove(false);
    temp.close();
    if (sync == Sync::Synced)
        syncFolder(folder);
    return true;
}

} // namespace kuta::text
