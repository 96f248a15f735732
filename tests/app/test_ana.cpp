// The main window: exam-type switching, layout and background pictures, the
// navigation panels and their openers, the close request, the key-grid hand-over.
#include "app/ana.h"
#include "app/bilgi.h"
#include "app/theme.h"
#include "common/testutil.h"
#include "common/windowutil.h"
#include "platform/ui/activation.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/geometry.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kuta;
using namespace kuta::app;

namespace {

// Builds the main window over a fresh state in a temporary folder. The quit handler only appends
// "quit" to the opened list, so tests can see an exit without ending the application.
struct Fixture
{
    test::TempFolder folder;
    OpenerRegistry openers;
    QStringList opened; // names of the entry points run, in order
    std::unique_ptr<Ana> ana;

    // Start type 1 gives ÖSS at the first activation, which several tests rely on.
    explicit Fixture(int startType = 1)
    {
        auto state = std::make_unique<AppState>();
        state->programFolder = folder.path();
        state->settings.StartExamType = startType;
        // The state moves into the window, so tests reach it only through ana->state().
        ana = std::make_unique<Ana>(std::move(state), &openers);
        ana->setQuitHandler([this] { opened << "quit"; });
    }

    // Registers an entry point that only notes it was run.
    void record(const QString& name)
    {
        // The entry is appended to opened each time the window runs this opener, so the list keeps
        // the order of the runs.
        openers.set(name, [this, name](Host&) { opened << name; });
    }

    void show()
    {
        ana->show();
        // Processing events lets the first activation run, so the window is laid out when show()
        // returns.
        QCoreApplication::processEvents();
    }

    QWidget* widget(const QString& name) const { return ui::control(ana.get(), name); }
    void click(const QString& name) { test::click(ana.get(), name); }
    QColor backColour() const { return ana->workArea()->palette().color(QPalette::Window); }
};

// The picture is saved as JPEG, which is lossy, so tests check that one colour channel is above
// 200 rather than an exact colour.
bool writePicture(const QString& path, QColor colour)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "JPG");
}

} // namespace

TEST(AnaTables, ConstantsOfTheExamTypes)
{
    // The VB value 33023 is 0x0080FF, which in VB's blue-green-red order is the ÖSS colour
    // 255,128,0. Fen's value 192 is red 192.
    EXPECT_EQ(examTypeVbColour(ExamType::Oss), 33023);
    EXPECT_EQ(examTypeVbColour(ExamType::Fen), 192);
    EXPECT_EQ(examTypeColour(ExamType::Tani), QColor(0, 0, 192));
    EXPECT_EQ(examTypeColour(ExamType::Oss), QColor(255, 128, 0));
    // Start types: 2 is Fen (not SBS); anything outside 1..9 is ÖSS.
    EXPECT_EQ(startExamType(2), ExamType::Fen);
    EXPECT_EQ(startExamType(0), ExamType::Oss);
    EXPECT_EQ(startExamType(10), ExamType::Oss);
    EXPECT_EQ(startExamType(9), ExamType::Tani);
    EXPECT_EQ(answerCodeTable()[9], "BC");
    EXPECT_EQ(answerCodeTable()[14], "DE");
}

