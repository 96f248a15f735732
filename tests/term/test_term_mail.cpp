// A Fen/SBS result mailed to the parents through the program's windows, on a new
// program folder and a local SMTP server the test starts (127.0.0.1, a free port): the
// exam evaluated by "Değerlendirme", two parents' addresses typed into "&Veli Bilgi
// Girişi" (frmVeli), the mail settings typed into "e-Posta gönderimi" and "&Gönder".
//
// The exam's constants and key rows are put in by the test: typing them through their
// windows is the Fen/SBS whole-term test's part.
#include "termmisc.h"

#include "mail/smtpserver.h"
#include "scoring/fenfixture.h"
#include "scoring/transferwindow.h"
#include "termfixture.h"

#include "app/examtype.h"
#include "mail/epostaform.h"
#include "topics/recordeditorform.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include <random>

using namespace kuta;
using test::SmtpServer;

namespace {

constexpr int Students = 6;
const QString Key = QStringLiteral("ABCDEABCDE");

// Six students, booklet A, ten answers "A" to "E" or blank per subject from a fixed seed.
std::vector<test::FenLine> sheets()
{
    std::mt19937 random(50);
    std::uniform_int_distribution<int> mark(0, 5);
    auto answers = [&] {
        QString a;
        for (int q = 0; q < 10; ++q) {
            const int m = mark(random);
            a += m == 5 ? QChar(u' ') : QChar(u'A' + m);
        }
        return a;
    };
    const QStringList names{"AYŞE YILMAZ", "BURAK ÖZ", "CEM TAŞ", "DERYA ÇİÇEK", "EMRE GÜNEŞ", "FATMA ŞEN"};
    std::vector<test::FenLine> out;
    for (int i = 0; i < Students; ++i) {
        const QString tur = answers(), mat = answers(), fen = answers(), sos = answers();
        out.push_back({names[i], "8A", QStringLiteral("0000%1").arg(i + 1), "A", tur, mat, fen, sos});
    }
    return out;
}

QString fileText(const QString& path)
{
    return text::decode(test::readBytes(path));
}

} // namespace

