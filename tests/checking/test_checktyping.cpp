// Typing into the checking windows as a teacher does: a box whose piece of the sheet is
// blank or padded takes the typing, Esc typed into a box keeps it, and typing after a
// "Kaydet" is offered for saving again and asked about when the window closes.
#include "checkfixture.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

using namespace kuta;
using namespace kuta::checking;
using app::ExamType;
using test::click;
using test::line;

namespace {

// Clicks the box past its text and types `keys` there, as a user corrects a field.
void typeAtEnd(QLineEdit* box, const QString& keys)
{
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->width() - 4, box->height() / 2));
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClicks(box, keys);
}

// Three YGS sheets: name, number, booklet.
QByteArray ygsFile()
{
    QByteArray out;
    for (const char* name : {"ALİ", "AYŞE", "VELİ"})
        out += line(259, {{1, name}, {22, "00012"}, {27, "A"}, {40, "ABC"}}) + "\r\n";
    return out;
}

} // namespace

// A box whose piece of the sheet is blank or filled with blanks to its width shows it
// without them and takes typing at its end; the sheet goes back at its width, every
// other byte as it was read.
TEST(CheckTyping, ABlankOrPaddedBoxTakesTyping)
{
    const struct
    {
        ExamType type;
        const char* box; // its caption
        int index, length, column, width;
        QByteArray piece; // what the file holds there, before the blanks
        const char* typed;
    } cases[] = {
        {ExamType::Ygs, "Grup No (blank)", 1, 259, 19, 3, "", "002"},
        {ExamType::Ygs, "Türkçe", 4, 259, 40, 50, "ABC", "D"},
        {ExamType::Dbs, "Soyadı Adı", 0, 149, 1, 20, "AHMET YILMAZ", " K"},
        {ExamType::Fen, "Okul Kodu (Grup 2)", 11, 203, 201, 3, "", "123"},
        {ExamType::Tani, "Grup No", 1, 346, 243, 3, "", "002"},
        {ExamType::Lys1, "Soyad", 7, 133, 11, 11, "", "KAYA"},
        {ExamType::Oss, "Türkçe - 1", 4, 279, 40, 30, "ABC", "DE"},
    };
    const struct
    {
        ExamType type;
        int number, booklet;
    } places[] = {{ExamType::Ygs, 22, 27},  {ExamType::Dbs, 24, 29},  {ExamType::Fen, 24, 50},
                  {ExamType::Tani, 21, 42}, {ExamType::Lys1, 26, 31}, {ExamType::Oss, 22, 27}};
    for (const auto& c : cases) {
        SCOPED_TRACE(app::info(c.type).itemCaption.toStdString() + " " + c.box);
        const auto& at = *std::find_if(std::begin(places), std::end(places),
                                       [&](const auto& p) { return p.type == c.type; });
        test::CheckingFixture f;
        std::vector<std::pair<int, QByteArray>> texts = {{at.number, "00012"}, {at.booklet, "A"}};
        if (c.column > 1)
            texts.push_back({1, "ALİ"});
        texts.push_back({c.column, c.piece});
        const QByteArray sheet = line(c.length, texts);
        const QByteArray other = line(c.length, {{1, "VELİ"}, {at.number, "00013"}, {at.booklet, "A"}});
        const QString path = f.dataFile(sheet + "\r\n" + other + "\r\n");
        SheetCheckForm* w = f.open(c.type, path);
        ASSERT_NE(w, nullptr);

        QLineEdit* box = w->box(c.index);
        EXPECT_EQ(box->text(), QString::fromLatin1(c.piece));
        typeAtEnd(box, QString::fromLatin1(c.typed));
        const QByteArray field = c.piece + c.typed;
        EXPECT_EQ(box->text(), QString::fromLatin1(field));

        click(w, "Image8");
        click(w, "Image1");
        ASSERT_EQ(f.form(), nullptr);
        QByteArray expected = sheet;
        expected.replace(c.column - 1, c.width, field + QByteArray(c.width - field.size(), ' '));
        EXPECT_EQ(test::readBytes(path), expected + "\r\n" + other + "\r\n");
    }
}

// A box left as it is shown stands for its piece as stored: a blank required box passes
// "Kaydet" as it did and is stored as its blanks; an answer box shown without its
// trailing blanks gives the key its whole piece.
TEST(CheckTyping, AnUntouchedBoxIsStoredAsItWas)
{
    test::CheckingFixture f;
    const QString path = f.dataFile(line(259, {{1, "ALİ"}, {22, "00012"}, {27, "A"}, {40, "ABC"}}) + "\r\n");
    SheetCheckForm* w = f.open(ExamType::Ygs, path);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->box(1)->text(), "");
    w->box(9)->setText("5321234567");
    f.dialogs.clear();
    EXPECT_TRUE(w->save());
    EXPECT_EQ(f.dialogs.count(), 0);
    EXPECT_EQ(w->rows()->text("E_Grno"), "   ");
    EXPECT_EQ(w->rows()->text("E_CevSoz1").left(50), "ABC" + QString(47, u' '));
    // A box emptied by the user is empty.
    w->box(0)->clear();
    EXPECT_FALSE(w->save());
    EXPECT_EQ(f.dialogs.lastText(), "Eksik bilgi girişi yaptınız");
}

