// The close of a checking window: the window's changes written into the data file its
// sheets were loaded from (writeBackSheets). Plain logic over the file; the window maps
// the outcomes to its texts.
//
// The close never replaces the file, which the optical reader may hold open and append
// to meanwhile. It writes what the window changed and nothing else:
// - a corrected sheet in place, in the bytes of the fields that changed (in the file's
//   code page: 857 when the load took letters of it, else 1254); every other byte of
//   the line, its line end and what lies past the layout's last column stay as they are;
// - a deleted sheet's line becomes a line of blanks of its own length, its line end kept
//   (no reader takes it for a sheet);
// - an added sheet is appended after the file's last line end, made in the layout's
//   columns, ended as the file ends its lines; so is a corrected sheet whose line is too
//   short for the correction. End-of-file marks closing the file become line ends first,
//   so that nothing stands after one.
// Corrections and deletions are written in place whatever the file's last line holds.
// Only the sheets to append wait for it, and they go in only where no program of this
// machine holds the file open to write at a position of its own (it would write its next
// sheet over them): while one does, the changes in place are written and the close names
// the program (heldBy; heldByCopy where it is another copy of this program, in its close
// on a folder without locks); where the look for such programs can't be made in time,
// nothing is appended either (writersUnknown). The close never ends a line that another
// program of this machine holds the file open to write: the sheets to append wait a few
// seconds for its line end, then are listed as not written (lastLineOpen). Only where no
// program holds the file open is a last line without its end ended first, once the file
// stayed quiet a moment (a file saved without its last line end); a lone CR last, whose
// LF may be on its way, is waited for the same way.
// The sheets to append go in one write, and the close holds its turn from it until they
// are read back (the file quiet a moment, a second at most) and the old lines of corrected
// sheets moved to the end are blanked. The close changes only bytes it wrote itself: an
// appended sheet another program wrote over, from its start or from inside it, by a line
// of any length, is left as it is, appended nowhere again by any later close of the
// window (sheets.writtenOver), and listed as not written with the line of the file to
// look at, at this close and every later one. The one repair: where another program's part line ran
// into the appended sheets, the rest of that line (up to its line end, written after
// them) is put back before them, where those bytes start no sheet (a line with a number
// where the layout puts it is another program's sheet, never a rest, and stays where it
// is); where that rest doesn't come within a moment the sheets become blanks, so that the
// line stays one line, and the close names it. A corrected
// sheet moved to the end has its old line blanked only where its copy was read back whole
// on a line of its own and the old line still holds what the window knows; at the end of
// the program one is moved only where the time left allows that. What the close can't
// see it says (othersWrote): a program on another machine or of another user that writes
// at its own position, or one that opens the file after the close looked, may still write
// over the sheets appended; it names who wrote as far as it knows: another copy of this
// program (copyWrote), another program (programWrote), both, or either; where a copy wrote
// and lines another program may have written are kept (othersLines), both may have.
//
// The closes of the program's windows and instances take turns by the lock of
// text::SharedFile, held while a close compares, writes, reads back and syncs, never while
// it waits for another program's line end. Before it writes anything it reads back every
// line it is about to change and compares it with what the window loaded: a line that
// differs (another program or instance changed it, or the file is shorter than loaded)
// makes the close write nothing and say so. Two windows that changed different sheets of
// one file thus both write; of two that changed the same sheet the second is told. A
// close with nothing changed writes nothing. A file removed meanwhile is made anew with the window's sheets
// (it replaces nothing). A write that fails part way says which changes are in the file and which are not,
// and the window's sheets take note of those written, so a next close finds them done; a failed sync lists
// none as written, and the next close syncs the file again.
//
// A close given a moment to be done by (the end of the program) waits for nothing past
// it: a turn it can't get by then writes nothing, a last line still unended then keeps
// the sheets to append out, the read-back takes what stands by then, and a corrected
// sheet too long for its line stays out where too little time is left to move it.
#pragma once

#include "checking/sheetfile.h"
#include "platform/process/writerlook.h"
#include "platform/text/sharedfile.h"

#include <QDeadlineTimer>

namespace kuta::checking {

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
    // Sheets another program appended to the file since the load: the lines that read as
    // sheets by the layout (a piece of one is none; a line holding a part of a sheet of the
    // window's written over is none either: it is named instead).
    int keptSheets = 0;
    bool fileGone = false; // the file had been removed meanwhile and was made anew
    // A program of this machine holding the file open to write at a position of its own
    // (its name): the sheets to append were not. heldByCopy: it is another copy of this
    // program.
    QString heldBy;
    bool heldByCopy = false;
    // The programs holding the file open could not be looked at in time: the sheets to
    // append were not.
    bool writersUnknown = false;
    // Another program went on writing the file's last line: the sheets to append were not.
    bool lastLineOpen = false;
    // Another program wrote to the file while the window was open (it grew since the load
    // or changed during the close), and the sheets appended that stood in the file when
    // read back: a program the close can't see may still write over them. Who wrote, as far
    // as the close knows: copyWrote, another copy of this program (the close waited for its
    // turn, or found one holding the file); programWrote, another program (found holding
    // the file to write, or writing while the close held its turn, when no copy writes).
    // Neither known: either may have written. othersLines: lines not of blanks (the kept
    // sheets among them) hold bytes written since the load that are none of the window's:
    // another copy's or another program's, which the close can't tell apart, so where only a
    // copy is known to have written, another program may have written too.
    bool othersWrote = false;
    bool copyWrote = false;
    bool programWrote = false;
    bool othersLines = false;
    int appended = 0;
    // An appended sheet that another program's writing got mixed with is not written, and
    // named with the line of the file to look at (notDone). writtenOver: one of them another
    // program wrote over, in this close or an earlier one of the window; the window appends
    // it nowhere again, and only a new load shows what the file holds there.
    bool linesNamed = false;
    bool writtenOver = false;
    bool unsynced = false; // a sync failed: the changes written are not durable (notDurable)
    // PartlyWritten, heldBy, writersUnknown, lastLineOpen: each change as "<number> <name>
    // (düzeltme|silme|ekleme)" (a corrected sheet appended whole while its old line stays
    // says so, and an appended one not written names the line of the file to look at).
    QStringList done, notDone, notDurable;
};

// A window's close: the changes of `sheets` written into the file they were loaded
// from, done by `until`. `sheets` takes note of every change written (the line it now
// stands on). `look`: the look for the programs holding the file open that closes made
// together share (the end of the program); without it the close makes its own.
WriteResult writeBackSheets(const CheckMember& member, const app::AppState& state, const QString& path,
                            CheckedSheets& sheets,
                            QDeadlineTimer until = QDeadlineTimer(QDeadlineTimer::Forever),
                            process::WriterLook* look = nullptr);

} // namespace kuta::checking
