// Window activation as the program means it: a window "is activated" when it
// becomes the program's active window coming from another window of the program,
// and when it is first shown. Returning to the program from another application
// does not activate the window again, nor does the closing of a message box or
// file dialog of the Dialogs seam shown over it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QWindow;

namespace kuta::ui {

// Follows the program's active top-level window. One per application; made on
// first use. Seam dialogs are left out, so the active window before and after a
// message box is the same window.
class ActivationTracker : public QObject
{
    Q_OBJECT
public:
    static ActivationTracker& instance();

    // The program window that was active last (nullptr before any).
    QWidget* lastActive() const { return last_; }

    // Notes that a window became active; nullptr = the program lost the focus to
    // another application. Called from the window system; tests call it to act out
    // a switch to another application.
    void noteActive(QWidget* window);

signals:
    // A window of the program was activated in the program's sense.
    void activated(QWidget* window);

private:
    ActivationTracker();
    void onFocusWindowChanged(QWindow* window);

    QPointer<QWidget> last_;
};

// Emits activated() when its window is activated in the program's sense:
//   auto* watch = new ActivationWatcher(this);
//   connect(watch, &ActivationWatcher::activated, this, &Keys::reload);
class ActivationWatcher : public QObject
{
    Q_OBJECT
public:
    explicit ActivationWatcher(QWidget* window);
    QWidget* window() const { return window_; }
    int count() const { return count_; }

signals:
    void activated();

private:
    QPointer<QWidget> window_;
    int count_ = 0;
};

} // namespace kuta::ui
