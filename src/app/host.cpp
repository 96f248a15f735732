/*
 * Wires a pane's per-exam choices to the examConfirmed signal so they reset themselves, and keeps
 * the windows to close at session end. Those windows are closed newest first, under one shared
 * deadline and one shared WriterLook.
 */
#include "app/host.h"

#include <QComboBox>
#include <QListWidget>
#include <QWidget>

#include <algorithm>

namespace kuta::app {

void resetOnExamConfirmed(HostEvents& events, QComboBox* combo, const QString& text)
{
    // The combo is the connection's context, so the connection ends when the combo is destroyed.
    // For a non-editable combo, a missing text makes findText return -1, which clears the
    // selection.
    QObject::connect(&events, &HostEvents::examConfirmed, combo, [combo, text] {
        if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentIndex(combo->findText(text));
    });
}

void resetOnExamConfirmed(HostEvents& events, QListWidget* list)
{
    QObject::connect(&events, &HostEvents::examConfirmed, list, &QListWidget::clear);
}

void SessionEndWindows::add(QWidget* window, SessionEndClose close)
{
    // Destroyed windows are pruned only here, on each add.
    std::erase_if(windows_, [](const auto& entry) { return !entry.first; });
    windows_.emplace_back(window, std::move(close));
}

void SessionEndWindows::closeAll()
{
    // A copy: a window may add others while it closes.
    const auto windows = windows_;
    // One deadline for all the closes, so the slow close of one window leaves less time for the
    // rest.
    const QDeadlineTimer until(kLongestMs);
    process::WriterLook look;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (it->first && it->first->isVisible())
            it->second(until, look);
}

} // namespace kuta::app
