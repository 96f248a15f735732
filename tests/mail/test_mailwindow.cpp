// The result mail window and the mailing run on an installed program: the panels and
// their lists, ePosta.ini, the run against a local SMTP server with the students it
// cannot mail, the faults it must survive, and the address book frmVeli.
#include "mail/epostaform.h"
#include "mail/mailrun.h"
#include "mail/parentbook.h"
#include "mailfixture.h"
#include "smtpserver.h"

#include "common/installedprogram.h"
#include "common/rows.h"
#include "common/windowutil.h"
#include "db/schema.h"
#include "platform/text/codepage.h"
#include "platform/ui/controls.h"
#include "topics/recordeditorform.h"

#include <QCheckBox>
#include <QColor>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kuta;
using kuta::test::RawSmtpServer;
using kuta::test::SmtpServer;

namespace {

QStringList items(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct MailWindow : ::testing::Test, test::InstalledProgram
{
    MailWindow()
    {
        mail::registerMailOpeners(openers);
        state().checkedExamType = app::ExamType::Fen;
        app::ExamContext& exam = state().exam(app::ExamType::Fen);
        exam.examNo = "7";
        exam.details.institutionName = "Eski Ad";
        exam.details.examDate = "01.01.2026";
        exam.details.counts.Science = " 20";
        exam.details.counts.Math = " 20";
        exam.details.counts.Turkish = " 20";
        exam.details.counts.Social = " 15";
        exam.details.counts.English = "0";

        for (const auto& [no, date, name] :
             {std::tuple{"7", QDate(2026, 12, 14), "Işık Dershanesi"},
              std::tuple{"3", QDate(2026, 11, 1), ""}, std::tuple{"12", QDate(2026, 11, 15), ""},
              std::tuple{"5", QDate(), ""}, std::tuple{"9", QDate(2026, 10, 1), ""}}) {
            QVariantMap row{{"S_No", no}};
            if (date.isValid())
                row["tarih"] = date;
            if (*name)
                row["der_adi"] = QString::fromUtf8(name);
            test::addRow(main(), "sabit1", row);
        }
        QVariantMap noParent = test::completeFenRow("00002", "BURAK ÖZ");
        QVariantMap twoAddresses = test::completeFenRow("00003", "CEM TAŞ");
        QVariantMap refused = test::completeFenRow("00004", "DERYA & <ÇİÇEK>");
        EXPECT_TRUE(test::makeFenTable(
            *main(), "fen7",
            {refused, test::completeFenRow("00001", "AYŞE YILMAZ"), noParent, twoAddresses}));
        EXPECT_TRUE(test::makeFenTable(*main(), "fen3", {test::completeFenRow("00001", "AYŞE YILMAZ")}));

        auto parents = db::prepareParentDatabase(folder.path());
        EXPECT_TRUE(parents);
        for (const auto& [no, address] :
             {std::pair{"00001", " veli1@example.com "}, std::pair{"00003", "a@example.com; b@example.com"},
              std::pair{"00004", "red@example.com"}})
            test::addRow(parents.get(), "Veli", {{"Derno", no}, {"Adi", "Veli"}, {"ePostasi", address}});
    }

    mail::EPostaForm* open()
    {
        openers.run(app::opener::ePosta, host);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<mail::EPostaForm*>(w); form && form->isVisible())
                return form;
        return nullptr;
    }

    template <class W = QWidget>
    static W* c(QWidget* w, const QString& name)
    {
        W* found = ui::control<W>(w, name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    void fillSettings(QWidget* w, const SmtpServer& server, const QString& password = "gizli")
    {
        fillSettings(w, server.port(), password);
    }

    void fillSettings(QWidget* w, int port, const QString& password = "gizli")
    {
        c<QLineEdit>(w, "Text1(0)")->setText("veli");
        c<QLineEdit>(w, "Text1(1)")->setText(password);
        c<QLineEdit>(w, "Text1(2)")->setText("127.0.0.1");
        c<QLineEdit>(w, "Text1(3)")->setText(QString::number(port));
        c<QLineEdit>(w, "Text1(4)")->setText("okul@example.com");
        c<QLineEdit>(w, "Text1(5)")->setText("Sınav sonucu");
        c<QPlainTextEdit>(w, "Text1(6)")->setPlainText("Sayın veli, sonuç ektedir.");
    }

    QString file(const char* name) const { return folder.file(QString::fromLatin1(name)); }
};

} // namespace

TEST_F(MailWindow, OpensOnTheCurrentExamWithItsListsAndSettings)
{
    ASSERT_TRUE(test::writeBytes(file("ePosta.ini"),
                                 "kullanici\r\nsmtp.example.com\r\n587\r\nokul@example.com\r\n"
                                 "Sonu\xe7\r\n 1 \r\nhttp://resim.example.com\r\n"));
    auto* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "e-Posta gönderimi");
    EXPECT_EQ(c<QLabel>(w, "Label3")->text(), "Gönderilecek e-Posta sayısı = 4");
    EXPECT_EQ(c<QLineEdit>(w, "Text1(0)")->text(), "kullanici");
    EXPECT_EQ(c<QLineEdit>(w, "Text1(2)")->text(), "smtp.example.com");
    EXPECT_EQ(c<QLineEdit>(w, "Text1(3)")->text(), "587");
    EXPECT_EQ(c<QLineEdit>(w, "Text1(5)")->text(), "Sonuç");
    EXPECT_EQ(c<QLineEdit>(w, "Text1(7)")->text(), "http://resim.example.com");
    EXPECT_EQ(c<QLabel>(w, "Label1(11)")->text(), "Resim sunucusu");
    EXPECT_TRUE(c<QLineEdit>(w, "Text1(1)")->text().isEmpty());
    EXPECT_TRUE(c<QCheckBox>(w, "Check1")->isChecked());
    EXPECT_EQ(c<QLabel>(w, "Label1(4)")->text(),
              "Not: Giden sunucunuzu e-posta programınızın ayarlarından görebilirsiniz. ");

    // The other exams in date order, the current one left out; no date gives eight blanks.
    auto* list2 = c<QListWidget>(w, "List2");
    auto* list3 = c<QListWidget>(w, "List3");
    EXPECT_EQ(items(list2),
              (QStringList{"   5          ", "   9  01.10.2026", "   3  01.11.2026", "  12  15.11.2026"}));

    // Chosen exams fill the detailed card's slots; at three, "&Ekle >>" is disabled.
    auto& nos = state().lists.DetailCardExamNos;
    for (int i = 0; i < 3; ++i) {
        list2->setCurrentRow(1);
        test::click(w, "Command8");
    }
    EXPECT_EQ(items(list3), (QStringList{"   9  01.10.2026", "   3  01.11.2026", "  12  15.11.2026"}));
    EXPECT_EQ((std::array<QString, 4>{nos[0], nos[1], nos[2], nos[3]}),
              (std::array<QString, 4>{"", "9", "3", "12"}));
    EXPECT_FALSE(c<QPushButton>(w, "Command8")->isEnabled());
    list3->setCurrentRow(0);
    test::click(w, "Command6");
    EXPECT_EQ((std::array<QString, 4>{nos[0], nos[1], nos[2], nos[3]}),
              (std::array<QString, 4>{"", "3", "12", ""}));
    EXPECT_EQ(state().lists.DetailCardExamDates[1], "01.11.2026");
    EXPECT_TRUE(c<QPushButton>(w, "Command8")->isEnabled());
    EXPECT_EQ(items(list2).last(), "   9  01.10.2026");

    // The student panel: every student in number order; the count line follows the choice.
    test::click(w, "Command4");
    auto* list5 = c<QListWidget>(w, "List5");
    auto* list6 = c<QListWidget>(w, "List6");
    EXPECT_TRUE(c<QWidget>(w, "Frame1")->isVisible());
    EXPECT_EQ(items(list5),
              (QStringList{"00001 AYŞE YILMAZ", "00002 BURAK ÖZ", "00003 CEM TAŞ", "00004 DERYA & <ÇİÇEK>"}));
    list5->setCurrentRow(1);
    test::click(w, "Command9");
    list5->setCurrentRow(0);
    test::click(w, "Command9");
    EXPECT_EQ(items(list6), (QStringList{"00002 BURAK ÖZ", "00001 AYŞE YILMAZ"}));
    test::click(w, "Command7");
    EXPECT_FALSE(c<QWidget>(w, "Frame1")->isVisible());
    EXPECT_EQ(c<QLabel>(w, "Label3")->text(), "Gönderilecek e-Posta sayısı = 2");
    test::click(w, "Command4");
    EXPECT_TRUE(items(list6).isEmpty());
    test::click(w, "Command5");
    EXPECT_EQ(c<QLabel>(w, "Label3")->text(), "Gönderilecek e-Posta sayısı = 4");

    // The last failure list, each line followed by a line break.
    ASSERT_TRUE(test::writeBytes(file("gonderilmeyen.txt"), "00002 BURAK \xd6Z\r\n00003 CEM\r\n"));
    test::click(w, "Command11");
    EXPECT_TRUE(c<QWidget>(w, "Frame2")->isVisible());
    EXPECT_EQ(c<QPlainTextEdit>(w, "Text3")->toPlainText(), "00002 BURAK ÖZ\n00003 CEM\n");
    test::click(w, "Command12");
    EXPECT_FALSE(c<QWidget>(w, "Frame2")->isVisible());
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(MailWindow, AnExamWithoutResultsSaysAFileIsMissing)
{
    state().exam(app::ExamType::Fen).examNo = "12"; // constants but never evaluated
    EXPECT_EQ(open(), nullptr);
    EXPECT_EQ(dialogs.texts(), QStringList{"Önemli bir dosya silinmiş"});
}

TEST_F(MailWindow, RunMailsWhomItCanAndRecordsTheRest)
{
    SKIP_WITHOUT_SERVER();
    SmtpServer server(SmtpServer::Mode::Plain);
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    ASSERT_TRUE(test::writeBytes(file("ePosta.ini"),
                                 "x\r\nx\r\n25\r\nx\r\nx\r\n 0 \r\nhttp://resim.example.com\r\n"));
    auto* w = open();
    ASSERT_NE(w, nullptr);
    fillSettings(w, server);
    c<QListWidget>(w, "List2")->setCurrentRow(2); // exam 3
    test::click(w, "Command8");

    // Meanwhile the main window switches to another exam.
    app::ExamContext& current = state().exam(app::ExamType::Fen);
    current.examNo = "12";
    current.details.institutionName = "Başka";
    test::click(w, "Command2");

    // One message, to the one usable address, with exactly the reports of that student.
    const auto got = server.received();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].rcptTo, QStringList{"veli1@example.com"});
    const auto parts = test::messageParts(got[0].raw);
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(QString::fromUtf8(parts[0].body), "Sayın veli, sonuç ektedir. ");
    EXPECT_TRUE(parts[1].body.startsWith(
        "\r\n\r\n\r\nS\xfdnav No               :7\r\nAd\xfd Soyad\xfd             :AY\xde"
        "E YILMAZ\r\n"));
    EXPECT_TRUE(parts[2].body.contains("<B>I\xfe\xfdk Dershanesi</B>")); // refreshed from the exam's own row
    EXPECT_TRUE(parts[2].body.contains("kirmizi.jpg' height= 137"));     // exam 3 drawn from fen3
    // The picture server's box is set: the page names the server's pictures.
    EXPECT_TRUE(parts[2].body.contains("<img src='http://resim.example.com/eposta/kirmizi.jpg' height="));
    EXPECT_FALSE(parts[2].body.contains("cid:"));
    EXPECT_TRUE(parts[2].headers.value("content-disposition").startsWith("attachment"));
    EXPECT_TRUE(parts[2].body.contains("<B>14.12.2026</B>"));

