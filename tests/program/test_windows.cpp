// The whole program on a screen of 1024 × 768: every window opens whole on the screen,
// every pane of the work area stays above the status strip.
#include "checking/sheetcheckform.h"
#include "constants/constantsform.h"
#include "import/sheetcheck.h"
#include "platform/ui/controls.h"
#include "programfixture.h"

#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace kuta;
using app::ExamType;

namespace {

QRect screenArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// The visible top-level windows other than the main window.
std::vector<QWidget*> openWindows(const QWidget* ana)
{
    std::vector<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != ana && w->isVisible() && !qobject_cast<QMenu*>(w))
            out.push_back(w);
    return out;
}

#define EXPECT_WHOLE_ON_SCREEN(w)                                                                            \
    EXPECT_TRUE(screenArea().contains((w)->frameGeometry()))                                                 \
        << (w)->objectName().toStdString() << " at " << (w)->frameGeometry().x() << ","                      \
        << (w)->frameGeometry().y() << " " << (w)->frameGeometry().width() << "x"                            \
        << (w)->frameGeometry().height()

// Runs `trigger`; the modal dialog it opens is measured and closed: true when it lies
// whole on the screen (or is maximised, which the window system fits to the screen).
bool modalOnScreen(const std::function<void()>& trigger, QString* name = nullptr)
{
    bool opened = false, inside = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            opened = true;
            inside = w->isMaximized() || screenArea().contains(w->frameGeometry());
            if (name)
                *name = w->objectName();
            w->close();
        }
    });
    trigger();
    QCoreApplication::processEvents();
    return opened && inside;
}

} // namespace

TEST(ProgramWindows, TheScreenIs1024By768)
{
    EXPECT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1024, 768));
}

