// The program's open and save file dialogs. Each window that picks files keeps one
// FileDialog for its life; the object remembers the last path picked through it,
// and a later dialog with no initial folder of its own opens there. Objects may share
// the path last picked through any of them (the program's last folder, as the system's
// own dialogs remember it): an object that has picked nothing yet opens there.
// The dialogs are shown through the Dialogs seam.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace kuta::ui {

class FileDialog
{
public:
    // Dialog flag: only an existing file can be picked.
    static constexpr quint32 PathMustExist = 2048;

    // programLastPath (not owned, may be null): the path last picked through any object
    // that shares it; every pick sets it.
    explicit FileDialog(QString* programLastPath = nullptr) : programLastPath_(programLastPath) {}

    // The fixed filter list of the open dialog: data files, text files, all files.
    // For an open-dialog kind other than "dat" the first two swap places. The first
    // entry is selected when the dialog opens.
    static QStringList openFilters(const QString& openDialogKind = QStringLiteral("dat"));
    // A caller's filter text, pairs of description and pattern separated by NUL or
    // '|' characters, in the dialog's form ("Metin Dosyaları (*.txt)").
    static QStringList parseFilter(const QString& filter);

    // Shows the open dialog over owner. initDir empty: the folder of the last path
    // picked through this object, else of the program's last path. Returns the picked
    // path, or "" when cancelled; a pick becomes fileName().
    QString showOpen(QWidget* owner, const QString& title, const QString& initDir, quint32 flags,
                     const QString& openDialogKind = QStringLiteral("dat"));
    // Shows the save dialog with the caller's filter and default extension.
    QString showSave(QWidget* owner, const QString& title, const QString& initDir, const QString& filter,
                     const QString& defExt, quint32 flags = 0);

    // The path last picked through this object; empty on a new object.
    const QString& fileName() const { return fileName_; }
    void setFileName(const QString& path) { fileName_ = path; }

private:
    QString startAt(const QString& initDir) const;
    QString finish(const QString& picked);

    QString fileName_;
    QString* programLastPath_ = nullptr;
};

} // namespace kuta::ui
