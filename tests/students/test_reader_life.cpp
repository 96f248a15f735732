// The life of the workbook reader process: it ends with the program that started it and
// with its own time limit, whatever it is blocked on. The reader here reads a pipe named
// Okul.xls that nobody writes, so it stays blocked in opening it; the program is the
// stand-in xls_reader_parent.
#include "common/testutil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kuta;

namespace {

// The state letter of a process from /proc (R, S, Z, ...) and its parent; state 0 when
// the process is gone or is another one than the reader of `file` (its number reused).
struct ProcessInfo
{
    char state = 0;
    pid_t parent = 0;
};
ProcessInfo processInfo(pid_t pid, const QString& file)
{
    QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!command.open(QIODevice::ReadOnly) || !command.readAll().contains(QFile::encodeName(file)))
        return {};
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    // "pid (name) state parent ...": the name may hold blanks and brackets.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 2 || fields[0].isEmpty())
        return {};
    return {fields[0].at(0), pid_t(fields[1].toInt())};
}

// The reader of `file` started by `parent`, or 0.
pid_t readerOf(pid_t parent, const QString& file)
{
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (number && processInfo(pid, file).parent == parent)
            return pid;
    }
    return 0;
}

// The fields of /proc/PID/stat after the name (field 3, the state, first).
QList<QByteArray> statFields(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2).trimmed().split(' ');
}

// Milliseconds since the machine started, on the clock /proc gives start times on.
qint64 sinceBootMs()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// When the process started, in milliseconds since the machine started; 0 when unknown.
qint64 startedMs(pid_t pid)
{
    const QList<QByteArray> fields = statFields(pid);
    if (fields.size() < 20)
        return 0;
    return fields[19].toLongLong() * 1000 / sysconf(_SC_CLK_TCK); // field 22: starttime
}

// The wait status of `pid`, an ended child of `parent` not yet reaped; -1 when it is
// not one.
int zombieStatus(pid_t pid, pid_t parent)
{
    const QList<QByteArray> fields = statFields(pid);
    if (fields.size() < 50 || fields[0] != "Z" || fields[1].toInt() != parent)
        return -1;
    return fields[49].toInt(); // field 52: exit_code
}

bool running(pid_t pid, const QString& file)
{
    const char state = processInfo(pid, file).state;
    return state != 0 && state != 'Z';
}

bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// The stand-in program reading a pipe nobody writes, and its reader.
struct BlockedRead
{
    test::TempFolder folder;
    QString pipe = folder.file(QStringLiteral("Okul.xls"));
    QProcess program;
    pid_t reader = 0;

    void start(const QStringList& options)
    {
        ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        program.start(QStringLiteral(READER_PARENT),
                      QStringList{QStringLiteral(KUTA_PROGRAM), pipe} + options);
        ASSERT_TRUE(program.waitForStarted());
        ASSERT_TRUE(
            waitFor([&] { return (reader = readerOf(pid_t(program.processId()), pipe)) != 0; }, 20000))
            << "the reader was not started";
    }
    ~BlockedRead()
    {
        if (program.state() != QProcess::NotRunning) {
            ::kill(pid_t(program.processId()), SIGKILL);
            program.waitForFinished();
        }
        if (reader && running(reader, pipe))
            ::kill(reader, SIGKILL);
    }
};

} // namespace

// kill -9 of the program while its reader is blocked: the reader goes with it, long
// before its own limit of a minute.
TEST(ReaderLife, EndsWithTheProgram)
{
    BlockedRead read;
    read.start({QStringLiteral("60000")});
    ASSERT_NE(read.reader, 0);
    ASSERT_TRUE(running(read.reader, read.pipe));
    ::kill(pid_t(read.program.processId()), SIGKILL);
    read.program.waitForFinished();
    EXPECT_TRUE(waitFor([&] { return !running(read.reader, read.pipe); }, 20000))
        << "the reader outlived its program";
}

// A program that no longer answers cannot kill its reader at the limit: the reader's
// own alarm, two seconds after its limit of one second, ends it. It ends by that alarm
// and no sooner: it is first seen ended three seconds after its start at the earliest
// (a poll held back on a loaded machine only sees it later; the start time is told in
// clock ticks), and when the stuck program has not reaped it, its status names the
// alarm's signal.
TEST(ReaderLife, EndsWithItsOwnLimit)
{
    BlockedRead read;
    read.start({QStringLiteral("1000"), QStringLiteral("--stuck")});
    ASSERT_NE(read.reader, 0);
    const qint64 started = startedMs(read.reader);
    ASSERT_GT(started, 0);
    // Ended by its process's own state: its command line may read empty for a moment
    // while it starts the reader's program.
    const auto ended = [&] {
        const QList<QByteArray> fields = statFields(read.reader);
        return fields.isEmpty() || fields[0] == "Z";
    };
    qint64 seenEnded = 0;
    EXPECT_TRUE(waitFor(
        [&] {
            if (!ended())
                return false;
            seenEnded = sinceBootMs();
            return true;
        },
        30000))
        << "the reader outlived its limit";
    EXPECT_GE(seenEnded - started, 2950) << "the reader ended before its own limit";
    if (const int status = zombieStatus(read.reader, pid_t(read.program.processId())); status >= 0) {
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGALRM);
    }
    EXPECT_EQ(read.program.state(), QProcess::Running); // the program is still there, stuck
}
