// A new installation opened as at start, with a host whose openers a test fixture
// registers; windows left open are closed and the databases shut at the end.
#pragma once

#include "app/startup.h"
#include "common/fakehost.h"
#include "common/installation.h"
#include "common/testutil.h"
#include "platform/ui/dialogs.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace kuta::test {

struct InstalledProgram
{
    TempFolder folder;
    ui::ScriptedDialogs dialogs;
    app::OpenerRegistry openers;
    FakeHost host;

    InstalledProgram()
    {
        QString error;
        EXPECT_TRUE(newInstallation(folder.path(), &error)) << error.toStdString();
        host.state().programFolder = folder.path();
        EXPECT_EQ(app::openSharedState(host.state()), app::LoadResult::Loaded);
        host.openers = &openers;
    }
    ~InstalledProgram()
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
