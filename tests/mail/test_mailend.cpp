// The end of the program during a mailing run, through the real main window: a logout
// or shutdown (SIGTERM through the termination watch, or the session's end) waits for
// the message under way, the run ends and writes its list, and only then are the
// databases closed and the program ended.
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
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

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

// Asked to end while the first message is under way (the server answers its "." after
// two seconds), the program lets that message finish, and ends the run there: no crash,
// the list of this run written with every student not mailed and why, no message box,
// and only then the databases closed and the program ended.
TEST(EndOfProgram, ALogoutDuringAMailRunWaitsForTheMessageUnderWayAndWritesTheList)
{
    enum class End { TerminationSignal, SessionEnd };
    for (const End end : {End::TerminationSignal, End::SessionEnd}) {
        SCOPED_TRACE(end == End::TerminationSignal ? "SIGTERM" : "session end");
        RawSmtpServer server(QStringLiteral("slow-dot=2"), false, 30);
        ASSERT_TRUE(server.running()) << server.error().toStdString();
        InstalledMainWindow f;
        app::TerminationWatch watch;
        watch.attach(f.ana.get());
        ASSERT_TRUE(test::writeBytes(f.folder.file("gonderilmeyen.txt"), "00099 ESKI LISTE\r\n"));
        mail::EPostaForm* w = f.openMailWindow(server.port());
        ASSERT_NE(w, nullptr);

        bool asked = false;
        QTimer ticks;
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            // The first message is under way.
            if (asked || !server.commands().contains("DATA"))
                return;
            asked = true;
            if (end == End::TerminationSignal)
                ::raise(SIGTERM);
            else
                f.ana->endSession();
        });
        ticks.start(20);
        test::click(w, "Command2");
        ticks.stop();

        ASSERT_TRUE(asked);
        const mail::RunResult& result = w->lastRun();
        EXPECT_TRUE(result.ended);
        EXPECT_EQ(result.sent, 1);
        EXPECT_EQ(server.received().size(), 1);
        const QString ending = " (program kapatıldığı için gönderilmedi)";
        EXPECT_EQ(f.notMailedLines(),
                  (QStringList{"00012 " + name(12) + ending, "00013 " + name(13),
                               "00014 " + name(14) + ending, "00015 " + name(15) + ending}));
        EXPECT_EQ(f.dialogs.count(), 0);
        // The end itself comes once the run has returned.
        if (end == End::TerminationSignal) {
            QTRY_COMPARE_WITH_TIMEOUT(f.quits, 1, 30000);
            EXPECT_TRUE(f.ana->hasEnded());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!f.ana->isVisible(), 30000);
        }
        EXPECT_EQ(f.ana->state().MainDb, nullptr);
    }
}
