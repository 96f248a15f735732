// The LYS1-4 checking windows over small data files: load, browse, find, edit, add,
// delete and write back byte for byte; the key of a booklet; the grid of the window's
// own test; a write-back that fails.
#include "checkfixture.h"
#include "exams/examdetails.h"
#include "import/finalcheckgrid.h"
#include "platform/ui/datacontrol.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>

using namespace kuta;
using namespace kuta::checking;
using app::ExamType;
using test::click;

namespace {

struct LysTest
{
    ExamType type;
    int lysNo;
    int lineLength;
    QStringList keyFieldsB; // the key fields of booklet B, in the order of the subject boxes
};
const LysTest kLysTests[] = {
    {ExamType::Lys1, 1, 133, {"MATB", "GEOB"}},
    {ExamType::Lys2, 2, 143, {"FIZB", "KIMB", "BIYB"}},
    {ExamType::Lys3, 3, 133, {"TDEB", "COGB"}},
    {ExamType::Lys4, 4, 185, {"TarB", "Cog2B", "FelB"}},
};
const int kSubjectBoxes[] = {6, 5, 10};

// One sheet by the fields of the file: Ad, Soyad, group, number, booklet, section,
// identity number, the answer blocks and the phone number.
struct Sheet
{
    QByteArray ad, soyad, grno, derno, kt, bolum, kimlik;
    std::vector<QByteArray> answers;
    QByteArray cep;
};

// Answers of the whole width of every block of the test, differing by `seed`.
std::vector<QByteArray> fullAnswers(int lysNo, int seed)
{
    std::vector<QByteArray> out;
    const db::SheetLayout layout = db::lysSheetLayout(lysNo);
    for (size_t i = 7; i + 1 < layout.columns.size(); ++i)
        out.push_back(QByteArray("ABCDE").repeated(13).mid(int(i) + seed, layout.columns[i].width));
    return out;
}

QByteArray lysLine(int lysNo, const Sheet& s)
{
    const db::SheetLayout layout = db::lysSheetLayout(lysNo);
    std::vector<QByteArray> values{s.ad, s.soyad, s.grno, s.derno, s.kt, s.bolum, s.kimlik};
    values.insert(values.end(), s.answers.begin(), s.answers.end());
    values.push_back(s.cep);
    std::vector<std::pair<int, QByteArray>> texts;
    for (size_t i = 0; i < layout.columns.size() && i < values.size(); ++i)
        texts.push_back({layout.columns[i].start, values[i]});
    return test::line(layout.lineLength, texts);
}

QByteArray lysFile(int lysNo, const std::vector<Sheet>& sheets)
{
    QByteArray out;
    for (const Sheet& s : sheets)
        out += lysLine(lysNo, s) + "\r\n";
    return out;
}

QString padded(const char* utf8, int width)
{
    return QString::fromUtf8(utf8).leftJustified(width, u' ');
}

} // namespace

