// Window activation, the busy cursor and the panel lock.
#include "platform/ui/activation.h"
#include "platform/ui/busy.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "printers.h"

using namespace kuta::ui;

namespace {

// Shows a window and waits until the window system made it active.
bool showActive(QWidget* window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

} // namespace

TEST(Activation, FiresOnFirstShowAndOnComingFromAnotherProgramWindow)
{
    QWidget main, child;
    main.resize(200, 100);
    child.resize(100, 50);
    ActivationWatcher mainWatch(&main), childWatch(&child);
    int mainCount = 0;
    QObject::connect(&mainWatch, &ActivationWatcher::activated, [&] { ++mainCount; });

    ASSERT_TRUE(showActive(&main));
    EXPECT_EQ(mainCount, 1);
    ASSERT_TRUE(showActive(&child));
    EXPECT_EQ(childWatch.count(), 1);
    child.hide();
    ASSERT_TRUE(showActive(&main));
    EXPECT_EQ(mainCount, 2);
}

TEST(Activation, ReturningFromAnotherApplicationDoesNotFire)
{
    QWidget main;
    main.resize(200, 100);
    ActivationWatcher watch(&main);
    ASSERT_TRUE(showActive(&main));
    const int before = watch.count();
    // The program loses the focus to another application and gets it back.
    ActivationTracker::instance().noteActive(nullptr);
    ActivationTracker::instance().noteActive(&main);
    EXPECT_EQ(watch.count(), before);
}

TEST(Activation, ClosingASeamMessageBoxDoesNotFire)
{
    QWidget main;
    main.resize(200, 100);
    ActivationWatcher watch(&main);
    ASSERT_TRUE(showActive(&main));
    const int before = watch.count();

    bool boxWasUp = false;
    QTimer::singleShot(50, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                boxWasUp = Dialogs::isShowing();
                box->accept();
                box->done(0);
            }
    });
    QtDialogs().message(&main, "Kaydedildi", Buttons::Ok, Icon::Information, {});
    QTest::qWait(50);
    main.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
    EXPECT_TRUE(boxWasUp);
    EXPECT_EQ(watch.count(), before);
}

TEST(PanelLock, LockIsNotCounted)
{
    QWidget frame18, frame20;
    PanelLock lock;
    lock.setPanels({&frame18, &frame20});
    lock.lock();
    lock.lock();
    EXPECT_FALSE(frame18.isEnabled());
    EXPECT_FALSE(frame20.isEnabled());
    lock.unlock();
    EXPECT_TRUE(frame18.isEnabled());
    EXPECT_TRUE(frame20.isEnabled());
    EXPECT_FALSE(lock.isLocked());
}

TEST(PanelLock, SecondTaskRefusedAndPanelsStayLockedWhileEventsRun)
{
    QWidget window;
    auto* panel = new QWidget(&window);
    auto* start = new QPushButton("Değerlendirme", panel);
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    PanelLock lock;
    lock.setPanels({panel});
    int started = 0, clicksDuringTask = 0;
    std::function<void()> longTask = [&] {
        auto task = lock.beginTask();
        if (!task)
            return;
        ++started;
        for (int item = 0; item < 5; ++item) {
            // A child window closing meanwhile unlocks the panels...
            if (item == 1)
                lock.unlock();
            // ...and the user clicks the start label while events go through.
            if (item == 2)
                QTest::mouseClick(start, Qt::LeftButton);
            task->processEvents();
            EXPECT_FALSE(panel->isEnabled()) << item;
        }
    };
    QObject::connect(start, &QPushButton::clicked, [&] {
        ++clicksDuringTask;
        longTask();
    });
    lock.lock();
    longTask();
    EXPECT_EQ(started, 1);
    // The disabled button ignored the click; even a direct call starts no task.
    EXPECT_EQ(clicksDuringTask, 0);
    {
        auto first = lock.beginTask();
        ASSERT_TRUE(first);
        EXPECT_FALSE(lock.beginTask());
    }
    // The task is over: the panels take the state last asked for (unlocked).
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_TRUE(lock.beginTask() != nullptr);
}

