// Typing into a cell of a bound grid, as the user does: the cell's editor opens, takes
// the text and is closed with Enter.
#pragma once

#include "platform/ui/boundgrid.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace kuta::test {

inline void typeInto(ui::BoundGrid* grid, int row, int column, const QString& text)
{
    grid->setCurrentIndex(grid->model()->index(row, column));
    grid->edit(grid->currentIndex());
    // The editor now open (a closed one may linger until deleted later).
    QLineEdit* editor = nullptr;
    for (auto* e : grid->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            editor = e;
    ASSERT_NE(editor, nullptr);
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits on a queued call
}

} // namespace kuta::test
