// The guidance questionnaires' checking windows (frmOSGECICIr for ABKÖ and KDE, frmSKO,
// frmCDDO) driven as a user would over their data files: load, browse, find, edit, add,
// delete, and the file written back when they close.
#include "guidance/guidancefixture.h"

#include "checking/checkopeners.h"
#include "checking/sheetcheckform.h"
#include "checking/sheetfile.h"
#include "common/windowutil.h"
#include "db/schema.h"
#include "guidance/guidancewindows.h"
#include "platform/ui/geometry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

using namespace kuta;
using namespace kuta::checking;
using guidance::Questionnaire;
using test::click;
using test::sheetLine;

namespace {

// A member, the scale that opens it, its sheet and its answer boxes in their order.
struct Member
{
    QString form;
    int scale;
    Questionnaire q;
    int length;    // characters of a line
    int answersAt; // the column of the first answer, from 1
    std::vector<int> answerBoxes;
    bool sexBox; // the required "Cinsiyet" box (3) of ABKÖ and KDE
};
const Member kMembers[] = {
    {"frmOSGECICIr", 0, Questionnaire::Abko, 279, 50, {6, 5, 4, 7, 10}, true},
    {"frmSKO", 2, Questionnaire::Sko, 87, 38, {6}, false},
    {"frmCDDO", 4, Questionnaire::Cddo, 110, 38, {6, 5}, false},
};

// A line filled with blanks (or cut) to the member's width.
QByteArray fitted(const Member& m, const QByteArray& line)
{
    return line.left(m.length) + QByteArray(std::max<qsizetype>(0, m.length - line.size()), ' ');
}

// Types the text into the box a character at a time, as the keyboard does (Turkish
// letters included).
void type(QWidget* box, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
    }
}

struct GuidanceCheckWindow : test::GuidanceFixture
{
    app::OpenerRegistry openers;

    GuidanceCheckWindow()
    {
        registerCheckingOpeners(openers);
        host.openers = &openers;
    }
    ~GuidanceCheckWindow() override
    {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* f = qobject_cast<SheetCheckForm*>(w))
                f->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // "K&ontrol" of the member's scale with `path` chosen: the open window, or null.
    SheetCheckForm* open(const Member& m, const QString& path)
    {
        state().guidance.GuidanceScaleIndex = m.scale;
        dialogs.answerFile(path);
        host.runOpener(m.form);
        return form();
    }
    static SheetCheckForm* form()
    {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* f = qobject_cast<SheetCheckForm*>(w); f && f->isVisible())
                return f;
        return nullptr;
    }
    QString table(const Member& m) const { return guidance::questionnaire(m.q).sheet().table; }
    // The values of a field of the window's own rows, in table order.
    static QStringList shown(SheetCheckForm* w, const QString& field)
    {
        QStringList out;
        auto rs = w->rows()->database()->openTable(w->rows()->tableName());
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            out << rs->text(field);
        return out;
    }
};

} // namespace