// Each exam-type label: the checked item, the colour, the caption and the
// availability of the navigation controls ("1" on, "0" off, "-" kept).
TEST(AnaSwitch, EachLabelSetsColourCaptionAndAvailability)
{
    // Each character of avail belongs to the control at the same position in the controls list
    // below.
    struct Case
    {
        int label;
        const char* item;
        int colour;
        const char* caption;
        const char* avail; // Label9 15 40 50(0) 50(1) 51 52 53 Command73
    };
    const Case cases[] = {
        {0, "OSS", 0x0080FF, "ÖSS  Sınav no girilmedi", "000101111"},
        {1, "ygs", 0x808000, "YGS  Sınav no girilmedi", "011100100"},
        {2, "SBS", 0x0000C0, "SBS  Sınav no girilmedi", "111111111"},
        {3, "LYS1", 0x00C000, "LYS1  Sınav no girilmedi", "00000000-"},
        {4, "LYS2", 0xC000C0, "LYS2  Sınav no girilmedi", "00000000-"},
        {5, "LYS3", 0x808080, "LYS3  Sınav no girilmedi", "00000000-"},
        {6, "LYS4", 0x00C0C0, "LYS4  Sınav no girilmedi", "00000000-"},
        {7, "DBS", 0xC0C000, "DBS  Sınav no girilmedi", "111100111"},
        {8, "tani", 0xC00000, "TANI  Sınav no girilmedi", "10000000-"},
    };
    const QStringList controls = {"Label9",  "Label15", "Label40", "Label50(0)", "Label50(1)",
                                  "Label51", "Label52", "Label53", "Command73"};
    Fixture f;
    f.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // Each control starts from the opposite of what the switch sets; a kept one
        // from either state.
        const QString avail = QString::fromLatin1(c.avail);
        std::vector<bool> before;
        for (int i = 0; i < 9; ++i) {
            // Each control starts opposite to the state the switch must give it. Kept controls
            // start in a state that alternates with the label number, so both states get tested.
            before.push_back(avail[i] == '-' ? c.label % 2 == 0 : avail[i] == '0');
            f.widget(controls[i])->setEnabled(before.back());
        }
        // Label58(n) is the n-th exam-type label in the cases table.
        f.click(QString("Label58(%1)").arg(c.label));

        for (ExamType type : allExamTypes())
            EXPECT_EQ(f.ana->examTypeAction(type)->isChecked(), examTypeItemName(type) == c.item);
        EXPECT_EQ(f.backColour(), ui::vbColour(c.colour));
        EXPECT_EQ(f.ana->windowTitle(), QString::fromUtf8(c.caption));
        for (int i = 0; i < 9; ++i) {
            const bool expected = avail[i] == '-' ? bool(before[i]) : avail[i] == '1';
            EXPECT_EQ(f.widget(controls[i])->isEnabled(), expected) << controls[i].toStdString();
        }
        // The whole-list actions are enabled only for ÖSS and SBS.
        const bool lists = QString(c.item) == "OSS" || QString(c.item) == "SBS";
        EXPECT_EQ(f.ana->findChild<QAction*>("grbbaz_tum")->isEnabled(), lists);
        EXPECT_EQ(f.ana->findChild<QAction*>("ogrbaztum")->isEnabled(), lists);
    }
    // The exam-type menu is never available.
    EXPECT_FALSE(f.ana->findChild<QMenu*>("Sinav")->isEnabled());
}

// Lys1 leaves Command73 as the previous type set it: enabled after ÖSS and disabled after YGS.
TEST(AnaSwitch, Command73AndLysNumberCarryOver)
{
    Fixture f;
    f.show();
    f.ana->switchExamType(ExamType::Oss);
    f.ana->switchExamType(ExamType::Lys1);
    EXPECT_TRUE(f.widget("Command73")->isEnabled());
    f.ana->switchExamType(ExamType::Ygs);
    f.ana->switchExamType(ExamType::Lys1);
    EXPECT_FALSE(f.widget("Command73")->isEnabled());

    // CurrentLysNo follows the last LYS type that was switched to, and switching to YGS keeps it,
    // so after Lys3 it is 3.
    EXPECT_EQ(f.ana->state().exams.CurrentLysNo, 1);
    f.ana->switchExamType(ExamType::Lys3);
    f.ana->switchExamType(ExamType::Ygs);
    EXPECT_EQ(f.ana->state().exams.CurrentLysNo, 3);
}

// The picker pane is registered so the switch can show or hide it. At the first activation, ÖSS
// has no exam number, so FillExamPicker runs.
TEST(AnaSwitch, PickerOpensOnlyWithoutTheTypesOwnExamNumber)
{
    Fixture f;
    f.record(opener::FillExamPicker);
    auto* picker = new QFrame(f.ana->workArea());
    picker->setObjectName("Frame13(0)");
    f.ana->registerPane(WorkPane::ExamPicker, picker);
    f.show();

    EXPECT_EQ(f.opened, QStringList{opener::FillExamPicker}); // the first activation's ÖSS
    f.opened.clear();
    f.ana->state().exam(ExamType::Oss).examNo = "12";
    picker->show();
    // With its own number set, a switch hides the picker, runs no opener and shows the number in
    // the caption.
    f.ana->switchExamType(ExamType::Oss);
    EXPECT_TRUE(f.opened.isEmpty());
    EXPECT_FALSE(picker->isVisibleTo(f.ana.get()));
    EXPECT_EQ(f.ana->windowTitle().left(15), "ÖSS  Sınav no: ");

    f.ana->switchExamType(ExamType::Tani);
    EXPECT_EQ(f.opened, QStringList{opener::FillExamPicker});

    // Fen and SBS share one exam number.
    f.opened.clear();
    f.ana->state().exam(ExamType::Fen).examNo = "7";
    // SBS uses the number stored for Fen, so no picker opens and the caption shows "7".
    f.ana->switchExamType(ExamType::Sbs);
    EXPECT_TRUE(f.opened.isEmpty());
    EXPECT_EQ(f.ana->windowTitle(), "SBS  Sınav no: 7 : ");
}

