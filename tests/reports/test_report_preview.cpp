/*
 * Tests the report preview windows over a small exam built in a temporary folder. ExamFolder
 * writes kbr.mdb and dbs.mdb there, and context() hands out a PreviewContext whose logo and
 * layout-mode callbacks read the fixture's fields each time they are called, so a test can change
 * those settings after a window is open. listMember and cardMember describe preview members: the
 * tables to bind and when to open them, the texts to set, the layout changes per mode, and a check
 * and a prepare step. ReportPreviews::show loads a member and shows it, or returns null after one
 * dialog message. texts() gathers the drawn texts of the items with a given name, which the tests
 * compare row by row.
 */
#include "report/report_fixtures.h"

#include "common/testutil.h"
#include "db/layouts.h"
#include "platform/dao/dao.h"
#include "platform/report/viewer.h"
#include "platform/ui/dialogs.h"
#include "reports/members.h"
#include "reports/previewlint.h"
#include "reports/reportpreview.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

using namespace kuta::report;
using namespace kuta::report::test;
using namespace kuta::reports;

namespace {

// A program folder with kbr.mdb holding the result table fen12 (sort index "Adi") and
// the group names.
struct ExamFolder
{
    // Holds kbr.mdb and dbs.mdb, and in the logo test logo.bmp; context() passes its path as the
    // program folder.
    kuta::test::TempFolder folder;
    // Taken before any test code runs, so the destructor can restore the working directory
    // whatever a load does to it.
    QString previousFolder = QDir::currentPath();
    // Read through the context's callbacks at each formatting; 0 means no logo on lists and the
    // template's own layout.
    int logo = 0;
    int mode = 0;

    ExamFolder()
    {
        using namespace kuta::dao;
        Database db;
        EXPECT_TRUE(db.create(folder.file("kbr.mdb")));
        kuta::dao::TableDef fen = db.createTableDef("fen12");
        fen.appendField(text("e_adi", 20));
        fen.appendField(text("e_grno", 3));
        fen.appendField(doubleField("e_toppuan"));
        fen.appendField(text("e_derno", 5));
        // Index "Adi" orders the rows Ali, Cem, Zehra, which is the order the first test expects
        // in Field1.
        fen.appendIndex({"Adi", {"e_adi"}});
        EXPECT_TRUE(db.appendTableDef(fen));
        kuta::dao::TableDef students = db.createTableDef("OgrenciDB");
        for (const char* f : {"E_Adi", "E_Soyadi", "E_GrNo", "E_Derno"})
            students.appendField(text(f, 11));
        students.appendField(single("MAT1N"));
        EXPECT_TRUE(db.appendTableDef(students));
        kuta::dao::TableDef tally = db.createTableDef("Madde12");
        tally.appendField(text("E_DERNO", 5));
        tally.appendField(text("Sec_Kod", 3));
        tally.appendField(single("Dog"));
        EXPECT_TRUE(db.appendTableDef(tally));
        kuta::dao::TableDef groups = db.createTableDef("Gruplar");
        groups.appendField(text("E_Grno", 3));
        groups.appendField(text("E_Grad", 50));
        // The list member binds Gruplar through this index.
        groups.appendIndex({"E_Grno", {"E_Grno"}});
        EXPECT_TRUE(db.appendTableDef(groups));
        // The rows are inserted out of name order, so only the sort index can put them in the
        // expected order.
        EXPECT_TRUE(db.execute("INSERT INTO fen12 (e_adi, e_grno, e_toppuan, e_derno) VALUES "
                               "('Zehra', '1', 310.5, '00003'), ('Ali', '2', 280, '00001'), "
                               "('Cem', '1', 300, '00002')"));
        // Group 1 is 8-A and group 2 is 8-B, so Ali (2), Cem (1) and Zehra (1) give Field2 the
        // values 8-B, 8-A, 8-A.
        EXPECT_TRUE(db.execute("INSERT INTO Gruplar (E_Grno, E_Grad) VALUES ('1', '8-A'), ('2', '8-B')"));
        // Zehra has no row here, so her card's Field2 and Field3 print empty.
        EXPECT_TRUE(db.execute("INSERT INTO OgrenciDB (E_Adi, E_Soyadi, E_GrNo, E_Derno, MAT1N) VALUES "
                               "('Ali', 'Kaya', '2', '00001', 12.5), ('Cem', 'Ak', '1', '00002', 7)"));
        // Student 00001 has two rows and 00002 has one, which gives the card's subreport the
        // values M01, M02, M01.
        EXPECT_TRUE(db.execute("INSERT INTO Madde12 (E_DERNO, Sec_Kod, Dog) VALUES ('00001', 'M01', 3), "
                               "('00001', 'M02', 4), ('00002', 'M01', 5)"));
        db.close();
        // dbs.mdb: one row of the DBS score table.
        Database dbs;
        EXPECT_TRUE(dbs.create(folder.file("dbs.mdb")));
        kuta::dao::TableDef points = dbs.createTableDef("PuanTablo");
        points.appendField(text("s_no", 4));
        points.appendField(text("A", 4));
        EXPECT_TRUE(dbs.appendTableDef(points));
        // A single row with s_no '12', so every card's Field4 shows 85.
        EXPECT_TRUE(dbs.execute("INSERT INTO PuanTablo (s_no, A) VALUES ('12', '85')"));
    }
    ~ExamFolder() { QDir::setCurrent(previousFolder); }

