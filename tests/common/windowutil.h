// Helpers shared by the window tests.
#pragma once
#include <QObject>
#include <QString>

namespace kuta::test {

// Clicks the named control below `root` (found as ui::control finds it) with the left
// mouse button at its centre, as a user would: a disabled control ignores it. Fails
// the test when there is no such control.
void click(const QObject* root, const QString& name);

} // namespace kuta::test
