// The clickable labels and icons of the main window's two navigation panels.
#pragma once

#include <QFrame>
#include <QLabel>

namespace kuta::app {

// A label that runs an action when clicked. It takes the mouse moves over it, so
// that moving over a label neither sets nor clears the status text. Its text is
// the caption of the layout; the letter after "&" is shown underlined.
class NavLabel : public QLabel
{
    Q_OBJECT
public:
    NavLabel(const QString& caption, QWidget* parent);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool pressed_ = false;
};

// An icon of a panel. Moving the mouse over it writes its status text (when it
// has one) into the status label.
class NavIcon : public NavLabel
{
    Q_OBJECT
public:
    NavIcon(const QPixmap& picture, const QString& statusText, QWidget* parent);
    const QString& statusText() const { return statusText_; }

signals:
    void hovered(const QString& statusText);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QString statusText_;
};

// A navigation panel: moving the mouse over its bare background clears the status text.
class NavPanel : public QFrame
{
    Q_OBJECT
public:
    explicit NavPanel(QWidget* parent);

signals:
    void backgroundHovered();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
};

// The panel icons, drawn by the program: "exit", "info", "guide", "key",
// "constants", "reader", "check", "evaluate", "lists".
QPixmap navIconPicture(const QString& kind, int size = 32);
// The pictures of the record windows' commands, drawn by the program: "first",
// "previous", "next", "last", "table", "clear", "new", "save", "delete", "search" and
// "exit" (the panel's exit icon).
QPixmap commandPicture(const QString& kind, int size);

} // namespace kuta::app