// Load, browse to both ends, find by a name with an apostrophe, walk a name prefix, find
// by number, edit, add and delete; "Çıkış" writes exactly the expected bytes.
TEST(LysCheckWindow, EditsAndWritesTheFileBackByteForByte)
{
    for (const LysTest& t : kLysTests) {
        SCOPED_TRACE(t.lysNo);
        test::CheckingFixture f;
        const Sheet ali{"ALİ",       "VELİ", "12", "00101", "A", "1", "12345678901", fullAnswers(t.lysNo, 0),
                        "5321234567"};
        const Sheet oneil{"O'NEİL", "ÇAKIR", "12", "00102", "B", "2", "", fullAnswers(t.lysNo, 1), ""};
        Sheet ayse{"AYŞE", "KAYA", "7", "  103", " ", "", "", fullAnswers(t.lysNo, 2), "5330000000"};
        const Sheet aysegul{"AYŞEGÜL", "ŞEN", "7", "00104", "C", "1", "98765432109", fullAnswers(t.lysNo, 3),
                            ""};
        // An empty line between the sheets is no sheet.
        const QString path =
            f.dataFile(lysFile(t.lysNo, {ali, oneil}) + "\r\n" + lysFile(t.lysNo, {ayse, aysegul}));

        SheetCheckForm* w = f.open(t.type, path);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), QStringLiteral("frmLYS%1Kontrol").arg(t.lysNo));
        EXPECT_FALSE(f.host.panelsEnabled());
        EXPECT_EQ(w->rows()->recordCount(), 4);
        EXPECT_EQ(f.boxTexts(w, {0, 7, 1, 2, 3, 4, 8, 9}),
                  (QStringList{"ALİ", "VELİ", "12", "00101", "A", "1", "12345678901", "5321234567"}));
        for (size_t i = 0; i < ali.answers.size(); ++i)
            EXPECT_EQ(w->box(kSubjectBoxes[i])->text(), QString::fromLatin1(ali.answers[i])) << i;

        // Browsing, with the messages at both ends.
        click(w, "Image3");
        EXPECT_EQ(f.dialogs.lastText(), "Dosyadaki İlk Kayıt");
        click(w, "Image5");
        EXPECT_EQ(w->box(0)->text(), QString::fromUtf8("AYŞEGÜL"));
        click(w, "Image4");
        EXPECT_EQ(f.dialogs.lastText(), "Dosyadaki Son Kayıt");
        EXPECT_TRUE(f.shown(w, 8) && f.shown(w, 10));
        EXPECT_FALSE(f.shown(w, 6) || f.shown(w, 7));

        // A name with an apostrophe, typed in small letters.
        click(w, "Image9");
        w->box(0)->setText(QStringLiteral("o'n"));
        click(w, "Image12");
        EXPECT_EQ(f.boxTexts(w, {0, 7}), (QStringList{"O'NEİL", "ÇAKIR"}));
        // A prefix walks its names, then ends on the last one found.
        click(w, "Image9");
        w->box(0)->setText(QStringLiteral("ayşe"));
        click(w, "Image12");
        EXPECT_EQ(w->box(0)->text(), QString::fromUtf8("AYŞE"));
        EXPECT_EQ(w->box(3)->text(), "A"); // the blank booklet
        click(w, "Image12");
        EXPECT_EQ(w->box(0)->text(), QString::fromUtf8("AYŞEGÜL"));
        f.dialogs.clear();
        click(w, "Image12");
        EXPECT_EQ(f.dialogs.lastText(), "Aradığınız Kayıt Bulunamadı");
        EXPECT_EQ(w->box(0)->text(), QString::fromUtf8("AYŞEGÜL"));
        // The number keeps its leading blanks.
        click(w, "Image9");
        w->box(2)->setText(QStringLiteral("  103"));
        click(w, "Image6");
        EXPECT_EQ(w->box(0)->text(), QString::fromUtf8("AYŞE"));
        // A name search without a text leaves the form where it was: "Sonraki" goes on
        // from the sheet shown.
        w->box(0)->clear();
        f.dialogs.clear();
        click(w, "Image12");
        EXPECT_EQ(f.dialogs.count(), 0);
        click(w, "Image4");
        EXPECT_EQ(w->box(0)->text(), QString::fromUtf8("AYŞEGÜL"));
        click(w, "Image3");
        EXPECT_EQ(w->box(0)->text(), QString::fromUtf8("AYŞE"));

        // Edit the surname and the second subject of the sheet shown.
        w->box(7)->setText(QStringLiteral("KAYA-YILMAZ"));
        w->box(5)->setText(QStringLiteral("EDCBA"));
        EXPECT_TRUE(w->save());
        // The booklet shown as "A" was not edited: it goes back blank, as it was read
        // (every evaluation reads a blank booklet as A).
        ayse.soyad = "KAYA-YILMAZ";
        ayse.answers[1] = "EDCBA";

        // A new sheet without a surname: the field is stored as blanks, the box stays empty.
        click(w, "Image7");
        EXPECT_TRUE(w->newRecordMode());
        w->box(0)->setText(QStringLiteral("YENİ"));
        w->box(1)->setText(QStringLiteral("9"));
        w->box(2)->setText(QStringLiteral("00999"));
        w->box(3)->setText(QStringLiteral("E"));
        EXPECT_TRUE(w->save());
        EXPECT_FALSE(w->newRecordMode());
        EXPECT_EQ(w->box(7)->text(), "");
        EXPECT_EQ(w->rows()->text("E_Adi"), QStringLiteral("YENİ") + QString(17, u' '));
        const Sheet yeni{"YENİ", "", "9", "00999", "E", "", "", {}, ""};

        // Delete the first sheet: the next one is shown.
        click(w, "Image2");
        f.dialogs.answer(ui::Answer::Ok);
        click(w, "Image10");
        EXPECT_EQ(f.dialogs.lastText(), "Bu kayıt silinecek");
        EXPECT_EQ(w->box(0)->text(), QString::fromUtf8("O'NEİL"));

        click(w, "Image1");
        EXPECT_EQ(f.form(), nullptr);
        EXPECT_TRUE(f.host.panelsEnabled());
        // The deleted sheet's line is blanks, the empty line stays, the new sheet comes last.
        EXPECT_EQ(test::readBytes(path), QByteArray(t.lineLength, ' ') + "\r\n" + lysFile(t.lysNo, {oneil}) +
                                             "\r\n" + lysFile(t.lysNo, {ayse, aysegul, yeni}));
    }
}

