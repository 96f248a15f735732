// Start-up of the program on a program folder: a new installation, the shared
// recordsets in their groups, the "Önemli Bir dosya silinmiş" end, and the end of
// the program closing the databases.
#include "app/ana.h"
#include "app/chartpictures.h"
#include "app/lyssor.h"
#include "app/startup.h"
#include "app/theme.h"
#include "common/diskfaults.h"
#include "common/installation.h"
#include "common/testutil.h"
#include "db/schema.h"
#include "platform/dao/dbfiles.h"
#include "platform/ui/dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sqlite3.h>

#include <csignal>

#include <gtest/gtest.h>

using namespace kuta;
using namespace kuta::app;

namespace {

StartOptions quietStart(int* noticesShown = nullptr)
{
    StartOptions options;
    options.showLysNotice = [noticesShown](LysNotice& notice) {
        if (noticesShown)
            ++*noticesShown;
        notice.close();
    };
    return options;
}

// A program folder with a new installation in it, changed by `change` on kbr.mdb
// and dbs.mdb before the start.
void makeInstallation(const test::TempFolder& folder,
                      const std::function<void(dao::Database&, dao::Database&)>& change = {})
{
    QString error;
    ASSERT_TRUE(test::newInstallation(folder.path(), &error)) << error.toStdString();
    if (!change)
        return;
    dao::Database main, dbs;
    ASSERT_TRUE(main.open(folder.file("kbr.mdb")));
    ASSERT_TRUE(dbs.open(folder.file("dbs.mdb")));
    change(main, dbs);
}

bool anyMainWindowShown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "Ana" && w->isVisible())
            return true;
    return false;
}

} // namespace

TEST(Startup, ProgramFolderChoice)
{
    EXPECT_EQ(programFolderFor("/tmp/a/../b", "/tmp/env"), "/tmp/b");
    EXPECT_EQ(programFolderFor("", "/tmp/env"), "/tmp/env");
    EXPECT_EQ(programFolderFor("", ""), QDir::homePath() + "/.local/share/kuta");

    test::TempFolder base;
    const QString folder = base.file("yeni/klasor");
    const QString before = QDir::currentPath();
    QString error;
    ASSERT_TRUE(prepareProgramFolder(folder, &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QDir::currentPath(), QFileInfo(folder).canonicalFilePath());
    QDir::setCurrent(before);
}

TEST(Startup, NewFolderStartsWithBothDatabasesAndEveryRecordsetOpen)
{
    ui::ScriptedDialogs dialogs;
    test::TempFolder folder;
    EXPECT_TRUE(isNewInstallation(folder.path()));
    OpenerRegistry openers;
    QStringList opened;
    openers.set(opener::FillExamPicker, [&](Host&) { opened << opener::FillExamPicker; });
    int notices = 0;

    auto ana = startProgram(folder.path(), &openers, quietStart(&notices));
    ASSERT_NE(ana, nullptr);
    EXPECT_TRUE(QFileInfo::exists(folder.file("kbr.mdb")));
    EXPECT_TRUE(QFileInfo::exists(folder.file("dbs.mdb")));
    EXPECT_FALSE(isNewInstallation(folder.path()));
    EXPECT_TRUE(ana->isVisible());
    EXPECT_EQ(dialogs.count(), 0);
    // The default settings file and the LYS notice of a first start.
    EXPECT_TRUE(QFileInfo::exists(folder.file("sinav.ini")));
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(ana->state().settings.StartExamType, 1);

    EXPECT_EQ(ana->state().unsetRecordsets(), QStringList());
    EXPECT_TRUE(ana->state().MainDb && ana->state().MainDb->isOpen());
    EXPECT_TRUE(ana->state().DbsDb && ana->state().DbsDb->isOpen());
    EXPECT_EQ(ana->state().rs.CevapDbsRs->database(), ana->state().DbsDb.get());
    EXPECT_EQ(ana->state().rs.CevapRs->database(), ana->state().MainDb.get());
    EXPECT_EQ(ana->state().AnswerCodeTable[9], "BC");
    EXPECT_EQ(ana->state().messages.OpenDialogKind, "dat");
    EXPECT_EQ(ana->state().sheets.TaniNumberWidth, 10);

    // The first activation checks ÖSS, the default start type, and opens the picker.
    QCoreApplication::processEvents();
    EXPECT_TRUE(ana->examTypeAction(ExamType::Oss)->isChecked());
    EXPECT_EQ(ana->state().checkedExamType, ExamType::Oss);
    EXPECT_EQ(opened, QStringList{opener::FillExamPicker});
    EXPECT_EQ(ana->windowTitle(), "ÖSS  Sınav no girilmedi");

    // A built-in theme is in place for the configured name to choose, and the pictures
    // of the mail's chart for a school to put on its web server.
    EXPECT_TRUE(QFileInfo::exists(folder.file("Temalar/Doga/resimoss.jpg")));
    for (const QString& picture : chartPictureNames())
        EXPECT_FALSE(test::readBytes(folder.file("eposta/" + picture)).isEmpty()) << picture.toStdString();

    // A second start on the same folder is not a new installation and starts the same.
    ana.reset();
    auto again = startProgram(folder.path(), &openers, quietStart());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->state().unsetRecordsets(), QStringList());
}

