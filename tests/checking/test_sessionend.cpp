// The end of the session (a logout, a shutdown, SIGTERM) with a checking window open, in
// a process of its own as the program runs: every checking window writes what its user
// saved (a correction, a new sheet, a deletion) before the program ends; a close that
// can't write (another program changed the file meanwhile) writes nothing, and the
// program still ends within seconds, no box waiting for an answer.
#include "checkfixture.h"

#include "app/ana.h"
#include "app/lyssor.h"
#include "common/diskfaults.h"
#include "common/otherprogram.h"
#include "guidance/guidanceopeners.h"
#include "guidance/guidancewindows.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <thread>
#include <unistd.h>

using namespace kuta;
using namespace kuta::checking;
using app::ExamType;
using test::line;

namespace {

// A checking window as the user opens it: by "Kontrol" with its exam type checked, or
// by "K&ontrol" of its questionnaire in the guidance window; a line of its data file.
struct Window
{
    const char* name;
    ExamType type;        // None: a guidance window
    const char* key = ""; // a guidance window: its questionnaire's key on the toolbar
    int length = 0;       // characters of a sheet line
};
const Window kWindows[] = {
    {"SBS", ExamType::Sbs, "", 203},
    {"Fen", ExamType::Fen, "", 203},
    {"YGS", ExamType::Ygs, "", 259},
    {"LYS1", ExamType::Lys1, "", 133},
    {"LYS2", ExamType::Lys2, "", 143},
    {"LYS3", ExamType::Lys3, "", 133},
    {"LYS4", ExamType::Lys4, "", 185},
    {"DBS", ExamType::Dbs, "", 149},
    {"TANI", ExamType::Tani, "", 346},
    {"ÖSS frame", ExamType::Oss, "", 279},
    {"frmOSGECICIr", ExamType::None, "abko", 279},
    {"frmSKO", ExamType::None, "sko", 87},
    {"frmCDDO", ExamType::None, "cddo", 110},
};

// The data file: three sheets, by name.
QByteArray sheets(const Window& w)
{
    QByteArray bytes;
    for (const char* name : {"BİR", "İKİ", "ÜÇ"})
        bytes += line(w.length, {{1, name}}) + "\r\n";
    return bytes;
}

// The file another program changed meanwhile: the second sheet's name, in place.
QByteArray changedByAnother(const Window& w)
{
    QByteArray bytes = sheets(w);
    bytes.replace(w.length + 2, 5, text::encode(QStringLiteral("BAŞKA")));
    return bytes;
}

// The boxes a save needs filled, where they are empty.
void fillRequired(SheetCheckForm* form)
{
    for (const RecordBox& b : form->member().boxes)
        if (b.required && form->box(b.index)->text().isEmpty())
            form->box(b.index)->setText(b.index == form->member().bookletBox ? "A" : "1");
}

// The three changes the user saves: the second sheet corrected, a new sheet, the third
// deleted.
void makeTheThreeChanges(SheetCheckForm* form, ui::ScriptedDialogs& dialogs)
{
    form->firstRecord();
    form->nextRecord();
    ASSERT_TRUE(form->box(0)->text().startsWith(QStringLiteral("İKİ")));
    form->box(0)->setText(QStringLiteral("DÜZELTİLDİ"));
    fillRequired(form);
    ASSERT_TRUE(form->save());
    form->newRecord();
    form->box(0)->setText(QStringLiteral("YENİ"));
    fillRequired(form);
    ASSERT_TRUE(form->save());
    form->firstRecord();
    form->nextRecord();
    form->nextRecord();
    ASSERT_TRUE(form->box(0)->text().startsWith(QStringLiteral("ÜÇ")));
    dialogs.answer(ui::Answer::Ok);
    form->deleteRecord();
}

SheetCheckForm* openForm()
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* form = qobject_cast<SheetCheckForm*>(w); form && form->isVisible())
            return form;
    return nullptr;
}

} // namespace

// ---- the program, as a child process of this test

