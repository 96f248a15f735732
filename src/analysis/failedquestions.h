// The lists of the students who failed one question of the current Fen/SBS, ÖSS or DBS
// exam, as plain functions over the data layer: what a request holds, how the typed
// question number is read, the rule that says a student failed a question, the row filter
// the list preview selects with, and the DBS workbook of a range of questions.
//
// Contract:
//  - A question is read as a whole number (blanks around it allowed) from 1 to the kind's
//    limit (Fen/SBS 30, ÖSS 90, DBS 120); anything else (a range, "12a", "1.5", "") is no
//    question. A DBS range is two such numbers around the first "-" ("11 - 20", "21-25");
//    a range whose first number is above its last holds no question.
//  - A student failed a question when its key character is an answer-key code (A..O) and
//    CheckAnswer does not accept the mark in upper case: a wrong option, a blank or an
//    invalid mark. A cancelled ("X"), blank or other key character lists nobody. A key or
//    mark string too short for the question reads a blank there; a key or mark field
//    without a value (Null) lists the student under no question.
//  - The list preview keeps the rows of the chosen booklet whose student failed the
//    question; the workbook lists every booklet, by the same rule.
//  - The workbook opens the exam's DBS result table first and stops with NotEvaluated when
//    it is missing; it is written whole (temporary file renamed into place) or not at all.
#pragma once

#include "lists/exports.h"
#include "platform/report/engine.h"

#include <QList>
#include <QString>

#include <optional>

namespace kuta::dao {
class Database;
}

namespace kuta::analysis {

// The list's source: its number is the value the preview chooses its report by.
enum class FailedListKind { FenSbs = 0, Oss = 1, Dbs = 2 };

// A subject (ÖSS: a part) of a list: the item of the subject box, the result-table fields
// of the marks and of the key of the student's booklet.
struct FailedSubject
{
    QString item;
    QString marks;
    QString key;
};

// The subjects of a kind in the order of its subject box; DBS has one without an item.
const QList<FailedSubject>& failedSubjects(FailedListKind kind);
// The highest question number of a kind.
int failedQuestionLimit(FailedListKind kind);

std::optional<int> failedQuestionNumber(const QString& typed, FailedListKind kind);

struct QuestionRange
{
    int first = 0;
    int last = 0;
};
std::optional<QuestionRange> failedQuestionRange(const QString& typed);

// True when the mark fails the question whose key character is `key`.
bool failedMark(QChar key, QChar mark);

// What the "Liste" buttons hand the list preview.
struct FailedQuestionRequest
{
    FailedListKind kind = FailedListKind::FenSbs;
    QString subject; // an item of failedSubjects(kind); empty for DBS
    QString booklet; // "A".."E"
    int question = 0;
};

// The start of the list's title: the subject (DBS: the institution), three blanks, the
// question number.
QString failedListTitle(const FailedQuestionRequest& request, const QString& dbsInstitution);

// The rows of the list: the booklet's rows (its letter without blanks) whose student failed
// the question of the subject, read from the report's fields of that subject. A subject the
// kind lacks keeps no row.
report::Report::RowFilter failedRowFilter(const FailedQuestionRequest& request);

// The DBS workbook (sheet "Karvel"): the exam's title in row 2, then per question of the
// range a block from row 4 on: its title, the headings two rows below and the failing
// students in the order of the index GrupNo (stored order without it), numbered from 1;
// one empty row between blocks.
struct FailedWorkbookTexts
{
    QString examDate; // DbsExamDate
    QString logoFile; // logo.bmp when it exists, else empty
};
lists::ExportResult writeFailedQuestionWorkbook(dao::Database& dbsDb, const QString& examNo,
                                                QuestionRange range, const FailedWorkbookTexts& texts,
                                                const QString& path);

} // namespace kuta::analysis
