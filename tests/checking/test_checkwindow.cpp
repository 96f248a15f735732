// The checking windows and the ÖSS frame driven as a user would: load, browse, find, edit,
// add, delete, the key, and the write-back when they close.
#include "checkfixture.h"
#include "checking/sheetfile.h"
#include "platform/text/codepage.h"

#include "app/ana.h"
#include "exams/examdetails.h"
#include "platform/ui/datacontrol.h"
#include "platform/ui/geometry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <iterator>

using namespace kuta;
using namespace kuta::checking;
using app::ExamType;
using test::click;
using test::line;

namespace {

// Sheets of a member: name, number, booklet and one answer text, at the member's columns.
struct Columns
{
    ExamType type;
    int length, name, number, booklet, answers, answerBox;
};
const Columns kColumns[] = {
    {ExamType::Ygs, 259, 1, 22, 27, 40, 4},  {ExamType::Fen, 203, 1, 24, 50, 51, 6},
    {ExamType::Tani, 346, 1, 21, 42, 43, 6}, {ExamType::Dbs, 149, 1, 24, 29, 30, 4},
    {ExamType::Oss, 279, 1, 22, 27, 40, 4},  {ExamType::Lys1, 133, 1, 26, 31, 44, 6},
    {ExamType::Lys2, 143, 1, 26, 31, 44, 6}, {ExamType::Lys3, 133, 1, 26, 31, 44, 6},
    {ExamType::Lys4, 185, 1, 26, 31, 44, 6},
};

QByteArray sheet(const Columns& c, const QByteArray& name, const QByteArray& number,
                 const QByteArray& answers, const QByteArray& booklet = "A")
{
    return line(c.length, {{c.name, name}, {c.number, number}, {c.booklet, booklet}, {c.answers, answers}});
}

QByteArray file(const Columns& c, const std::vector<QByteArray>& names)
{
    QByteArray out;
    int n = 0;
    for (const QByteArray& name : names)
        out += sheet(c, name, QByteArray::number(10 + n++), "ABC") + "\r\n";
    return out;
}

} // namespace

// Every member: load, browse with the edge messages, find, edit, add, delete and write back.
TEST(CheckWindow, EveryMemberBrowsesEditsAndWritesBack)
{
    for (const Columns& c : kColumns) {
        SCOPED_TRACE(app::info(c.type).itemCaption.toStdString());
        test::CheckingFixture f;
        const QString path = f.dataFile(file(c, {"ALİ", "AYŞE", "VELİ"}));
        SheetCheckForm* w = f.open(c.type, path);
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(f.host.panelsEnabled());
        EXPECT_TRUE(w->box(0)->text().startsWith(QStringLiteral("ALİ")));
        EXPECT_EQ(w->box(c.answerBox)->text().left(3), "ABC");
        EXPECT_EQ(test::unreadableBoxes(w), QStringList());

        // Browsing, with the messages at both ends.
        f.dialogs.clear();
        click(w, "Image3");
        EXPECT_EQ(f.dialogs.lastText(), "Dosyadaki İlk Kayıt");
        click(w, "Image5");
        EXPECT_TRUE(w->box(0)->text().startsWith(QStringLiteral("VELİ")));
        click(w, "Image4");
        EXPECT_EQ(f.dialogs.lastText(), "Dosyadaki Son Kayıt");
        EXPECT_TRUE(f.shown(w, 8) && f.shown(w, 10));
        EXPECT_FALSE(f.shown(w, 6) || f.shown(w, 7));

        // Number search; name search by a prefix typed in lower case.
        click(w, "Image9");
        w->box(2)->setText(
            w->member().type == ExamType::Oss || c.type == ExamType::Ygs || c.type == ExamType::Fen ? "11   "
                                                                                                    : "11");
        click(w, "Image6");
        EXPECT_TRUE(w->box(0)->text().startsWith(QStringLiteral("AYŞE")));
        click(w, "Image9");
        w->box(0)->setText(QStringLiteral("ay"));
        click(w, "Image12");
        EXPECT_TRUE(w->box(0)->text().startsWith(QStringLiteral("AYŞE")));

        // Edit and save the shown sheet, add a new one, delete the first.
        w->box(c.answerBox)->setText("EDC");
        EXPECT_TRUE(w->save());
        click(w, "Image7");
        EXPECT_TRUE(w->newRecordMode());
        const int bookletBox = w->member().bookletBox;
        for (const RecordBox& b : w->member().boxes)
            if (b.required)
                w->box(b.index)->setText(b.index == bookletBox ? "B" : "9");
        w->box(0)->setText(QStringLiteral("YENİ"));
        EXPECT_TRUE(w->save());
        EXPECT_FALSE(w->newRecordMode());
        click(w, "Image2");
        f.dialogs.answer(ui::Answer::Ok);
        click(w, "Image10");
        EXPECT_EQ(f.dialogs.lastText(), "Bu kayıt silinecek");
        EXPECT_TRUE(w->box(0)->text().startsWith(QStringLiteral("AYŞE")));

        // "Çıkış": the file holds the sheets as stored, each where it stood: the deleted
        // one's line blanks, the new one at the end.
        click(w, "Image1");
        EXPECT_EQ(f.form(), nullptr);
        EXPECT_TRUE(f.host.panelsEnabled());
        const CheckMember& m = *checkMemberFor(c.type);
        const db::SheetLayout layout = m.layout(f.state());
        const QByteArray written = test::readBytes(path);
        const QList<QByteArray> lines = written.split('\n');
        ASSERT_EQ(lines.size(), 5); // four lines and the end
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(lines[i].size(), layout.lineLength + 1) << i;
        EXPECT_EQ(lines[0], QByteArray(layout.lineLength, ' ') + "\r");
        EXPECT_EQ(lines[1],
                  QByteArray(sheet(c, "AYŞE", "11", "ABC")).replace(c.answers - 1, 3, "EDC") + "\r");
        EXPECT_EQ(lines[2], sheet(c, "VELİ", "12", "ABC") + "\r");
        EXPECT_TRUE(lines[3].startsWith(text::encode(QStringLiteral("YENİ"))));
        EXPECT_EQ(lines[3].mid(c.booklet - 1, 1), "B");
    }
}

