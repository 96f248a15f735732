// The student register feeding a DBS exam's names, through the program's windows on a
// new program folder: "İsimler dosyadan alınsın" ticked in "Genel Sa&bitler", the
// school's roster imported by "Öğrenci &Aktar" (the window "Dosya Aktarımı") while DBS
// is the exam type, then a DBS exam whose sheets carry group codes and student numbers
// but no names, evaluated by "Değerlendirme" and listed by score: the list shows the
// names of the register.
//
// The DBS exam's constants and key rows are put in by the test: typing them through
// their windows is the DBS whole-term test's part.
#include "termmisc.h"

#include "scoring/dbsfixture.h"
#include "scoring/transferwindow.h"
#include "termfixture.h"

#include "app/examtype.h"
#include "lists/listpanes.h"
#include "students/transferform.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>

#include <random>

using namespace kuta;

namespace {

constexpr int Students = 40;
constexpr int Questions = 40;
const QString Key = QStringLiteral("ABCDE").repeated(Questions / 5);

struct Student
{
    QString group, code, number, name, answers;
};

// Forty students of 9A and 9B (group codes 901 and 902 by the window's group order),
// numbers 101, 104, … and names made of a first name and a surname; answers "A" to "E"
// or blank drawn from a fixed seed.
std::vector<Student> school()
{
    const QStringList first{"AYŞE", "MEHMET", "ZEYNEP", "ÇAĞLA", "İSMAİL", "ÖMER", "GÜLŞEN", "ŞÜKRÜ"};
    const QStringList last{"YILMAZ", "KAYA", "DEMİR", "ÇELİK", "ŞAHİN"};
    std::mt19937 random(50);
    std::uniform_int_distribution<int> mark(0, 5);
    std::vector<Student> out;
    for (int i = 0; i < Students; ++i) {
        Student s;
        s.group = i < Students / 2 ? QStringLiteral("9A") : QStringLiteral("9B");
        s.code = i < Students / 2 ? QStringLiteral("901") : QStringLiteral("902");
        s.number = QString::number(101 + 3 * i);
        s.name = first[i % first.size()] + u' ' + last[i % last.size()];
        for (int q = 0; q < Questions; ++q) {
            const int m = mark(random);
            s.answers += m == 5 ? QChar(u' ') : QChar(u'A' + m);
        }
        out.push_back(s);
    }
    return out;
}

// Points as the teacher works them out: net = rights − wrongs / 4 (a blank is neither),
// points = net × 2.5.
double points(const Student& s)
{
    int rights = 0, wrongs = 0;
    for (int q = 0; q < Questions; ++q) {
        if (s.answers[q] == u' ')
            continue;
        (s.answers[q] == Key[q] ? rights : wrongs) += 1;
    }
    return (rights - wrongs / 4.0) * 2.5;
}

} // namespace

