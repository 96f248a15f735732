// Another program for the tests of the look for the programs writing a file: it opens the
// file, and its main thread ends (pthread_exit) while a second thread holds the file open
// and writes to it when told, as common/otherprogram.h tells it.
//
// Arguments: its name, the file, the open flags (a number), then the descriptors it reads
// its commands from and answers on. It answers 'y' once the file is open and its main
// thread has ended (the kernel has let go of that thread's files), 'n' when the file can't
// be opened.
#include "common/otherprogram.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

int fd = -1, commands = -1, answers = -1;
pid_t self = 0;

// Whether the main thread has ended: its state in /proc/<pid>/stat (after the name in
// parentheses) is a zombie's.
bool mainThreadEnded()
{
    char path[64], text[512];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(self));
    const int stat = ::open(path, O_RDONLY | O_CLOEXEC);
    if (stat < 0)
        return false;
    const ssize_t n = ::read(stat, text, sizeof text - 1);
    ::close(stat);
    if (n <= 0)
        return false;
    text[n] = '\0';
    const char* name = std::strrchr(text, ')');
    return name && name[1] == ' ' && name[2] == 'Z';
}

void* holdTheFile(void*)
{
    while (!mainThreadEnded())
        ::usleep(1000);
    const char said = 'y';
    if (::write(answers, &said, 1) != 1)
        ::_exit(1);
    kuta::test::otherprogram::serve(fd, commands, answers);
    ::_exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6)
        return 2;
    ::prctl(PR_SET_NAME, argv[1]);
    commands = std::atoi(argv[4]);
    answers = std::atoi(argv[5]);
    ::fcntl(commands, F_SETFD, FD_CLOEXEC);
    ::fcntl(answers, F_SETFD, FD_CLOEXEC);
    fd = ::open(argv[2], std::atoi(argv[3]) | O_CLOEXEC);
    self = ::getpid();
    pthread_t thread;
    if (fd < 0 || ::pthread_create(&thread, nullptr, holdTheFile, nullptr) != 0) {
        const char said = 'n';
        const bool told = ::write(answers, &said, 1) == 1;
        return told ? 1 : 3;
    }
    ::pthread_exit(nullptr);
}
