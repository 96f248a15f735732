// The column-layout windows: settings, sample line, field boxes, name mode, preset,
// ruler, "&Devam" and "Çı&kış", and the DBS key from the first sheet.
#include "common/windowutil.h"
#include "import/columnruler.h"
#include "import/sheettransferform.h"
#include "importfixture.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/geometry.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace kuta;
using namespace kuta::import;
using kuta::test::sheetLine;
using kuta::test::tableRows;

namespace {

struct FormFixture : test::StateFixture
{
    FormFixture() { state.settings.StudentNoLength = 5; }

    QString dataFile(const QByteArray& bytes, const QString& name = QStringLiteral("sinav.dat"))
    {
        const QString path = folder.file(name);
        EXPECT_TRUE(test::writeBytes(path, bytes));
        return path;
    }
    // Opens a member's window as the evaluation does (load, then activation).
    std::unique_ptr<SheetTransferForm> open(TransferMember member, const QString& path)
    {
        auto form = std::make_unique<SheetTransferForm>(state, member, path);
        form->show();
        return form;
    }
};

QString boxText(SheetTransferForm& f, int i)
{
    return f.box(i)->text();
}

template <class W>
W* find(QWidget* parent, const QString& name)
{
    W* w = ui::control<W>(parent, name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
}

// The box receives the focus (as a click into it would give it).
void focus(QWidget* box)
{
    box->setFocus();
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(box, &in);
}

// A YGS line with a name, a group and a number at the preset columns.
QByteArray ygsLine(const QByteArray& name, const QByteArray& number)
{
    return sheetLine(259, {{1, name}, {19, "7"}, {22, number}, {27, "A"}, {40, "ABCDE"}});
}

} // namespace

TEST(TransferForm, OpensWithoutSettingsInTheJoinedMode)
{
    FormFixture f;
    const auto form = f.open(TransferMember::Y, f.dataFile(ygsLine("ALI", "1") + "\r\n"));
    EXPECT_EQ(form->windowTitle(), "Değerlendirme");
    EXPECT_TRUE(find<QRadioButton>(form.get(), "Option1(0)")->isChecked());
    EXPECT_EQ(find<QLabel>(form.get(), "Label1(3)")->text(), "Ad Soyad");
    EXPECT_TRUE(form->box(2)->isHidden());
    EXPECT_EQ(boxText(*form, 0), "");
    EXPECT_EQ(boxText(*form, 1), "17"); // empty start + width 18 - 1
    for (int i = 2; i < 26; ++i)
        EXPECT_EQ(boxText(*form, i), "") << i;
    EXPECT_EQ(find<QLabel>(form.get(), "Label5(0)")->text(), "18");
    EXPECT_EQ(find<QLabel>(form.get(), "Label5(7)")->text(), "50");
    EXPECT_EQ(form->sampleLine().size(), 259);
    EXPECT_EQ(f.dialogs.count(), 0);

    const auto d = f.open(TransferMember::D, f.dataFile("X\r\n", "d.dat"));
    EXPECT_EQ(boxText(*d, 1), "19");
    EXPECT_EQ(find<QLabel>(d.get(), "Label5(5)")->text(), "120");
}

// The samples show the file's characters as they are: markup in a name is no markup.
TEST(TransferForm, SamplesShowMarkupAsItsCharacters)
{
    FormFixture f;
    const QByteArray name = "<b>ALI</b> &amp;<br>";
    auto form =
        f.open(TransferMember::Y, f.dataFile(sheetLine(259, {{1, name.left(18)}, {22, "1"}}) + "\r\n"));
    form->Karvel();
    QLabel* sample = form->sample(0);
    ASSERT_EQ(sample->text(), QString::fromLatin1(name.left(18)));
    // Every label of the window reads its text as plain text, and the sample takes the
    // room of all its characters (as rich text it would show "ALI &" and a line break).
    for (QLabel* label : form->findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    EXPECT_GE(sample->sizeHint().width(), sample->fontMetrics().horizontalAdvance(sample->text()));
    if (const QByteArray dir = qgetenv("KUTA_SCREENSHOTS"); !dir.isEmpty()) {
        QCoreApplication::processEvents();
        form->grab().save(QString::fromLocal8Bit(dir) + "/transferY-markup.png");
    }
}

TEST(TransferForm, PresetAndSettingsRoundTrip)
{
    FormFixture f;
    const QString path = f.dataFile(ygsLine("\x80"
                                            "A\xA7LAR",
                                            "123") +
                                    "\r\n" + ygsLine("VELI", "9") + "\r\n");
    {
        auto form = f.open(TransferMember::Y, path);
        find<QRadioButton>(form.get(), "Option1(1)")->click();
        form->Karvel();
        EXPECT_TRUE(find<QRadioButton>(form.get(), "Option1(0)")->isChecked());
        const int ends[] = {18, 8, 21, 26, 27, 28, 39, 89, 139, 189, 239, 249, 259};
        for (int k = 0; k < 13; ++k)
            EXPECT_EQ(boxText(*form, 2 * k + 1), QString::number(ends[k])) << k;
        EXPECT_EQ(boxText(*form, 2), "0");
        EXPECT_EQ(form->sample(0)->text(), QStringLiteral("ÇAğLAR") + QString(12, ' '));
        EXPECT_EQ(form->sample(3)->text(), "123  ");
        // An edited end column is kept by "&Devam" in the settings file.
        form->box(13)->setText("38");
        form->Devam();
        EXPECT_EQ(form->choice(), TransferChoice::Continued);
        EXPECT_EQ(form->transferResult().rows, 2);
    }
    EXPECT_EQ(tableRows(*f.state.MainDb, "YGGecici").size(), 2u);
    EXPECT_TRUE(
        test::readBytes(f.folder.file("DegYGS.ini")).startsWith(" 0 \r\n 1 \r\n 18 \r\n 0 \r\n 8 \r\n"));

    // Opening again: the saved columns come back, field 0's end follows its width.
    test::writeBytes(
        f.folder.file("DegYGS.ini"),
        test::readBytes(f.folder.file("DegYGS.ini")).replace(" 1 \r\n 18 \r\n", " 1 \r\n 30 \r\n"));
    auto again = f.open(TransferMember::Y, path);
    EXPECT_EQ(boxText(*again, 1), "18");
    EXPECT_EQ(boxText(*again, 13), "38");
    EXPECT_EQ(boxText(*again, 25), "259");
}

TEST(TransferForm, FieldBoxesNameModeAndSamples)
{
    FormFixture f;
    const QByteArray line = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    auto form = f.open(TransferMember::Y, f.dataFile(line + "\r\n"));
    struct Case
    {
        const char* start;
        const char* end;
        const char* sample;
    } cases[] = {
        {"5", "9", "EFGHI"},
        {"", "4", ""},
        {"abc", "4", ""},
        {"12abc", "16", "LMNOP"},
    };
    for (const Case& c : cases) {
        form->box(6)->setText(c.start);
        EXPECT_EQ(boxText(*form, 7), c.end) << c.start;
        EXPECT_EQ(form->sample(3)->text(), c.sample) << c.start;
    }
    form->box(6)->setText("30");
    form->box(7)->setText("29");
    EXPECT_EQ(form->sample(3)->text(), "");
    form->box(7)->setText("10");
    EXPECT_EQ(form->sample(3)->text(), "");
    form->box(7)->setText("99");
    EXPECT_EQ(form->sample(3)->text(), "3456789");
    EXPECT_EQ(boxText(*form, 6), "30"); // an end never changes its start

    // Joined to separate with field 0 at 1-18: field 0 becomes 1-9, "Soyad" shows again.
    form->box(0)->setText("1");
    form->box(2)->setText("10");
    EXPECT_EQ(boxText(*form, 1), "18");
    find<QRadioButton>(form.get(), "Option1(1)")->click();
    EXPECT_EQ(boxText(*form, 1), "9");
    EXPECT_FALSE(form->box(2)->isHidden());
    EXPECT_EQ(boxText(*form, 2), "10");
    EXPECT_EQ(find<QLabel>(form.get(), "Label1(3)")->text(), "Ad");
    EXPECT_EQ(find<QLabel>(form.get(), "Label5(0)")->text(), "9");
    EXPECT_EQ(find<QLabel>(form.get(), "Label5(1)")->text(), "9");

    // The DBS booklet sample shows in upper case.
    auto d = f.open(TransferMember::D, f.dataFile(sheetLine(40, {{29, "c"}}) + "\r\n", "d.dat"));
    d->Karvel();
    EXPECT_EQ(d->sample(4)->text(), "C");
}

TEST(TransferForm, SampleLineMessages)
{
    FormFixture f;
    auto form = f.open(TransferMember::Y, f.dataFile("BIR\r\nIKI\r\n"));
    EXPECT_EQ(form->sampleLine(), "BIR");
    form->Sonraki();
    EXPECT_EQ(form->sampleLine(), "IKI");
    form->Sonraki();
    EXPECT_EQ(f.dialogs.lastText(), "Dosya Sonu");
    EXPECT_EQ(form->sampleLine(), "IKI"); // the last shown line stays

    struct Case
    {
        QString path;
        const char* message;
    } cases[] = {
        {QString(), "Dosya adını giriniz"},
        {f.folder.file("yok.dat"), "Dosya bulunamadı"},
        {f.dataFile("\r\nX", "bos.dat"), "Dosya bilgi içermemektedir."},
        {f.dataFile("", "sifir.dat"), "Dosya Sonu"},
    };
    for (const Case& c : cases) {
        f.dialogs.clear();
        auto other = f.open(TransferMember::S2, c.path);
        EXPECT_EQ(f.dialogs.texts(), QStringList{QString::fromUtf8(c.message)}) << c.path.toStdString();
    }

    // A long first line: 1000 characters, the scroll range 1..1000.
    auto wide = f.open(TransferMember::Y, f.dataFile(QByteArray(1200, 'x') + "\r\n", "uzun.dat"));
    EXPECT_EQ(wide->sampleLine().size(), 1000);
    EXPECT_EQ(wide->scrollBar()->minimum(), 1);
    EXPECT_EQ(wide->scrollBar()->maximum(), 1000);
}

TEST(TransferForm, RulerColoursHoverAndClick)
{
    FormFixture f;
    QByteArray line(50, 'x');
    auto form = f.open(TransferMember::Y, f.dataFile(line + "\r\n"));
    ColumnRuler* ruler = form->ruler();
    const QColor grey = ui::rgb(224, 224, 224);
    EXPECT_EQ(ruler->cellText(0), "x");
    EXPECT_EQ(ruler->cellText(50), "");
    EXPECT_EQ(ruler->digitsRow().size(), 50);
    EXPECT_EQ(ruler->tensRow(), QStringLiteral("         1         2         3         4         5"));

    // Field 3 at 5-9 colours cells 4-8 at s = 1; field 0's empty start with end 17
    // covers columns 1-17 first, so move it away.
    form->box(0)->setText("40");
    form->box(6)->setText("5");
    const QColor blue = ui::rgb(0, 0, 255);
    EXPECT_EQ(ruler->cellColour(3), grey);
    for (int i = 4; i <= 8; ++i)
        EXPECT_EQ(ruler->cellColour(i), blue) << i;
    EXPECT_EQ(ruler->cellColour(39), ui::rgb(255, 128, 128));
    EXPECT_EQ(ruler->cellColour(55), ui::rgb(255, 128, 128)); // past the line, still coloured
    EXPECT_EQ(ruler->cellColour(65), grey);
    form->scrollBar()->setValue(6);
    EXPECT_EQ(ruler->cellColour(0), blue);
    EXPECT_EQ(ruler->cellColour(3), blue);
    EXPECT_EQ(ruler->cellColour(4), grey);
    // Overlap: the lower field wins. The hidden "Soyad" colours nothing.
    form->box(4)->setText("7"); // group 7-9 over the number 5-9
    form->scrollBar()->setValue(1);
    EXPECT_EQ(ruler->cellColour(5), blue);
    EXPECT_EQ(ruler->cellColour(6), ui::rgb(255, 128, 255));
    form->box(2)->setText("20");
    form->box(3)->setText("25");
    EXPECT_EQ(ruler->cellColour(21), grey);

    // Hover inverts the cell until the pointer leaves; the same cell stays plain on return.
    ruler->hover(7);
    EXPECT_TRUE(ruler->isHighlighted(7));
    EXPECT_EQ(ruler->cellColour(7), ui::vbColour(0x80000012));
    ruler->hover(8);
    EXPECT_FALSE(ruler->isHighlighted(7));
    EXPECT_TRUE(ruler->isHighlighted(8));
    ruler->leave();
    ruler->hover(8);
    EXPECT_FALSE(ruler->isHighlighted(8));

    // A click at s = 41 on cell 3 while the end box of field 2 is active.
    form->scrollBar()->setValue(41);
    focus(form->box(5));
    ASSERT_EQ(form->activeBoxIndex(), 5);
    QTest::mouseClick(ruler, Qt::LeftButton, {}, ruler->cellRect(3).center());
    EXPECT_EQ(boxText(*form, 4), "44");
    EXPECT_EQ(boxText(*form, 5), "46");
    EXPECT_EQ(form->activeBoxIndex(), 6);
    EXPECT_EQ(form->box(6)->selectedText(), form->box(6)->text());
    // In the joined mode a click while field 0 is active moves on to field 2.
    focus(form->box(0));
    form->rulerClicked(0);
    EXPECT_EQ(boxText(*form, 0), "41");
    EXPECT_EQ(form->activeBoxIndex(), 4);
    // After the last field nothing more is written.
    focus(form->box(24));
    form->rulerClicked(2);
    EXPECT_EQ(boxText(*form, 24), "43");
    form->rulerClicked(5);
    EXPECT_EQ(boxText(*form, 24), "43");
}

TEST(TransferForm, OlderWindowHasAPlainRuler)
{
    FormFixture f;
    auto form = f.open(TransferMember::S, f.dataFile(QByteArray(30, 'k') + "\r\n"));
    EXPECT_EQ(form->ruler()->sampleRow(), QString(30, 'k'));
    EXPECT_EQ(form->ruler()->digitsRow().size(), 30);
    // From "Ayrı" to "Bitişik": the width changes, field 0's end stays.
    find<QRadioButton>(form.get(), "Option1(1)")->click();
    form->box(0)->setText("1");
    EXPECT_EQ(boxText(*form, 1), "10");
    find<QRadioButton>(form.get(), "Option1(0)")->click();
    EXPECT_EQ(find<QLabel>(form.get(), "Label5(0)")->text(), "20");
    EXPECT_EQ(boxText(*form, 1), "10");
}

TEST(TransferForm, ExitCloseBoxAndUnreadableFilesTransferNothing)
{
    FormFixture f;
    const QString path = f.dataFile(ygsLine("ALI", "1") + "\r\n");
    auto ok = f.open(TransferMember::Y, path);
    ok->Karvel();
    ok->Devam();
    ASSERT_EQ(ok->choice(), TransferChoice::Continued);
    ASSERT_EQ(tableRows(*f.state.MainDb, "YGGecici").size(), 1u);

    // "Çı&kış": settings untouched, nothing transferred.
    const QByteArray settings = test::readBytes(f.folder.file("DegYGS.ini"));
    auto exit = f.open(TransferMember::Y, f.dataFile(ygsLine("VELI", "2") + "\r\n", "b.dat"));
    exit->box(0)->setText("3");
    find<QPushButton>(exit.get(), "Command3")->click();
    EXPECT_EQ(exit->choice(), TransferChoice::Exited);
    EXPECT_EQ(test::readBytes(f.folder.file("DegYGS.ini")), settings);

    // The close box counts as "Çı&kış".
    auto closed = f.open(TransferMember::Y, path);
    closed->close();
    EXPECT_EQ(closed->choice(), TransferChoice::Exited);

    // A file that is gone by "&Devam", and one without a line: said so, nothing changes.
    struct Case
    {
        QString path;
        const char* message;
    } cases[] = {{f.folder.file("silindi.dat"), "Dosya Hatası   !!!"},
                 {f.dataFile("", "bos.dat"), "Dosyada bilgi bulunmamaktadır"}};
    for (const Case& c : cases) {
        auto form = f.open(TransferMember::Y, path);
        find<QLineEdit>(form.get(), "Text1")->setText(c.path);
        f.dialogs.clear();
        form->Devam();
        EXPECT_EQ(form->choice(), TransferChoice::Exited);
        EXPECT_EQ(f.dialogs.lastText(), QString::fromUtf8(c.message));
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(tableRows(*f.state.MainDb, "YGGecici").size(), 1u);
    }

    // A file of other lines (a class list, its rows with digits where the name stands): asked
    // about, naming the lines that miss; İptal (the default) transfers nothing and the window
    // stays open to correct the columns or the file.
    auto wrong = f.open(TransferMember::Y, path);
    wrong->show();
    QByteArray list = "Ad;No\r\n";
    for (int i = 1; i <= 20; ++i)
        list += "ALI;" + QByteArray::number(i) + "\r\n";
    find<QLineEdit>(wrong.get(), "Text1")->setText(f.dataFile(list, "liste.csv"));
    f.dialogs.clear();
    wrong->Devam();
    EXPECT_TRUE(f.dialogs.lastText().startsWith(
        QStringLiteral("Bu dosya bu sınavın cevap kağıdı dosyası olmayabilir: 21 satırın 20 tanesi")))
        << f.dialogs.lastText().toStdString();
    EXPECT_TRUE(f.dialogs.lastText().contains(QStringLiteral(
        "numarası yok): 2, 3, 4, 5 ve 6. satırlar ile 15 satır daha. İlki (5 karakter): \"ALI;1\".\n")))
        << f.dialogs.lastText().toStdString();
    EXPECT_TRUE(f.dialogs.lastText().endsWith(
        QStringLiteral("İptal'i tıklatırsanız dosya okunmaz, pencere açık kalır: sütunları ya da dosyayı "
                       "düzelttikten sonra Devam'ı yeniden tıklatın.")))
        << f.dialogs.lastText().toStdString();
    EXPECT_TRUE(wrong->isVisible());
    EXPECT_NE(wrong->choice(), TransferChoice::Continued);
    EXPECT_EQ(tableRows(*f.state.MainDb, "YGGecici").size(), 1u);

    // Its header and one row are no more lines that miss than a file may have: two lines of
    // names, transferred as they stand.
    auto two = f.open(TransferMember::Y, path);
    find<QLineEdit>(two.get(), "Text1")->setText(f.dataFile("Ad;No\r\nALİ;1\r\n", "liste2.csv"));
    two->Devam();
    EXPECT_EQ(two->choice(), TransferChoice::Continued);
    EXPECT_EQ(tableRows(*f.state.MainDb, "YGGecici").size(), 2u);
}

// A file the cut check questions: "&Devam" asks over the window, saying what Tamam and İptal do
// there. İptal (the default) reads nothing, says nothing more and leaves the window open to mend
// the columns or the file; Tamam transfers every line, the pieces of the cut sheet as the file
// holds them.
TEST(TransferForm, AFileTheCutCheckQuestionsIsAskedAboutOverTheWindow)
{
    FormFixture f;
    QList<QByteArray> lines;
    for (int i = 1; i <= 6; ++i)
        lines << ygsLine("OGRENCI " + QByteArray::number(i), QByteArray::number(1000 + i));
    lines[3].replace(7, 2, "\r\n"); // a line end in place of the blank and the digit of the name
    const QString path = f.dataFile(lines.join("\r\n") + "\r\n");
    for (const bool read : {false, true}) {
        SCOPED_TRACE(read ? "Tamam" : "İptal");
        auto form = f.open(TransferMember::Y, path);
        form->Karvel();
        f.dialogs.clear();
        if (read)
            f.dialogs.answer(ui::Answer::Ok);
        form->Devam();
        ASSERT_EQ(f.dialogs.count(), 1); // the question alone
        const ui::ScriptedDialogs::Shown& box = f.dialogs.log().at(0);
        EXPECT_EQ(box.buttons, ui::Buttons::OkCancelDefaultCancel);
        EXPECT_EQ(box.icon, ui::Icon::Question);
        EXPECT_EQ(
            box.text,
            QStringLiteral("Bu dosyada satır sonlarıyla parçalara bölünmüş bir cevap kağıdı olabilir: 4-5. "
                           "satırlar birleşince bir kağıt satırı oluyor.\nTamam'ı tıklatırsanız dosyanın her "
                           "satırı, bu satırlar da, ayrı bir öğrencinin kağıdı olarak okunur. İptal'i "
                           "tıklatırsanız dosya okunmaz, pencere açık kalır: bir kağıdın parçalarını "
                           "birleştirip öğrenci kağıdı olmayan satırları sildikten sonra Devam'ı yeniden "
                           "tıklatın."));
        EXPECT_EQ(form->choice() == TransferChoice::Continued, read);
        EXPECT_EQ(form->isVisible(), !read);
        QStringList names;
        for (const QVariantMap& row : tableRows(*f.state.MainDb, "YGGecici"))
            names << row["E_Adi"].toString().trimmed();
        EXPECT_EQ(names, read ? QStringList({"OGRENCI 1", "OGRENCI 2", "OGRENCI 3", "OGRENCI", "7  1004 A",
                                             "OGRENCI 5", "OGRENCI 6"})
                              : QStringList());
    }
}

TEST(TransferForm, LfFileIsTransferredWithoutRewriting)
{
    FormFixture f;
    const QByteArray bytes = ygsLine("ALI", "1") + "\n" + ygsLine("VELI", "2") + "\n";
    const QString path = f.dataFile(bytes);
    auto form = f.open(TransferMember::Y, path);
    EXPECT_EQ(form->sampleLine(), QString::fromLatin1(ygsLine("ALI", "1")));
    form->Karvel();
    form->Devam();
    EXPECT_EQ(form->choice(), TransferChoice::Continued);
    EXPECT_EQ(tableRows(*f.state.MainDb, "YGGecici").size(), 2u);
    EXPECT_EQ(test::readBytes(path), bytes);
}

TEST(TransferForm, DbsKeyFromTheFirstSheet)
{
    FormFixture f;
    f.state.exam(app::ExamType::Dbs).examNo = "3";
    auto line = [](const QByteArray& booklet, char answer) {
        return sheetLine(144, {{1, "KEY"}, {24, "00001"}, {29, booklet}, {30, QByteArray(115, answer)}});
    };
    const QByteArray file = line("b", 'A') + "\r\n" + line("A", 'B') + "\r\n" + line("C", 'C') + "\r\n";
    const QString path = f.dataFile(file);
    auto form = f.open(TransferMember::D, path);
    form->Karvel();
    auto* assign = find<QPushButton>(form.get(), "Command6");
    EXPECT_TRUE(assign->isEnabled());
    form->Sonraki();
    EXPECT_FALSE(assign->isEnabled());
    form->Kontrol();
    EXPECT_FALSE(assign->isEnabled());
    // Opened again on line 1: "Hayır" keeps the file, the key is stored all the same.
    form = f.open(TransferMember::D, path);
    form->Karvel();
    assign = find<QPushButton>(form.get(), "Command6");
    f.dialogs.answer(ui::Answer::No);
    form->AssignKey();
    EXPECT_EQ(f.dialogs.lastText(), "Cevap Anahtarı olarak atama tamam. Bu kayıt silinecek!");
    EXPECT_EQ(form->sampleLineNo(), 1);
    EXPECT_TRUE(assign->isEnabled());
    EXPECT_EQ(test::readBytes(path), file);
    auto keys = tableRows(*f.state.DbsDb, "Cevap");
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0]["S_No"].toString(), "3");
    EXPECT_EQ(keys[0]["sozel_b"].toString(), QString(115, 'A'));
    // The key copies follow: the exam's keys and the report row.
    EXPECT_EQ(f.state.exam(app::ExamType::Dbs).details.key("sozel_b"), QString(115, 'A'));
    EXPECT_EQ(tableRows(*f.state.DbsDb, "GeciciCevap").at(0)["sozel_b"].toString(), QString(115, 'A'));