// The name "Ara" walks the names that begin with the Ad box's text; once it has found
// no more, the next click starts again with the Ad the box shows, blanks included, also
// for a sheet without a surname.
TEST(LysCheckWindow, ANameSearchStartsAgainWithTheShownName)
{
    test::CheckingFixture f;
    std::vector<Sheet> sheets;
    for (const char* name : {"AYAB", "AYCD", "BBBB", "AYAB"})
        sheets.push_back({name, "", "1", "00001", "A", "", "", {}, ""});
    SheetCheckForm* w = f.open(ExamType::Lys1, f.dataFile(lysFile(1, sheets)));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->findChild<QLabel*>("lblImage12")->text(), "Ara");
    click(w, "Image9");
    w->box(0)->setText("AY");
    const struct
    {
        int row; // -1: not found
        const char* ad;
    } clicks[] = {{0, "AYAB"}, {1, "AYCD"}, {3, "AYAB"}, {-1, "AYAB"},
                  {0, "AYAB"}, {3, "AYAB"}, {-1, "AYAB"}};
    int n = 0;
    for (const auto& c : clicks) {
        SCOPED_TRACE(++n);
        f.dialogs.clear();
        click(w, "Image12");
        EXPECT_EQ(f.dialogs.lastText(),
                  c.row < 0 ? QStringLiteral("Aradığınız Kayıt Bulunamadı") : QString());
        EXPECT_EQ(w->box(0)->text(), QString::fromUtf8(c.ad));
        if (c.row >= 0) {
            EXPECT_EQ(w->rows()->absolutePosition(), c.row);
        }
    }
}

// "Kaydet" needs Ad, group, number and booklet, and the booklet must be one of A-E;
// the empty optional boxes are stored as blanks and stay empty, ready for typing.
TEST(LysCheckWindow, SaveNeedsTheIdentityAndABookletLetter)
{
    for (const LysTest& t : kLysTests) {
        SCOPED_TRACE(t.lysNo);
        test::CheckingFixture f;
        const Sheet ali{"ALİ", "VELİ", "12", "00101", "A", "1", "", {}, ""};
        SheetCheckForm* w = f.open(t.type, f.dataFile(lysFile(t.lysNo, {ali})));
        ASSERT_NE(w, nullptr);
        click(w, "Image7");
        w->box(1)->setText("1");
        w->box(2)->setText("2");
        w->box(3)->setText("B");
        EXPECT_FALSE(w->save());
        EXPECT_EQ(f.dialogs.lastText(), "Eksik bilgi girişi yaptınız");
        const db::SheetLayout layout = db::lysSheetLayout(t.lysNo);
        EXPECT_EQ(f.boxTexts(w, {7, 4, 8, 9}), (QStringList{"", "", "", ""}));
        for (size_t i = 0; i + 8 < layout.columns.size(); ++i)
            EXPECT_EQ(w->box(kSubjectBoxes[i])->text(), "");

        w->box(0)->setText("CAN");
        for (const char* booklet : {"F", " ", "b"}) {
            w->box(3)->setText(booklet);
            EXPECT_FALSE(w->save());
            EXPECT_EQ(f.dialogs.lastText(), "Kitapçık türünü kontrol edin");
        }
        EXPECT_TRUE(w->newRecordMode());
        EXPECT_EQ(w->rows()->recordCount(), 1);
        w->box(3)->setText("E");
        EXPECT_TRUE(w->save());
        EXPECT_EQ(w->rows()->recordCount(), 2);
        EXPECT_EQ(w->rows()->text("E_Adi"), padded("CAN", 21));
        EXPECT_EQ(w->rows()->text("E_Kimlik"), QString(11, u' '));
        EXPECT_EQ(w->rows()->text("E_Bolum"), " ");
    }
}

