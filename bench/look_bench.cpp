// The look for the programs holding a sheet file open (process::WriterLook) on a machine of
// many processes: 2,000 child processes holding 55 descriptors each (about 110,000 in all,
// as a busy terminal server has), one of them the sheet file opened for writing. Against
// the raw limit: one pass over /proc that stats every descriptor and does nothing else.
// Prints both times and the ratio (ours / raw), and the time of one session end's look
// shared by thirteen windows against thirteen looks of their own. Then the look beside one
// process of 1,000 threads sharing its table of 55 descriptors (the sheet file among them),
// against the same raw pass, which reads that table once: best of five each. Last the look
// beside one process of 3,000 threads, each of a table of its own (unshare(CLONE_FILES): a
// copy of the 55 descriptors, the sheet file opened in one of them), against the raw limit
// for it, a pass that reads every thread's table (/proc/<pid>/task/<tid>/fd, every
// descriptor stated): best of three each.
#include "platform/process/writerlook.h"
#include "platform/text/sharedfile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace kuta;

namespace {

constexpr int kProcesses = 2000, kDescriptors = 55, kThreads = 1000, kOwnTables = 3000;

// The raw pass: every descriptor of every process stated once.
qint64 rawPass(const struct stat& file, int& found)
{
    QElapsedTimer t;
    t.start();
    found = 0;
    DIR* processes = ::opendir("/proc");
    while (const dirent* p = ::readdir(processes)) {
        if (p->d_name[0] < '0' || p->d_name[0] > '9')
            continue;
        char name[300];
        std::snprintf(name, sizeof name, "/proc/%s/fd", p->d_name);
        const int dir = ::open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0)
            continue;
        DIR* fds = ::fdopendir(dir);
        while (const dirent* f = ::readdir(fds)) {
            struct stat st = {};
            if (f->d_name[0] != '.' && ::fstatat(dir, f->d_name, &st, 0) == 0 && st.st_ino == file.st_ino &&
                st.st_dev == file.st_dev)
                ++found;
        }
        ::closedir(fds);
    }
    ::closedir(processes);
    return t.nsecsElapsed();
}

// The raw limit where threads have tables of their own: every descriptor of every thread
// of every process stated once.
qint64 rawThreadsPass(const struct stat& file, int& found)
{
    QElapsedTimer t;
    t.start();
    found = 0;
    DIR* processes = ::opendir("/proc");
    while (const dirent* p = ::readdir(processes)) {
        if (p->d_name[0] < '0' || p->d_name[0] > '9')
            continue;
        char name[600];
        std::snprintf(name, sizeof name, "/proc/%s/task", p->d_name);
        DIR* tasks = ::opendir(name);
        if (!tasks)
            continue;
        while (const dirent* task = ::readdir(tasks)) {
            if (task->d_name[0] < '0' || task->d_name[0] > '9')
                continue;
            std::snprintf(name, sizeof name, "/proc/%s/task/%s/fd", p->d_name, task->d_name);
            const int dir = ::open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dir < 0)
                continue;
            DIR* fds = ::fdopendir(dir);
            while (const dirent* f = ::readdir(fds)) {
                struct stat st = {};
                if (f->d_name[0] != '.' && ::fstatat(dir, f->d_name, &st, 0) == 0 &&
                    st.st_ino == file.st_ino && st.st_dev == file.st_dev)
                    ++found;
            }
            ::closedir(fds);
        }
        ::closedir(tasks);
    }
    ::closedir(processes);
    return t.nsecsElapsed();
}