    // "Evet": the key line leaves the file, yedek.dat keeps it, line 2 is the first line.
    f.dialogs.answer(ui::Answer::Yes);
    form->AssignKey();
    EXPECT_EQ(test::readBytes(path), line("A", 'B') + "\r\n" + line("C", 'C') + "\r\n");
    EXPECT_EQ(test::readBytes(f.folder.file("yedek.dat")), file);
    EXPECT_EQ(form->sample(4)->text(), "A");

    // A booklet that is no letter A-F does nothing at all.
    const int shown = f.dialogs.count();
    auto star = f.open(TransferMember::D, f.dataFile(line("*", 'D') + "\r\n", "y.dat"));
    star->Karvel();
    star->AssignKey();
    EXPECT_EQ(f.dialogs.count(), shown);

    // Answers that are no key are refused as the key pane refuses them: nothing is
    // stored, the line stays in the file.
    const QByteArray wrong = line("D", '*') + "\r\n";
    const QString wrongPath = f.dataFile(wrong, "z.dat");
    auto refused = f.open(TransferMember::D, wrongPath);
    refused->Karvel();
    refused->AssignKey();
    EXPECT_EQ(f.dialogs.count(), shown + 1);
    EXPECT_TRUE(
        f.dialogs.lastText().startsWith("Test cevap anahtarının 1. sorusunda geçersiz karakter var: \"*\""))
        << f.dialogs.lastText().toStdString();
    keys = tableRows(*f.state.DbsDb, "Cevap");
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_TRUE(keys[0]["sozel_d"].isNull());
    EXPECT_EQ(test::readBytes(wrongPath), wrong);
}

