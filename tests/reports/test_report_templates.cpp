// The lists and cards of the ÖSS and Fen/SBS exams over an evaluated exam of 30 students
// in three groups: the first page of every preview against its golden page list, the
// group averages of every plain/grouped pair, the cards' formulas, the pre-printed cards'
// fitting, and the load's refusals.
//
// KUTA_UPDATE_GOLDEN=1 writes the golden files anew (tests/reports/golden); KUTA_REPORT_LOOK
// set to a folder keeps a PDF of every preview there to look at (pdftoppm -png).

#include "exam_fixture.h"
#include "preview_testing.h"
#include "report/report_fixtures.h"

#include "platform/dao/dao.h"
#include "platform/report/painter.h"
#include "platform/report/reportdialogs.h"
#include "platform/report/textfit.h"
#include "platform/ui/dialogs.h"
#include "reports/members.h"
#include "reports/previewlint.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <utility>

using namespace kuta::reports;
using namespace kuta::reports::test;
using kuta::report::DrawItem;
using kuta::report::Report;

namespace {

PreviewMember member(const QString& name)
{
    const auto m = previewMember(name);
    EXPECT_TRUE(m) << name.toStdString();
    return m.value_or(PreviewMember{});
}

void open(Opened& o, const PreviewMember& m, const PreviewContext& context)
{
    if (m.prepare && m.name == "PreKarneFM")
        o.dialogs.answerInput("113"); // the old-type card's top margin
    o.preview = o.previews.show(m, context);
}

QStringList texts(const Report* report, const QString& name)
{
    QStringList out;
    for (const DrawItem* item : const_cast<Report*>(report)->pages().itemsNamed(name))
        out.append(item->text);
    return out;
}

QString goldenFolder()
{
    return QStringLiteral(KUTA_SOURCE_DIR) + "/tests/reports/golden";
}

// The sort index of the fixture's result table that orders by name.
QString nameIndex(const PreviewMember& m)
{
    return m.tables.front().name.startsWith("fen") ? "E_Adi" : "Adi";
}

// Every window over the fixture's exams (ÖSS, Fen/SBS, YGS) and the question analyses
// with each report it can show: the other windows are tested with fixtures of their own.
QList<QPair<PreviewMember, QString>> everyReport()
{
    QList<QPair<PreviewMember, QString>> out;
    for (const PreviewMember& m : previewMembers()) {
        const PreviewTable& first = m.tables.front();
        const bool overExam = first.db == PreviewDb::Main &&
                              (first.name == "oss{no}" || first.name == "fen{no}" || first.name == "ygs{no}");
        const bool analysis = first.name.startsWith("frekans", Qt::CaseInsensitive) &&
                              !(first.db == PreviewDb::Dbs && first.opening == Opening::BeforeCheck);
        if (!overExam && !analysis)
            continue;
        if (m.templateChoices.isEmpty())
            out.append({m, QString()});
        for (const auto& [value, name] : m.templateChoices)
            out.append({m, value});
    }
    return out;
}

// Shows every window of everyReport() over the fixture, in every layout mode it has, and
// hands each report shown to `look`.
void showEveryReport(ExamFixture& exam, const std::function<void(Report&)>& look)
{
    for (const auto& [m, lesson] : everyReport()) {
        QSet<int> modes = {0};
        for (const LayoutChange& change : m.layoutChanges)
            modes.insert(change.mode);
        for (int mode : modes) {
            exam.mode = mode;
            PreviewContext context = exam.context(nameIndex(m));
            if (!lesson.isEmpty())
                context.values[m.choiceValue] = lesson;
            Opened o;
            open(o, m, context);
            if (!o.report()) {
                ADD_FAILURE() << m.name.toStdString();
                continue;
            }
            look(*o.report());
        }
    }
    exam.mode = 0;
}

} // namespace

TEST(ReportTemplatePages, EveryPreviewMatchesItsGoldenFirstPage)
{
    ExamFixture exam;
    const bool update = qEnvironmentVariableIsSet("KUTA_UPDATE_GOLDEN");
    const QString look = qEnvironmentVariable("KUTA_REPORT_LOOK");
    if (update)
        QDir().mkpath(goldenFolder());
    int compared = 0;
    for (const auto& [m, lesson] : everyReport()) {
        if (m.tables.front().name.startsWith("ygs"))
            continue; // the YGS rows keep their golden pages with their own tests
        PreviewContext context = exam.context(nameIndex(m));
        if (!lesson.isEmpty())
            context.values[m.choiceValue] = lesson;
        Opened o;
        open(o, m, context);
        ASSERT_NE(o.report(), nullptr) << m.name.toStdString() << "\n"
                                       << o.dialogs.texts().join('\n').toStdString();
        EXPECT_TRUE(o.report()->lastError().isEmpty()) << o.report()->lastError().toStdString();
        // A template that several choices of one window show has a page list per choice.
        const QString name = o.report()->name() +
                             (std::count_if(m.templateChoices.begin(), m.templateChoices.end(),
                                            [&](const auto& c) { return c.second == o.report()->name(); }) > 1
                                  ? "_" + lesson
                                  : QString());
        const QString page = pageList(o.report());
        QFile golden(goldenFolder() + "/" + name + ".txt");
        if (update) {
            ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
            golden.write(page.toUtf8());
        } else {
            ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << name.toStdString();
            EXPECT_EQ(QString::fromUtf8(golden.readAll()).toStdString(), page.toStdString())
                << name.toStdString();
        }
        if (!look.isEmpty()) {
            EXPECT_TRUE(o.report()->exportPdf(QDir(look).filePath(name + ".pdf")));
        }
        ++compared;
    }
    EXPECT_EQ(compared, 69) << "every template a window shows";
}

TEST(ReportTemplatePages, EveryMemberRowPassesTheLint)
{
    for (const PreviewMember& m : previewMembers()) {
        const QStringList problems = lintPreviewMember(m);
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    }
    EXPECT_EQ(previewMembers().size(), 124);
}

// Each average of the footers is the mean of its column over the report (plain lists) or
// over the group (grouped lists), as the fixture's rows give it.
TEST(ReportTemplatePages, PairsPrintTheAveragesOfTheListAndOfEachGroup)
{
    ExamFixture exam;
    kuta::dao::Database db;
    ASSERT_TRUE(db.open(exam.folder.file("kbr.mdb")));
    const QRegularExpression average(R"(^Average \(\{osmaster\.(\w+)\}(?:, \{osmaster\.(\w+)\})?\)$)",
                                     QRegularExpression::CaseInsensitiveOption);
    const QStringList pairs = {"PreSayisal",
                               "PreSayisal1",
                               "PreSayisal2",
                               "PreSayisal3",
                               "PreSozel",
                               "PreSozel1",
                               "PreSozel2",
                               "PreSozel3",
                               "PreEsitAgirlik",
                               "PreEsitAgirlik1",
                               "PreTum",
                               "PreTum1",
                               "PreTum2",
                               "PreTum3",
                               "PreListe",
                               "PreListe1",
                               "PreListeF1T",
                               "PreListeFT",
                               "PreListeFFT1",
                               "PreListeFFT",
                               "PreListeF1TToplam",
                               "PreListeFTToplam",
                               "PreListeFTToplam2",
                               "PreListeF1DYN",
                               "PreListeFDYN"};
    for (const QString& name : pairs) {
        const PreviewMember m = member(name);
        const bool oss = m.tables.front().name.startsWith("oss");
        auto rs = db.openTable(oss ? "oss12" : "fen12");
        ASSERT_TRUE(rs);
        const kuta::report::DataTable rows = kuta::report::snapshotRecordset(*rs);
        Opened o;
        open(o, m, exam.context(oss ? "Adi" : "E_Adi"));
        ASSERT_NE(o.report(), nullptr) << name.toStdString();
        const auto& design = o.report()->design();
        int checked = 0;
        for (const auto& section : design.sections) {
            if (section.kind != kuta::report::SectionKind::GroupFooter &&
                section.kind != kuta::report::SectionKind::ReportFooter)
                continue;
            for (const auto& object : section.objects) {
                const auto* formula =
                    design.formula(QString(object.source).remove('{').remove('}').remove('@'));
                const auto match = formula ? average.match(formula->text) : QRegularExpressionMatch();
                if (!match.hasMatch())
                    continue;
                // The groups in their order, each with its mean (or the list's mean).
                std::map<QString, std::pair<double, int>> sums;
                QStringList order;
                const QString groupField = section.kind == kuta::report::SectionKind::GroupFooter
                                               ? design.groups[0].field
                                               : QString();
                for (int r = 0; r < rows.rowCount(); ++r) {
                    const QString key =
                        groupField.isEmpty() ? QString() : rows.value(r, groupField).toString();
                    const QString summaryKey = match.captured(2).isEmpty() ? QString() : key;
                    auto& [sum, count] = sums[summaryKey];
                    sum += rows.value(r, match.captured(1)).toDouble();
                    ++count;
                    if (!order.contains(key))
                        order.append(key);
                }
                std::sort(order.begin(), order.end(), [](const QString& a, const QString& b) {
                    return kuta::report::compareGroupValues(a, b) < 0;
                });
                QStringList expected;
                for (const QString& key : order) {
                    const auto& [sum, count] = sums[match.captured(2).isEmpty() ? QString() : key];
                    expected.append(kuta::report::formatNumber(sum / count, object.decimals, false));
                }
                EXPECT_EQ(texts(o.report(), object.name), expected)
                    << name.toStdString() << " " << object.name.toStdString() << " "
                    << formula->text.toStdString();
                ++checked;
            }
        }
        EXPECT_GT(checked, 5) << name.toStdString();
    }
}

