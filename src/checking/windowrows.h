// A checking window's own rows: a table of the staging table's layout in a database of
// the window's own, which no other window, instance, import or evaluation touches. Its
// connection is the file's only one (dao::Database::createPrivate): it holds the file
// locked, keeps its journal in memory and never waits for the disk, since the file goes
// with the window, and a crash, which would lose the window anyway, leaves it to the
// next start to remove.
//
// Each window's database lives in a folder of its own under the system's temporary
// folder (TMPDIR as it is named, else /tmp), named "kuta-pencere-" and six letters, which
// goes with the window. The folder
// holds the file "kilit", locked (flock) by the window from before the file has its name
// until the folder goes: the lock is the system's own, so it dies with the process that
// holds it, whatever ends it (a kill -9, a crash, a power cut), and a pid used again or a
// clock set back can't make a dead window look alive. removeLeftWindowRows, run at the
// program's start, removes the folders whose lock nobody holds.
#pragma once

#include "platform/dao/dao.h"

#include <QString>

#include <memory>

namespace kuta::checking {

// The rows a checking window shows are its own: each window keeps them in a table of its
// own (the staging table's name and layout) in a database of its own, in a folder of its
// own under the system's temporary folder that goes with the window. A load by another
// window, by another instance on the same program folder, an import or an evaluation
// fills the shared staging table and never touches them, so every window saves, deletes
// and closes its own sheets whatever the others do meanwhile.
class WindowRows
{
public:
    // A new, empty table of `table`'s layout in `source`; null, with the reason in
    // *error (in the user's words, as failure() gives it), when it can't be made.
    static std::unique_ptr<WindowRows> make(dao::Database& source, const QString& table, QString* error);
    ~WindowRows();
    WindowRows(const WindowRows&) = delete;
    WindowRows& operator=(const WindowRows&) = delete;
    dao::Database& db() { return *db_; }
    // The cause of a failure of db(), `error` as the data layer gave it, in the user's
    // words: a full disk is the temporary folder's, and the whole cause is then that
    // folder named as a temporary folder the window can't write in is ("Geçici klasöre
    // yazılamadı: /tmp (disk dolu)"), so that the user looks at that disk, not at the one
    // of the data files; any other cause stays as it is.
    QString failure(const QString& error) const;

private:
    WindowRows();
    QString temp_;   // the system's temporary folder, as it was named when the rows were made
    QString folder_; // the window's own folder in it
    int lock_ = -1;  // the open "kilit", locked; -1 where the folder's system locks nothing
    std::unique_ptr<dao::Database> db_;
};

// Copies the rows of `table` from `from` into the same (empty) table of `to`, in table
// order, in one transaction: false, with the reason in *error, when a row can't be copied
// (`to` then holds none).
bool copyRows(dao::Database& from, dao::Database& to, const QString& table, QString* error);

// Removes from the system's temporary folder the window folders that windows of ended
// program instances left (a kill, a crash, a power cut): those of this user whose
// "kilit" nobody holds locked. A folder whose lock is held (a window of a running
// instance, on any program folder), one of another user, one without its "kilit" yet (a
// window being made) and one whose lock can't be tried all stay. Quick (a look at the
// folder's names), and silent: whatever fails is left for a later start.
void removeLeftWindowRows();

} // namespace kuta::checking
