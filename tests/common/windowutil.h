// Helpers shared by the window tests.
#pragma once
#include <QApplication>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace kuta::test {

// Clicks the named control below `root` (found as ui::control finds it) with the left
// mouse button at its centre, as a user would: a disabled control ignores it. Fails
// the test when there is no such control.
void click(const QObject* root, const QString& name);
// Clicks with the left mouse button at `at`, a point of `widget`, through its window, as
// the window system delivers a user's click: whatever widget stands there takes it.
void clickAt(QWidget* widget, QPoint at);
// Clicks, through the window, the blank between a picture command's button and its caption
// (ui::makeCaptionOf): halfway between them, level with the caption beside the button or
// under the button's middle for a caption below it. Fails the test when `caption` is no
// command's caption or the two leave no blank between them.
void clickCommandGap(QWidget* caption);
// The controls below `root` that stand within a picture command's rectangle (the one its
// button and caption span) other than the two, each as "caption: control"; the seams of a
// pixel that twips rounding leaves between neighbours don't count.
QStringList controlsInCommands(const QWidget* root);
// Pastes `text` into a box as a user does: the text on the clipboard, then Ctrl+V to the
// box (the box itself, an editable combo box, or the editor of a grid's cell).
void paste(QWidget* box, const QString& text);

// The boxes and lists below `root` (and root itself) whose text is hard to read on their
// own ground: text boxes, combo boxes with their drop-down lists, spin boxes, text and
// list views whose text colour stands to their background at a contrast ratio below 3:1
// (the ratio of relative luminances). Each is named by its objectName, or its class.
QStringList unreadableBoxes(const QWidget* root);

// The controls of `window` shown over a titled frame (QGroupBox) that do not stand inside
// its border below its title: the frame's own controls and those placed over it. Each
// is named by its objectName, or its class, after the frame's name.
QStringList outsideFrames(const QWidget* window);

// Expects every box of the window readable on its ground, every control directly on it
// within the window, and no control within a picture command's rectangle. With
// KUTA_SCREENSHOTS=<folder> a picture <name>.png is kept there.
void expectLaidOut(QWidget* window, const QString& name);

// The window of class T on the screen, named `name` when a name is given (the last one
// the application lists when there are several); null when none is shown.
template <class T = QWidget>
T* shownWindow(const QString& name = {})
{
    T* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<T*>(w);
            window && window->isVisible() && (name.isEmpty() || window->objectName() == name))
            shown = window;
    return shown;
}

} // namespace kuta::test
