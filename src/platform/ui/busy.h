// The busy cursor and the lock of the main window's navigation panels.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace kuta::ui {

// Shows the hourglass while it lives. Guards nest.
class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    // Puts the normal cursor back before the guard ends (once).
    void release();

private:
    bool active_ = false;
};

// The lock of the navigation panels. lock()/unlock() are LockMainPanels and
// UnlockMainPanels: they disable and enable the panels, in the order given, and
// are not counted (one unlock undoes any number of locks).
//
// A long task holds a Task from beginTask() while it runs. While a Task lives the
// panels stay disabled whatever unlock() calls come in meanwhile (a child window
// closing, a pane's handler run while the task lets events through), and
// beginTask() refuses a second task. When the Task ends, the panels take the state
// the last lock()/unlock() asked for, and taskEnded() is emitted.
//
// A task that lets events through may be asked to stop (requestStop(): the program is
// ending, and what it reads is about to be closed); it sees that through
// Task::stopRequested() and stops where it safely can. The request lasts until it ends,
// and so long every question the task asks is answered as its refusal (Dialogs'
// refusal): one on screen closes at once, later ones are not shown.
class PanelLock : public QObject
{
    Q_OBJECT
public:
    explicit PanelLock(QObject* parent = nullptr);
    ~PanelLock() override;

    void setPanels(const QList<QWidget*>& panels);
    QList<QWidget*> panels() const;

    void lock();   // LockMainPanels
    void unlock(); // UnlockMainPanels
    // True while the panels are disabled (by lock() or a running task).
    bool isLocked() const { return requested_ || taskRunning_; }
    bool isTaskRunning() const { return taskRunning_; }
    // Asks the running task to stop; nothing when none runs.
    void requestStop();

    class Task
    {
    public:
        ~Task();
        Task(const Task&) = delete;
        Task& operator=(const Task&) = delete;
        // Lets the window system handle pending events; the panels stay locked.
        void processEvents();
        // The task was asked to stop.
        bool stopRequested() const;

    private:
        friend class PanelLock;
        explicit Task(PanelLock* lock);
        QPointer<PanelLock> lock_;
    };

    // Starts a long task: locks the panels and returns its guard, or nullptr while
    // another task runs. The caller checks the result and starts nothing on null.
    std::unique_ptr<Task> beginTask();

signals:
    void lockedChanged(bool locked);
    void taskEnded();

private:
    void apply();

    QList<QPointer<QWidget>> panels_;
    bool requested_ = false;
    bool taskRunning_ = false;
    bool stopRequested_ = false;
    bool applied_ = false;
};

// Holds the panels locked for its life: lock() when it is made, unlock() when it
// ends, whichever way the scope is left. A pane or window that keeps the panels
// locked while it is open keeps one as a member and lets it go when it closes.
class PanelHold
{
public:
    PanelHold() = default;
    explicit PanelHold(PanelLock& lock);
    ~PanelHold();
    PanelHold(PanelHold&& other) noexcept;
    PanelHold& operator=(PanelHold&& other) noexcept;
    PanelHold(const PanelHold&) = delete;
    PanelHold& operator=(const PanelHold&) = delete;

    bool isHeld() const { return !lock_.isNull(); }
    // Unlocks now (once); the hold holds nothing afterwards.
    void reset();

private:
    QPointer<PanelLock> lock_;
};

} // namespace kuta::ui
