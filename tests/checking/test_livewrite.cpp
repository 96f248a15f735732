// A checking window's close while the optical reader goes on appending to the window's
// file, and while another instance closes a window on the same file: no sheet appended
// is lost or doubled, a reader that keeps the file open goes on writing into the file
// the program reads, a stop at any step leaves every sheet whole, and of two closes at
// the same moment the second is told and writes nothing.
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
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace kuta;
using namespace kuta::checking;
using app::ExamType;
using test::click;
using test::line;

namespace {

constexpr int kSheets = 2000;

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
    return sheets.replace(qsizetype(index) * 205, 20,
                          text::encode(QString::fromUtf8(name)).leftJustified(20, ' '));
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
        const qsizetype until = written().size() + qsizetype(n) * 205;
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

// What the window does before its close, and the file it then writes (before what the
// reader appended).
struct Edit
{
    const char* name;
    std::function<void(test::CheckingFixture&, SheetCheckForm*)> make;
    QByteArray written; // the file written
    bool layoutKept;    // in place
};

std::vector<Edit> edits(const QByteArray& loaded)
{
    return {
        {"a name corrected",
         [](test::CheckingFixture&, SheetCheckForm* w) {
             w->box(0)->setText(QStringLiteral("DÜZELDİ"));
             ASSERT_TRUE(w->save());
         },
         corrected(loaded, 0, "DÜZELDİ"), true},
        {"a sheet deleted",
         [](test::CheckingFixture& f, SheetCheckForm* w) {
             f.dialogs.answer(ui::Answer::Ok);
             click(w, "Image10");
         },
         loaded.mid(205), false},
        {"a sheet added",
         [](test::CheckingFixture&, SheetCheckForm* w) {
             w->newRecord();
             for (const RecordBox& b : w->member().boxes)
                 if (b.required)
                     w->box(b.index)->setText(QStringLiteral("1"));
             w->box(0)->setText(QStringLiteral("YENİ"));
             w->box(w->member().bookletBox)->setText(QStringLiteral("A"));
             ASSERT_TRUE(w->save());
         },
         {},
         false},
    };
}

// The file after the close: `written` (the window's sheets; for an added sheet, the
// loaded ones and a new one) followed by exactly what the reader appended.
void expectWrittenThenAppended(const QByteArray& file, const Edit& e, const QByteArray& loaded,
                               const QByteArray& appended)
{
    QByteArray written = e.written;
    if (written.isEmpty()) { // the added sheet: as the window makes it
        written = loaded + file.mid(loaded.size(), 205);
        EXPECT_TRUE(written.endsWith("\r\n"));
        EXPECT_TRUE(written.sliced(loaded.size()).startsWith(text::encode(QStringLiteral("YENİ"))));
    }
    ASSERT_EQ(file.size(), written.size() + appended.size());
    EXPECT_TRUE(file.startsWith(written));
    EXPECT_TRUE(file.sliced(written.size()) == appended) << "the appended sheets are not as written";
}

} // namespace

// The reader appends a sheet every millisecond (opening the file for each sheet, or for
// each half of one, or keeping it open) while the window closes.
TEST(CheckLiveWrite, SheetsTheReaderAppendsWhileTheWindowClosesAreKept)
{
    const QByteArray loaded = fenSheets(1, kSheets);
    for (const Edit& e : edits(loaded))
        for (const Reader::Way way : {Reader::Way::Reopening, Reader::Way::Halves, Reader::Way::Holding}) {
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
            // A reader that keeps the file open would write into a file replaced: the
            // close that changes the layout waits for it, and the user may stay.
            const bool refused = way == Reader::Way::Holding && !e.layoutKept;
            if (refused)
                f.dialogs.answer(ui::Answer::Ok);
            click(w, "Image1");
            reader.waitFor(3);
            if (refused) {
                EXPECT_EQ(f.form(), w);
                EXPECT_TRUE(
                    f.dialogs.lastText().contains("başka bir program dosyayı yazmak için açık tutuyor"))
                    << f.dialogs.lastText().toStdString();
                reader.stop();
                EXPECT_EQ(test::readBytes(path), loaded + reader.written());
                // The reader done, the close writes.
                f.dialogs.clear();
                click(w, "Image1");
            }
            reader.stop();
            EXPECT_EQ(f.form(), nullptr);
            expectWrittenThenAppended(test::readBytes(path), e, loaded, reader.written());
            EXPECT_EQ(QDir(f.folder.path()).entryList({"*.tmp"}, QDir::Files | QDir::Hidden), QStringList());
        }
}

