// The two result reports mailed to a parent: the plain-text account of a student's
// Fen/SBS result and the HTML page with its score table, answer rows and score chart.
// Both are plain functions of one result row and the exam's context; they touch no
// file, window or database, so that the same row always gives the same bytes.
//
// Contract:
//  - A ResultRow knows which fields the result table has: a field it lacks is "missing"
//    (the step that reads it is left out), a field it has may hold Null.
//  - Numbers in the text report and counts in the page use plainNumberText; scores,
//    nets and rates use the Turkish patterns "#0.000" and "#0.00" whatever the locale.
//    The page rounds (half away from zero) and halves for the bars a stored number as
//    the text report writes it, so that both reports agree on every number.
//  - Text values put into the page are HTML-escaped (& < > "); every other byte of a
//    value is copied unchanged.
//  - Lines end with CR LF; the texts carry no final line break (the writer adds it).
#pragma once

#include <QAnyStringView>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

namespace kuta::dao {
class Recordset;
}

namespace kuta::mail {

// One row of a result table: its fields by name, without regard to case.
class ResultRow
{
public:
    class Reader;

    ResultRow() = default;
    // The current row of a recordset (every field of its table).
    static ResultRow fromRecordset(const dao::Recordset& rs);
    // A row given by hand: a field not named is missing; a null QVariant is Null.
    static ResultRow fromMap(const QVariantMap& values);

    bool has(QAnyStringView field) const;
    // The value; nullopt when the table lacks the field, a null QVariant for Null.
    std::optional<QVariant> value(QAnyStringView field) const;

private:
    struct Fields;
    int place(QAnyStringView field) const; // -1 when missing

    std::shared_ptr<const Fields> fields_; // the names, shared by the rows of one table
    QVariantList values_;                  // in the places the names give
};

// Reads the current rows of one recordset: the names of its fields are sorted once,
// not for every row.
class ResultRow::Reader
{
public:
    explicit Reader(const dao::Recordset& rs);
    ResultRow current() const;

private:
    const dao::Recordset& rs_;
    std::shared_ptr<const Fields> fields_;
};

// The plain number form: a blank (or "-") then the value with "." as decimal mark,
// no zero before the mark below 1, at most 7 significant digits (0.5 gives " .5",
// -0.25 gives "-.25", 12 gives " 12").
QString plainNumberText(double value);

// The text report of one student, from its leading empty line to "---Mesaj Sonu---".
QString textResultReport(const ResultRow& row);

// One earlier exam's column of the score chart.
struct ChartColumn
{
    bool found = false;    // the exam's table was read and the student has a row in it
    bool hasScore = false; // that table has E_TOPPUAN
    QVariant score;        // its E_TOPPUAN (null: no value)
    QString dateLabel;     // the list item's text from its sixth character on
};

struct PageContext
{
    QString institutionName; // FenInstitutionName
    QString examDate;        // FenExamDate
    int rowCount = 0;        // rows of the result table
    // Question counts as the exam's context holds them: science, mathematics,
    // Turkish, social studies, foreign language.
    QString scienceCount, mathCount, turkishCount, socialCount, englishCount;
    // The picture server's base address ("http://okul.example.com"); the chart's
    // pictures are its "/eposta/<file>". Empty for none: the pictures are then sent
    // inside the message and the page names them "cid:<file>@kuta.eposta".
    QString pictureBase;
    std::vector<ChartColumn> earlier; // the first three chosen exams, in list order
};

// The HTML page of one student: head, heading block, score table, answer rows,
// success rates, score chart, "</BODY></HTML>".
QString htmlResultPage(const ResultRow& row, const PageContext& context);

// The Content-ID of a chart picture sent inside the message ("yesil.jpg@kuta.eposta"),
// and the address the page gives a chart picture: on the picture server, or that
// Content-ID as a "cid:" address when there is none.
QString chartPictureContentId(QStringView file);
QString chartPictureAddress(const PageContext& context, QStringView file);

// A report as its file holds it: the text and one CR LF, in code page 1254.
QByteArray reportFileBytes(const QString& text);

// Text escaped for the page: & < > " become entities.
QString htmlEscaped(const QString& text);

} // namespace kuta::mail