TEST(ReportTemplatePages, OssCardsSliceBookletKeyBranchAndCounts)
{
    ExamFixture exam;
    PreviewContext context = exam.context();
    // A selection another preview left behind is no part of the cards.
    context.selectionFormula = "{osmaster.Grno} = \"1\"";
    Opened o;
    open(o, member("PreKarne"), context);
    ASSERT_NE(o.report(), nullptr);
    Report* r = o.report();
    const QStringList names = texts(r, "Field1");
    ASSERT_EQ(names.size(), 30) << "every student gets a card";
    EXPECT_EQ(r->pages().pages.size(), 30) << "one card a page";
    // Cards come group by group, in student-number order: 1, 4, 7 … of group 1 first.
    EXPECT_EQ(names[0], ExamFixture::name(1));
    EXPECT_EQ(names[1], ExamFixture::name(4));
    EXPECT_EQ(names[10], ExamFixture::name(2));

    // Slices of SAY1PUAN: the best student 1, the weakest 100.
    kuta::dao::Database db;
    ASSERT_TRUE(db.open(exam.folder.file("kbr.mdb")));
    auto rs = db.openTable("oss12");
    ASSERT_TRUE(rs && rs->setIndex("Say1PUAN"));
    rs->moveFirst();
    const QString weakest = rs->value("Adi").toString();
    rs->moveLast();
    const QString best = rs->value("Adi").toString();
    const auto* sliceObject = [&] {
        for (const auto& o2 : r->design().section("Section3")->objects)
            if (o2.source == "{@sayyuzde1}")
                return &o2;
        return static_cast<const kuta::report::ReportObject*>(nullptr);
    }();
    ASSERT_NE(sliceObject, nullptr);
    const QStringList slices = texts(r, sliceObject->name);
    EXPECT_EQ(slices[names.indexOf(best)], "1");
    EXPECT_EQ(slices[names.indexOf(weakest)], "100");

    // The key of the student's booklet: A to D their own, E and anything else E's.
    const QStringList keys = texts(r, [&] {
        for (const auto& o2 : r->design().section("Section3")->objects)
            if (o2.source == "{@sozelcev}")
                return o2.name;
        return QString();
    }());
    for (int s = 1; s <= 30; ++s) {
        const QString kt = QStringList{"A", "B", "C", "D", "E", ""}[s % 6];
        const QString booklet = kt.isEmpty() ? "E" : kt;
        EXPECT_TRUE(keys[names.indexOf(ExamFixture::name(s).left(18))].startsWith(booklet + "tur1"))
            << s << " " << keys[names.indexOf(ExamFixture::name(s).left(18))].toStdString();
    }
    EXPECT_EQ(texts(r, "Text64").value(0), "20");
    EXPECT_EQ(texts(r, "Text113").value(0), "85");

    // Every score equal: the slice is 0 and prints as 1.
    auto same = Report::open("Karne2");
    kuta::report::DataTable two({"Adi", "DERNO", "Grno", "SAY1PUAN"});
    two.addRow({"A", "00001", "1", 250.5});
    two.addRow({"B", "00002", "1", 250.5});
    same->setDataSource(two);
    const QString sliceName = sliceObject->name;
    EXPECT_EQ(texts(same.get(), sliceName), QStringList({"1", "1"}));
}

TEST(ReportTemplatePages, PrePrintedCardsTwoToAPageMovedByTheirParameters)
{
    ExamFixture exam;
    QImage form(20, 28, QImage::Format_RGB32);
    form.fill(Qt::lightGray);
    ASSERT_TRUE(form.save(exam.folder.file("sablon.bmp"), "BMP"));
    struct Case
    {
        const char* window;
        const char* nameField;
        int nameTop;   // in the card's design
        int offset;    // the default UstDeger
        int pageCount; // 30 cards, two a page
    };
    for (const Case& c :
         {Case{"PreKarneMatbu", "Field32", 420, 500, 15}, Case{"PreKarneMatbu2", "Field32", 420, 500, 15},
          Case{"PreKarneFenMatbu", "Field2", 610, 400, 15}}) {
        Opened o;
        open(o, member(c.window), exam.context(QString(c.window).contains("Fen") ? "E_Adi" : "Adi"));
        ASSERT_NE(o.report(), nullptr) << c.window << o.dialogs.texts().join('\n').toStdString();
        const auto& pages = o.report()->pages();
        EXPECT_EQ(pages.pages.size(), c.pageCount) << c.window;
        QList<int> tops;
        for (const DrawItem& item : pages.pages.first().items)
            if (item.name == c.nameField)
                tops.append(item.rect.top());
        ASSERT_EQ(tops.size(), 2) << c.window;
        const int margin = o.report()->topMargin();
        EXPECT_EQ(tops[0], margin + c.nameTop + c.offset) << c.window;
        EXPECT_GT(tops[1] - tops[0], 6000) << c.window;
    }
    // The branch of the student's section: C or 3 TM, B or 2 FB, A or 1 SB, else a blank.
    {
        Opened o;
        open(o, member("PreKarneMatbu"), exam.context());
        ASSERT_NE(o.report(), nullptr);
        QStringList expected;
        for (int g = 1; g <= 3; ++g)
            for (int s = g; s <= 30; s += 3)
                expected.append(QStringList{"SB", "FB", "TM", "SB", "FB", "TM", " "}[s % 7]);
        EXPECT_EQ(texts(o.report(), "Field25"), expected);
    }
    // The ÖSS form laid under the cards when asked for, in either case.
    for (const char* answer : {"e", "H"}) {
        Opened o;
        o.parameters.answers["Sablon goruntulensin mi? (E/H)"] = answer;
        open(o, member("PreKarneMatbu"), exam.context());
        ASSERT_NE(o.report(), nullptr);
        const auto pictures = o.report()->pages().pages.first().items;
        const auto picture = std::find_if(pictures.begin(), pictures.end(),
                                          [](const DrawItem& i) { return i.name == "Picture1"; });
        ASSERT_NE(picture, pictures.end());
        EXPECT_EQ(picture->image.size() == QSize(20, 28), QString(answer) == "e") << answer;
    }
    // The tally card keeps its tally clear of the next card whatever height is answered.
    {
        Opened o;
        open(o, member("PreKarneFenMatbuTek"), exam.context("E_Adi"));
        ASSERT_NE(o.report(), nullptr);
        const auto names = o.report()->pages().itemsNamed("Field2");
        const auto tally = o.report()->pages().itemsNamed("Konu");
        ASSERT_GE(tally.size(), 3);
        EXPECT_EQ(o.report()->pages().pages.size(), 30) << "one card and its tally a page";
        EXPECT_LT(tally[2]->rect.bottom(), o.report()->pages().pageHeight);
        EXPECT_GT(tally[0]->rect.top(), names[0]->rect.bottom());
    }
    // An offset of 0 leaves the card where its template has it.
    Opened o;
    o.parameters.answers["Lutfen Ust Degeri giriniz."] = "0";
    open(o, member("PreKarneFenMatbu"), exam.context("E_Adi"));
    ASSERT_NE(o.report(), nullptr);
    EXPECT_EQ(o.report()->pages().itemsNamed("Field2")[0]->rect.top(), o.report()->topMargin() + 610);
}