// Every window the program opens lies whole on the screen; the constants windows are
// maximised, Genel Sabitler is centred on the main window, the modal dialogs on their
// owner.
TEST(ProgramWindows, EveryWindowOpensWholeOnTheScreen)
{
    test::Program p;
    app::Ana& ana = *p.ana;
    EXPECT_WHOLE_ON_SCREEN(&ana);

    // The constants windows, maximised; the DBS point table over its window.
    for (ExamType type : app::allExamTypes()) {
        if (type == ExamType::Sbs)
            continue;
        SCOPED_TRACE(app::info(type).itemCaption.toStdString());
        ana.switchExamType(type);
        ana.ShowConstantsForm();
        const auto windows = openWindows(&ana);
        ASSERT_EQ(windows.size(), 1u);
        auto* form = qobject_cast<constants::ConstantsForm*>(windows.front());
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->isMaximized());
        EXPECT_WHOLE_ON_SCREEN(form);
        if (type == ExamType::Dbs) {
            QString name;
            EXPECT_TRUE(modalOnScreen([&] { form->button("Command4")->click(); }, &name));
            EXPECT_EQ(name, "frmDBSPuan");
        }
        QTest::keyClick(form, Qt::Key_Escape);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Genel Sabitler: over the middle of the main window.
    ana.ShowGeneralSettings();
    QWidget* settings = ui::control(&ana, "GenSabit");
    ASSERT_NE(settings, nullptr);
    EXPECT_WHOLE_ON_SCREEN(settings);
    EXPECT_LE((settings->frameGeometry().center() - ana.frameGeometry().center()).manhattanLength(), 4);
    settings->close();

    // The key windows of LYS and TANI.
    for (ExamType type : {ExamType::Lys1, ExamType::Lys2, ExamType::Lys3, ExamType::Lys4, ExamType::Tani}) {
        SCOPED_TRACE(app::info(type).itemCaption.toStdString());
        ana.switchExamType(type);
        ana.runOpener(app::opener::ShowAnswerKeyEditor);
        const auto windows = openWindows(&ana);
        ASSERT_EQ(windows.size(), 1u);
        EXPECT_WHOLE_ON_SCREEN(windows.front());
        windows.front()->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // "Listeler" of LYS: the window "Karne ve Listeler", centred on the screen.
    for (ExamType type : {ExamType::Lys1, ExamType::Lys3}) {
        SCOPED_TRACE(app::info(type).itemCaption.toStdString());
        ana.switchExamType(type);
        ana.runOpener(app::opener::ShowLists);
        const auto windows = openWindows(&ana);
        ASSERT_EQ(windows.size(), 1u);
        EXPECT_EQ(windows.front()->objectName(), "LYSKarneler");
        EXPECT_WHOLE_ON_SCREEN(windows.front());
        windows.front()->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The sheet-checking windows, and the table view of one.
    const std::pair<ExamType, int> members[] = {
        {ExamType::Ygs, 259},  {ExamType::Fen, 203},  {ExamType::Tani, 346}, {ExamType::Dbs, 149},
        {ExamType::Lys1, 133}, {ExamType::Lys2, 143}, {ExamType::Lys3, 133}, {ExamType::Lys4, 185}};
    for (const auto& [type, length] : members) {
        SCOPED_TRACE(app::info(type).itemCaption.toStdString());
        ana.switchExamType(type);
        if (import::asksForKarvelSheets(type))
            p.dialogs.answer(ui::Answer::Ok);
        p.dialogs.answerFile(p.dataFile(length));
        ana.runOpener(app::opener::ShowSheetCheck);
        const auto windows = openWindows(&ana);
        ASSERT_EQ(windows.size(), 1u) << p.dialogs.texts().join('\n').toStdString();
        auto* check = qobject_cast<checking::SheetCheckForm*>(windows.front());
        ASSERT_NE(check, nullptr);
        EXPECT_WHOLE_ON_SCREEN(check);
        if (type == ExamType::Ygs) {
            EXPECT_TRUE(modalOnScreen([&] { check->showTable(); })); // "Son Kontrol"
        }
        check->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The topic code editors, modal; the topic entry windows.
    for (ExamType type : {ExamType::Fen, ExamType::Ygs, ExamType::Dbs}) {
        SCOPED_TRACE(app::info(type).itemCaption.toStdString());
        ana.switchExamType(type);
        QString name;
        EXPECT_TRUE(modalOnScreen([&] { ana.ShowTopicCodeEditor(); }, &name));
        EXPECT_EQ(name, app::info(type).topicCodeOpener);
        ana.ShowTopicEntry();
        const auto windows = openWindows(&ana);
        ASSERT_EQ(windows.size(), 1u);
        EXPECT_EQ(windows.front()->objectName(), app::info(type).topicEntryOpener);
        EXPECT_WHOLE_ON_SCREEN(windows.front());
        windows.front()->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // "Bilgi".
    ana.switchExamType(ExamType::Oss);
    EXPECT_TRUE(modalOnScreen([&] { ana.showBilgi(); }));
}

// The topic entry needs the type's exam; its window keeps the panels locked until it
// closes.
TEST(ProgramWindows, TopicEntryNeedsAnExamAndUnlocksOnClose)
{
    test::Program p;
    app::Ana& ana = *p.ana;
    ana.switchExamType(ExamType::Ygs);
    ana.state().exam(ExamType::Ygs).examNo.clear();
    ana.ShowTopicEntry();
    EXPECT_EQ(p.dialogs.lastText(), "Sınav no girilmedi");
    EXPECT_TRUE(openWindows(&ana).empty());
    ana.state().exam(ExamType::Ygs).examNo = "1";
    ana.ShowTopicEntry();
    ASSERT_EQ(openWindows(&ana).size(), 1u);
    QWidget* panel = ui::control(&ana, "Frame18");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isEnabled());
    openWindows(&ana).front()->close();
    EXPECT_TRUE(panel->isEnabled());
}

// Every pane of the work area lies within the main window, above its status strip. With
// KUTA_PROGRAM_LOOK=<folder> a picture of the main window with each pane is kept there.
TEST(ProgramWindows, PanesStayAboveTheStatusStrip)
{
    test::Program p;
    app::Ana& ana = *p.ana;
    const QString look = qEnvironmentVariable("KUTA_PROGRAM_LOOK");
    const auto check = [&](const QString& paneName) {
        SCOPED_TRACE(paneName.toStdString());
        QWidget* pane = ui::control(ana.workArea(), paneName);
        ASSERT_NE(pane, nullptr);
        ASSERT_TRUE(pane->isVisible());
        const QRect shown = pane->geometry();
        EXPECT_TRUE(ana.workArea()->rect().contains(shown));
        EXPECT_LT(shown.bottom(), p.statusStrip()->geometry().top())
            << "bottom " << shown.bottom() << ", status strip at " << p.statusStrip()->geometry().top();
        if (!look.isEmpty())
            ana.grab().save(QDir(look).filePath(paneName + ".png"));
        pane->hide();
    };

    // The exam picker of a type without an exam.
    ana.state().exam(ExamType::Ygs).examNo.clear();
    ana.switchExamType(ExamType::Ygs);
    check("Frame13(0)");
    ana.state().exam(ExamType::Ygs).examNo = "1";

    // The key panes.
    const std::pair<ExamType, const char*> keyPanes[] = {{ExamType::Oss, "Frame1(0)"},
                                                         {ExamType::Ygs, "Frame23"},
                                                         {ExamType::Fen, "Frame6"},
                                                         {ExamType::Dbs, "Frame8"}};
    for (const auto& [type, paneName] : keyPanes) {
        ana.switchExamType(type);
        ana.runOpener(app::opener::ShowAnswerKeyEditor);
        check(paneName);
        ana.UnlockMainPanels();
    }

    // The ÖSS sheet check.
    ana.switchExamType(ExamType::Oss);
    p.dialogs.answerFile(p.dataFile(279));
    ana.runOpener(app::opener::ShowSheetCheck);
    check("OssRecordCheck");

    // The list panes, the detailed card, the question analyses and the graphs.
    for (const auto& [type, paneName] :
         std::initializer_list<std::pair<ExamType, const char*>>{{ExamType::Oss, "Frame3"},
                                                                 {ExamType::Fen, "Frame7"},
                                                                 {ExamType::Dbs, "Frame9"},
                                                                 {ExamType::Ygs, "Frame19"}}) {
        ana.switchExamType(type);
        ana.runOpener(app::opener::ShowLists);
        check(paneName);
        ana.UnlockMainPanels();
    }
    ana.switchExamType(ExamType::Fen);
    ana.runOpener(app::opener::ShowDetailedReportCard);
    check("Frame4");
    ana.UnlockMainPanels();
    ana.showQuestionAnalysisPane();
    check("Frame21");
    ana.showGraphsPane();
    check("Frame22");
}