// Every member: a file with CR LF and lone CR line ends, empty lines, a short and a long
// line is loaded, browsed, edited, added to and deleted from, and its changes written in.
TEST_F(GuidanceCheckWindow, EveryMemberBrowsesEditsAndWritesBack)
{
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.form.toStdString());
        const QByteArray ayse = sheetLine(m.q, "AYŞE", "11", "ABCD");
        const QByteArray bora = sheetLine(m.q, "BORA", "12", "DCBA");
        const QByteArray can = sheetLine(m.q, "CAN", "13", "AB").left(40);    // short
        const QByteArray deniz = sheetLine(m.q, "DENİZ", "14", "CC") + "XYZ"; // long
        const QString path =
            writeFile(m.form + ".dat", ayse + "\r\n\r\n" + bora + "\r" + can + "\r\r" + deniz + "\r\n");
        SheetCheckForm* w = open(m, path);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), m.form);
        EXPECT_TRUE(w->isModal());
        EXPECT_EQ(w->rows()->recordCount(), 4);
        EXPECT_EQ(w->box(0)->text(), QStringLiteral("AYŞE"));

        dialogs.clear();
        click(w, "Image3"); // "Önceki" on the first row
        EXPECT_EQ(dialogs.lastText(), "Dosyadaki İlk Kayıt");
        click(w, "Image5"); // "Son Kayıt"
        EXPECT_TRUE(w->box(0)->text().startsWith(QStringLiteral("DENİZ")));
        click(w, "Image4"); // "Sonraki" on the last row
        EXPECT_EQ(dialogs.lastText(), "Dosyadaki Son Kayıt");
        EXPECT_FALSE(w->picture(7)->isVisibleTo(w)); // the browse set hides "Yeni Kayıt"

        // Edit BORA's group; delete CAN; add EMRE.
        w->box(2)->setText("12");
        w->findByNumber(); // its button is hidden in the browse set
        ASSERT_TRUE(w->box(0)->text().startsWith("BORA"));
        w->box(1)->setText("9B");
        ASSERT_TRUE(w->save());
        w->box(2)->setText("13");
        click(w, "Image6");
        ASSERT_TRUE(w->box(0)->text().startsWith("CAN"));
        state().sheets.PendingRecordNotice = "NOT ";
        dialogs.answer(ui::Answer::Ok);
        click(w, "Image10");
        EXPECT_EQ(dialogs.lastText(), "NOT Bu kayıt silinecek");
        EXPECT_TRUE(state().sheets.PendingRecordNotice.isEmpty());
        EXPECT_TRUE(w->box(0)->text().startsWith("DENİZ")); // the next row, the last
        click(w, "Image7");
        w->box(0)->setText("EMRE");
        w->box(1)->setText("1");
        w->box(2)->setText("99");
        if (m.sexBox)
            w->box(3)->setText("E");
        w->box(6)->setText("ABCDABCDABCD");
        ASSERT_TRUE(w->save());
        EXPECT_EQ(w->rows()->recordCount(), 4);
        click(w, "Image1"); // "Çıkış"
        EXPECT_EQ(form(), nullptr);
        EXPECT_TRUE(host.panelsEnabled());

        // The new sheet: a four-character name gets 15 blanks, 12 answers get 38.
        QByteArray emre = "EMRE" + QByteArray(15, ' ') + "1  99   " + QByteArray(10, ' ');
        if (m.sexBox)
            emre += QByteArray(11, ' ') + "E";
        emre += "ABCDABCDABCD" + QByteArray(38, ' ');
        QByteArray edited = bora;
        edited.replace(19, 3, "9B ");
        // Everything else as it was: the lines' own ends, the empty line, the long line's
        // bytes past the layout; the deleted sheet's line blanks.
        const QByteArray expected = ayse + "\r\n\r\n" + edited + "\r" + QByteArray(can.size(), ' ') + "\r\r" +
                                    deniz + "\r\n" + fitted(m, emre) + "\r\n";
        EXPECT_EQ(test::readBytes(path), expected);
    }
}

// Opening and closing alone writes nothing, whatever the lines' lengths and ends; an empty
// file stays empty, and the browse buttons say so.
TEST_F(GuidanceCheckWindow, OpenAndCloseAloneWritesNothing)
{
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.form.toStdString());
        const QByteArray a = sheetLine(m.q, "AYŞE", "11", "ABCD").left(30);
        const QByteArray b = sheetLine(m.q, "BORA", "12", "DCBA") + "FAZLA";
        const QString path = writeFile(m.form + ".dat", "\n" + a + "\n" + b);
        SheetCheckForm* w = open(m, path);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->rows()->recordCount(), 2);
        w->close();
        EXPECT_EQ(test::readBytes(path), "\n" + a + "\n" + b);

        const QString empty = writeFile(m.form + "-bos.dat", "\r\n");
        w = open(m, empty);
        ASSERT_NE(w, nullptr);
        dialogs.clear();
        click(w, "Image2");
        EXPECT_EQ(dialogs.lastText(), "Dosyada Kayıt Bulunmamaktadır");
        w->close();
        EXPECT_EQ(test::readBytes(empty), "\r\n");
    }
}

