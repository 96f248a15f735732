// The files the list panes write: the DBS text file of numbers and points, MEM.xlsx,
// the DBS Excel list and the Fen/SBS Sonuc.xlsx, each read back cell by cell.
#include "lists/exports.h"
#include "lists/listpanes.h"
#include "listsfixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace kuta;
using app::ExamType;

namespace {

// One row of a DBS result table; makeExam writes each field to its own column, for example `marks`
// to E_CEVSOS and `groupRank` to gder_sos.
struct DbsStudent
{
    // The mark text has one letter per question: upper case is counted right, lower case wrong,
    // and a blank unanswered, as MemWorkbook reads it back.
    const char* group;
    const char* name;
    const char* number;
    double right, wrong, net, points;
    int rank, groupRank;
    const char* marks;
};

struct DbsFixture : test::ListsFixture
{
    // Exam "5" is the default; DbsOutputs passes "8" to have a checked exam with no result table.
    DbsFixture(const QString& examNo = "5")
    {
        // Five digits is the number width the text file cuts to, so "123456789" becomes "12345"
        // there.
        state().settings.StudentNoLength = 5;
        check(ExamType::Dbs, examNo);
        auto& d = state().exam(ExamType::Dbs).details;
        d.examDate = "12.03.2024";
        d.description = "Matematik";
        d.courseTitle = "10. Sınıf Matematik";
        // The count is kept as padded text; the Excel list still derives blanks from it, for
        // example 30 - 25 - 2 = 3 for Ali Veli.
        d.dbsQuestionCount = " 30";
    }
    void makeExam(const QString& no, const QList<DbsStudent>& students)
    {
        // The table is named "oss" plus the exam number, and every row carries that number in
        // s_no.
        makeTable(dbsDb(), db::dbsResultLayout("oss" + no));
        for (const DbsStudent& s : students)
            test::addRow(dbsDb(), "oss" + no,
                         {{"s_no", no},
                          {"E_Grno", s.group},
                          {"E_Adi", s.name},
                          {"E_DERNO", s.number},
                          {"E_SD", s.right},
                          {"E_SY", s.wrong},
                          {"E_SN", s.net},
                          {"E_SOSPUAN", s.points},
                          {"der_sos", s.rank},
                          {"gder_sos", s.groupRank},
                          {"E_CEVSOS", s.marks}});
    }
};

// The students are deliberately not in rank order, so every export's order is decided by its sort.
// Ali Veli's number is longer than five digits and Zeynep Ak's has leading zeros.
const QList<DbsStudent> kStudents{
    {"2", "Zeynep Ak", "00123", 20, 5, 18.75, 87.4, 2, 1, "ABcDE ABCD"},
    {"1", "Ali Veli", "123456789", 25, 2, 24.5, 87.5, 1, 1, "ABCDEABCDEABCDEABCDEABCDEABCDE"},
    {"1", "Çağrı Şen", "77", 3, 20, -2, 7, 3, 2, "abc"},
};

TEST(DbsTextFile, OneLinePerStudentInStoredOrder)
{
    DbsFixture f;
    f.makeExam("5", kStudents);
    f.showLists(ExamType::Dbs);
    const QString path = f.folder.file("puan.txt");
    f.dialogs.answerFile(path);
    // The dialog log holds the save-file question followed by the message naming the file.
    f.click("Command28(2)");
    ASSERT_EQ(f.dialogs.log().size(), 2);
    EXPECT_EQ(f.dialogs.log().at(0).kind, ui::ScriptedDialogs::Kind::SaveFile);
    // Lines follow the stored order, not the rank order, and end in CR LF. Points are rounded and
    // padded to three digits: 87.4 gives 087 and 87.5 gives 088.
    EXPECT_EQ(test::readBytes(path), QByteArray("00123=087\r\n12345=088\r\n77=007\r\n"));
    EXPECT_TRUE(f.dialogs.lastText().endsWith(" isimli dosya oluşturuldu"));

    // Cancelled: nothing written, nothing said.
    f.dialogs.clear();
    QFile::remove(path);
    // No file answer is queued after the clear, so the save question is the only dialog shown.
    f.click("Command28(2)");
    EXPECT_EQ(f.dialogs.count(), 1);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(DbsTextFile, LineForm)
{
    struct Case
    {
        QString number;
        double points;
        int length;
        QString line;
    };
    // Rounding is half up (86.5 gives 087 and 0.5 gives 001). Points over 999 keep all their
    // digits. Numbers are cut to `length` but never padded, so "12" stays as it is.
    const Case cases[] = {{"00123", 7, 5, "00123=007"},      {"00123", 87.5, 5, "00123=088"},
                          {"00123", 100, 5, "00123=100"},    {"00123", 1234, 5, "00123=1234"},
                          {"1234567", 87.4, 5, "12345=087"}, {"12", 0.5, 5, "12=001"},
                          {"00123", 86.5, 3, "001=087"}};
    for (const Case& c : cases)
        EXPECT_EQ(lists::dbsScoreLine(c.number, c.points, c.length), c.line);
}

TEST(DbsOutputs, AnExamNotEvaluatedWritesNothing)
{
    // With exam 8 checked and no oss8 table made, each export below finds nothing to write.
    DbsFixture f("8");
    f.showLists(ExamType::Dbs);
    for (const char* button : {"Command28(1)", "Command28(2)", "Command28(4)", "Command28(5)"}) {
        f.dialogs.clear();
        f.click(button);
        // The not-evaluated message is the only dialog, so no save question comes before it.
        EXPECT_EQ(f.dialogs.texts(), QStringList{reports::kNotEvaluatedMessage}) << button;
    }
    EXPECT_FALSE(QFile::exists(f.folder.file("MEM.xlsx")));
    EXPECT_FALSE(QFile::exists(f.folder.file("Liste.xlsx")));
}

TEST(MemWorkbook, GroupThenRankOrderWithTheMarksOfTwentyFiveQuestions)
{
    DbsFixture f;
    f.makeExam("5", kStudents);
    f.showLists(ExamType::Dbs);
    // The MEM workbook keeps its own order whatever this box shows.
    f.widget<QComboBox>("Combo6(0)")->setCurrentText("Adı Soyadı"); // ignored
    f.click("Command28(1)");
    EXPECT_EQ(f.dialogs.lastText(), f.folder.file("MEM.xlsx") + " isimli Excel dosyasi oluşturuldu");
    const test::Sheet s = test::readSheet(f.folder.file("MEM.xlsx"));
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.name, "Karvel");
    EXPECT_EQ(s.at("A1"), "Grup");
    EXPECT_EQ(s.at("B1"), "Adı Soyadı");
    // Columns C through AA carry the numbers of 25 questions, even though the exam has 30.
    EXPECT_EQ(s.at("C1"), "1");
    EXPECT_EQ(s.at("AA1"), "25");
    // Group 1 by rank (Ali, Çağrı), then group 2.
    EXPECT_EQ(s.at("B2"), "Ali Veli");
    EXPECT_EQ(s.at("B3"), "Çağrı Şen");
    EXPECT_EQ(s.at("B4"), "Zeynep Ak");
    // Column A holds the E_Grno group value.
    EXPECT_EQ(s.at("A2"), "1");
    EXPECT_EQ(s.at("C2"), "D");
    EXPECT_EQ(s.at("AA2"), "D"); // question 25 of 30
    // Question 26 and the ones after it are never written.
    EXPECT_FALSE(s.cells.contains("AB2"));
    EXPECT_EQ(s.at("C3"), "Y");           // lower case: wrong
    EXPECT_FALSE(s.cells.contains("F3")); // past the end of a short mark text
    EXPECT_EQ(s.at("E4"), "Y");
    EXPECT_FALSE(s.cells.contains("H4")); // a blank: unanswered
    EXPECT_EQ(s.at("I4"), "D");
}

TEST(DbsExcelList, TitleHeadingsStudentsAndAverages)
{
    DbsFixture f;
    f.makeExam("5", kStudents);
    QString opened;
    f.showLists(ExamType::Dbs);
    // The opener is replaced so the workbook is recorded rather than opened outside the test;
    // returning true means no dialog follows.
    f.widget<lists::ListPane>("Frame9")->openDocument = [&](const QString& p) {
        opened = p;
        return true;
    };
    f.widget<QComboBox>("Combo6(0)")->setCurrentText("Puan");
    f.click("Command28(5)");
    // The list goes to a fixed Liste.xlsx in the folder without a save question, and a successful
    // open says nothing.
    EXPECT_EQ(opened, f.folder.file("Liste.xlsx"));
    EXPECT_EQ(f.dialogs.count(), 0);
    const test::Sheet s = test::readSheet(opened);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.name, "Karvel");
    EXPECT_EQ(s.at("A2"), "12.03.2024 tarihinde yapılan Matematik");
    const QStringList headings{"Sıra", "Grup", "No",   "Adı Soyadı", "Doğru", "Yanlış",
                               "Boş",  "Net",  "Puan", "Grup",       "Genel"};
    for (int c = 0; c < headings.size(); ++c)
        EXPECT_EQ(s.at(QString(QChar('A' + c)) + "7"), headings[c]);
    // Rank order: Ali, Zeynep, Çağrı.
    EXPECT_EQ(s.at("A8"), "1");
    EXPECT_EQ(s.at("D8"), "Ali Veli");
    EXPECT_EQ(s.at("C8"), "123456789");
    EXPECT_EQ(s.at("E8"), "25");
    EXPECT_EQ(s.at("G8"), "3"); // 30 - 25 - 2
    EXPECT_EQ(s.at("H8"), "24.5");
    EXPECT_EQ(s.at("I8"), "87.5");
    EXPECT_EQ(s.at("J8"), "1");
    EXPECT_EQ(s.at("K8"), "1");
    EXPECT_EQ(s.at("D9"), "Zeynep Ak");
    // Comparing as a double shows that 87.4 is stored as a number, not as the expansion of a
    // float.
    EXPECT_DOUBLE_EQ(s.at("I9").toDouble(), 87.4); // as a number, not its float
    EXPECT_EQ(s.at("A10"), "3");
    EXPECT_EQ(s.at("D11"), "ORTALAMALAR");
    // The averages row comes right after the three students (rows 8 to 10), and each sum is
    // divided by the student count, 3.
    EXPECT_EQ(s.formulas.value("E11"), "=SUM(E8:E10)/3");
    EXPECT_EQ(s.formulas.value("I11"), "=SUM(I8:I10)/3");
    // Rank columns such as J get no average.
    EXPECT_FALSE(s.formulas.contains("J11"));
    // The widths are indexed by column number, so 2 is the Grup column (B) and 3 is the No column
    // (C).
    EXPECT_GT(s.widths.value(3), s.widths.value(2)); // "No" wider than "Grup"
    EXPECT_GT(s.widths.value(4), s.widths.value(3));
}

