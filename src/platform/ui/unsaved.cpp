// The question before a window with unsaved typing closes.
#include "platform/ui/unsaved.h"

#include "platform/ui/dialogs.h"

namespace kuta::ui {

bool mayCloseUnsaved(QWidget* window, const std::function<bool()>& save)
{
    const Answer answer =
        msgBox(window, QStringLiteral("Değişiklikler kaydedilsin mi?"), Buttons::YesNoCancel, Icon::Question);
    return answer == Answer::No || (answer == Answer::Yes && save());
}

} // namespace kuta::ui
