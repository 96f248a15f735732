// From the DBS list pane to the DBS previews: each button with the pane's sort choice
// opens its window over the evaluated exam, an exam not evaluated gives the message and
// no window, and the two-exam list asks the second exam, then the weight.
#include "dbs_fixture.h"

#include "app/startup.h"
#include "common/fakehost.h"
#include "common/windowutil.h"
#include "exams/examwidgets.h"
#include "lists/listopeners.h"
#include "lists/listpanes.h"
#include "lists/listsarea.h"
#include "platform/report/engine.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"

#include <QComboBox>

#include <gtest/gtest.h>

using namespace kuta;

namespace {

// One DBS list pane over the fixture. The fixture's folder is opened as shared state, the list
// openers are registered, DBS is made the checked exam with fixed details, and the lists are
// shown. Every preview name the lists area requests is then recorded. `exam` is declared first, so
// its folder exists before the state opens it and is destroyed after everything that uses it.
struct DbsPane
{
    reports::test::DbsFixture exam;
    ui::ScriptedDialogs dialogs;
    std::unique_ptr<test::FakeHost> host;
    app::OpenerRegistry openers;
    lists::ListPane* pane = nullptr;
    // Window names in the order the lists area asked for them; the destructor closes each one
    // still open.
    QStringList requested;

    // "12" is the evaluated exam of the fixture; the refusal test passes "77".
    explicit DbsPane(const QString& examNo = "12")
    {
        auto state = std::make_unique<app::AppState>();
        state->programFolder = exam.folder.path();
        EXPECT_EQ(app::openSharedState(*state), app::LoadResult::Loaded);
        host = std::make_unique<test::FakeHost>(std::move(state));
        lists::registerListOpeners(openers);
        host->openers = &openers;
        host->state().checkedExamType = app::ExamType::Dbs;
        app::ExamContext& dbs = host->state().exam(app::ExamType::Dbs);
        dbs.examNo = examNo;
        // These details feed the list headings and titles: course title, description, question
        // count, institution and exam date.
        dbs.details.courseTitle = "Matematik";
        dbs.details.description = "2. Dönem";
        dbs.details.dbsQuestionCount = "80";
        dbs.details.institutionName = "Atatürk Ortaokulu";
        dbs.details.examDate = "12.03.2026";
        host->runOpener(app::opener::ShowLists);
        pane = ui::control<lists::ListPane>(host->owner(), app::info(app::ExamType::Dbs).listsPane);
        EXPECT_NE(pane, nullptr);
        // The lambda captures `this`, so a DbsPane must stay where it was built for as long as the
        // lists area can emit.
        QObject::connect(&lists::ListsArea::of(*host), &lists::ListsArea::previewRequested,
                         [this](const QString& name) { requested.append(name); });
    }
    ~DbsPane()
    {
        // A requested name whose window was never created finds nothing and is skipped.
        for (const QString& name : requested)
            if (auto* p = previews().find(name))
                p->close();
    }
    reports::ReportPreviews& previews() { return lists::ListsArea::of(*host).previews(); }
    // The sort is picked by its exact combo caption before the click, so the pane's sort state is
    // set when the button's opener reads it.
    void press(const QString& sort, const QString& button)
    {
        pane->sortCombo()->setCurrentIndex(pane->sortCombo()->findText(sort));
        test::click(host->owner(), button);
    }
};

struct Case
{
    const char *sort, *button, *window;
};
// Each case is a sort caption, a button and the window it must open. With Command22 the plain
// sorts open PreListeD and the group sorts open PreListeD1. The two items of Command51 open
// different cards.
const Case kCases[] = {
    {"Adı Soyadı", "Command22", "PreListeD"},         {"Puan", "Command22", "PreListeD"},
    {"Grup No - Puan", "Command22", "PreListeD1"},    {"Grup No - No", "Command22", "PreListeD1"},
    {"Öğrenci No", "Command37", "PreListeDNo"},       {"Grup No - No", "Command37", "PreListeD1No"},
    {"Adı Soyadı", "Command23", "PreKarneD2"},        {"Grup No - Puan", "Command51(0)", "PreKarneD"},
    {"Adı Soyadı", "Command51(1)", "PreKarneDMatbu"},
};

} // namespace

