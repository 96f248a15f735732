// The four answer-key panes driven as a user drives them: opened from "Cevap",
// booklets loaded, typed, saved, switched, reloaded; wrong keys refused; unsaved
// typing asked about; the Fen/SBS prepared keys.
#include "keyfixture.h"

#include "platform/ui/datacontrol.h"
#include "platform/ui/geometry.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>

#include <algorithm>

using namespace kuta;
using namespace kuta::test;
using namespace kuta::keys;
using app::ExamType;

namespace {

struct PaneCase
{
    ExamType type;
    const char* frame;
    const char* table;
    bool dbs;
    const char* combo;
    int firstBox;       // the top box
    const char* fieldA; // its field in booklet A
    const char* fieldB; // and in booklet B
    int length;         // its length
    int stored;         // the stored length of its field
    const char* save;
    const char* exit;
};

const PaneCase kPanes[] = {
    {ExamType::Oss, "Frame1(0)", "Cevap", false, "Combo1", 0, "Tur1A", "Tur1B", 30, 30, "Command1",
     "Command2"},
    {ExamType::Ygs, "Frame23", "cevap2", false, "Combo13", 19, "Tur1A", "Tur1B", 50, 50, "Command84",
     "Command85"},
    {ExamType::Fen, "Frame6", "cevap1", false, "Combo3", 4, "TurCevA", "TurCevB", 30, 30, "Command10",
     "Command11"},
    {ExamType::Dbs, "Frame8", "Cevap", true, "Combo5", 10, "sozel_a", "sozel_b", 60, 120, "Command18",
     "Command19"},
};

} // namespace

TEST(KeyPanes, OpenEditSaveSwitchAndReload)
{
    for (const PaneCase& c : kPanes) {
        SCOPED_TRACE(c.frame);
        KeyFixture f;
        dao::Database* db = c.dbs ? f.dbsDb() : f.mainDb();
        addRow(db, c.table, {{"S_No", "12"}, {c.fieldB, "BBB"}});
        f.choose(c.type, "12");
        f.ana->runOpener(app::opener::ShowAnswerKeyEditor);

        KeyPane* pane = f.pane(c.frame);
        ASSERT_NE(pane, nullptr);
        EXPECT_FALSE(pane->isHidden());
        EXPECT_EQ(pane->pos(), QPoint(0, ui::twips(app::WorkAreaTop)));
        EXPECT_TRUE(f.ana->panelLock().isLocked());
        auto* combo = f.widget<QComboBox>(c.combo);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->currentText(), "A");
        auto* box = f.widget<QLineEdit>(ui::arrayName("txtFields", c.firstBox));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "");
        EXPECT_EQ(box->maxLength(), c.length);

        // Typed letters become the key letters (i the two-option letter I).
        box->setFocus();
        QTest::keyClicks(box, "abfix");
        EXPECT_EQ(box->text(), "ABFIX");
        f.click(c.save);
        EXPECT_EQ(f.dialogs.count(), 0);
        EXPECT_EQ(f.keyValue(db, c.table, "12", c.fieldA).toString(), "ABFIX" + QString(c.stored - 5, u' '));

        // Booklet B shows its stored key; A again shows what was saved.
        pick(combo, "B");
        EXPECT_EQ(box->text(), "BBB");
        pick(combo, "A");
        EXPECT_EQ(box->text().trimmed(), "ABFIX");

        // Unsaved typing: switching asks; Cancel keeps the typing and the booklet.
        box->setText("ABFIXC");
        f.dialogs.answer(ui::Answer::Cancel);
        pick(combo, "B");
        EXPECT_EQ(f.dialogs.count(), 1);
        EXPECT_EQ(combo->currentText(), "A");
        EXPECT_TRUE(box->text().contains('C'));
        // The exit asks too; OK drops the typing, hides the pane, unlocks the panels.
        f.dialogs.answer(ui::Answer::Ok);
        f.click(c.exit);
        EXPECT_EQ(f.dialogs.count(), 2);
        EXPECT_TRUE(pane->isHidden());
        EXPECT_FALSE(f.ana->panelLock().isLocked());
        EXPECT_EQ(f.keyValue(db, c.table, "12", c.fieldA).toString().trimmed(), "ABFIX");

        // Opened again: booklet A of the stored row, no second row.
        f.ana->runOpener(app::opener::ShowAnswerKeyEditor);
        EXPECT_EQ(combo->currentText(), "A");
        EXPECT_EQ(box->text().trimmed(), "ABFIX");
        EXPECT_EQ(rowCount(db, c.table), 1);
        EXPECT_EQ(f.dialogs.unscripted(), 0);
    }
}

