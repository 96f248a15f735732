// The DBS lists and cards over an evaluated DBS exam of 30 students in three groups: the
// first page of every preview against its golden page list, every text whole in its box,
// the headings, averages and running numbers of the lists, the two-exam list's combined
// score and its weight question, the all-exams list, the cards' counts, keys, chart and
// topic lines, the logo and the refusals.
//
// KUTA_UPDATE_GOLDEN=1 writes the golden files anew (tests/reports/golden_dbs);
// KUTA_REPORT_LOOK set to a folder keeps a PDF of every preview there (pdftoppm -png).

#include "dbs_fixture.h"
#include "exam_fixture.h"
#include "preview_testing.h"

#include "platform/dao/dao.h"
#include "platform/report/engine.h"
#include "platform/ui/dialogs.h"
#include "reports/memberareas.h"
#include "reports/members.h"
#include "reports/previewlint.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <map>

using namespace kuta::reports;
using namespace kuta::reports::test;
using kuta::report::DrawItem;
using kuta::report::Report;

namespace {

// The nine DBS preview windows; the golden test and the not-evaluated test walk all of them in
// this order.
const QStringList kDbsMembers = {"PreListeD",    "PreListeD1",      "PreListeDNo",
                                 "PreListeD1No", "PreListeD1Ikili", "PreListeDTum",
                                 "PreKarneD",    "PreKarneD2",      "PreKarneDMatbu"};

// Opens the window; the two-exam list's weight is answered from `weights` in turn.
void open(Opened& o, const QString& name, const PreviewContext& context, const QStringList& weights = {"60"})
{
    // An unknown window name stops here with a failure and shows nothing, leaving o.preview null.
    const auto m = previewMember(name);
    ASSERT_TRUE(m) << name.toStdString();
    // Only the two-exam list asks the weight, so answers are queued only for it. Each element is
    // one typed answer, used in order. The default "60" is accepted at the first question.
    if (name == "PreListeD1Ikili")
        for (const QString& w : weights)
            o.dialogs.answerInput(w);
    // show returns null when the preview refuses, for example for an exam not evaluated; tests
    // check o.preview or o.report() for that.
    o.preview = o.previews.show(*m, context);
}

// Items named `name` on every page contribute their text, empty ones included, so value(i) stays
// aligned with the i-th printed row.
QStringList texts(Report* report, const QString& name)
{
    QStringList out;
    for (const DrawItem* item : report->pages().itemsNamed(name))
        out.append(item->text);
    return out;
}

// The students of a group in the order of an index of exam 12.
QStringList column(const QString& folder, const QString& table, const QString& index, const QString& field)
{
    // Reads `field` from each row of `table` in the order of `index`. This is the order a list
    // sorted by that index must print.
    kuta::dao::Database db;
    EXPECT_TRUE(db.open(QDir(folder).filePath("dbs.mdb")));
    auto rs = db.openTable(table);
    EXPECT_TRUE(rs && rs->setIndex(index));
    QStringList out;
    for (rs->moveFirst(); rs && !rs->eof(); rs->moveNext())
        out.append(rs->value(field).toString());
    return out;
}

} // namespace

