// Text lines of the program's settings files and the sheet lines of its data files.
//
// Every reader splits lines by one rule: CR LF, a lone CR and a lone LF each end a line,
// whatever the rest of the file uses, so a file reads the same lines whoever reads it and
// however it is read (whole, a block at a time, or only as far as one line). A UTF-8
// byte-order mark at the start of a file is no part of its first line. The last line is
// read even without its line end; an empty text has no lines. The old end-of-file mark
// 0x1A closes a file: in the run of marks and line ends a file may end with, the first
// mark and everything after it are no line. Lines are written each followed by CR LF.
//
// Text files (settings, rosters, key lines) are read by position: an empty line is a line
// there. Data files (the optical reader's answer sheets): every reader splits them by
// dataLines (or DataLineReader), where an empty line or a line of blanks is no sheet and
// the line ends at the end of the file close it, so a file reads the same sheets
// wherever it is opened.
#pragma once
#include "platform/text/codepage.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kuta::text {

// The bytes of the rule: a line end (CR or LF), and a byte of the run that may close a
// file (a line end or the end-of-file mark 0x1A).
inline bool isLineEnd(char16_t c)
{
    return c == u'\r' || c == u'\n';
}
inline bool closesFile(char16_t c)
{
    return c == 0x1A || isLineEnd(c);
}

// The bytes of the line end that starts at `at` in `bytes`: 2 for CR LF, 1 for a lone CR
// or LF, 0 where none starts there (another byte, or the end).
int lineEndLength(QByteArrayView bytes, qsizetype at);

// The length of the UTF-8 byte-order mark the bytes of a file start with: 3, or 0 when
// they start with none.
qsizetype byteOrderMarkLength(QByteArrayView bytes);

// The lines of a text file's bytes (a byte-order mark at the start left out) and of a
// text (taken as it is), split by the rule above.
QList<QByteArray> splitLines(const QByteArray& bytes);
QStringList splitLines(const QString& text);
// The end of the lines of a text file's bytes: the first end-of-file mark in the run of
// marks and line ends they end with, else their end. A file whose lines end where its
// byte-order mark does holds no line.
qsizetype linesEnd(QByteArrayView bytes);
// The lines of a text file's bytes as splitLines gives them, decoded in the code page.
QStringList textLines(const QByteArray& bytes, CodePage cp = CodePage::Cp1254);

// Line `lineNo` (from 1) of a file as splitLines would give it, read a block at a time
// and only as far as that line (and, after it, as far as the first byte that shows the
// file goes on): a look at one line costs little in a file of any size.
struct FileLine
{
    enum class Outcome {
        Read,
        NoLine,     // the file ends before the line (an empty file has no line)
        Unreadable, // `error` says why, as readFile says it
    };
    Outcome outcome = Outcome::Unreadable;
    QByteArray bytes; // the line's first `limit` bytes, without its line end
    QString error;
};
FileLine readFileLine(const QString& path, int lineNo, qsizetype limit);

// One sheet line of a data file and the line of the file it stands on (from 1), with
// where its bytes stand in the file (a single-byte code page: one character, one byte).
struct DataLine
{
    int lineNo = 0;
    QString text;
    qint64 offset = 0;  // the line's first byte in the file (a byte-order mark counted)
    int ending = 0;     // the bytes of its line end in the file: 2 (CR LF), 1 (CR or LF), 0 (none)
    bool blank = false; // a line of blanks or NULs (handed out only with BlankLines::Sheet)
};

// What a line of blanks (or of the NUL bytes a reader program may leave) is to a reader.
enum class BlankLines {
    NoSheet, // every reader's rule
    Sheet,   // only an empty line is no sheet: the guidance check windows, and the guidance
             // evaluation, which tells a record of NULs from a line of blanks itself; the check
             // for cut sheets, which takes a line of blanks for a piece of one
};

