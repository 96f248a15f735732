// The key windows of LYS1-LYS4 (LYSCevap) and TANI (TaniCevap), driven as a user
// drives them: opened from "Cevap", booklets loaded and saved, the first save adding
// the key row, the test fixed while the exam type changes, the key grid, closing.
#include "keyfixture.h"

#include "platform/ui/geometry.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

using namespace kuta;
using namespace kuta::test;
using namespace kuta::keys;
using app::ExamType;

namespace {

struct Field
{
    const char* name; // booklet B's field
    QVariant stored;  // before the window opens
    QString typed;    // what the save stores, from the boxes' texts below
};

struct WindowCase
{
    ExamType type;
    const char* window;
    const char* table;
    const char* combo;
    const char* save;
    const char* exit;
    std::vector<int> boxes;    // txtFields indices, top to bottom
    std::vector<int> lengths;  // their lengths
    std::vector<Field> fields; // booklet B
    QStringList shown;         // the boxes after booklet B was picked
    QStringList typedTexts;    // typed into the boxes, then saved
};

const QString k50 = repeat("ABCDE", 50), k56 = repeat("EDCBA", 56), k44 = repeat("ABCD", 44);

const WindowCase kWindows[] = {
    // LYS1: mathematics split over two boxes (30 + 20), geometry in the third.
    {ExamType::Lys1,
     "LYSCevap",
     "cevap3",
     "Combo1",
     "Command1",
     "Command2",
     {0, 1, 2},
     {30, 20, 30},
     {{"MATB", k50, "ABCDE" + blanks(25) + "FX" + blanks(18)}, {"GEOB", "C", "C" + blanks(29)}},
     {k50.left(30), k50.mid(30), "C"},
     {"ABCDE", "FX", "C"}},
    // LYS2: a 50-character physics key shows its first 30; a Null chemistry key empties.
    {ExamType::Lys2,
     "LYSCevap",
     "cevap4",
     "Combo1",
     "Command1",
     "Command2",
     {0, 1, 2},
     {30, 30, 30},
     {{"FIZB", k50, "A" + blanks(29)}, {"KIMB", QVariant(), blanks(30)}, {"BIYB", "E B", "E B" + blanks(27)}},
     {k50.left(30), "", "E B"},
     {"A", "", "E B"}},
    // LYS3: Turkish language and literature split 30 + 26, geography 1 of 24.
    {ExamType::Lys3,
     "LYSCevap",
     "cevap5",
     "Combo1",
     "Command1",
     "Command2",
     {0, 1, 2},
     {30, 26, 24},
     {{"TDEB", k56, repeat("A", 30) + repeat("B", 26)}, {"COGB", "DD", "D" + blanks(23)}},
     {k56.left(30), k56.mid(30), "DD"},
     {repeat("A", 30), repeat("B", 26), "D"}},
    {ExamType::Lys4,
     "LYSCevap",
     "cevap6",
     "Combo1",
     "Command1",
     "Command2",
     {0, 1, 2},
     {44, 44, 44},
     {{"TarB", k44, k44}, {"Cog2B", QVariant(), "X" + blanks(43)}, {"FelB", "AB", blanks(44)}},
     {k44, "", "AB"},
     {k44, "X", ""}},
    // TANI: six courses of 50, the save filling the boxes with blanks too.
    {ExamType::Tani,
     "TaniCevap",
     "cevap7",
     "Combo3",
     "Command10",
     "Command11",
     {4, 7, 6, 5, 1, 0},
     {50, 50, 50, 50, 50, 50},
     {{"TurCevB", "ABCD", "ABCD" + blanks(46)},
      {"MatCevB", QVariant(), blanks(50)},
      {"FenCevB", k50, k50},
      {"SosCevB", "D", "D" + blanks(49)},
      {"Cev5B", "AB", "BA" + blanks(48)},
      {"Cev6B", "C", "F" + blanks(49)}},
     {"ABCD", "", k50, "D", "AB", "C"},
     {"ABCD", "", k50, "D", "BA", "F"}},
};

QLineEdit* box(KeyWindow* window, int index)
{
    return ui::control<QLineEdit>(window, ui::arrayName("txtFields", index));
}

} // namespace

