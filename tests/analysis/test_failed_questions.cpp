// The failed-question lists without a window: the rule that says a student failed a
// question, the question numbers each kind takes, the row filter of the list preview, and
// the DBS workbook of a range read back from its sheet XML.
#include "failedfixture.h"

#include "analysis/failedquestions.h"
#include "platform/report/datatable.h"

#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

namespace kuta::test {
namespace {

using analysis::FailedListKind;

// The rule as one table. The last column is what a plain comparison of the two characters
// said (the earlier selection): it listed everybody under a two-option key or "X", and a
// blank key listed everybody who marked something.
TEST(FailedQuestions, TheRuleFollowsTheScoringOfTheKey)
{
    const struct
    {
        char key, mark;
        bool failed, plainInequality;
        const char* why;
    } cases[] = {
        {'C', 'C', false, false, "the right option"},
        {'C', 'c', false, true, "the right option in lower case"},
        {'C', 'B', true, true, "another option"},
        {'C', 'b', true, true, "another option in lower case"},
        {'C', ' ', true, true, "a blank mark"},
        {'C', '*', true, true, "an invalid mark"},
        {'F', 'A', false, true, "F accepts A"},
        {'F', 'B', false, true, "F accepts B"},
        {'F', 'C', true, true, "F does not accept C"},
        {'O', 'e', false, true, "O accepts E, in lower case too"},
        {'O', ' ', true, true, "a blank under a two-option key"},
        {'X', 'A', false, true, "a cancelled question lists nobody"},
        {'X', ' ', false, true, "a cancelled question lists nobody, blank or not"},
        {' ', 'A', false, true, "a blank key is no question"},
        {' ', ' ', false, false, "a blank key is no question"},
        {'*', 'B', false, true, "no key code"},
        {'P', 'A', false, true, "no key code"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(analysis::failedMark(QChar(c.key), QChar(c.mark)), c.failed) << c.why;
        EXPECT_EQ(QChar(c.key) != QChar(c.mark), c.plainInequality) << c.why;
    }
}

TEST(FailedQuestions, TheQuestionIsAWholeNumberWithinTheKindsBounds)
{
    const struct
    {
        FailedListKind kind;
        const char* typed;
        int question; // 0: refused
    } cases[] = {
        {FailedListKind::FenSbs, "1", 1},       {FailedListKind::FenSbs, "30", 30},
        {FailedListKind::FenSbs, "31", 0},      {FailedListKind::FenSbs, "0", 0},
        {FailedListKind::FenSbs, " 7 ", 7},     {FailedListKind::FenSbs, "07", 7},
        {FailedListKind::FenSbs, "1 - 10", 0},  {FailedListKind::FenSbs, "11-20", 0},
        {FailedListKind::FenSbs, "12a", 0},     {FailedListKind::FenSbs, "1.5", 0},
        {FailedListKind::FenSbs, "", 0},        {FailedListKind::FenSbs, "-3", 0},
        {FailedListKind::FenSbs, "1,2)= x", 0}, {FailedListKind::Oss, "90", 90},
        {FailedListKind::Oss, "91", 0},         {FailedListKind::Dbs, "120", 120},
        {FailedListKind::Dbs, "121", 0},        {FailedListKind::Dbs, "99999", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(analysis::failedQuestionNumber(QString::fromUtf8(c.typed), c.kind).value_or(0), c.question)
            << int(c.kind) << " \"" << c.typed << "\"";

    const struct
    {
        const char* typed;
        int first, last; // 0: refused
    } ranges[] = {{"1 - 10", 1, 10},   {"111 - 120", 111, 120}, {"21-25", 21, 25},
                  {"25 - 21", 25, 21}, {"0 - 10", 0, 0},        {"1 - 121", 0, 0},
                  {"a - 5", 0, 0},     {"5 -", 0, 0},           {"1 - 2 - 3", 0, 0}};
    for (const auto& r : ranges) {
        const auto range = analysis::failedQuestionRange(QString::fromUtf8(r.typed));
        EXPECT_EQ(range ? range->first : 0, r.first) << r.typed;
        EXPECT_EQ(range ? range->last : 0, r.last) << r.typed;
    }
}

// The filter reads the report's own fields of the chosen subject and keeps the chosen
// booklet only; a mark or key string shorter than the question reads a blank there.
TEST(FailedQuestions, TheRowFilterKeepsTheBookletsFailingRows)
{
    report::DataTable rows({"e_kt", "e_cevtur", "dtur", "e_cevmat", "dmat"});
    rows.addRow({"B", "ABCDEAB", "ABCDEAC", "", ""});  // 0: failed Türkçe 7
    rows.addRow({"B", "ABCDEAC", "ABCDEAC", "", ""});  // 1: right
    rows.addRow({"A", "ABCDEAB", "ABCDEAC", "", ""});  // 2: booklet A
    rows.addRow({"B ", "ABCDE", "ABCDEAC", "", ""});   // 3: marks too short: blank, failed
    rows.addRow({"B", "ABCDEAB", "ABCDE", "", ""});    // 4: key too short: no question
    rows.addRow({"B", QVariant(), "ABCDEAX", "", ""}); // 5: cancelled
    analysis::FailedQuestionRequest request{FailedListKind::FenSbs, "Türkçe", "B", 7};
    const auto keep = analysis::failedRowFilter(request);
    QList<int> kept;
    for (int r = 0; r < rows.rowCount(); ++r)
        if (keep(rows, r))
            kept << r;
    EXPECT_EQ(kept, QList<int>({0, 3}));
    EXPECT_EQ(analysis::failedListTitle(request, "Okul"), "Türkçe   7");
    EXPECT_EQ(analysis::failedListTitle({FailedListKind::Dbs, {}, "A", 12}, "Okul"), "Okul   12");

    request.subject = "Resim"; // no subject of the kind
    EXPECT_FALSE(analysis::failedRowFilter(request)(rows, 0));
}

// A student whose marks or key hold no value (Null) is listed under no question of the
// subject, by every kind; read as blanks, Null marks listed him under every question whose
// key is an option. Marks that are there but short still read blanks.
TEST(FailedQuestions, NoMarksOrNoKeyListsNobody)
{
    const QVariant Null;
    const struct
    {
        FailedListKind kind;
        const char* subject;
        const char *bookletField, *marksField, *keyField;
    } kinds[] = {{FailedListKind::FenSbs, "Sosyal Bilgiler", "e_kt", "e_cevsos", "Dsos"},
                 {FailedListKind::Oss, "Sözel - 1", "kt", "c_soz1", "D_soz1"},
                 {FailedListKind::Dbs, "", "E_kt", "E_CEVSOS", "E_CevFen"}};
    const struct
    {
        QVariant marks, key;
        bool listed; // under each of questions 1..5 of the key "ABCDE"
        const char* why;
    } rows[] = {{Null, "ABCDE", false, "no marks"},
                {"ABCDE", Null, false, "no key"},
                {Null, Null, false, "neither"},
                {"", "ABCDE", true, "empty marks read blanks"},
                {"EDCBA", "ABCDE", true, "wrong everywhere but 3"},
                {"ABCDE", "ABCDE", false, "right everywhere"}};
    for (const auto& k : kinds) {
        report::DataTable table({k.bookletField, k.marksField, k.keyField});
        for (const auto& r : rows)
            table.addRow({"A", r.marks, r.key});
        for (int q = 1; q <= 5; ++q) {
            const auto keep = analysis::failedRowFilter({k.kind, QString::fromUtf8(k.subject), "A", q});
            for (int i = 0; i < table.rowCount(); ++i)
                EXPECT_EQ(keep(table, i), rows[i].listed && !(i == 4 && q == 3))
                    << int(k.kind) << " question " << q << ": " << rows[i].why;
        }
    }

    // The workbook alike: Can's Null marks list him under no question, Ali's short ones
    // under questions 3 to 5, Ayşe's Null key nowhere.
    FailedFixture f;
    f.addStudents(app::ExamType::Dbs, {{"10", "201", "Ali Kaya", "A", "AB", "ABCDE"},
                                       {"10", "202", "Ayşe Demir", "A", "EDCBA", Null},
                                       {"10", "203", "Can Öz", "A", Null, "ABCDE"}});
    const QString path = f.folder.file("Yapamayan.xlsx");
    const auto result = analysis::writeFailedQuestionWorkbook(*f.dbsDb(), "5", {1, 5}, {}, path);
    ASSERT_EQ(result.outcome, lists::ExportOutcome::Done) << result.error.toStdString();
    EXPECT_EQ(result.rows, 3);
    const Sheet sheet = readSheet(path);
    QStringList listed;
    for (auto it = sheet.cells.begin(); it != sheet.cells.end(); ++it)
        if (it.key().startsWith('D') && it.value() != "Ad Soyad")
            listed << it.value();
    EXPECT_EQ(listed, QStringList({"Ali Kaya", "Ali Kaya", "Ali Kaya"}));
}

std::vector<FailedStudent> dbsStudents()
{
    // Keys of booklets A and B: question 2 is cancelled in A, question 3 blank in B.
    const QString keyA = "AXCFB", keyB = "BD DA";
    return {{"11", "301", "Zeynep Ak", "A", "BCAAB", keyA},
            {"10", "201", "Ali Kaya", "A", "AcDB", keyA},
            {"10", "202", "Ayşe Demir", "B", "BD DB", keyB},
            {"10", "203", "Can Öz", "A", "  c*B", keyA},
            {"11", "302", "Deniz Şen", "B", "CDABA", keyB}};
}

// Every block starts its numbers at 1 and follows the order group, number; one empty row
// between blocks; a question nobody failed keeps its title and headings only.
TEST(FailedQuestions, TheWorkbookListsEveryQuestionOfTheRange)
{
    FailedFixture f;
    f.addStudents(app::ExamType::Dbs, dbsStudents());
    QImage logo(40, 40, QImage::Format_RGB32);
    logo.fill(Qt::darkCyan);
    const QString logoFile = f.folder.file("logo.bmp");
    ASSERT_TRUE(logo.save(logoFile, "BMP"));
    const QString path = f.folder.file("Yapamayan.xlsx");
    const auto result =
        analysis::writeFailedQuestionWorkbook(*f.dbsDb(), "5", {1, 3}, {"14.03.2026", logoFile}, path);
    ASSERT_EQ(result.outcome, lists::ExportOutcome::Done) << result.error.toStdString();
    EXPECT_EQ(result.rows, 5);

    const Sheet sheet = readSheet(path);
    ASSERT_TRUE(sheet.ok);
    EXPECT_EQ(sheet.name, "Karvel");
    // Question 1: 203 (blank) and 301 (B under A) of booklet A, 302 (C under B) of booklet B.
    // Question 2: cancelled in A, D right in B: nobody.
    // Question 3: 201 (D under C) and 301 (A); 203's "c" is right; B's key is blank there.
    const QMap<QString, QString> expected{{"A2", "14.03.2026 tarihinde yapılan 5 numaralı DBS Deneme Sınavı"},
                                          {"A4", "1. soruyu yapamayan öğrenci listesi"},
                                          {"A6", "Sıra"},
                                          {"B6", "Grup"},
                                          {"C6", "No"},
                                          {"D6", "Ad Soyad"},
                                          {"A7", "1"},
                                          {"B7", "10"},
                                          {"C7", "203"},
                                          {"D7", "Can Öz"},
                                          {"A8", "2"},
                                          {"B8", "11"},
                                          {"C8", "301"},
                                          {"D8", "Zeynep Ak"},
                                          {"A9", "3"},
                                          {"B9", "11"},
                                          {"C9", "302"},
                                          {"D9", "Deniz Şen"},
                                          {"A11", "2. soruyu yapamayan öğrenci listesi"},
                                          {"A13", "Sıra"},
                                          {"B13", "Grup"},
                                          {"C13", "No"},
                                          {"D13", "Ad Soyad"},
                                          {"A15", "3. soruyu yapamayan öğrenci listesi"},
                                          {"A17", "Sıra"},
                                          {"B17", "Grup"},
                                          {"C17", "No"},
                                          {"D17", "Ad Soyad"},
                                          {"A18", "1"},
                                          {"B18", "10"},
                                          {"C18", "201"},
                                          {"D18", "Ali Kaya"},
                                          {"A19", "2"},
                                          {"B19", "11"},
                                          {"C19", "301"},
                                          {"D19", "Zeynep Ak"}};
    EXPECT_EQ(sheet.cells, expected);
    // The sheet keeps a width with the cell's padding of 5 pixels in characters of 7 pixels;
    // Excel shows it without.
    const double widths[] = {5.86, 5.86, 17.86, 27.86};
    ASSERT_EQ(sheet.widths.size(), 4);
    for (int c = 1; c <= 4; ++c)
        EXPECT_NEAR(sheet.widths.value(c) - 5.0 / 7, widths[c - 1], 0.01) << c;

    const SheetLook look = readSheetLook(path);
    EXPECT_EQ(look.bold, (QSet<QString>{"A2", "A4", "A6", "B6", "C6", "D6", "A11", "A13", "B13", "C13", "D13",
                                        "A15", "A17", "B17", "C17", "D17"}));
    const QMap<QString, double> margins{{"left", 35}, {"right", 25}, {"top", 40}, {"bottom", 35}};
    for (auto it = margins.begin(); it != margins.end(); ++it)
        EXPECT_NEAR(look.margins.value(it.key()), it.value(), 0.01) << it.key().toStdString();
    // 75 points square, 250 points from the left (columns of 46 + 46 + 130 pixels, then
    // 111 pixels into the fourth), 13 points from the top; 9525 EMU a pixel.
    ASSERT_EQ(look.pictures.size(), 1);
    const SheetLook::Picture& p = look.pictures.front();
    EXPECT_NEAR(p.width, 100 * 9525, 9525 / 2);
    EXPECT_NEAR(p.height, 100 * 9525, 9525 / 2);
    EXPECT_EQ(p.column, 3);
    EXPECT_EQ(p.columnOffset, 111 * 9525);
    EXPECT_EQ(p.row, 0);
    EXPECT_EQ(p.rowOffset, 17 * 9525);
}

TEST(FailedQuestions, TheWorkbookWithoutAResultTableOrWithAReversedRange)
{
    FailedFixture f;
    const QString path = f.folder.file("Yapamayan.xlsx");
    EXPECT_EQ(analysis::writeFailedQuestionWorkbook(*f.dbsDb(), "5", {1, 10}, {}, path).outcome,
              lists::ExportOutcome::NotEvaluated);
    EXPECT_FALSE(QFileInfo::exists(path));

    f.addStudents(app::ExamType::Dbs, dbsStudents());
    const auto result = analysis::writeFailedQuestionWorkbook(*f.dbsDb(), "5", {25, 21}, {}, path);
    ASSERT_EQ(result.outcome, lists::ExportOutcome::Done);
    const Sheet sheet = readSheet(path);
    EXPECT_EQ(sheet.cells.keys(), QStringList{"A2"}) << "the title row alone";
    EXPECT_TRUE(readSheetLook(path).pictures.isEmpty()) << "no logo.bmp, no picture";
}

} // namespace
} // namespace kuta::test
