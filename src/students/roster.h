// The student roster: the net of a YGS subject, the three-character group code, and
// the import of a school's roster into the register `Ogrenci` of dbs.mdb, as plain
// functions the import window only drives.
//
// Contract:
//  - Net(right, wrong) = right - wrong / 4, never below 0, not rounded; netText shows it
//    with a decimal comma whatever the machine's locale.
//  - A source is read whole before anything is stored; a source that cannot be read
//    gives its reason and no rows.
//  - storeRoster writes in one transaction: the deletion of the old rows (when asked)
//    and every new row stand or fall together; the first refused row rolls everything
//    back and is named.
//  - An import that finds no student (no row with a group, number, name or surname)
//    stores nothing: the old rows stay, whatever the request says of them.
//  - An import asked to stop (the program is ending) stops at the next point where it
//    asks, and the register is as it was: before the source is read, while the reader
//    process runs, once the source is read, while the rows are stored, before they are
//    committed.
#pragma once

#include "platform/dao/dao.h"
#include "platform/office/xls.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

namespace kuta::students {

double Net(double dogru, double yanlis);
// The net as the net labels show it: "28", "11,25", "0".
QString netText(double net);

// The group order of a new import window, and the order an emptied box stands for.
QString defaultGroupOrder(); // "ABCDEFGHKLMNPRST"
QString turkishAlphabet();   // the 29 letters
// Digits are kept, a character of `order` gives its first position as two digits, any
// other character is dropped; the result is cut or zero-filled to three characters.
QString GroupCode(const QString& group, const QString& order);

// One student as the source gives it, every text already taken as the import takes it.
struct RawRow
{
    QString group, number, name, surname;
};

// The register row of one student: the number cut or zero-filled to the width, the name
// and surname in 20 characters, the group code.
struct RegisterRow
{
    QString number, name, group;
};
RegisterRow registerRow(const RawRow& raw, int width, const QString& order);

// Characters `start` to `end` of a line (from 1, inclusive); empty when start < 1 or
// end < start; what the line has when the range runs past its end.
QString columns(const QString& line, int start, int end);

// Columns of a text roster: start and end of group, number, name, surname.
using TextColumns = std::array<int, 8>;
// Workbook columns (from 1): number, group, name, surname.
using WorkbookColumns = std::array<int, 4>;

struct ReadResult
{
    bool ok = false;
    QString reason; // why the source could not be read
    std::vector<RawRow> rows;
    // A workbook: the first and last sheet row (from 1) the students came from; 0 when
    // the sheet has no row past the headings.
    int firstRow = 0, lastRow = 0;
    bool stopped = false; // the read was asked to stop and gave nothing
};

// True when a row holds a student: any of its four texts has more than blanks.
bool holdsStudent(const RawRow& row);

// A text roster in code page 857, its lines split by text::textLines (CR LF, a lone CR and
// a lone LF each end a line; a byte-order mark and an end-of-file mark are no part of
// any); every line gives a row, an empty one too.
ReadResult readRosterText(const QString& path, const TextColumns& cols, bool separateSurname);
RawRow rawRowOfLine(const QString& line, const TextColumns& cols, bool separateSurname);

// The workbook's first sheet, read in a reader process (office::readFirstSheetApart) so
// that a damaged workbook cannot take the program down: row 1 holds the headings, row 2
// is skipped, students come from row 3 on (rosters kept for the program are laid out
// so). Only the four columns are read, and of each only as many characters as the
// register can keep from it.
inline constexpr int kFirstWorkbookStudentRow = 3;
ReadResult readRosterWorkbook(const QString& path, const WorkbookColumns& cols, bool separateSurname,
                              const office::SheetReader& reader = {});

enum class StoreOutcome {
    Stored,
    NoDatabase, // dbs.mdb or its table Ogrenci is not open
    RowRefused, // a row was refused; nothing was kept
    Failed,     // the deletion or the transaction failed; nothing was kept
    Stopped,    // asked to stop; nothing was kept
};

struct StoreResult
{
    StoreOutcome outcome = StoreOutcome::Stored;
    int added = 0;
    int refusedRow = 0; // 1-based row of the source that was refused
    QString reason;
};

// Stores the rows into `Ogrenci`: the number into E_OgrNo when `toOgrNo`, else into
// E_DERNO; every old row deleted first when `deleteOld`. `shouldStop`, when set, is asked
// after every kRowsPerStopCheck rows and before the commit; true rolls everything back.
inline constexpr int kRowsPerStopCheck = 1000;
StoreResult storeRoster(dao::Database* dbs, const std::vector<RegisterRow>& rows, bool toOgrNo,
                        bool deleteOld, const std::function<bool()>& shouldStop = {});

// Group texts of one import that share a code ("100: 10A, 10B"), in order of code.
QStringList sharedGroupCodes(const std::vector<RawRow>& rows, const QString& order);

} // namespace kuta::students

