// The evaluation skeleton every exam type runs, and its headless entry.
//
// The skeleton does the steps in this order: constants row found and checked, data
// file chosen (or given), result table asked about, sheets read, key row found and
// every key character at every scored position of every booklet checked, sheets
// scored, ranks numbered; only then one transaction writes the staging table and the
// result rows (created when missing, emptied otherwise). A refusal or a failure on
// the way leaves every table as it was; a failed write rolls back whole.
//
// Contract:
//  - runEvaluation shows its messages through ui::Dialogs (a test scripts them) and
//    reports its phases through EvaluationSteps; it locks nothing itself (the window
//    path holds the panel task, see evaluateCurrentExam in scoringopeners.h).
//  - A data file the cut check questions (a sheet cut by line ends, a line that can't be a
//    student's, every sheet wrapped) is asked about once it was read, before anything
//    stored changes: Tamam reads it as it is, İptal (the default) leaves the run with
//    nothing written and nothing more said. The column-layout window asks over itself.
//  - The run shows the wait pointer only while it works: never over the open dialog,
//    a question, a message or a window that waits for the user.
//  - A run that stops leaves "Değerlendirilmeden çıkıldı." in the status strip when the
//    type says so for every stop (LYS), and otherwise when it stopped while reading
//    the sheets or writing the results; other stops keep their phase's text.
//  - A type without an evaluation gives NoEvaluation and shows nothing.
//  - A run asked to stop (EvaluationSteps::stopping: the program is ending) gives
//    Stopped at the next step and writes nothing; a write already under way completes.
//    Its questions are then answered as refused (ui::Dialogs), so it never waits for one.
//  - Per type, an EvaluationType supplies the hooks; evaluationFor finds it in the
//    one table of evaluations (Fen and SBS share one).
#pragma once

#include "app/examtype.h"
#include "import/checkedfile.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace kuta::app {
class AppState;
}
namespace kuta::dao {
class Database;
class Recordset;
} // namespace kuta::dao