TEST(ReportTemplatePages, FenCardsCountsSlicesAndTopicTally)
{
    ExamFixture exam;
    {
        Opened o;
        open(o, member("PreKarneF6"), exam.context("E_Adi"));
        ASSERT_NE(o.report(), nullptr);
        EXPECT_EQ(texts(o.report(), "Text54").value(0), "80") << "20, 20, 20, 20 and an empty count";
        EXPECT_EQ(texts(o.report(), "Text46").value(0), "");
    }
    {
        // The slice of the Fen score: the best student 1, the weakest 100.
        Opened o;
        open(o, member("PreKarneF"), exam.context("E_FENPUAN"));
        ASSERT_NE(o.report(), nullptr);
        QString slice;
        for (const auto& object : o.report()->design().section("Section3")->objects)
            if (object.source == "{@fenyuzde1}")
                slice = object.name;
        const QStringList names = texts(o.report(), "Field6");
        const QStringList slices = texts(o.report(), slice);
        kuta::dao::Database db;
        ASSERT_TRUE(db.open(exam.folder.file("kbr.mdb")));
        auto rs = db.openTable("fen12");
        ASSERT_TRUE(rs && rs->setIndex("E_FENPUAN"));
        rs->moveFirst();
        EXPECT_EQ(slices.value(names.indexOf(rs->value("E_Adi").toString())), "100");
        rs->moveLast();
        EXPECT_EQ(slices.value(names.indexOf(rs->value("E_Adi").toString())), "1");
    }
    Opened o;
    open(o, member("PreKarneFenMatbuTek"), exam.context("E_Adi"));
    ASSERT_NE(o.report(), nullptr) << o.dialogs.texts().join('\n').toStdString();
    // Student 1's tally: three topics; the Türkçe one had no questions and no percentage.
    const QStringList topics = texts(o.report(), "Konu");
    const QStringList percents = texts(o.report(), "Yuzde");
    ASSERT_GE(topics.size(), 3);
    EXPECT_EQ(topics.mid(0, 3), QStringList({"Maddenin Yapısı", "Üslü Sayılar", "Fiilimsiler"}));
    EXPECT_EQ(percents.mid(0, 3), QStringList({"13", "17", ""}));
    EXPECT_EQ(topics.size(), 30) << "ten students with a tally, the others none";
}

TEST(ReportTemplatePages, LoadOpensOnlyWhatItBindsAndNamesWhatIsMissing)
{
    ExamFixture exam;
    {
        kuta::dao::Database db;
        ASSERT_TRUE(db.open(exam.folder.file("kbr.mdb")));
        ASSERT_TRUE(db.execute("DROP TABLE GeciciCevapF"));
        ASSERT_TRUE(db.execute("DROP TABLE Madde12"));
    }
    Opened old;
    open(old, member("PreKarneFM"), exam.context("E_Adi"));
    EXPECT_NE(old.report(), nullptr) << "the key copy it never prints is not needed";
    EXPECT_EQ(old.dialogs.texts(), QStringList{"Üst kenar boşluğunu giriniz (50'den büyük 250'den küçük)"});

    Opened tally;
    open(tally, member("PreKarneFenMatbuTek"), exam.context("E_Adi"));
    EXPECT_EQ(tally.preview, nullptr);
    EXPECT_EQ(tally.dialogs.texts(), QStringList{missingTableMessage("Madde12")});

    Opened index;
    open(index, member("PreListeFT"), exam.context("GrupSay1"));
    EXPECT_EQ(index.preview, nullptr);
    EXPECT_EQ(index.dialogs.texts(), QStringList{noSortIndexMessage("GrupSay1")});
}

TEST(ReportTemplatePages, MultiExamCardBindsNoRowsForSlotsNotChosen)
{
    ExamFixture exam(true);
    auto bars = [](Report* r, int student) {
        QStringList out;
        int card = 0;
        for (const auto& page : r->pages().pages)
            for (const DrawItem& item : page.items)
                if (item.name == "Graph2" && ++card == student)
                    for (const auto& b : item.bars)
                        out.append(QString::number(b.value));
        return out;
    };
    {
        Opened o;
        open(o, member("PreKarneDetayF"), exam.context());
        ASSERT_NE(o.report(), nullptr) << o.dialogs.texts().join('\n').toStdString();
        EXPECT_EQ(bars(o.report(), 1).mid(0, 3), QStringList({"0", "0", "0"}));
        EXPECT_EQ(texts(o.report(), "Text70").value(0), "");
        EXPECT_EQ(texts(o.report(), "Text73").value(0), "12.03.2026");
    }
    PreviewContext context = exam.context();
    context.values["DetailCardExamNo1"] = "11";
    context.values["DetailCardExamDate1"] = "01.02.2026";
    {
        Opened o;
        open(o, member("PreKarneDetayF"), context);
        ASSERT_NE(o.report(), nullptr) << o.dialogs.texts().join('\n').toStdString();
        EXPECT_NE(bars(o.report(), 1).value(0), "0") << "the earlier exam's total";
        EXPECT_EQ(texts(o.report(), "Text70").value(0), "01.02.2026");
        // Cards run group by group in student order: the last card of group 3 is student 30,
        // who did not sit exam 11.
        const auto& pages = o.report()->pages().pages;
        EXPECT_EQ(bars(o.report(), 30).value(0), "0");
        EXPECT_GE(pages.size(), 30);
    }
    context.values["DetailCardExamNo2"] = "99";
    Opened refused;
    open(refused, member("PreKarneDetayF"), context);
    EXPECT_EQ(refused.preview, nullptr);
    EXPECT_EQ(
        refused.dialogs.texts(),
        QStringList{"99 nolu sınav değerlendirilmemiş. Lütfen değerlendirme işleminden sonra döküm alın"});
}

TEST(ReportTemplatePages, LessonWindowsShowTheChosenLessonOrNothing)
{
    ExamFixture exam;
    struct Case
    {
        const char *window, *lesson, *report;
    };
    for (const Case& c :
         {Case{"PreTekDersListeFT", "Matematik", "TekDersListeFM"},
          Case{"PreTekDersListeFT", "Sosyal Bilgiler", "TekDersListeFS"},
          Case{"PreListeFFen", "Türkçe", "ListeFTur"}, Case{"PreListeFFen", "türkçe", nullptr},
          Case{"PreTekDersListeFT", "Fen", nullptr}}) {
        PreviewContext context = exam.context("E_Adi");
        context.values["LessonName"] = c.lesson;
        Opened o;
        open(o, member(c.window), context);
        ASSERT_NE(o.preview, nullptr) << c.window << " " << c.lesson;
        EXPECT_EQ(o.report() ? o.report()->name() : QString(), QString(c.report ? c.report : ""));
        EXPECT_TRUE(o.dialogs.texts().isEmpty());
    }
    // The unit names of the exam's own constants row.
    PreviewContext context = exam.context("E_Adi");
    Opened o;
    open(o, member("PreListeFFen"), context);
    ASSERT_NE(o.report(), nullptr);
    EXPECT_EQ(texts(o.report(), "Field10").value(0), "Madde");
    EXPECT_EQ(texts(o.report(), "Field12").value(0), "Enerji");
}

