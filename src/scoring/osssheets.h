// The ÖSS answer-sheet data file as the optical reader writes it: one sheet a line of
// 279 characters, read in code page 1254 at the columns of the one ÖSS sheet layout
// (db::ossSheetLayout).
//
// Contract: lines are split by the data-file rule every reader shares (text::dataLines:
// CR LF, a lone CR and a lone LF each end a line; empty and blank lines and the
// end-of-file mark are no sheet). A file that is no ÖSS sheet file (no line of 279
// characters, most lines of another length) is refused with the reason naming its first
// such line, and so is a file without any sheet; one with a sheet cut by a line end inside
// it is a question (import::ReadCutFile). A shorter line is filled with blanks to 279 characters (an editor
// may have trimmed its trailing blanks); characters past column 279 are ignored. A blank booklet becomes "A".
// Every field keeps its trailing blanks. The answer strings join the two 30-character blocks of a test, first
// block first.
#pragma once

#include "import/checkedfile.h"
#include "import/sheetlines.h"

#include <QString>

#include <array>
#include <vector>

namespace kuta::scoring {

struct OssSheet
{
    QString name, group, studentNo, booklet, section, identity;
    // By test Say1, Soz1, Say2, Soz2 (staging E_CevSay1, E_CevSoz1, E_CEVSAY2, E_CEVSOZ2).
    std::array<QString, 4> answers;
};

// False (with the reason) when the file can't be read or is refused; false with no reason
// where `readCutFile` answered no to the question of a file the cut check questions.
bool readOssSheets(const QString& path, std::vector<OssSheet>& sheets, QString* error,
                   const import::ReadCutFile& readCutFile = {});

// The sheet of one line of the file.
OssSheet ossSheetOfLine(const QString& line);
// What an ÖSS sheet line holds by its columns (import::forEachSheetFileLine reads a file
// with it as readOssSheets does).
const import::SheetLineShape& ossLineShape();

} // namespace kuta::scoring