// A lone LF ends a line here as in every reader: a name holding one gives two sheets, and
// opening and closing the window leaves the file as it was.
TEST_F(GuidanceCheckWindow, ALoneLfInANameEndsItsLine)
{
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.form.toStdString());
        QByteArray ayse = sheetLine(m.q, "AYSE KAYA", "12", "DCBA");
        ayse[4] = '\n';
        const QByteArray bytes = sheetLine(m.q, "ALİ", "11", "ABCD") + "\r\n" + ayse + "\r\n" +
                                 sheetLine(m.q, "CAN", "13", "AB") + "\r\n" +
                                 sheetLine(m.q, "EMRE", "14", "BB") + "\r\n";
        const QString path = writeFile(m.form + ".dat", bytes);
        SheetCheckForm* w = open(m, path);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->rows()->recordCount(), 5);
        w->close();
        EXPECT_EQ(test::readBytes(path), bytes);
    }
}

// A line of blanks is no sheet in the guidance windows either, as in every reader: it
// gives no row and stays as it is; a deleted sheet's line becomes one, of its own length.
// An empty line gives no row.
TEST_F(GuidanceCheckWindow, ALineOfBlanksIsNoSheet)
{
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.form.toStdString());
        const QByteArray a = sheetLine(m.q, "AYŞE", "11", "ABCD");
        const QByteArray b = sheetLine(m.q, "BORA", "12", "DCBA");
        const QByteArray blanks(m.length, ' ');
        const QByteArray bytes = a + "\r\n" + blanks + "\r\n\r\n" + QByteArray(7, ' ') + "\r\n" + b + "\r\n";
        const QString path = writeFile(m.form + ".dat", bytes);
        SheetCheckForm* w = open(m, path);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->rows()->recordCount(), 2);
        click(w, "Image4");
        EXPECT_TRUE(w->box(0)->text().startsWith("BORA"));
        w->close();
        EXPECT_EQ(test::readBytes(path), bytes);

        w = open(m, path);
        ASSERT_NE(w, nullptr);
        dialogs.answer(ui::Answer::Ok);
        click(w, "Image10");
        w->close();
        EXPECT_EQ(test::readBytes(path), QByteArray(a.size(), ' ') + bytes.mid(a.size()));
    }
}

