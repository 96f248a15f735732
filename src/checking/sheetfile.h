// A checking member's data file and the window's rows: loading the file into a table of
// the staging table's layout (the window's own, WindowRows; one row per sheet) and
// writing the window's changes back into the file. Plain logic over the data layer and
// the file system; the window maps the outcomes to its texts.
//
// Loading reads the file byte for byte in code page 1254, its sheet lines split by
// text::dataLines (CR LF, a lone CR and a lone LF each end a line; an empty line, a line
// of blanks and the end-of-file mark give no row), and shows each line as the evaluation
// of its exam type reads it (the type's sheetLetters: YGS, Fen/SBS and DBS take the code
// page 857 letters as Turkish letters). Lines of any length are loaded: the window is
// where a damaged file is mended. A line whose name and number pieces are both empty
// gives no row. A booklet of exactly one blank becomes "A", and the member's empty
// pieces take their stored texts. It replaces the rows of the table it is given in one
// transaction: a failure leaves the table as it was. Each row remembers its line: where
// it stands in the file, its bytes and its own line end.
//
// The close (writeBackSheets) never replaces the file, which the optical reader may hold
// open and append to meanwhile. It writes what the window changed and nothing else:
// - a corrected sheet in place, in the bytes of the fields that changed (in the file's
//   code page: 857 when the load took letters of it, else 1254); every other byte of
//   the line, its line end and what lies past the layout's last column stay as they are;
// - a deleted sheet's line becomes a line of blanks of its own length, its line end kept
//   (no reader takes it for a sheet);
// - an added sheet is appended after the file's last line end, made in the layout's
//   columns, ended as the file ends its lines; so is a corrected sheet whose line is too
//   short for the correction. A last line without its end (or ending in a lone CR, whose
//   LF may be on its way) is ended first once the file stays quiet for a moment; while
//   another program goes on writing it the close waits a few seconds for its end, else
//   writes nothing. End-of-file marks closing the file become line ends first, so that
//   nothing stands after one.
// The sheets to append go in only where no program of this machine holds the file open
// to write at a position of its own (it would write its next sheet over them): while one
// does, the changes in place are written and the close names the program. Once the file
// stayed quiet a moment the appended sheets are read back: one another program wrote over
// is appended again, one another program's part line runs into is moved after that line,
// a few times at most, else it is told not written. A corrected sheet moved to the end
// has its old line blanked once its copy is read back; until then the file holds both,
// and a message says so.
// The closes of the program's windows and instances take turns by the lock of
// text::SharedFile, held only while a close compares, writes and syncs, never while it
// waits. Before it writes anything it reads back every line it is about to change and
// compares it with what the window loaded: a line that differs (another program or
// instance changed it, or the file is shorter than loaded) makes the close write nothing
// and say so. Two windows that changed different sheets of one file thus both write; of
// two that changed the same sheet the second is told. A close with nothing changed writes
// nothing. A file removed meanwhile is made anew with the window's sheets (it replaces
// nothing). A write that fails part way says which changes are in the file and which are
// not, and the window's sheets take note of those written, so a next close finds them
// done; a failed sync lists none as written, and the next close syncs the file again.
#pragma once

#include "checking/checkmembers.h"
#include "platform/dao/dao.h"
#include "platform/text/codepage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace kuta::checking {

enum class LoadOutcome {
    Loaded,    // the table holds the file's sheets (none for an empty file)
    FileError, // the file could not be read: the table is unchanged
    Failed,    // the database refused: the table is unchanged
};