// The child's part: 55 descriptors (the sheet file `file` among them where given), held in
// `threads` threads sharing them until `stop` closes; 'y' on `ready` once all are made.
// With `ownTables`, each thread other than the main one takes a copy of the 54 others for
// its own (unshare(CLONE_FILES)), and the last made opens `file` in its copy.
[[noreturn]] void holdDescriptors(const char* file, int threads, int stop, int ready, bool ownTables = false)
{
    // None of the bench's own files (the sheet file it holds among them).
    for (int other = 3; other < 1024; ++other)
        if (other != stop && other != ready)
            ::close(other);
    for (int d = 0; d < kDescriptors - 1; ++d)
        ::open("/dev/null", O_RDONLY);
    if (file && !ownTables)
        ::open(file, O_WRONLY | O_APPEND);
    static int stopFd;
    stopFd = stop;
    const auto wait = [](void*) -> void* {
        char c;
        while (::read(stopFd, &c, 1) > 0) {
        }
        return nullptr;
    };
    // A thread of a table of its own (the sheet file opened there where given), made one
    // after another: each answers on `made` once its table is its own.
    static const char* ownFile;
    static int made[2];
    ownFile = file;
    if (ownTables && ::pipe(made) != 0)
        ::_exit(1);
    const auto own = [](void* last) -> void* {
        if (::unshare(CLONE_FILES) != 0)
            ::_exit(1);
        if (last && ownFile)
            ::open(ownFile, O_WRONLY | O_APPEND);
        if (::write(made[1], "y", 1) != 1)
            ::_exit(1);
        char c;
        while (::read(stopFd, &c, 1) > 0) {
        }
        return nullptr;
    };
    pthread_attr_t small;
    ::pthread_attr_init(&small);
    ::pthread_attr_setstacksize(&small, 64 * 1024);
    for (int t = 1; t < threads; ++t) {
        pthread_t thread;
        static char lastMark;
        void* last = t == threads - 1 ? &lastMark : nullptr;
        if (::pthread_create(&thread, &small, ownTables ? +own : +wait, last) != 0)
            ::_exit(1);
        char c;
        if (ownTables && ::read(made[0], &c, 1) != 1)
            ::_exit(1);
    }
    if (ready >= 0 && ::write(ready, "y", 1) != 1)
        ::_exit(1);
    wait(nullptr);
    ::_exit(0);
}

} // namespace

