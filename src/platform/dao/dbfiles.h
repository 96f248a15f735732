// Database files as files: the side files SQLite keeps beside them, whether another
// program holds one, why one can't be used, standalone copies read through SQLite,
// and the switch of a set of files that a kill can't leave half done.
//
// A switch puts complete, checked files (the staged files) under their final names,
// optionally keeping each file it replaces under a third name. Before the first
// rename it writes a marker that lists the renames; the marker goes once every rename
// is done. A run cut short (a kill, a power cut) leaves the marker, and
// finishFileSwitch completes the renames: afterwards every final name holds its new
// file, or (when the cut came before the marker) every final name holds its old one.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace kuta::dao {

// "-wal", "-shm" and "-journal" beside `path`.
QStringList sideFiles(const QString& path);
// Removes the side files of a database that no connection has open (those of a
// file that is gone belong to nothing, and would be read into a new file of its name).
void removeSideFiles(const QString& path);
// Removes the file and its side files.
void removeWithSideFiles(const QString& path);

// True when another connection (another program) holds the write lock of the
// database or keeps it from being read, after waiting `waitMs` for it to let go.
// A missing file or one that is not a database is not held.
bool lockedByAnother(const QString& path, int waitMs = 300);
// True when any other connection has the database open at all (so that a file put
// in its place would not be seen by it). The caller must have closed its own.
bool openElsewhere(const QString& path);

// True when a connection of this program (a window of its own) has the database open.
bool openInThisProgram(const QString& path);
// True when a connection of another program has it open (one of this program may too).
bool openByAnotherProgram(const QString& path);

// What keeps the file at `path` from being used as a writable database, in the
// user's words ("dosya bulunamadı", "bir klasör; veri dosyası değil", "disk dolu",
// "dosya salt okunur" ...); empty when nothing is found. `openError` is what the
// failed open said, used when nothing more precise is known.
QString fileProblem(const QString& path, const QString& openError = {});
// True when the disk of `folder` has no room left.
bool diskFull(const QString& folder);
// The cause of a failed file operation on `path` in the user's words (disk full,
// read-only file or folder, missing file), or `fallback`.
QString fileWriteProblem(const QString& path, const QString& fallback);

// Writes a standalone, compacted copy of the database at `from` to `to` (which must
// not exist), reading `from` through SQLite without changing it: what any reader of
// `from` sees, its "-wal" file included, is in the copy.
bool copyDatabaseFile(const QString& from, const QString& to, QString* error);

// One rename of a switch: `staged` takes the name `target`; when `keep` is given,
// the file that had the name `target` goes to `keep` (an older `keep` is replaced).
// All three are names in the folder of the switch.
struct FileMove
{
    QString staged;
    QString target;
    QString keep;
};

// Runs the switch in `folder`. The staged files must be complete (closed, no side
// files). False with the reason when the marker could not be written (nothing was
// renamed) or a rename failed (the marker stays; finishFileSwitch completes it).
bool switchFiles(const QString& folder, const QList<FileMove>& moves, QString* error);
// Completes a switch that was cut short in `folder`; true when there was none or it
// is complete now. False with the reason when a rename still fails.
bool finishFileSwitch(const QString& folder, QString* error = nullptr);
// True when a switch cut short waits in `folder`.
bool fileSwitchPending(const QString& folder);

// The message of the last failure of the connection `db`, as turkishSqliteMessage gives
// it, except that an I/O error the system gave for a full disk is named as the full
// disk ("disk dolu", as every file write names it): SQLite reports a disk too full for
// the shared-memory file of a database it opens as an I/O error.
QString connectionError(sqlite3* db);

// SQLite's message for a result code in the user's language: the common causes
// (disk full, read-only, not a database, in use ...) by their code, a few frequent
// messages by their text; any other message as SQLite gave it.
QString turkishSqliteMessage(int extendedCode, const QString& english);

// For tests that stop the program at a chosen point: called with the name of each
// point reached ("staged", "marked", "moved 1", "moved 2" ... "switched"; other modules
// add their own). Null (the default) does nothing.
using StopPoint = void (*)(const char* point);
void setStopPointHook(StopPoint hook);
void stopPoint(const char* point);

} // namespace kuta::dao
