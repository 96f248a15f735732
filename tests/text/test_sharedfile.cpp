// A file another program appends to, changed in place: how it ends by the line rule,
// bytes written over it and lines appended while the other program writes too, and a
// file made new only where there is none.
#include "platform/process/writerlook.h"
#include "platform/text/files.h"
#include "platform/text/sharedfile.h"

#include "common/failingcalls.h"
#include "common/otherprogram.h"
#include "common/stalledfolder.h"
#include "common/testutil.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace kuta::text;
using kuta::process::Writer;
using kuta::process::WriterLook;
using kuta::test::OtherProgram;
using kuta::test::readBytes;
using kuta::test::TempFolder;
using kuta::test::writeBytes;

namespace {

// The programs writing the file, by a look of its own.
std::optional<QList<Writer>> writersOf(const SharedFile& file)
{
    return WriterLook().writersOf(file, QDeadlineTimer(QDeadlineTimer::Forever));
}

// A new file of one line at `path`, held as `file`; false where it can't be.
bool holdNewFile(const QString& path, SharedFile& file)
{
    QString error;
    return writeBytes(path, "AAAA\r\n") && file.open(path, &error) == SharedFile::Opened::Held;
}

// A look made in a child process where the calls `failing` fail, while another program
// holds the file open for writing in each way of `holders` in turn: it finds that program,
// once.
void expectTheLookFindsWhereCallsFail(const kuta::test::FailingCalls& failing,
                                      std::initializer_list<OtherProgram::Holder> holders)
{
    TempFolder folder;
    const QString path = folder.file("veri.dat");
    SharedFile file;
    ASSERT_TRUE(holdNewFile(path, file));
    for (const OtherProgram::Holder holder : holders) {
        SCOPED_TRACE(OtherProgram::describe(holder));
        const OtherProgram reader(path, "okuyucu", O_WRONLY | O_APPEND, holder);
        ASSERT_TRUE(reader.opened());
        const pid_t child = ::fork();
        if (child == 0) {
            if (!failing.apply())
                ::_exit(2);
            WriterLook look;
            const std::optional<QList<Writer>> writers = look.writersOf(file, QDeadlineTimer(60000));
            ::_exit(!writers ? 3 : writers->size() != 1 ? 4 : writers->at(0).pid != reader.pid() ? 5 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}

} // namespace

// The end of every form of file, also where the run closing it or its last line is longer
// than a block the end is read in.
TEST(SharedFile, TheEndOfEveryForm)
{
    const QByteArray longLine(9000, 'x');
    const QByteArray longRun = QByteArray("\r\n").repeated(5000);
    struct Case
    {
        const char* name;
        QByteArray bytes;
        qint64 closing, lastLine;
        QList<qint64> marks;
        QByteArray lineEnd;
        bool unended;
        bool crLast = false;
    } cases[] = {
        {"empty", "", 0, 0, {}, "", false},
        {"a byte-order mark alone", "\xEF\xBB\xBF", 3, 3, {}, "", false},
        {"CR LF", "AB\r\nCD\r\n", 6, 4, {}, "\r\n", false},
        {"LF with a CR LF last line", "AB\nCD\r\n", 5, 3, {}, "\r\n", false},
        {"CR", "AB\rCD\r", 5, 3, {}, "\r", false, true},
        {"CR LF with a lone CR last", "AB\r\nCD\r", 6, 4, {}, "\r", false, true},
        {"one line and a lone CR", "AB\r", 2, 0, {}, "\r", false, true},
        {"no final line end", "AB\r\nCD", 6, 4, {}, "\r\n", true},
        {"one line without an end", "ABC", 3, 0, {}, "", true},
        {"a byte-order mark and one line",
         "\xEF\xBB\xBF"
         "AB",
         5,
         3,
         {},
         "",
         true},
        {"a blank last line", "AB\n   ", 6, 3, {}, "\n", true},
        {"a blank last line ended", "AB\r\n   \r\n", 7, 4, {}, "\r\n", false},
        {"0x1A after the last line end", "AB\r\nCD\r\n\x1A", 6, 4, {8}, "\r\n", false},
        {"0x1A ends the last line", "AB\nCD\x1A", 5, 3, {5}, "\n", false},
        {"0x1A among line ends", "AB\x1A\r\n\x1A\x1A", 2, 0, {2, 5, 6}, "\r\n", false},
        {"only line ends", "\r\n\r\n", 0, 0, {}, "\r\n", false},
        {"a long last line", "AB\r\n" + longLine, 4 + longLine.size(), 4, {}, "\r\n", true},
        {"a long closing run", "AB\n" + longRun + "\x1A", 2, 0, {2 + longRun.size() + 1}, "\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const QString path = folder.file("veri.dat");
        ASSERT_TRUE(writeBytes(path, c.bytes));
        SharedFile file;
        QString error;
        ASSERT_EQ(file.open(path, &error), SharedFile::Opened::Held) << error.toStdString();
        const std::optional<SharedFile::End> end = file.end(&error);
        ASSERT_TRUE(end) << error.toStdString();
        EXPECT_EQ(end->size, c.bytes.size());
        EXPECT_EQ(end->closing, c.closing);
        EXPECT_EQ(end->lastLine, c.lastLine);
        EXPECT_EQ(end->marks, c.marks);
        EXPECT_EQ(end->lineEnd, c.lineEnd);
        EXPECT_EQ(end->unended(), c.unended);
        EXPECT_EQ(end->crLast, c.crLast);
    }
}

// Bytes written over the file and lines appended while another program keeps it open and
// appends: every byte of both stays, in the file the other program has open.
TEST(SharedFile, WritesInPlaceAndAppendsBesideAnotherWriter)
{
    TempFolder folder;
    const QString path = folder.file("veri.dat");
    ASSERT_TRUE(writeBytes(path, "AAAA\r\nBBBB\r\n"));
    const int other = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(other, 0);
    SharedFile file;
    QString error;
    ASSERT_EQ(file.open(path, &error), SharedFile::Opened::Held);
    ASSERT_EQ(::write(other, "CCCC\r\n", 6), 6);
    EXPECT_TRUE(file.overwrite(1, "xy", &error)) << error.toStdString();
    const SharedFile::Appended a = file.append("DDDD\r\n", &error);
    EXPECT_EQ(a.offset, 18);
    EXPECT_EQ(a.written, 6);
    ASSERT_EQ(::write(other, "EEEE\r\n", 6), 6);
    EXPECT_TRUE(file.sync(&error));
    EXPECT_EQ(file.read(6, 4, &error), QByteArray("BBBB"));
    EXPECT_EQ(file.read(26, 10, &error), QByteArray("EE\r\n"));
    ::close(other);
    EXPECT_EQ(readBytes(path), QByteArray("AxyA\r\nBBBB\r\nCCCC\r\nDDDD\r\nEEEE\r\n"));
}

// The lock of the program's writers: a second one waits for the first, and gets it once
// the first gives it back; it stands past the data, so that a lock over the data and far
// past its end is free all the while; a missing file is told, a folder refused; a file
// nobody may write keeps its bytes.
TEST(SharedFile, HoldingAndRefusals)
{
    TempFolder folder;
    const QString path = folder.file("veri.dat");
    ASSERT_TRUE(writeBytes(path, "AAAA\r\n"));
    QString error;
    {
        SharedFile first, second;
        ASSERT_EQ(first.open(path, &error), SharedFile::Opened::Held);
        ASSERT_EQ(second.open(path, &error), SharedFile::Opened::Held);
        ASSERT_TRUE(first.lock(&error)) << error.toStdString();
        EXPECT_FALSE(second.lock(&error, 50));
        EXPECT_EQ(error, writeFailure(path, QStringLiteral("dosya kullanımda")));
        // The other program may lock the data and 1 MiB past it, for reading or writing.
        const int other = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(other, 0);
        struct flock data = {};
        data.l_type = F_WRLCK;
        data.l_len = 6 + (1 << 20);
        EXPECT_EQ(::fcntl(other, F_OFD_SETLK, &data), 0);
        data.l_type = F_UNLCK;
        ::fcntl(other, F_OFD_SETLK, &data);
        ::close(other);
        // Given back while the second waits: the second gets it.
        std::thread giver([&] {
            ::usleep(100000);
            first.unlock();
        });
        EXPECT_TRUE(second.lock(&error, 5000)) << error.toStdString();
        giver.join();
        EXPECT_TRUE(second.locked());
    }
    SharedFile file;
    EXPECT_EQ(file.open(folder.file("yok.dat"), &error), SharedFile::Opened::Missing);
    EXPECT_EQ(file.open(folder.path(), &error), SharedFile::Opened::Failed);
    EXPECT_EQ(error, writeFailure(folder.path(), QStringLiteral("aynı adda bir klasör var")));

    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    ASSERT_EQ(file.open(path, &error), SharedFile::Opened::Held);
    EXPECT_FALSE(file.lock(&error));
    EXPECT_EQ(error, writeFailure(path, QStringLiteral("dosya salt okunur")));
    EXPECT_FALSE(file.overwrite(0, "B", &error));
    EXPECT_EQ(error, writeFailure(path, QStringLiteral("dosya salt okunur")));
    EXPECT_EQ(file.append("B", &error).written, 0);
    EXPECT_EQ(readBytes(path), QByteArray("AAAA\r\n"));
}

// An instance waiting for its turn holds the file only in append mode: the one whose turn
// it is never takes it for a program writing at its own position. The descriptor that
// writes in place is open only while the turn is held.
TEST(SharedFile, AWriterWaitingForItsTurnWritesAtNoPositionOfItsOwn)
{
    TempFolder folder;
    const QString path = folder.file("veri.dat");
    ASSERT_TRUE(writeBytes(path, "AAAA\r\n"));
    SharedFile first;
    QString error;
    ASSERT_EQ(first.open(path, &error), SharedFile::Opened::Held);
    ASSERT_TRUE(first.lock(&error)) << error.toStdString();
    // The other instance, a process of its own, waits for the turn meanwhile.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t waiting = ::fork();
    if (waiting == 0) {
        // None of this process's descriptors: the other instance holds only its own.
        for (int fd = 3; fd < 4096; ++fd)
            if (fd != ready[1])
                ::close(fd);
        SharedFile second;
        QString e;
        if (second.open(path, &e) != SharedFile::Opened::Held)
            ::_exit(2);
        if (::write(ready[1], "w", 1) != 1)
            ::_exit(3);
        ::_exit(second.lock(&e, 60000) ? 0 : 4);
    }
    ::close(ready[1]);
    char said = 0;
    ASSERT_EQ(::read(ready[0], &said, 1), 1);
    ::close(ready[0]);
    // Until the other one holds the file for writing (its first step of the wait).
    QList<Writer> writers;
    for (int i = 0; i < 30000 && writers.isEmpty(); ++i, ::usleep(1000))
        writers = writersOf(first).value();
    ASSERT_EQ(writers.size(), 1);
    EXPECT_EQ(writers[0].pid, waiting);
    EXPECT_TRUE(writers[0].appending);
    EXPECT_TRUE(writers[0].sameProgram); // another copy of this program, waiting
    ::usleep(50000);                     // still waiting
    EXPECT_EQ(writersOf(first)->size(), 1);
    first.unlock();
    int status = 0;
    ASSERT_EQ(::waitpid(waiting, &status, 0), waiting);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A file system that refuses the lock (EINVAL, ENOLCK, EOPNOTSUPP: a network folder
// without its lock service): the turn is held without it and the file written; the
// check that the file's name still leads to the file held runs all the same. In a child
// process whose locks are refused.
TEST(SharedFile, AFileSystemWithoutLocks)
{
#if !defined(__x86_64__)
    GTEST_SKIP() << "the refused locks are made for x86-64 system calls";
#endif
    for (const int refusal : {EINVAL, ENOLCK, EOPNOTSUPP}) {
        SCOPED_TRACE(refusal);
        TempFolder folder;
        const QString path = folder.file("veri.dat"), other = folder.file("yeni.dat");
        ASSERT_TRUE(writeBytes(path, "AAAA\r\n") && writeBytes(other, "BBBB\r\n"));
        const pid_t child = ::fork();
        if (child == 0) {
            if (!kuta::test::failSystemCalls({{__NR_fcntl, refusal, 1, {F_OFD_SETLK, F_OFD_SETLKW}}}))
                ::_exit(2);
            SharedFile file;
            QString error;
            // Held without the lock, and written.
            if (file.open(path, &error) != SharedFile::Opened::Held || !file.lock(&error) || !file.locked() ||
                !file.overwrite(0, "x", &error) || file.append("CCCC\r\n", &error).written != 6)
                ::_exit(3);
            file.unlock();
            // The name leads to another file by now: refused, nothing written.
            if (file.open(path, &error) != SharedFile::Opened::Held ||
                ::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) != 0)
                ::_exit(4);
            if (file.lock(&error) || error != writeFailure(path, QStringLiteral("dosya değiştirildi")))
                ::_exit(5);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(readBytes(path), QByteArray("BBBB\r\n"));
    }
}

// The programs that hold the file open for writing, as /proc shows them: by name, with
// their append mode; one that only reads, and this process itself, are none.
TEST(SharedFile, TheProgramsWritingTheFile)
{
    TempFolder folder;
    const QString path = folder.file("veri.dat"), other = folder.file("baska.dat");
    ASSERT_TRUE(writeBytes(path, "AAAA\r\n") && writeBytes(other, "B\r\n"));
    SharedFile file;
    QString error;
    ASSERT_EQ(file.open(path, &error), SharedFile::Opened::Held);
    ASSERT_TRUE(file.lock(&error)); // this process's own descriptors for writing
    EXPECT_TRUE(writersOf(file)->isEmpty());
    {
        const OtherProgram reading(path, "okuyucu", O_RDONLY), elsewhere(other, "baska", O_WRONLY);
        ASSERT_TRUE(reading.opened() && elsewhere.opened());
        EXPECT_TRUE(writersOf(file)->isEmpty());
        const OtherProgram appending(path, "ekleyen", O_WRONLY | O_APPEND), own(path, "lavrin", O_RDWR);
        ASSERT_TRUE(appending.opened() && own.opened());
        // One look answers for every file held (the end of the program closes its windows
        // on one), each by the descriptors that lead to it.
        SharedFile second;
        ASSERT_EQ(second.open(other, &error), SharedFile::Opened::Held);
        WriterLook look;
        const std::optional<QList<Writer>> ofOther = look.writersOf(second, QDeadlineTimer(60000));
        ASSERT_TRUE(ofOther.has_value());
        ASSERT_EQ(ofOther->size(), 1);
        EXPECT_EQ(ofOther->at(0).program, "baska");
        QList<Writer> writers = look.writersOf(file, QDeadlineTimer(0)).value();
        std::sort(writers.begin(), writers.end(),
                  [](const auto& a, const auto& b) { return a.program < b.program; });
        ASSERT_EQ(writers.size(), 2);
        EXPECT_EQ(writers[0].program, "ekleyen");
        EXPECT_TRUE(writers[0].appending);
        EXPECT_EQ(writers[0].pid, appending.pid());
        EXPECT_EQ(writers[1].program, "lavrin");
        EXPECT_FALSE(writers[1].appending);
        // Programs of other names, though made from this process: no copies of it.
        EXPECT_FALSE(writers[0].sameProgram || writers[1].sameProgram);
        // A look that could not be made by its deadline knows nothing.
        WriterLook late;
        EXPECT_FALSE(late.writersOf(file, QDeadlineTimer(0)).has_value());
        EXPECT_FALSE(late.writersOf(file, QDeadlineTimer(60000)).has_value());
    }
    EXPECT_TRUE(writersOf(file)->isEmpty());
}

// A program holding the file open for writing, at its own position or appending, in a
// thread other than its main one: once its main thread has ended (its process's own
// descriptors list nothing then); in a table of descriptors of that thread's own
// (unshare(CLONE_FILES), or clone() without CLONE_FILES), its main thread alive or ended;
// and in three tables at once, one of them shared by two threads. The look finds it
// through each table that holds the file, once, by its name, its number and its mode.
TEST(SharedFile, TheLookFindsAProgramHoldingTheFileInAnotherThread)
{
    using Holder = OtherProgram::Holder;
    const struct
    {
        Holder holder;
        bool mainEnded;
        int tables; // that hold the file
    } cases[] = {
        {Holder::ThreadAfterMainEnded, true, 1},
        {Holder::ThreadOfItsOwnTable, false, 1},
        {Holder::ThreadOfItsOwnTableAfterMainEnded, true, 1},
        {Holder::ClonedThread, false, 1},
        {Holder::ThreeTables, false, 3},
    };
    TempFolder folder;
    const QString path = folder.file("veri.dat");
    SharedFile file;
    ASSERT_TRUE(holdNewFile(path, file));
    QByteArray written = "AAAA\r\n";
    for (const auto& c : cases)
        for (const int flags : {O_WRONLY, O_WRONLY | O_APPEND}) {
            SCOPED_TRACE(std::string(OtherProgram::describe(c.holder)) +
                         ((flags & O_APPEND) ? ", appending" : ""));
            OtherProgram reader(path, "okuyucu", flags, c.holder);
            ASSERT_TRUE(reader.opened());
            if (c.mainEnded) {
                EXPECT_TRUE(QDir(QStringLiteral("/proc/%1/fd").arg(reader.pid()))
                                .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                                .isEmpty());
            }
            const std::optional<QList<Writer>> writers = writersOf(file);
            ASSERT_TRUE(writers.has_value());
            EXPECT_EQ(writers->size(), c.tables);
            for (const Writer& w : *writers) {
                EXPECT_EQ(w.program, "okuyucu");
                EXPECT_EQ(w.pid, reader.pid());
                EXPECT_EQ(w.appending, (flags & O_APPEND) != 0);
                EXPECT_FALSE(w.sameProgram);
            }
            // The thread holds the file: it writes (at the start, or at the end), and once it
            // ends nothing holds it.
            EXPECT_TRUE(reader.write("BBBB\r\n"));
            if (flags & O_APPEND)
                written += "BBBB\r\n";
            else
                written.replace(0, 6, "BBBB\r\n");
            reader.end();
            EXPECT_TRUE(writersOf(file)->isEmpty());
        }
    EXPECT_EQ(readBytes(path), written);
}

// Where kcmp is refused (EPERM: a process this one may not trace, or a filter of system
// calls; ENOSYS: a kernel made without it), in a child process where it fails so: the
// tables of the threads are read all the same, and a thread's own table holding the file
// is found.
TEST(SharedFile, TheLookReadsEveryThreadsTableWhereKcmpIsRefused)
{
#if !defined(__x86_64__)
    GTEST_SKIP() << "the failing calls are made for x86-64 system calls";
#endif
    using Holder = OtherProgram::Holder;
    for (const int refusal : {EPERM, ENOSYS}) {
        SCOPED_TRACE(refusal == EPERM ? "EPERM" : "ENOSYS");
        expectTheLookFindsWhereCallsFail(
            kuta::test::FailingCalls({{__NR_kcmp, refusal}}),
            {Holder::ThreadOfItsOwnTable, Holder::ThreadOfItsOwnTableAfterMainEnded, Holder::ClonedThread});
    }
}

// A program of 2,000 threads beside its main one, each holding the file in a table of its
// own: the look reads every one of those tables and finds the program through each, at a
// cost of at most a table read and a comparison of two tables (kcmp) for each task it went
// through on this machine. A look comparing each thread's table with every one read before
// made two million comparisons beside it.
TEST(SharedFile, TheLookCostsATableAndAComparisonAtMostForEachThread)
{
    using kuta::test::otherprogram::kManyTables;
    TempFolder folder;
    const QString path = folder.file("veri.dat");
    SharedFile file;
    ASSERT_TRUE(holdNewFile(path, file));
    OtherProgram reader(path, "okuyucu", O_WRONLY | O_APPEND, OtherProgram::Holder::ManyTables);
    ASSERT_TRUE(reader.opened());
    WriterLook look;
    const std::optional<QList<Writer>> writers =
        look.writersOf(file, QDeadlineTimer(QDeadlineTimer::Forever));
    ASSERT_TRUE(writers.has_value());
    EXPECT_EQ(writers->size(), kManyTables);
    EXPECT_TRUE(std::all_of(writers->begin(), writers->end(), [&](const Writer& w) {
        return w.pid == reader.pid() && w.program == "okuyucu" && w.appending;
    }));
    const WriterLook::Cost& cost = look.cost();
    EXPECT_GT(cost.tasks, kManyTables);
    EXPECT_GE(cost.tables, kManyTables);
    EXPECT_LE(cost.tables, cost.tasks);
    EXPECT_LE(cost.comparisons, cost.tasks);
    EXPECT_TRUE(reader.write("BBBB\r\n"));
    reader.end();
    EXPECT_TRUE(writersOf(file)->isEmpty());
    EXPECT_EQ(readBytes(path), "AAAA\r\nBBBB\r\n");
}

// A program holding a file open for writing in a folder whose server no longer answers (a
// network folder gone away), the file there of the same inode number as the one held: the
// look finds the program writing the file held in time, and asks that server nothing;
// also where each program holds its file in a second thread, its main thread ended.
TEST(SharedFile, TheLookWaitsForNoFileSystem)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can mount the file system that stops answering";
    for (const auto holder : {OtherProgram::Holder::MainThread, OtherProgram::Holder::ThreadAfterMainEnded}) {
        SCOPED_TRACE(int(holder));
        TempFolder folder;
        const QString path = folder.file("veri.dat"), away = folder.file("ag");
        ASSERT_TRUE(writeBytes(path, "AAAA\r\n") && QDir().mkpath(away));
        struct stat st = {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        kuta::test::StalledFolder network(away, "veri.dat", st.st_ino);
        if (!network.mounted())
            GTEST_SKIP() << "no FUSE file system can be mounted here";
        SharedFile file;
        QString error;
        ASSERT_EQ(file.open(path, &error), SharedFile::Opened::Held);
        const OtherProgram reader(path, "okuyucu", O_WRONLY | O_APPEND, holder),
            stuck(away + QStringLiteral("/veri.dat"), "takili", O_WRONLY, holder);
        ASSERT_TRUE(reader.opened() && stuck.opened());
        network.stall();
        std::optional<QList<Writer>> writers;
        std::atomic<bool> done{false};
        std::thread look([&] {
            WriterLook shared;
            writers = shared.writersOf(file, QDeadlineTimer(60000));
            done = true;
        });
        for (int i = 0; i < 10000 && !done; ++i)
            ::usleep(1000);
        const bool finished = done;
        const bool askedByThis = network.askedBy(::getpid());
        network.resume(); // a look that waits goes on
        look.join();
        EXPECT_TRUE(finished) << "the look waited for the file system";
        EXPECT_FALSE(askedByThis);
        ASSERT_TRUE(writers.has_value());
        ASSERT_EQ(writers->size(), 1);
        EXPECT_EQ(writers->at(0).program, "okuyucu");
        EXPECT_EQ(writers->at(0).pid, reader.pid());
    }
}

// The same on any machine: in a child process where every stat that could follow a
// descriptor into its file system fails (stat by name, fstatat without
// AT_SYMLINK_NOFOLLOW, a statx that may ask the file system's server), the look still
// finds the program writing the file, by its main thread or by a second thread once its
// main thread has ended.
TEST(SharedFile, TheLookFollowsNoDescriptorIntoItsFileSystem)
{
#if !defined(__x86_64__)
    GTEST_SKIP() << "the failing stats are made for x86-64 system calls";
#endif
    expectTheLookFindsWhereCallsFail(
        kuta::test::FailingCalls({{__NR_stat, EIO},
                                  {__NR_newfstatat, EIO, 3, {}, 0, AT_SYMLINK_NOFOLLOW | AT_EMPTY_PATH},
                                  {__NR_statx, EIO, 2, {}, 0, AT_STATX_DONT_SYNC | AT_EMPTY_PATH}}),
        {OtherProgram::Holder::MainThread, OtherProgram::Holder::ThreadAfterMainEnded});
}

// A file removed or renamed before the close's turn (while another instance held it) is
// said to be no longer there, and a file whose folder went says so; nothing is written.
TEST(SharedFile, AFileGoneBeforeItsTurnIsSaidGone)
{
    const struct
    {
        const char* name;
        std::function<bool(const QString& path, const QString& folder)> make;
        const char* reason;
    } cases[] = {
        {"removed", [](const QString& path, const QString&) { return QFile::remove(path); },
         "dosya silinmiş ya da adı değiştirilmiş"},
        {"renamed", [](const QString& path, const QString&) { return QFile::rename(path, path + ".eski"); },
         "dosya silinmiş ya da adı değiştirilmiş"},
        {"its folder removed",
         [](const QString&, const QString& folder) { return QDir(folder).removeRecursively(); },
         "klasör yok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder top;
        const QString folder = top.file("optik");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + "/veri.dat";
        ASSERT_TRUE(writeBytes(path, "AAAA\r\n"));
        SharedFile holder, file;
        QString error;
        ASSERT_EQ(holder.open(path, &error), SharedFile::Opened::Held);
        ASSERT_TRUE(holder.lock(&error)) << error.toStdString();
        ASSERT_EQ(file.open(path, &error), SharedFile::Opened::Held);
        std::thread other([&] {
            ::usleep(100000);
            ASSERT_TRUE(c.make(path, folder));
            holder.unlock();
        });
        EXPECT_FALSE(file.lock(&error, 30000));
        other.join();
        EXPECT_EQ(error, writeFailure(path, QString::fromUtf8(c.reason)));
        EXPECT_TRUE(file.waited());
        EXPECT_FALSE(file.locked());
    }
}

// A new file is made whole, and only where none is: a file there keeps its bytes.
TEST(CreateFile, MakesAFileOnlyWhereThereIsNone)
{
    TempFolder folder;
    const QString path = folder.file("veri.dat");
    QString error;
    EXPECT_EQ(createFile(path, "YENİ", &error), Created::Created) << error.toStdString();
    EXPECT_EQ(readBytes(path), QByteArray("YENİ"));
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    EXPECT_EQ(createFile(path, "BAŞKA", &error), Created::Exists);
    EXPECT_EQ(readBytes(path), QByteArray("YENİ"));
    EXPECT_EQ(createFile(folder.file("yok/veri.dat"), "X", &error), Created::Failed);
    EXPECT_EQ(error, writeFailure(folder.file("yok/veri.dat"), QStringLiteral("klasör yok")));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"veri.dat"});
}