// The child: the program started on the folder KUTA_CHILD_FOLDER, with the termination
// watch of the program's main, opens the window KUTA_CHILD_WINDOW (an index of kWindows)
// on the file KUTA_CHILD_FILE as the user does and saves the three changes. It then puts
// back the real dialogs, says it is ready (a file "ready" in the folder) and runs until
// the program ends; "ended" in the folder says it did, through the session's end.
TEST(ChildProcess, EndTheSessionWithACheckWindowOpen)
{
    const QString folder = test::childFolder();
    if (folder.isEmpty())
        GTEST_SKIP() << "only run as the child of a test";
    const Window& window = kWindows[qEnvironmentVariableIntValue("KUTA_CHILD_WINDOW")];
    const QString path = qEnvironmentVariable("KUTA_CHILD_FILE");

    app::TerminationWatch watch;
    auto dialogs = std::make_unique<ui::ScriptedDialogs>();
    app::OpenerRegistry openers;
    import::registerImportOpeners(openers);
    registerCheckingOpeners(openers);
    guidance::registerGuidanceOpeners(openers);
    app::StartOptions options;
    options.termination = &watch;
    options.showLysNotice = [](app::LysNotice& notice) { notice.close(); };
    std::unique_ptr<app::Ana> ana = app::startProgram(folder, &openers, options);
    ASSERT_NE(ana, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(!ana->IlkGecis(), 30000);
    for (const ExamType type : app::allExamTypes())
        ana->state().exam(type).examNo = QStringLiteral("1");

    bool ready = false;
    const auto changeAndWait = [&] {
        SheetCheckForm* form = openForm();
        ASSERT_NE(form, nullptr);
        makeTheThreeChanges(form, *dialogs);
        ASSERT_EQ(dialogs->unscripted(), 0) << dialogs->texts().join(" | ").toStdString();
        dialogs.reset(); // from here on a question waits for its answer
        ASSERT_TRUE(test::writeBytes(QDir(folder).filePath("ready"), {}));
        ready = true;
    };
    if (window.type == ExamType::None) {
        // The guidance window is modal over the guidance main window, itself modal: the
        // window stays open inside their event loops, which the end of the program leaves.
        dialogs->answerInput(QStringLiteral("1"));
        QTimer::singleShot(0, [&] {
            auto* main = qobject_cast<guidance::RehAna*>(QApplication::activeModalWidget());
            ASSERT_NE(main, nullptr);
            QTimer::singleShot(0, [&] {
                auto* questionnaire =
                    qobject_cast<guidance::QuestionnaireWindow*>(QApplication::activeModalWidget());
                ASSERT_NE(questionnaire, nullptr);
                dialogs->answerFile(path);
                questionnaire->Kontrol();
                changeAndWait();
            });
            main->ButtonClick(QString::fromLatin1(window.key));
        });
        ana->runOpener(app::opener::RehAna);
    } else {
        ana->switchExamType(window.type);
        if (import::asksForKarvelSheets(window.type))
            dialogs->answer(ui::Answer::Ok);
        dialogs->answerFile(path);
        ana->runOpener(app::opener::ShowSheetCheck);
        changeAndWait();
        if (ready)
            QApplication::exec();
    }
    ASSERT_TRUE(ready);
    EXPECT_TRUE(ana->hasEnded());
    EXPECT_EQ(ana->state().MainDb, nullptr);
    if (ana->hasEnded()) {
        ASSERT_TRUE(test::writeBytes(QDir(folder).filePath("ended"), {}));
    }
}

namespace {

// How the child ended after its SIGTERM.
struct Ending
{
    bool ready = false;    // it got its window open and the changes saved
    bool finished = false; // it ended within the bound
    bool ended = false;    // through the session's end, with the test passed
    qint64 milliseconds = -1;
};

// Starts the child on the window and `path`, lets `meanwhile` act once it is ready, then
// sends SIGTERM and waits for the end.
Ending endWithSigterm(int window, const QString& folder, const QString& path,
                      const std::function<void()>& meanwhile = {})
{
    // Far above the few seconds the end takes, also on a busy machine; a box waiting
    // for its answer never ends.
    constexpr int kEndBound = 30000;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KUTA_CHILD_FOLDER"), folder);
    env.insert(QStringLiteral("KUTA_CHILD_WINDOW"), QString::number(window));
    env.insert(QStringLiteral("KUTA_CHILD_FILE"), path);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ChildProcess.EndTheSessionWithACheckWindowOpen")});
    Ending ending;
    QElapsedTimer t;
    t.start();
    const QString readyFile = QDir(folder).filePath(QStringLiteral("ready"));
    while (!QFile::exists(readyFile) && t.elapsed() < 120000 && child.state() != QProcess::NotRunning)
        QThread::msleep(5);
    ending.ready = QFile::exists(readyFile);
    if (ending.ready && meanwhile)
        meanwhile();
    t.restart();
    child.terminate(); // SIGTERM
    ending.finished = child.waitForFinished(kEndBound);
    ending.milliseconds = t.elapsed();
    if (!ending.finished) {
        child.kill();
        child.waitForFinished(10000);
    }
    ending.ended = ending.finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                   QFile::exists(QDir(folder).filePath(QStringLiteral("ended")));
    return ending;
}

// A program folder of a new installation and the window's data file in it.
struct ChildFolder
{
    test::TempFolder folder;
    QString path;

    explicit ChildFolder(const Window& w)
    {
        QString error;
        EXPECT_TRUE(test::newInstallation(folder.path(), &error)) << error.toStdString();
        path = folder.file(QStringLiteral("sinav.dat"));
        EXPECT_TRUE(test::writeBytes(path, sheets(w)));
    }
};

} // namespace

// SIGTERM with each checking window open after a correction, a new sheet and a deletion
// were saved: the file holds the three, every other byte as it was, and the program ends.
TEST(SessionEnd, EveryCheckWindowWritesWhatWasSaved)
{
    for (int i = 0; i < int(std::size(kWindows)); ++i) {
        const Window& w = kWindows[i];
        SCOPED_TRACE(w.name);
        ChildFolder child(w);
        const Ending ending = endWithSigterm(i, child.folder.path(), child.path);
        ASSERT_TRUE(ending.ready);
        EXPECT_TRUE(ending.finished) << ending.milliseconds << " ms";
        EXPECT_TRUE(ending.ended);
        const QList<QByteArray> lines = test::readBytes(child.path).split('\n');
        ASSERT_EQ(lines.size(), 5); // four lines and the end
        EXPECT_EQ(lines[0], line(w.length, {{1, "BİR"}}) + "\r");
        EXPECT_TRUE(lines[1].startsWith(text::encode(QStringLiteral("DÜZELTİLDİ"))))
            << lines[1].toStdString();
        EXPECT_EQ(lines[1].size(), w.length + 1);
        EXPECT_EQ(lines[2], QByteArray(w.length, ' ') + "\r");
        EXPECT_TRUE(lines[3].startsWith(text::encode(QStringLiteral("YENİ")))) << lines[3].toStdString();
        EXPECT_TRUE(lines[3].endsWith('\r'));
    }
}

// SIGTERM with each checking window open after the three changes, the file changed
// meanwhile by another program: the close can't write, writes nothing and is not asked
// to stay; the program ends within seconds and the file is as that program left it.
TEST(SessionEnd, AFileChangedMeanwhileIsLeftAsItIsAndTheProgramEnds)
{
    for (int i = 0; i < int(std::size(kWindows)); ++i) {
        const Window& w = kWindows[i];
        SCOPED_TRACE(w.name);
        ChildFolder child(w);
        const Ending ending = endWithSigterm(i, child.folder.path(), child.path, [&] {
            ASSERT_TRUE(test::writeBytes(child.path, changedByAnother(w)));
        });
        ASSERT_TRUE(ending.ready);
        EXPECT_TRUE(ending.finished) << ending.milliseconds << " ms";
        EXPECT_TRUE(ending.ended);
        EXPECT_EQ(test::readBytes(child.path), changedByAnother(w));
    }
}

// SIGTERM while another program goes on writing the file's last line (a byte every
// 200 ms), while another program holding the file open has paused in the middle of its
// sheet, and while another instance holds its turn at the file: the end is over within a
// few seconds (well before the ten-second wait for another instance's turn of a close the
// user makes). With the last line going on the correction and the deletion are written in
// place, and the added sheet is written once or not at all; with the program paused its
// line is never ended, so the added sheet is not written; with the turn held by the other
// instance nothing is written.
TEST(SessionEnd, TheEndWaitsNoMoreThanAFewSeconds)
{
    constexpr int kWindow = 1; // Fen
    const Window& w = kWindows[kWindow];
    enum class Other { WritingTheLastLine, PausedInItsLine, HoldingTheTurn };
    for (const Other other : {Other::WritingTheLastLine, Other::PausedInItsLine, Other::HoldingTheTurn}) {
        SCOPED_TRACE(other == Other::WritingTheLastLine ? "another program's last line"
                     : other == Other::PausedInItsLine  ? "another program paused in its line"
                                                        : "another instance's turn");
        ChildFolder child(w);
        std::atomic<bool> stop = false;
        std::thread reader;
        std::optional<test::OtherProgram> paused;
        const QByteArray part = QByteArray(w.length / 2, 'X');
        int held = -1;
        const Ending ending = endWithSigterm(kWindow, child.folder.path(), child.path, [&] {
            if (other == Other::HoldingTheTurn) {
                // The lock another instance takes for its turn: on the byte at 1 GiB.
                held = ::open(QFile::encodeName(child.path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
                struct flock lock = {};
                lock.l_type = F_WRLCK;
                lock.l_start = off_t(1) << 30;
                lock.l_len = 1;
                ASSERT_EQ(::fcntl(held, F_OFD_SETLK, &lock), 0);
                return;
            }
            if (other == Other::PausedInItsLine) {
                paused.emplace(child.path, "okuyucu", O_WRONLY | O_APPEND);
                ASSERT_TRUE(paused->opened());
                ASSERT_TRUE(paused->write(part));
                return;
            }
            reader = std::thread([&] {
                const QByteArray line = QByteArray(w.length, 'X');
                for (int i = 0; !stop && i < line.size(); ++i) {
                    ASSERT_TRUE(test::appendBytes(child.path, line.mid(i, 1)));
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                }
            });
        });
        stop = true;
        if (reader.joinable())
            reader.join();
        if (held >= 0)
            ::close(held);
        ASSERT_TRUE(ending.ready);
        EXPECT_TRUE(ending.finished);
        EXPECT_TRUE(ending.ended);
        EXPECT_LT(ending.milliseconds, 8000);
        const QByteArray file = test::readBytes(child.path);
        if (other == Other::HoldingTheTurn) {
            EXPECT_EQ(file, sheets(w));
            continue;
        }
        const QList<QByteArray> lines = file.split('\n');
        ASSERT_GE(lines.size(), 4);
        EXPECT_EQ(lines[0], line(w.length, {{1, "BİR"}}) + "\r");
        EXPECT_TRUE(lines[1].startsWith(text::encode(QStringLiteral("DÜZELTİLDİ"))))
            << lines[1].toStdString();
        EXPECT_EQ(lines[2], QByteArray(w.length, ' ') + "\r");
        EXPECT_LE(file.count(text::encode(QStringLiteral("YENİ"))), 1);
        if (other == Other::PausedInItsLine) {
            EXPECT_EQ(lines.size(), 4);
            EXPECT_EQ(lines.back(), part);
        }
    }
}

// ---- a box or window of the checking window on screen when the end comes

namespace {

// The scripted dialogs, whose message boxes become the real ones, on screen until
// something closes them, once `onScreen` is set.
struct Questions : ui::ScriptedDialogs
{
    bool onScreen = false;
    ui::QtDialogs real;

    ui::Answer message(QWidget* parent, const QString& text, ui::Buttons buttons, ui::Icon icon,
                       const QString& title) override
    {
        return onScreen ? real.message(parent, text, buttons, icon, title)
                        : ScriptedDialogs::message(parent, text, buttons, icon, title);
    }
    ui::Answer namedMessage(QWidget* parent, const QString& text, ui::Buttons buttons,
                            const QStringList& captions, ui::Icon icon, const QString& title) override
    {
        return onScreen ? real.namedMessage(parent, text, buttons, captions, icon, title)
                        : ScriptedDialogs::namedMessage(parent, text, buttons, captions, icon, title);
    }
};

// The main window over a new installation, the termination watch of the program's main
// attached, and the Fen/SBS checking window open on three sheets.
struct EndWithAWindowOpen
{
    test::TempFolder folder;
    app::OpenerRegistry openers;
    std::unique_ptr<app::Ana> ana;
    app::TerminationWatch watch;
    Questions dialogs;
    int quits = 0;
    const Window& window = kWindows[1];
    QString path;
    SheetCheckForm* form = nullptr;

    EndWithAWindowOpen()
    {
        QString error;
        EXPECT_TRUE(test::newInstallation(folder.path(), &error)) << error.toStdString();
        auto state = std::make_unique<app::AppState>();
        state->programFolder = folder.path();
        EXPECT_EQ(app::openSharedState(*state), app::LoadResult::Loaded);
        import::registerImportOpeners(openers);
        registerCheckingOpeners(openers);
        ana = std::make_unique<app::Ana>(std::move(state), &openers);
        ana->setQuitHandler([this] { ++quits; });
        watch.attach(ana.get());
        ana->show();
        ana->firstActivation();
        ana->state().exam(window.type).examNo = QStringLiteral("1");
        ana->switchExamType(window.type);
        path = folder.file(QStringLiteral("sinav.dat"));
        EXPECT_TRUE(test::writeBytes(path, sheets(window)));
        dialogs.answerFile(path);
        ana->runOpener(app::opener::ShowSheetCheck);
        form = openForm();
    }
    ~EndWithAWindowOpen()
    {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (ana)
            ana->state().closeAll();
    }

    // The second sheet corrected and saved.
    void correct()
    {
        form->firstRecord();
        form->nextRecord();
        form->box(0)->setText(QStringLiteral("DÜZELTİLDİ"));
        fillRequired(form);
        ASSERT_TRUE(form->save());
    }
    // The file holds the correction of the second sheet and nothing else.
    void expectTheCorrectionOnly() const
    {
        const QList<QByteArray> lines = test::readBytes(path).split('\n');
        ASSERT_EQ(lines.size(), 4); // three lines and the end
        EXPECT_EQ(lines[0], line(window.length, {{1, "BİR"}}) + "\r");
        EXPECT_TRUE(lines[1].startsWith(text::encode(QStringLiteral("DÜZELTİLDİ"))))
            << lines[1].toStdString();
        EXPECT_EQ(lines[2], line(window.length, {{1, "ÜÇ"}}) + "\r");
    }

    // Runs `action` with the real message boxes; SIGTERM comes once a box or the table
    // view is on screen. What was on screen, one line each: a box's text, "grid" for the
    // table view. Should the program not end, what is on screen is closed 20 seconds later.
    QStringList endWhileOnScreen(const std::function<void()>& action)
    {
        QStringList seen;
        QElapsedTimer since;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            QString shown;
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                shown = box->text();
            else if (qobject_cast<import::FinalCheckGrid*>(modal))
                shown = QStringLiteral("grid");
            if (shown.isEmpty())
                return;
            if (seen.isEmpty() || seen.last() != shown)
                seen << shown;
            if (!since.isValid()) {
                since.start();
                ::raise(SIGTERM);
            } else if (since.elapsed() > 20000) {
                qobject_cast<QDialog*>(modal)->reject();
            }
        });
        poll.start(10);
        dialogs.onScreen = true;
        action();
        poll.stop();
        return seen;
    }
    // The program ended through the session's end.
    void expectEnded()
    {
        QTRY_COMPARE_WITH_TIMEOUT(quits, 1, 30000);
        EXPECT_TRUE(ana->hasEnded());
        EXPECT_FALSE(ana->isVisible());
        EXPECT_EQ(ana->state().MainDb, nullptr);
        EXPECT_EQ(openForm(), nullptr);
    }
};

} // namespace

// The user's own close is refused (another program changed the file) and its box is up
// when SIGTERM comes: the box closes as "Yazmadan Kapat", nothing is written, nothing
// else is asked, and the program ends.
TEST(SessionEnd, TheRefusedCloseBoxOnScreenClosesWithoutWriting)
{
    EndWithAWindowOpen f;
    ASSERT_NE(f.form, nullptr);
    f.correct();
    const QByteArray other = changedByAnother(f.window);
    ASSERT_TRUE(test::writeBytes(f.path, other));
    const QStringList seen = f.endWhileOnScreen([&] { test::click(f.form, "Image1"); });
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen[0].contains("başka bir programca değiştirilmiş")) << seen[0].toStdString();
    f.expectEnded();
    EXPECT_EQ(test::readBytes(f.path), other);
}

