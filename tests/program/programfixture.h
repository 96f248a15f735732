// The whole program as main() puts it together: a new installation with exam 1 current
// for every exam type and the main window shown over it.
#pragma once

#include "app/ana.h"
#include "app/startup.h"
#include "common/installation.h"
#include "common/testutil.h"
#include "platform/text/codepage.h"
#include "platform/ui/dialogs.h"
#include "program.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kuta::test {

// The program folder of a new installation with exam 1 current for every type, and the
// main window over it with the program's entry points (or those given).
struct Program
{
    TempFolder folder;
    ui::ScriptedDialogs dialogs;
    app::OpenerRegistry openers;
    std::unique_ptr<app::Ana> ana;

    explicit Program(
        const std::function<void(app::OpenerRegistry&)>& registration = kuta::registerProgramOpeners)
    {
        QString error;
        EXPECT_TRUE(newInstallation(folder.path(), &error)) << error.toStdString();
        auto state = std::make_unique<app::AppState>();
        state->programFolder = folder.path();
        EXPECT_EQ(app::openSharedState(*state), app::LoadResult::Loaded);
        registration(openers);
        ana = std::make_unique<app::Ana>(std::move(state), &openers);
        ana->setQuitHandler([] {});
        ana->show();
        ana->firstActivation();
        for (app::ExamType type : app::allExamTypes())
            ana->state().exam(type).examNo = QStringLiteral("1");
    }
    ~Program()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != ana.get() && w->isVisible())
                w->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ana->state().closeAll();
    }

    QWidget* statusStrip() const { return ana->findChild<QWidget*>(QStringLiteral("Picture1")); }

    // A data file of one sheet of a checking member's line length.
    QString dataFile(int length)
    {
        QString line(length, u' ');
        line.replace(0, 3, QStringLiteral("ALİ"));
        const QString path = folder.file(QStringLiteral("sinav.dat"));
        EXPECT_TRUE(writeBytes(path, text::encode(line) + "\r\n"));
        return path;
    }
};

} // namespace kuta::test
