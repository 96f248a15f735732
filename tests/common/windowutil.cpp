#include "common/windowutil.h"

#include "platform/ui/controls.h"
#include "platform/ui/geometry.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

#include <gtest/gtest.h>

namespace kuta::test {

void click(const QObject* root, const QString& name)
{
    QWidget* widget = ui::control(root, name);
    ASSERT_NE(widget, nullptr) << name.toStdString();
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

namespace {

bool readable(const QPalette& palette, QPalette::ColorRole text, QPalette::ColorRole ground)
{
    return ui::contrastRatio(palette.color(QPalette::Active, text),
                             palette.color(QPalette::Active, ground)) >= 3.0;
}

QString nameOf(const QWidget* widget)
{
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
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
            if (w->isVisibleTo(window) && !room.contains(w->geometry()))
                out << nameOf(frame) + u':' + nameOf(w);
        };
        for (const QWidget* w : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            check(w, inside);
        for (const QWidget* w : frame->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w != frame && w->geometry().intersects(frame->geometry()))
                check(w, inside.translated(frame->pos()));
    }
    return out;
}

void expectLaidOut(QWidget* window, const QString& name)
{
    SCOPED_TRACE(name.toStdString());
    EXPECT_TRUE(unreadableBoxes(window).isEmpty()) << unreadableBoxes(window).join(' ').toStdString();
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->isVisibleTo(window) && w->parentWidget() == window) {
            EXPECT_TRUE(window->rect().contains(w->geometry())) << w->objectName().toStdString();
        }
    const QString folder = qEnvironmentVariable("KUTA_SCREENSHOTS");
    if (!folder.isEmpty())
        window->grab().save(QDir(folder).filePath(name + ".png"));
}

} // namespace kuta::test
