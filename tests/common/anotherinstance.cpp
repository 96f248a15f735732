// Another instance of the program as a child process driven line by line.
#include "common/anotherinstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcessEnvironment>

#include <iostream>
#include <string>

namespace kuta::test {

namespace {

const char kFolderVariable[] = "KUTA_ANOTHER_INSTANCE";
// What marks an answer among whatever else the child writes to its standard output.
const QByteArray kAnswer = "@answer@ ";

} // namespace

AnotherInstance::AnotherInstance(const char* childTest, const QString& folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kFolderVariable), folder);
    child_.setProcessEnvironment(env);
    child_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child_.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=ChildProcess.") + QString::fromLatin1(childTest)});
    child_.waitForStarted();
}

AnotherInstance::~AnotherInstance()
{
    if (child_.state() == QProcess::NotRunning)
        return;
    child_.write("quit\n");
    child_.closeWriteChannel();
    if (!child_.waitForFinished(60000)) {
        child_.kill();
        child_.waitForFinished();
    }
}

QString AnotherInstance::ask(const QString& command)
{
    if (child_.state() != QProcess::Running)
        return {};
    child_.write(command.toUtf8() + '\n');
    const QDeadlineTimer deadline(60000);
    for (;;) {
        while (child_.canReadLine()) {
            const QByteArray line = child_.readLine();
            if (line.startsWith(kAnswer))
                return QString::fromUtf8(line.mid(kAnswer.size()).chopped(1));
        }
        if (child_.state() != QProcess::Running || deadline.hasExpired() ||
            !child_.waitForReadyRead(int(deadline.remainingTime())))
            return {};
    }
}

int AnotherInstance::exitCode() const
{
    return child_.state() == QProcess::NotRunning ? child_.exitCode() : -1;
}

QString anotherInstanceFolder()
{
    return qEnvironmentVariable(kFolderVariable);
}

void serveCommands(const std::function<QString(const QString&)>& answer)
{
    std::string line;
    while (std::getline(std::cin, line) && line != "quit") {
        QString reply = answer(QString::fromStdString(line));
        reply.replace(u'\n', u' ').replace(u'\r', u' ');
        std::cout << kAnswer.constData() << reply.toStdString() << std::endl;
    }
}

} // namespace kuta::test