TEST(ReportTemplatePages, LayoutModesOfTheFenLists)
{
    ExamFixture exam;
    Opened o;
    exam.mode = 2;
    open(o, member("PreListeF1T"), exam.context("E_Adi"));
    ASSERT_NE(o.report(), nullptr);
    Report* r = o.report();
    EXPECT_EQ(texts(r, "Text34"), QStringList{"Düşünceler"});
    EXPECT_TRUE(texts(r, "Field19").isEmpty()) << "scores hidden";
    EXPECT_EQ(r->pages().itemsNamed("Field16")[0]->rect.left(), r->design().page.leftMargin + 5000);
    EXPECT_EQ(r->pages().itemsNamed("Field35")[0]->rect.left(), r->design().page.leftMargin + 5000);

    exam.mode = 1;
    Opened total;
    open(total, member("PreListeFTToplam"), exam.context("E_Top_Gr_Der"));
    ASSERT_NE(total.report(), nullptr);
    EXPECT_TRUE(texts(total.report(), "Field14").isEmpty());
    EXPECT_TRUE(texts(total.report(), "Field44").isEmpty());
    EXPECT_EQ(texts(total.report(), "Field1").size(), 30) << "the subjects keep their columns";
}

// From the list pane's point of view: the button's sort and the window by its name.
TEST(ReportTemplatePages, GroupSortOpensTheGroupedListWithTheRowsInIndexOrder)
{
    ExamFixture exam;
    Opened o;
    open(o, member("PreListeFT"), exam.context("GrupTop", "Grup No (Toplam)"));
    ASSERT_NE(o.report(), nullptr);
    kuta::dao::Database db;
    ASSERT_TRUE(db.open(exam.folder.file("kbr.mdb")));
    auto rs = db.openTable("fen12");
    ASSERT_TRUE(rs && rs->setIndex("GrupTop"));
    QStringList expected, sira;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        expected.append(rs->value("E_Adi").toString());
    EXPECT_EQ(texts(o.report(), "Field4"), expected);
    for (int g = 0; g < 3; ++g)
        for (int i = 1; i <= 10; ++i)
            sira.append(QString::number(i));
    EXPECT_EQ(texts(o.report(), "Field46"), sira) << "the row number starts again in every group";
    EXPECT_EQ(texts(o.report(), "Field45"), QStringList({"8-A Sınıfı", "8-B Sınıfı", "8-C Sınıfı"}));
    EXPECT_EQ(texts(o.report(), "Text32").value(0), "Grup No (Toplam)");
}

// A logo three times as wide as high keeps its proportions in the square logo box: as
// wide as the box, a third as high, centred in it.
TEST(ReportTemplatePages, WideLogoKeepsItsProportionsCentredInItsBox)
{
    ExamFixture exam;
    exam.logo = 1;
    QImage logo(300, 100, QImage::Format_RGB32);
    logo.fill(QColor("#dce6f2"));
    {
        QPainter p(&logo);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor("#2f5597"));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPoint(150, 50), 45, 45); // a circle shows any squeeze at once
    }
    ASSERT_TRUE(logo.save(exam.folder.file("logo.bmp"), "BMP"));
    Opened o;
    open(o, member("PreListeFT"), exam.context("E_Adi"));
    ASSERT_NE(o.report(), nullptr);
    const QString look = qEnvironmentVariable("KUTA_REPORT_LOOK");
    if (!look.isEmpty()) {
        EXPECT_TRUE(o.report()->exportPdf(QDir(look).filePath("ListeFT-logo.pdf")));
    }
    const auto& items = o.report()->pages().pages.first().items;
    const auto picture =
        std::find_if(items.begin(), items.end(), [](const DrawItem& i) { return i.name == "Picture1"; });
    ASSERT_NE(picture, items.end());
    EXPECT_EQ(picture->image.size(), QSize(300, 100));
    const QRect box = o.report()->design().object("Picture1")->rect;
    EXPECT_EQ(picture->rect.width(), box.width());
    EXPECT_EQ(picture->rect.height(), box.height() / 3);
    EXPECT_EQ(picture->rect.left(), o.report()->design().page.leftMargin + box.left());
    const int boxTop = picture->rect.top() - (box.height() - picture->rect.height()) / 2;
    EXPECT_EQ(boxTop, o.report()->design().page.topMargin + box.top()) << "centred in the box";
}

namespace {

// What the texts and numbers of rows made from a template's field lists hold.
enum class SampleTexts {
    Names,     // the fixture's student names, cut to the field's width
    FullWidth, // the names a user types as long as their field holds, in the widest capitals
    Widest,    // the names of Names, each number field the widest value a school meets in it
};

// A text field holding a name the user types: a student's (Adi, E_Adi), a group's
// (GrupAdi, E_GrAd of the group table), a topic's (E_GrAd of the topic table), a lesson's
// (E_Ders) or the institution's (DER_ADI).
bool typedName(const QString& field)
{
    const QString name = field.toLower();
    return name.endsWith("adi") || name.endsWith("grad") || name == "e_ders";
}

// The widest capitals a name may have.
const QString kWidestLetters = QStringLiteral("WMĞÜŞ");

// A name as long as its field holds, of the widest capitals; each student's its own.
QString widestName(int width, int student)
{
    QString name;
    for (int i = 0; i < width; ++i)
        name += kWidestLetters[(student + i) % kWidestLetters.size()];
    return name;
}

// Whether the text is (a part of) such a name.
bool isWidestName(const QString& text)
{
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return kWidestLetters.contains(c); });
}

// The widest value a school meets in a number field of a result table, told by the field's
// name: three digits for ranks, scores, percentages (100) and the counts of students of a
// question analysis (and whatever else is not a subject's count); two for a subject's right,
// wrong and blank answers and its net (no net is ever below 0). Digits print equally wide,
// so 888 stands for any value of three. A subject takes 33 and 33,25: the sums of three
// subjects (the YGS Sosyal and Fen) stay at two digits, those of four and more (a whole
// exam's nets) reach three as a real exam's do. The Sayısal and Sözel parts of an exam (up
// to 90 questions) take 59 and 59,25, so that the two together reach three digits; the four
// small subjects of the ÖSS second stage (29 questions together) take 7 and 7,25.
double widestNumberOf(const QString& field)
{
    const auto matches = [&](const char* pattern) {
        return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption).match(field).hasMatch();
    };
    if (matches("bas$|^yuzde"))
        return 100;
    if (matches("^([a-e]|bos|gecersiz)$"))
        return 888;
    if (matches("^g?der|puan"))
        return 888.888;
    const bool count = matches("^(e_)?[a-z]*\\d?[dy]$|^(sor|dog|yan|tt)$"),
               net = matches("^(e_)?[a-z]*\\d?n$");
    if (!count && !net)
        return 888.888;
    const double whole = matches("^(tar2|ucog2|sos2|man2)[dyn]$") ? 7
                         : matches("^(say|soz)\\d[dyn]$")         ? 59
                                                                  : 33;
    return count ? whole : whole + 0.25;
}

double widestNumber(const QString& field)
{
    static QHash<QString, double> known; // by field name: every row asks again
    const auto it = known.constFind(field);
    return it != known.constEnd() ? *it : *known.insert(field, widestNumberOf(field));
}

