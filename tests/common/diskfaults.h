// Disk faults for tests that run as any user (root writes to read-only files): while
// a DiskFaults object lives, SQLite connections opened in the process see the files
// it names as read-only, and writes into the folders it names fail as on a full disk
// (every write, or one chosen write); while a FileSizeLimit lives, every file of the
// process stops growing at a length.
// Also: running a test of this executable as a child process that stops dead at a
// chosen point of the program (dao::stopPoint), as a kill there would.
#pragma once

#include "platform/dao/dao.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>

namespace kuta::test {

class DiskFaults
{
public:
    DiskFaults();
    ~DiskFaults();
    DiskFaults(const DiskFaults&) = delete;
    DiskFaults& operator=(const DiskFaults&) = delete;

    void readOnlyFile(const QString& path);
    void fullDisk(const QString& folder);
    // From now on, writes into the folder and every folder under it fail as on a full
    // disk, also into files opened before (while the object lived): for a disk that fills
    // up while its files are open, and folders a test can't name beforehand (one the
    // program makes with a name of its own).
    void fullDiskUnder(const QString& folder);
    // As fullDisk, and a database opened in the folder cannot make its shared-memory
    // file either, as on a disk that was full before the program started.
    void fullDiskFromTheStart(const QString& folder);
    // The n-th write (1-based) into the folder, all its files together, fails as on a
    // full disk; the writes before and after it go through, as when the undone work
    // freed the room again.
    void failWrite(const QString& folder, int n);
    // Writes into the folder of failWrite so far, the failed one included.
    int writesSeen() const;
};

// Files may grow to `bytes` while the object lives: a write past it fails as on a full
// disk, after the part that fits (the signal the system sends for it ignored).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(unsigned long long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long long old_ = 0;
    void (*handler_)(int) = nullptr;
};

// Opens the database at `path` (set the faults up first) with a page cache of a few
// pages, so that a transaction writes to the disk as it goes, not only when it commits.
std::unique_ptr<dao::Database> openWithSmallCache(const QString& path);
// Runs `work` once for each write number of `failing`, on a connection to the database
// at `path` opened so (the work may close it) while that write into its folder fails as
// on a full disk; checks that the work reached that write.
void forEachFailingWrite(const QString& path, std::initializer_list<int> failing,
                         const std::function<void(std::unique_ptr<dao::Database>& db)>& work);

// Runs the test `childTest` (a "ChildProcess.<name>" test of this executable) with
// KUTA_CHILD_FOLDER set to `folder`, stopped at once (exit code 9, nothing cleaned up)
// when the program reaches `stopAt`. Returns the exit code.
int runChildStoppedAt(const char* childTest, const QString& folder, const char* stopAt);
// In the child: the folder, and the stop installed; empty when not run as a child.
QString childFolder();

} // namespace kuta::test