namespace {

// Run at each step of a close (a stop point), for the test that appends there.
std::function<void(const char*)> atStep;

} // namespace

// A sheet appended at each step of the close: before the copy is named, before the
// rename, after it, after each sheet written in place; through a file kept open too.
TEST(CheckLiveWrite, ASheetAppendedAtEveryStepOfTheCloseIsKept)
{
    const QByteArray loaded = fenSheets(1, 20);
    for (const Edit& e : edits(loaded)) {
        SCOPED_TRACE(e.name);
        test::CheckingFixture f;
        const QString path = f.dataFile(loaded);
        SheetCheckForm* w = f.open(ExamType::Fen, path);
        ASSERT_NE(w, nullptr);
        e.make(f, w);
        if (e.layoutKept) { // and a second sheet corrected, so there are two steps
            w->nextRecord();
            w->nextRecord();
            w->box(0)->setText(QStringLiteral("İKİNCİ"));
            ASSERT_TRUE(w->save());
        }
        const int held = e.layoutKept ? ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND) : -1;
        QStringList steps;
        QByteArray appended; // in the order they must stand
        std::vector<std::thread> late;
        int next = 501;
        atStep = [&](const char* step) {
            steps << QString::fromLatin1(step);
            const QByteArray sheet = fenSheet(next++) + "\r\n";
            if (held >= 0) {
                ASSERT_EQ(::write(held, sheet.constData(), size_t(sheet.size())), sheet.size());
            } else if (std::strcmp(step, "renamed") == 0 || std::strcmp(step, "carried") == 0) {
                // Into the new file, whose opener may wait until the old one's bytes are in.
                late.emplace_back([&path, sheet] { appendOnce(path, sheet); });
                return;
            } else {
                appendOnce(path, sheet);
            }
            appended += sheet;
        };
        dao::setStopPointHook([](const char* step) { atStep(step); });
        f.dialogs.clear();
        click(w, "Image1");
        dao::setStopPointHook(nullptr);
        for (std::thread& t : late)
            t.join();
        if (held >= 0)
            ::close(held);
        EXPECT_EQ(f.form(), nullptr);
        QByteArray file = test::readBytes(path);
        if (e.layoutKept) {
            EXPECT_EQ(steps, QStringList({"sheet written", "sheet written"}));
            expectWrittenThenAppended(file, {e.name, {}, corrected(e.written, 2, "İKİNCİ"), true}, loaded,
                                      appended);
            EXPECT_EQ(f.dialogs.texts(), QStringList());
        } else {
            EXPECT_EQ(steps, QStringList({"copy written", "copy named", "renamed", "carried"}));
            // The two appended after the rename come last, in the order they came.
            const QByteArray s503 = fenSheet(503) + "\r\n", s504 = fenSheet(504) + "\r\n";
            const QByteArray last = file.right(2 * 205);
            EXPECT_TRUE(last == s503 + s504 || last == s504 + s503);
            file.chop(last.size());
            expectWrittenThenAppended(file, e, loaded, appended);
            EXPECT_TRUE(f.dialogs.lastText().contains("dosyasına 2 kağıt eklenmiş"))
                << f.dialogs.lastText().toStdString();
        }
    }
}

// ---- a second instance of the program, as a child process of this test

