// The settings files read at start-up: sinav.ini (general settings, read by line
// position) and lys.ini (whether the LYS change notice is shown). Both are plain
// Windows-1254 text in the program folder, one value per line, CR LF line ends.
#pragma once

#include <QString>

namespace kuta::app {

// The values read from sinav.ini. Each holds its initial value until the file is read.
struct Settings
{
    // Exam type switched to at the first activation: 1 ÖSS, 2 Fen, 3 DBS, 4 YGS,
    // 5..8 LYS1..LYS4, 9 TANI, anything else ÖSS. Set only when line 1 carries its key.
    int StartExamType = 0;
    bool LogoOnLists = false;   // lists and cards print logo.bmp
    bool NamesFromFile = false; // Fen/SBS, DBS and TANI evaluations take names from the data file
    int StudentNoLength = 0;    // length of the DBS student number, 3..16 (5 when not given)
    QString ThemeName;          // theme folder under Temalar, as written (untrimmed)
};

// The settings files of a program folder.
QString sinavIniPath(const QString& folder);
QString lysIniPath(const QString& folder);

// Writes sinav.ini with the single line "Ossfen=1", replacing what it held.
bool WriteDefaultSinavIni(const QString& folder);

// Reads sinav.ini of `folder` into `settings`, writing the default file first when
// there is none (a file that exists but can't be read is left as it is). Only lines 1, 21, 22, 29 and 48 are
// used. The reads share one text buffer: a read past the end of the file keeps the buffer as it was, so a
// short file gives its later settings from the last line it has. Returns that buffer as the reading left it
// (the reading of lys.ini goes on from it).
QString readSinavIni(const QString& folder, Settings& settings);
// The same, starting from the initial values.
Settings readSettings(const QString& folder);

// Reads lys.ini (created with "0" when it cannot be read) into `buffer`, which holds
// what the reading of sinav.ini left: an empty lys.ini leaves it unchanged. True when
// the LYS change notice is due, that is when the buffer is exactly "0".
bool lysNoticeDue(const QString& folder, QString& buffer);
// Writes lys.ini: "1" (do not show the notice again) or "0".
bool writeLysIni(const QString& folder, bool dontShowAgain);

} // namespace kuta::app