// A reader's file in code page 857. Every window shows a sheet as the evaluation of its
// type reads it: YGS, Fen/SBS and DBS take the code page 857 letters as Turkish letters,
// ÖSS, TANI and LYS read the bytes as they are. At the write-back an edited name is
// written in the file's code page (857 where the window took letters of it), so the
// window opened again shows what was typed, and every byte nobody edited goes back as it
// was, bytes that decode to no letter included.
TEST(CheckWindow, EveryMemberShowsTheLettersAsItsEvaluationReadsThem)
{
    const struct
    {
        ExamType type;
        bool cp857Letters;
    } cases[] = {{ExamType::Ygs, true},   {ExamType::Fen, true},   {ExamType::Sbs, true},
                 {ExamType::Dbs, true},   {ExamType::Oss, false},  {ExamType::Tani, false},
                 {ExamType::Lys1, false}, {ExamType::Lys2, false}, {ExamType::Lys3, false},
                 {ExamType::Lys4, false}};
    const auto cp857 = [](const QString& s) { return text::encode(s, text::CodePage::Cp857); };
    for (const auto& k : cases) {
        SCOPED_TRACE(app::info(k.type).itemCaption.toStdString());
        const ExamType own = k.type == ExamType::Sbs ? ExamType::Fen : k.type;
        const Columns& c = *std::find_if(std::begin(kColumns), std::end(kColumns),
                                         [&](const Columns& col) { return col.type == own; });
        test::CheckingFixture f;
        QByteArray ayse = sheet(c, "", "10", "ABC");
        ayse.replace(c.name - 1, 4, cp857(QStringLiteral("AYŞE")));
        QByteArray ozgur = sheet(c, "", "11", "ABC");
        ozgur.replace(c.name - 1, 5, cp857(QStringLiteral("ÖZGÜR")));
        QByteArray odd = sheet(c, "ODD", "12", "ABC");
        const QByteArray oddBytes("\x8f\x9d\xff\xd0\xa6\x00\x81", 7);
        odd.replace(c.answers + 3, oddBytes.size(), oddBytes);
        const QString path = f.dataFile(ayse + "\r\n" + ozgur + "\r\n" + odd + "\r\n");

        SheetCheckForm* w = f.open(k.type, path);
        ASSERT_NE(w, nullptr);
        const auto shown = [&](const QString& name) {
            return k.cp857Letters ? name : text::decode(cp857(name), text::CodePage::Cp1254);
        };
        EXPECT_TRUE(w->box(0)->text().startsWith(shown(QStringLiteral("AYŞE"))))
            << w->box(0)->text().toStdString();
        w->box(c.answerBox)->setText("EDC");
        ASSERT_TRUE(w->save());
        click(w, "Image4");
        EXPECT_TRUE(w->box(0)->text().startsWith(shown(QStringLiteral("ÖZGÜR"))));
        w->box(0)->setText(QStringLiteral("ŞÜKRÜ"));
        ASSERT_TRUE(w->save());
        click(w, "Image1");
        ASSERT_EQ(f.form(), nullptr);

        QByteArray edited = ayse;
        edited.replace(c.answers - 1, 3, "EDC");
        QByteArray renamed = ozgur;
        renamed.replace(c.name - 1, 5,
                        text::encode(QStringLiteral("ŞÜKRÜ"),
                                     k.cp857Letters ? text::CodePage::Cp857 : text::CodePage::Cp1254));
        EXPECT_EQ(test::readBytes(path), edited + "\r\n" + renamed + "\r\n" + odd + "\r\n");

        w = f.open(k.type, path);
        ASSERT_NE(w, nullptr);
        click(w, "Image4");
        EXPECT_TRUE(w->box(0)->text().startsWith(QStringLiteral("ŞÜKRÜ")));
        click(w, "Image1");
    }
}

