// A new installation opened as at start, with a host that has the student openers.
#pragma once

#include "app/startup.h"
#include "common/fakehost.h"
#include "common/installation.h"
#include "common/rows.h"
#include "common/testutil.h"
#include "common/windowutil.h"
#include "platform/ui/dialogs.h"
#include "students/studentopeners.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace kuta::test {

struct StudentsFixture
{
    TempFolder folder;
    ui::ScriptedDialogs dialogs;
    app::OpenerRegistry openers;
    FakeHost host;

    StudentsFixture()
    {
        QString error;
        EXPECT_TRUE(newInstallation(folder.path(), &error)) << error.toStdString();
        host.state().programFolder = folder.path();
        EXPECT_EQ(app::openSharedState(host.state()), app::LoadResult::Loaded);
        students::registerStudentOpeners(openers);
        host.openers = &openers;
    }
    ~StudentsFixture()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        host.state().closeAll();
    }

    app::AppState& state() { return host.state(); }
    dao::Database* main() { return state().MainDb.get(); }
    dao::Database* dbs() { return state().DbsDb.get(); }
};

} // namespace kuta::test