    // The others: no parent row, two addresses, a refused recipient (with the reason).
    EXPECT_EQ(items(c<QListWidget>(w, "List1")), (QStringList{"00002", "00003", "00004"}));
    const QString notMailed = text::decode(fileBytes(file("gonderilmeyen.txt")));
    const QStringList lines = notMailed.split("\r\n");
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "00002 BURAK ÖZ");
    EXPECT_EQ(lines[1], "00003 CEM TAŞ");
    EXPECT_TRUE(lines[2].startsWith("00004 DERYA & <ÇİÇEK> (550")) << lines[2].toStdString();
    EXPECT_EQ(c<QLabel>(w, "Label2")->text(),
              "Gönderilen: 1, gönderilemeyen: 3. Gönderilmeyen listesini kontrol ediniz.");

    // ePosta.ini: six lines and the picture server kept; the password in no file.
    EXPECT_EQ(fileBytes(file("ePosta.ini")),
              "veli\r\n127.0.0.1\r\n" + QByteArray::number(server.port()) +
                  "\r\nokul@example.com\r\nS\xfdnav sonucu\r\n 0 \r\nhttp://resim.example.com\r\n");
    QDirIterator it(folder.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray bytes = fileBytes(path);
        EXPECT_FALSE(bytes.contains("gizli")) << path.toStdString();
    }
    // The shared heading values belong to the exam now current: untouched.
    EXPECT_EQ(current.details.institutionName, "Başka");
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(MailWindow, WithoutAPictureServerEachMessageCarriesThePicturesItsPageNames)
{
    SKIP_WITHOUT_SERVER();
    SmtpServer server(SmtpServer::Mode::Plain);
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    // The school's own green bar in eposta/; the other pictures are the built-in ones.
    QImage green(89, 10, QImage::Format_RGB32);
    green.fill(QColor(0, 128, 0));
    ASSERT_TRUE(QDir(folder.path()).mkpath("eposta"));
    ASSERT_TRUE(green.save(file("eposta/yesil.jpg"), "JPEG"));
    auto* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(c<QLineEdit>(w, "Text1(7)")->text().isEmpty());
    fillSettings(w, server);
    auto* list2 = c<QListWidget>(w, "List2");
    for (const char* exam : {"  12", "   3"}) { // never evaluated, then the second bar (blue)
        list2->setCurrentItem(list2->findItems(exam, Qt::MatchStartsWith).value(0));
        test::click(w, "Command8");
    }
    test::click(w, "Command2");

    auto got = server.received();
    ASSERT_EQ(got.size(), 1);
    EXPECT_TRUE(got[0].raw.contains("Content-Type: multipart/related; type=\"text/html\""));
    auto parts = test::messageParts(got[0].raw);
    ASSERT_GE(parts.size(), 3);
    // The page is shown in the message, under its file name. (That the file holds the
    // same bytes is the pipelined run's test: here a later student's send is tried.)
    EXPECT_TRUE(parts[2].headers.value("content-type").startsWith("text/html; charset=windows-1254"));
    EXPECT_TRUE(parts[2].headers.value("content-disposition").startsWith("inline"));
    EXPECT_TRUE(parts[2].headers.value("content-disposition").contains("SinavSonucu.htm"));
    EXPECT_TRUE(parts[2].body.contains("<B>AY\xde"
                                       "E YILMAZ</B>"));

    // The page parses; every picture it names is a part of the message, a JPEG; and the
    // message carries no picture the page does not name.
    const QStringList sources = test::pageImageSources(text::decode(parts[2].body));
    ASSERT_EQ(sources.size(), 9);
    QMap<QString, QByteArray> pictures; // by Content-ID
    for (const test::MimePart& part : parts.mid(3)) {
        EXPECT_TRUE(part.headers.value("content-type").startsWith("image/jpeg"));
        const QString id = part.headers.value("content-id");
        ASSERT_TRUE(id.startsWith('<') && id.endsWith('>')) << id.toStdString();
        pictures[id.mid(1, id.size() - 2)] = part.body;
    }
    QSet<QString> named;
    for (const QString& source : sources) {
        ASSERT_TRUE(source.startsWith("cid:")) << source.toStdString();
        const QString id = source.mid(4);
        ASSERT_TRUE(pictures.contains(id)) << source.toStdString();
        EXPECT_FALSE(QImage::fromData(pictures[id], "JPEG").isNull()) << source.toStdString();
        named << id;
    }
    EXPECT_EQ(QSet<QString>(pictures.keyBegin(), pictures.keyEnd()), named);
    EXPECT_EQ(named,
              (QSet<QString>{"beyaz.jpg@kuta.eposta", "mavi.jpg@kuta.eposta", "yesil.jpg@kuta.eposta"}));
    EXPECT_EQ(sources[1], "cid:beyaz.jpg@kuta.eposta"); // exam 12 has no result table
    EXPECT_EQ(sources[3], "cid:mavi.jpg@kuta.eposta");
    EXPECT_EQ(pictures["yesil.jpg@kuta.eposta"], fileBytes(file("eposta/yesil.jpg")));
    // No server is kept: ePosta.ini has its six lines.
    EXPECT_TRUE(fileBytes(file("ePosta.ini")).endsWith("\r\n 0 \r\n"));

    // A server typed into the box: the page names its pictures and none travel with it;
    // the box goes to the seventh line of ePosta.ini as typed.
    c<QLineEdit>(w, "Text1(7)")->setText("https://okul.example.com/kuta/ ");
    test::click(w, "Command2");
    got = server.received();
    ASSERT_EQ(got.size(), 2);
    parts = test::messageParts(got[1].raw);
    ASSERT_EQ(parts.size(), 3);
    EXPECT_FALSE(got[1].raw.contains("multipart/related"));
    EXPECT_EQ(test::pageImageSources(text::decode(parts[2].body)).value(3),
              "https://okul.example.com/kuta/eposta/mavi.jpg");
    EXPECT_TRUE(fileBytes(file("ePosta.ini")).endsWith("\r\n 0 \r\nhttps://okul.example.com/kuta/ \r\n"));
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(MailWindow, RefusedLoginStopsTheRunAfterOneMessage)
{
    SKIP_WITHOUT_SERVER();
    SmtpServer server(SmtpServer::Mode::Plain);
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    auto* w = open();
    ASSERT_NE(w, nullptr);
    fillSettings(w, server, "yanlis");
    test::click(w, "Command2");
    EXPECT_TRUE(server.received().isEmpty());
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.lastText().startsWith("Sunucu kullanıcı adını veya şifreyi kabul etmedi"))
        << dialogs.lastText().toStdString();
    EXPECT_EQ(items(c<QListWidget>(w, "List1")), (QStringList{"00001", "00002", "00003", "00004"}));
    EXPECT_TRUE(c<QPushButton>(w, "Command2")->isEnabled());
    // Exam 7 is still current: its shared heading values are refreshed.
    EXPECT_EQ(state().exam(app::ExamType::Fen).details.institutionName, "Işık Dershanesi");
}

