// The Fen/SBS constants window frmSabitSBS, and the openers of both windows.
#include "app/ana.h"
#include "constants/constantsopeners.h"
#include "constants/fenconstants.h"
#include "constants/ossconstants.h"
#include "constantsfixture.h"

#include <QApplication>
#include <QSignalSpy>

namespace kuta::constants {
namespace {

using test::type;

// sinav.ini of the general settings: grade 6 rows on lines 14-17 and 28, grade 7
// on 30-34; institution on 20; bounds on 23-26 and 40-43.
QStringList sinavIni()
{
    QStringList ini;
    for (int i = 1; i <= 60; ++i)
        ini << QStringLiteral("K%1=%1").arg(i);
    ini[13] = "FFen=10;5;10;50;1;1";
    ini[14] = "FMat=10;5;10;50;1;1";
    ini[15] = "FTur=10;5;10;50;1;1";
    ini[16] = "FSos=10;5;10;50;1;1";
    ini[27] = "FIng=10;5;10;50;1;1,1";
    ini[19] = "Dershane";
    ini[22] = "153";
    ini[23] = "357";
    ini[24] = "150";
    ini[25] = "350";
    ini[29] = "FFen=7;7;7;7;7;7";
    return ini;
}

// The base fixture supplies the state, the scripted dialogs, writeFile, rows, stored and addRow.
// It is combined here with gtest's Test so that TEST_F can be used.
struct FenWindow : test::ConstantsFixture, ::testing::Test
{
    std::unique_ptr<FenConstantsForm> form;