TEST(DbsReports, EveryDbsPreviewMatchesItsGoldenFirstPageAndPrintsEveryTextWhole)
{
    DbsFixture exam;
    // Both switches are read once, so every member in the loop is either compared or written,
    // never a mix.
    const bool update = qEnvironmentVariableIsSet("KUTA_UPDATE_GOLDEN");
    const QString look = qEnvironmentVariable("KUTA_REPORT_LOOK");
    // The golden folder is built from KUTA_SOURCE_DIR, so an update run writes into
    // tests/reports/golden_dbs under that directory.
    const QString goldenFolder = QStringLiteral(KUTA_SOURCE_DIR) + "/tests/reports/golden_dbs";
    // Text-size and cut-text findings are gathered over all members and reported once at the end,
    // so one bad report does not hide the others.
    QStringList smaller, cut;
    for (const QString& name : kDbsMembers) {
        // A fresh Opened per member: its destructor closes the preview and restores the previous
        // report dialogs before the next member opens.
        Opened o;
        open(o, name, exam.context());
        ASSERT_NE(o.report(), nullptr) << name.toStdString() << "\n"
                                       << o.dialogs.texts().join('\n').toStdString();
        EXPECT_TRUE(o.report()->lastError().isEmpty()) << o.report()->lastError().toStdString();
        // The golden file is named after the report the window shows, not after the window.
        const QString report = o.report()->name();
        const QString page = pageList(o.report());
        QFile golden(goldenFolder + "/" + report + ".txt");
        if (update) {
            ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
            golden.write(page.toUtf8());
        } else {
            ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << report.toStdString();
            EXPECT_EQ(QString::fromUtf8(golden.readAll()).toStdString(), page.toStdString())
                << report.toStdString();
        }
        if (!look.isEmpty()) {
            EXPECT_TRUE(o.report()->exportPdf(QDir(look).filePath(report + ".pdf")));
        }
        // Each note becomes one line in the form report.object pN "text", naming where a text came
        // out smaller than its template's size.
        for (const TextFitNote& note : textFitNotes(report, o.report()->pages()))
            smaller.append(
                QString("%1.%2 p%3 \"%4\"").arg(note.report, note.object).arg(note.page).arg(note.text));
        // lookAtPages returns ready-made lines for texts not printed whole, appended as they come.
        cut += lookAtPages(report, o.report()->pages());
    }
    EXPECT_TRUE(smaller.isEmpty()) << "texts printed smaller than their template's size:\n"
                                   << smaller.join('\n').toStdString();
    EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();
}

TEST(DbsReports, ListHeadingsTitlesAndColumns)
{
    DbsFixture exam;
    struct Case
    {
        const char* window;
        const char* title;
        // Whether the list prints the name column: its Text4 caption and its Field4 names.
        bool name;
    };
    // The name lists put the description "2. Dönem" into the title; the number lists leave out
    // both the description and the name column.
    const Case cases[] = {
        {"PreListeD", "12.03.2026 Tarihinde yapılan 2. Dönem 12 numaralı Ders Başarı Sınavı", true},
        {"PreListeD1", "12.03.2026 Tarihinde yapılan 2. Dönem 12 numaralı Ders Başarı Sınavı", true},
        {"PreListeDNo", "12.03.2026 Tarihinde yapılan 12 numaralı Ders Başarı Sınavı", false},
        {"PreListeD1No", "12.03.2026 Tarihinde yapılan 12 numaralı Ders Başarı Sınavı", false},
    };
    for (const Case& c : cases) {
        Opened o;
        // Sorted by GrupNo, so Field3 must equal oss12's E_DERNO read through that same index.
        open(o, c.window, exam.context("GrupNo", "Grup No - No"));
        ASSERT_NE(o.report(), nullptr) << c.window;
        Report* r = o.report();
        EXPECT_EQ(texts(r, "Text23").value(0), c.title) << c.window;
        EXPECT_EQ(texts(r, "Text19").value(0), "Atatürk Ortaokulu");
        EXPECT_EQ(texts(r, "Text17").value(0), "Matematik");
        EXPECT_EQ(texts(r, "Text25").value(0), "Grup No - No");
        EXPECT_EQ(texts(r, "Text26").value(0), "Sıralama Şekli");
        EXPECT_EQ(texts(r, "Text4").isEmpty(), !c.name) << c.window << " name caption";
        EXPECT_EQ(texts(r, "Field4").isEmpty(), !c.name) << c.window << " names";
        EXPECT_EQ(texts(r, "Field3"), column(exam.folder.path(), "oss12", "GrupNo", "E_DERNO")) << c.window;
    }
}