    // The lambdas capture this, so a context must not outlive its fixture.
    PreviewContext context(const QString& exam = "12", const QString& index = "Adi")
    {
        PreviewContext c;
        c.folder = folder.path();
        c.examNumber = exam;
        c.sortIndexName = index;
        c.sortCaption = "Adı Soyadı";
        c.institution = "Atatürk İlköğretim Okulu";
        c.examDate = "12.03.2026";
        c.logoOnLists = [this] { return logo; };
        c.listLayoutMode = [this] { return mode; };
        return c;
    }
};

PreviewMember listMember()
{
    PreviewMember m;
    m.name = "PreListeTest";
    m.caption = "Liste";
    m.templateName = "TestPreviewList";
    // "{no}" takes the exam number and "{sort}" the sort index name; an empty exam gives the table
    // "fen". The trailing number is the report table that the entry binds to, and an AfterCheck
    // table that is missing only leaves its columns empty.
    m.tables = {{"fen{no}", PreviewDb::Main, "{sort}"},
                {"Gruplar", PreviewDb::Main, "E_Grno", Opening::AfterCheck, 2}};
    m.texts = {institutionText("Text19"), sortCaptionText("Text25"),
               examTitleText("Text23", " numaralı Deneme Sınavı")};
    m.logoSection = "Section2";
    // Mode 1 hides Field42 and gives Text36 its mode text. Mode 2 hides Field42 and moves Field2,
    // which the test reads at 360 + 5000 instead of the template's 360 + 3100. Mode 0 matches no
    // row.
    m.layoutChanges = {{"Section2", 1, {}, {"Text36"}, {}},
                       {"Section3", 1, {"Field42"}, {}, {}},
                       {"Section3", 2, {"Field42"}, {}, {{"Field2", 5000}}}};
    return m;
}

// A card over two databases, a table of another layout bound through the catalogue's
// map, a subreport's table, and a check of an earlier exam of its own.
PreviewMember cardMember(const QString& earlierExam)
{
    PreviewMember m;
    m.name = "PreKarneTest";
    m.caption = "Karne";
    m.templateName = "TestPreviewCard";
    // OgrenciDB feeds table 2 through the column map, so its E_Adi fills the YGS Adi field.
    // PuanTablo comes from dbs.mdb into table 3, and Madde{no} is opened before the check into the
    // first table of Subreport1.
    m.tables = {
        {"fen{no}", PreviewDb::Main, "{sort}"},
        {"OgrenciDB", PreviewDb::Main, "", Opening::AfterCheck, 2, {}, kuta::db::ogrenciDbAsYgsResult()},
        {"PuanTablo", PreviewDb::Dbs, "", Opening::AfterCheck, 3},
        {"Madde{no}", PreviewDb::Main, "", Opening::BeforeCheck, 1, "Subreport1"}};
    // Fails when fen<earlierExam> cannot be opened: with "12" it passes, and with "7" the load
    // stops with this message and no window is shown.
    m.check = [earlierExam](PreviewLoad& load) {
        if (!load.open({"fen" + earlierExam, PreviewDb::Main, "", Opening::BeforeCheck, 0}))
            load.refuse(earlierExam +
                        " nolu sınav değerlendirilmemiş. Lütfen değerlendirme işleminden sonra döküm alın");
    };
    m.prepare = [](PreviewLoad& load) {
        // Sets Text5 to "Kart 12" on each card; namesUsed lets the lint confirm that Text5 exists
        // in the template.
        load.report().setText("Text5", "Kart " + load.context().examNumber);
    };
    m.namesUsed = {"Text5"};
    return m;
}

// Gathers the texts page by page and, within a page, in item order, so the list follows the
// printed order of rows.
QStringList texts(Report* report, const QString& name)
{
    QStringList out;
    for (const DrawItem* item : report->pages().itemsNamed(name))
        out.append(item->text);
    return out;
}

} // namespace