TEST_F(MailWindow, InputThatWouldChangeTheDialogueStopsTheRunBeforeAnything)
{
    auto* w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(test::writeBytes(file("ePosta.ini"), "eski\r\n"));
    struct Case
    {
        const char *password, *port, *sender, *subject, *pictureServer, *message;
    };
    const char* const badServer =
        "Resim sunucusu http:// veya https:// ile başlayan bir adres olmalıdır (boşluk ve tırnak içermeden).";
    const char* const okul = "okul@example.com";
    const char* const badSender = "Gönderen adres tek bir e-posta adresi olmalıdır.";
    const char* const senderForm =
        "Gönderen e-posta adresinde parantez, köşeli parantez, iki nokta üst üste, ters bölü, tırnak veya "
        "görünmeyen karakter olamaz; nokta da @ işaretinin iki yanında başta, sonda veya art arda olamaz.";
    const char* const encodedWord =
        "Gönderen e-posta adresinde =? ile başlayıp ?= ile biten kodlanmış sözcük "
        "biçimi olamaz: e-posta programları onu çözüp başka bir adres gösterir.";
    const Case cases[] = {
        {"   ", "25", okul, "Konu", "", "Şifrenizi girmediniz"},
        {"gizli", "", okul, "Konu", "", "SMTP Port 1 ile 65535 arasında bir sayı olmalıdır."},
        {"gizli", "70000", okul, "Konu", "", "SMTP Port 1 ile 65535 arasında bir sayı olmalıdır."},
        {"gizli", "25x", okul, "Konu", "", "SMTP Port 1 ile 65535 arasında bir sayı olmalıdır."},
        {"gizli", "25", okul, "Konu\r\nBcc: x@example.com", "",
         "Gönderen adres ve konu tek satır olmalıdır."},
        {"gizli", "25", "okul@example.com\n", "Konu", "", "Gönderen adres ve konu tek satır olmalıdır."},
        {"gizli", "25", "okul@example.org (Okul)", "Konu", "", badSender},
        {"gizli", "25", "okul@exa\tmple.org", "Konu", "", senderForm},
        {"gizli", "25", "okul@example.org.", "Konu", "", senderForm},
        {"gizli", "25", "Okul <okul(yorum)@example.org>", "Konu", "", senderForm},
        {"gizli", "25", "=?UTF-8?B?SGFjaw==?=@okul.org", "Konu", "", encodedWord},
        {"gizli", "25", "Okul <=??q?Hack?=@example.org>", "Konu", "", encodedWord},
        {"gizli", "25", "Okul\u202E <okul@example.org>", "Konu", "", senderForm},
        {"gizli", "25", "Ok\u3164ul <okul@example.org>", "Konu", "", senderForm},
        {"gizli", "25", "okul\u2028x@example.org", "Konu", "", senderForm},
        {"gizli", "25", "Okul <okul@example.org", "Konu", "", badSender},
        {"gizli", "25", "okul@example.org, mudur@example.org", "Konu", "", badSender},
        {"gizli", "25", "", "Konu", "", badSender},
        {"gizli", "25", okul, "Konu", "okul.example.com", badServer},
        {"gizli", "25", okul, "Konu", "ftp://okul.example.com", badServer},
        {"gizli", "25", okul, "Konu", "http://", badServer},
        {"gizli", "25", okul, "Konu", "http://okul.example.com/x'onerror='y", badServer},
        {"gizli", "25", okul, "Konu", "http://okul example.com", badServer}};
    for (const Case& k : cases) {
        dialogs.clear();
        c<QLineEdit>(w, "Text1(1)")->setText(QString::fromUtf8(k.password));
        c<QLineEdit>(w, "Text1(3)")->setText(QString::fromUtf8(k.port));
        c<QLineEdit>(w, "Text1(4)")->setText(QString::fromUtf8(k.sender));
        c<QLineEdit>(w, "Text1(5)")->setText(QString::fromUtf8(k.subject));
        c<QLineEdit>(w, "Text1(7)")->setText(QString::fromUtf8(k.pictureServer));
        test::click(w, "Command2");
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(k.message)})
            << k.port << k.sender << k.pictureServer;
    }
    EXPECT_EQ(fileBytes(file("ePosta.ini")), "eski\r\n");
    EXPECT_FALSE(QFile::exists(file("gonderilmeyen.txt")));
}

