// Disk faults for tests that run as any user (root writes to read-only files): while
// a DiskFaults object lives, SQLite connections opened in the process see the files
// it names as read-only, and writes into the folders it names fail as on a full disk.
// Also: running a test of this executable as a child process that stops dead at a
// chosen point of the program (dao::stopPoint), as a kill there would.
#pragma once

#include <QString>
#include <QStringList>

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
};

// Runs the test `childTest` (a "ChildProcess.<name>" test of this executable) with
// KUTA_CHILD_FOLDER set to `folder`, stopped at once (exit code 9, nothing cleaned up)
// when the program reaches `stopAt`. Returns the exit code.
int runChildStoppedAt(const char* childTest, const QString& folder, const char* stopAt);
// In the child: the folder, and the stop installed; empty when not run as a child.
QString childFolder();

} // namespace kuta::test