// The averages of the report (plain lists) and of each group (grouped lists), and the row
// number going on across groups.
TEST(DbsReports, ListAveragesAndRunningNumber)
{
    DbsFixture exam;
    kuta::dao::Database db;
    ASSERT_TRUE(db.open(exam.folder.file("dbs.mdb")));
    auto rs = db.openTable("oss12");
    ASSERT_TRUE(rs);
    // sums[field][group] holds a total and a count. Each row is added twice: under "" for the
    // whole report and under its own group. One pass thus gives both kinds of average: with 30
    // students in three groups, sums[f][""] counts 30 and each group 10.
    std::map<QString, std::map<QString, std::pair<double, int>>> sums; // field → group ("" all)
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        for (const char* f : {"E_SD", "E_SY", "E_SN", "E_SOSPUAN"})
            for (const QString& g : {QString(), rs->value("E_Grno").toString()}) {
                sums[f][g].first += rs->value(f).toDouble();
                ++sums[f][g].second;
            }
    auto mean = [&](const char* f, const QString& g) {
        // Formats the mean with two decimals as the report prints numbers, for example 80 as
        // "80,00".
        return kuta::report::formatNumber(sums[f][g].first / sums[f][g].second, 2, false);
    };
    const std::pair<const char*, const char*> averages[] = {
        {"Field12", "E_SD"}, {"Field13", "E_SY"}, {"Field14", "E_SN"}, {"Field15", "E_SOSPUAN"}};
    // The plain lists print each average object once, over the whole report.
    for (const char* window : {"PreListeD", "PreListeDNo"}) {
        Opened o;
        open(o, window, exam.context("der_sos", "Puan"));
        ASSERT_NE(o.report(), nullptr);
        for (const auto& [object, f] : averages)
            EXPECT_EQ(texts(o.report(), object), QStringList{mean(f, "")}) << window << " " << f;
        // The highest score is taken from DbsFixture::score, not from the table. Sorted by
        // der_sos, it must appear in Field9 of the first row, whose Field11 is "1".
        double best = 0;
        for (int s = 1; s <= DbsFixture::kStudents; ++s)
            best = std::max(best, DbsFixture::score(s, false));
        EXPECT_EQ(texts(o.report(), "Field9").value(0), kuta::report::formatNumber(best, 2, false))
            << "the best score first";
        EXPECT_EQ(texts(o.report(), "Field11").value(0), "1");
    }
    // The grouped lists print each average object once per group, in group order 1, 2, 3.
    for (const char* window : {"PreListeD1", "PreListeD1No"}) {
        Opened o;
        open(o, window, exam.context("GrupSos", "Grup No - Puan"));
        ASSERT_NE(o.report(), nullptr);
        for (const auto& [object, f] : averages)
            EXPECT_EQ(texts(o.report(), object), QStringList({mean(f, "1"), mean(f, "2"), mean(f, "3")}))
                << window << " " << f;
        EXPECT_EQ(texts(o.report(), "Text7").size(), 3) << "the heading opens each group";
        QStringList sira;
        // The expected running numbers 1 to 30: Field1 does not restart when a new group begins.
        for (int i = 1; i <= 30; ++i)
            sira.append(QString::number(i));
        EXPECT_EQ(texts(o.report(), "Field1"), sira) << "the row number goes on across groups";
        EXPECT_EQ(texts(o.report(), "Field16"), QStringList({"1", "2", "3"}));
        // Field17 is absent only on PreListeD1No; on PreListeD1 it carries the group names checked
        // below.
        EXPECT_EQ(texts(o.report(), "Field17").isEmpty(), QString(window) == "PreListeD1No");
    }
    Opened o;
    open(o, "PreListeD1", exam.context("GrupSos", "Grup No - Puan"));
    ASSERT_NE(o.report(), nullptr);
    EXPECT_EQ(texts(o.report(), "Field17"), QStringList({"8-A Sınıfı", "8-B Sınıfı", "8-C Sınıfı"}));
}

TEST(DbsReports, WeightIsANumberFromNoughtToAHundred)
{
    // Comma and point decimals are accepted, with spaces around the number, from 0 to 100
    // inclusive. Above 100, negative, letters, the empty answer and a grouped number like
    // "1.234,5" give no weight.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"60", 60}, {"0", 0},    {"100", 100}, {"62,5", 62.5}, {" 62.5 ", 62.5}, {"100,5", {}},
        {"-1", {}}, {"abc", {}}, {"6o", {}},   {"", {}},       {"1.234,5", {}},  {"0,0", 0}};
    for (const auto& [typed, weight] : cases)
        EXPECT_EQ(readDbsWeight(typed), weight) << typed;
}

