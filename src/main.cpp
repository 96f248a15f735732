// KUTA: practice-exam evaluation for schools and tutoring centres.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QStandardPaths>

#include <cstdio>

namespace {

// The program folder: --folder DIR, else $KUTA_FOLDER, else ~/.local/share/kuta.
QString chooseProgramFolder(const QCommandLineParser& parser)
{
    if (parser.isSet("folder"))
        return parser.value("folder");
    const QString env = qEnvironmentVariable("KUTA_FOLDER");
    if (!env.isEmpty())
        return env;
    return QDir::homePath() + "/.local/share/kuta";
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("KUTA");

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"folder", "Program folder (databases, settings, backups).", "DIR"});
    parser.process(app);

    const QString folder = QDir::cleanPath(QDir(chooseProgramFolder(parser)).absolutePath());
    if (!QDir().mkpath(folder) || !QDir::setCurrent(folder)) {
        std::fprintf(stderr, "kuta: program folder %s cannot be used\n", qPrintable(folder));
        return 1;
    }

    QMainWindow window;
    window.setWindowTitle("KUTA");
    window.setCentralWidget(new QLabel(QDir::currentPath()));
    window.resize(800, 600);
    window.show();
    return QApplication::exec();
}