// "Numara Not Excel": a workbook the user names, with the heading block of the DBS list,
// the captions "No" and "Puan" and the students in the pane's order; the message gives
// the whole path.
TEST(DbsNumberPoints, HeadingBlockCaptionsAndStudentsInTheChosenOrder)
{
    DbsFixture f;
    f.state().exam(ExamType::Dbs).details.institutionName = "Atatürk Lisesi";
    f.makeExam("5", kStudents);
    f.showLists(ExamType::Dbs);
    f.widget<QComboBox>("Combo6(0)")->setCurrentText("Puan");
    // The folder is made first, so the path the user picks may lie in a subfolder of the program
    // folder.
    const QString path = f.folder.file("sonuclar/numara.xlsx");
    ASSERT_TRUE(QDir(f.folder.path()).mkdir("sonuclar"));
    f.dialogs.answerFile(path);
    f.click("Command28(4)");
    ASSERT_EQ(f.dialogs.log().size(), 2);
    const ui::ScriptedDialogs::Shown& asked = f.dialogs.log().at(0);
    EXPECT_EQ(asked.kind, ui::ScriptedDialogs::Kind::SaveFile);
    // The save question offers only xlsx files and adds that suffix to a bare name.
    EXPECT_EQ(asked.request.filters, QStringList{"Excel Dosyaları (*.xlsx)"});
    EXPECT_EQ(asked.request.defaultSuffix, "xlsx");
    EXPECT_EQ(f.dialogs.lastText(), path + " isimli Excel dosyasi oluşturuldu");

    const test::Sheet s = test::readSheet(path);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.name, "Karvel");
    EXPECT_EQ(s.at("A1"), "Atatürk Lisesi");
    // The heading takes the date and the checked exam number, "5", from the fixture.
    EXPECT_EQ(s.at("A2"), "12.03.2024 Tarihinde yapılan 5 numaralı Ders Başarı Sınavı");
    EXPECT_EQ(s.at("A3"), "Sıralama Şekli");
    // Row 3 shows the caption of the pane's current sort, "Puan" as set above, so it must not be
    // empty.
    EXPECT_EQ(s.at("B3"), f.state().lists.sort.caption);
    EXPECT_FALSE(s.at("B3").isEmpty());
    EXPECT_EQ(s.at("A4"), "10. Sınıf Matematik");
    EXPECT_EQ(s.at("A6"), "No");
    EXPECT_EQ(s.at("B6"), "Puan");
    // Rank order: Ali, Zeynep, Çağrı; numbers stay texts with their zeros.
    EXPECT_EQ(s.at("A7"), "123456789");
    EXPECT_EQ(s.at("B7"), "87.5");
    EXPECT_EQ(s.at("A8"), "00123");
    // Zeynep Ak's 87.4 is again stored as a number.
    EXPECT_DOUBLE_EQ(s.at("B8").toDouble(), 87.4);
    EXPECT_EQ(s.at("A9"), "77");
    // Exactly three student rows follow the captions.
    EXPECT_FALSE(s.cells.contains("A10"));

    // Cancelled: nothing written, nothing said.
    f.dialogs.clear();
    ASSERT_TRUE(QFile::remove(path));
    f.click("Command28(4)");
    EXPECT_EQ(f.dialogs.count(), 1);
    EXPECT_FALSE(QFile::exists(path));
}

