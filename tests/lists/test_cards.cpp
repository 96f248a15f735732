// The print offsets of the pre-printed YGS cards (karne.ini) and the exam choice of
// the detailed Fen/SBS report card.
#include "lists/detailcard.h"
#include "lists/karneini.h"
#include "lists/listpanes.h"
#include "lists/paneactions.h"
#include "listsfixture.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace kuta;
using app::ExamType;

namespace {

// `karne.ini` is kept in the fixture's program folder, so each fixture starts without one.
struct KarneFixture : test::ListsFixture
{
    QString ini() { return folder.file("karne.ini"); }
    // The panel of the A4 or A5 card, as its button opens it once the card is built.
    void openPanel(const char* paperSize)
    {
        // The card panel is reached through the YGS lists pane `Frame19`, so the lists must be
        // shown first.
        showLists(ExamType::Ygs);
        auto* pane = widget<lists::ListPane>("Frame19");
        ASSERT_NE(pane, nullptr);
        lists::openCardOffsets(*pane, paperSize);
    }
    // As the tests below show, the file's first line goes to box 35 (top), the second to 34 (left)
    // and the third to 33 (second).
    QString box(int i) { return widget<QLineEdit>(ui::arrayName("Text1", i))->text(); }
    void setBox(int i, const QString& t) { widget<QLineEdit>(ui::arrayName("Text1", i))->setText(t); }
};

TEST(KarneIni, ReadsAndWritesTheThreeOffsetsUnchanged)
{
    KarneFixture f;
    const QByteArray file(" 120\r\n 85\r\n 7000\r\n");
    ASSERT_TRUE(test::writeBytes(f.ini(), file));
    f.openPanel("A4");
    ASSERT_FALSE(f.widget("Frame1(1)")->isHidden());
    EXPECT_EQ(f.box(35), "120");
    EXPECT_EQ(f.box(34), "85");
    EXPECT_EQ(f.box(33), "7000");
    EXPECT_EQ(f.state().lists.CardPaperSize, "A4");
    // `Command86(1)` continues: it writes the file, hides the panel and requests the card's
    // preview. `Command86(0)` cancels.
    f.click("Command86(1)");
    EXPECT_TRUE(f.widget("Frame1(1)")->isHidden());
    EXPECT_EQ(test::readBytes(f.ini()), file);
    EXPECT_EQ(f.requested, QStringList{"PreKarneYGSMaddeMatbu"});
}

// "abc" is no number, so the left offset stays at -40 from the file. "-15" is valid and replaces
// the top offset. The A5 card requests the "yarim" preview.
TEST(KarneIni, ABoxWithoutANumberKeepsTheOffsetReadFromTheFile)
{
    KarneFixture f;
    ASSERT_TRUE(test::writeBytes(f.ini(), " 120\r\n-40\r\n 7000\r\n"));
    f.openPanel("A5");
    f.setBox(34, "abc");
    f.setBox(35, "-15");
    f.click("Command86(1)");
    EXPECT_EQ(f.state().lists.CardLeftOffset, -40);
    EXPECT_EQ(f.state().lists.CardTopOffset, -15);
    EXPECT_EQ(test::readBytes(f.ini()), QByteArray("-15\r\n-40\r\n 7000\r\n"));
    EXPECT_EQ(f.requested, QStringList{"PreKarneYGSyarimMatbu"});
}

TEST(KarneIni, LinesAreRoundedHalvesToEvenAndBadLinesGiveZero)
{
    struct Case
    {
        QByteArray file;
        lists::CardOffsets expected;
    };
    // Each case starts from 111, 222, 333 so untouched fields stay visible. Lines missing from a
    // short file become 0, while an out-of-range line keeps the earlier value.
    const Case cases[] = {
        {" 12.5\r\n 13.5\r\n 2.5", {12, 14, 2}},
        {" 7\r\n", {7, 0, 0}},                   // a short file
        {"x\r\n 9\r\n", {0, 9, 0}},              // a line without a number
        {" 99999\r\n 5\r\n 6\r\n", {111, 5, 6}}, // out of range: unchanged
        // Too large for a double: out of range too, not 0.
        {" 1e400\r\n-1D999\r\n" + QByteArray(309, '9') + "\r\n", {111, 222, 333}},
        {" 4\n 5\n 6\n", {4, 5, 6}},                   // a file written with LF line ends
        {" 4\r 5\n 6\r\n", {4, 5, 6}},                 // line ends of every kind
        {"\xEF\xBB\xBF 8\r\n 5\r\n 6\r\n", {8, 5, 6}}, // saved with a byte-order mark
        {" 4\r\n 5\x1a", {4, 5, 0}},                   // an end-of-file mark
    };
    test::TempFolder folder;
    for (const Case& c : cases) {
        ASSERT_TRUE(test::writeBytes(folder.file("karne.ini"), c.file));
        lists::CardOffsets offsets{111, 222, 333};
        lists::readKarneIni(folder.file("karne.ini"), offsets);
        EXPECT_EQ(offsets.top, c.expected.top) << c.file.constData();
        EXPECT_EQ(offsets.left, c.expected.left) << c.file.constData();
        EXPECT_EQ(offsets.second, c.expected.second) << c.file.constData();
    }
    lists::CardOffsets offsets{1, 2, 3};
    lists::readKarneIni(folder.file("missing.ini"), offsets);
    // A missing file zeroes all three; the sum of 1, 2, 3 coming back as 0 shows they were
    // replaced.
    EXPECT_EQ(offsets.top + offsets.left + offsets.second, 0);

    // A box's text: the same range, a number too large for a double included.
    EXPECT_EQ(lists::offsetFromText(" -32768 "), -32768);
    // A comma is taken as the decimal sign, so "32767,4" rounds to 32767.
    EXPECT_EQ(lists::offsetFromText("32767,4"), 32767);
    // One past the upper limit is refused rather than clamped.
    EXPECT_EQ(lists::offsetFromText("32768"), std::nullopt);
    EXPECT_EQ(lists::offsetFromText("1e400"), std::nullopt);
    EXPECT_EQ(lists::offsetFromText(QString(309, u'9')), std::nullopt);
}

TEST(KarneIni, CancelChangesNeitherFileNorOffsets)
{
    KarneFixture f;
    ASSERT_TRUE(test::writeBytes(f.ini(), " 120\r\n 85\r\n 7000\r\n"));
    f.state().lists.CardTopOffset = 5;
    f.openPanel("A4");
    // Opening the panel replaces the earlier 5 at once, so only the boxes' later edits are
    // discarded on cancel.
    EXPECT_EQ(f.state().lists.CardTopOffset, 120); // read at once
    f.setBox(35, "300");
    f.click("Command86(0)");
    EXPECT_TRUE(f.widget("Frame1(1)")->isHidden());
    EXPECT_EQ(f.state().lists.CardTopOffset, 120);
    EXPECT_EQ(test::readBytes(f.ini()), QByteArray(" 120\r\n 85\r\n 7000\r\n"));
    EXPECT_TRUE(f.requested.isEmpty());
}

TEST(KarneIni, MissingFileShowsZerosAndContinueCreatesIt)
{
    KarneFixture f;
    // With no file, the boxes show zeros, and continuing writes three " 0" lines.
    f.openPanel("A5");
    EXPECT_EQ(f.box(35), "0");
    EXPECT_EQ(f.box(33), "0");
    f.click("Command86(1)");
    EXPECT_EQ(test::readBytes(f.ini()), QByteArray(" 0\r\n 0\r\n 0\r\n"));
}

// Four Fen exams in `sabit1`, with 12, the latest, checked as the current exam.
struct CardFixture : test::ListsFixture
{
    CardFixture()
    {
        // Exams 3, 7, 9 and 12 in date order; 9 has no date.
        addExam(mainDb(), "sabit1", "3", QDate(2024, 1, 10));
        // Inserted out of date order, so the list order is shown to follow the dates and not the
        // insertion.
        addExam(mainDb(), "sabit1", "12", QDate(2024, 4, 10));
        addExam(mainDb(), "sabit1", "7", QDate(2024, 2, 10));
        test::addRow(mainDb(), "sabit1", {{"S_No", "9"}});
        check(ExamType::Fen, "12");
    }
    QListWidget* list(const char* name) { return widget<QListWidget>(name); }
    // Exam numbers taken from the item texts with `itemExamNo`, in list order.
    QStringList numbers(const char* name)
    {
        QStringList n;
        for (int i = 0; i < list(name)->count(); ++i)
            n << lists::itemExamNo(list(name)->item(i)->text());
        return n;
    }
    // Every match is selected in turn, so the last one wins. Exam numbers are unique here, so
    // there is one.
    void pick(const char* listName, const QString& no)
    {
        QListWidget* l = list(listName);
        for (int i = 0; i < l->count(); ++i)
            if (lists::itemExamNo(l->item(i)->text()) == no)
                l->setCurrentRow(i);
    }
    QStringList chosenSlots()
    {
        const auto& v = state().lists;
        // Slots 1 to 3 are read; index 0 is not used by these checks.
        return {v.DetailCardExamNos[1], v.DetailCardExamNos[2], v.DetailCardExamNos[3]};
    }
    bool enabled(const char* name) { return widget<QPushButton>(name)->isEnabled(); }
};

TEST(DetailedCard, ChoosesUpToThreeEarlierExamsIntoTheSlots)
{
    CardFixture f;
    f.host->runOpener(app::opener::ShowDetailedReportCard);
    ASSERT_FALSE(f.widget("Frame4")->isHidden());
    EXPECT_FALSE(f.host->panelsEnabled());
    const QStringList available = f.numbers("List1");
    // The current exam 12 is left out, leaving 3, 7 and 9, including 9, which has no date.
    ASSERT_EQ(available.size(), 3);
    EXPECT_TRUE(available.contains("9"));
    EXPECT_EQ(available.indexOf("3") < available.indexOf("7"), true);
    // Removing (`Command6`) stays disabled while the chosen list is empty.
    EXPECT_FALSE(f.enabled("Command6"));

    f.pick("List1", "9");
    f.click("Command8");
    f.pick("List1", "3");
    f.click("Command8");
    // Slots fill in the order picked, not in date order.
    EXPECT_EQ(f.chosenSlots(), (QStringList{"9", "3", ""}));
    EXPECT_EQ(f.state().lists.DetailCardExamDates[1], ""); // an exam without a date
    EXPECT_EQ(f.state().lists.DetailCardExamDates[2], "10.01.2024");
    EXPECT_TRUE(f.enabled("Command6"));
    f.pick("List1", "7");
    f.click("Command8");
    EXPECT_EQ(f.chosenSlots(), (QStringList{"9", "3", "7"}));
    EXPECT_EQ(f.state().lists.DetailCardExamCount, 3);
    // With three exams chosen, adding (`Command8`) is disabled.
    EXPECT_FALSE(f.enabled("Command8"));

    f.pick("List2", "9");
    f.click("Command6");
    // Removing the first slot moves the others up and frees slot 3.
    EXPECT_EQ(f.chosenSlots(), (QStringList{"3", "7", ""}));
    EXPECT_EQ(f.state().lists.DetailCardExamCount, 2);
    EXPECT_TRUE(f.enabled("Command8"));
    EXPECT_EQ(f.numbers("List1"), QStringList{"9"}); // back at the end

    f.click("Command7");
    EXPECT_EQ(f.requested, QStringList{"PreKarneDetayF"});

    // Closing and opening again starts an empty choice.
    f.click("Command9");
    EXPECT_TRUE(f.host->panelsEnabled());
    f.host->runOpener(app::opener::ShowDetailedReportCard);
    EXPECT_EQ(f.list("List2")->count(), 0);
    EXPECT_EQ(f.list("List1")->count(), 3);
    EXPECT_EQ(f.chosenSlots(), (QStringList{"", "", ""}));

    // A newly confirmed exam empties the choice too.
    f.pick("List1", "3");
    f.click("Command8");
    // Emitted directly, as the exam-entry side would, and it clears both lists and the count.
    emit f.host->events().examConfirmed(ExamType::Fen);
    EXPECT_EQ(f.list("List1")->count() + f.list("List2")->count(), 0);
    EXPECT_EQ(f.state().lists.DetailCardExamCount, 0);
    EXPECT_EQ(f.chosenSlots(), (QStringList{"", "", ""}));
}

TEST(DetailedCard, OtherExamTypes)
{
    {
        CardFixture f;
        // OSS reports that the section is not ready and shows no frame. DBS opens nothing and says
        // nothing.
        f.check(ExamType::Oss);
        f.host->runOpener(app::opener::ShowDetailedReportCard);
        EXPECT_EQ(f.dialogs.lastText(), "Bu bölüm henuz hazırlanmadı.");
        EXPECT_EQ(f.widget("Frame4"), nullptr);
    }
    {
        CardFixture f;
        f.check(ExamType::Dbs);
        f.host->runOpener(app::opener::ShowDetailedReportCard);
        EXPECT_EQ(f.dialogs.count(), 0);
        EXPECT_EQ(f.widget("Frame4"), nullptr);
        EXPECT_TRUE(f.host->panelsEnabled());
    }
    {
        // YGS: empty lists, and "&Tamam" opens nothing.
        CardFixture f;
        f.check(ExamType::Ygs);
        f.host->runOpener(app::opener::ShowDetailedReportCard);
        EXPECT_EQ(f.list("List1")->count(), 0);
        f.click("Command7");
        EXPECT_TRUE(f.requested.isEmpty());
    }
}

} // namespace