namespace kuta::scoring {

enum class EvaluationOutcome {
    Done,
    NoEvaluation,      // the type has no evaluation (yet)
    NoConstants,       // no constants row for the exam
    BadConstants,      // the row lacks a value or holds one that can't be used
    Cancelled,         // the open dialog was cancelled
    FileMissing,       // the chosen data file does not exist or can't be read
    Declined,          // the re-evaluation question was answered Cancel
    NoKey,             // no key row for the exam
    BadKey,            // a key character that is no key code at a scored position
    ResultTableFailed, // the result table can be neither opened nor created
    WriteFailed,       // the write failed and was rolled back
    Stopped,           // asked to stop (the program is ending) before the write began
};

struct EvaluationResult
{
    EvaluationOutcome outcome = EvaluationOutcome::NoEvaluation;
    int sheets = 0;      // result rows written
    QStringList leftOut; // sheets not scored (no booklet letter of the type), as shown to the user
    QString detail;      // the reason of a failure, for the message and the log
};

// What the run reports while it goes, and what it is given.
struct EvaluationSteps
{
    QWidget* owner = nullptr;
    std::function<void(const QString&)> status;              // the status strip
    std::function<void(qint64 done, qint64 total)> progress; // at most every 1 % or 50 ms
    std::function<void()> events;                            // lets the window process events
    std::function<bool()> stopping;                          // true once the run is asked to stop
    QString dataFile;                                        // set: used without the open dialog
    // Called as each phase of the work begins: "read", "score", "rank", "write",
    // "indexes", "more", "commit", and "done" at the end of a completed run (timings).
    std::function<void(const char* phase)> phase;
    // Answers the question whether a data file the cut check questions is read as it is; unset,
    // the user is asked (import::askReadCutFile over `owner`).
    import::ReadCutFile readCutFile;
};

// Reports progress at most every 1 % or 50 ms, and lets events through as often.
class ProgressPacer
{
public:
    ProgressPacer(const EvaluationSteps& steps, qint64 total);
    void step(qint64 done);

private:
    const EvaluationSteps& steps_;
    qint64 total_;
    qint64 lastPercent_ = -1;
    QElapsedTimer timer_;
};

// The exam's row of a table kept by exam number (index S_No), or null; tableEmpty
// tells whether the table holds no row at all.
std::unique_ptr<dao::Recordset> examRow(dao::Database& db, const QString& table, const QString& examNo,
                                        bool* tableEmpty = nullptr);

// The per-type hooks the skeleton calls, in this order.
class TypeEvaluation
{
public:
    virtual ~TypeEvaluation() = default;
    // Called first, with what the run is given (the owner of its dialogs; a data file
    // given means no windows).
    virtual void begin(const EvaluationSteps& steps) { (void)steps; }
    // Reads the constants row; returns the values that are missing or can't be
    // used (empty when the row is good).
    virtual QStringList loadConstants(const dao::Recordset& row) = 0;
    // Asks the user what the run needs before the sheets are read (the companion exams
    // of LYS); false when the user cancels. Asks nothing by default.
    virtual bool askBeforeReading(QWidget* owner)
    {
        (void)owner;
        return true;
    }
    // Reads the data file; false (with the reason) when it can't be read, false with no
    // reason when the user left without reading. A file the cut check questions is read
    // as it is where `readCutFile` answers yes, and left unread (no reason) where it answers no.
    virtual bool readSheets(const QString& path, const import::ReadCutFile& readCutFile, QString* error) = 0;
    // True when reading shows the user a question or a window (the column-layout
    // window, the extra points): the wait pointer is then left to it.
    virtual bool asksWhileReading() const { return false; }
    // Builds the keys of every booklet from the key row; false (with where) when a
    // key character at a scored position is no key code.
    virtual bool loadKey(const dao::Recordset& row, QString* where) = 0;
    virtual int sheetCount() const = 0;
    // Scores sheet i (0-based), in file order.
    virtual void scoreSheet(int i) = 0;
    // Numbers the ranks of the scored sheets.
    virtual void rank() = 0;
    // Creates the result table when it is missing; false when it can't.
    virtual bool createResultTable(dao::Database& db, const QString& name) = 0;
    // Writes sheet i to the staging table and its result row (when it has one).
    virtual bool writeSheet(int i, dao::Recordset& staging, dao::Recordset& result) = 0;
    // Writes the type's further tables, in the same transaction after the sheets.
    virtual bool writeMore(dao::Database& db)
    {
        (void)db;
        return true;
    }
    // Results written; sheets left out, as listed to the user.
    virtual int resultRows() const = 0;
    virtual QStringList leftOut() const = 0;
    // The status text of a completed run.
    virtual QString completedText() const;
    // True when every run that stops says "Değerlendirilmeden çıkıldı."; otherwise a
    // stopped run keeps the text of the phase it stopped in, but a stop while reading
    // the sheets or writing the results says it as well.
    virtual bool saysLeftOnEveryStop() const { return false; }
};

using TypeEvaluationFactory = std::unique_ptr<TypeEvaluation> (*)(app::AppState& state);
// The evaluation of a type; null when the type has none.
TypeEvaluationFactory evaluationFor(app::ExamType type);

// Runs the whole evaluation of the type's current exam.
EvaluationResult runEvaluation(app::AppState& state, app::ExamType type, const EvaluationSteps& steps);

// Texts of the run.
namespace texts {
inline const QString Transferring = QStringLiteral("Okunan kağıtlar transfer ediliyor...");
inline const QString Evaluating = QStringLiteral("Değerlendiriliyor....");
inline const QString Ranking = QStringLiteral("Sıralama yapılıyor...");
inline const QString Completed = QStringLiteral("Değerlendirme işlemi tamamlandı. ");
// The Fen/SBS and TANI runs end with their own wording.
inline const QString CompletedFenTani = QStringLiteral("Değerlendirilme işlemi tamamlandı. ");
inline const QString LeftUnevaluated = QStringLiteral("Değerlendirilmeden çıkıldı.");
inline const QString OpenTitle = QStringLiteral("Dosya Aç");
// No constants row: the table is empty (no full stop) or holds none for the exam.
QString constantsMissing(bool tableEmpty, const QString& lineBreak);
// A constants row that lacks values or holds ones that can't be used. Each fault names a
// field ("dy"), a field that is 0 ("TUR_SAP = 0") or two fields that are equal
// ("Saysoz = Saysay"); the message names every field by the caption of its box in the
// type's constants window ("\"Türkçe Sapma (1. Bölüm)\" = 0").
QString constantsFaulty(app::ExamType type, const QStringList& faults, const QString& lineBreak);
// A sheet left out for its booklet, as the closing list names it: number, name and the
// booklet as read.
QString leftOutSheet(const QString& studentNo, const QString& name, const QString& booklet);
} // namespace texts

} // namespace kuta::scoring