TEST(KeyWindows, LoadAndSaveEachBookletOfEachTest)
{
    for (const WindowCase& c : kWindows) {
        SCOPED_TRACE(app::examTypeItemCaption(c.type).toStdString());
        KeyFixture f;
        QVariantMap row{{"S_No", "12"}};
        for (const Field& field : c.fields)
            row.insert(field.name, field.stored);
        addRow(f.mainDb(), c.table, row);
        f.choose(c.type, "12");
        f.ana->runOpener(app::opener::ShowAnswerKeyEditor);

        KeyWindow* window = f.keyWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->objectName(), c.window);
        EXPECT_EQ(window->windowTitle(), c.type == ExamType::Tani ? "TANI Cevaplar" : "Cevap Anahtarları");
        EXPECT_TRUE(f.ana->panelLock().isLocked());
        auto* combo = ui::control<QComboBox>(window, c.combo);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->count(), c.type == ExamType::Tani ? 4 : 5);
        EXPECT_EQ(combo->currentText(), "A");
        for (size_t i = 0; i < c.boxes.size(); ++i) {
            ASSERT_NE(box(window, c.boxes[i]), nullptr);
            EXPECT_EQ(box(window, c.boxes[i])->text(), "");
            EXPECT_EQ(box(window, c.boxes[i])->maxLength(), c.lengths[i]);
        }

        pick(combo, "B");
        for (size_t i = 0; i < c.boxes.size(); ++i)
            EXPECT_EQ(box(window, c.boxes[i])->text(), c.shown[i]) << i;

        for (size_t i = 0; i < c.boxes.size(); ++i)
            box(window, c.boxes[i])->setText(c.typedTexts[i]);
        test::click(window, c.save);
        EXPECT_EQ(f.dialogs.count(), 0);
        for (const Field& field : c.fields)
            EXPECT_EQ(f.keyValue(f.mainDb(), c.table, "12", field.name).toString(), field.typed)
                << field.name;
        // TANI shows the stored length in its boxes; LYS keeps the typed text.
        const bool filled = c.type == ExamType::Tani;
        EXPECT_EQ(box(window, c.boxes[0])->text().size(), filled ? 50 : c.typedTexts[0].size());

        // Booklet A is untouched and still empty; B again shows what was saved.
        pick(combo, "A");
        EXPECT_EQ(box(window, c.boxes[0])->text(), "");
        pick(combo, "B");
        EXPECT_EQ(box(window, c.boxes[0])->text().trimmed(), c.typedTexts[0].trimmed());
        EXPECT_EQ(rowCount(f.mainDb(), c.table), 1);

        test::click(window, c.exit);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(f.keyWindow(), nullptr);
        EXPECT_FALSE(f.ana->panelLock().isLocked());
        EXPECT_EQ(f.dialogs.unscripted(), 0);
    }
}

TEST(KeyWindows, OpeningAddsNoRowTheFirstSaveDoes)
{
    for (ExamType type : {ExamType::Lys1, ExamType::Tani}) {
        const QString table = app::info(type).keyTable;
        KeyFixture f;
        f.choose(type, "5");
        f.ana->runOpener(app::opener::ShowAnswerKeyEditor);
        KeyWindow* window = f.keyWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(rowCount(f.mainDb(), table), 0);
        // A save of empty boxes stores full-length blanks in a new row.
        test::click(window, type == ExamType::Tani ? "Command10" : "Command1");
        EXPECT_EQ(rowCount(f.mainDb(), table), 1);
        const QString first = type == ExamType::Tani ? "TurCevA" : "MATA";
        EXPECT_EQ(f.keyValue(f.mainDb(), table, "5", first).toString(), blanks(50));
        if (type == ExamType::Lys1) {
            EXPECT_EQ(f.keyValue(f.mainDb(), table, "5", "GEOA").toString(), blanks(30));
        }
        window->close();
    }
}

TEST(KeyWindows, TheTestAndExamStayFixedWhileTheTypeChanges)
{
    KeyFixture f;
    f.choose(ExamType::Lys2, "7");
    f.choose(ExamType::Lys1, "3");
    f.ana->runOpener(app::opener::ShowAnswerKeyEditor);
    EXPECT_EQ(f.state().exams.CurrentLysNo, 1);
    KeyWindow* window = f.keyWindow();
    ASSERT_NE(window, nullptr);

    // The exam-type menu stays usable; switching to LYS2 changes nothing here.
    f.ana->switchExamType(ExamType::Lys2);
    box(window, 0)->setText("ABC");
    test::click(window, "Command1");
    EXPECT_EQ(f.keyValue(f.mainDb(), "cevap3", "3", "MATA").toString(), "ABC" + blanks(47));
    EXPECT_EQ(rowCount(f.mainDb(), "cevap4"), 0);
    pick(ui::control<QComboBox>(window, "Combo1"), "B");
    pick(ui::control<QComboBox>(window, "Combo1"), "A");
    EXPECT_EQ(box(window, 0)->text(), "ABC" + blanks(27));
    window->close();
}

