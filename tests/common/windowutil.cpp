#include "common/windowutil.h"

#include "platform/ui/controls.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace kuta::test {

void click(const QObject* root, const QString& name)
{
    QWidget* widget = ui::control(root, name);
    ASSERT_NE(widget, nullptr) << name.toStdString();
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace kuta::test