// Until the first show, IlkGecis is true. Start type 2 checks Fen but gives the SBS caption and
// colour 192,0,0, with every switched control enabled, as the SBS row of the switch table has
// them.
TEST(AnaSwitch, FirstActivationRunsTheStartType)
{
    // Start type 2: Fen checked, the SBS state without its availability pass.
    Fixture f(2);
    f.record(opener::FillExamPicker);
    EXPECT_TRUE(f.ana->IlkGecis());
    f.show();
    EXPECT_FALSE(f.ana->IlkGecis());
    EXPECT_TRUE(f.ana->examTypeAction(ExamType::Fen)->isChecked());
    EXPECT_FALSE(f.ana->examTypeAction(ExamType::Sbs)->isChecked());
    EXPECT_EQ(f.backColour(), QColor(192, 0, 0));
    for (const QString& name : switchedControlNames())
        EXPECT_TRUE(f.widget(name)->isEnabled()) << name.toStdString();
    EXPECT_EQ(f.opened, QStringList{opener::FillExamPicker});
    EXPECT_EQ(f.ana->windowTitle(), "SBS  Sınav no girilmedi");

    // Label58(2) is SBS, so clicking it moves the check from Fen to SBS.
    f.click("Label58(2)");
    EXPECT_TRUE(f.ana->examTypeAction(ExamType::Sbs)->isChecked());
    EXPECT_FALSE(f.ana->examTypeAction(ExamType::Fen)->isChecked());

    // Another show does not run the first activation again.
    f.ana->hide();
    f.ana->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.ana->examTypeAction(ExamType::Sbs)->isChecked());
}

// ÖSS reads resimoss.jpg, while SBS and Fen both show resimoks.jpg. DBS reads resimdbs.jpg, and
// when that file is missing the background is cleared.
TEST(AnaLayout, BackgroundPictureOfTheCheckedType)
{
    Fixture f;
    ASSERT_TRUE(writePicture(f.folder.file("resimoks.jpg"), Qt::green));
    ASSERT_TRUE(writePicture(f.folder.file("resimoss.jpg"), Qt::red));
    f.show();
    QLabel* background = f.ana->Image14();
    EXPECT_TRUE(background->isVisibleTo(f.ana.get()));
    EXPECT_FALSE(background->pixmap().isNull()); // ÖSS at the first activation

    f.ana->switchExamType(ExamType::Sbs);
    ASSERT_FALSE(background->pixmap().isNull());
    EXPECT_GT(background->pixmap().toImage().pixelColor(5, 5).green(), 200);
    f.ana->switchExamType(ExamType::Fen);
    EXPECT_GT(background->pixmap().toImage().pixelColor(5, 5).green(), 200);
    // A missing picture clears the background, whatever it showed before.
    f.ana->switchExamType(ExamType::Dbs);
    EXPECT_TRUE(background->pixmap().isNull());
    // The file is read anew at every layout.
    ASSERT_TRUE(writePicture(f.folder.file("resimdbs.jpg"), Qt::blue));
    // Laying the window out again reads the new file, so the picture appears without another
    // switch.
    f.ana->ArrangeMainWindow();
    EXPECT_FALSE(background->pixmap().isNull());
}

// The background starts 1920 twips down, spans the full width and ends 375 twips above the bottom
// of the client area. The side panel starts at 10080 twips and takes the rest of the width.
TEST(AnaLayout, GeometryFollowsTheWindowSize)
{
    Fixture f;
    f.show();
    QWidget* client = f.ana->workArea();
    f.ana->resize(ui::twips(12000), ui::twips(9000));
    QCoreApplication::processEvents();
    const QRect background = f.ana->Image14()->geometry();
    EXPECT_EQ(background.top(), ui::twips(1920));
    EXPECT_EQ(background.left(), 0);
    EXPECT_EQ(background.width(), client->width());
    EXPECT_EQ(background.bottom() + 1, client->height() - ui::twips(375));
    EXPECT_EQ(f.ana->Frame20()->width(), client->width() - ui::twips(10080));
    EXPECT_EQ(f.ana->Frame20()->x(), ui::twips(10080));

    // Narrower than the command panel: the side panel keeps its width.
    const int sideWidth = f.ana->Frame20()->width();
    // 9000 twips is narrower than the 10080 twips at which the side panel starts, so the layout
    // leaves that panel's width as it was.
    f.ana->resize(ui::twips(9000), ui::twips(9000));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.ana->Frame20()->width(), sideWidth);
}

