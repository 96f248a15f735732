// The look through the processes of this machine for the programs holding a file open for
// writing (a sheet file another program writes: text/sharedfile.h), as far as /proc shows
// them. One on another machine, or of another user, can't be seen.
#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

#include <sys/types.h>

namespace kuta::text {
class SharedFile;
}

namespace kuta::process {

// A program of this machine, other than this process, holding a file open for writing
// (/proc/<pid>/fd and fdinfo, the table of descriptors of its main thread; and the table of
// each of its threads that has one of its own, made without the process's or unshared, or
// goes on after its main thread has ended: /proc/<pid>/task/<tid>/fd). One for each
// descriptor found (a table that threads share apart from their process's, or any, where
// the kernel would not tell the tables of its threads apart, was read through each thread
// sharing it, and its descriptors found as often).
struct Writer
{
    qint64 pid = 0;
    QString program;        // its name (/proc/<pid>/comm)
    bool appending = false; // every write goes at the end (append mode)
    // Another copy of this program (the same program file, under the same name): an
    // instance waiting for its turn, or writing in its own turn.
    bool sameProgram = false;
};

// One look through the processes of this machine for the descriptors that hold files open
// for writing, made when it is first asked and answering every later question from what
// it saw, so that the closes of many windows at once (the end of the program) look once.
// It reads only what the kernel holds of each descriptor (never the file system of the
// file, which on a network folder that no longer answers would wait without bound): a
// system call or two for each descriptor of every process this user may see (every one
// for the superuser), and a call for each thread (kcmp) to tell whether its table is its
// process's: the table a process's threads share is read once, and the table of each thread
// that has one of its own is read (through each thread, where a few share one apart from
// their process's), so that a look costs at most a table read and a call for each thread.
// On a machine with many processes that takes a while, so it is made by a deadline, and a
// look that did not finish by then knows nothing.
class WriterLook
{
public:
    // The programs other than this process that hold `file` open for writing, as the look
    // found them (a descriptor closed since is left out); none when the look could not be
    // finished by `until` (the deadline of the first question), or `file` is not held.
    std::optional<QList<Writer>> writersOf(const text::SharedFile& file, QDeadlineTimer until);

    // What the look made cost: the tasks it went through (each process's main thread and
    // its other threads), the tables of descriptors it read (each through one task) and
    // the calls telling two tables apart (kcmp) it made; neither of the last two is more
    // than the tasks, however many tables the threads of a process have.
    struct Cost
    {
        qint64 tasks = 0;
        qint64 tables = 0;
        qint64 comparisons = 0;
    };
    const Cost& cost() const { return cost_; }

private:
    // A descriptor open for writing on a file reached by a path, by the file's inode
    // number (its file system is told apart when a file is asked for): of the process
    // `pid`, read through the task `tid` (the process itself, or one of its threads).
    struct Held
    {
        ino_t ino;
        pid_t pid;
        pid_t tid;
        int fd;
        auto operator<=>(const Held&) const = default;
    };
    enum class State { NotMade, Made, TimedOut };
    void make(QDeadlineTimer until);
    // The descriptors open for writing of every table of descriptors of the process `pid`:
    // its own, and that of each of its threads whose table differs from it; false when
    // `until` came first.
    bool readProcess(pid_t pid, const QDeadlineTimer& until);
    // The descriptors open for writing that the table of the process `pid` holds, read
    // through the task `tid` (/proc/<pid>/task/<tid>/fd, or /proc/<pid>/fd where `tid` is
    // `pid`): Unread where it can't be read (gone, or not ours to see: the kernel lists
    // it but refuses its links), else whether it lists any.
    enum class Table { Unread, Empty, Listed };
    Table readTable(pid_t pid, pid_t tid);

    State state_ = State::NotMade;
    std::vector<Held> held_; // sorted
    Cost cost_;
};

} // namespace kuta::process
