#include "app/host.h"

#include <QComboBox>
#include <QListWidget>

namespace kuta::app {

void resetOnExamConfirmed(HostEvents& events, QComboBox* combo, const QString& text)
{
    QObject::connect(&events, &HostEvents::examConfirmed, combo, [combo, text] {
        if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentIndex(combo->findText(text));
    });
}

void resetOnExamConfirmed(HostEvents& events, QListWidget* list)
{
    QObject::connect(&events, &HostEvents::examConfirmed, list, &QListWidget::clear);
}

} // namespace kuta::app