// Before the first activation a resize lays nothing out, so the background stays hidden.
TEST(AnaLayout, ResizeBeforeTheFirstActivationLaysNothingOut)
{
    Fixture f;
    f.ana->resize(900, 700);
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.ana->Image14()->isVisibleTo(f.ana.get()));
}

// Only panes that are open get refilled. The visible picker runs RefreshExamPicker, and ShowLists
// is registered but must not run, since no list is open.
TEST(AnaLayout, ResizeRefillsAnOpenPickerAndList)
{
    Fixture f;
    f.record(opener::RefreshExamPicker);
    f.record(opener::ShowLists);
    auto* picker = new QFrame(f.ana->workArea());
    picker->setObjectName("Frame13(0)");
    f.ana->registerPane(WorkPane::ExamPicker, picker);
    picker->hide();
    f.ana->state().exam(ExamType::Oss).examNo = "1";
    f.show();
    // The list is cleared after show, so only the entries caused by the resize are counted.
    f.opened.clear();
    picker->show();
    f.ana->resize(f.ana->width() + 20, f.ana->height());
    QCoreApplication::processEvents();
    EXPECT_EQ(f.opened, QStringList{opener::RefreshExamPicker});
}

// Hovering over an icon sets its text in the status label. Labels, and icons without a text, leave
// the last text in place.
TEST(AnaPanels, StatusTextsOfIconsLabelsAndBackground)
{
    Fixture f;
    f.show();
    const struct
    {
        const char* icon;
        const char* text;
    } icons[] = {{"Image17", "Çıkış"},
                 {"Image21", "Optik Okuyucu"},
                 {"Image22", "Sabitler"},
                 {"Image23", "Cevap Anahtarları"},
                 {"Image25", "Kontrol"},
                 {"Image26", "Değerlendirme"},
                 {"Image27", "Karne ve Listeler"}};
    for (const auto& icon : icons) {
        QWidget* w = f.widget(icon.icon);
        QTest::mouseMove(w, w->rect().center());
        EXPECT_EQ(f.ana->staLabel()->text(), QString::fromUtf8(icon.text)) << icon.icon;
    }
    // A label keeps the text; so do the icons without a status text.
    for (const char* keeps : {"Label48", "Image18", "Image24", "Label58(0)"}) {
        QWidget* w = f.widget(keeps);
        QTest::mouseMove(w, w->rect().center());
        EXPECT_EQ(f.ana->staLabel()->text(), "Karne ve Listeler") << keeps;
    }
    // The bare background of either panel clears it.
    QTest::mouseMove(f.ana->Frame18(), QPoint(f.ana->Frame18()->width() - 3, f.ana->Frame18()->height() - 3));
    EXPECT_EQ(f.ana->staLabel()->text(), "");
    // Hovering over Image22 first puts "Sabitler" back in the status label, so clearing it over
    // Frame20 proves something.
    QTest::mouseMove(f.widget("Image22"), QPoint(5, 5));
    QTest::mouseMove(f.ana->Frame20(), QPoint(f.ana->Frame20()->width() - 3, f.ana->Frame20()->height() - 3));
    EXPECT_EQ(f.ana->staLabel()->text(), "");
}

// Two locks, then clicks on a caption, on exit and on an exam type: none of them runs anything or
// changes the checked type, and the theme combo is disabled too.
TEST(AnaPanels, LockedPanelsIgnoreEveryClick)
{
    Fixture f;
    f.record(opener::ShowLists);
    f.show();
    f.ana->LockMainPanels();
    f.ana->LockMainPanels();
    f.click("Label57");
    f.click("Label45(0)"); // "Çıkış" too
    f.click("Label58(1)");
    EXPECT_TRUE(f.opened.isEmpty());
    EXPECT_TRUE(f.ana->examTypeAction(ExamType::Oss)->isChecked());
    EXPECT_FALSE(f.ana->Combo15()->isEnabled());

    // Not counted: one unlock enables both panels.
    f.ana->UnlockMainPanels();
    EXPECT_TRUE(f.ana->Frame18()->isEnabled());
    EXPECT_TRUE(f.ana->Frame20()->isEnabled());

    // A long task keeps them locked while it lets events through, and a second
    // one cannot start.
    auto task = f.ana->panelLock().beginTask();
    ASSERT_TRUE(task);
    f.ana->UnlockMainPanels();
    task->processEvents();
    EXPECT_FALSE(f.ana->Frame18()->isEnabled());
    EXPECT_EQ(f.ana->panelLock().beginTask(), nullptr);
    task.reset();
    EXPECT_TRUE(f.ana->Frame18()->isEnabled());
}

