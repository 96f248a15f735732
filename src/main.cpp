// KUTA: practice-exam evaluation for schools and tutoring centres.
#include "app/ana.h"
#include "app/startup.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/geometry.h"
#include "platform/ui/translations.h"
#include "program.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("KUTA");
    kuta::ui::applyDefaultFont(app);
    // Qt's own dialogs and menus speak the user's language.
    kuta::ui::installQtTranslations(app);

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"folder", "Program folder (databases, settings, backups).", "DIR"});
    parser.process(app);

    const QString folder =
        kuta::app::programFolderFor(parser.value("folder"), qEnvironmentVariable("KUTA_FOLDER"));
    QString error;
    if (!kuta::app::prepareProgramFolder(folder, &error)) {
        std::fprintf(stderr, "kuta: %s\n", qPrintable(error));
        kuta::ui::msgBox(nullptr, error, kuta::ui::Buttons::Ok, kuta::ui::Icon::Critical);
        return 1;
    }

    // A shutdown or logout while the program starts or runs ends it cleanly.
    kuta::app::TerminationWatch termination;

    // The entry points of the work areas; each part of the program registers its own.
    kuta::app::OpenerRegistry openers;
    kuta::registerProgramOpeners(openers);

    kuta::app::StartOptions options;
    options.termination = &termination;
    auto ana = kuta::app::startProgram(folder, &openers, options);
    if (!ana)
        return termination.requested() ? 0 : 1;
    return QApplication::exec();
}