TEST_F(MailWindow, AReportThatCannotBeWrittenMeansNotMailed)
{
    SKIP_WITHOUT_SERVER();
    SmtpServer server(SmtpServer::Mode::Plain);
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    ASSERT_TRUE(QDir(folder.path()).mkdir("SinavSonucu.htm")); // a folder where the page goes
    auto* w = open();
    ASSERT_NE(w, nullptr);
    fillSettings(w, server);
    test::click(w, "Command2");
    EXPECT_TRUE(server.received().isEmpty());
    EXPECT_TRUE(items(c<QListWidget>(w, "List1")).contains("00001"));
    EXPECT_TRUE(text::decode(fileBytes(file("gonderilmeyen.txt")))
                    .contains("00001 AYŞE YILMAZ (rapor dosyası yazılamadı)"));
}

TEST_F(MailWindow, EveryStudentMailedGivesTheClosingText)
{
    SKIP_WITHOUT_SERVER();
    SmtpServer server(SmtpServer::Mode::StartTls);
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    auto* w = open();
    ASSERT_NE(w, nullptr);
    w->setTransportForTests(server.caFile(), std::nullopt);
    fillSettings(w, server);
    c<QCheckBox>(w, "Check1")->setChecked(true);
    test::click(w, "Command4");
    auto* list5 = c<QListWidget>(w, "List5");
    list5->setCurrentRow(0); // 00001
    test::click(w, "Command9");
    test::click(w, "Command7");
    test::click(w, "Command2");
    EXPECT_EQ(server.received().size(), 1);
    EXPECT_TRUE(items(c<QListWidget>(w, "List1")).isEmpty());
    EXPECT_EQ(fileBytes(file("gonderilmeyen.txt")), "");
    EXPECT_EQ(c<QLabel>(w, "Label2")->text(), "Tüm mesajlar tamam. Gönderilmeyen listesini kontrol ediniz.");
    EXPECT_TRUE(fileBytes(file("ePosta.ini")).endsWith("\r\n 1 \r\n"));
}

