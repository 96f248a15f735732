// The settings files read at start-up: sinav.ini (general settings, read by line
// position) and lys.ini (whether the LYS change notice is shown). Both are plain
// Windows-1254 text in the program folder, one value per line, CR LF line ends.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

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
    int ToolbarRight = 0;       // 1: the tool bar goes on the right (line 27)
    QString ThemeName;          // theme folder under Temalar, as written (untrimmed)
};

// The settings files of a program folder.
QString sinavIniPath(const QString& folder);
QString lysIniPath(const QString& folder);

// Writes sinav.ini with the single line "Ossfen=1", replacing what it held.
bool WriteDefaultSinavIni(const QString& folder);

// Reads sinav.ini of `folder` into `settings`, writing the default file first when
// there is none (a file that exists but can't be read is left as it is). Only lines 1, 21, 22, 29 and 48 are
// used (and 27). A line the file does not have reads as empty: its flag is off, the student-number length 5,
// the theme empty (the default pictures). The reads share one text buffer; returns it as the reading left it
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

// ------------------------------------------------------------------ the whole file

// sinav.ini as the general settings window writes it: exactly 60 lines, each known by
// its position (several keys repeat). The kinds of line:
//  - Start: "Ossfen=" and the start exam type in digits (line 1);
//  - List: the key, then values joined by ";", no quoting; each value trimmed when
//    written. Read back: values but the last are the text up to the next ";" trimmed,
//    the last is all that is left, untouched;
//  - State: the key and a check-box state written as a number (" 1 ");
//  - Bare: the line is one value.
inline constexpr int SinavIniLineCount = 60;

enum class SinavLineKind { Start, List, State, Bare };

struct SinavLine
{
    SinavLineKind kind;
    QString key;    // with its "=", empty for a bare value
    int values = 1; // of a list line: 2 or 6
};
// The line `number` (1..60) of the file.
const SinavLine& sinavLine(int number);

// Lines of the default sets the constants windows offer.
// ÖSS section 1 or 2, row 0..5 (Sözel, Sayısal, Türkçe, Sosyal, Matematik, Fen): a
// pair (mean, standard deviation).
int ossPairLine(int section, int row);
// ÖSS section 1 or 2: the six conversion bounds.
int ossBoundsLine(int section);
// SBS grade 6..8, subject 0..4 (Fen Bilgisi, Matematik, Türkçe, Sosyal, Yabancı Dil):
// six values (Ortalama, Sapma, Katsayı 1, Artım, F Katsayı, T Katsayı).
int sbsSubjectLine(int grade, int subject);
// SBS grade 6..8, bound 0..3 (En Küçük TM_ASP, En Büyük TM_ASP, En Küçük MF_ASP,
// En Büyük MF_ASP).
int sbsBoundLine(int grade, int bound);
// TANI default set 1 or 2, course 1..6: the course name.
int taniCourseLine(int set, int course);

inline constexpr int InstitutionLine = 20;
inline constexpr int LogoLine = 21;
inline constexpr int NamesLine = 22;
inline constexpr int ToolbarLine = 27;
inline constexpr int WidthLine = 29;
inline constexpr int ThemeLine = 48;

// The default sets, as box texts.
struct OssDefaultSet
{
    QStringList pairs[2][6]; // [section - 1][row]: mean, deviation
    QStringList bounds[2];   // [section - 1]: six bounds
};
struct SbsDefaultSet
{
    QStringList subjects[5]; // six values per subject, in the order of sbsSubjectLine
    QStringList bounds;      // four ASP bounds, in the order of sbsBoundLine
};

// The file read by line position and written whole. A file shorter than 60 lines
// reads its missing lines as missing; lines after line 60 are ignored.
class SinavIni
{
public:
    explicit SinavIni(QStringList lines = {});
    // Reads sinav.ini of a folder; a file that is missing or can't be read has no lines.
    static SinavIni read(const QString& folder);

    bool hasLine(int number) const { return number >= 1 && number <= lines_.size(); }
    // The lines the file has (at most 60), in order.
    const QStringList& lines() const { return lines_; }
    QString line(int number) const { return hasLine(number) ? lines_[number - 1] : QString(); }

    // A list line's values, as many as its kind holds; a missing line gives empty ones,
    // a line with too few ";" empty values after the last one it has.
    QStringList values(int number) const;
    // A state line: the leading number after the "=", rounded; none when missing.
    std::optional<int> state(int number) const;
    // The default sets; missing lines give empty boxes, missing ASP bounds "0".
    QString institutionName() const { return line(InstitutionLine); }
    OssDefaultSet ossDefaults() const;
    SbsDefaultSet sbsDefaults(int grade) const; // grade 6..8
    QStringList taniCourseNames(int set) const; // set 1 or 2: six names

    // Setting lines in their written form (the file is then 60 lines long, missing
    // lines in their empty form). A line break in a value is written as one blank.
    void setStartType(int type);
    void setValues(int number, const QStringList& values); // each value trimmed
    void setState(int number, int state);
    void setBare(int number, const QString& text); // trimmed, except the theme name

    // The 60 lines as written: missing lines in their empty form ("Ossfen=1", a state
    // " 0 ", a list of empty values, an empty bare value).
    QStringList toLines() const;
    // Writes the 60 lines (Windows-1254, CR LF) to a temporary file renamed over
    // sinav.ini: the old file stays whole when writing fails (false, *error set).
    bool write(const QString& folder, QString* error = nullptr) const;

private:
    void set(int number, const QString& text);
    QStringList lines_;
};

} // namespace kuta::app
