// The guidance questionnaires and their evaluation run, without a window.
//
// One run serves the four questionnaires, each a member of one table
// (questionnaires()): choose the data file, read the reference tables, ask before a
// session is evaluated again, read the sheets, score them all, and only then write the
// staging table and the result table in one transaction. Whatever stops the run before
// that transaction leaves both tables as they were; a failed write rolls back whole.
//
// Contract:
//  - Messages go through ui::Dialogs; phases through GuidanceSteps. The run locks
//    nothing itself: the questionnaire window holds its panel task around it.
//  - The data file is read by lines as every data file is (readSheetRecords): every
//    record must be a line of the questionnaire's sheet layout, so a short or long line
//    (a field cut by a line end typed into it among them) stops the run before anything
//    changes; a line of blanks (a deleted sheet) is no record.
//  - A reference table (Norm, NormKDE, Kategori, Yorum) that is missing or empty stops
//    the run naming it: no raw sum is stored as a norm score.
//  - An answer mark the questionnaire cannot score stops the run naming the
//    respondent (record, number, name) and the answer's position.
//  - The run never writes the main window's current exam numbers.
#pragma once

#include "app/appstate.h"
#include "db/layouts.h"
#include "db/sheetcolumns.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

namespace kuta::dao {
class Database;
}

namespace kuta::guidance {

enum class Questionnaire { Abko, Sko, Kde, Cddo };

struct QuestionnaireInfo
{
    Questionnaire id;
    int scaleIndex; // GuidanceScaleIndex
    QString key;    // the guidance window's toolbar key
    QString title;  // GuidanceScaleTitle
    QString prefix; // of the result table, before the session number
    QString app::GuidanceValues::*session;
    db::SheetLayout (*sheet)(); // the data file's record layout and staging table
    db::TableLayout (*result)(const QString& tableName);
    QStringList references;  // reference tables read by the run, in order
    bool stopsAtEmptyRecord; // an all-NUL record ends the transfer (else it is passed over)
    bool percentage;         // the run shows the percentage display
    QString askAgain;        // the first line of the re-evaluation question
    QString completed;       // the status text of a completed run
    QColor colour;           // the back colour of its windows
    QString checkOpener;     // the entry point of its sheet check
    QString reportOpener;    // ... and of its report
};

const std::vector<QuestionnaireInfo>& questionnaires();
const QuestionnaireInfo& questionnaire(Questionnaire id);
// The member of a scale index or toolbar key; null for none (PTE, "cikis").
const QuestionnaireInfo* questionnaireByIndex(int scaleIndex);
const QuestionnaireInfo* questionnaireByKey(const QString& key);

// ---- the data file ----

struct SheetRecord
{
    int recordNo = 0; // the line of the file it stands on, from 1
    qsizetype at = 0; // where it starts in the file's bytes
    QString text;     // its characters, without its line end
};

struct SheetRecords
{
    enum class Outcome { Read, Unreadable, Misaligned };
    Outcome outcome = Outcome::Read;
    QList<SheetRecord> records;
    QString error;        // Unreadable: the system's reason
    int badRecord = 0;    // Misaligned: the first line that is not of the layout's length
    int badLength = 0;    // ... and its length
    int emptyRecord = 0;  // the all-NUL record the transfer ended at (0: none)
    int recordsAfter = 0; // records with data after it, left unread

    // The characters of record i (0-based in `records`) without its line end, to cut by
    // the layout (SheetLineCodec).
    void line(qsizetype i, QString& out) const;
    QString line(qsizetype i) const;
};

// The sheets of a guidance data file, its lines split by text::dataLines (CR LF, a lone CR
// and a lone LF each end a line; the end-of-file mark and the line ends at the end close
// the file). A record is empty when its name and student number are NUL characters
// throughout: with stopAtEmpty the transfer ends there, otherwise it is passed over. A
// record of NULs without a line end (a whole record of NULs in place of the line's
// characters and its line end) is an empty record before the rest of its line.
// Every other line of blanks and NULs (a sheet the check window deleted) is no record.
// Every record must be a line of the layout's length: the first that is not makes the
// file Misaligned, and nothing of it is read.
SheetRecords readSheetRecords(const QString& path, const db::SheetLayout& layout, bool stopAtEmpty);

// ---- the run ----

enum class GuidanceOutcome {
    Done,
    Cancelled,         // the open dialog was cancelled
    FileMissing,       // no file of the chosen name
    FileUnreadable,    // the file can't be read
    Misaligned,        // a line is not of the layout's length
    NoReference,       // a reference table is missing or empty
    Declined,          // the re-evaluation question was answered Cancel
    BadAnswer,         // an answer mark the questionnaire can't score
    ResultTableFailed, // the result table can be neither opened nor created
    WriteFailed,       // the write failed and was rolled back
};

struct GuidanceResult
{
    GuidanceOutcome outcome = GuidanceOutcome::Cancelled;
    int rows = 0;   // result rows written
    QString detail; // the table, the respondent or the reason the run stopped on
};

struct GuidanceSteps
{
    QWidget* owner = nullptr;
    std::function<void(const QString&)> status;        // the status label
    std::function<void()> progressStart;               // the percentage display at 00
    std::function<void(int done, int total)> progress; // ... at done of total
    std::function<void()> progressHide;
    std::function<void()> events; // lets the window process events
    QString dataFile;             // set: used without the open dialog
};

// The result table of the questionnaire's current session ("abko3").
QString resultTableName(const app::AppState& state, const QuestionnaireInfo& q);

// Evaluates the questionnaire's current session on rehber.mdb.
GuidanceResult runGuidanceEvaluation(app::AppState& state, dao::Database& db, const QuestionnaireInfo& q,
                                     const GuidanceSteps& steps);

namespace texts {
inline const QString AskAgainAbko = QStringLiteral("Bu değerlendirme daha önceden yapılmış.");
inline const QString AskAgainTest = QStringLiteral("Bu test daha önceden değerlendirilmiş.");
inline const QString AskAgainRest =
    QStringLiteral("Tekrar değerlendirmek için Tamam'ı vazgeçmek için İptal'i tıklatın.");
inline const QString BadAnswer =
    QStringLiteral("Bir hata oluştu. Lütfen FMT ve DAT dosyasını kontrol ediniz");
inline const QString Evaluated = QStringLiteral("Değerlendirildi.");
} // namespace texts

} // namespace kuta::guidance
