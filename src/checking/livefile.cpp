// Holding, patching and replacing a data file another program appends to.
#include "checking/livefile.h"

#include "platform/dao/dbfiles.h"
#include "platform/text/files.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kuta::checking {

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether a process has the file of `fd` (open for reading only) open for writing: the
// system grants a read lease only when none has. The lease is given back at once; a
// process opening the file in that moment waits for it. A lease being broken is told
// by a signal: SIGURG, which nobody here handles and the system ignores.
enum class Writers { None, Some, Unknown };
Writers writersOf(int fd)
{
    ::fcntl(fd, F_SETSIG, SIGURG);
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
        return Writers::None;
    }
    return errno == EAGAIN ? Writers::Some : Writers::Unknown;
}

// A process that opens the file of `fd` waits until the lease is given back (or the
// system's lease-break time has passed); false where the system gives no lease.
bool holdOpeners(int fd)
{
    ::fcntl(fd, F_SETSIG, SIGURG);
    return ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0;
}

// The folder's entries made durable.
void syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The new content, beside the file: without a name while it is written where the system
// allows, else (or once named) as "." + the file's name + six letters + ".tmp", as the
// program's other rewrites name their copies; locked while it lives, so that no sweep of
// copies left behind takes it for one. Removed unless it took the file's place.
class Copy
{
public:
    Copy() = default;
    Copy(const Copy&) = delete;
    Copy& operator=(const Copy&) = delete;
    ~Copy()
    {
        if (!name_.isEmpty())
            ::unlink(name_.constData());
        if (fd_ >= 0)
            ::close(fd_);
    }

    // False, with errno set, when it can't be made.
    bool make(const QByteArray& folder, const QByteArray& target)
    {
        stem_ = folder + "/." + target.mid(target.lastIndexOf('/') + 1) + '.';
#ifdef O_TMPFILE
        if (::access("/proc/self/fd", X_OK) == 0)
            fd_ = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#endif
        if (fd_ < 0 && !freshName([&](const QByteArray& name) {
                fd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                return fd_ >= 0;
            }))
            return false;
        ::flock(fd_, LOCK_EX);
        return true;
    }
    int fd() const
    {
        return fd_;
    }

    // Appends to the copy; false with errno set.
    bool append(QByteArrayView bytes)
    {
        if (!text::writeAllAt(fd_, bytes, size_))
            return false;
        size_ += bytes.size();
        return true;
    }