TEST(AnaOpeners, LabelsAndIconsRunTheirEntryPoints)
{
    const struct
    {
        const char* control;
        QString opener;
    } cases[] = {
        {"Label46", opener::ShowAnswerKeyEditor},
        {"Image23", opener::ShowAnswerKeyEditor},
        {"Label55", opener::ShowSheetCheck},
        {"Image25", opener::ShowSheetCheck},
        {"Label56", opener::EvaluateCurrentExam},
        {"Image26", opener::EvaluateCurrentExam},
        {"Label57", opener::ShowLists},
        {"Image27", opener::ShowLists},
        {"Label51", opener::ShowDetailedReportCard},
        {"Label53", opener::ShowScoreCalculator},
        {"Label50(2)", opener::frmDatabase},
        {"Label9", opener::frmGruplar},
        {"Label17", opener::CompactAndBackUp},
        {"Label18", opener::RestoreBackup},
        {"Label19", opener::RefreshExamPicker},
        {"Label20", opener::DeleteExam},
        {"Label45(2)", opener::RehAna},
        {"Image24", opener::RehAna},
    };
    Fixture f;
    f.show();
    // Switching to SBS enables every label, so every case can be clicked.
    f.ana->switchExamType(ExamType::Sbs); // every label available
    for (const auto& c : cases)
        f.record(c.opener);
    for (const auto& c : cases) {
        f.opened.clear();
        f.click(c.control);
        EXPECT_EQ(f.opened, QStringList{c.opener}) << c.control;
    }
    // An entry point nobody registered: the label says so and does nothing else.
    ui::ScriptedDialogs dialogs;
    Fixture bare;
    bare.show();
    bare.click("Label46");
    EXPECT_TRUE(bare.opened.isEmpty());
    EXPECT_EQ(dialogs.texts(), QStringList{"Bu bölüm henüz hazırlanmadı."});
}

// A click in the blank between a panel icon and its caption runs the icon's command, once.
TEST(AnaOpeners, GapBetweenIconAndCaptionRunsItOnce)
{
    const struct
    {
        const char* caption;
        QString opened;
    } cases[] = {
        {"Label57", opener::ShowLists},
        {"Label46", opener::ShowAnswerKeyEditor},
        {"Label45(2)", opener::RehAna},
        {"Label45(0)", QStringLiteral("quit")}, // "Çıkış"
    };
    Fixture f;
    for (const auto& c : cases)
        f.record(c.opened);
    f.show();
    f.ana->switchExamType(ExamType::Sbs); // every label available
    EXPECT_TRUE(test::controlsInCommands(f.ana.get()).isEmpty())
        << test::controlsInCommands(f.ana.get()).join(", ").toStdString();
    for (const auto& c : cases) {
        f.opened.clear();
        // An opened window can leave the panels locked, as the constants window does below, so
        // each case starts from unlocked panels.
        f.ana->UnlockMainPanels();
        test::clickCommandGap(f.widget(c.caption));
        EXPECT_EQ(f.opened, QStringList{c.opened}) << c.caption;
    }
}

// Without the ÖSS number, the constants label opens nothing and shows no dialog. It clears the
// status text and leaves the panels enabled.
TEST(AnaOpeners, ConstantsWindowNeedsTheCheckedTypesNumber)
{
    ui::ScriptedDialogs dialogs;
    Fixture f;
    f.record(opener::frmSABITLER);
    f.record(opener::frmSabitSBS);
    f.show();
    f.ana->setStatusText("Sabitler");
    f.click("Label48");
    EXPECT_TRUE(f.opened.isEmpty());
    EXPECT_EQ(dialogs.count(), 0);
    EXPECT_EQ(f.ana->staLabel()->text(), "");
    EXPECT_TRUE(f.ana->Frame18()->isEnabled());

    f.ana->state().exam(ExamType::Oss).examNo = "3";
    // With the number set, the ÖSS constants opener runs and both panels stay locked until the
    // window unlocks them.
    f.click("Image22");
    EXPECT_EQ(f.opened, QStringList{opener::frmSABITLER});
    EXPECT_FALSE(f.ana->Frame18()->isEnabled()); // the window unlocks them when it closes
    EXPECT_FALSE(f.ana->Frame20()->isEnabled());
    f.ana->UnlockMainPanels();

    // Fen is tested against the shared Fen/SBS number.
    f.opened.clear();
    f.ana->switchExamType(ExamType::Fen);
    f.ana->state().exam(ExamType::Sbs).examNo = "8";
    f.ana->ShowConstantsForm();
    EXPECT_EQ(f.opened, QStringList{opener::frmSabitSBS});
}

