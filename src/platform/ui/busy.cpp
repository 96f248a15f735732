/*
 * Implements the hourglass guard, the lock of the navigation panels and the hold that keeps that
 * lock for a scope. PanelLock combines two wishes, requested_ from lock()/unlock() and
 * taskRunning_ from a live Task, and apply() sets every panel's enabled state from the two and
 * emits lockedChanged only when the result differs from applied_. A Task and a PanelHold reach
 * their lock through a QPointer, so either may outlive it and then does nothing. A stop request
 * begins Dialogs' refusal, and whichever ends first, the Task or the lock, ends it exactly once by
 * clearing stopRequested_ with std::exchange.
 */
#include "platform/ui/busy.h"

#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QCursor>

#include <utility>

namespace kuta::ui {

BusyCursor::BusyCursor()
{
    // The cursor is overridden only under a QApplication; under a bare QCoreApplication the guard
    // stays inactive and release() does nothing.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        active_ = true;
    }
}

BusyCursor::~BusyCursor()
{
    release();
}

void BusyCursor::release()
{
    // active_ makes the restore happen once, so release() followed by the destructor does not pop
    // another guard's cursor.
    if (active_) {
        QApplication::restoreOverrideCursor();
        active_ = false;
    }
}

PanelLock::PanelLock(QObject* parent) : QObject(parent)
{
}

PanelLock::~PanelLock()
{
    // A stopped task that outlives its lock no longer holds the questions refused.
    if (std::exchange(stopRequested_, false))
        Dialogs::endRefusal();
}

void PanelLock::setPanels(const QList<QWidget*>& panels)
{
    panels_.clear();
    for (QWidget* panel : panels)
        panels_.append(panel);
    applied_ = isLocked(); // the panels take the state; no change to report
    apply();
}

QList<QWidget*> PanelLock::panels() const
{
    QList<QWidget*> out;
    for (const auto& panel : panels_)
        if (panel)
            out.append(panel);
    return out;
}

void PanelLock::lock()
{
    requested_ = true;
    apply();
}

void PanelLock::unlock()
{
    requested_ = false;
    apply();
}

void PanelLock::apply()
{
    const bool locked = isLocked();
    for (const auto& panel : panels_)
        if (panel)
            panel->setEnabled(!locked);
    // Only transitions are reported: two lock() calls in a row emit lockedChanged once, and
    // unlock() during a task emits nothing, since the task keeps the panels locked.
    if (locked != applied_) {
        applied_ = locked;
        emit lockedChanged(locked);
    }
}

std::unique_ptr<PanelLock::Task> PanelLock::beginTask()
{
    // A second task is refused without touching the lock or the running task.
    if (taskRunning_)
        return nullptr;
    taskRunning_ = true;
    apply();
    return std::unique_ptr<Task>(new Task(this));
}

PanelLock::Task::Task(PanelLock* lock) : lock_(lock)
{
}

PanelLock::Task::~Task()
{
    if (lock_) {
        lock_->taskRunning_ = false;
        if (std::exchange(lock_->stopRequested_, false))
            Dialogs::endRefusal();
        // taskRunning_ is cleared first, so apply() leaves the panels as the last lock() or
        // unlock() asked.
        lock_->apply();
        emit lock_->taskEnded();
    }
}

void PanelLock::Task::processEvents()
{
    QCoreApplication::processEvents();
}

bool PanelLock::Task::stopRequested() const
{
    return lock_ && lock_->stopRequested_;
}

void PanelLock::requestStop()
{
    if (taskRunning_ && !stopRequested_) {
        stopRequested_ = true;
        Dialogs::beginRefusal();
    }
}

PanelHold::PanelHold(PanelLock& lock) : lock_(&lock)
{
    lock.lock();
}

PanelHold::~PanelHold()
{
    reset();
}

PanelHold::PanelHold(PanelHold&& other) noexcept : lock_(other.lock_)
{
    // The moved-from hold is emptied, so its destructor unlocks nothing.
    other.lock_.clear();
}

PanelHold& PanelHold::operator=(PanelHold&& other) noexcept
{
    if (this != &other) {
        // A new hold of the lock this one holds keeps it locked in between.
        if (lock_ != other.lock_)
            reset();
        lock_ = other.lock_;
        other.lock_.clear();
    }
    return *this;
}

void PanelHold::reset()
{
    if (lock_) {
        PanelLock* lock = lock_;
        // The hold is emptied before unlock(), so a reset() reached again from a lockedChanged
        // handler finds nothing held and unlocks only once.
        lock_.clear();
        lock->unlock();
    }
}

} // namespace kuta::ui
