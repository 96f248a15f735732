#include "platform/ui/lineboxes.h"

#include "platform/text/lines.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QValidator>

#include <utility>

namespace kuta::ui {

namespace {

// Makes what the user puts into the box one line (text::oneLine). A validator may change
// the text it is given, and the box then holds the changed text before anyone is told of
// the change. Whatever the user types, pastes or drops goes in through the box's undo
// steps, so the box is modified when it is validated; a text set by code (setText) leaves
// it unmodified and stays as it is.
class OneLineValidator : public QValidator
{
public:
    explicit OneLineValidator(QLineEdit* box) : QValidator(box), box_(box) {}

    State validate(QString& input, int& pos) const override
    {
        if (!box_->isModified())
            return Acceptable;
        QString line = text::oneLine(input);
        if (line == input)
            return Acceptable;
        pos = int(text::oneLine(input.left(pos)).size());
        input = std::move(line);
        return Acceptable;
    }

private:
    QLineEdit* box_;
};

// Gives one box the rule; a box with a validator of its own (a number box, a spin box)
// keeps it: such a validator takes no control character either.
void makeOneLineBox(QLineEdit* box)
{
    if (box && !box->validator())
        box->setValidator(new OneLineValidator(box));
}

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

void installOneLineBoxes(QApplication& app)
{
    static const char* const kInstalled = "kutaOneLineBoxes";
    if (app.property(kInstalled).toBool())
        return;
    app.setProperty(kInstalled, true);
    app.installEventFilter(new OneLineBoxes(&app));
}

} // namespace kuta::ui