// Topic entry needs the checked type's number: without it the user gets a message, and with it the
// YGS entry runs.
TEST(AnaOpeners, TopicWindowsAndMailSayWhenNoExamIsChosen)
{
    ui::ScriptedDialogs dialogs;
    Fixture f;
    for (const QString& name : {opener::KonuGiris, opener::KonuGirisY, opener::KonuDBS, opener::frmKonular,
                                opener::frmKonularY, opener::frmKonularDBS, opener::ePosta})
        f.record(name);
    f.show();

    f.ana->switchExamType(ExamType::Ygs);
    f.click("Label40");
    EXPECT_EQ(dialogs.texts(), QStringList{"Sınav no girilmedi"});
    EXPECT_TRUE(f.opened.isEmpty());
    f.ana->state().exam(ExamType::Ygs).examNo = "2";
    f.click("Label40");
    EXPECT_EQ(f.opened, QStringList{opener::KonuGirisY});
    f.ana->UnlockMainPanels();

    // The code editors need no number; ÖSS, LYS and TANI get none.
    f.opened.clear();
    // The code editor for YGS opens without any number. ÖSS, Lys2 and Tani run neither topic
    // window.
    f.click("Label15");
    EXPECT_EQ(f.opened, QStringList{opener::frmKonularY});
    f.opened.clear();
    for (ExamType type : {ExamType::Oss, ExamType::Lys2, ExamType::Tani}) {
        f.ana->switchExamType(type);
        f.ana->ShowTopicCodeEditor();
        f.ana->ShowTopicEntry();
    }
    EXPECT_TRUE(f.opened.isEmpty());

    // The mail window goes by the Fen/SBS number whatever type is checked.
    dialogs.clear();
    f.ana->switchExamType(ExamType::Oss);
    // The mail label is disabled under ÖSS, so the test enables it by hand. Its check uses the Fen
    // number even though ÖSS is checked.
    f.ana->Frame18()->findChild<QWidget*>("Label50(1)")->setEnabled(true);
    f.click("Label50(1)");
    EXPECT_EQ(dialogs.texts(), QStringList{"Sınav no girilmedi"});
    f.ana->state().exam(ExamType::Fen).examNo = "4";
    f.click("Label50(1)");
    EXPECT_EQ(f.opened, QStringList{opener::ePosta});
}

// DBS transfers into DBS with the student-number length, 8 here. Every other type gives 0 and
// width 5. DBS appears twice so that a return after other types shows the values are set anew at
// each preparation.
TEST(AnaOpeners, StudentTransferValues)
{
    const struct
    {
        ExamType type;
        int toDbs;
        int width;
    } cases[] = {{ExamType::Dbs, 1, 8},
                 {ExamType::Oss, 0, 5},
                 {ExamType::Dbs, 1, 8},
                 {ExamType::Fen, 0, 5},
                 {ExamType::Sbs, 0, 5}};
    Fixture f;
    f.record(opener::transfer);
    f.ana->state().settings.StudentNoLength = 8;
    f.ana->state().students.TransferToDbs = 1;
    // Types other than SBS and DBS import five-digit numbers into E_DERNO, also at first.
    f.ana->switchExamType(ExamType::Oss);
    f.ana->prepareStudentTransfer();
    EXPECT_EQ(f.ana->state().students.TransferToDbs, 0);
    EXPECT_EQ(f.ana->state().students.TransferNumberWidth, 5);
    for (const auto& c : cases) {
        f.ana->switchExamType(c.type);
        f.ana->prepareStudentTransfer();
        EXPECT_EQ(f.ana->state().students.TransferToDbs, c.toDbs);
        EXPECT_EQ(f.ana->state().students.TransferNumberWidth, c.width);
    }
}

