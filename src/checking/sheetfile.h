// A checking member's data file and its staging table: loading the file into the table
// (one row per sheet) and writing every row of the table back into the file. Plain logic
// over the data layer and the file system; the window maps the outcomes to its texts.
//
// Loading reads the file as it is (code page 1254, byte for byte, no conversion), its lines
// split by text::dataLines (CR LF, CR or LF; empty and blank lines and the end-of-file mark
// give no row). Lines of any length are loaded: the window is where a damaged file is
// mended, and it writes every line back at the layout's length. A line whose name and
// number pieces are both empty gives no row. A booklet of exactly one blank becomes "A", and the
// member's empty pieces take their stored texts. It replaces the rows of the staging
// table in one transaction: a failure leaves the table as it was.
//
// Writing builds one line per row, in table order, through the member's layout (each
// field cut or blank-filled to its width; Null as blanks), each ended by CR LF, and puts
// the whole file in place at once (a temporary file in the same folder renamed over it):
// on any failure the old file stays as it was.
#pragma once

#include "checking/checkmembers.h"
#include "platform/dao/dao.h"

#include <QString>

#include <memory>

namespace kuta::checking {

enum class LoadOutcome {
    Loaded,    // the table holds the file's sheets (none for an empty file)
    FileError, // the file could not be read: the table is unchanged
    Failed,    // the database refused: the table is unchanged
};

struct LoadResult
{
    LoadOutcome outcome = LoadOutcome::Failed;
    int rows = 0;
    QString error;
};

LoadResult loadSheetFile(dao::Database& db, const CheckMember& member, const app::AppState& state,
                         const QString& path);

enum class WriteOutcome {
    Written,
    KeptFile, // no rows, and the member keeps the file as it is
    Failed,   // nothing written: the file keeps its old content
};

struct WriteResult
{
    WriteOutcome outcome = WriteOutcome::Failed;
    int lines = 0;
    QString error;
};

WriteResult writeSheetFile(dao::Database& db, const CheckMember& member, const app::AppState& state,
                           const QString& path);

// The database of a member's staging table (kbr.mdb or dbs.mdb); null while it is closed,
// and for the guidance members, whose window opens its own.
dao::Database* memberDatabase(app::AppState& state, const CheckMember& member);
// The guidance members' own connection to rehber.mdb of the program folder (made
// complete when it lacks a table); null, with the reason in *error, when it can't be
// opened, and for every other member.
std::unique_ptr<dao::Database> openOwnDatabase(const app::AppState& state, const CheckMember& member,
                                               QString* error = nullptr);

} // namespace kuta::checking