// Saving: a missing required box stores nothing; the empty optional boxes are stored as
// blanks and stay empty; the ÇDDÖ boxes give 30 answers, 20 blanks and then the 23
// answers of the second.
TEST_F(GuidanceCheckWindow, SaveFillsEveryFieldToItsWidth)
{
    const Member& abko = kMembers[0];
    SheetCheckForm* w = open(abko, writeFile("a.dat", sheetLine(abko.q, "AYŞE", "11", "") + "\r\n"));
    ASSERT_NE(w, nullptr);
    click(w, "Image7");
    w->box(0)->setText("X");
    w->box(1)->setText("1");
    w->box(2)->setText("2");
    dialogs.clear();
    EXPECT_FALSE(w->save()); // no "Cinsiyet"
    EXPECT_EQ(dialogs.lastText(), "Eksik bilgi girişi yaptınız");
    EXPECT_EQ(w->rows()->recordCount(), 1);
    for (int box : {9, 8, 6, 10})
        EXPECT_EQ(w->box(box)->text(), "") << box;
    w->box(3)->setText(" "); // a blank counts as filled
    ASSERT_TRUE(w->save());
    EXPECT_EQ(shown(w, "E_CevFen").last(), QString(230, u' '));
    EXPECT_EQ(shown(w, "E_TelNo").last(), QString(10, u' '));
    w->close();

    const Member& cddo = kMembers[2];
    w = open(cddo, writeFile("c.dat", sheetLine(cddo.q, "CAN", "5", QString(40, u'A')) + "\r\n"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->box(6)->text(), QString(40, u'A'));
    EXPECT_EQ(w->box(5)->text(), "");
    EXPECT_EQ(w->box(5)->maxLength(), 23);
    w->box(6)->setText(QString(30, u'B'));
    w->box(5)->setText(QString(23, u'C'));
    ASSERT_TRUE(w->save());
    EXPECT_EQ(shown(w, "Cevap"), QStringList{QString(30, u'B') + QString(20, u' ') + QString(23, u'C')});
    w->box(5)->clear();
    ASSERT_TRUE(w->save());
    EXPECT_EQ(shown(w, "Cevap"), QStringList{QString(30, u'B') + QString(43, u' ')});
    w->close();
}

// Find by number and by name prefix (the typed text as a parameter: an apostrophe, the
// Turkish capitals of "ışık"); a missed search leaves the form tied to the sheet it shows.
TEST_F(GuidanceCheckWindow, SearchesAndAMissedSearchThenSave)
{
    const Member& m = kMembers[1];
    const QString path =
        writeFile("s.dat", lines({sheetLine(m.q, "IŞIKLAR", "1", "D"), sheetLine(m.q, "O'NEİL", "2", "D"),
                                  sheetLine(m.q, "AYDIN", "3", "D"), sheetLine(m.q, "AYTEN", "4", "D")}));
    SheetCheckForm* w = open(m, path);
    ASSERT_NE(w, nullptr);
    dialogs.clear();

    click(w, "Image9"); // "Temizle"
    type(w->box(0), QStringLiteral("ışık"));
    EXPECT_EQ(w->box(0)->text(), QStringLiteral("IŞIK"));
    click(w, "Image12");
    EXPECT_TRUE(w->box(0)->text().startsWith(QStringLiteral("IŞIKLAR")));
    click(w, "Image9");
    w->box(0)->setText("O'N");
    click(w, "Image12");
    EXPECT_TRUE(w->box(0)->text().startsWith(QStringLiteral("O'NEİL")));
    click(w, "Image9");
    w->box(0)->setText("AY");
    click(w, "Image12");
    EXPECT_TRUE(w->box(0)->text().startsWith("AYDIN"));
    click(w, "Image12"); // continues with the remembered text
    EXPECT_TRUE(w->box(0)->text().startsWith("AYTEN"));
    click(w, "Image12");
    EXPECT_EQ(dialogs.lastText(), "Aradığınız Kayıt Bulunamadı");
    EXPECT_FALSE(w->nameSearchActive());
    w->box(2)->setText("3");
    click(w, "Image6");
    EXPECT_TRUE(w->box(0)->text().startsWith("AYDIN"));

    // A missed search, then "Kaydet": the sheet shown (AYDIN) takes the boxes, no other.
    w->box(0)->setText("ZEKİ");
    click(w, "Image12");
    EXPECT_EQ(dialogs.lastText(), "Aradığınız Kayıt Bulunamadı");
    w->box(2)->setText("77");
    click(w, "Image6");
    EXPECT_EQ(dialogs.lastText(), "Aradığınız Kayıt Bulunamadı");
    ASSERT_TRUE(w->save());
    EXPECT_EQ(shown(w, "Numara"), (QStringList{"1    ", "2    ", "77   ", "4    "}));
    EXPECT_EQ(shown(w, "AdSoyad").at(2), QStringLiteral("ZEKİ") + QString(15, u' '));
}

// A find by name while adding ends adding and shows the sheet found: "Kaydet" rewrites it
// rather than adding a twin that the evaluation would score twice.
TEST_F(GuidanceCheckWindow, FindByNameWhileAddingThenSaveRewritesTheFoundSheet)
{
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.form.toStdString());
        const QString path = writeFile(
            m.form + ".dat", lines({sheetLine(m.q, "AYDIN", "3", "A"), sheetLine(m.q, "AYTEN", "4", "B")}));
        SheetCheckForm* w = open(m, path);
        ASSERT_NE(w, nullptr);
        click(w, "Image7");
        ASSERT_TRUE(w->newRecordMode());
        w->box(0)->setText("AYT");
        click(w, "Image12");
        EXPECT_TRUE(w->box(0)->text().startsWith("AYTEN"));
        EXPECT_FALSE(w->newRecordMode());
        w->box(1)->setText("5");
        ASSERT_TRUE(w->save());
        EXPECT_EQ(w->rows()->recordCount(), 2);
        w->close();
        const QList<QByteArray> written = test::readBytes(path).split('\n');
        ASSERT_EQ(written.size(), 3);
        EXPECT_EQ(written[1].mid(19, 3), "5  ");
        EXPECT_EQ(written[0].mid(19, 3), "7A ");
    }
}

