// The program binary started as a newcomer starts it, on an empty program folder with a
// home of its own: it must reach its main window showing nothing but the LYS change
// notice, leave a complete new installation behind, and start again on it the same way.
// The program's start-up check (KUTA_START_CHECK) logs every window and dialog of the
// start, answers each with its default, and ends the program once the main window is idle.
#include "app/chartpictures.h"
#include "app/theme.h"
#include "common/testutil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace kuta::test {
namespace {

struct Start
{
    bool finished = false;
    int exitCode = -1;
    QStringList log; // one line per window or dialog, fields split by tabs
    QString output;  // what the program wrote to stdout and stderr
};

// Only what a start needs from the machine: no settings, data or display of the user.
QProcessEnvironment cleanEnvironment(const QString& home)
{
    QProcessEnvironment env;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const char* kept : {"PATH", "LD_LIBRARY_PATH", "TMPDIR"})
        if (system.contains(kept))
            env.insert(kept, system.value(kept));
    env.insert("LC_ALL", "C.UTF-8");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    env.insert("XDG_STATE_HOME", home + "/.local/state");
    env.insert("XDG_RUNTIME_DIR", home + "/runtime");
    return env;
}

// `temp`, when given, is the system's temporary folder of the program.
Start startProgram(const QString& folder, const QString& home, const QString& logPath,
                   const QString& temp = {})
{
    QDir().mkpath(home + "/runtime");
    QFile::setPermissions(home + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = cleanEnvironment(home);
    env.insert("KUTA_START_CHECK", logPath);
    if (!temp.isEmpty())
        env.insert("TMPDIR", temp);

    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(home);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(KUTA_PROGRAM, {"--folder", folder});
    Start start;
    start.finished = process.waitForFinished(60000);
    if (!start.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    start.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    start.output = QString::fromUtf8(process.readAll());
    const QString log = QString::fromUtf8(readBytes(logPath));
    start.log = log.split('\n', Qt::SkipEmptyParts);
    return start;
}

// Every file and folder under `folder`, relative, sorted.
QStringList contents(const QString& folder)
{
    QStringList names;
    const QDir root(folder);
    QStringList pending{folder};
    while (!pending.isEmpty()) {
        const QDir dir(pending.takeFirst());
        for (const QFileInfo& entry :
             dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            names << root.relativeFilePath(entry.absoluteFilePath()) + (entry.isDir() ? "/" : "");
            if (entry.isDir())
                pending << entry.absoluteFilePath();
        }
    }
    names.sort();
    return names;
}

// What a first start leaves in the program folder once the program has ended.
QStringList newInstallationContents()
{
    QStringList names{"dbs.mdb", "kbr.mdb", "lys.ini", "rehber.mdb", "sinav.ini", "veli.mdb", "Temalar/"};
    for (const QString& picture : app::themePictureNames())
        names << picture; // the working pictures, of the first theme
    for (const QString& theme : app::themeNames()) {
        names << "Temalar/" + theme + "/";
        for (const QString& picture : app::themePictureNames())
            names << "Temalar/" + theme + "/" + picture;
    }
    names << "eposta/"; // the pictures of the result mail's chart
    for (const QString& picture : app::chartPictureNames())
        names << "eposta/" + picture;
    names.sort();
    return names;
}

struct FolderCase
{
    const char* name;
    bool exists; // an empty folder made beforehand, or one the program must make
};

void PrintTo(const FolderCase& folderCase, std::ostream* out)
{
    *out << folderCase.name;
}

class FirstStart : public ::testing::TestWithParam<FolderCase>
{
};

TEST_P(FirstStart, ReachesTheMainWindowWithOnlyTheLysNoticeAndStartsAgainTheSameWay)
{
    TempFolder temp;
    const QString home = temp.file("home");
    const QString folder = temp.file("kuta-data");
    ASSERT_TRUE(QDir().mkpath(home));
    if (GetParam().exists) {
        ASSERT_TRUE(QDir().mkpath(folder));
    }

    for (const char* run : {"first start", "second start"}) {
        SCOPED_TRACE(run);
        const Start start = startProgram(folder, home, temp.file(QString(run) + ".log"));
        const QString seen = start.log.join('\n') + "\n--- output:\n" + start.output;
        ASSERT_TRUE(start.finished) << "the program did not end\n" << seen.toStdString();
        EXPECT_EQ(start.exitCode, 0) << seen.toStdString();

        // The notice is due while lys.ini holds "0", and its default button leaves it so;
        // then the main window, idle after its first activation with ÖSS checked.
        ASSERT_EQ(start.log.size(), 3) << seen.toStdString();
        EXPECT_EQ(start.log[0], "window\tfrmLYSSor\tLYS değişikliği");
        EXPECT_TRUE(start.log[1].startsWith("window\tAna\t")) << start.log[1].toStdString();
        EXPECT_EQ(start.log[2], "ready\tAna\tÖSS  Sınav no girilmedi");

        EXPECT_EQ(contents(folder), newInstallationContents());
        EXPECT_EQ(readBytes(folder + "/sinav.ini"), "Ossfen=1\r\n");
        EXPECT_EQ(readBytes(folder + "/lys.ini"), "0\r\n");
    }
}

// The check sees what a start shows: a folder that lost kbr.mdb is no new installation,
// and the start ends on the one message that says so, without a main window.
TEST(StartCheck, LogsTheMessageOfAStartThatEnds)
{
    TempFolder temp;
    const QString folder = temp.file("kuta-data");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(writeBytes(folder + "/dbs.mdb", {}));

    const Start start = startProgram(folder, temp.file("home"), temp.file("start.log"));
    ASSERT_TRUE(start.finished) << start.output.toStdString();
    EXPECT_EQ(start.exitCode, 1);
    EXPECT_EQ(start.log, QStringList{"message\tKUTA\tÖnemli Bir dosya silinmiş\\n" + folder +
                                     "/kbr.mdb: dosya bulunamadı\tOk"});
    EXPECT_EQ(contents(folder), QStringList{"dbs.mdb"});
}

// A start removes the folder that a check window of a program killed while it was open
// left in the temporary folder (its database, and its lock file that nobody holds), and
// keeps one whose window runs (this test holds its lock).
TEST(StartCheck, RemovesTheCheckWindowFoldersOfEndedPrograms)
{
    TempFolder temp;
    const QString tmp = temp.file("tmp");
    for (const char* name : {"kuta-pencere-olu123", "kuta-pencere-canli1"}) {
        ASSERT_TRUE(QDir().mkpath(tmp + '/' + name));
        ASSERT_TRUE(writeBytes(tmp + '/' + name + "/pencere.mdb", "x"));
        ASSERT_TRUE(writeBytes(tmp + '/' + name + "/kilit", {}));
    }
    const int held =
        ::open(QFile::encodeName(tmp + "/kuta-pencere-canli1/kilit").constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    const Start start = startProgram(temp.file("kuta-data"), temp.file("home"), temp.file("start.log"), tmp);
    ::close(held);
    ASSERT_TRUE(start.finished) << start.output.toStdString();
    EXPECT_EQ(start.exitCode, 0) << start.output.toStdString();
    EXPECT_EQ(contents(tmp), QStringList({"kuta-pencere-canli1/", "kuta-pencere-canli1/kilit",
                                          "kuta-pencere-canli1/pencere.mdb"}));
}

INSTANTIATE_TEST_SUITE_P(Folders, FirstStart,
                         ::testing::Values(FolderCase{"EmptyFolder", true},
                                           FolderCase{"MissingFolder", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kuta::test