TEST(DbsReports, TwoExamListCombinesTheScoresByTheTypedWeight)
{
    DbsFixture exam;
    struct Case
    {
        QStringList answers;
        const char* student1; // combined score of student 1: 80 now, 50 in exam 11
    };
    // The weight applies to exam 12: 80 · w/100 + 50 · (100 − w)/100. So 25,5 gives 20,40 + 37,25
    // = 57,65. The last case refuses "abc" and "150" before accepting "60".
    const Case cases[] = {{{"60"}, "68,00"},
                          {{"100"}, "80,00"},
                          {{"0"}, "50,00"},
                          {{"25,5"}, "57,65"},
                          {{"abc", "150", "60"}, "68,00"}};
    for (const Case& c : cases) {
        Opened o;
        open(o, "PreListeD1Ikili", exam.context("GrupNo", "Grup No - No"), c.answers);
        ASSERT_NE(o.report(), nullptr) << c.answers.join(' ').toStdString();
        Report* r = o.report();
        const QStringList numbers = texts(r, "Field3");
        // The list is sorted by group and number, so student 1's row is found by his number rather
        // than assumed to be first.
        const int first = int(numbers.indexOf(ExamFixture::number(1)));
        ASSERT_GE(first, 0);
        EXPECT_EQ(texts(r, "Field39").value(first), c.student1) << c.answers.join(' ').toStdString();
        // Asked once per answer; every refused answer says why before it is asked again.
        int asked = 0;
        for (const auto& shown : o.dialogs.log())
            if (shown.kind == kuta::ui::ScriptedDialogs::Kind::Input) {
                EXPECT_EQ(shown.text, "Bu sınavın yüzdesini giriniz.");
                ++asked;
            }
        EXPECT_EQ(asked, c.answers.size());
        // n answers mean n prompts with n − 1 range messages between them; three answers give five
        // dialogs.
        EXPECT_EQ(o.dialogs.count(), 2 * c.answers.size() - 1);
        if (c.answers.size() == 1)
            continue;
        // Log entry 1 is the range message after "abc"; entry 2 is the second prompt.
        EXPECT_EQ(o.dialogs.log()[1].text, "Lütfen 0 ile 100 arasında bir sayı giriniz.");
        EXPECT_EQ(o.dialogs.log()[2].defaultText, "abc") << "the wrong answer is offered to be mended";
    }
    Opened o;
    open(o, "PreListeD1Ikili", exam.context("GrupNo", "Grup No - No"));
    ASSERT_NE(o.report(), nullptr);
    Report* r = o.report();
    // The second exam's block left of the current exam's, each under its course title.
    EXPECT_EQ(texts(r, "Text17").value(0), "Fen Bilimleri");
    EXPECT_EQ(texts(r, "Text16").value(0), "Matematik");
    EXPECT_EQ(texts(r, "Text23").value(0), "12.03.2026 tarihli sınav");
    // The block check compares the first printed row of each column.
    EXPECT_LT(r->pages().itemsNamed("Field34")[0]->rect.left(),
              r->pages().itemsNamed("Field35")[0]->rect.left());
    const QStringList numbers = texts(r, "Field3");
    const int first = int(numbers.indexOf(ExamFixture::number(1)));
    // Field34 holds student 1's exam-11 score (50) and Field38 his exam-12 score (80).
    EXPECT_EQ(texts(r, "Field34").value(first), "50,00");
    EXPECT_EQ(texts(r, "Field38").value(first), "80,00");
    // Student 30 did not sit exam 11: empty second-exam columns and no combined score.
    const int last = int(numbers.indexOf(ExamFixture::number(30)));
    ASSERT_GE(last, 0);
    for (const char* f : {"Field31", "Field32", "Field33", "Field34", "Field39"})
        EXPECT_EQ(texts(r, f).value(last), "") << f;
    // Field38, the current exam's score, is still printed for student 30.
    EXPECT_NE(texts(r, "Field38").value(last), "");
    // Rows come from exam 12, so a student missing from exam 11 loses no row.
    EXPECT_EQ(texts(r, "Field1").size(), 30) << "every student of the current exam";
}

