// The YGS lists and cards over the fixture's evaluated YGS exam of 30 students in three
// groups: the first page of every preview against its golden page list, the headings and
// logo, the grouped lists' averages and numbering, the cards' texts and counts, the topic
// part, and the pre-printed cards' offsets and heights.
//
// KUTA_UPDATE_GOLDEN=1 writes the golden files anew (tests/reports/golden_ygs);
// KUTA_REPORT_LOOK set to a folder keeps a PDF of every preview there.

#include "dbs_fixture.h"
#include "exam_fixture.h"
#include "preview_checks.h"

#include "platform/dao/dao.h"
#include "reports/memberareas.h"
#include "reports/members.h"
#include "reports/previewlint.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

using namespace kuta::reports;
using namespace kuta::reports::test;
using kuta::report::DrawItem;
using kuta::report::Report;

namespace {

const QStringList kYgsWindows = {
    "PreListeYGS",           "PreListeYGSTC",        "preListeYGS12",     "preListeYGS34",
    "preListeYGS56",         "PreTum3YGS",           "PreTum4YGS",        "PreTum4YGSgr",
    "PreKarneYGS",           "PreKarneYGSyarim",     "PreKarneYGSyarim2", "PreKarneYGSMadde",
    "PreKarneYGSMaddeMatbu", "PreKarneYGSyarimMatbu"};

void show(Opened& o, const QString& window, const PreviewContext& context)
{
    o.preview = o.previews.show(member(window), context);
}

// The rows of ygs12 in the order of an index.
QStringList inIndexOrder(const ExamFixture& exam, const QString& index, const QString& field)
{
    kuta::dao::Database db;
    EXPECT_TRUE(db.open(exam.folder.file("kbr.mdb")));
    auto rs = db.openTable("ygs12");
    EXPECT_TRUE(rs && rs->setIndex(index));
    QStringList out;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        out.append(rs->value(field).toString());
    return out;
}

QList<int> topsOf(Report* r, const QString& name, int page)
{
    QList<int> tops;
    for (const DrawItem& item : r->pages().pages[page].items)
        if (item.name == name)
            tops.append(item.rect.top());
    return tops;
}

} // namespace

TEST(YgsReports, EveryPreviewMatchesItsGoldenFirstPage)
{
    ExamFixture exam;
    for (const QString& window : kYgsWindows) {
        PreviewContext context = exam.context(window == "PreTum4YGSgr" ? "gder1" : "Adi");
        context.values["CardSecondOffset"] = "8400";
        Opened o;
        show(o, window, context);
        ASSERT_NE(o.report(), nullptr) << window.toStdString() << o.dialogs.texts().join('\n').toStdString();
        EXPECT_TRUE(o.dialogs.texts().isEmpty()) << window.toStdString();
        checkFirstPage(o.report(), QStringLiteral(KUTA_SOURCE_DIR) + "/tests/reports/golden_ygs");
    }
}