TEST(DbsPane, EachButtonOpensItsPreviewInTheChosenOrder)
{
    for (const Case& c : kCases) {
        // A fresh pane for each case, so no window, request or dialog text carries over to the
        // next.
        DbsPane p;
        p.press(c.sort, c.button);
        EXPECT_EQ(p.requested, QStringList{c.window}) << c.button << " " << c.sort;
        reports::ReportPreview* preview = p.previews().find(c.window);
        ASSERT_NE(preview, nullptr) << c.window << "\n" << p.dialogs.texts().join('\n').toStdString();
        ASSERT_NE(preview->report(), nullptr);
        EXPECT_TRUE(p.dialogs.texts().isEmpty()) << p.dialogs.texts().join('\n').toStdString();
        // Cards are titled "Karne" and lists "Liste", told apart by the window name's prefix.
        EXPECT_EQ(preview->windowTitle(), QString(c.window).startsWith("PreKarne") ? "Karne" : "Liste");
        if (QString(c.window).startsWith("PreListe")) {
            // The rows in the order of the sort's index.
            const QString index = p.host->state().lists.sort.indexName;
            dao::Database db;
            ASSERT_TRUE(db.open(p.exam.folder.file("dbs.mdb")));
            auto rs = db.openTable("oss12");
            ASSERT_TRUE(rs && rs->setIndex(index)) << index.toStdString();
            QStringList expected, shown;
            for (rs->moveFirst(); !rs->eof(); rs->moveNext())
                expected.append(rs->value("E_DERNO").toString());
            for (const report::DrawItem* item : preview->report()->pages().itemsNamed("Field3"))
                shown.append(item->text);
            EXPECT_EQ(shown, expected) << c.window << " " << c.sort;
            // Text25 prints the chosen sort caption itself.
            EXPECT_EQ(preview->report()->pages().itemsNamed("Text25")[0]->text, c.sort);
        }
    }
}

TEST(DbsPane, ExamNotEvaluatedSaysSoForEveryButton)
{
    for (const Case& c : kCases) {
        // Exam 77 is not evaluated, so every button must end in the single message and open no
        // window.
        DbsPane p("77");
        p.press(c.sort, c.button);
        EXPECT_EQ(p.previews().find(c.window), nullptr) << c.window;
        EXPECT_EQ(p.dialogs.texts(), QStringList{reports::kNotEvaluatedMessage}) << c.window;
    }
}

TEST(DbsPane, TwoExamListAsksTheSecondExamThenTheWeight)
{
    DbsPane p;
    auto* choice = p.pane->findChild<exams::SecondExamChoice*>();
    ASSERT_NE(choice, nullptr);
    // Presses the two-exam button and checks that the second-exam chooser appears. It then picks
    // the entry starting with "11" and confirms. A failed ASSERT only leaves the lambda.
    auto pick = [&] {
        p.press("Grup No - No", "Command28(3)");
        ASSERT_FALSE(choice->isHidden());
        const int row = choice->combo()->findText("11", Qt::MatchStartsWith);
        ASSERT_GE(row, 0) << choice->combo()->count();
        choice->combo()->setCurrentIndex(row);
        test::click(choice, "Command44(1)");
    };
    // A wrong weight is asked again; Cancel then opens nothing and says nothing more.
    p.dialogs.answerInput("yüzde altmış").answerInput("");
    pick();
    EXPECT_EQ(p.previews().find("PreListeD1Ikili"), nullptr);
    // The prompt, the range message for the text answer, then the prompt again: the empty answer
    // ends the questioning without another message.
    EXPECT_EQ(p.dialogs.texts(),
              QStringList({"Bu sınavın yüzdesini giriniz.", "Lütfen 0 ile 100 arasında bir sayı giriniz.",
                           "Bu sınavın yüzdesini giriniz."}));
    p.dialogs.clear();
    // The second run's only answer, a valid 60 %, gets the list opened.
    p.dialogs.answerInput("60");
    pick();
    reports::ReportPreview* preview = p.previews().find("PreListeD1Ikili");
    ASSERT_NE(preview, nullptr) << p.dialogs.texts().join('\n').toStdString();
    // The chosen second exam is kept in the list state, where the preview reads it.
    EXPECT_EQ(p.host->state().lists.SecondDbsExamNo, "11");
    EXPECT_EQ(preview->report()->pages().itemsNamed("Text17")[0]->text, "Fen Bilimleri");
    EXPECT_EQ(preview->report()->pages().itemsNamed("Text16")[0]->text, "Matematik");
    // With weight 60 on the current exam, student 1 gets 0.6 × 80 + 0.4 × 50 = 48 + 20 = 68,
    // printed as "68,00".
    EXPECT_EQ(preview->report()->pages().itemsNamed("Field39")[0]->text, "68,00");
}
