// The LYS1-LYS4 pre-printed A5 cards over the YGS exam 12 of the exam fixture and four LYS
// exams of some of its students: the linked YGS source (an exam, the student table, none),
// the companions (chosen, not chosen, never evaluated), students missing from a linked
// table, the question counts of each block from its own constants row, and the five A5
// templates' common frame.
#include "exam_fixture.h"
#include "preview_testing.h"

#include "app/appstate.h"
#include "app/startup.h"
#include "common/fakehost.h"
#include "db/layouts.h"
#include "db/schema.h"
#include "lists/listsarea.h"
#include "platform/dao/dao.h"
#include "reports/memberareas.h"
#include "reports/members.h"
#include "reports/previewlint.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMap>

using namespace kuta::reports;
using namespace kuta::reports::test;
using kuta::report::DataTable;
using kuta::report::DrawItem;
using kuta::report::Report;

namespace {

// Students 1-10 sat the LYS1 exam 5 and the LYS4 exam 8; 1-8 and 40 (not in LYS1) the
// LYS2 exam 6; 2-10 the LYS3 exam 7. Student 3 typed no YGS nets into OgrenciDB.
struct LysFixture : ExamFixture
{
    LysFixture()
    {
        kuta::dao::Database db;
        EXPECT_TRUE(db.open(folder.file("kbr.mdb")));
        const std::pair<int, const char*> exams[] = {{1, "5"}, {2, "6"}, {3, "7"}, {4, "8"}};
        for (const auto& [lys, no] : exams) {
            const QString table = QString("lys%1%2").arg(lys).arg(no);
            EXPECT_TRUE(kuta::db::ops::createTableWhenMissing(&db, kuta::db::lysResultLayout(lys, table)));
            std::vector<QVariantMap> rows;
            for (int s : students(lys))
                rows.push_back(lysRow(lys, no, s));
            insert(db, table, rows);
        }
        for (int lys = 1; lys <= 4; ++lys)
            EXPECT_TRUE(kuta::db::ops::createTableWhenMissing(&db, kuta::db::sabitLysLayout(lys)));
        EXPECT_TRUE(kuta::db::ops::createTableWhenMissing(&db, kuta::db::ogrenciDbLayout()));
        insert(db, "sabit2",
               {{{"S_No", "12"},
                 {"der_adi", "YGS Kurumu"},
                 {"TurSS", 40},
                 {"MatSS", 30},
                 {"geoss", 10},
                 {"tarss", 15},
                 {"Cogss", 10},
                 {"felss", 5},
                 {"fizikss", 14},
                 {"kimyass", 13},
                 {"biyoss", 13}}});
        insert(db, "sabit3", {{{"S_NO", "5"}, {"MatSS", 50}, {"GeoSS", 30}}});
        insert(db, "sabit4", {{{"S_NO", "6"}, {"FizSS", 30}, {"KimSS", 30}, {"BiySS", 30}}});
        // The Geography-1 count left Null.
        insert(db, "sabit5", {{{"S_NO", "7"}, {"TDESS", 56}}});
        insert(db, "sabit6", {{{"S_NO", "8"}, {"TarSS", 44}, {"Cog2SS", 24}, {"FelSS", 12}}});
        std::vector<QVariantMap> typed;
        for (int s = 1; s <= 10; ++s)
            if (s != 3)
                typed.push_back({{"E_Adi", "ADI"},
                                 {"E_Soyadi", "SOYADI"},
                                 {"E_Derno", number(s)},
                                 {"E_TelNo", "5550001122"},
                                 {"E_TC", "12345678901"},
                                 {"TUR1D", 30 + s},
                                 {"TUR1N", 29.5}});
        insert(db, "OgrenciDB", typed);
    }
    static std::vector<int> students(int lys)
    {
        switch (lys) {
        case 2: return {1, 2, 3, 4, 5, 6, 7, 8, 40};
        case 3: return {2, 3, 4, 5, 6, 7, 8, 9, 10};
        default: return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        }
    }
    // Every subject net of student s in test `lys` is lys + s + 0.25; student 1's first
    // right count 13, first net 12.25 and first score 287.4567.
    static QVariantMap lysRow(int lys, const QString& no, int s)
    {
        static const QStringList stems[] = {
            {"MAT", "GEO"}, {"Fiz", "Kim", "Biy"}, {"TDE", "Cog"}, {"Tar", "Cog2", "Fel"}};
        QVariantMap r{{"s_no", no},
                      {"Adi", s <= kStudents ? name(s) : QString("YENİ ÖĞRENCİ")},
                      {"Grno", s <= kStudents ? group(s) : QString("1")},
                      {"DERNO", number(s)},
                      {"KT", "A"}};
        for (const QString& stem : stems[lys - 1]) {
            r[stem + "D"] = 10 + s;
            r[stem + "Y"] = s % 4;
            r[stem + "N"] = lys + s + 0.25;
        }
        r[stems[lys - 1][0] + "D"] = s == 1 ? 13 : 10 + s;
        r[stems[lys - 1][0] + "N"] = s == 1 ? 12.25 : lys + s + 0.25;
        for (const char* score :
             {"LYSMF1", "LYSMF2", "LYSMF3", "LYSMF4", "LYSTS1", "LYSTS2", "LYSTM1", "LYSTM2", "LYSTM3"})
            r[score] = s == 1 ? 287.4567 : 200 + s;
        const QList<int> widths[] = {{50, 30}, {30, 30, 30}, {56, 24}, {44, 44, 44}};
        const char* marks[] = {"Say1", "Soz1", "Soz2"};
        for (int i = 0; i < widths[lys - 1].size(); ++i) {
            const QString key = keyOf(lys * 3 + i, widths[lys - 1][i]);
            r[QString("D_") + marks[i]] = key;
            r[QString("C_") + marks[i]] = kuta::reports::test::marks(key, 10 + s, 3);
        }
        return r;
    }

