// A whole term of course-achievement tests (DBS) driven through the windows, as a
// teacher drives them, on a new program folder: exam 1 scored by net × coefficient,
// exam 2 by the points of each question typed into the point table. Each exam: the
// exam picker, the constants window (and the point table), the key pane, the sheet
// check correcting one mark of the data file, the evaluation through the column-layout
// window, the lists and cards of the list pane printed to PDF; for exam 1 also the group
// names, the topics, the lists' files and workbooks, the question analyses and the list
// of the students who failed a question; for exam 2 the list of both exams and the
// mixed-booklet analyses. Then the backup, the restore and a new start over the restored
// folder with the results intact.
//
// The numbers checked are worked out here from the sheets written, by the arithmetic
// the comments state: one student's rights, net, score and rank, and one question's
// percentage of right answers.
#include "analysis/failedquestionpane.h"
#include "checking/sheetcheckform.h"
#include "common/gridutil.h"
#include "constants/constantsform.h"
#include "constants/dbspoints.h"
#include "dbstanisteps.h"
#include "lists/listpanes.h"
#include "lists/paneactions.h"
#include "platform/report/engine.h"
#include "platform/text/codepage.h"
#include "scoring/evaluation.h"
#include "topics/recordeditorform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>

using namespace kuta;
using app::ExamType;
using namespace kuta::test;
using namespace kuta::test::term;

namespace {

// ------------------------------------------------------------------ the DBS term

constexpr int kQuestions = 20;
constexpr int kSheets = 40;

// Booklet A's key; booklet B asks A's question q as its question 21 - q, so its key is
// A's reversed.
const QString kKeyA = QStringLiteral("ABCDEBCDEACDEABDEABC");
QString keyB()
{
    QString k = kKeyA;
    std::reverse(k.begin(), k.end());
    return k;
}

// The points of question q (booklet A's order) in exam 2: 4 for 1-10, 6 for 11-20.
int pointsOf(int q)
{
    return q <= 10 ? 4 : 6;
}

// One sheet: its outcome for each question in booklet A's order, 'R' right, 'W' wrong,
// ' ' blank.
struct Sheet
{
    QString name, group, number, booklet;
    QString outcomes; // kQuestions characters

    // The answers as marked, in the sheet's own booklet order: a wrong answer is the
    // letter after the right one.
    QString answers() const
    {
        return marksFor(outcomes, booklet == QLatin1String("A") ? kKeyA : keyB(),
                        booklet != QLatin1String("A"));
    }
    // Name 1-20, group 21-23, number 24-28, booklet 29, answers 30-149.
    QString line() const
    {
        return fit(name, 20) + fit(group, 3) + fit(number, 5) + fit(booklet, 1) + fit(answers(), 120);
    }
    int count(QChar outcome) const { return int(outcomes.count(outcome)); }
    // Net: rights less a quarter of the wrongs (four wrongs take one right).
    double net() const { return count(u'R') - count(u'W') / 4.0; }
    double pointsExam1() const { return net() * 5; } // coefficient 100 / 20
    double pointsExam2() const
    {
        double p = 0;
        for (int q = 1; q <= kQuestions; ++q)
            if (outcomes[q - 1] == u'R')
                p += pointsOf(q);
        return p;
    }
};

// Forty sheets, booklets A and B in turn, groups 1 and 2 by halves. The first is ALİ's:
// booklet A, questions 1-14 right, 15-18 wrong, 19-20 blank; the reader misread his
// mark at question 15, which the sheet check corrects to the right answer. The others
// come from a fixed sequence: 12 in 20 right, 4 wrong, 4 blank.
std::vector<Sheet> dbsSheets()
{
    std::vector<Sheet> sheets;
    Outcomes others(20261215);
    for (int i = 0; i < kSheets; ++i) {
        Sheet s;
        s.name = i == 0 ? QStringLiteral("ALİ ÇAĞRI") : sheetName(i);
        s.group = i < kSheets / 2 ? QStringLiteral("1") : QStringLiteral("2");
        s.number = QString::number(10001 + i);
        s.booklet = i % 2 == 0 ? QStringLiteral("A") : QStringLiteral("B");
        s.outcomes =
            i == 0 ? QString(14, u'R') + QString(4, u'W') + QString(2, u' ') : others.next(kQuestions);
        sheets.push_back(s);
    }
    return sheets;
}

// Rank of sheet i by a score: every sheet takes its own place, from the highest score
// down; of equal scores the sheet earlier in the data file comes first. With `inGroup`
// only the sheets of its group count.
int rankOf(const std::vector<Sheet>& sheets, size_t i, double (Sheet::*score)() const, bool inGroup = false)
{
    int rank = 1;
    for (size_t k = 0; k < sheets.size(); ++k)
        if (!inGroup || sheets[k].group == sheets[i].group)
            rank += (sheets[k].*score)() > (sheets[i].*score)() ||
                    ((sheets[k].*score)() == (sheets[i].*score)() && k < i);
    return rank;
}

} // namespace

