/*
 * Keeps the fixed theme list and the nine picture names, and moves pictures between the
 * compiled-in resources, each theme's folder under Temalar and the program folder.
 * installBuiltInThemes fills the theme folders from the resources and the program folder from one
 * theme, writing only files that are missing. copyThemePictures later overwrites the program
 * folder's pictures from a theme folder. Every write goes through text::writeFileAtomically.
 */
#include "app/theme.h"

#include "platform/text/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>

// The compiled-in pictures live in a static library: their registration must be
// referenced from code, or the linker leaves it out.
static void initThemeResources()
{
    // call_once runs the registration a single time, even when several threads ask for a built-in
    // picture at once.
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(themes); });
}

namespace kuta::app {

const QStringList& themeNames()
{
    // A function-local static built on first use, so every caller shares one list and the returned
    // reference stays valid.
    static const QStringList names = {QStringLiteral("Doga"),      QStringLiteral("Kediler"),
                                      QStringLiteral("Arabalar"),  QStringLiteral("Osmanli"),
                                      QStringLiteral("Ressamlar"), QStringLiteral("Bebekler"),
                                      QStringLiteral("Lorvena")};
    return names;
}

bool isThemeName(const QString& name)
{
    return themeNames().contains(name, Qt::CaseSensitive);
}

const QStringList& themePictureNames()
{
    static const QStringList names = {
        QStringLiteral("resimoss.jpg"),  QStringLiteral("resimoks.jpg"),  QStringLiteral("resimdbs.jpg"),
        QStringLiteral("resimygs.jpg"),  QStringLiteral("resimlys1.jpg"), QStringLiteral("resimlys2.jpg"),
        QStringLiteral("resimlys3.jpg"), QStringLiteral("resimlys4.jpg"), QStringLiteral("resimtan.jpg")};
    return names;
}

QString themeFolder(const QString& programFolder, const QString& theme)
{
    return QDir(programFolder).filePath(QStringLiteral("Temalar/") + theme);
}

int copyThemePictures(const QString& programFolder, const QString& theme)
{
    // A theme name is a folder name: one that would lead out of Temalar is refused.
    if (theme.isEmpty() || theme.contains(QLatin1Char('/')) || theme.contains(QLatin1Char('\\')) ||
        theme == QLatin1String(".") || theme == QLatin1String(".."))
        return 0;
    const QDir source(themeFolder(programFolder, theme));
    const QDir target(programFolder);
    int copied = 0;
    for (const QString& picture : themePictureNames()) {
        const QFileInfo info(source.filePath(picture));
        // A missing picture, a directory of that name or a hidden file is skipped, and its working
        // picture is kept.
        if (!info.exists() || !info.isFile() || info.isHidden())
            continue;
        QFile in(info.filePath());
        if (!in.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = in.readAll();
        // A read that fails part way would give short bytes, so such a picture is skipped instead
        // of written.
        if (in.error() != QFileDevice::NoError)
            continue;
        // Written beside the target and renamed over it: a failed copy leaves the old
        // working picture whole.
        if (text::writeFileAtomically(target.filePath(picture), bytes))
            ++copied;
    }
    // Ranges from 0 to 9; a refused name or an absent theme folder gives 0.
    return copied;
}

QString builtInPicture(const QString& theme, const QString& picture)
{
    initThemeResources();
    // For example, theme Doga and picture resimoss.jpg give ":/themes/Doga/resimoss.jpg"; the
    // theme is not checked against themeNames.
    return QStringLiteral(":/themes/") + theme + QLatin1Char('/') + picture;
}

namespace {

bool writeBuiltIn(const QString& theme, const QString& picture, const QString& path, QString* error)
{
    QFile in(builtInPicture(theme, picture));
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Tema resmi bulunamadı: ") + theme + QLatin1Char('/') + picture;
        return false;
    }
    return text::writeFileAtomically(path, in.readAll(), error);
}

} // namespace

bool installBuiltInThemes(const QString& programFolder, const QString& workingTheme, QString* error)
{
    bool ok = true;
    QString firstError;
    // Each failure clears ok but only the first message is kept, and the loops go on, so every
    // other picture is still tried.
    auto note = [&](const QString& message) {
        ok = false;
        if (firstError.isEmpty())
            firstError = message;
    };
    const QDir program(programFolder);
    for (const QString& theme : themeNames()) {
        const QString folder = themeFolder(programFolder, theme);
        // If a theme folder can't be made, its nine pictures are not tried and one message for the
        // folder is noted.
        if (!QDir().mkpath(folder)) {
            note(QStringLiteral("Klasör oluşturulamadı: ") + folder);
            continue;
        }
        for (const QString& picture : themePictureNames()) {
            const QString path = QDir(folder).filePath(picture);
            QString message;
            // An existing file short-circuits the write, so pictures already there are never
            // overwritten, even changed ones.
            if (!QFileInfo::exists(path) && !writeBuiltIn(theme, picture, path, &message))
                note(message);
        }
    }
    // An unknown working theme writes no working pictures and is not counted as a failure.
    if (isThemeName(workingTheme)) {
        for (const QString& picture : themePictureNames()) {
            const QString path = program.filePath(picture);
            QString message;
            if (!QFileInfo::exists(path) && !writeBuiltIn(workingTheme, picture, path, &message))
                note(message);
        }
    }
    if (!ok && error)
        *error = firstError;
    return ok;
}

} // namespace kuta::app