TEST(TermMail, AFenResultMailedToTheParents)
{
    const QString why = SmtpServer::unavailable();
    if (!why.isEmpty())
        GTEST_SKIP() << "no local SMTP server: " << why.toStdString();
    QElapsedTimer clock;
    clock.start();
    SmtpServer server(SmtpServer::Mode::Plain);
    ASSERT_TRUE(server.running()) << server.error().toStdString();

    // A new folder: SBS exam 1 chosen in the exam picker (its result is the Fen/SBS
    // table the mail reads); ten questions a subject, no foreign language.
    test::TermProgram program;
    // The first start's picker (ÖSS) holds the panels until it has a number.
    ASSERT_TRUE(program.chooseExam(app::ExamType::Oss, "1"));
    ASSERT_TRUE(program.chooseExam(app::ExamType::Sbs, "1"));
    EXPECT_EQ(program.takeShown(), QStringList());
    app::Ana& ana = *program.ana;
    ui::ScriptedDialogs& dialogs = program.dialogs;
    const QString examNo = ana.state().exam(app::ExamType::Fen).examNo;
    QVariantMap constants = test::FenFixture::fenConstantsRow();
    constants["S_No"] = examNo;
    test::term::putExamRow(program.mainDb(), "sabit1", constants);
    test::term::putExamRow(
        program.mainDb(), "cevap1",
        {{"S_No", examNo}, {"FenCevA", Key}, {"MatCevA", Key}, {"TurCevA", Key}, {"SosCevA", Key}});

    const std::vector<test::FenLine> students = sheets();
    QByteArray data;
    for (const test::FenLine& s : students)
        data += s.line();
    const QString dataPath = program.out.file("fen.dat");
    ASSERT_TRUE(test::writeBytes(dataPath, data));
    program.evaluate(dataPath, {"Command5", "Command2"}, {"0"}); // "&Karvel Kağıdı", "&Devam"
    EXPECT_EQ(program.transferWindows.size(), 1);
    EXPECT_EQ(program.takeShown(), QStringList{"Toplam puanlara ilave edilecek puan = "});

    // "e-Posta gönderimi".
    test::click(&ana, "Label50(1)");
    auto* form = test::shownWindow<mail::EPostaForm>();
    ASSERT_NE(form, nullptr) << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(ui::control<QLabel>(form, "Label3")->text().toStdString(), "Gönderilecek e-Posta sayısı = 6");

    // Two parents typed into the address book: students 1 and 4.
    const std::pair<int, QString> parents[] = {{0, "veli1@example.com"}, {3, "veli4@example.com"}};
    bool bookShown = false;
    test::whenModalShows("frmVeli", [&](QWidget* w) {
        bookShown = true;
        auto* book = static_cast<topics::RecordEditorForm*>(w);
        for (const auto& [student, address] : parents) {
            test::click(book, "Image7"); // "Yeni Kayıt"
            book->box(1)->setText(students[size_t(student)].number);
            book->box(0)->setText("VELİ");
            book->box(2)->setText(students[size_t(student)].name.section(u' ', 1));
            book->box(3)->setText(address);
            test::click(book, "Image8"); // "Kaydet"
        }
        test::TermProgram::keepPicture(book, "frmVeli");
        book->close();
    });
    test::click(form, "Command3"); // "&Veli Bilgi Girişi"
    EXPECT_TRUE(bookShown);
    EXPECT_EQ(program.takeShown(), QStringList());

    // The settings, then "&Gönder".
    ui::control<QLineEdit>(form, "Text1(0)")->setText("veli");
    ui::control<QLineEdit>(form, "Text1(1)")->setText("gizli");
    ui::control<QLineEdit>(form, "Text1(2)")->setText("127.0.0.1");
    ui::control<QLineEdit>(form, "Text1(3)")->setText(QString::number(server.port()));
    ui::control<QLineEdit>(form, "Text1(4)")->setText("okul@example.com");
    ui::control<QLineEdit>(form, "Text1(5)")->setText("Deneme sınavı sonucu");
    ui::control<QPlainTextEdit>(form, "Text1(6)")->setPlainText("Sayın veli, sonuç ektedir.");
    ui::control<QCheckBox>(form, "Check1")->setChecked(false);
    test::click(form, "Command2");
    EXPECT_EQ(program.takeShown(), QStringList());
    EXPECT_EQ(ui::control<QLabel>(form, "Label2")->text().toStdString(),
              "Gönderilen: 2, gönderilemeyen: 4. Gönderilmeyen listesini kontrol ediniz.");

    test::TermProgram::keepPicture(form, "ePosta");
    const auto got = server.received();
    ASSERT_EQ(got.size(), 2);
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const test::FenLine& student = students[size_t(parents[k].first)];
        EXPECT_EQ(got[k].rcptTo, QStringList{parents[k].second});
        EXPECT_EQ(got[k].mailFrom, "okul@example.com");
        EXPECT_EQ(test::decodedHeader(test::messageHeaders(got[k].raw).value("subject")),
                  "Deneme sınavı sonucu");
        const auto parts = test::messageParts(got[k].raw);
        // The body, both reports, and the chart's white and green pictures (no picture
        // server is set: they travel with the page).
        ASSERT_EQ(parts.size(), 5);
        EXPECT_EQ(parts[4].headers.value("content-id"), "<yesil.jpg@kuta.eposta>");
        EXPECT_EQ(parts[4].body, test::readBytes(program.folder.file("eposta/yesil.jpg")));
        // The text report: the student's name and the Fen rights and wrongs counted on
        // the sheet against the key (a blank is neither).
        const QString report = text::decode(parts[1].body);
        EXPECT_TRUE(report.contains(QStringLiteral("Adı Soyadı             :") + student.name));
        int rights = 0, wrongs = 0;
        for (int q = 0; q < 10; ++q)
            if (student.fen[q] != u' ')
                (student.fen[q] == Key[q] ? rights : wrongs) += 1;
        const auto fen =
            QRegularExpression(QStringLiteral("Fen Doğru +: ?(\\d+)\r\nFen Yanlış +: ?(\\d+)")).match(report);
        ASSERT_TRUE(fen.hasMatch()) << report.toStdString();
        EXPECT_EQ(fen.captured(1).toInt(), rights);
        EXPECT_EQ(fen.captured(2).toInt(), wrongs);
    }
    // The last message carries the report files as they stand in the program folder.
    const auto last = test::messageParts(got[1].raw);
    EXPECT_EQ(last[1].body, test::readBytes(program.folder.file("SinavSonucu.txt")));
    EXPECT_EQ(last[2].body, test::readBytes(program.folder.file("SinavSonucu.htm")));
    // The students without a parent's address are listed as not mailed (and counted by
    // the closing line).
    const QStringList notMailed = fileText(program.folder.file("gonderilmeyen.txt")).split("\r\n");
    EXPECT_EQ(notMailed.size(), 5);
    EXPECT_EQ(notMailed.value(0).trimmed().toStdString(), "00002 BURAK ÖZ");
    EXPECT_EQ(notMailed.value(3).trimmed().toStdString(), "00006 FATMA ŞEN");
    test::click(form, "Command1"); // "Çı&kış"
    std::cout << "[ whole term ] mail: " << clock.elapsed() << " ms\n";
}
