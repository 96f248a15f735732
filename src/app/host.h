// The host interface: what an entry point, a work-area pane or a child window
// needs from the main window, and nothing more. `Ana` implements it; a test makes
// a small fake instead of a whole main window. Entry points receive it (see
// OpenerRegistry); panes and windows keep a reference for their life.
//
// Contract:
//  - state(): the shared state; lives as long as the host.
//  - owner(): the owner of message boxes and dialogs, and the parent of windows
//    and panes before they are shown (never null).
//  - showPane(pane, left): makes `pane` a child of the work area, places it at
//    Left `left` twips and Top `WorkAreaTop`, shows and raises it.
//  - setStatusText(text): the text of the status strip; "" clears it.
//  - progress(): the progress display of long tasks (ProgressStart/Step/Hide).
//  - panelLock(): the lock of the navigation panels. Take it through a
//    ui::PanelHold (or a PanelLock::Task for a long task), never by hand, so
//    that every exit path gives it back.
//  - refreshCaption(): writes the checked exam type and its exam into the caption.
//  - runOpener(name): runs another registered entry point; false when none is.
//  - events(): the host's signals that panes connect to.
//  - registerPane(role, pane, keyBoxes) / pane(role): the panes that other parts
//    of the program reach by their role (the host hides the exam picker on a
//    switch, refreshes an open picker or list on a new layout, hands a key from
//    the key-entry grid to a key pane's boxes). A pane registers itself when it
//    is made; a destroyed pane drops out.
//  - generalSettingsClosed(): the general settings window has closed; a theme
//    chosen there reaches the main window once.
//  - closeAtSessionEnd(window, close): for a window whose close writes the user's
//    work out (a checking window writes its data file back). At a logout, a shutdown
//    or a termination request the host calls `close(until)` for every such window
//    still open, the one registered last first, before the databases close; `until`
//    is the moment, a few seconds ahead and the same for all of them, by which their
//    closes are to be done (a write that can't be made by then is not made). Nobody is
//    there to answer then: every question of the seam is answered as refused, unshown
//    (ui::Dialogs), so `close` must close the window without asking anything that a
//    refusal would keep open. The closes share one look for the programs holding
//    their files open (process::WriterLook), made by the first that needs it. A destroyed
//    window drops out.
#pragma once

#include "app/examtype.h"
#include "platform/process/writerlook.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QComboBox;
class QLineEdit;
class QListWidget;
class QWidget;

namespace kuta::ui {
class PanelLock;
template <class W>
class ControlArray;
} // namespace kuta::ui

namespace kuta::app {

class AppState;
class ProgressDisplay;

// Twips: the Top of every work-area pane (below the navigation panels).
inline constexpr int WorkAreaTop = 2100;

// The panes that other parts of the program reach through the host.
enum class WorkPane {
    ExamPicker, // Frame13(0)
    OssLists,   // Frame3
    DbsLists,   // Frame9
    OssKey,     // Frame1(0)
    FenKey,     // Frame6
    YgsKey,     // Frame23
    OssCheck,   // Frame2: the ÖSS sheet check
};

// The host's signals.
class HostEvents : public QObject
{
    Q_OBJECT
signals:
    // A number was confirmed as the type's current exam (its details are loaded).
    // The choices that belonged to the previous exam reset themselves on it (see
    // resetOnExamConfirmed): the sort combos of the list panes (Combo2, Combo14,
    // Combo4, Combo6(0)) go back to "Adı Soyadı", the booklet of the mixed-booklet
    // analyses (Combo6(1)) to "A", the lesson of the single-lesson lists (Combo11)
    // to "Fen Bilgisi", and the detailed report card's exam lists (List1, List2)
    // are emptied.
    void examConfirmed(kuta::app::ExamType type);
};

// A window's close at the end of the session, to be done by `until`, with the look for
// the programs holding files open that all the closes share.
using SessionEndClose = std::function<void(QDeadlineTimer until, process::WriterLook& look)>;

class Host
{
public:
    virtual ~Host() = default;

    virtual AppState& state() = 0;
    virtual QWidget* owner() = 0;
    virtual void showPane(QWidget* pane, int left = 0) = 0;
    virtual void setStatusText(const QString& text) = 0;
    virtual ProgressDisplay& progress() = 0;
    virtual ui::PanelLock& panelLock() = 0;
    virtual void refreshCaption() = 0;
    virtual bool runOpener(const QString& name) = 0;
    virtual HostEvents& events() = 0;
    virtual void registerPane(WorkPane role, QWidget* pane,
                              const ui::ControlArray<QLineEdit>* keyBoxes = nullptr) = 0;
    virtual QWidget* pane(WorkPane role) const = 0;
    virtual void generalSettingsClosed() {}
    virtual void closeAtSessionEnd(QWidget* window, SessionEndClose close) = 0;
};

// The windows a host closes at the end of the session (Host::closeAtSessionEnd).
class SessionEndWindows
{
public:
    // How long the closes of all the windows take at most together.
    static constexpr int kLongestMs = 3000;

    void add(QWidget* window, SessionEndClose close);
    // Calls the close of every window still alive and shown, the one added last first,
    // all of them to be done within kLongestMs from now.
    void closeAll();

private:
    std::vector<std::pair<QPointer<QWidget>, SessionEndClose>> windows_;
};

// A choice of the current exam that goes back to its start when a new exam is
// confirmed: a combo to `text` (an editable one as its text, a list as the item of
// that text), a list emptied. For the panes that carry such choices.
void resetOnExamConfirmed(HostEvents& events, QComboBox* combo, const QString& text);
void resetOnExamConfirmed(HostEvents& events, QListWidget* list);

} // namespace kuta::app
