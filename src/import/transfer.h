// Reading the optical reader's data files into the staging tables, and the file work
// around it: the column layout and its settings file, the sample line of the layout
// window, the ÖSS sheet import, and taking the DBS key sheet out of a data file.
//
// Everything here is plain logic over the data layer and the file system: no window,
// no message. Each function returns an outcome that the caller maps to the program's
// texts. A transfer or import writes in one transaction: it replaces the staging
// table's rows whole, or leaves them as they were.
#pragma once

#include "app/keyrules.h"
#include "db/sheetcolumns.h"
#include "import/checkedfile.h"
#include "import/sheetlayouts.h"
#include "platform/dao/dao.h"
#include "platform/text/lines.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace kuta::import {

// The layout of one sheet family: the name mode and a start and end column per field
// (columns counted from 1, both ends included).
struct ColumnLayout
{
    int nameMode = 0; // 0 "Bitişik" (field 0 holds the whole name), 1 "Ayrı"
    std::vector<int> start;
    std::vector<int> end;

    int fieldCount() const { return int(start.size()); }
    bool separateNames() const { return nameMode == 1; }
};

// The characters of `line` from column `start` through `end`: fewer where the line ends
// sooner, none from a start past its end or when end = start - 1. A range that can't be
// cut (start below 1, end below start - 1) gives the empty text, like a missing field.
QString cutColumns(const QString& line, int start, int end);

// ---- the transfer

// Reports progress as a percentage 0..100; called when the percentage has grown, at
// most every 50 ms (and once with 100 at the end).
using ProgressFn = std::function<void(int percent)>;

struct TransferOptions
{
    int studentNoLength = 5; // number width of the DBS sheets (StudentNoLength)
    ProgressFn progress;
    // Whether a file the cut check questions is read as it is; none: it is refused.
    ReadCutFile readCutFile;
};

enum class TransferOutcome {
    Stored,    // at least one row stored
    NoRows,    // the file holds no line: the table is left as it was
    FileError, // the file could not be read: nothing written
    Refused,   // the file's lines are not sheets of the layout (`error` says why): nothing written
    Declined,  // the cut check questioned the file and the answer was not to read it: nothing written
    Failed,    // the database refused (table missing, write failed): nothing changed
};

struct TransferResult
{
    TransferOutcome outcome = TransferOutcome::Failed;
    int rows = 0;
    QString error;
};

// The rows of one line as the transfer stores them: staging field name and value, in
// the order written. Pure; the transfer and its tests share it.
struct SheetRow
{
    std::vector<std::pair<QString, QString>> values;
    QString value(const QString& field) const;
};
SheetRow convertSheetLine(const TransferMemberInfo& member, const ColumnLayout& layout, const QString& line,
                          int studentNoLength);

// The data file's lines are split by text::dataLines (CR LF, a lone CR and a lone LF each
// end a line; empty and blank lines and the end-of-file mark are no sheet). A file whose
// lines the check finds something in (most miss the layout, line ends cut a sheet into
// pieces, ...: SheetFileCheck) is read as it is where options.readCutFile answers yes, left
// (Declined) where it answers no, and refused without it.
//
// `TransferSheetFile`: reads the data file once, converts every line (code page 857
// letters, the member's rules) and replaces the rows of the member's staging table in
// `db` by one row per line, in one transaction. A value a field can't take leaves that
// field Null; a row that can't be written stops the transfer, the table stays as it
// was, and the error names the cause (Failed).
TransferResult transferSheetFile(dao::Database& db, const TransferMemberInfo& member, const QString& path,
                                 const ColumnLayout& layout, const TransferOptions& options = {});

// The values of each line, in the order of `fields` (staging field names).
using SheetValuesFn = std::function<void(const QStringList& fields, const std::vector<QString>& values)>;

// Reads and converts the data file as transferSheetFile does, but hands every line's
// values to `take` instead of storing them: the caller keeps the sheets and writes the
// staging table itself. Stored (rows = lines read), NoRows, FileError, Refused or Declined.
TransferResult readSheetFile(const TransferMemberInfo& member, const QString& path,
                             const ColumnLayout& layout, const TransferOptions& options,
                             const SheetValuesFn& take);

// The reading of readSheetFile with the file held a block at a time: `each` gets every
// sheet line as text::dataLines splits it (before any conversion), and the refusal or the
// question (`readCutFile`, as options.readCutFile) comes after the last line (a caller keeps
// nothing of a file refused or not read). Stored (rows = lines read), NoRows, FileError,
// Refused or Declined, as readSheetFile gives them.
TransferResult forEachSheetLine(const QString& path, const TransferMemberInfo& member,
                                const ColumnLayout& layout,
                                const std::function<void(const text::DataLine&)>& each,
                                const ReadCutFile& readCutFile = {});

// The columns of a member's column layout as a sheet layout: each field's columns with the
// staging field it fills (a field held for a later one, that one's; the surname only where
// the layout reads the name in two), so the cut check knows where the number, the name and
// the answers stand.
db::SheetLayout columnSheetLayout(const TransferMemberInfo& member, const ColumnLayout& layout);

