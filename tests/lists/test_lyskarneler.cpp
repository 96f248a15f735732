// The LYS window "Karne ve Listeler": per test its colour, list buttons and lists (each
// list's preview, order and caption), karne.ini read and written as the YGS pane does it,
// "De&vam" writing the file before the companion picker, the card in the order chosen
// before it, the panels given back however the window closes, and "Listeler" → a list
// over an evaluated LYS1 exam.
//
// KUTA_LISTS_LOOK set to a folder keeps pictures of the window (LYS1, LYS3) there.
#include "../scoring/lysfixture.h"
#include "common/fakehost.h"
#include "lists/listsarea.h"
#include "lists/lyskarneler.h"
#include "listsfixture.h"
#include "platform/report/engine.h"
#include "platform/ui/activation.h"
#include "reports/reportpreview.h"
#include "scoring/sinavalimi.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <tuple>

using namespace kuta;
using app::ExamType;

namespace {

ExamType typeOf(int lysNo)
{
    return ExamType(int(ExamType::Lys1) + lysNo - 1);
}

// The texts an object printed over the report's pages.
QStringList printed(report::Report* report, const QString& object)
{
    QStringList out;
    for (const auto& page : report->pages().pages)
        for (const auto& item : page.items)
            if (item.name == object)
                out << item.text;
    return out;
}

struct LysWindowFixture : test::ListsFixture
{
    // The LYS window of the test over exam 5, its result table made with three students
    // unless `evaluated` is false.
    lists::LysKarneler* open(int lysNo, bool evaluated = true)
    {
        state().exams.CurrentLysNo = lysNo;
        check(typeOf(lysNo), "5");
        state().exam(typeOf(lysNo)).details.examDate = "20.03.2011";
        if (evaluated) {
            const QString table = QStringLiteral("lys%1").arg(lysNo) + "5";
            makeTable(mainDb(), db::lysResultLayout(lysNo, table));
            for (const auto& [name, no] : {std::pair{"CAN", "00003"}, {"AYŞE", "00002"}, {"BERK", "00001"}})
                test::addRow(mainDb(), table, {{"Adi", name}, {"DERNO", no}, {"Grno", "1"}});
        }
        showLists(typeOf(lysNo));
        return widget<lists::LysKarneler>(lists::kLysKarneler);
    }
    QLineEdit* box(int i) { return widget<QLineEdit>(ui::arrayName("Text1", i)); }
    QComboBox* order() { return widget<QComboBox>("Combo14"); }
    reports::ReportPreview* preview(const QString& name)
    {
        return lists::ListsArea::of(*host).previews().find(name);
    }
    // The window activated again, as when a window it opened has closed.
    void reactivate(QWidget* window)
    {
        ui::ActivationTracker::instance().noteActive(host->owner());
        ui::ActivationTracker::instance().noteActive(window);
    }
};

} // namespace

