// Test main for window tests: a QApplication on the offscreen platform.
//
// The names of the entry points run and of the windows shown are written at the end
// into a file of the build's reached folder (KUTA_REACHED_DIR); the test command lists
// from them the windows and previews that no test reached.
#include "app/openers.h"
#include "platform/ui/lineboxes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class ShownWindows : public QObject
{
public:
    QSet<QString> names;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && !widget->objectName().isEmpty())
                names.insert(widget->objectName());
        }
        return false;
    }
};

void writeReached(const QString& folder, const QSet<QString>& names)
{
    if (folder.isEmpty() || names.isEmpty() || !QDir().mkpath(folder))
        return;
    QStringList sorted(names.begin(), names.end());
    sorted.sort();
    QFile file(QDir(folder).filePath(QStringLiteral("%1-%2.txt")
                                         .arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName())
                                         .arg(QCoreApplication::applicationPid())));
    if (file.open(QIODevice::WriteOnly | QIODevice::Text))
        file.write(sorted.join('\n').toUtf8() + '\n');
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The boxes as the program has them.
    kuta::ui::installOneLineBoxes(app);
    ::testing::InitGoogleTest(&argc, argv);

    const QString reachedFolder = QStringLiteral(KUTA_REACHED_DIR);
    ShownWindows shown;
    app.installEventFilter(&shown);
    kuta::app::OpenerRegistry::setRunObserver([&shown](const QString& name) { shown.names.insert(name); });
    const int result = RUN_ALL_TESTS();
    kuta::app::OpenerRegistry::setRunObserver({});
    writeReached(reachedFolder, shown.names);
    return result;
}
