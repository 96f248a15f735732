// Confirming an exam number in the main window's picker: the checks of the number,
// the details each exam type loads, the report key rows, and the fallbacks.
#include "examfixture.h"

#include "exams/examdetails.h"
#include "exams/examwidgets.h"
#include "platform/text/dates.h"

using namespace kuta;
using namespace kuta::test;
using app::ExamType;

// Each case goes through examNumberFromPickerText with the same entry list. A text equal to a list
// entry gives that entry's leading number, for example "1234  Genel" gives "1234". Any other text
// must be a bare number once trimmed, so "12    - 02.03.2026", which matches no entry, is refused.
TEST(ExamNumber, PickedAndTypedTextsGiveTrimmedNumbersOfOneToFourDigits)
{
    // The entries carry trailing and inner blanks, so the cases check that only the number before
    // the first blanks is kept.
    const QStringList entries{"12    - 01.03.2026  Deneme", "7   ", "1234  Genel", "5       - Matematik"};
    struct Case
    {
        const char* text;
        const char* number; // nullptr: refused
    };
    // The bounds are traced here: "0" and "9999" pass, and the five-digit "10000" fails. Signs,
    // decimals, letters, punctuation and inner blanks all fail.
    const Case cases[] = {
        {"12", "12"},
        {" 12 ", "12"},
        {"0", "0"},
        {"9999", "9999"},
        {"12    - 01.03.2026  Deneme", "12"},
        {"7   ", "7"},
        {"1234  Genel", "1234"},
        {"5       - Matematik", "5"},
        {"", nullptr},
        {"    ", nullptr},
        {"10000", nullptr},
        {"12345", nullptr},
        {"-1", nullptr},
        {"9999.5", nullptr},
        {"12ab", nullptr},
        {"abc", nullptr},
        {"1.2", nullptr},
        {"1!", nullptr},
        {"[1]", nullptr},
        {"12 3", nullptr},
        // A typed text that only looks like an entry is taken whole.
        {"12    - 02.03.2026", nullptr},
    };
    for (const Case& c : cases) {
        const auto number = exams::examNumberFromPickerText(QString::fromUtf8(c.text), entries);
        // A null expected number means the optional must be empty. Otherwise ASSERT_TRUE ends the
        // case before the empty optional would be dereferenced.
        if (c.number) {
            ASSERT_TRUE(number.has_value()) << c.text;
            EXPECT_EQ(*number, QString::fromUtf8(c.number)) << c.text;
        } else {
            EXPECT_FALSE(number.has_value()) << c.text;
        }
    }
}

// Numbers and numeric strings get one leading blank, as 40 gives " 40" and "25" gives " 25". A
// minus sign takes that place, as in "-2". Null, empty and non-numeric values give "". Dates are
// written as two-digit day and month, then the year.
TEST(ExamNumber, CountAndDateTexts)
{
    EXPECT_EQ(exams::countText(40.0), " 40");
    EXPECT_EQ(exams::countText(0), " 0");
    EXPECT_EQ(exams::countText(-2.0), "-2");
    EXPECT_EQ(exams::countText(QVariant()), "");
    EXPECT_EQ(exams::countText(QString()), "");
    EXPECT_EQ(exams::countText(QStringLiteral("x")), "");
    EXPECT_EQ(exams::countText(QStringLiteral("25")), " 25");
    EXPECT_EQ(exams::dateText(day(2026, 3, 1)), "01.03.2026");
    EXPECT_EQ(exams::dateText(QVariant()), "");
}

