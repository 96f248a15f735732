// The outputs of the list panes that write files, as plain functions over the data
// layer: the DBS text file of numbers and points, the DBS mark workbook MEM.xlsx, the
// DBS Excel list, the DBS number-and-points workbook, the Fen/SBS results workbook
// Sonuc.xlsx and the TANI Excel list. Each opens the exam's
// result table first and stops with NotEvaluated when it is missing; nothing is written
// then. Files are written whole or not at all (temporary file renamed into place).
#pragma once

#include <QString>
#include <QStringList>

#include <array>

namespace kuta::dao {
class Database;
class Recordset;
} // namespace kuta::dao

namespace kuta::lists {

enum class ExportOutcome {
    Done,
    NotEvaluated, // the result table is missing
    MissingIndex, // the table lacks the index asked for (index names it)
    WriteFailed,  // the file could not be written (error names the cause)
};

struct ExportResult
{
    ExportOutcome outcome = ExportOutcome::Done;
    int rows = 0;
    QString error; // the cause of WriteFailed, the index of MissingIndex
};

// The result table of an exam in its database ("oss" + number of dbs.mdb, "fen" +
// number): the table named so, matched with its number's trailing blanks trimmed.
// Empty when there is none.
QString findResultTable(dao::Database& db, const QString& prefix, const QString& examNo);

// One line of the DBS score text file: the first `numberLength` characters of the
// student number, "=", the points rounded (halves away from zero) and filled with
// "0" on the left to three digits.
QString dbsScoreLine(const QString& studentNo, double points, int numberLength);
// The rows of the DBS result table in stored order, one line each ended by CR LF, in
// code page 1254.
ExportResult writeDbsScoreText(dao::Database& dbsDb, const QString& examNo, int numberLength,
                               const QString& path);

// "D" for a right mark (codes 64..90 of code page 1254), "" for a blank, "Y" otherwise.
QString dbsMark(QChar mark);
// MEM.xlsx (sheet "Karvel"): a heading row, then group, name and the marks of questions 1..25 per
// student, in group and rank order (index GrupSos).
ExportResult writeMemWorkbook(dao::Database& dbsDb, const QString& examNo, const QString& path);

// The DBS Excel list (sheet "Karvel"): title, headings in row 7, students from row 8
// in the order of `sortIndex` (stored order when the table lacks it) and, when there
// are students, the averages row.
struct DbsListTexts
{
    QString examDate;      // DbsExamDate
    QString description;   // DbsDers8Text
    QString questionCount; // DbsSosQuestionCount
    QString logoFile;      // logo.bmp when the lists show it, else empty
};
ExportResult writeDbsExcelList(dao::Database& dbsDb, const QString& examNo, const QString& sortIndex,
                               const DbsListTexts& texts, const QString& path);

// The DBS number-and-points workbook ("Numara Not Excel", sheet "Karvel"): the heading block of the DBS
// list (institution, title, sort order, course) in rows 1 to 4, the captions "No" and
// "Puan" in row 6 and one row per student from row 7, in the order of `sortIndex`
// (MissingIndex when the table lacks it).
struct DbsNumberPointsTexts
{
    QString institution; // DbsInstitutionName
    QString title;       // the list's title line
    QString sortCaption; // SortCaption
    QString courseTitle; // DbsCourseTitle
};
inline constexpr int kNumberPointsHeadingRow = 6;
ExportResult writeDbsNumberPoints(dao::Database& dbsDb, const QString& examNo, const QString& sortIndex,
                                  const DbsNumberPointsTexts& texts, const QString& path);

// The fields of the Fen/SBS results workbook, in column order (31).
const QStringList& fenWorkbookFields();
// Sonuc.xlsx (sheet "Karvel"): a heading row, then the 31 fields per student in the order of
// `sortIndex` (stored order when the table lacks it).
ExportResult writeFenResultsWorkbook(dao::Database& mainDb, const QString& examNo, const QString& sortIndex,
                                     const QString& path);

// The TANI Excel list (sheet "KARVEL"): the title in C4, the course names in row 7 over
// their blocks of right, wrong, net and score (courses 3, 2, 1, 4, 5, 6 from column D),
// the headings in row 8, the students from row 9 in ascending student number and, when
// there are students, the averages row. The logo goes at the top left when `logoFile`
// is given.
struct TaniListTexts
{
    QString examDate;               // TaniExamDate
    std::array<QString, 6> courses; // the names of courses 1..6
    QString logoFile;               // logo.bmp when it exists, else empty
};
// The courses of the blocks from column D on, in sheet order.
inline constexpr int kTaniSheetCourses[] = {3, 2, 1, 4, 5, 6};
ExportResult writeTaniExcelList(dao::Database& mainDb, const QString& examNo, const TaniListTexts& texts,
                                const QString& path);

} // namespace kuta::lists