// Text fields come padded to their width; no workbook carries the blanks at the right.
TEST(DbsOutputs, TextCellsCarryNoPaddingBlanks)
{
    DbsFixture f;
    // Group, name and number are given trailing blanks, as they would have in fixed-width fields.
    f.makeExam("5", {{"1  ", "Ali Veli                  ", "00123     ", 25, 2, 24.5, 87.5, 1, 1, "ABCDE"}});
    f.showLists(ExamType::Dbs);
    f.widget<lists::ListPane>("Frame9")->openDocument = [](const QString&) { return true; };
    struct Case
    {
        const char* button;
        const char* file;
        // Only the cells that hold texts are checked; their expected values are looked up by file
        // name and cell.
        QStringList cells; // cells holding the name, the number or the group
    };
    const Case cases[] = {
        {"Command28(1)", "MEM.xlsx", {"A2", "B2"}},
        {"Command28(4)", "numara.xlsx", {"A7"}},
        {"Command28(5)", "Liste.xlsx", {"B8", "C8", "D8"}},
    };
    const QMap<QString, QString> expected{{"MEM.xlsx/A2", "1"},        {"MEM.xlsx/B2", "Ali Veli"},
                                          {"numara.xlsx/A7", "00123"}, {"Liste.xlsx/B8", "1"},
                                          {"Liste.xlsx/C8", "00123"},  {"Liste.xlsx/D8", "Ali Veli"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        f.dialogs.clear();
        // Every button gets a file answer, but only the number-and-points workbook asks where to
        // save; the other two write fixed names.
        f.dialogs.answerFile(f.folder.file(c.file));
        f.click(c.button);
        const test::Sheet s = test::readSheet(f.folder.file(c.file));
        ASSERT_TRUE(s.ok);
        for (const QString& cell : c.cells)
            EXPECT_EQ(s.at(cell), expected.value(QString(c.file) + "/" + cell)) << cell.toStdString();
    }
}

TEST(DbsExcelList, AnEmptyExamHasNoAveragesRow)
{
    DbsFixture f;
    f.makeExam("5", {});
    // Calling the writer directly with der_sos as the order skips the pane, so an empty table
    // reaches it.
    const lists::ExportResult r =
        lists::writeDbsExcelList(*f.dbsDb(), "5", "der_sos", {}, f.folder.file("L.xlsx"));
    EXPECT_EQ(r.outcome, lists::ExportOutcome::Done);
    const test::Sheet s = test::readSheet(f.folder.file("L.xlsx"));
    // The heading row is still written, but with no students there is no averages row and no row
    // 8.
    EXPECT_EQ(s.at("A7"), "Sıra");
    EXPECT_TRUE(s.formulas.isEmpty());
    EXPECT_FALSE(s.cells.contains("D8"));
}

TEST(FenWorkbook, ThirtyOneFieldsPerStudentInTheChosenOrder)
{
    test::ListsFixture f;
    f.check(ExamType::Fen, "4");
    f.makeTable(f.mainDb(), db::fenResultLayout("fen4"));
    // Every student shares number 11 and the same per-test values; only the name, group, total and
    // rank differ, so the order shows up in column A alone.
    const auto student = [&](const char* name, const char* group, double total, int rank) {
        QVariantMap row{{"s_no", "4"},           {"E_Adi", name}, {"E_Grno", group}, {"E_DERNO", "11"},
                        {"E_TC", "12345678901"}, {"E_FD", 10},    {"E_FN", 9.25},    {"E_TOPPUAN", total},
                        {"der_top", rank},       {"gder_tur", 2}, {"gder_sos", 9},   {"gder_top", 9}};
        test::addRow(f.mainDb(), "fen4", row);
    };
    student("Ece", "2", 410.5, 1);
    student("Ata", "1", 300, 3);
    student("Can", "1", 350.25, 2);
    f.showLists(ExamType::Fen);
    // This order puts group 1 first, ranked by der_top, so Can (rank 2) comes before Ata (rank 3)
    // and Ece of group 2 comes last.
    f.widget<QComboBox>("Combo4")->setCurrentText("Grup No (Toplam)");
    f.click("Command32");
    EXPECT_EQ(f.dialogs.lastText(), f.folder.file("Sonuc.xlsx") + " isimli Excel dosyasi oluşturuldu");
    const test::Sheet s = test::readSheet(f.folder.file("Sonuc.xlsx"));
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.name, "Karvel");
    EXPECT_EQ(s.at("A1"), "Adı Soyadı");
    EXPECT_EQ(s.at("AE1"), "Türkçe Grup Sıra");
    // There are 31 headings, A through AE, and nothing after them.
    EXPECT_FALSE(s.cells.contains("AF1"));
    // Group 1 by rank of the total, then group 2.
    EXPECT_EQ(s.at("A2"), "Can");
    EXPECT_EQ(s.at("A3"), "Ata");
    EXPECT_EQ(s.at("A4"), "Ece");
    EXPECT_EQ(s.at("B2"), "1");
    EXPECT_EQ(s.at("E2"), "12345678901");
    EXPECT_EQ(s.at("G2"), "10");
    EXPECT_EQ(s.at("I2"), "9.25");
    EXPECT_EQ(s.at("W2"), "350.25"); // E_TOPPUAN, column 23
    EXPECT_EQ(s.at("AB2"), "2");     // der_top, column 28
    EXPECT_EQ(s.at("AE2"), "2");     // gder_tur, column 31
    EXPECT_FALSE(s.cells.contains("AF2"));

    // By name.
    f.widget<QComboBox>("Combo4")->setCurrentText("Adı Soyadı");
    f.click("Command32");
    // Sorted by name, Ata comes first.
    EXPECT_EQ(test::readSheet(f.folder.file("Sonuc.xlsx")).at("A2"), "Ata");

    // An exam not evaluated keeps the workbook of the last export.
    f.state().exam(ExamType::Fen).examNo = "6";
    f.click("Command32");
    EXPECT_EQ(f.dialogs.lastText(), reports::kNotEvaluatedMessage);
    EXPECT_EQ(test::readSheet(f.folder.file("Sonuc.xlsx")).at("A2"), "Ata");
}

} // namespace

