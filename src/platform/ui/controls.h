// Control names and control arrays. Every control keeps the name of its layout as
// objectName, so that code and tests find it by that name; an element of a control
// array is named "Name(i)" and held in a ControlArray, whose handlers receive the
// element's index.
#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

class QLabel;

namespace kuta::ui {

// "Name(i)".
QString arrayName(const QString& name, int index);
// Splits "Name(i)" into name and index; false for a name that is not an element.
bool splitArrayName(const QString& full, QString* name, int* index);

// Gives a widget its layout name and returns it, for terse construction:
//   auto* ok = named(new QPushButton("Tamam", this), "cmdOK");
template <class W>
W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// Makes `caption`, the label that names a picture button, part of that button: a left
// click on the caption, or on the blank between and around the two (the rectangle they
// span together, when they stand in one parent), is one click on `button` (its press and
// release at its centre), so that it runs what the button runs, while the button is shown
// and enabled. The caption of a hidden or disabled button does nothing, and the blank of a
// hidden one is left to what lies under it; caption and blank take the button's cursor.
// Controls that stand over the blank keep their own clicks.
void makeCaptionOf(QLabel* caption, QWidget* button);
// The button a caption belongs to (makeCaptionOf); null for any other widget.
QWidget* buttonOfCaption(const QWidget* caption);

// Finds a named control below a parent (the whole tree).
template <class W = QWidget>
W* control(const QObject* parent, const QString& name)
{
    return parent ? parent->findChild<W*>(name) : nullptr;
}

// The elements of one control array, by index. Elements need not be contiguous
// (Image13(0)..(11), txtFields(8) alone). The array does not own its widgets;
// widgets that are destroyed drop out.
template <class W>
class ControlArray
{
public:
    explicit ControlArray(QString name = {}) : name_(std::move(name)), context_(new QObject) {}
    ControlArray(const ControlArray&) = delete;
    ControlArray& operator=(const ControlArray&) = delete;

    const QString& name() const { return name_; }
    void setName(const QString& name) { name_ = name; }

    // Adds an element, naming it "Name(index)". Replaces an element of that index.
    W* add(int index, W* widget)
    {
        widget->setObjectName(arrayName(name_, index));
        items_[index] = widget;
        QObject::connect(widget, &QObject::destroyed, context_.get(), [this, index, widget] {
            auto it = items_.find(index);
            if (it != items_.end() && it->second == widget)
                items_.erase(it);
        });
        for (const auto& hook : hooks_)
            hook(index, widget);
        return widget;
    }

    W* at(int index) const
    {
        auto it = items_.find(index);
        return it == items_.end() ? nullptr : it->second;
    }
    W* operator[](int index) const { return at(index); }
    bool contains(int index) const { return items_.count(index) != 0; }
    int size() const { return int(items_.size()); }
    bool isEmpty() const { return items_.empty(); }
    // The index of an element, -1 when it is not one.
    int indexOf(const QObject* widget) const
    {
        for (const auto& [index, item] : items_)
            if (item == widget)
                return index;
        return -1;
    }
    std::vector<int> indices() const
    {
        std::vector<int> out;
        for (const auto& entry : items_)
            out.push_back(entry.first);
        return out;
    }
    // Elements in index order.
    std::vector<W*> widgets() const
    {
        std::vector<W*> out;
        for (const auto& entry : items_)
            out.push_back(entry.second);
        return out;
    }

    // Connects a signal of every element, present and added later, to a handler
    // that receives the element's index and the signal's arguments, as the
    // handlers of a control array do:
    //   buttons.connectEach(&QPushButton::clicked, [this](int index) { ... });
    //   boxes.connectEach(&QLineEdit::textEdited, [this](int index, const QString& t) { ... });
    template <class Signal, class Handler>
    void connectEach(Signal signal, Handler handler)
    {
        auto hook = [signal, handler](int index, W* widget) {
            QObject::connect(widget, signal, widget, [handler, index](auto&&... args) {
                if constexpr (std::is_invocable_v<Handler, int, decltype(args)...>)
                    handler(index, std::forward<decltype(args)>(args)...);
                else
                    handler(index);
            });
        };
        for (const auto& [index, widget] : items_)
            hook(index, widget);
        hooks_.push_back(hook);
    }

private:
    QString name_;
    std::map<int, W*> items_;
    std::vector<std::function<void(int, W*)>> hooks_;
    // Receiver of the destroyed() connections, gone with the array so that widgets
    // outliving it don't call back into it.
    std::unique_ptr<QObject> context_;
};

} // namespace kuta::ui
