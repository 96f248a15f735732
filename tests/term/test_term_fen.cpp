// A whole Fen/SBS term through the windows, on a new program folder: the SBS exam chosen,
// its constants typed, the key typed into the pane and clicked into the key grid, the
// topics of Türkçe entered, a data file of forty sheets checked (one mark corrected, the
// file written back) and read through the column-layout window, every list and card of
// the pane printed, the question analyses and the topic card run, the results workbook
// written, the data backed up and restored on a new folder, and the results found there
// again.
#include "../lists/listsfixture.h"
#include "checking/sheetcheckform.h"
#include "constants/constantsform.h"
#include "lists/listpanes.h"
#include "platform/dao/dao.h"
#include "platform/report/engine.h"
#include "platform/text/codepage.h"
#include "platform/ui/controls.h"
#include "reports/reportpreview.h"
#include "termfixture.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <array>
#include <cmath>

using namespace kuta;
using app::ExamType;

namespace {

constexpr int kSheets = 40;
constexpr int kLineLength = 203; // name 20, group 3, number 5, phone 10, TC 11, booklet, 5 × 30, group 2
constexpr int kQuestions = 20;

// Booklet A, four options: Türkçe, Matematik, Fen Bilgisi, Sosyal.
const QString kKeys[4] = {QStringLiteral("ABCDABCDABCDABCDABCD"), QStringLiteral("DCBADCBADCBADCBADCBA"),
                          QStringLiteral("AABBCCDDAABBCCDDAABB"), QStringLiteral("BADCBADCBADCBADCBADC")};
// Their columns in the line.
const int kColumns[4] = {51, 81, 111, 141};

struct Student
{
    QString name, group, number;
    std::array<int, 4> right, wrong;
};

// Student i: in subject s, 2 + (i + 3s) % 15 right, then (i + s) % 4 wrong, the rest blank.
Student student(int i)
{
    Student s{QStringLiteral("ÇAĞLA IŞIK %1").arg(i + 1, 2, 10, QLatin1Char('0')),
              QString::number(1 + i % 3),
              QStringLiteral("%1").arg(2001 + i, 5, 10, QLatin1Char('0')),
              {},
              {}};
    for (int k = 0; k < 4; ++k) {
        s.right[size_t(k)] = 2 + (i + 3 * k) % 15;
        s.wrong[size_t(k)] = (i + k) % 4;
    }
    return s;
}

QString sheetOf(const Student& s)
{
    std::vector<std::pair<int, QString>> texts = {{1, s.name},        {21, s.group},       {24, s.number},
                                                  {29, "5551234567"}, {39, "12345678901"}, {50, "A"}};
    for (int k = 0; k < 4; ++k)
        texts.push_back(
            {kColumns[k], test::markedAnswers(kKeys[k], s.right[size_t(k)], s.wrong[size_t(k)], 4)});
    return test::sheetLine(kLineLength, texts);
}

// Nets with four wrongs taking one right away; every subject's MF score is its net
// (mean 0, deviation 1, factor 1, increment 0, MF 1), and the total maps 0..80 onto
// 100..700: 100 + 7.5 × the sum of the nets.
double net(int right, int wrong)
{
    return right - wrong / 4.0;
}
double total(const Student& s)
{
    double sum = 0;
    for (int k = 0; k < 4; ++k)
        sum += net(s.right[size_t(k)], s.wrong[size_t(k)]);
    return 100 + 7.5 * sum;
}

QVariant resultOf(dao::Database* db, const QString& number, const QString& field)
{
    return test::resultValue(db, "fen4", "E_DERNO", number, field);
}

} // namespace

