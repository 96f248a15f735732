// Another program holding a file open, for the tests of the programs that write a file
// beside this one.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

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
    OtherProgram(const QString& path, const char* name, int flags);
    ~OtherProgram();
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;
    bool opened() const { return opened_; }
    qint64 pid() const { return pid_; }
    // Closes the file and ends.
    void end();

private:
    qint64 pid_ = -1;
    int stop_ = -1;
    bool opened_ = false;
};

inline OtherProgram::OtherProgram(const QString& path, const char* name, int flags)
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
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only calls safe in the child of a process with threads.
        ::prctl(PR_SET_NAME, name);
        ::close(stop[1]);
        const int fd = ::open(file.constData(), flags | O_CLOEXEC);
        // Nothing else of the test's files: the other program holds only its own.
        for (int other = 3; other < 4096; ++other)
            if (other != fd && other != ready[1] && other != stop[0])
                ::close(other);
        const char said = fd >= 0 ? 'y' : 'n';
        if (::write(ready[1], &said, 1) != 1)
            ::_exit(1);
        char c;
        while (::read(stop[0], &c, 1) > 0) {
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(stop[0]);
    pid_ = pid;
    stop_ = stop[1];
    char said = 0;
    opened_ = pid > 0 && ::read(ready[0], &said, 1) == 1 && said == 'y';
    ::close(ready[0]);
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
    if (pid_ > 0)
        ::waitpid(pid_t(pid_), nullptr, 0);
    pid_ = -1;
}

} // namespace kuta::test