    // The context the LYS window hands over for test `lys`, with the picker's choice.
    PreviewContext lysContext(int lys, const QString& ygs, const std::array<QString, 4>& companions) const
    {
        PreviewContext c = context("DERNO", "Öğrenci No");
        const char* own[] = {"5", "6", "7", "8"};
        c.examNumber = own[lys - 1];
        c.institution = QString("LYS%1 Kurumu").arg(lys);
        c.values["LinkedYgsExamNo"] = ygs;
        for (int k = 0; k < 4; ++k)
            c.values[QString("LinkedLys%1ExamNo").arg(k + 1)] = companions[size_t(k)];
        c.values["CardSecondOffset"] = "8400";
        return c;
    }
};

using Cards = QMap<QString, QString>; // student number -> text

// The text every card prints in the object, by the card's student number (Field4); a card
// whose object prints nothing has no entry.
Cards byStudent(Report* r, const QString& object)
{
    Cards out;
    for (const auto& page : r->pages().pages) {
        QList<const DrawItem*> numbers;
        for (const DrawItem& item : page.items)
            if (item.name == "Field4")
                numbers.append(&item);
        for (const DrawItem& item : page.items) {
            if (item.name != object || item.text.isEmpty())
                continue;
            const DrawItem* card = nullptr;
            for (const DrawItem* n : numbers)
                if (n->rect.top() - 650 <= item.rect.top())
                    card = n;
            if (card)
                out[card->text] = item.text;
        }
    }
    return out;
}

QStringList allTexts(Report* r)
{
    QStringList out;
    for (int p = 0; p < r->pages().pages.size(); ++p)
        out += r->pages().texts(p);
    return out;
}

QString no(int s)
{
    return ExamFixture::number(s);
}

const char* const kHalfPageTemplates[] = {"KarneYGSyarimMatbu", "KarneLYS1yarimMatbu", "KarneLYS2yarimMatbu",
                                          "KarneLYS3yarimMatbu", "KarneLYS4yarimMatbu"};

// Students of two groups, in the order 1, 2, 1, 2 …, for the first table of an A5 card: the
// name ("ÖĞRENCİ 1" …), group and student number as the result table calls them.
DataTable studentRows(const Report& r, int count = 5)
{
    const auto& design = r.design();
    QStringList columns;
    for (int i = 1; i <= 3; ++i) {
        const auto& field = design.tables[0].fields[i];
        columns.append(field.source.isEmpty() ? field.name : field.source);
    }
    DataTable rows(columns);
    for (int s = 1; s <= count; ++s)
        rows.addRow({QString("ÖĞRENCİ %1").arg(s), QString::number(2 - s % 2), ExamFixture::number(s)});
    return rows;
}

} // namespace

