// A checking window's close while the optical reader goes on appending to the window's
// file, and while another instance closes a window on the same file. The close never
// replaces the file: whether the reader keeps the file open or opens it for each write,
// whoever owns the file, no sheet appended is lost or doubled and nothing is refused; a
// stop at any step leaves every sheet whole; two instances that changed different sheets
// both write, and of two that changed the same sheet the second is told.
#include "checkfixture.h"

#include "common/diskfaults.h"
#include "common/failingcalls.h"
#include "common/otherprogram.h"
#include "common/rows.h"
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
#include <map>
#include <mutex>
#include <optional>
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

// The optical reader on another thread: a sheet every millisecond (or every `paceMs`),
// numbered on from `first`, until stopped.
class Reader
{
public:
    enum class Way {
        Reopening,     // opens the file for each sheet
        Halves,        // opens it for each half of a sheet
        Holding,       // keeps it open
        AtItsPosition, // keeps it open without append mode, each sheet after its last
        SeekingTheEnd, // opens it for each sheet without append mode, writes `delayMs` after seeking the end
        CrLfApart,     // opens it for the sheet and its CR, then for its LF
    };
    Reader(const QString& path, Way way, int first, int delayMs = 0, int paceMs = 1)
        : path_(path), way_(way), next_(first), delayMs_(delayMs), paceMs_(paceMs)
    {
    }
    ~Reader() { stop(); }

