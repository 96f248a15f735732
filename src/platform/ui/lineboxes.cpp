#include "platform/ui/lineboxes.h"

#include "platform/text/vb.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QValidator>

#include <algorithm>

namespace kuta::ui {

namespace {

bool breaksTheLine(QChar c)
{
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

// Makes what the user puts into the box one line. A validator may change the text it is
// given, and the box then holds the changed text before anyone is told of the change.
// Whatever the user types, pastes or drops goes in through the box's undo steps, so the
// box is modified when it is validated; a text set by code (setText) leaves it
// unmodified and stays as it is.
class OneLineValidator : public QValidator
{
public:
    explicit OneLineValidator(QLineEdit* box) : QValidator(box), box_(box) {}

    State validate(QString& input, int& pos) const override
    {
        if (!box_->isModified() || std::none_of(input.cbegin(), input.cend(), breaksTheLine))
            return Acceptable;
        const int cursor = int(oneLineText(input.left(pos)).size());
        input = oneLineText(input);
        pos = cursor;
        return Acceptable;
    }

private:
    QLineEdit* box_;
};

class OneLineBoxes : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish)
            if (auto* box = qobject_cast<QLineEdit*>(watched))
                makeOneLineBox(box);
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QString oneLineText(const QString& text)
{
    QString out = text::JoinLines(text);
    for (QChar& c : out)
        if (breaksTheLine(c))
            c = u' ';
    return out;
}

void installOneLineBoxes(QApplication& app)
{
    static const char* const kInstalled = "kutaOneLineBoxes";
    if (app.property(kInstalled).toBool())
        return;
    app.setProperty(kInstalled, true);
    app.installEventFilter(new OneLineBoxes(&app));
}

void makeOneLineBox(QLineEdit* box)
{
    if (box && !box->validator())
        box->setValidator(new OneLineValidator(box));
}

} // namespace kuta::ui
