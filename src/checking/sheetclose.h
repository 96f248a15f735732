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
// Only the sheets to append wait for it: a last line without its end (or ending in a
// lone CR, whose LF may be on its way) is ended first once the file stays quiet a moment;
// while another program goes on writing it the close waits a few seconds for its end,
// then lists the sheets to append as not written (lastLineOpen).
// The sheets to append go in only where no program of this machine holds the file open
// to write at a position of its own (it would write its next sheet over them): while one
// does, the changes in place are written and the close names the program (heldBy). Once
// the file stayed quiet a moment the appended sheets are read back: one another program
// wrote over, from its start or from inside it, is appended again (what is left of it
// made no sheet), one another program's part line runs into is moved after that line, a
// few times at most, else it is told not written. A corrected sheet moved to the end has
// its old line blanked once its copy is read back; until then the file holds both, and
// a message says so. What the close can't see it says (othersWrote): a program on another
// machine or of another user that writes at its own position, or one that opens the file
// after the close looked, may still write over the sheets appended.
//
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
//
// A close given a moment to be done by (the end of the program) waits for nothing past
// it: a turn it can't get by then writes nothing, a last line still unended then keeps
// the sheets to append out, and the read-back takes what stands by then.
#pragma once

#include "checking/sheetfile.h"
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
    int keptSheets = 0;    // sheets another program appended to the file since the load
    bool fileGone = false; // the file had been removed meanwhile and was made anew
    // A program of this machine holding the file open to write at a position of its own
    // (its name): the sheets to append were not.
    QString heldBy;
    // Another program went on writing the file's last line: the sheets to append were not.
    bool lastLineOpen = false;
    // Another program wrote to the file while the window was open (it grew since the load
    // or changed during the close), and the sheets appended that stood in the file when
    // read back: a program the close can't see may still write over them.
    bool othersWrote = false;
    int appended = 0;
    bool unsynced = false; // a sync failed: the changes written are not durable (notDurable)
    // PartlyWritten, heldBy, lastLineOpen: each change as "<number> <name>
    // (düzeltme|silme|ekleme)" (a corrected sheet appended whole while its old line stays
    // says so).
    QStringList done, notDone, notDurable;
};

// A window's close: the changes of `sheets` written into the file they were loaded
// from, done by `until`. `sheets` takes note of every change written (the line it now
// stands on). `look`: the look for the programs holding the file open that closes made
// together share (the end of the program); without it the close makes its own.
WriteResult writeBackSheets(const CheckMember& member, const app::AppState& state, const QString& path,
                            CheckedSheets& sheets,
                            QDeadlineTimer until = QDeadlineTimer(QDeadlineTimer::Forever),
                            text::WriterLook* look = nullptr);

} // namespace kuta::checking