TEST(DbsReports, TwoExamListRefusals)
{
    DbsFixture exam;
    {
        // Cancel: no list and no message.
        Opened o;
        // An empty weight answer is Cancel.
        open(o, "PreListeD1Ikili", exam.context(), {""});
        EXPECT_EQ(o.preview, nullptr);
        EXPECT_EQ(o.dialogs.texts(), QStringList{"Bu sınavın yüzdesini giriniz."});
    }
    // For second exam "13", none or "99", the list refuses with the not-evaluated message and asks
    // no weight.
    for (const char* second : {"13", "", "99"}) {
        PreviewContext context = exam.context();
        context.values["SecondDbsExamNo"] = second;
        Opened o;
        open(o, "PreListeD1Ikili", context);
        EXPECT_EQ(o.preview, nullptr) << second;
        EXPECT_EQ(o.dialogs.texts(), QStringList{kNotEvaluatedMessage}) << second << " asks nothing";
    }
}

TEST(DbsReports, AllExamsListFramesEachStudentsExams)
{
    DbsFixture exam;
    Opened o;
    open(o, "PreListeDTum", exam.context());
    ASSERT_NE(o.report(), nullptr) << o.dialogs.texts().join('\n').toStdString();
    Report* r = o.report();
    EXPECT_EQ(texts(r, "Text19").value(0), "Atatürk Ortaokulu");
    // The title and the sort caption print empty on this list, while Text26's caption stays.
    EXPECT_EQ(texts(r, "Text23").value(0), "");
    EXPECT_EQ(texts(r, "Text25").value(0), "");
    EXPECT_EQ(texts(r, "Text26").value(0), "Sıralama Şekli");
    // Student 1 (group 1, the first number) has three lines: exams 11, 12 and 13.
    EXPECT_EQ(texts(r, "Field20").value(0), ExamFixture::number(1));
    EXPECT_EQ(texts(r, "Field22").mid(0, 3), QStringList({"11  ", "12  ", "13  "})) << "the numbers as held";
    EXPECT_EQ(texts(r, "Field23").mid(0, 3), QStringList({"15.01.2026", "12.03.2026", "20.05.2026"}));
    EXPECT_EQ(texts(r, "Field24").value(2), "Cumhuriyet Ortaokulu");
    EXPECT_EQ(texts(r, "Field29").mid(0, 3), QStringList({"50,00", "80,00", "95,00"}));
    EXPECT_EQ(texts(r, "Field20").size(), 30);
    // 29 lines of exam 11, since student 30 lacks it, 30 of exam 12, and one of exam 13.
    EXPECT_EQ(texts(r, "Field22").size(), 29 + 30 + 1);
    // One box a student, from his number down past his last line.
    const auto boxes = r->pages().itemsNamed("Box1");
    const auto lines = r->pages().itemsNamed("Field22");
    ASSERT_GE(boxes.size(), 2);
    // Box 1 starts above student 1's number and ends between his third exam line and the next
    // student's first.
    EXPECT_LT(boxes[0]->rect.top(), r->pages().itemsNamed("Field20")[0]->rect.top());
    EXPECT_GT(boxes[0]->rect.bottom(), lines[2]->rect.bottom());
    EXPECT_LT(boxes[0]->rect.bottom(), lines[3]->rect.top());
    // The class heading: once per class, and again on the page each of classes 2 and 3
    // goes on to.
    EXPECT_EQ(texts(r, "Field16"), QStringList({"1", "2", "2", "3", "3"}));
}