namespace {

// Seeds rows for several exam types in the main and DBS databases. Each test then confirms a
// number and compares the loaded details with these values.
struct ConfirmFixture : ExamFixture
{
    ConfirmFixture()
    {
        // ÖSS exam 12 with a key; exam 3 (an earlier date) without a description.
        addRow(mainDb(), "sabit",
               {{"S_No", "12"},
                {"tarih", day(2026, 3, 1)},
                {"der_adi", "Fen Lisesi"},
                {"Aciklama", "Deneme"},
                {"MatSS", 40},
                {"Soz1ss", 40},
                {"Mat2", 0}});
        addRow(mainDb(), "sabit",
               {{"S_No", "3"}, {"tarih", day(2026, 1, 5)}, {"der_adi", "Anadolu"}, {"MatSS", 30}});
        // The key row exists only for exam 12, so exam 3 has constants but no key.
        addRow(mainDb(), "Cevap", {{"S_No", "12"}, {"Tur1A", "ABCDE"}, {"Mat2B", "CCC"}});
        // YGS exam 12.
        addRow(mainDb(), "sabit2",
               {{"S_No", "12"}, {"der_adi", "YGS Kurumu"}, {"MatSS", 40}, {"Soz1ss", 40}, {"TurSS", 0}});
        addRow(mainDb(), "cevap2", {{"S_No", "12"}, {"Tur1A", "AAAA"}, {"Fen1E", "EEEE"}});
        // Fen/SBS exam 7: no date, no Matematik count, a key without Sosyal B.
        addRow(mainDb(), "sabit1",
               {{"S_No", "7"},
                {"der_adi", "İlköğretim"},
                {"FenSS", 20},
                {"TurSS", 20},
                {"SosSS", 20},
                {"ingss", 10}});
        addRow(mainDb(), "cevap1", {{"S_No", "7"}, {"FenCevA", "ABCD"}, {"MatCevB", "DCBA"}});
        // LYS2 exam 4.
        addRow(mainDb(), "sabit4",
               {{"S_NO", "4"},
                {"TARIH", day(2026, 6, 20)},
                {"DER_ADI", "Dershane"},
                {"FizSS", 30},
                {"KimSS", 30}});
        // DBS exam 12, evaluated (its result table exists), and exam 5.
        addRow(dbsDb(), "sabit",
               {{"S_No", "12"},
                {"tarih", day(2026, 4, 2)},
                {"der_adi", "Okul"},
                {"Ders1", "Türkçe Dil"},
                {"Ders2", "bilgisi"},
                {"SosSS", 25},
                {"B", 1},
                {"Ders8", "Ara sınav"}});
        addRow(dbsDb(), "sabit",
               {{"S_No", "5"}, {"tarih", day(2026, 2, 2)}, {"Ders2", "Yalnız ikinci"}, {"B", 2}});
        addRow(dbsDb(), "Cevap",
               {{"S_No", "12"}, {"sozel_a", "ABCDABCD"}, {"sozel_b", "BBBB"}, {"sozel_a1", "FFF"}});
        // Exam 12's result table is made before any confirmation. The DBS test later expects it to
        // carry a GrupNo index, and exam 5, which has no such table, gets none.
        db::ops::createTableWhenMissing(dbsDb(), db::dbsResultLayout("oss12"));
        // TANI exam 9 with four courses.
        addRow(mainDb(), "sabit7",
               {{"S_NO", "9"},
                {"DER_ADI", "Tanı Kurumu"},
                {"MatSS", 20},
                {"TurSS", 0},
                {"FenSS", 15},
                {"SosSS", 10},
                {"Ders1", "Türkçe"},
                {"Ders2", "Matematik"},
                {"Ders4", "Sosyal"}});
    }

    // Returns a reference into the fixture state, so it always shows what the latest confirmation
    // of that type loaded.
    const app::ExamDetails& details(ExamType type) { return state().exam(type).details; }
};

// The expected date for exams whose constants row has no date: the Fen and TANI tests expect the
// current date in short form.
QString today()
{
    return text::formatShortDate(QDate::currentDate());
}

} // namespace

