// The guidance main window and the questionnaire window, driven as a user drives them.
#include "guidancefixture.h"

#include "app/openers.h"
#include "common/windowutil.h"
#include "guidance/guidanceopeners.h"
#include "guidance/guidancewindows.h"
#include "guidance/scales.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

using namespace kuta;
using guidance::GuidanceOutcome;
using guidance::Questionnaire;
using guidance::QuestionnaireWindow;
using test::sheetLine;

namespace {

// Every test starts with the guidance main window shown and the ÖSS exam number set, so tests can
// check later that nothing they do touches that number.
struct Windows : test::GuidanceFixture
{
    // The window is built from the base fixture's host, so it sees the same state, dialogs and
    // opener log that the tests read.
    guidance::RehAna reh{host, host.owner()};
    Windows()
    {
        state().exam(app::ExamType::Oss).examNo = QStringLiteral("42");
        reh.show();
    }
    // Clicks a toolbar key; `drive` runs on the questionnaire window while it is open.
    void choose(const QString& key, const std::function<void(QuestionnaireWindow&)>& drive = {})
    {
        // The count is reset on each call, so `opened` reports only the windows this one click
        // opened, 0 when the key was cancelled or opens nothing.
        opened = 0;
        // The hook stands in for running the window: it shows the window, runs `drive`, then
        // closes it, all within the click at the end of choose, so the test's checks follow the
        // window's whole life.
        reh.setQuestionnaireRun([&](QuestionnaireWindow& w) {
            ++opened;
            w.show();
            if (drive)
                drive(w);
            w.close();
        });
        test::click(&reh, key);
    }
    // The status label is where a window reports an evaluation finished, is running, or was left
    // as it stood.
    static QString status(QuestionnaireWindow& w) { return ui::control<QLabel>(&w, "staLabel")->text(); }
    int opened = 0;
};

// Two respondents with the same answers, numbered 101 and 102, so a good evaluation always leaves
// two rows in the result table.
QByteArray twoSheets(Questionnaire q, const QString& answers)
{
    return test::GuidanceFixture::lines(
        {sheetLine(q, "AYŞE YILMAZ", "101", answers), sheetLine(q, "BORA EREN", "102", answers)});
}

} // namespace

TEST_F(Windows, TheMainWindowOpensTheGuidanceWindow)
{
    app::OpenerRegistry openers;
    guidance::registerGuidanceOpeners(openers);
    EXPECT_TRUE(openers.has(app::opener::RehAna));
    EXPECT_FALSE(app::namesNotBuiltYet().contains(app::opener::RehAna));
    EXPECT_EQ(reh.windowTitle(), "Rehberlik Sistemi");
    EXPECT_EQ(ui::control<QLabel>(&reh, "Label33")->text(), "Sürüm 1.02");
    EXPECT_EQ(state().messages.OpenDialogKind, "dat");
}

// A session number is 1 to 4 digits: anything else is asked again; Cancel opens nothing.
TEST_F(Windows, TheSessionNumberFollowsTheExamNumberRule)
{
    // Traced: "12345" is five digits and "1a" holds a letter, so both are asked again; "  " is
    // blank but not empty, so it is asked again too; " 12 " is taken as "12". That gives 4 prompts
    // with 3 error messages between them, 7 texts.
    dialogs.answerInput("12345").answerInput("1a").answerInput("  ").answerInput(" 12 ");
    choose("kde");
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(state().guidance.KdeSessionNo, "12");
    EXPECT_EQ(state().guidance.GuidanceScaleIndex, 3);
    EXPECT_EQ(state().guidance.GuidanceScaleTitle, "Kendini Değerlendirme Envanteri (KDE)");
    const QStringList texts = dialogs.texts();
    ASSERT_EQ(texts.size(), 7);
    EXPECT_EQ(texts[0], "Sınav No giriniz");
    EXPECT_EQ(texts[1],
              "Sınav numarası 1 ile 4 arası rakamdan oluşmalıdır.\nLütfen geçerli bir numara giriniz.");
    EXPECT_EQ(texts[3], texts[1]);
    EXPECT_EQ(texts[5], texts[1]);

    // Cancel: the title and index change, the session numbers keep theirs, nothing opens.
    dialogs.clear();
    // An empty answer counts as Cancel, unlike the blank "  " above, which was asked again.
    dialogs.answerInput("");
    choose("sko");
    EXPECT_EQ(opened, 0);
    // The scale index moves to sko's before the number is asked, so Cancel leaves it changed.
    EXPECT_EQ(state().guidance.GuidanceScaleIndex, 2);
    EXPECT_EQ(state().guidance.SkoSessionNo, "");
    EXPECT_EQ(state().guidance.KdeSessionNo, "12");
    // "pte" only says that it is not ready; "cikis" closes the window.
    dialogs.clear();
    choose("pte");
    EXPECT_EQ(dialogs.texts(), QStringList{"Bu bölüm henüz hazırlanmamıştır."});
    EXPECT_EQ(state().guidance.GuidanceScaleIndex, 2);
    EXPECT_EQ(state().exam(app::ExamType::Oss).examNo, "42");
    test::click(&reh, "cikis");
    EXPECT_FALSE(reh.isVisible());
}