TEST(KeyPanes, WrongCharacterIsRefusedWithItsMessage)
{
    KeyFixture f;
    addRow(f.mainDb(), "Cevap", {{"S_No", "3"}, {"Fen1A", "OLD"}});
    f.choose(ExamType::Oss, "3");
    f.ana->runOpener(app::opener::ShowAnswerKeyEditor);
    auto* box = f.widget<QLineEdit>("txtFields(3)");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "OLD");
    box->setText("ABC7E");
    f.click("Command1");
    ASSERT_EQ(f.dialogs.count(), 1);
    EXPECT_TRUE(f.dialogs.lastText().contains("Fen - 1"));
    EXPECT_TRUE(f.dialogs.lastText().contains("4. soru"));
    EXPECT_TRUE(f.dialogs.lastText().contains("\"7\""));
    EXPECT_EQ(f.keyValue(f.mainDb(), "Cevap", "3", "Fen1A").toString(), "OLD");
    EXPECT_EQ(firstRowValue(f.mainDb(), "GeciciCevap", "Fen1A").toString(), "OLD");
}

// A key pasted with a line break comes in on one line, the break a blank (a question left
// empty); the stored key holds no line end.
TEST(KeyPanes, PastedLineBreakIsABlankInTheKey)
{
    KeyFixture f;
    addRow(f.mainDb(), "Cevap", {{"S_No", "3"}});
    f.choose(ExamType::Oss, "3");
    f.ana->show();
    f.ana->runOpener(app::opener::ShowAnswerKeyEditor);
    auto* box = f.widget<QLineEdit>("txtFields(0)");
    ASSERT_NE(box, nullptr);
    box->setFocus();
    test::paste(box, QStringLiteral("ABCDE\r\nEDCBA\n"));
    EXPECT_EQ(box->text(), QStringLiteral("ABCDE EDCBA "));
    f.click("Command1");
    EXPECT_EQ(f.dialogs.count(), 0);
    EXPECT_EQ(f.keyValue(f.mainDb(), "Cevap", "3", "Tur1A").toString(),
              QStringLiteral("ABCDE EDCBA") + QString(19, u' '));
}

TEST(KeyPanes, NoExamOpensNothingAndAFirstOpeningAddsTheRow)
{
    KeyFixture f;
    f.ana->switchExamType(ExamType::Oss);
    f.ana->setStatusText("eski");
    const bool locked = f.ana->panelLock().isLocked();
    f.ana->runOpener(app::opener::ShowAnswerKeyEditor);
    EXPECT_EQ(f.ana->staLabel()->text(), "");
    EXPECT_EQ(f.pane("Frame1(0)"), nullptr);
    EXPECT_EQ(f.ana->panelLock().isLocked(), locked);
    EXPECT_EQ(rowCount(f.mainDb(), "Cevap"), 0);

    // The label "Cevap" of the navigation panel opens the DBS pane on an empty table.
    f.choose(ExamType::Dbs, "7");
    f.ana->runOpener(app::opener::ShowAnswerKeyEditor);
    EXPECT_EQ(rowCount(f.dbsDb(), "Cevap"), 1);
    EXPECT_TRUE(f.keyValue(f.dbsDb(), "Cevap", "7", "sozel_a").isNull());
}

TEST(KeyPanes, FenSaveFillsTheBoxesAndTheReportCopy)
{
    KeyFixture f;
    addRow(f.mainDb(), "cevap1", {{"S_No", "8"}});
    f.choose(ExamType::Fen, "8");
    f.ana->runOpener(app::opener::ShowAnswerKeyEditor);
    auto* turkce = f.widget<QLineEdit>("txtFields(4)");
    turkce->setText("ABCD");
    f.click("Command10");
    EXPECT_EQ(turkce->text(), "ABCD" + QString(26, u' '));
    EXPECT_EQ(firstRowValue(f.mainDb(), "GeciciCevapF", "TurCevA").toString(), "ABCD" + QString(26, u' '));
}