// Rows for a template no window shows, made from its own field list: texts as `texts`
// says, numbers of a list's usual size; the exam, group and student numbers, text fields,
// as the program stores them (3 digits of group, 5 of student), and the fields a link
// joins (`keys`, lower case) the group number, so each row finds its partner. `students` in
// three groups, each with `rowsEach` rows (one per exam in the lists across exams).
kuta::report::DataTable sampleRows(const kuta::report::TableDef& table, int students = ExamFixture::kStudents,
                                   int rowsEach = 1, SampleTexts texts = SampleTexts::Names,
                                   const QSet<QString>& keys = {})
{
    // Each field reads the column its template binds it to (its own name, or the column
    // named as its source); a column two fields read is made once.
    QStringList columns;
    QList<kuta::report::TableField> fields;
    for (const auto& f : table.fields)
        if (const QString column = f.source.isEmpty() ? f.name : f.source;
            !columns.contains(column, Qt::CaseInsensitive)) {
            columns.append(column);
            fields.append(f);
        }
    kuta::report::DataTable rows(columns);
    for (int r = 1; r <= students * rowsEach; ++r) {
        const int student = (r - 1) / rowsEach + 1;
        std::vector<QVariant> row;
        for (const auto& f : fields) {
            const QString name = f.name.toLower();
            const int width = f.width > 0 ? f.width : 20;
            if (f.type == "text" && (name.endsWith("grno") || keys.contains(name)))
                row.push_back(QString::number(100 + student % 3));
            else if (f.type == "text" && name.endsWith("derno"))
                row.push_back(QString::number(10000 + student));
            else if (f.type == "text" && name == "s_no")
                row.push_back(QStringLiteral("12"));
            else if (f.type == "text" && texts == SampleTexts::FullWidth && typedName(name))
                row.push_back(widestName(width, student));
            else if (f.type == "text")
                row.push_back(ExamFixture::name((student - 1) % ExamFixture::kStudents + 1).left(width));
            else if (texts == SampleTexts::Widest)
                row.push_back(widestNumber(f.name));
            else
                row.push_back(r * 7.25);
        }
        rows.addRow(row);
    }
    return rows;
}

// Every table of the report, and of the reports it prints inside itself, reads rows made
// from its own field list.
void feedSampleRows(Report& report, int students, int rowsEach, SampleTexts texts)
{
    const kuta::report::Template& design = report.design();
    for (int t = 0; t < design.tables.size(); ++t) {
        const QString alias = design.tables[t].alias;
        QSet<QString> keys;
        for (const auto& link : design.links) {
            if (link.fromAlias.compare(alias, Qt::CaseInsensitive) == 0)
                keys.insert(link.fromField.toLower());
            if (link.toAlias.compare(alias, Qt::CaseInsensitive) == 0)
                keys.insert(link.toField.toLower());
        }
        report.setDataSource(sampleRows(design.tables[t], students, rowsEach, texts, keys), t + 1);
    }
    for (const auto& section : design.sections)
        for (const auto& object : section.objects)
            if (object.kind == kuta::report::ObjectKind::Subreport)
                if (Report* sub = report.openSubreport(object.name))
                    feedSampleRows(*sub, students, rowsEach, texts);
}

// The names of the templates of the template folder.
QStringList templateNames()
{
    QStringList names;
    for (const QString& file :
         QDir(QStringLiteral(KUTA_SOURCE_DIR) + "/src/reports/templates").entryList({"*.json"}, QDir::Files))
        names.append(QFileInfo(file).completeBaseName());
    EXPECT_GE(names.size(), 46);
    return names;
}

// The template laid out over rows made from its own field lists (sampleRows), and its
// subreports over theirs, its parameters at their defaults; null, with the failure noted,
// when it does not load or lay out.
std::unique_ptr<Report> overSampleRows(const QString& name, int students = ExamFixture::kStudents,
                                       int rowsEach = 1, SampleTexts texts = SampleTexts::Names)
{
    QString error;
    auto report = Report::open(name, &error);
    EXPECT_TRUE(report) << error.toStdString();
    if (!report)
        return nullptr;
    feedSampleRows(*report, students, rowsEach, texts);
    ParameterAnswers defaults;
    if (!report->render()) {
        ADD_FAILURE() << name.toStdString() << ": " << report->lastError().toStdString();
        return nullptr;
    }
    return report;
}

// The templates a report prints inside itself as subreports, and theirs.
void addSubreports(const kuta::report::Template& t, QSet<QString>& names)
{
    for (const auto& s : t.sections)
        for (const auto& o : s.objects)
            if (o.kind == kuta::report::ObjectKind::Subreport && !names.contains(o.subreport)) {
                names.insert(o.subreport);
                if (const auto sub = kuta::report::TemplateLibrary().load(o.subreport))
                    addSubreports(*sub, names);
            }
}

// A text that reads as a number: digits with a decimal comma, thousands points, a minus or
// a percent sign.
bool looksNumeric(const QString& text)
{
    static const QRegularExpression number(R"(^-?\d[\d.]*(,\d+)?%?$)");
    return number.match(text.trimmed()).hasMatch();
}

// Where a drawn text reaches across the page, in twips: its text area's part that the text
// takes at its drawn size, by its alignment (the whole area for a text that wraps in it).
std::pair<double, double> textExtent(const DrawItem& item)
{
    const QRect area = kuta::report::textArea(item);
    const double width =
        QFontMetricsF(kuta::report::twipsFont(item.font)).horizontalAdvance(item.text.trimmed());
    const double left = area.left(), right = area.left() + area.width();
    if (width >= area.width())
        return {left, right};
    const Qt::Alignment h = item.align & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignRight)
        return {right - width, right};
    if (h & Qt::AlignHCenter)
        return {(left + right - width) / 2, (left + right + width) / 2};
    return {left, left + width};
}

// Whether two items share a printed line: their boxes overlap by half the lower one's height.
bool sameLine(const QRect& a, const QRect& b)
{
    const int overlap = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) + 1;
    return overlap * 2 >= std::min(a.height(), b.height());
}

// Objects of templates whose layout itself makes their boxes too narrow for their texts at
// the template's size, and why; each prints its text a little smaller, whole.
struct Narrow
{
    const char* why;
    QStringList templates, objects;

    bool holds(const QString& reportName, const QString& object) const
    {
        return templates.contains(reportName) && objects.contains(object);
    }
};

// The one number that may print smaller than its template's size: the total net of each
// stage on the pre-printed ÖSS cards.
const Narrow& stageTotalNets()
{
    static const Narrow narrow{
        "the ÖSS forms' net column of 480 twips under a stage's total net (up to 120): "
        "drawn smaller it stays in the column, a digit's width from the wrong count",
        {"KarneMatbu", "KarneMatbu2"},
        {"Field227", "Field247"}};
    return narrow;
}

