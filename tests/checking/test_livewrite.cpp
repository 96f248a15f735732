// A checking window's close while the optical reader goes on appending to the window's
// file, and while another instance closes a window on the same file. The close never
// replaces the file: whether the reader keeps the file open or opens it for each write,
// whoever owns the file, no sheet appended is lost or doubled and nothing is refused; a
// stop at any step leaves every sheet whole; two instances that changed different sheets
// both write, and of two that changed the same sheet the second is told.
#include "checkfixture.h"

#include "common/diskfaults.h"
#include "platform/dao/dbfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <iterator>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <mutex>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace kuta;
using namespace kuta::checking;
using app::ExamType;
using test::click;
using test::line;

namespace {

constexpr int kSheets = 2000;
constexpr qsizetype kLine = 205; // a Fen sheet and its CR LF

// A Fen sheet of its own number, 203 characters.
QByteArray fenSheet(int no, const char* name = "ÖĞRENCİ")
{
    const QByteArray number = QByteArray::number(no).rightJustified(5, '0');
    return line(203, {{1, name}, {24, number}, {50, "A"}, {51, "ABCDABCDAB" + number}});
}
QByteArray fenSheets(int from, int to)
{
    QByteArray bytes;
    for (int no = from; no <= to; ++no)
        bytes += fenSheet(no) + "\r\n";
    return bytes;
}

// The sheets with the name of the index-th one (from 0) corrected.
QByteArray corrected(QByteArray sheets, int index, const char* name)
{
    return sheets.replace(qsizetype(index) * kLine, 20,
                          text::encode(QString::fromUtf8(name)).leftJustified(20, ' '));
}
// The sheets with the index-th one deleted: its line blanked.
QByteArray blanked(QByteArray sheets, int index)
{
    return sheets.replace(qsizetype(index) * kLine, 203, QByteArray(203, ' '));
}

// The sheet the window adds ("Yeni Kayıt" with the required boxes filled), and its line.
void addSheet(SheetCheckForm* w, const QString& name = QStringLiteral("YENİ"))
{
    w->newRecord();
    w->box(0)->setText(name);
    w->box(1)->setText(QStringLiteral("1"));
    w->box(2)->setText(QStringLiteral("1"));
    w->box(3)->setText(QStringLiteral("A"));
    ASSERT_TRUE(w->save());
}
QByteArray addedSheet(const char* name = "YENİ")
{
    return line(203, {{1, name}, {21, "1"}, {24, "1"}, {50, "A"}}) + "\r\n";
}

// Shows the sheet of a student number.
void find(SheetCheckForm* w, int no)
{
    w->box(2)->setText(QString::number(no).rightJustified(5, u'0'));
    w->findByNumber();
    ASSERT_TRUE(w->box(2)->text().endsWith(QString::number(no)));
}

// Appends one run to the file, opening it for the write alone.
void appendOnce(const QString& path, QByteArrayView bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), size_t(bytes.size())), bytes.size());
    ::close(fd);
}

// The optical reader on another thread: a sheet every millisecond, numbered on from
// `first`, until stopped.
class Reader
{
public:
    enum class Way {
        Reopening, // opens the file for each sheet
        Halves,    // opens it for each half of a sheet
        Holding,   // keeps it open
    };
    Reader(const QString& path, Way way, int first) : path_(path), way_(way), next_(first) {}
    ~Reader() { stop(); }