// The look: ABKÖ and KDE share one window, captioned and coloured by the scale at its
// first activation; SKÖ and ÇDDÖ keep theirs. A typed "i" becomes "İ"; "Tablo" does
// nothing; the layout help of SKÖ and ÇDDÖ.
TEST_F(GuidanceCheckWindow, CaptionsColoursCapitalsAndLayoutHelp)
{
    struct Look
    {
        const Member& m;
        int scale;
        QString caption;
        QColor colour;
    };
    const Look looks[] = {
        {kMembers[0], 3, "Okunan Kağıtların Kontrolü (KDE)", QColor(255, 128, 255)},
        {kMembers[0], 0, "Okunan Kağıtların Kontrolü (ABKÖ)", QColor(255, 192, 128)},
        {kMembers[1], 3, "Okunan Kağıtların Kontrolü (SKÖ)", QColor(128, 128, 255)},
        {kMembers[2], 0, "Okunan Kağıtların Kontrolü (ÇDDÖ)", QColor(192, 255, 192)},
    };
    for (const Look& l : looks) {
        SCOPED_TRACE(l.caption.toStdString());
        const QString path = writeFile("l.dat", lines({sheetLine(l.m.q, "AYŞE", "1", "A")}));
        state().guidance.GuidanceScaleIndex = l.scale;
        dialogs.answerFile(path);
        host.runOpener(l.m.form);
        SheetCheckForm* w = form();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), l.caption);
        EXPECT_EQ(w->palette().color(QPalette::Window), l.colour);
        auto* label = w->findChild<QLabel*>("lblLabels(0)");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), "Soyadı Adı");
        EXPECT_EQ(label->palette().color(QPalette::Window), l.colour);
        EXPECT_EQ(w->keyButton(), nullptr);
        EXPECT_EQ(w->findChild<QLabel*>("Label2")->text(),
                  "12345678901234567890123456789012345678901234567890");

        for (int box : {0, 6}) {
            w->box(box)->clear();
            type(w->box(box), QStringLiteral("iı"));
            EXPECT_EQ(w->box(box)->text(), QStringLiteral("İI"));
        }
        dialogs.clear();
        click(w, "Image11");
        EXPECT_EQ(dialogs.count(), 0);
        auto* help = w->findChild<QLabel*>("Label3");
        if (l.m.q == Questionnaire::Abko) {
            EXPECT_EQ(help, nullptr);
        } else {
            ASSERT_NE(help, nullptr);
            EXPECT_EQ(help->text(), "FMT için alan sırası:");
            EXPECT_EQ(w->findChild<QLabel*>("Label9")->text(), "Cevaplar");
            EXPECT_EQ(w->findChild<QLabel*>("Label14")->text(),
                      l.m.q == Questionnaire::Cddo ? "73 karakter" : "50 karakter");
        }
        w->close();
    }
}

// No file: a cancelled dialog closes the window silently; the staging table and the file
// stay as they were. The dialog starts at the path it returned last.
TEST_F(GuidanceCheckWindow, NoFileNothingChanges)
{
    const Member& m = kMembers[1];
    const QString path = writeFile("s.dat", lines({sheetLine(m.q, "AYŞE", "1", "A")}));
    SheetCheckForm* w = open(m, path);
    ASSERT_NE(w, nullptr);
    w->close();
    const int staged = rows("skoGecici");
    EXPECT_EQ(state().fileDialog("frmSKO").fileName(), path); // the next dialog starts there

    EXPECT_EQ(open(m, ""), nullptr);
    // The dialog takes only a file that is there: a missing one comes back as a cancel.
    EXPECT_EQ(open(m, folder.file("yok.dat")), nullptr);
    EXPECT_EQ(rows("skoGecici"), staged);
}

