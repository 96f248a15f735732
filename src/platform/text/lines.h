// Text lines of the program's settings files and the sheet lines of its data files.
//
// Every reader splits lines by one rule: CR LF and a lone CR end a line, and a lone LF
// stays inside its line; only in a text with no CR at all (a file written with LF line
// ends) does LF end the line. Whether a file has a CR is a matter of the whole file, so
// a file reads the same lines whoever reads it and however it is read (whole or a block
// at a time). The last line is read even without its line end; an empty text has no
// lines. Lines are written each followed by CR LF.
//
// Data files (the optical reader's answer sheets): every reader splits them by
// dataLines (or DataLineReader), so a file reads the same sheets wherever it is opened.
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

// What ends the lines of a text by the rule above.
enum class LineEnds {
    Cr, // CR LF or a lone CR; a lone LF is a character of its line
    Lf, // no CR anywhere in the text: LF
};
LineEnds lineEndsOf(QByteArrayView bytes);
LineEnds lineEndsOf(QStringView text);
// The line ends of a whole file, read a block at a time from its start (the file's
// position is left where the reading stopped); none when the file can't be read.
std::optional<LineEnds> lineEndsOf(QIODevice& file);

QList<QByteArray> splitLines(const QByteArray& bytes);
QStringList splitLines(const QString& text);

// One sheet line of a data file and the line of the file it stands on (from 1).
struct DataLine
{
    int lineNo = 0;
    QString text;
};

// What a line of blanks (or of the NUL bytes a reader program may leave) is to a reader.
enum class BlankLines {
    NoSheet, // every reader's rule
    Sheet,   // the guidance check windows: only an empty line is no sheet
};

// The sheet lines of a data file's text, its lines ended by the rule above; the last
// line needs no end. A line that is empty or holds only blanks (or the NUL
// bytes a reader program may leave) is no sheet; 0x1A bytes (the old end-of-file mark)
// at the end of the file are no sheet either. Line numbers count every line of the
// file, skipped ones included, so a message can name the line the user sees.
// With BlankLines::Sheet a line of blanks or NULs is a sheet too; an empty one is not.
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
// splits the file's text, holding only a block of the file at a time: a file of a
// million sheets is read in little memory, and can be read again line by line.
class DataLineReader
{
public:
    // False, with the reason as readFile gives it, when the file can't be read.
    bool open(const QString& path, CodePage cp, QString* error);
    // The next sheet line; false at the end of the file, or when the file could not be
    // read further (error() then holds the reason).
    bool next(DataLine& line);
    const QString& error() const { return error_; }

private:
    bool fill();

    QFile file_;
    CodePage cp_ = CodePage::Cp1254;
    LineEnds ends_ = LineEnds::Cr; // of the whole file
    qint64 end_ = 0;  // the end of the sheets: the end-of-file mark and line ends before it left off
    qint64 read_ = 0; // bytes of the file read into the buffer so far
    QByteArray buffer_;
    qsizetype at_ = 0; // the next line's first byte in the buffer
    int lineNo_ = 0;
    QString error_;
};

// The text with every character that can't be shown (control bytes, NUL, bytes the code
// page leaves undefined) as "?", for messages that quote a file.
QString printableText(const QString& text);

// Each line followed by CR LF (no line gives the empty text).
QString joinLines(const QStringList& lines);

// Reads a whole file as lines in the code page; no value (and *error set) when the file
// cannot be read.
std::optional<QStringList> readLines(const QString& path, CodePage cp = CodePage::Cp1254,
                                     QString* error = nullptr);
// Writes the lines, each followed by CR LF, in the code page, through writeFileAtomically.
// Characters the code page cannot hold are written as "?" and the write still succeeds.
bool writeLines(const QString& path, const QStringList& lines, CodePage cp = CodePage::Cp1254,
                QString* error = nullptr);

} // namespace kuta::text
