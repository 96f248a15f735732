#include "platform/ui/controls.h"

namespace kuta::ui {

QString arrayName(const QString& name, int index)
{
    return QStringLiteral("%1(%2)").arg(name).arg(index);
}

bool splitArrayName(const QString& full, QString* name, int* index)
{
    const int open = full.lastIndexOf(QLatin1Char('('));
    if (open <= 0 || !full.endsWith(QLatin1Char(')')))
        return false;
    bool ok = false;
    const int value = full.mid(open + 1, full.size() - open - 2).toInt(&ok);
    if (!ok || value < 0)
        return false;
    if (name)
        *name = full.left(open);
    if (index)
        *index = value;
    return true;
}

} // namespace kuta::ui
