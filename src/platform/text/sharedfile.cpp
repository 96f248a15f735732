// Changing a file another program appends to, without replacing it.
#include "platform/text/sharedfile.h"

#include "platform/text/files.h"
#include "platform/text/lines.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kuta::text {

namespace {

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

SharedFile::~SharedFile()
{
    release();
}

void SharedFile::release()
{
    unlock();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

SharedFile::Opened SharedFile::open(const QString& path, QString* error)
{
    release();
    path_ = path;
    const QFileInfo info(path);
    const QString target = !info.isSymLink() ? info.absoluteFilePath()
                           : info.exists()   ? info.canonicalFilePath()
                                             : info.symLinkTarget();
    name_ = QFile::encodeName(target);
    const int fd = ::open(name_.constData(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return Opened::Missing;
        if (error)
            *error = readFailure(path, readReason(errno));
        return Opened::Failed;
    }
    struct stat held = {};
    if (::fstat(fd, &held) == 0 && S_ISDIR(held.st_mode)) {
        ::close(fd);
        if (error)
            *error = writeFailure(path, writeReason(EISDIR));
        return Opened::Failed;
    }
    fd_ = fd;
    return Opened::Held;
}

namespace {

// The byte the writers of this program lock: at 1 GiB, where no sheet file reaches, so
// that a lock a file system enforces on the other program never covers its data.
constexpr off_t kLockByte = off_t(1) << 30;

// Takes (F_WRLCK) or gives back (F_UNLCK) the lock on descriptor `fd`; errno as fcntl.
bool setLock(int fd, short type)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kLockByte;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

} // namespace

bool SharedFile::lock(QString* error, int waitMs)
{
    if (locked_)
        return true;
    // The turn is waited for through the appending descriptor alone: an instance waiting
    // never holds the file the way a program writing at its own position does, so the
    // one whose turn it is (writers()) never takes it for one.
    const int fd = writer(true, error);
    if (fd < 0)
        return false;
    const QDeadlineTimer deadline(std::max(waitMs, 0));
    withoutLock_ = false;
    waited_ = false;
    while (!setLock(fd, F_WRLCK)) {
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EACCES) {
            // A file system without these locks (EINVAL, ENOLCK, EOPNOTSUPP: a network
            // folder without its lock service): the file is written without one.
            withoutLock_ = true;
            break;
        }
        waited_ = true;
        if (deadline.hasExpired()) {
            unlock();
            if (error)
                *error = writeFailure(path_, writeReason(EBUSY));
            return false;
        }
        QThread::msleep(5);
    }
    locked_ = true;
    // The name may lead to another file by now (the one waited for was removed and made
    // anew): this one is not the file the window loaded. Looked at with the lock or
    // without it.
    struct stat held = {}, named = {};
    if (::fstat(fd_, &held) == 0) {
        const bool there = ::stat(name_.constData(), &named) == 0;
        const QString reason = !there && errno == ENOENT         ? goneReason()
                               : there && !sameFile(held, named) ? QStringLiteral("dosya değiştirildi")
                                                                 : QString();
        if (!reason.isEmpty()) {
            unlock();
            if (error)
                *error = writeFailure(path_, reason);
            return false;
        }
    }
    // Only now the descriptor that writes in place.
    if (writer(false, error) < 0) {
        unlock();
        return false;
    }
    return true;
}

QString SharedFile::goneReason() const
{
    // Where its folder is there, the file itself was removed or renamed.
    const qsizetype slash = name_.lastIndexOf('/');
    struct stat folder = {};
    if (slash >= 0 && ::stat(slash == 0 ? "/" : name_.left(slash).constData(), &folder) == 0)
        return QStringLiteral("dosya silinmiş ya da adı değiştirilmiş");
    return writeReason(ENOENT);
}

void SharedFile::unlock()
{
    // The descriptor that writes in place goes first, then the lock with the appending
    // one: an instance whose turn comes next never finds this one's open (writers()).
    if (writeFd_ >= 0)
        ::close(writeFd_);
    writeFd_ = -1;
    if (locked_ && !withoutLock_ && appendFd_ >= 0)
        setLock(appendFd_, F_UNLCK);
    locked_ = false;
    withoutLock_ = false;
    if (appendFd_ >= 0)
        ::close(appendFd_);
    appendFd_ = -1;
}

std::optional<SharedFile::Stamp> SharedFile::stamp(QString* error)
{
    struct stat st = {};
    if (::fstat(fd_, &st) != 0) {
        if (error)
            *error = readFailure(path_, readReason(errno));
        return std::nullopt;
    }
    return Stamp{st.st_size, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

qint64 SharedFile::size(QString* error)
{
    struct stat st = {};
    if (::fstat(fd_, &st) != 0) {
        if (error)
            *error = readFailure(path_, readReason(errno));
        return -1;
    }
    return st.st_size;
}

std::optional<QByteArray> SharedFile::read(qint64 from, qint64 length, QString* error)
{
    QByteArray bytes(qsizetype(std::max<qint64>(length, 0)), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd_, bytes.data() + done, size_t(bytes.size() - done), off_t(from + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (error)
                *error = readFailure(path_, readReason(errno));
            return std::nullopt;
        }
        if (n == 0)
            break;
        done += n;
    }
    bytes.truncate(done);
    return bytes;
}

std::optional<SharedFile::End> SharedFile::end(QString* error)
{
    End e;
    e.size = size(error);
    if (e.size < 0)
        return std::nullopt;
    const std::optional<QByteArray> head = read(0, 3, error);
    if (!head)
        return std::nullopt;
    const qint64 start = byteOrderMarkLength(*head);
    // The file's bytes from `from` to its end, read a block at a time backwards as far
    // as they are looked at.
    QByteArray tail;
    qint64 from = e.size;
    bool failed = false;
    const auto has = [&](qint64 at) {
        while (at < from && !failed) {
            const qint64 block = std::max(start, std::min(at, from - 4096));
            const std::optional<QByteArray> bytes = read(block, from - block, error);
            if (!bytes || bytes->size() != from - block) {
                if (bytes && error) // shortened meanwhile: not the other program's way
                    *error = readFailure(path_, QStringLiteral("dosya okunurken kısaldı"));
                failed = true;
                break;
            }
            tail.prepend(*bytes);
            from = block;
        }
        return !failed;
    };
    const auto byteAt = [&](qint64 at) { return tail.at(qsizetype(at - from)); };

    e.closing = e.size;
    while (e.closing > start && has(e.closing - 1) && closesFile(byteAt(e.closing - 1)))
        --e.closing;
    e.lastLine = e.closing;
    while (e.lastLine > start && has(e.lastLine - 1) && !isLineEnd(byteAt(e.lastLine - 1)))
        --e.lastLine;
    if (failed)
        return std::nullopt;
    for (qint64 at = e.closing; at < e.size; ++at)
        if (byteAt(at) == '\x1A')
            e.marks.append(at);
    // A lone CR last may be the first half of a CR LF.
    e.crLast = e.size > start && byteAt(e.size - 1) == '\r';
    // The first line end of the closing run, else the one before the last line.
    qint64 lineEnd = -1;
    for (qint64 at = e.closing; at < e.size && lineEnd < 0; ++at)
        if (isLineEnd(byteAt(at)))
            lineEnd = at;
    if (lineEnd < 0 && e.lastLine > start) {
        lineEnd = e.lastLine - 1;
        if (byteAt(lineEnd) == '\n' && lineEnd > start && has(lineEnd - 1) && byteAt(lineEnd - 1) == '\r')
            --lineEnd;
    }
    if (failed)
        return std::nullopt;
    if (lineEnd >= 0)
        e.lineEnd = tail.mid(qsizetype(lineEnd - from), lineEndLength(tail, qsizetype(lineEnd - from)));
    return e;
}

int SharedFile::writer(bool appending, QString* error)
{
    int& fd = appending ? appendFd_ : writeFd_;
    if (fd >= 0)
        return fd;
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = writeFailure(path_, reason);
        return -1;
    };
    struct stat held = {}, opened = {};
    if (::fstat(fd_, &held) != 0)
        return fail(writeReason(errno));
    if (struct stat named = {}; ::stat(name_.constData(), &named) != 0 && errno == ENOENT)
        return fail(goneReason());
    if (const QString refused = writeRefusal(name_, held); !refused.isEmpty())
        return fail(refused);
    // Through the file held, whatever its name leads to by now.
    const int flags = O_WRONLY | O_CLOEXEC | (appending ? O_APPEND : 0);
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
    fd = ::open(self, flags);
    if (fd < 0)
        fd = ::open(name_.constData(), flags | O_NOCTTY);
    if (fd < 0)
        return fail(writeReason(errno));
    if (::fstat(fd, &opened) != 0 || !sameFile(held, opened)) {
        ::close(fd);
        fd = -1;
        return fail(writeReason(ENOENT));
    }
    return fd;
}

bool SharedFile::overwrite(qint64 offset, QByteArrayView bytes, QString* error)
{
    const int fd = writer(false, error);
    if (fd < 0)
        return false;
    if (writeAllAt(fd, bytes, offset))
        return true;
    if (error)
        *error = writeFailure(path_, writeReason(errno));
    return false;
}

SharedFile::Appended SharedFile::append(QByteArrayView bytes, QString* error)
{
    Appended appended;
    const int fd = writer(true, error);
    if (fd < 0)
        return appended;
    int err = 0;
    while (appended.written < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.data() + appended.written, size_t(bytes.size() - appended.written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            err = n == 0 ? ENOSPC : errno;
            break;
        }
        appended.written += n;
    }
    // An appending descriptor stands after the bytes it wrote last.
    if (appended.written > 0)
        appended.offset = ::lseek(fd, 0, SEEK_CUR) - appended.written;
    if (err != 0 && error)
        *error = writeFailure(path_, writeReason(err));
    return appended;
}

bool SharedFile::sync(QString* error)
{
    const int fd = writeFd_ >= 0 ? writeFd_ : appendFd_ >= 0 ? appendFd_ : fd_;
    if (::fdatasync(fd) == 0)
        return true;
    if (error)
        *error = writeFailure(path_, writeReason(errno));
    return false;
}

} // namespace kuta::text
