// Another program holding a file open, and writing to it when told, for the tests of the
// programs that write a file beside this one: by its main thread, or by another thread (a
// program of its own, common/threadholder.cpp): once its main thread has ended, or in a
// table of descriptors of that thread's own.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <cstdint>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kuta::test {

// Another program (a child process of the test, named `name`) holding the file at `path`
// open with the open flags `flags` until the object ends.
class OtherProgram
{
public:
    // Which thread of the program holds the file: its main thread; a second one, once the
    // main thread has called pthread_exit (the process goes on in that thread alone); a
    // second one that took a table of descriptors of its own (unshare(CLONE_FILES)) and
    // opened the file there, the main thread alive, or ended while a third thread keeps
    // its table; a thread made by clone() without CLONE_FILES, which opened the file in
    // its copy of the table; three tables each holding the file (the main thread's, shared
    // by a fourth thread, and two threads' own), written through one of the two; or
    // otherprogram::kManyTables threads beside the main one, each of a table of its own
    // holding the file, written through the last made.
    enum class Holder {
        MainThread,
        ThreadAfterMainEnded,
        ThreadOfItsOwnTable,
        ThreadOfItsOwnTableAfterMainEnded,
        ClonedThread,
        ThreeTables,
        ManyTables,
    };
    // How `holder` holds the file, in words, for the traces of the tests.
    static const char* describe(Holder holder);
    OtherProgram(const QString& path, const char* name, int flags, Holder holder = Holder::MainThread);
    ~OtherProgram();
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;
    bool opened() const { return opened_; }
    qint64 pid() const { return pid_; }
    // Writes `bytes` (up to 64 KiB) through its descriptor, in one write, and waits until
    // they are written; false when they were not.
    bool write(QByteArrayView bytes);
    // Closes the file and ends.
    void end();

private:
    qint64 pid_ = -1;
    int stop_ = -1, done_ = -1; // the commands to the child, and its answers
    bool opened_ = false;
};

namespace otherprogram {

// Each way of holding the file (by Holder): the word that tells it to
// common/threadholder.cpp, and its description.
struct Way
{
    const char* word;
    const char* description;
};
inline constexpr Way kWays[] = {
    {"", "its main thread holds it"},
    {"ended", "a thread holds it, its main thread ended"},
    {"unshared", "a thread's own table holds it"},
    {"unshared-ended", "a thread's own table holds it, its main thread ended"},
    {"cloned", "a thread made without the table holds it"},
    {"three-tables", "three tables hold it"},
    {"many-tables", "the tables of many threads hold it"},
};
// The threads of a table of their own of Holder::ManyTables.
inline constexpr int kManyTables = 2000;

// All of `n` bytes read or written, as far as the other end goes (calls safe in a child).
inline bool readAll(int fd, void* to, size_t n)
{
    for (size_t done = 0; done < n;) {
        const ssize_t r = ::read(fd, static_cast<char*>(to) + done, n - done);
        if (r <= 0)
            return false;
        done += size_t(r);
    }
    return true;
}
inline bool writeAll(int fd, const void* from, size_t n)
{
    for (size_t done = 0; done < n;) {
        const ssize_t w = ::write(fd, static_cast<const char*>(from) + done, n - done);
        if (w <= 0)
            return false;
        done += size_t(w);
    }
    return true;
}

// The other program's part, once it holds the file as `fd`: each command read from
// `commands` (a length, then the bytes to write) is written through `fd` in one write and
// answered on `answers` ('y' once written), until `commands` closes.
inline void serve(int fd, int commands, int answers)
{
    static char bytes[64 * 1024];
    std::uint32_t n = 0;
    while (readAll(commands, &n, sizeof n) && n <= sizeof bytes && readAll(commands, bytes, n)) {
        const char wrote = ::write(fd, bytes, n) == ssize_t(n) ? 'y' : 'n';
        if (::write(answers, &wrote, 1) != 1)
            break;
    }
}

} // namespace otherprogram

inline OtherProgram::OtherProgram(const QString& path, const char* name, int flags, Holder holder)
{
    int ready[2], stop[2];
    if (::pipe2(ready, O_CLOEXEC) != 0)
        return;
    if (::pipe2(stop, O_CLOEXEC) != 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return;
    }
    const QByteArray file = QFile::encodeName(path);
    // The program a thread holds the file in: its arguments, made before the fork.
    const QByteArray program = KUTA_TEST_THREAD_HOLDER, flagsText = QByteArray::number(flags),
                     commands = QByteArray::number(stop[0]), answers = QByteArray::number(ready[1]);
    const char* const arguments[] = {program.constData(),
                                     name,
                                     file.constData(),
                                     flagsText.constData(),
                                     commands.constData(),
                                     answers.constData(),
                                     otherprogram::kWays[int(holder)].word,
                                     nullptr};
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only calls safe in the child of a process with threads.
        ::close(stop[1]);
        if (holder != Holder::MainThread) {
            // The program of its own, given nothing of the test's files but its two pipes.
            for (int other = 3; other < 4096; ++other)
                if (other != ready[1] && other != stop[0])
                    ::close(other);
            ::fcntl(ready[1], F_SETFD, 0);
            ::fcntl(stop[0], F_SETFD, 0);
            ::execv(arguments[0], const_cast<char* const*>(arguments));
            ::_exit(1);
        }
        ::prctl(PR_SET_NAME, name);
        const int fd = ::open(file.constData(), flags | O_CLOEXEC);
        // Nothing else of the test's files: the other program holds only its own.
        for (int other = 3; other < 4096; ++other)
            if (other != fd && other != ready[1] && other != stop[0])
                ::close(other);
        const char said = fd >= 0 ? 'y' : 'n';
        if (::write(ready[1], &said, 1) != 1)
            ::_exit(1);
        otherprogram::serve(fd, stop[0], ready[1]);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(stop[0]);
    pid_ = pid;
    stop_ = stop[1];
    done_ = ready[0];
    char said = 0;
    opened_ = pid > 0 && ::read(done_, &said, 1) == 1 && said == 'y';
}

inline const char* OtherProgram::describe(Holder holder)
{
    return otherprogram::kWays[int(holder)].description;
}

inline bool OtherProgram::write(QByteArrayView bytes)
{
    const std::uint32_t n = std::uint32_t(bytes.size());
    char wrote = 0;
    return stop_ >= 0 && bytes.size() <= 64 * 1024 && otherprogram::writeAll(stop_, &n, sizeof n) &&
           otherprogram::writeAll(stop_, bytes.data(), n) && ::read(done_, &wrote, 1) == 1 && wrote == 'y';
}

inline OtherProgram::~OtherProgram()
{
    end();
}

inline void OtherProgram::end()
{
    if (stop_ >= 0)
        ::close(stop_);
    stop_ = -1;
    if (done_ >= 0)
        ::close(done_);
    done_ = -1;
    if (pid_ > 0)
        ::waitpid(pid_t(pid_), nullptr, 0);
    pid_ = -1;
}

} // namespace kuta::test