// A close that can't write the file keeps the original and the window open; a row
// the staging table refuses is reported and the form stays in editing.
TEST_F(GuidanceCheckWindow, FailedWritesAndRefusedRows)
{
    const Member& m = kMembers[0];
    const QByteArray old = lines({sheetLine(m.q, "AYŞE", "1", "A")});
    ASSERT_TRUE(QDir(folder.path()).mkdir("veri"));
    const QString path = folder.file("veri/abko.dat");
    ASSERT_TRUE(test::writeBytes(path, old));
    SheetCheckForm* w = open(m, path);
    ASSERT_NE(w, nullptr);
    w->box(0)->setText("DEĞİŞTİ");
    ASSERT_TRUE(w->save());
    // The folder taken away while the window is open (the superuser writes into read-only
    // folders): the file can't be written.
    ASSERT_TRUE(QDir(folder.path()).rename("veri", "uzakta"));
    dialogs.clear();
    dialogs.answer(ui::Answer::Ok); // stay
    click(w, "Image1");
    EXPECT_TRUE(dialogs.lastText().contains("Dosya olduğu gibi kaldı")) << dialogs.lastText().toStdString();
    EXPECT_EQ(form(), w);
    ASSERT_TRUE(QDir(folder.path()).rename("uzakta", "veri"));
    EXPECT_EQ(test::readBytes(path), old);

    // A save the table refuses: reported, nothing stored, still adding.
    click(w, "Image7");
    w->box(0)->setMaxLength(40);
    w->box(0)->setText(QString(30, u'X'));
    w->box(1)->setText("1");
    w->box(2)->setText("2");
    w->box(3)->setText("K");
    EXPECT_FALSE(w->save());
    EXPECT_TRUE(dialogs.lastText().startsWith("Kayıt yapılamadı.")) << dialogs.lastText().toStdString();
    EXPECT_TRUE(w->newRecordMode());
    EXPECT_EQ(w->box(0)->text(), QString(30, u'X'));
    EXPECT_EQ(w->rows()->recordCount(), 1);
    w->box(0)->setText("DÜZELDİ");
    EXPECT_TRUE(w->save());
    EXPECT_EQ(w->rows()->recordCount(), 2);
    w->close();
    EXPECT_EQ(form(), nullptr);
    EXPECT_EQ(test::readBytes(path).count("\r\n"), 2);

    // No room for the window's own rows (the temporary folder is a file): reported, the
    // staging table and the file untouched.
    const QByteArray kept = test::readBytes(path);
    const QStringList names = column("FNGECICI", "E_Adi");
    const QByteArray tmp = qgetenv("TMPDIR");
    ASSERT_TRUE(test::writeBytes(folder.file("dosya"), "x"));
    qputenv("TMPDIR", QFile::encodeName(folder.file("dosya")));
    EXPECT_EQ(open(m, path), nullptr);
    if (tmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmp);
    EXPECT_TRUE(dialogs.lastText().startsWith("Okunan kağıtlar yüklenemedi; dosya değiştirilmedi."))
        << dialogs.lastText().toStdString();
    EXPECT_EQ(test::readBytes(path), kept);
    EXPECT_EQ(column("FNGECICI", "E_Adi"), names);
}

// A value longer than its column is cut, no value gives blanks, a character outside code
// page 1254 becomes "?": every line keeps its width.
TEST_F(GuidanceCheckWindow, EveryWrittenLineKeepsItsWidth)
{
    ASSERT_TRUE(db->execute("DROP TABLE skoGecici"));
    db::TableLayout wide{"skoGecici",
                         {dao::text("AdSoyad", 40, true), dao::text("Grup", 3, true),
                          dao::text("Numara", 5, true), dao::text("Telefon", 10, true), dao::memo("Cevap")},
                         {}};
    ASSERT_TRUE(db::ops::createTableWhenMissing(db.get(), wide));
    test::addRow(db.get(), "skoGecici",
                 {{"AdSoyad", QString(25, u'N')},
                  {"Grup", QVariant()},
                  {"Numara", "1"},
                  {"Telefon", QStringLiteral("0☎5\U0001F600")},
                  {"Cevap", QString(60, u'D')}});
    // The row as a window adds it, into a file made anew.
    const QString path = folder.file("s.dat");
    const CheckMember& sko = *checkMemberNamed("frmSKO");
    CheckedSheets sheets;
    ASSERT_TRUE(readSheets(*db, sko, state(), sheets));
    const WriteResult r = writeBackSheets(sko, state(), path, sheets);
    ASSERT_EQ(r.outcome, WriteOutcome::Written) << r.error.toStdString();
    EXPECT_EQ(test::readBytes(path),
              QByteArray(19, 'N') + "   1    0?5??     " + QByteArray(50, 'D') + "\r\n");
}