// Part of the program's member rows: each card passes the lint with its linked tables as
// the load binds them for chosen exams.
TEST(LysCards, MemberRowsAndTheirLinkedTablesPassTheLint)
{
    struct Linked
    {
        const char* card;
        std::vector<std::pair<const char*, int>> tables; // (table, report table)
    };
    const Linked cards[] = {
        {"PreKarneLYS1yarimMatbu", {{"ygs{no}", 2}, {"lys2{no}", 3}, {"lys3{no}", 4}}},
        {"PreKarneLYS2yarimMatbu", {{"ygs{no}", 2}, {"lys1{no}", 3}}},
        {"PreKarneLYS3yarimMatbu", {{"ygs{no}", 2}, {"lys1{no}", 3}, {"lys4{no}", 4}}},
        {"PreKarneLYS4yarimMatbu", {{"ygs{no}", 2}, {"lys3{no}", 3}}},
    };
    for (const Linked& l : cards) {
        auto m = previewMember(l.card);
        ASSERT_TRUE(m) << l.card;
        for (const auto& [table, n] : l.tables)
            m->tables.append({table, PreviewDb::Main, "", Opening::AfterCheck, n});
        const QStringList problems = lintPreviewMember(*m);
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    }
}

// The linked YGS source, each companion slot and the students the tables share.
TEST(LysCards, LinkedSourcesCompanionsAndStudents)
{
    LysFixture f;
    const QString none;
    struct Case
    {
        const char* what;
        int lys;
        QString ygs;
        std::array<QString, 4> companions;
        QStringList messages;
        // (object, student, text): "" = the card prints nothing there
        std::vector<std::tuple<const char*, int, const char*>> expected;
    };
    const Case cases[] = {
        {"LYS1 with YGS 12 (padded as the picker keeps it), LYS2 6 and LYS3 7",
         1,
         "12  ",
         {none, "6   ", "7", none},
         {},
         {{"Field2", 1, "AKSOY ELİF"},
          {"Text15", 1, "40"}, // YGS Turkish count, sabit2
          {"Text64", 1, "50"}, // own mathematics count, sabit3
          {"Text69", 1, "30"},
          {"Text9", 1, "30"},  // LYS2 physics count, sabit4
          {"Text13", 1, "56"}, // LYS3 literature count, sabit5
          {"Text14", 1, ""},   // its Null Geography-1 count
          {"Field103", 1, "12,25"},
          {"Field101", 1, "13"},
          {"Field47", 1, "287,457"},
          {"Field112", 1, "3,25"}, // LYS2 chemistry net of student 1
          {"Field118", 1, ""},     // student 1 did not sit LYS3
          {"Field118", 2, "5,25"},
          {"Field112", 9, ""},  // student 9 did not sit LYS2
          {"Field7", 1, "10"},  // ten cards: student 40 of LYS2 gets none
          {"Field8", 1, "4"}}}, // students 1, 4, 7, 10 in group 1
        {"LYS1 with the typed YGS nets of OgrenciDB, bound by name",
         1,
         "....",
         {none, none, none, none},
         {},
         {{"Field10", 1, "31"},
          {"Field12", 1, "29,50"},
          {"Field10", 3, ""},  // student 3 typed none
          {"Text15", 1, ""},   // no constants row "...."
          {"Field112", 1, ""}, // no LYS2 companion
          {"Text9", 1, ""}}},
        {"LYS1 without a YGS exam",
         1,
         none,
         {none, none, none, none},
         {},
         {{"Field10", 1, ""}, {"Text15", 1, ""}, {"Field103", 1, "12,25"}, {"Text64", 1, "50"}}},
        {"LYS2 with LYS1 5: its own counts from sabit4",
         2,
         "12",
         {"5", none, none, none},
         {},
         {{"Text64", 1, "30"},
          {"Text8", 1, "50"},
          {"Text9", 1, "30"},
          {"Field103", 1, "12,25"},
          {"Text3", 1, "40"},
          {"Field7", 1, "9"}}},
        {"LYS2 with no LYS1 companion",
         2,
         "12",
         {none, none, none, none},
         {},
         {{"Text8", 1, ""}, {"Field103", 1, ""}, {"Text64", 1, "30"}}},
        {"LYS2 with an LYS1 exam never evaluated",
         2,
         "12",
         {"9", none, none, none},
         {"9 nolu LYS1 sınavı değerlendirilmemiş. Karnelerde bu sınavın bölümü boş kalacak."},
         {{"Text8", 1, ""}, {"Field103", 1, ""}, {"Text64", 1, "30"}, {"Field2", 40, "YENİ ÖĞRENCİ"}}},
        {"LYS3 with LYS1 5 and LYS4 8",
         3,
         none,
         {"5", none, none, "8"},
         {},
         {{"Text64", 2, "56"},
          {"Text69", 2, ""},
          {"Text20", 2, "50"},
          {"Text8", 2, "44"},
          {"Text10", 2, "12"},
          {"Field103", 2, "3,25"},
          {"Field109", 2, "6,25"}}},
        {"LYS3 with a YGS exam never evaluated",
         3,
         "77",
         {none, none, none, none},
         {"77 nolu YGS sınavı değerlendirilmemiş. Karnelerde bu sınavın bölümü boş kalacak."},
         {{"Field10", 2, ""}, {"Text4", 2, ""}, {"Text64", 2, "56"}}},
        {"LYS4 with LYS3 7",
         4,
         "12",
         {none, none, "7", none},
         {},
         {{"Text66", 1, "44"},
          {"Text67", 1, "24"},
          {"Text70", 1, "12"},
          {"Text8", 1, "56"},
          {"Text9", 1, ""},
          {"Field112", 1, ""},
          {"Field112", 2, "5,25"},
          {"Field103", 1, "12,25"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Opened o;
        PreviewContext context = f.lysContext(c.lys, c.ygs, c.companions);
        // Counts of another exam type chosen last, and a selection another preview left.
        context.values["PhysicsQuestionCount"] = "99";
        context.values["HistoryQuestionCount"] = "99";
        context.values["LiteratureQuestionCount"] = "99";
        context.selectionFormula = "{osmaster.derno} = '00001'";
        o.preview = o.previews.show(*previewMember(QString("PreKarneLYS%1yarimMatbu").arg(c.lys)), context);
        ASSERT_NE(o.report(), nullptr) << o.dialogs.texts().join('\n').toStdString();
        EXPECT_EQ(o.dialogs.texts(), c.messages);
        EXPECT_EQ(byStudent(o.report(), "Field4").size(), LysFixture::students(c.lys).size())
            << "every own row gives a card";
        for (const auto& [object, student, text] : c.expected) {
            const Cards cards = byStudent(o.report(), object);
            const auto it = cards.find(no(student));
            EXPECT_EQ(it == cards.end() ? QString() : it.value(), QString(text))
                << object << " of student " << student;
        }
        EXPECT_FALSE(allTexts(o.report()).contains("5550001122")) << "no phone number in a count cell";
    }
}

// The title, the rulers and the answer rows under them; a missing result table stops the
// card with the program's message.
TEST(LysCards, RulersAnswerRowsAndTheUnevaluatedExam)
{
    LysFixture f;
    struct Case
    {
        int lys;
        int ruler;
        QStringList labels;
    };
    const Case cases[] = {{1, 50, {"M. Dog", "G. Dog"}},
                          {2, 30, {"F. Dog", "K. Dog", "B. Dog"}},
                          {3, 56, {"TDE. Dog", "Coğ. Dog"}},
                          {4, 44, {"Tar. Dog", "Coğ2. Dog", "Fel. Dog"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lys);
        Opened o;
        o.preview = o.previews.show(*previewMember(QString("PreKarneLYS%1yarimMatbu").arg(c.lys)),
                                    f.lysContext(c.lys, "12", {"5", "6", "7", "8"}));
        ASSERT_NE(o.report(), nullptr);
        Report* r = o.report();
        EXPECT_EQ(byStudent(r, "Text42").value(no(2)), QString("LYS%1 SINAV KARNESİ").arg(c.lys));
        EXPECT_EQ(byStudent(r, "Text32").value(no(2)), QString("LYS%1 Kurumu").arg(c.lys));
        const DrawItem* ruler = r->pages().itemsNamed("Text76").value(0);
        ASSERT_NE(ruler, nullptr);
        EXPECT_EQ(ruler->text.size(), c.ruler);
        EXPECT_TRUE(QString("1234567890").repeated(6).startsWith(ruler->text));
        const QStringList marks =
            c.lys == 2 || c.lys == 4
                ? QStringList{"Field37", "Field70", "Field38", "Field71", "Field39", "Field72"}
                : QStringList{"Field37", "Field70", "Field38", "Field71"};
        const QVariantMap row = LysFixture::lysRow(c.lys, "", 3);
        const char* fields[] = {"D_Say1", "C_Say1", "D_Soz1", "C_Soz1", "D_Soz2", "C_Soz2"};
        for (int i = 0; i < marks.size(); ++i) {
            const DrawItem* line = r->pages().itemsNamed(marks[i]).value(0);
            ASSERT_NE(line, nullptr) << marks[i].toStdString();
            EXPECT_EQ(line->rect.left(), ruler->rect.left()) << "each mark under its question number";
            EXPECT_EQ(line->font.family, ruler->font.family);
            EXPECT_EQ(byStudent(r, marks[i]).value(no(3)).trimmed(), row[fields[i]].toString().trimmed())
                << fields[i];
        }
        // KUTA_REPORT_LOOK set to a folder keeps a PDF of each card there to look at.
        if (const QString look = qEnvironmentVariable("KUTA_REPORT_LOOK"); !look.isEmpty()) {
            EXPECT_TRUE(r->exportPdf(QDir(look).filePath(r->name() + ".pdf")));
        }
        QStringList labels;
        for (const char* label : {"Text5", "Text6", "Text1"})
            if (const DrawItem* item = r->pages().itemsNamed(label).value(0);
                item && item->rect.left() < 1000)
                labels.append(item->text);
        EXPECT_EQ(labels.mid(0, c.labels.size()), c.labels);
    }
    Opened missing;
    PreviewContext c = f.lysContext(1, "12", {});
    c.examNumber = "33";
    missing.preview = missing.previews.show(*previewMember("PreKarneLYS1yarimMatbu"), c);
    EXPECT_EQ(missing.preview, nullptr);
    EXPECT_EQ(missing.dialogs.texts(), QStringList{kNotEvaluatedMessage});
}

// From the program's shared state through the lists area: the picker's choice reaches the
// card, and the card leaves every shared value as it found it.
TEST(LysCards, TheCardReadsThePickersChoiceAndWritesNoSharedValue)
{
    LysFixture f;
    kuta::ui::ScriptedDialogs dialogs;
    auto state = std::make_unique<kuta::app::AppState>();
    state->programFolder = f.folder.path();
    ASSERT_EQ(kuta::app::openSharedState(*state), kuta::app::LoadResult::Loaded);
    kuta::test::FakeHost host(std::move(state));
    kuta::app::AppState& s = host.state();
    s.exam(kuta::app::ExamType::Lys1).examNo = "5";
    s.exam(kuta::app::ExamType::Lys1).details.institutionName = "LYS1 Kurumu";
    s.exam(kuta::app::ExamType::Ygs).details.institutionName = "YGS Kurumu";
    s.exam(kuta::app::ExamType::Lys2).details.institutionName = "LYS2 Kurumu";
    s.exam(kuta::app::ExamType::Lys2).details.counts.Physics = "14";
    s.lists.sort.indexName = "DERNO";
    s.linked.LinkedYgsExamNo = "12  ";
    s.linked.LinkedLysExamNo = {"", "6   ", "7   ", ""};
    auto snapshot = [&s] {
        QStringList out;
        for (auto type : {kuta::app::ExamType::Ygs, kuta::app::ExamType::Lys1, kuta::app::ExamType::Lys2,
                          kuta::app::ExamType::Lys3})
            out << s.exam(type).details.institutionName << s.exam(type).details.examDate
                << s.exam(type).details.counts.Math << s.exam(type).details.counts.Physics;
        out << s.linked.LinkedYgsExamNo << s.linked.LinkedLysExamNo[1] << s.lists.sort.indexName;
        return out;
    };
    const QStringList before = snapshot();
    auto& area = kuta::lists::ListsArea::of(host);
    ReportPreview* card =
        area.showPreview("PreKarneLYS1yarimMatbu", kuta::app::ExamType::Lys1, false, host.owner());
    ASSERT_NE(card, nullptr) << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(byStudent(card->report(), "Text32").value(no(1)), "LYS1 Kurumu");
    EXPECT_EQ(byStudent(card->report(), "Text15").value(no(1)), "40");
    EXPECT_EQ(byStudent(card->report(), "Field112").value(no(1)), "3,25");
    EXPECT_EQ(byStudent(card->report(), "Field118").value(no(2)), "5,25");
    EXPECT_EQ(snapshot(), before);
    card->close();
}

// The five A5 templates share one frame: the tables in binding order, the first linked
// to the others by the student number, only the details section printing, the record
// number hidden, two cards a sheet whatever the group, one student one card.
TEST(LysCards, TheFiveHalfPageTemplatesShareTheFrame)
{
    struct Case
    {
        const char* name;
        QStringList tables;
        const char* title;
        int ruler;
    };
    const Case cases[] = {
        {"KarneYGSyarimMatbu", {"osmaster"}, "YGS SINAV KARNESİ", 50},
        {"KarneLYS1yarimMatbu",
         {"LYSMaster", "OSMASTERYGS", "LYS2Master", "LYS3Master"},
         "LYS1 SINAV KARNESİ",
         50},
        {"KarneLYS2yarimMatbu", {"LYS2Master", "OSMASTERYGS", "LYSMaster"}, "LYS2 SINAV KARNESİ", 30},
        {"KarneLYS3yarimMatbu",
         {"LYS3Master", "OSMASTERYGS", "LYSMaster", "LYS4Master"},
         "LYS3 SINAV KARNESİ",
         56},
        {"KarneLYS4yarimMatbu", {"LYS4Master", "OSMASTERYGS", "LYS3Master"}, "LYS4 SINAV KARNESİ", 44},
    };
    loadReportTemplates();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        auto r = Report::open(c.name, &error);
        ASSERT_TRUE(r) << error.toStdString();
        const auto& design = r->design();
        QStringList aliases;
        for (const auto& t : design.tables)
            aliases.append(t.alias);
        EXPECT_EQ(aliases, c.tables);
        QStringList links;
        for (const auto& l : design.links)
            links.append(l.fromAlias + "." + l.fromField + ">" + l.toAlias + "." + l.toField);
        for (int t = 1; t < c.tables.size(); ++t)
            EXPECT_TRUE(links.contains(c.tables[0] + ".e_derno>" + c.tables[t] +
                                       (c.tables[t] == "OSMASTERYGS" ? ".DERNO" : ".e_derno")))
                << links.join(' ').toStdString();
        const DataTable rows = studentRows(*r);
        r->setDataSource(rows, 1);
        addHalfCardHeightHook(*r, "Section3", 8400);
        ParameterAnswers parameters;
        ASSERT_TRUE(r->render()) << r->lastError().toStdString();
        const auto& pages = r->pages().pages;
        ASSERT_EQ(pages.size(), 3);
        for (const auto& page : pages)
            for (const DrawItem& item : page.items)
                EXPECT_EQ(item.section, "Section3") << item.name.toStdString() << " prints outside the card";
        EXPECT_TRUE(r->pages().itemsNamed("Field74").isEmpty()) << "the record number never prints";
        for (int p = 0; p < 2; ++p) {
            QList<int> tops;
            for (const DrawItem& item : pages[p].items)
                if (item.name == "Field2")
                    tops.append(item.rect.top());
            ASSERT_EQ(tops.size(), 2);
            EXPECT_EQ(tops[1] - tops[0], 8400);
        }
        const DrawItem* title = r->pages().itemsNamed("Text42").value(0);
        EXPECT_EQ(title->text, c.title);
        EXPECT_EQ(title->rect.width(), 2760);
        EXPECT_EQ(std::pair(title->font.size, title->font.bold), std::pair(10.0, true));
        EXPECT_EQ(r->pages().itemsNamed("Text76").value(0)->text.size(), c.ruler);
        EXPECT_EQ(r->pages().itemsNamed("Text2").value(0)->text,
                  "Doğru cevaplar büyük harfle, yanlış cevaplar küçük harfle gösterilmiştir.");
        EXPECT_EQ(r->pages().itemsNamed("Field7").value(0)->text, "5");
        EXPECT_EQ(r->pages().itemsNamed("Field8").value(0)->text, "3") << "the whole group counted";

        // One student: one card of the first card's height.
        auto one = Report::open(c.name);
        DataTable single(rows.fields());
        single.addRow({"TEK", "1", "00001"});
        one->setDataSource(single, 1);
        addHalfCardHeightHook(*one, "Section3", 8400);
        ASSERT_TRUE(one->render());
        EXPECT_EQ(one->pages().pages.size(), 1);
        EXPECT_EQ(one->pages().itemsNamed("Field2").size(), 1);
    }
}

// "İkinci Karne" puts the second card of a sheet exactly that far below the first whenever it
// is more than the card's printed height, 7172 (its institution line at 240 to the bottom of
// its footnote at 7412), whatever the top offset moves both cards by; a smaller place is
// raised to that height, so that the second card never prints over the first, and 0 or less
// keeps 8450. Every card prints whole on the paper, the third on the next sheet. Five
// students on three sheets.
TEST(LysCards, EveryHalfPageCardStaysWholeOnItsSheet)
{
    struct Case
    {
        int second, top, firstBand;
    };
    // {9066, 0}: the second card's footnote ends at the paper's edge.
    const Case cases[] = {
        {8000, 1000, 8000}, {7500, 500, 7500}, {8000, 600, 8000},  {7173, 0, 7173},    {7173, 1000, 7173},
        {7400, 150, 7400},  {8400, 0, 8400},   {8200, 800, 8200},  {7200, -300, 7200}, {9066, 0, 9066},
        {7172, 500, 7172},  {7000, 0, 7172},   {3000, 0, 7172},    {3000, 1000, 7172}, {3000, -300, 7172},
        {0, 0, 8450},       {-300, 0, 8450},   {-300, -200, 8450}, {0, 600, 8450},
    };
    loadReportTemplates();
    for (const char* name : kHalfPageTemplates) {
        for (const Case& c : cases) {
            SCOPED_TRACE(QString("%1 second %2 top %3").arg(name).arg(c.second).arg(c.top).toStdString());
            auto r = Report::open(name);
            ASSERT_TRUE(r);
            r->setDataSource(studentRows(*r), 1);
            addCardOffsetHook(*r, "Section3", 0, c.top);
            addHalfCardHeightHook(*r, "Section3", c.second);
            ASSERT_TRUE(r->render()) << r->lastError().toStdString();
            // KUTA_REPORT_LOOK set to a folder keeps a PDF of the short second offset there.
            if (const QString look = qEnvironmentVariable("KUTA_REPORT_LOOK");
                !look.isEmpty() && c.second == 3000 && c.top == 0) {
                EXPECT_TRUE(r->exportPdf(QDir(look).filePath(QString(name) + "-3000.pdf")));
            }
            const auto& rendered = r->pages();
            ASSERT_EQ(rendered.pages.size(), 3);
            for (int p = 0; p < 3; ++p) {
                QList<int> names, footnotes;
                for (const DrawItem& item : rendered.pages[p].items) {
                    EXPECT_GE(item.rect.top(), 0) << item.name.toStdString() << " on sheet " << p + 1;
                    EXPECT_LE(item.rect.top() + item.rect.height(), rendered.pageHeight)
                        << item.name.toStdString() << " on sheet " << p + 1;
                    if (item.name == "Field2")
                        names.append(item.rect.top());
                    if (item.name == "Text2")
                        footnotes.append(item.rect.top());
                }
                ASSERT_EQ(names.size(), p < 2 ? 2 : 1) << "sheet " << p + 1;
                ASSERT_EQ(footnotes.size(), names.size()) << "each card's footnote on its own sheet";
                for (int k = 0; k < names.size(); ++k)
                    EXPECT_EQ(footnotes[k] - names[k], 7192 - 650);
                if (names.size() == 2) {
                    EXPECT_EQ(names[1] - names[0], c.firstBand);
                }
            }
        }
    }
}

// The A5 cards are the halves of a printed sheet: thirty students on fifteen sheets, the odd
// card at the top of every sheet and the even one at the place typed for it (8450 for 0)
// below it, whatever the top offset. A card whose objects end in the bottom margin stays
// there; one moved past the paper's edge stays too, and the page check names it.
TEST(LysCards, HalfPageCardsKeepTheirPlacesOnEverySheet)
{
    const int seconds[] = {0, 8400, 8700, 9000}, tops[] = {0, 256, 257, 307, 600};
    loadReportTemplates();
    int offPaper = 0;
    for (const char* name : kHalfPageTemplates)
        for (const int second : seconds)
            for (const int top : tops) {
                const std::string label =
                    QString("%1 second %2 top %3").arg(name).arg(second).arg(top).toStdString();
                auto r = Report::open(name);
                ASSERT_TRUE(r);
                r->setDataSource(studentRows(*r, 30), 1);
                addCardOffsetHook(*r, "Section3", 0, top);
                addHalfCardHeightHook(*r, "Section3", second);
                ASSERT_TRUE(r->render()) << label << r->lastError().toStdString();
                // KUTA_REPORT_LOOK set to a folder keeps a PDF of the form's own example there.
                if (const QString look = qEnvironmentVariable("KUTA_REPORT_LOOK");
                    !look.isEmpty() && second == 8400 && top == 307) {
                    EXPECT_TRUE(r->exportPdf(QDir(look).filePath(QString(name) + "-8400-307.pdf")));
                }
                const auto& rendered = r->pages();
                ASSERT_EQ(rendered.pages.size(), 15) << label;
                const int place = second > 0 ? second : kHalfCardHeight;
                bool past = false;
                for (int p = 0; p < 15; ++p) {
                    QList<const DrawItem*> names;
                    int footnotes = 0;
                    for (const DrawItem& item : rendered.pages[p].items) {
                        past = past || item.rect.top() + item.rect.height() > rendered.pageHeight;
                        if (item.name == "Field2")
                            names.append(&item);
                        if (item.name == "Text2")
                            ++footnotes;
                    }
                    ASSERT_EQ(names.size(), 2) << label << " sheet " << p + 1;
                    EXPECT_EQ(footnotes, 2) << label << " sheet " << p + 1;
                    for (int k = 0; k < 2; ++k)
                        EXPECT_EQ(names[k]->text, QString("ÖĞRENCİ %1").arg(2 * p + k + 1)) << label;
                    EXPECT_EQ(names[0]->rect.top(), r->topMargin() + 650 + top)
                        << label << " sheet " << p + 1;
                    EXPECT_EQ(names[1]->rect.top() - names[0]->rect.top(), place)
                        << label << " sheet " << p + 1;
                }
                if (past) {
                    ++offPaper;
                    EXPECT_TRUE(lookAtEdges(name, rendered).join('\n').contains("Text2")) << label;
                }
            }
    // The second card's footnote ends 7412 below its top: at 9000 it leaves the paper from an
    // offset of 67 on, at 8700 from 367, five cases of each template.
    EXPECT_EQ(offPaper, 5 * 5);
}