TEST(DbsReports, CardsCountsKeysByBookletChartAndTopics)
{
    DbsFixture exam;
    PreviewContext context = exam.context("der_sos", "Puan");
    // A selection formula another preview left behind is no part of the cards.
    context.selectionFormula = "{osmaster.e_grno} = \"1\"";
    for (const char* window : {"PreKarneD", "PreKarneD2", "PreKarneDMatbu"}) {
        Opened o;
        open(o, window, context);
        ASSERT_NE(o.report(), nullptr) << window;
        Report* r = o.report();
        const QStringList numbers = texts(r, "Field2");
        // Checked on all three card layouts.
        ASSERT_EQ(numbers.size(), 30) << window << ": every student gets a card";
        // Group by group, in student-number order, whatever the sort.
        EXPECT_EQ(numbers.mid(0, 2), QStringList({ExamFixture::number(1), ExamFixture::number(4)})) << window;
        EXPECT_EQ(numbers[10], ExamFixture::number(2));
        EXPECT_EQ(texts(r, "Field3"), QStringList(30, "30")) << window;
        EXPECT_EQ(texts(r, "Field6"), QStringList(30, "10")) << window;
        EXPECT_EQ(texts(r, "Text9").value(0), "12");
        EXPECT_EQ(texts(r, "Text64").value(0), "80");
        EXPECT_EQ(texts(r, "Text6").value(0), "Matematik");
        EXPECT_EQ(texts(r, "Text31").value(0), "12.03.2026");
        // The key of each student's booklet, F's from its own column, in two strips.
        const QStringList keys1 = texts(r, "Field11"), keys2 = texts(r, "Field13");
        const QStringList marks1 = texts(r, "Field12");
        for (int i = 0; i < 30; ++i) {
            const int s = numbers[i].toInt();
            // Each card's key is the one of that student's booklet. Its first 60 characters go to
            // Field11 and the rest to Field13; Field12's marks are 60 long.
            const QString key = DbsFixture::key(DbsFixture::booklet(s));
            EXPECT_EQ(keys1.value(i), key.left(60)) << window << " " << s;
            EXPECT_EQ(keys2.value(i), key.mid(60)) << window << " " << s;
            EXPECT_EQ(marks1.value(i).size(), 60);
        }
        EXPECT_EQ(texts(r, "Field15").mid(0, 3), QStringList({"A", "A", "A"}));
        EXPECT_EQ(texts(r, "Field15")[10], "B");
    }
    // The chart: the student's score, the group's average and the report's.
    Opened o;
    open(o, "PreKarneD2", context);
    ASSERT_NE(o.report(), nullptr);
    // One chart per card, in card order.
    const auto charts = o.report()->pages().itemsNamed("Graph1");
    ASSERT_EQ(charts.size(), 30);
    double all = 0, group1 = 0;
    // Group 1 is the students with s % 3 == 1, so group1 sums ten scores.
    for (int s = 1; s <= 30; ++s) {
        all += DbsFixture::score(s, false);
        if (s % 3 == 1)
            group1 += DbsFixture::score(s, false);
    }
    ASSERT_EQ(charts[0]->bars.size(), 3);
    // Bars are the student's score, his group's average and the report's average; card 1 is
    // student 1, whose exam-12 score is 80.
    EXPECT_DOUBLE_EQ(charts[0]->bars[0].value, 80);
    EXPECT_NEAR(charts[0]->bars[1].value, group1 / 10, 1e-4);
    EXPECT_NEAR(charts[0]->bars[2].value, all / 30, 1e-4);
    // Card 11 is student 2, the first of group 2 (students 2, 5, …, 29), so its group bar is that
    // group's mean.
    EXPECT_NEAR(
        charts[10]->bars[1].value,
        [] {
            double g = 0;
            for (int s = 2; s <= 30; s += 3)
                g += DbsFixture::score(s, false);
            return g / 10;
        }(),
        1e-4);
}

TEST(DbsReports, PrePrintedCardTopicLines)
{
    DbsFixture exam;
    Opened o;
    open(o, "PreKarneDMatbu", exam.context());
    ASSERT_NE(o.report(), nullptr);
    Report* r = o.report();
    // Student 1: three topics, by subject; topic 3 had no questions: 0 %.
    EXPECT_EQ(texts(r, "Konu").mid(0, 3), QStringList({"Doğal Sayılar", "Kesirler", "Paragraf"}));
    EXPECT_EQ(texts(r, "Yuzde").mid(0, 3), QStringList({"13", "17", "0"}));
    EXPECT_EQ(texts(r, "Soru").mid(0, 3), QStringList({"8", "6", "0"}));
    // Ten students of group 1 come first; students 1, 4, 7, 10 have tallies, the rest none.
    int cardsWithTopics = 0;
    // Pages with at least one Konu item are counted; with one card a page, this is the number of
    // cards that print topic lines.
    const auto& pages = r->pages().pages;
    for (const auto& page : pages) {
        bool topics = false;
        for (const DrawItem& item : page.items)
            topics = topics || item.name == "Konu";
        cardsWithTopics += topics ? 1 : 0;
    }
    // Thirty topic lines in all, on the ten cards counted below.
    EXPECT_EQ(texts(r, "Konu").size(), 30);
    EXPECT_EQ(cardsWithTopics, 10);
    EXPECT_EQ(pages.size(), 30) << "one card a page";
    EXPECT_EQ(texts(r, "Field2").size(), 30);
    // Card 1's values line: the question count and the average net of the report.
    EXPECT_EQ(texts(r, "Text35").value(0), "Ort.");
}

