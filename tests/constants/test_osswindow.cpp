// The ÖSS constants window frmSABITLER.
#include "constants/ossconstants.h"
#include "constantsfixture.h"

#include <QSignalSpy>

#include <optional>

namespace kuta::constants {
namespace {

using test::type;

// Every test builds its window over the fixture's shared state, so the database, the recorded
// dialogs and the helpers rows, stored, addRow and writeFile all act on the same exam data the
// window sees.
struct OssWindow : test::ConstantsFixture, ::testing::Test
{
    // Assigning a new form in open destroys the previous window, so a second open shows what was
    // stored rather than what was typed before.
    std::unique_ptr<OssConstantsForm> form;

    // The exam number is set before the form is built, so that reload reads that exam's sabit row,
    // if one exists, into the boxes.
    void open(const QString& examNo = "12")
    {
        state.exam(app::ExamType::Oss).examNo = examNo;
        form = std::make_unique<OssConstantsForm>(state);
        form->reload();
    }
    QLineEdit* box(int i) { return form->txt(i); }
    // Command1 is the save button, and its enabled state is the save gate that the step tables
    // below follow.
    bool saveEnabled() { return form->button("Command1")->isEnabled(); }
};

TEST_F(OssWindow, ANewExamGetsItsRowOnlyWhenSaved)
{
    open();
    // Box 14 shows the exam number and cannot be edited, while the total boxes 0 and 5 start at
    // "0" because the exam has no stored row yet.
    EXPECT_EQ(box(14)->text(), "12");
    EXPECT_FALSE(box(14)->isEnabled());
    EXPECT_EQ(box(0)->text(), "0");
    EXPECT_EQ(box(5)->text(), "0");
    EXPECT_FALSE(saveEnabled());
    EXPECT_EQ(rows("sabit"), 0); // opening stores nothing

    // Counts closed signals, so the test can check that one successful save closes the window
    // exactly once.
    QSignalSpy closed(form.get(), &ConstantsForm::closed);
    type(box(13), "01.06.2026");
    type(box(6), "30");
    type(box(1), "40");
    type(box(20), "12,5");
    type(box(19), "4");
    type(box(12), "Kurum");
    // Box 49 is emptied to show that an empty description is stored as a single blank, as the
    // Aciklama check below expects.
    type(box(49), "");
    // The totals follow the typing: box 6's 30 appears in box 5 and box 1's 40 in box 0, since
    // every other count is still zero.
    EXPECT_EQ(box(5)->text(), "30");
    EXPECT_EQ(box(0)->text(), "40");
    ASSERT_TRUE(saveEnabled());
    // The checked Check1 is stored as formulmu 1; on reopening, the checked box comes back
    // together with Frame1 hidden and Frame2 shown.
    form->check("Check1")->setChecked(true);
    ASSERT_TRUE(form->save());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(dialogs.count(), 0);

    EXPECT_EQ(rows("sabit"), 1);
    // Box 6 feeds TurSS, box 20's "12,5" is read with a decimal comma as 12.5, and box 12's
    // "Kurum" is stored upper-cased.
    EXPECT_EQ(stored("sabit", "12", "TurSS").toDouble(), 30);
    EXPECT_EQ(stored("sabit", "12", "TUR_ORT").toDouble(), 12.5);
    EXPECT_EQ(stored("sabit", "12", "Aciklama").toString(), " ");
    EXPECT_EQ(stored("sabit", "12", "der_adi").toString(), "KURUM");
    EXPECT_EQ(stored("sabit", "12", "tarih").toDateTime().date(), QDate(2026, 6, 1));
    EXPECT_EQ(stored("sabit", "12", "formulmu").toInt(), 1);
    EXPECT_EQ(stored("sabit", "12", "OobpSec").toInt(), 0);
    // Every question count is zero-filled, section 2 and geometry included.
    EXPECT_EQ(stored("sabit", "12", "geoss").toDouble(), 0);
    EXPECT_EQ(stored("sabit", "12", "Mat2").toDouble(), 0);
    // An empty section-2 mean is stored empty.
    EXPECT_TRUE(stored("sabit", "12", "SOZ2_ORT").isNull());

    // A save also refreshes the shared exam details, where counts are kept as text with a leading
    // blank, so 30 becomes " 30".
    const app::ExamDetails& d = state.exam(app::ExamType::Oss).details;
    EXPECT_TRUE(d.constantsFound);
    EXPECT_EQ(d.institutionName, "KURUM");
    EXPECT_EQ(d.examDate, "01.06.2026");
    EXPECT_EQ(d.counts.Turkish, " 30");
    EXPECT_EQ(d.counts.Verbal1, " 30");

    // Opened again, the window shows the stored row.
    open();
    // This is a new form, so these values come from the stored row and not from the earlier
    // window's boxes.
    EXPECT_EQ(box(20)->text(), "12,5");
    EXPECT_EQ(box(13)->text(), "01.06.2026");
    EXPECT_EQ(box(81)->text(), ""); // the stored blank shows as an empty box
    // Box 80 was never typed and reads back as "0", unlike box 81, whose stored blank reads back
    // empty.
    EXPECT_EQ(box(80)->text(), "0");
    EXPECT_TRUE(form->check("Check1")->isChecked());
    EXPECT_FALSE(form->frame("Frame1")->isVisibleTo(form.get()));
    EXPECT_TRUE(form->frame("Frame2")->isVisibleTo(form.get()));
    EXPECT_TRUE(saveEnabled());
}

TEST_F(OssWindow, ChangeRuleKeepsTotalsAndTheSaveGate)
{
    open();
    struct Step
    {
        int box;
        const char* text;
        const char* total0;
        const char* total5;
        bool enabled;
    };
    // Each step types one box and then checks both totals and the gate. Box 0 adds up to 40 + 20 +
    // 15 + 13 = 88; lowering box 1 to 39 gives 39 + 20 + 15 + 13 + 12 = 99, which fits and reopens
    // the gate. The impossible "31.02.2026" blocks the save, and "1.6.2026" without leading zeros
    // is accepted.
    const Step steps[] = {
        {13, "01.06.2026", "0", "0", false}, // all counts empty
        {1, "40", "40", "0", true},           {80, "20", "60", "0", true},       {2, "15", "75", "0", true},
        {3, "13", "88", "0", true},           {4, "12", "10", "0", false}, // 100 is cut to "10" and blocks
        {1, "39", "99", "0", true},           {13, "", "99", "0", false},  // no date
        {13, "31.02.2026", "99", "0", false}, {13, "1.6.2026", "99", "0", true}, {6, "30", "99", "30", true},
    };
    for (const Step& s : steps) {
        type(box(s.box), s.text);
        EXPECT_EQ(box(0)->text(), s.total0) << s.box << " " << s.text;
        EXPECT_EQ(box(5)->text(), s.total5) << s.box << " " << s.text;
        EXPECT_EQ(saveEnabled(), s.enabled) << s.box << " " << s.text;
    }
    // Boxes 54 and 61 add up into box 53: 10 + 5 = 15.
    type(box(54), "10");
    type(box(61), "5");
    EXPECT_EQ(box(53)->text(), "15");
    // Box 12 is upper-cased while it is typed, not only when the row is saved.
    type(box(12), "abc");
    EXPECT_EQ(box(12)->text(), "ABC");
}

TEST_F(OssWindow, ABadBoxIsNamedAndNothingIsStored)
{
    open();
    type(box(13), "01.06.2026");
    type(box(6), "30");
    // "X" is not a number, yet the gate stays open; the save's own check refuses it and names the
    // box by its caption.
    type(box(66), "X");
    ASSERT_TRUE(saveEnabled());
    EXPECT_FALSE(form->save());
    EXPECT_EQ(dialogs.lastText(), badNumberText("Türkçe Sapma (2. Bölüm)"));
    // A refused save writes no row and leaves the shared details as they were.
    EXPECT_EQ(rows("sabit"), 0);
    EXPECT_FALSE(state.exam(app::ExamType::Oss).details.constantsFound);
    EXPECT_TRUE(state.exam(app::ExamType::Oss).details.institutionName.isEmpty());
}

// A "." that cannot group thousands is refused, naming its box: "1.5" typed for "1,5" would
// be read as 15 and change every score that uses it without a word.
TEST_F(OssWindow, APointThatCannotGroupThousandsIsRefused)
{
    struct Case
    {
        const char* typed;
        std::optional<double> stored; // none: refused
    } cases[] = {
        {"1.5", std::nullopt}, {"12.50", std::nullopt}, {"1.5000", std::nullopt}, {"1.", std::nullopt},
        {"1,5", 1.5},          {"1.500", 1500},         {"12,75", 12.75},
    };
    // In these cases a "." is taken as a thousands separator only when exactly three digits follow
    // it, so "1.500" stores 1500 while "1.5", "12.50", "1.5000" and "1." are refused; the comma is
    // the decimal mark, so "1,5" stores 1.5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Every case starts from an empty sabit table and a cleared dialog log, so the row count
        // and the last message belong to that case alone.
        ASSERT_TRUE(state.MainDb->execute("DELETE FROM sabit"));
        dialogs.clear();
        open();
        ASSERT_FALSE(form->check("Check1")->isChecked()); // Kısayol off: the deviations count
        type(box(13), "01.06.2026");
        type(box(6), "30");
        type(box(25), c.typed); // Fen Bilgisi Sapma, 1. Bölüm
        EXPECT_EQ(form->save(), c.stored.has_value());
        if (c.stored) {
            EXPECT_EQ(dialogs.count(), 0);
            EXPECT_EQ(stored("sabit", "12", "FEN_SAP").toDouble(), *c.stored);
        } else {
            EXPECT_EQ(dialogs.lastText(), strayPointText("Fen Bilgisi Sapma (1. Bölüm)"));
            EXPECT_EQ(rows("sabit"), 0);
        }
    }
    // The calculator refuses it too, and writes no bound.
    open();
    // The boxes come in pairs, and each first box gets 15 and each second box 5; the second boxes
    // include the deviation boxes 25, 66 and 70 named in the messages.
    const int inputs[] = {20, 19, 24, 23, 22, 21, 26, 25, 67, 66, 71, 70, 69, 68, 73, 72};
    for (int i = 0; i < 16; i += 2) {
        type(box(inputs[i]), "15");
        type(box(inputs[i + 1]), "5");
    }
    // The stray point replaces one deviation after every input is filled, so that box is the only
    // thing that can stop the calculation.
    type(box(25), "1.5");
    form->button("Command5")->click();
    EXPECT_EQ(dialogs.lastText(), calcFailureText(CalcOutcome::StrayPoint, "Fen Bilgisi Sapma (1. Bölüm)"));
    EXPECT_EQ(box(28)->text(), "0"); // as loaded
}

TEST_F(OssWindow, CheckBoxes)
{
    open();
    // Check2 governs box 11. Unchecking it clears the box to "0" and disables it, and checking it
    // again re-enables the box without bringing back the earlier 5.
    QCheckBox* extra = form->check("Check2");
    type(box(11), "5");
    extra->setChecked(true);
    EXPECT_TRUE(box(11)->isEnabled());
    extra->setChecked(false);
    EXPECT_EQ(box(11)->text(), "0");
    EXPECT_FALSE(box(11)->isEnabled());
    extra->setChecked(true);
    EXPECT_TRUE(box(11)->isEnabled());
    EXPECT_EQ(box(11)->text(), "0");
}

TEST_F(OssWindow, ActivationKeepsEditsOfTheSameExamAndLoadsAnotherExam)
{
    // A stored row for exam 7 with only TurSS filled: box 6 shows TurSS, and the missing date
    // loads as an empty box.
    addRow("sabit", {{"S_No", "7"}, {"TurSS", 25.0}});
    open("7");
    EXPECT_EQ(box(6)->text(), "25");
    EXPECT_EQ(box(13)->text(), "");
    type(box(6), "33");
    form->reload(); // back from another window, same exam
    EXPECT_EQ(box(6)->text(), "33");
    // A different exam number makes reload drop the typing and load that exam, here a new one that
    // has no row.
    state.exam(app::ExamType::Oss).examNo = "12";
    form->reload();
    EXPECT_EQ(box(14)->text(), "12");
    state.exam(app::ExamType::Oss).examNo = "7";
    form->reload();
    // Returning to exam 7 reloads its stored row, so the typed 33 is gone and the null count in
    // box 1 shows "0".
    EXPECT_EQ(box(6)->text(), "25");
    EXPECT_EQ(box(1)->text(), "0");
}

TEST_F(OssWindow, HesaplaFillsTheBoundsOrNamesTheBoxThatStopsIt)
{
    open();
    // Every pair gets 15 and 5, and with those inputs each low-bound box ends at "44" and each
    // high-bound box at "176".
    const int inputs[] = {20, 19, 24, 23, 22, 21, 26, 25, 67, 66, 71, 70, 69, 68, 73, 72};
    for (int i = 0; i < 16; i += 2) {
        type(box(inputs[i]), "15");
        type(box(inputs[i + 1]), "5");
    }
    form->button("Command5")->click();
    for (int b : ossLowBoxes())
        EXPECT_EQ(box(b)->text(), "44");
    for (int b : ossHighBoxes())
        EXPECT_EQ(box(b)->text(), "176");
    // Setting deviation box 70 to zero stops the calculation with a message that names that box.
    // The bound boxes keep their texts, so the typed 1 in box 27 and the earlier 44 in box 28 both
    // remain.
    type(box(70), "0");
    type(box(27), "1");
    form->button("Command5")->click();
    EXPECT_EQ(dialogs.lastText(), calcFailureText(CalcOutcome::ZeroSapma, "Sosyal Sapma (2. Bölüm)"));
    EXPECT_EQ(box(27)->text(), "1");
    EXPECT_EQ(box(28)->text(), "44");
}

TEST_F(OssWindow, DefaultsFromSinavIni)
{
    QStringList ini;
    for (int i = 1; i <= 60; ++i)
        ini << QStringLiteral("K%1=%1;%1,5;3;4;5;6").arg(i);
    ini[19] = "Dershane";
    writeFile("sinav.ini", ini);
    open();
    form->button("Command3")->click();
    EXPECT_EQ(dialogs.count(), 0);
    EXPECT_EQ(box(16)->text(), "2");
    EXPECT_EQ(box(15)->text(), "2,5;3;"); // the last value keeps the rest, cut to 6
    EXPECT_EQ(box(27)->text(), "18");
    EXPECT_EQ(box(12)->text(), "Dershane");
    EXPECT_EQ(box(47)->text(), "5;6");

    // A short file: a message, and the boxes of its missing lines stay.
    writeFile("sinav.ini", ini.mid(0, 5));
    // Box 26 gets a value that a five-line file cannot overwrite, which lets the test see that
    // missing lines leave their boxes alone.
    type(box(26), "77");
    form->button("Command3")->click();
    EXPECT_TRUE(dialogs.lastText().contains("sinav.ini"));
    EXPECT_EQ(box(26)->text(), "77");
    // A missing file gives a second message and again leaves every box as it was.
    QFile::remove(folder.file("sinav.ini"));
    form->button("Command3")->click();
    EXPECT_EQ(dialogs.count(), 2);
    EXPECT_EQ(box(16)->text(), "2");

    // The one line a new installation writes: the sets come from Genel Sabitler.
    writeFile("sinav.ini", {"Ossfen=1"});
    // A file holding only that one line brings a message pointing to Genel Sabitler and changes no
    // box.
    form->button("Command3")->click();
    EXPECT_EQ(dialogs.lastText(), "Varsayılan değerler Genel Sabitler penceresinde girilmemiş.");
    EXPECT_EQ(box(16)->text(), "2");
    EXPECT_EQ(box(26)->text(), "77");
}

} // namespace
} // namespace kuta::constants

namespace kuta::constants {
namespace {

TEST_F(OssWindow, EnterSavesOnlyWhenEnabledAndEscClosesWithoutSaving)
{
    open();
    form->show();
    QSignalSpy closed(form.get(), &ConstantsForm::closed);
    type(box(6), "30");
    QTest::keyClick(box(6), Qt::Key_Return); // no date yet: the save is disabled
    EXPECT_EQ(rows("sabit"), 0);
    EXPECT_EQ(closed.count(), 0);
    type(box(13), "01.06.2026");
    // Escape closes the window through the closed signal without storing anything, even though the
    // gate is now open.
    QTest::keyClick(box(13), Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(rows("sabit"), 0);

    // A fresh window is needed, because Escape closed the first one.
    open();
    form->show();
    type(box(6), "30");
    type(box(13), "01.06.2026");
    // With the gate open, the keypad Enter key saves, just as Return would.
    QTest::keyClick(box(13), Qt::Key_Enter);
    EXPECT_EQ(stored("sabit", "12", "TurSS").toDouble(), 30);
}

} // namespace
} // namespace kuta::constants
