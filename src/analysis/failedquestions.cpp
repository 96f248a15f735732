/*
 * Holds the rules behind the failed-question lists as free functions: the subject tables of each
 * kind, the reading of a typed question or range against the kind's limit, the wrong-answer test,
 * the title and row filter of the preview, and the DBS workbook writer. A typed number goes
 * through wholeNumber, then withinLimit. Both the preview filter and the workbook decide each
 * student with failedQuestion, which passes over Null fields and hands the question's key and mark
 * characters to failedMark.
 */
#include "analysis/failedquestions.h"

#include "platform/dao/dao.h"
#include "platform/office/xlsx.h"
#include "platform/text/turkish.h"
#include "platform/text/vb.h"
#include "scoring/answercheck.h"

namespace kuta::analysis {

namespace {

// A whole number with blanks around it, or none.
std::optional<int> wholeNumber(const QString& typed)
{
    const QString digits = text::Trim(typed);
    // More than four characters is refused before conversion, so Val never meets a long digit run.
    // For example, " 12 " reads as 12, while "1.5" and "-3" are refused by the digit check.
    if (digits.isEmpty() || digits.size() > 4)
        return std::nullopt;
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return int(text::Val(digits));
}

std::optional<int> withinLimit(std::optional<int> n, int limit)
{
    // Example for DBS: 0 and 121 give no question, while 1 and 120 are kept.
    if (!n || *n < 1 || *n > limit)
        return std::nullopt;
    return n;
}

const FailedSubject* findSubject(FailedListKind kind, const QString& item)
{
    for (const FailedSubject& s : failedSubjects(kind))
        if (s.item == item)
            return &s;
    return nullptr;
}

// Whether the student of a result row failed question q: a marks or key field without a
// value (Null) lists him under no question, as the row of a student who has no marks in
// the subject has nothing to compare; otherwise failedMark on the question's characters.
bool failedQuestion(const QVariant& key, const QVariant& marks, int q)
{
    // A Null or missing key or marks value means there is nothing to compare, so the student fails
    // no question.
    if (!key.isValid() || key.isNull() || !marks.isValid() || marks.isNull())
        return false;
    return failedMark(scoring::charAt(key.toString(), q), scoring::charAt(marks.toString(), q));
}

} // namespace

const QList<FailedSubject>& failedSubjects(FailedListKind kind)
{
    static const QList<FailedSubject> fen{{"Fen Bilgisi", "e_cevfen", "Dfen"},
                                          {"Matematik", "e_cevmat", "Dmat"},
                                          {"Türkçe", "e_cevtur", "Dtur"},
                                          {"Sosyal Bilgiler", "e_cevsos", "Dsos"},
                                          {"Yab. Dil", "e_ceving", "Ding"}};
    static const QList<FailedSubject> oss{{"Sözel - 1", "c_soz1", "D_soz1"},
                                          {"Sayısal - 1", "c_SAY1", "D_SAY1"},
                                          {"Sözel - 2", "c_soz2", "D_soz2"},
                                          {"Sayısal - 2", "c_SAY2", "D_SAY2"}};
    static const QList<FailedSubject> dbs{{QString(), "E_CevSos", "E_CevFen"}};
    // Any value outside FenSbs and Oss, DBS included, falls through to the single DBS subject.
    switch (kind) {
    case FailedListKind::FenSbs: return fen;
    case FailedListKind::Oss: return oss;
    case FailedListKind::Dbs: break;
    }
    return dbs;
}

int failedQuestionLimit(FailedListKind kind)
{
    // The limit is indexed by the enum's number, Fen/SBS 0, ÖSS 1, DBS 2, so these values must
    // stay in that order.
    static const int limits[] = {30, 90, 120};
    return limits[int(kind)];
}

std::optional<int> failedQuestionNumber(const QString& typed, FailedListKind kind)
{
    return withinLimit(wholeNumber(typed), failedQuestionLimit(kind));
}

std::optional<QuestionRange> failedQuestionRange(const QString& typed)
{
    // Only the first dash splits the text. Each side is read on its own, so "11 - 20" and "21-25"
    // both give a range, while "5-" gives none.
    const int dash = typed.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return std::nullopt;
    const int limit = failedQuestionLimit(FailedListKind::Dbs);
    const auto first = withinLimit(wholeNumber(typed.left(dash)), limit);
    const auto last = withinLimit(wholeNumber(typed.mid(dash + 1)), limit);
    if (!first || !last)
        return std::nullopt;
    return QuestionRange{*first, *last};
}

bool failedMark(QChar key, QChar mark)
{
    // "X" (cancelled) is right for everyone and a blank key is no question: CheckAnswer
    // rates neither, nor any other character that is no key code.
    return scoring::CheckAnswer(key, text::UpperCaseChar(mark)) == scoring::Wrong;
}

QString failedListTitle(const FailedQuestionRequest& request, const QString& dbsInstitution)
{
    const QString subject = request.kind == FailedListKind::Dbs ? dbsInstitution : request.subject;
    // For example, Matematik and question 12 give "Matematik   12".
    return subject + "   " + QString::number(request.question);
}

report::Report::RowFilter failedRowFilter(const FailedQuestionRequest& request)
{
    const FailedSubject* subject = findSubject(request.kind, request.subject);
    // A subject the kind lacks gives a filter that refuses every row, so the list comes out empty.
    if (!subject)
        return [](const report::DataTable&, int) { return false; };
    // ÖSS keeps its booklet letter in "kt", while the other kinds use "e_kt". The stored letter is
    // trimmed before the exact comparison.
    const QString bookletField = request.kind == FailedListKind::Oss ? "kt" : "e_kt";
    const QString marksField = subject->marks, keyField = subject->key;
    const QString booklet = request.booklet;
    const int q = request.question;
    // Everything is captured by value, so the filter stays usable after the request is gone.
    return [=](const report::DataTable& rows, int row) {
        if (text::Trim(rows.value(row, bookletField).toString()) != booklet)
            return false;
        return failedQuestion(rows.value(row, keyField), rows.value(row, marksField), q);
    };
}

lists::ExportResult writeFailedQuestionWorkbook(dao::Database& dbsDb, const QString& examNo,
                                                QuestionRange range, const FailedWorkbookTexts& texts,
                                                const QString& path)
{
    lists::ExportResult result;
    const QString table = lists::findResultTable(dbsDb, QStringLiteral("oss"), examNo);
    // An empty table name, meaning the exam has no result table, and a table that fails to open
    // both end in NotEvaluated before any file is written.
    auto rs = table.isEmpty() ? nullptr : dbsDb.openTable(table);
    if (!rs) {
        result.outcome = lists::ExportOutcome::NotEvaluated;
        return result;
    }
    rs->setIndex(QStringLiteral("GrupNo")); // a missing index leaves the stored order

    office::XlsxWriter book(path, QStringLiteral("Karvel"));
    book.setMargins(35, 25, 40, 35);
    if (!texts.logoFile.isEmpty())
        book.insertPicture(texts.logoFile, 250, 13, 75, 75);
    book.writeText(2, 1,
                   texts.examDate + " tarihinde yapılan " + examNo.trimmed() + " numaralı DBS Deneme Sınavı",
                   true);
    struct Column
    {
        const char* heading;
        double width;
    };
    static const Column columns[] = {{"Sıra", 5.86}, {"Grup", 5.86}, {"No", 17.86}, {"Ad Soyad", 27.86}};
    for (int c = 0; c < 4; ++c)
        book.setColumnWidth(c + 1, columns[c].width);
    // Example: for questions 1 and 2, with three failures on question 1, the first title goes in
    // row 4, its headings in row 6 and its students in rows 7–9. The next title lands in row 11,
    // leaving row 10 empty.
    int r = 4;
    for (int q = range.first; q <= range.last; ++q) {
        book.writeText(r, 1, QString::number(q) + ". soruyu yapamayan öğrenci listesi", true);
        for (int c = 0; c < 4; ++c)
            book.writeText(r + 2, c + 1, QString::fromUtf8(columns[c].heading), true);
        int n = 0;
        // Each question of the range scans the whole table again, from its first row.
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            if (!failedQuestion(rs->value("E_CevFen"), rs->value("E_CEVSOS"), q))
                continue;
            const int row = r + 3 + n;
            book.writeNumber(row, 1, ++n);
            book.writeValue(row, 2, rs->value("E_Grno"));
            book.writeValue(row, 3, rs->value("E_DERNO"));
            book.writeValue(row, 4, rs->value("E_Adi"));
        }
        // The count adds up failures across the questions, so a student who failed two questions
        // counts twice.
        result.rows += n;
        r += n + 4;
    }
    QString error;
    // A failed close reports WriteFailed with the writer's error text; otherwise the outcome is
    // left as it was.
    if (!book.close(&error)) {
        result.outcome = lists::ExportOutcome::WriteFailed;
        result.error = error;
    }
    return result;
}

} // namespace kuta::analysis