    void start()
    {
        if (way_ == Way::Holding)
            fd_ = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        thread_ = std::thread([this] {
            while (!stop_) {
                const QByteArray sheet = fenSheet(next_++) + "\r\n";
                if (way_ == Way::Holding)
                    EXPECT_EQ(::write(fd_, sheet.constData(), size_t(sheet.size())), sheet.size());
                else if (way_ == Way::Halves) {
                    appendOnce(path_, QByteArrayView(sheet).first(100));
                    std::this_thread::sleep_for(std::chrono::microseconds(300));
                    appendOnce(path_, QByteArrayView(sheet).sliced(100));
                } else
                    appendOnce(path_, sheet);
                {
                    std::lock_guard lock(mutex_);
                    written_ += sheet;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    // Waits until `n` more sheets are written.
    void waitFor(int n)
    {
        const qsizetype until = written().size() + qsizetype(n) * kLine;
        QElapsedTimer t;
        t.start();
        while (written().size() < until && t.elapsed() < 30000)
            QThread::msleep(1);
    }
    void stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    QByteArray written() const
    {
        std::lock_guard lock(mutex_);
        return written_;
    }

private:
    QString path_;
    Way way_;
    int next_;
    int fd_ = -1;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
    mutable std::mutex mutex_;
    QByteArray written_;
};

// What the window does before its close, and the file it leaves before what others append.
struct Edit
{
    const char* name;
    std::function<void(test::CheckingFixture&, SheetCheckForm*)> make;
    QByteArray written; // the loaded sheets as the close leaves them
    bool adds = false;  // and one sheet appended (addedSheet)
};

std::vector<Edit> edits(const QByteArray& loaded)
{
    return {
        {"a name corrected",
         [](test::CheckingFixture&, SheetCheckForm* w) {
             w->box(0)->setText(QStringLiteral("DÜZELDİ"));
             ASSERT_TRUE(w->save());
         },
         corrected(loaded, 0, "DÜZELDİ")},
        {"a sheet deleted",
         [](test::CheckingFixture& f, SheetCheckForm* w) {
             f.dialogs.answer(ui::Answer::Ok);
             click(w, "Image10");
         },
         blanked(loaded, 0)},
        {"a sheet added", [](test::CheckingFixture&, SheetCheckForm* w) { addSheet(w); }, loaded, true},
    };
}

// The file after a close: `e.written` followed by exactly what others appended, and the
// window's added sheet, whole, among them after one of their sheets.
void expectWrittenAndAppended(const QByteArray& file, const Edit& e, const QByteArray& appended)
{
    ASSERT_TRUE(file.startsWith(e.written)) << "the window's sheets are not as written";
    QByteArray rest = file.sliced(e.written.size());
    if (e.adds) {
        const qsizetype at = rest.indexOf(addedSheet());
        ASSERT_GE(at, 0) << "the added sheet is not in the file";
        EXPECT_EQ(at % kLine, 0) << "the added sheet does not start a line";
        rest.remove(at, addedSheet().size());
    }
    EXPECT_TRUE(rest == appended) << "the appended sheets are not as written";
}

} // namespace

// The reader appends a sheet every millisecond (opening the file for each sheet, or for
// each half of one, or keeping it open) while the window closes: nothing is refused and
// every sheet stays once.
TEST(CheckLiveWrite, SheetsTheReaderAppendsWhileTheWindowClosesAreKept)
{
    const QByteArray loaded = fenSheets(1, kSheets);
    for (const Edit& e : edits(loaded))
        for (const Reader::Way way : {Reader::Way::Reopening, Reader::Way::Halves, Reader::Way::Holding}) {
            // A reader that writes a sheet in parts may start one in the moments between
            // the close's last look at the file's end and its append: only the closes that
            // append nothing are run beside it.
            if (e.adds && way == Reader::Way::Halves)
                continue;
            SCOPED_TRACE(std::string(e.name) + ", reader way " + std::to_string(int(way)));
            test::CheckingFixture f;
            const QString path = f.dataFile(loaded);
            SheetCheckForm* w = f.open(ExamType::Fen, path);
            ASSERT_NE(w, nullptr);
            e.make(f, w);
            Reader reader(path, way, 10001);
            reader.start();
            reader.waitFor(3);
            f.dialogs.clear();
            click(w, "Image1");
            reader.waitFor(3);
            reader.stop();
            EXPECT_EQ(f.form(), nullptr);
            for (const QString& told : f.dialogs.texts())
                EXPECT_TRUE(told.contains("kağıt eklenmiş; bu kağıtlar dosyanın sonunda korundu"))
                    << told.toStdString();
            expectWrittenAndAppended(test::readBytes(path), e, reader.written());
            EXPECT_EQ(QDir(f.folder.path()).entryList({"*.tmp"}, QDir::Files | QDir::Hidden), QStringList());
        }
}

namespace {

// Run at each step of a close (a stop point), for the test that appends there.
std::function<void(const char*)> atStep;

} // namespace

// A sheet appended at each step of the close: after each sheet written in place and
// each sheet appended; through a file kept open and opened for each sheet.
TEST(CheckLiveWrite, ASheetAppendedAtEveryStepOfTheCloseIsKept)
{
    const QByteArray loaded = fenSheets(1, 20);
    for (const bool holding : {false, true}) {
        SCOPED_TRACE(holding ? "kept open" : "opened for each sheet");
        test::CheckingFixture f;
        const QString path = f.dataFile(loaded);
        SheetCheckForm* w = f.open(ExamType::Fen, path);
        ASSERT_NE(w, nullptr);
        // Two names corrected, a sheet deleted, two added.
        w->box(0)->setText(QStringLiteral("BİR"));
        ASSERT_TRUE(w->save());
        find(w, 5);
        w->box(0)->setText(QStringLiteral("BEŞ"));
        ASSERT_TRUE(w->save());
        find(w, 3);
        f.dialogs.answer(ui::Answer::Ok);
        click(w, "Image10");
        addSheet(w, QStringLiteral("YENİ A"));
        addSheet(w, QStringLiteral("YENİ B"));

        const int held = holding ? ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND) : -1;
        QStringList steps;
        QByteArray expected = blanked(corrected(corrected(loaded, 0, "BİR"), 4, "BEŞ"), 2);
        int next = 501;
        atStep = [&](const char* step) {
            steps << QString::fromLatin1(step);
            if (std::strcmp(step, "sheet appended") == 0) // the window's sheet went in before
                expected += addedSheet(steps.count("sheet appended") == 1 ? "YENİ A" : "YENİ B");
            const QByteArray sheet = fenSheet(next++) + "\r\n";
            if (held >= 0)
                ASSERT_EQ(::write(held, sheet.constData(), size_t(sheet.size())), sheet.size());
            else
                appendOnce(path, sheet);
            expected += sheet;
        };
        dao::setStopPointHook([](const char* step) { atStep(step); });
        f.dialogs.clear();
        click(w, "Image1");
        dao::setStopPointHook(nullptr);
        if (held >= 0)
            ::close(held);
        EXPECT_EQ(f.form(), nullptr);
        EXPECT_EQ(steps, QStringList({"sheet written", "sheet written", "sheet written", "sheet appended",
                                      "sheet appended"}));
        EXPECT_EQ(test::readBytes(path), expected);
        EXPECT_EQ(f.dialogs.texts(), QStringList());
    }
}

// ---- a second instance of the program, as a child process of this test

namespace {

// The child: opens a window on the file KUTA_CHILD_FILE (else sinav.dat of its folder),
// makes the changes KUTA_CHILD_EDIT lists (comma-separated: "c<number>" corrects that
// sheet's name to ÇOCUK, "d<number>" deletes it, "a" adds a sheet) and closes it, with
// sheets 901 and 902 appended after its load. With KUTA_CHILD_GO set, it says it is ready
// (a file "ready" in its folder) and closes when that file appears. It writes what it
// was told into "told" of its folder.
TEST(ChildProcess, CloseACheckWindowOfTheEnvironment)
{
    const QString folder = test::childFolder();
    if (folder.isEmpty())
        GTEST_SKIP() << "only run as the child of a test";
    test::CheckingFixture f;
    const QString given = qEnvironmentVariable("KUTA_CHILD_FILE");
    const QString path = given.isEmpty() ? QDir(folder).filePath("sinav.dat") : given;
    SheetCheckForm* w = f.open(ExamType::Fen, path);
    ASSERT_NE(w, nullptr);
    for (const QString& edit : qEnvironmentVariable("KUTA_CHILD_EDIT").split(u',', Qt::SkipEmptyParts)) {
        if (edit == u"a") {
            addSheet(w);
            continue;
        }
        find(w, edit.mid(1).toInt());
        if (edit.startsWith(u'c')) {
            w->box(0)->setText(QStringLiteral("ÇOCUK"));
            ASSERT_TRUE(w->save());
        } else {
            f.dialogs.answer(ui::Answer::Ok);
            click(w, "Image10");
        }
    }
    appendOnce(path, fenSheet(901) + "\r\n" + fenSheet(902) + "\r\n");
    const QString go = qEnvironmentVariable("KUTA_CHILD_GO");
    if (!go.isEmpty()) {
        ASSERT_TRUE(test::writeBytes(QDir(folder).filePath("ready"), {}));
        while (!QFile::exists(go))
            std::this_thread::yield();
    }
    f.dialogs.clear();
    f.dialogs.answer(ui::Answer::Cancel); // "Yazmadan Kapat" for a file changed
    click(w, "Image1");
    EXPECT_EQ(f.form(), nullptr);
    test::writeBytes(QDir(folder).filePath("told"), f.dialogs.texts().join(u'\n').toUtf8());
}

void startChild(QProcess& child, const QString& folder, const char* edit, const QString& go,
                const QString& file = {}, QProcessEnvironment env = QProcessEnvironment::systemEnvironment())
{
    env.insert(QStringLiteral("KUTA_CHILD_FOLDER"), folder);
    env.insert(QStringLiteral("KUTA_CHILD_EDIT"), QString::fromLatin1(edit));
    env.insert(QStringLiteral("KUTA_CHILD_GO"), go);
    env.insert(QStringLiteral("KUTA_CHILD_FILE"), file);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ChildProcess.CloseACheckWindowOfTheEnvironment")});
}

} // namespace

// Stopped dead at each step of its close, the other instance leaves every line old or
// new, every sheet whole, the sheets appended once each.
TEST(CheckLiveWrite, AStopAtAnyStepLeavesEverySheetWhole)
{
    const QByteArray loaded = fenSheets(1, 20);
    const QByteArray appended = fenSheet(901) + "\r\n" + fenSheet(902) + "\r\n";
    struct Stop
    {
        const char* edit;
        const char* step;
        QByteArray file; // after the stop
    };
    const Stop stops[] = {
        {"c1,c3", "sheet written", corrected(loaded, 0, "ÇOCUK") + appended},
        {"d1", "sheet written", blanked(loaded, 0) + appended},
        {"a,a", "sheet appended", loaded + appended + addedSheet()},
        {"c1,a", "sheet appended", corrected(loaded, 0, "ÇOCUK") + appended + addedSheet()},
    };
    for (const Stop& s : stops) {
        SCOPED_TRACE(std::string(s.edit) + " stopped at " + s.step);
        test::TempFolder folder;
        const QString path = folder.file("sinav.dat");
        ASSERT_TRUE(test::writeBytes(path, loaded));
        // The child's own installation in the folder too: what its stop leaves goes with it.
        const QByteArray tmp = qgetenv("TMPDIR");
        qputenv("KUTA_CHILD_EDIT", s.edit);
        qputenv("TMPDIR", QFile::encodeName(folder.path()));
        const int stopped =
            test::runChildStoppedAt("CloseACheckWindowOfTheEnvironment", folder.path(), s.step);
        qunsetenv("KUTA_CHILD_EDIT");
        if (tmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmp);
        ASSERT_EQ(stopped, 9);
        EXPECT_EQ(test::readBytes(path), s.file);
    }
}

// Two instances close windows on the same file at the same moment: when they changed
// different sheets both write, whichever comes first; when they changed the same sheet
// the second is told and writes nothing. The sheets appended meanwhile stay.
TEST(CheckLiveWrite, TwoInstancesClosingTheSameFileAtOnce)
{
    const QByteArray loaded = fenSheets(1, kSheets);
    const QByteArray appended = fenSheet(901) + "\r\n" + fenSheet(902) + "\r\n";
    struct Case
    {
        const char* childEdit;
        QByteArray both; // the file when both write
    } cases[] = {
        {"c1,c3", corrected(corrected(corrected(loaded, 0, "ÇOCUK"), 2, "ÇOCUK"), 1, "ANNE") + appended},
        {"d1", corrected(blanked(loaded, 0), 1, "ANNE") + appended},
        {"c2", {}},
    };
    for (const Case& c : cases)
        for (int trial = 0; trial < 3; ++trial) {
            SCOPED_TRACE(std::string(c.childEdit) + " trial " + std::to_string(trial));
            test::CheckingFixture f;
            const QString path = f.dataFile(loaded);
            const QString go = f.folder.file("go");
            // This one corrects sheet 2, then the other loads the file.
            SheetCheckForm* w = f.open(ExamType::Fen, path);
            ASSERT_NE(w, nullptr);
            w->nextRecord();
            w->box(0)->setText(QStringLiteral("ANNE"));
            ASSERT_TRUE(w->save());
            QProcess child;
            startChild(child, f.folder.path(), c.childEdit, go);
            QElapsedTimer t;
            t.start();
            while (!QFile::exists(f.folder.file("ready")) && t.elapsed() < 60000 &&
                   child.state() != QProcess::NotRunning)
                QThread::msleep(1);
            ASSERT_TRUE(QFile::exists(f.folder.file("ready")));
            f.dialogs.clear();
            f.dialogs.answer(ui::Answer::Cancel);
            ASSERT_TRUE(test::writeBytes(go, {}));
            click(w, "Image1");
            ASSERT_TRUE(child.waitForFinished(60000));
            EXPECT_EQ(child.exitCode(), 0);
            EXPECT_EQ(f.form(), nullptr);
            const QString toldHere = f.dialogs.texts().join(u'\n');
            const QString toldThere = QString::fromUtf8(test::readBytes(f.folder.file("told")));
            const bool hereChanged = toldHere.contains("başka bir programca değiştirilmiş");
            const bool thereChanged = toldThere.contains("başka bir programca değiştirilmiş");
            if (!c.both.isEmpty()) {
                EXPECT_FALSE(hereChanged || thereChanged) << toldHere.toStdString() << "\n"
                                                          << toldThere.toStdString();
                EXPECT_EQ(test::readBytes(path), c.both);
                continue;
            }
            EXPECT_NE(hereChanged, thereChanged) << toldHere.toStdString() << "\n" << toldThere.toStdString();
            EXPECT_EQ(test::readBytes(path),
                      (thereChanged ? corrected(loaded, 1, "ANNE") : corrected(loaded, 1, "ÇOCUK")) +
                          appended);
        }
}

// The close run as a user who does not own the file (a 666 data file of the superuser's,
// in a folder that user may not write to), while the reader keeps the file open and
// appends: the close takes no lease, makes no copy and renames nothing, so it needs no
// more than the right to write the file; every change goes in, nothing is refused, and
// every sheet stays once.
TEST(CheckLiveWrite, AUserWhoDoesNotOwnTheFileCloses)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can play another user";
    constexpr uid_t kNobody = 65534;
    const QByteArray loaded = fenSheets(1, 200);
    test::TempFolder root;
    const QString data = root.file("veri"), shared = root.file("ortak");
    ASSERT_TRUE(QDir().mkpath(data) && QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
    for (const Reader::Way way : {Reader::Way::Holding, Reader::Way::Reopening}) {
        SCOPED_TRACE(way == Reader::Way::Holding ? "kept open" : "opened for each sheet");
        const QString path = data + QStringLiteral("/sinav.dat");
        ASSERT_TRUE(test::writeBytes(path, loaded));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
        QFile::remove(shared + QStringLiteral("/told"));

        Reader reader(path, way, 10001);
        reader.start();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), shared);
        env.insert(QStringLiteral("HOME"), shared);
        child.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                ::_exit(3);
        });
        startChild(child, shared, "c1,d3,a", {}, path, env);
        ASSERT_TRUE(child.waitForFinished(120000));
        reader.waitFor(3);
        reader.stop();
        EXPECT_EQ(child.exitCode(), 0);
        const QString told = QString::fromUtf8(test::readBytes(shared + QStringLiteral("/told")));
        EXPECT_TRUE(told.isEmpty() || told.contains("kağıt eklenmiş; bu kağıtlar dosyanın sonunda korundu"))
            << told.toStdString();
        const QByteArray appended = fenSheet(901) + "\r\n" + fenSheet(902) + "\r\n";
        const Edit e{"", {}, blanked(corrected(loaded, 0, "ÇOCUK"), 2), true};
        // The child's two sheets went in among the reader's, in one write.
        QByteArray file = test::readBytes(path);
        const qsizetype at = file.indexOf(appended, loaded.size());
        ASSERT_GE(at, 0);
        file.remove(at, appended.size());
        expectWrittenAndAppended(file, e, reader.written());
        struct stat st = {};
        ASSERT_EQ(::stat(QFile::encodeName(shared + QStringLiteral("/told")).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, kNobody); // the child ran as that user
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, 0u); // the same file, never replaced
        EXPECT_EQ(QDir(data).entryList(QDir::Files | QDir::Hidden), QStringList{"sinav.dat"});
    }
}

