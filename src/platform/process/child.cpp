#include "platform/process/child.h"

#include <QElapsedTimer>
#include <QProcess>

#include <sys/prctl.h>

#include <csignal>
#include <unistd.h>

namespace kuta::process {

namespace {

constexpr int kSliceMs = 50;
// The child's own alarm rings this long after the limit: the program's kill comes first
// whenever the program is there to give it.
constexpr int kAlarmGraceSeconds = 2;

} // namespace

ChildResult runChild(const QString& program, const QStringList& arguments, const ChildLimits& limits,
                     const std::function<void(int elapsedMs)>& waiting, const std::function<bool()>& stopped)
{
    ChildResult result;
    QProcess child;
    child.setProgram(program);
    child.setArguments(arguments);
    child.setStandardInputFile(QProcess::nullDevice());
    // Run in the child between fork and exec, where only async-signal-safe calls may be
    // made; the death signal and the alarm both outlive the exec. A parent that died
    // before prctl took effect has left the child to another parent already.
    const pid_t parent = getpid();
    const unsigned int alarmSeconds = unsigned((limits.timeoutMs + 999) / 1000 + kAlarmGraceSeconds);
    child.setChildProcessModifier([parent, alarmSeconds] {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        alarm(alarmSeconds);
    });
    child.start();
    if (!child.waitForStarted(limits.timeoutMs)) {
        result.outcome = ChildOutcome::NotStarted;
        result.error = child.errorString();
        return result;
    }
    const auto stop = [&](ChildOutcome outcome) {
        child.kill();
        child.waitForFinished(-1);
        result.outcome = outcome;
        result.output.clear();
        return result;
    };
    QElapsedTimer clock;
    clock.start();
    qint64 called = 0;
    for (;;) {
        const bool running = child.state() != QProcess::NotRunning;
        // Returns on the first piece of output, at the end, or after a slice: what the
        // child writes is taken piece by piece, so the limit is checked as it grows.
        if (running)
            child.waitForReadyRead(kSliceMs);
        result.output += child.readAllStandardOutput();
        const QByteArray errors = child.readAllStandardError();
        result.errors += errors.left(kErrorLimit - result.errors.size());
        if (result.output.size() > limits.outputLimit)
            return stop(ChildOutcome::TooMuchOutput);
        if (!running)
            break;
        if (clock.elapsed() >= limits.timeoutMs)
            return stop(ChildOutcome::TimedOut);
        if ((waiting || stopped) && clock.elapsed() - called >= kSliceMs) {
            called = clock.elapsed();
            if (waiting)
                waiting(int(called));
            if (stopped && stopped())
                return stop(ChildOutcome::Stopped);
        }
    }
    if (child.exitStatus() != QProcess::NormalExit) {
        result.outcome = ChildOutcome::Crashed;
        result.output.clear();
        return result;
    }
    result.exitCode = child.exitCode();
    return result;
}

} // namespace kuta::process