namespace {

TEST(DbsOutputs, AFailureNamesItsCause)
{
    DbsFixture f;
    // A result table without the group-and-rank index.
    db::TableLayout layout = db::dbsResultLayout("oss5");
    // With no indexes, the MEM export cannot open the table in group-and-rank order.
    layout.indexes.clear();
    f.makeTable(f.dbsDb(), layout);
    f.showLists(ExamType::Dbs);
    f.click("Command28(1)");
    // The message quotes the name of the index that could not be used, and no workbook is left
    // behind.
    EXPECT_TRUE(f.dialogs.lastText().contains("\"GrupSos\"")) << f.dialogs.lastText().toStdString();
    EXPECT_FALSE(QFile::exists(f.folder.file("MEM.xlsx")));
}

TEST(DbsOutputs, AWorkbookThatCannotBeReplacedIsNamed)
{
    DbsFixture f;
    f.makeExam("5", kStudents);
    // A folder with the workbook's name stands where the file must go.
    ASSERT_TRUE(QDir(f.folder.path()).mkdir("MEM.xlsx")); // in the way of the new workbook
    f.showLists(ExamType::Dbs);
    f.click("Command28(1)");
    // In the words of every file write.
    EXPECT_EQ(
        f.dialogs.texts().join(u'|').toStdString(),
        ("Dosya yazılamadı: " + f.folder.file("MEM.xlsx") + " (aynı adda bir klasör var)").toStdString());
    EXPECT_TRUE(QFileInfo(f.folder.file("MEM.xlsx")).isDir());
    // Neither a workbook nor any hidden partial file is left in the folder.
    EXPECT_EQ(QDir(f.folder.path()).entryList({"*.xlsx"}, QDir::Files | QDir::Hidden), QStringList());
}

} // namespace