// The sheet shown becomes its booklet's key for the current exam: every subject box
// reaches its field, the other booklets stay; OK then deletes the sheet, Cancel keeps it.
TEST(LysCheckWindow, TheShownSheetBecomesItsBookletsKey)
{
    for (const LysTest& t : kLysTests) {
        SCOPED_TRACE(t.lysNo);
        test::CheckingFixture f;
        ASSERT_TRUE(exams::confirmExamNumber(f.state(), t.type, "7"));
        const QString keyTable = app::info(t.type).keyTable;
        auto keys = f.state().MainDb->openTable(keyTable);
        ASSERT_TRUE(keys->addNew());
        ASSERT_TRUE(keys->setValue("S_NO", "7"));
        const QString fieldA = QString(t.keyFieldsB[0]).replace(t.keyFieldsB[0].size() - 1, 1, "A");
        ASSERT_TRUE(keys->setValue(fieldA, "EEEE"));
        ASSERT_TRUE(keys->setValue(t.keyFieldsB[0], "DDDD"));
        ASSERT_TRUE(keys->update());
        keys.reset();

        const Sheet key{"ANAHTAR", "", "1", "00001", "B", "", "", fullAnswers(t.lysNo, 0), ""};
        const Sheet next{"ÖĞRENCİ", "", "1", "00002", "A", "", "", fullAnswers(t.lysNo, 1), ""};
        SheetCheckForm* w = f.open(t.type, f.dataFile(lysFile(t.lysNo, {key, next})));
        ASSERT_NE(w, nullptr);
        w->box(5)->setText("AB C"); // typed, not stored: the key takes it as it stands
        f.dialogs.answer(ui::Answer::Cancel);
        click(w, "Command24");
        EXPECT_EQ(f.dialogs.lastText(), "Cevap Anahtarı olarak atama tamam.\nBu kayıt silinecek");
        EXPECT_EQ(w->rows()->recordCount(), 2);

        keys = f.state().MainDb->openTable(keyTable);
        EXPECT_EQ(keys->recordCount(), 1);
        ASSERT_TRUE(keys->findFirst({{"S_NO", "=", "7"}}));
        for (int i = 0; i < t.keyFieldsB.size(); ++i) {
            const int width = w->member().box(kSubjectBoxes[i])->limit;
            const QString expected = i == 1 ? QStringLiteral("AB C").leftJustified(width, u' ')
                                            : QString::fromLatin1(key.answers[size_t(i)]);
            EXPECT_EQ(keys->text(t.keyFieldsB[i]), expected) << i;
        }
        EXPECT_EQ(keys->text(fieldA), "EEEE");
        keys.reset();

        f.dialogs.answer(ui::Answer::Ok);
        click(w, "Command24");
        EXPECT_EQ(w->rows()->recordCount(), 1);
        EXPECT_EQ(w->box(0)->text(), QString::fromUtf8("ÖĞRENCİ"));
        click(w, "Image1");
        EXPECT_EQ(test::readBytes(f.folder.file("sinav.dat")),
                  QByteArray(t.lineLength, ' ') + "\r\n" + lysFile(t.lysNo, {next}));
    }
}

