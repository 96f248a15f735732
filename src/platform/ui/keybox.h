// The answer-key box: a line box of fixed-pitch font that turns typed letters into
// capitals (the key codes of the key panes and sheet-record boxes are capitals).
#pragma once

#include <QLineEdit>

namespace kuta::ui {

class KeyBox : public QLineEdit
{
    Q_OBJECT
public:
    explicit KeyBox(QWidget* parent = nullptr);
    KeyBox(int maxLength, QWidget* parent = nullptr);

    // Off: typed letters are taken as they are.
    void setUpperCase(bool on) { upperCase_ = on; }
    bool upperCase() const { return upperCase_; }
    // A limit on what the user types or pastes, leaving texts set by code whole
    // (unlike maxLength, which cuts them). 0: no limit.
    void setTypingLimit(int limit) { typingLimit_ = limit; }
    int typingLimit() const { return typingLimit_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void typeKey(QKeyEvent* event);

    bool upperCase_ = true;
    int typingLimit_ = 0;
};

} // namespace kuta::ui