namespace {

// The child: closes a window on sinav.dat of its folder after what KUTA_CHILD_EDIT says
// ("corrected": sheets 1 and 3 renamed; "deleted": sheet 1 deleted), with sheets 901
// and 902 appended after its load. With KUTA_CHILD_GO set, it says it is ready (a file
// "ready") and closes when that file appears. It writes what it was told into "told".
TEST(ChildProcess, CloseACheckWindowOfTheEnvironment)
{
    const QString folder = test::childFolder();
    if (folder.isEmpty())
        GTEST_SKIP() << "only run as the child of a test";
    test::CheckingFixture f;
    const QString path = QDir(folder).filePath("sinav.dat");
    SheetCheckForm* w = f.open(ExamType::Fen, path);
    ASSERT_NE(w, nullptr);
    if (qgetenv("KUTA_CHILD_EDIT") == "corrected") {
        w->box(0)->setText(QStringLiteral("ÇOCUK"));
        ASSERT_TRUE(w->save());
        w->nextRecord();
        w->nextRecord();
        w->box(0)->setText(QStringLiteral("ÇOCUK"));
        ASSERT_TRUE(w->save());
    } else {
        f.dialogs.answer(ui::Answer::Ok);
        click(w, "Image10");
    }
    appendOnce(path, fenSheet(901) + "\r\n" + fenSheet(902) + "\r\n");
    const QString go = qEnvironmentVariable("KUTA_CHILD_GO");
    if (!go.isEmpty()) {
        ASSERT_TRUE(test::writeBytes(QDir(folder).filePath("ready"), {}));
        while (!QFile::exists(go))
            std::this_thread::yield();
    }
    f.dialogs.clear();
    f.dialogs.answer(ui::Answer::Cancel); // a file changed is left as it is
    click(w, "Image1");
    EXPECT_EQ(f.form(), nullptr);
    test::writeBytes(QDir(folder).filePath("told"), f.dialogs.texts().join(u'\n').toUtf8());
}

void startChild(QProcess& child, const QString& folder, const char* edit, const QString& go)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KUTA_CHILD_FOLDER"), folder);
    env.insert(QStringLiteral("KUTA_CHILD_EDIT"), QString::fromLatin1(edit));
    env.insert(QStringLiteral("KUTA_CHILD_GO"), go);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ChildProcess.CloseACheckWindowOfTheEnvironment")});
}

} // namespace

// Stopped dead at each step of its close, the other instance leaves the file old or new,
// every sheet whole, the sheets appended once each.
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
        {"corrected", "sheet written", corrected(loaded, 0, "ÇOCUK") + appended},
        {"deleted", "copy written", loaded + appended},
        {"deleted", "copy named", loaded + appended},
        {"deleted", "renamed", loaded.mid(205) + appended},
        {"deleted", "carried", loaded.mid(205) + appended},
    };
    for (const Stop& s : stops) {
        SCOPED_TRACE(s.step);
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

// Two instances close windows on the same file at the same moment: one writes, the
// other is told the file changed and writes nothing; the file holds the first one's
// sheets and every sheet appended.
TEST(CheckLiveWrite, TwoInstancesClosingTheSameFileOneAfterTheOther)
{
    const QByteArray loaded = fenSheets(1, kSheets);
    const QByteArray appended = fenSheet(901) + "\r\n" + fenSheet(902) + "\r\n";
    for (const char* childEdit : {"corrected", "deleted"})
        for (int trial = 0; trial < 4; ++trial) {
            SCOPED_TRACE(std::string(childEdit) + " trial " + std::to_string(trial));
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
            startChild(child, f.folder.path(), childEdit, go);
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
            const QString toldHere = f.dialogs.texts().join(u'\n');
            const QString toldThere = QString::fromUtf8(test::readBytes(f.folder.file("told")));
            const bool hereChanged = toldHere.contains("başka bir programca değiştirilmiş");
            const bool thereChanged = toldThere.contains("başka bir programca değiştirilmiş");
            EXPECT_NE(hereChanged, thereChanged) << toldHere.toStdString() << "\n" << toldThere.toStdString();
            const QByteArray childWrote = std::strcmp(childEdit, "corrected") == 0
                                              ? corrected(corrected(loaded, 0, "ÇOCUK"), 2, "ÇOCUK")
                                              : loaded.mid(205);
            EXPECT_EQ(test::readBytes(path),
                      (thereChanged ? corrected(loaded, 1, "ANNE") : childWrote) + appended);
        }
}
