/*
 * Builds the top-level key window around one KeyPane spec and opens it for the checked exam type.
 * The constructor places the pane at the corner and fixes the window to the pane's size.
 * showKeyWindow picks the spec, sets the LYS number, shows the window, opens the pane and focuses
 * its first box. closeEvent lets the window close only when the pane's exit() agrees.
 */
#include "keys/keywindow.h"

#include "app/appstate.h"
#include "app/host.h"
#include "keys/keypane.h"
#include "platform/ui/geometry.h"

#include <QCloseEvent>

namespace kuta::keys {

KeyWindow::KeyWindow(app::Host& host, const KeyPaneSpec& spec) : QWidget(host.owner(), Qt::Window)
{
    setObjectName(spec.opener);
    setWindowTitle(spec.windowCaption);
    // An accepted close deletes the window, so the pointer returned by showKeyWindow is not valid
    // after the window closes.
    setAttribute(Qt::WA_DeleteOnClose);
    ui::setBackColour(this, spec.colour);
    pane_ = new KeyPane(host, spec, this);
    pane_->move(0, 0);
    pane_->show();
    setFixedSize(pane_->size());
}

void KeyWindow::closeEvent(QCloseEvent* event)
{
    // A false exit() ignores the close, whether it comes from the exit button or the title bar,
    // and the window stays open.
    if (!pane_->exit()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

KeyWindow* showKeyWindow(app::Host& host)
{
    app::AppState& state = host.state();
    const app::ExamType type = state.checkedExamType;
    const KeyPaneSpec* spec = keyWindowFor(type);
    if (!spec || !state.exam(type).hasExamNo())
        return nullptr;
    // lysNumber gives zero for a type that is not an LYS test, and CurrentLysNo is then left as it
    // was.
    if (const int lysNo = app::lysNumber(type))
        state.exams.CurrentLysNo = lysNo;
    auto* window = new KeyWindow(host, *spec);
    ui::centreWindow(window); // centred on the screen
    window->show();
    window->pane()->open();
    // Focus goes to the spec's first box only after open() has loaded the pane.
    window->pane()->box(spec->boxes.front().index)->setFocus();
    return window;
}

} // namespace kuta::keys
