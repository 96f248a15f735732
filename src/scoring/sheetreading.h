// Reading an evaluation's sheets through a column-layout member (transferY, transferS2,
// transferD): with windows, the member's window over `owner`, whose "&Devam" reads the
// file; without, the layout saved in the member's settings file of the program folder
// (the preset when there is none), as if the window were answered by "&Devam". The
// student-number width is the settings' StudentNoLength (3..16, else 5) for a member
// that takes it.
//
// Contract: `sheets` gets the staging field names and every line's values (as
// import::readSheetFile gives them), replaced whole at each reading. True when at least
// one sheet was read. False with an empty *error when the
// user left the window or the file held no sheet there, or answered İptal to the question of
// a file the cut check questions; false with the reason when the file can't be read, is
// refused or holds no sheet without windows.
#pragma once

#include "import/transfer.h"
#include "platform/text/lines.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QWidget;

namespace kuta::app {
class AppState;
}
namespace kuta::dao {
class Recordset;
}

namespace kuta::scoring {

// The sheet lines of a data file read again, in file order, after a first reading that
// kept only a fingerprint of each: an evaluation holds what ranking needs of a million
// sheets, not their text, and reads each line again where it scores and writes it.
// A line that is no longer the one first read (the file changed in between, or can't
// be read any more) is not handed out: the run must stop and undo its writes.
class SheetLineRereader
{
public:
    // Starts the first reading of `path`.
    void start(const QString& path);
    // The first reading, line after line.
    void remember(const text::DataLine& line);
    int count() const { return int(fingerprints_.size()); }
    // Line i as first read, 0-based, read in order: an earlier i, or the same one again,
    // reads the file from its start again, so each pass of a run reads the file anew.
    // Null when the file no longer holds the line; changed() then says why.
    const text::DataLine* line(int i);
    // The reason the lines can't be read again as they were first read, or empty.
    const QString& changed() const { return changed_; }

private:
    static quint32 fingerprint(const text::DataLine& line);

    QString path_;
    std::vector<quint32> fingerprints_;
    text::DataLineReader reader_;
    int next_ = -1; // the index of the line next() reads next; -1: not open
    text::DataLine line_;
    QString changed_;
};

// The sheets of a reading: kept whole (rows), or, when read with `stream`, only a
// fingerprint of each line, each sheet's values made again from its line when row() asks
// for them.
struct TransferSheets
{
    QStringList fields;                     // staging field of each value
    std::vector<std::vector<QString>> rows; // one per line, in file order (kept sheets)

    // The place of a staging field in the rows (no case), or -1.
    int column(const QString& field) const;
    int count() const { return values ? lines.count() : int(rows.size()); }
    // The values of sheet i, valid until the next call; a streamed sheet is read again
    // from the file at each call (in order: see SheetLineRereader). Null when the file
    // changed since it was read (changed() says so).
    const std::vector<QString>* row(int i);
    QString changed() const { return lines.changed(); }
    // Adds row i to the staging table, each value into the field of its name; a value
    // the field refuses leaves it Null. `ordinals` caches the staging fields (empty at
    // first). The values written; null when the row can't be added or saved, or the file
    // changed.
    const std::vector<QString>* writeRow(int i, dao::Recordset& staging, std::vector<int>& ordinals);
    void clear();

    SheetLineRereader lines;                         // streamed sheets
    std::unique_ptr<import::SheetLineValues> values; // set when streamed
};

// `stream`: the sheets are not kept (see TransferSheets). A file the cut check questions is
// asked about by the window over itself, and without windows answered by `readCutFile`.
bool readTransferSheets(app::AppState& state, const import::TransferMemberInfo& member, const QString& path,
                        QWidget* owner, bool throughWindow, const import::ReadCutFile& readCutFile,
                        TransferSheets& sheets, QString* error, bool stream = false);

} // namespace kuta::scoring
