#include "platform/ui/controls.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

namespace kuta::ui {

namespace {

// Hands a caption's clicks to its button.
class CaptionLink : public QObject
{
public:
    CaptionLink(QLabel* caption, QWidget* button) : QObject(caption), button_(button) {}
    QWidget* button() const { return button_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
            type != QEvent::MouseButtonRelease)
            return QObject::eventFilter(watched, event);
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return QObject::eventFilter(watched, event);
        if (type != QEvent::MouseButtonRelease) {
            pressed_ = true;
            return true;
        }
        const bool click =
            pressed_ && static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint());
        pressed_ = false;
        if (click && button_ && button_->isVisible() && button_->isEnabled())
            clickButton(mouse->modifiers());
        return true;
    }

private:
    void clickButton(Qt::KeyboardModifiers modifiers)
    {
        const QPointF at = QRectF(button_->rect()).center();
        const QPointF global = button_->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(button_, &press);
        if (!button_)
            return;
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, modifiers);
        QCoreApplication::sendEvent(button_, &release);
    }

    QPointer<QWidget> button_;
    bool pressed_ = false;
};

} // namespace

void makeCaptionOf(QLabel* caption, QWidget* button)
{
    if (!caption || !button)
        return;
    const QObjectList children = caption->children();
    for (QObject* child : children)
        delete dynamic_cast<CaptionLink*>(child); // a caption belongs to one button
    caption->installEventFilter(new CaptionLink(caption, button));
    if (button->testAttribute(Qt::WA_SetCursor))
        caption->setCursor(button->cursor());
}

QWidget* buttonOfCaption(const QWidget* caption)
{
    if (!caption)
        return nullptr;
    for (QObject* child : caption->children())
        if (auto* link = dynamic_cast<CaptionLink*>(child))
            return link->button();
    return nullptr;
}

QString arrayName(const QString& name, int index)
{
    return QStringLiteral("%1(%2)").arg(name).arg(index);
}

bool splitArrayName(const QString& full, QString* name, int* index)
{
    const int open = full.lastIndexOf(QLatin1Char('('));
    if (open <= 0 || !full.endsWith(QLatin1Char(')')))
        return false;
    bool ok = false;
    const int value = full.mid(open + 1, full.size() - open - 2).toInt(&ok);
    if (!ok || value < 0)
        return false;
    if (name)
        *name = full.left(open);
    if (index)
        *index = value;
    return true;
}

} // namespace kuta::ui