// A caption beside a picture button acts as the picture; a checking window is a modeless
// dialog owned by the main window, so the window system keeps it above its owner.
TEST(CheckWindow, CaptionsActAsTheirPicturesAndTheWindowStaysAboveItsOwner)
{
    const Columns& c = kColumns[0];
    test::CheckingFixture f;
    f.host.owner()->show();
    const QString path = f.dataFile(file(c, {"ALİ", "AYŞE", "VELİ"}));
    SheetCheckForm* w = f.open(c.type, path);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowType(), Qt::Dialog);
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->parentWidget(), f.host.owner());
    ASSERT_NE(w->windowHandle(), nullptr);
    EXPECT_EQ(w->windowHandle()->transientParent(), f.host.owner()->windowHandle());

    click(w, "lblImage5"); // "Son Kayıt"
    EXPECT_TRUE(w->box(0)->text().startsWith(QStringLiteral("VELİ")));
    click(w, "lblImage2"); // "İlk Kayıt"
    EXPECT_TRUE(w->box(0)->text().startsWith(QStringLiteral("ALİ")));
    click(w, "lblImage1"); // "Çıkış"
    EXPECT_EQ(f.form(), nullptr);
    EXPECT_TRUE(f.host.panelsEnabled());
}

// The form is tied to the sheet it shows: after "Temizle", a failed search or a move past
// the end, "Kaydet" and "Sil" never reach another sheet; a shown sheet is never stored twice.
TEST(CheckWindow, SaveAndDeleteOnlyReachTheShownSheet)
{
    test::CheckingFixture f;
    const Columns& c = kColumns[1];
    const QString path = f.dataFile(file(c, {"BİR", "İKİ", "ÜÇ"}));
    SheetCheckForm* w = f.open(c.type, path);
    ASSERT_NE(w, nullptr);

    // "Temizle" on the first sheet, then "Önceki" past it: the form shows nothing, so
    // neither "Sil" nor "Kaydet" is offered, a save stores nothing, a delete removes nothing.
    click(w, "Image9");
    click(w, "Image3");
    EXPECT_EQ(f.dialogs.lastText(), "Dosyadaki İlk Kayıt");
    EXPECT_TRUE(w->box(0)->text().isEmpty());
    EXPECT_FALSE(f.shown(w, 8) || f.shown(w, 10));
    for (const RecordBox& b : w->member().boxes)
        w->box(b.index)->setText("1");
    EXPECT_FALSE(w->save());
    f.dialogs.answer(ui::Answer::Ok);
    w->deleteRecord();
    EXPECT_EQ(w->rows()->recordCount(), 3);

    // A failed search leaves the form on the sheet it shows: the save changes that sheet.
    click(w, "Image2");
    click(w, "Image4"); // İKİ
    w->box(0)->setText(QStringLiteral("İKİNCİ"));
    click(w, "Image12");
    EXPECT_EQ(f.dialogs.lastText(), "Aradığınız Kayıt Bulunamadı");
    EXPECT_TRUE(w->save());
    auto rs = w->rows()->database()->openTable("FNGECICI");
    QStringList names;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        names << rs->text("E_Adi").trimmed();
    EXPECT_EQ(names, (QStringList{"BİR", "İKİNCİ", "ÜÇ"}));

    // A row shown while a new sheet is typed ends the new-sheet state: no second copy.
    click(w, "Image7");
    w->box(0)->setText(QStringLiteral("ÜÇ"));
    click(w, "Image12");
    EXPECT_FALSE(w->newRecordMode());
    EXPECT_TRUE(w->save());
    EXPECT_EQ(w->rows()->recordCount(), 3);
}