// Per test: the colour of the window, its panel and label; which list buttons are enabled;
// each list in the order of the sort box, titled with its caption, modal over the window;
// and the sort box back at "Adı Soyadı" once the window is active again.
TEST(LysKarneler, ColourButtonsAndListsOfEachTest)
{
    struct Case
    {
        int lysNo;
        QColor colour;
        std::array<const char*, 3> lists; // "Genel Liste &MF", "&TM", "T&S"
    };
    const Case cases[] = {
        {1, QColor(0, 192, 0), {"PreListeL1DYN", "PreListeL1DYNTM", nullptr}},
        {2, QColor(192, 0, 192), {"PreListeL2DYN", nullptr, nullptr}},
        {3, QColor(128, 128, 128), {nullptr, "PreListeL3DYN", "PreListeL3DYNTS"}},
        {4, QColor(192, 192, 0), {nullptr, nullptr, "PreListeL4DYN"}},
    };
    const char* buttons[] = {"Command88(0)", "Command88(3)", "Command88(4)"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lysNo);
        LysWindowFixture f;
        lists::LysKarneler* window = f.open(c.lysNo);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), "Karne ve Listeler");
        EXPECT_TRUE(window->isModal());
        EXPECT_FALSE(f.host->panelsEnabled());
        for (const char* name : {"LYSKarneler", "Frame19", "Label1(39)"})
            EXPECT_EQ(f.widget(name)->palette().color(QPalette::Window), c.colour) << name;
        EXPECT_TRUE(f.widget("Command88(12)")->isEnabled());
        EXPECT_TRUE(f.widget("Command88(2)")->isEnabled());
        EXPECT_EQ(f.order()->count(), 2);
        test::expectLaidOut(window, QStringLiteral("LYSKarneler%1").arg(c.lysNo));
        for (int slot = 0; slot < 3; ++slot) {
            EXPECT_EQ(f.widget(buttons[slot])->isEnabled(), c.lists[size_t(slot)] != nullptr)
                << buttons[slot];
            if (!c.lists[size_t(slot)])
                continue;
            const QString list = c.lists[size_t(slot)];
            f.order()->setCurrentText("Öğrenci No");
            f.click(buttons[slot]);
            EXPECT_EQ(f.requested.value(f.requested.size() - 1), list);
            reports::ReportPreview* preview = f.preview(list);
            ASSERT_NE(preview, nullptr) << list.toStdString() << f.dialogs.texts().join('\n').toStdString();
            EXPECT_EQ(preview->parentWidget(), window);
            EXPECT_EQ(preview->windowModality(), Qt::WindowModal);
            EXPECT_EQ(f.state().lists.sort.indexName, "DERNO");
            EXPECT_EQ(printed(preview->report(), "Text32").value(0), "Öğrenci No");
            EXPECT_EQ(printed(preview->report(), "Field3"), QStringList({"00001", "00002", "00003"}));
            EXPECT_EQ(printed(preview->report(), "Text31").value(0),
                      QStringLiteral("20.03.2011 Tarihinde yapılan 5 numaralı LYS%1 Sınavı").arg(c.lysNo));
            preview->close();
            f.reactivate(window);
            EXPECT_EQ(f.order()->currentText(), "Adı Soyadı");
        }
        EXPECT_TRUE(f.dialogs.texts().isEmpty()) << f.dialogs.texts().join('\n').toStdString();
    }
}

// A list over an exam not evaluated says so and opens nothing; the window stays.
TEST(LysKarneler, AListOfAnExamNotEvaluatedSaysSo)
{
    LysWindowFixture f;
    lists::LysKarneler* window = f.open(3, false);
    ASSERT_NE(window, nullptr);
    f.click("Command88(4)");
    EXPECT_EQ(f.dialogs.texts(), QStringList{reports::kNotEvaluatedMessage});
    EXPECT_EQ(f.preview("PreListeL3DYNTS"), nullptr);
    EXPECT_TRUE(window->isVisible());
}

