// Another instance of the program on the same program folder: this test executable run
// again as a child process, its test "ChildProcess.<name>" answering commands one line
// at a time. The child is a process of its own, with its own connections, change
// counters and row numbers of the databases, as a second copy of the program started
// by another user on the same folder has.
#pragma once

#include <QProcess>
#include <QString>

#include <functional>

namespace kuta::test {

class AnotherInstance
{
public:
    // Starts the child test `childTest` on `folder`.
    AnotherInstance(const char* childTest, const QString& folder);
    // Tells the child to end and waits for it.
    ~AnotherInstance();
    AnotherInstance(const AnotherInstance&) = delete;
    AnotherInstance& operator=(const AnotherInstance&) = delete;

    // Sends `command` (one line) and waits for its answer (one line); empty when the child
    // ended or gave no answer within a minute.
    QString ask(const QString& command);
    // The child's exit code once it ended (after the destructor's wait: its test passed
    // when 0); -1 while it runs.
    int exitCode() const;

private:
    QProcess child_;
};

// In the child: the program folder it was started on; empty when the test does not run as
// another instance (it then skips).
QString anotherInstanceFolder();
// In the child: answers every command read from the standard input with `answer`, until
// the input ends or the command "quit" comes.
void serveCommands(const std::function<QString(const QString&)>& answer);

} // namespace kuta::test
