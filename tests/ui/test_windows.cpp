// Window activation, the busy cursor and the panel lock.
#include "platform/ui/activation.h"
#include "platform/ui/busy.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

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
