// A folder on a file system whose server stops answering, as a network folder whose server
// went away does: a FUSE file system served by a thread of the test, holding one file. Once
// stalled, it leaves every question for a file's attributes unanswered until it is
// resumed; anything asking for them waits meanwhile. Only the superuser can mount it.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fuse.h>
#include <mutex>
#include <poll.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kuta::test {

class StalledFolder
{
public:
    // Mounts the file system on the folder `path` (which must exist), holding one file
    // `name` of the inode number `ino`.
    StalledFolder(const QString& path, const char* name, quint64 ino)
        : mountPoint_(QFile::encodeName(path)), name_(name), ino_(ino)
    {
        device_ = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (device_ < 0)
            return;
        const QByteArray options = "fd=" + QByteArray::number(device_) +
                                   ",rootmode=40000,user_id=" + QByteArray::number(::getuid()) +
                                   ",group_id=" + QByteArray::number(::getgid());
        if (::mount("kuta-test", mountPoint_.constData(), "fuse", MS_NOSUID | MS_NODEV,
                    options.constData()) != 0) {
            ::close(device_);
            device_ = -1;
            return;
        }
        mounted_ = true;
        server_ = std::thread([this] { serve(); });
    }
    ~StalledFolder()
    {
        resume();
        if (mounted_)
            ::umount2(mountPoint_.constData(), MNT_DETACH);
        stop_ = true;
        if (server_.joinable())
            server_.join();
        if (device_ >= 0)
            ::close(device_);
    }
    StalledFolder(const StalledFolder&) = delete;
    StalledFolder& operator=(const StalledFolder&) = delete;

    bool mounted() const { return mounted_; }
    // From now on the attributes are asked for in vain (set under the lock the server
    // thread reads it under).
    void stall()
    {
        std::lock_guard<std::mutex> hold(lock_);
        stalled_ = true;
    }
    // The questions left waiting are answered, and every later one.
    void resume()
    {
        std::lock_guard<std::mutex> hold(lock_);
        stalled_ = false;
        for (const Waiting& w : waiting_)
            answerAttributes(w.unique, w.node);
        waiting_.clear();
    }
    // A question for attributes waits unanswered from a thread of the process `pid`
    // (other processes of the machine may ask too).
    bool askedBy(pid_t pid)
    {
        std::lock_guard<std::mutex> hold(lock_);
        for (const Waiting& w : waiting_)
            if (w.thread == quint64(pid) ||
                ::access(("/proc/" + QByteArray::number(pid) + "/task/" + QByteArray::number(w.thread))
                             .constData(),
                         F_OK) == 0)
                return true;
        return false;
    }

private:
    struct Waiting
    {
        quint64 unique, node, thread;
    };

    void reply(quint64 unique, int error, const void* body = nullptr, size_t size = 0)
    {
        std::vector<char> out(sizeof(fuse_out_header) + size);
        fuse_out_header header = {};
        header.len = uint32_t(out.size());
        header.error = -error;
        header.unique = unique;
        std::memcpy(out.data(), &header, sizeof header);
        if (size)
            std::memcpy(out.data() + sizeof header, body, size);
        [[maybe_unused]] const ssize_t written = ::write(device_, out.data(), out.size());
    }
    // Attributes valid for no time at all: each stat asks again.
    fuse_attr attributes(quint64 node) const
    {
        fuse_attr a = {};
        a.ino = node == FUSE_ROOT_ID ? FUSE_ROOT_ID : ino_;
        a.mode = node == FUSE_ROOT_ID ? (S_IFDIR | 0755) : (S_IFREG | 0666);
        a.nlink = node == FUSE_ROOT_ID ? 2 : 1;
        a.uid = ::getuid();
        a.gid = ::getgid();
        a.blksize = 4096;
        return a;
    }
    void answerAttributes(quint64 unique, quint64 node)
    {
        fuse_attr_out out = {};
        out.attr = attributes(node);
        reply(unique, 0, &out, sizeof out);
    }

    void serve()
    {
        std::vector<char> buffer(FUSE_MIN_READ_BUFFER + 65536);
        while (!stop_) {
            pollfd p = {device_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n = ::read(device_, buffer.data(), buffer.size());
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == ENOENT))
                continue;
            if (n < ssize_t(sizeof(fuse_in_header)))
                return; // unmounted
            fuse_in_header in;
            std::memcpy(&in, buffer.data(), sizeof in);
            const char* body = buffer.data() + sizeof in;
            switch (in.opcode) {
            case FUSE_INIT: {
                fuse_init_out out = {};
                out.major = FUSE_KERNEL_VERSION;
                out.minor = FUSE_KERNEL_MINOR_VERSION;
                out.max_write = 65536;
                out.time_gran = 1;
                reply(in.unique, 0, &out, sizeof out);
                break;
            }
            case FUSE_LOOKUP:
                if (in.nodeid == FUSE_ROOT_ID && name_ == body) {
                    fuse_entry_out out = {};
                    out.nodeid = 2;
                    out.generation = 1;
                    out.entry_valid = 3600;
                    out.attr = attributes(2);
                    reply(in.unique, 0, &out, sizeof out);
                } else {
                    reply(in.unique, ENOENT);
                }
                break;
            case FUSE_GETATTR: {
                std::lock_guard<std::mutex> hold(lock_);
                if (stalled_)
                    waiting_.push_back({in.unique, in.nodeid, in.pid});
                else
                    answerAttributes(in.unique, in.nodeid);
                break;
            }
            case FUSE_OPEN:
            case FUSE_OPENDIR: {
                fuse_open_out out = {};
                out.fh = 1;
                reply(in.unique, 0, &out, sizeof out);
                break;
            }
            case FUSE_FLUSH:
            case FUSE_RELEASE:
            case FUSE_RELEASEDIR:
            case FUSE_DESTROY: reply(in.unique, 0); break;
            case FUSE_FORGET:
            case FUSE_BATCH_FORGET:
            case FUSE_INTERRUPT: break; // no answer is awaited
            default: reply(in.unique, ENOSYS);
            }
        }
    }

    QByteArray mountPoint_;
    QByteArray name_;
    quint64 ino_;
    int device_ = -1;
    bool mounted_ = false;
    std::atomic<bool> stop_{false};
    std::thread server_;
    std::mutex lock_; // guards stalled_ and waiting_
    bool stalled_ = false;
    std::vector<Waiting> waiting_;
};

} // namespace kuta::test
