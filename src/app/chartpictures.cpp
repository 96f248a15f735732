/*
 * Supplies the chart pictures from two sources. A file in the program's eposta folder is used when
 * it is a readable, non-empty file; otherwise the copy compiled into the Qt resources is used.
 * installChartPictures writes the compiled-in copies into that folder and never overwrites a file
 * already there. Every read of the resources goes through builtIn, which registers them first.
 */
#include "app/chartpictures.h"

#include "platform/text/files.h"

#include <QDir>
#include <QFileInfo>

#include <mutex>

// The compiled-in pictures live in a static library: their registration must be
// referenced from code, or the linker leaves it out.
static void initChartPictureResources()
{
    // call_once registers the resources only once, even when several threads ask at the same time.
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(eposta); });
}

namespace kuta::app {

namespace {

QByteArray builtIn(const QString& name)
{
    initChartPictureResources();
    return text::readFile(QStringLiteral(":/eposta/") + name).value_or(QByteArray());
}

} // namespace

const QStringList& chartPictureNames()
{
    static const QStringList names = {QStringLiteral("beyaz.jpg"), QStringLiteral("kirmizi.jpg"),
                                      QStringLiteral("mavi.jpg"), QStringLiteral("sari.jpg"),
                                      QStringLiteral("yesil.jpg")};
    return names;
}

QString chartPictureFolder(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("eposta"));
}

QByteArray chartPicture(const QString& programFolder, const QString& name)
{
    // A name outside the list gives an empty array without touching the disk.
    if (!chartPictureNames().contains(name))
        return {};
    const QString path = QDir(chartPictureFolder(programFolder)).filePath(name);
    if (QFileInfo(path).isFile())
        if (const auto bytes = text::readFile(path); bytes && !bytes->isEmpty())
            return *bytes;
    return builtIn(name);
}

bool installChartPictures(const QString& programFolder, QString* error)
{
    const QString folder = chartPictureFolder(programFolder);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Klasör oluşturulamadı: ") + folder;
        return false;
    }
    bool ok = true;
    for (const QString& name : chartPictureNames()) {
        const QString path = QDir(folder).filePath(name);
        // An existing file is left alone, even if it is empty.
        if (QFileInfo::exists(path))
            continue;
        const QByteArray bytes = builtIn(name);
        QString message;
        if (bytes.isEmpty())
            message = QStringLiteral("Grafik resmi bulunamadı: ") + name;
        else if (!text::writeFileAtomically(path, bytes, &message) && message.isEmpty())
            message = QStringLiteral("Dosya yazılamadı: ") + path;
        if (!message.isEmpty()) {
            // Only the first failure goes into *error, but the loop still tries the remaining
            // pictures.
            if (ok && error)
                *error = message;
            ok = false;
        }
    }
    return ok;
}

} // namespace kuta::app