// karne.ini as the YGS pane reads it; "İ&ptal" keeps it; "De&vam" writes the boxes in CR LF
// lines before the picker is shown, and a cancelled picker opens no card.
TEST(LysKarneler, OffsetsAreReadAndWrittenBeforeTheCompanionPicker)
{
    LysWindowFixture f;
    const QString ini = f.folder.file("karne.ini");
    const QByteArray file(" 150\r\n-60\r\n 7400\r\n");
    ASSERT_TRUE(test::writeBytes(ini, file));
    lists::LysKarneler* window = f.open(1);
    ASSERT_NE(window, nullptr);
    auto* offsets = f.widget<QGroupBox>("Frame1");
    EXPECT_TRUE(offsets->isHidden());
    f.click("Command88(12)");
    EXPECT_FALSE(offsets->isHidden());
    EXPECT_EQ(offsets->title(), "Bilgiler");
    EXPECT_EQ(offsets->pos(), QPoint(ui::twips(1320), ui::twips(240)));
    EXPECT_EQ(f.box(0)->text(), "150");
    EXPECT_EQ(f.box(1)->text(), "-60");
    EXPECT_EQ(f.box(2)->text(), "7400");
    const app::ListValues& v = f.state().lists;
    EXPECT_EQ(std::tuple(v.CardTopOffset, v.CardLeftOffset, v.CardSecondOffset), std::tuple(150, -60, 7400));

    f.box(0)->setText("200");
    f.click("Command2");
    EXPECT_TRUE(offsets->isHidden());
    EXPECT_EQ(test::readBytes(ini), file);
    EXPECT_EQ(v.CardTopOffset, 150);

    f.click("Command88(12)");
    EXPECT_EQ(f.box(0)->text(), "150");
    f.box(0)->setText("200");
    QByteArray atPicker;
    test::answerCompanions({}, "Command45", nullptr, [&](QWidget*) { atPicker = test::readBytes(ini); });
    f.click("Command1");
    EXPECT_EQ(atPicker, QByteArray(" 200\r\n-60\r\n 7400\r\n"));
    EXPECT_TRUE(offsets->isHidden());
    EXPECT_EQ(f.state().linked.LinkedExamsCancelled, 1);
    EXPECT_FALSE(f.requested.contains("PreKarneLYS1yarimMatbu"));
    EXPECT_TRUE(f.dialogs.texts().isEmpty());
    f.click("Command88(12)");
    EXPECT_EQ(f.box(0)->text(), "200");
}

// The card opens after "Tamam" in the order the sort box showed at "De&vam", although the
// window's activation while the picker closes puts the box back at "Adı Soyadı".
TEST(LysKarneler, TheCardTakesTheOrderChosenBeforeTheCards)
{
    LysWindowFixture f;
    lists::LysKarneler* window = f.open(2);
    ASSERT_NE(window, nullptr);
    f.order()->setCurrentText("Öğrenci No");
    f.click("Command88(12)");
    f.dialogs.answer(ui::Answer::Yes); // go on without a YGS exam
    test::answerCompanions({}, "Command44", nullptr, [&](QWidget* picker) {
        ui::ActivationTracker::instance().noteActive(picker);
        ui::ActivationTracker::instance().noteActive(window);
    });
    f.click("Command1");
    EXPECT_EQ(f.order()->currentText(), "Adı Soyadı") << "the window was activated again";
    EXPECT_EQ(f.state().linked.LinkedExamsCancelled, 0);
    EXPECT_EQ(f.requested.value(f.requested.size() - 1), "PreKarneLYS2yarimMatbu");
    EXPECT_EQ(f.state().lists.sort.indexName, "DERNO");
    EXPECT_EQ(f.state().lists.sort.caption, "Öğrenci No");
}

// "&Kapat", the close box and Esc each give the panels back and end the window.
TEST(LysKarneler, EveryCloseGivesThePanelsBack)
{
    const std::function<void(LysWindowFixture&, QWidget*)> closes[] = {
        [](LysWindowFixture& f, QWidget*) { f.click("Command88(2)"); },
        [](LysWindowFixture&, QWidget* w) { w->close(); },
        [](LysWindowFixture&, QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); },
    };
    for (const auto& close : closes) {
        LysWindowFixture f;
        QPointer<QWidget> window = f.open(4);
        ASSERT_TRUE(window);
        EXPECT_FALSE(f.host->panelsEnabled());
        close(f, window);
        EXPECT_TRUE(f.host->panelsEnabled());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(window);
    }
}