// Each questionnaire end to end: caption and colour, evaluation, the re-evaluation
// question with Cancel and OK, and the entry points not built yet.
TEST_F(Windows, EachQuestionnaireIsEvaluatedThroughItsWindow)
{
    // Both norm tables and the Cddo data are filled so that every questionnaire in the loop has
    // what its evaluation needs.
    fillNorms("Norm");
    fillNorms("NormKDE");
    fillCddo();
    for (const guidance::QuestionnaireInfo& q : guidance::questionnaires()) {
        SCOPED_TRACE(q.key.toStdString());
        const QString path = writeFile(q.key + ".dat", twoSheets(q.id, QString(230, u'D')));
        // The result table is named by the questionnaire's prefix and the session number, for
        // example prefix + "7".
        const QString table = q.prefix + "7";
        dialogs.clear();
        dialogs.answerInput("7");
        choose(q.key, [&](QuestionnaireWindow& w) {
            EXPECT_EQ(w.windowTitle(), q.title);
            EXPECT_EQ(w.palette().color(QPalette::Window), q.colour);
            EXPECT_FALSE(ui::control(&w, "Frame5")->isVisible());
            // Evaluated.
            dialogs.answerFile(path);
            test::click(&w, "Command3");
            EXPECT_EQ(status(w), q.completed);
            EXPECT_EQ(rows(table), 2);
            EXPECT_FALSE(ui::control(&w, "Frame5")->isVisible());
            EXPECT_TRUE(ui::control(&w, "Command3")->isEnabled());
            // Again: Cancel keeps the rows, OK writes them anew.
            test::addRow(db.get(), table, {{"Adi", "ESKİ"}});
            dialogs.answerFile(path).answer(ui::Answer::Cancel);
            test::click(&w, "Command3");
            EXPECT_EQ(rows(table), 3);
            EXPECT_EQ(status(w), "");
            EXPECT_TRUE(dialogs.lastText().startsWith(q.askAgain + "\n"));
            dialogs.answerFile(path).answer(ui::Answer::Ok);
            test::click(&w, "Command3");
            EXPECT_EQ(rows(table), 2);
            // The sheet check and the report are not built yet.
            dialogs.clear();
            // One OK for each of the two not-ready messages from Command2 and Command4.
            dialogs.answer(ui::Answer::Ok).answer(ui::Answer::Ok);
            test::click(&w, "Command2");
            test::click(&w, "Command4");
            EXPECT_EQ(dialogs.texts(), (QStringList{app::NotReadyText, app::NotReadyText}));
            // The last two opener names, in click order, show which entry points the two buttons
            // asked for.
            EXPECT_EQ(host.opened.mid(host.opened.size() - 2), (QStringList{q.checkOpener, q.reportOpener}));
        });
        EXPECT_EQ(opened, 1);
        // `q.session` points to the state field that holds this questionnaire's session number.
        EXPECT_EQ(state().guidance.*q.session, "7");
        // No dialog appeared that the test had not scripted an answer for.
        EXPECT_EQ(dialogs.unscripted(), 0);
    }
    EXPECT_EQ(state().exam(app::ExamType::Oss).examNo, "42");
}