// Each exam type: a picked and a typed number reach the same exam, and the type's
// details, the caption and its report key row follow the exam's rows.
TEST(ExamConfirm, OssLoadsTheRowIntoItsDetailsAndTheReportKeyRow)
{
    ConfirmFixture f;
    f.confirmPicked(ExamType::Oss, 1); // entries in date order: 3, then 12
    EXPECT_FALSE(f.pickerVisible());
    EXPECT_EQ(f.state().exam(ExamType::Oss).examNo, "12");
    // The caption joins the type word, the number and, after " : ", the description.
    EXPECT_EQ(f.ana->windowTitle(), "ÖSS  Sınav no: 12 : Deneme");

    const auto& d = f.details(ExamType::Oss);
    EXPECT_TRUE(d.constantsFound);
    EXPECT_TRUE(d.keyFound);
    EXPECT_EQ(d.institutionName, "Fen Lisesi");
    EXPECT_EQ(d.examDate, "01.03.2026");
    EXPECT_EQ(d.description, "Deneme");
    EXPECT_EQ(d.counts.Math, " 40");
    EXPECT_EQ(d.counts.Verbal1, " 40");
    EXPECT_EQ(d.counts.Math2, " 0");
    EXPECT_EQ(d.counts.Geometry, "");
    EXPECT_EQ(d.key("Tur1A"), "ABCDE");
    EXPECT_EQ(d.key("Fen2E"), "");
    // keys has 40 entries, although the Cevap row fills only Tur1A and Mat2B.
    EXPECT_EQ(d.keys.size(), 40);

    // The report key row: keys, and the counts it carries (not Soz1ss).
    EXPECT_EQ(firstRowValue(f.mainDb(), "GeciciCevap", "Tur1A").toString(), "ABCDE");
    EXPECT_EQ(firstRowValue(f.mainDb(), "GeciciCevap", "Mat2B").toString(), "CCC");
    // The report row stores counts as count texts, so MatSS holds " 40". Soz1ss, though set in the
    // constants row, is not among the columns checked here.
    EXPECT_EQ(firstRowValue(f.mainDb(), "GeciciCevap", "MatSS").toString(), " 40");
    EXPECT_EQ(firstRowValue(f.mainDb(), "GeciciCevap", "Mat2").toString(), " 0");
    // Empty, because the constants row has no geometry count; this matches counts.Geometry.
    EXPECT_EQ(firstRowValue(f.mainDb(), "GeciciCevap", "geoss").toString(), "");

    // The same exam typed: the same number, no blanks kept.
    f.confirmTyped(ExamType::Oss, "12");
    EXPECT_EQ(f.state().exam(ExamType::Oss).examNo, "12");
    EXPECT_TRUE(f.details(ExamType::Oss).constantsFound);
}

// Confirming YGS after ÖSS rewrites the shared GeciciCevap row for YGS alone and creates the
// KonuY12 topic table. With no date in its row, the YGS date stays "". By contrast, the Fen and
// TANI tests fall back to today.
TEST(ExamConfirm, YgsCreatesItsTopicMapAndTakesOverTheReportKeyRow)
{
    ConfirmFixture f;
    f.confirmTyped(ExamType::Oss, "12");
    f.confirmTyped(ExamType::Ygs, "12");
    EXPECT_TRUE(f.mainDb()->tableExists("KonuY12"));
    EXPECT_EQ(f.ana->windowTitle(), "YGS  Sınav no: 12 : ");
    const auto& d = f.details(ExamType::Ygs);
    EXPECT_EQ(d.institutionName, "YGS Kurumu");
    EXPECT_EQ(d.examDate, "");
    EXPECT_EQ(d.counts.Math, " 40");
    EXPECT_EQ(d.counts.Turkish, " 0");
    EXPECT_EQ(d.counts.Verbal1, " 40");
    EXPECT_EQ(d.keys.size(), 20);
    EXPECT_EQ(d.key("Fen1E"), "EEEE");

    // The row holds the YGS exam alone: its keys and counts, nothing of ÖSS part 2.
    EXPECT_EQ(firstRowValue(f.mainDb(), "GeciciCevap", "Tur1A").toString(), "AAAA");
    EXPECT_EQ(firstRowValue(f.mainDb(), "GeciciCevap", "TurSS").toString(), " 0");
    // The ÖSS-only key column Mat2B reads back null, while the count column Mat2 reads back as
    // empty text.
    EXPECT_TRUE(firstRowValue(f.mainDb(), "GeciciCevap", "Mat2B").isNull());
    EXPECT_EQ(firstRowValue(f.mainDb(), "GeciciCevap", "Mat2").toString(), "");

    // The ÖSS exam keeps its own details.
    EXPECT_EQ(f.details(ExamType::Oss).institutionName, "Fen Lisesi");
    EXPECT_EQ(f.details(ExamType::Oss).counts.Math2, " 0");
}

