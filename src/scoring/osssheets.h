// The ÖSS answer-sheet data file as the optical reader writes it: fixed records of
// 281 bytes (279 characters and CR LF), one sheet each, read in code page 1254 at the
// columns of the one ÖSS sheet layout (db::ossSheetLayout).
//
// Contract: a last record shorter than 281 bytes is read with NUL bytes for the
// missing ones; a record whose name and student number are all NUL is skipped; a
// blank booklet becomes "A". Every field keeps its trailing blanks. The answer
// strings join the two 30-character blocks of a test, first block first.
#pragma once

#include <QString>

#include <array>
#include <vector>

namespace kuta::scoring {

inline constexpr int OssRecordBytes = 281;

struct OssSheet
{
    QString name, group, studentNo, booklet, section, identity;
    // By test Say1, Soz1, Say2, Soz2 (staging E_CevSay1, E_CevSoz1, E_CEVSAY2, E_CEVSOZ2).
    std::array<QString, 4> answers;
};

// False (with the reason) when the file can't be read.
bool readOssSheets(const QString& path, std::vector<OssSheet>& sheets, QString* error);

} // namespace kuta::scoring