TEST(Startup, MissingFilesOrCoreTablesEndTheProgramNamingFileAndCause)
{
    struct Case
    {
        const char* what;
        std::function<void(const test::TempFolder&)> spoil;
        const char* file;  // named on the second line
        const char* cause; // after the file
    };
    const Case cases[] = {
        {"kbr.mdb missing", [](const test::TempFolder& f) { QFile::remove(f.file("kbr.mdb")); }, "kbr.mdb",
         "dosya bulunamadı"},
        {"dbs.mdb missing", [](const test::TempFolder& f) { QFile::remove(f.file("dbs.mdb")); }, "dbs.mdb",
         "dosya bulunamadı"},
        {"kbr.mdb not a database",
         [](const test::TempFolder& f) {
             QFile::remove(f.file("kbr.mdb"));
             test::writeBytes(f.file("kbr.mdb"), "bu bir veritabanı değil");
         },
         "kbr.mdb", "dosya bir veritabanı değil ya da bozuk"},
        {"kbr.mdb cut short", [](const test::TempFolder& f) { QFile(f.file("kbr.mdb")).resize(1000); },
         "kbr.mdb", "veri dosyası bozuk"},
        {"a folder in the place of dbs.mdb",
         [](const test::TempFolder& f) {
             QFile::remove(f.file("dbs.mdb"));
             QDir(f.path()).mkdir("dbs.mdb");
         },
         "dbs.mdb", "bu ad bir klasörün; veri dosyası değil"},
        {"sabit2 missing",
         [](const test::TempFolder& f) {
             dao::Database main;
             main.open(f.file("kbr.mdb"));
             main.dropTable("sabit2");
         },
         "kbr.mdb", "eksik tablolar: sabit2"},
        {"frekansF missing (opened twice)",
         [](const test::TempFolder& f) {
             dao::Database main;
             main.open(f.file("kbr.mdb"));
             main.dropTable("frekansF");
         },
         "kbr.mdb", "eksik tablolar: frekansF"},
        {"Cevap of dbs.mdb missing",
         [](const test::TempFolder& f) {
             dao::Database dbs;
             dbs.open(f.file("dbs.mdb"));
             dbs.dropTable("Cevap");
         },
         "dbs.mdb", "eksik tablolar: Cevap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::ScriptedDialogs dialogs;
        test::TempFolder folder;
        makeInstallation(folder);
        c.spoil(folder);
        OpenerRegistry openers;
        auto ana = startProgram(folder.path(), &openers, quietStart());
        EXPECT_EQ(ana, nullptr);
        ASSERT_EQ(dialogs.log().size(), 1);
        // The text of the end, then the file and what is wrong with it.
        const QStringList lines = dialogs.log()[0].text.split('\n');
        ASSERT_EQ(lines.size(), 2) << dialogs.log()[0].text.toStdString();
        EXPECT_EQ(lines[0], "Önemli Bir dosya silinmiş");
        EXPECT_TRUE(lines[1].startsWith(folder.file(c.file) + ": " + QString::fromUtf8(c.cause)))
            << lines[1].toStdString();
        EXPECT_EQ(dialogs.log()[0].buttons, ui::Buttons::Ok);
        EXPECT_FALSE(anyMainWindowShown());
        // Nothing was made in place of the missing file.
        EXPECT_FALSE(isNewInstallation(folder.path()));
    }
}

TEST(Startup, TolerantAndWorkTablesMissing)
{
    // fengenel missing: the start goes on, only its recordset unset.
    {
        ui::ScriptedDialogs dialogs;
        test::TempFolder folder;
        makeInstallation(folder, [](dao::Database& main, dao::Database&) { main.dropTable("fengenel"); });
        OpenerRegistry openers;
        auto ana = startProgram(folder.path(), &openers, quietStart());
        ASSERT_NE(ana, nullptr);
        EXPECT_EQ(ana->state().unsetRecordsets(), QStringList{"FengenelRs"});
        EXPECT_EQ(dialogs.count(), 0);
    }
    // Ogrenci missing from dbs.mdb: the start creates it; its recordset stays unset
    // for this run and opens at the next start.
    {
        ui::ScriptedDialogs dialogs;
        test::TempFolder folder;
        makeInstallation(folder, [](dao::Database&, dao::Database& dbs) { dbs.dropTable("Ogrenci"); });
        OpenerRegistry openers;
        auto ana = startProgram(folder.path(), &openers, quietStart());
        ASSERT_NE(ana, nullptr);
        EXPECT_EQ(ana->state().unsetRecordsets(), QStringList{"OgrenciDbsRs"});
        EXPECT_TRUE(ana->state().DbsDb->tableExists("Ogrenci"));
        ana.reset();
        auto again = startProgram(folder.path(), &openers, quietStart());
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->state().unsetRecordsets(), QStringList());
    }
}