    // Every test starts with this sinav.ini on disk before any form opens.
    FenWindow() { writeFile("sinav.ini", sinavIni()); }
    // A second call replaces the form with a fresh one, so the window rereads whatever the earlier
    // save stored.
    void open(const QString& examNo = "5")
    {
        state.exam(app::ExamType::Fen).examNo = examNo;
        form = std::make_unique<FenConstantsForm>(state);
        form->reload();
    }
    QLineEdit* box(int i) { return form->txt(i); }
    QLineEdit* grid(int i) { return form->box("Text1", i); }
    bool saveEnabled() { return form->button("Command1")->isEnabled(); }
    // These are the boxes that gate the save button: boxes 0 to 3, the date box 5, the institution
    // box 6 and box 7. GateFormulaCaptionsAndKeys checks each one.
    void fillRequired()
    {
        for (int i : {0, 1, 2, 3})
            type(box(i), "20");
        type(box(5), "01.06.2026");
        type(box(6), "Kurum");
        type(box(7), "3");
    }
};

TEST_F(FenWindow, TheFirstExamStartsEmptyAndIsStoredBySaving)
{
    open();
    EXPECT_EQ(box(4)->text(), "5");
    EXPECT_TRUE(grid(0)->text().isEmpty()); // no defaults for the first exam
    // The sabit1 table gets no row for the exam until it is saved.
    EXPECT_EQ(rows("sabit1"), 0);
    EXPECT_FALSE(saveEnabled());

    fillRequired();
    ASSERT_TRUE(saveEnabled());
    // As the expectations below check, grid(0) is stored in fsap and grid(1) in Fort.
    type(grid(0), "12,5"); // Fen Bilgisi / Ortalama
    type(grid(1), "4");    // Fen Bilgisi / Sapma
    type(grid(29), "8");   // Yabancı Dil / Ortalama
    type(grid(24), "1,5"); // Yabancı Dil / TM Katsayı
    type(box(47), "350");
    // A remark of blanks only is stored as the single blank " ".
    type(box(50), "  ");
    ASSERT_TRUE(form->save());
    EXPECT_EQ(dialogs.count(), 0);
    EXPECT_EQ(stored("sabit1", "5", "fsap").toDouble(), 12.5);
    EXPECT_EQ(stored("sabit1", "5", "Fort").toDouble(), 4);
    EXPECT_EQ(stored("sabit1", "5", "isap").toDouble(), 8);
    EXPECT_EQ(stored("sabit1", "5", "ikat3").toDouble(), 1.5);
    EXPECT_EQ(stored("sabit1", "5", "EBMFASP").toDouble(), 350);
    EXPECT_EQ(stored("sabit1", "5", "Aciklama").toString(), " ");
    // A grid box left empty is stored as 0.
    EXPECT_EQ(stored("sabit1", "5", "ingss").toDouble(), 0); // zero-filled
    // Saving also fills the Sbs exam's details. The institution is upper-cased ("KURUM"), and the
    // counts get a leading blank (" 20"; an empty one becomes " 0").
    const app::ExamDetails& d = state.exam(app::ExamType::Sbs).details;
    EXPECT_EQ(d.institutionName, "KURUM");
    EXPECT_EQ(d.counts.Science, " 20");
    EXPECT_EQ(d.counts.English, " 0");

    open();
    EXPECT_EQ(grid(0)->text(), "12,5");
    EXPECT_EQ(grid(24)->text(), "1,5");
    // grid(23) was saved empty and is shown as "0" when reloaded.
    EXPECT_EQ(grid(23)->text(), "0"); // TM Katsayı shows 0 for empty
    EXPECT_EQ(box(47)->text(), "350");
    EXPECT_EQ(box(7)->text(), "3");
    EXPECT_TRUE(saveEnabled());
}

// An existing row for another exam makes exam 5 new among others, so it takes its defaults from
// the grade 6 ini rows rather than starting empty.
TEST_F(FenWindow, ANewExamAmongOthersStartsFromGradeSix)
{
    addRow("sabit1", {{"S_No", "1"}});
    open();
    EXPECT_EQ(rows("sabit1"), 1);
    EXPECT_EQ(grid(0)->text(), "10");
    EXPECT_EQ(grid(24)->text(), "1,1");
    EXPECT_EQ(box(6)->text(), "Dershane");
    EXPECT_EQ(box(44)->text(), "153");
    EXPECT_EQ(box(47)->text(), "350");
    EXPECT_TRUE(box(5)->text().isEmpty());
    // The caption is built from the first five values of "FFen=10;5;10;50;1;1": mean 10, deviation
    // 5, then 10, 50 and 1.
    EXPECT_EQ(form->label("Label1(0)")->text(), "((((f-10)/5)x10)+50)x1");
    form->button("Command6")->click(); // grade 7
    EXPECT_EQ(grid(0)->text(), "7");
    EXPECT_EQ(grid(23)->text(), "7");
}

TEST_F(FenWindow, GateFormulaCaptionsAndKeys)
{
    open();
    fillRequired();
    EXPECT_TRUE(saveEnabled());
    type(box(49), "");
    type(box(50), "");
    EXPECT_TRUE(saveEnabled()); // Y. Dil and the remark are not required
    // Each required box is emptied in turn, which must disable saving, and is then restored.
    for (int i : {0, 1, 2, 3, 5, 6, 7}) {
        const QString kept = box(i)->text();
        type(box(i), "");
        EXPECT_FALSE(saveEnabled()) << i;
        type(box(i), kept);
    }
    EXPECT_TRUE(saveEnabled());
    // Typing "1" and then "" makes sure the box actually changes to empty.
    type(grid(0), "1");
    type(grid(0), "");
    // With grid(0) to grid(4) empty, the caption keeps only its fixed characters.
    EXPECT_EQ(form->label("Label1(0)")->text(), "((((f-)/)x)+)x");
    type(grid(0), "12,5");
    type(grid(1), "4");
    type(grid(2), "10");
    type(grid(3), "50");
    type(grid(4), "1");
    EXPECT_EQ(form->label("Label1(0)")->text(), "((((f-12,5)/4)x10)+50)x1");
    // The remark is upper-cased and limited to 25 characters, even when set with setText.
    type(box(50), "ab");
    EXPECT_EQ(box(50)->text(), "AB");
    box(50)->setText(QString(40, 'X'));
    EXPECT_EQ(box(50)->text().size(), 25);
}

TEST_F(FenWindow, ABadDateOrNumberIsRefusedWithNothingStored)
{
    open();
    // The spy shows that a refused save does not close the window.
    QSignalSpy closed(form.get(), &ConstantsForm::closed);
    fillRequired();
    // 30 February is no date, so the date check refuses it.
    type(box(5), "30.02.2026");
    EXPECT_FALSE(form->save());
    EXPECT_EQ(dialogs.lastText(), badDateText());
    type(box(5), "01.06.2026");
    // grid(16) is the field named "Sosyal Sapma". A word is refused with one text, and a decimal
    // point is refused with another.
    type(grid(16), "on");
    EXPECT_FALSE(form->save());
    EXPECT_EQ(dialogs.lastText(), badNumberText("Sosyal Sapma"));
    type(grid(16), "4.5"); // a decimal point where the comma belongs
    EXPECT_FALSE(form->save());
    EXPECT_EQ(dialogs.lastText(), strayPointText("Sosyal Sapma"));
    // After all three refusals, no row exists and constantsFound stays false.
    EXPECT_EQ(rows("sabit1"), 0);
    EXPECT_FALSE(state.exam(app::ExamType::Fen).details.constantsFound);
    EXPECT_EQ(closed.count(), 0);
}

TEST_F(FenWindow, CalculatorsWriteAllFourBoundsOrNone)
{
    open();
    for (int i : {0, 1, 2, 3, 49})
        type(box(i), "20");
    writeFile("sinav.ini", sinavIni());
    // Command3 and then Command4 copy the ini bounds 153 and 357 into boxes 44 and 45. Command8
    // then rewrites boxes 45 and 47 from the form's values.
    form->button("Command3")->click();
    form->button("Command4")->click();
    EXPECT_EQ(box(44)->text(), "153");
    EXPECT_EQ(box(45)->text(), "357");
    form->button("Command8")->click();
    EXPECT_EQ(box(45)->text(), "346");
    EXPECT_EQ(box(47)->text(), "339");
    // A zero deviation in grid(6) makes Command4 fail with ZeroSapma naming "Matematik Sapma".
    // box(44) keeps the "1" typed just before, so no bound is written.
    type(grid(6), "0");
    type(box(44), "1");
    form->button("Command4")->click();
    EXPECT_EQ(dialogs.lastText(), calcFailureText(CalcOutcome::ZeroSapma, "Matematik Sapma"));
    EXPECT_EQ(box(44)->text(), "1");
}

TEST_F(FenWindow, OpenersLockThePanelsUntilTheWindowCloses)
{
    app::OpenerRegistry openers;
    registerConstantsOpeners(openers);
    auto owned = std::make_unique<app::AppState>();
    owned->programFolder = folder.path();
    // The shared state must load before Ana takes ownership of it.
    ASSERT_EQ(app::openSharedState(*owned), app::LoadResult::Loaded);
    app::Ana ana(std::move(owned), &openers);
    // An empty quit handler keeps closing windows from quitting the test application.
    ana.setQuitHandler([] {});
    struct Case
    {
        app::ExamType type;
        const char* window;
    };
    // The Oss exam type opens frmSABITLER and the Sbs type opens frmSabitSBS, both through the
    // same opener call.
    for (const Case& c : {Case{app::ExamType::Oss, "frmSABITLER"}, Case{app::ExamType::Sbs, "frmSabitSBS"}}) {
        ana.switchExamType(c.type);
        ana.state().exam(c.type).examNo = "3";
        ana.ShowConstantsForm();
        auto* form = ana.findChild<ConstantsForm*>(c.window);
        ASSERT_NE(form, nullptr) << c.window;
        EXPECT_TRUE(ana.panelLock().isLocked());
        // Escape closes the window and releases the panel lock at once. Deleting the window is
        // deferred.
        QTest::keyClick(form, Qt::Key_Escape);
        EXPECT_FALSE(ana.panelLock().isLocked());
        // Running the deferred deletes lets findChild return null once the window is gone.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(ana.findChild<ConstantsForm*>(c.window), nullptr);
    }
    ana.state().closeAll();
}

} // namespace
} // namespace kuta::constants