// "Listeler" → "Genel Liste &MF" over an LYS1 exam evaluated from its data file, and
// its pre-printed card through the offsets panel and the companion picker.
TEST(LysKarneler, ListsOfAnEvaluatedLys1Exam)
{
    test::LysFixture exam(1);
    exam.addConstants({10, 5});
    exam.addKeys({{"A", {"ABCDEABCDE", "ABCDE"}}});
    exam.addResult("ygs7", {{"DERNO", "1001"}, {"MAT1N", 20.0}, {"GEO1N", 8.0}});
    exam.state->linked.LinkedYgsExamNo = "7";
    const auto r = exam.evaluateLys(exam.writeLys({
        {{"Ad", "CEREN"}, {"E_GrNo", "1"}, {"E_Derno", "1002"}, {"E_Kt", "A"}, {"E_Mat", "ABCDEABCDA"}},
        {{"Ad", "ALİ"},
         {"E_GrNo", "1"},
         {"E_Derno", "1001"},
         {"E_Kt", "A"},
         {"E_Mat", "ABCDE"},
         {"E_Geo", "ABCDE"}},
    }));
    ASSERT_EQ(r.outcome, scoring::EvaluationOutcome::Done) << r.detail.toStdString();

    test::FakeHost host(std::move(exam.owned));
    app::OpenerRegistry openers;
    lists::registerListOpeners(openers);
    host.openers = &openers;
    host.state().checkedExamType = ExamType::Lys1;
    host.state().exams.CurrentLysNo = 1;
    host.runOpener(app::opener::ShowLists);
    auto* window = ui::control<lists::LysKarneler>(host.owner(), lists::kLysKarneler);
    ASSERT_NE(window, nullptr);
    test::click(window, "Command88(0)");
    reports::ReportPreview* list = lists::ListsArea::of(host).previews().find("PreListeL1DYN");
    ASSERT_NE(list, nullptr) << exam.dialogs.texts().join('\n').toStdString();
    QStringList names = printed(list->report(), "Field4");
    for (QString& name : names)
        name = name.trimmed();
    EXPECT_EQ(names, QStringList({"ALİ", "CEREN"}));
    EXPECT_EQ(printed(list->report(), "Field10"), QStringList({"5", "9"})) << "Matematik right";
    EXPECT_EQ(printed(list->report(), "Field60"), QStringList{"7,0"}) << "their average";
    EXPECT_TRUE(
        printed(list->report(), "Text31").value(0).endsWith(" Tarihinde yapılan 12 numaralı LYS1 Sınavı"));
    list->close();

    // "Matbu Karne (A5)" → "De&vam" → the picker with YGS exam 7 → the card, modal over
    // the window: one card a student, ALİ's YGS nets from exam 7, CEREN's block empty.
    test::click(window, "Command88(12)");
    test::answerCompanions({"7"});
    test::click(window, "Command1");
    reports::ReportPreview* card = lists::ListsArea::of(host).previews().find("PreKarneLYS1yarimMatbu");
    ASSERT_NE(card, nullptr) << exam.dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(card->parentWidget(), window);
    EXPECT_EQ(card->windowModality(), Qt::WindowModal);
    EXPECT_EQ(printed(card->report(), "Field4").size(), 2);
    const QStringList mathNets = printed(card->report(), "Field15");
    EXPECT_EQ(mathNets.value(0).trimmed().left(2), "20") << mathNets.join('|').toStdString();
    EXPECT_TRUE(mathNets.value(1).trimmed().isEmpty()) << mathNets.join('|').toStdString();
    card->close();
    window->close();
    EXPECT_TRUE(host.panelsEnabled());
}

TEST(LysKarneler, Screenshots)
{
    const QString folder = qEnvironmentVariable("KUTA_LISTS_LOOK");
    if (folder.isEmpty())
        GTEST_SKIP() << "KUTA_LISTS_LOOK not set";
    for (int lysNo : {1, 3}) {
        LysWindowFixture f;
        lists::LysKarneler* window = f.open(lysNo);
        ASSERT_NE(window, nullptr);
        QTest::qWait(50);
        EXPECT_TRUE(
            window->grab().save(QDir(folder).filePath(QStringLiteral("LYSKarneler%1.png").arg(lysNo))));
        f.click("Command88(12)");
        QTest::qWait(50);
        EXPECT_TRUE(window->grab().save(
            QDir(folder).filePath(QStringLiteral("LYSKarneler%1_Bilgiler.png").arg(lysNo))));
    }
}