TEST(KeyWindows, WrongKeysAndFailedStoresAreReported)
{
    KeyFixture f;
    f.choose(ExamType::Lys3, "9");
    f.ana->runOpener(app::opener::ShowAnswerKeyEditor);
    KeyWindow* window = f.keyWindow();
    ASSERT_NE(window, nullptr);

    // A wrong character in the second Turkish box names its subject and question.
    box(window, 1)->setText("AB1");
    test::click(window, "Command1");
    ASSERT_EQ(f.dialogs.count(), 1);
    EXPECT_TRUE(f.dialogs.lastText().contains("T.D. Edebiyatı")) << f.dialogs.lastText().toStdString();
    EXPECT_TRUE(f.dialogs.lastText().contains("3. soru"));
    EXPECT_EQ(rowCount(f.mainDb(), "cevap5"), 0);

    // A store the database refuses is reported, not taken as saved.
    box(window, 1)->setText("AB");
    ASSERT_TRUE(f.mainDb()->execute("DROP TABLE cevap5"));
    test::click(window, "Command1");
    ASSERT_EQ(f.dialogs.count(), 2);
    EXPECT_TRUE(f.dialogs.lastText().startsWith("Cevap anahtarı kaydedilemedi"));
    f.dialogs.answer(ui::Answer::Ok); // drop the unsaved typing on closing
    window->close();
}

TEST(KeyWindows, UnsavedTypingIsAskedAboutAndClosingUnlocks)
{
    KeyFixture f;
    addRow(f.mainDb(), "cevap7", {{"S_No", "4"}, {"TurCevA", "ABCD"}, {"TurCevB", "DCBA"}});
    f.choose(ExamType::Tani, "4");
    f.ana->runOpener(app::opener::ShowAnswerKeyEditor);
    KeyWindow* window = f.keyWindow();
    ASSERT_NE(window, nullptr);
    auto* combo = ui::control<QComboBox>(window, "Combo3");
    QLineEdit* course1 = box(window, 4);
    EXPECT_EQ(course1->text(), "ABCD");
    EXPECT_TRUE(ui::control<QToolButton>(window, "Image28(0)") == nullptr); // typed only

    // Typed letters become capitals; a 51st character is refused.
    course1->setFocus();
    EXPECT_EQ(course1->cursorPosition(), 0); // a loaded key shows from its start
    QTest::keyClick(course1, Qt::Key_End);
    QTest::keyClicks(course1, "abc");
    EXPECT_EQ(course1->text(), "ABCDABC");
    course1->setText(repeat("A", 50));
    QTest::keyClicks(course1, "b");
    EXPECT_EQ(course1->text(), repeat("A", 50));

    // Another booklet: Cancel keeps the typing, OK drops it for the stored key.
    f.dialogs.answer(ui::Answer::Cancel);
    pick(combo, "B");
    EXPECT_EQ(combo->currentText(), "A");
    EXPECT_EQ(course1->text(), repeat("A", 50));
    f.dialogs.answer(ui::Answer::Ok);
    pick(combo, "B");
    EXPECT_EQ(course1->text(), "DCBA");
    EXPECT_EQ(f.dialogs.count(), 2);

    // The title bar's close asks too; Cancel keeps the window and the lock.
    course1->setText("X");
    f.dialogs.answer(ui::Answer::Cancel);
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(f.ana->panelLock().isLocked());
    f.dialogs.answer(ui::Answer::Ok);
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(f.ana->panelLock().isLocked());
    EXPECT_EQ(f.keyValue(f.mainDb(), "cevap7", "4", "TurCevB").toString(), "DCBA");
    EXPECT_EQ(f.dialogs.unscripted(), 0);
}

TEST(KeyWindows, NoExamOpensNoWindow)
{
    KeyFixture f;
    f.ana->switchExamType(ExamType::Lys4);
    const bool locked = f.ana->panelLock().isLocked();
    f.ana->runOpener(app::opener::ShowAnswerKeyEditor);
    EXPECT_EQ(f.keyWindow(), nullptr);
    EXPECT_EQ(f.ana->panelLock().isLocked(), locked);
}

