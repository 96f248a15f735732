// Programs run as child processes under limits: for work the program does not trust to
// its own process, such as reading a workbook that may be damaged in any way. The
// child's output is taken whole once it has ended.
//
// Contract of runChild:
//  - The child ends with the program: it is killed when the program dies, however it
//    dies (a crash, kill -9), also when that happens while the child is being started.
//  - The child ends with its time limit: the program kills it when `timeoutMs` has
//    passed, and the child carries an alarm of its own that ends it two seconds later
//    whatever it is blocked on (the opening of a pipe nobody writes, say) and whatever
//    the program does meanwhile.
//  - Standard input is empty. Standard output is kept up to `outputLimit` bytes: a child
//    that writes more is killed and gives TooMuchOutput, so the program never holds much
//    more than the limit. Standard error is kept up to kErrorLimit bytes, the rest dropped.
//  - `waiting`, when set, is called about every 50 ms while the child runs, with the
//    milliseconds since it started: the caller lets its window answer and shows progress.
//  - `stopped`, when set, is asked after every call of `waiting`: once it says true the
//    child is killed at once and the run gives Stopped (the program is ending and has
//    no use for the answer any more).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace kuta::process {

inline constexpr qsizetype kErrorLimit = 64 * 1024;

struct ChildLimits
{
    int timeoutMs = 30000;
    qint64 outputLimit = qint64(64) << 20;
};

enum class ChildOutcome {
    Exited,        // ended on its own; exitCode holds its code
    NotStarted,    // could not be started (error says why)
    Crashed,       // ended by a signal
    TimedOut,      // ran past its limit and was killed
    TooMuchOutput, // wrote more than the output limit and was killed
    Stopped,       // killed because the caller asked it to stop
};

struct ChildResult
{
    ChildOutcome outcome = ChildOutcome::Exited;
    int exitCode = 0;
    QByteArray output; // standard output; empty unless the child ended on its own
    QByteArray errors; // standard error, cut to kErrorLimit
    QString error;     // why it could not be started
};

ChildResult runChild(const QString& program, const QStringList& arguments, const ChildLimits& limits = {},
                     const std::function<void(int elapsedMs)>& waiting = {},
                     const std::function<bool()>& stopped = {});

} // namespace kuta::process
