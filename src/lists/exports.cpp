/*
 * Writes exam results from result tables to text files and workbooks: DBS score lines, DBS answer
 * marks, DBS ranked lists, number-and-points sheets, the Fen results sheet and the TANI course
 * sheet. Each writer finds its table through findResultTable and openResult, and a missing table
 * gives NotEvaluated with no file. Some writers then require a sort index. Cells come through
 * CellField, which rounds single-precision fields to seven digits. Lists end with an averages row
 * of formulas. closed saves the workbook and turns a save failure into WriteFailed, and the rows
 * counted so far are kept.
 */
#include "lists/exports.h"

#include "db/tanicourses.h"
#include "platform/dao/dao.h"
#include "platform/office/xlsx.h"
#include "platform/text/codepage.h"
#include "platform/text/files.h"
#include "platform/text/vb.h"

#include <charconv>
#include <cmath>

namespace kuta::lists {

namespace {

struct OpenedTable
{
    std::unique_ptr<dao::Recordset> rs;
    ExportResult result;
};

// An empty name or a table that fails to open both give NotEvaluated and a null recordset; callers
// return the result at once.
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

// A single-precision number by its shortest decimal of seven digits (87.4 rather than
// 87.40000152), as the workbook gets it.
double singleValue(double value)
{
    // The float is printed with seven significant digits and read back as a double. If parsing
    // fails, out keeps the unrounded value.
    char digits[32];
    const auto written =
        std::to_chars(digits, digits + sizeof digits, float(value), std::chars_format::general, 7);
    double out = value;
    std::from_chars(digits, written.ptr, out);
    return out;
}

// A field of the result table as the workbook gets it: its ordinal, found once, and
// whether it holds single-precision numbers.
struct CellField
{
    int ordinal = -1;
    bool single = false;
    CellField() = default;
    // The ordinal and the type are looked up once, so loops over many rows avoid a lookup by name
    // per cell.
    CellField(const dao::Recordset& rs, const QString& field) : ordinal(rs.fieldOrdinal(field))
    {
        const auto info = rs.fieldInfo(field);
        single = info && info->type == dao::FieldType::Single;
    }
    QVariant value(const dao::Recordset& rs) const
    {
        const QVariant v = rs.value(ordinal);
        // A null value stays null, so the cell is written as whatever writeValue does with null
        // rather than as zero.
        return single && !v.isNull() ? QVariant(singleValue(v.toDouble())) : v;
    }
};

QVariant cellValue(const dao::Recordset& rs, const QString& field)
{
    return CellField(rs, field).value(rs);
}

// The row under a list's students: a label and, in each column from `first` to `last`,
// the sum of the column's student rows divided by their number, as a formula. An exam
// without students would divide by zero: no row then.
struct AveragesRow
{
    int firstRow, lastRow; // the student rows
    int labelColumn;
    QString label;
    int first, last;
    QString numberFormat;
};

void writeAverages(office::XlsxWriter& book, const AveragesRow& a)
{
    // Without student rows, lastRow is firstRow minus one and n is zero, so no row is written.
    // With rows 8 to 30, n is 23 and column E gets "=SUM(E8:E30)/23" in row 31.
    const int n = a.lastRow - a.firstRow + 1;
    if (n <= 0)
        return;
    const int row = a.lastRow + 1;
    book.writeText(row, a.labelColumn, a.label);
    for (int c = a.first; c <= a.last; ++c) {
        const QString letter = office::XlsxWriter::columnLetter(c);
        book.writeFormula(
            row, c, QStringLiteral("=SUM(%1%2:%1%3)/%4").arg(letter).arg(a.firstRow).arg(a.lastRow).arg(n),
            a.numberFormat);
    }
}

ExportResult closed(office::XlsxWriter& book, ExportResult result)
{
    QString error;
    // A failed save replaces the outcome but keeps the row count already gathered.
    if (!book.close(&error)) {
        result.outcome = ExportOutcome::WriteFailed;
        result.error = error;
    }
    return result;
}

} // namespace

QString findResultTable(dao::Database& db, const QString& prefix, const QString& examNo)
{
    // A blank number finds nothing, because every candidate would be the bare prefix.
    const QString number = examNo.trimmed();
    if (number.isEmpty())
        return {};
    // Exact names are tried first: the number as given, then trimmed, then padded to four. For
    // prefix "oss" and "12", these are "oss12", "oss12" and "oss12  ". After that comes a
    // case-insensitive scan for a name whose remaining part, trimmed, is "12".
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
    // Rounds half away from zero, so 87.5 gives 88 and -2.5 gives -3.
    const double rounded = points < 0 ? -std::floor(-points + 0.5) : std::floor(points + 0.5);
    // Positive scores are padded to three digits and negative ones to two after the sign. So 7
    // gives "007" and -7 gives "-07". With number "123456", length 4 and 87.5 points, the line is
    // "1234=088".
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
    // The text is encoded with the code page and written in one step. On failure the row count
    // stays, but the outcome is WriteFailed.
    if (!text::writeFileAtomically(path, text::encode(text), &error)) {
        t.result.outcome = ExportOutcome::WriteFailed;
        t.result.error = error;
    }
    return t.result;
}

QString dbsMark(QChar mark)
{
    // A blank answer gives an empty mark, and the caller writes no cell for it.
    if (mark == QLatin1Char(' '))
        return {};
    const int code = text::encodeChar(mark);
    // A mark whose code-page code is from 64 to 90 gives "D", and any other non-blank mark gives
    // "Y".
    return code >= 64 && code <= 90 ? QStringLiteral("D") : QStringLiteral("Y");
}

ExportResult writeMemWorkbook(dao::Database& dbsDb, const QString& examNo, const QString& path)
{
    OpenedTable t = openResult(dbsDb, QStringLiteral("oss"), examNo);
    if (!t.rs)
        return t.result;
    // Without the GrupSos index, no workbook is created and the result names the missing index.
    if (!t.rs->setIndex(QStringLiteral("GrupSos")))
        return {ExportOutcome::MissingIndex, 0, QStringLiteral("GrupSos")};
    office::XlsxWriter book(path, QStringLiteral("Karvel"));
    book.writeText(1, 1, QStringLiteral("Grup"), true);
    book.writeText(1, 2, QStringLiteral("Adı Soyadı"), true);
    // There are always twenty-five question headings, whatever the exam's length.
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
    // Blanks are counted as the question count minus right and wrong. With 20 questions, 12 right
    // and 5 wrong, the cell holds 3.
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
    // The averages cover columns 5 to 9, from right answers through points, with the label in the
    // name column.
    writeAverages(book,
                  {kHeadingRow + 1, row, 4, QStringLiteral("ORTALAMALAR"), 5, 9, QStringLiteral("#0.00")});
    return closed(book, t.result);
}

ExportResult writeDbsNumberPoints(dao::Database& dbsDb, const QString& examNo, const QString& sortIndex,
                                  const DbsNumberPointsTexts& texts, const QString& path)
{
    OpenedTable t = openResult(dbsDb, QStringLiteral("oss"), examNo);
    if (!t.rs)
        return t.result;
    // Here the sort index is required, unlike in the other DBS list, and a missing one writes no
    // file.
    if (!t.rs->setIndex(sortIndex))
        return {ExportOutcome::MissingIndex, 0, sortIndex};

    office::XlsxWriter book(path, QStringLiteral("Karvel"));
    book.writeText(1, 1, texts.institution, true);
    book.writeText(2, 1, texts.title, true);
    book.writeText(3, 1, QStringLiteral("Sıralama Şekli"));
    book.writeText(3, 2, texts.sortCaption);
    book.writeText(4, 1, texts.courseTitle, true);
    book.setColumnWidth(1, 16.57);
    book.setColumnWidth(2, 8.43);
    book.writeText(kNumberPointsHeadingRow, 1, QStringLiteral("No"), true);
    book.writeText(kNumberPointsHeadingRow, 2, QStringLiteral("Puan"), true);
    const CellField number(*t.rs, QStringLiteral("E_DERNO")), points(*t.rs, QStringLiteral("E_SOSPUAN"));
    int row = kNumberPointsHeadingRow;
    for (t.rs->moveFirst(); !t.rs->eof(); t.rs->moveNext()) {
        ++row;
        book.writeValue(row, 1, number.value(*t.rs));
        book.writeValue(row, 2, points.value(*t.rs), QStringLiteral("#0.00"));
        ++t.result.rows;
    }
    return closed(book, t.result);
}

// Workbook columns follow this order. The headings list in writeFenResultsWorkbook is indexed by
// the same position and must stay the same length.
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
    office::XlsxWriter book(path, QStringLiteral("Karvel"));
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

ExportResult writeTaniExcelList(dao::Database& mainDb, const QString& examNo, const TaniListTexts& texts,
                                const QString& path)
{
    OpenedTable t = openResult(mainDb, QStringLiteral("tani"), examNo);
    if (!t.rs)
        return t.result;
    if (!t.rs->setIndex(QStringLiteral("E_DERNO")))
        return {ExportOutcome::MissingIndex, 0, QStringLiteral("E_DERNO")};

    office::XlsxWriter book(path, QStringLiteral("KARVEL"));
    book.setMargins(35, 25, 40, 35);
    if (!texts.logoFile.isEmpty())
        book.insertPicture(texts.logoFile, 13, 13, 75, 75);
    book.setColumnWidth(2, 10.29);
    book.setColumnWidth(3, 20.29);
    // Each course takes four adjacent columns, starting at column D.
    constexpr int kFirstBlock = 4, kLastColumn = kFirstBlock + 4 * db::kTaniCourses - 1; // D .. AA
    for (int c = kFirstBlock; c <= kLastColumn; ++c)
        book.setColumnWidth(c, 5.86);
    book.writeText(4, 3, texts.examDate + " tarihinde yapılan " + examNo.trimmed() + " numaralı sınav");

    constexpr int kHeadingRow = 8;
    const QString scoreFormat = QStringLiteral("#,##0.00");
    book.writeText(kHeadingRow, 1, QStringLiteral("Sıra"), true);
    book.writeText(kHeadingRow, 2, QStringLiteral("No"), true);
    book.writeText(kHeadingRow, 3, QStringLiteral("Ad Soyad"), true);
    struct Block
    {
        CellField fields[4]; // right, wrong, net, score
    };
    std::vector<Block> blocks;
    for (int b = 0; b < db::kTaniCourses; ++b) {
        // kTaniSheetCourses gives the 1-based course number of each block. That number picks both
        // the course's fields and its caption in texts.courses.
        const int number = kTaniSheetCourses[b];
        const db::TaniCourse& course = db::taniCourse(number);
        blocks.push_back(
            {{CellField(*t.rs, QLatin1String(course.right)), CellField(*t.rs, QLatin1String(course.wrong)),
              CellField(*t.rs, QLatin1String(course.net)), CellField(*t.rs, QLatin1String(course.score))}});
        const int column = kFirstBlock + 4 * b;
        book.writeText(kHeadingRow - 1, column, texts.courses[size_t(number - 1)]);
        const char* headings[] = {"D", "Y", "N", "P"};
        for (int k = 0; k < 4; ++k)
            book.writeText(kHeadingRow, column + k, QLatin1String(headings[k]), true);
    }

    // The row number in column 1 comes from the running count, so it follows the E_DERNO order.
    const CellField number(*t.rs, QStringLiteral("E_DERNO")), name(*t.rs, QStringLiteral("E_Adi"));
    int row = kHeadingRow;
    for (t.rs->moveFirst(); !t.rs->eof(); t.rs->moveNext()) {
        ++row;
        book.writeNumber(row, 1, ++t.result.rows);
        book.writeValue(row, 2, number.value(*t.rs));
        book.writeValue(row, 3, name.value(*t.rs));
        for (int b = 0; b < db::kTaniCourses; ++b)
            for (int k = 0; k < 4; ++k)
                book.writeValue(row, kFirstBlock + 4 * b + k, blocks[size_t(b)].fields[k].value(*t.rs),
                                k == 3 ? scoreFormat : QString());
    }
    // The averages span every course column, with the label in the name column.
    writeAverages(book, {kHeadingRow + 1, row, 3, QStringLiteral("Ortalamalar"), kFirstBlock, kLastColumn,
                         scoreFormat});
    return closed(book, t.result);
}

} // namespace kuta::lists
