// The exam lists: the picker's entries in date order and its colour per type, the
// earlier exams of the detailed report card, the second exam of the DBS list.
#include "examfixture.h"

#include "exams/examlists.h"
#include "exams/examwidgets.h"

#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>

using namespace kuta;
using namespace kuta::test;
using app::ExamType;

// Oss lists the sabit rows of the main database and DBS those of the DBS database, so the two rows
// added to the DBS database never show in the Oss list.
TEST(ExamPicker, ListsTheTypesExamsInDateOrderAndIsColouredByType)
{
    ExamFixture f;
    addRow(f.mainDb(), "sabit", {{"S_No", "12"}, {"tarih", day(2026, 3, 1)}, {"Aciklama", "Deneme"}});
    addRow(f.mainDb(), "sabit", {{"S_No", "3"}, {"tarih", day(2026, 1, 5)}});
    addRow(f.mainDb(), "sabit", {{"tarih", day(2026, 2, 1)}, {"Aciklama", "numarasız"}});
    addRow(f.mainDb(), "sabit", {{"S_No", "1234"}, {"Aciklama", "Genel"}});
    // The time of day on this row (10:30) is dropped from its label, which shows only
    // "09.09.2026".
    addRow(f.mainDb(), "sabit", {{"S_No", "5"}, {"tarih", QDateTime(QDate(2026, 9, 9), QTime(10, 30))}});
    addRow(f.dbsDb(), "sabit", {{"S_No", "12"}, {"tarih", day(2026, 2, 1)}, {"Ders8", "Matematik"}});
    addRow(f.dbsDb(), "sabit", {{"S_No", "4"}, {"tarih", day(2026, 1, 1)}});

    f.ana->switchExamType(ExamType::Oss);
    ASSERT_TRUE(f.pickerVisible());
    EXPECT_TRUE(f.ana->panelLock().isLocked());
    // Oss labels pad the number to six characters and add "- " and the date only when there is a
    // date. So "3" becomes "3     - 05.01.2026", while the undated "1234" becomes "1234  Genel".
    QComboBox* combo = f.pickerCombo();
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    // The exam without a date sorts first; the row without a number is not listed.
    EXPECT_EQ(items, QStringList({"1234  Genel", "3     - 05.01.2026", "12    - 01.03.2026  Deneme",
                                  "5     - 09.09.2026"}));
    // Nothing is preselected, so a confirmation needs a choice or a typed number.
    EXPECT_EQ(combo->currentText(), "");
    EXPECT_EQ(f.widget("Frame13(0)")->palette().color(QPalette::Window), QColor(255, 128, 0));
    EXPECT_EQ(f.widget<QLabel>("Label8(0)")->text(),
              "En fazla 4 karakter giriniz.           Numara içinde . ! [] kullanmayınız.");

    // DBS: the number as stored, the description, no date.
    f.click("Command45(0)");
    // DBS labels keep the number unpadded, add seven blanks and "- ", and take the text from Ders8
    // rather than Aciklama. Row 4 has no Ders8 and ends at "- ".
    f.ana->switchExamType(ExamType::Dbs);
    ASSERT_TRUE(f.pickerVisible());
    combo = f.pickerCombo();
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), "4       - ");
    EXPECT_EQ(combo->itemText(1), "12       - Matematik");
    EXPECT_EQ(f.widget("Frame13(0)")->palette().color(QPalette::Window), QColor(0, 192, 192));

    // An empty table still shows the coloured picker, with an empty list.
    f.click("Command45(0)");
    // This type has no rows in these tables, yet the picker still opens in its own colour.
    f.ana->switchExamType(ExamType::Tani);
    ASSERT_TRUE(f.pickerVisible());
    EXPECT_EQ(f.pickerCombo()->count(), 0);
    EXPECT_EQ(f.widget("Frame13(0)")->palette().color(QPalette::Window), QColor(0, 0, 192));
}

TEST(ExamPicker, ConfirmationResetsTheChoicesOfThePreviousExam)
{
    ExamFixture f;
    // Stand-ins for the list panes' controls that the confirmation resets.
    auto* sort = ui::named(new QComboBox(f.ana->workArea()), "Combo2");
    sort->addItems({"Adı Soyadı", "Puan"});
    sort->setCurrentIndex(1);
    // The sort combo is registered with the text it returns to when an exam is confirmed.
    app::resetOnExamConfirmed(f.ana->events(), sort, "Adı Soyadı");
    auto* list1 = ui::named(new QListWidget(f.ana->workArea()), "List1");
    list1->addItem("   3  05.01.2026");
    // A list registered without a text is emptied on confirmation rather than set back.
    app::resetOnExamConfirmed(f.ana->events(), list1);
    auto* booklet = f.widget<QComboBox>("Combo6(1)");
    ASSERT_NE(booklet, nullptr);
    // Combo6(1) belongs to the window itself; after a confirmation it must read "A" again.
    booklet->setCurrentIndex(2);

    f.confirmTyped(ExamType::Oss, "12");
    auto* picker = f.widget<exams::ExamPicker>("Frame13(0)");
    ASSERT_NE(picker, nullptr);
    // The spy is attached after the first confirmation, so it counts only the second one ("13").
    QSignalSpy confirmed(picker, &exams::ExamPicker::examConfirmed);
    f.confirmTyped(ExamType::Oss, "13");
    EXPECT_EQ(confirmed.count(), 1);
    EXPECT_EQ(sort->currentText(), "Adı Soyadı");
    EXPECT_EQ(booklet->currentText(), "A");
    EXPECT_EQ(list1->count(), 0);
}

