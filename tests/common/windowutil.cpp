/*
 * Drives Qt widgets as a user would and checks a window's layout for the window tests.
 * clickCommandGap and controlsInCommands pair each QLabel caption with the button
 * ui::buttonOfCaption gives it, and compare their geometries in the parent they share. The checks
 * collect widget names through nameOf rather than failing at once, so a test can report every
 * offender together. A failed ASSERT in these void helpers ends only the helper, not the calling
 * test.
 */
#include "common/windowutil.h"

#include "platform/ui/controls.h"
#include "platform/ui/geometry.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace kuta::test {

void click(const QObject* root, const QString& name)
{
    QWidget* widget = ui::control(root, name);
    ASSERT_NE(widget, nullptr) << name.toStdString();
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

void clickAt(QWidget* widget, QPoint at)
{
    ASSERT_NE(widget, nullptr);
    QWidget* window = widget->window();
    // A window that was never shown has no QWindow to send the event to; mapTo moves `at` into the
    // window's coordinates, so (5, 5) in a widget at (100, 40) becomes (105, 45).
    ASSERT_NE(window->windowHandle(), nullptr) << "the window is not shown";
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, at));
}

namespace {

QString nameOf(const QWidget* widget)
{
    // An unnamed line edit is listed as QLineEdit.
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

} // namespace

void clickCommandGap(QWidget* caption)
{
    ASSERT_NE(caption, nullptr);
    QWidget* button = ui::buttonOfCaption(caption);
    ASSERT_NE(button, nullptr) << caption->objectName().toStdString();
    ASSERT_EQ(button->parentWidget(), caption->parentWidget());
    const QRect b = button->geometry(), c = caption->geometry();
    QPoint at;
    // A caption starting at x 40 beside a button ending at x 31 gives x (31 + 40) / 2 = 35; a
    // caption starting at 32 touches the button, leaves no gap and falls through.
    if (c.left() > b.right() + 1)
        at = QPoint((b.right() + c.left()) / 2, c.center().y());
    else if (c.top() > b.bottom() + 1)
        at = QPoint(b.center().x(), (b.bottom() + c.top()) / 2);
    else
        FAIL() << "no gap beside " << caption->objectName().toStdString();
    // FAIL() returns from the helper, so `at` is set here; the check guards against the integer
    // halving landing on either rectangle.
    ASSERT_FALSE(b.contains(at) || c.contains(at));
    clickAt(caption->parentWidget(), at);
}

QStringList controlsInCommands(const QWidget* root)
{
    QStringList out;
    for (const QLabel* caption : root->findChildren<QLabel*>()) {
        const QWidget* button = ui::buttonOfCaption(caption);
        const QWidget* parent = caption->parentWidget();
        if (!button || button->parentWidget() != parent || button->isHidden() || caption->isHidden())
            continue;
        const QRect command = button->geometry().united(caption->geometry());
        // Bare QWidget containers don't count, only subclasses; an overlap 1 pixel wide or high,
        // such as a 1×20 strip, is taken as a rounding seam.
        for (const QWidget* other : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (const QRect shared = other->geometry().intersected(command);
                other != button && other != caption && !other->isHidden() &&
                other->metaObject() != &QWidget::staticMetaObject && shared.width() > 1 &&
                shared.height() > 1)
                out << caption->objectName() + ": " + nameOf(other);
    }
    return out;
}

void paste(QWidget* box, const QString& text)
{
    ASSERT_NE(box, nullptr);
    QGuiApplication::clipboard()->setText(text);
    // A clipboard that didn't take the text ends the helper before Ctrl+V, so a failed paste isn't
    // blamed on the box.
    ASSERT_EQ(QGuiApplication::clipboard()->text(), text);
    QTest::keySequence(box, QKeySequence::Paste);
}

namespace {

bool readable(const QPalette& palette, QPalette::ColorRole text, QPalette::ColorRole ground)
{
    return ui::contrastRatio(palette.color(QPalette::Active, text),
                             palette.color(QPalette::Active, ground)) >= 3.0;
}

} // namespace

QStringList unreadableBoxes(const QWidget* root)
{
    QList<const QWidget*> widgets{root};
    for (const QWidget* w : root->findChildren<QWidget*>())
        widgets << w;
    QStringList out;
    for (const QWidget* w : widgets) {
        bool good = true;
        // A combo box passes only if three pairs pass: its button face, its editable text, and the
        // drop-down list, whose palette is its own.
        if (auto* combo = qobject_cast<const QComboBox*>(w))
            good = readable(combo->palette(), QPalette::ButtonText, QPalette::Button) &&
                   readable(combo->palette(), QPalette::Text, QPalette::Base) &&
                   readable(combo->view()->palette(), QPalette::Text, QPalette::Base);
        else if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
                 qobject_cast<const QTextEdit*>(w))
            good = readable(w->palette(), QPalette::Text, QPalette::Base);
        else if (auto* view = qobject_cast<const QAbstractItemView*>(w))
            good = readable(view->palette(), QPalette::Text, QPalette::Base);
        if (!good)
            out << nameOf(w);
    }
    return out;
}

QStringList outsideFrames(const QWidget* window)
{
    QStringList out;
    for (const QGroupBox* frame : window->findChildren<QGroupBox*>()) {
        if (!frame->isVisibleTo(window) || frame->title().isEmpty())
            continue;
        // The contents rectangle leaves out the title and the border lines.
        const QRect inside = frame->contentsRect();
        const auto check = [&](const QWidget* w, const QRect& room) {
            // A widget counts as outside unless its whole rectangle fits the room, so a widget
            // only partly over the frame is named too.
            if (w->isVisibleTo(window) && !room.contains(w->geometry()))
                out << nameOf(frame) + u':' + nameOf(w);
        };
        for (const QWidget* w : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            check(w, inside);
        // Siblings stand in the parent's coordinates, so the room moves by the frame's position:
        // contents at (8, 20) of a frame at (100, 50) become (108, 70).
        for (const QWidget* w : frame->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w != frame && w->geometry().intersects(frame->geometry()))
                check(w, inside.translated(frame->pos()));
    }
    return out;
}

void expectLaidOut(QWidget* window, const QString& name)
{
    SCOPED_TRACE(name.toStdString());
    // EXPECT lets every check run and report; each list is built a second time for the message.
    EXPECT_TRUE(unreadableBoxes(window).isEmpty()) << unreadableBoxes(window).join(' ').toStdString();
    // Only controls directly on the window are held to its rectangle; nested ones are in their
    // parents' coordinates.
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->isVisibleTo(window) && w->parentWidget() == window) {
            EXPECT_TRUE(window->rect().contains(w->geometry())) << w->objectName().toStdString();
        }
    EXPECT_TRUE(controlsInCommands(window).isEmpty()) << controlsInCommands(window).join(", ").toStdString();
    const QString folder = qEnvironmentVariable("KUTA_SCREENSHOTS");
    if (!folder.isEmpty())
        window->grab().save(QDir(folder).filePath(name + ".png"));
}

} // namespace kuta::test
