#include "platform/text/files.h"
#include "platform/text/lines.h"

#include "common/testutil.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kuta::text;

namespace {

// Files of a folder other than the given ones (leftover temporaries).
QStringList othersIn(const QString& folder, const QStringList& expected)
{
    QStringList all = QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& e : expected)
        all.removeAll(e);
    return all;
}

} // namespace

TEST(WriteFileAtomically, CreatesAndReplaces)
{
    for (const Sync sync : {Sync::Synced, Sync::Unsynced}) {
        kuta::test::TempFolder folder;
        const QString path = folder.file("veri.dat");
        QString error;
        ASSERT_TRUE(writeFileAtomically(path, "ilk", &error, sync)) << error.toStdString();
        EXPECT_EQ(kuta::test::readBytes(path), QByteArray("ilk"));
        ASSERT_TRUE(writeFileAtomically(path, QByteArray("ikinci\0sat\xFD", 11), &error, sync));
        EXPECT_EQ(kuta::test::readBytes(path), QByteArray("ikinci\0sat\xFD", 11));
        ASSERT_TRUE(writeFileAtomically(path, QByteArray(), &error, sync));
        EXPECT_EQ(QFileInfo(path).size(), 0);
        EXPECT_EQ(othersIn(folder.path(), {"veri.dat"}), QStringList());
        EXPECT_EQ(readFile(path), QByteArray());
    }
}

TEST(WriteFileAtomically, KeepsPermissionsOfTheOldFile)
{
    for (const Sync sync : {Sync::Synced, Sync::Unsynced}) {
        kuta::test::TempFolder folder;
        const QString path = folder.file("sinav.ini");
        ASSERT_TRUE(writeFileAtomically(path, "a", nullptr, sync));
        // A new file is not left private like a temporary file.
        EXPECT_TRUE(QFile::permissions(path) & QFileDevice::ReadGroup);
        const auto perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther;
        ASSERT_TRUE(QFile::setPermissions(path, perms));
        ASSERT_TRUE(writeFileAtomically(path, "b", nullptr, sync));
        // Owner, group and others bits (Qt also reports the current user's bits, left out here).
        EXPECT_EQ(QFile::permissions(path) & 0x7077, perms & 0x7077);
    }
}