// Esc typed into a box leaves the window open and the typing in the box; pressed while no
// box has the focus it closes the window, as "Çıkış" does.
TEST(CheckTyping, EscInABoxKeepsTheTyping)
{
    for (const ExamType type : {ExamType::Ygs, ExamType::Lys2}) {
        SCOPED_TRACE(app::info(type).itemCaption.toStdString());
        test::CheckingFixture f;
        const QByteArray file =
            type == ExamType::Ygs ? ygsFile() : line(143, {{1, "ALİ"}, {26, "00012"}, {31, "A"}}) + "\r\n";
        const QString path = f.dataFile(file);
        SheetCheckForm* w = f.open(type, path);
        ASSERT_NE(w, nullptr);
        w->activateWindow();
        QLineEdit* group = w->box(1);
        group->setFocus();
        QTest::keyClicks(group, "7");
        QTest::keyClick(group, Qt::Key_Escape);
        EXPECT_EQ(f.form(), w);
        EXPECT_EQ(group->text(), "7");
        EXPECT_EQ(test::readBytes(path), file);

        // The key button has the focus: Esc closes, after the question about the typing.
        w->keyButton()->setFocus();
        f.dialogs.clear();
        f.dialogs.answer(ui::Answer::No);
        QTest::keyClick(w->keyButton(), Qt::Key_Escape);
        EXPECT_EQ(f.form(), nullptr);
        EXPECT_EQ(f.dialogs.texts(), QStringList{"Değişiklikler kaydedilsin mi?"});
    }
}

// After a "Kaydet", typing into the shown sheet offers "Kaydet" again; a close while a
// box differs from its row asks "Değişiklikler kaydedilsin mi?": Evet stores the typing
// before the file is written, Hayır drops it, İptal keeps the window and the typing.
// Nothing typed, or typing taken back, closes without the question.
TEST(CheckTyping, TypingAfterASaveIsAskedAboutOnClosing)
{
    enum Typing { Nothing, More, TakenBack };
    const struct
    {
        const char* name;
        Typing typing; // after the save
        std::optional<ui::Answer> answer;
        bool stays;
        const char* written; // the first sheet's group in the file
    } cases[] = {
        {"Evet", More, ui::Answer::Yes, false, "78 "},
        {"Hayır", More, ui::Answer::No, false, "7  "},
        {"İptal", More, ui::Answer::Cancel, true, "   "},
        {"nothing typed", Nothing, std::nullopt, false, "7  "},
        {"taken back", TakenBack, std::nullopt, false, "7  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::CheckingFixture f;
        const QString path = f.dataFile(ygsFile());
        SheetCheckForm* w = f.open(ExamType::Ygs, path);
        ASSERT_NE(w, nullptr);
        typeAtEnd(w->box(1), "7");
        click(w, "Image8");
        EXPECT_FALSE(f.shown(w, 8));
        if (c.typing != Nothing) {
            typeAtEnd(w->box(1), "8");
            EXPECT_TRUE(f.shown(w, 8));
        }
        if (c.typing == TakenBack)
            QTest::keyClick(w->box(1), Qt::Key_Backspace);
        f.dialogs.clear();
        if (c.answer)
            f.dialogs.answer(*c.answer);
        click(w, "Image1");
        EXPECT_EQ(f.dialogs.texts(), c.answer ? QStringList{"Değişiklikler kaydedilsin mi?"} : QStringList());
        EXPECT_EQ(f.form(), c.stays ? w : nullptr);
        if (c.stays) {
            EXPECT_EQ(w->box(1)->text(), "78");
            EXPECT_TRUE(f.shown(w, 8));
        }
        EXPECT_EQ(test::readBytes(path).mid(18, 3), c.written);
    }
}

// The question also covers a sheet typed after "Yeni Kayıt"; "Kaydetmeden Çık" drops the
// typing without it; an emptied form holding a search text closes without it.
TEST(CheckTyping, NewSheetsAndLeavingWithoutSaving)
{
    {
        test::CheckingFixture f;
        const QString path = f.dataFile(ygsFile());
        SheetCheckForm* w = f.open(ExamType::Ygs, path);
        ASSERT_NE(w, nullptr);
        click(w, "Image7");
        for (const auto& [box, text] : {std::pair{0, "YENİ"}, {1, "1"}, {2, "00099"}, {3, "B"}})
            w->box(box)->setText(QString::fromUtf8(text));
        f.dialogs.clear();
        f.dialogs.answer(ui::Answer::Yes);
        click(w, "Image1");
        EXPECT_EQ(f.dialogs.texts(), QStringList{"Değişiklikler kaydedilsin mi?"});
        EXPECT_EQ(f.form(), nullptr);
        EXPECT_EQ(test::readBytes(path).split('\n').size(), 5);
    }
    {
        test::CheckingFixture f;
        const QString path = f.dataFile(ygsFile());
        SheetCheckForm* w = f.open(ExamType::Ygs, path);
        ASSERT_NE(w, nullptr);
        click(w, "Image9");
        w->box(2)->setText("00099");
        f.dialogs.clear();
        click(w, "Image1");
        EXPECT_EQ(f.dialogs.count(), 0);
        EXPECT_EQ(f.form(), nullptr);
    }
    {
        test::CheckingFixture f;
        const QByteArray file = line(133, {{1, "ALİ"}, {26, "00012"}, {31, "A"}}) + "\r\n";
        const QString path = f.dataFile(file);
        SheetCheckForm* w = f.open(ExamType::Lys1, path);
        ASSERT_NE(w, nullptr);
        typeAtEnd(w->box(7), "KAYA");
        f.dialogs.clear();
        click(w, "Command1");
        EXPECT_EQ(f.dialogs.count(), 0);
        EXPECT_EQ(f.form(), nullptr);
        EXPECT_EQ(test::readBytes(path), file);
    }
}