// Confirming through Sbs sets the same number for Fen and Sbs. The topic table is named from the
// trimmed number, "Konu7", not from a padded "7   ".
TEST(ExamConfirm, FenAndSbsShareOneExamWithTheirFallbacks)
{
    ConfirmFixture f;
    f.confirmPicked(ExamType::Sbs, 0);
    EXPECT_EQ(f.state().exam(ExamType::Fen).examNo, "7");
    EXPECT_EQ(f.state().exam(ExamType::Sbs).examNo, "7");
    EXPECT_TRUE(f.mainDb()->tableExists("Konu7"));
    EXPECT_FALSE(f.mainDb()->tableExists("Konu7   "));
    EXPECT_EQ(f.ana->windowTitle(), "SBS  Sınav no: 7 : ");

    const auto& d = f.details(ExamType::Fen);
    EXPECT_EQ(d.institutionName, "İlköğretim");
    EXPECT_EQ(d.examDate, today());
    // The missing Matematik count gives "0" without the leading blank that countText adds. The
    // missing Sosyal B key falls back to 30 blanks, both in the details and in the GeciciCevapF
    // row.
    EXPECT_EQ(d.counts.Math, "0");
    EXPECT_EQ(d.counts.Science, " 20");
    EXPECT_EQ(d.counts.English, " 10");
    EXPECT_EQ(d.key("FenCevA"), "ABCD");
    EXPECT_EQ(d.key("SosCevB"), QString(30, ' '));
    EXPECT_EQ(firstRowValue(f.mainDb(), "GeciciCevapF", "MatCevB").toString(), "DCBA");
    EXPECT_EQ(firstRowValue(f.mainDb(), "GeciciCevapF", "SosCevB").toString(), QString(30, ' '));

    // An exam without rows leaves nothing of exam 7, in the details or the report row.
    f.confirmTyped(ExamType::Fen, "8");
    EXPECT_EQ(f.state().exam(ExamType::Sbs).examNo, "8");
    EXPECT_FALSE(f.details(ExamType::Fen).constantsFound);
    EXPECT_EQ(f.details(ExamType::Fen).institutionName, "");
    EXPECT_EQ(f.details(ExamType::Fen).counts.Science, "");
    EXPECT_TRUE(f.details(ExamType::Fen).keys.isEmpty());
    EXPECT_TRUE(firstRowValue(f.mainDb(), "GeciciCevapF", "FenCevA").isNull());
}

// The sabit4 row uses upper-case column names (S_NO, TARIH, DER_ADI) and still loads. Biology and
// Math stay empty because the row has no such counts. With no key row, keys stays empty.
TEST(ExamConfirm, LysFillsOnlyItsOwnSubjects)
{
    ConfirmFixture f;
    f.confirmTyped(ExamType::Lys2, "4");
    EXPECT_EQ(f.ana->windowTitle(), "LYS2  Sınav no: 4 : ");
    const auto& d = f.details(ExamType::Lys2);
    EXPECT_EQ(d.institutionName, "Dershane");
    EXPECT_EQ(d.examDate, "20.06.2026");
    EXPECT_EQ(d.counts.Physics, " 30");
    EXPECT_EQ(d.counts.Chemistry, " 30");
    EXPECT_EQ(d.counts.Biology, "");
    EXPECT_EQ(d.counts.Math, "");
    EXPECT_TRUE(d.keys.isEmpty());
    // The other LYS tests have their own exams.
    EXPECT_FALSE(f.state().exam(ExamType::Lys1).hasExamNo());
}