TEST(Startup, EndProgramClosesTheDatabasesCleanly)
{
    ui::ScriptedDialogs dialogs;
    test::TempFolder folder;
    OpenerRegistry openers;
    auto ana = startProgram(folder.path(), &openers, quietStart());
    ASSERT_NE(ana, nullptr);
    QCoreApplication::processEvents();

    // A row written just before the end is on disk after it.
    auto& rs = *ana->state().rs.Sabit1Rs;
    ASSERT_TRUE(rs.addNew());
    ASSERT_TRUE(rs.setValue("S_NO", "77"));
    ASSERT_TRUE(rs.update());

    int quits = 0;
    ana->setQuitHandler([&] { ++quits; });
    ana->EndProgram();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(ana->state().MainDb, nullptr);
    EXPECT_EQ(ana->state().DbsDb, nullptr);
    EXPECT_EQ(ana->state().unsetRecordsets().size(), 41); // FrekansFRs is one recordset opened twice
    // No journal left behind.
    EXPECT_FALSE(QFileInfo::exists(folder.file("kbr.mdb-journal")));
    EXPECT_FALSE(QFileInfo::exists(folder.file("kbr.mdb-wal")));

    dao::Database check;
    ASSERT_TRUE(check.open(folder.file("kbr.mdb")));
    auto sabit1 = check.openTable("sabit1");
    ASSERT_NE(sabit1, nullptr);
    EXPECT_TRUE(sabit1->findFirst({{"S_NO", "=", "77"}}));
    EXPECT_FALSE(sabit1->noMatch());
}

TEST(Startup, TerminationRequestEndsTheProgramCleanly)
{
    ui::ScriptedDialogs dialogs;
    test::TempFolder folder;
    makeInstallation(folder);
    TerminationWatch watch;
    OpenerRegistry openers;

    // Asked to end while the LYS notice is open: no main window, nothing left open.
    StartOptions options = quietStart();
    options.termination = &watch;
    options.showLysNotice = [&](LysNotice& notice) {
        watch.request();
        notice.close();
    };
    EXPECT_EQ(startProgram(folder.path(), &openers, options), nullptr);
    EXPECT_FALSE(anyMainWindowShown());
    EXPECT_FALSE(QFileInfo::exists(folder.file("kbr.mdb-wal")));

    // A SIGTERM while the program runs ends the session.
    TerminationWatch running;
    options = quietStart();
    options.termination = &running;
    auto ana = startProgram(folder.path(), &openers, options);
    ASSERT_NE(ana, nullptr);
    int quits = 0;
    ana->setQuitHandler([&] { ++quits; });
    ::raise(SIGTERM);
    QTRY_COMPARE_WITH_TIMEOUT(quits, 1, 30000);
    EXPECT_TRUE(ana->hasEnded());
    EXPECT_EQ(ana->state().MainDb, nullptr);
}