int main()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("veri.dat");
    QFile make(path);
    if (!make.open(QIODevice::WriteOnly) || make.write("AAAA\r\n") != 6)
        return 1;
    make.close();
    const QByteArray name = QFile::encodeName(path);
    int stop[2];
    if (::pipe(stop) != 0)
        return 1;
    std::vector<pid_t> children;
    for (int i = 0; i < kProcesses; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(stop[1]);
            holdDescriptors(i == kProcesses / 2 ? name.constData() : nullptr, 1, stop[0], -1);
        }
        if (pid < 0)
            break;
        children.push_back(pid);
    }
    ::close(stop[0]);
    ::usleep(500000); // every child holds its descriptors by now

    text::SharedFile file;
    QString error;
    if (file.open(path, &error) != text::SharedFile::Opened::Held)
        return 1;
    struct stat st = {};
    ::stat(name.constData(), &st);
    int found = 0;
    const qint64 raw = rawPass(st, found);
    QElapsedTimer t;
    t.start();
    const auto writers = process::WriterLook().writersOf(file, QDeadlineTimer(QDeadlineTimer::Forever));
    const qint64 ours = t.nsecsElapsed();
    t.restart();
    process::WriterLook shared;
    for (int window = 0; window < 13; ++window)
        shared.writersOf(file, QDeadlineTimer(3000));
    const qint64 thirteen = t.nsecsElapsed();

    ::close(stop[1]);
    for (const pid_t pid : children)
        ::waitpid(pid, nullptr, 0);
    std::printf("look over %d processes of %d descriptors: %.0f ms (raw pass %.0f ms), %lld writer(s) found "
                "(raw %d) ratio %.2f\n",
                int(children.size()), kDescriptors, ours / 1e6, raw / 1e6,
                writers ? (long long)writers->size() : -1LL, found, double(ours) / double(raw));
    std::printf(
        "one look shared by 13 windows: %.0f ms, 13 looks of their own would take about %.0f ms ratio %.2f\n",
        thirteen / 1e6, 13 * ours / 1e6, double(thirteen) / double(raw));

    // One process of 1,000 threads sharing one table, the sheet file in it.
    int ready[2];
    if (::pipe(stop) != 0 || ::pipe(ready) != 0)
        return 1;
    const pid_t threaded = ::fork();
    if (threaded == 0) {
        ::close(stop[1]);
        ::close(ready[0]);
        holdDescriptors(name.constData(), kThreads, stop[0], ready[1]);
    }
    ::close(stop[0]);
    ::close(ready[1]);
    char said = 0;
    const bool made = threaded > 0 && ::read(ready[0], &said, 1) == 1 && said == 'y';
    qint64 threadsRaw = 0, threadsOurs = 0;
    int threadsFound = 0;
    std::optional<QList<process::Writer>> threadsWriters;
    for (int round = 0; made && round < 5; ++round) {
        const qint64 r = rawPass(st, threadsFound);
        t.restart();
        threadsWriters = process::WriterLook().writersOf(file, QDeadlineTimer(QDeadlineTimer::Forever));
        const qint64 o = t.nsecsElapsed();
        threadsRaw = round == 0 ? r : std::min(threadsRaw, r);
        threadsOurs = round == 0 ? o : std::min(threadsOurs, o);
    }
    ::close(stop[1]);
    ::close(ready[0]);
    if (threaded > 0)
        ::waitpid(threaded, nullptr, 0);
    if (!made)
        return 1;
    std::printf("look beside a process of %d threads sharing one table of %d descriptors: %.2f ms (raw pass "
                "%.2f ms), %lld writer(s) found (raw %d) ratio %.2f\n",
                kThreads, kDescriptors, threadsOurs / 1e6, threadsRaw / 1e6,
                threadsWriters ? (long long)threadsWriters->size() : -1LL, threadsFound,
                double(threadsOurs) / double(threadsRaw));

    // One process of 3,000 threads, each of a table of its own, the sheet file in one.
    if (::pipe(stop) != 0 || ::pipe(ready) != 0)
        return 1;
    const pid_t owning = ::fork();
    if (owning == 0) {
        ::close(stop[1]);
        ::close(ready[0]);
        holdDescriptors(name.constData(), kOwnTables, stop[0], ready[1], true);
    }
    ::close(stop[0]);
    ::close(ready[1]);
    const bool owned = owning > 0 && ::read(ready[0], &said, 1) == 1 && said == 'y';
    qint64 ownRaw = 0, ownOurs = 0;
    int ownFound = 0;
    std::optional<QList<process::Writer>> ownWriters;
    process::WriterLook::Cost ownCost;
    for (int round = 0; owned && round < 3; ++round) {
        const qint64 r = rawThreadsPass(st, ownFound);
        t.restart();
        process::WriterLook look;
        ownWriters = look.writersOf(file, QDeadlineTimer(QDeadlineTimer::Forever));
        const qint64 o = t.nsecsElapsed();
        ownCost = look.cost();
        ownRaw = round == 0 ? r : std::min(ownRaw, r);
        ownOurs = round == 0 ? o : std::min(ownOurs, o);
    }
    ::close(stop[1]);
    ::close(ready[0]);
    if (owning > 0)
        ::waitpid(owning, nullptr, 0);
    if (!owned)
        return 1;
    std::printf(
        "look beside a process of %d threads each of a table of its own: %.0f ms (raw pass over every "
        "thread's table %.0f ms), %lld writer(s) found (raw %d; %lld tasks, %lld tables read, %lld "
        "comparisons) ratio %.2f\n",
        kOwnTables, ownOurs / 1e6, ownRaw / 1e6, ownWriters ? (long long)ownWriters->size() : -1LL, ownFound,
        (long long)ownCost.tasks, (long long)ownCost.tables, (long long)ownCost.comparisons,
        double(ownOurs) / double(ownRaw));
    return writers && writers->size() == 1 && threadsWriters && threadsWriters->size() == 1 && ownWriters &&
                   ownWriters->size() == 1
               ? 0
               : 1;
}
