// The roster import window transfer, driven as a user drives it.
#include "app/progress.h"
#include "platform/text/codepage.h"
#include "platform/ui/geometry.h"
#include "students/transferform.h"
#include "studentsfixture.h"
#include "workbookreaders.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <csignal>

#include <vector>

using namespace kuta;
using students::TransferForm;

namespace {

struct TransferFixture : test::StudentsFixture
{
    QPointer<TransferForm> form;

    TransferFixture()
    {
        state().students.TransferNumberWidth = 5;
        EXPECT_TRUE(dbs()->execute("DELETE FROM Ogrenci"));
    }
    void open()
    {
        form = new TransferForm(host);
        form->show();
    }
    ~TransferFixture() { delete form.data(); }
    QLineEdit* box(const char* name)
    {
        return ui::control<QLineEdit>(form.data(), QString::fromLatin1(name));
    }
    QLabel* label(const char* name) { return ui::control<QLabel>(form.data(), QString::fromLatin1(name)); }
    void choose(int option)
    {
        ui::control<QRadioButton>(form.data(), QStringLiteral("Option1(%1)").arg(option))->click();
    }
    void setColumns(std::initializer_list<const char*> cols)
    {
        int i = 0;
        for (const char* c : cols)
            box(QStringLiteral("Text2(%1)").arg(i++).toLatin1().constData())->setText(QString::fromLatin1(c));
    }
    // A stand-in for the workbook reader: a shell script of `body`.
    void useReader(const QByteArray& body)
    {
        state().students.WorkbookReader = test::readerScript(folder, QStringLiteral("reader"), body);
    }
    // The one student the register holds before an import.
    void addOld()
    {
        test::addRow(dbs(), "Ogrenci", {{"E_Adi", "ESKİ"}, {"E_Grno", "901"}, {"E_DERNO", "00001"}});
    }
    // The text roster `name` in Metin mode, group in columns 1-3, number in 4-8, name in
    // 9-30, read by "Ko&ntrol".
    void checkText(const char* name)
    {
        choose(5);
        box("Text1")->setText(QString::fromLatin1(name));
        setColumns({"1", "3", "4", "8", "9", "30"});
        test::click(form.data(), "Command1");
    }
    QStringList names()
    {
        QStringList out;
        auto rs = dbs()->openTable("Ogrenci");
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            out << rs->text("E_Grno") + "|" + rs->text("E_DERNO") + "|" + rs->text("E_Adi");
        return out;
    }
};

} // namespace

TEST(TransferWindow, OpensWithTheSettingsAndSwitchesFrames)
{
    TransferFixture f;
    f.open();
    EXPECT_EQ(f.form->windowTitle(), "Dosya Aktarımı");
    EXPECT_TRUE(ui::control<QRadioButton>(f.form.data(), "Option1(0)")->isChecked());
    EXPECT_TRUE(ui::control<QRadioButton>(f.form.data(), "Option1(3)")->isChecked());
    EXPECT_TRUE(ui::control<QRadioButton>(f.form.data(), "Option1(5)")->isChecked());
    EXPECT_EQ(f.box("Text3")->text(), "ABCDEFGHKLMNPRST");
    EXPECT_EQ(f.box("Text4(0)")->text(), "2");
    EXPECT_EQ(f.box("Text2(0)")->text(), "");
    EXPECT_FALSE(f.box("Text2(6)")->isVisibleTo(f.form.data()));
    EXPECT_EQ(f.label("Label1(3)")->text(), "Ad Soyad");
    f.choose(1);
    EXPECT_TRUE(f.box("Text2(6)")->isVisibleTo(f.form.data()));
    EXPECT_EQ(f.label("Label1(3)")->text(), "Ad");
    f.choose(4);
    EXPECT_EQ(f.box("Text1")->text(), "Okul.xls");
    EXPECT_FALSE(f.box("Text1")->isEnabled());
    EXPECT_FALSE(ui::control(f.form.data(), "Command1")->isVisibleTo(f.form.data()));
    EXPECT_TRUE(ui::control(f.form.data(), "Frame4")->isVisibleTo(f.form.data()));
    EXPECT_FALSE(ui::control(f.form.data(), "Frame3")->isVisibleTo(f.form.data()));
}

