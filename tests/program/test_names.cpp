// Each name a label, icon, menu item, pane or button of the program opens is built or on
// the list of names not built yet.
#include "app/anawidgets.h"
#include "lists/listopeners.h"
#include "lists/listpanes.h"
#include "lists/listsarea.h"
#include "platform/ui/controls.h"
#include "programfixture.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

#include <set>

using namespace kuta;
using app::ExamType;

// Each name a control of the program opens is built (an entry point registered, a
// preview or a report template) or on the list of names not built yet; the list holds
// only unbuilt names, each named by some control.
TEST(ProgramNames, EveryNameOpenedIsBuiltOrListedAsNotBuilt)
{
    app::OpenerRegistry full;
    registerProgramOpeners(full);
    const QStringList& notBuilt = app::namesNotBuiltYet();
    const auto built = [&](const QString& name) { return full.has(name) || lists::isBuilt(name); };
    for (const QString& name : notBuilt)
        EXPECT_FALSE(built(name)) << name.toStdString() << " is built: take it off the list";

    std::set<QString> named;
    for (const QString& name : lists::namedPreviews())
        named.insert(name);
    for (ExamType type : app::allExamTypes()) {
        const app::ExamTypeInfo& t = app::info(type);
        for (const QString& name :
             {t.constantsOpener, t.keyOpener, t.checkOpener, t.topicEntryOpener, t.topicCodeOpener})
            if (!name.isEmpty())
                named.insert(name);
        if (!t.listsPane.isEmpty() && lists::listPaneSpec(t.listsPane).name.isEmpty())
            named.insert(t.listsPane);
    }

    // The main window's controls, each run for every exam type with an exam chosen; every
    // entry point that is built or listed only records its name.
    QStringList opened;
    test::Program p([&](app::OpenerRegistry& recording) {
        QStringList names = full.names() + notBuilt;
        for (const QString& name : names)
            recording.set(name, [&opened, name](app::Host&) { opened << name; });
    });
    app::Ana& ana = *p.ana;
    const QStringList skipped = {"Image17", "Label45(0)", "Image18", "Label45(1)"}; // exit and "Bilgi"
    for (ExamType type : app::allExamTypes()) {
        ana.switchExamType(type);
        for (app::NavLabel* label : ana.findChildren<app::NavLabel*>()) {
            if (skipped.contains(label->objectName()))
                continue;
            p.dialogs.clear();
            emit label->clicked();
            ana.UnlockMainPanels();
            EXPECT_FALSE(p.dialogs.texts().contains(app::NotReadyText))
                << label->objectName().toStdString() << " " << label->text().toStdString();
        }
        for (const char* paneName : {"Frame21", "Frame22"})
            for (QPushButton* button : ui::control(&ana, paneName)->findChildren<QPushButton*>()) {
                p.dialogs.clear();
                button->click();
                EXPECT_FALSE(p.dialogs.texts().contains(app::NotReadyText)) << button->text().toStdString();
            }
        for (QAction* action : ana.findChild<QMenu*>("Sinav")->actions())
            if (!action->objectName().isEmpty() && !action->isCheckable())
                action->trigger();
    }
    for (const QString& name : opened)
        named.insert(name);

    for (const QString& name : named)
        EXPECT_TRUE(built(name) || notBuilt.contains(name))
            << name.toStdString() << " is opened by a control but neither built nor listed";
    for (const QString& name : notBuilt)
        EXPECT_TRUE(named.count(name)) << name.toStdString() << " is listed but no control opens it";
}