TEST(Startup, CaptionReadsTheExamDescriptionThroughTheSharedRecordset)
{
    ui::ScriptedDialogs dialogs;
    test::TempFolder folder;
    makeInstallation(folder, [](dao::Database& main, dao::Database&) {
        auto sabit = main.openTable("sabit");
        ASSERT_NE(sabit, nullptr);
        ASSERT_TRUE(sabit->addNew());
        ASSERT_TRUE(sabit->setValue("S_No", "5"));
        ASSERT_TRUE(sabit->setValue("Aciklama", "Deneme Sınavı"));
        ASSERT_TRUE(sabit->update());
    });
    OpenerRegistry openers;
    auto ana = startProgram(folder.path(), &openers, quietStart());
    ASSERT_NE(ana, nullptr);
    QCoreApplication::processEvents();
    ana->state().exam(ExamType::Oss).examNo = "5";
    ana->switchExamType(ExamType::Oss);
    EXPECT_EQ(ana->windowTitle(), "ÖSS  Sınav no: 5 : Deneme Sınavı");
    // DBS never shows a description.
    ana->state().exam(ExamType::Dbs).examNo = " 5 ";
    ana->switchExamType(ExamType::Dbs);
    EXPECT_EQ(ana->windowTitle(), "DBS  Sınav no: 5 : ");
}

// ---- starts cut short, files left behind, files held, full and read-only disks

// A start in the folder of the environment, stopped where the parent test says.
TEST(ChildProcess, StartInTheFolderOfTheEnvironment)
{
    const QString folder = test::childFolder();
    if (folder.isEmpty())
        GTEST_SKIP() << "only run as the child of a test that stops it";
    ui::ScriptedDialogs dialogs;
    OpenerRegistry openers;
    auto ana = startProgram(folder, &openers, quietStart());
}

TEST(Startup, AFirstStartStoppedHalfWayIsCompletedByTheNext)
{
    // Before the renames, between them, and before the pictures are written.
    for (const char* point : {"marked", "moved 1", "databases installed"}) {
        SCOPED_TRACE(point);
        test::TempFolder folder;
        ASSERT_EQ(test::runChildStoppedAt("StartInTheFolderOfTheEnvironment", folder.path(), point), 9);

        ui::ScriptedDialogs dialogs;
        OpenerRegistry openers;
        auto ana = startProgram(folder.path(), &openers, quietStart());
        ASSERT_NE(ana, nullptr) << dialogs.texts().join("|").toStdString();
        EXPECT_EQ(dialogs.count(), 0);
        EXPECT_EQ(ana->state().unsetRecordsets(), QStringList());
        for (const QString& picture : themePictureNames()) {
            EXPECT_TRUE(QFileInfo::exists(folder.file(picture))) << picture.toStdString();
            for (const QString& theme : themeNames())
                EXPECT_TRUE(QFileInfo::exists(QDir(themeFolder(folder.path(), theme)).filePath(picture)));
        }
        for (const QString& picture : chartPictureNames())
            EXPECT_TRUE(QFileInfo::exists(folder.file("eposta/" + picture))) << picture.toStdString();
        const QStringList files = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_FALSE(files.join(",").contains(".yeni")) << files.join(",").toStdString();
        EXPECT_FALSE(files.join(",").contains(".kuta-")) << files.join(",").toStdString();
    }
}

TEST(Startup, SideFilesOfEarlierDatabasesAreNotReadIntoANewInstallation)
{
    // The "-wal" file of another database, left where kbr.mdb and dbs.mdb will be.
    test::TempFolder other;
    test::TempFolder folder;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.file("alt.mdb").toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                           "CREATE TABLE eski(a TEXT); INSERT INTO eski VALUES (hex(randomblob(2000)));",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_GT(QFileInfo(other.file("alt.mdb-wal")).size(), 0);
    for (const char* name : {"kbr.mdb-wal", "dbs.mdb-wal"})
        ASSERT_TRUE(QFile::copy(other.file("alt.mdb-wal"), folder.file(name)));
    sqlite3_close(db);

    ui::ScriptedDialogs dialogs;
    OpenerRegistry openers;
    auto ana = startProgram(folder.path(), &openers, quietStart());
    ASSERT_NE(ana, nullptr) << dialogs.texts().join("|").toStdString();
    EXPECT_EQ(dialogs.count(), 0);
    EXPECT_EQ(ana->state().unsetRecordsets(), QStringList());
    EXPECT_FALSE(ana->state().MainDb->tableExists("eski"));
}

