#include "platform/ui/keybox.h"

#include "platform/text/turkish.h"
#include "platform/ui/geometry.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

#include <utility>

namespace kuta::ui {

namespace {

QString upperText(const QString& text, Capitals capitals)
{
    switch (capitals) {
    case Capitals::None: return text;
    case Capitals::Turkish: return text::UpperCaseTurkish(text);
    case Capitals::Key: break;
    }
    QString out = text;
    for (QChar& c : out)
        c = text::UpperCaseChar(c);
    return out;
}

} // namespace

KeyBox::KeyBox(QWidget* parent) : QLineEdit(parent)
{
    setFont(fixedFont(font().pointSizeF() > 0 ? font().pointSizeF() : 8.25));
    // setText leaves the cursor after the text, which scrolls a long text so that only
    // its end shows; a text set by code (a change the user did not make: textEdited comes
    // before textChanged for every change of the user's) is shown from its start.
    connect(this, &QLineEdit::textEdited, this, [this] { edited_ = true; });
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!std::exchange(edited_, false))
            setCursorPosition(0);
    });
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
    const QString capital = upperText(text, capitals_);
    if (text != capital) {
        QKeyEvent upper(event->type(), event->key(), event->modifiers(), capital, event->isAutoRepeat(),
                        ushort(event->count()));
        QLineEdit::keyPressEvent(&upper);
        event->setAccepted(upper.isAccepted());
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void KeyBox::inputMethodEvent(QInputMethodEvent* event)
{
    if (capitals_ != Capitals::None && !event->commitString().isEmpty()) {
        QInputMethodEvent upper(event->preeditString(), event->attributes());
        upper.setCommitString(upperText(event->commitString(), capitals_), event->replacementStart(),
                              event->replacementLength());
        QLineEdit::inputMethodEvent(&upper);
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

} // namespace kuta::ui