TEST(TermFen, AWholeTermThroughTheWindows)
{
    QElapsedTimer clock;
    clock.start();
    test::TermProgram p;
    ASSERT_NE(p.ana, nullptr);

    ASSERT_TRUE(p.chooseExam(ExamType::Sbs, "4"));
    EXPECT_TRUE(p.takeShown().isEmpty());

    // "Sabit": twenty questions in each of Türkçe, Matematik, Fen and Sosyal; each MF
    // score the net; MF and TM totals from 0 to 80.
    constants::ConstantsForm* constants = p.openConstants();
    ASSERT_NE(constants, nullptr);
    p.keepPicture(constants, "sbs-constants");
    test::typeInto(constants->txt(5), "20.04.2026");
    test::typeInto(constants->txt(6), "deneme okulu");
    test::typeInto(constants->txt(7), "4");
    for (int box : {0, 1, 2, 3})
        test::typeInto(constants->txt(box), QString::number(kQuestions));
    test::typeInto(constants->txt(49), "0");
    // Ortalama, Sapma, Katsayı 1, Artım, MF Katsayı, TM Katsayı of Türkçe, Matematik,
    // Fen Bilgisi, Sosyal.
    const int grid[4][6] = {
        {10, 11, 12, 13, 14, 21}, {5, 6, 7, 8, 9, 22}, {0, 1, 2, 3, 4, 23}, {15, 16, 17, 18, 19, 20}};
    const char* values[6] = {"0", "1", "1", "0", "1", "1"};
    for (const auto& row : grid)
        for (int col = 0; col < 6; ++col)
            test::typeInto(constants->box("Text1", row[col]), values[col]);
    test::typeInto(constants->txt(44), "0");
    test::typeInto(constants->txt(45), "80");
    test::typeInto(constants->txt(46), "0");
    test::typeInto(constants->txt(47), "80");
    test::click(constants, "Command1");
    EXPECT_FALSE(constants->isVisible());
    EXPECT_TRUE(p.takeShown().isEmpty());
    EXPECT_TRUE(p.state().exam(ExamType::Sbs).details.constantsFound);

    // "Cevap": Türkçe, Fen and Sosyal typed; Matematik clicked into the key grid.
    QWidget* keyPane = p.openKeys();
    ASSERT_NE(keyPane, nullptr);
    test::typeInto(p.widget<QLineEdit>("txtFields(4)"), kKeys[0].toLower());
    test::typeInto(p.widget<QLineEdit>("txtFields(6)"), kKeys[2]);
    test::typeInto(p.widget<QLineEdit>("txtFields(5)"), kKeys[3]);
    test::whenKeyGridShows([](keys::CevapGir* grid) { test::sendThroughKeyGrid(grid, kKeys[1]); });
    p.click("Image28(9)");
    EXPECT_EQ(p.widget<QLineEdit>("txtFields(7)")->text().trimmed(), kKeys[1]);
    p.keepPicture(p.ana.get(), "sbs-keys");
    test::click(keyPane, "Command10");
    test::click(keyPane, "Command11");
    EXPECT_FALSE(keyPane->isVisible());
    EXPECT_TRUE(p.takeShown().isEmpty());

    // "Konu Maddeleri Kod Girişi": two topics of Türkçe; "Konu Madde Girişi": questions
    // 1-10 of Türkçe are the first, 11-20 the second.
    test::whenModalShows("frmKonular", [](QWidget* editor) {
        const std::pair<const char*, const char*> topics[] = {{"1", "SÖZCÜKTE ANLAM"}, {"2", "PARAGRAF"}};
        for (const auto& [code, name] : topics) {
            test::click(editor, "Image7"); // "Yeni Kayıt"
            test::typeInto(ui::control<QLineEdit>(editor, "txtFields(1)"), code);
            test::typeInto(ui::control<QLineEdit>(editor, "txtFields(0)"), name);
            auto* subject = ui::control<QComboBox>(editor, "Combo1");
            ASSERT_NE(subject, nullptr);
            test::chooseEntry(subject, "Türkçe");
            test::click(editor, "Image8"); // "Kaydet"
        }
        test::click(editor, "Image1"); // "Çıkış"
    });
    p.click("Label15");
    EXPECT_TRUE(p.takeShown().isEmpty());
    p.click("Label40");
    auto* entry = p.ana->findChild<QWidget*>("KonuGiris");
    ASSERT_TRUE(entry && entry->isVisible());
    for (int q = 0; q < kQuestions; ++q)
        test::chooseEntry(ui::control<QComboBox>(entry, ui::arrayName("Combo1", q)),
                          q < 10 ? "SÖZCÜKTE ANLAM" : "PARAGRAF");
    p.keepPicture(entry, "sbs-topicentry");
    test::click(entry, "Image8"); // "Kaydet"
    EXPECT_EQ(ui::control<QLabel>(entry, "Label4")->text(), "Kaydedildi");
    test::click(entry, "Image1"); // "Çıkış"
    EXPECT_FALSE(entry->isVisible());
    EXPECT_TRUE(p.takeShown().isEmpty());

    std::vector<Student> students;
    QStringList lines;
    for (int i = 0; i < kSheets; ++i) {
        students.push_back(student(i));
        lines << sheetOf(students.back());
    }
    const QString data = p.writeDataFile("sbs.dat", lines);

    // "Kontrol": student 2009 (index 8) has Türkçe 2 + 8 = 10 right, 8 % 4 = 0 wrong;
    // question 11, blank, is marked right: 11 right.
    checking::SheetCheckForm* check = p.openSheetCheck(data);
    ASSERT_NE(check, nullptr) << p.takeShown().join('\n').toStdString();
    EXPECT_EQ(p.takeShown(), QStringList{"Bu bölüm sadece Karvel kağıtları içindir."});
    test::click(check, "Image9"); // "Temizle"
    test::typeInto(check->box(2), "02009");
    test::click(check, "Image6"); // "Ara" by number
    ASSERT_TRUE(check->box(0)->text().startsWith(students[8].name)) << check->box(0)->text().toStdString();
    QLineEdit* turkce = check->box(6);
    // The box shows the answers without the blanks after the last mark.
    QString corrected = turkce->text().leftJustified(kQuestions);
    ASSERT_EQ(corrected.left(kQuestions), test::markedAnswers(kKeys[0], 10, 0, 4));
    corrected[10] = kKeys[0][10];
    test::typeInto(turkce, corrected);
    p.keepPicture(check->window(), "sbs-check");
    test::click(check, "Image8"); // "Kaydet"
    p.leaveSheetCheck(check);
    EXPECT_TRUE(p.takeShown().isEmpty());
    students[8].right[0] = 11;
    {
        const QByteArray written = test::readBytes(data);
        ASSERT_EQ(written.size(), kSheets * (kLineLength + 2));
        const int at = 8 * (kLineLength + 2) + kColumns[0] - 1 + 10;
        EXPECT_EQ(written.at(at), 'C');
        EXPECT_EQ(written.left(at), text::encode(lines.join("\r\n") + "\r\n").left(at));
    }

    // "Değerlendirme" through the column-layout window: "&Karvel Kağıdı", "&Devam"; no
    // extra points.
    p.evaluate(data, {"Command5", "Command2"}, {"0"});
    EXPECT_EQ(p.transferWindows, QStringList{"transferS2 " + data});
    EXPECT_EQ(p.takeShown(), QStringList{"Toplam puanlara ilave edilecek puan = "});
    EXPECT_EQ(p.statusText().trimmed(), "Değerlendirilme işlemi tamamlandı.");

    // By hand, sheet 9 (student 2009): Türkçe 11 right, 0 wrong; Matematik 2 + 11 = 13
    // right, 1 wrong, net 12.75; Fen 2 + 14 = 16 right, 2 wrong, net 15.5; Sosyal
    // 2 + 17 % 15 = 4 right, 3 wrong, net 3.25. Total 100 + 7.5 × 42.5 = 418.75.
    const Student& s = students[8];
    EXPECT_DOUBLE_EQ(resultOf(p.mainDb(), "02009", "E_TN").toDouble(), 11);
    EXPECT_DOUBLE_EQ(resultOf(p.mainDb(), "02009", "E_MN").toDouble(), 12.75);
    EXPECT_DOUBLE_EQ(resultOf(p.mainDb(), "02009", "E_FN").toDouble(), 15.5);
    EXPECT_DOUBLE_EQ(resultOf(p.mainDb(), "02009", "E_SN").toDouble(), 3.25);
    EXPECT_NEAR(resultOf(p.mainDb(), "02009", "E_TOPPUAN").toDouble(), 418.75, 0.001);
    EXPECT_NEAR(total(s), 418.75, 1e-9);
    // Its rank: one more than the sheets above it, ties kept in the file's order.
    int before = 0;
    for (int i = 0; i < kSheets; ++i)
        before += total(students[size_t(i)]) > total(s) + 1e-9 ||
                  (i < 8 && std::abs(total(students[size_t(i)]) - total(s)) < 1e-9);
    EXPECT_EQ(resultOf(p.mainDb(), "02009", "der_top").toInt(), before + 1);

    // "Listeler": every list and card, printed; the workbook.
    lists::ListPane* pane = p.openListPane();
    ASSERT_NE(pane, nullptr);
    p.keepPicture(p.ana.get(), "sbs-lists");
    for (const char* button : {"Command15", "Command42", "Command38", "Command39", "Command48", "Command67",
                               "Command69", "Command61", "Command29", "Command68", "Command40", "Command62",
                               "Command16", "Command47", "Command12", "Command57", "Command70"}) {
        SCOPED_TRACE(button);
        if (QString(button) == "Command12")
            p.dialogs.answerInput("100");
        if (QStringList{"Command57", "Command70"}.contains(button))
            p.printing.answers << "0"
                               << "7400"; // the top of the card, the place of the second
        // The topic card: student 2009 answered questions 1-11 of Türkçe right.
        const QString pdf = p.printFromPane(pane, button, [&](reports::ReportPreview* card) {
            if (QString(button) != "Command70")
                return;
            p.keepPicture(card, "sbs-topiccard");
            for (const auto& [topic, right] : {std::pair{"SÖZCÜKTE ANLAM", "10"}, {"PARAGRAF", "1"}}) {
                const std::vector<std::pair<QString, QString>> at = {{"Field15", "02009"}, {"Konu", topic}};
                EXPECT_EQ(test::printedAt(card, at, "Soru"), "10") << topic;
                EXPECT_EQ(test::printedAt(card, at, "Dogru"), QString(right)) << topic;
                EXPECT_EQ(test::printedAt(card, at, "Yanlis"), "0") << topic;
            }
        });
        EXPECT_GE(test::pdfPageCount(pdf), 1) << pdf.toStdString();
        EXPECT_EQ(p.takeShown(), QString(button) == "Command12"
                                     ? QStringList{"Üst kenar boşluğunu giriniz (50'den büyük 250'den küçük)"}
                                     : QStringList());
    }
    p.dialogs.answer(ui::Answer::Ok);
    test::click(pane, "Command32");
    EXPECT_EQ(p.takeShown(), QStringList{QDir(p.programFolder).filePath("Sonuc.xlsx") +
                                         " isimli Excel dosyasi oluşturuldu"});
    const test::Sheet workbook = test::readSheet(QDir(p.programFolder).filePath("Sonuc.xlsx"));
    ASSERT_TRUE(workbook.ok);
    int row = 2;
    while (row <= kSheets + 1 && !workbook.at(QStringLiteral("A%1").arg(row)).startsWith(s.name))
        ++row;
    EXPECT_EQ(workbook.at(QStringLiteral("W%1").arg(row)), "418.75");                     // E_TOPPUAN
    EXPECT_EQ(workbook.at(QStringLiteral("AB%1").arg(row)), QString::number(before + 1)); // der_top
    test::click(pane, "Command17");

    // "Detaylı Karne": no earlier exam to add; "Tamam" gives the card of this one.
    p.click("Label51");
    auto* detail = p.widget<QWidget>("Frame4");
    ASSERT_TRUE(detail && detail->isVisible());
    auto* exams = ui::control<QListWidget>(detail, "List1");
    ASSERT_NE(exams, nullptr);
    EXPECT_EQ(exams->count(), 0);
    test::click(detail, "Command7"); // "&Tamam"
    ASSERT_NE(test::TermProgram::shownPreview(), nullptr);
    EXPECT_EQ(test::TermProgram::shownPreview()->member().name, "PreKarneDetayF");
    EXPECT_GE(test::pdfPageCount(p.printPreview(test::TermProgram::shownPreview())), 1);
    test::click(detail, "Command9"); // "&Kapat"
    EXPECT_TRUE(p.takeShown().isEmpty());

    // "Soru Analizleri" → "Genel": Fen Bilgisi question 3 (key B) is answered right by
    // the sheets with at least 3 Fen rights, 2 + (i + 6) mod 15 ≥ 3.
    p.dialogs.answer(ui::Answer::Yes);
    p.runAnalysis("Command71");
    EXPECT_EQ(p.takeShown(), QStringList{"Hesaplanacak mı?"});
    EXPECT_EQ(p.statusText(), "Soru Analizi yapıldı.");
    reports::ReportPreview* analysis = test::TermProgram::shownPreview();
    ASSERT_NE(analysis, nullptr);
    int rightAt3 = 0;
    for (const Student& other : students)
        rightAt3 += other.right[2] >= 3;
    EXPECT_EQ(test::printedAt(analysis, {{"Field21", "Fen Bilgisi"}, {"FieldSoruNo", "3"}}, "FieldyuzdeB"),
              QString::number(rightAt3 * 100.0 / kSheets, 'f', 2).replace('.', ','));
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
    EXPECT_TRUE(p.restoreOnNewFolder().startsWith("Yedekten geri yükleme tamamlandı."));
    EXPECT_TRUE(p.takeShown().isEmpty());
    ASSERT_NE(p.ana, nullptr);
    ASSERT_TRUE(p.chooseExam(ExamType::Sbs, "4"));
    EXPECT_NEAR(resultOf(p.mainDb(), "02009", "E_TOPPUAN").toDouble(), 418.75, 0.001);
    EXPECT_EQ(resultOf(p.mainDb(), "02009", "der_top").toInt(), before + 1);
    pane = p.openListPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_GE(test::pdfPageCount(p.printFromPane(pane, "Command15")), 1);
    test::click(pane, "Command17");
    EXPECT_TRUE(p.takeShown().isEmpty());

    std::printf("whole Fen/SBS term: %.1f s\n", clock.elapsed() / 1000.0);
}
