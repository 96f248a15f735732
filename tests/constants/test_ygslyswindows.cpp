// The YGS constants window frmSABITY and the LYS constants windows frmSABITL1..4.
#include "constants/lysconstants.h"
#include "constants/ygsconstants.h"
#include "constantsfixture.h"

#include <QSignalSpy>

namespace kuta::constants {
namespace {

using app::ExamType;
using test::type;

// A sinav.ini of 20 lines whose line 20 is the institution.
QStringList iniUpToInstitution(const QString& institution)
{
    QStringList lines{"Ossfen=1"};
    while (lines.size() < 19)
        lines << QStringLiteral("K=1;2");
    lines << institution;
    return lines;
}

struct YgsWindow : test::ConstantsFixture, ::testing::Test
{
    std::unique_ptr<YgsConstantsForm> form;

    void open(const QString& examNo = "12")
    {
        // The YGS exam number is set before the form is built, so reload reads that exam's sabit2
        // row.
        state.exam(ExamType::Ygs).examNo = examNo;
        form = std::make_unique<YgsConstantsForm>(state);
        form->reload();
    }
    QLineEdit* box(int i) { return form->txt(i); }
    bool saveEnabled() { return form->button("Command1")->isEnabled(); }
    // Reads one field of exam 12's stored sabit2 row.
    QVariant row(const QString& field) { return stored("sabit2", "12", field); }
};

TEST_F(YgsWindow, ANewExamIsStoredByItsFirstSaveOnly)
{
    writeFile("sinav.ini", iniUpToInstitution("ÖZEL DERSHANE"));
    open();
    EXPECT_EQ(box(14)->text(), "12");
    EXPECT_EQ(box(12)->text(), "ÖZEL DERSHANE");
    EXPECT_EQ(box(13)->text(), "");
    EXPECT_EQ(box(1)->text(), "");
    // A fresh window selects the second formula option.
    EXPECT_TRUE(form->formulas().option(1)->isChecked());
    EXPECT_FALSE(saveEnabled());
    EXPECT_EQ(rows("sabit2"), 0); // opening stores nothing

    QSignalSpy closed(form.get(), &ConstantsForm::closed);
    type(box(13), "01.03.2026");
    type(box(1), "30");
    type(box(11), "10");
    type(box(4), "");
    type(box(6), "40");
    type(box(9), "5");
    // Box 15, filled only with blanks, is stored as a single blank.
    type(box(15), "  ");
    // The totals agree with 30 + 10 from boxes 1 and 11 and 40 + 5 from boxes 6 and 9.
    EXPECT_EQ(box(0)->text(), "40");
    EXPECT_EQ(box(5)->text(), "45");
    // Choosing the first option stores formulmu 0.
    form->formulas().option(0)->setChecked(true);
    ASSERT_TRUE(saveEnabled());
    ASSERT_TRUE(form->save());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(dialogs.count(), 0);

    EXPECT_EQ(rows("sabit2"), 1);
    // The totals are stored as well: box 0's numeric total in Say1ss and box 5's verbal total in
    // Soz1ss.
    EXPECT_EQ(row("Say1ss").toDouble(), 40);
    EXPECT_EQ(row("Soz1ss").toDouble(), 45);
    EXPECT_EQ(row("geoss").toDouble(), 10);
    EXPECT_TRUE(row("biyoss").isNull()); // an empty count stays empty
    EXPECT_TRUE(row("dy").isNull());
    EXPECT_EQ(row("Aciklama").toString(), " ");
    EXPECT_EQ(row("der_adi").toString(), "ÖZEL DERSHANE");
    EXPECT_EQ(row("formulmu").toInt(), 0);
    EXPECT_EQ(row("tarih").toDateTime().date(), QDate(2026, 3, 1));

    // The shared values are those of the stored row, as choosing the exam gives them.
    const app::ExamDetails& d = state.exam(ExamType::Ygs).details;
    EXPECT_TRUE(d.constantsFound);
    EXPECT_EQ(d.institutionName, "ÖZEL DERSHANE");
    EXPECT_EQ(d.examDate, "01.03.2026");
    // Counts keep a leading blank, but an empty count stays an empty string rather than " ".
    EXPECT_EQ(d.counts.Math, " 30");
    EXPECT_EQ(d.counts.Numeric1, " 40");
    EXPECT_EQ(d.counts.Philosophy, " 5");
    EXPECT_EQ(d.counts.Biology, "");

    // Opened again: the stored row, sinav.ini not read again.
    writeFile("sinav.ini", iniUpToInstitution("BAŞKA"));
    // The file now names another institution, but reopening reads the stored row, where the empty
    // counts now read back as "0".
    open();
    EXPECT_EQ(box(12)->text(), "ÖZEL DERSHANE");
    EXPECT_EQ(box(15)->text(), ""); // the stored blank shows as an empty box
    EXPECT_EQ(box(4)->text(), "0");
    EXPECT_EQ(box(10)->text(), "0");
    EXPECT_EQ(box(0)->text(), "40");
    EXPECT_TRUE(form->formulas().option(0)->isChecked());
    EXPECT_TRUE(saveEnabled());
}

TEST_F(YgsWindow, ASinavIniWithoutLine20OffersNoInstitution)
{
    for (const QStringList& lines : {QStringList{"Ossfen=1"}, iniUpToInstitution("X").mid(0, 19)}) {
        writeFile("sinav.ini", lines);
        open();
        EXPECT_EQ(box(12)->text(), ""); // never the file's last line
    }
    QFile::remove(folder.file("sinav.ini"));
    open();
    EXPECT_EQ(box(12)->text(), "");
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(YgsWindow, TotalsAndTheSaveGate)
{
    open();
    struct Step
    {
        int box;
        const char* text;
        const char* numeric;
        const char* verbal;
        bool enabled;
    };
    // The gate needs a valid date and some count box filled. Letters in box 1 count as 0 toward
    // the total. Emptying box 6 drops the verbal total to 0, while box 1's 35 keeps the gate open.
    // An impossible or empty date closes it, and emptying box 1 as well closes it again.
    const Step steps[] = {
        {13, "01.03.2026", "0", "0", false},                              // every count empty
        {6, "40", "0", "40", true},           {1, "AB", "0", "40", true}, // letters count 0
        {1, "35", "35", "40", true},          {6, "", "35", "0", true},
        {13, "31.02.2026", "35", "0", false}, {13, "", "35", "0", false},
        {13, "1.3.2026", "35", "0", true},    {1, "", "0", "0", false},
    };
    for (const Step& s : steps) {
        type(box(s.box), s.text);
        EXPECT_EQ(box(0)->text(), s.numeric) << s.box << " " << s.text;
        EXPECT_EQ(box(5)->text(), s.verbal) << s.box << " " << s.text;
        EXPECT_EQ(saveEnabled(), s.enabled) << s.box << " " << s.text;
    }
    // The total box 0 and the exam-number box 14 cannot be edited.
    EXPECT_FALSE(box(0)->isEnabled());
    EXPECT_FALSE(box(14)->isEnabled());
    type(box(12), "kurum");
    EXPECT_EQ(box(12)->text(), "KURUM");
}

TEST_F(YgsWindow, BadBoxesAreNamedAndNothingIsStored)
{
    open();
    type(box(13), "01.03.2026");
    type(box(6), "40");
    struct Case
    {
        int box;
        const char* text;
        QString message;
    };
    // Letters, a minus sign and a trailing comma are refused in a count with a message that
    // carries the limit 99, and box 10 must be a number.
    const Case cases[] = {
        {1, "AB", badCountText("Matematik Soru Sayısı", 99)},
        {1, "-5", badCountText("Matematik Soru Sayısı", 99)},
        {7, "2,", badCountText("Tarih Soru Sayısı", 99)},
        {10, "X", badNumberText("Kaç Yanlış 1 Doğruyu Götürsün?")},
    };
    for (const Case& c : cases) {
        // The old text is put back after each case, so every failure comes from its own box and
        // the final save succeeds.
        const QString before = box(c.box)->text();
        type(box(c.box), c.text);
        ASSERT_TRUE(saveEnabled()) << c.text;
        EXPECT_FALSE(form->save());
        EXPECT_EQ(dialogs.lastText(), c.message);
        EXPECT_EQ(rows("sabit2"), 0);
        EXPECT_FALSE(state.exam(ExamType::Ygs).details.constantsFound);
        type(box(c.box), before);
    }
    EXPECT_TRUE(form->save());
}

TEST_F(YgsWindow, ReturningKeepsTypingAndStoredValuesSelectTheOption)
{
    // A stored formulmu of 0 selects the first option, and box 0 shows the stored MatSS as its
    // total.
    addRow("sabit2", {{"S_No", "12"}, {"MatSS", 25.0}, {"formulmu", 0}});
    open();
    EXPECT_EQ(box(1)->text(), "25");
    EXPECT_EQ(box(0)->text(), "25");
    EXPECT_EQ(box(6)->text(), "0");
    EXPECT_EQ(box(13)->text(), "");
    EXPECT_TRUE(form->formulas().option(0)->isChecked());
    type(box(1), "33");
    form->reload(); // back from another window of the program
    EXPECT_EQ(box(1)->text(), "33");

    // An empty formulmu leaves "Kısayol Formül" of a fresh window.
    addRow("sabit2", {{"S_No", "13"}});
    // A row whose formulmu is null leaves the second option selected, and saving writes 1 into
    // exam 13's row beside exam 12's.
    open("13");
    EXPECT_TRUE(form->formulas().option(1)->isChecked());
    type(box(13), "02.03.2026");
    type(box(6), "1");
    ASSERT_TRUE(form->save());
    EXPECT_EQ(stored("sabit2", "13", "formulmu").toInt(), 1);
    EXPECT_EQ(rows("sabit2"), 2);
}

TEST_F(YgsWindow, TheWindowSavesIntoTheExamItOpenedWith)
{
    open();
    type(box(13), "01.03.2026");
    type(box(6), "40");
    // The exam-type menu moves on while the window is open.
    state.checkedExamType = ExamType::Oss;
    // Moving the exam-type choice and the ÖSS number does not redirect the save: it still goes
    // into sabit2 for YGS exam 12, and sabit stays empty.
    state.exam(ExamType::Oss).examNo = "5";
    ASSERT_TRUE(form->save());
    EXPECT_EQ(row("TurSS").toDouble(), 40);
    EXPECT_EQ(rows("sabit"), 0);

    // Another YGS number now current: the window refuses rather than write it.
    open();
    // The current YGS number changes to 14 after the window opened, so the save refuses with the
    // no-exam message instead of writing to either number, and exam 12 keeps its 40.
    type(box(6), "41");
    state.exam(ExamType::Ygs).examNo = "14";
    EXPECT_FALSE(form->save());
    EXPECT_EQ(dialogs.lastText(), noExamText());
    EXPECT_EQ(row("TurSS").toDouble(), 40);
    EXPECT_EQ(rows("sabit2"), 1);
}

TEST_F(YgsWindow, AFailedStoreIsReportedAndTheWindowStaysOpen)
{
    open();
    form->show();
    QSignalSpy closed(form.get(), &ConstantsForm::closed);
    type(box(13), "01.03.2026");
    type(box(6), "40");
    // The database goes away under the window.
    state.MainDb->close();
    // Only the fixed start of the save-failed message is compared, since more text may follow it.
    EXPECT_FALSE(form->save());
    EXPECT_TRUE(dialogs.lastText().startsWith(saveFailedText("").trimmed()));
    // A failed store neither closes the window nor marks the exam's constants as found.
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(state.exam(ExamType::Ygs).details.constantsFound);
}

TEST_F(YgsWindow, EnterSavesOnlyWhenEnabledAndEscLeaves)
{
    open();
    form->show();
    QSignalSpy closed(form.get(), &ConstantsForm::closed);
    type(box(6), "40");
    QTest::keyClick(box(6), Qt::Key_Return); // no date: the save is disabled
    EXPECT_EQ(rows("sabit2"), 0);
    EXPECT_EQ(closed.count(), 0);
    type(box(13), "01.03.2026");
    // Escape leaves without storing, even though the date has just opened the gate.
    QTest::keyClick(box(13), Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(rows("sabit2"), 0);
}

// ------------------------------------------------------------------ LYS

struct LysWindow : test::ConstantsFixture, ::testing::Test
{
    std::unique_ptr<LysConstantsForm> form;

    // The member's exam number is set before the form is built, with "3" as the default.
    void open(ExamType type, const QString& examNo = "3")
    {
        state.exam(type).examNo = examNo;
        form = std::make_unique<LysConstantsForm>(state, type);
        form->reload();
    }
    QLineEdit* box(int i) { return form->txt(i); }
};

TEST_F(LysWindow, EachMemberEditsItsOwnTable)
{
    writeFile("sinav.ini", iniUpToInstitution("KURUM"));
    struct Case
    {
        ExamType type;
        const char* name;
        const char* table;
        QStringList fields;
        // Points to the shared count that the last field in fields feeds, so one check below works
        // for every member.
        QString app::QuestionCounts::*lastCount;
    };
    const Case cases[] = {
        {ExamType::Lys1, "frmSABITL1", "sabit3", {"MatSS", "GeoSS"}, &app::QuestionCounts::Geometry},
        {ExamType::Lys2, "frmSABITL2", "sabit4", {"FizSS", "KimSS", "BiySS"}, &app::QuestionCounts::Biology},
        {ExamType::Lys3, "frmSABITL3", "sabit5", {"TDESS", "CogSS"}, &app::QuestionCounts::Geography},
        {ExamType::Lys4,
         "frmSABITL4",
         "sabit6",
         {"TarSS", "Cog2SS", "FelSS"},
         &app::QuestionCounts::Philosophy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.type);
        EXPECT_EQ(form->objectName(), c.name);
        EXPECT_EQ(box(14)->text(), "3");
        EXPECT_EQ(box(12)->text(), "KURUM");
        // The formula choice decides nothing for LYS: the window offers none.
        EXPECT_EQ(form->findChild<QWidget*>("Frame1"), nullptr);
        EXPECT_EQ(form->findChild<QWidget*>("Option1(0)"), nullptr);
        EXPECT_EQ(form->findChild<QWidget*>("Option1(1)"), nullptr);
        EXPECT_EQ(box(0)->maxLength(), 3);
        EXPECT_EQ(box(1)->maxLength(), 2);
        // The count boxes run from 0 to size - 1, so the box just past the last field does not
        // exist.
        EXPECT_EQ(box(int(c.fields.size())), nullptr);
        EXPECT_FALSE(form->button("Command1")->isEnabled());
        EXPECT_EQ(rows(c.table), 0);

        type(box(13), "05.06.2026"); // the date alone opens the save
        EXPECT_TRUE(form->button("Command1")->isEnabled());
        // Count box i gets 40 + i, so LYS2 stores FizSS 40, KimSS 41 and BiySS 42.
        for (int i = 0; i < c.fields.size(); ++i)
            type(box(i), QString::number(40 + i));
        type(box(10), "4");
        // An older row's choice is stored back as 0.
        ASSERT_TRUE(state.MainDb->execute(QStringLiteral("UPDATE [%1] SET formulmu = 1").arg(c.table)));
        ASSERT_TRUE(form->save());
        for (int i = 0; i < c.fields.size(); ++i)
            EXPECT_EQ(stored(c.table, "3", c.fields[i]).toDouble(), 40 + i);
        EXPECT_EQ(stored(c.table, "3", "DY").toDouble(), 4);
        EXPECT_EQ(stored(c.table, "3", "formulmu").toInt(), 0);
        EXPECT_TRUE(stored(c.table, "3", "TABAN").isNull()); // fields of no box stay as they were
        const app::ExamDetails& d = state.exam(c.type).details;
        EXPECT_EQ(d.institutionName, "KURUM");
        EXPECT_EQ(d.examDate, "05.06.2026");
        // The last count as shared text: for LYS2, for example, BiySS 42 becomes " 42".
        EXPECT_EQ(d.counts.*c.lastCount, QStringLiteral(" %1").arg(40 + c.fields.size() - 1));

        // The reopened window shows the stored row, so box 0 reads back 40.
        open(c.type);
        EXPECT_EQ(box(0)->text(), "40");
    }
}

TEST_F(LysWindow, EmptyCountsSaveEmptyAndLettersAreRefused)
{
    open(ExamType::Lys2);
    type(box(13), "05.06.2026");
    ASSERT_TRUE(form->save()); // divisor and counts empty
    EXPECT_TRUE(stored("sabit4", "3", "FizSS").isNull());
    EXPECT_TRUE(stored("sabit4", "3", "DY").isNull());

    // A row with a TABAN value that no box shows, to check that saving leaves it in place.
    addRow("sabit4", {{"S_NO", "4"}, {"KimSS", 30.0}, {"TABAN", 100.0}});
    open(ExamType::Lys2, "4");
    EXPECT_EQ(box(1)->text(), "30");
    EXPECT_EQ(box(0)->text(), "0"); // an empty count shows 0
    type(box(13), "05.06.2026");
    // "3O" ends in the letter O, not a zero, so the count is refused and the stored 30 stays.
    type(box(1), "3O");
    EXPECT_FALSE(form->save());
    EXPECT_EQ(dialogs.lastText(), badCountText("Kimya Soru Sayısı", 99));
    EXPECT_EQ(stored("sabit4", "4", "KimSS").toDouble(), 30);
    type(box(1), "31");
    // A valid 31 saves over the 30, and TABAN keeps its 100.
    ASSERT_TRUE(form->save());
    EXPECT_EQ(stored("sabit4", "4", "KimSS").toDouble(), 31);
    EXPECT_EQ(stored("sabit4", "4", "TABAN").toDouble(), 100);
}

} // namespace
} // namespace kuta::constants