TEST(TermDbs, BothPointRulesFromTheFirstStartToTheRestoredFolder)
{
    QElapsedTimer clock;
    clock.start();
    TermProgram t;
    ASSERT_TRUE(t.ana);
    t.cancelExamPicker(); // the picker of the type the program starts on
    EXPECT_EQ(t.takeShown(), QStringList());

    std::vector<Sheet> sheets = dbsSheets();
    QStringList lines;
    const QString data = writeSheets(t, QStringLiteral("dbs.dat"), sheets, &lines);
    // After the check: ALİ's question 15 right.
    sheets[0].outcomes[14] = u'R';

    for (const int exam : {1, 2}) {
        SCOPED_TRACE(exam);
        const QString examNo = QString::number(exam);
        const bool separate = exam == 2;
        ASSERT_TRUE(t.chooseExam(ExamType::Dbs, examNo));
        EXPECT_EQ(t.ana->windowTitle(), QStringLiteral("DBS  Sınav no: %1 : ").arg(examNo));

        // "Sabit": the constants of the exam; "Hesapla" gives 100 / 20. Exam 2 takes
        // separate points from the point table, typed through its window: booklet B's
        // number of each question and its points.
        constants::ConstantsForm* form = t.openConstants();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->objectName(), "frmSABITd");
        typeInto(form->txt(13), QStringLiteral("1%1.03.2026").arg(exam));
        typeInto(form->txt(12), QStringLiteral("Atatürk Ortaokulu"));
        typeInto(form->txt(1), QStringLiteral("%1. Yazılı").arg(exam));
        typeInto(form->txt(10), QStringLiteral("4"));
        typeInto(form->txt(0), QStringLiteral("MATEMATİK"));
        typeInto(form->txt(5), QString::number(kQuestions));
        test::click(form, QStringLiteral("Command3"));
        EXPECT_EQ(form->txt(15)->text(), "5");
        if (separate) {
            test::click(form, QStringLiteral("Check1"));
            EXPECT_TRUE(form->check(QStringLiteral("Check1"))->isChecked());
            EXPECT_FALSE(form->txt(15)->isEnabled());
            // The table needs the exam stored first.
            test::click(form, QStringLiteral("Command1"));
            EXPECT_EQ(t.takeShown(), QStringList());
            form = t.openConstants();
            ASSERT_NE(form, nullptr);
            EXPECT_TRUE(form->check(QStringLiteral("Check1"))->isChecked());
            whenModalShows(QStringLiteral("frmDBSPuan"), [](QWidget* w) {
                auto* table = static_cast<constants::DbsPointTable*>(w);
                ui::BoundGrid* grid = table->grid();
                for (int q = 1; q <= kQuestions; ++q) {
                    ASSERT_EQ(grid->cellText(q - 1, 1), QString::number(q));
                    test::typeInto(grid, q - 1, 2, QString::number(kQuestions + 1 - q));
                    test::typeInto(grid, q - 1, 7, QString::number(pointsOf(q)));
                }
                TermProgram::keepPicture(table, QStringLiteral("frmDBSPuan"));
                table->close();
            });
            test::click(form, QStringLiteral("Command4"));
        }
        TermProgram::keepPicture(form, QStringLiteral("frmSABITd-%1").arg(exam));
        test::click(form, QStringLiteral("Command1")); // "Kay&det"
        EXPECT_EQ(t.takeShown(), QStringList());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(t.state().exam(ExamType::Dbs).details.separatePoints, separate);

        // "Cevap": the key of booklets A and B typed into the pane.
        t.click(QStringLiteral("Label46"));
        auto* pane = t.widget(QStringLiteral("Frame8"));
        ASSERT_TRUE(pane && pane->isVisible());
        auto* booklet = ui::control<QComboBox>(pane, QStringLiteral("Combo5"));
        auto* box = ui::control<QLineEdit>(pane, QStringLiteral("txtFields(10)"));
        ASSERT_TRUE(booklet && box);
        box->setFocus();
        QTest::keyClicks(box, kKeyA.toLower());
        test::click(pane, QStringLiteral("Command18"));
        booklet->setCurrentText(QStringLiteral("B"));
        emit booklet->activated(booklet->currentIndex());
        box->setFocus();
        QTest::keyClicks(box, keyB());
        test::click(pane, QStringLiteral("Command18"));
        test::click(pane, QStringLiteral("Command19"));
        EXPECT_EQ(t.takeShown(), QStringList());
        EXPECT_FALSE(pane->isVisible());

        // The topics (the first exam): "Konu Maddeleri Kod Girişi" gives the DBS topic
        // list two topics, "Konu Madde Girişi" puts questions 1-10 under "Sayılar" and
        // 11-20 under "Kesirler", in booklet B's order too.
        if (exam == 1) {
            // "Grup Bilgi Girişi": the names of groups 1 and 2 for the group lists.
            whenModalShows(QStringLiteral("frmGruplar"), [](QWidget* w) {
                auto* editor = static_cast<topics::RecordEditorForm*>(w);
                for (const auto& [no, name] : {std::pair{"1", "7-A Şubesi"}, {"2", "7-B Şubesi"}}) {
                    test::click(editor, QStringLiteral("Image7")); // "Yeni Kayıt"
                    typeInto(editor->box(1), QString::fromUtf8(no));
                    typeInto(editor->box(0), QString::fromUtf8(name));
                    test::click(editor, QStringLiteral("Image8")); // "Kaydet"
                }
                test::click(editor, QStringLiteral("Image1"));
            });
            t.click(QStringLiteral("Label9"));
            EXPECT_EQ(t.takeShown(), QStringList());

            whenModalShows(QStringLiteral("frmKonularDBS"), [](QWidget* w) {
                auto* editor = static_cast<topics::RecordEditorForm*>(w);
                for (const auto& [code, name] : {std::pair{"1", "Sayılar"}, {"2", "Kesirler"}}) {
                    test::click(editor, QStringLiteral("Image7")); // "Yeni Kayıt"
                    typeInto(editor->box(1), QString::fromUtf8(code));
                    typeInto(editor->box(0), QString::fromUtf8(name));
                    test::click(editor, QStringLiteral("Image8")); // "Kaydet"
                }
                test::click(editor, QStringLiteral("Image1"));
            });
            t.click(QStringLiteral("Label15"));
            EXPECT_EQ(t.takeShown(), QStringList());
            t.click(QStringLiteral("Label40"));
            QWidget* entry = test::shownWindow(QStringLiteral("KonuDBS"));
            ASSERT_NE(entry, nullptr);
            for (const QString& b : {QStringLiteral("A"), QStringLiteral("B")}) {
                auto* bookletBox = ui::control<QComboBox>(entry, QStringLiteral("Combo3"));
                bookletBox->setCurrentText(b);
                emit bookletBox->activated(bookletBox->currentIndex());
                for (int j = 0; j < kQuestions; ++j) {
                    const int q = b == QLatin1String("A") ? j + 1 : kQuestions - j; // in A's order
                    auto* box = ui::control<QComboBox>(entry, ui::arrayName(QStringLiteral("Combo1"), j));
                    ASSERT_NE(box, nullptr);
                    const int i =
                        box->findText(q <= 10 ? QStringLiteral("Sayılar") : QStringLiteral("Kesirler"));
                    ASSERT_GE(i, 0);
                    box->setCurrentIndex(i);
                    emit box->activated(i);
                }
                test::click(entry, QStringLiteral("Image8")); // "Kaydet"
                EXPECT_EQ(ui::control<QLabel>(entry, QStringLiteral("Label4"))->text(), "Kaydedildi");
            }
            test::click(entry, QStringLiteral("Image1"));
            EXPECT_EQ(t.takeShown(), QStringList());
        }

        // "Kontrol" (the first exam): ALİ's misread mark at question 15 corrected to
        // the key's letter; the data file is written back with it.
        if (exam == 1) {
            checking::SheetCheckForm* check = t.openSheetCheck(data);
            ASSERT_NE(check, nullptr);
            EXPECT_EQ(t.takeShown(), QStringList{"Bu bölüm sadece Karvel kağıtları içindir."});
            EXPECT_TRUE(check->box(0)->text().startsWith(QStringLiteral("ALİ ÇAĞRI")));
            QString answers = check->box(4)->text();
            EXPECT_EQ(answers[14], misread(kKeyA[14]));
            answers[14] = kKeyA[14];
            typeInto(check->box(4), answers);
            test::click(check, QStringLiteral("Image8")); // "Kaydet"
            t.leaveSheetCheck(check);
            EXPECT_EQ(t.takeShown(), QStringList());
            const QList<QByteArray> written = test::readBytes(data).split('\n');
            ASSERT_GE(written.size(), kSheets);
            EXPECT_EQ(written[0].mid(29 + 14, 1), QByteArray(1, char(kKeyA[14].unicode())));
            EXPECT_EQ(written[1], text::encode(lines[1]) + "\r");
        }

        // "Değerlendirme": the data file through the column-layout window.
        t.transferWindows.clear();
        t.evaluate(data, {"Command5", "Command2"}); // "&Karvel Kağıdı", "&Devam"
        EXPECT_EQ(t.transferWindows, QStringList{"transferD " + data});
        EXPECT_EQ(t.takeShown(), QStringList());
        EXPECT_EQ(t.statusText(), scoring::texts::Completed);

        // "Listeler": every list and card printed, sorted by student number.
        lists::ListPane* lists = t.openListPane();
        ASSERT_NE(lists, nullptr);
        ui::control<QComboBox>(lists, QStringLiteral("Combo6(0)"))
            ->setCurrentText(QStringLiteral("Öğrenci No"));
        test::click(lists, QStringLiteral("Command22"));
        reports::ReportPreview* list = TermProgram::shownPreview(QStringLiteral("PreListeD"));
        ASSERT_NE(list, nullptr) << t.dialogs.texts().join('\n').toStdString();
        {
            // ALİ, first by number: 15 right, 3 wrong, 2 blank.
            const Sheet& ali = sheets[0];
            EXPECT_EQ(printed(list, "Field3").value(0), "10001");
            EXPECT_EQ(printed(list, "Field4").value(0), "ALİ ÇAĞRI");
            EXPECT_EQ(printed(list, "Field5").value(0), "15");
            EXPECT_EQ(printed(list, "Field6").value(0), "3");
            EXPECT_EQ(printed(list, "Field7").value(0), "2");
            // Net 15 - 3/4 = 14.25; exam 1: × 5 = 71.25; exam 2: 10 × 4 + 5 × 6 = 70.
            EXPECT_EQ(ali.net(), 14.25);
            EXPECT_EQ(ali.pointsExam1(), 71.25);
            EXPECT_EQ(ali.pointsExam2(), 70);
            const QStringList net = printed(list, "Field8"), score = printed(list, "Field9");
            EXPECT_TRUE(net.value(0).startsWith("14,25")) << net.value(0).toStdString();
            EXPECT_TRUE(score.value(0).startsWith(separate ? "70" : "71,25")) << score.value(0).toStdString();
            const auto points = separate ? &Sheet::pointsExam2 : &Sheet::pointsExam1;
            EXPECT_EQ(printed(list, "Field11").value(0), QString::number(rankOf(sheets, 0, points)));
            EXPECT_EQ(printed(list, "Field10").value(0), QString::number(rankOf(sheets, 0, points, true)));
            EXPECT_EQ(printed(list, "Field3").size(), kSheets);
            // The last by number, whose score other sheets share.
            EXPECT_EQ(printed(list, "Field3").value(kSheets - 1), "10040");
            EXPECT_EQ(printed(list, "Field11").value(kSheets - 1),
                      QString::number(
                          rankOf(sheets, kSheets - 1, separate ? &Sheet::pointsExam2 : &Sheet::pointsExam1)));
        }
        EXPECT_GE(pdfPageCount(t.printPreview(list)), 1);
        // The pre-printed card with its topic block: ALİ's first.
        test::click(lists, QStringLiteral("Command51(1)"));
        reports::ReportPreview* card = TermProgram::shownPreview(QStringLiteral("PreKarneDMatbu"));
        ASSERT_NE(card, nullptr) << t.dialogs.texts().join('\n').toStdString();
        if (exam == 1) {
            // Per topic, questions 1-10 and 11-20 in booklet A's order: ALİ 10 right of
            // "Sayılar" (100 %), 5 right and 3 wrong of "Kesirler" (50 %); the second
            // sheet (booklet B, its questions in the reverse order) as its outcomes say.
            const Sheet& second = sheets[1];
            const QStringList expected[] = {{"Sayılar", "Kesirler", "Sayılar", "Kesirler"},
                                            {"10", "5", QString::number(second.outcomes.left(10).count(u'R')),
                                             QString::number(second.outcomes.mid(10).count(u'R'))},
                                            {"0", "3", QString::number(second.outcomes.left(10).count(u'W')),
                                             QString::number(second.outcomes.mid(10).count(u'W'))},
                                            {"100", "50",
                                             QString::number(second.outcomes.left(10).count(u'R') * 10),
                                             QString::number(second.outcomes.mid(10).count(u'R') * 10)}};
            const char* objects[] = {"Konu", "Dogru", "Yanlis", "Yuzde"};
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(printed(card, objects[k]).mid(0, 4), expected[k]) << objects[k];
        } else {
            // No topics for exam 2: one block of all 20 questions.
            EXPECT_EQ(printed(card, "Soru").value(0), "20");
            EXPECT_EQ(printed(card, "Dogru").value(0), "15");
        }
        EXPECT_GE(pdfPageCount(t.printPreview(card)), 1);
        const std::pair<const char*, const char*> previews[] = {
            {"Command37", "PreListeDNo"},
            {"Command23", "PreKarneD2"},
            {"Command51(0)", "PreKarneD"},
        };
        for (const auto& [button, preview] : previews) {
            SCOPED_TRACE(button);
            EXPECT_GE(pdfPageCount(printFrom(t, lists, button, preview)), 1);
            EXPECT_EQ(t.takeShown(), QStringList());
        }

        // The first exam runs every other list, file and analysis of the pane; the second
        // the ones its points change or that need two exams.
        if (exam == 1) {
            // By group: the group lists.
            ui::control<QComboBox>(lists, QStringLiteral("Combo6(0)"))
                ->setCurrentText(QStringLiteral("Grup No - Puan"));
            test::click(lists, QStringLiteral("Command22"));
            reports::ReportPreview* byGroup = TermProgram::shownPreview(QStringLiteral("PreListeD1"));
            ASSERT_NE(byGroup, nullptr);
            QStringList groupNames = printed(byGroup, "Field17");
            groupNames.removeDuplicates();
            EXPECT_EQ(groupNames, (QStringList{"7-A Şubesi", "7-B Şubesi"}));
            EXPECT_GE(pdfPageCount(t.printPreview(byGroup)), 1);
            for (const auto& [button, preview] : {std::pair{"Command37", "PreListeD1No"}}) {
                SCOPED_TRACE(button);
                EXPECT_GE(pdfPageCount(printFrom(t, lists, button, preview)), 1);
                EXPECT_EQ(t.takeShown(), QStringList());
            }
            ui::control<QComboBox>(lists, QStringLiteral("Combo6(0)"))
                ->setCurrentText(QStringLiteral("Öğrenci No"));

            // The lists' files: "Liste Dosya" as PDF, "Numara Not" as a workbook, the score
            // text file, the MEM workbook and the Excel list.
            const QString pdf = t.out.file(QStringLiteral("Command28(0)-%1.pdf").arg(exam));
            t.printing.path = pdf;
            test::click(lists, QStringLiteral("Command28(0)"));
            EXPECT_EQ(t.takeShown(), QStringList());
            EXPECT_GE(pdfPageCount(pdf), 1);
            const QString numbers = t.out.file(QStringLiteral("numara%1.xlsx").arg(exam));
            t.dialogs.answerFile(numbers).answer(ui::Answer::Ok);
            test::click(lists, QStringLiteral("Command28(4)"));
            EXPECT_EQ(t.takeShown(), QStringList{lists::workbookDoneMessage(numbers)});
            EXPECT_TRUE(test::readBytes(numbers).startsWith("PK"));
            const QString textFile = t.out.file(QStringLiteral("puan%1.txt").arg(exam));
            t.dialogs.answerFile(textFile).answer(ui::Answer::Ok);
            test::click(lists, QStringLiteral("Command28(2)"));
            EXPECT_EQ(t.takeShown(), QStringList{lists::textFileDoneMessage(textFile)});
            EXPECT_TRUE(test::readBytes(textFile).contains("10001"));
            t.dialogs.answer(ui::Answer::Ok);
            test::click(lists, QStringLiteral("Command28(1)"));
            EXPECT_EQ(t.takeShown(), QStringList{lists::workbookDoneMessage(t.state().programFolder +
                                                                            QStringLiteral("/MEM.xlsx"))});
            EXPECT_TRUE(
                test::readBytes(t.state().programFolder + QStringLiteral("/MEM.xlsx")).startsWith("PK"));
            test::click(lists, QStringLiteral("Command28(5)"));
            EXPECT_EQ(t.takeShown(), QStringList());
            EXPECT_TRUE(
                test::readBytes(t.state().programFolder + QStringLiteral("/Liste.xlsx")).startsWith("PK"));
        }

        // The list of both exams, from exam 2 with exam 1 chosen as the second.
        if (exam == 2) {
            test::click(lists, QStringLiteral("Command28(3)"));
            auto* choice = ui::control<QComboBox>(lists, QStringLiteral("Combo12(1)"));
            ASSERT_NE(choice, nullptr);
            ASSERT_GE(choice->count(), 1);
            choice->setCurrentIndex(0);
            t.dialogs.answerInput(QStringLiteral("60")); // this exam's share of the score
            test::click(lists, QStringLiteral("Command44(1)"));
            reports::ReportPreview* two = TermProgram::shownPreview(QStringLiteral("PreListeD1Ikili"));
            ASSERT_NE(two, nullptr) << t.dialogs.texts().join('\n').toStdString();
            EXPECT_EQ(t.takeShown(), QStringList{"Bu sınavın yüzdesini giriniz."});
            // ALİ, first of group 1: exam 1's 71.25, exam 2's 70, together
            // 70 × 0.6 + 71.25 × 0.4 = 70.5.
            EXPECT_TRUE(printed(two, "Field34").value(0).startsWith("71,25"));
            EXPECT_TRUE(printed(two, "Field38").value(0).startsWith("70"));
            EXPECT_TRUE(printed(two, "Field39").value(0).startsWith("70,5"))
                << printed(two, "Field39").value(0).toStdString();
            EXPECT_GE(pdfPageCount(t.printPreview(two)), 1);
            EXPECT_EQ(t.takeShown(), QStringList());
        }
        test::click(lists, QStringLiteral("Command20"));

        if (exam == 1) {
            // "Soru Analizleri": the whole exam, by group, by student, and the booklets
            // mixed in booklet A's order.
            t.dialogs.answer(ui::Answer::Yes);
            t.runAnalysis(QStringLiteral("Command71"));
            EXPECT_EQ(t.takeShown(), QStringList{"Hesaplanacak mı?"});
            reports::ReportPreview* analysis = TermProgram::shownPreview(QStringLiteral("preFrekans"));
            ASSERT_NE(analysis, nullptr);
            {
                // Question 3 of booklet A: the booklet-A sheets right there, of the 20.
                int right = 0;
                for (size_t i = 0; i < sheets.size(); i += 2)
                    right += sheets[i].outcomes[2] == u'R';
                EXPECT_EQ(printed(analysis, "Field20").value(0), "A");
                EXPECT_EQ(printed(analysis, "FieldSoruNo").value(2), "3");
                EXPECT_EQ(printed(analysis, "FieldDogruYuz").value(2),
                          QString::number(right * 100.0 / (kSheets / 2), 'f', 2).replace(u'.', u','));
            }
            EXPECT_GE(pdfPageCount(t.printPreview(analysis)), 1);
            t.dialogs.answer(ui::Answer::Yes);
            t.runAnalysis(QStringLiteral("Command72"));
            EXPECT_EQ(t.takeShown(), QStringList{"Hesaplanacak mı?"});
            ASSERT_NE(TermProgram::shownPreview(QStringLiteral("preFrekans1")), nullptr);
            EXPECT_GE(pdfPageCount(t.printPreview(TermProgram::shownPreview(QStringLiteral("preFrekans1")))),
                      1);
            t.runAnalysis(QStringLiteral("Command73"));
            EXPECT_EQ(t.takeShown(), QStringList());
            ASSERT_NE(TermProgram::shownPreview(QStringLiteral("PreFrekOgrD")), nullptr);
            EXPECT_GE(pdfPageCount(t.printPreview(TermProgram::shownPreview(QStringLiteral("PreFrekOgrD")))),
                      1);
        }

        // "Karışık Genel" and "Karışık Grup" (the second exam): the booklets taken
        // together in booklet A's order, by the point table's booklet columns.
        for (const auto& [button, preview] :
             {std::pair{"Command74(0)", "preFrekans2"}, {"Command74(1)", "preFrekans3"}}) {
            if (!separate)
                continue;
            SCOPED_TRACE(button);
            t.runAnalysis(button);
            EXPECT_EQ(t.takeShown(), QStringList());
            reports::ReportPreview* mixed = TermProgram::shownPreview(preview);
            ASSERT_NE(mixed, nullptr);
            {
                // Booklet B's number of each question, as typed into the point table.
                const QStringList a = printed(mixed, "FieldSoruNo"), b = printed(mixed, "FieldSoruNoB");
                ASSERT_GE(a.size(), kQuestions);
                for (int k = 0; k < kQuestions; ++k)
                    EXPECT_EQ(b.value(k), QString::number(kQuestions + 1 - a[k].toInt()))
                        << a[k].toStdString();
            }
            EXPECT_GE(pdfPageCount(t.printPreview(mixed)), 1);
        }

        // "Grafik ve Diğer Listeler": the graph of the groups' points and the lists of
        // every exam.
        for (const auto& [button, preview] :
             {std::pair{"Command76(0)", "preToplamD"}, {"Command78", "PreListeDTum"}}) {
            if ((exam == 2) != (QLatin1String(button) == QLatin1String("Command78")))
                continue; // the list of every exam once both are in
            SCOPED_TRACE(button);
            t.click(ui::arrayName(QStringLiteral("Label50"), 0));
            t.click(button);
            EXPECT_EQ(t.takeShown(), QStringList());
            reports::ReportPreview* shown = TermProgram::shownPreview(preview);
            ASSERT_NE(shown, nullptr);
            EXPECT_GE(pdfPageCount(t.printPreview(shown)), 1);
        }

        if (exam == 1) {
            // "Belli Bir Soruyu Yapamayan Öğrenciler": question 3 of booklet A lists the
            // booklet-A sheets wrong or blank there; then the range "1 - 10" as a workbook.
            t.click(ui::arrayName(QStringLiteral("Label50"), 0));
            t.click(QStringLiteral("Command79"));
            auto* failed = t.widget<analysis::FailedQuestionPane>(QStringLiteral("Frame11"));
            ASSERT_TRUE(failed && failed->isVisible());
            failed->openDocument = [](const QString&) { return true; }; // opened by nobody
            ui::control<QComboBox>(failed, QStringLiteral("Combo10"))->setCurrentText(QStringLiteral("A"));
            ui::control<QComboBox>(failed, QStringLiteral("Combo16"))->setEditText(QStringLiteral("3"));
            test::click(failed, QStringLiteral("Command34"));
            EXPECT_EQ(t.takeShown(), QStringList());
            reports::ReportPreview* failedList = TermProgram::shownPreview(QStringLiteral("PreYapamayan"));
            ASSERT_NE(failedList, nullptr);
            {
                QStringList numbers;
                for (size_t i = 0; i < sheets.size(); i += 2)
                    if (sheets[i].outcomes[2] != u'R')
                        numbers << sheets[i].number;
                QStringList listed = printed(failedList, "Field3");
                listed.sort();
                EXPECT_EQ(listed, numbers);
            }
            EXPECT_GE(pdfPageCount(t.printPreview(failedList)), 1);
            t.click(QStringLiteral("Label50(0)"));
            t.click(QStringLiteral("Command79"));
            ui::control<QComboBox>(failed, QStringLiteral("Combo16"))->setCurrentIndex(0); // "1 - 10"
            test::click(failed, QStringLiteral("Command34"));
            EXPECT_EQ(t.takeShown(), QStringList());
            EXPECT_TRUE(test::readBytes(t.state().programFolder + QStringLiteral("/Yapamayan.xlsx"))
                            .startsWith("PK"));
            test::click(failed, QStringLiteral("Command33"));
        }

        keepPrinted(t, QStringLiteral("dbs%1-").arg(exam));
        EXPECT_LE(clock.elapsed(), 30000);
    }

    // "Dosya Düzenleme" into a backup folder; the backup restored into a new program
    // folder; the program started again over it: exam 1's list as it was.
    startOnRestoredBackup(t);
    ASSERT_TRUE(t.chooseExam(ExamType::Dbs, QStringLiteral("1")));
    lists::ListPane* lists = t.openListPane();
    ASSERT_NE(lists, nullptr);
    ui::control<QComboBox>(lists, QStringLiteral("Combo6(0)"))->setCurrentText(QStringLiteral("Öğrenci No"));
    test::click(lists, QStringLiteral("Command22"));
    reports::ReportPreview* list = TermProgram::shownPreview(QStringLiteral("PreListeD"));
    ASSERT_NE(list, nullptr) << t.dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(printed(list, "Field4").value(0), "ALİ ÇAĞRI");
    EXPECT_TRUE(printed(list, "Field9").value(0).startsWith("71,25"));
    EXPECT_EQ(printed(list, "Field3").size(), kSheets);
    list->close();
    test::click(lists, QStringLiteral("Command20"));
    EXPECT_EQ(t.takeShown(), QStringList());
    EXPECT_LE(clock.elapsed(), 30000);
    std::printf("DBS term: %lld ms\n", static_cast<long long>(clock.elapsed()));
}