// The course title joins Ders1 and Ders2 with no separator: "Türkçe Dil" and "bilgisi" give
// "Türkçe Dilbilgisi". B = 1 sets separatePoints, Ders8 gives the description and SosSS gives the
// question count.
TEST(ExamConfirm, DbsLoadsTitleCountPointsAndKeys)
{
    ConfirmFixture f;
    f.confirmPicked(ExamType::Dbs, 1); // 5 (February), then 12 (April)
    EXPECT_EQ(f.state().exam(ExamType::Dbs).examNo, "12");
    EXPECT_EQ(f.ana->windowTitle(), "DBS  Sınav no: 12 : ");
    EXPECT_TRUE(f.dbsDb()->tableExists("KonuD12"));
    // The table came from the fixture. Checking for GrupNo shows that confirming exam 12 added
    // this index.
    auto result = f.dbsDb()->tableDef("oss12");
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->index("GrupNo"));

    const auto& d = f.details(ExamType::Dbs);
    EXPECT_EQ(d.institutionName, "Okul");
    EXPECT_EQ(d.courseTitle, "Türkçe Dilbilgisi");
    EXPECT_EQ(d.examDate, "02.04.2026");
    EXPECT_EQ(d.dbsQuestionCount, " 25");
    EXPECT_EQ(d.description, "Ara sınav");
    EXPECT_TRUE(d.separatePoints);
    EXPECT_EQ(d.key("sozel_a"), "ABCDABCD");
    // Unset key columns such as sozel_c read back as 100 blanks. sozel_a1, though present in the
    // Cevap row, is not a key.
    EXPECT_EQ(d.key("sozel_c"), QString(100, ' '));
    EXPECT_FALSE(d.keys.contains("sozel_a1"));
    EXPECT_EQ(firstRowValue(f.dbsDb(), "GeciciCevap", "S_No").toString(), "12");
    EXPECT_EQ(firstRowValue(f.dbsDb(), "GeciciCevap", "sozel_b").toString(), "BBBB");

    // Exam 5: no title without Ders1, no separate points for B = 2, no key; its
    // report row carries the new number with empty keys.
    f.confirmTyped(ExamType::Dbs, "5");
    const auto& five = f.details(ExamType::Dbs);
    EXPECT_EQ(five.courseTitle, "");
    EXPECT_FALSE(five.separatePoints);
    EXPECT_EQ(five.dbsQuestionCount, "");
    EXPECT_TRUE(five.keys.isEmpty());
    // The report row takes the new number, 5, while its key columns are left empty.
    EXPECT_EQ(firstRowValue(f.dbsDb(), "GeciciCevap", "S_No").toString(), "5");
    EXPECT_EQ(firstRowValue(f.dbsDb(), "GeciciCevap", "sozel_a").toString(), "");
    // Not evaluated: no result table is made for it.
    EXPECT_FALSE(f.dbsDb()->tableExists("oss5"));
}

// Missing History and Geography counts become "0" with no blank, while the stored TurSS 0 gives "
// 0". courseNames is zero-based from Ders1, so the absent Ders3 leaves index 2 empty.
TEST(ExamConfirm, TaniLoadsCoursesWithTodayAndZeroFallbacks)
{
    ConfirmFixture f;
    f.confirmTyped(ExamType::Tani, "9");
    EXPECT_EQ(f.ana->windowTitle(), "TANI  Sınav no: 9 : ");
    const auto& d = f.details(ExamType::Tani);
    EXPECT_EQ(d.institutionName, "Tanı Kurumu");
    EXPECT_EQ(d.examDate, today());
    EXPECT_EQ(d.counts.Math, " 20");
    EXPECT_EQ(d.counts.Turkish, " 0");
    EXPECT_EQ(d.counts.History, "0");
    EXPECT_EQ(d.counts.Geography, "0");
    EXPECT_EQ(d.courseNames[0], "Türkçe");
    EXPECT_EQ(d.courseNames[2], "");
    EXPECT_EQ(d.courseNames[3], "Sosyal");
}

