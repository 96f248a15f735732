// A whole ÖSS term through the windows, on a new program folder: the exam chosen, its
// constants typed, the key typed into the pane and clicked into the key grid, a data
// file of forty sheets checked (one mark corrected, the file written back) and
// evaluated, every list and card of the pane printed, the question analyses run, the
// data backed up and restored on a new folder, and the results found there again.
//
// ÖSS reads its sheets in the one fixed layout: its evaluation has no column-layout
// window. It has no topics (no topic card) and its list pane writes no workbook.
#include "checking/sheetcheckform.h"
#include "common/rows.h"
#include "constants/constantsform.h"
#include "lists/listpanes.h"
#include "platform/dao/dao.h"
#include "platform/report/engine.h"
#include "platform/text/codepage.h"
#include "reports/reportpreview.h"
#include "termfixture.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

using namespace kuta;
using app::ExamType;

namespace {

constexpr int kSheets = 40;
constexpr int kLineLength = 279; // name 18, group 3, number 5, booklet, section, identity 11, 4 × 60

const QString kTurkceKey = QStringLiteral("ABCDEABCDEABCDEABCDEABCDEABCDE");
const QString kMatematikKey = QStringLiteral("EDCBAEDCBAEDCBAEDCBAEDCBAEDCBA");

// Student i of the data file: its rights and wrongs in Türkçe-1 and Matematik-1.
struct Student
{
    QString name, group, number;
    int turRight, turWrong, matRight, matWrong;
};

Student student(int i)
{
    return {QStringLiteral("ÖĞRENCİ ŞÜKRÜ %1").arg(i + 1, 2, 10, QLatin1Char('0')),
            QString::number(1 + i % 2),
            QStringLiteral("%1").arg(1001 + i, 5, 10, QLatin1Char('0')),
            5 + i % 20,
            i % 6,
            3 + (i * 7) % 25,
            (i * 3) % 4};
}

QString sheetOf(const Student& s)
{
    return test::sheetLine(kLineLength, {{1, s.name},
                                         {19, s.group},
                                         {22, s.number},
                                         {27, "A"},
                                         {28, "1"},
                                         {29, "12345678901"},
                                         {40, test::markedAnswers(kTurkceKey, s.turRight, s.turWrong)},
                                         {100, test::markedAnswers(kMatematikKey, s.matRight, s.matWrong)}});
}

// Nets with four wrongs taking one right away; the shortcut route's Sayısal-1 score:
// 128.37 + 0.75 × Türkçe net + 2.226 × Matematik net (the other group nets are 0).
double net(int right, int wrong)
{
    return right - wrong / 4.0;
}
double say1(const Student& s)
{
    return 128.37 + 0.75 * net(s.turRight, s.turWrong) + 2.226 * net(s.matRight, s.matWrong);
}

QVariant resultOf(dao::Database* db, const QString& number, const QString& field)
{
    return test::resultValue(db, "oss3", "DERNO", number, field);
}

} // namespace