// "K&ontrol" of the questionnaire window opens the member of each scale over it; the PTE
// twin is a row of the family that nothing opens.
TEST_F(GuidanceCheckWindow, ReachedFromTheQuestionnaireWindow)
{
    const struct
    {
        int scale;
        QString form;
    } scales[] = {{0, "frmOSGECICIr"}, {2, "frmSKO"}, {3, "frmOSGECICIr"}, {4, "frmCDDO"}};
    for (const auto& s : scales) {
        state().guidance.GuidanceScaleIndex = s.scale;
        guidance::QuestionnaireWindow window(host, host.owner());
        dialogs.answerFile(""); // cancelled: the window closes at once
        window.Kontrol();
        EXPECT_EQ(host.opened.last(), s.form);
        EXPECT_EQ(dialogs.unscripted(), 0);
        EXPECT_NE(dialogs.lastText(), app::NotReadyText);
    }
    EXPECT_TRUE(openers.has("frmOSGECICIr") && openers.has("frmSKO") && openers.has("frmCDDO"));
    EXPECT_FALSE(openers.has("frmOSGECICIp"));
    ASSERT_NE(checkMemberNamed("frmOSGECICIp"), nullptr);
    EXPECT_EQ(checkMemberNamed("frmOSGECICIp")->caption, "Okunan Kağıtların Kontrolü (PTE)");
    for (const QString& name : QStringList{"frmOSGECICIr", "frmSKO", "frmCDDO"})
        EXPECT_FALSE(app::namesNotBuiltYet().contains(name));
}

// End to end: a sheet corrected in frmSKO reaches the evaluation through the file.
TEST_F(GuidanceCheckWindow, ASheetCorrectedInSkoIsEvaluated)
{
    const Member& m = kMembers[1];
    const QString path = writeFile("sko.dat", lines({sheetLine(m.q, "AYŞE", "1", QString(50, u'D')),
                                                     sheetLine(m.q, "BORA", "2", QString(50, u'Y'))}));
    SheetCheckForm* w = open(m, path);
    ASSERT_NE(w, nullptr);
    click(w, "Image4"); // BORA
    ASSERT_TRUE(w->box(0)->text().startsWith("BORA"));
    w->box(6)->setText(QString(10, u'D') + QString(40, u'Y'));
    ASSERT_TRUE(w->save());
    w->close();

    const auto result = evaluate(Questionnaire::Sko, "8", path);
    ASSERT_EQ(result.outcome, guidance::GuidanceOutcome::Done) << result.detail.toStdString();
    int corrected = 0, before = 0;
    for (const QString& field : QStringList{"AD", "BD", "CD", "DD", "ED", "FD", "GD"}) {
        corrected += column("sko8", field).at(1).toInt();
        before += column("sko8", field).at(0).toInt();
    }
    EXPECT_EQ(before, 50);
    EXPECT_EQ(corrected, 10);
}

// Pictures of the three windows for a look at the layout (KUTA_SCREENSHOTS names the folder).
TEST_F(GuidanceCheckWindow, Screenshots)
{
    const QByteArray dir = qgetenv("KUTA_SCREENSHOTS");
    if (dir.isEmpty())
        GTEST_SKIP() << "set KUTA_SCREENSHOTS to a folder to keep the pictures";
    const QFont before = QApplication::font();
    ui::applyDefaultFont(*qApp);
    const struct
    {
        const Member& m;
        int scale;
        const char* file;
    } shots[] = {{kMembers[0], 0, "frmOSGECICIr-ABKO"},
                 {kMembers[0], 3, "frmOSGECICIr-KDE"},
                 {kMembers[1], 2, "frmSKO"},
                 {kMembers[2], 4, "frmCDDO"}};
    for (const auto& s : shots) {
        const QString path =
            writeFile("g.dat", lines({sheetLine(s.m.q, "AYŞE ÇELİK", "1", QString(230, u'A')),
                                      sheetLine(s.m.q, "VELİ", "2", "")}));
        state().guidance.GuidanceScaleIndex = s.scale;
        dialogs.answerFile(path);
        host.runOpener(s.m.form);
        SheetCheckForm* w = form();
        ASSERT_NE(w, nullptr);
        QCoreApplication::processEvents();
        w->grab().save(QString::fromLocal8Bit(dir) + "/" + s.file + ".png");
        w->close();
    }
    QApplication::setFont(before);
}