// Each row gives, in order, the enabled state of the six buttons in the list below. The pane
// always opens at the top left, 2100 twips down, and Command80 closes it.
TEST(AnaOpeners, GraphPaneButtonsByType)
{
    // Command76(2), 76(1), 76(0), 77, 78, 79.
    const struct
    {
        ExamType type;
        const char* enabled;
    } cases[] = {{ExamType::Ygs, "111110"},
                 {ExamType::Dbs, "001011"},
                 {ExamType::Oss, "111111"},
                 {ExamType::Tani, "111111"}};
    const QStringList buttons = {"Command76(2)", "Command76(1)", "Command76(0)",
                                 "Command77",    "Command78",    "Command79"};
    Fixture f;
    f.show();
    for (const auto& c : cases) {
        f.ana->switchExamType(c.type);
        f.ana->showGraphsPane();
        QWidget* pane = f.widget("Frame22");
        EXPECT_TRUE(pane->isVisible());
        EXPECT_EQ(pane->pos(), QPoint(0, ui::twips(2100)));
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(f.widget(buttons[i])->isEnabled(), c.enabled[i] == '1') << buttons[i].toStdString();
        f.click("Command80");
        EXPECT_FALSE(pane->isVisible());
    }
    // The question-analysis pane; "Sıralama" in it does nothing.
    f.ana->switchExamType(ExamType::Oss);
    f.click("Label52");
    EXPECT_TRUE(f.widget("Frame21")->isVisible());
    // Clicking "Sıralama" neither closes the pane nor runs anything. Command71 closes the pane and
    // starts the general analysis.
    f.click("Label50(3)");
    EXPECT_TRUE(f.widget("Frame21")->isVisible());
    f.record(opener::StartGeneralQuestionAnalysis);
    f.click("Command71");
    EXPECT_FALSE(f.widget("Frame21")->isVisible());
    EXPECT_EQ(f.opened, QStringList{opener::StartGeneralQuestionAnalysis});
}

