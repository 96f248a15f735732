// The end of the program during a mailing run, through the real main window: a logout
// or shutdown (SIGTERM through the termination watch, or the session's end) has the list
// written at once and leaves the message under way a few seconds, the run ends and
// writes its list, and only then are the databases closed and the program ended.
#include "app/ana.h"
#include "app/startup.h"
#include "mail/epostaform.h"
#include "mailfixture.h"
#include "smtpserver.h"

#include "common/installation.h"
#include "common/testutil.h"
#include "common/windowutil.h"
#include "db/schema.h"
#include "platform/text/codepage.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>

using namespace kuta;
using kuta::test::RawSmtpServer;

namespace {

QString name(int no)
{
    return test::fiveStudentName(no);
}

// A new installation with the main window over it and exam 8 (five students: 00011,
// 00012, 00014 and 00015 with a parent's address, 00013 without) current.
struct InstalledMainWindow
{
    test::TempFolder folder;
    ui::ScriptedDialogs dialogs;
    app::OpenerRegistry openers;
    std::unique_ptr<app::Ana> ana;
    int quits = 0;

    InstalledMainWindow()
    {
        QString error;
        EXPECT_TRUE(test::newInstallation(folder.path(), &error)) << error.toStdString();
        auto state = std::make_unique<app::AppState>();
        state->programFolder = folder.path();
        EXPECT_EQ(app::openSharedState(*state), app::LoadResult::Loaded);
        state->checkedExamType = app::ExamType::Fen;
        state->exam(app::ExamType::Fen).examNo = "8";
        auto parents = db::prepareParentDatabase(folder.path());
        EXPECT_TRUE(parents);
        if (parents && state->MainDb)
            test::makeFiveStudents(*state->MainDb, *parents);
        mail::registerMailOpeners(openers);
        ana = std::make_unique<app::Ana>(std::move(state), &openers);
        ana->setQuitHandler([this] { ++quits; });
        ana->show();
    }

    ~InstalledMainWindow()
    {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ana->state().closeAll();
    }

    mail::EPostaForm* openMailWindow(int port)
    {
        ana->runOpener(app::opener::ePosta);
        auto* w = ana->findChild<mail::EPostaForm*>();
        if (!w)
            return nullptr;
        ui::control<QLineEdit>(w, "Text1(0)")->setText("veli");
        ui::control<QLineEdit>(w, "Text1(1)")->setText("gizli");
        ui::control<QLineEdit>(w, "Text1(2)")->setText("127.0.0.1");
        ui::control<QLineEdit>(w, "Text1(3)")->setText(QString::number(port));
        ui::control<QLineEdit>(w, "Text1(4)")->setText("okul@example.com");
        ui::control<QLineEdit>(w, "Text1(5)")->setText("Sınav sonucu");
        ui::control<QPlainTextEdit>(w, "Text1(6)")->setPlainText("Sonuç ektedir.");
        return w;
    }

    QStringList notMailedLines() const
    {
        return text::decode(test::readBytes(folder.file("gonderilmeyen.txt")))
            .split("\r\n", Qt::SkipEmptyParts);
    }
};

} // namespace