// frmTaniKontrol stores only the booklets A-D, as the LYS windows do: the evaluation
// would leave any other sheet out.
TEST(CheckWindow, TaniSaveTakesOnlyTheBookletsAToD)
{
    test::CheckingFixture f;
    const Columns& c = kColumns[2];
    const QString path = f.dataFile(file(c, {"ALİ", "AYŞE"}));
    SheetCheckForm* w = f.open(c.type, path);
    ASSERT_NE(w, nullptr);
    const int bookletBox = w->member().bookletBox;
    for (const char* booklet : {"E", "*", " ", "b"}) {
        SCOPED_TRACE(booklet);
        f.dialogs.clear();
        w->box(bookletBox)->setText(booklet);
        EXPECT_FALSE(w->save());
        EXPECT_EQ(f.dialogs.texts(), QStringList{"Kitapçık türünü kontrol edin"});
        EXPECT_EQ(w->rows()->text("E_Kt"), "A");
    }
    w->box(bookletBox)->setText("D");
    EXPECT_TRUE(w->save());
    EXPECT_EQ(w->rows()->text("E_Kt"), "D");
    click(w, "Image1");
    EXPECT_EQ(test::readBytes(path).mid(c.booklet - 1, 1), "D");
}

// Each check window's open dialog starts at the file it chose last, kept while the program
// runs; a window that has chosen none starts at the file chosen last in any window, not
// in the program folder.
TEST(CheckWindow, OpenDialogsStartAtTheFileLastChosen)
{
    test::CheckingFixture f;
    ASSERT_TRUE(QDir(f.folder.path()).mkpath("a") && QDir(f.folder.path()).mkpath("b"));
    const Columns& ygs = kColumns[0];
    const Columns& tani = kColumns[2];
    const QString ygsFile = f.dataFile(file(ygs, {"ALİ"}), "a/ygs.dat");
    const QString taniFile = f.dataFile(file(tani, {"ALİ"}), "b/tani.dat");
    auto lastStart = [&] {
        for (qsizetype i = f.dialogs.log().size(); i-- > 0;)
            if (f.dialogs.log()[i].kind == ui::ScriptedDialogs::Kind::OpenFile)
                return f.dialogs.log()[i].request.initialDir;
        return QStringLiteral("?");
    };
    auto openAndClose = [&](ExamType type, const QString& path) {
        SheetCheckForm* w = f.open(type, path);
        ASSERT_NE(w, nullptr);
        click(w, "Image1");
    };

    openAndClose(ExamType::Ygs, ygsFile);
    EXPECT_EQ(lastStart(), QString());
    openAndClose(ExamType::Tani, taniFile);
    EXPECT_EQ(lastStart(), ygsFile); // TANI has chosen nothing yet
    openAndClose(ExamType::Ygs, ygsFile);
    EXPECT_EQ(lastStart(), ygsFile); // its own choice, not TANI's later one
    openAndClose(ExamType::Tani, taniFile);
    EXPECT_EQ(lastStart(), taniFile);
}