TEST(TermOss, AWholeTermThroughTheWindows)
{
    QElapsedTimer clock;
    clock.start();
    test::TermProgram p;
    ASSERT_NE(p.ana, nullptr);

    // The exam: number 3 typed into the picker.
    ASSERT_TRUE(p.chooseExam(ExamType::Oss, "3"));
    EXPECT_TRUE(p.takeShown().isEmpty());

    // "Sabit": the date, the institution, four wrongs a right, the shortcut route, and
    // thirty questions each in Türkçe-1 and Matematik-1.
    constants::ConstantsForm* constants = p.openConstants();
    ASSERT_NE(constants, nullptr);
    p.keepPicture(constants, "oss-constants");
    test::typeInto(constants->txt(13), "15.03.2026");
    test::typeInto(constants->txt(12), "deneme dershanesi");
    test::typeInto(constants->txt(10), "4");
    test::typeInto(constants->txt(6), "30");
    test::typeInto(constants->txt(1), "30");
    constants->check("Check1")->click();
    EXPECT_EQ(constants->txt(0)->text(), "30");
    EXPECT_EQ(constants->txt(5)->text(), "30");
    test::click(constants, "Command1");
    EXPECT_FALSE(constants->isVisible());
    EXPECT_TRUE(p.takeShown().isEmpty());
    EXPECT_TRUE(p.state().exam(ExamType::Oss).details.constantsFound);

    // "Cevap": Türkçe-1 typed, Matematik-1 clicked into the key grid, then saved.
    QWidget* keyPane = p.openKeys();
    ASSERT_NE(keyPane, nullptr);
    test::typeInto(p.widget<QLineEdit>("txtFields(0)"), kTurkceKey.toLower());
    test::whenKeyGridShows([](keys::CevapGir* grid) { test::sendThroughKeyGrid(grid, kMatematikKey); });
    p.click("Image28(2)");
    EXPECT_EQ(p.widget<QLineEdit>("txtFields(0)")->text(), kTurkceKey);
    EXPECT_EQ(p.widget<QLineEdit>("txtFields(2)")->text(), kMatematikKey);
    p.keepPicture(p.ana.get(), "oss-keys");
    test::click(keyPane, "Command1");
    test::click(keyPane, "Command2");
    EXPECT_FALSE(keyPane->isVisible());
    EXPECT_TRUE(p.takeShown().isEmpty());

    // The data file; sheet 7 has Matematik question 30 blank.
    std::vector<Student> students;
    QStringList lines;
    for (int i = 0; i < kSheets; ++i) {
        students.push_back(student(i));
        lines << sheetOf(students.back());
    }
    const QString data = p.writeDataFile("oss.dat", lines);

    // "Kontrol": student 1008 (index 7, Matematik 3 + 49 % 25 = 27 right, 21 % 4 = 1
    // wrong, 2 blank) gets question 30 of Matematik marked right: 28 right.
    checking::SheetCheckForm* check = p.openSheetCheck(data);
    ASSERT_NE(check, nullptr) << p.takeShown().join('\n').toStdString();
    test::click(check, "Image9"); // "Temizle"
    test::typeInto(check->box(2), "01008");
    test::click(check, "Image6"); // "Ara" by number
    ASSERT_TRUE(check->box(0)->text().startsWith(students[7].name)) << check->box(0)->text().toStdString();
    QLineEdit* matematik = check->box(6); // "Matematik - 1"
    // The box shows the answers without the blanks after the last mark.
    QString corrected = matematik->text().leftJustified(30);
    ASSERT_EQ(corrected, test::markedAnswers(kMatematikKey, 27, 1));
    corrected[29] = kMatematikKey[29];
    test::typeInto(matematik, corrected);
    p.keepPicture(check->window(), "oss-check");
    test::click(check, "Image8"); // "Kaydet"
    p.leaveSheetCheck(check);
    EXPECT_TRUE(p.takeShown().isEmpty());
    students[7].matRight = 28;
    {
        const QByteArray written = test::readBytes(data);
        ASSERT_EQ(written.size(), kSheets * (kLineLength + 2));
        const int at = 7 * (kLineLength + 2) + 99 + 29; // Matematik-1 question 30 of sheet 8
        EXPECT_EQ(written.at(at), 'A');
        EXPECT_EQ(written.left(at), text::encode(lines.join("\r\n") + "\r\n").left(at));
    }

    // "Değerlendirme".
    p.evaluate(data);
    EXPECT_TRUE(p.takeShown().isEmpty());
    EXPECT_EQ(p.statusText().trimmed(), "Değerlendirme işlemi tamamlandı.");

    // By hand: sheet 8 has Türkçe 5 + 7 = 12 right and 7 % 6 = 1 wrong, net 11.75;
    // Matematik 28 right and 1 wrong, net 27.75; Sayısal-1 128.37 + 0.75 × 11.75 +
    // 2.226 × 27.75 = 198.954. Its rank: one more than the sheets scoring higher.
    const Student& s = students[7];
    EXPECT_EQ(resultOf(p.mainDb(), "01008", "TUR1D").toInt(), 12);
    EXPECT_EQ(resultOf(p.mainDb(), "01008", "TUR1Y").toInt(), 1);
    EXPECT_DOUBLE_EQ(resultOf(p.mainDb(), "01008", "TUR1N").toDouble(), 11.75);
    EXPECT_DOUBLE_EQ(resultOf(p.mainDb(), "01008", "MAT1N").toDouble(), 27.75);
    EXPECT_NEAR(resultOf(p.mainDb(), "01008", "SAY1PUAN").toDouble(), 198.954, 0.001);
    int higher = 0;
    for (const Student& other : students)
        higher += say1(other) > say1(s) + 1e-9;
    EXPECT_EQ(resultOf(p.mainDb(), "01008", "der_say1").toInt(), higher + 1);

    // "Listeler": every list and card of the pane, printed.
    lists::ListPane* pane = p.openListPane();
    ASSERT_NE(pane, nullptr);
    p.keepPicture(p.ana.get(), "oss-lists");
    for (const char* button : {"Command3", "Command13", "Command14", "Command25", "Command26", "Command63",
                               "Command27", "Command66", "Command4", "Command21", "Command56"}) {
        SCOPED_TRACE(button);
        if (QStringList{"Command21", "Command56"}.contains(button))
            p.printing.answers << "0"
                               << "7400"
                               << "H"; // top, second card, no template
        const QString pdf = p.printFromPane(pane, button);
        EXPECT_GE(test::pdfPageCount(pdf), 1) << pdf.toStdString();
        EXPECT_TRUE(p.takeShown().isEmpty());
    }
    test::click(pane, "Command5");

    // "Soru Analizleri" → "Genel": Matematik question 20 (key A) is answered right by
    // the sheets with at least 20 Matematik rights, 3 + 7i mod 25 ≥ 20.
    p.dialogs.answer(ui::Answer::Yes);
    p.runAnalysis("Command71");
    EXPECT_EQ(p.takeShown(), QStringList{"Hesaplanacak mı?"});
    EXPECT_EQ(p.statusText(), "ÖSS Soru Analizi yapıldı.");
    reports::ReportPreview* analysis = test::TermProgram::shownPreview();
    ASSERT_NE(analysis, nullptr);
    int rightAt20 = 0;
    for (const Student& other : students)
        rightAt20 += other.matRight >= 20;
    EXPECT_EQ(test::printedAt(analysis, {{"Field21", "Sayısal - 1"}, {"FieldSoruNo", "20"}}, "FieldDogruYuz"),
              QString::number(rightAt20 * 100.0 / kSheets, 'f', 2).replace('.', ','));
    EXPECT_GE(test::pdfPageCount(p.printPreview(analysis)), 1);

    // "Grup" and "Öğrenci".
    p.dialogs.answer(ui::Answer::Yes);
    p.runAnalysis("Command72");
    EXPECT_EQ(p.takeShown(), QStringList{"Hesaplanacak mı?"});
    ASSERT_NE(test::TermProgram::shownPreview(), nullptr);
    EXPECT_GE(test::pdfPageCount(p.printPreview(test::TermProgram::shownPreview())), 1);
    p.runAnalysis("Command73");
    EXPECT_EQ(p.takeShown(), QStringList());
    ASSERT_NE(test::TermProgram::shownPreview(), nullptr);
    EXPECT_GE(test::pdfPageCount(p.printPreview(test::TermProgram::shownPreview())), 1);

    // Backed up, restored on a new folder, started again there: the results stand.
    p.backUp();
    EXPECT_TRUE(p.takeShown().isEmpty());
    EXPECT_EQ(p.statusText(), "Dosya Düzenleme işlemi tamamlandı.");
    EXPECT_TRUE(p.restoreOnNewFolder().startsWith("Yedekten geri yükleme tamamlandı."));
    EXPECT_TRUE(p.takeShown().isEmpty());
    ASSERT_NE(p.ana, nullptr);
    EXPECT_EQ(p.programFolder, p.restored.path());
    ASSERT_TRUE(p.chooseExam(ExamType::Oss, "3"));
    EXPECT_NEAR(resultOf(p.mainDb(), "01008", "SAY1PUAN").toDouble(), 198.954, 0.001);
    EXPECT_EQ(resultOf(p.mainDb(), "01008", "der_say1").toInt(), higher + 1);
    pane = p.openListPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_GE(test::pdfPageCount(p.printFromPane(pane, "Command3")), 1);
    test::click(pane, "Command5");
    EXPECT_TRUE(p.takeShown().isEmpty());

    RecordProperty("seconds", std::to_string(clock.elapsed() / 1000.0));
    std::printf("whole ÖSS term: %.1f s\n", clock.elapsed() / 1000.0);
}