// A missing "lavrin" file gives the message, and a file that is not executable gives a second one.
// Once the file is executable, it starts with no message and the status text is cleared.
TEST(AnaOpeners, OpticalReaderProgramStartsDetachedOrIsReported)
{
    ui::ScriptedDialogs dialogs;
    Fixture f;
    f.ana->RunOpticalReaderProgram();
    EXPECT_EQ(dialogs.texts(), QStringList{"Optik Okuyucu Programı bulunamadı."});

    // A file that is not executable can't be started either.
    ASSERT_TRUE(test::writeBytes(f.folder.file("lavrin"), "#!/bin/sh\ntouch started\n"));
    f.ana->RunOpticalReaderProgram();
    EXPECT_EQ(dialogs.count(), 2);

    QFile::setPermissions(f.folder.file("lavrin"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    f.ana->setStatusText("Optik Okuyucu");
    f.ana->RunOpticalReaderProgram();
    EXPECT_EQ(dialogs.count(), 2);
    EXPECT_EQ(f.ana->staLabel()->text(), "");
    // Started in the program folder, without waiting for it.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(f.folder.file("started")), 30000);
}

// The close box is refused: close() returns false and the window stays visible. Both the exit
// caption and its icon run the quit handler, and only the end of the session hides the window.
TEST(AnaEnd, CloseBoxRefusedExitEndsAndSessionEndCloses)
{
    Fixture f;
    f.show();
    EXPECT_FALSE(f.ana->close());
    EXPECT_TRUE(f.ana->isVisible());
    EXPECT_TRUE(f.opened.isEmpty());

    f.click("Label45(0)");
    EXPECT_EQ(f.opened, QStringList{"quit"});
    f.opened.clear();
    f.click("Image17");
    EXPECT_EQ(f.opened, QStringList{"quit"});

    f.ana->endSession();
    EXPECT_FALSE(f.ana->isVisible());
}

TEST(AnaKeyGrid, AHandEditedKeyBoxSurvivesLaterActivations)
{
    Fixture f;
    auto* pane = new QFrame(f.ana->workArea());
    pane->setObjectName("Frame1(0)");
    auto* box = new QLineEdit(pane);
    ui::ControlArray<QLineEdit> boxes{"txtFields"};
    // The box sits at index 8 of the txtFields array that is registered with the ÖSS key pane.
    boxes.add(8, box);
    f.ana->registerPane(WorkPane::OssKey, pane, &boxes);
    f.show();

    // Nothing rewrites a key box when the main window is activated again.
    // A hand edit survives the main window's later activations.
    box->setText("EDCBA");
    QWidget other;
    other.show();
    // Marking another window active and then the main window simulates leaving the main window and
    // coming back to it.
    ui::ActivationTracker::instance().noteActive(&other);
    ui::ActivationTracker::instance().noteActive(f.ana.get());
    f.ana->activateWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(box->text(), "EDCBA");
}

// Themes live in per-name folders under the program folder, and the configured theme is applied at
// the first activation.
TEST(AnaTheme, ComboCopiesPicturesAndSettingsChangeAppliesOnce)
{
    Fixture f;
    const QString doga = themeFolder(f.folder.path(), "Doga");
    const QString kediler = themeFolder(f.folder.path(), "Kediler");
    ASSERT_TRUE(QDir().mkpath(doga));
    ASSERT_TRUE(QDir().mkpath(kediler));
    ASSERT_TRUE(writePicture(doga + "/resimoss.jpg", Qt::green));
    ASSERT_TRUE(writePicture(kediler + "/resimoss.jpg", Qt::blue));
    f.ana->state().settings.ThemeName = "Doga";
    f.show();
    // The configured theme is applied at the first activation.
    EXPECT_EQ(f.ana->Combo15()->currentText(), "Doga");
    EXPECT_GT(f.ana->Image14()->pixmap().toImage().pixelColor(3, 3).green(), 200);

    // The user's choice on the main window stays while child windows come and go.
    QTest::keyClick(f.ana->Combo15(), Qt::Key_Down);
    QCoreApplication::processEvents();
    ASSERT_EQ(f.ana->Combo15()->currentText(), "Kediler");
    // The test emits activated itself, so the combo's selection is applied the way a user's pick
    // would be.
    f.ana->Combo15()->activated(f.ana->Combo15()->currentIndex());
    EXPECT_GT(f.ana->Image14()->pixmap().toImage().pixelColor(3, 3).blue(), 200);
    QWidget other;
    other.show();
    ui::ActivationTracker::instance().noteActive(&other);
    ui::ActivationTracker::instance().noteActive(f.ana.get());
    QCoreApplication::processEvents();
    EXPECT_EQ(f.ana->Combo15()->currentText(), "Kediler");

    // The general settings changed the theme: applied when that window closes.
    f.record(opener::GenSabit);
    f.click("Label21");
    // Opening the general settings records the theme that was current at that moment. On close,
    // the theme is applied only if the setting differs from that record.
    EXPECT_EQ(f.ana->themeBeforeSettings(), "Doga");
    f.ana->state().settings.ThemeName = "Doga";
    f.ana->generalSettingsClosed();
    EXPECT_EQ(f.ana->Combo15()->currentText(), "Kediler"); // unchanged setting: user's choice stays
    f.click("Label21");
    f.ana->state().settings.ThemeName = "Kediler";
    writePicture(kediler + "/resimoss.jpg", Qt::red);
    f.ana->generalSettingsClosed();
    // The changed setting reads the theme's picture again, so the new red file shows.
    EXPECT_GT(f.ana->Image14()->pixmap().toImage().pixelColor(3, 3).red(), 200);
    // A name not in the list applies nothing.
    f.ana->setThemeText("Deniz");
    EXPECT_EQ(f.ana->Combo15()->currentText(), "Kediler");
}

TEST(AnaBilgi, ExplanationWindow)
{
    Bilgi window;
    EXPECT_EQ(window.windowTitle(), "Sınav açıklaması");
    const QString text = window.text()->toPlainText();
    EXPECT_TRUE(text.startsWith("Sayın Kullanıcı,"));
    for (const char* part :
         {"Yeni değerlendirme sistemi ile ilgili kısa bilgiler aşağıdadır:", "1. Aşama YGS sınavı",
          "2. Aşama LYS sınavları", "Tekrar edelim: ÖĞRENCİ NUMARALARI MUHAKKAK DOĞRU OLMALIDIR!", "2006"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
    EXPECT_TRUE(window.text()->isReadOnly());
    EXPECT_TRUE(window.okButton()->isDefault());
    window.show();
    QTest::mouseClick(window.okButton(), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
}

// The pane's destructor reads the shared state. The logged folder shows that the window destroys
// its panes while the state is still alive.
TEST(AnaEnd, PanesGoBeforeTheSharedState)
{
    // A pane that still reads the shared state when it is destroyed.
    struct Pane : QFrame
    {
        Pane(Ana& ana, QStringList* log) : QFrame(ana.workArea()), ana_(ana), log_(log) {}
        ~Pane() override { *log_ << ana_.state().programFolder; }
        Ana& ana_;
        QStringList* log_;
    };
    QStringList log;
    {
        Fixture f;
        // The pane's parent is the work area, so the window deletes it along with its children.
        new Pane(*f.ana, &log);
        f.ana->state().programFolder = "klasör";
    }
    EXPECT_EQ(log, QStringList{"klasör"});
}
