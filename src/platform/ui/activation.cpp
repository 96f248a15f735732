#include "platform/ui/activation.h"

#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWindow>

namespace kuta::ui {

ActivationTracker& ActivationTracker::instance()
{
    static ActivationTracker* tracker = new ActivationTracker; // lives as long as the process
    return *tracker;
}

ActivationTracker::ActivationTracker()
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::focusWindowChanged, this, &ActivationTracker::onFocusWindowChanged);
}

void ActivationTracker::onFocusWindowChanged(QWindow* window)
{
    if (!window) {
        noteActive(nullptr);
        return;
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() == window) {
            noteActive(top);
            return;
        }
    }
}

void ActivationTracker::noteActive(QWidget* window)
{
    if (!window)
        return; // another application: the last program window stays the reference
    if (Dialogs::isSeamDialog(window) || window->windowType() == Qt::Popup ||
        window->windowType() == Qt::ToolTip)
        return; // transient: its closing must not count as a change of window
    if (window == last_)
        return; // back from a dialog of the seam or from another application
    last_ = window;
    emit activated(window);
}

ActivationWatcher::ActivationWatcher(QWidget* window) : QObject(window), window_(window)
{
    connect(&ActivationTracker::instance(), &ActivationTracker::activated, this, [this](QWidget* w) {
        if (w && w == window_) {
            ++count_;
            emit activated();
        }
    });
}

} // namespace kuta::ui