// The heading of every list: the title from the date and the trimmed number, the logo as
// the flag and logo.bmp say.
TEST(YgsReports, ListHeadingsTitleAndLogo)
{
    ExamFixture exam;
    PreviewContext context = exam.context("Adi");
    context.examDate.clear();
    {
        Opened o;
        show(o, "preListeYGS56", context);
        ASSERT_NE(o.report(), nullptr);
        EXPECT_EQ(texts(o.report(), "Text30").value(0), " Tarihinde yapılan 12 numaralı YGS Deneme Sınavı");
        EXPECT_EQ(texts(o.report(), "Text18").value(0), "Atatürk İlköğretim Okulu");
        EXPECT_EQ(texts(o.report(), "Text19").value(0), "Adı Soyadı");
    }
    context.examNumber = " 7  ";
    context.examDate = "12.04.2009";
    EXPECT_EQ(member("PreListeYGS").texts[2].text(context),
              "12.04.2009 Tarihinde yapılan 7 numaralı YGS Deneme Sınavı");

    // The logo: none with the flag off; logo.bmp with it on; the template's own without the file.
    auto logoSize = [&](int flag) {
        exam.logo = flag;
        Opened o;
        show(o, "PreListeYGS", exam.context("Adi"));
        EXPECT_NE(o.report(), nullptr);
        QList<QSize> sizes;
        for (const auto& page : o.report()->pages().pages)
            for (const DrawItem& item : page.items)
                if (item.name == "Picture1")
                    sizes.append(item.image.size());
        return sizes;
    };
    EXPECT_TRUE(logoSize(0).isEmpty());
    EXPECT_EQ(logoSize(1).value(0), QSize(32, 32)) << "the template's picture";
    QImage logo(60, 40, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    ASSERT_TRUE(logo.save(exam.folder.file("logo.bmp"), "BMP"));
    EXPECT_EQ(logoSize(1).value(0), QSize(60, 40));
}

// Layout 4 prints the exam-wide averages after every group; Layout 6 the group's own, and
// its line numbers go on across the groups. Layout 5 numbers the whole list once.
TEST(YgsReports, GroupedListsAveragesAndNumbering)
{
    ExamFixture exam;
    {
        Opened o;
        show(o, "PreTum3YGS", exam.context("der1", "YGS1 Puanı"));
        ASSERT_NE(o.report(), nullptr);
        // Group by group, each in the order of der1.
        QStringList expected;
        const QStringList numbers = inIndexOrder(exam, "der1", "DERNO");
        for (const QString g : {"1", "2", "3"})
            for (const QString& n : numbers)
                if (ExamFixture::group(n.toInt()) == g)
                    expected.append(n);
        EXPECT_EQ(texts(o.report(), "Field2"), expected);
        const QStringList tur = texts(o.report(), "Field52"); // turnort
        ASSERT_EQ(tur.size(), 3);
        EXPECT_EQ(tur[0], tur[1]);
        EXPECT_EQ(tur[1], tur[2]);
    }
    {
        Opened o;
        show(o, "PreTum4YGSgr", exam.context("gder4", "YGS4 Puanı (Grup)"));
        ASSERT_NE(o.report(), nullptr);
        QStringList sira;
        for (int i = 1; i <= 30; ++i)
            sira.append(QString::number(i));
        EXPECT_EQ(texts(o.report(), "Field1"), sira) << "numbering goes on across the groups";
        EXPECT_EQ(texts(o.report(), "Field36"), sira);
        const QStringList groups = texts(o.report(), "Field2");
        EXPECT_EQ(groups.mid(0, 10), QStringList(10, "1"));
        EXPECT_EQ(groups.mid(10, 10), QStringList(10, "2"));
        const QStringList averages = texts(o.report(), "Field63"); // YGS4ort
        ASSERT_EQ(averages.size(), 3) << "an averages line after each group, none after the list";
        EXPECT_NE(averages[0], averages[1]);
        // The group's best YGS4 first.
        const QStringList scores = texts(o.report(), "Field33");
        EXPECT_GE(QString(scores[0]).replace(',', '.').toDouble(),
                  QString(scores[1]).replace(',', '.').toDouble());
    }
    {
        Opened o;
        show(o, "PreTum4YGS", exam.context("DERNO", "Öğrenci No"));
        ASSERT_NE(o.report(), nullptr);
        EXPECT_EQ(texts(o.report(), "Field3"), inIndexOrder(exam, "DERNO", "DERNO"));
        EXPECT_EQ(texts(o.report(), "Field63").size(), 1) << "one averages line at the end";
    }
}

// The cards: thirteen texts, the merged card's sums, the counts of the report and of the
// student's group whatever the order, the answer halves, and no selection left behind.
TEST(YgsReports, CardsTextsCountsAndAnswerHalves)
{
    ExamFixture exam;
    PreviewContext context = exam.context("Adi");
    context.selectionFormula = "{osmaster.Grno} = \"1\"";
    {
        Opened o;
        show(o, "PreKarneYGS", context);
        ASSERT_NE(o.report(), nullptr);
        Report* r = o.report();
        EXPECT_EQ(texts(r, "Field1"), inIndexOrder(exam, "Adi", "Adi"))
            << "every student, in the chosen order";
        const std::pair<const char*, const char*> expected[] = {{"Text32", "Atatürk İlköğretim Okulu"},
                                                                {"Text64", "20"},
                                                                {"Text65", "12"},
                                                                {"Text66", "11"},
                                                                {"Text67", "7"},
                                                                {"Text68", "60"},
                                                                {"Text69", "20"},
                                                                {"Text20", "15"},
                                                                {"Text70", "14"},
                                                                {"Text71", "13"},
                                                                {"Text72", "13"},
                                                                {"Text73", "85"},
                                                                {"Text31", "12.03.2026"}};
        for (const auto& [object, text] : expected)
            EXPECT_EQ(texts(r, object).value(0), text) << object;
        // Name order splits the groups: the counts still cover the report and the group.
        EXPECT_EQ(texts(r, "Field5"), QStringList(30, "30"));
        EXPECT_EQ(texts(r, "Field7"), QStringList(30, "10"));
        // The answers of questions 1-50 and 51-100 of the first card's student.
        kuta::dao::Database db;
        ASSERT_TRUE(db.open(exam.folder.file("kbr.mdb")));
        auto rs = db.openTable("ygs12");
        ASSERT_TRUE(rs && rs->setIndex("Adi"));
        rs->moveFirst();
        const QString marks = rs->value("C_Say1").toString(), key = rs->value("D_Soz1").toString();
        const auto& design = r->design();
        auto printed = [&](const QString& formula) {
            for (const auto& object : design.section("Section3")->objects)
                if (object.source == "{@" + formula + "}")
                    return texts(r, object.name).value(0);
            return QString("(none)");
        };
        EXPECT_EQ(printed("say1cev").trimmed(), marks.left(50).trimmed());
        EXPECT_EQ(printed("say2cev").trimmed(), marks.mid(50, 50).trimmed());
        EXPECT_EQ(printed("soz2dog"), key.mid(50, 50));
    }
    // History 20 with Geography and Philosophy empty: "20" in the merged row.
    context.values["HistoryQuestionCount"] = "20";
    context.values["GeographyQuestionCount"] = "";
    context.values["PhilosophyQuestionCount"] = "";
    Opened merged;
    show(merged, "PreKarneYGSyarim2", context);
    ASSERT_NE(merged.report(), nullptr);
    EXPECT_EQ(texts(merged.report(), "Text65").value(0), "20");
    EXPECT_EQ(texts(merged.report(), "Text69").value(0), "35");
    EXPECT_EQ(texts(merged.report(), "Text70").value(0), "40");
    EXPECT_EQ(merged.report()->pages().pages.size(), 15) << "two cards a page, every student";
}

// The topic part: each card its own student's rows, none for a student without, 0 % where
// a topic had no questions; a missing tally or topic list leaves the part empty and is named.
TEST(YgsReports, TopicCardRowsAndMissingTables)
{
    ExamFixture exam;
    {
        Opened o;
        show(o, "PreKarneYGSMadde", exam.context("DERNO"));
        ASSERT_NE(o.report(), nullptr);
        EXPECT_TRUE(o.dialogs.texts().isEmpty());
        const auto& pages = o.report()->pages().pages;
        ASSERT_EQ(pages.size(), 30);
        auto topics = [&](int card) {
            QStringList out;
            for (const DrawItem& item : pages[card].items)
                if (item.name == "Konu" || item.name == "Yuzde")
                    out.append(item.text.trimmed());
            return out;
        };
        // Student 2: 3 of 10 in Matematik, 3 of 6 in Fen, Türkçe without questions.
        const QStringList second = topics(1);
        ASSERT_EQ(second.size(), 6) << second.join('|').toStdString();
        EXPECT_TRUE(second.contains("30")) << second.join('|').toStdString();
        EXPECT_TRUE(second.contains("50"));
        EXPECT_TRUE(second.contains("0"));
        EXPECT_TRUE(topics(5).isEmpty()) << "student 6 has no tally";
    }
    {
        kuta::dao::Database db;
        ASSERT_TRUE(db.open(exam.folder.file("kbr.mdb")));
        ASSERT_TRUE(db.execute("DROP TABLE MaddeY12"));
    }
    for (const char* window : {"PreKarneYGSMadde", "PreKarneYGSMaddeMatbu"}) {
        Opened o;
        show(o, window, exam.context("DERNO"));
        ASSERT_NE(o.report(), nullptr) << window;
        EXPECT_EQ(o.dialogs.texts(), QStringList{missingTableMessage("MaddeY12")}) << window;
        EXPECT_TRUE(texts(o.report(), "Konu").isEmpty());
        EXPECT_EQ(texts(o.report(), "Text32").size(), 30);
    }
}

// The pre-printed cards move their card by the offsets, the topic part with it, the same
// at every opening; the A5 card puts two cards on a sheet by its heights.
TEST(YgsReports, PrePrintedCardsOffsetsAndHeights)
{
    ExamFixture exam;
    auto open = [&](Opened& o, const char* window, int top, int left, const QString& second = "8400") {
        PreviewContext c = exam.context("DERNO");
        c.values["CardTopOffset"] = QString::number(top);
        c.values["CardLeftOffset"] = QString::number(left);
        c.values["CardSecondOffset"] = second;
        show(o, window, c);
        ASSERT_NE(o.report(), nullptr) << window;
    };
    auto place = [](Report* r, const QString& name) {
        const DrawItem* item = r->pages().itemsNamed(name).value(0);
        return item ? item->rect.topLeft() : QPoint(-1, -1);
    };
    for (const char* window : {"PreKarneYGSMaddeMatbu", "PreKarneYGSyarimMatbu"}) {
        Opened still, moved, again;
        open(still, window, 0, 0);
        open(moved, window, 120, -60);
        const int margin = still.report()->topMargin(), left = still.report()->design().page.leftMargin;
        EXPECT_EQ(place(still.report(), "Field2"), QPoint(left + 1080, margin + 650)) << window;
        EXPECT_EQ(place(moved.report(), "Field2") - place(still.report(), "Field2"), QPoint(-60, 120))
            << window;
        if (QString(window).contains("Madde")) {
            EXPECT_EQ(place(moved.report(), "Konu") - place(still.report(), "Konu"), QPoint(-60, 120))
                << "the topic part moves with the card";
        }
        // Each count in the row of its own subject, and the answer rows' labels.
        const std::tuple<const char*, int, const char*> counts[] = {
            {"Text64", 3070, "20"}, {"Text69", 3300, "20"}, {"Text20", 3530, "15"}, {"Text65", 3760, "12"},
            {"Text66", 3990, "11"}, {"Text67", 4220, "7"},  {"Text70", 4450, "14"}, {"Text71", 4680, "13"},
            {"Text72", 4910, "13"}, {"Text68", 3760, "60"}, {"Text73", 3990, "85"}};
        for (const auto& [object, top, text] : counts) {
            EXPECT_EQ(place(still.report(), object).y(), margin + top) << window << " " << object;
            EXPECT_EQ(texts(still.report(), object).value(0), text) << window << " " << object;
        }
        EXPECT_EQ(texts(still.report(), "Text50").value(0), "T. Dog") << window;
        still.preview->close();
        still.preview = nullptr;
        open(again, window, 0, 0);
        EXPECT_EQ(place(again.report(), "Field2"), QPoint(left + 1080, margin + 650)) << "a second opening";
    }
    // Five students: bands 8400, 7432, 8400, 7432, 8400 on three sheets; 0 keeps 8450; 3000
    // is less than the card's printed objects span, 7172 (its first line prints at 240, its
    // footnote ends at 7412): the next card prints that far below, clear of the footnote,
    // wherever the top offset moves both.
    {
        kuta::dao::Database db;
        ASSERT_TRUE(db.open(exam.folder.file("kbr.mdb")));
        ASSERT_TRUE(db.execute("DELETE FROM ygs12 WHERE DERNO > '00005'"));
    }
    struct Case
    {
        QString second;
        int top;
        int firstBand;
    };
    for (const Case& c : {Case{"8400", 0, 8400}, Case{"0", 0, 8450}, Case{"", 0, 8450}, Case{"-300", 0, 8450},
                          Case{"3000", 0, 7172}, Case{"3000", -300, 7172}, Case{"3000", 1000, 7172},
                          Case{"8000", 1000, 8000}, Case{"8400", -300, 8400}}) {
        const std::string label = c.second.toStdString() + " top " + std::to_string(c.top);
        Opened o;
        open(o, "PreKarneYGSyarimMatbu", c.top, 0, c.second);
        const auto& pages = o.report()->pages().pages;
        ASSERT_EQ(pages.size(), 3) << label;
        for (int p = 0; p < 2; ++p) {
            const QList<int> tops = topsOf(o.report(), "Field2", p);
            ASSERT_EQ(tops.size(), 2);
            EXPECT_EQ(tops[1] - tops[0], c.firstBand) << label;
        }
        EXPECT_EQ(topsOf(o.report(), "Field2", 2).size(), 1);
    }
}

namespace {

// The object of the card that prints the student's name: a field of the result table's
// name column.
QString nameObject(const kuta::report::Template& design)
{
    static const QRegularExpression name(QStringLiteral("^\\{[^.]+\\.(e_)?adi\\}$"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (const auto& section : design.sections)
        if (section.kind == kuta::report::SectionKind::Details)
            for (const auto& o : section.objects)
                if (o.kind == kuta::report::ObjectKind::Field && name.match(o.source).hasMatch())
                    return o.name;
    return QString();
}

// Student 1's tally over `count` topics of three subjects (in their order, so that a part
// grouped by subject lists them as numbered) into the tally and topic tables the card's
// topic part reads; the topics named "Konu 001", "Konu 002" …
QStringList addTopics(const QString& folder, const PreviewMember& m, int count)
{
    QString tallyTable, topicTable;
    PreviewDb db = PreviewDb::Main;
    for (const PreviewTable& t : m.tables)
        if (!t.subreport.isEmpty()) {
            (t.reportTable == 1 ? tallyTable : topicTable) = QString(t.name).replace("{no}", "12");
            db = t.db;
        }
    kuta::dao::Database database;
    EXPECT_TRUE(database.open(QDir(folder).filePath(databaseFile(db))));
    EXPECT_TRUE(database.execute(QString("DELETE FROM %1 WHERE E_DERNO = '00001'").arg(tallyTable)));
    std::vector<QVariantMap> topics, tally;
    QStringList names;
    for (int t = 1; t <= count; ++t) {
        const QString n = QString("%1").arg(t, 3, 10, QChar('0'));
        names.append("Konu " + n);
        const QString subject = QStringList{"Fen", "Matematik", "Türkçe"}[(t - 1) * 3 / count];
        // Codes that read as no number: the fixtures' own topics are 1 to 3.
        const QString code = "K" + QString::number(t, 36).rightJustified(2, '0');
        topics.push_back({{"E_GrNo", code}, {"E_GrAd", names.back()}, {"E_Ders", subject}});
        tally.push_back(
            {{"E_DERNO", ExamFixture::number(1)}, {"Sec_Kod", code}, {"Sor", 4}, {"Dog", t % 5}, {"Yan", 0}});
    }
    insert(database, topicTable, topics);
    insert(database, tallyTable, tally);
    return names;
}

} // namespace

// A student with many topics (as many as the first sheet of one card or another holds, one
// more, and enough for three sheets), on every card with a topic part (found by its topic
// tables): every topic line prints, in order, inside the page's body and over no other
// text; every sheet the card goes on to names the student again, clear of the lines; every
// sheet names one student, so no sheet is left blank and the next card starts on a fresh
// one.
TEST(YgsReports, TopicCardsPrintEveryTopicLineOnSheetsThatNameTheStudent)
{
    QStringList windows;
    for (const PreviewMember& m : previewMembers())
        if (std::any_of(m.tables.begin(), m.tables.end(),
                        [](const PreviewTable& t) { return !t.subreport.isEmpty(); }))
            windows.append(m.name);
    EXPECT_EQ(windows, QStringList({"PreKarneFenMatbuTek", "PreKarneYGSMadde", "PreKarneYGSMaddeMatbu",
                                    "PreKarneDMatbu"}));
    const QString look = qEnvironmentVariable("KUTA_REPORT_LOOK");
    for (const int count : {34, 35, 36, 40, 130}) {
        for (const QString& window : windows) {
            SCOPED_TRACE(QString("%1, %2 topics").arg(window).arg(count).toStdString());
            const PreviewMember m = member(window);
            const bool dbs = m.tables.front().db == PreviewDb::Dbs;
            std::optional<ExamFixture> exam;
            std::optional<DbsFixture> dbsExam;
            if (dbs)
                dbsExam.emplace();
            else
                exam.emplace();
            const QStringList names = addTopics(dbs ? dbsExam->folder.path() : exam->folder.path(), m, count);
            Opened o;
            const QString index = m.tables.front().name.startsWith("ygs") ? "DERNO" : "E_Adi";
            o.preview = o.previews.show(m, dbs ? dbsExam->context(index) : exam->context(index));
            Report* r = o.report();
            ASSERT_NE(r, nullptr);
            const QString nameField = nameObject(r->design());
            ASSERT_FALSE(nameField.isEmpty());
            const auto& rendered = r->pages();
            const int bodyBottom = rendered.pageHeight - r->design().page.bottomMargin;
            QStringList printed, namedOnPages;
            QString student;
            for (int p = 0; p < rendered.pages.size(); ++p) {
                const auto& items = rendered.pages[p].items;
                QStringList named;
                for (const DrawItem& item : items)
                    if (item.name == nameField)
                        named.append(item.text);
                EXPECT_EQ(named.size(), 1) << "page " << p + 1 << " names " << named.join(", ").toStdString();
                namedOnPages.append(named.value(0));
                EXPECT_TRUE(
                    std::any_of(items.begin(), items.end(), [](const DrawItem& i) { return !i.repeat; }))
                    << "page " << p + 1 << " holds the heading alone";
                for (const DrawItem& item : items) {
                    if (item.name != "Konu" || !item.text.startsWith("Konu "))
                        continue;
                    if (printed.isEmpty())
                        student = named.value(0);
                    printed.append(item.text);
                    EXPECT_EQ(named.value(0), student) << "page " << p + 1 << " goes on with the card";
                    EXPECT_LE(item.rect.bottom(), bodyBottom) << item.text.toStdString();
                    for (const DrawItem& other : items) {
                        if (&other != &item && (other.kind == kuta::report::ItemKind::Text ||
                                                other.kind == kuta::report::ItemKind::Field)) {
                            EXPECT_FALSE(other.rect.intersects(item.rect))
                                << item.text.toStdString() << " under " << other.name.toStdString() << " "
                                << other.text.toStdString();
                        }
                    }
                }
            }
            EXPECT_EQ(printed.join(", "), names.join(", "));
            EXPECT_FALSE(student.isEmpty());
            EXPECT_EQ(rendered.pages.size(), 29 + namedOnPages.count(student))
                << "the other cards a sheet each";
            if (!look.isEmpty()) {
                EXPECT_TRUE(r->exportPdf(QDir(look).filePath(QString("%1-%2.pdf").arg(window).arg(count))));
            }
        }
    }
}

namespace {

// The pages that print topic lines of the card, with the lowest bottom of those lines on each.
std::map<int, int> topicLineBottoms(Report* r)
{
    std::map<int, int> out;
    const auto& pages = r->pages().pages;
    for (int p = 0; p < pages.size(); ++p)
        for (const DrawItem& item : pages[p].items)
            if (item.name == "Konu" && item.text.startsWith("Konu "))
                out[p] = std::max(out[p], item.rect.top() + item.rect.height());
    return out;
}

} // namespace

// The DBS topic card: its chart and topic lines start under the card on the first sheet,
// however many lines it has, and go on under the repeated heading: from 41 topics up to 80 a
// student takes two sheets, the first full; 40 still fit one.
TEST(YgsReports, DbsTopicCardTakesTheSheetsItsLinesNeed)
{
    const PreviewMember m = member("PreKarneDMatbu");
    for (const auto& [count, sheets] :
         {std::pair(40, 1), std::pair(41, 2), std::pair(55, 2), std::pair(60, 2), std::pair(80, 2)}) {
        SCOPED_TRACE(QString("%1 topics").arg(count).toStdString());
        DbsFixture exam;
        addTopics(exam.folder.path(), m, count);
        Opened o;
        o.preview = o.previews.show(m, exam.context("E_Adi"));
        Report* r = o.report();
        ASSERT_NE(r, nullptr);
        const auto lines = topicLineBottoms(r);
        ASSERT_EQ(int(lines.size()), sheets);
        EXPECT_EQ(r->pages().pages.size(), 29 + sheets) << "the other students a sheet each";
        const int first = lines.begin()->first;
        bool chart = false;
        for (const DrawItem& item : r->pages().pages[first].items)
            chart = chart || item.name == "Graph1";
        EXPECT_TRUE(chart) << "the chart on the card's first sheet";
        const auto konu = r->pages().itemsNamed("Konu");
        EXPECT_TRUE(
            std::any_of(konu.begin(), konu.end(), [&](const DrawItem* i) { return i->text == "Konu 001"; }));
        if (sheets > 1) {
            // The first sheet full: no further line would have fit under its last one.
            const int bodyBottom = r->pages().pageHeight - r->design().page.bottomMargin;
            EXPECT_GT(lines.begin()->second + 240, bodyBottom)
                << "the first sheet's lines end at " << lines.begin()->second;
        }
    }
}

// The tally card of 130 topics goes on over further sheets no lower than its first sheet's
// lines stop, 16728 twips down the sheet, 110 above the paper's edge.
TEST(YgsReports, TallyCardGoesOnNoLowerThanItsFirstSheet)
{
    const PreviewMember m = member("PreKarneFenMatbuTek");
    ExamFixture exam;
    addTopics(exam.folder.path(), m, 130);
    Opened o;
    o.preview = o.previews.show(m, exam.context("E_Adi"));
    ASSERT_NE(o.report(), nullptr);
    const auto lines = topicLineBottoms(o.report());
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.begin()->second, 16728) << "the first sheet";
    for (const auto& [page, bottom] : lines)
        EXPECT_LE(bottom, 16728) << "sheet " << page + 1;
}

// The main-subject lists' group column as its neighbours: a group number of three
// characters ("12A", "901") and the column's heading print at the list's 9 points, whole,
// on the top of the student number beside them, in every page's rows and headings.
// KUTA_REPORT_LOOK set to a folder keeps a PDF of each list there.
TEST(YgsReports, GroupNumbersPrintLikeTheStudentNumbersBesideThem)
{
    ExamFixture exam;
    {
        kuta::dao::Database db;
        ASSERT_TRUE(db.open(exam.folder.file("kbr.mdb")));
        ASSERT_TRUE(db.execute("UPDATE ygs12 SET Grno = '12A' WHERE Grno = '1'"))
            << db.lastError().toStdString();
        ASSERT_TRUE(db.execute("UPDATE ygs12 SET Grno = '901' WHERE Grno = '2'"))
            << db.lastError().toStdString();
    }
    // The window, and its group column's heading and value objects, then the student number's.
    struct Case
    {
        QString window;
        std::pair<const char*, const char*> heading, value;
    };
    const std::pair<const char*, const char*> heading{"Text2", "Text3"}, value{"Field2", "Field3"};
    const Case cases[] = {{"PreTum4YGS", heading, value},
                          {"PreTum4YGSgr", heading, value},
                          {"PreTum3YGS", {"Text1", "Text2"}, {"Field1", "Field2"}},
                          {"preListeYGS12", heading, value},
                          {"preListeYGS34", heading, value},
                          {"preListeYGS56", heading, value}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window.toStdString());
        Opened o;
        show(o, c.window, exam.context(c.window == "PreTum4YGSgr" ? "gder1" : "Adi"));
        ASSERT_NE(o.report(), nullptr) << o.dialogs.texts().join('\n').toStdString();
        const kuta::report::RenderedReport& pages = o.report()->pages();
        // The group column (heading, values) and the student number column beside it.
        for (const auto& [group, number] : {c.heading, c.value}) {
            const auto groups = pages.itemsNamed(group);
            const auto numbers = pages.itemsNamed(number);
            ASSERT_FALSE(groups.isEmpty());
            ASSERT_EQ(groups.size(), numbers.size());
            for (int i = 0; i < groups.size(); ++i) {
                SCOPED_TRACE(groups[i]->text.toStdString());
                EXPECT_EQ(groups[i]->fit, kuta::report::TextFit::Whole);
                EXPECT_EQ(groups[i]->font.size, 9);
                EXPECT_TRUE(groups[i]->font == numbers[i]->font);
                EXPECT_EQ(groups[i]->rect.top(), numbers[i]->rect.top());
                EXPECT_LE(groups[i]->rect.right(), numbers[i]->rect.left()) << "left of the number";
            }
        }
        EXPECT_TRUE(texts(o.report(), c.value.first).contains("12A"));
        EXPECT_TRUE(texts(o.report(), c.value.first).contains("901"));
        EXPECT_TRUE(lookAtPages(o.report()->name(), pages).isEmpty());
        if (const QString look = qEnvironmentVariable("KUTA_REPORT_LOOK"); !look.isEmpty()) {
            EXPECT_TRUE(o.report()->exportPdf(QDir(look).filePath(o.report()->name() + "-groups.pdf")));
        }
    }
}

// The looks as printed: the general lists' column captions 10 pt bold, the page numbers of
// the main-subject lists bold (the general list's stays regular), and the topic card's
// percentage in the 10 pt of its row, on the row's top, so both stand on one baseline.
TEST(YgsReports, CaptionsPageNumbersAndPercentagesPrintInTheirFonts)
{
    struct Case
    {
        const char* window;
        const char* object;
        double size;
        bool bold;
    };
    const Case cases[] = {
        {"PreListeYGS", "Text1", 10, true},      {"PreListeYGS", "Text4", 10, true},
        {"PreListeYGS", "Text8", 10, true},      {"PreListeYGS", "Text18", 10, true},
        {"PreListeYGS", "Text27", 10, true},     {"PreListeYGS", "Field90", 10, false},
        {"PreListeYGSTC", "Text29", 10, true},   {"PreListeYGSTC", "Text4", 10, true},
        {"PreListeYGSTC", "Text13", 10, true},   {"preListeYGS12", "Field90", 10, true},
        {"preListeYGS34", "Field90", 10, true},  {"preListeYGS56", "Field90", 10, true},
        {"PreTum3YGS", "Field90", 10, true},     {"PreTum4YGS", "Field90", 10, true},
        {"PreTum4YGSgr", "Field90", 10, true},   {"PreKarneYGSMadde", "Yuzde", 10, false},
        {"PreKarneYGSMadde", "Konu", 10, false}, {"PreKarneYGSMaddeMatbu", "Yuzde", 7, false},
    };
    ExamFixture exam;
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.window, c.object).toStdString());
        Opened o;
        show(o, c.window, exam.context(QString(c.window) == "PreTum4YGSgr" ? "gder1" : "DERNO"));
        ASSERT_NE(o.report(), nullptr);
        const auto items = o.report()->pages().itemsNamed(c.object);
        ASSERT_FALSE(items.isEmpty());
        for (const DrawItem* item : items) {
            EXPECT_EQ(item->font.size, c.size);
            EXPECT_EQ(item->font.bold, c.bold);
        }
        if (QString(c.object) == "Yuzde") {
            const auto rows = o.report()->pages().itemsNamed("Soru");
            ASSERT_EQ(rows.size(), items.size());
            for (int i = 0; i < items.size(); ++i)
                EXPECT_EQ(items[i]->rect.top(), rows[i]->rect.top()) << "the percentage on its row's top";
        }
    }
}