TEST(TransferWindow, CheckShowsTheSampleUnderTheRulers)
{
    TransferFixture f;
    ASSERT_TRUE(test::writeBytes(
        f.folder.file("liste.txt"),
        text::encode(QStringLiteral("AB9-A  ŞÜKRÜ GÜNEŞ 1234567890"), text::CodePage::Cp857) +
            "\r\nikinci\r\n"));
    f.open();
    f.box("Text1")->setText("liste.txt");
    f.setColumns({"3", "7"});
    test::click(f.form.data(), "Command1");
    EXPECT_EQ(f.form->sampleLine(), QStringLiteral("AB9-A  ŞÜKRÜ GÜNEŞ 1234567890"));
    EXPECT_EQ(f.label("Label2(0)")->text(), "12345678901234567890123456789");
    EXPECT_EQ(f.label("Label2(2)")->text(), "         1         2         ");
    EXPECT_EQ(f.label("Label3(0)")->text(), "9-A  ");
    EXPECT_FALSE(f.form->fileNameChanged());
    f.setColumns({"5", "4"});
    EXPECT_EQ(f.label("Label3(0)")->text(), "");

    // The sample is the first line as the import reads it, whatever ends it, and a
    // byte-order mark is no part of it.
    const QByteArray first = text::encode(QStringLiteral("AB9-A  ŞÜKRÜ"), text::CodePage::Cp857);
    const struct
    {
        const char* what;
        QByteArray bytes;
    } forms[] = {
        {"LF", first + "\nikinci\n"},
        {"CR", first + "\rikinci\r"},
        {"LF with a CR LF last line", first + "\nikinci\r\n"},
        {"a byte-order mark", "\xEF\xBB\xBF" + first + "\r\nikinci\r\n"},
        {"no line end", first},
        {"an end-of-file mark", first + "\x1a"},
    };
    for (const auto& form : forms) {
        ASSERT_TRUE(test::writeBytes(f.folder.file("liste.txt"), form.bytes));
        test::click(f.form.data(), "Command1");
        EXPECT_EQ(f.form->sampleLine(), QStringLiteral("AB9-A  ŞÜKRÜ")) << form.what;
    }
}

// A changed name needs "Ko&ntrol" again; a file that cannot be read leaves the register
// as it was, also under "Eski Bilgiler Silinsin".
TEST(TransferWindow, RefusalsLeaveTheRegister)
{
    TransferFixture f;
    f.addOld();
    ASSERT_TRUE(test::writeBytes(f.folder.file("liste.txt"), "9A 12ALI\r\n"));
    f.open();
    f.choose(2);
    f.box("Text1")->setText("liste.txt");
    test::click(f.form.data(), "Command2");
    EXPECT_EQ(f.dialogs.lastText(), "Kontrol düğmesine bastıktan sonra dosya adını değiştirdiniz.\nLütfen "
                                    "Kontrol düğmesine tekrar basınız");
    test::click(f.form.data(), "Command1");
    ASSERT_TRUE(QFile::remove(f.folder.file("liste.txt")));
    test::click(f.form.data(), "Command2");
    EXPECT_TRUE(f.dialogs.lastText().startsWith("Dosya Hatası   !!!\nDosya okunamadı: "))
        << f.dialogs.lastText().toStdString();
    EXPECT_TRUE(f.dialogs.lastText().endsWith("\nÖğrenci listesi değişmedi."));
    EXPECT_EQ(f.names().size(), 1);
}

// "&Aktar" in Excel mode reads Okul.xls through the program's reader process: a workbook
// that cannot be read gives "Dosya Hatası   !!!" and why, and the register stays as it
// was; a whole one is imported.
TEST(TransferWindow, WorkbookReadApart)
{
    TransferFixture f;
    f.state().students.WorkbookReader = QStringLiteral(KUTA_PROGRAM);
    f.addOld();
    ASSERT_TRUE(test::writeBytes(f.folder.file("Okul.xls"), "Numara;Şube\r\n4512;9A\r\n"));
    f.open();
    f.choose(2);
    f.choose(4);
    test::click(f.form.data(), "Command2");
    // The message says why, naming the file.
    EXPECT_EQ(f.dialogs.lastText(), "Dosya Hatası   !!!\n" + f.folder.file("Okul.xls") +
                                        ": eski biçim bir Excel çalışma kitabı (.xls) değil\nÖğrenci "
                                        "listesi değişmedi.");
    EXPECT_EQ(f.names(), QStringList{"901|00001|ESKİ"});

    ASSERT_TRUE(QFile::remove(f.folder.file("Okul.xls")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(STUDENTS_FIXTURES "/okul.xls"), f.folder.file("Okul.xls")));
    test::click(f.form.data(), "Command2");
    // Row 2 of the sheet holds a student the import never takes: the message names the
    // rows read, so the user sees it.
    EXPECT_EQ(f.dialogs.lastText(), "Dosya aktarma işlemi sona erdi\n3 öğrenci eklendi.\n"
                                    "Okul.xls: 1. ve 2. satır başlık sayıldı; öğrenciler 3. satırdan 5. "
                                    "satıra kadar okundu.");
    EXPECT_EQ(f.names().size(), 3);
}