// "Tablo" opens frmGridLYSS on the window's own staging table, whatever LYS test was
// chosen last, and the row chosen there is shown; coming back to the window otherwise
// keeps its row and what its boxes hold.
TEST(LysCheckWindow, TheGridShowsTheWindowsOwnTable)
{
    for (const LysTest& t : kLysTests) {
        SCOPED_TRACE(t.lysNo);
        test::CheckingFixture f;
        f.state().exams.CurrentLysNo = t.lysNo % 4 + 1;
        std::vector<Sheet> sheets;
        for (const char* name : {"BİR", "İKİ", "ÜÇ"})
            sheets.push_back({name, "", "1", "00001", "A", "", "", {}, ""});
        SheetCheckForm* w = f.open(t.type, f.dataFile(lysFile(t.lysNo, sheets)));
        ASSERT_NE(w, nullptr);
        click(w, "Image4"); // İKİ
        QString source;
        QColor colour;
        int opened = -1;
        QTimer::singleShot(0, [&] {
            auto* grid = qobject_cast<import::FinalCheckGrid*>(QApplication::activeModalWidget());
            ASSERT_NE(grid, nullptr);
            source = grid->dataControl()->recordSource();
            colour = grid->palette().color(QPalette::Window);
            opened = grid->dataControl()->recordset()->absolutePosition();
            grid->dataControl()->recordset()->setAbsolutePosition(2);
            grid->choose();
        });
        click(w, "Image11");
        EXPECT_EQ(source, QStringLiteral("L%1Gecici").arg(t.lysNo));
        EXPECT_EQ(colour, w->member().back);
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(w->box(0)->text(), QString::fromUtf8("ÜÇ"));

        w->box(1)->setText("99");
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(w, &activate);
        EXPECT_EQ(w->box(1)->text(), "99");
        EXPECT_EQ(w->shownRow(), w->rows()->bookmark());
    }
}

// A data file that can't be written keeps its content and the window stays open; once
// it can, "Kaydetmeden Çık" drops what the boxes hold unstored and writes the stored
// corrections. A cancelled file dialog closes the window and touches nothing.
TEST(LysCheckWindow, AFailedWriteBackKeepsTheOriginal)
{
    for (const LysTest& t : kLysTests) {
        SCOPED_TRACE(t.lysNo);
        test::CheckingFixture f;
        Sheet ali{"ALİ",       "VELİ", "12", "00101", "A", "1", "12345678901", fullAnswers(t.lysNo, 0),
                  "5321234567"};
        const QByteArray old = lysFile(t.lysNo, {ali});
        ASSERT_TRUE(QDir(f.folder.path()).mkdir("veri"));
        const QString path = f.folder.file("veri/lys.dat");
        ASSERT_TRUE(test::writeBytes(path, old));
        SheetCheckForm* w = f.open(t.type, path);
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->leaveButton(), nullptr);
        w->box(0)->setText(QStringLiteral("DEĞİŞTİ"));
        ASSERT_TRUE(w->save());
        w->box(1)->setText(QStringLiteral("77")); // not stored

        ASSERT_TRUE(QDir(f.folder.path()).rename("veri", "uzakta"));
        f.dialogs.clear();
        f.dialogs.answer(ui::Answer::Ok); // stay
        click(w, "Command1");
        EXPECT_TRUE(f.dialogs.lastText().contains("Dosya olduğu gibi kaldı"))
            << f.dialogs.lastText().toStdString();
        EXPECT_EQ(f.form(), w);
        EXPECT_FALSE(f.host.panelsEnabled());
        ASSERT_TRUE(QDir(f.folder.path()).rename("uzakta", "veri"));
        EXPECT_EQ(test::readBytes(path), old);

        w->box(1)->setText(QStringLiteral("77"));
        click(w, "Command1");
        EXPECT_EQ(f.form(), nullptr);
        EXPECT_TRUE(f.host.panelsEnabled());
        ali.ad = "DEĞİŞTİ";
        EXPECT_EQ(test::readBytes(path), lysFile(t.lysNo, {ali}));

        // The dialog cancelled: no window, the file and the staging rows as they were.
        const int staged = f.state().MainDb->openTable(app::info(t.type).stagingTable)->recordCount();
        f.state().checkedExamType = t.type;
        f.dialogs.answerFile("");
        f.host.runOpener(app::opener::ShowSheetCheck);
        EXPECT_EQ(f.form(), nullptr);
        EXPECT_TRUE(f.host.panelsEnabled());
        EXPECT_EQ(f.state().MainDb->openTable(app::info(t.type).stagingTable)->recordCount(), staged);
        EXPECT_EQ(test::readBytes(path), lysFile(t.lysNo, {ali}));
    }
}