// The sheet lines of a data file, its lines ended by the rule above; the last line needs
// no end. A line that is empty or holds only blanks (or the NUL bytes a reader program
// may leave) is no sheet; 0x1A bytes (the old end-of-file mark) and line ends at the
// very end of the file close it and are no sheet either. Line numbers count every line
// of the file, skipped ones included, as splitLines counts them, so a message can name
// the line the user sees.
// With BlankLines::Sheet a line of blanks or NULs is a sheet too (`blank` set); an empty
// one is not.
// The bytes form leaves out a byte-order mark at the start and decodes each line in the
// code page; the text form takes a text decoded from a file in a single-byte code page
// (a mark, if the file had one, is then a part of the first line).
QList<DataLine> dataLines(const QByteArray& bytes, CodePage cp = CodePage::Cp1254,
                          BlankLines blanks = BlankLines::NoSheet);
QList<DataLine> dataLines(const QString& text, BlankLines blanks = BlankLines::NoSheet);

// How a reader takes the letters of a sheet line read in code page 1254 (one byte, one
// character, as every reader reads it).
enum class SheetLetters {
    AsRead,      // the line as it is
    Cp857Letters // the twelve Turkish letters of code page 857 become those letters
                 // (OemToAnsiTurkish), as the column-layout windows read the reader's files
};

// The text of a sheet line by the rule; the result has the line's length, so columns
// stay where they were.
QString sheetLineText(const QString& line, SheetLetters letters);

// The sheet lines of a data file read one after the other, split exactly as dataLines
// splits the file's bytes, holding only a block of the file at a time: a file of a
// million sheets is read in little memory, and can be read again line by line.
class DataLineReader
{
public:
    // False, with the reason as readFile gives it, when the file can't be read. With
    // BlankLines::Sheet the lines of blanks are handed out too, `blank` set.
    bool open(const QString& path, CodePage cp, QString* error, BlankLines blanks = BlankLines::NoSheet);
    // The next sheet line; false at the end of the file, or when the file could not be
    // read further (error() then holds the reason).
    bool next(DataLine& line);
    const QString& error() const { return error_; }

private:
    bool fill();

    QFile file_;
    CodePage cp_ = CodePage::Cp1254;
    BlankLines blanks_ = BlankLines::NoSheet;
    qint64 end_ = 0;   // the end of the sheets: the end-of-file mark and line ends before it left off
    qint64 read_ = 0;  // bytes of the file read into the buffer so far
    qint64 start_ = 0; // the file offset of the buffer's first byte
    QByteArray tail_;  // the first bytes after end_
    QByteArray buffer_;
    qsizetype at_ = 0;      // the next line's first byte in the buffer
    qsizetype scanned_ = 0; // bytes from at_ on already searched for a line end
    int lineNo_ = 0;
    QString error_;
};

// The text with every character that can't be shown (control bytes, NUL, bytes the code
// page leaves undefined) as "?", for messages that quote a file.
QString printableText(const QString& text);

// Each line followed by CR LF (no line gives the empty text).
QString joinLines(const QStringList& lines);

// The text on one line, as a box of one line holds it and as a value is written on a
// line of a file: a line break (CR LF, a lone CR or LF, a line or paragraph separator)
// becomes one blank, and so does every other control character (a tab, NUL, 0x1A among
// them), so that no value ends its line early or carries a line end into a file.
QString oneLine(const QString& text);
// The text on one line as oneLine makes it, and without the characters that are not seen
// but change how the text around them shows: the format characters (direction marks,
// embeddings, overrides and isolates such as U+200F, U+202E and U+2067, zero width
// characters, the soft hyphen). For a text from outside shown in a list or a message (a
// server's reply): a right-to-left override in it would show the rest turned round.
QString shownLine(const QString& text);

// Reads a whole file as its textLines in the code page; no value (and *error set) when
// the file cannot be read.
std::optional<QStringList> readLines(const QString& path, CodePage cp = CodePage::Cp1254,
                                     QString* error = nullptr);
// Writes the lines, each followed by CR LF, in the code page, through writeFileAtomically.
// Characters the code page cannot hold are written as "?" and the write still succeeds.
bool writeLines(const QString& path, const QStringList& lines, CodePage cp = CodePage::Cp1254,
                QString* error = nullptr);

} // namespace kuta::text