TEST(PanelLock, TaskEndingLeavesAnOpenersLockInPlace)
{
    QWidget panel;
    PanelLock lock;
    lock.setPanels({&panel});
    lock.lock(); // a pane that keeps the panels locked while it is open
    {
        auto task = lock.beginTask();
        ASSERT_TRUE(task);
    }
    EXPECT_FALSE(panel.isEnabled());
    lock.unlock();
    EXPECT_TRUE(panel.isEnabled());
}

// A stop is asked of the task running, lasts until it ends, and is no task's after it;
// its end is told once.
TEST(PanelLock, AStopIsAskedOfTheRunningTaskOnly)
{
    PanelLock lock;
    int ended = 0;
    QObject::connect(&lock, &PanelLock::taskEnded, [&] { ++ended; });
    lock.requestStop(); // no task runs: nothing to ask
    {
        auto task = lock.beginTask();
        ASSERT_TRUE(task);
        EXPECT_FALSE(task->stopRequested());
        lock.requestStop();
        task->processEvents();
        EXPECT_TRUE(task->stopRequested());
        EXPECT_EQ(ended, 0);
    }
    EXPECT_EQ(ended, 1);
    auto next = lock.beginTask();
    ASSERT_TRUE(next);
    EXPECT_FALSE(next->stopRequested());
}

namespace {

// Calls `then` once a dialog of the given class is on screen (from its own event loop).
template <class Dialog>
void whenShown(std::function<void(Dialog*)> then)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, then] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<Dialog*>(w); dialog && dialog->isVisible()) {
                poll->deleteLater();
                poll->stop();
                then(dialog);
                return;
            }
    });
    poll->start(5);
}

} // namespace

// A stop asked of a task answers the question on screen as its refusal at once, and
// every question asked until the task ends unshown; after it they are asked again.
TEST(PanelLock, AStoppedTaskHasItsQuestionsRefused)
{
    PanelLock lock;
    ScriptedDialogs script;
    const std::pair<Buttons, Answer> refusals[] = {{Buttons::Ok, Answer::Ok},
                                                   {Buttons::OkCancel, Answer::Cancel},
                                                   {Buttons::YesNo, Answer::No},
                                                   {Buttons::YesNoCancel, Answer::Cancel},
                                                   {Buttons::RetryCancel, Answer::Cancel},
                                                   {Buttons::OkCancelDefaultCancel, Answer::Cancel}};
    for (const auto& [buttons, refusal] : refusals) {
        SCOPED_TRACE(int(buttons));
        auto task = lock.beginTask();
        ASSERT_TRUE(task);
        whenShown<QMessageBox>([&](QMessageBox*) { lock.requestStop(); });
        EXPECT_EQ(QtDialogs().message(nullptr, "Devam edilsin mi?", buttons, Icon::Question, {}), refusal);
        EXPECT_TRUE(Dialogs::isRefusing());
        EXPECT_EQ(msgBox(nullptr, "Sonraki soru", buttons), refusal);
        EXPECT_EQ(inputBox(nullptr, "Puan", {}, "0"), "");
        FileRequest request;
        EXPECT_EQ(Dialogs::current().openFile(request), "");
        EXPECT_EQ(Dialogs::current().chooseFolder(request), "");
        EXPECT_EQ(script.count(), 0);
    }
    EXPECT_FALSE(Dialogs::isRefusing());
    EXPECT_EQ(msgBox(nullptr, "Görevden sonra", Buttons::OkCancel), Answer::Ok);
    EXPECT_EQ(script.count(), 1);

    // An input box and a file dialog on screen give the empty text, the typed text
    // notwithstanding.
    for (const bool input : {true, false}) {
        auto task = lock.beginTask();
        if (input) {
            whenShown<QInputDialog>([&](QInputDialog* box) {
                box->setTextValue("12");
                lock.requestStop();
            });
            EXPECT_EQ(QtDialogs().input(nullptr, "Toplam puanlara ilave edilecek puan = ", "SBS", "0"), "");
        } else {
            whenShown<QFileDialog>([&](QFileDialog*) { lock.requestStop(); });
            FileRequest request;
            request.title = "Dosya Aç";
            EXPECT_EQ(QtDialogs().openFile(request), "");
        }
    }
    EXPECT_FALSE(Dialogs::isRefusing());
}