namespace kuta::constants {
namespace {

// KUTA_CONSTANTS_LOOK=<folder> keeps a picture of each window there, to look at.
TEST(ConstantsLook, Pictures)
{
    const QString out = qEnvironmentVariable("KUTA_CONSTANTS_LOOK");
    if (out.isEmpty())
        GTEST_SKIP() << "set KUTA_CONSTANTS_LOOK to a folder to keep the pictures";
    test::ConstantsFixture f;
    f.writeFile("sinav.ini", sinavIni());
    f.addRow("sabit1", {{"S_No", "1"}});
    f.state.exam(app::ExamType::Oss).examNo = "12";
    f.state.exam(app::ExamType::Fen).examNo = "5";
    OssConstantsForm oss(f.state);
    FenConstantsForm fen(f.state);
    // Each window is shown, reloaded and given 50 ms to paint before it is grabbed into a file
    // named after its objectName.
    for (ConstantsForm* form : {static_cast<ConstantsForm*>(&oss), static_cast<ConstantsForm*>(&fen)}) {
        form->show();
        form->reload();
        QTest::qWait(50);
        form->grab().save(QDir(out).filePath(form->objectName() + ".png"));
    }
    // A further picture of the Oss window is taken with Check1 checked.
    oss.check("Check1")->setChecked(true);
    oss.grab().save(QDir(out).filePath("frmSABITLER-kisayol.png"));
}

} // namespace
} // namespace kuta::constants