// A question of the window ("Bu kayıt silinecek") or its table view is up when SIGTERM
// comes: it is refused (the sheet stays), and the window then writes what was saved.
TEST(SessionEnd, AQuestionOrTheTableViewOnScreenIsRefusedAndTheSavedWorkWritten)
{
    for (const bool grid : {false, true}) {
        SCOPED_TRACE(grid ? "table view" : "delete question");
        EndWithAWindowOpen f;
        ASSERT_NE(f.form, nullptr);
        f.correct();
        f.form->nextRecord(); // the third sheet
        const QStringList seen = f.endWhileOnScreen([&] {
            if (grid)
                test::click(f.form, "Image11");
            else
                test::click(f.form, "Image10");
        });
        EXPECT_EQ(seen, QStringList{grid ? QStringLiteral("grid") : QStringLiteral("Bu kayıt silinecek")});
        f.expectEnded();
        f.expectTheCorrectionOnly();
    }
}

// Typing not saved when SIGTERM comes is dropped unasked (a sheet half typed is never
// stored; the question would keep the window open), and what was saved is written.
TEST(SessionEnd, TypingNotSavedIsDroppedAndWhatWasSavedWritten)
{
    EndWithAWindowOpen f;
    ASSERT_NE(f.form, nullptr);
    f.correct();
    f.form->nextRecord();
    f.form->box(0)->setText(QStringLiteral("YARIM"));
    ASSERT_TRUE(f.form->hasUnsavedTyping());
    ::raise(SIGTERM);
    f.expectEnded();
    f.expectTheCorrectionOnly();
}