namespace kuta::students {

// Aktar.ini: the name mode and the twelve column boxes of the import window.
struct TransferSettings
{
    bool separateSurname = false;       // line 1: 0 "Bitişik", 1 "Ayrı"
    std::array<QString, 8> textColumns; // lines 2-9, empty when the file is missing
    std::array<QString, 4> workbookColumns = {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                              QStringLiteral("5")}; // lines 10-13
};

// Reads the file; a missing file gives the defaults, a file without lines 10 to 13 the
// default workbook columns.
TransferSettings readTransferSettings(const QString& path);
// Writes the 13 lines, each box as its leading number (" 21 "), replacing the file
// atomically.
bool writeTransferSettings(const QString& path, bool separateSurname,
                           const std::array<QString, 8>& textColumns,
                           const std::array<QString, 4>& workbookColumns, QString* error = nullptr);

} // namespace kuta::students

namespace kuta::students {

// What "&Aktar" hands to the import.
struct ImportRequest
{
    bool workbook = false;        // "Excel": Okul.xls; else the text file
    QString path;                 // the text file, or the workbook
    bool separateSurname = false; // "Ayrı"
    bool deleteOld = false;       // "Eski Bilgiler Silinsin"
    TextColumns textColumns{};
    WorkbookColumns workbookColumns{2, 3, 4, 5};
    QString groupOrder; // empty: the 29 letters
    bool toOgrNo = false;
    int width = 5;
    office::SheetReader reader; // how the workbook is read
    // Asked where the import can still end with nothing stored: before the source is
    // read, once it is read, as the rows are stored (storeRoster) and before they are
    // committed; and while the reader process runs, unless `reader.stopped` is set. A
    // caller that lets events through does so here. True ends the import as Stopped.
    std::function<bool()> shouldStop;
};

enum class ImportOutcome {
    Imported,
    CannotRead, // "Dosya Hatası   !!!": the register is as it was
    NoDatabase, // dbs.mdb or Ogrenci not open
    RowRefused, // a row was refused: nothing kept
    Failed,     // the deletion or the transaction failed: nothing kept
    NoStudents, // the source holds no student: nothing stored, nothing deleted
    Stopped,    // asked to stop (the program is ending): the register is as it was
};

struct ImportResult
{
    ImportOutcome outcome = ImportOutcome::Imported;
    int added = 0;
    int refusedRow = 0;
    QString reason;
    QStringList sharedCodes;       // group texts that got one code
    int firstRow = 0, lastRow = 0; // a workbook: the sheet rows read (ReadResult)
};

// Reads the source whole, then stores its rows (and deletes the old ones when asked) in
// one transaction.
ImportResult importRoster(const ImportRequest& request, dao::Database* dbs);
// The two steps of importRoster, for a window that lets events through while the
// source is read (and so takes the database only once it has been read).
ReadResult readRoster(const ImportRequest& request);
ImportResult storeImport(const ImportRequest& request, const ReadResult& read, dao::Database* dbs);

} // namespace kuta::students
