// Sheet files read through the check for cut sheets (import::ForeignLines): each line handed
// to the caller as it is read, and what the check found after the last, before the caller
// keeps anything.
//
// What the check finds (another exam's file, a sheet cut by line ends, a line that can't be a
// student's, every sheet wrapped) a sound file may look like too: it is a question. The reader
// is given a ReadCutFile, asked once the whole file was read and before anything is kept, and
// reads the file as one with no finding (every line a sheet) where it answers yes; a reader
// given none refuses the file. A file that can't be read, that holds no sheet or that changed
// while it was read is refused, with no question.
#pragma once

#include "import/sheetlines.h"
#include "platform/text/lines.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace kuta::import {

// Whether a file the check found something in (check.found()) is read as it is.
using ReadCutFile = std::function<bool(const SheetFileCheck& check)>;

// Who reads the file asked about: an evaluation (İptal ends it with nothing stored changed) or
// the column-layout window (İptal leaves it open with nothing read, to mend the file or the
// columns and go on).
enum class CutFileReader { Evaluation, LayoutWindow };
// The question as the user reads it: the finding, then on a line of its own what Tamam does
// (every line read as a student's sheet, the lines named too) and what İptal does, with what
// to mend before trying again.
QString readCutFileQuestion(const SheetFileCheck& check, CutFileReader reader);
// Asks it through ui::Dialogs over `owner`, with the question icon: Tamam and İptal, İptal the
// default button and the answer to Esc, to closing the box and while the program ends. True
// for Tamam. The caller takes its wait pointer down first.
bool askReadCutFile(QWidget* owner, const SheetFileCheck& check, CutFileReader reader);

// What a sheet file read through the check gives: the reason it could not be read, or the
// sheets it holds and what the check found.
struct CheckedSheetFile
{
    QString readError;
    qsizetype sheets = 0;
    SheetFileCheck check;
};
// Reads a sheet file (code page 1254) through the check: `each` gets every sheet line in file
// order as it is read, and the check's finding comes after the last line, so a caller keeps
// nothing of a file it refuses. Where the check needs the lines again (it holds what it may,
// up to `holdBytes`) it reads them again, up to where the first reading ended; a file whose
// lines changed meanwhile is not judged ("dosya okunurken değişti").
CheckedSheetFile readCheckedSheetFile(const QString& path, const SheetLineShape& shape,
                                      const std::function<void(const text::DataLine&)>& each,
                                      qsizetype holdBytes = ForeignLines::kHoldBytes);

// The message of a data file that holds no sheet.
inline const QString NoSheetsText = QStringLiteral("Dosyada bilgi bulunmamaktadır");

// The sheet lines of a data file an evaluation reads (code page 1254, split by
// text::dataLines). None, with *error set, when the file can't be read ("Dosya Hatası"
// when the system gives no reason), holds no sheet (NoSheetsText) or is refused by the check
// for `shape` (its refusal); none with *error empty where `readCutFile` answered no.
std::optional<QList<text::DataLine>> readSheetFileLines(const QString& path, const SheetLineShape& shape,
                                                        QString* error, const ReadCutFile& readCutFile = {});

// The same reading with the file held a block at a time: `each` gets every sheet line in
// file order as it is read, and the refusal, the question (or the reason the file could not
// be read) comes after the last line, so a caller keeps nothing of a file refused or not
// read. False with *error as readSheetFileLines gives it.
bool forEachSheetFileLine(const QString& path, const SheetLineShape& shape, QString* error,
                          const std::function<void(const text::DataLine&)>& each,
                          const ReadCutFile& readCutFile = {});

// What a reading does after the check: reads the file (no finding, or `readCutFile` answered
// yes), refuses it (a finding with no ReadCutFile to answer it) or leaves it unread
// (`readCutFile` answered no).
enum class CheckedFileAnswer { Read, Refused, Declined };
CheckedFileAnswer answerCheck(const SheetFileCheck& check, const ReadCutFile& readCutFile);

} // namespace kuta::import
