// The look for the programs holding a sheet file open (process::WriterLook) on a machine of
// many processes: 2,000 child processes holding 55 descriptors each (about 110,000 in all,
// as a busy terminal server has), one of them the sheet file opened for writing. Against
// the raw limit: one pass over /proc that stats every descriptor and does nothing else.
// Prints both times and the ratio (ours / raw), and the time of one session end's look
// shared by thirteen windows against thirteen looks of their own.
#include "platform/process/writerlook.h"
#include "platform/text/sharedfile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace kuta;

namespace {

constexpr int kProcesses = 2000, kDescriptors = 55;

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
            for (int d = 0; d < kDescriptors - 1; ++d)
                ::open("/dev/null", O_RDONLY);
            if (i == kProcesses / 2)
                ::open(name.constData(), O_WRONLY | O_APPEND);
            char c;
            while (::read(stop[0], &c, 1) > 0) {
            }
            ::_exit(0);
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
    return writers && writers->size() == 1 ? 0 : 1;
}