TEST(ReportPreview, LoadsBindsSetsTextsAndShowsTheFirstPage)
{
    ExamFolder exam;
    kuta::ui::ScriptedDialogs dialogs;
    ReportPreviews previews;
    // Counts the report engine's own prompts, such as the save-file question.
    ScopedDialogs reportDialogs;
    ReportPreview* preview = previews.show(listMember(), exam.context());
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->report()->isRendered()) << "laid out before it is shown";
    EXPECT_EQ(reportDialogs.script.saveAsked, 0) << "opening a list asks for no file";
    EXPECT_EQ(preview->windowTitle(), "Liste");
    EXPECT_TRUE(preview->isMaximized() || preview->windowState().testFlag(Qt::WindowMaximized));
    EXPECT_EQ(dialogs.count(), 0) << dialogs.texts().join('\n').toStdString();
    Report* report = preview->report();
    // Checks that the sort index, not the insertion order, sets the order of the rows.
    EXPECT_EQ(texts(report, "Field1"), QStringList({"Ali", "Cem", "Zehra"}))
        << "rows in the chosen index order";
    EXPECT_EQ(texts(report, "Field2"), QStringList({"8-B", "8-A", "8-A"}));
    EXPECT_EQ(texts(report, "Text19"), QStringList{"Atatürk İlköğretim Okulu"});
    EXPECT_EQ(texts(report, "Text25"), QStringList{"Adı Soyadı"});
    // Joins the exam date, " Tarihinde yapılan ", the exam number and the member's suffix.
    EXPECT_EQ(texts(report, "Text23"), QStringList{"12.03.2026 Tarihinde yapılan 12 numaralı Deneme Sınavı"});
    EXPECT_EQ(preview->viewer()->currentPage(), 1);
    EXPECT_EQ(preview->viewer()->geometry(), preview->rect()) << "the viewer fills the window";

    // Asked again while open: the same window, not loaded again.
    exam.logo = 1;
    // While the window is open, neither the new exam number nor the logo setting reload it: the
    // same window comes back.
    EXPECT_EQ(previews.show(listMember(), exam.context("99")), preview);
    EXPECT_TRUE(preview->isConnected());
    preview->close();
    // close() only schedules deletion; delivering the deferred-delete events completes it, so
    // find() no longer sees the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(previews.find("PreListeTest"), nullptr);
    // Closed and asked again: a fresh load.
    ReportPreview* again = previews.show(listMember(), exam.context());
    ASSERT_NE(again, nullptr);
    again->close();
}

