// Exam administration over the data: deleting an exam, releasing and reopening the
// program's hold on kbr.mdb and dbs.mdb, compaction with the rotation of the old
// files, backup copies in a folder the user picks, and the restore from them.
// Everything here reports failure with a reason; nothing says done when it failed.
#pragma once

#include "app/appstate.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace kuta::ui {
class DataControl;
}

namespace kuta::exams {

// ---- deleting an exam

enum class DeleteOutcome {
    Deleted,
    Cancelled, // an empty answer
    IsCurrent, // the number of the type's current exam
    Invalid,   // not 1 to 4 digits
    NotFound,  // the type has no exam of that number
    Failed,    // the data layer refused; nothing was deleted
};

struct DeleteResult
{
    DeleteOutcome outcome = DeleteOutcome::Cancelled;
    QString examNo; // the trimmed number
    QString error;  // Failed: the reason
};

// Deletes the exam `answer` names (trimmed) of the type: its result table, its
// question-topic map and topic tally table where the type has them, its
// question-point rows (DBS), its key row and its constants row, all in one
// transaction. The current exam of the type is refused.
DeleteResult deleteExam(app::AppState& state, app::ExamType type, const QString& answer);

// The tables an exam of the type leaves in its database besides its rows: the
// result table ("oss12", "fen12", ...), then the topic map and tally table.
QStringList perExamTables(app::ExamType type, const QString& examNo);

// ---- the program's hold on the databases

// The data controls registered with the state (AppState::registerDataControl) that
// were bound to kbr.mdb or dbs.mdb, closed by releaseDatabases and opened again by
// reopenDatabases.
struct ReleasedHold
{
    struct Control
    {
        QPointer<ui::DataControl> control;
        bool wasOpen = false;
    };
    QList<Control> controls;
};

// Closes every connection the program holds on its two databases: the registered
// data controls bound to them (changes saved), the shared recordsets and both
// databases.
// The Database objects stay (closed), so pointers to them stay valid.
ReleasedHold releaseDatabases(app::AppState& state);

// Opens kbr.mdb and dbs.mdb of the program folder again into the state's Database
// objects, brings them to the current table layout, reopens every shared recordset
// and the released data controls. False, with the tables that could not be opened
// in *error, when a database or a core table is missing.
bool reopenDatabases(app::AppState& state, const ReleasedHold& hold, QString* error);

// ---- compaction, backup, restore (the databases must be released)

// Compacts `liveName` of the folder into a new file, checks the copy, keeps the
// file as it was under `backupName` and puts the compacted copy in its place. The
// live file is never replaced by anything but a complete, checked copy; on failure
// (another program has the file open, a full disk ...) it stays as it was. False with
// the reason in *error.
bool compactDatabase(const QString& folder, const QString& liveName, const QString& backupName,
                     QString* error);

// Both databases: kbr.mdb (old copy ossyedek.mdb), then dbs.mdb (dbsyedek.mdb).
// The reasons of failures, one a line; empty when both succeeded.
QStringList compactBothDatabases(const QString& programFolder);

// Writes backup copies of kbr.mdb and dbs.mdb of the program folder into
// `targetFolder`: each is written under a temporary name and checked, then both
// replace the older pair together (a backup there that a kill cut short is completed
// first, here or by a restore from the folder). The program folder itself is refused.
bool backUpDatabases(const QString& programFolder, const QString& targetFolder, QString* error);

// Checks that `sourceFolder` holds kbr.mdb and dbs.mdb that open as this program's
// databases, without changing them (they are read through SQLite, so that what a
// "-wal" file beside them holds counts; only a backup there that a kill cut short is
// completed first). False with the reason.
bool checkBackup(const QString& programFolder, const QString& sourceFolder, QString* error);

// Replaces the live kbr.mdb and dbs.mdb by the copies in `sourceFolder`: both are
// read through SQLite and checked first; both are replaced or neither, also across a
// kill (the next start completes the switch). The pair replaced is kept in the
// program folder under keptPairNames() (one generation: an older kept pair goes).
// The databases must be released.
bool restoreDatabases(const QString& programFolder, const QString& sourceFolder, QString* error);

// The names under which a restore keeps the replaced kbr.mdb and dbs.mdb.
QStringList keptPairNames();

} // namespace kuta::exams