TEST(ExamLists, DetailedCardOffersEarlierFenExamsButTheCurrent)
{
    ExamFixture f;
    addRow(f.mainDb(), "sabit1", {{"S_No", "12"}, {"tarih", day(2026, 5, 1)}});
    addRow(f.mainDb(), "sabit1", {{"S_No", "3"}, {"tarih", day(2026, 2, 1)}});
    addRow(f.mainDb(), "sabit1", {{"S_No", "20"}, {"tarih", day(2026, 6, 1)}});
    addRow(f.mainDb(), "sabit1", {{"S_No", "5"}});
    f.state().exam(ExamType::Fen).examNo = "20";

    // Sbs is given the sabit1 exams and skips Fen's current exam "20". The undated "5" comes
    // first, then "3" and "12" by date, each number right-aligned to four characters.
    EXPECT_EQ(exams::detailedCardExamItems(f.state(), ExamType::Sbs),
              QStringList({"   5          ", "   3  01.02.2026", "  12  01.05.2026"}));
    // Every other exam type gets an empty list here.
    for (ExamType other : {ExamType::Oss, ExamType::Ygs, ExamType::Lys1, ExamType::Dbs, ExamType::Tani})
        EXPECT_TRUE(exams::detailedCardExamItems(f.state(), other).isEmpty());

    // The window's lists: List2 emptied, List1 filled.
    auto* list1 = ui::named(new QListWidget(f.ana->workArea()), "List1");
    auto* list2 = ui::named(new QListWidget(f.ana->workArea()), "List2");
    list2->addItem("chosen");
    // FillExamLists reads the current type from the state, so it is called after the switch to
    // Fen.
    f.ana->switchExamType(ExamType::Fen);
    exams::FillExamLists(f.state(), list1, list2);
    EXPECT_EQ(list1->count(), 3);
    EXPECT_EQ(list2->count(), 0);
}

TEST(ExamLists, DetailedCardOffersTheFiftyEarliestExams)
{
    ExamFixture f;
    auto rs = f.mainDb()->openTable("sabit1");
    ASSERT_TRUE(f.mainDb()->beginTrans());
    // Rows are inserted from 60 down to 1, and exam i is dated i days after 1 January 2025. The
    // result can therefore only start at "1" if it is sorted by date, not kept in table order.
    for (int i = 60; i >= 1; --i) {
        ASSERT_TRUE(rs->addNew());
        rs->setValue("S_No", QString::number(i));
        rs->setValue("tarih", day(2025, 1, 1).addDays(i));
        ASSERT_TRUE(rs->update());
    }
    ASSERT_TRUE(f.mainDb()->commitTrans());
    const QStringList items = exams::detailedCardExamItems(f.state(), ExamType::Fen);
    // Of the 60 rows, only the 50 earliest are kept, "1" through "50".
    ASSERT_EQ(items.size(), exams::DetailedCardMaxExams);
    EXPECT_EQ(items.first().left(4), "   1");
    EXPECT_EQ(items.last().left(4), "  50");
}

TEST(ExamLists, SecondDbsExamIsChosenByItsTrimmedNumber)
{
    ExamFixture f;
    addRow(f.dbsDb(), "sabit",
           {{"S_No", "12"},
            {"tarih", day(2026, 2, 1)},
            {"Ders1", "Türkçe Dil"},
            {"Ders2", "bilgisi"},
            {"Ders8", "Ara"}});
    addRow(f.dbsDb(), "sabit", {{"S_No", "2005"}, {"tarih", day(2026, 3, 1)}, {"Ders2", "yalnız ikinci"}});
    addRow(f.dbsDb(), "sabit", {{"S_No", "7"}, {"tarih", day(2026, 1, 1)}});
    // "7" is the current DBS exam, so it is left out and only "12" and "2005" remain in the combo.
    f.state().exam(ExamType::Dbs).examNo = "7";

    exams::SecondExamChoice choice(f.state());
    QSignalSpy chosen(&choice, &exams::SecondExamChoice::secondExamChosen);
    choice.open();
    EXPECT_FALSE(choice.isHidden());
    ASSERT_EQ(choice.combo()->count(), 2);
    // The label uses Ders8 ("Ara"), while the emitted title below joins Ders1 and Ders2 with
    // nothing between them.
    EXPECT_EQ(choice.combo()->itemText(0), "12       - Ara");

    choice.combo()->setCurrentIndex(0);
    // Clicking Command44(1) confirms just as confirm() does, and it hides the dialog.
    ui::control<QPushButton>(&choice, "Command44(1)")->click();
    EXPECT_TRUE(choice.isHidden());
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][0].toString(), "12");
    EXPECT_EQ(chosen[0][1].toString(), "Türkçe Dilbilgisi");

    // An empty Ders1 gives no title; a typed text is taken like an entry; a number
    // with no constants row has no title; an invalid text is refused.
    choice.open();
    choice.combo()->setCurrentIndex(1);
    choice.confirm();
    EXPECT_EQ(chosen[1][0].toString(), "2005");
    // Row 2005 has Ders2 but no Ders1, and the title is still empty.
    EXPECT_EQ(chosen[1][1].toString(), "");
    choice.open();
    choice.combo()->setEditText("44");
    choice.confirm();
    EXPECT_EQ(chosen[2][0].toString(), "44");
    // "44" has no sabit row but is still accepted, with an empty title.
    EXPECT_EQ(chosen[2][1].toString(), "");
    choice.open();
    choice.combo()->setEditText("4a");
    choice.confirm();
    // "4a" emits nothing, keeps the dialog open and shows the invalid-number message.
    EXPECT_EQ(chosen.count(), 3);
    EXPECT_FALSE(choice.isHidden());
    EXPECT_EQ(f.dialogs.lastText(), ui::Dialogs::displayText(exams::invalidExamNumberMessage()));
}
