// The look through the processes of this machine for the programs holding a file open.
#include "platform/process/writerlook.h"

#include "platform/text/sharedfile.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <linux/kcmp.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace kuta::process {

namespace {

// The look reads only what the kernel holds of each open file, never the file system the
// file lies on: a stat through /proc/<pid>/fd/<n> asks that file system for the file's
// attributes (a network folder's server, a FUSE program), and one that no longer answers
// would keep the look, and the end of the program, waiting without bound. The link
// itself (its mode bits give the descriptor's access), the link's text and fdinfo (its
// open flags, mount and inode number) are the kernel's own.

// The first bytes of a small file of /proc (up to `limit`); empty when it can't be read.
QByteArray readSmall(const QByteArray& name, qsizetype limit = 4096)
{
    QByteArray bytes;
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char buffer[512];
    ssize_t n;
    while (bytes.size() < limit && (n = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, n);
    ::close(fd);
    return bytes;
}

// The number after `field` ("\nflags:\t0100001") in the text of fdinfo, in `base`; none
// where the kernel gives no such field ("ino:" is given since Linux 5.14).
std::optional<unsigned long long> fdInfoField(std::string_view info, std::string_view field, int base)
{
    const size_t at = info.find(field);
    if (at == std::string_view::npos)
        return std::nullopt;
    const char* start = info.data() + at + field.size();
    char* end = nullptr;
    const unsigned long long value = std::strtoull(start, &end, base);
    if (end == start)
        return std::nullopt;
    return value;
}

// What fdinfo tells of one open file (/proc/<pid>/fdinfo/<fd>, `name` in the folder
// `dir`): its first lines, which one read gives.
struct OpenFile
{
    long flags = 0;
    int mount = -1;
    std::optional<ino_t> ino;
};
std::optional<OpenFile> openFile(int dir, const char* name)
{
    const int fd = ::openat(dir, name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char text[512];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return std::nullopt;
    text[n] = '\0';
    const std::string_view info(text, size_t(n));
    const auto flags = fdInfoField(info, "\nflags:", 8), mount = fdInfoField(info, "\nmnt_id:", 10);
    if (!flags || !mount)
        return std::nullopt;
    OpenFile f{long(*flags), int(*mount), std::nullopt};
    if (const auto ino = fdInfoField(info, "\nino:", 10))
        f.ino = ino_t(*ino);
    return f;
}

// The device of the file system mounted as `mount` in the mounts a process sees
// (/proc/<pid>/mountinfo: "36 35 98:0 / /mnt ..."); none when it isn't there.
std::optional<dev_t> mountDevice(const QByteArray& process, int mount)
{
    const QByteArray mounts = readSmall(process + "/mountinfo", 4 << 20);
    const QByteArray id = QByteArray::number(mount) + ' ';
    for (qsizetype at = 0; at < mounts.size();) {
        qsizetype end = mounts.indexOf('\n', at);
        if (end < 0)
            end = mounts.size();
        if (mounts.mid(at, id.size()) == id) {
            const QList<QByteArray> fields = mounts.mid(at, end - at).split(' ');
            const QList<QByteArray> device = fields.size() > 2 ? fields[2].split(':') : QList<QByteArray>();
            bool majorOk = false, minorOk = false;
            const uint major = device.size() == 2 ? device[0].toUInt(&majorOk) : 0;
            const uint minor = device.size() == 2 ? device[1].toUInt(&minorOk) : 0;
            if (!majorOk || !minorOk)
                return std::nullopt;
            return makedev(major, minor);
        }
        at = end + 1;
    }
    return std::nullopt;
}

// The program file a process runs (the text of its exe link, the kernel's own) and its
// name, to tell another copy of this program: the name of the process (`process`), the
// file from the task its descriptors were read through (`task`: the process itself, or one
// of its threads, as where its main thread has ended and its own exe link leads nowhere).
struct Program
{
    QByteArray file;
    QByteArray name;
};
Program programOf(const QByteArray& process, const QByteArray& task)
{
    Program p;
    p.name = readSmall(process + "/comm").trimmed();
    char target[4096];
    const ssize_t n = ::readlink((task + "/exe").constData(), target, sizeof target);
    if (n > 0 && size_t(n) < sizeof target)
        p.file = QByteArray(target, n);
    return p;
}

// The folder of /proc a held descriptor is read through: the process's own, or that of the
// thread it was found in.
QByteArray taskFolder(pid_t pid, pid_t tid)
{
    const QByteArray process = "/proc/" + QByteArray::number(pid);
    return tid == pid ? process : process + "/task/" + QByteArray::number(tid);
}

} // namespace

WriterLook::Table WriterLook::readTable(pid_t pid, pid_t tid)
{
    ++cost_.tables;
    const QByteArray task = taskFolder(pid, tid);
    // The superuser may list the table of a task it may not trace (one of more rights than
    // its own, or in a confinement of its own), whose links the kernel refuses, every one,
    // as it refuses the link of the task's working folder (the same check): such a table
    // is not listed, which would cost as much as reading one and find nothing.
    char link[1];
    if (::readlink((task + "/cwd").constData(), link, sizeof link) < 0 && errno == EACCES)
        return Table::Unread;
    const int dir = ::open((task + "/fd").constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) // gone, or not ours to see
        return Table::Unread;
    DIR* fds = ::fdopendir(dir);
    if (!fds) {
        ::close(dir);
        return Table::Unread;
    }
    bool listed = false;
    int infos = -1; // the task's fdinfo, opened at its first file
    while (const dirent* f = ::readdir(fds)) {
        if (f->d_name[0] < '0' || f->d_name[0] > '9')
            continue;
        listed = true;
        // The link, not the file it leads to: its owner's write bit is set where the
        // descriptor was opened for writing.
        struct stat link = {};
        if (::fstatat(dir, f->d_name, &link, AT_SYMLINK_NOFOLLOW) != 0 || !(link.st_mode & S_IWUSR))
            continue;
        // A file reached by a path ("/..."), not a socket, a pipe or a file of the kernel's
        // own ("socket:[...]", "anon_inode:[...]").
        char target[1];
        if (::readlinkat(dir, f->d_name, target, sizeof target) != 1 || target[0] != '/')
            continue;
        if (infos < 0)
            infos = ::open((task + "/fdinfo").constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const std::optional<OpenFile> open = openFile(infos, f->d_name);
        if (!open)
            continue;
        std::optional<ino_t> ino = open->ino;
        // A kernel older than 5.14 gives no inode number there: the file system's, as it
        // has it cached (NFS and FUSE give that without asking their server).
        if (struct statx st = {}; !ino && ::statx(dir, f->d_name, AT_STATX_DONT_SYNC, STATX_INO, &st) == 0)
            ino = ino_t(st.stx_ino);
        if (ino)
            held_.push_back({*ino, pid, tid, std::atoi(f->d_name)});
    }
    ::closedir(fds);
    if (infos >= 0)
        ::close(infos);
    return listed ? Table::Listed : Table::Empty;
}

bool WriterLook::readProcess(pid_t pid, const QDeadlineTimer& until)
{
    // The table each thread is compared with, the process's own, by the task it was read
    // through: the main thread's, where it lists any. One that lists nothing may be the
    // table of a main thread that has ended, gone with it, which no thread shares: the
    // first thread's table read stands for the process's then (the one the other threads
    // went on sharing, unless that thread has one of its own).
    ++cost_.tasks;
    std::optional<pid_t> own;
    if (readTable(pid, pid) == Table::Listed)
        own = pid;
    const QByteArray tasks = "/proc/" + QByteArray::number(pid) + "/task";
    DIR* threads = ::opendir(tasks.constData());
    if (!threads) // gone, or not ours to see
        return true;
    // Whether kcmp tells this process's tables apart. It refuses (EPERM) where this
    // process may not trace that one, as with more rights than its own, though /proc may
    // still show its tables; a kernel made without it (ENOSYS), or a filter of system
    // calls, refuses it too. Then every thread's table is read, never left out unread: a
    // table shared is read through each thread that shares it.
    bool told = true;
    bool late = false;
    while (const dirent* t = ::readdir(threads)) {
        char* rest = nullptr;
        const long tid = std::strtol(t->d_name, &rest, 10);
        if (tid <= 0 || *rest != '\0' || tid == pid)
            continue;
        if (until.hasExpired()) {
            late = true;
            break;
        }
        ++cost_.tasks;
        // A thread sharing the process's table (as threads do unless made without it or
        // unshared) is told by one call, and the table is not read again. Any other table
        // is read through each thread that has it: a thread's own once, one that a few
        // threads share apart from the process's once through each of them. Comparing it
        // with every table read before instead would cost a call for each pair of threads
        // of their own tables: millions beside one process of thousands of them.
        bool gone = false;
        if (told && own) {
            ++cost_.comparisons;
            const long same = ::syscall(SYS_kcmp, *own, pid_t(tid), KCMP_FILES, 0, 0);
            if (same == 0)
                continue;
            // A task gone meanwhile (ESRCH) tells nothing of the others: where this thread
            // is still there, the one the process's table was read through has ended, and
            // this thread's table stands for the process's from now on.
            gone = same < 0 && errno == ESRCH;
            if (same < 0 && !gone)
                told = false;
        }
        if (readTable(pid, pid_t(tid)) != Table::Unread && (!own || gone))
            own = pid_t(tid);
    }
    ::closedir(threads);
    return !late;
}

void WriterLook::make(QDeadlineTimer until)
{
    state_ = State::TimedOut;
    held_.clear();
    cost_ = {};
    const pid_t self = ::getpid();
    DIR* processes = ::opendir("/proc");
    if (!processes)
        return;
    bool late = false;
    while (const dirent* p = ::readdir(processes)) {
        if (until.hasExpired()) {
            late = true;
            break;
        }
        char* rest = nullptr;
        const long pid = std::strtol(p->d_name, &rest, 10);
        if (pid <= 0 || *rest != '\0' || pid == self)
            continue;
        if (!readProcess(pid_t(pid), until)) {
            late = true;
            break;
        }
    }
    ::closedir(processes);
    if (late) {
        held_.clear();
        return;
    }
    std::sort(held_.begin(), held_.end());
    state_ = State::Made;
}

std::optional<QList<Writer>> WriterLook::writersOf(const text::SharedFile& file, QDeadlineTimer until)
{
    // The file held, by its own descriptor.
    struct stat st = {};
    if (file.descriptor() < 0 || ::fstat(file.descriptor(), &st) != 0)
        return std::nullopt;
    if (state_ == State::NotMade)
        make(until);
    if (state_ != State::Made)
        return std::nullopt;
    const std::optional<OpenFile> own =
        openFile(AT_FDCWD, ("/proc/self/fdinfo/" + QByteArray::number(file.descriptor())).constData());
    if (!own)
        return std::nullopt;
    std::optional<dev_t> ownDevice; // of the mount the file is held through, once asked
    QList<Writer> found;
    const Program self = programOf("/proc/self", "/proc/self");
    const Held from{st.st_ino, 0, 0, 0};
    for (auto it = std::lower_bound(held_.begin(), held_.end(), from);
         it != held_.end() && it->ino == st.st_ino; ++it) {
        const QByteArray process = "/proc/" + QByteArray::number(it->pid);
        const QByteArray task = taskFolder(it->pid, it->tid);
        const QByteArray fd = QByteArray::number(it->fd);
        // The descriptor as it stands now (not closed, or opened again for another file,
        // since the look).
        const std::optional<OpenFile> open = openFile(AT_FDCWD, (task + "/fdinfo/" + fd).constData());
        if (!open || (open->ino && *open->ino != st.st_ino))
            continue;
        // On the same file system as the file: the same mount, or one of the same device
        // (the holder's own mounts may differ from this process's).
        if (open->mount != own->mount) {
            if (!ownDevice)
                ownDevice = mountDevice("/proc/self", own->mount);
            const std::optional<dev_t> device = mountDevice(task, open->mount);
            if (!device || !ownDevice || *device != *ownDevice)
                continue;
        }
        // The same file there: the file system of the file held tells it from another of
        // the same number (in another part of that file system, as a btrfs subvolume),
        // from what it has cached.
        struct statx now = {};
        if (::statx(AT_FDCWD, (task + "/fd/" + fd).constData(), AT_STATX_DONT_SYNC, STATX_INO, &now) != 0 ||
            now.stx_ino != st.st_ino || makedev(now.stx_dev_major, now.stx_dev_minor) != st.st_dev)
            continue;
        if ((open->flags & O_ACCMODE) != O_WRONLY && (open->flags & O_ACCMODE) != O_RDWR)
            continue;
        const Program program = programOf(process, task);
        found.append({it->pid, QString::fromLocal8Bit(program.name), (open->flags & O_APPEND) != 0,
                      !program.file.isEmpty() && program.file == self.file && program.name == self.name});
    }
    return found;
}

} // namespace kuta::process