// Confirming 13 after 12 must clear the details, the caption's description and the report row.
// Values from exam 12 may not remain.
TEST(ExamConfirm, AMissingConstantsRowLeavesNoValuesOfTheExamBefore)
{
    ConfirmFixture f;
    f.confirmTyped(ExamType::Oss, "12");
    f.confirmTyped(ExamType::Oss, "13");
    const auto& d = f.details(ExamType::Oss);
    EXPECT_EQ(f.state().exam(ExamType::Oss).examNo, "13");
    EXPECT_FALSE(d.constantsFound);
    EXPECT_FALSE(d.keyFound);
    EXPECT_EQ(d.examDate, "");
    EXPECT_EQ(d.counts.Math, "");
    EXPECT_EQ(f.ana->windowTitle(), "ÖSS  Sınav no: 13 : ");
    EXPECT_EQ(firstRowValue(f.mainDb(), "GeciciCevap", "MatSS").toString(), "");
    EXPECT_TRUE(firstRowValue(f.mainDb(), "GeciciCevap", "Tur1A").isNull());
}

TEST(ExamConfirm, RefusedTextsKeepTheCurrentExam)
{
    ConfirmFixture f;
    f.confirmTyped(ExamType::Oss, "12");
    // Each text is one the number check refuses. The current exam 12 must survive every one of
    // them.
    for (const char* text : {"12345", "10000", "-1", "9999.5", "12ab", "abc"}) {
        // Clearing before each text makes the count of 1 hold per refused text, not across the
        // loop.
        f.dialogs.clear();
        f.confirmTyped(ExamType::Oss, QString::fromLatin1(text));
        EXPECT_EQ(f.state().exam(ExamType::Oss).examNo, "12") << text;
        EXPECT_EQ(f.dialogs.count(), 1) << text;
        EXPECT_EQ(f.dialogs.lastText(), ui::Dialogs::displayText(exams::invalidExamNumberMessage())) << text;
        // The picker stays open for a correction, the panels locked.
        EXPECT_TRUE(f.pickerVisible()) << text;
        EXPECT_TRUE(f.ana->panelLock().isLocked()) << text;
    }
    EXPECT_EQ(f.ana->windowTitle(), "ÖSS  Sınav no: 12 : Deneme");

    // An empty text and "İptal" close the picker without a change.
    f.pickerCombo()->setEditText("");
    // With an empty text, this button closes the picker and unlocks the panels. "3" then typed
    // with the other button changes nothing, so exam 12 stays.
    f.click("Command44(0)");
    EXPECT_FALSE(f.pickerVisible());
    EXPECT_FALSE(f.ana->panelLock().isLocked());
    f.openPicker(ExamType::Oss);
    f.pickerCombo()->setEditText("3");
    f.click("Command45(0)");
    EXPECT_FALSE(f.pickerVisible());
    EXPECT_FALSE(f.ana->panelLock().isLocked());
    EXPECT_EQ(f.state().exam(ExamType::Oss).examNo, "12");
}