// Searches take the typed text as it is: an apostrophe and pattern characters are
// letters of the name, case does not count, the name search walks the matches.
TEST(CheckWindow, SearchesTakeTheTextAsTyped)
{
    test::CheckingFixture f;
    const Columns& c = kColumns[4];
    SheetCheckForm* w =
        f.open(c.type, f.dataFile(file(c, {"O'NEIL", "ŞEN*", "ŞENOL", "ÖZ", "ŞEN*AY", "ışık", "ŞENER"})));
    ASSERT_NE(w, nullptr);
    struct Case
    {
        const char* typed;
        QStringList found;
    } cases[] = {{"o'n", {"O'NEIL"}},
                 {"şen*", {"ŞEN*", "ŞEN*AY"}},
                 {"şen", {"ŞEN*", "ŞENOL", "ŞEN*AY", "ŞENER"}},
                 {"IŞ", {"ışık"}},
                 {"[", {}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        click(w, "Image9");
        w->box(0)->setText(QString::fromUtf8(k.typed));
        QStringList found;
        f.dialogs.clear();
        for (int i = 0; i < 6 && f.dialogs.count() == 0; ++i) {
            click(w, "Image12");
            if (f.dialogs.count() == 0)
                found << w->box(0)->text().trimmed();
        }
        EXPECT_EQ(found, k.found);
        EXPECT_EQ(f.dialogs.lastText(), "Aradığınız Kayıt Bulunamadı");
        EXPECT_FALSE(w->nameSearchActive());
    }
    // The number is matched as text.
    click(w, "Image9");
    w->box(2)->setText("0011");
    click(w, "Image6");
    EXPECT_EQ(f.dialogs.lastText(), "Aradığınız Kayıt Bulunamadı");
    w->box(2)->setText("14'");
    click(w, "Image6");
    EXPECT_EQ(f.dialogs.lastText(), "Aradığınız Kayıt Bulunamadı");
}

// A row the table refuses is reported and the form stays as it was, ready to be corrected.
TEST(CheckWindow, ARefusedRowIsReported)
{
    test::CheckingFixture f;
    const Columns& c = kColumns[2]; // TGecici takes no empty text
    SheetCheckForm* w = f.open(c.type, f.dataFile(file(c, {"ADA"})));
    ASSERT_NE(w, nullptr);
    click(w, "Image7");
    for (const RecordBox& b : w->member().boxes)
        w->box(b.index)->setText("A");
    w->box(2)->setText(QStringLiteral("1"));
    // A value the field can't hold: the database refuses it.
    ASSERT_TRUE(f.state().MainDb->execute("UPDATE TGecici SET E_Adi = E_Adi"));
    w->box(0)->setMaxLength(40);
    w->box(0)->setText(QString(30, u'X'));
    EXPECT_FALSE(w->save());
    EXPECT_TRUE(f.dialogs.lastText().startsWith("Kayıt yapılamadı.")) << f.dialogs.lastText().toStdString();
    EXPECT_TRUE(w->newRecordMode());
    EXPECT_EQ(w->rows()->recordCount(), 1);
    w->box(0)->setText(QStringLiteral("DÜZELDİ"));
    EXPECT_TRUE(w->save());
    EXPECT_EQ(w->rows()->recordCount(), 2);
}

// The key assignment: refused without an exam, with a wrong booklet or a wrong character;
// stored padded to its width; the delete prompt follows only a stored key.
TEST(CheckWindow, EveryMemberAssignsTheShownSheetAsKey)
{
    struct Case
    {
        int columns;
        const char* field; // booklet B's first key field
        int width;
    } cases[] = {{0, "Tur1B", 50},    {1, "TurCevB", 30}, {2, "TurCevB", 50},
                 {3, "sozel_b", 120}, {4, "Tur1B", 30},   {5, "MATB", 50},
                 {6, "FIZB", 30},     {7, "TDEB", 56},    {8, "TarB", 44}};
    for (const Case& k : cases) {
        const Columns& c = kColumns[k.columns];
        SCOPED_TRACE(app::info(c.type).itemCaption.toStdString());
        test::CheckingFixture f;
        SheetCheckForm* w = f.open(c.type, f.dataFile(file(c, {"ANAHTAR", "ÖĞRENCİ"})));
        ASSERT_NE(w, nullptr);
        const CheckMember& m = w->member();

        f.dialogs.clear();
        click(w, "Command24");
        EXPECT_EQ(f.dialogs.lastText(), "Sınav no girilmedi");
        ASSERT_TRUE(exams::confirmExamNumber(f.state(), c.type, "7"));

        w->box(m.bookletBox)->setText("b");
        f.dialogs.clear();
        click(w, "Command24");
        EXPECT_EQ(f.dialogs.count(), m.bookletMessage ? 1 : 0);

        w->box(m.bookletBox)->setText("B");
        w->box(c.answerBox)->setText("AB1");
        f.dialogs.clear();
        click(w, "Command24");
        EXPECT_TRUE(f.dialogs.lastText().contains("3. sorusunda")) << f.dialogs.lastText().toStdString();

        // Stored: the prompt carries the notice; Cancel keeps the sheet.
        w->box(c.answerBox)->setText("ABX");
        f.dialogs.clear();
        f.dialogs.answer(ui::Answer::Cancel);
        click(w, "Command24");
        ASSERT_EQ(f.dialogs.count(), 1);
        EXPECT_EQ(f.dialogs.lastText(), "Cevap Anahtarı olarak atama tamam.\nBu kayıt silinecek");
        EXPECT_TRUE(f.state().sheets.PendingRecordNotice.isEmpty());
        EXPECT_EQ(w->rows()->recordCount(), 2);
        dao::Database* db = memberDatabase(f.state(), m);
        auto rs = db->openTable(app::info(c.type).keyTable);
        ASSERT_TRUE(rs->findFirst({{"S_No", "=", "7"}}));
        EXPECT_EQ(rs->text(k.field), "ABX" + QString(k.width - 3, ' '));
        EXPECT_TRUE(rs->text(QString(k.field).replace(
                                 k.field[qsizetype(strlen(k.field)) - 1] == 'B' ? "B" : "b", "A"))
                        .isEmpty());

        // A sheet typed after "Yeni Kayıt" is stored as a key, and no stored sheet is offered
        // for deletion.
        click(w, "Image7");
        w->box(m.bookletBox)->setText("A");
        f.dialogs.clear();
        click(w, "Command24");
        EXPECT_EQ(f.dialogs.texts(), QStringList{"Cevap Anahtarı olarak atama tamam."});
        EXPECT_EQ(w->rows()->recordCount(), 2);
    }
}

// The ÖSS frame: shown in the work area with the file's path, its corrections written in
// place, and left only through "Çıkış", which gives the panels back.
TEST(CheckWindow, OssFrameWritesItsLinesBack)
{
    test::CheckingFixture f;
    const Columns& c = kColumns[4];
    QByteArray bytes;
    for (int i = 0; i < 120; ++i)
        bytes += line(279, {{1, "ÖĞRENCİ " + QByteArray::number(i)},
                            {22, QByteArray::number(i)},
                            {29, i == 0 ? "98765432109" : ""},
                            {160, "ABCDE"}}) +
                 "\r\n";
    const QString path = f.dataFile(bytes);
    SheetCheckForm* w = f.open(c.type, path);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(f.host.pane(app::WorkPane::OssCheck), w);
    EXPECT_EQ(w->titledFrame()->objectName(), "Frame2");
    EXPECT_EQ(w->titledFrame()->title(), path);
    EXPECT_EQ(w->box(8)->text(), "ABCDE");
    EXPECT_FALSE(f.host.panelsEnabled());

    // A move hides both "Ara"; "Temizle" brings them back.
    click(w, "Image4");
    EXPECT_FALSE(f.shown(w, 6) || f.shown(w, 12));
    click(w, "Image9");
    EXPECT_TRUE(f.shown(w, 6) && f.shown(w, 12));

    // A save needs the identity number and the section too.
    click(w, "Image2");
    w->box(12)->clear();
    EXPECT_FALSE(w->save());
    EXPECT_EQ(f.dialogs.lastText(), "Eksik bilgi girişi yaptınız");
    w->box(12)->setText("12345678901");
    w->box(13)->setText("2");
    w->box(4)->setText(QString(25, 'A'));
    w->box(5)->setText(QString(30, 'B'));
    EXPECT_TRUE(w->save());

    const int captions = f.host.captionRefreshes;
    click(w, "Image1");
    EXPECT_EQ(f.form(), nullptr);
    EXPECT_TRUE(f.host.panelsEnabled());
    EXPECT_EQ(f.host.captionRefreshes, captions + 1);
    const QByteArray written = test::readBytes(path);
    ASSERT_EQ(written.size(), 120 * 281);
    const QByteArray first = written.left(281);
    EXPECT_EQ(first.mid(28, 11), "12345678901");
    EXPECT_EQ(first.mid(27, 1), "2");
    EXPECT_EQ(first.mid(39, 60), QByteArray(25, 'A') + QByteArray(5, ' ') + QByteArray(30, 'B'));
    EXPECT_EQ(first.mid(26, 1), " "); // the blank booklet, shown as "A", as it was
    EXPECT_EQ(written.mid(281), bytes.mid(281));
}

// A data file that can't be written keeps its content; the window says so and stays
// open, until the user chooses to leave it unwritten ("Yazmadan Kapat"). (The file's folder is taken away
// while the window is open: the superuser writes into read-only folders.)
TEST(CheckWindow, AFailedWriteBackKeepsTheFileAndTheWindow)
{
    test::CheckingFixture f;
    const Columns& c = kColumns[0];
    const QByteArray old = file(c, {"ALİ"});
    ASSERT_TRUE(QDir(f.folder.path()).mkdir("veri"));
    const QString path = f.folder.file("veri/ygs.dat");
    ASSERT_TRUE(test::writeBytes(path, old));
    SheetCheckForm* w = f.open(c.type, path);
    ASSERT_NE(w, nullptr);
    w->box(0)->setText("DEĞİŞTİ");
    ASSERT_TRUE(w->save());
    ASSERT_TRUE(QDir(f.folder.path()).rename("veri", "uzakta"));
    f.dialogs.clear();
    f.dialogs.answer(ui::Answer::Ok);
    click(w, "Image1");
    EXPECT_TRUE(f.dialogs.lastText().contains("Dosya olduğu gibi kaldı"))
        << f.dialogs.lastText().toStdString();
    EXPECT_EQ(f.form(), w);
    EXPECT_FALSE(f.host.panelsEnabled());
    EXPECT_TRUE(w->box(0)->text().startsWith(QStringLiteral("DEĞİŞTİ")));
    ASSERT_TRUE(QDir(f.folder.path()).rename("uzakta", "veri"));
    EXPECT_EQ(test::readBytes(path), old);

    // The folder is back: the next close writes the file.
    w->close();
    EXPECT_EQ(f.form(), nullptr);
    EXPECT_TRUE(f.host.panelsEnabled());
    EXPECT_TRUE(test::readBytes(path).startsWith(text::encode(QStringLiteral("DEĞİŞTİ"))));

    // Gone again, and the user leaves without writing (Esc): the file stays as it was.
    const QByteArray kept = test::readBytes(path);
    w = f.open(c.type, path);
    ASSERT_NE(w, nullptr);
    w->box(0)->setText("YİNE");
    ASSERT_TRUE(w->save());
    ASSERT_TRUE(QDir(f.folder.path()).rename("veri", "uzakta"));
    f.dialogs.answer(ui::Answer::Cancel);
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_EQ(f.form(), nullptr);
    EXPECT_TRUE(f.host.panelsEnabled());
    ASSERT_TRUE(QDir(f.folder.path()).rename("uzakta", "veri"));
    EXPECT_EQ(test::readBytes(path), kept);
}

// A window whose file was not loaded writes nothing; the chosen row of the table view is
// shown when the grid returns.
TEST(CheckWindow, NothingLoadedNothingWritten)
{
    test::CheckingFixture f;
    f.state().checkedExamType = ExamType::Tani;
    f.dialogs.answerFile("");
    f.host.runOpener(app::opener::ShowSheetCheck);
    EXPECT_EQ(f.form(), nullptr);
    EXPECT_TRUE(f.host.panelsEnabled());

    const Columns& c = kColumns[2];
    SheetCheckForm* w = f.open(c.type, f.dataFile(file(c, {"A", "B"})));
    ASSERT_NE(w, nullptr);
    f.dialogs.clear();
    click(w, "Image11");
    EXPECT_EQ(f.dialogs.lastText(), "Bu bölüm henüz hazırlanmadı");
}

// Ending the program while the ÖSS frame is open writes its data file back first; when the
// file can't be written and the user stays, the program does not end.
TEST(CheckWindow, EndingTheProgramWritesTheOssFrameBack)
{
    test::TempFolder folder;
    ui::ScriptedDialogs dialogs;
    QString error;
    ASSERT_TRUE(test::newInstallation(folder.path(), &error)) << error.toStdString();
    auto state = std::make_unique<app::AppState>();
    state->programFolder = folder.path();
    ASSERT_EQ(app::openSharedState(*state), app::LoadResult::Loaded);
    app::OpenerRegistry openers;
    import::registerImportOpeners(openers);
    registerCheckingOpeners(openers);
    app::Ana ana(std::move(state), &openers);
    int quits = 0;
    ana.setQuitHandler([&] { ++quits; });
    ana.show();
    QCoreApplication::processEvents();
    ana.switchExamType(ExamType::Oss);

    const QByteArray old = line(279, {{1, "ESKİ"}, {27, "B"}}) + "\r\n";
    ASSERT_TRUE(QDir(folder.path()).mkdir("veri"));
    const QString path = folder.file("veri/oss.dat");
    ASSERT_TRUE(test::writeBytes(path, old));
    dialogs.clear();
    dialogs.answerFile(path);
    ana.runOpener(app::opener::ShowSheetCheck);
    auto* w = qobject_cast<SheetCheckForm*>(ana.pane(app::WorkPane::OssCheck));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    w->box(0)->setText(QStringLiteral("YENİ"));
    ASSERT_TRUE(w->save());

    ASSERT_TRUE(QDir(folder.path()).rename("veri", "uzakta"));
    dialogs.answer(ui::Answer::Ok); // stay
    ana.EndProgram();
    EXPECT_EQ(quits, 0);
    EXPECT_FALSE(ana.hasEnded());
    ASSERT_TRUE(QDir(folder.path()).rename("uzakta", "veri"));
    EXPECT_EQ(test::readBytes(path), old);

    ana.EndProgram();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(test::readBytes(path), line(279, {{1, "YENİ"}, {27, "B"}}) + "\r\n");
}

// The "Sil" mark reads on every member's ground, the dark red of the Fen/SBS window
// included: a good share of its pixels stands well apart from the ground around it.
TEST(CheckWindow, TheDeleteMarkStandsOutOnEveryGround)
{
    for (const Columns& c : kColumns) {
        test::CheckingFixture f;
        SheetCheckForm* w = f.open(c.type, f.dataFile(file(c, {"AYŞE", "VELİ"})));
        ASSERT_NE(w, nullptr);
        QWidget* top = w->member().pane ? f.host.owner() : static_cast<QWidget*>(w);
        top->show();
        QCoreApplication::processEvents();
        QLabel* mark = w->picture(10);
        ASSERT_NE(mark, nullptr);
        ASSERT_TRUE(mark->isVisible()) << w->member().formName.toStdString();
        const QImage shot = top->grab(QRect(mark->mapTo(top, QPoint(0, 0)), mark->size())).toImage();
        const QColor ground = w->member().back;
        int apart = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                apart += ui::contrastRatio(shot.pixelColor(x, y), ground) >= 3;
        EXPECT_GE(apart, shot.width() * shot.height() / 10)
            << w->member().formName.toStdString() << " on " << ground.name().toStdString();
    }
}

// Pictures of every member for a look at the layout (KUTA_SCREENSHOTS names the folder).
TEST(CheckWindow, Screenshots)
{
    const QByteArray dir = qgetenv("KUTA_SCREENSHOTS");
    if (dir.isEmpty())
        GTEST_SKIP() << "set KUTA_SCREENSHOTS to a folder to keep the pictures";
    // The program's own font, as the user sees the windows.
    const QFont before = QApplication::font();
    ui::applyDefaultFont(*qApp);
    for (const Columns& c : kColumns) {
        test::CheckingFixture f;
        SheetCheckForm* w = f.open(c.type, f.dataFile(file(c, {"AYŞE ÇELİK", "VELİ"})));
        ASSERT_NE(w, nullptr);
        if (w->member().pane)
            f.host.owner()->resize(w->size() + QSize(40, ui::twips(app::WorkAreaTop) + 20));
        QWidget* shot = w->member().pane ? f.host.owner() : static_cast<QWidget*>(w);
        // The first ruled box full, so that the picture shows its answers under the ruler.
        const Ruler& ruler = w->member().rulers.front();
        w->box(ruler.box)->setText(ruler.units);
        shot->show();
        QCoreApplication::processEvents();
        shot->grab().save(QString::fromLocal8Bit(dir) + "/" + w->member().formName + ".png");
    }
    QApplication::setFont(before);
}

// "Tablo" opens the member's grid on the shown sheet; the row chosen there is shown once
// the grid returns.
TEST(CheckWindow, TheTableViewShowsTheChosenRow)
{
    for (int which : {0, 4}) { // the YGS window and the ÖSS frame
        const Columns& c = kColumns[which];
        SCOPED_TRACE(app::info(c.type).itemCaption.toStdString());
        test::CheckingFixture f;
        SheetCheckForm* w = f.open(c.type, f.dataFile(file(c, {"BİR", "İKİ", "ÜÇ", "DÖRT"})));
        ASSERT_NE(w, nullptr);
        click(w, "Image4"); // İKİ
        int opened = -1;
        QTimer::singleShot(0, [&] {
            auto* grid = qobject_cast<import::FinalCheckGrid*>(QApplication::activeModalWidget());
            ASSERT_NE(grid, nullptr);
            opened = grid->dataControl()->recordset()->absolutePosition();
            grid->dataControl()->recordset()->setAbsolutePosition(3);
            grid->choose();
        });
        click(w, "Image11");
        EXPECT_EQ(opened, 1);
        EXPECT_TRUE(w->box(0)->text().startsWith(QStringLiteral("DÖRT")));
        EXPECT_EQ(w->shownRow(), w->rows()->bookmark());
    }
}