// The numbers of the pages that are not drawn whole at their template's size (the stage
// totals' nets drawn smaller aside), those that stand closer than a digit's width (two
// blanks) to a number beside them on their line with no column rule between them, so that
// the two would read as one, closer than a blank to another text, or that a column rule runs
// through: one message per object, naming the first page, the number and what it touches.
std::map<QString, QString> numberFaults(const QString& reportName, const kuta::report::RenderedReport& pages)
{
    using kuta::report::ItemKind;
    std::map<QString, QString> faults;
    for (int p = 0; p < pages.pages.size(); ++p) {
        const auto& items = pages.pages[p].items;
        for (const DrawItem& n : items) {
            if ((n.kind != ItemKind::Field && n.kind != ItemKind::Text) || !looksNumeric(n.text))
                continue;
            const QString key = reportName + "." + n.name;
            if (faults.count(key))
                continue;
            const auto fault = [&](const QString& what) {
                faults.emplace(key, QString("page %1, \"%2\" %3").arg(p + 1).arg(n.text, what));
            };
            if (n.fit == kuta::report::TextFit::Cut ||
                (n.fit == kuta::report::TextFit::Shrunk && !stageTotalNets().holds(reportName, n.name))) {
                fault(QString("drawn at %1 % of its size").arg(int(n.fitScale * 100)));
                continue;
            }
            const auto [left, right] = textExtent(n);
            const QFontMetricsF metrics(kuta::report::twipsFont(n.font));
            for (const DrawItem& t : items) {
                // A field printed in another's place (one of the two suppressed by the window)
                // is no neighbour.
                if (&t == &n || t.rect == n.rect || !sameLine(n.rect, t.rect))
                    continue;
                if (t.kind == ItemKind::Line && t.rect.width() < t.rect.height()) {
                    if (t.rect.left() > left - 15 && t.rect.left() < right + 15) {
                        fault(QString("meets the rule %1 at %2").arg(t.name).arg(t.rect.left()));
                        break;
                    }
                    continue;
                }
                // Texts lie inside their boxes: boxes far apart hold texts far apart.
                const int boxGap = std::max(t.rect.left() - n.rect.right(), n.rect.left() - t.rect.right());
                if ((t.kind != ItemKind::Text && t.kind != ItemKind::Field) || t.text.trimmed().isEmpty() ||
                    boxGap > 2 * metrics.horizontalAdvance('0'))
                    continue;
                const auto [tLeft, tRight] = textExtent(t);
                const double gap = std::max(tLeft - right, left - tRight);
                if (gap >= metrics.horizontalAdvance(looksNumeric(t.text) ? "0" : " "))
                    continue;
                // A column rule between two numbers keeps them apart.
                const double from = std::min(right, tRight), to = std::max(left, tLeft);
                const bool ruled = std::any_of(items.begin(), items.end(), [&](const DrawItem& r) {
                    return r.kind == ItemKind::Line && r.rect.width() < r.rect.height() &&
                           sameLine(n.rect, r.rect) && r.rect.left() > from && r.rect.left() < to;
                });
                if (!ruled) {
                    fault(QString("stands %1 twips from %2 \"%3\"").arg(int(gap)).arg(t.name, t.text));
                    break;
                }
            }
        }
    }
    return faults;
}

// Every template of the template folder over rows made from its own field lists (with
// `texts`, `students` in three groups), handed to `look`; KUTA_REPORT_LOOK set to a folder
// keeps a PDF of each there, its name ending in `suffix`.
void overEveryTemplate(SampleTexts texts, int students, const QString& suffix,
                       const std::function<void(const QString&, Report&)>& look)
{
    const QString folder = qEnvironmentVariable("KUTA_REPORT_LOOK");
    for (const QString& name : templateNames()) {
        const auto report = overSampleRows(name, students, 1, texts);
        if (!report)
            continue; // overSampleRows noted the failure
        if (!folder.isEmpty()) {
            EXPECT_TRUE(report->exportPdf(QDir(folder).filePath(name + suffix + ".pdf")));
        }
        look(name, *report);
    }
}

// The entries of a map of notes by object, each "object<separator>note".
QStringList listed(const std::map<QString, QString>& notes, const QString& separator)
{
    QStringList list;
    for (const auto& [object, note] : notes)
        list.append(object + separator + note);
    return list;
}

} // namespace

// Every template of the template folder over rows of the widest values a school meets in
// its number fields (widestNumber), and every window over the fixture's exams with such
// values, in every layout mode it has: each number prints whole at its template's size, a
// digit's width or more from the texts beside it, and off the column rules.
TEST(ReportTemplatePages, EveryNumberPrintsWholeInItsRowsFontApartFromItsNeighbours)
{
    std::map<QString, QString> faults;
    ExamFixture exam;
    {
        // The fixture's exams with the widest values in every number field and groups of
        // three digits.
        kuta::dao::Database db;
        ASSERT_TRUE(db.open(exam.folder.file("kbr.mdb")));
        for (const char* table : {"oss12", "ygs12", "fen12"}) {
            const auto def = db.tableDef(table);
            ASSERT_TRUE(def) << table;
            for (const kuta::dao::Field& f : def->fields()) {
                const QString quoted = "\"" + f.name + "\"";
                const bool number =
                    f.type == kuta::dao::FieldType::Single || f.type == kuta::dao::FieldType::Double;
                const bool group = f.name.compare("grno", Qt::CaseInsensitive) == 0 ||
                                   f.name.compare("e_grno", Qt::CaseInsensitive) == 0;
                if (number) {
                    ASSERT_TRUE(db.execute(QString("UPDATE %1 SET %2 = ?").arg(table, quoted),
                                           {widestNumber(f.name)}));
                } else if (group) {
                    ASSERT_TRUE(db.execute(QString("UPDATE %1 SET %2 = '10' || %2").arg(table, quoted)));
                }
            }
        }
        ASSERT_TRUE(db.execute("UPDATE Gruplar SET E_Grno = '10' || E_Grno"));
    }
    showEveryReport(exam, [&](Report& report) { faults.merge(numberFaults(report.name(), report.pages())); });
    // Lists of more than a hundred students, so that the row numbers reach three digits.
    overEveryTemplate(SampleTexts::Widest, 110, "-widest", [&](const QString& name, Report& report) {
        faults.merge(numberFaults(name, report.pages()));
    });
    const QStringList list = listed(faults, ": ");
    EXPECT_TRUE(list.isEmpty()) << list.size() << " numbers narrowed, cut or crowded:\n"
                                << list.join('\n').toStdString();
}

// The number check on a row of 9 points: a score of three digits in a box that holds two
// (drawn smaller), a row number and a group number 80 twips apart (they read as one
// number), and the same two with a column rule between them, or a digit's width apart
// (neither named); a number a rule runs through.
TEST(ReportTemplatePages, NumberCheckNamesNarrowedCrowdedAndRuledNumbers)
{
    const QString json = R"J({"name": "Sayi",
      "page": {"width": 11906, "height": 5000, "margins": {"top": 500, "bottom": 500, "left": 500, "right": 500}},
      "font": {"family": "Arial", "size": 9},
      "tables": [{"alias": "t", "fields": ["p", "s", {"name": "g", "type": "text"}]}],
      "sections": [{"name": "D", "kind": "details", "height": 300, "objects": [
        {"name": "Dar", "source": "{t.p}", "decimals": 2, "align": "right", "at": [0, 0, 560, 240]},
        {"name": "Sira", "source": "{t.s}", "decimals": 0, "align": "right", "at": [1000, 0, 380, 240]},
        {"name": "Grup", "source": "{t.g}", "at": [1400, 0, 400, 240]},
        {"name": "Sira2", "source": "{t.s}", "decimals": 0, "align": "right", "at": [2000, 0, 380, 240]},
        {"name": "Cizgi", "kind": "line", "at": [2390, 0, 0, 300]},
        {"name": "Grup2", "source": "{t.g}", "at": [2400, 0, 400, 240]},
        {"name": "Sira3", "source": "{t.s}", "decimals": 0, "align": "right", "at": [3000, 0, 380, 240]},
        {"name": "Grup3", "source": "{t.g}", "at": [3440, 0, 400, 240]},
        {"name": "Puan", "source": "{t.p}", "decimals": 2, "align": "right", "at": [4000, 0, 700, 240]},
        {"name": "Kesen", "kind": "line", "at": [4500, 0, 0, 300]}]}]})J";
    QString error;
    const auto design =
        kuta::report::templateFromJson(QJsonDocument::fromJson(json.toUtf8()).object(), &error);
    ASSERT_TRUE(design) << error.toStdString();
    kuta::report::DataTable rows({"p", "s", "g"});
    rows.addRow({310.0, 100, QStringLiteral("100")});
    Report report(*design);
    report.setDataSource(rows);
    ASSERT_TRUE(report.render()) << report.lastError().toStdString();
    QStringList named;
    for (const auto& [object, what] : numberFaults("Sayi", report.pages()))
        named.append(object + ": " + what);
    EXPECT_EQ(named.join('\n').toStdString(), "Sayi.Dar: page 1, \"310,00\" drawn at 90 % of its size\n"
                                              "Sayi.Grup: page 1, \"100\" stands 80 twips from Sira \"100\"\n"
                                              "Sayi.Puan: page 1, \"310,00\" meets the rule Kesen at 5000\n"
                                              "Sayi.Sira: page 1, \"100\" stands 80 twips from Grup \"100\"");
}