TEST(KeyWindows, LysGridIconsOpenTheGridForTheirBox)
{
    KeyFixture f;
    addRow(f.mainDb(), "cevap5", {{"S_No", "6"}, {"TDEA", repeat("A", 30) + "FXB"}});
    f.choose(ExamType::Lys3, "6");
    f.ana->runOpener(app::opener::ShowAnswerKeyEditor);
    KeyWindow* window = f.keyWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(box(window, 1)->text(), "FXB");

    // The second Turkish box: "T.D. Edebiyatı", 26 questions; F and X are kept.
    whenGridShows([](CevapGir* grid) {
        EXPECT_EQ(grid->windowTitle(), "T.D. Edebiyatı Cevap Anahtarları");
        EXPECT_FALSE(ui::control<QWidget>(grid, "Frame1(25)")->isHidden());
        EXPECT_TRUE(ui::control<QWidget>(grid, "Frame1(26)")->isHidden());
        EXPECT_EQ(grid->keyLine(), "FXB");
        grid->option(26, 3)->click();
        test::click(grid, "Command1");
    });
    test::click(window, "Image28(1)");
    EXPECT_EQ(box(window, 1)->text(), "FXB" + blanks(22) + "D");
    EXPECT_EQ(box(window, 0)->text(), repeat("A", 30));
    EXPECT_EQ(box(window, 2)->text(), "");

    // Geography 1: 24 questions; a cancelled grid leaves the box.
    whenGridShows([](CevapGir* grid) {
        EXPECT_EQ(grid->windowTitle(), "Coğrafya 1 Cevap Anahtarları");
        EXPECT_TRUE(ui::control<QWidget>(grid, "Frame1(24)")->isHidden());
        grid->option(1, 0)->click();
        grid->reject();
    });
    test::click(window, "Image28(2)");
    EXPECT_EQ(box(window, 2)->text(), "");

    test::click(window, "Command1");
    EXPECT_EQ(f.keyValue(f.mainDb(), "cevap5", "6", "TDEA").toString(),
              repeat("A", 30) + "FXB" + blanks(22) + "D");
    window->close();
}

// Pictures of the windows and the grid for a look against their layouts: written
// when KUTA_KEYS_LOOK names a folder.
TEST(KeyWindows, Screenshots)
{
    const QString folder = qEnvironmentVariable("KUTA_KEYS_LOOK");
    if (folder.isEmpty())
        GTEST_SKIP() << "KUTA_KEYS_LOOK not set";
    struct Shot
    {
        ExamType type;
        const char* file;
        const char* field;
        QString key;
    };
    const Shot shots[] = {
        {ExamType::Lys1, "LYSCevap-LYS1", "MATA", "ABCDEFGHIJKLMNOX E" + repeat("ABCDE", 32)},
        {ExamType::Lys4, "LYSCevap-LYS4", "TarA", repeat("ABCDE", 44)},
        {ExamType::Tani, "TaniCevap", "TurCevA", repeat("ABCD", 50)}};
    for (const Shot& s : shots) {
        KeyFixture f;
        addRow(f.mainDb(), app::info(s.type).keyTable, {{"S_No", "12"}, {s.field, s.key}});
        f.ana->show();
        QTest::qWait(50);
        f.choose(s.type, "12");
        f.ana->runOpener(app::opener::ShowAnswerKeyEditor);
        KeyWindow* window = f.keyWindow();
        ASSERT_NE(window, nullptr);
        QTest::qWait(50);
        EXPECT_TRUE(window->grab().save(QDir(folder).filePath(QStringLiteral("%1.png").arg(s.file))));
        if (s.type == ExamType::Lys1) {
            whenGridShows([&](CevapGir* grid) {
                QTest::qWait(50);
                EXPECT_TRUE(grid->grab().save(QDir(folder).filePath("CevapGir.png")));
                grid->reject();
            });
            test::click(window, "Image28(0)");
            CevapGir four({"Fen Bilgisi", "ABCDABCDFX", 30, true});
            four.show();
            QTest::qWait(50);
            EXPECT_TRUE(four.grab().save(QDir(folder).filePath("CevapGir-4.png")));
        }
        window->close();
    }
}
