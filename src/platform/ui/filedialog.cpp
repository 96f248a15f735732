/*
 * Builds each file dialog request and remembers what was picked. showOpen and showSave fill a
 * FileRequest whose start folder comes from startAt, show it through Dialogs::current(), and pass
 * the answer to finish, which records a non-empty pick in fileName_ and in the shared program
 * path. Open dialogs use the fixed list from openFilters; save dialogs turn the caller's filter
 * text into Qt form with parseFilter.
 */
#include "platform/ui/filedialog.h"

#include "platform/ui/dialogs.h"

namespace kuta::ui {

QStringList FileDialog::openFilters(const QString& openDialogKind)
{
    QStringList filters{QStringLiteral("Veri Dosyaları (*.dat)"), QStringLiteral("Metin Dosyaları (*.txt)"),
                        QStringLiteral("Tüm Dosyalar (*)")};
    // For any other kind, text files come first, so that filter is the one selected.
    if (openDialogKind != QLatin1String("dat"))
        filters.swapItemsAt(0, 1);
    return filters;
}

QStringList FileDialog::parseFilter(const QString& filter)
{
    QString text = filter;
    // NUL becomes '|' so both separators split alike. Example: "Metin|*.txt;*.log" gives "Metin
    // (*.txt *.log)". A trailing description without a pattern is dropped by the loop bound.
    text.replace(QChar(0), QLatin1Char('|'));
    const QStringList parts = text.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QString pattern = parts[i + 1].trimmed();
        if (pattern.isEmpty())
            continue;
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (pattern == QLatin1String("*.*"))
            pattern = QStringLiteral("*");
        if (description.isEmpty())
            filters << pattern;
        else if (description.contains(QLatin1Char('(')))
            filters << description; // already names its pattern
        else
            filters << QStringLiteral("%1 (%2)").arg(description, pattern);
    }
    return filters;
}

QString FileDialog::finish(const QString& picked)
{
    // A path is taken as the dialog gives it (names may start or end with blanks);
    // only an end mark after it is dropped.
    QString result = picked;
    // Only one trailing NUL is removed.
    if (result.endsWith(QChar(0)))
        result.chop(1);
    // A cancel ("") leaves both remembered paths as they were.
    if (!result.isEmpty()) {
        fileName_ = result;
        if (programLastPath_)
            *programLastPath_ = result;
    }
    return result;
}

QString FileDialog::startAt(const QString& initDir) const
{
    if (!initDir.isEmpty())
        return initDir;
    // Order: the caller's initDir, then this object's last pick, then the shared path. With no
    // shared path and no pick, the empty result means the current folder.
    if (!fileName_.isEmpty() || !programLastPath_)
        return fileName_;
    return *programLastPath_;
}

QString FileDialog::showOpen(QWidget* owner, const QString& title, const QString& initDir, quint32 flags,
                             const QString& openDialogKind)
{
    FileRequest request;
    request.owner = owner;
    request.title = title;
    request.initialDir = startAt(initDir);
    request.filters = openFilters(openDialogKind);
    request.pathMustExist = (flags & PathMustExist) != 0;
    return finish(Dialogs::current().openFile(request));
}

QString FileDialog::showSave(QWidget* owner, const QString& title, const QString& initDir,
                             const QString& filter, const QString& defExt, quint32 flags)
{
    FileRequest request;
    request.owner = owner;
    request.title = title;
    request.initialDir = startAt(initDir);
    request.filters = parseFilter(filter);
    request.defaultSuffix = defExt;
    request.pathMustExist = (flags & PathMustExist) != 0;
    return finish(Dialogs::current().saveFile(request));
}

} // namespace kuta::ui