// While Okul.xls is read the window answers and shows the program's progress display;
// its buttons are off, it cannot be closed, and the main window's panels are locked.
TEST(TransferWindow, WorkbookReadShowsItsProgress)
{
    TransferFixture f;
    // A reader that takes two seconds, then answers a sheet of no rows in three columns.
    f.useReader("sleep 2\nprintf 'KXLS\\000\\000\\000\\000\\003\\000\\000\\000DONE'");
    f.open();
    f.choose(4);
    auto* progress = f.form->findChild<app::ProgressDisplay*>();
    ASSERT_TRUE(progress);
    const auto enabled = [&](const char* name) {
        return ui::control(f.form.data(), QLatin1String(name))->isEnabled();
    };

    struct Seen
    {
        bool progress, run, exit, panels, open;
    };
    std::vector<Seen> seen;
    QTimer probe;
    probe.setInterval(20);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        f.form->close();
        seen.push_back({progress->isVisible(), enabled("Command2"), enabled("Command3"),
                        f.host.panelsEnabled(), f.form->isVisible()});
    });
    probe.start();
    test::click(f.form.data(), "Command2");
    probe.stop();

    ASSERT_FALSE(seen.empty()) << "the window did not answer while the workbook was read";
    for (const Seen& s : seen) {
        EXPECT_TRUE(s.progress);
        EXPECT_FALSE(s.run);
        EXPECT_FALSE(s.exit);
        EXPECT_FALSE(s.panels);
        EXPECT_TRUE(s.open);
    }
    EXPECT_FALSE(progress->isVisible());
    EXPECT_TRUE(enabled("Command2"));
    EXPECT_TRUE(f.host.panelsEnabled());
    EXPECT_EQ(f.dialogs.lastText(), "Dosya aktarma işlemi sona erdi\nOkul.xls: 1. ve 2. satır başlık "
                                    "sayıldı; 3. satırdan itibaren öğrenci bulunamadı.\nÖğrenci listesi "
                                    "değişmedi.");
}

// An import that finds no student says so and leaves the register, also under "Eski
// Bilgiler Silinsin": a workbook whose first sheet holds nothing past its headings, a
// text file of blank lines.
TEST(TransferWindow, NoStudentLeavesTheRegister)
{
    TransferFixture f;
    f.useReader("printf 'KXLS\\000\\000\\000\\000\\003\\000\\000\\000DONE'");
    ASSERT_TRUE(test::writeBytes(f.folder.file("liste.txt"), "\r\n   \r\n"));
    f.addOld();
    f.open();
    f.choose(2);
    f.choose(4);
    test::click(f.form.data(), "Command2");
    EXPECT_EQ(f.dialogs.lastText(), "Dosya aktarma işlemi sona erdi\nOkul.xls: 1. ve 2. satır başlık "
                                    "sayıldı; 3. satırdan itibaren öğrenci bulunamadı.\nÖğrenci listesi "
                                    "değişmedi.");
    EXPECT_EQ(f.names(), QStringList{"901|00001|ESKİ"});

    f.checkText("liste.txt");
    test::click(f.form.data(), "Command2");
    EXPECT_EQ(f.dialogs.lastText(), "Dosya aktarma işlemi sona erdi\nliste.txt: öğrenci bulunamadı.\n"
                                    "Öğrenci listesi değişmedi.");
    EXPECT_EQ(f.names(), QStringList{"901|00001|ESKİ"});
}

TEST(TransferWindow, ImportsAndSaysHowManyAndSharedCodes)
{
    TransferFixture f;
    ASSERT_TRUE(
        test::writeBytes(f.folder.file("liste.txt"), "10A  123ALI VELI\r\n10B45678AYSE\r\n9A     7CAN\r\n"));
    f.open();
    f.choose(2);
    f.checkText("liste.txt");
    test::click(f.form.data(), "Command2");
    EXPECT_EQ(f.dialogs.lastText(), "Dosya aktarma işlemi sona erdi\n3 öğrenci eklendi.\n"
                                    "Aynı grup kodunu alan gruplar:\n100: 10A, 10B");
    EXPECT_EQ(f.names(), (QStringList{"100|00123|ALI VELI            ", "100|45678|AYSE                ",
                                      "901|00007|CAN                 "}));
    // The settings are kept for the next opening.
    EXPECT_EQ(test::readBytes(f.folder.file("Aktar.ini")).left(15), QByteArray(" 0 \r\n 1 \r\n 3 \r\n"));
}

