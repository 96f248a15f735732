// A new installation opened as at start, with a host that has the student openers.
#pragma once

#include "app/startup.h"
#include "common/installation.h"
#include "common/installedprogram.h"
#include "common/rows.h"
#include "common/testutil.h"
#include "common/windowutil.h"
#include "platform/ui/dialogs.h"
#include "students/studentopeners.h"
#include "topics/recordeditorform.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace kuta::test {

struct StudentsFixture : InstalledProgram
{
    StudentsFixture() { students::registerStudentOpeners(openers); }
};

// A record-editor window of the students driven as a user drives it.
struct EditorFixture : StudentsFixture
{
    std::unique_ptr<topics::RecordEditorForm> form;

    void openForm(const topics::EditorMember& member)
    {
        form = std::make_unique<topics::RecordEditorForm>(state(), member, host.owner());
        form->show();
        QApplication::setActiveWindow(form.get());
    }
    void type(int box, const QString& text)
    {
        // Typed as one change: the key events of QTest cannot carry Turkish letters.
        form->box(box)->setFocus();
        form->box(box)->setText(text);
    }
    void command(int imageNo) { click(form.get(), QStringLiteral("Image%1").arg(imageNo)); }
    QList<int> shownCommands() const
    {
        QList<int> out;
        for (int i = 1; i <= 12; ++i)
            if (form->commandShown(i))
                out << i;
        return out;
    }
};

} // namespace kuta::test