TEST(ReportPreview, EachMissingTableOrIndexHasItsOwnMessageAndNoWindow)
{
    ExamFolder exam;
    struct Case
    {
        QString exam, index, furtherTable, furtherIndex, message;
    };
    const Case cases[] = {
        {"", "Adi", "Gruplar", "E_Grno", kNotEvaluatedMessage}, // no exam chosen: table "fen"
        {"13", "Adi", "Gruplar", "E_Grno", kNotEvaluatedMessage},
        {"12", "YokIndex", "Gruplar", "E_Grno", noSortIndexMessage("YokIndex")},
        {"12", "Adi", "Yok", "", missingTableMessage("Yok")},
        {"12", "Adi", "Gruplar", "YokIndex", missingIndexMessage("Gruplar", "YokIndex")},
    };
    for (const Case& c : cases) {
        kuta::ui::ScriptedDialogs dialogs;
        ReportPreviews previews;
        PreviewMember member = listMember();
        // Opening before the check makes a missing table or index refuse the whole load instead of
        // leaving the table empty.
        member.tables[1] = {c.furtherTable, PreviewDb::Main, c.furtherIndex, Opening::BeforeCheck, 2};
        EXPECT_EQ(previews.show(member, exam.context(c.exam, c.index)), nullptr);
        EXPECT_EQ(dialogs.texts(), QStringList{c.message}) << c.exam.toStdString();
        EXPECT_EQ(previews.find("PreListeTest"), nullptr);
    }
    kuta::ui::ScriptedDialogs dialogs;
    PreviewMember member = listMember();
    ReportPreviews previews;
    member.tables[1] = {"Yok", PreviewDb::Main, "", Opening::BeforeCheck, 2};
    // One opened after the check that is missing only leaves its table empty.
    member.tables[1].opening = Opening::AfterCheck;
    // Drops anything the earlier cases left behind, so the empty-table load can be checked to
    // raise no message.
    dialogs.clear();
    ReportPreview* preview = previews.show(member, exam.context());
    ASSERT_NE(preview, nullptr);
    // Three empty strings: one per result row, with no group name joined.
    EXPECT_EQ(texts(preview->report(), "Field2"), QStringList({"", "", ""}));
    preview->close();
}