TEST(DbsReports, LogoOnOffAndMissing)
{
    DbsFixture exam;
    // Image sizes of every item named Picture1, on any page.
    auto pictures = [](Report* r) {
        QList<QSize> sizes;
        for (const DrawItem* item : r->pages().itemsNamed("Picture1"))
            sizes.append(item->image.size());
        return sizes;
    };
    // Per window, three runs: switch off, switch on without the file, and switch on with a 90×30
    // logo file.
    for (const char* window : {"PreListeD", "PreListeD1", "PreListeD1Ikili", "PreListeDTum"}) {
        exam.logo = 0;
        {
            Opened o;
            open(o, window, exam.context("GrupNo"));
            ASSERT_NE(o.report(), nullptr) << window;
            EXPECT_TRUE(pictures(o.report()).isEmpty()) << window << ": no picture with the switch off";
        }
        exam.logo = 1;
        // Without logo.bmp a placeholder picture is drawn; its size is kept to show that the real
        // logo differs from it.
        QFile::remove(exam.folder.file("logo.bmp"));
        QSize placeholder;
        {
            Opened o;
            open(o, window, exam.context("GrupNo"));
            ASSERT_NE(o.report(), nullptr);
            const auto shown = pictures(o.report());
            ASSERT_FALSE(shown.isEmpty()) << window << ": the placeholder";
            placeholder = shown[0];
        }
        // A 90×30 image saved as logo.bmp must be drawn at exactly that size.
        QImage logo(90, 30, QImage::Format_RGB32);
        logo.fill(Qt::darkBlue);
        ASSERT_TRUE(logo.save(exam.folder.file("logo.bmp"), "BMP"));
        Opened o;
        open(o, window, exam.context("GrupNo"));
        ASSERT_NE(o.report(), nullptr);
        const auto shown = pictures(o.report());
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown[0], QSize(90, 30)) << window;
        EXPECT_NE(shown[0], placeholder);
        // The per-group lists repeat the heading, and the logo, for every group.
        if (QString(window) != "PreListeD") {
            EXPECT_GE(shown.size(), 3) << window;
        }
        // Removed, so the next window starts again without the file.
        QFile::remove(exam.folder.file("logo.bmp"));
    }
}

TEST(DbsReports, NotEvaluatedExamShowsTheMessageAndNoWindow)
{
    DbsFixture exam;
    for (const QString& name : kDbsMembers) {
        PreviewContext context = exam.context();
        // For the all-exams list the ossgenel table is dropped as well. It stays dropped for the
        // members after it in the loop.
        if (name == "PreListeDTum") {
            kuta::dao::Database db;
            ASSERT_TRUE(db.open(exam.folder.file("dbs.mdb")));
            ASSERT_TRUE(db.execute("DROP TABLE ossgenel"));
        }
        // 77 is an exam number with no evaluated results.
        context.examNumber = "77";
        Opened o;
        open(o, name, context);
        EXPECT_EQ(o.preview, nullptr) << name.toStdString();
        EXPECT_EQ(o.dialogs.texts(), QStringList{kNotEvaluatedMessage}) << name.toStdString();
    }
    // A sort index the table lacks.
    Opened o;
    open(o, "PreKarneD", exam.context("GrupSay1"));
    EXPECT_EQ(o.preview, nullptr);
    // Exactly one dialog, and no window.
    EXPECT_EQ(o.dialogs.count(), 1);
}
