// The TANI Excel list of a large exam against writing the same cells straight with
// libxlsxwriter: the export reads the result table in student-number order and writes the
// title, headings, 20,000 student rows of 27 cells and the averages; the direct writer
// writes the same cells from values already in memory.
//   build/bench/tani_export_bench [students]

#include "benchfolder.h"
#include "db/layouts.h"
#include "db/tanicourses.h"
#include "lists/exports.h"
#include "platform/dao/dao.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>

using namespace kuta;

namespace {

// Timed runs after the warm-up; the loop in main makes kRuns + 1 exports in all.
constexpr int kRuns = 3;

// Creates tani1 when missing and adds `students` rows in one transaction, each with s_no "1" and a
// right, wrong, net and score value for every TANI course. It returns false at once when the
// table, recordset, transaction or any update fails.
bool fillExam(dao::Database& db, int students)
{
    if (!db::ops::createTableWhenMissing(&db, db::taniResultLayout("tani1")))
        return false;
    auto rs = db.openTable("tani1");
    if (!rs || !db.beginTrans())
        return false;
    for (int s = 0; s < students; ++s) {
        rs->addNew();
        rs->setValue("s_no", "1");
        // The multiplier scatters the numbers so the export's sort has work to do. With 20000
        // students, 7919 and 20000 share no factor, so each number from 100000 to 119999 appears
        // exactly once.
        rs->setValue("E_DERNO", QString::number(100000 + (s * 7919) % students));
        rs->setValue("E_Adi", QString("ÖĞRENCİ %1").arg(s));
        rs->setValue("E_Grno", QString::number(s % 20));
        for (const db::TaniCourse& c : db::taniCourses()) {
            rs->setValue(c.right, (s + c.number) % 20);
            rs->setValue(c.wrong, (s * c.number) % 7);
            // Net is right minus a quarter of wrong. For example, s = 3 and course number 1 give
            // right 4, wrong 3 and net 4 − 0.75 = 3.25.
            rs->setValue(c.net, ((s + c.number) % 20) - ((s * c.number) % 7) / 4.0);
            rs->setValue(c.score, 12.5 + (s % 87) * 0.75 + c.number);
        }
        if (!rs->update())
            return false;
    }
    return db.commitTrans();
}

// The same cells written straight: numbers and texts from memory, the same formats.
qint64 writeDirect(const QString& path, const std::vector<std::vector<double>>& numbers,
                   const QStringList& names)
{
    // The timer starts before the workbook is created, so the time covers building the cells and
    // writing the file at close, as the export's time does.
    QElapsedTimer t;
    t.start();
    lxw_workbook* book = workbook_new(path.toUtf8().constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "KARVEL");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* score = workbook_add_format(book);
    format_set_num_format(score, "#,##0.00");
    // libxlsxwriter takes margins in inches, so point values are divided by 72; 35 points gives
    // about 0.486 inch.
    worksheet_set_margins(sheet, 35 / 72.0, 25 / 72.0, 40 / 72.0, 35 / 72.0);
    worksheet_set_column(sheet, 1, 1, 10.29, nullptr);
    worksheet_set_column(sheet, 2, 2, 20.29, nullptr);
    for (int c = 3; c < 27; ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), 5.86, nullptr);
    // Zero-based row 3, column 2 is cell C4, where the title goes.
    worksheet_write_string(sheet, 3, 2, "12.03.2026 tarihinde yapılan 1 numaralı sınav", nullptr);
    for (int c = 0; c < 27; ++c)
        worksheet_write_string(sheet, 7, lxw_col_t(c), "D", bold);
    const int n = int(numbers.size());
    for (int r = 0; r < n; ++r) {
        // Students start at zero-based row 8 (sheet row 9): column A holds the running number, B
        // the student number as text, C the name, and D to AA the 24 values.
        const lxw_row_t row = lxw_row_t(8 + r);
        worksheet_write_number(sheet, row, 0, r + 1, nullptr);
        worksheet_write_string(sheet, row, 1, QByteArray::number(100000 + r).constData(), nullptr);
        worksheet_write_string(sheet, row, 2, names[r].toUtf8().constData(), nullptr);
        for (int c = 0; c < 24; ++c)
            worksheet_write_number(sheet, row, lxw_col_t(3 + c), numbers[size_t(r)][size_t(c)],
                                   c % 4 == 3 ? score : nullptr);
    }
    // The averages row follows the last student at zero-based row 8 + n.
    for (int c = 3; c < 27; ++c)
        worksheet_write_formula(sheet, lxw_row_t(8 + n), lxw_col_t(c), "=SUM(D9:D20008)/20000", score);
    workbook_close(book);
    return t.nsecsElapsed();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A non-numeric or non-positive argument is clamped to 1 student.
    const int students = argc > 1 ? std::max(1, atoi(argv[1])) : 20000;
    QTemporaryDir dir;
    if (!bench::newInstallation(dir))
        return 1;
    dao::Database db;
    if (!db.open(QDir(dir.path()).filePath("kbr.mdb")) || !fillExam(db, students)) {
        std::fprintf(stderr, "the exam could not be written\n");
        return 1;
    }
    // The direct writer's values, read once beforehand.
    std::vector<std::vector<double>> numbers(size_t(students), std::vector<double>(24));
    QStringList names;
    for (int s = 0; s < students; ++s) {
        names << QString("ÖĞRENCİ %1").arg(s);
        // The values are made up rather than read from the table, so only the cell count, types
        // and formats match the export.
        for (int c = 0; c < 24; ++c)
            numbers[size_t(s)][size_t(c)] = (s * 31 + c) % 97 * 0.5;
    }
    lists::TaniListTexts texts;
    texts.examDate = "12.03.2026";
    texts.courses = {"Türkçe", "Matematik", "Fen", "Sosyal", "Beşinci", "Altıncı"};
    // Zero means no timed run has been recorded yet, so the first one is taken as it is.
    qint64 best = 0, direct = 0;
    for (int run = 0; run <= kRuns; ++run) { // run 0 warms up
        QElapsedTimer t;
        t.start();
        const lists::ExportResult r =
            lists::writeTaniExcelList(db, "1", texts, QDir(dir.path()).filePath("TaniListe.xlsx"));
        const qint64 ours = t.nsecsElapsed();
        // An export that fails or writes fewer rows than the table holds ends the benchmark with
        // exit code 1.
        if (r.outcome != lists::ExportOutcome::Done || r.rows != students) {
            std::fprintf(stderr, "export failed: %s\n", qPrintable(r.error));
            return 1;
        }
        const qint64 straight = writeDirect(QDir(dir.path()).filePath("direct.xlsx"), numbers, names);
        // Run 0 is left out of both minimums.
        if (run > 0) {
            best = best ? std::min(best, ours) : ours;
            direct = direct ? std::min(direct, straight) : straight;
        }
    }
    std::printf("TANI Excel list, %d students: export %.0f ms, the same cells straight %.0f ms, ratio %.2f "
                "(target within 1.5)\n",
                students, best / 1e6, direct / 1e6, double(best) / double(std::max<qint64>(1, direct)));
    return 0;
}
