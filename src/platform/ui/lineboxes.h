// The one-line boxes: what is typed, pasted, dropped or sent by an input method into a
// box of one line (a line box or key box, the box of an editable combo box or a spin
// box, a grid cell's editor, an input box) never holds a control character, so that no
// box carries a line end into a file: it comes in as text::oneLine makes it, a line
// break or any other control character (a tab among them) as one blank. A text a window
// sets into a box (setText) is shown as it is given. Boxes of several lines
// (QPlainTextEdit, such as the mail's message) keep their line breaks.
#pragma once

class QApplication;

namespace kuta::ui {

// Gives every line box of the application the rule, as it is first shown (or polished):
// installed once, at the start. A box with a validator of its own (a number box, a spin
// box) is left to it; such a validator takes no control character either.
void installOneLineBoxes(QApplication& app);

} // namespace kuta::ui