// Every template of the template folder over the fixture, every page, in every layout mode
// its window has: the texts that need a smaller size to fit their boxes, and none cut at
// its box (the lint's look pass). Shown through its window, else over rows made from its
// own field list, so a template added later is held to the same rule at once; a template
// whose window left a section with texts unprinted (no rows for it in the fixture) is
// looked at over such rows too.
TEST(ReportTemplatePages, EveryTemplatePrintsEachTextWholeOrFittedToItsBox)
{
    // The boxes that the layout itself makes too narrow for their texts at the template's
    // size.
    const char* const analysisColumns =
        "the question analyses' \"Doğru\" over columns of 450 to 500 twips, 18 to 21 of them across the page";
    const char* const lysFormNets =
        "the LYS A5 forms' net boxes of 480 twips under the sample rows' nets of three digits";
    const char* const lysListNets =
        "the LYS lists' net columns of 540 and 580 twips under the sample rows' nets of three digits";
    const Narrow narrow[] = {
        {analysisColumns, {"Frekans", "Frekans1", "Frekans2", "Frekans3"}, {"HeadDogru"}},
        {analysisColumns, {"Frekans2", "Frekans3"}, {"HeadDogruTop"}},
        {"rank captions boxed between their neighbours", {"CryEA2", "CryEA3"}, {"Text164"}},
        {"rank captions boxed between their neighbours", {"Liste1"}, {"Text124", "Text153"}},
        {"rank captions boxed between their neighbours", {"ListeF1DYN", "ListeFDYN"}, {"Text10"}},
        {"\"Grup\" between \"Sıra\" and \"No\" in the one-lesson lists' larger font",
         {"TekDersListeFT", "TekDersListeFM", "TekDersListeFF", "TekDersListeFS"},
         {"Text1"}},
        {"the A5 form's net boxes of 480 twips under the sample rows' long values",
         {"KarneYarimMatbu"},
         {"Field12", "Field15", "Field18", "Field21", "Field24", "Field27", "Field30", "Field33", "Field36"}},
        {lysFormNets, {"KarneLYS1yarimMatbu", "KarneLYS4yarimMatbu"}, {"Field103", "Field106"}},
        {lysFormNets, {"KarneLYS2yarimMatbu", "KarneLYS4yarimMatbu"}, {"Field109"}},
        {lysFormNets, {"KarneLYS2yarimMatbu"}, {"Field112", "Field115"}},
        {lysFormNets, {"KarneLYS3yarimMatbu"}, {"Field118", "Field121"}},
        {lysListNets,
         {"ListeL1DYN", "ListeL1DYNTM", "ListeL3DYN", "ListeL3DYNTS", "ListeL4DYN"},
         {"Field12", "Field15", "Field62", "Field65"}},
        {lysListNets, {"ListeL4DYN"}, {"Field18", "Field68"}},
        {"the graph card's cells of 400 to 600 twips as its form has them",
         {"KarneMatbueskigrafik"},
         QString(
             "Field3 Field6 Field9 Field12 Field15 Field18 Field21 Field24 Field139 Field57 Field73 Field79 "
             "Field82 Field85 Text1 Text193 Text38")
             .split(' ')},
        stageTotalNets(),
    };
    QHash<QString, QString> tooNarrow; // "Template.Object": why
    for (const Narrow& n : narrow)
        for (const QString& t : n.templates)
            for (const QString& o : n.objects)
                tooNarrow.insert(t + "." + o, n.why);
    ExamFixture exam;
    QSet<QString> covered;
    std::map<QString, TextFitNote> smaller; // "Template.Object": its smallest printing
    QStringList cut;
    QHash<QString, QSet<QString>> printed; // template: the sections its pages printed
    auto look = [&](const QString& name, const kuta::report::RenderedReport& pages) {
        for (const TextFitNote& note : textFitNotes(name, pages)) {
            auto& kept = smaller[note.report + "." + note.object];
            if (kept.report.isEmpty() || note.scale < kept.scale)
                kept = note;
        }
        cut += lookAtPages(name, pages);
        for (const kuta::report::Page& page : pages.pages)
            for (const kuta::report::DrawItem& item : page.items)
                printed[name].insert(item.section);
    };
    // A section with texts that the window's pages never printed (a question analysis over
    // an exam without one prints its page heading only): its texts were never laid out.
    auto unseenTexts = [&](const kuta::report::Template& design) {
        for (const auto& section : design.sections)
            for (const auto& object : section.objects)
                if ((object.kind == kuta::report::ObjectKind::Text ||
                     object.kind == kuta::report::ObjectKind::Field) &&
                    !printed[design.name].contains(section.name))
                    return true;
        return false;
    };
    QList<kuta::report::Template> throughWindows;
    showEveryReport(exam, [&](Report& report) {
        look(report.name(), report.pages());
        if (!covered.contains(report.name()))
            throughWindows.append(report.design());
        covered.insert(report.name());
        addSubreports(report.design(), covered);
    });
    // Their texts over rows made from their own field lists as well.
    for (const kuta::report::Template& design : throughWindows) {
        if (!unseenTexts(design))
            continue;
        const auto report = overSampleRows(design.name);
        ASSERT_TRUE(report);
        look(design.name, report->pages());
    }
    // The guidance reports are looked at over their own result tables (tests/guidance).
    for (const PreviewMember& m : previewMembers())
        if (m.tables.front().db == PreviewDb::Guidance)
            covered.insert(m.templateName);
    for (const QString& name : templateNames()) {
        if (covered.contains(name))
            continue;
        const auto report = overSampleRows(name);
        ASSERT_TRUE(report);
        look(name, report->pages());
    }

    QStringList list, unexpected;
    for (const auto& [key, note] : smaller) {
        list.append(QString("%1 at %2 %: \"%3\" (%4)")
                        .arg(key)
                        .arg(int(note.scale * 100))
                        .arg(note.text, tooNarrow.value(key, "not listed")));
        if (!tooNarrow.contains(key))
            unexpected.append(key);
    }
    std::printf("Texts printed smaller to fit their boxes (%d):\n%s\n", int(list.size()),
                qPrintable(list.join('\n')));
    EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();
    EXPECT_TRUE(unexpected.isEmpty())
        << "texts that do not fit their boxes at the template's size: give the text room or a size "
           "that fits; a box the layout itself makes too narrow goes into tooNarrow\n"
        << unexpected.join('\n').toStdString();
    for (const QString& key : tooNarrow.keys())
        EXPECT_TRUE(smaller.count(key)) << key.toStdString() << " fits now: take it off the list";
}

// Every template of the template folder, its subreports inside it, over rows whose names (of
// students, groups, topics, lessons, the institution) are as long as their fields hold and of
// the widest capitals: each prints whole in its box, drawn smaller and narrower where it has
// to, never cut. (Its numbers and other texts are those of the test above, which looks at
// them.) KUTA_REPORT_LOOK set to a folder keeps a PDF of each there.
TEST(ReportTemplatePages, EveryTemplatePrintsNamesOfTheirFieldsFullWidthWhole)
{
    std::map<QString, QString> cut; // "Template.Object": its first cut text
    overEveryTemplate(SampleTexts::FullWidth, ExamFixture::kStudents, "-full",
                      [&](const QString& name, Report& report) {
                          for (const TextFitNote& note : textFitNotes(name, report.pages()))
                              if (note.fit == kuta::report::TextFit::Cut && isWidestName(note.text))
                                  cut.try_emplace(name + "." + note.object,
                                                  QString("sayfa %1: \"%2\"").arg(note.page).arg(note.text));
                      });
    const QStringList list = listed(cut, ", ");
    EXPECT_TRUE(list.isEmpty()) << list.size() << " texts cut at their boxes:\n"
                                << list.join('\n').toStdString();
}