TEST(TransferForm, Screenshot)
{
    const QByteArray dir = qgetenv("KUTA_SCREENSHOTS");
    if (dir.isEmpty())
        GTEST_SKIP() << "set KUTA_SCREENSHOTS to a folder to keep the pictures";
    FormFixture f;
    QByteArray data;
    for (int i = 0; i < 3; ++i)
        data += sheetLine(259, {{1, "\x80"
                                    "A\xA7LAR \x9F"
                                    "EN"},
                                {19, "12"},
                                {22, "345"},
                                {27, "A"},
                                {28, "1"},
                                {29, "12345678901"},
                                {40, "ABCDEABCDEABCDE"},
                                {90, "EDCBAEDCBA"},
                                {140, "CCCCC"},
                                {190, "DDDD"}}) +
                "\r\n";
    for (TransferMember m : {TransferMember::Y, TransferMember::S2, TransferMember::D, TransferMember::S}) {
        auto form = f.open(m, f.dataFile(data));
        form->Karvel();
        form->ruler()->hover(5);
        form->grab().save(QString::fromLocal8Bit(dir) + "/" + form->member().formName + ".png");
    }
}

// Every field caption reads on its field's colour (white on the blue of "Öğrenci No", black
// on the light ones), and so do the column boxes; the samples keep one column per letter,
// Turkish letters included, so that they stand under the ruler's columns without gaps.
TEST(TransferForm, CaptionsReadOnTheirColoursAndSamplesKeepTheirColumns)
{
    FormFixture f;
    const QString path = f.dataFile(sheetLine(203, {{1, "AY\x9E"
                                                        "E YILMAZ"},
                                                    {21, "12"},
                                                    {24, "345"}}) +
                                    "\r\n");
    for (TransferMember m : {TransferMember::Y, TransferMember::S2, TransferMember::D}) {
        auto form = f.open(m, path);
        form->Karvel();
        SCOPED_TRACE(form->member().formName.toStdString());
        for (int k = 0; k < form->member().fieldCount(); ++k) {
            const QLabel* caption = find<QLabel>(
                form.get(), QStringLiteral("Label1(%1)").arg(form->member().fields[size_t(k)].captionLabel));
            const QPalette& p = caption->palette();
            EXPECT_GE(ui::contrastRatio(p.color(QPalette::WindowText), p.color(QPalette::Window)), 4.5)
                << caption->text().toStdString();
        }
        EXPECT_TRUE(test::unreadableBoxes(form.get()).isEmpty())
            << test::unreadableBoxes(form.get()).join(' ').toStdString();
        EXPECT_TRUE(form->sample(0)->text().startsWith(QStringLiteral("AYŞE YILMAZ")));
        EXPECT_EQ(form->ruler()->cellText(2), QStringLiteral("Ş"));
        for (const QFont& font : {form->sample(0)->font(), form->ruler()->cellFont()}) {
            const QFontMetricsF metrics(font);
            for (const QChar c : QStringLiteral("AYŞE YILMAZ ÇĞİÖÜıi"))
                EXPECT_EQ(metrics.horizontalAdvance(c), metrics.horizontalAdvance(u'0'))
                    << QString(c).toStdString();
        }
    }
}