    void start()
    {
        const QByteArray name = QFile::encodeName(path_);
        if (way_ == Way::Holding)
            fd_ = ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (way_ == Way::AtItsPosition) {
            fd_ = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
            ::lseek(fd_, 0, SEEK_END);
        }
        thread_ = std::thread([this, name] {
            while (!stop_) {
                const QByteArray sheet = fenSheet(next_++) + "\r\n";
                if (way_ == Way::Holding || way_ == Way::AtItsPosition)
                    EXPECT_EQ(::write(fd_, sheet.constData(), size_t(sheet.size())), sheet.size());
                else if (way_ == Way::Halves) {
                    appendOnce(path_, QByteArrayView(sheet).first(100));
                    std::this_thread::sleep_for(std::chrono::microseconds(300));
                    appendOnce(path_, QByteArrayView(sheet).sliced(100));
                } else if (way_ == Way::CrLfApart) {
                    appendOnce(path_, QByteArrayView(sheet).chopped(1));
                    std::this_thread::sleep_for(std::chrono::microseconds(300));
                    appendOnce(path_, "\n");
                } else if (way_ == Way::SeekingTheEnd) {
                    const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
                    ::lseek(fd, 0, SEEK_END);
                    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs_));
                    EXPECT_EQ(::write(fd, sheet.constData(), size_t(sheet.size())), sheet.size());
                    ::close(fd);
                } else
                    appendOnce(path_, sheet);
                {
                    std::lock_guard lock(mutex_);
                    written_ += sheet;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(paceMs_));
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
    int delayMs_;
    int paceMs_;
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

// A sheet appended at each step of the close: after each sheet written in place, right
// before the window's sheets are appended (in one write) and after; through a file kept
// open and opened for each sheet. The close, which found the file going on past its sheets
// while it held its turn, says that another program wrote, and refuses nothing.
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
        const test::AtStep atStep([&](const char* step) {
            steps << QString::fromLatin1(step);
            if (std::strcmp(step, "sheets appended") == 0) // the window's sheets went in before
                expected += addedSheet("YENİ A") + addedSheet("YENİ B");
            const QByteArray sheet = fenSheet(next++) + "\r\n";
            if (held >= 0)
                ASSERT_EQ(::write(held, sheet.constData(), size_t(sheet.size())), sheet.size());
            else
                appendOnce(path, sheet);
            expected += sheet;
        });
        f.dialogs.clear();
        click(w, "Image1");
        if (held >= 0)
            ::close(held);
        EXPECT_EQ(f.form(), nullptr);
        EXPECT_EQ(steps, QStringList({"file locked", "sheet written", "sheet written", "sheet written",
                                      "appending", "sheets appended", "appended sheets read back"}));
        EXPECT_EQ(test::readBytes(path), expected);
        ASSERT_EQ(f.dialogs.count(), 1);
        EXPECT_TRUE(f.dialogs.lastText().startsWith("Pencere açıkken " + path +
                                                    " dosyasına başka bir program da yazdı. Pencerede "
                                                    "eklenen 2 kağıt dosyanın sonuna yazıldı ve geri "
                                                    "okundu. Ancak"))
            << f.dialogs.lastText().toStdString();
    }
}

namespace {

// The sheets of a file as every reader splits them, and how many times each stands there.
std::map<QByteArray, int> sheetsIn(const QByteArray& file)
{
    std::map<QByteArray, int> sheets;
    for (const text::DataLine& l : text::dataLines(file))
        ++sheets[text::encode(l.text)];
    return sheets;
}

// A Fen check window on `path` with two sheets added, "YENİ A" and "YENİ B".
SheetCheckForm* openWithTwoAdded(test::CheckingFixture& f, const QString& path)
{
    SheetCheckForm* w = f.open(ExamType::Fen, path);
    if (!w)
        return nullptr;
    addSheet(w, QStringLiteral("YENİ A"));
    addSheet(w, QStringLiteral("YENİ B"));
    return w;
}

// The Fen window on `path` with three changes made: the first sheet's name corrected to
// DÜZELDİ, sheet 3 deleted and a sheet added (addedSheet); null when it doesn't open.
SheetCheckForm* openAndChange(test::CheckingFixture& f, const QString& path)
{
    SheetCheckForm* w = f.open(ExamType::Fen, path);
    if (!w)
        return nullptr;
    w->box(0)->setText(QStringLiteral("DÜZELDİ"));
    EXPECT_TRUE(w->save());
    find(w, 3);
    f.dialogs.answer(ui::Answer::Ok);
    click(w, "Image10");
    addSheet(w);
    return w;
}

// The Fen window on `path` with a sheet to append: one added (`adds`), or the first sheet,
// too short for its Sosyal answers, corrected there (CBA), which moves it to the end; null
// when it doesn't open.
SheetCheckForm* openToAppend(test::CheckingFixture& f, const QString& path, bool adds)
{
    SheetCheckForm* w = f.open(ExamType::Fen, path);
    if (!w)
        return nullptr;
    if (adds)
        addSheet(w);
    else {
        w->box(7)->setText(QStringLiteral("CBA"));
        EXPECT_TRUE(w->save());
    }
    return w;
}

} // namespace

// Readers that do not append: one that keeps the file open and writes each sheet after
// its last, ones that seek the end and write 0, 1 and 5 ms later, one that writes a sheet
// in two pieces and one that writes its CR and LF apart; all of them threads of this
// process, which the close does not take for other programs. The close reads back what it
// appended: every sheet it added or moved (a correction too long for its line) stands in
// the file once on a line of its own, or the close says it isn't there and names the line
// to look at (it appends nothing again); every sheet of the reader's stands there once,
// and nothing else.
TEST(CheckLiveWrite, ReadersThatDoNotAppendLoseNoSheet)
{
    // Sheet 1 too short for its Sosyal answers: their correction moves it to the end.
    QByteArray loaded = fenSheets(1, 200);
    loaded.replace(140, 63, "");
    const QByteArray moved = QByteArray(fenSheet(1)).replace(140, 3, "CBA");
    struct Way
    {
        Reader::Way way;
        int delayMs;
        const char* name;
    } const ways[] = {
        {Reader::Way::AtItsPosition, 0, "at its own position"},
        {Reader::Way::SeekingTheEnd, 0, "seeking the end, writing at once"},
        {Reader::Way::SeekingTheEnd, 1, "seeking the end, writing 1 ms later"},
        {Reader::Way::SeekingTheEnd, 5, "seeking the end, writing 5 ms later"},
        {Reader::Way::Halves, 0, "a sheet in two pieces"},
        {Reader::Way::CrLfApart, 0, "CR and LF apart"},
    };
    for (const Way& way : ways)
        for (const bool adds : {true, false}) {
            SCOPED_TRACE(std::string(way.name) + (adds ? ", a sheet added" : ", a correction moved"));
            test::CheckingFixture f;
            const QString path = f.dataFile(loaded);
            SheetCheckForm* w = openToAppend(f, path, adds);
            ASSERT_NE(w, nullptr);
            Reader reader(path, way.way, 10001, way.delayMs);
            reader.start();
            reader.waitFor(3);
            f.dialogs.clear();
            f.dialogs.answer(ui::Answer::Cancel); // "Yazmadan Kapat"
            click(w, "Image1");
            reader.waitFor(3);
            reader.stop();
            EXPECT_EQ(f.form(), nullptr);
            const QString told = f.dialogs.texts().join(u'\n');
            std::map<QByteArray, int> sheets = sheetsIn(test::readBytes(path));
            for (const auto& [sheet, times] : sheetsIn(reader.written())) {
                EXPECT_EQ(sheets[sheet], 1) << sheet.left(30).toStdString();
                sheets.erase(sheet);
            }
            const QByteArray mine = adds ? addedSheet().chopped(2) : moved;
            const QByteArray old = loaded.left(140);
            if (sheets[mine] == 0) {
                EXPECT_TRUE(told.contains("Dosyaya yazılamayanlar: ") && told.contains("satıra bakın)."))
                    << told.toStdString();
                if (!adds) { // the old line stays
                    EXPECT_EQ(sheets[old], 1);
                }
            } else {
                EXPECT_EQ(sheets[mine], 1);
                EXPECT_FALSE(told.contains("yazılamadı")) << told.toStdString();
                if (!adds) {
                    EXPECT_EQ(sheets.count(old), 0u);
                }
            }
            sheets.erase(mine);
            if (!adds)
                sheets.erase(old);
            // The other loaded sheets, and nothing else.
            int others = 0;
            for (const auto& [sheet, times] : sheets) {
                EXPECT_EQ(times, 1) << sheet.left(30).toStdString();
                others += times;
            }
            EXPECT_EQ(others, adds ? 200 : 199);
        }
}

// Readers at an optical reader's pace (a sheet every 300 ms to 1.5 s) that the close
// can't see (threads of this process, as a program on another machine): one that writes
// at its own position, one that seeks the end and writes a moment later. The read-back
// catches what it can, and the close says nothing false: the added sheet stands in the
// file once, or the close said it was written over, or that a program it can't see may
// still write over it. No line of the file is two sheets run together, and every sheet of
// the reader's stands there once.
TEST(CheckLiveWrite, ReadersAtAReadersPace)
{
    const QByteArray loaded = fenSheets(1, 50);
    struct Pace
    {
        Reader::Way way;
        int delayMs, paceMs;
        const char* name;
    } const paces[] = {
        {Reader::Way::AtItsPosition, 0, 300, "at its own position, every 300 ms"},
        {Reader::Way::AtItsPosition, 0, 1500, "at its own position, every 1.5 s"},
        {Reader::Way::SeekingTheEnd, 60, 700, "seeking the end, writing 60 ms later, every 700 ms"},
    };
    for (const Pace& pace : paces) {
        SCOPED_TRACE(pace.name);
        test::CheckingFixture f;
        const QString path = f.dataFile(loaded);
        SheetCheckForm* w = f.open(ExamType::Fen, path);
        ASSERT_NE(w, nullptr);
        addSheet(w);
        Reader reader(path, pace.way, 10001, pace.delayMs, pace.paceMs);
        reader.start();
        reader.waitFor(1); // the file grew while the window was open
        f.dialogs.clear();
        f.dialogs.answer(ui::Answer::Cancel); // "Yazmadan Kapat", should it be asked
        click(w, "Image1");
        EXPECT_EQ(f.form(), nullptr);
        reader.waitFor(2);
        reader.stop();
        const QString told = f.dialogs.texts().join(u'\n');
        std::map<QByteArray, int> sheets = sheetsIn(test::readBytes(path));
        for (const auto& [sheet, times] : sheetsIn(loaded + reader.written())) {
            EXPECT_EQ(sheets[sheet], times) << sheet.left(30).toStdString();
            sheets.erase(sheet);
        }
        const QByteArray mine = addedSheet().chopped(2);
        const int added = sheets[mine];
        sheets.erase(mine);
        EXPECT_TRUE(sheets.empty()) << sheets.begin()->first.left(30).toStdString();
        EXPECT_LE(added, 1);
        if (added == 0) {
            EXPECT_TRUE(told.contains("başka bir program eklenen kağıtların yerine yazdı") ||
                        told.contains("başka bir bilgisayardan ya da başka bir kullanıcı olarak"))
                << told.toStdString();
        }
    }
}

// A program the close can't see (it writes at its own position) writes a line of its own
// over the sheet the close appended, before the read-back: lines of 196, 202, 203 and 210
// characters, written 0, 10, 40 and 100 bytes into the sheet; the sheet added, or a
// correction moved to the end. The close changes none of that program's bytes and
// appends nothing again, nor does a later close of the window: the file holds what the
// close wrote with the other line over it, a moved correction's old line still there; the
// sheet is told not written, with the line to look at, at every close.
TEST(CheckLiveWrite, ASheetWrittenOverIsLeftAsItIsAndItsLineNamed)
{
    const QByteArray sheets = fenSheets(1, 20);
    // Sheet 1 too short for its Sosyal answers: their correction moves it to the end.
    const QByteArray shortFirst = QByteArray(sheets).remove(140, 63);
    const QByteArray moved = QByteArray(fenSheet(1)).replace(140, 3, "CBA") + "\r\n";
    for (const bool adds : {true, false})
        for (const int length : {196, 202, 203, 210})
            for (const int into : {0, 10, 40, 100}) {
                SCOPED_TRACE(std::string(adds ? "added" : "moved") + ", a line of " + std::to_string(length) +
                             ", " + std::to_string(into) + " bytes in");
                const QByteArray loaded = adds ? sheets : shortFirst;
                const QByteArray other = fenSheet(10001).leftJustified(length, 'X', true) + "\r\n";
                test::CheckingFixture f;
                const QString path = f.dataFile(loaded);
                SheetCheckForm* w = openToAppend(f, path, adds);
                ASSERT_NE(w, nullptr);
                int looks = 0;
                const test::AtStep step([&](const char* point) {
                    if (std::strcmp(point, "appended sheets read back") != 0 || ++looks != 1)
                        return;
                    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
                    ASSERT_GE(fd, 0);
                    EXPECT_EQ(
                        ::pwrite(fd, other.constData(), size_t(other.size()), off_t(loaded.size() + into)),
                        other.size());
                    ::close(fd);
                });
                const QByteArray wrote = loaded + (adds ? addedSheet() : moved);
                const QByteArray left = wrote.first(loaded.size() + into) + other +
                                        wrote.mid(loaded.size() + into + other.size());
                const QString named =
                    QStringLiteral(
                        "Dosyaya yazılamayanlar: %1 (%2: dosyanın 21. satırında başka bir programın "
                        "yazdıklarıyla karıştı, satıra bakın).")
                        .arg(adds ? QStringLiteral("1 YENİ") : QStringLiteral("00001 ÖĞRENCİ"),
                             adds ? QStringLiteral("ekleme") : QStringLiteral("düzeltme"));
                // "Pencerede Kal", then a second close: the sheet is named again with its
                // line and appended nowhere, and the window says to reopen it.
                for (const ui::Answer answer : {ui::Answer::Ok, ui::Answer::Cancel}) {
                    f.dialogs.clear();
                    f.dialogs.answer(answer); // "Pencerede Kal", then "Yazmadan Kapat"
                    click(w, "Image1");
                    EXPECT_EQ(f.form(), answer == ui::Answer::Ok ? w : nullptr);
                    EXPECT_EQ(looks, 1);
                    EXPECT_EQ(test::readBytes(path), left);
                    const QString told = f.dialogs.lastText();
                    EXPECT_TRUE(told.contains(named)) << told.toStdString();
                    EXPECT_TRUE(told.contains("pencereyi yazmadan kapatıp yeniden açın"))
                        << told.toStdString();
                    EXPECT_FALSE(told.contains("yazıldı")) << told.toStdString();
                }
            }
}

// What is left of a sheet the close appended that another program wrote over (a line of
// its own written into it before the read-back) is named at every later close and never
// counted among the sheets another program added: at a later close, after a reader
// appended two sheets, the count is those two.
TEST(CheckLiveWrite, WhatIsLeftOfASheetWrittenOverIsNoAddedSheet)
{
    const QByteArray loaded = fenSheets(1, 20);
    const QByteArray readers = fenSheet(10002) + "\r\n" + fenSheet(10003) + "\r\n";
    // The other line: its length, and how far into the appended sheet it was written.
    const std::pair<int, int> cases[] = {{203, 10}, {202, 40}, {210, 100}};
    for (const auto& [length, into] : cases) {
        SCOPED_TRACE("a line of " + std::to_string(length) + ", " + std::to_string(into) + " bytes in");
        test::CheckingFixture f;
        const CheckMember& m = *checkMemberFor(ExamType::Fen);
        dao::Database& db = *memberDatabase(f.state(), m);
        const QString path = f.dataFile(loaded);
        LoadResult l = loadSheetFile(db, m, f.state(), path);
        ASSERT_EQ(l.outcome, LoadOutcome::Loaded);
        test::addRow(&db, app::info(ExamType::Fen).stagingTable,
                     {{"E_Adi", QStringLiteral("YENİ")}, {"E_DERNO", "00009"}, {"E_Kt", "A"}});
        ASSERT_TRUE(readSheets(db, m, f.state(), l.sheets));
        const QByteArray other = fenSheet(10001).leftJustified(length, 'X', true) + "\r\n";
        bool over = false;
        const test::AtStep step([&](const char* point) {
            if (over || std::strcmp(point, "appended sheets read back") != 0)
                return;
            over = true;
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            EXPECT_EQ(::pwrite(fd, other.constData(), size_t(other.size()), off_t(loaded.size() + into)),
                      other.size());
            ::close(fd);
        });
        const WriteResult first = writeBackSheets(m, f.state(), path, l.sheets);
        ASSERT_TRUE(over);
        ASSERT_TRUE(first.writtenOver);
        EXPECT_EQ(first.keptSheets, 0);
        const QByteArray left = test::readBytes(path);
        appendOnce(path, readers);
        const WriteResult later = writeBackSheets(m, f.state(), path, l.sheets);
        EXPECT_TRUE(later.writtenOver);
        EXPECT_EQ(later.notDone, first.notDone);
        EXPECT_EQ(later.keptSheets, 2);
        EXPECT_EQ(test::readBytes(path), left + readers);
    }
}

// Another program of this machine holds the file open (appending, a process of its own)
// and pauses in the middle of its sheet for longer than the moment a quiet last line is
// given: the close never ends that line. Where the rest comes within the wait for a line
// end, the added sheet follows the whole sheet; where it doesn't, the sheet is listed to be
// written once the line ends, and the next close appends it after the line. A last line
// without its end that no program holds open is ended (a file saved without it).
TEST(CheckLiveWrite, ALineAnotherProgramHoldsOpenIsNeverEnded)
{
    const QByteArray loaded = fenSheets(1, 20);
    const QByteArray sheet = fenSheet(10001) + "\r\n";
    for (const bool comes : {true, false}) {
        SCOPED_TRACE(comes ? "the rest comes after 1.5 s" : "it doesn't come");
        test::CheckingFixture f;
        const QString path = f.dataFile(loaded);
        SheetCheckForm* w = f.open(ExamType::Fen, path);
        ASSERT_NE(w, nullptr);
        addSheet(w);
        test::OtherProgram reader(path, "okuyucu", O_WRONLY | O_APPEND);
        ASSERT_TRUE(reader.opened());
        ASSERT_TRUE(reader.write(QByteArrayView(sheet).first(100)));
        QElapsedTimer paused;
        paused.start();
        bool rest = false;
        const test::AtStep step([&](const char* point) {
            if (comes && !rest && std::strcmp(point, "last line unended") == 0 && paused.elapsed() >= 1500) {
                rest = true;
                ASSERT_TRUE(reader.write(QByteArrayView(sheet).sliced(100)));
            }
        });
        f.dialogs.clear();
        f.dialogs.answer(ui::Answer::Ok); // "Pencerede Kal", should it be asked
        click(w, "Image1");
        if (comes) {
            EXPECT_TRUE(rest);
            EXPECT_EQ(f.form(), nullptr);
            EXPECT_EQ(test::readBytes(path), loaded + sheet + addedSheet());
            continue;
        }
        EXPECT_EQ(f.form(), w);
        const QString told = f.dialogs.lastText();
        EXPECT_TRUE(told.contains(QStringLiteral("Satır bittikten sonra yazılacaklar: 1 YENİ (ekleme).")))
            << told.toStdString();
        EXPECT_EQ(test::readBytes(path), loaded + sheet.first(100));
        ASSERT_TRUE(reader.write(QByteArrayView(sheet).sliced(100)));
        f.dialogs.clear();
        click(w, "Image1");
        EXPECT_EQ(f.form(), nullptr);
        EXPECT_EQ(test::readBytes(path), loaded + sheet + addedSheet());
    }
    SCOPED_TRACE("no program holds it");
    test::CheckingFixture f;
    const QString path = f.dataFile(loaded + fenSheet(10001));
    SheetCheckForm* w = f.open(ExamType::Fen, path);
    ASSERT_NE(w, nullptr);
    addSheet(w);
    f.dialogs.clear();
    click(w, "Image1");
    EXPECT_EQ(f.form(), nullptr);
    EXPECT_EQ(f.dialogs.count(), 0) << f.dialogs.lastText().toStdString();
    EXPECT_EQ(test::readBytes(path), loaded + sheet + addedSheet());
}

// A reader ended in the middle of its sheet (it holds the file no more): the close ends
// its quiet last line and appends after it. The sheets the box says were appended while
// the window was open are the lines that read as sheets: the reader's whole sheet, never
// its 100-character piece.
TEST(CheckLiveWrite, OnlyLinesThatReadAsSheetsAreSaidKept)
{
    const QByteArray loaded = fenSheets(1, 20);
    const QByteArray whole = fenSheet(10001) + "\r\n";
    const QByteArray piece = fenSheet(10002).first(100);
    for (const bool withWhole : {false, true}) {
        SCOPED_TRACE(withWhole ? "a whole sheet and a piece" : "a piece");
        test::CheckingFixture f;
        const QString path = f.dataFile(loaded);
        SheetCheckForm* w = f.open(ExamType::Fen, path);
        ASSERT_NE(w, nullptr);
        addSheet(w);
        {
            test::OtherProgram reader(path, "okuyucu", O_WRONLY | O_APPEND);
            ASSERT_TRUE(reader.opened());
            if (withWhole) {
                ASSERT_TRUE(reader.write(whole));
            }
            ASSERT_TRUE(reader.write(piece));
        }
        f.dialogs.clear();
        click(w, "Image1");
        EXPECT_EQ(f.form(), nullptr);
        EXPECT_EQ(test::readBytes(path),
                  loaded + (withWhole ? whole : QByteArray()) + piece + "\r\n" + addedSheet());
        const QString told = f.dialogs.texts().join(u'\n');
        if (withWhole)
            EXPECT_TRUE(
                told.contains(path + " dosyasına 1 kağıt eklenmiş; bu kağıt dosyanın sonunda korundu."))
                << told.toStdString();
        else
            EXPECT_FALSE(told.contains("kağıt eklenmiş")) << told.toStdString();
    }
}

// A reader (another program, appending) writes a sheet in two pieces: the first right
// before the close appends its two added sheets (in one write), the rest after them. The
// rest is put back on the reader's line and the added sheets follow it, whole, once each:
// the rest written at once, or while the close waits for it. Where the rest doesn't come
// in time, the added sheets become blanks, so that the reader's line stays one line when
// its rest comes, and the close names that line; the next close appends them after it. A
// rest that reads as the start of a sheet (after a first piece of one character, the
// number stands a column early, where the layout puts it) is never moved: every byte stays
// where it was written, and the added sheet the piece ran into is named with its line.
TEST(CheckLiveWrite, AReadersPartLineGetsItsRestBeforeTheAddedSheets)
{
    const QByteArray loaded = fenSheets(1, 20);
    const QByteArray sheet = fenSheet(10001) + "\r\n";
    const QByteArray both = addedSheet("YENİ A") + addedSheet("YENİ B");
    enum class Rest { RightAfter, WhileWaited, Never };
    for (const Rest when : {Rest::RightAfter, Rest::WhileWaited, Rest::Never})
        for (const qsizetype piece : {1, 30, 100}) {
            SCOPED_TRACE("rest " + std::to_string(int(when)) + ", first piece " + std::to_string(piece));
            test::CheckingFixture f;
            const QString path = f.dataFile(loaded);
            SheetCheckForm* w = openWithTwoAdded(f, path);
            ASSERT_NE(w, nullptr);
            test::OtherProgram reader(path, "okuyucu", O_WRONLY | O_APPEND);
            ASSERT_TRUE(reader.opened());
            const QByteArrayView rest = QByteArrayView(sheet).sliced(piece);
            bool pieceWritten = false, restWritten = false;
            const test::AtStep step([&](const char* point) {
                if (!pieceWritten && std::strcmp(point, "appending") == 0) {
                    pieceWritten = true;
                    ASSERT_TRUE(reader.write(QByteArrayView(sheet).first(piece)));
                } else if (!restWritten &&
                           ((when == Rest::RightAfter && std::strcmp(point, "sheets appended") == 0) ||
                            (when == Rest::WhileWaited && std::strcmp(point, "part line unended") == 0))) {
                    restWritten = true;
                    ASSERT_TRUE(reader.write(rest));
                }
            });
            f.dialogs.clear();
            f.dialogs.answer(ui::Answer::Ok); // "Pencerede Kal", should it be asked
            click(w, "Image1");
            const QString told = f.dialogs.texts().join(u'\n');
            if (when != Rest::Never && piece == 1) {
                EXPECT_TRUE(restWritten);
                EXPECT_EQ(f.form(), w);
                EXPECT_EQ(test::readBytes(path), loaded + sheet.first(piece) + both + rest.toByteArray());
                EXPECT_TRUE(told.contains(QStringLiteral(
                    "Dosyaya yazılamayanlar: 1 YENİ A (ekleme: dosyanın 21. satırında başka bir programın "
                    "yazdıklarıyla karıştı, satıra bakın).")))
                    << told.toStdString();
                continue;
            }
            if (when != Rest::Never) {
                EXPECT_TRUE(restWritten);
                EXPECT_EQ(f.form(), nullptr);
                EXPECT_EQ(test::readBytes(path), loaded + sheet + both);
                EXPECT_FALSE(told.contains("yazılamayan")) << told.toStdString();
                continue;
            }
            EXPECT_EQ(f.form(), w);
            EXPECT_TRUE(told.contains(QStringLiteral(
                "Dosyaya yazılamayanlar: 1 YENİ A (ekleme: dosyanın 21. satırını başka bir program yarım "
                "bıraktı, satıra bakın), 1 YENİ B (ekleme: dosyanın 21. satırını başka bir program yarım "
                "bıraktı, satıra bakın).")))
                << told.toStdString();
            ASSERT_TRUE(reader.write(rest));
            const QByteArray readers =
                loaded + sheet.first(piece) + QByteArray(both.size(), ' ') + rest.toByteArray();
            EXPECT_EQ(test::readBytes(path), readers);
            f.dialogs.clear();
            click(w, "Image1");
            EXPECT_EQ(f.form(), nullptr) << f.dialogs.lastText().toStdString();
            EXPECT_EQ(test::readBytes(path), readers + both);
        }
}

// Two readers at once (other programs, appending): the first writes 100 characters of its
// sheet right before the close appends its two added sheets, the second a whole sheet
// right after them (numbered, with a name and no number, or with neither), and the first
// its rest after that. The second's sheet may be a sheet of its own: it is never taken for
// the first's rest and moved. Every byte stays where it was written: the added sheet the
// first reader's piece ran into is named with its line, then and at the next close, and
// appended nowhere again; the other added sheet and the second reader's sheet stand whole
// on lines of their own.
TEST(CheckLiveWrite, AnotherReadersSheetIsNeverTakenForARest)
{
    const QByteArray loaded = fenSheets(1, 20);
    const QByteArray first = fenSheet(10001) + "\r\n";
    const QByteArray both = addedSheet("YENİ A") + addedSheet("YENİ B");
    const struct
    {
        const char* what;
        QByteArray second;
    } seconds[] = {
        {"numbered", fenSheet(10002) + "\r\n"},
        {"a name and no number", line(203, {{1, "OKUYUCU"}, {50, "A"}, {51, "ABCDABCDAB"}}) + "\r\n"},
        {"neither name nor number", line(203, {{50, "A"}, {51, "ABCDABCDAB"}}) + "\r\n"},
    };
    for (const auto& [what, second] : seconds) {
        SCOPED_TRACE(what);
        test::CheckingFixture f;
        const QString path = f.dataFile(loaded);
        SheetCheckForm* w = openWithTwoAdded(f, path);
        ASSERT_NE(w, nullptr);
        test::OtherProgram one(path, "okuyucu", O_WRONLY | O_APPEND),
            two(path, "okuyucu2", O_WRONLY | O_APPEND);
        ASSERT_TRUE(one.opened() && two.opened());
        const test::AtStep step([&](const char* point) {
            if (std::strcmp(point, "appending") == 0) {
                ASSERT_TRUE(one.write(QByteArrayView(first).first(100)));
            } else if (std::strcmp(point, "sheets appended") == 0) {
                ASSERT_TRUE(two.write(second));
            }
        });
        f.dialogs.clear();
        f.dialogs.answer(ui::Answer::Ok); // "Pencerede Kal"
        click(w, "Image1");
        EXPECT_EQ(f.form(), w);
        ASSERT_TRUE(one.write(QByteArrayView(first).sliced(100)));
        const QByteArray left = loaded + first.first(100) + both + second + first.sliced(100);
        const QString named =
            QStringLiteral("Dosyaya yazılamayanlar: 1 YENİ A (ekleme: dosyanın 21. satırında başka bir "
                           "programın yazdıklarıyla karıştı, satıra bakın).");
        EXPECT_TRUE(f.dialogs.lastText().contains(named)) << f.dialogs.lastText().toStdString();
        EXPECT_EQ(test::readBytes(path), left);
        f.dialogs.clear();
        f.dialogs.answer(ui::Answer::Cancel); // "Yazmadan Kapat"
        click(w, "Image1");
        EXPECT_EQ(f.form(), nullptr);
        EXPECT_TRUE(f.dialogs.lastText().contains(named)) << f.dialogs.lastText().toStdString();
        EXPECT_EQ(test::readBytes(path), left);
    }
}

// A program of this machine holding the file open to write at a position of its own (a
// child process named "lavrin", holding it in its main thread, in a second thread once its
// main thread has ended, or in a thread's own table of descriptors): the close writes the
// correction in place and the deletion, names the program, and leaves the added sheet out
// with the refused close's buttons; once the program has closed the file, the next close
// appends it. At the end of the program the close leaves it out alike, and the window
// closes. One that holds it in append mode keeps nothing out.
TEST(CheckLiveWrite, AProgramWritingAtItsOwnPositionIsNamed)
{
    const QByteArray loaded = fenSheets(1, 20);
    const QByteArray inPlace = blanked(corrected(loaded, 0, "DÜZELDİ"), 2);
    using Holder = test::OtherProgram::Holder;
    for (const Holder holder : {Holder::MainThread, Holder::ThreadAfterMainEnded, Holder::ThreadOfItsOwnTable,
                                Holder::ThreadOfItsOwnTableAfterMainEnded, Holder::ClonedThread})
        for (const bool atTheEnd : {false, true}) {
            SCOPED_TRACE(std::string(test::OtherProgram::describe(holder)) +
                         (atTheEnd ? ", at the end of the program" : ""));
            test::CheckingFixture f;
            const QString path = f.dataFile(loaded);
            SheetCheckForm* w = openAndChange(f, path);
            ASSERT_NE(w, nullptr);
            test::OtherProgram lavrin(path, "lavrin", O_WRONLY, holder);
            ASSERT_TRUE(lavrin.opened());
            const test::OtherProgram appending(path, "ekleyen", O_WRONLY | O_APPEND, holder);
            ASSERT_TRUE(appending.opened());
            f.dialogs.clear();
            if (atTheEnd) {
                f.dialogs.answer(ui::Answer::Cancel); // "Yazmadan Kapat", the refusal
                process::WriterLook look;
                w->closeForSessionEnd(QDeadlineTimer(10000), look);
            } else {
                f.dialogs.answer(ui::Answer::Ok); // "Pencerede Kal"
                click(w, "Image1");
            }
            EXPECT_EQ(f.form(), atTheEnd ? nullptr : w);
            const QString told = f.dialogs.lastText();
            EXPECT_TRUE(told.contains(
                path + QStringLiteral(" dosyası lavrin programınca yazılmak üzere açık tutuluyor")))
                << told.toStdString();
            EXPECT_TRUE(told.contains(
                QStringLiteral("Dosyaya yazılanlar: 00001 DÜZELDİ (düzeltme), 00003 ÖĞRENCİ (silme).")))
                << told.toStdString();
            EXPECT_TRUE(told.contains(
                QStringLiteral("Program dosyayı kapattıktan sonra yazılacaklar: 1 YENİ (ekleme).")))
                << told.toStdString();
            EXPECT_EQ(f.dialogs.count() > 0 ? f.dialogs.log().last().captions : QStringList(),
                      QStringList({"Pencerede Kal", "Yazmadan Kapat"}));
            EXPECT_EQ(test::readBytes(path), inPlace);
            if (atTheEnd || f.form() != w)
                continue;

            lavrin.end();
            f.dialogs.clear();
            click(w, "Image1");
            EXPECT_EQ(f.form(), nullptr);
            EXPECT_EQ(f.dialogs.count(), 0) << f.dialogs.lastText().toStdString();
            EXPECT_EQ(test::readBytes(path), inPlace + addedSheet());
        }
}

// Another program goes on writing the file's last line, a byte every 200 ms, all through
// the close: the correction and the deletion are written in place at once; the added
// sheet, which would have to follow that line, is listed as not written (or, should the
// line have stayed quiet a moment, written once). Once the line is ended, the next close
// appends it.
TEST(CheckLiveWrite, CorrectionsNeverWaitForAnotherProgramsLastLine)
{
    const QByteArray loaded = fenSheets(1, 20);
    test::CheckingFixture f;
    const QString path = f.dataFile(loaded);
    SheetCheckForm* w = openAndChange(f, path);
    ASSERT_NE(w, nullptr);
    std::atomic<bool> stop = false;
    QByteArray part; // the reader's line, as far as it went
    std::thread reader([&] {
        const QByteArray line = fenSheet(10001);
        for (int i = 0; !stop && i < line.size(); ++i) {
            appendOnce(path, line.mid(i, 1));
            part += line.at(i);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    f.dialogs.clear();
    f.dialogs.answer(ui::Answer::Ok); // "Pencerede Kal"
    click(w, "Image1");
    const QByteArray closed = test::readBytes(path);
    stop = true;
    reader.join();
    const QByteArray inPlace = blanked(corrected(loaded, 0, "DÜZELDİ"), 2);
    EXPECT_TRUE(closed.startsWith(inPlace));
    EXPECT_LE(closed.count(addedSheet()), 1);
    const QString told = f.dialogs.texts().join(u'\n');
    if (!closed.contains(addedSheet())) {
        EXPECT_EQ(f.form(), w);
        EXPECT_TRUE(
            told.contains(path + QStringLiteral(" dosyasının son satırını başka bir program hâlâ yazıyor")))
            << told.toStdString();
        EXPECT_TRUE(told.contains(
            QStringLiteral("Dosyaya yazılanlar: 00001 DÜZELDİ (düzeltme), 00003 ÖĞRENCİ (silme).")))
            << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("Satır bittikten sonra yazılacaklar: 1 YENİ (ekleme).")))
            << told.toStdString();
        // The line ended: the next close appends the sheet after it, once.
        appendOnce(path, "\r\n");
        f.dialogs.clear();
        click(w, "Image1");
        EXPECT_EQ(test::readBytes(path), inPlace + part + "\r\n" + addedSheet());
    }
    EXPECT_EQ(f.form(), nullptr);
}

// The lock of the program's closes stands past the data: at every step of a close
// another descriptor can lock the file's data and 1 MiB past its end; the close holds its
// lock while it writes and reads its appended sheets back, and none while it waits for
// another program's last line to end.
TEST(CheckLiveWrite, TheCloseNeverLocksTheData)
{
    const QByteArray loaded = fenSheets(1, 20).chopped(2);
    test::CheckingFixture f;
    const QString path = f.dataFile(loaded);
    SheetCheckForm* w = openAndChange(f, path);
    ASSERT_NE(w, nullptr);
    const int other = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    const auto free = [&](off_t start, off_t length) {
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_start = start;
        lock.l_len = length;
        if (::fcntl(other, F_OFD_SETLK, &lock) != 0)
            return false;
        lock.l_type = F_UNLCK;
        ::fcntl(other, F_OFD_SETLK, &lock);
        return true;
    };
    std::map<std::string, std::pair<int, int>> seen; // each step: times, times the close's lock was free
    int unended = 0;
    const test::AtStep step([&](const char* point) {
        struct stat st = {};
        ASSERT_EQ(::fstat(other, &st), 0);
        EXPECT_TRUE(free(0, st.st_size + (1 << 20))) << point;
        auto& [times, lockFree] = seen[point];
        ++times;
        lockFree += free(off_t(1) << 30, 1);
        // The reader ends its last line after the close's first look.
        if (std::strcmp(point, "last line unended") == 0 && ++unended == 1) {
            ASSERT_TRUE(test::appendBytes(path, "\r\n"));
        }
    });
    f.dialogs.clear();
    click(w, "Image1");
    ::close(other);
    EXPECT_EQ(f.form(), nullptr);
    EXPECT_EQ(f.dialogs.count(), 0) << f.dialogs.lastText().toStdString();
    EXPECT_EQ(test::readBytes(path), blanked(corrected(loaded + "\r\n", 0, "DÜZELDİ"), 2) + addedSheet());
    using Seen = std::pair<int, int>;
    EXPECT_EQ(seen["last line unended"], Seen(1, 1));
    EXPECT_EQ(seen["file locked"], Seen(1, 0));
    EXPECT_EQ(seen["sheet written"], Seen(2, 0));
    EXPECT_EQ(seen["appending"], Seen(1, 0));
    EXPECT_EQ(seen["sheets appended"], Seen(1, 0));
    EXPECT_EQ(seen["appended sheets read back"], Seen(1, 0));
}

// ---- a second instance of the program, as a child process of this test

namespace {

// The child: opens a window on the file KUTA_CHILD_FILE (else sinav.dat of its folder),
// makes the changes KUTA_CHILD_EDIT lists (comma-separated: "c<number>" corrects that
// sheet's name to ÇOCUK, "d<number>" deletes it, "a" adds a sheet, "a<letter>" one named
// "YENİ <letter>") and closes it, with sheets 901 and 902 (KUTA_CHILD_SHEETS: from that
// number on) appended after its load. With KUTA_CHILD_GO set, it says it is ready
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
        if (edit.startsWith(u'a')) {
            addSheet(w, edit == u"a" ? QStringLiteral("YENİ") : QStringLiteral("YENİ ") + edit.mid(1));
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
    const int first = qEnvironmentVariableIsSet("KUTA_CHILD_SHEETS")
                          ? qEnvironmentVariableIntValue("KUTA_CHILD_SHEETS")
                          : 901;
    appendOnce(path, fenSheet(first) + "\r\n" + fenSheet(first + 1) + "\r\n");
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

// The child: opens a window on sinav.dat of its folder, corrects the first sheet's name
// to ÇOCUK, adds a sheet, and closes it while every sync fails: it stays at the first
// close ("Pencerede Kal") and closes at the second ("Yazmadan Kapat"). It writes what it
// was told into "told" of its folder, the messages apart by "--".
TEST(ChildProcess, CloseWhileSyncsFail)
{
    const QString folder = test::childFolder();
    if (folder.isEmpty())
        GTEST_SKIP() << "only run as the child of a test";
    test::CheckingFixture f;
    SheetCheckForm* w = f.open(ExamType::Fen, QDir(folder).filePath("sinav.dat"));
    ASSERT_NE(w, nullptr);
    w->box(0)->setText(QStringLiteral("ÇOCUK"));
    ASSERT_TRUE(w->save());
    addSheet(w);
    ASSERT_TRUE(test::failSystemCalls({{__NR_fdatasync, EIO}, {__NR_fsync, EIO}}));
    f.dialogs.clear();
    f.dialogs.answer(ui::Answer::Ok);
    click(w, "Image1");
    EXPECT_EQ(f.form(), w);
    f.dialogs.answer(ui::Answer::Cancel);
    click(w, "Image1");
    EXPECT_EQ(f.form(), nullptr);
    test::writeBytes(QDir(folder).filePath("told"),
                     f.dialogs.texts().join(QStringLiteral("\n--\n")).toUtf8());
}

void startChild(QProcess& child, const QString& folder, const char* edit, const QString& go,
                const QString& file = {}, QProcessEnvironment env = QProcessEnvironment::systemEnvironment(),
                const char* test = "CloseACheckWindowOfTheEnvironment")
{
    env.insert(QStringLiteral("KUTA_CHILD_FOLDER"), folder);
    env.insert(QStringLiteral("KUTA_CHILD_EDIT"), QString::fromLatin1(edit));
    env.insert(QStringLiteral("KUTA_CHILD_GO"), go);
    env.insert(QStringLiteral("KUTA_CHILD_FILE"), file);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ChildProcess.") + QString::fromLatin1(test)});
}

// After a child's close of "c1,d3,a" beside the reader: the child told nothing but the
// sheets kept, its changes are in the file, its two sheets appended after its load in
// one piece, and the reader's sheets once each.
void expectChildWroteBesideReader(const QString& path, const QString& toldFile, const QByteArray& loaded,
                                  const Reader& reader)
{
    const QString told = QString::fromUtf8(test::readBytes(toldFile));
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

} // namespace

// A sync that fails: the close lists none of its changes as written, but as in the file
// and not made durable, and the next close syncs the file again (and says so again while
// the syncs fail). The file holds the changes.
TEST(CheckLiveWrite, AFailedSyncListsNothingAsWritten)
{
#if !defined(__x86_64__)
    GTEST_SKIP() << "the failing syncs are made for x86-64 system calls";
#endif
    const QByteArray loaded = fenSheets(1, 20);
    test::TempFolder folder;
    const QString path = folder.file("sinav.dat");
    ASSERT_TRUE(test::writeBytes(path, loaded));
    QProcess child;
    startChild(child, folder.path(), "", {}, {}, QProcessEnvironment::systemEnvironment(),
               "CloseWhileSyncsFail");
    ASSERT_TRUE(child.waitForFinished(120000));
    EXPECT_EQ(child.exitCode(), 0);
    const QStringList told =
        QString::fromUtf8(test::readBytes(folder.file("told"))).split(QStringLiteral("\n--\n"));
    ASSERT_EQ(told.size(), 2) << told.join(u'|').toStdString();
    for (const QString& t : told) {
        EXPECT_TRUE(t.contains(QStringLiteral("Dosyaya yazılan, ama diske kaydedilemeyenler: 00001 ÇOCUK "
                                              "(düzeltme), 1 YENİ (ekleme).")))
            << t.toStdString();
        EXPECT_TRUE(t.contains("disk okuma/yazma hatası")) << t.toStdString();
        EXPECT_FALSE(t.contains("dosyaya yazıldı:") || t.contains("olduğu gibi kaldı")) << t.toStdString();
    }
    EXPECT_EQ(test::readBytes(path), corrected(loaded, 0, "ÇOCUK") + addedSheet());
}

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
        // Neighbouring lines go in one write.
        {"c1,c3", "sheet written", corrected(corrected(loaded, 0, "ÇOCUK"), 2, "ÇOCUK") + appended},
        {"d1", "sheet written", blanked(loaded, 0) + appended},
        // The sheets to append go in one write.
        {"a,a", "sheets appended", loaded + appended + addedSheet() + addedSheet()},
        {"c1,a", "sheets appended", corrected(loaded, 0, "ÇOCUK") + appended + addedSheet()},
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

// Two and three instances close windows on one file at one moment, each with a sheet
// corrected and one added: an instance waiting for its turn is never taken for a program
// writing at its own position, so none holds anything back; every change of each is in
// the file and every sheet stands there once.
TEST(CheckLiveWrite, InstancesClosingAtOneMomentHoldNothingBack)
{
    const QByteArray loaded = fenSheets(1, 20);
    for (const int instances : {2, 3})
        for (int trial = 0; trial < 2; ++trial) {
            SCOPED_TRACE(std::to_string(instances) + " instances, trial " + std::to_string(trial));
            test::TempFolder folder;
            const QString path = folder.file("sinav.dat"), go = folder.file("go");
            ASSERT_TRUE(test::writeBytes(path, loaded));
            std::map<QByteArray, int> expected = sheetsIn(loaded);
            std::vector<std::unique_ptr<QProcess>> children;
            QStringList own;
            for (int i = 0; i < instances; ++i) {
                own << folder.file(QStringLiteral("instance%1").arg(i));
                ASSERT_TRUE(QDir().mkpath(own.last()));
                // Sheet i+1 corrected, a sheet "YENİ <A, B, C>" added; the sheets the
                // reader appends after its load numbered apart.
                const QByteArray letter(1, char('A' + i));
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert(QStringLiteral("KUTA_CHILD_SHEETS"), QString::number(901 + 10 * i));
                children.push_back(std::make_unique<QProcess>());
                startChild(*children.back(), own.last(),
                           QByteArray("c" + QByteArray::number(i + 1) + ",a" + letter).constData(), go, path,
                           env);
                const QByteArray sheet = fenSheet(i + 1);
                --expected[sheet];
                ++expected[QByteArray(sheet).replace(
                    0, 20, text::encode(QStringLiteral("ÇOCUK")).leftJustified(20, ' '))];
                ++expected[addedSheet(QByteArray("YENİ " + letter).constData()).chopped(2)];
                ++expected[fenSheet(901 + 10 * i)];
                ++expected[fenSheet(902 + 10 * i)];
            }
            std::erase_if(expected, [](const auto& e) { return e.second == 0; });
            QElapsedTimer t;
            t.start();
            const auto allReady = [&] {
                return std::all_of(own.begin(), own.end(),
                                   [](const QString& f) { return QFile::exists(QDir(f).filePath("ready")); });
            };
            while (!allReady() && t.elapsed() < 120000 &&
                   std::all_of(children.begin(), children.end(),
                               [](const auto& c) { return c->state() != QProcess::NotRunning; }))
                QThread::msleep(5);
            ASSERT_TRUE(allReady());
            ASSERT_TRUE(test::writeBytes(go, {}));
            for (const auto& child : children) {
                ASSERT_TRUE(child->waitForFinished(120000));
                EXPECT_EQ(child->exitCode(), 0);
            }
            for (const QString& f : own) {
                const QString told = QString::fromUtf8(test::readBytes(QDir(f).filePath("told")));
                for (const char* refusal : {"açık tutuluyor", "yazılacaklar", "yazılamayan", "değiştirilmiş"})
                    EXPECT_FALSE(told.contains(QString::fromUtf8(refusal))) << told.toStdString();
            }
            const std::map<QByteArray, int> found = sheetsIn(test::readBytes(path));
            for (const auto& [sheet, times] : expected)
                EXPECT_EQ(found.contains(sheet) ? found.at(sheet) : 0, times) << sheet.left(30).toStdString();
            EXPECT_EQ(found.size(), expected.size());
        }
}

namespace {

// Whether process `pid` holds the file at `path` open in append mode for writing: another
// instance waiting for its turn at the file.
bool holdsToAppend(qint64 pid, const QString& path)
{
    struct stat file = {};
    if (::stat(QFile::encodeName(path).constData(), &file) != 0)
        return false;
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& fd : QDir(fds).entryList(QDir::Files | QDir::System)) {
        struct stat held = {};
        if (::stat(QFile::encodeName(fds + u'/' + fd).constData(), &held) != 0 ||
            held.st_dev != file.st_dev || held.st_ino != file.st_ino)
            continue;
        const QByteArray info = test::readBytes(QStringLiteral("/proc/%1/fdinfo/%2").arg(pid).arg(fd));
        const qsizetype at = info.indexOf("flags:");
        const long flags = at < 0 ? 0 : std::strtol(info.constData() + at + 6, nullptr, 8);
        if ((flags & O_APPEND) != 0 && (flags & O_ACCMODE) != O_RDONLY)
            return true;
    }
    return false;
}

// Another instance (a child process, its folder apart) on `path` with a sheet added
// ("YENİ", KUTA_CHILD_EDIT "a"), ready to close: it loaded the file and appended sheets
// 901 and 902 after its load. Its close starts when the file `go` appears.
struct WaitingInstance
{
    test::TempFolder folder;
    QString go = folder.file("go");
    QProcess child;

    explicit WaitingInstance(const QString& path)
    {
        startChild(child, folder.path(), "a", go, path);
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(folder.file("ready")) && t.elapsed() < 60000 &&
               child.state() != QProcess::NotRunning)
            QThread::msleep(1);
    }
    bool ready() const { return QFile::exists(folder.file("ready")); }
    // Starts its close and waits until it waits for its turn at `path`.
    bool closeAndWait(const QString& path)
    {
        if (!test::writeBytes(go, {}))
            return false;
        QElapsedTimer t;
        t.start();
        while (!holdsToAppend(child.processId(), path) && t.elapsed() < 60000 &&
               child.state() != QProcess::NotRunning)
            QThread::msleep(1);
        return holdsToAppend(child.processId(), path);
    }
    // What it was told, once it ended with its test passed.
    QString told()
    {
        EXPECT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitCode(), 0);
        return QString::fromUtf8(test::readBytes(folder.file("told")));
    }
};

// The Fen window on `path` with a sheet "YENİ A" added, and another instance (`other`)
// ready to close beside it; null when either is not.
SheetCheckForm* openBesideAnother(test::CheckingFixture& f, const QString& path,
                                  std::optional<WaitingInstance>& other)
{
    SheetCheckForm* w = f.open(ExamType::Fen, path);
    if (!w)
        return nullptr;
    addSheet(w, QStringLiteral("YENİ A"));
    other.emplace(path);
    return other->ready() ? w : nullptr;
}

} // namespace

// Another instance starts its close while this one holds its turn, and waits for it: the
// reader's sheet, written in two pieces around this close's append, is made whole before
// the other instance appends, and every sheet stands in the file once, in the order
// written.
TEST(CheckLiveWrite, AnotherInstanceNeverAppendsBetweenTheSheetsAndTheirReadBack)
{
    const QByteArray loaded = fenSheets(1, 20);
    const QByteArray sheet = fenSheet(10001) + "\r\n";
    const QByteArray appended = fenSheet(901) + "\r\n" + fenSheet(902) + "\r\n";
    std::optional<WaitingInstance> other;
    test::CheckingFixture f;
    const QString path = f.dataFile(loaded);
    SheetCheckForm* w = openBesideAnother(f, path, other);
    ASSERT_NE(w, nullptr);
    test::OtherProgram reader(path, "okuyucu", O_WRONLY | O_APPEND);
    ASSERT_TRUE(reader.opened());
    const test::AtStep step([&](const char* point) {
        if (std::strcmp(point, "appending") == 0) {
            ASSERT_TRUE(reader.write(QByteArrayView(sheet).first(100)));
        } else if (std::strcmp(point, "sheets appended") == 0) {
            ASSERT_TRUE(other->closeAndWait(path));
            ASSERT_TRUE(reader.write(QByteArrayView(sheet).sliced(100)));
        }
    });
    f.dialogs.clear();
    click(w, "Image1");
    EXPECT_EQ(f.form(), nullptr);
    const QString told = other->told();
    EXPECT_FALSE(told.contains("yazılamayan") || told.contains("yazılacaklar")) << told.toStdString();
    EXPECT_EQ(test::readBytes(path), loaded + appended + sheet + addedSheet("YENİ A") + addedSheet());
}

// Two instances close over one file, the second waiting for the first's turn, beside the
// sheets a reader appended and ended with (the other instance's two, appended after its
// load): neither close can tell those from the other copy's, so each names the copy and
// says that another program may have written too, with the optical reader's caveat.
TEST(CheckLiveWrite, TwoInstancesBesideAReaderThatEndedSayAProgramMayHaveWritten)
{
    const QByteArray loaded = fenSheets(1, 20);
    std::optional<WaitingInstance> other;
    test::CheckingFixture f;
    const QString path = f.dataFile(loaded);
    SheetCheckForm* w = openBesideAnother(f, path, other);
    ASSERT_NE(w, nullptr);
    const test::AtStep step([&](const char* point) {
        if (std::strcmp(point, "file locked") == 0) {
            ASSERT_TRUE(other->closeAndWait(path));
        }
    });
    f.dialogs.clear();
    click(w, "Image1");
    EXPECT_EQ(f.form(), nullptr);
    const QString said =
        path + QStringLiteral(" dosyasına KUTA'nın başka bir kopyası da yazdı; başka bir program da yazmış "
                              "olabilir. Pencerede eklenen 1 kağıt dosyanın sonuna yazıldı ve geri okundu. "
                              "Ancak başka bir bilgisayardan");
    for (const QString& told : {f.dialogs.texts().join(u'\n'), other->told()}) {
        EXPECT_TRUE(told.contains(said)) << told.toStdString();
        EXPECT_TRUE(told.contains("Yazan bir optik okuyucuysa, o işini bitirdikten sonra"))
            << told.toStdString();
        EXPECT_FALSE(told.contains("Optik okuyucu işini")) << told.toStdString();
    }
}

// The close names every writer it knows of, and only those: another copy of the program
// it waited for and a reader that opens the file for each sheet, writing while the close
// holds its turn, both, with what the close can't see; the reader alone; and another copy
// that finished its close before this one began, which the close can't tell from another
// program: either may have written, and no optical reader is said to have. One sheet
// added is spoken of in the singular, more in the plural.
TEST(CheckLiveWrite, TheCloseNamesEveryWriterItKnowsOf)
{
    const QByteArray loaded = fenSheets(1, 20);
    enum class Writers { CopyAndReader, Reader, FinishedCopy };
    struct Case
    {
        Writers writers;
        const char* name;
        const char* said;
        std::vector<const char*> unsaid;
        int added = 1; // sheets the window adds
    } const cases[] = {
        {Writers::CopyAndReader,
         "a copy and a reader",
         " dosyasına KUTA'nın başka bir kopyası da, başka bir program da yazdı. Pencerede eklenen 1 kağıt "
         "dosyanın sonuna yazıldı ve geri okundu. Ancak başka bir bilgisayardan",
         {"ya da başka bir program"}},
        {Writers::Reader,
         "a reader alone",
         " dosyasına başka bir program da yazdı. Pencerede eklenen 1 kağıt dosyanın sonuna yazıldı ve geri "
         "okundu. Ancak başka bir bilgisayardan ya da başka bir kullanıcı olarak dosyaya kendi bildiği yere "
         "yazan bir program bu kağıdın üzerine yine de yazabilir. Optik okuyucu işini bitirdikten sonra "
         "pencereyi yeniden açıp eklenen kağıdın dosyada olduğuna bakın.",
         {"kopyası"}},
        {Writers::Reader,
         "a reader alone, two sheets added",
         " dosyasına başka bir program da yazdı. Pencerede eklenen 2 kağıt dosyanın sonuna yazıldı ve geri "
         "okundu. Ancak başka bir bilgisayardan ya da başka bir kullanıcı olarak dosyaya kendi bildiği yere "
         "yazan bir program bu kağıtların üzerine yine de yazabilir. Optik okuyucu işini bitirdikten sonra "
         "pencereyi yeniden açıp eklenen kağıtların dosyada olduğuna bakın.",
         {"kopyası"},
         2},
        {Writers::FinishedCopy,
         "a copy that had finished",
         " dosyasına KUTA'nın başka bir kopyası ya da başka bir program yazdı. Pencerede eklenen 1 kağıt "
         "dosyanın sonuna yazıldı ve geri okundu. Ancak başka bir bilgisayardan ya da başka bir kullanıcı "
         "olarak dosyaya kendi bildiği yere yazan bir program bu kağıdın üzerine yine de yazabilir. Yazan "
         "bir optik okuyucuysa, o işini bitirdikten sonra pencereyi yeniden açıp eklenen kağıdın dosyada "
         "olduğuna bakın.",
         {"Optik okuyucu işini", "kopyası da"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<WaitingInstance> other;
        test::CheckingFixture f;
        const QString path = f.dataFile(loaded);
        SheetCheckForm* w =
            c.writers == Writers::Reader ? f.open(ExamType::Fen, path) : openBesideAnother(f, path, other);
        ASSERT_NE(w, nullptr);
        if (c.writers == Writers::Reader)
            addSheet(w, QStringLiteral("YENİ A"));
        if (c.added > 1)
            addSheet(w, QStringLiteral("YENİ B"));
        if (c.writers == Writers::FinishedCopy) {
            ASSERT_TRUE(test::writeBytes(other->go, {}));
            other->told();
        }
        const test::AtStep step([&](const char* point) {
            if (c.writers == Writers::CopyAndReader && std::strcmp(point, "file locked") == 0) {
                ASSERT_TRUE(other->closeAndWait(path));
            } else if (c.writers != Writers::FinishedCopy && std::strcmp(point, "sheets appended") == 0) {
                appendOnce(path, fenSheet(10001) + "\r\n");
            }
        });
        f.dialogs.clear();
        click(w, "Image1");
        EXPECT_EQ(f.form(), nullptr);
        const QString told = f.dialogs.texts().join(u'\n');
        EXPECT_TRUE(told.contains(path + QString::fromUtf8(c.said))) << told.toStdString();
        for (const char* unsaid : c.unsaid)
            EXPECT_FALSE(told.contains(QString::fromUtf8(unsaid))) << told.toStdString();
        const std::map<QByteArray, int> sheets = sheetsIn(test::readBytes(path));
        EXPECT_EQ(sheets.at(addedSheet("YENİ A").chopped(2)), 1);
        if (c.writers != Writers::FinishedCopy) {
            EXPECT_EQ(sheets.at(fenSheet(10001)), 1);
        }
        if (c.writers == Writers::CopyAndReader)
            other->told();
    }
}

// The sheets to append held back, the correction and the deletion written in place, and
// the close saying why: another copy of the program holds the file open to write at its
// own position (as one in its close does on a folder without locks), told as a copy of
// KUTA with what to do; the look at the programs holding the file is out of time at the
// end of the program (the deadline passed), nothing known, so nothing is appended and no
// line ended.
TEST(CheckLiveWrite, TheSheetsToAppendHeldBackSayWhy)
{
    const QByteArray loaded = fenSheets(1, 20);
    for (const bool copyHolds : {true, false}) {
        SCOPED_TRACE(copyHolds ? "a copy holds the file" : "the look out of time");
        test::CheckingFixture f;
        const QString path = f.dataFile(loaded);
        SheetCheckForm* w = openAndChange(f, path);
        ASSERT_NE(w, nullptr);
        // A child of this process is this program; under its name it is another copy of it.
        const QByteArray name = test::readBytes(QStringLiteral("/proc/self/comm")).trimmed();
        std::optional<test::OtherProgram> copy;
        if (copyHolds) {
            copy.emplace(path, name.constData(), O_WRONLY);
            ASSERT_TRUE(copy->opened());
        }
        f.dialogs.clear();
        f.dialogs.answer(ui::Answer::Cancel); // "Yazmadan Kapat"
        process::WriterLook look;
        if (copyHolds)
            click(w, "Image1");
        else
            w->closeForSessionEnd(QDeadlineTimer(0), look);
        EXPECT_EQ(f.form(), nullptr);
        const QStringList why =
            copyHolds
                ? QStringList{path + QStringLiteral(
                                         " dosyasını KUTA'nın başka bir kopyası da yazmak için açık "
                                         "tutuyor. O kopyadaki kontrol penceresi kapandıktan sonra bu "
                                         "pencereyi yeniden kapatın; eklenen kağıtlar ve satırına "
                                         "sığmayan düzeltmeler o zaman yazılır."),
                              QStringLiteral("O pencere kapandıktan sonra yazılacaklar: ")}
                : QStringList{path + QStringLiteral(" dosyasını yazmak için açık tutan programlara zamanında "
                                                    "bakılamadı. Eklenen kağıtlar ve satırına sığmayan "
                                                    "düzeltmeler, başka bir programın yazdıklarının üzerine "
                                                    "gelmesin diye yazılmadı."),
                              QStringLiteral("Pencere yeniden kapatıldığında yazılacaklar: ")};
        EXPECT_EQ(f.dialogs.lastText().split(u'\n'),
                  QStringList(
                      {why[0],
                       QStringLiteral("Dosyaya yazılanlar: 00001 DÜZELDİ (düzeltme), 00003 ÖĞRENCİ (silme)."),
                       why[1] + QStringLiteral("1 YENİ (ekleme).")}));
        EXPECT_EQ(test::readBytes(path), blanked(corrected(loaded, 0, "DÜZELDİ"), 2));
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
        // The system calls themselves, for the one thread of the child: the C library's
        // setuid() and setgid() would change every thread of the process they think they
        // run in, and the child may share this process's memory until it runs the program.
        child.setChildProcessModifier([] {
            if (::syscall(SYS_setgroups, 0, nullptr) != 0 || ::syscall(SYS_setgid, kNobody) != 0 ||
                ::syscall(SYS_setuid, kNobody) != 0)
                ::_exit(3);
        });
        startChild(child, shared, "c1,d3,a", {}, path, env);
        ASSERT_TRUE(child.waitForFinished(120000));
        reader.waitFor(3);
        reader.stop();
        EXPECT_EQ(child.exitCode(), 0);
        expectChildWroteBesideReader(path, shared + QStringLiteral("/told"), loaded, reader);
        struct stat st = {};
        ASSERT_EQ(::stat(QFile::encodeName(shared + QStringLiteral("/told")).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, kNobody); // the child ran as that user
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, 0u); // the same file, never replaced
        EXPECT_EQ(QDir(data).entryList(QDir::Files | QDir::Hidden), QStringList{"sinav.dat"});
    }
}

// The close on a folder whose file system refuses locks (ENOLCK, as a network folder
// without its lock service gives it; EINVAL, EOPNOTSUPP, as other file systems without
// them do), while the reader keeps the file open or opens it for each sheet: the close
// writes every change without the lock; nothing is refused and every sheet stays once. This test holds a lock
// of its own over the whole file all the while: a close that took locks would wait for it and be refused.
TEST(CheckLiveWrite, AFolderWithoutLocksCloses)
{
#if !defined(__x86_64__)
    GTEST_SKIP() << "the refused locks are made for x86-64 system calls";
#endif
    const QByteArray loaded = fenSheets(1, 200);
    const std::pair<Reader::Way, int> cases[] = {
        {Reader::Way::Holding, ENOLCK}, {Reader::Way::Reopening, EINVAL}, {Reader::Way::Holding, EOPNOTSUPP}};
    for (const auto& c : cases) {
        const Reader::Way way = c.first;
        const int refusal = c.second;
        SCOPED_TRACE(std::string(way == Reader::Way::Holding ? "kept open" : "opened for each sheet") +
                     ", refused with " + std::to_string(refusal));
        test::TempFolder folder;
        const QString path = folder.file("sinav.dat");
        ASSERT_TRUE(test::writeBytes(path, loaded));
        // A lock over the whole file and past it, to its farthest byte.
        const int held = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        struct flock all = {};
        all.l_type = F_RDLCK;
        ASSERT_EQ(::fcntl(held, F_OFD_SETLK, &all), 0);

        Reader reader(path, way, 10001);
        reader.start();
        // The child's file locks are refused as by a file system without locks (its
        // databases' own locks, of another kind, are left to them). The filter is built
        // here: the child, which may share this process's memory until it runs the
        // program, only applies it.
        const test::FailingCalls refused(
            {{__NR_fcntl, refusal, 1, {F_OFD_SETLK, F_OFD_SETLKW}}, {__NR_flock, refusal}});
        QProcess child;
        child.setChildProcessModifier([&refused] {
            if (!refused.apply())
                ::_exit(3);
        });
        startChild(child, folder.path(), "c1,d3,a", {}, path);
        ASSERT_TRUE(child.waitForFinished(120000));
        reader.waitFor(3);
        reader.stop();
        ::close(held);
        EXPECT_EQ(child.exitCode(), 0);
        expectChildWroteBesideReader(path, folder.file("told"), loaded, reader);
    }
}
