// The one-line boxes: what is typed, pasted, dropped or sent by an input method into a
// box of one line (a line box or key box, the box of an editable combo box or a spin
// box, a grid cell's editor, an input box) never holds a control character, so that no
// box carries a line end into a file. A line break (CR LF, a lone CR or LF, a line or
// paragraph separator) comes in as one blank, and so does every other control character
// (a tab among them). A text a window sets into a box (setText) is shown as it is given.
// Boxes of several lines (QPlainTextEdit, such as the mail's message) keep their line
// breaks.
#pragma once

#include <QString>

class QApplication;
class QLineEdit;

namespace kuta::ui {

// The text as a one-line box holds it.
QString oneLineText(const QString& text);

// Gives every line box of the application the rule, as it is first shown (or polished):
// installed once, at the start. A box with a validator of its own (a number box, a spin
// box) is left to it; such a validator takes no control character either.
void installOneLineBoxes(QApplication& app);
// Gives one box the rule now (installOneLineBoxes does this for every box). A box with
// a validator of its own keeps it.
void makeOneLineBox(QLineEdit* box);

} // namespace kuta::ui
