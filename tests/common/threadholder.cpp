// Another program for the tests of the look for the programs writing a file: it holds the
// file open in a thread other than its main one, and writes to it when told, as
// common/otherprogram.h tells it. The ways it holds the file (its last argument):
// - "ended": the main thread opens the file and ends (pthread_exit) while a second thread
//   holds it in the table of descriptors they shared;
// - "unshared": a second thread takes a table of its own (unshare(CLONE_FILES)) and opens
//   the file there, so that only that table holds it; the main thread waits;
// - "unshared-ended": the same, once the main thread has ended, while a third thread, made
//   before that one, keeps the table the main thread had;
// - "cloned": a thread made by clone() without CLONE_FILES opens the file in the copy of
//   the table it was given; the main thread waits;
// - "three-tables": the main thread opens the file, and two threads, each of a table of its
//   own, open it again in theirs, while a fourth thread shares the main thread's table;
// - "many-tables": otherprogram::kManyTables threads (of small stacks), each of a table of
//   its own, open it in theirs; the last to open it writes, the main thread waits.
//
// Arguments: its name, the file, the open flags (a number), the descriptors it reads its
// commands from and answers on, then the way. It answers 'y' once the file is held as told
// (and the main thread has ended where it ends: the kernel has let go of that thread's
// files), 'n' when the file can't be opened.
#include "common/otherprogram.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <string_view>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

const char* path = nullptr;
int flags = 0, commands = -1, answers = -1;
pid_t self = 0;
int mainFd = -1;       // the main thread's descriptor of the file, where it opens it
bool mainEnds = false; // the main thread ends once the threads are made
// Whether the second thread of a table of its own holds the file, where there is one.
std::atomic<bool> secondHolds{true};
// The threads of many that hold the file in a table of their own so far.
std::atomic<int> manyHold{0};

// Whether the main thread has ended: its state in /proc/<pid>/stat (after the name in
// parentheses) is a zombie's.
bool mainThreadEnded()
{
    char name[64], text[512];
    std::snprintf(name, sizeof name, "/proc/%d/stat", int(self));
    const int stat = ::open(name, O_RDONLY | O_CLOEXEC);
    if (stat < 0)
        return false;
    const ssize_t n = ::read(stat, text, sizeof text - 1);
    ::close(stat);
    if (n <= 0)
        return false;
    text[n] = '\0';
    const char* end = std::strrchr(text, ')');
    return end && end[1] == ' ' && end[2] == 'Z';
}

void answer(char said)
{
    if (::write(answers, &said, 1) != 1)
        ::_exit(1);
}

// The file opened in the calling thread's table; the program says 'n' and ends where it
// can't be.
int openTheFile()
{
    const int fd = ::open(path, flags | O_CLOEXEC);
    if (fd < 0) {
        answer('n');
        ::_exit(1);
    }
    return fd;
}

// A table of its own for the calling thread (a copy of the one it shared, without the main
// thread's descriptor of the file), the file opened in it.
int fileInATableOfItsOwn()
{
    if (::unshare(CLONE_FILES) != 0) {
        answer('n');
        ::_exit(1);
    }
    if (mainFd >= 0)
        ::close(mainFd);
    return openTheFile();
}

// Answers 'y' and serves the commands through `fd`; the program ends with them.
[[noreturn]] void serve(int fd)
{
    answer('y');
    kuta::test::otherprogram::serve(fd, commands, answers);
    ::_exit(0);
}

void* holdAfterMainEnded(void*)
{
    while (!mainThreadEnded())
        ::usleep(1000);
    serve(mainFd);
}

void* holdInATableOfItsOwn(void*)
{
    const int fd = fileInATableOfItsOwn();
    while ((mainEnds && !mainThreadEnded()) || !secondHolds)
        ::usleep(1000);
    serve(fd);
}

void* holdAnotherInATableOfItsOwn(void*)
{
    fileInATableOfItsOwn();
    secondHolds = true;
    for (;;)
        ::pause();
}

void* keepTheTable(void*)
{
    for (;;)
        ::pause();
}

void* holdOneOfMany(void*)
{
    const int fd = fileInATableOfItsOwn();
    if (++manyHold == kuta::test::otherprogram::kManyTables)
        serve(fd);
    for (;;)
        ::pause();
}

int holdInAClonedThread(void*)
{
    serve(openTheFile());
}

// A thread running `thread`; of a small stack (`stack` bytes) where given.
void start(void* (*thread)(void*), size_t stack = 0)
{
    pthread_attr_t attributes;
    ::pthread_attr_init(&attributes);
    if (stack > 0)
        ::pthread_attr_setstacksize(&attributes, stack);
    pthread_t made;
    const bool started = ::pthread_create(&made, &attributes, thread, nullptr) == 0;
    ::pthread_attr_destroy(&attributes);
    if (!started) {
        answer('n');
        ::_exit(3);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 7)
        return 2;
    ::prctl(PR_SET_NAME, argv[1]);
    path = argv[2];
    flags = std::atoi(argv[3]);
    commands = std::atoi(argv[4]);
    answers = std::atoi(argv[5]);
    const std::string_view way = argv[6];
    ::fcntl(commands, F_SETFD, FD_CLOEXEC);
    ::fcntl(answers, F_SETFD, FD_CLOEXEC);
    self = ::getpid();
    if (way == "ended") {
        mainFd = openTheFile();
        start(holdAfterMainEnded);
        ::pthread_exit(nullptr);
    }
    if (way == "cloned") {
        // A thread of the process (its memory, signal handlers and thread group), with a
        // copy of the table of descriptors rather than the table itself.
        alignas(16) static char stack[256 * 1024];
        if (::clone(holdInAClonedThread, stack + sizeof stack,
                    CLONE_VM | CLONE_FS | CLONE_SIGHAND | CLONE_THREAD | CLONE_SYSVSEM, nullptr) < 0) {
            answer('n');
            return 3;
        }
        for (;;)
            ::pause();
    }
    if (way == "many-tables") {
        for (int t = 0; t < kuta::test::otherprogram::kManyTables; ++t)
            start(holdOneOfMany, 128 * 1024);
        for (;;)
            ::pause();
    }
    if (way == "three-tables") {
        mainFd = openTheFile();
        secondHolds = false;
        start(keepTheTable);
        start(holdAnotherInATableOfItsOwn);
    } else if (way == "unshared-ended") {
        mainEnds = true;
        start(keepTheTable);
    } else if (way != "unshared") {
        return 2;
    }
    start(holdInATableOfItsOwn);
    if (mainEnds)
        ::pthread_exit(nullptr);
    for (;;)
        ::pause();
}