TEST(TransferForm, SavedLayoutIsTheLayoutDevamTransfersWith)
{
    // Settings files as the window leaves them and as older versions left them. (Without
    // a settings file a run without the window takes the preset instead.)
    const std::vector<std::pair<const char*, QStringList>> files = {
        {"joined", {"0", "1", "30", "1", "9", "19", "21", "22", "26", "27", "27", "28", "28"}},
        {"separate", {"1", "5", "9", "10", "20", "19", "21", "22", "26", "27", "27"}},
        {"neither mode", {"7", "2", "40", "41", "50"}},
    };
    for (TransferMember member :
         {TransferMember::Y, TransferMember::S2, TransferMember::S, TransferMember::D}) {
        for (const auto& [what, lines] : files) {
            FormFixture f;
            const TransferMemberInfo& info = transferMember(member);
            const QString settings = f.folder.file(info.settingsFile);
            if (!lines.isEmpty()) {
                ASSERT_TRUE(
                    test::writeBytes(settings, lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n"));
            }
            const ColumnLayout saved = savedColumnLayout(info, settings, 5);
            auto form = f.open(member, f.dataFile(sheetLine(60, {})));
            const ColumnLayout shown = form->layout();
            EXPECT_EQ(saved.nameMode, shown.nameMode) << what << " " << info.formName.toStdString();
            EXPECT_EQ(saved.start, shown.start) << what << " " << info.formName.toStdString();
            EXPECT_EQ(saved.end, shown.end) << what << " " << info.formName.toStdString();
        }
    }
}