// Every template of the template folder over lists of several lengths (one row per student,
// and two, as in the lists across exams), every page: a page that goes on with a group
// begins with the group's heading, and no footer stands alone at the top of a page when the
// row before it had room there too. Over rows made from each template's own field list, so
// a template added later is held to the same rule at once.
TEST(ReportTemplatePages, EveryGroupedTemplateKeepsItsHeadingsAndFooters)
{
    struct Length
    {
        int students, rowsEach;
    };
    // KUTA_REPORT_LOOK set to a folder keeps a PDF of each rendering there (of the templates
    // KUTA_REPORT_LOOK_ONLY names, a comma list, when set).
    const QString look = qEnvironmentVariable("KUTA_REPORT_LOOK");
    const QStringList only = qEnvironmentVariable("KUTA_REPORT_LOOK_ONLY").split(',', Qt::SkipEmptyParts);
    QStringList problems;
    for (const QString& name : templateNames()) {
        for (const Length length : {Length{30, 1}, Length{100, 1}, Length{360, 1}, Length{40, 2}}) {
            const auto report = overSampleRows(name, length.students, length.rowsEach);
            ASSERT_TRUE(report);
            if (!look.isEmpty() && (only.isEmpty() || only.contains(name))) {
                EXPECT_TRUE(report->exportPdf(QDir(look).filePath(
                    QString("%1-%2x%3.pdf").arg(name).arg(length.students).arg(length.rowsEach))));
            }
            for (const QString& problem : lookAtGroupPages(report->design(), report->pages()))
                problems.append(
                    QString("%1 öğrenci × %2: %3").arg(length.students).arg(length.rowsEach).arg(problem));
        }
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

// The group page check names a group kept together that prints over two pages though it
// would fit one (as a student printed with the group not kept), and neither one taller than
// a page nor one the engine keeps: students of 8, 3 and 15 rows under a heading that
// repeats, on pages of 3600 twips of body.
TEST(ReportTemplatePages, GroupPageCheckNamesAKeptGroupSplitThatWouldHaveFitted)
{
    const auto design = [](bool kept) {
        const QString json =
            kuta::report::test::smallPagesTemplate("Tutma", QString(R"J(,
            {"name": "GH", "kind": "groupHeader", "group": 1, "height": 300, "repeat": true, "keepTogether": %1,
             "objects": [{"name": "No", "groupName": 1, "at": [0, 0, 3000, 240]}]},
            {"name": "D", "kind": "details", "height": 300, "objects": [
              {"name": "Ad", "source": "{t.ad}", "at": [0, 0, 3000, 240]}]})J")
                                                                .arg(kept ? "true" : "false"));
        QString error;
        const auto t =
            kuta::report::templateFromJson(QJsonDocument::fromJson(json.toUtf8()).object(), &error);
        EXPECT_TRUE(t) << error.toStdString();
        return t.value_or(kuta::report::Template());
    };
    kuta::report::DataTable rows({"no", "ad"});
    for (const auto& [no, count] : {std::pair("A", 8), std::pair("B", 3), std::pair("C", 15)})
        for (int i = 1; i <= count; ++i)
            rows.addRow({no, QString("%1%2").arg(no).arg(i)});
    const kuta::report::Template kept = design(true);
    for (const bool keptWhenLaidOut : {false, true}) {
        Report report(design(keptWhenLaidOut));
        report.setDataSource(rows);
        ASSERT_TRUE(report.render()) << report.lastError().toStdString();
        const QStringList problems = lookAtGroupPages(kept, report.pages());
        if (keptWhenLaidOut) {
            EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
        } else {
            EXPECT_EQ(problems,
                      QStringList{"Tutma: sayfa 1, 1 grubu (t.no) \"B\" bölündü; bir sayfaya sığardı"});
        }
    }
}

// Splits the group page check leaves alone, for none could have been avoided: a group kept
// together that is exactly a page's body tall, beside the heading its outer group repeats at
// the top of every page (a new page gives it less room than that). A card typed taller than
// its sheet leaves room for its chart band at the sheet's foot: nothing to name.
TEST(ReportTemplatePages, GroupPageCheckNamesOnlyWhatCouldHaveBeenAvoided)
{
    const QString json = R"J({"name": "Kat",
      "page": {"width": 11906, "height": 5000, "margins": {"top": 500, "bottom": 500, "left": 500, "right": 500}},
      "tables": [{"alias": "t", "fields": [{"name": "kat", "type": "text"}, {"name": "no", "type": "text"},
                                           {"name": "ad", "type": "text"}]}],
      "groups": [{"field": "t.kat"}, {"field": "t.no"}],
      "sections": [
        {"name": "PH", "kind": "pageHeader", "height": 400, "objects": [
          {"name": "Page", "source": "PageNumber", "at": [0, 0, 1000, 240]}]},
        {"name": "KH", "kind": "groupHeader", "group": 1, "height": 300, "repeat": true,
         "objects": [{"name": "Kat", "groupName": 1, "at": [0, 0, 3000, 240]}]},
        {"name": "GH", "kind": "groupHeader", "group": 2, "height": 300, "repeat": true, "keepTogether": true,
         "objects": [{"name": "No", "groupName": 2, "at": [0, 0, 3000, 240]}]},
        {"name": "D", "kind": "details", "height": 300, "objects": [
          {"name": "Ad", "source": "{t.ad}", "at": [0, 0, 3000, 240]}]}]})J";
    QString error;
    const auto design =
        kuta::report::templateFromJson(QJsonDocument::fromJson(json.toUtf8()).object(), &error);
    ASSERT_TRUE(design) << error.toStdString();
    // A body of 3600 twips: "B" takes it all, its header and eleven rows of 300.
    kuta::report::DataTable rows({"kat", "no", "ad"});
    for (const auto& [no, count] : {std::pair("A", 2), std::pair("B", 11)})
        for (int i = 1; i <= count; ++i)
            rows.addRow({"1", no, QString("%1%2").arg(no).arg(i)});
    Report report(*design);
    report.setDataSource(rows);
    ASSERT_TRUE(report.render()) << report.lastError().toStdString();
    ASSERT_EQ(report.pages().pages.size(), 2) << "B goes on to the second page";
    EXPECT_EQ(lookAtGroupPages(*design, report.pages()).join('\n').toStdString(), "");

    ExamFixture exam;
    Opened o;
    o.parameters.answers["Ikinci karne yerini yaziniz"] = "16000";
    o.preview = o.previews.show(*previewMember("PreKarneMatbu2"), exam.context("Adi"));
    ASSERT_NE(o.report(), nullptr);
    const auto& pages = o.report()->pages();
    EXPECT_EQ(pages.pages.size(), 30) << "each card's charts at the foot of its sheet";
    EXPECT_EQ(lookAtGroupPages(o.report()->design(), pages).join('\n').toStdString(), "");
}

// Every template of the template folder over rows made from its own field list: everything
// it draws lies inside the page's margins (no rule runs off the paper).
TEST(ReportTemplatePages, EveryTemplateDrawsInsideItsMargins)
{
    QStringList problems;
    for (const QString& name : templateNames()) {
        const auto report = overSampleRows(name);
        ASSERT_TRUE(report);
        problems += lookAtEdges(name, report->pages());
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}