// The program's end (EndProgram, a logout: the running task is asked to stop) at every
// moment of an import. Asked with the first events the import lets through, before the
// reader starts: the reader never runs. While the reader runs: it is ended at once
// instead of waiting out its limit of 30 s. While the rows of a text roster are stored
// (the register then holds the import's rows, not yet committed): they are rolled back.
// Nothing is stored, nothing is asked, and the register keeps its rows.
TEST(TransferWindow, TheProgramsEndAtEveryMomentOfAnImport)
{
    TransferFixture f;
    const QString pidFile = f.folder.file(QStringLiteral("reader.pid"));
    f.useReader("echo $$ > '" + QFile::encodeName(pidFile) + "'\nexec sleep 60");
    f.addOld();
    f.open();
    f.choose(2);
    f.choose(4);
    const int shown = f.dialogs.count();
    ui::PanelLock& lock = f.host.panelLock();
    {
        QTimer probe;
        probe.setInterval(0);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (lock.isTaskRunning())
                lock.requestStop();
        });
        probe.start();
        test::click(f.form.data(), "Command2");
    }
    EXPECT_FALSE(QFile::exists(pidFile)) << "the reader was started";
    EXPECT_EQ(f.dialogs.count(), shown);
    EXPECT_EQ(f.names(), QStringList{"901|00001|ESKİ"});

    QElapsedTimer asked;
    {
        QTimer probe;
        probe.setInterval(20);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            // Once the reader runs, the program's end asks the task to stop.
            if (!asked.isValid() && !test::readBytes(pidFile).trimmed().isEmpty()) {
                asked.start();
                lock.requestStop();
            }
        });
        probe.start();
        test::click(f.form.data(), "Command2");
    }
    ASSERT_TRUE(asked.isValid()) << "the reader was not started";
    EXPECT_LT(asked.elapsed(), 10000) << "the read waited for its limit";
    const pid_t pid = pid_t(test::readBytes(pidFile).trimmed().toInt());
    ASSERT_GT(pid, 0);
    EXPECT_NE(::kill(pid, 0), 0) << "the reader still runs";
    EXPECT_EQ(f.dialogs.count(), shown);
    EXPECT_EQ(f.names(), QStringList{"901|00001|ESKİ"});
    EXPECT_TRUE(ui::control(f.form.data(), "Command2")->isEnabled());

    QByteArray lines;
    for (int i = 1; i <= 2500; ++i)
        lines += "9A " + QByteArray::number(i).rightJustified(5, '0') + "OGRENCI\r\n";
    ASSERT_TRUE(test::writeBytes(f.folder.file("liste.txt"), lines));
    f.checkText("liste.txt");
    bool storing = false;
    {
        QTimer probe;
        probe.setInterval(0);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (lock.isTaskRunning() && f.dbs()->openTable("Ogrenci")->recordCount() != 1) {
                storing = true;
                lock.requestStop();
            }
        });
        probe.start();
        test::click(f.form.data(), "Command2");
    }
    EXPECT_TRUE(storing) << "no stop came while the rows were stored";
    EXPECT_EQ(f.dialogs.count(), shown);
    EXPECT_EQ(f.names(), QStringList{"901|00001|ESKİ"});
    EXPECT_EQ(f.dbs()->transactionDepth(), 0);
    EXPECT_TRUE(ui::control(f.form.data(), "Command2")->isEnabled());
}

// The window as laid out in its modes, in the program's own font: every box readable,
// every control inside the window and inside its frame's border, below the frame's
// title. With KUTA_SCREENSHOTS=<folder> a picture of each mode is kept there.
TEST(TransferWindow, TheWindowAsLaidOut)
{
    const QFont before = QApplication::font();
    ui::applyDefaultFont(*qApp);
    {
        TransferFixture f;
        ASSERT_TRUE(test::writeBytes(
            f.folder.file("liste.txt"),
            text::encode(QStringLiteral("9A 00123ÇİĞDEM ÖZIŞIK\r\n"), text::CodePage::Cp857)));
        f.open();
        f.checkText("liste.txt");
        const struct
        {
            int option; // chosen before the look
            const char* name;
        } modes[] = {{0, "transfer"}, {1, "transfer-ayri"}, {4, "transfer-excel"}};
        for (const auto& m : modes) {
            f.choose(m.option);
            EXPECT_EQ(test::outsideFrames(f.form.data()).join(u' ').toStdString(), "") << m.name;
            test::expectLaidOut(f.form.data(), QString::fromLatin1(m.name));
        }
    }
    QApplication::setFont(before);
}
