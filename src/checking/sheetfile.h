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
// The window's close writes its changes back into the file (checking/sheetclose.h).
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

// The sheets of a checking window: every row of the window's own table as the window
// last left it (loaded, saved, deleted or changed in its table view), with the line of the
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
    // The file's length as the window's last close left it, its own writes in (-1: no
    // close yet: as loaded). A file longer than that was written by another program.
    qint64 leftAt = -1;
    // The changes a close wrote into the file without making them durable (as a message
    // names them): the next close syncs the file.
    QStringList unsynced;
    // By the row's bookmark: the rows whose sheet a close appended and another program
    // wrote over: why it is not written (the line of the file to look at), and the bytes
    // the sheet was appended over. The window never appends them again: every later close
    // names them, and counts no line holding those bytes among the sheets another program
    // added.
    struct WrittenOver
    {
        QString why;
        qint64 at = 0;     // the sheet's first byte in the file
        qint64 length = 0; // the sheet and its line end
    };
    std::map<qint64, WrittenOver> writtenOver;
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

// The rows of the window's own table (in `db`) as `sheets` (false, with the reason in
// *error, when the table can't be read: `sheets` is unchanged). A row `sheets` held keeps
// the line it was loaded from.
bool readSheets(dao::Database& db, const CheckMember& member, const app::AppState& state,
                CheckedSheets& sheets, QString* error = nullptr);
// The current row of `rs` (after a save) as one of `sheets`.
void keepRow(const dao::Recordset& rs, const CheckMember& member, const app::AppState& state,
             CheckedSheets& sheets);
// The ÖSS frame, whose rows the import stored from `path`: gives each row of `sheets`
// (in table order) the line of the file it was read from, as a load does. The file not
// read, or holding fewer sheets than the rows, is not known: a close then writes nothing.
void attachSheetFile(const QString& path, CheckedSheets& sheets);

// The database of a member's staging table (kbr.mdb or dbs.mdb); null while it is closed,
// and for the guidance members, whose window opens its own.
dao::Database* memberDatabase(app::AppState& state, const CheckMember& member);
// The guidance members' own connection to rehber.mdb of the program folder (made
// complete when it lacks a table); null, with the reason in *error, when it can't be
// opened, and for every other member.
std::unique_ptr<dao::Database> openOwnDatabase(const app::AppState& state, const CheckMember& member,
                                               QString* error = nullptr);

} // namespace kuta::checking
