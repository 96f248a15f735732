#include "platform/ui/keybox.h"

#include "platform/text/turkish.h"
#include "platform/ui/geometry.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

namespace kuta::ui {

namespace {

QString upperText(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        c = text::UpperCaseChar(c);
    return out;
}

} // namespace

KeyBox::KeyBox(QWidget* parent) : QLineEdit(parent)
{
    setFont(fixedFont(font().pointSizeF() > 0 ? font().pointSizeF() : 8.25));
}

KeyBox::KeyBox(int maxLength, QWidget* parent) : KeyBox(parent)
{
    setMaxLength(maxLength);
}

void KeyBox::keyPressEvent(QKeyEvent* event)
{
    if (typingLimit_ <= 0) {
        typeKey(event);
        return;
    }
    const QString typed = event->text();
    const bool printable = !typed.isEmpty() && typed.at(0).isPrint();
    if (printable && text().size() - selectedText().size() + typed.size() > typingLimit_) {
        event->accept();
        return;
    }
    const QString before = text();
    const int cursor = cursorPosition();
    typeKey(event);
    // A paste past the limit is taken back whole.
    if (text().size() > typingLimit_ && text().size() > before.size()) {
        setText(before);
        setCursorPosition(cursor);
    }
}

void KeyBox::typeKey(QKeyEvent* event)
{
    const QString text = event->text();
    if (upperCase_ && !text.isEmpty() && text != upperText(text)) {
        QKeyEvent upper(event->type(), event->key(), event->modifiers(), upperText(text),
                        event->isAutoRepeat(), ushort(event->count()));
        QLineEdit::keyPressEvent(&upper);
        event->setAccepted(upper.isAccepted());
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void KeyBox::inputMethodEvent(QInputMethodEvent* event)
{
    if (upperCase_ && !event->commitString().isEmpty()) {
        QInputMethodEvent upper(event->preeditString(), event->attributes());
        upper.setCommitString(upperText(event->commitString()), event->replacementStart(),
                              event->replacementLength());
        QLineEdit::inputMethodEvent(&upper);
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

} // namespace kuta::ui
