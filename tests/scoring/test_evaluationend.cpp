// The end of the program while the evaluation waits on one of its questions, through
// the real main window: a SIGTERM (through the termination watch) or the session's end
// answers the open question as refused, the evaluation stops there with nothing written,
// and the program ends at once.
#include "app/ana.h"
#include "app/startup.h"
#include "fenfixture.h"
#include "import/sheettransferform.h"
#include "scoring/scoringopeners.h"

#include "common/windowutil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <csignal>

using namespace kuta;
using namespace kuta::test;

namespace {

// Message and input boxes are the real ones, on screen until something closes them;
// the open dialog is answered from the script.
struct RealQuestions : ui::ScriptedDialogs
{
    ui::QtDialogs real;

    ui::Answer message(QWidget* parent, const QString& text, ui::Buttons buttons, ui::Icon icon,
                       const QString& title) override
    {
        return real.message(parent, text, buttons, icon, title);
    }
    QString input(QWidget* parent, const QString& prompt, const QString& title,
                  const QString& defaultText) override
    {
        return real.input(parent, prompt, title, defaultText);
    }
};

// A Fen/SBS exam 7 with its constants and key, the main window over it.
struct EvaluationEnd : FenFixture
{
    app::OpenerRegistry openers;
    std::unique_ptr<app::Ana> ana;
    int quits = 0;

    EvaluationEnd()
    {
        prepareFenExam();
        scoring::registerScoringOpeners(openers);
        state->checkedExamType = app::ExamType::Sbs;
    }
    void showMainWindow()
    {
        ana = std::make_unique<app::Ana>(std::move(owned), &openers);
        ana->setQuitHandler([this] { ++quits; });
        ana->show();
        // After the first activation (which takes the settings' exam type), Fen/SBS.
        QTRY_VERIFY_WITH_TIMEOUT(!ana->IlkGecis(), 30000);
        ana->switchExamType(app::ExamType::Sbs);
    }
    ~EvaluationEnd()
    {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (ana)
            ana->state().closeAll();
    }
};

// What the evaluation put on screen, one line each: a message box's or input box's text,
// "transfer" for the column-layout window.
QString onScreen(QWidget* modal)
{
    if (auto* box = qobject_cast<QMessageBox*>(modal))
        return box->text();
    if (auto* input = qobject_cast<QInputDialog*>(modal))
        return input->labelText();
    if (qobject_cast<import::SheetTransferForm*>(modal))
        return QStringLiteral("transfer");
    return {};
}

// Answers what is on screen as a user would, for a program that did not end (so that a
// failing run comes to its end rather than waiting for ever).
void answerAsAUser(QWidget* modal)
{
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        for (QAbstractButton* button : box->buttons())
            if (button->text() == QStringLiteral("Tamam"))
                button->click();
    } else if (auto* input = qobject_cast<QInputDialog*>(modal)) {
        input->setTextValue(QStringLiteral("0"));
        input->accept();
    } else if (auto* form = qobject_cast<import::SheetTransferForm*>(modal)) {
        test::click(form, QStringLiteral("Command3")); // "Çı&kış"
    }
}

} // namespace

TEST(EndOfProgram, AQuestionOpenInTheEvaluationIsRefusedAndTheProgramEnds)
{
    enum class End { TerminationSignal, SessionEnd };
    const QString again =
        QStringLiteral("Bu sınav daha önceden değerlendirilmiş.\nTekrar değerlendirmek için "
                       "Tamam'ı vazgeçmek için İptal'i tıklatın.");
    const QString bonus = QStringLiteral("Toplam puanlara ilave edilecek puan = ");
    for (const QString& question : {again, bonus}) {
        for (const End end : {End::TerminationSignal, End::SessionEnd}) {
            SCOPED_TRACE((question == again ? "evaluated before, " : "bonus, ") +
                         std::string(end == End::TerminationSignal ? "SIGTERM" : "session end"));
            EvaluationEnd f;
            QVariantList before;
            if (question == again) {
                // Evaluated once: the run asks before evaluating again.
                ASSERT_EQ(f.evaluateFen(f.writeFenData(FenFixture::fenSheets())).outcome,
                          scoring::EvaluationOutcome::Done);
                before = f.fen("E_TOPPUAN");
                ASSERT_EQ(before.size(), 3);
            }
            const QString data =
                f.writeFenData({{"ZEYNEP", "2", "2001", "A", "ABCDE", "", "", ""}}, "one.dat");
            f.showMainWindow();
            app::TerminationWatch watch;
            watch.attach(f.ana.get());
            RealQuestions dialogs;
            dialogs.answerFile(data);

            // The end is asked once the question is up; should the program not end, a
            // user answers it (and what follows) 20 seconds later.
            QStringList seen;
            QElapsedTimer since;
            bool userAnswered = false;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                QWidget* modal = QApplication::activeModalWidget();
                const QString shown = onScreen(modal);
                if (shown.isEmpty())
                    return;
                if (seen.isEmpty() || seen.last() != shown)
                    seen << shown;
                if (!since.isValid() && shown == question) {
                    since.start();
                    if (end == End::TerminationSignal)
                        ::raise(SIGTERM);
                    else
                        f.ana->endSession();
                } else if (since.isValid() && since.elapsed() > 20000) {
                    userAnswered = true;
                    answerAsAUser(modal);
                }
            });
            poll.start(10);
            ASSERT_TRUE(f.ana->runOpener(app::opener::EvaluateCurrentExam));
            poll.stop();

            ASSERT_TRUE(since.isValid()) << seen.join(" | ").toStdString();
            EXPECT_FALSE(userAnswered);
            // The refused question was the last thing shown: no bonus question after the
            // first, no column-layout window after the bonus.
            EXPECT_EQ(seen, QStringList{question});
            if (end == End::TerminationSignal) {
                QTRY_COMPARE_WITH_TIMEOUT(f.quits, 1, 30000);
                EXPECT_TRUE(f.ana->hasEnded());
            } else {
                QTRY_VERIFY_WITH_TIMEOUT(!f.ana->isVisible(), 30000);
            }
            EXPECT_EQ(f.ana->state().MainDb, nullptr);
            // Nothing of the stopped run was written.
            dao::Database check;
            ASSERT_TRUE(check.open(f.folder.file("kbr.mdb")));
            if (question == again) {
                auto rows = check.openTable("fen7");
                ASSERT_NE(rows, nullptr);
                QVariantList after;
                for (rows->moveFirst(); !rows->eof(); rows->moveNext())
                    after << rows->value("E_TOPPUAN");
                EXPECT_EQ(after, before);
            } else {
                EXPECT_FALSE(check.tableExists("fen7"));
            }
        }
    }
}
