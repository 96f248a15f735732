// KUTA: practice-exam evaluation for schools and tutoring centres.
#include "app/ana.h"
#include "app/startup.h"
#include "checking/windowrows.h"
#include "platform/office/xls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/geometry.h"
#include "platform/ui/lineboxes.h"
#include "platform/ui/translations.h"
#include "program.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>

namespace {

// The start-up check run by the tests: every window the start opens and every dialog
// of the seam go into a log file, one line each, and are answered with their default.
class StartCheck : public QObject, public kuta::ui::ScriptedDialogs
{
public:
    explicit StartCheck(const QString& path) : file_(path)
    {
        file_.open(QIODevice::WriteOnly | QIODevice::Truncate);
        qApp->installEventFilter(this);
    }

    // Ends the program through its exit command once the main window has had its
    // first activation and the events queued behind it have run.
    void endWhenIdle(kuta::app::Ana* ana)
    {
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this, ana, poll] {
            if (ana->IlkGecis())
                return;
            poll->stop();
            QTimer::singleShot(0, this, [this, ana] {
                write({QStringLiteral("ready"), ana->objectName(), ana->windowTitle()});
                ana->EndProgram();
            });
        });
        poll->start(20);
    }

    kuta::ui::Answer message(QWidget* parent, const QString& text, kuta::ui::Buttons buttons,
                             kuta::ui::Icon icon, const QString& title) override
    {
        return logged("message",
                      [&] { return ScriptedDialogs::message(parent, text, buttons, icon, title); });
    }
    QString input(QWidget* parent, const QString& prompt, const QString& title,
                  const QString& defaultText) override
    {
        return logged("input", [&] { return ScriptedDialogs::input(parent, prompt, title, defaultText); });
    }
    QString openFile(const kuta::ui::FileRequest& request) override
    {
        return logged("open", [&] { return ScriptedDialogs::openFile(request); });
    }
    QString saveFile(const kuta::ui::FileRequest& request) override
    {
        return logged("save", [&] { return ScriptedDialogs::saveFile(request); });
    }
    QString chooseFolder(const kuta::ui::FileRequest& request) override
    {
        return logged("folder", [&] { return ScriptedDialogs::chooseFolder(request); });
    }

protected:
    // A window of the program's own (not a popup or tool tip) is logged when shown; a
    // dialog is then answered by its default button, or closed when it has none.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(object);
        if (event->type() != QEvent::Show || !widget || !widget->isWindow())
            return false;
        const Qt::WindowType type = widget->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip)
            return false;
        write({QStringLiteral("window"), widget->objectName(), widget->windowTitle()});
        if (auto* dialog = qobject_cast<QDialog*>(widget)) {
            QTimer::singleShot(0, dialog, [dialog] {
                for (QPushButton* button : dialog->findChildren<QPushButton*>())
                    if (button->isDefault()) {
                        button->click();
                        return;
                    }
                dialog->reject();
            });
        }
        return false;
    }

private:
    // Answers as the scripted dialogs do, then writes what was shown and answered.
    template <typename Answering>
    std::invoke_result_t<Answering> logged(const char* kind, Answering answering)
    {
        const auto answer = answering();
        const Shown& shown = log().last();
        write({QString::fromLatin1(kind), shown.title, shown.text, shown.answer});
        return answer;
    }
    void write(QStringList fields)
    {
        for (QString& field : fields)
            field.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
                .replace(QLatin1Char('\n'), QLatin1String("\\n"));
        file_.write((fields.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
        file_.flush();
    }

    QFile file_;
};

} // namespace

int main(int argc, char** argv)
{
    // The workbook reader mode: the program reads a workbook for itself in a process of
    // its own (office::readFirstSheetApart), before any window system is touched.
    if (argc >= 2 && std::strcmp(argv[1], kuta::office::kSheetReaderSwitch) == 0) {
        QStringList arguments;
        for (int i = 2; i < argc; ++i)
            arguments << QFile::decodeName(argv[i]);
        return kuta::office::runSheetReader(arguments);
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName("KUTA");
    kuta::ui::applyDefaultFont(app);
    // No box takes a line end or another control character.
    kuta::ui::installOneLineBoxes(app);
    // Qt's own dialogs and menus speak the user's language.
    kuta::ui::installQtTranslations(app);

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"folder", "Program folder (databases, settings, backups).", "DIR"});
    parser.process(app);

    // KUTA_START_CHECK=<log file>: for the start-up test only (see StartCheck above).
    std::unique_ptr<StartCheck> startCheck;
    if (const QString log = qEnvironmentVariable("KUTA_START_CHECK"); !log.isEmpty())
        startCheck = std::make_unique<StartCheck>(log);

    const QString folder =
        kuta::app::programFolderFor(parser.value("folder"), qEnvironmentVariable("KUTA_FOLDER"));
    QString error;
    if (!kuta::app::prepareProgramFolder(folder, &error)) {
        std::fprintf(stderr, "kuta: %s\n", qPrintable(error));
        kuta::ui::msgBox(nullptr, error, kuta::ui::Buttons::Ok, kuta::ui::Icon::Critical);
        return 1;
    }

    // The check windows' rows left in the temporary folder by instances that ended with a
    // window open (a kill, a crash, a power cut) go; those of running instances stay.
    kuta::checking::removeLeftWindowRows();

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
    // Workbooks are read by this program in its reader mode (see the start of main).
    ana->state().students.WorkbookReader = QCoreApplication::applicationFilePath();
    if (startCheck)
        startCheck->endWhenIdle(ana.get());
    return QApplication::exec();
}