// Every exam type: the entry picked from the list and the number typed reach the
// same exam, whose description, caption word and number the window then shows.
TEST(ExamConfirm, EveryTypeTakesPickedAndTypedNumbersAlike)
{
    // table is the type's constants table, and dbs selects the DBS database instead of the main
    // one.
    struct Case
    {
        ExamType type;
        const char* table;
        bool dbs;
        const char* captionWord;
    };
    const Case cases[] = {
        {ExamType::Oss, "sabit", false, "ÖSS "},    {ExamType::Ygs, "sabit2", false, "YGS "},
        {ExamType::Lys1, "sabit3", false, "LYS1 "}, {ExamType::Lys2, "sabit4", false, "LYS2 "},
        {ExamType::Lys3, "sabit5", false, "LYS3 "}, {ExamType::Lys4, "sabit6", false, "LYS4 "},
        {ExamType::Fen, "sabit1", false, "SBS "},   {ExamType::Sbs, "sabit1", false, "SBS "},
        {ExamType::Dbs, "sabit", true, "DBS "},     {ExamType::Tani, "sabit7", false, "TANI "},
    };
    ExamFixture f;
    for (const Case& c : cases) {
        dao::Database* db = c.dbs ? f.dbsDb() : f.mainDb();
        // Fen and Sbs share sabit1, so the row added on the Fen pass also serves Sbs. Adding it
        // again would give a second exam 7.
        if (c.type != ExamType::Sbs)
            addRow(db, c.table, {{"S_No", "7"}, {"tarih", day(2026, 5, 4)}, {"der_adi", c.table}});
        // Index 0 reaches exam 7 because each table holds only that exam.
        f.confirmPicked(c.type, 0);
        EXPECT_EQ(f.state().exam(c.type).examNo, "7") << c.table;
        const auto& picked = f.state().exam(c.type).details;
        EXPECT_TRUE(picked.constantsFound) << c.table;
        EXPECT_EQ(picked.institutionName, c.table) << c.table;
        EXPECT_EQ(picked.examDate, "04.05.2026") << c.table;
        EXPECT_EQ(f.ana->windowTitle(), QString::fromUtf8(c.captionWord) + " Sınav no: 7 : ") << c.table;

        // Clearing the details first means the next check can pass only if the typed number loads
        // them again.
        f.state().exam(c.type).details = {};
        f.confirmTyped(c.type, "7");
        EXPECT_EQ(f.state().exam(c.type).examNo, "7") << c.table;
        EXPECT_EQ(f.state().exam(c.type).details.institutionName, c.table) << c.table;
    }
    // Each type kept its own exam.
    EXPECT_EQ(f.state().exam(ExamType::Oss).details.institutionName, "sabit");
    EXPECT_EQ(f.state().exam(ExamType::Lys3).details.institutionName, "sabit5");
}

// After the window is shown and activated, Return confirms the typed "15". Escape closes the
// picker and discards "16", so 15 stays.
TEST(ExamConfirm, EnterConfirmsAndEscapeCancels)
{
    ExamFixture f;
    f.ana->show();
    f.ana->activateWindow();
    f.openPicker(ExamType::Ygs);
    QTest::keyClicks(f.pickerCombo(), "15");
    QTest::keyClick(f.pickerCombo(), Qt::Key_Return);
    EXPECT_EQ(f.state().exam(ExamType::Ygs).examNo, "15");
    EXPECT_FALSE(f.pickerVisible());

    f.openPicker(ExamType::Ygs);
    QTest::keyClicks(f.pickerCombo(), "16");
    QTest::keyClick(f.pickerCombo(), Qt::Key_Escape);
    EXPECT_FALSE(f.pickerVisible());
    EXPECT_EQ(f.state().exam(ExamType::Ygs).examNo, "15");
}

// The picker is open for a type without an exam; the menu switches to a type that
// has one: the main window hides the picker, and the panels are usable again.
TEST(ExamConfirm, APickerHiddenByATypeSwitchUnlocksThePanels)
{
    // Only YGS has an exam, so switching to ÖSS opens the picker with the panels locked. Switching
    // back to YGS hides the picker, unlocks the panels and keeps exam 3.
    ExamFixture f;
    f.ana->show();
    f.confirmTyped(ExamType::Ygs, "3");
    f.ana->switchExamType(ExamType::Oss);
    ASSERT_TRUE(f.pickerVisible());
    EXPECT_TRUE(f.ana->panelLock().isLocked());
    f.ana->switchExamType(ExamType::Ygs);
    EXPECT_FALSE(f.pickerVisible());
    EXPECT_FALSE(f.ana->panelLock().isLocked());
    EXPECT_EQ(f.state().exam(ExamType::Ygs).examNo, "3");
}