// A window that waits for the user inside a task is closed by the stop, and not shown
// while the stop lasts; a lock that goes before its stopped task ends the refusal.
TEST(PanelLock, AStoppedTaskClosesItsWindowAndShowsNoOther)
{
    {
        auto lock = std::make_unique<PanelLock>();
        auto task = lock->beginTask();
        QDialog window;
        whenShown<QDialog>([&](QDialog*) { lock->requestStop(); });
        EXPECT_EQ(Dialogs::runWindow(window), QDialog::Rejected);
        EXPECT_FALSE(window.isVisible());
        QDialog next;
        bool shown = false;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (next.isVisible()) {
                shown = true;
                next.accept();
            }
        });
        closer.start(5);
        EXPECT_EQ(Dialogs::runWindow(next), QDialog::Rejected);
        EXPECT_FALSE(shown);
        lock.reset(); // the task outlives its lock
        EXPECT_FALSE(Dialogs::isRefusing());
    }
    EXPECT_FALSE(Dialogs::isRefusing());
    // Outside a stopped task the window is shown and gives what the user chose.
    QDialog window;
    whenShown<QDialog>([](QDialog* dialog) { dialog->accept(); });
    EXPECT_EQ(Dialogs::runWindow(window), QDialog::Accepted);
}

// The hold gives the lock back on every way out of its scope, exactly once, and a
// hold moved into a pane's member lives as long as the pane keeps it.
TEST(PanelLock, HoldUnlocksOnEveryExitAndOnlyOnce)
{
    QWidget panel;
    PanelLock lock;
    lock.setPanels({&panel});
    auto work = [&](bool failEarly) {
        const PanelHold hold(lock);
        EXPECT_FALSE(panel.isEnabled());
        if (failEarly)
            return false;
        return true;
    };
    EXPECT_FALSE(work(true));
    EXPECT_TRUE(panel.isEnabled());
    EXPECT_TRUE(work(false));
    EXPECT_TRUE(panel.isEnabled());
    try {
        const PanelHold hold(lock);
        throw 1;
    } catch (int) {
    }
    EXPECT_TRUE(panel.isEnabled());

    PanelHold kept;
    EXPECT_FALSE(kept.isHeld());
    kept = PanelHold(lock);
    EXPECT_FALSE(panel.isEnabled());
    // Taking the lock again while holding it keeps the panels locked in between.
    kept = PanelHold(lock);
    EXPECT_FALSE(panel.isEnabled());
    PanelHold moved(std::move(kept));
    EXPECT_FALSE(kept.isHeld());
    kept.reset();
    EXPECT_FALSE(panel.isEnabled());
    moved.reset();
    EXPECT_TRUE(panel.isEnabled());
    // A later lock is not undone by a hold that was already given back.
    lock.lock();
    moved.reset();
    EXPECT_FALSE(panel.isEnabled());
    lock.unlock();

    // A running task keeps the panels locked past the hold's end.
    {
        auto task = lock.beginTask();
        const PanelHold hold(lock);
        (void)hold;
    }
    EXPECT_TRUE(panel.isEnabled());
}

TEST(BusyCursor, SetsAndRestoresHourglass)
{
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    {
        BusyCursor busy;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            BusyCursor inner;
            inner.release();
            inner.release();
            EXPECT_NE(QApplication::overrideCursor(), nullptr);
        }
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
