// The question a window asks when it is closed while it holds typing that was not saved.
// The window tells whether it has such typing and how it saves; the question and what
// each answer does are the same in every window that asks it.
#pragma once

#include <functional>

class QWidget;

namespace kuta::ui {

// Asks "Değişiklikler kaydedilsin mi?" (Evet / Hayır / İptal) over `window`. True when
// the close may go on: Hayır (the typing is dropped), or Evet and `save` succeeded. False
// for İptal and for a save that was refused (the window stays open as it was).
bool mayCloseUnsaved(QWidget* window, const std::function<bool()>& save);

} // namespace kuta::ui
