// A checking window as a teacher pastes and clicks into it: a line break pasted into a
// field is a blank in the sheet file (no line of its own, no phantom student), and a click
// in the blank between a command's picture and its caption runs the command, once.
#include "checkfixture.h"

#include <QLineEdit>

using namespace kuta;
using namespace kuta::checking;
using app::ExamType;
using test::click;
using test::line;

TEST(CheckPasting, PastedLineBreakIsABlankInTheSheet)
{
    test::CheckingFixture f;
    const QByteArray ali = line(149, {{1, "ALİ"}, {24, "00012"}, {29, "A"}, {30, "ABC"}});
    const QByteArray veli = line(149, {{1, "VELİ"}, {24, "00013"}, {29, "A"}, {30, "ABC"}});
    const QString path = f.dataFile(ali + "\r\n" + veli + "\r\n");
    SheetCheckForm* w = f.open(ExamType::Dbs, path);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    QLineEdit* name = w->box(0);
    name->setFocus();
    name->selectAll();
    test::paste(name, QStringLiteral("KAYA\r\n8A"));
    EXPECT_EQ(name->text(), QStringLiteral("KAYA 8A"));
    click(w, "Image8"); // "Kaydet"
    click(w, "Image1"); // "Çıkış"
    ASSERT_EQ(f.form(), nullptr);
    QByteArray expected = ali;
    expected.replace(0, 20, "KAYA 8A" + QByteArray(13, ' '));
    EXPECT_EQ(test::readBytes(path), expected + "\r\n" + veli + "\r\n");
}

// No control of any checking window stands within a command's picture and caption.
TEST(CheckPasting, CommandsAreClearOfOtherControls)
{
    const struct
    {
        ExamType type;
        int length, number, booklet;
    } types[] = {
        {ExamType::Ygs, 259, 22, 27},  {ExamType::Fen, 203, 24, 50},  {ExamType::Tani, 346, 21, 42},
        {ExamType::Dbs, 149, 24, 29},  {ExamType::Oss, 279, 22, 27},  {ExamType::Lys1, 133, 26, 31},
        {ExamType::Lys2, 143, 26, 31}, {ExamType::Lys3, 133, 26, 31}, {ExamType::Lys4, 185, 26, 31},
    };
    for (const auto& t : types) {
        SCOPED_TRACE(app::info(t.type).itemCaption.toStdString());
        test::CheckingFixture f;
        const QString path =
            f.dataFile(line(t.length, {{1, "ALİ"}, {t.number, "00012"}, {t.booklet, "A"}}) + "\r\n");
        SheetCheckForm* w = f.open(t.type, path);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(test::controlsInCommands(w).isEmpty())
            << test::controlsInCommands(w).join(", ").toStdString();
    }
}

TEST(CheckPasting, GapBetweenPictureAndCaptionRunsTheCommandOnce)
{
    test::CheckingFixture f;
    f.host.owner()->show();
    QByteArray file;
    for (const char* name : {"ALİ", "AYŞE", "VELİ"})
        file += line(259, {{1, name}, {22, "00012"}, {27, "A"}, {40, "ABC"}}) + "\r\n";
    const QString path = f.dataFile(file);
    SheetCheckForm* w = f.open(ExamType::Ygs, path);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(test::controlsInCommands(w).isEmpty())
        << test::controlsInCommands(w).join(", ").toStdString();
    auto gap = [&](int imageNo) {
        test::clickCommandGap(ui::control(w, QStringLiteral("lblImage%1").arg(imageNo)));
    };
    gap(5); // "Son Kayıt"
    EXPECT_TRUE(w->box(0)->text().startsWith(QStringLiteral("VELİ")));
    gap(2); // "İlk Kayıt"
    EXPECT_TRUE(w->box(0)->text().startsWith(QStringLiteral("ALİ")));
    gap(4); // "Sonraki": one sheet on
    EXPECT_TRUE(w->box(0)->text().startsWith(QStringLiteral("AYŞE")));
    gap(1); // "Çıkış"
    EXPECT_EQ(f.form(), nullptr);
    EXPECT_EQ(test::readBytes(path), file);
}
