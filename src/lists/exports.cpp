#include "lists/exports.h"

#include "platform/dao/dao.h"
#include "platform/office/xlsx.h"
#include "platform/text/codepage.h"
#include "platform/text/files.h"
#include "platform/text/vb.h"

#include <cmath>

namespace kuta::lists {

namespace {

struct OpenedTable
{
    std::unique_ptr<dao::Recordset> rs;
    ExportResult result;
};

OpenedTable openResult(dao::Database& db, const QString& prefix, const QString& examNo)
{
    OpenedTable t;
    const QString name = findResultTable(db, prefix, examNo);
    if (!name.isEmpty())
        t.rs = db.openTable(name);
    if (!t.rs)
        t.result.outcome = ExportOutcome::NotEvaluated;
    return t;
}

// A value as the workbook gets it: single-precision numbers by their shortest decimal
// (87.4 rather than 87.40000152).
QVariant cellValue(const dao::Recordset& rs, const QString& field)
{
    const QVariant v = rs.value(field);
    const auto info = rs.fieldInfo(field);
    if (!v.isNull() && info && info->type == dao::FieldType::Single)
        return QString::number(v.toFloat(), 'g', 7).toDouble();
    return v;
}

ExportResult closed(office::XlsxWriter& book, ExportResult result)
{
    QString error;
    if (!book.close(&error)) {
        result.outcome = ExportOutcome::WriteFailed;
        result.error = error;
    }
    return result;
}

} // namespace

QString findResultTable(dao::Database& db, const QString& prefix, const QString& examNo)
{
    const QString number = examNo.trimmed();
    if (number.isEmpty())
        return {};
    for (const QString& candidate : {prefix + examNo, prefix + number, prefix + number.leftJustified(4)})
        if (db.tableExists(candidate))
            return candidate;
    for (const QString& name : db.tableNames())
        if (name.startsWith(prefix, Qt::CaseInsensitive) && name.mid(prefix.size()).trimmed() == number)
            return name;
    return {};
}

QString dbsScoreLine(const QString& studentNo, double points, int numberLength)
{
    const double rounded = points < 0 ? -std::floor(-points + 0.5) : std::floor(points + 0.5);
    QString digits = QString::number(qint64(std::fabs(rounded))).rightJustified(rounded < 0 ? 2 : 3, '0');
    if (rounded < 0)
        digits.prepend('-');
    return studentNo.left(numberLength) + "=" + digits;
}

ExportResult writeDbsScoreText(dao::Database& dbsDb, const QString& examNo, int numberLength,
                               const QString& path)
{
    OpenedTable t = openResult(dbsDb, QStringLiteral("oss"), examNo);
    if (!t.rs)
        return t.result;
    QString text;
    for (t.rs->moveFirst(); !t.rs->eof(); t.rs->moveNext()) {
        text +=
            dbsScoreLine(t.rs->text("E_DERNO"), t.rs->value("E_SOSPUAN").toDouble(), numberLength) + "\r\n";
        ++t.result.rows;
    }
    QString error;
    if (!text::writeFileAtomically(path, text::encode(text), &error)) {
        t.result.outcome = ExportOutcome::WriteFailed;
        t.result.error = error;
    }
    return t.result;
}

QString dbsMark(QChar mark)
{
    if (mark == QLatin1Char(' '))
        return {};
    const int code = text::encodeChar(mark);
    return code >= 64 && code <= 90 ? QStringLiteral("D") : QStringLiteral("Y");
}

ExportResult writeMemWorkbook(dao::Database& dbsDb, const QString& examNo, const QString& path)
{
    OpenedTable t = openResult(dbsDb, QStringLiteral("oss"), examNo);
    if (!t.rs)
        return t.result;
    if (!t.rs->setIndex(QStringLiteral("GrupSos")))
        return {ExportOutcome::MissingIndex, 0, QStringLiteral("GrupSos")};
    office::XlsxWriter book(path);
    book.writeText(1, 1, QStringLiteral("Grup"), true);
    book.writeText(1, 2, QStringLiteral("Adı Soyadı"), true);
    for (int q = 1; q <= 25; ++q)
        book.writeText(1, 2 + q, QString::number(q), true);
    int row = 1;
    for (t.rs->moveFirst(); !t.rs->eof(); t.rs->moveNext()) {
        ++row;
        book.writeValue(row, 1, t.rs->value("E_Grno"));
        book.writeValue(row, 2, t.rs->value("E_Adi"));
        const QString marks = t.rs->text("E_CEVSOS");
        // An exam of fewer questions leaves the columns past its last one empty.
        for (int q = 0; q < 25 && q < marks.size(); ++q) {
            const QString mark = dbsMark(marks.at(q));
            if (!mark.isEmpty())
                book.writeText(row, 3 + q, mark);
        }
        ++t.result.rows;
    }
    return closed(book, t.result);
}

ExportResult writeDbsExcelList(dao::Database& dbsDb, const QString& examNo, const QString& sortIndex,
                               const DbsListTexts& texts, const QString& path)
{
    OpenedTable t = openResult(dbsDb, QStringLiteral("oss"), examNo);
    if (!t.rs)
        return t.result;
    t.rs->setIndex(sortIndex); // a missing index leaves the stored order

    office::XlsxWriter book(path, QStringLiteral("Karvel"));
    book.setMargins(35, 25, 40, 35);
    if (!texts.logoFile.isEmpty())
        book.insertPicture(texts.logoFile, 400, 13, 75, 75);
    book.writeText(2, 1, texts.examDate + " tarihinde yapılan " + texts.description, true);
    struct Column
    {
        const char* heading;
        double width;
    };
    static const Column columns[] = {{"Sıra", 5.71},  {"Grup", 4.57},   {"No", 16.57},  {"Adı Soyadı", 22.29},
                                     {"Doğru", 5.29}, {"Yanlış", 5.29}, {"Boş", 5.29},  {"Net", 5.29},
                                     {"Puan", 8.43},  {"Grup", 5.57},   {"Genel", 5.57}};
    constexpr int kHeadingRow = 7;
    for (int c = 0; c < 11; ++c) {
        book.writeText(kHeadingRow, c + 1, QString::fromUtf8(columns[c].heading));
        book.setColumnWidth(c + 1, columns[c].width);
    }
    const double questions = text::Val(texts.questionCount);
    int row = kHeadingRow;
    for (t.rs->moveFirst(); !t.rs->eof(); t.rs->moveNext()) {
        ++row;
        const int n = ++t.result.rows;
        book.writeNumber(row, 1, n);
        book.writeValue(row, 2, t.rs->value("E_Grno"));
        book.writeValue(row, 3, t.rs->value("E_DERNO"));
        book.writeValue(row, 4, t.rs->value("E_Adi"));
        const QVariant right = cellValue(*t.rs, "E_SD");
        const QVariant wrong = cellValue(*t.rs, "E_SY");
        book.writeValue(row, 5, right);
        book.writeValue(row, 6, wrong);
        book.writeNumber(row, 7, questions - right.toDouble() - wrong.toDouble());
        book.writeValue(row, 8, cellValue(*t.rs, "E_SN"));
        book.writeValue(row, 9, cellValue(*t.rs, "E_SOSPUAN"));
        book.writeValue(row, 10, cellValue(*t.rs, "gder_sos"));
        book.writeValue(row, 11, cellValue(*t.rs, "der_sos"));
    }
    // The averages of an exam without students would divide by zero: no row then.
    const int n = t.result.rows;
    if (n > 0) {
        const int averages = row + 1;
        book.writeText(averages, 4, QStringLiteral("ORTALAMALAR"));
        for (int c = 5; c <= 9; ++c) {
            const QString letter = office::XlsxWriter::columnLetter(c);
            book.writeFormula(
                averages, c,
                QStringLiteral("=SUM(%1%2:%1%3)/%4").arg(letter).arg(kHeadingRow + 1).arg(row).arg(n),
                QStringLiteral("#0.00"));
        }
    }
    return closed(book, t.result);
}

const QStringList& fenWorkbookFields()
{
    static const QStringList fields{
        "E_Adi",   "E_Grno",  "E_DERNO",   "E_TelNo",   "E_TC",      "E_KT",      "E_FD",      "E_FY",
        "E_FN",    "E_MD",    "E_MY",      "E_MN",      "E_TD",      "E_TY",      "E_TN",      "E_SD",
        "E_SY",    "E_SN",    "E_FENPUAN", "E_MATPUAN", "E_TURPUAN", "E_SOSPUAN", "E_TOPPUAN", "der_fen",
        "der_mat", "der_tur", "der_sos",   "der_top",   "gder_fen",  "gder_mat",  "gder_tur"};
    return fields;
}

ExportResult writeFenResultsWorkbook(dao::Database& mainDb, const QString& examNo, const QString& sortIndex,
                                     const QString& path)
{
    OpenedTable t = openResult(mainDb, QStringLiteral("fen"), examNo);
    if (!t.rs)
        return t.result;
    t.rs->setIndex(sortIndex); // a missing index leaves the stored order
    static const QStringList headings{
        "Adı Soyadı",      "Grup",        "No",           "Telefon No",   "TC Kimlik No",  "Kitapçık",
        "Fen D",           "Fen Y",       "Fen N",        "Mat D",        "Mat Y",         "Mat N",
        "Türkçe D",        "Türkçe Y",    "Türkçe N",     "Sosyal D",     "Sosyal Y",      "Sosyal N",
        "Fen Puanı",       "Mat Puanı",   "Türkçe Puanı", "Sosyal Puanı", "Toplam Puan",   "Fen Sıra",
        "Mat Sıra",        "Türkçe Sıra", "Sosyal Sıra",  "Toplam Sıra",  "Fen Grup Sıra", "Mat Grup Sıra",
        "Türkçe Grup Sıra"};
    office::XlsxWriter book(path);
    const QStringList& fields = fenWorkbookFields();
    for (int c = 0; c < fields.size(); ++c)
        book.writeText(1, c + 1, headings.at(c), true);
    int row = 1;
    for (t.rs->moveFirst(); !t.rs->eof(); t.rs->moveNext()) {
        ++row;
        for (int c = 0; c < fields.size(); ++c)
            book.writeValue(row, c + 1, cellValue(*t.rs, fields.at(c)));
        ++t.result.rows;
    }
    return closed(book, t.result);
}

} // namespace kuta::lists