// A new run takes the last run's closing line away as it starts: while it goes on the
// window never shows the last run's counts as if they were this run's. (The server
// answers each "." after a second, so the window's events run while a message waits.)
TEST_F(MailWindow, ANewRunDoesNotShowTheLastRunsLine)
{
    RawSmtpServer server(QStringLiteral("slow-dot=1"), false, 60);
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    auto* w = open();
    ASSERT_NE(w, nullptr);
    fillSettings(w, server.port());
    auto* line = c<QLabel>(w, "Label2");
    const QString closing = "Gönderilen: 2, gönderilemeyen: 2. Gönderilmeyen listesini kontrol ediniz.";
    test::click(w, "Command2");
    ASSERT_EQ(line->text(), closing);

    QStringList seen;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        if (!c<QPushButton>(w, "Command2")->isEnabled() && (seen.isEmpty() || seen.last() != line->text()))
            seen << line->text();
    });
    ticks.start(20);
    test::click(w, "Command2");
    ticks.stop();
    // Empty until the first student has been sent, then that student's line.
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first(), "");
    EXPECT_FALSE(seen.contains(closing)) << seen.join(" | ").toStdString();
    EXPECT_EQ(line->text(), closing);
    EXPECT_EQ(server.received().size(), 4);
}

TEST_F(MailWindow, AddressBookRefusesASecondRowOfOneStudent)
{
    auto parents = db::prepareParentDatabase(folder.path());
    ASSERT_TRUE(parents);
    topics::RecordEditorForm form(state(), mail::parentBookMember(), nullptr, parents.get());
    EXPECT_EQ(form.windowTitle(), "Veli Bilgi Girişi");
    form.runCommand(7); // Yeni Kayıt
    form.box(1)->setText("00001");
    form.box(0)->setText("Başka Veli");
    form.runCommand(8); // Kaydet
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.lastText(), "Bu öğrenci numarasının velisi kayıtlı. Kaydı bulup düzeltiniz.");
    auto rows = parents->openTable("Veli");
    EXPECT_EQ(rows->recordCount(), 3);

    // A new student with an empty address: stored as one blank.
    form.runCommand(9); // Temizle
    form.runCommand(7);
    form.box(1)->setText("00009");
    form.box(0)->setText("Yeni");
    form.runCommand(8);
    EXPECT_EQ(dialogs.count(), 1);
    ASSERT_TRUE(rows->setIndex("Derno") && rows->seek("=", QVariant("00009")));
    EXPECT_EQ(rows->value("ePostasi").toString(), " ");
}