TEST(WriteFileAtomically, ThroughALinkReplacesTheLinkedFile)
{
    kuta::test::TempFolder folder;
    const QString real = folder.file("gercek.ini");
    const QString link = folder.file("bag.ini");
    ASSERT_TRUE(kuta::test::writeBytes(real, "eski"));
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(writeFileAtomically(link, "yeni"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(kuta::test::readBytes(real), QByteArray("yeni"));
    // A link to a link reaches the same file.
    ASSERT_TRUE(QFile::link(link, folder.file("bag2.ini")));
    ASSERT_TRUE(writeFileAtomically(folder.file("bag2.ini"), "son"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(kuta::test::readBytes(real), QByteArray("son"));
}

TEST(WriteFileAtomically, FailureLeavesTheOldStateWhole)
{
    kuta::test::TempFolder folder;
    // The target is a folder: it stays, with its content, and no temporary file is left.
    const QString dirTarget = folder.file("klasor");
    ASSERT_TRUE(QDir(folder.path()).mkdir("klasor"));
    ASSERT_TRUE(kuta::test::writeBytes(dirTarget + "/icinde.txt", "veri"));
    QString error;
    EXPECT_FALSE(writeFileAtomically(dirTarget, "yeni", &error));
    EXPECT_TRUE(error.contains(QStringLiteral("yazılamadı"))) << error.toStdString();
    EXPECT_TRUE(QFileInfo(dirTarget).isDir());
    EXPECT_EQ(kuta::test::readBytes(dirTarget + "/icinde.txt"), QByteArray("veri"));
    EXPECT_EQ(othersIn(folder.path(), {"klasor"}), QStringList());

    // The folder does not exist.
    error.clear();
    EXPECT_FALSE(writeFileAtomically(folder.file("yok/veri.dat"), "yeni", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder.file("yok")));

    // The rename fails (a link to a folder): the folder behind it and the old file stay.
    ASSERT_TRUE(QFile::link(dirTarget, folder.file("bag")));
    EXPECT_FALSE(writeFileAtomically(folder.file("bag"), "yeni", &error));
    EXPECT_TRUE(QFileInfo(dirTarget).isDir());
    EXPECT_EQ(othersIn(folder.path(), {"klasor", "bag"}), QStringList());
}

TEST(WriteFileAtomically, WriteErrorKeepsTheOldFileAndRemovesTheTemporary)
{
    kuta::test::TempFolder folder;
    const QString path = folder.file("veri.dat");
    ASSERT_TRUE(kuta::test::writeBytes(path, "eski içerik"));
    // A file size limit makes the write of the new content fail half-way.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 4096;
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    const bool written = writeFileAtomically(path, QByteArray(100000, 'x'), &error);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_TRUE(error.contains(QStringLiteral("veri.dat"))) << error.toStdString();
    // The short write gives the system's reason for it, in the user's words.
    EXPECT_EQ(error.toStdString(), writeFailure(path, QStringLiteral("dosya çok büyük")).toStdString());
    EXPECT_EQ(kuta::test::readBytes(path), QByteArray("eski içerik"));
    EXPECT_EQ(othersIn(folder.path(), {"veri.dat"}), QStringList());
}

// A full disk is named as such. The test makes a small file system of its own, in a
// mount namespace of this process, where it may (as the superuser).
TEST(WriteFileAtomically, AFullDiskIsNamed)
{
    kuta::test::TempFolder folder;
    const QString small = folder.file("kucuk");
    ASSERT_TRUE(QDir().mkpath(small));
    const QByteArray point = QFile::encodeName(small);
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", point.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no small file system can be made here";
    const QString path = small + QStringLiteral("/veri.dat");
    ASSERT_TRUE(kuta::test::writeBytes(path, "eski içerik"));
    QString error;
    EXPECT_FALSE(writeFileAtomically(path, QByteArray(200000, 'x'), &error));
    EXPECT_EQ(error, QStringLiteral("Dosya yazılamadı: %1 (disk dolu)").arg(path));
    EXPECT_EQ(kuta::test::readBytes(path), QByteArray("eski içerik"));
    EXPECT_EQ(othersIn(small, {"veri.dat"}), QStringList());
    ::umount2(point.constData(), MNT_DETACH);
}

namespace {

// The folders of other systems, played while the object lives.
class FolderBehaviourScope
{
public:
    explicit FolderBehaviourScope(FolderBehaviour behaviour) { setFolderBehaviourForTests(behaviour); }
    ~FolderBehaviourScope() { setFolderBehaviourForTests({}); }
    FolderBehaviourScope(const FolderBehaviourScope&) = delete;
    FolderBehaviourScope& operator=(const FolderBehaviourScope&) = delete;
};

// Sets a file's modification time `seconds` back.
bool ageFile(const QString& path, int seconds)
{
    timespec times[2] = {};
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

} // namespace

// A write stopped dead between naming its copy and the rename (a kill, a power cut)
// leaves the copy: the next write of the same file removes it once it is old, but not
// the copy of a write under way (it holds a lock on it, or is new where locks lock
// nothing) nor another file's.
TEST(WriteFileAtomically, RemovesTheCopiesAStoppedWriteLeft)
{
    for (const bool locksLock : {true, false}) {
        SCOPED_TRACE(locksLock ? "locks lock" : "locks lock nothing");
        FolderBehaviourScope behaviour({true, locksLock});
        kuta::test::TempFolder folder;
        const QString path = folder.file("MEM.xlsx");
        ASSERT_TRUE(kuta::test::writeBytes(path, "eski"));
        const QString left = folder.file(".MEM.xlsx.AbC123.tmp");
        const QString held = folder.file(".MEM.xlsx.XyZ789.tmp");
        const QString fresh = folder.file(".MEM.xlsx.Qwe456.tmp");
        const QString hourOld = folder.file(".MEM.xlsx.Hou111.tmp");
        const QString others = folder.file(".Liste.xlsx.AbC123.tmp");
        for (const QString& copy : {left, held, fresh, hourOld, others})
            ASSERT_TRUE(kuta::test::writeBytes(copy, "yarım"));
        for (const QString& copy : {left, held, others})
            ASSERT_TRUE(ageFile(copy, 2 * 24 * 3600));
        ASSERT_TRUE(ageFile(hourOld, 3600));
        const int lock = ::open(QFile::encodeName(held).constData(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(::flock(lock, LOCK_EX), 0);
        QString error;
        ASSERT_TRUE(writeFileAtomically(path, "yeni", &error)) << error.toStdString();
        ::close(lock);
        EXPECT_EQ(kuta::test::readBytes(path), QByteArray("yeni"));
        // A lock that locks nothing keeps no copy: only the age does.
        const QString kept = locksLock ? ".Liste.xlsx.AbC123.tmp .MEM.xlsx.Hou111.tmp .MEM.xlsx.Qwe456.tmp "
                                         ".MEM.xlsx.XyZ789.tmp"
                                       : ".Liste.xlsx.AbC123.tmp .MEM.xlsx.Hou111.tmp .MEM.xlsx.Qwe456.tmp";
        QStringList names = othersIn(folder.path(), {"MEM.xlsx"});
        names.sort();
        EXPECT_EQ(names.join(u' ').toStdString(), kept.toStdString());
    }
}

// Writers of one file at the same moment, as instances of the program on one folder
// are: every write is written whole and says so, none takes another's copy away, the
// file ends with one writer's content, and no copy is left behind. In every kind of
// folder: with files without a name or without (FAT, network folders), locks that lock
// or lock nothing, synced or not.
TEST(WriteFileAtomically, WritersAtTheSameMomentKeepEachOthersCopies)
{
    constexpr int kWriters = 4, kWrites = 40;
    for (const bool unnamed : {true, false})
        for (const bool locksLock : {true, false})
            for (const Sync sync : {Sync::Synced, Sync::Unsynced}) {
                SCOPED_TRACE(testing::Message() << "unnamed " << unnamed << " locks " << locksLock << " sync "
                                                << (sync == Sync::Synced));
                FolderBehaviourScope behaviour({unnamed, locksLock});
                kuta::test::TempFolder folder;
                const QString path = folder.file("ortak.dat");
                std::atomic<int> failed{0};
                QStringList errors;
                std::mutex errorsLock;
                std::vector<std::thread> writers;
                for (int w = 0; w < kWriters; ++w)
                    writers.emplace_back([&, w] {
                        for (int i = 0; i < kWrites; ++i) {
                            QString error;
                            const QByteArray content = QByteArray(1000 + w, char('a' + w));
                            if (!writeFileAtomically(path, content, &error, sync)) {
                                ++failed;
                                const std::lock_guard<std::mutex> hold(errorsLock);
                                errors << error;
                            }
                        }
                    });
                for (std::thread& t : writers)
                    t.join();
                EXPECT_EQ(failed.load(), 0) << errors.mid(0, 3).join(u'\n').toStdString();
                const QByteArray last = kuta::test::readBytes(path);
                ASSERT_GE(last.size(), 1000);
                EXPECT_EQ(last, QByteArray(last.size(), last.at(0)));
                EXPECT_EQ(last.size(), 1000 + (last.at(0) - 'a'));
                EXPECT_EQ(othersIn(folder.path(), {"ortak.dat"}), QStringList());
            }
}

// A file shared by a group (daemon:teachers 664) rewritten by another member keeps its
// group and permissions, so that the first may still write it; the superuser keeps the
// owner too. Children of the test take the users' places.
TEST(WriteFileAtomically, KeepsTheGroupAndTheOwnerWhereAllowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can play other users";
    constexpr uid_t kDaemon = 4201, kOther = 4202;
    constexpr gid_t kTeachers = 4242, kOthersOwn = 4203;
    // Writes as `uid`, a member of teachers whose own group is `gid`; true when written.
    const auto writeAs = [](uid_t uid, gid_t gid, const QString& path, Sync sync) {
        const pid_t child = ::fork();
        if (child == 0) {
            const gid_t groups[] = {kTeachers};
            if (::setgroups(1, groups) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(2);
            ::_exit(writeFileAtomically(path, "içerik", nullptr, sync) ? 0 : 1);
        }
        int status = 0;
        return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    };
    for (const Sync sync : {Sync::Synced, Sync::Unsynced}) {
        SCOPED_TRACE(sync == Sync::Synced ? "synced" : "unsynced");
        kuta::test::TempFolder folder;
        const QByteArray dir = QFile::encodeName(folder.path());
        ASSERT_EQ(::chown(dir.constData(), 0, kTeachers), 0);
        ASSERT_EQ(::chmod(dir.constData(), 0775), 0);
        const QString path = folder.file("liste.txt");
        const QByteArray name = QFile::encodeName(path);
        ASSERT_TRUE(kuta::test::writeBytes(path, "eski"));
        ASSERT_EQ(::chown(name.constData(), kDaemon, kTeachers), 0);
        ASSERT_EQ(::chmod(name.constData(), 0664), 0);

        ASSERT_TRUE(writeAs(kOther, kOthersOwn, path, sync));
        struct stat st = {};
        ASSERT_EQ(::stat(name.constData(), &st), 0);
        EXPECT_EQ(st.st_gid, kTeachers);
        EXPECT_EQ(st.st_uid, kOther); // only the superuser gives a file away
        EXPECT_EQ(st.st_mode & 07777, 0664u);
        // The first owner writes it again.
        EXPECT_TRUE(writeAs(kDaemon, kDaemon, path, sync));

        // The superuser keeps owner and group alike.
        ASSERT_EQ(::chown(name.constData(), kDaemon, kTeachers), 0);
        ASSERT_EQ(::chmod(name.constData(), 0640), 0);
        ASSERT_TRUE(writeFileAtomically(path, "kök", nullptr, sync));
        ASSERT_EQ(::stat(name.constData(), &st), 0);
        EXPECT_EQ(st.st_uid, kDaemon);
        EXPECT_EQ(st.st_gid, kTeachers);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(kuta::test::readBytes(path), QByteArray("kök"));
    }
}

TEST(WriteFileAtomically, ReadOnlyFolderKeepsTheOldFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into read-only folders";
    kuta::test::TempFolder folder;
    const QString sub = folder.file("salt");
    ASSERT_TRUE(QDir(folder.path()).mkdir("salt"));
    const QString path = sub + "/veri.dat";
    ASSERT_TRUE(kuta::test::writeBytes(path, "eski"));
    ASSERT_TRUE(QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QString error;
    EXPECT_FALSE(writeFileAtomically(path, "yeni", &error));
    EXPECT_FALSE(error.isEmpty());
    QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(kuta::test::readBytes(path), QByteArray("eski"));
    EXPECT_EQ(othersIn(sub, {"veri.dat"}), QStringList());

    // A read-only file in a writable folder is not replaced either.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
    EXPECT_FALSE(writeFileAtomically(path, "yeni", &error));
    EXPECT_TRUE(error.contains(QStringLiteral("salt okunur"))) << error.toStdString();
    EXPECT_EQ(kuta::test::readBytes(path), QByteArray("eski"));
}

// A staged write changes nothing in the folder until it is committed, and commits
// against the target as it is then.
TEST(StagedFile, ReplacesOnlyWhenCommittedAndChecksTheTargetThen)
{
    kuta::test::TempFolder folder;
    const QString path = folder.file("rapor.txt");
    ASSERT_TRUE(kuta::test::writeBytes(path, "eski"));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadOther));
    {
        StagedFile staged(path, "yeni");
        EXPECT_EQ(kuta::test::readBytes(path), QByteArray("eski"));
        EXPECT_EQ(othersIn(folder.path(), {"rapor.txt"}), QStringList());
        QString error;
        ASSERT_TRUE(staged.commit(&error)) << error.toStdString();
        EXPECT_EQ(kuta::test::readBytes(path), QByteArray("yeni"));
        EXPECT_EQ(QFile::permissions(path) & 0x7077,
                  (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther) & 0x7077);
    }
    // Never committed: nothing changes, nothing is left behind.
    {
        StagedFile dropped(path, "atılan");
    }
    {
        StagedFile moved(folder.file("yeni.txt"), "taşınan");
        StagedFile kept = std::move(moved);
        ASSERT_TRUE(kept.commit());
    }
    EXPECT_EQ(kuta::test::readBytes(path), QByteArray("yeni"));
    EXPECT_EQ(kuta::test::readBytes(folder.file("yeni.txt")), QByteArray("taşınan"));
    EXPECT_EQ(othersIn(folder.path(), {"rapor.txt", "yeni.txt"}), QStringList());

    // A folder that takes the name after the content was staged: refused as by
    // writeFileAtomically, the folder kept.
    StagedFile late(path, "geç");
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir(folder.path()).mkdir("rapor.txt"));
    QString error;
    EXPECT_FALSE(late.commit(&error));
    EXPECT_EQ(error, QStringLiteral("Dosya yazılamadı: %1 (aynı adda bir klasör var)").arg(path));
    EXPECT_TRUE(QFileInfo(path).isDir());
    // Staged where the folder is missing: the failure comes with the commit, in its words.
    StagedFile nowhere(folder.file("yok/rapor.txt"), "x");
    EXPECT_FALSE(nowhere.commit(&error));
    EXPECT_TRUE(error.endsWith(QStringLiteral("(klasör yok)"))) << error.toStdString();
}

// Every failure to read is named in the user's words, by its true cause.
TEST(ReadFile, NamesTheCause)
{
    kuta::test::TempFolder folder;
    struct Case
    {
        QString path;
        const char* reason;
    };
    const std::vector<Case> cases{
        {folder.file("yok.dat"), "dosya yok"},
        {folder.file("yok/veri.dat"), "dosya yok"},
        {folder.path(), "bir klasör"},
        // The process's memory at address 0 cannot be read: an input/output error.
        {QStringLiteral("/proc/self/mem"), "disk okunamadı"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(readFile(c.path, &error));
        EXPECT_EQ(error.toStdString(), readFailure(c.path, QString::fromUtf8(c.reason)).toStdString());
        // The sheet reader, which reads a data file block by block, names the same causes
        // (the process's memory shows as an empty file to it: nothing to read).
        if (c.path.startsWith(QLatin1String("/proc")))
            continue;
        DataLineReader reader;
        error.clear();
        EXPECT_FALSE(reader.open(c.path, CodePage::Cp1254, &error));
        EXPECT_EQ(error.toStdString(), readFailure(c.path, QString::fromUtf8(c.reason)).toStdString());
    }
    ASSERT_TRUE(kuta::test::writeBytes(folder.file("var.dat"), QByteArray(70000, 'x')));
    EXPECT_EQ(readFile(folder.file("var.dat")), QByteArray(70000, 'x'));
    EXPECT_EQ(readFile(QStringLiteral("/proc/self/stat"))->left(1).size(), 1); // no size said
}

// No cause is given in the system's (English) words: every error number has a Turkish
// text, the common ones their own.
TEST(FileReasons, EveryCauseInTurkish)
{
    for (int err = 1; err < 134; ++err) {
        const QString english = QString::fromLocal8Bit(std::strerror(err));
        EXPECT_NE(readReason(err), english) << err;
        EXPECT_NE(writeReason(err), english) << err;
    }
    EXPECT_EQ(readReason(EIO), QStringLiteral("disk okunamadı"));
    EXPECT_EQ(writeReason(EIO), QStringLiteral("disk okuma/yazma hatası"));
    EXPECT_EQ(writeReason(EEXIST), QStringLiteral("aynı adda bir dosya var"));
    EXPECT_EQ(readReason(ESTALE), QStringLiteral("ağ klasörüne ulaşılamıyor"));
    EXPECT_EQ(writeReason(EPROTO), QStringLiteral("sistem hatası %1").arg(EPROTO));
}
