// The question analyses: from the result table of an evaluated exam they count, for
// every booklet (and, by group, every group), subject and question, how many students
// marked each option, left the question blank or marked it invalidly, keep the
// question's key letter beside the counts and turn every count into a percentage of
// the students who sat that booklet (in that group). The results replace the rows of
// the type's question-analysis table, which the analysis previews print.
//
// One run serves every analysis; what differs is a row of the member table
// (analysisMembers()): the exam type and scope, the database and target table, the
// booklet and group fields, the options counted, the subjects with their answer, key
// and question-count fields, where the key letters come from and what a count that
// nobody raised stores.
//
// A member may name a booklet-mapped table beside its target (the DBS analyses): the
// booklets of a DBS exam may hold the same questions in different orders, and the
// exam's rows of PuanTablo give every booklet-A question its number in the booklets B
// to F. The mapped table has one row per booklet-A question (per group, by group), and
// every student's mark at his booklet's question q is counted on the row of the
// booklet-A question that bears the number q there (the first such question when two
// bear it); its percentages are of all the students (of the group), a blank booklet
// included, and no count of it is empty. Booklets other than A to F stay out of it.
//
// Contract of runQuestionAnalysis:
//  - It shows nothing and asks nothing; the caller maps the outcome to its texts.
//  - Nothing stored changes unless the outcome is Done: the exam number, the result
//    table and (for a member that reads them) the constants row with at least one
//    question count are checked first, the counting happens in memory, and then one
//    transaction replaces the target table (made anew from the catalogue layout, the
//    further fields a stored table has kept), so a refusal or a failed write keeps
//    the previous analysis whole. The mapped table is made anew in the same
//    transaction: a table that cannot be dropped fails the run and keeps both. The
//    member's further tables (madeWhenMissing) are made there too when missing.
//  - Every row records the exam it was counted for (S_No).
//  - It reports progress once per result row through the steps (paced), and
//    "Yüzdeler hesaplanıyor..." through steps.status before it writes.
#pragma once

#include "app/examtype.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace kuta::app {
class AppState;
}
namespace kuta::dao {
class Database;
}
namespace kuta::scoring {
struct EvaluationSteps;
}

namespace kuta::analysis {

enum class AnalysisScope { Whole, ByGroup };

// Where a question's key letter comes from: the key-string field of each result row
// (the student's booklet key), or the exam's row of the type's key table.
enum class KeySource { ResultRow, KeyRow };

// What a count that no student raised holds: empty (Null, its percentage empty too)
// or 0 (percentage 0).
enum class UnraisedCount { Null, Zero };

struct AnalysisSubject
{
    QString label;       // stored in SozelSayisal: "Sözel - 1", "Fen Bilgisi"
    QString answerField; // the student's marks in the result row
    // ResultRow: the key-string field of the result row. KeyRow: the key row's field,
    // "%1" standing for the booklet letter ("FenCev%1").
    QString keyField;
    // The constants row's field of the question count; empty: the member's count.
    QString countField;
    // Where question 1 stands in the answer and key strings, less 1 (two subjects may
    // share a string, the second from position 51).
    int offset = 0;
    // The label is the exam's course title (the constants row's Ders1 and Ders2), cut
    // to its first 15 characters. An empty label is stored as an empty (Null) field.
    bool courseLabel = false;
};

struct AnalysisMember
{
    app::ExamType type = app::ExamType::None; // Fen serves SBS as well (one exam)
    AnalysisScope scope = AnalysisScope::Whole;
    QString target;                        // the question-analysis table, in the type's database
    app::RecordsetMember keptRs = nullptr; // the kept recordset on the target, if any
    QString bookletField, groupField;      // fields of the result row (group: by group only)
    QString options;                       // options counted, in the order of their counts
    QString keyBooklets;                   // KeyRow: the booklets the key row gives
    std::vector<AnalysisSubject> subjects; // in the order their rows are added
    KeySource keySource = KeySource::ResultRow;
    int questions = 0; // the question count of every subject, or the most a constants count gives
    UnraisedCount unraised = UnraisedCount::Null;
    QString readOrder;     // fields the result rows are read in the order of; empty: stored order
    QString mapped;        // the booklet-mapped table beside the target (one subject), if any
    QString mappedPreview; // the preview of the mapped table
    // Tables of the catalogue every run makes when missing (an existing one keeps its
    // layout and rows): the YGS runs make both YGS tables, so either preview finds its own.
    QStringList madeWhenMissing;
};

// The open database of a type's tables (kbr.mdb or dbs.mdb); null while it is closed.
dao::Database* databaseOf(app::AppState& state, app::ExamType type);

// Every analysis built, one row per exam type and scope.
const std::vector<AnalysisMember>& analysisMembers();
// The member of a type and scope (SBS finds Fen's), or null while none is built.
const AnalysisMember* analysisMember(app::ExamType type, AnalysisScope scope);

enum class AnalysisOutcome {
    Done,
    NoAnalysis,   // the type has no analysis of that scope (yet)
    NoExamNumber, // no current exam number
    NotEvaluated, // the result table is missing
    NoConstants,  // no constants row, or no question count in it (0 or empty)
    WriteFailed,  // the write failed and was rolled back
};

struct AnalysisResult
{
    AnalysisOutcome outcome = AnalysisOutcome::NoAnalysis;
    qint64 students = 0; // result rows read
    int rows = 0;        // target rows written
    int mappedRows = 0;  // rows of the mapped table written
    QString detail;      // the reason of a failed write
};

AnalysisResult runQuestionAnalysis(app::AppState& state, app::ExamType type, AnalysisScope scope,
                                   const scoring::EvaluationSteps& steps);

namespace texts {
inline const QString Running = QStringLiteral("Soru Analizi yapılıyor...");
inline const QString Percentages = QStringLiteral("Yüzdeler hesaplanıyor...");
inline const QString NoExamNumber = QStringLiteral("Sınav no girilmedi");
inline const QString NotEvaluated = QStringLiteral("Bu sınav değerlendirilmemiş");
inline const QString NoConstants = QStringLiteral("Bu sınava ait sabit değerler girilmemiş.");
inline const QString WriteFailed = QStringLiteral("Soru analizi yazılamadı; önceki analiz korundu.");
inline const QString Ask = QStringLiteral("Hesaplanacak mı?");
} // namespace texts

} // namespace kuta::analysis