// The book browses in student-number order whatever order the rows were added in, and
// its automatic search waits for a whole five-character number.
TEST_F(MailWindow, AddressBookBrowsesByNumberAndSearchesWholeNumbers)
{
    auto parents = db::prepareParentDatabase(folder.path());
    ASSERT_TRUE(parents);
    test::addRow(parents.get(), "Veli", {{"Derno", "00002"}, {"Adi", "İkinci"}, {"ePostasi", "c@d.e"}});
    test::addRow(parents.get(), "Veli", {{"Derno", "1234"}, {"Adi", "Kısa"}, {"ePostasi", "k@d.e"}});
    topics::RecordEditorForm form(state(), mail::parentBookMember(), nullptr, parents.get());
    form.show();
    QStringList order;
    form.runCommand(2); // İlk Kayıt
    order << form.box(1)->text();
    for (int i = 0; i < 4; ++i) {
        form.runCommand(4); // Sonraki
        order << form.box(1)->text();
    }
    EXPECT_EQ(order, (QStringList{"00001", "00002", "00003", "00004", "1234"}));
    form.runCommand(5); // Son Kayıt
    EXPECT_EQ(form.box(1)->text(), "1234");
    EXPECT_EQ(dialogs.count(), 0);

    struct Typed
    {
        const char* text;
        const char* name; // what the name box shows after typing
    };
    for (const Typed& t :
         {Typed{"1234", ""}, Typed{"0000", ""}, Typed{"00002", "İkinci"}, Typed{"00009", ""}}) {
        SCOPED_TRACE(t.text);
        form.runCommand(9); // Temizle
        form.box(1)->setFocus();
        QTest::keyClicks(form.box(1), QString::fromUtf8(t.text));
        EXPECT_EQ(form.box(1)->text(), QString::fromUtf8(t.text));
        EXPECT_EQ(form.box(0)->text(), QString::fromUtf8(t.name));
    }
    EXPECT_EQ(dialogs.count(), 0);
}

TEST(ParentDatabase, StartUpMakesVeliWhenMissing)
{
    test::TempFolder folder;
    auto db = db::prepareParentDatabase(folder.path());
    ASSERT_TRUE(db);
    const auto def = db->tableDef("Veli");
    ASSERT_TRUE(def);
    EXPECT_EQ(def->fields().size(), 4u);
    EXPECT_NE(db::catalogueTable(db::DbKind::Parents, "veli"), nullptr);
    test::addRow(db.get(), "Veli", {{"Derno", "00001"}, {"Adi", "A"}, {"Soyadi", ""}, {"ePostasi", "a@b.c"}});
}

TEST_F(MailWindow, WindowsAreLaidOutAndReadable)
{
    ASSERT_TRUE(test::writeBytes(file("gonderilmeyen.txt"), "00002 BURAK \xd6Z\r\n"));
    auto* w = open();
    ASSERT_NE(w, nullptr);
    c<QListWidget>(w, "List2")->setCurrentRow(0);
    test::click(w, "Command8");
    test::expectLaidOut(w, "ePosta");
    test::click(w, "Command4");
    test::expectLaidOut(w, "ePosta_ogrenci");
    test::click(w, "Command5");
    test::click(w, "Command11");
    test::expectLaidOut(w, "ePosta_gonderilemeyen");
    test::click(w, "Command12");

    auto parents = db::prepareParentDatabase(folder.path());
    topics::RecordEditorForm form(state(), mail::parentBookMember(), nullptr, parents.get());
    form.show();
    form.runCommand(2); // İlk Kayıt
    test::expectLaidOut(&form, "frmVeli");
}

namespace {

// A run of exam 8 over five students, the window left out: 00011, 00012, 00014 and 00015
// have a parent's address, 00013 has none. While one student is sent, the next to mail
// is read and its reports are built and staged.
struct PipelinedRun : MailWindow
{
    PipelinedRun()
    {
        parents = db::prepareParentDatabase(folder.path());
        EXPECT_TRUE(parents);
        if (parents)
            test::makeFiveStudents(*main(), *parents);
    }

    static QString name(int no) { return test::fiveStudentName(no); }

    mail::RunInput input(const SmtpServer& server) const { return input(server.port()); }

    mail::RunInput input(int port) const
    {
        mail::RunInput in;
        in.folder = folder.path();
        in.examNo = "8";
        in.settings = {
            "veli",         "gizli",          "127.0.0.1", QString::number(port), "okul@example.com",
            "Sınav sonucu", "Sonuç ektedir.", false};
        in.institutionName = "Işık Dershanesi";
        return in;
    }

    QStringList notMailedLines() const
    {
        return text::decode(fileBytes(file("gonderilmeyen.txt"))).split("\r\n", Qt::SkipEmptyParts);
    }

    std::unique_ptr<dao::Database> parents;
};

} // namespace

