// A checking member's data file and its staging table: loading the file into the table
// (one row per sheet) and writing every row of the table back into the file. Plain logic
// over the data layer and the file system; the window maps the outcomes to its texts.
//
// Loading reads the file byte for byte in code page 1254, its lines split by
// text::dataLines (CR LF, CR or LF; empty lines and the end-of-file mark give no row, nor
// does a line of blanks, except in the guidance members, where it is a row of blanks),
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
// on any failure the old file stays as it was. Given the lines of the load, a field that
// still holds what the load stored goes back as the bytes it was read from, whatever they
// were; a field that was edited, and every row added later, is written in the file's code
// page (code page 857 when the load took letters of it, else 1254).
#pragma once

#include "checking/checkmembers.h"
#include "platform/dao/dao.h"
#include "platform/text/codepage.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

namespace kuta::checking {

enum class LoadOutcome {
    Loaded,    // the table holds the file's sheets (none for an empty file)
    FileError, // the file could not be read: the table is unchanged
    Failed,    // the database refused: the table is unchanged
};

// The file as it was loaded: what a write-back needs to give unedited fields back byte
// for byte.
struct LoadedLines
{
    struct Row
    {
        QByteArray bytes;   // the line's bytes, without its line end
        QStringList stored; // each field's value as the table held it after the load
    };
    text::CodePage codePage = text::CodePage::Cp1254; // the code page an edited field is written in
    QHash<qint64, Row> rows;                          // by the row's bookmark
};

struct LoadResult
{
    LoadOutcome outcome = LoadOutcome::Failed;
    int rows = 0;
    QString error;
    LoadedLines lines; // set when Loaded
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

// `loaded`: the lines of the load that filled the table (null: every field is written
// from its value, in code page 1254).
WriteResult writeSheetFile(dao::Database& db, const CheckMember& member, const app::AppState& state,
                           const QString& path, const LoadedLines* loaded = nullptr);

// The database of a member's staging table (kbr.mdb or dbs.mdb); null while it is closed,
// and for the guidance members, whose window opens its own.
dao::Database* memberDatabase(app::AppState& state, const CheckMember& member);
// The guidance members' own connection to rehber.mdb of the program folder (made
// complete when it lacks a table); null, with the reason in *error, when it can't be
// opened, and for every other member.
std::unique_ptr<dao::Database> openOwnDatabase(const app::AppState& state, const CheckMember& member,
                                               QString* error = nullptr);

} // namespace kuta::checking