// The sheets of a checking window: every row of the staging table as the window last
// left it (loaded, saved, deleted or changed in its table view), with the line of the
// file each row stands on, and the data file as the load read it.
struct CheckedSheets
{
    // A line of the file that holds (or held) one of the window's sheets.
    struct Line
    {
        qint64 offset = 0;    // its first byte in the file
        QByteArray bytes;     // its bytes as the window last knew them, without the line end
        QByteArray end;       // its line end as loaded: "\r\n", "\r", "\n"; empty for a last line without one
        QByteArray written;   // what a close that failed tried to write there: the line may hold either
        bool blanked = false; // its sheet was deleted and the line holds blanks
    };
    struct Row
    {
        QStringList values; // each field's value (by the layout's fields; Null as empty)
        int line = -1; // index of its line in `lines`; -1: not in the file (added, or stored by the import)
        QStringList stored; // with a line: each field's value as the line holds it
    };
    text::CodePage codePage = text::CodePage::Cp1254; // the code page an edited field is written in
    std::map<qint64, Row> rows;                       // by the row's bookmark: in table order
    std::vector<Line> lines;
    // The data file as it was read: its length (-1: not known) and where its last line
    // begins (the sheets after it were appended meanwhile).
    qint64 fileSize = -1;
    qint64 lastLine = 0;
    // The changes a close wrote into the file without making them durable (as a message
    // names them): the next close syncs the file.
    QStringList unsynced;
};

struct LoadResult
{
    LoadOutcome outcome = LoadOutcome::Failed;
    int rows = 0;
    QString error;
    CheckedSheets sheets; // set when Loaded
};

LoadResult loadSheetFile(dao::Database& db, const CheckMember& member, const app::AppState& state,
                         const QString& path);

// The staging table's rows as `sheets` (false, with the reason in *error, when the table
// can't be read: `sheets` is unchanged). A row `sheets` held keeps the line it was loaded from.
bool readSheets(dao::Database& db, const CheckMember& member, const app::AppState& state,
                CheckedSheets& sheets, QString* error = nullptr);
// The current row of `rs` (after a save) as one of `sheets`.
void keepRow(const dao::Recordset& rs, const CheckMember& member, const app::AppState& state,
             CheckedSheets& sheets);
// The ÖSS frame, whose rows the import stored from `path`: gives each row of `sheets`
// (in table order) the line of the file it was read from, as a load does. The file not
// read, or holding fewer sheets than the rows, is not known: a close then writes nothing.
void attachSheetFile(const QString& path, CheckedSheets& sheets);

enum class WriteOutcome {
    Written,
    Unchanged,     // nothing changed: nothing written
    KeptFile,      // no rows, and the member keeps the file as it is
    FileChanged,   // a line to change differs from the load, or the file is shorter: nothing written
    Failed,        // nothing written (error)
    PartlyWritten, // a write failed (error) after some changes were written (done, notDone)
};

struct WriteResult
{
    WriteOutcome outcome = WriteOutcome::Failed;
    int lines = 0; // lines written: changed in place, blanked and appended
    QString error;
    int keptSheets = 0;    // sheets another program appended to the file since the load
    bool fileGone = false; // the file had been removed meanwhile and was made anew
    // A program of this machine holding the file open to write at a position of its own
    // (its name): the sheets to append were not.
    QString heldBy;
    bool unsynced = false; // a sync failed: the changes written are not durable (notDurable)
    // PartlyWritten: each change as "<number> <name> (düzeltme|silme|ekleme)" (a corrected
    // sheet appended whole while its old line stays says so).
    QStringList done, notDone, notDurable;
};

// A window's close: the changes of `sheets` written into the file they were loaded
// from. `sheets` takes note of every change written (the line it now stands on).
WriteResult writeBackSheets(const CheckMember& member, const app::AppState& state, const QString& path,
                            CheckedSheets& sheets);

// The database of a member's staging table (kbr.mdb or dbs.mdb); null while it is closed,
// and for the guidance members, whose window opens its own.
dao::Database* memberDatabase(app::AppState& state, const CheckMember& member);
// The guidance members' own connection to rehber.mdb of the program folder (made
// complete when it lacks a table); null, with the reason in *error, when it can't be
// opened, and for every other member.
std::unique_ptr<dao::Database> openOwnDatabase(const app::AppState& state, const CheckMember& member,
                                               QString* error = nullptr);

} // namespace kuta::checking
