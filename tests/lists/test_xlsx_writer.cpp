// The workbook writer as a file writer: a workbook is written whole or not at all, it
// replaces the old one as every file the program writes does (one rename, the old
// file's permissions, a read-only file refused), and a failure is named as the text
// files name it.
#include "platform/office/xlsx.h"
#include "platform/text/files.h"

#include "common/diskfaults.h"
#include "common/failingcalls.h"
#include "listsfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <csignal>
#include <cstddef>
#include <iterator>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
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

// Points the system's temporary folder (TMPDIR, TMP, TEMP) at `folder` while the object
// lives, and unmounts what a test mounted there when it goes.
class TemporaryFolderScope
{
public:
    explicit TemporaryFolderScope(const QString& folder) : folder_(QFile::encodeName(folder))
    {
        for (const char* name : kNames) {
            old_.push_back(qgetenv(name));
            qputenv(name, folder_);
        }
    }
    ~TemporaryFolderScope()
    {
        for (size_t i = 0; i < std::size(kNames); ++i) {
            if (old_[i].isNull())
                qunsetenv(kNames[i]);
            else
                qputenv(kNames[i], old_[i]);
        }
        ::umount2(folder_.constData(), MNT_DETACH);
    }
    TemporaryFolderScope(const TemporaryFolderScope&) = delete;
    TemporaryFolderScope& operator=(const TemporaryFolderScope&) = delete;

private:
    static constexpr const char* kNames[] = {"TMPDIR", "TMP", "TEMP"};
    QByteArray folder_;
    std::vector<QByteArray> old_;
};

// The texts of the shared texts part as a spreadsheet reader takes them (an _xHHHH_ run
// stands for its character); empty, with a failure, when a part does not parse.
QStringList textsReadBack(const QString& path)
{
    QStringList texts;
    for (const char* part : {"xl/sharedStrings.xml", "xl/workbook.xml", "xl/worksheets/sheet1.xml"}) {
        QXmlStreamReader xml(test::unzipEntry(path, QString::fromLatin1(part)));
        QString current;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("si"))
                current.clear();
            else if (xml.isStartElement() && xml.name() == QLatin1String("t"))
                current += xml.readElementText();
            else if (xml.isEndElement() && xml.name() == QLatin1String("si"))
                texts << current;
            else if (xml.isStartElement() && xml.name() == QLatin1String("sheet"))
                texts << QStringLiteral("sheet:") + xml.attributes().value(QStringLiteral("name")).toString();
        }
        if (xml.hasError()) {
            ADD_FAILURE() << part << ": " << xml.errorString().toStdString();
            return {};
        }
    }
    static const QRegularExpression escaped(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    for (QString& t : texts) {
        QString decoded;
        qsizetype from = 0;
        for (auto it = escaped.globalMatch(t); it.hasNext();) {
            const auto m = it.next();
            decoded += QStringView(t).sliced(from, m.capturedStart() - from);
            decoded += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
            from = m.capturedEnd();
        }
        decoded += QStringView(t).sliced(from);
        t = decoded;
    }
    return texts;
}

} // namespace