namespace {

// Answers every message box with Retry after letting the other program go.
struct ReleasingDialogs : ui::ScriptedDialogs
{
    sqlite3* other = nullptr;
    ui::Answer message(QWidget* parent, const QString& text, ui::Buttons buttons, ui::Icon icon,
                       const QString& title) override
    {
        ScriptedDialogs::message(parent, text, buttons, icon, title);
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        return ui::Answer::Retry;
    }
};

} // namespace

TEST(Startup, ADatabaseHeldByAnotherProgramIsNamedAtOnceWithRetryOrStop)
{
    test::TempFolder folder;
    makeInstallation(folder);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(folder.file("dbs.mdb").toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    {
        ui::ScriptedDialogs dialogs;
        dialogs.answer(ui::Answer::Retry).answer(ui::Answer::Cancel);
        QElapsedTimer clock;
        clock.start();
        OpenerRegistry openers;
        EXPECT_EQ(startProgram(folder.path(), &openers, quietStart()), nullptr);
        // Waiting out the database's busy time (5 s) at each of the two tries would take
        // 10 s or more; the bound leaves room for a loaded machine.
        EXPECT_LT(clock.elapsed(), 9000);
        ASSERT_EQ(dialogs.count(), 2); // asked again after Retry while still held
        EXPECT_EQ(dialogs.lastText(), "dbs.mdb başka bir program tarafından kullanılıyor.\n"
                                      "O programı kapatıp Yeniden Dene düğmesine basınız; programı kapatmak "
                                      "için İptal düğmesine basınız.");
        EXPECT_EQ(dialogs.log()[0].buttons, ui::Buttons::RetryCancel);
        EXPECT_FALSE(anyMainWindowShown());
    }
    {
        ReleasingDialogs dialogs;
        dialogs.other = other;
        OpenerRegistry openers;
        auto ana = startProgram(folder.path(), &openers, quietStart());
        ASSERT_NE(ana, nullptr);
        EXPECT_EQ(dialogs.count(), 1);
        EXPECT_EQ(ana->state().unsetRecordsets(), QStringList());
    }
    sqlite3_close(other);
}

TEST(Startup, AReadOnlyDatabaseOrAFullDiskIsNamed)
{
    {
        test::TempFolder folder;
        makeInstallation(folder);
        test::DiskFaults faults;
        faults.readOnlyFile(folder.file("kbr.mdb"));
        ui::ScriptedDialogs dialogs;
        OpenerRegistry openers;
        EXPECT_EQ(startProgram(folder.path(), &openers, quietStart()), nullptr);
        EXPECT_EQ(dialogs.texts(), QStringList{"Veri dosyasına yazılamıyor; program çalışamaz.\n" +
                                               folder.file("kbr.mdb") + ": dosya salt okunur; yazılamıyor"});
    }
    {
        // A new installation on a full disk: the cause, and nothing left behind.
        test::TempFolder folder;
        test::DiskFaults faults;
        faults.fullDisk(folder.path());
        ui::ScriptedDialogs dialogs;
        OpenerRegistry openers;
        EXPECT_EQ(startProgram(folder.path(), &openers, quietStart()), nullptr);
        ASSERT_EQ(dialogs.count(), 1);
        EXPECT_TRUE(dialogs.lastText().startsWith("Yeni veri dosyaları oluşturulamadı.\n"));
        EXPECT_TRUE(dialogs.lastText().endsWith("disk dolu")) << dialogs.lastText().toStdString();
        EXPECT_TRUE(isNewInstallation(folder.path()));
    }
    {
        // An installation on a disk that filled while the program was closed: SQLite
        // can't make the databases' shared memory, and calls that an I/O error.
        test::TempFolder folder;
        makeInstallation(folder);
        test::DiskFaults faults;
        faults.fullDiskFromTheStart(folder.path());
        ui::ScriptedDialogs dialogs;
        OpenerRegistry openers;
        EXPECT_EQ(startProgram(folder.path(), &openers, quietStart()), nullptr);
        EXPECT_EQ(dialogs.texts().join(u'|').toStdString(),
                  ("Önemli Bir dosya silinmiş\n" + folder.file("kbr.mdb") + ": disk dolu").toStdString());
    }
}
