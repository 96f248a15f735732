// Another program holding a file open, and writing to it when told, for the tests of the
// programs that write a file beside this one.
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
    OtherProgram(const QString& path, const char* name, int flags);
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

} // namespace otherprogram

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
        // Each command: a length, then the bytes to write; answered 'y' once written.
        static char bytes[64 * 1024];
        std::uint32_t n = 0;
        while (otherprogram::readAll(stop[0], &n, sizeof n) && n <= sizeof bytes &&
               otherprogram::readAll(stop[0], bytes, n)) {
            const char wrote = ::write(fd, bytes, n) == ssize_t(n) ? 'y' : 'n';
            if (::write(ready[1], &wrote, 1) != 1)
                break;
        }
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