TEST_F(PipelinedRun, AStopRecordsEveryStudentNotSentAndLeavesTheFilesOfTheLastOneTried)
{
    SKIP_WITHOUT_SERVER();
    std::optional<SmtpServer> server(std::in_place, SmtpServer::Mode::Plain);
    ASSERT_TRUE(server->running()) << server->error().toStdString();
    const mail::RunInput in = input(*server);
    QStringList shown, received;
    // After the first message the server goes away: the second student's send finds no
    // connection, by when the fourth's reports may already be built and staged.
    const mail::RunResult result = mail::runMailing(*main(), *parents, in, [&](const mail::RunProgress& p) {
        shown << p.statusText;
        EXPECT_TRUE(p.reportText.contains(name(shown.size() == 1 ? 11 : 12)));
        if (server) {
            for (const SmtpServer::Received& r : server->received())
                received += r.rcptTo;
            server.reset();
        }
    });

    EXPECT_EQ(received, QStringList{"veli11@example.com"});
    EXPECT_EQ(shown, (QStringList{"00011 veli11@example.com", "00012 veli12@example.com"}));
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.stopOutcome, mail::SendOutcome::NoConnection);
    EXPECT_EQ(result.sent, 1);
    EXPECT_EQ(result.sendFailures, 1);
    EXPECT_EQ(result.notMailed, (QStringList{"00012", "00013", "00014", "00015"}));
    const QStringList lines = notMailedLines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("00012 " + name(12) + " (")) << lines[0].toStdString();
    // After the stop each student carries its reason: 00013 has no address.
    const QString stopped = " (gönderim durduruldu: giden sunucuya bağlanılamadı)";
    EXPECT_EQ(lines.mid(1), (QStringList{"00013 " + name(13), "00014 " + name(14) + stopped,
                                         "00015 " + name(15) + stopped}));
    // The reports on disk are those of the student whose send stopped the run, not of
    // the one built ahead of it.
    for (const char* report : {"SinavSonucu.txt", "SinavSonucu.htm"}) {
        const QString written = text::decode(fileBytes(file(report)));
        EXPECT_TRUE(written.contains(name(12))) << report;
        EXPECT_FALSE(written.contains(name(14))) << report;
    }
    EXPECT_EQ(QDir(folder.path()).entryList({"*.tmp", ".Sinav*"}, QDir::Files | QDir::Hidden), QStringList{});
}

TEST_F(PipelinedRun, AReportThatCannotBeWrittenMidRunMeansThatStudentIsNotMailed)
{
    SKIP_WITHOUT_SERVER();
    SmtpServer server(SmtpServer::Mode::Plain);
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    int shown = 0;
    // After the first message a folder takes the text report's name.
    const mail::RunResult result =
        mail::runMailing(*main(), *parents, input(server), [&](const mail::RunProgress&) {
            ++shown;
            ASSERT_TRUE(QFile::remove(file("SinavSonucu.txt")));
            ASSERT_TRUE(QDir(folder.path()).mkdir("SinavSonucu.txt"));
        });

    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(result.sent, 1);
    EXPECT_EQ(result.notMailed, (QStringList{"00012", "00013", "00014", "00015"}));
    const QString unwritten = " (rapor dosyası yazılamadı)";
    EXPECT_EQ(notMailedLines(),
              (QStringList{"00012 " + name(12) + unwritten, "00013 " + name(13),
                           "00014 " + name(14) + unwritten, "00015 " + name(15) + unwritten}));
    // The page on disk is still the one mailed with the first message.
    const auto got = server.received();
    ASSERT_EQ(got.size(), 1);
    const auto parts = test::messageParts(got[0].raw);
    ASSERT_EQ(parts.size(), 5); // the body, the reports, the white and the green picture
    EXPECT_EQ(fileBytes(file("SinavSonucu.htm")), parts[2].body);
}

// A server that drops the connection: each student's line names the step after which it
// went, not the last good answer before it.
TEST_F(PipelinedRun, ADroppedConnectionIsRecordedByWhatFailed)
{
    struct Case
    {
        RawSmtpServer::Fault fault;
        const char* reason;
    };
    const Case cases[] = {{RawSmtpServer::Fault::DropRcpt, " (Bağlantı koptu, RCPT TO komutundan sonra)"},
                          {RawSmtpServer::Fault::DropData, " (Bağlantı koptu, DATA komutundan sonra)"}};
    for (const Case& k : cases) {
        RawSmtpServer server(k.fault, false, 20);
        ASSERT_TRUE(server.running()) << server.error().toStdString();
        const mail::RunResult result = mail::runMailing(*main(), *parents, input(server.port()));
        EXPECT_FALSE(result.stopped);
        EXPECT_EQ(result.sent, 0);
        const QStringList lines = notMailedLines();
        ASSERT_EQ(lines.size(), 5);
        for (const int i : {0, 1, 3, 4}) {
            EXPECT_EQ(lines[i],
                      QStringLiteral("000%1 ").arg(11 + i) + name(11 + i) + QString::fromUtf8(k.reason));
            EXPECT_FALSE(lines[i].contains("250 ok")) << lines[i].toStdString();
        }
        EXPECT_EQ(lines[2], "00013 " + name(13));
    }
}