TEST(KeyPanes, PreparedKeysOfFenAndSbs)
{
    KeyFixture f;
    const QString a = "ABCD" + QString(26, u' ');
    addRow(f.mainDb(), "cevap1",
           {{"S_No", "8"}, {"FenCevA", a}, {"MatCevA", a}, {"TurCevA", a}, {"SosCevA", a}, {"IngCevA", a}});
    f.choose(ExamType::Sbs, "8");
    f.ana->runOpener(app::opener::ShowAnswerKeyEditor);
    auto* al = f.widget<QLineEdit>("Text2(0)");
    auto* sakla = f.widget<QLineEdit>("Text2(1)");
    auto* combo = f.widget<QComboBox>("Combo3");
    ASSERT_TRUE(al && sakla && combo);
    // The number boxes stand in the yellow-captioned frame; they keep their own colours.
    EXPECT_EQ(test::unreadableBoxes(f.widget<QWidget>("Frame14")), QStringList());

    // "Al" of a number never stored names it and leaves the booklet on show.
    pick(combo, "B");
    al->setText("3");
    f.click("Command49");
    EXPECT_EQ(f.dialogs.lastText(), "Girdiğiniz cevap anahtarı numarası daha önce kaydedilmemiş");
    EXPECT_EQ(combo->currentText(), "B");

    // Each number #0..#9 keeps its own key; storing a number again asks first.
    f.dialogs.clear();
    for (int n = 0; n <= 9; ++n) {
        sakla->setText(QString::number(n));
        f.click("Command50");
    }
    EXPECT_EQ(f.dialogs.count(), 0);
    for (int n = 0; n <= 9; ++n)
        EXPECT_EQ(f.keyValue(f.mainDb(), "cevap1", QStringLiteral("#%1").arg(n), "TurCevA").toString(), a);
    f.dialogs.answer(ui::Answer::Cancel);
    sakla->setText("4");
    f.click("Command50");
    EXPECT_EQ(f.dialogs.lastText(), "Daha önceden kayıtlı olan Cevap Anahtarı değiştirilsin mi?");
    f.click("Command11");

    // Exam 9 takes prepared key #4: booklet A shows it and the report copy follows.
    f.dialogs.clear();
    f.choose(ExamType::Sbs, "9");
    f.ana->runOpener(app::opener::ShowAnswerKeyEditor); // adds the row of exam 9
    EXPECT_EQ(al->text(), "");
    al->setText("4");
    f.dialogs.answer(ui::Answer::Ok);
    f.click("Command49");
    EXPECT_EQ(f.dialogs.lastText(), "Daha önceden kayıtlı olan Cevap Anahtarı değiştirilsin mi?");
    EXPECT_EQ(combo->currentText(), "A");
    EXPECT_EQ(f.widget<QLineEdit>("txtFields(4)")->text(), a);
    EXPECT_EQ(f.keyValue(f.mainDb(), "cevap1", "9", "TurCevA").toString(), a);
    EXPECT_EQ(firstRowValue(f.mainDb(), "GeciciCevapF", "TurCevA").toString(), a);
    f.click("Command11");
    EXPECT_FALSE(f.ana->panelLock().isLocked());
    EXPECT_EQ(f.dialogs.unscripted(), 0);
}

namespace {

// The rows of a box's inner area (its frame left out) that its text inks.
std::vector<bool> inkRows(QLineEdit* box, const QString& text)
{
    box->setText(text);
    const QImage image = box->grab().toImage();
    std::vector<bool> rows(size_t(image.height()), false);
    for (int y = 2; y < image.height() - 2; ++y)
        for (int x = 2; x < image.width() - 2 && !rows[size_t(y)]; ++x)
            rows[size_t(y)] = qGray(image.pixel(x, y)) < 160;
    return rows;
}

int firstInk(const std::vector<bool>& rows)
{
    return int(std::find(rows.begin(), rows.end(), true) - rows.begin());
}

} // namespace

// A key box shows the dot of İ, the dieresis of Ü and Ö and the breve of Ğ whole, above
// their letters with a line between, inside the box: İ is not read as I.
TEST(KeyPanes, TurkishCapitalsShowTheirMarks)
{
    for (const PaneCase& c : kPanes) {
        SCOPED_TRACE(c.frame);
        KeyFixture f;
        f.choose(c.type, "12");
        f.ana->runOpener(app::opener::ShowAnswerKeyEditor);
        auto* box = f.widget<QLineEdit>(ui::arrayName("txtFields", c.firstBox));
        ASSERT_NE(box, nullptr);
        box->clearFocus(); // no caret in the picture
        for (const auto& [plain, marked] : {std::pair{"I", "İ"}, {"U", "Ü"}, {"O", "Ö"}, {"G", "Ğ"}}) {
            SCOPED_TRACE(marked);
            const std::vector<bool> letter = inkRows(box, plain);
            const std::vector<bool> withMark = inkRows(box, marked);
            const int letterTop = firstInk(letter), markTop = firstInk(withMark);
            ASSERT_LT(letterTop, int(letter.size())) << "nothing drawn";
            EXPECT_LT(markTop, letterTop) << "no mark above the letter";
            EXPECT_GT(markTop, 2) << "the mark reaches the box's frame";
            EXPECT_TRUE(std::find(withMark.begin() + std::min(markTop, letterTop),
                                  withMark.begin() + letterTop, false) != withMark.begin() + letterTop)
                << "the mark touches the letter (rows " << markTop << " and " << letterTop << ")";
        }
    }
}

// Pictures of the four panes for a look against their layouts: written when
// KUTA_KEYS_LOOK names a folder.
TEST(KeyPanes, Screenshots)
{
    const QString folder = qEnvironmentVariable("KUTA_KEYS_LOOK");
    if (folder.isEmpty())
        GTEST_SKIP() << "KUTA_KEYS_LOOK not set";
    for (const PaneCase& c : kPanes) {
        KeyFixture f;
        addRow(c.dbs ? f.dbsDb() : f.mainDb(), c.table, {{"S_No", "12"}, {c.fieldA, "ABCDEFGHIJKLMNOX E"}});
        f.ana->show();
        QTest::qWait(50); // the first activation
        f.choose(c.type, "12");
        f.ana->runOpener(app::opener::ShowAnswerKeyEditor);
        QTest::qWait(50);
        EXPECT_TRUE(f.ana->grab().save(QDir(folder).filePath(QStringLiteral("%1.png").arg(c.frame))));
    }
}
