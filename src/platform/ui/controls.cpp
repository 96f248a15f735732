#include "platform/ui/controls.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

namespace kuta::ui {

namespace {

// One picture command: its picture button, its caption and the blank between and around
// them (the rectangle both span, kept by a bare widget under them) act as one. A left
// click on the caption or on that blank is a click on the button (its press and release
// at its centre), while the button is shown and enabled; the press and the release must
// both fall within the command. The blank follows the two as they move, show and hide.
class CommandLink : public QObject
{
public:
    CommandLink(QLabel* caption, QWidget* button) : QObject(caption), caption_(caption), button_(button)
    {
        caption->installEventFilter(this);
        button->installEventFilter(this);
        if (QWidget* parent = button->parentWidget(); parent && parent == caption->parentWidget()) {
            area_ = new QWidget(parent);
            area_->installEventFilter(this);
            if (button->testAttribute(Qt::WA_SetCursor))
                area_->setCursor(button->cursor());
            place();
        }
    }
    ~CommandLink() override { delete area_.data(); }

    QWidget* button() const { return button_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched == button_ || watched == caption_) {
            if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::ShowToParent ||
                type == QEvent::HideToParent || type == QEvent::ParentChange || type == QEvent::ZOrderChange)
                place();
            if (watched == button_)
                return QObject::eventFilter(watched, event);
        }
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
        auto* widget = static_cast<QWidget*>(watched);
        const QPoint at = mouse->position().toPoint();
        const bool click =
            pressed_ && (widget->rect().contains(at) || commandRect().contains(widget->mapToParent(at)));
        pressed_ = false;
        if (click && button_ && button_->isVisible() && button_->isEnabled())
            clickButton(mouse->modifiers());
        return true;
    }

private:
    // The rectangle the button and its caption span, in their parent; empty unless both
    // are there, in one parent, and not hidden.
    QRect commandRect() const
    {
        if (!button_ || !caption_ || button_->parentWidget() != caption_->parentWidget() ||
            button_->isHidden() || caption_->isHidden())
            return {};
        return button_->geometry().united(caption_->geometry());
    }

    // Puts the blank over the command's rectangle, right under the lower of the two.
    void place()
    {
        if (!area_)
            return;
        const QRect rect = commandRect();
        if (rect.isEmpty() || area_->parentWidget() != button_->parentWidget()) {
            area_->hide();
            return;
        }
        area_->setGeometry(rect);
        const QObjectList& siblings = area_->parentWidget()->children();
        area_->stackUnder(siblings.indexOf(button_.data()) < siblings.indexOf(caption_.data())
                              ? static_cast<QWidget*>(button_.data())
                              : static_cast<QWidget*>(caption_.data()));
        area_->show();
    }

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

    QPointer<QLabel> caption_;
    QPointer<QWidget> button_;
    QPointer<QWidget> area_;
    bool pressed_ = false;
};

} // namespace

void makeCaptionOf(QLabel* caption, QWidget* button)
{
    if (!caption || !button)
        return;
    const QObjectList children = caption->children();
    for (QObject* child : children)
        delete dynamic_cast<CommandLink*>(child); // a caption belongs to one button
    new CommandLink(caption, button);
    if (button->testAttribute(Qt::WA_SetCursor))
        caption->setCursor(button->cursor());
}

QWidget* buttonOfCaption(const QWidget* caption)
{
    if (!caption)
        return nullptr;
    for (QObject* child : caption->children())
        if (auto* link = dynamic_cast<CommandLink*>(child))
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