// Asked to end while the first message is under way, the program writes the list at once
// (the run may be killed before long), the message under way standing there as possibly
// delivered, and gives that message kEndingGrace (3 s) at most, not its limit (60 s):
// one the server answers within it (its "." answered after a second) is sent, one the
// server stalls is cut off and listed by what became of it, possibly delivered when its
// "." had gone. Then the run ends and writes the list again, no crash, no message box,
// and only then are the databases closed and the program ended. (The bound on the time
// after the end was asked for leaves room for a loaded machine.)
TEST(EndOfProgram, ALogoutDuringAMailRunWritesTheListAtOnceAndLeavesTheMessageUnderWayAFewSeconds)
{
    enum class End { TerminationSignal, SessionEnd };
    struct Case
    {
        End end;
        const char* faults;
        const char* stalledAt; // the command the server has when the end is asked for
        QString first;         // the final line of 00011; empty: it was sent
    };
    const QString ending = " (program kapatıldığı için gönderilmedi)";
    const Case cases[] = {
        {End::TerminationSignal, "slow-dot=1", "DATA", {}},
        {End::SessionEnd, "slow-dot=1", "DATA", {}},
        {End::TerminationSignal, "stall-dot", "DATA",
         "00011 " + name(11) +
             " (Gönderim yarıda kesildi, iletinin sonundan sonra; veliye ulaşmış olabilir)"},
        {End::SessionEnd, "stall-rcpt", "RCPT TO:<veli11@example.com>",
         "00011 " + name(11) + " (Gönderim yarıda kesildi, RCPT TO komutundan sonra)"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.end == End::TerminationSignal ? "SIGTERM, " : "session end, ") + k.faults);
        RawSmtpServer server(QString::fromLatin1(k.faults), false, 90);
        ASSERT_TRUE(server.running()) << server.error().toStdString();
        InstalledMainWindow f;
        app::TerminationWatch watch;
        watch.attach(f.ana.get());
        ASSERT_TRUE(test::writeBytes(f.folder.file("gonderilmeyen.txt"), "00099 ESKI LISTE\r\n"));
        mail::EPostaForm* w = f.openMailWindow(server.port());
        ASSERT_NE(w, nullptr);

        QElapsedTimer clock;
        bool asked = false;
        QStringList listAtOnce; // the list as first written after the end was asked for
        QTimer ticks;
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            if (asked) {
                if (listAtOnce.isEmpty() && f.notMailedLines() != QStringList{"00099 ESKI LISTE"})
                    listAtOnce = f.notMailedLines();
                return;
            }
            // The first message is under way.
            if (!server.commands().contains(QString::fromLatin1(k.stalledAt)))
                return;
            asked = true;
            clock.start();
            if (k.end == End::TerminationSignal)
                ::raise(SIGTERM);
            else
                f.ana->endSession();
        });
        ticks.start(20);
        test::click(w, "Command2");
        const qint64 ms = clock.elapsed();
        ticks.stop();

        ASSERT_TRUE(asked);
        EXPECT_LT(ms, std::chrono::milliseconds(mail::kEndingGrace).count() + 5000);
        // Written while the stalled message was still under way (one answered within a
        // second may end before the list is looked at).
        if (!k.first.isEmpty()) {
            EXPECT_EQ(listAtOnce,
                      (QStringList{"00011 " + name(11) +
                                       " (program kapatılırken gönderiliyordu; veliye ulaşmış olabilir)",
                                   "00012 " + name(12) + ending, "00013 " + name(13),
                                   "00014 " + name(14) + ending, "00015 " + name(15) + ending}));
        }
        const mail::RunResult& result = w->lastRun();
        EXPECT_TRUE(result.ended);
        EXPECT_FALSE(result.stopped);
        EXPECT_EQ(result.sent, k.first.isEmpty() ? 1 : 0);
        EXPECT_EQ(server.received().size(), k.first.isEmpty() ? 1 : 0);
        QStringList lines{"00012 " + name(12) + ending, "00013 " + name(13), "00014 " + name(14) + ending,
                          "00015 " + name(15) + ending};
        if (!k.first.isEmpty())
            lines.prepend(k.first);
        EXPECT_EQ(f.notMailedLines(), lines);
        EXPECT_EQ(f.dialogs.count(), 0);
        // The end itself comes once the run has returned.
        if (k.end == End::TerminationSignal) {
            QTRY_COMPARE_WITH_TIMEOUT(f.quits, 1, 30000);
            EXPECT_TRUE(f.ana->hasEnded());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!f.ana->isVisible(), 30000);
        }
        EXPECT_EQ(f.ana->state().MainDb, nullptr);
    }
}