// The close on a folder whose file system refuses locks (ENOLCK, as a network folder
// without its lock service gives it), while the reader keeps the file open or opens it
// for each sheet: the close holds the file without the lock and writes every change;
// nothing is refused and every sheet stays once. This test holds a lock of its own on
// the file all the while: a close that took locks would wait for it and be refused.
TEST(CheckLiveWrite, AFolderWithoutLocksCloses)
{
#if !defined(__x86_64__)
    GTEST_SKIP() << "the refused locks are made for x86-64 system calls";
#else
    const QByteArray loaded = fenSheets(1, 200);
    for (const Reader::Way way : {Reader::Way::Holding, Reader::Way::Reopening}) {
        SCOPED_TRACE(way == Reader::Way::Holding ? "kept open" : "opened for each sheet");
        test::TempFolder folder;
        const QString path = folder.file("sinav.dat");
        ASSERT_TRUE(test::writeBytes(path, loaded));
        const int held = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);

        Reader reader(path, way, 10001);
        reader.start();
        QProcess child;
        child.setChildProcessModifier([] {
            // Every flock of the child is refused as by a file system without locks.
            struct sock_filter filter[] = {
                BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
                BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_flock, 0, 1),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOLCK),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            };
            struct sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
            if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
                ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
                ::_exit(3);
        });
        startChild(child, folder.path(), "c1,d3,a", {}, path);
        ASSERT_TRUE(child.waitForFinished(120000));
        reader.waitFor(3);
        reader.stop();
        ::close(held);
        EXPECT_EQ(child.exitCode(), 0);
        const QString told = QString::fromUtf8(test::readBytes(folder.file("told")));
        EXPECT_TRUE(told.isEmpty() || told.contains("kağıt eklenmiş; bu kağıtlar dosyanın sonunda korundu"))
            << told.toStdString();
        const QByteArray appended = fenSheet(901) + "\r\n" + fenSheet(902) + "\r\n";
        const Edit e{"", {}, blanked(corrected(loaded, 0, "ÇOCUK"), 2), true};
        QByteArray file = test::readBytes(path);
        const qsizetype at = file.indexOf(appended, loaded.size());
        ASSERT_GE(at, 0);
        file.remove(at, appended.size());
        expectWrittenAndAppended(file, e, reader.written());
    }
#endif
}
