// Old-format Excel workbooks (.xls: BIFF5 of Excel 5.0/95 and BIFF8 of Excel 97-2003):
// the first sheet as rows of cells, read by the program's own reader of the compound
// file (compound.h) and of the workbook's records. A cell is empty, a number or a text,
// as Excel saved it: a formula gives its saved result (a number, a text, a boolean as
// the number 1 or 0, an error as an empty cell), a date its serial number, and an empty
// text is a text like any other. Only the old format is read: an .xlsx or any other
// content is refused with a reason in Turkish.
//
// Contract of readFirstSheet:
//  - One walk over the workbook stream: the globals up to their EOF (code page, sheet
//    list, shared texts), then the first worksheet of the sheet list from its BOF to its
//    EOF or the stream's end; other sheets, and charts embedded in the sheet, are never
//    read. A stated DIMENSIONS range is not used.
//  - Bounds come from what the file holds, never from what it claims: memory grows with
//    the file and with the rows and kept columns read; no allocation is sized by a count
//    read from the file.
//  - A workbook encrypted with the format's default password (saved with its structure
//    protected and no password to open) is decrypted as it is read (biffcrypt.h). One
//    with a password of its own, or encrypted in a form not read here, a damaged
//    shared-text table, or a cell that names a shared text the table does not hold
//    refuse the file.
//  - Texts longer than their record (LABEL, RSTRING, STRING) are read whole from the
//    CONTINUE records after it, in BIFF5 and BIFF8 alike.
//  - A file that cannot be read gives the cause as every reader of the program gives it
//    (text::readFile).
//
// A damaged workbook must still not take the program down, and a reader is only as good
// as its tests: the program therefore never reads a workbook in its own process.
// readFirstSheetApart starts the program again in its reader mode (runSheetReader) as
// a child process (process::runChild: it ends with the program, with its time limit and
// when the caller asks it to stop), under a memory limit, and takes the cells from its
// output. A reader that crashes, runs out of time or memory, or writes anything but a
// whole answer (or more than the asked columns allow) gives no rows and a reason; the
// caller's state is untouched.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace kuta::office {

// The most rows and columns a sheet of the old format has.
inline constexpr quint32 kSheetRows = 65536;
inline constexpr quint32 kSheetColumns = 256;

struct XlsCell
{
    enum class Kind { Empty, Number, Text };
    Kind kind = Kind::Empty;
    double number = 0;
    QString text;
};

// The cells of one row, one for each column asked for, in the order asked.
using XlsRow = std::vector<XlsCell>;

// A column to read (0-based) and the most characters of a text kept from it. 0 takes a
// text as it stands; otherwise a text comes without the white space at its ends, cut
// to its first `maxChars` characters, as a field of that width keeps it: a cell with a
// huge text then costs no more than the field.
struct XlsColumn
{
    XlsColumn(int index, int maxChars = 0) : index(index), maxChars(maxChars) {}
    int index = 0;
    int maxChars = 0;
};
// The longest text a cell of the format holds.
inline constexpr int kMaxCellText = 32767;

// The first sheet's rows, each holding the cells of `columns` (0-based; a column outside
// the sheet gives empty cells); no value (and *error set, in Turkish and naming the
// file) when the file cannot be read as an old-format workbook. Only the asked columns
// are built, and rows after the last one with a value in them are left out.
std::optional<std::vector<XlsRow>> readFirstSheet(const QString& path, const std::vector<XlsColumn>& columns,
                                                  QString* error = nullptr);

// How the reader process is started: the program itself in its reader mode, as a child
// process (process::runChild).
struct SheetReader
{
    QString program;                      // the executable with the reader mode; empty: none
    int timeoutMs = 30000;                // wall-clock limit of one read
    qint64 memoryLimit = qint64(1) << 30; // address space of the reader, in bytes
    // Called about every 50 ms while the reader runs, with the milliseconds it has run.
    std::function<void(int elapsedMs)> waiting;
    // Asked after every call of `waiting`: true ends the reader at once (the program is
    // ending) and the read gives Stopped.
    std::function<bool()> stopped;
};

enum class SheetOutcome {
    Read,
    Refused,   // the reader ran and found no old-format workbook (reason says why)
    NoReader,  // no reader program given, or it could not be started
    Crashed,   // the reader ended by a signal (a crash, or the memory limit)
    TimedOut,  // the reader ran past its time and was killed
    Failed,    // the reader ended with an unexpected exit code
    Malformed, // the reader's output is not a whole answer
    Stopped,   // the caller asked the reader to stop, and it was ended
};

struct SheetResult
{
    SheetOutcome outcome = SheetOutcome::Read;
    std::vector<XlsRow> rows;
    QString reason;
};

// readFirstSheet run in a reader process. The answer is taken only up to the size the
// columns allow (every row a sheet has, every text at its most characters): a reader
// that says more gives Malformed, so the program never holds more than that.
SheetResult readFirstSheetApart(const QString& path, const std::vector<XlsColumn>& columns,
                                const SheetReader& reader = {});

// The reader mode. `arguments` follow the mode's switch: FILE, the memory limit in bytes
// and the columns, 0-based, each with its most characters after a colon where it has a
// limit ("1:16,2,4:20"). Limits its own address space, reads the file with
// readFirstSheet and writes the answer to standard output. Exit code 0: an answer was
// written; 2: the file was refused (the reason on standard error); 3: bad arguments.
int runSheetReader(const QStringList& arguments);
inline constexpr const char* kSheetReaderSwitch = "--read-xls";

} // namespace kuta::office
