// The workbook writer as a file writer: a workbook is written whole or not at all, it
// replaces the old one as every file the program writes does (one rename, the old
// file's permissions, a read-only file refused), and a failure is named as the text
// files name it.
#include "platform/office/xlsx.h"
#include "platform/text/files.h"

#include "listsfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kuta;

namespace {

constexpr int kRows = 20000;

// A workbook of a heading and `rows` rows of two numbers; close()'s outcome.
bool writeRows(const QString& path, int rows, QString* error = nullptr)
{
    office::XlsxWriter book(path);
    book.writeText(1, 1, QStringLiteral("No"), true);
    book.writeText(1, 2, QStringLiteral("Puan"), true);
    for (int r = 2; r <= rows + 1; ++r) {
        book.writeNumber(r, 1, 100000 + r);
        book.writeNumber(r, 2, (r % 400) * 0.25, QStringLiteral("#0.00"));
    }
    return book.close(error);
}

int rowsIn(const QString& path)
{
    return int(test::unzipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml")).count("<row "));
}

// Every name in the folder, hidden ones too.
QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// A small file system of its own at `point` (in a mount namespace of this test's
// process, where it may); false where none can be made.
bool mountSmall(const QString& point, const char* size)
{
    const QByteArray options = QByteArray("size=") + size;
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("tmpfs", QFile::encodeName(point).constData(), "tmpfs", 0, options.constData()) == 0;
}

// Files may grow to `bytes` while the object lives (a write past it fails as on a
// full disk, with the signal ignored).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old_;
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, handler_);
    }

private:
    rlimit old_{};
    void (*handler_)(int) = nullptr;
};

} // namespace

// The library keeps the sheet in a temporary file while it writes and does not check
// those writes: a sheet cut short there must not be reported written, nor replace the
// old workbook.
TEST(XlsxWriter, ASheetCutShortIsNotWrittenAndTheOldWorkbookStays)
{
    test::TempFolder folder;
    const QString path = folder.file("MEM.xlsx");
    ASSERT_TRUE(writeRows(path, 3));
    const QByteArray old = test::readBytes(path);
    QString error;
    bool written = false;
    {
        // Room for the packed workbook, not for the sheet's text of about 1.4 MB.
        FileSizeLimit limit(256 * 1024);
        written = writeRows(path, kRows, &error);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(error.toStdString(), text::writeFailure(path, QStringLiteral("disk dolu")).toStdString());
    EXPECT_EQ(test::readBytes(path), old);
    EXPECT_EQ(namesIn(folder.path()).join(u' ').toStdString(), "MEM.xlsx");
    // With room again, all of it.
    ASSERT_TRUE(writeRows(path, kRows, &error)) << error.toStdString();
    EXPECT_EQ(rowsIn(path), kRows + 1);
}

// The parts are kept beside the target, on the disk that takes the workbook: a full
// temporary folder of the system costs nothing, a full target disk is named.
TEST(XlsxWriter, ThePartsTakeRoomBesideTheTarget)
{
    test::TempFolder folder;
    const QString small = folder.file("kucuk");
    const QString roomy = folder.file("genis");
    ASSERT_TRUE(QDir().mkpath(small));
    ASSERT_TRUE(QDir().mkpath(roomy));
    if (!mountSmall(small, "64k"))
        GTEST_SKIP() << "no small file system can be made here";
    const QByteArray oldTemp = qgetenv("TMPDIR");
    for (const char* name : {"TMPDIR", "TMP", "TEMP"})
        qputenv(name, QFile::encodeName(small));

    QString error;
    const QString list = roomy + "/Liste.xlsx";
    EXPECT_TRUE(writeRows(list, kRows, &error)) << error.toStdString();
    EXPECT_EQ(rowsIn(list), kRows + 1);

    const QString path = small + "/Liste.xlsx";
    ASSERT_TRUE(writeRows(path, 3));
    const QByteArray old = test::readBytes(path);
    EXPECT_FALSE(writeRows(path, kRows, &error));
    EXPECT_EQ(error.toStdString(), text::writeFailure(path, QStringLiteral("disk dolu")).toStdString());
    EXPECT_EQ(test::readBytes(path), old);
    EXPECT_EQ(namesIn(small).join(u' ').toStdString(), "Liste.xlsx");

    for (const char* name : {"TMP", "TEMP"})
        qunsetenv(name);
    if (oldTemp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTemp);
    ::umount2(QFile::encodeName(small).constData(), MNT_DETACH);
}

// What stands at the target's name and may not be replaced: refused in the words of
// the text files, and left as it was.
TEST(XlsxWriter, ARefusedTargetIsNamedAsForEveryFile)
{
    struct Case
    {
        const char* what;
        const char* name;
        std::function<void(const QString& path)> make;
        const char* reason;
    };
    const std::vector<Case> cases{
        {"a folder", "MEM.xlsx", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p + "/icinde")); },
         "aynı adda bir klasör var"},
        {"a read-only file", "Sonuc.xlsx",
         [](const QString& p) {
             ASSERT_TRUE(test::writeBytes(p, "eski"));
             ASSERT_TRUE(QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
         },
         "dosya salt okunur"},
        {"a missing folder", "yok/NumaraNot.xlsx", [](const QString&) {}, "klasör yok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder folder;
        const QString path = folder.file(c.name);
        c.make(path);
        const QStringList before = namesIn(folder.path());
        QString textError, bookError;
        EXPECT_FALSE(text::writeFileAtomically(path, "yeni", &textError));
        EXPECT_FALSE(writeRows(path, 10, &bookError));
        EXPECT_EQ(bookError.toStdString(),
                  text::writeFailure(path, QString::fromUtf8(c.reason)).toStdString());
        EXPECT_EQ(bookError.toStdString(), textError.toStdString());
        EXPECT_EQ(namesIn(folder.path()).join(u' ').toStdString(), before.join(u' ').toStdString());
        if (QFileInfo(path).isFile()) {
            EXPECT_EQ(test::readBytes(path), QByteArray("eski"));
        }
    }
}

// A new workbook gets the permissions of any new file, a replaced one keeps its own;
// the old one is replaced by one rename, so that its name never goes missing.
TEST(XlsxWriter, ReplacesByOneRenameKeepingThePermissions)
{
    test::TempFolder folder;
    const QString path = folder.file("TaniListe.xlsx");
    const mode_t oldMask = ::umask(027);
    const bool created = writeRows(path, 5);
    ::umask(oldMask);
    ASSERT_TRUE(created);
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(
        ::inotify_add_watch(watch, QFile::encodeName(folder.path()).constData(), IN_DELETE | IN_MOVED_TO), 0);
    ASSERT_TRUE(writeRows(path, 7));
    // What happened to the name: it only ever took the new workbook.
    QStringList events;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;)
        for (char* at = buffer; at < buffer + n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(at);
            if (e->len && QString::fromUtf8(e->name) == QLatin1String("TaniListe.xlsx"))
                events << (e->mask & IN_DELETE ? QStringLiteral("silindi") : QStringLiteral("geldi"));
            at += sizeof(inotify_event) + e->len;
        }
    ::close(watch);
    EXPECT_EQ(events.join(u' ').toStdString(), "geldi");
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(rowsIn(path), 8);
    EXPECT_EQ(namesIn(folder.path()).join(u' ').toStdString(), "TaniListe.xlsx");
}