    // Puts the copy at `target`, replacing the file there (rename) or only where there
    // is none (link: false with EEXIST when there is one). False with errno set.
    bool takePlace(const QByteArray& target, bool replacing)
    {
        if (name_.isEmpty()) {
            char self[40];
            std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
            if (!replacing)
                return ::linkat(AT_FDCWD, self, AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) == 0;
            if (!freshName([&](const QByteArray& name) {
                    return ::linkat(AT_FDCWD, self, AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0;
                }))
                return false;
            dao::stopPoint("copy named");
        }
        if (replacing ? ::rename(name_.constData(), target.constData()) != 0
                      : ::link(name_.constData(), target.constData()) != 0)
            return false;
        if (!replacing)
            ::unlink(name_.constData());
        name_.clear();
        return true;
    }

private:
    template <typename Use>
    bool freshName(Use use)
    {
        static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        for (int attempt = 0; attempt < 100; ++attempt) {
            quint64 random = QRandomGenerator::global()->generate64();
            QByteArray name = stem_;
            for (int i = 0; i < 6; ++i, random /= 62)
                name += kLetters[random % 62];
            name += ".tmp";
            if (use(name)) {
                name_ = name;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    QByteArray stem_;
    QByteArray name_; // empty while it has no name, and once it took the file's place
    int fd_ = -1;
    qint64 size_ = 0;
};

// A file the user may not write to is not rewritten behind their back; one that nobody
// may write to is read-only to the superuser too.
bool writable(const QByteArray& name, const struct stat& st)
{
    return ::access(name.constData(), W_OK) == 0 && (st.st_mode & 0222) != 0;
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// How long a write-back waits for another process to close the file (one that appends
// and closes again takes a moment), and after the rename for the old file's last bytes.
constexpr int kWritersWaitMs = 2000;

} // namespace

LiveFile::~LiveFile()
{
    release();
}

void LiveFile::release()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

LiveFile::Opened LiveFile::open(const QString& path, QString* error, int waitMs)
{
    release();
    path_ = path;
    const QFileInfo info(path);
    const QString target = !info.isSymLink() ? info.absoluteFilePath()
                           : info.exists()   ? info.canonicalFilePath()
                                             : info.symLinkTarget();
    name_ = QFile::encodeName(target);
    folder_ = name_.left(std::max<qsizetype>(1, name_.lastIndexOf('/')));
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        const int fd = ::open(name_.constData(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT)
                return Opened::Missing;
            setError(error, text::readFailure(path, text::readReason(errno)));
            return Opened::Failed;
        }
        struct stat held = {}, named = {};
        if (::fstat(fd, &held) == 0 && S_ISDIR(held.st_mode)) {
            ::close(fd);
            setError(error, text::writeFailure(path, QStringLiteral("aynı adda bir klasör var")));
            return Opened::Failed;
        }
        // Another write-back holds it: wait for its end. A file system without these
        // locks leaves the file unlocked.
        bool locked;
        while (!(locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0) && (errno == EWOULDBLOCK || errno == EINTR)) {
            if (deadline.hasExpired()) {
                ::close(fd);
                setError(error, text::writeFailure(path, text::writeReason(EBUSY)));
                return Opened::Failed;
            }
            QThread::msleep(5);
        }
        // The write-back it waited for may have put a new file in its place.
        if (!locked || (::stat(name_.constData(), &named) == 0 && sameFile(held, named))) {
            fd_ = fd;
            return Opened::Held;
        }
        ::close(fd);
    }
}

std::optional<QByteArray> LiveFile::read(qint64 from, QString* error)
{
    QByteArray bytes;
    struct stat st = {};
    if (::fstat(fd_, &st) == 0 && st.st_size > from)
        bytes.reserve(qsizetype(st.st_size - from));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::pread(fd_, buffer, sizeof buffer, off_t(from + bytes.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            setError(error, text::readFailure(path_, text::readReason(errno)));
            return std::nullopt;
        }
        if (n == 0)
            return bytes;
        bytes.append(buffer, n);
    }
}

bool LiveFile::patch(const std::vector<Piece>& pieces, QString* error)
{
    const auto fail = [&](const QString& reason) {
        setError(error, text::writeFailure(path_, reason));
        return false;
    };
    if (pieces.empty())
        return true;
    struct stat held = {}, opened = {};
    if (::fstat(fd_, &held) != 0)
        return fail(text::writeReason(errno));
    if (!writable(name_, held))
        return fail(QStringLiteral("dosya salt okunur"));
    // Through the file held, whatever its name now leads to.
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
    int fd = ::open(self, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        fd = ::open(name_.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fail(text::writeReason(errno));
    if (::fstat(fd, &opened) != 0 || !sameFile(held, opened)) {
        ::close(fd);
        return fail(text::writeReason(ENOENT));
    }
    size_t written = 0;
    bool ok = true;
    for (; ok && written < pieces.size(); ++written) {
        if (!(ok = text::writeAllAt(fd, pieces[written].bytes, pieces[written].offset)))
            break;
        dao::stopPoint("sheet written");
    }
    ok = ok && ::fdatasync(fd) == 0;
    const int err = errno;
    if (!ok) {
        // Back as it was, as far as the disk lets.
        for (size_t i = 0; i <= written && i < pieces.size(); ++i)
            text::writeAllAt(fd, pieces[i].old, pieces[i].offset);
        ::fdatasync(fd);
    }
    ::close(fd);
    return ok || fail(text::writeReason(err));
}

LiveFile::Replaced LiveFile::replace(const QByteArray& bytes, qint64 readTo, const Take& take, QString* error)
{
    const auto fail = [&](const QString& reason) {
        setError(error, text::writeFailure(path_, reason));
        return Replaced::Failed;
    };
    struct stat held = {};
    if (::fstat(fd_, &held) != 0)
        return fail(text::writeReason(errno));
    if (!writable(name_, held))
        return fail(QStringLiteral("dosya salt okunur"));
    Copy copy;
    if (!copy.make(folder_, name_))
        return fail(text::writeReason(errno));
    // The file's permissions and group, where the system lets.
    ::fchmod(copy.fd(), held.st_mode & 07777);
    if (::fchown(copy.fd(), uid_t(-1), held.st_gid) != 0) {
        // kept: the group of the process
    }
    if (!copy.append(bytes) || ::fsync(copy.fd()) != 0)
        return fail(text::writeReason(errno));
    dao::stopPoint("copy written");

    // Carries what was appended to the old file since the last look.
    qint64 at = readTo;
    enum class Carry { Nothing, Some, GivenUp, Failed };
    const auto carry = [&](bool switched) {
        std::optional<QByteArray> run = read(at, error);
        if (!run)
            return Carry::Failed;
        if (run->isEmpty())
            return Carry::Nothing;
        at += run->size();
        if (!take(*run, switched) && !switched)
            return Carry::GivenUp;
        if (!copy.append(*run)) {
            setError(error, text::writeFailure(path_, text::writeReason(errno)));
            return Carry::Failed;
        }
        return Carry::Some;
    };

    // Before the rename: no other process may keep the file open for writing (its
    // writes would go on into the old file); one that appends and closes again is waited for.
    QDeadlineTimer deadline(kWritersWaitMs);
    for (;;) {
        const Carry c = carry(false);
        if (c == Carry::Failed)
            return Replaced::Failed;
        if (c == Carry::GivenUp)
            return Replaced::GivenUp;
        if (writersOf(fd_) != Writers::Some)
            break;
        if (deadline.hasExpired())
            return fail(QStringLiteral("başka bir program dosyayı yazmak için açık tutuyor"));
        QThread::msleep(2);
    }
    if (::fdatasync(copy.fd()) != 0)
        return fail(text::writeReason(errno));
    // From here until the old file's last bytes are carried, a process that opens the new
    // file waits, so that what it appends comes after them.
    const bool holding = holdOpeners(copy.fd());
    switch (carry(false)) {
    case Carry::Failed: return Replaced::Failed;
    case Carry::GivenUp: return Replaced::GivenUp;
    default: break;
    }
    if (!copy.takePlace(name_, true))
        return fail(text::writeReason(errno));
    dao::stopPoint("renamed");

    // After the rename: what a process that had the old file open still writes into it.
    // Where the system can't tell who has it open, until it stays quiet a moment.
    deadline.setRemainingTime(kWritersWaitMs);
    for (int quiet = 0;;) {
        const Carry c = carry(true);
        const Writers w = writersOf(fd_);
        if (w == Writers::None) {
            carry(true);
            break;
        }
        quiet = c == Carry::Nothing ? quiet + 1 : 0;
        if ((w == Writers::Unknown && quiet >= 3) || deadline.hasExpired())
            break;
        QThread::msleep(w == Writers::Some ? 1 : 5);
    }
    dao::stopPoint("carried");
    ::fsync(copy.fd());
    if (holding)
        ::fcntl(copy.fd(), F_SETLEASE, F_UNLCK);
    syncFolder(folder_);
    return Replaced::Replaced;
}

LiveFile::Created LiveFile::create(const QByteArray& bytes, QString* error)
{
    const auto fail = [&](int err) {
        setError(error, text::writeFailure(path_, text::writeReason(err)));
        return Created::Failed;
    };
    if (!QFileInfo(QFile::decodeName(folder_)).isDir())
        return fail(ENOENT);
    Copy copy;
    if (!copy.make(folder_, name_))
        return fail(errno);
    ::fchmod(copy.fd(), newFileMode());
    if (!copy.append(bytes) || ::fsync(copy.fd()) != 0)
        return fail(errno);
    if (!copy.takePlace(name_, false))
        return errno == EEXIST ? Created::Exists : fail(errno);
    syncFolder(folder_);
    return Created::Created;
}

} // namespace kuta::checking
