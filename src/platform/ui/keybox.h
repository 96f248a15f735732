// The answer-key box: a line box of fixed-pitch font that turns typed letters into
// capitals (the key codes of the key panes and sheet-record boxes are capitals). The
// same box serves the record and constants boxes that hold names and other texts:
// each box is told which capitals it makes (Capitals).
//
// A text set by code (setText) is shown from its start, whatever its length; typing
// leaves the cursor where it is.
#pragma once

#include <QLineEdit>

namespace kuta::ui {

// What a box makes of a typed letter.
enum class Capitals {
    None,    // letters are taken as typed
    Key,     // answer marks and keys: a-z give A-Z, so a typed i is the key letter I;
             // the other letters take their code-page capitals (text::UpperCaseChar)
    Turkish, // names, institutions, descriptions, groups: Turkish capitals, i gives İ
             // and ı gives I (text::UpperCaseTurkish)
};

class KeyBox : public QLineEdit
{
    Q_OBJECT
public:
    explicit KeyBox(QWidget* parent = nullptr);
    KeyBox(int maxLength, QWidget* parent = nullptr);

    // Key unless set otherwise.
    void setCapitals(Capitals capitals) { capitals_ = capitals; }
    Capitals capitals() const { return capitals_; }
    // A limit on what the user types or pastes, leaving texts set by code whole
    // (unlike maxLength, which cuts them). 0: no limit.
    void setTypingLimit(int limit) { typingLimit_ = limit; }
    int typingLimit() const { return typingLimit_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void typeKey(QKeyEvent* event);

    Capitals capitals_ = Capitals::Key;
    bool edited_ = false; // the change under way is the user's
    int typingLimit_ = 0;
};

} // namespace kuta::ui
