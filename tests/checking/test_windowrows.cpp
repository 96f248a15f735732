// A checking window's own rows in the system's temporary folder: a start removes the
// folders that windows of ended instances left (a kill -9 while they were open), never
// one of a running instance, nor anything of another user or being made; a temporary
// folder the window can't write in is named in the user's words, and the window then
// loads nothing and keeps what is stored.
#include "checkfixture.h"

#include "checking/windowrows.h"
#include "common/anotherinstance.h"
#include "common/diskfaults.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kuta;
using namespace kuta::checking;
using app::ExamType;

namespace {

// The system's temporary folder (TMPDIR) is `folder` while the object lives.
class TemporaryFolder
{
public:
    explicit TemporaryFolder(const QString& folder) : old_(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~TemporaryFolder()
    {
        if (old_.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", old_);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

private:
    QByteArray old_;
};

QString folderOf(WindowRows& rows)
{
    return QFileInfo(rows.db().path()).absolutePath();
}

// The names in `folder` that start as a window's folder does.
QStringList windowFolders(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("kuta-pencere-*")},
                                  QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

QString nameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

} // namespace

// Another instance with windows open: "make" makes a window's rows (of FNGECICI) and
// answers their folder; "die" kills the instance (SIGKILL) while they are open.
TEST(ChildProcess, WindowRowsOfAnotherInstance)
{
    const QString folder = test::anotherInstanceFolder();
    if (folder.isEmpty())
        GTEST_SKIP() << "only run as another instance of a test";
    dao::Database db;
    ASSERT_TRUE(db.open(QDir(folder).filePath(QStringLiteral("kbr.mdb"))));
    std::vector<std::unique_ptr<WindowRows>> open;
    test::serveCommands([&](const QString& command) {
        if (command == u"make") {
            QString error;
            std::unique_ptr<WindowRows> rows = WindowRows::make(db, QStringLiteral("FNGECICI"), &error);
            if (!rows)
                return error;
            open.push_back(std::move(rows));
            return folderOf(*open.back());
        }
        if (command == u"die")
            ::kill(::getpid(), SIGKILL);
        return QStringLiteral("unknown command");
    });
}

// A start removes the folders of the windows of an instance killed while they were open,
// and keeps those of this instance and of another that runs; also a folder of the name
// whose lock file has no name yet (a window being made), a link of the name, and
// (where the test may give one away) a left folder of another user.
TEST(WindowRowsLeft, AStartRemovesOnlyThoseOfEndedInstances)
{
    test::TempFolder program;
    QString error;
    ASSERT_TRUE(test::newInstallation(program.path(), &error)) << error.toStdString();
    test::TempFolder temp;
    const TemporaryFolder tmpdir(temp.path());
    dao::Database db;
    ASSERT_TRUE(db.open(program.file(QStringLiteral("kbr.mdb"))));

    QStringList kept;
    std::unique_ptr<WindowRows> ours = WindowRows::make(db, QStringLiteral("FNGECICI"), &error);
    ASSERT_TRUE(ours) << error.toStdString();
    kept << nameOf(folderOf(*ours));
    test::AnotherInstance running("WindowRowsOfAnotherInstance", program.path());
    kept << nameOf(running.ask(QStringLiteral("make")));
    QStringList left;
    {
        test::AnotherInstance killed("WindowRowsOfAnotherInstance", program.path());
        left << killed.ask(QStringLiteral("make")) << killed.ask(QStringLiteral("make"));
        EXPECT_EQ(killed.ask(QStringLiteral("die")), QString());
    }
    for (const QString& folder : left)
        ASSERT_TRUE(QFileInfo(folder + QStringLiteral("/pencere.mdb")).isFile()) << folder.toStdString();

    // What a window leaves, by hand: a folder of the name, its database and its lock
    // file, which nobody holds.
    const auto leftFolder = [&](const QString& name, const char* lock) {
        const QString folder = temp.file(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(test::writeBytes(folder + QStringLiteral("/pencere.mdb"), "x"));
        EXPECT_TRUE(test::writeBytes(folder + u'/' + QString::fromLatin1(lock), {}));
        return folder;
    };
    leftFolder(QStringLiteral("kuta-pencere-yapilr"), "kilit.yeni");
    kept << QStringLiteral("kuta-pencere-yapilr");
    const QString target = leftFolder(QStringLiteral("baglanti-hedefi"), "kilit");
    ASSERT_TRUE(QFile::link(target, temp.file(QStringLiteral("kuta-pencere-bagli0"))));
    kept << QStringLiteral("kuta-pencere-bagli0");
    if (::geteuid() == 0) {
        const QString theirs = leftFolder(QStringLiteral("kuta-pencere-baskas"), "kilit");
        ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 4321, 4321), 0);
        kept << QStringLiteral("kuta-pencere-baskas");
    }

    removeLeftWindowRows();
    kept.sort();
    EXPECT_EQ(windowFolders(temp.path()).join(u' ').toStdString(), kept.join(u' ').toStdString());
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/pencere.mdb")).isFile());
    // The rows kept still work.
    std::unique_ptr<dao::Recordset> rs = ours->db().openTable(QStringLiteral("FNGECICI"));
    ASSERT_TRUE(rs);
    EXPECT_TRUE(rs->addNew() && rs->setValue("E_Adi", QStringLiteral("ALİ")) && rs->update());

    // A window's folder goes with it.
    const QString folder = folderOf(*ours);
    ours.reset();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

namespace {

// File access as a user who owns nothing here while the object lives (the superuser
// passes every permission check); nothing changes for another user.
class AsAnotherUser
{
public:
    AsAnotherUser() : old_(::setfsuid(65534)) {}
    ~AsAnotherUser() { ::setfsuid(old_); }
    AsAnotherUser(const AsAnotherUser&) = delete;
    AsAnotherUser& operator=(const AsAnotherUser&) = delete;

private:
    int old_;
};

} // namespace

// A temporary folder the window can't write in is named with its cause in the user's
// words: one that is missing, a file, one without write permission, one on a full disk
// (where the window's own folder is made, but not its rows).
TEST(WindowRows, ATemporaryFolderThatCantBeWrittenIsNamed)
{
    test::TempFolder program;
    QString error;
    ASSERT_TRUE(test::newInstallation(program.path(), &error)) << error.toStdString();
    dao::Database db;
    ASSERT_TRUE(db.open(program.file(QStringLiteral("kbr.mdb"))));
    test::TempFolder temp;
    ASSERT_TRUE(test::writeBytes(temp.file(QStringLiteral("dosya")), "x"));
    ASSERT_TRUE(QDir().mkpath(temp.file(QStringLiteral("kapali"))));
    ASSERT_EQ(::chmod(QFile::encodeName(temp.file(QStringLiteral("kapali"))).constData(), 0555), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(temp.path()).constData(), 0755), 0);
    ASSERT_TRUE(QDir().mkpath(temp.file(QStringLiteral("dolu"))));
    struct Case
    {
        const char* folder;
        const char* reason;
        bool full = false;
    } cases[] = {{"yok", "klasör yok"},
                 {"dosya", "klasör yok"},
                 {"kapali", "erişim izni yok"},
                 {"dolu", "disk dolu", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString folder = temp.file(QString::fromLatin1(c.folder));
        const TemporaryFolder tmpdir(folder);
        std::unique_ptr<WindowRows> rows;
        if (c.full) {
            test::DiskFaults faults;
            faults.fullDiskUnder(folder);
            rows = WindowRows::make(db, QStringLiteral("FNGECICI"), &error);
        } else {
            const AsAnotherUser other;
            rows = WindowRows::make(db, QStringLiteral("FNGECICI"), &error);
        }
        EXPECT_FALSE(rows);
        EXPECT_EQ(error.toStdString(), QStringLiteral("Geçici klasöre yazılamadı: %1 (%2)")
                                           .arg(folder, QString::fromUtf8(c.reason))
                                           .toStdString());
    }
    // What the window made is gone with it.
    EXPECT_TRUE(windowFolders(temp.file(QStringLiteral("dolu"))).isEmpty());
}

// A window or the ÖSS frame whose temporary folder can't be written (missing, or on a
// full disk) says why, naming the folder, and shows no sheet; the data file keeps its
// bytes and the staging table what is stored there (a row an earlier session left; for
// the ÖSS frame, the rows its import stored).
TEST(WindowRows, AWindowWithoutItsTemporaryFolderLoadsNothing)
{
    struct Case
    {
        ExamType type;
        QByteArray sheet;
        const char* table;
        const char* message;
        const char* stored; // the name in the staging table afterwards
    } cases[] = {{ExamType::Fen, test::line(203, {{1, "ALİ"}, {24, "1"}}), "FNGECICI",
                  "Okunan kağıtlar yüklenemedi; dosya değiştirilmedi.", "ESKİ"},
                 {ExamType::Oss, test::line(279, {{1, "ALİ"}, {22, "1"}}), "OSGECICI",
                  "Okunan kağıtlar gösterilemiyor; dosya değiştirilmedi.", "ALİ"}};
    for (const Case& c : cases)
        for (const bool full : {false, true}) {
            SCOPED_TRACE(std::string(c.table) + (full ? " full" : " missing"));
            test::CheckingFixture f;
            const QString table = QString::fromLatin1(c.table);
            dao::Database& db = *memberDatabase(f.state(), *checkMemberFor(c.type));
            {
                std::unique_ptr<dao::Recordset> rs = db.openTable(table);
                ASSERT_TRUE(rs && rs->addNew() && rs->setValue("E_Adi", QStringLiteral("ESKİ")) &&
                            rs->update());
            }
            const QByteArray bytes = c.sheet + "\r\n";
            const QString path = f.dataFile(bytes);
            const QString temp = f.folder.file(QStringLiteral("gecici"));
            SheetCheckForm* w = nullptr;
            {
                const TemporaryFolder tmpdir(temp);
                test::DiskFaults faults;
                if (full) {
                    ASSERT_TRUE(QDir().mkpath(temp));
                    faults.fullDiskUnder(temp);
                }
                w = f.open(c.type, path);
            }
            EXPECT_EQ(f.dialogs.lastText().toStdString(),
                      (QString::fromUtf8(c.message) +
                       QStringLiteral("\nGeçici klasöre yazılamadı: %1 (%2)")
                           .arg(temp, full ? QStringLiteral("disk dolu") : QStringLiteral("klasör yok")))
                          .toStdString());
            if (w) {
                EXPECT_FALSE(w->rows());
                w->close();
            }
            EXPECT_EQ(f.form(), nullptr);
            EXPECT_EQ(test::readBytes(path), bytes);
            std::unique_ptr<dao::Recordset> rs = db.openTable(table);
            ASSERT_TRUE(rs);
            EXPECT_EQ(rs->recordCount(), 1);
            rs->moveFirst();
            EXPECT_EQ(rs->text("E_Adi").trimmed(), QString::fromUtf8(c.stored));
        }
}

// A temporary folder whose disk fills up while a window is open: a save or a delete
// that can't be stored names the folder, not a disk of the data files, and the close
// leaves the data file as it was.
TEST(WindowRows, AFullTemporaryFolderIsNamedWhenAWindowSaves)
{
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save ? "save" : "delete");
        test::CheckingFixture f;
        const QByteArray bytes = test::line(203, {{1, "ALİ"}, {24, "1"}}) + "\r\n";
        const QString path = f.dataFile(bytes);
        const QString temp = f.folder.file(QStringLiteral("gecici"));
        ASSERT_TRUE(QDir().mkpath(temp));
        const TemporaryFolder tmpdir(temp);
        test::DiskFaults faults;
        SheetCheckForm* w = f.open(ExamType::Fen, path);
        ASSERT_NE(w, nullptr);
        faults.fullDiskUnder(temp);
        if (save) {
            w->box(0)->setText(QStringLiteral("VELİ"));
            EXPECT_FALSE(w->save());
        } else {
            f.dialogs.answer(ui::Answer::Ok);
            w->deleteRecord();
        }
        EXPECT_EQ(f.dialogs.lastText().toStdString(),
                  ((save ? "Kayıt yapılamadı.\n" : "Kayıt silinemedi.\n") +
                   QStringLiteral("Geçici klasöre yazılamadı: %1 (disk dolu)").arg(temp))
                      .toStdString());
        if (save)
            f.dialogs.answer(ui::Answer::No); // the typing is not kept
        w->close();
        EXPECT_EQ(f.form(), nullptr);
        EXPECT_EQ(test::readBytes(path), bytes);
    }
}