// A late or a long answer is that student's alone: the run goes on, a message the server
// accepted counts as sent, and each student not mailed stands in the list with what
// happened to it.
TEST_F(PipelinedRun, ALateOrLongAnswerIsThatStudentsAlone)
{
    const QString refusal = "550 " + QString(196, u'x') + u'…';
    struct Case
    {
        const char* faults;
        int limitSeconds;
        int sent;
        QStringList lines;
    };
    const Case cases[] = {
        // The first message's "." answered after 5 s, its limit 2 s.
        {"slow-first-dot=5",
         2,
         3,
         {"00011 " + name(11) + " (Zaman aşımı (2 sn), iletinin sonundan sonra; veliye ulaşmış olabilir)",
          "00013 " + name(13)}},
        // The "." answered with one line of 1 MB.
        {"big-dot", 20, 4, {"00013 " + name(13)}},
        // The "." refused with one line of 200 KB.
        {"big-refusal-dot",
         20,
         0,
         {"00011 " + name(11) + " (" + refusal + ")", "00012 " + name(12) + " (" + refusal + ")",
          "00013 " + name(13), "00014 " + name(14) + " (" + refusal + ")",
          "00015 " + name(15) + " (" + refusal + ")"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.faults);
        RawSmtpServer server(QString::fromLatin1(k.faults), false, 30);
        ASSERT_TRUE(server.running()) << server.error().toStdString();
        mail::RunInput in = input(server.port());
        in.messageTimeLimit = k.limitSeconds;
        const mail::RunResult result = mail::runMailing(*main(), *parents, in);
        EXPECT_FALSE(result.stopped);
        EXPECT_EQ(result.sent, k.sent);
        EXPECT_EQ(server.received().size(), k.sent);
        EXPECT_EQ(notMailedLines(), k.lines);
    }
}

// The run lets the window's events through while a message waits: the window keeps
// answering, shows how far the run has come, and "İptal" stops it after the message
// under way, recording every student after it as not mailed. Each message here costs
// its whole time limit of 3 s: the server accepts it and never answers QUIT. While the
// message is under way the window's timer is never held up for more than a fraction of
// that (it ticks every 20 ms; the bound leaves room for a loaded machine).
TEST_F(PipelinedRun, TheWindowAnswersWhileItMailsAndIptalStopsAfterTheMessageUnderWay)
{
    RawSmtpServer server(RawSmtpServer::Fault::StallQuit, false, 30);
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    state().exam(app::ExamType::Fen).examNo = "8";
    auto* w = open();
    ASSERT_NE(w, nullptr);
    w->setMessageTimeLimit(3);
    fillSettings(w, server.port());
    auto* iptal = c<QPushButton>(w, "Command13");
    ASSERT_NE(iptal, nullptr);
    EXPECT_EQ(iptal->text(), "İ&ptal");
    EXPECT_FALSE(iptal->isEnabled());

    QElapsedTimer clock;
    clock.start();
    qint64 last = -1, longestGap = 0;
    bool clicked = false;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        // The first message is under way once its DATA has gone.
        if (!server.commands().contains("DATA"))
            return;
        if (last >= 0)
            longestGap = std::max(longestGap, clock.elapsed() - last);
        last = clock.elapsed();
        if (clicked)
            return;
        clicked = true;
        EXPECT_TRUE(iptal->isEnabled());
        EXPECT_FALSE(c<QPushButton>(w, "Command2")->isEnabled());
        EXPECT_FALSE(c<QPushButton>(w, "Command1")->isEnabled());
        EXPECT_FALSE(host.panelsEnabled());
        EXPECT_TRUE(c<QWidget>(w, "Frame5")->isVisible());
        // The progress display stands over the middle of the exam panel.
        const QRect panel = c<QWidget>(w, "Frame4")->geometry();
        const QRect shown = c<QWidget>(w, "Frame5")->geometry();
        EXPECT_TRUE(panel.contains(shown)) << shown.y() << " in " << panel.y() << "-" << panel.bottom();
        EXPECT_LE(std::abs(shown.center().x() - panel.center().x()), 2);
        EXPECT_LE(std::abs(shown.center().y() - panel.center().y()), 2);
        test::expectLaidOut(w, "ePosta_gonderim");
        w->close(); // refused while the run goes on
        EXPECT_TRUE(w->isVisible());
        test::click(w, "Command13");
    });
    ticks.start(20);
    test::click(w, "Command2");
    ticks.stop();
    // Till the run's end.
    longestGap = std::max(longestGap, clock.elapsed() - last);

    EXPECT_TRUE(clicked);
    EXPECT_GE(clock.elapsed(), 3000);
    EXPECT_LT(longestGap, 1500);
    const mail::RunResult& result = w->lastRun();
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(result.sent, 1);
    EXPECT_EQ(server.received().size(), 1);
    EXPECT_EQ(items(c<QListWidget>(w, "List1")), (QStringList{"00012", "00013", "00014", "00015"}));
    // 00013 has no address, which is why it is not mailed.
    const QString cancelled = " (gönderim iptal edildi)";
    EXPECT_EQ(notMailedLines(),
              (QStringList{"00012 " + name(12) + cancelled, "00013 " + name(13),
                           "00014 " + name(14) + cancelled, "00015 " + name(15) + cancelled}));
    EXPECT_EQ(
        c<QLabel>(w, "Label2")->text(),
        "Gönderim iptal edildi. Gönderilen: 1, gönderilemeyen: 4. Gönderilmeyen listesini kontrol ediniz.");
    EXPECT_FALSE(iptal->isEnabled());
    EXPECT_TRUE(c<QPushButton>(w, "Command2")->isEnabled());
    EXPECT_FALSE(c<QWidget>(w, "Frame5")->isVisible());
    EXPECT_TRUE(host.panelsEnabled());
    EXPECT_EQ(dialogs.count(), 0);
    w->close();
    EXPECT_FALSE(w->isVisible());
}
