// A checking member's data file and its staging table: loading the file into the table
// (one row per sheet) and writing every row of the table back into the file. Plain logic
// over the data layer and the file system; the window maps the outcomes to its texts.
//
// Loading reads the file byte for byte in code page 1254, its lines split by
// text::dataLines (CR LF or CR, LF only in a file without CR, so a lone LF inside a line
// stays in it as the evaluation reads it; empty lines and the end-of-file mark give no
// row, nor does a line of blanks, except in the guidance members, where it is a row of
// blanks),
// and shows each line as the evaluation of its exam type reads it (the type's
// sheetLetters: YGS, Fen/SBS and DBS take the code page 857 letters as Turkish letters).
// Lines of any length are loaded: the window is where a damaged file is mended, and it
// writes every line back at the layout's length. A line whose name and number pieces are
// both empty gives no row. A booklet of exactly one blank becomes "A", and the member's
// empty pieces take their stored texts. It replaces the rows of the staging table in one
// transaction: a failure leaves the table as it was.
//
// Writing builds one line per row, in table order, through the member's layout (each
// field cut or blank-filled to its width; Null as blanks), each ended by CR LF, and puts
// the whole file in place at once (a temporary file in the same folder renamed over it):
// on any failure the old file stays as it was. Given the sheets of the load, a field that
// still holds what the load stored goes back as the bytes it was read from, whatever they
// were; a field that was edited, and every row added later, is written in the file's code
// page (code page 857 when the load took letters of it, else 1254). A loaded line that
// holds a lone LF goes back whole as it was read while none of its fields is edited.
//
// A window's close writes back only what the window loaded (writeBackSheets): its own
// sheets as it last left them, not whatever the staging table holds by then (another
// window may have loaded another file into it), and only over the file as it was loaded.
// Sheets another program added at the end of the file meanwhile are kept after the
// written ones; a file changed in any other way is not written over; a file removed
// meanwhile is written again. The result says which of these happened.
// The optical reader may go on appending while the close writes (checking/livefile.h):
// the file is held against every other write-back from the look at it to the end of the
// write, so of two closes of the same file the second finds it changed. A close that
// keeps the file's layout (the same sheets on the same lines, only their bytes changed)
// writes the changed sheets where they stand, each line with one write; the file stays
// the one the reader may hold open. Any other close replaces the file whole, carrying
// every byte appended up to the moment nobody writes into the old file any more, and
// fails, the file untouched, while another program keeps the file open for writing.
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
// left it (loaded, saved, deleted or changed in its table view), with the line each
// loaded row was read from, and the data file as the load read it.
struct CheckedSheets
{
    struct Row
    {
        QStringList values;  // each field's value (by the layout's fields; Null as empty)
        bool loaded = false; // read from the file; else added later, or stored by the import
        QByteArray bytes;    // loaded rows: the line's bytes, without its line end
        QStringList stored;  // loaded rows: each field's value as the load stored it
    };
    text::CodePage codePage = text::CodePage::Cp1254; // the code page an edited field is written in
    std::map<qint64, Row> rows;                       // by the row's bookmark: in table order
    // The data file as it was read: its length (-1: not known) and digest.
    qint64 fileSize = -1;
    QByteArray fileDigest;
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
// True when the staging table holds exactly `sheets`: the same rows with the same values.
bool tableHoldsSheets(dao::Database& db, const CheckMember& member, const app::AppState& state,
                      const CheckedSheets& sheets);
// Notes the data file as it is now as the file of `sheets` (the ÖSS frame, whose import
// read it); a file that can't be read is not known.
void noteSheetFile(const QString& path, CheckedSheets& sheets);

enum class WriteOutcome {
    Written,
    KeptFile,    // no rows, and the member keeps the file as it is
    FileChanged, // writeBackSheets: the file changed since the load; it is left as it is
    Failed,      // nothing written: the file keeps its old content
};

struct WriteResult
{
    WriteOutcome outcome = WriteOutcome::Failed;
    int lines = 0;
    QString error;
    // writeBackSheets, when Written:
    int keptSheets = 0;     // sheets added to the file meanwhile, kept after the written ones
    bool fileGone = false;  // the file had been removed meanwhile and was written again
    bool otherRows = false; // the staging table held rows the window did not load or store
};

// Writes the staging table as it is. `loaded`: the sheets of the load that filled the
// table (null: every field is written from its value, in code page 1254).
WriteResult writeSheetFile(dao::Database& db, const CheckMember& member, const app::AppState& state,
                           const QString& path, const CheckedSheets* loaded = nullptr);
// A window's write-back: `sheets` over the file they were loaded from.
WriteResult writeBackSheets(dao::Database& db, const CheckMember& member, const app::AppState& state,
                            const QString& path, const CheckedSheets& sheets);

// The database of a member's staging table (kbr.mdb or dbs.mdb); null while it is closed,
// and for the guidance members, whose window opens its own.
dao::Database* memberDatabase(app::AppState& state, const CheckMember& member);
// The guidance members' own connection to rehber.mdb of the program folder (made
// complete when it lacks a table); null, with the reason in *error, when it can't be
// opened, and for every other member.
std::unique_ptr<dao::Database> openOwnDatabase(const app::AppState& state, const CheckMember& member,
                                               QString* error = nullptr);

} // namespace kuta::checking