// Characters XML has no place for (U+FFFE, U+FFFF, a lone half of a surrogate pair, the
// control characters, NUL) are written as U+FFFD, the same in every cell and the sheet's
// name, never cutting a text short; a text that looks like an escaped character stays the
// text it is; every part parses.
TEST(XlsxWriter, TextsReadBackAsWritten)
{
    const QChar nul(u'\0');
    const QString lone = QString(QChar(0xDC00));
    const QString high = QString(QChar(0xD800));
    struct Case
    {
        QString written, read;
    };
    const std::vector<Case> cases{
        {QStringLiteral("ALİ") + QChar(0xFFFE) + QStringLiteral("VELİ"), QStringLiteral("ALİ\uFFFDVELİ")},
        {QStringLiteral("AYŞE") + QChar(0xFFFF), QStringLiteral("AYŞE\uFFFD")},
        {QStringLiteral("low") + lone + QStringLiteral("only"), QStringLiteral("low\uFFFDonly")},
        {QStringLiteral("son") + high, QStringLiteral("son\uFFFD")},
        {high + high + QString::fromUtf8("\xF0\x9F\x98\x80"),
         QString::fromUtf8("\uFFFD\uFFFD\xF0\x9F\x98\x80")},
        {QStringLiteral("AYŞE") + nul + QStringLiteral("KAYA"), QStringLiteral("AYŞE\uFFFDKAYA")},
        {QStringLiteral("a\x01"
                        "b\x1F"),
         QStringLiteral("a\uFFFDb\uFFFD")},
        {QStringLiteral("sekme\tsatır\nbaşı"), QStringLiteral("sekme\tsatır\nbaşı")},
        {QStringLiteral("_x0041_"), QStringLiteral("_x0041_")},
        {QStringLiteral("A_x004a_B_x00E7__x12_"), QStringLiteral("A_x004a_B_x00E7__x12_")},
        {QStringLiteral("_x005F_"), QStringLiteral("_x005F_")},
        {QStringLiteral("_X0041_ _x004G_"), QStringLiteral("_X0041_ _x004G_")},
    };
    test::TempFolder folder;
    const QString path = folder.file("Liste.xlsx");
    {
        office::XlsxWriter book(path, QStringLiteral("Sınıf") + QChar(0xFFFE) + nul);
        for (size_t i = 0; i < cases.size(); ++i)
            book.writeText(int(i) + 1, 1, cases[i].written);
        book.writeValue(int(cases.size()) + 1, 1,
                        QVariant(QStringLiteral("değer") + nul + QStringLiteral("son")));
        QString error;
        ASSERT_TRUE(book.close(&error)) << error.toStdString();
    }
    QStringList expected{QStringLiteral("sheet:Sınıf\uFFFD\uFFFD")};
    for (const Case& c : cases)
        expected << c.read;
    expected << QStringLiteral("değer\uFFFDson");
    QStringList got = textsReadBack(path);
    got.sort();
    expected.sort();
    EXPECT_EQ(got.join(u'|').toStdString(), expected.join(u'|').toStdString());
}

// A disk that fails to write (an input/output error) while the library writes its parts
// is named as such, not as a full disk; the old workbook stays. A child of the test plays
// the failing disk.
TEST(XlsxWriter, AnInputOutputErrorIsNamedAsSuch)
{
#if !defined(__x86_64__)
    GTEST_SKIP() << "the failing writes are played for x86-64 only";
#else
    test::TempFolder folder;
    const QString path = folder.file("MEM.xlsx");
    ASSERT_TRUE(writeRows(path, 3));
    const QByteArray old = test::readBytes(path);
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        office::XlsxWriter book(path);
        for (int r = 1; r <= 2000; ++r)
            book.writeNumber(r, 1, r);
        const int first = ::dup(0);
        ::close(first);
        // From here on the disk fails: writes to the files the library opens for its
        // parts (after the workbook's own, which lives in memory) and every sync.
        const unsigned parts = unsigned(first) + 1;
        if (!test::failSystemCalls({{__NR_fsync, EIO, 0, {}, parts - 1},
                                    {__NR_write, EIO, 0, {}, parts},
                                    {__NR_pwrite64, EIO, 0, {}, parts},
                                    {__NR_writev, EIO, 0, {}, parts}}))
            ::_exit(2);
        QString error;
        const QByteArray said = book.close(&error) ? QByteArray("yazıldı") : error.toUtf8();
        const bool sent = ::write(channel[1], said.constData(), size_t(said.size())) == said.size();
        ::_exit(sent ? 0 : 3);
    }
    ::close(channel[1]);
    QByteArray said;
    char buffer[512];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, n);
    ::close(channel[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(said.toStdString(),
              text::writeFailure(path, QStringLiteral("disk okuma/yazma hatası")).toUtf8().toStdString());
    EXPECT_EQ(test::readBytes(path), old);
#endif
}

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
        const test::FileSizeLimit limit(256 * 1024);
        written = writeRows(path, kRows, &error);
    }
    EXPECT_FALSE(written);
    // Named by its true cause: the limit on a file's size.
    EXPECT_EQ(error.toStdString(), text::writeFailure(path, QStringLiteral("dosya çok büyük")).toStdString());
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
    // The system's temporary folder is the small one while the test runs, and only then,
    // however it ends.
    const TemporaryFolderScope temporary(small);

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