TEST(TermStudents, TheImportedRosterNamesTheDbsList)
{
    QElapsedTimer clock;
    clock.start();
    // A new folder: DBS exam 1 chosen in the exam picker.
    test::TermProgram program;
    // The first start's picker (ÖSS) holds the panels until it has a number.
    ASSERT_TRUE(program.chooseExam(app::ExamType::Oss, "1"));
    ASSERT_TRUE(program.chooseExam(app::ExamType::Dbs, "1"));
    EXPECT_EQ(program.takeShown(), QStringList());
    app::Ana& ana = *program.ana;
    ui::ScriptedDialogs& dialogs = program.dialogs;
    const std::vector<Student> students = school();

    // "İsimler dosyadan alınsın" in the general settings.
    test::click(&ana, "Label21"); // "Genel Sa&bitler"
    QWidget* settings = ui::control<QWidget>(&ana, "GenSabit");
    ASSERT_NE(settings, nullptr);
    auto* names = ui::control<QCheckBox>(settings, "Check2");
    if (!names->isChecked())
        test::click(settings, "Check2");
    test::click(settings, "Command1"); // "&Tamam"
    EXPECT_EQ(program.takeShown(), QStringList());
    EXPECT_TRUE(ana.state().settings.NamesFromFile);

    // The roster: group in columns 1-3, number 4-8, name 9-30, code page 857, imported
    // while DBS is the exam type: the numbers go into the register's school number,
    // fitted to the width of the general settings.
    QByteArray roster;
    for (const Student& s : students)
        roster += text::encode(s.group.leftJustified(3) + s.number.rightJustified(5) + s.name,
                               text::CodePage::Cp857) +
                  "\r\n";
    ASSERT_TRUE(test::writeBytes(program.folder.file("liste.txt"), roster));
    ASSERT_EQ(ana.state().checkedExamType, app::ExamType::Dbs);
    test::click(&ana, "Label38"); // "Öğrenci &Aktar"
    auto* transfer = ana.findChild<students::TransferForm*>("transfer");
    if (!transfer)
        transfer = test::shownWindow<students::TransferForm>();
    ASSERT_NE(transfer, nullptr);
    ui::control<QRadioButton>(transfer, "Option1(2)")->click(); // "Eski Bilgiler Silinsin"
    ui::control<QLineEdit>(transfer, "Text1")->setText("liste.txt");
    const char* columns[] = {"1", "3", "4", "8", "9", "30"};
    for (int i = 0; i < 6; ++i)
        ui::control<QLineEdit>(transfer, QStringLiteral("Text2(%1)").arg(i))->setText(columns[i]);
    test::click(transfer, "Command1"); // "Ko&ntrol"
    EXPECT_EQ(transfer->sampleLine(), QStringLiteral("9A   101AYŞE YILMAZ"));
    dialogs.answer(ui::Answer::Ok);
    test::click(transfer, "Command2"); // "&Aktar"
    EXPECT_EQ(program.takeShown(),
              QStringList{QStringLiteral("Dosya aktarma işlemi sona erdi\n40 öğrenci eklendi.")});
    test::TermProgram::keepPicture(transfer, "transfer");
    transfer->close();

    // The DBS exam 1: forty questions, a wrong takes a quarter of a right, points are the
    // net × 2.5.
    const QString examNo = ana.state().exam(app::ExamType::Dbs).examNo;
    dao::Database* dbs = ana.state().DbsDb.get();
    test::term::putExamRow(dbs, "sabit",
                           {{"S_No", examNo},
                            {"dy", 4.0},
                            {"SOZ_SAP", 2.5},
                            {"SosSS", double(Questions)},
                            {"B", 0},
                            {"Ders1", "MATEMATİK"},
                            {"Ders2", " 9"}});
    test::term::putExamRow(dbs, "Cevap", {{"S_No", examNo}, {"sozel_a", Key}});

    // The sheets carry the group code and the number, no name.
    std::vector<test::DbsLine> sheets;
    for (const Student& s : students)
        sheets.push_back({QString(), s.code, s.number.rightJustified(5, u'0'), "A", s.answers});
    QByteArray data;
    for (const test::DbsLine& s : sheets)
        data += s.line();
    const QString dataPath = program.out.file("dbs.dat");
    ASSERT_TRUE(test::writeBytes(dataPath, data));
    program.evaluate(dataPath, {"Command5", "Command2"}); // "&Karvel Kağıdı", "&Devam"
    EXPECT_EQ(program.transferWindows, QStringList{"transferD " + dataPath});
    EXPECT_EQ(program.takeShown(), QStringList());

    // "&Liste" by score ("Puan"), printed.
    lists::ListPane* pane = program.openListPane();
    ASSERT_NE(pane, nullptr);
    pane->sortCombo()->setCurrentIndex(pane->sortCombo()->findText("Puan"));
    ASSERT_EQ(pane->sortCombo()->currentText(), "Puan");
    test::TermProgram::keepPicture(&ana, "Ana_DBS_lists");
    test::click(pane, "Command22"); // "&Liste"
    reports::ReportPreview* list = program.shownPreview();
    ASSERT_NE(list, nullptr) << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(list->objectName(), "PreListeD");
    const QStringList printed = test::term::drawnTexts(list);
    EXPECT_GT(test::pdfPageCount(program.printPreview(list)), 0);
    test::click(pane, "Command20"); // "&Kapat"

    // Two names of the register on the list, and one student's rank: the first student
    // whose points no other has; rank = 1 + the students with more points.
    for (int i : {0, Students - 1})
        EXPECT_TRUE(printed.contains(students[size_t(i)].name)) << students[size_t(i)].name.toStdString();
    int chosen = -1;
    for (int i = 0; i < Students && chosen < 0; ++i) {
        int same = 0;
        for (const Student& other : students)
            same += points(other) == points(students[size_t(i)]) ? 1 : 0;
        if (same == 1)
            chosen = i;
    }
    ASSERT_GE(chosen, 0);
    int rank = 1;
    for (const Student& other : students)
        rank += points(other) > points(students[size_t(chosen)]) ? 1 : 0;
    auto rs = dbs->openTable("oss" + examNo);
    ASSERT_TRUE(rs);
    bool found = false;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        if (rs->text("E_DERNO") == students[size_t(chosen)].number.rightJustified(5, u'0')) {
            found = true;
            EXPECT_EQ(rs->text("E_Adi").trimmed(), students[size_t(chosen)].name);
            EXPECT_DOUBLE_EQ(rs->value("E_SOSPUAN").toDouble(), points(students[size_t(chosen)]));
            EXPECT_EQ(rs->value("der_sos").toInt(), rank);
        }
    EXPECT_TRUE(found);
    std::cout << "[ whole term ] students: " << clock.elapsed() << " ms\n";
}