TEST_F(Windows, AnInvalidAnswerAtRespondentThreeChangesNothing)
{
    fillNorms("Norm");
    const QString good = writeFile("good.dat", twoSheets(Questionnaire::Abko, QString(230, u'A')));
    QString bad(230, u'A');
    // Index 9 is the tenth answer, which matches "10. cevap" in the expected message.
    bad[9] = u'5';
    // The file holds two sheets answered B and then CEM's bad sheet, so the error is found at the
    // third record, after two have been read.
    const QString path = writeFile(
        "bad.dat", twoSheets(Questionnaire::Abko, QString(230, u'B')) +
                       test::GuidanceFixture::lines({sheetLine(Questionnaire::Abko, "CEM", "103", bad)}));
    dialogs.answerInput("3");
    choose("abko", [&](QuestionnaireWindow& w) {
        dialogs.answerFile(good);
        test::click(&w, "Command3");
        ASSERT_EQ(rows("abko3"), 2);
        dialogs.answerFile(path).answer(ui::Answer::Ok);
        test::click(&w, "Command3");
        EXPECT_EQ(dialogs.lastText(),
                  "Bir hata oluştu. Lütfen FMT ve DAT dosyasını kontrol ediniz\n3. kayıt, No: "
                  "103, Adı: CEM; 10. cevap \"5\"\nKayıtlı bilgiler değiştirilmedi.");
        // abko3 and the staging table still hold what the all-A file wrote, not the B sheets, so
        // nothing from the failed run was kept.
        EXPECT_EQ(column("abko3", "YSoz"), (QStringList{"1016", "1016"}));
        EXPECT_EQ(column("FNGECICI", "E_CevFen"), (QStringList{QString(230, u'A'), QString(230, u'A')}));
        // The display stays as it stood: three of four counted.
        EXPECT_TRUE(ui::control(&w, "Frame5")->isVisible());
        EXPECT_EQ(w.shownPercentage(), "75");
        EXPECT_EQ(status(w), "Değerlendiriliyor....");
    });
}

TEST_F(Windows, AnEmptyNormTableStopsTheEvaluation)
{
    // No norms are filled, so NormKDE is empty when the evaluation starts.
    const QString path = writeFile("kde.dat", twoSheets(Questionnaire::Kde, QString(230, u'A')));
    dialogs.answerInput("9");
    choose("kde", [&](QuestionnaireWindow& w) {
        dialogs.answerFile(path);
        test::click(&w, "Command3");
        EXPECT_TRUE(dialogs.lastText().startsWith("NormKDE tablosu boş."))
            << dialogs.lastText().toStdString();
        // Neither the result table nor any staging row is written before the empty table is found.
        EXPECT_FALSE(db->tableExists("kde9"));
        EXPECT_EQ(rows("FNGECICI"), 0);
        EXPECT_NE(status(w), guidance::questionnaire(Questionnaire::Kde).completed);
    });
}

TEST_F(Windows, ThePercentageDisplayShowsTwoDigits)
{
    dialogs.answerInput("1");
    choose("abko", [&](QuestionnaireWindow& w) {
        w.GuidanceProgressStart();
        EXPECT_EQ(w.shownPercentage(), "00");
        const struct
        {
            int done, total;
            const char* shown;
        } steps[] = {{1, 3, "33"}, {2, 3, "66"}, {3, 3, "66"}, {7, 100, "07"}, {1, 0, "07"}, {99, 100, "99"}};
        for (const auto& s : steps) {
            w.GuidanceProgressStep(s.done, s.total);
            EXPECT_EQ(w.shownPercentage(), s.shown) << s.done << "/" << s.total;
        }
        // After 99/100 the two labels hold equal images.
        EXPECT_EQ(ui::control<QLabel>(&w, "Image13(11)")->pixmap().toImage(),
                  ui::control<QLabel>(&w, "Image13(9)")->pixmap().toImage());
        w.GuidanceProgressHide();
        EXPECT_EQ(w.shownPercentage(), "");
    });
}

// Pictures of both windows, the questionnaire window in each questionnaire's colour.
TEST_F(Windows, Screenshots)
{
    const QString dir = qEnvironmentVariable("KUTA_SCREENSHOTS");
    if (dir.isEmpty())
        GTEST_SKIP() << "set KUTA_SCREENSHOTS to a folder to keep the pictures";
    // The font is saved so it can be put back after the pictures, and the default font used here
    // does not carry into later tests.
    const QFont before = QApplication::font();
    ui::applyDefaultFont(*qApp);
    // Events are run so layout and painting finish before the window is grabbed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(reh.grab().save(dir + "/RehAna.png"));
    for (const guidance::QuestionnaireInfo& q : guidance::questionnaires()) {
        // The index and title are set by hand, as choosing a toolbar key does in the other tests,
        // before the window is made.
        state().guidance.GuidanceScaleIndex = q.scaleIndex;
        state().guidance.GuidanceScaleTitle = q.title;
        QuestionnaireWindow w(host, &reh);
        w.show();
        // Only a questionnaire with a percentage display is caught partway through, at 37 of 100;
        // the others show their completed text.
        if (q.percentage) {
            w.GuidanceProgressStart();
            w.GuidanceProgressStep(37, 100);
        }
        ui::control<QLabel>(&w, "staLabel")->setText(q.percentage ? "Değerlendiriliyor...." : q.completed);
        QCoreApplication::processEvents();
        EXPECT_TRUE(w.grab().save(dir + "/frmABKO_" + q.key + ".png"));
    }
    QApplication::setFont(before);
}