TEST(ReportPreview, LogoAndLayoutModesFollowTheSettingsAtEachFormatting)
{
    ExamFolder exam;
    kuta::ui::ScriptedDialogs dialogs;
    QImage logo(10, 7, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    ASSERT_TRUE(logo.save(exam.folder.file("logo.bmp"), "BMP"));
    ReportPreviews previews;
    ReportPreview* preview = previews.show(listMember(), exam.context());
    ASSERT_NE(preview, nullptr);
    Report* report = preview->report();
    EXPECT_TRUE(report->pages().itemsNamed("Picture1").isEmpty()) << "LogoOnLists 0: no logo";
    EXPECT_EQ(texts(report, "Field42").size(), 3);

    exam.logo = 1;
    exam.mode = 1;
    // Forces the next pages() to lay out again, reading the logo and mode callbacks afresh.
    report->discardSavedData();
    EXPECT_EQ(report->pages().itemsNamed("Picture1")[0]->image.size(), QSize(10, 7));
    EXPECT_EQ(texts(report, "Text36"), QStringList{"Düşünceler"});
    EXPECT_TRUE(texts(report, "Field42").isEmpty());

    exam.mode = 2;
    QFile::remove(exam.folder.file("logo.bmp"));
    report->discardSavedData();
    // With no logo.bmp in the folder, the template's own 4×4 picture stays.
    EXPECT_EQ(report->pages().itemsNamed("Picture1")[0]->image.size(), QSize(4, 4))
        << "no logo.bmp: the template's";
    EXPECT_EQ(texts(report, "Text36"), QStringList{"Fen Ağ. Top."});
    EXPECT_EQ(report->pages().itemsNamed("Field2")[0]->rect.left(), 360 + 5000);

    exam.mode = 0; // the template's own layout again: changes never outlive their formatting
    report->discardSavedData();
    EXPECT_EQ(texts(report, "Field42").size(), 3);
    EXPECT_EQ(report->pages().itemsNamed("Field2")[0]->rect.left(), 360 + 3100);
    preview->close();
}

TEST(ReportPreview, TopMarginAnswers)
{
    ExamFolder exam;
    struct Case
    {
        const char* answer;
        int margin;
    };
    // Answers from 50 to 250 are kept, and anything outside that range or not a number gives 113;
    // 120.6 gives 121 while 100.5 gives 100.
    const Case cases[] = {{"50", 50},   {"250", 250}, {"251", 113},   {"49", 113},
                          {"abc", 113}, {"", 113},    {"120.6", 121}, {"100.5", 100}};
    for (const auto& c : cases) {
        kuta::ui::ScriptedDialogs dialogs;
        dialogs.answerInput(c.answer);
        PreviewMember member = listMember();
        member.prepare = askTopMargin();
        // Built directly and loaded without show(), so no window is registered.
        ReportPreview preview(member, exam.context());
        ASSERT_TRUE(preview.load());
        EXPECT_EQ(preview.report()->topMargin(), c.margin) << c.answer;
        EXPECT_EQ(dialogs.log().value(0).text, "Üst kenar boşluğunu giriniz (50'den büyük 250'den küçük)");
    }
}

TEST(ReportPreview, SelectionStepLimitsTheRows)
{
    ExamFolder exam;
    kuta::ui::ScriptedDialogs dialogs;
    PreviewMember member = listMember();
    member.prepare = applySelection();
    PreviewContext context = exam.context();
    // Keeps only group '1', which leaves Cem and Zehra in index order.
    context.selectionFormula = "{osmaster.e_grno} = '1'";
    ReportPreview preview(member, context);
    ASSERT_TRUE(preview.load());
    EXPECT_EQ(texts(preview.report(), "Field1"), QStringList({"Cem", "Zehra"}));
}

TEST(ReportPreview, TheNamesAMemberReachesExistInItsTemplate)
{
    auto report = openReport("TestPreviewList");
    PreviewMember member = listMember();
    EXPECT_TRUE(missingNames(report->design(), namesUsed(member)).isEmpty());
    // None of Section7, Field44 or Text5 is in the template, and they come back in the order the
    // member names them.
    member.layoutChanges.append({"Section7", 2, {"Field44"}, {}, {{"Text5", 5000}}});
    EXPECT_EQ(missingNames(report->design(), namesUsed(member)),
              QStringList({"Section7", "Field44", "Text5"}));
}

TEST(ReportPreview, CardBindsTwoDatabasesAnotherLayoutAndASubreport)
{
    ExamFolder exam;
    kuta::ui::ScriptedDialogs dialogs;
    ReportPreviews previews;
    ReportPreview* preview = previews.show(cardMember("12"), exam.context());
    ASSERT_NE(preview, nullptr) << dialogs.texts().join('\n').toStdString();
    Report* report = preview->report();
    EXPECT_EQ(texts(report, "Field1"), QStringList({"Ali", "Cem", "Zehra"}));
    EXPECT_EQ(texts(report, "Field2"), QStringList({"Ali", "Cem", ""})) << "OgrenciDB.E_Adi as the YGS Adi";
    // Printed with a decimal comma.
    EXPECT_EQ(texts(report, "Field3"), QStringList({"12,5", "7", ""}));
    EXPECT_EQ(texts(report, "Field4"), QStringList({"85", "85", "85"})) << "from dbs.mdb";
    // Each student's subreport reads only that student's Madde12 rows: two for Ali, one for Cem
    // and none for Zehra.
    EXPECT_EQ(texts(report, "Kod"), QStringList({"M01", "M02", "M01"}))
        << "the subreport's table, per student";
    EXPECT_EQ(texts(report, "Text5"), QStringList({"Kart 12", "Kart 12", "Kart 12"}));
    EXPECT_EQ(dialogs.count(), 0);
    // With KUTA_REPORT_LOOK set to a folder, keeps a picture of the window to look at.
    if (const QString look = qEnvironmentVariable("KUTA_REPORT_LOOK"); !look.isEmpty()) {
        preview->resize(1000, 700);
        preview->grab().save(QDir(look).filePath("PreKarneTest.png"));
    }
    preview->close();
}

TEST(ReportPreview, TheMembersOwnCheckRefusesWithItsMessage)
{
    ExamFolder exam;
    kuta::ui::ScriptedDialogs dialogs;
    ReportPreviews previews;
    // fen7 does not exist, so the member's own check refuses the load.
    EXPECT_EQ(previews.show(cardMember("7"), exam.context()), nullptr);
    EXPECT_EQ(
        dialogs.texts(),
        QStringList{"7 nolu sınav değerlendirilmemiş. Lütfen değerlendirme işleminden sonra döküm alın"});
    EXPECT_EQ(previews.find("PreKarneTest"), nullptr);
}

TEST(PreviewLint, MemberRowsAgreeWithTemplateAndCatalogue)
{
    // The program's members and the two test members are all held to the same lint.
    for (const PreviewMember& m : previewMembers() + QList<PreviewMember>{listMember(), cardMember("1")}) {
        const QStringList problems = lintPreviewMember(m);
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    }
}

TEST(PreviewLint, SlipsInAMemberRowAreFound)
{
    struct Case
    {
        const char* expected;
        std::function<void(PreviewMember&)> slip;
    };
    // Each expected message names the table, the report table (or subreport) it binds to, and the
    // problem.
    const std::vector<Case> cases = {
        {"sabit1 → 2: gruplar.E_Grno alanını besleyen sütun yok",
         [](PreviewMember& m) { m.tables[1].name = "sabit1"; }},
        {"Yok{no} → 1: kbr.mdb içinde şema kataloğunda yok",
         [](PreviewMember& m) { m.tables[0].name = "Yok{no}"; }},
        {"Gruplar → 2: dbs.mdb içinde şema kataloğunda yok",
         [](PreviewMember& m) { m.tables[1].db = PreviewDb::Dbs; }},
        {"Gruplar → 9: raporda bu numarada tablo yok", [](PreviewMember& m) { m.tables[1].reportTable = 9; }},
        {"Gruplar → 1: rapor tablosu iki kez bağlanmış",
         [](PreviewMember& m) { m.tables[1].reportTable = 1; }},
        {"Gruplar → 2: dizin yok: Adi", [](PreviewMember& m) { m.tables[1].index = "Adi"; }},
        {"Gruplar → 2: bağlamadaki sütun tabloda yok: E_Yok",
         [](PreviewMember& m) {
             // The bound column E_Yok is not in Gruplar.
             m.tables[1].sources = {{"E_Grad", "E_Yok"}};
         }},
        {"Gruplar → Alt 2: alt rapor nesnesi yok", [](PreviewMember& m) { m.tables[1].subreport = "Alt"; }},
        {"kodun eriştiği ad şablonda yok: Text99",
         [](PreviewMember& m) { m.texts.append(institutionText("Text99")); }},
        {"kodun eriştiği ad şablonda yok: Field77", [](PreviewMember& m) { m.namesUsed.append("Field77"); }},
        {"Yok: rapor şablonu bulunamadı", [](PreviewMember& m) { m.templateName = "Yok"; }},
    };
    for (const Case& c : cases) {
        PreviewMember m = listMember();
        c.slip(m);
        const QString problems = lintPreviewMember(m).join('\n');
        // Every problem is prefixed with the member's name.
        EXPECT_TRUE(problems.contains("PreListeTest: ")) << problems.toStdString();
        EXPECT_TRUE(problems.contains(QString::fromUtf8(c.expected))) << c.expected << "\n"
                                                                      << problems.toStdString();
    }
}
