// The TANI constants window TaniSabit.
#include "constants/taniconstants.h"
#include "constantsfixture.h"

#include "common/windowutil.h"

#include <QSignalSpy>

namespace kuta::constants {
namespace {

using app::ExamType;
using test::type;

// A 60-line sinav.ini whose line n is "Ln", the institution on line 20.
QStringList sinavIni(int lines = 60)
{
    QStringList out;
    for (int i = 1; i <= lines; ++i)
        out << QStringLiteral("L%1").arg(i);
    if (lines >= 20)
        out[19] = QStringLiteral("KURUM");
    return out;
}

struct TaniWindow : test::ConstantsFixture, ::testing::Test
{
    std::unique_ptr<TaniConstantsForm> form;
    // Box indices for each course's name, count and coefficient boxes, indexed from 0 for course
    // 1; the helpers below take 1-based course numbers.
    const TaniCourseBoxes& rowsOf = taniCourseBoxes();

    void open(const QString& examNo = "12")
    {
        // The TANI exam number is set before the form is built, so that reload loads that exam's
        // sabit7 row.
        state.exam(ExamType::Tani).examNo = examNo;
        form = std::make_unique<TaniConstantsForm>(state);
        form->reload();
    }
    QLineEdit* box(int i) { return form->txt(i); }
    QLineEdit* name(int course) { return box(rowsOf.name[size_t(course - 1)]); }
    QLineEdit* count(int course) { return box(rowsOf.count[size_t(course - 1)]); }
    QLineEdit* coefficient(int course) { return box(rowsOf.coefficient[size_t(course - 1)]); }
    bool saveEnabled() { return form->button("Command1")->isEnabled(); }
    // Reads one field of the stored sabit7 row for the given exam, exam 12 by default.
    QVariant row(const QString& field, const QString& examNo = "12")
    {
        return stored("sabit7", examNo, field);
    }
    // The six course-name boxes in course order, so whole name sets can be compared in one check.
    QStringList names()
    {
        QStringList out;
        for (int c = 1; c <= 6; ++c)
            out << name(c)->text();
        return out;
    }
};

TEST_F(TaniWindow, TheFirstExamStartsEmptyAndANewExamAmongOthersFromSetOne)
{
    // With no sabit7 row at all, the first exam starts with an empty institution and empty names,
    // even though sinav.ini is present.
    writeFile("sinav.ini", sinavIni());
    open();
    EXPECT_EQ(box(4)->text(), "12");
    EXPECT_FALSE(box(4)->isEnabled());
    EXPECT_EQ(box(6)->text(), "");
    EXPECT_EQ(names(), QStringList({"", "", "", "", "", ""}));
    EXPECT_FALSE(saveEnabled());
    EXPECT_EQ(rows("sabit7"), 0);

    addRow("sabit7", {{"S_NO", "3"}});
    open();
    EXPECT_EQ(box(6)->text(), "KURUM");
    EXPECT_EQ(names(), QStringList({"L49", "L50", "L51", "L52", "L57", "L58"}));
    EXPECT_EQ(count(1)->text(), "");
    EXPECT_FALSE(saveEnabled());
    EXPECT_EQ(rows("sabit7"), 1);
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(TaniWindow, TheSaveGateNeedsTheHeadingAndTheFirstCount)
{
    open();
    struct Step
    {
        int box;
        const char* text;
        bool enabled;
    };
    // The gate opens only when both the institution box 6 and course 1's count box 2 are filled.
    // Emptying box 1 has no effect, and the date and box 7 alone do not open it.
    const Step steps[] = {{5, "10.05.2026", false},
                          {6, "KURUM", false},
                          {7, "4", false},
                          {2, "20", true}, // course row 1's count
                          {1, "", true},
                          {6, "", false},
                          {6, "K", true},
                          {2, "", false}};
    for (const Step& s : steps) {
        type(box(s.box), s.text);
        EXPECT_EQ(saveEnabled(), s.enabled) << s.box << " " << s.text;
    }
}

TEST_F(TaniWindow, TheSaveStoresSixCoursesAndTheSharedValuesFromTheRow)
{
    open();
    QSignalSpy closed(form.get(), &ConstantsForm::closed);
    type(box(5), "10.05.2026");
    type(box(6), "kurum");
    type(box(7), "4");
    // Course 3 is left without a name to show how an empty name is stored. Each count is 10 + c
    // and each coefficient is "c,5", so course 2, for example, gets 12 and "2,5".
    const char* const names[6] = {"turkce", "matematik", "", "sosyal", "tarih", "cografya"};
    for (int c = 1; c <= 6; ++c) {
        type(name(c), names[c - 1]);
        type(count(c), QString::number(10 + c));
        type(coefficient(c), QStringLiteral("%1,5").arg(c));
    }
    ASSERT_TRUE(saveEnabled());
    ASSERT_TRUE(form->save());
    EXPECT_EQ(closed.count(), 1);

    EXPECT_EQ(rows("sabit7"), 1);
    // S_NO1 holds the exam number, and the institution and course names are stored upper-cased.
    EXPECT_EQ(row("S_NO1").toString(), "12");
    EXPECT_EQ(row("DER_ADI").toString(), "KURUM");
    EXPECT_EQ(row("Ders1").toString(), "TURKCE");
    EXPECT_EQ(row("Ders3").toString(), " "); // an empty name is one blank
    EXPECT_EQ(row("Ders6").toString(), "COGRAFYA");
    // The count field for each course; courses 5 and 6 go to Ce5SS and Ce6SS. Each "c,5"
    // coefficient is read with a decimal comma as c + 0.5.
    const char* const countFields[6] = {"TurSS", "MatSS", "FenSS", "SosSS", "Ce5SS", "Ce6SS"};
    for (int c = 1; c <= 6; ++c) {
        EXPECT_EQ(row(countFields[c - 1]).toDouble(), 10 + c);
        EXPECT_FLOAT_EQ(row(QStringLiteral("KAT%1").arg(c)).toFloat(), c + 0.5f);
    }
    EXPECT_EQ(row("DY").toDouble(), 4);

    // The shared details follow the stored row: names as stored, and counts as text with a leading
    // blank.
    const app::ExamDetails& d = state.exam(ExamType::Tani).details;
    EXPECT_TRUE(d.constantsFound);
    EXPECT_EQ(d.institutionName, "KURUM");
    EXPECT_EQ(d.examDate, "10.05.2026");
    EXPECT_EQ(d.courseNames[0], "TURKCE");
    EXPECT_EQ(d.courseNames[2], " ");
    EXPECT_EQ(d.courseNames[5], "COGRAFYA");
    EXPECT_EQ(d.counts.Turkish, " 11");
    EXPECT_EQ(d.counts.Social, " 14");
    EXPECT_EQ(d.counts.History, " 15"); // courses 5 and 6 as well
    EXPECT_EQ(d.counts.Geography, " 16");

    // On reopening, the stored institution and first count leave the gate open from the start.
    open();
    EXPECT_EQ(name(3)->text(), ""); // the stored blank shows as an empty box
    EXPECT_EQ(coefficient(2)->text(), "2,5");
    EXPECT_EQ(box(5)->text(), "10.05.2026");
    EXPECT_TRUE(saveEnabled());
}

TEST_F(TaniWindow, EmptyFieldsLoadAsEmptyNamesAndZeroNumbers)
{
    // A row with only the exam number, one name and one count, so every other field is null.
    addRow("sabit7", {{"S_NO", "12"}, {"Ders1", "FEN"}, {"TurSS", 20.0}});
    open();
    EXPECT_EQ(name(1)->text(), "FEN");
    EXPECT_EQ(name(2)->text(), ""); // a Null name is no "0"
    EXPECT_EQ(count(1)->text(), "20");
    EXPECT_EQ(count(5)->text(), "0");
    EXPECT_EQ(coefficient(6)->text(), "0");
    EXPECT_EQ(box(7)->text(), "0");
    EXPECT_EQ(box(5)->text(), "");
    EXPECT_EQ(box(6)->text(), "");
    // Typing and then reloading the same exam keeps the typed name instead of reloading the row.
    type(name(2), "ABC");
    form->reload(); // back from another window
    EXPECT_EQ(name(2)->text(), "ABC");
}

TEST_F(TaniWindow, HesaplaGivesOneHundredOverEachCount)
{
    open();
    // 100 / 20 = 5, 100 / 25 = 4, 100 / 40 = 2,5 and 100 / 30 = 3,33333333333333, all shown with a
    // decimal comma; an empty or zero count gives "0".
    const char* const counts[6] = {"20", "25", "", "0", "40", "30"};
    const char* const expected[6] = {"5", "4", "0", "0", "2,5", "3,33333333333333"};
    for (int c = 1; c <= 6; ++c) {
        type(name(c), "D");
        type(count(c), counts[c - 1]);
    }
    form->button("Command4")->click();
    for (int c = 1; c <= 6; ++c) {
        EXPECT_EQ(coefficient(c)->text(), expected[c - 1]) << c;
        EXPECT_EQ(coefficient(c)->cursorPosition(), 0) << c; // shown from its start
        EXPECT_EQ(name(c)->text(), "D");
        EXPECT_EQ(count(c)->text(), counts[c - 1]);
    }
    // The calculation only rewrites the coefficient boxes; nothing is stored.
    EXPECT_EQ(rows("sabit7"), 0);
}

TEST_F(TaniWindow, BadBoxesAreRefusedWithNothingStored)
{
    open();
    type(box(5), "10.05.2026");
    type(box(6), "K");
    type(box(7), "4");
    // These values open the gate, so each bad case below gets through to the save's own checks.
    type(count(1), "20");
    struct Case
    {
        QLineEdit* box;
        const char* text;
        QString message;
    };
    // Each case breaks a single box while the gate stays open: an impossible date, a coefficient
    // that is not a number, a count with a trailing comma, and a box 7 that is not a number. The
    // gate does not check the date, since the impossible date still leaves the save enabled.
    const Case cases[] = {
        {box(5), "31.02.2026", badDateText()},
        {coefficient(1), "a", badNumberText("1. Ders Katsayı")},
        {count(4), "2,", badCountText("4. Ders Soru Sayısı", 99)},
        {box(7), "x", badNumberText("Kaç Yanlış 1 Doğruyu Götürsün?")},
    };
    for (const Case& c : cases) {
        // The old text is put back after each case so the next case fails only on its own box; the
        // final save shows the restored form is accepted.
        const QString before = c.box->text();
        type(c.box, c.text);
        ASSERT_TRUE(saveEnabled());
        EXPECT_FALSE(form->save());
        EXPECT_EQ(dialogs.lastText(), c.message);
        EXPECT_EQ(rows("sabit7"), 0);
        EXPECT_FALSE(state.exam(ExamType::Tani).details.constantsFound);
        type(c.box, before);
    }
    EXPECT_TRUE(form->save());
}

// A line break pasted into a constants box comes in as a blank and is stored on one line.
TEST_F(TaniWindow, PastedLineBreakIsStoredAsABlank)
{
    open();
    form->show();
    type(box(5), "10.05.2026");
    type(box(7), "4");
    type(count(1), "20");
    // Both the institution box and a course-name box take the paste, and the CR LF pair becomes a
    // single blank.
    for (QLineEdit* pasted : {box(6), name(1)}) {
        pasted->setFocus();
        pasted->selectAll();
        test::paste(pasted, QStringLiteral("ATATÜRK\r\nLİSESİ"));
        EXPECT_EQ(pasted->text(), QStringLiteral("ATATÜRK LİSESİ"));
    }
    ASSERT_TRUE(form->save());
    EXPECT_EQ(row("DER_ADI").toString(), QStringLiteral("ATATÜRK LİSESİ"));
    EXPECT_EQ(row("Ders1").toString(), QStringLiteral("ATATÜRK LİSESİ"));
}

TEST_F(TaniWindow, DefaultSetsFromSinavIniAndAShortFile)
{
    writeFile("sinav.ini", sinavIni());
    open();
    form->button("Command6")->click();
    EXPECT_EQ(box(6)->text(), "KURUM");
    EXPECT_EQ(names(), QStringList({"L53", "L54", "L55", "L56", "L59", "L60"}));
    form->button("Command3")->click();
    EXPECT_EQ(names(), QStringList({"L49", "L50", "L51", "L52", "L57", "L58"}));
    EXPECT_EQ(dialogs.count(), 0);

    // A file that ends at line 54: the lines it has are taken, the rest stay, and
    // the user is told.
    writeFile("sinav.ini", sinavIni(54));
    form->button("Command6")->click();
    EXPECT_EQ(names(), QStringList({"L53", "L54", "L51", "L52", "L57", "L58"}));
    EXPECT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.lastText().contains("sinav.ini"));

    QFile::remove(folder.file("sinav.ini"));
    // Without the file, Command3 gives a second message and leaves every name as it was.
    form->button("Command3")->click();
    EXPECT_EQ(dialogs.count(), 2);
    EXPECT_EQ(names(), QStringList({"L53", "L54", "L51", "L52", "L57", "L58"}));
}

} // namespace
} // namespace kuta::constants