// The values readSheetFile hands out for a line (the code page 857 letters converted,
// the member's rules), for lines read by forEachSheetLine.
class SheetLineValues
{
public:
    SheetLineValues(const TransferMemberInfo& member, const ColumnLayout& layout, int studentNoLength);
    ~SheetLineValues();
    SheetLineValues(const SheetLineValues&) = delete;
    SheetLineValues& operator=(const SheetLineValues&) = delete;
    const QStringList& fields() const;
    // The values of a line as read from the file, in the order of fields(); valid until
    // the next call.
    const std::vector<QString>& values(const QString& line);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// ---- the layout's settings file (DegYGS.ini, DegSBS.ini, DegDBS.ini)

// What the settings file gives the window: the name-mode index of line 1 (-1 when it
// names neither button) and the texts of the 2K column boxes.
struct LayoutSettings
{
    int nameMode = 0;
    QStringList boxes;
};
// Reads the file; a missing file gives the joined mode and empty boxes; in a short file
// the boxes past its end take the text of its last line.
LayoutSettings readLayoutSettings(const QString& path, int fieldCount);
// Writes the layout, one number a line (" 19 ", "-1 "), name mode first, replacing the file
// as a whole. False when it can't be written (the old file stays).
bool writeLayoutSettings(const QString& path, const ColumnLayout& layout);

// The "&Karvel Kağıdı" preset: every field at its preset start, the name joined.
ColumnLayout presetColumnLayout(const TransferMemberInfo& member, int studentNoLength);
// The layout "&Devam" transfers with once the window has loaded the settings file (the
// saved columns, the name's end following its start and the name mode); without a
// settings file, the preset. Runs without the window use it.
ColumnLayout savedColumnLayout(const TransferMemberInfo& member, const QString& settingsPath,
                               int studentNoLength);

// ---- the sample line of the layout window ("Ko&ntrol")

enum class SampleOutcome {
    Shown,
    NoFileName, // "Dosya adını giriniz"
    NoSuchFile, // "Dosya bulunamadı"
    EndOfFile,  // "Dosya Sonu": the file ends before the line
    Empty,      // "Dosya bilgi içermemektedir.": unreadable, or an empty line
};

struct SampleLine
{
    SampleOutcome outcome = SampleOutcome::Empty;
    QString text; // at most 1000 characters, letters converted
};

// Reads line `lineNo` (from 1) of the file, stopping once it is read (text::readFileLine):
// lines end by the rule of text::splitLines, and an empty line is a line like any other.
SampleLine readSampleLine(const QString& path, int lineNo);

// The two number rows of the ruler for a line of `length` characters: the last digit of
// each column, and blocks of ten with the block number right-aligned at its 10th column.
QString rulerDigits(int length);
QString rulerTens(int length);

// ---- the ÖSS sheet import (OSGECICI of kbr.mdb)

struct ImportResult
{
    TransferOutcome outcome = TransferOutcome::Failed;
    int rows = 0;
    QString error;
};

// Replaces the rows of OSGECICI by the sheets of the file, cut by `OssSheetLayout` as read
// (no conversion, no trimming); a booklet of exactly one blank becomes "A". Lines as
// text::dataLines splits them, of any length (the check window that follows mends them).
// One transaction; NoRows (a file without sheets) leaves the table empty.
ImportResult importOssSheetFile(dao::Database& mainDb, const QString& path, const ProgressFn& progress = {});

// ---- the DBS key sheet

enum class KeyOutcome {
    Stored,
    BadBooklet, // the booklet is not exactly one letter A..F: nothing stored
    NoExam,     // no current DBS exam: nothing stored
    WrongKey,   // the answers break the key rule (check says where): nothing stored
    Failed,     // the key row could not be saved
};
struct KeyResult
{
    KeyOutcome outcome = KeyOutcome::Failed;
    keys::KeyCheckResult check; // with WrongKey
    QString error;
};
// The questions a DBS key holds (the width of its key fields).
inline constexpr int DbsKeyLength = 120;

// The key field of a booklet letter: "A".."E" give sozel_a..sozel_e, "F" sozel_a1;
// anything else (lower case included) gives the empty text.
QString dbsKeyField(const QString& booklet);

// Stores `answers` as the key of `booklet` in the Cevap row of exam `examNo` of dbs.mdb
// (a new row when the exam has none); the row's other booklets keep their keys. The
// answers are held to the key rule (checkKeyText, DbsKeyLength questions) as every
// key saved is.
KeyResult storeDbsKey(dao::Database& dbsDb, const QString& examNo, const QString& booklet,
                      const QString& answers);

enum class RemoveOutcome { Removed, NoLine, ReadError, BackupError, WriteError };
struct RemoveResult
{
    RemoveOutcome outcome = RemoveOutcome::ReadError;
    QString error;
};

// `RemoveKeySheetLine`: takes the first line out of the data file (the line the sample
// line shows as line 1, with its line end). Every other byte stays as it was, each line
// with its own line end. NoLine: a file without a line. The shortened file is written completely beside the
// data file first; then the old file is kept as yedek.dat in `programFolder`, and only then is the shortened
// file put in the data file's place. Any failure leaves the data file as it was.
RemoveResult removeKeySheetLine(const QString& path, const QString& programFolder);

} // namespace kuta::import
