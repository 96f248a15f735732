// Deleting an exam, compaction with backup, and restore, on real database files.
#include "examfixture.h"

#include "app/lyssor.h"
#include "common/diskfaults.h"
#include "common/fakehost.h"
#include "platform/dao/dbfiles.h"

#include "exams/administration.h"
#include "exams/examdetails.h"
#include "platform/ui/datacontrol.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

using namespace kuta;
using namespace kuta::test;
using app::ExamType;

namespace {

bool hasExamRow(dao::Database* db, const QString& table, const QString& no)
{
    auto rs = db->openTable(table);
    return rs && exams::seekExamRow(rs.get(), "S_NO", no);
}

void addExam(dao::Database* db, const QString& constants, const QString& keys, const QString& no)
{
    addRow(db, constants, {{"S_No", no}, {"tarih", day(2026, 1, 1)}});
    addRow(db, keys, {{"S_No", no}});
}

// A program folder with a new installation and its shared state, as at start.
std::unique_ptr<app::AppState> openedState(const TempFolder& folder)
{
    QString error;
    EXPECT_TRUE(test::newInstallation(folder.path(), &error)) << error.toStdString();
    auto state = std::make_unique<app::AppState>();
    state->programFolder = folder.path();
    EXPECT_EQ(app::openSharedState(*state), app::LoadResult::Loaded);
    return state;
}

// Fills a table with many rows and deletes them, so that a compaction has free
// pages to give back.
void leaveFreePages(dao::Database* db)
{
    ASSERT_TRUE(db->execute("CREATE TABLE [Ballast] ([v] TEXT)"));
    ASSERT_TRUE(db->beginTrans());
    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE(db->execute("INSERT INTO [Ballast] VALUES (?)", {QString(200, QChar(u'a' + i % 26))}));
    ASSERT_TRUE(db->commitTrans());
    ASSERT_TRUE(db->execute("DELETE FROM [Ballast]"));
}

} // namespace

TEST(DeleteExam, RemovesTheExamsTablesAndRowsOnly)
{
    ExamFixture f;
    addExam(f.mainDb(), "sabit1", "cevap1", "12");
    addExam(f.mainDb(), "sabit", "Cevap", "12"); // an ÖSS exam of the same number
    addExam(f.mainDb(), "sabit1", "cevap1", "20");
    db::CreateKonuTable(f.mainDb(), "12");
    db::CreateTopicTallyTable(f.mainDb(), "Madde12");
    db::ops::createTableWhenMissing(f.mainDb(), db::fenResultLayout("fen12"));
    db::ops::createTableWhenMissing(f.mainDb(), db::ossResultLayout("oss12"));
    f.ana->switchExamType(ExamType::Fen);
    f.click("Command45(0)");
    f.state().exam(ExamType::Fen).examNo = "20";

    f.dialogs.answerInput(" 12 ");
    f.ana->runOpener(app::opener::DeleteExam);
    EXPECT_EQ(f.dialogs.count(), 1); // the question only
    EXPECT_FALSE(f.mainDb()->tableExists("fen12"));
    EXPECT_FALSE(f.mainDb()->tableExists("Konu12"));
    EXPECT_FALSE(f.mainDb()->tableExists("Madde12"));
    EXPECT_FALSE(hasExamRow(f.mainDb(), "sabit1", "12"));
    EXPECT_FALSE(hasExamRow(f.mainDb(), "cevap1", "12"));
    EXPECT_EQ(f.ana->staLabel()->text(), "12 numaralı sınav silindi.");
    EXPECT_FALSE(f.ana->panelLock().isLocked());
    // The ÖSS exam of that number and the current Fen exam stay.
    EXPECT_TRUE(f.mainDb()->tableExists("oss12"));
    EXPECT_TRUE(hasExamRow(f.mainDb(), "sabit", "12"));
    EXPECT_TRUE(hasExamRow(f.mainDb(), "sabit1", "20"));
    // The shared recordsets still work.
    EXPECT_TRUE(exams::seekExamRow(f.state().rs.Sabit1Rs.get(), "S_NO", "20"));

    // A later exam of the number starts without the old topic map.
    f.state().exam(ExamType::Fen).examNo.clear();
    ASSERT_TRUE(exams::confirmExamNumber(f.state(), ExamType::Fen, "12"));
    EXPECT_EQ(rowCount(f.mainDb(), "Konu12"), 0);
}

TEST(DeleteExam, RefusesTheCurrentExamAndReportsUnknownAndInvalidNumbers)
{
    ExamFixture f;
    addExam(f.mainDb(), "sabit2", "cevap2", "7");
    f.ana->switchExamType(ExamType::Ygs);
    f.click("Command45(0)");
    f.state().exam(ExamType::Ygs).examNo = "7";
    struct Case
    {
        const char* answer;
        const char* message; // nullptr: nothing shown after the question
    };
    const Case cases[] = {
        {" 7  ", "Şu an aktif olan dosyayı silmeye çalıştınız.\nSınav No Değiştirdikten sonra deneyiniz."},
        {"8", "8 numaralı sınav bulunamadı."},
        {"7a", nullptr}, // invalid: the number message
        {"", nullptr},   // cancelled
    };
    for (const Case& c : cases) {
        f.dialogs.clear();
        f.dialogs.answerInput(QString::fromUtf8(c.answer));
        f.ana->runOpener(app::opener::DeleteExam);
        if (c.message) {
            EXPECT_EQ(f.dialogs.lastText(), QString::fromUtf8(c.message)) << c.answer;
        }
        EXPECT_TRUE(hasExamRow(f.mainDb(), "sabit2", "7")) << c.answer;
        EXPECT_TRUE(hasExamRow(f.mainDb(), "cevap2", "7")) << c.answer;
        EXPECT_FALSE(f.ana->panelLock().isLocked()) << c.answer;
    }
    EXPECT_EQ(f.dialogs.count(), 1); // the empty answer shows nothing more
}

TEST(DeleteExam, DbsExamLeavesTheMainDatabaseAlone)
{
    ExamFixture f;
    addExam(f.dbsDb(), "sabit", "Cevap", "4");
    addRow(f.dbsDb(), "PuanTablo", {{"s_no", "4"}, {"A", "1"}});
    addRow(f.dbsDb(), "PuanTablo", {{"s_no", "5"}, {"A", "2"}});
    db::ops::createTableWhenMissing(f.dbsDb(), db::dbsResultLayout("oss4"));
    db::ops::createTableWhenMissing(f.mainDb(), db::ossResultLayout("oss4"));
    db::CreateKonuDTable(f.dbsDb(), "4");

    const exams::DeleteResult result = exams::deleteExam(f.state(), ExamType::Dbs, "4");
    EXPECT_EQ(result.outcome, exams::DeleteOutcome::Deleted);
    EXPECT_FALSE(f.dbsDb()->tableExists("oss4"));
    EXPECT_FALSE(f.dbsDb()->tableExists("KonuD4"));
    EXPECT_FALSE(hasExamRow(f.dbsDb(), "sabit", "4"));
    EXPECT_EQ(rowCount(f.dbsDb(), "PuanTablo"), 1);
    EXPECT_TRUE(f.mainDb()->tableExists("oss4"));
}

TEST(Compaction, CompactsBothRotatesTheOldFilesAndBacksUpIntoTheChosenFolder)
{
    ExamFixture f;
    addExam(f.mainDb(), "sabit", "Cevap", "12");
    addExam(f.dbsDb(), "sabit", "Cevap", "3");
    leaveFreePages(f.mainDb());
    QFile::copy(f.folder.file("kbr.mdb"), f.folder.file("osskemo.mdb")); // leftover of a broken run
    const QString live = f.folder.file("kbr.mdb");
    TempFolder backup;

    f.dialogs.answerFolder(backup.path());
    f.ana->runOpener(app::opener::CompactAndBackUp);
    EXPECT_EQ(f.dialogs.count(), 1) << f.dialogs.lastText().toStdString();
    EXPECT_EQ(f.ana->staLabel()->text(), "Dosya Düzenleme işlemi tamamlandı.");
    EXPECT_FALSE(f.ana->panelLock().isLocked());

    // The old file, kept as ossyedek.mdb, still holds the free pages.
    EXPECT_LT(QFileInfo(live).size(), QFileInfo(f.folder.file("ossyedek.mdb")).size());
    EXPECT_TRUE(QFileInfo::exists(f.folder.file("ossyedek.mdb")));
    EXPECT_TRUE(QFileInfo::exists(f.folder.file("dbsyedek.mdb")));
    EXPECT_FALSE(QFileInfo::exists(f.folder.file("osskemo.mdb")));
    for (const char* name : {"kbr.mdb", "dbs.mdb"}) {
        dao::Database copy;
        ASSERT_TRUE(copy.open(backup.file(name))) << name;
    }
    dao::Database copy;
    ASSERT_TRUE(copy.open(backup.file("kbr.mdb")));
    EXPECT_TRUE(hasExamRow(&copy, "sabit", "12"));
    copy.close();
    EXPECT_TRUE(QDir(backup.path()).entryList(QDir::Hidden | QDir::Files).size() == 2);

    // Everything is open again, on the compacted files.
    EXPECT_TRUE(f.state().unsetRecordsets().isEmpty()) << f.state().unsetRecordsets().join(",").toStdString();
    EXPECT_TRUE(exams::seekExamRow(f.state().rs.SabitRs.get(), "S_NO", "12"));
    EXPECT_TRUE(exams::seekExamRow(f.state().rs.SabitDbsRs.get(), "S_NO", "3"));
    ASSERT_TRUE(exams::confirmExamNumber(f.state(), ExamType::Oss, "12"));
    EXPECT_TRUE(f.state().exam(ExamType::Oss).details.constantsFound);

    // A second run: the old copies are those the first run compacted.
    f.dialogs.clear();
    f.dialogs.answerFolder(""); // no backup this time
    f.ana->runOpener(app::opener::CompactAndBackUp);
    EXPECT_EQ(f.ana->staLabel()->text(), "Dosya Düzenleme işlemi tamamlandı.");
    dao::Database old;
    ASSERT_TRUE(old.open(f.folder.file("ossyedek.mdb")));
    EXPECT_TRUE(hasExamRow(&old, "sabit", "12"));
}

TEST(Compaction, AFileHeldElsewhereOrDamagedStaysAsItWas)
{
    ExamFixture f;
    addExam(f.mainDb(), "sabit", "Cevap", "12");
    // Another program has dbs.mdb open: said at once; stopping there leaves both
    // files as they were.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(f.folder.file("dbs.mdb").toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr),
              SQLITE_OK);
    f.dialogs.answer(ui::Answer::Retry).answer(ui::Answer::Cancel);
    QElapsedTimer clock;
    clock.start();
    f.ana->runOpener(app::opener::CompactAndBackUp);
    // Waiting out the database's busy time (5 s) at each of the two tries would take
    // 10 s or more; the bound leaves room for a loaded machine.
    EXPECT_LT(clock.elapsed(), 9000);
    EXPECT_EQ(f.ana->staLabel()->text(), "Dosya Düzenleme işlemi yapılmadı.");
    ASSERT_EQ(f.dialogs.count(), 2);
    EXPECT_EQ(f.dialogs.lastText(), "dbs.mdb başka bir program tarafından kullanılıyor.\n"
                                    "O programı kapatıp Yeniden Dene düğmesine basınız; Dosya Düzenleme'den "
                                    "vazgeçmek için İptal düğmesine basınız.");
    EXPECT_EQ(f.dialogs.log()[0].buttons, ui::Buttons::RetryCancel);
    EXPECT_FALSE(QFileInfo::exists(f.folder.file("ossyedek.mdb")));
    EXPECT_FALSE(QFileInfo::exists(f.folder.file("dbsyedek.mdb")));
    EXPECT_TRUE(exams::seekExamRow(f.state().rs.SabitRs.get(), "S_NO", "12"));
    EXPECT_TRUE(f.state().unsetRecordsets().isEmpty());
    EXPECT_FALSE(f.ana->panelLock().isLocked());
    // The compaction itself never replaces a file that is open elsewhere: in another
    // program, or in a window of this one (which the box above would not let close).
    exams::releaseDatabases(f.state());
    QString error;
    EXPECT_FALSE(exams::compactDatabase(f.folder.path(), "dbs.mdb", "dbsyedek.mdb", &error));
    EXPECT_EQ(error, "dbs.mdb düzenlenemedi: dosya başka bir program tarafından kullanılıyor.");
    sqlite3_close(other);
    {
        dao::Database window;
        ASSERT_TRUE(window.open(f.folder.file("dbs.mdb")));
        f.dialogs.clear();
        f.dialogs.answerFolder("");
        f.ana->runOpener(app::opener::CompactAndBackUp);
        EXPECT_EQ(f.dialogs.count(), 2) << f.dialogs.texts().join("|").toStdString(); // no Retry box
        EXPECT_TRUE(f.dialogs.log()[1].text.contains(
            "dbs.mdb düzenlenemedi: dosya programın başka bir penceresinde açık"))
            << f.dialogs.log()[1].text.toStdString();
        EXPECT_FALSE(QFileInfo::exists(f.folder.file("dbsyedek.mdb")));
    }

    // A damaged file is not replaced by anything.
    TempFolder broken;
    const QByteArray junk("this is not a database, only some bytes that stand in its place");
    ASSERT_TRUE(writeBytes(broken.file("kbr.mdb"), junk));
    error.clear();
    EXPECT_FALSE(exams::compactDatabase(broken.path(), "kbr.mdb", "ossyedek.mdb", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readBytes(broken.file("kbr.mdb")), junk);
    EXPECT_FALSE(QFileInfo::exists(broken.file("ossyedek.mdb")));
    EXPECT_FALSE(QFileInfo::exists(broken.file("osskemo.mdb")));
}

TEST(Backup, RefusesTheProgramFolderAndAMissingFolder)
{
    ExamFixture f;
    const QByteArray before = readBytes(f.folder.file("dbs.mdb"));
    f.dialogs.answerFolder(f.folder.path());
    f.ana->runOpener(app::opener::CompactAndBackUp);
    EXPECT_EQ(f.ana->staLabel()->text(), "Dosya düzenlendi ancak yedek alınamadı.");
    EXPECT_TRUE(f.dialogs.lastText().contains("Dosya düzenlendi ancak yedek alınamadı"));
    dao::Database live;
    EXPECT_TRUE(live.open(f.folder.file("kbr.mdb")));
    live.close();

    QString error;
    EXPECT_FALSE(exams::backUpDatabases(f.folder.path(), f.folder.file("yok/klasör"), &error));
    EXPECT_FALSE(error.isEmpty());
}

namespace {

// A backup of the fixture's databases holding ÖSS exam 12 and DBS exam 3, then
// live data changed after it: exam 12 deleted, exam 40 added.
struct RestoreFixture : ExamFixture
{
    TempFolder backup;

    RestoreFixture()
    {
        addExam(mainDb(), "sabit", "Cevap", "12");
        addExam(dbsDb(), "sabit", "Cevap", "3");
        QString error;
        EXPECT_TRUE(exams::backUpDatabases(folder.path(), backup.path(), &error)) << error.toStdString();
        EXPECT_EQ(exams::deleteExam(state(), ExamType::Oss, "12").outcome, exams::DeleteOutcome::Deleted);
        addExam(mainDb(), "sabit", "Cevap", "40");
        addExam(dbsDb(), "sabit", "Cevap", "41");
        ana->switchExamType(ExamType::Oss);
        click("Command45(0)");
    }

    void expectLiveDataAsChanged()
    {
        EXPECT_FALSE(hasExamRow(mainDb(), "sabit", "12"));
        EXPECT_TRUE(hasExamRow(mainDb(), "sabit", "40"));
        EXPECT_TRUE(hasExamRow(dbsDb(), "sabit", "41"));
        EXPECT_TRUE(state().unsetRecordsets().isEmpty());
        EXPECT_TRUE(exams::seekExamRow(state().rs.SabitRs.get(), "S_NO", "40"));
    }
};

} // namespace

TEST(Restore, ReplacesBothDatabasesAndReopensEverything)
{
    RestoreFixture f;
    f.state().exam(ExamType::Oss).examNo = "12";
    f.dialogs.answerFolder(f.backup.path());
    f.ana->runOpener(app::opener::RestoreBackup);
    EXPECT_EQ(f.dialogs.count(), 1) << f.dialogs.lastText().toStdString();
    // The pair replaced is kept in the program folder, and the status text says where.
    EXPECT_EQ(f.ana->staLabel()->text(), "Yedekten geri yükleme tamamlandı. Önceki veri dosyaları " +
                                             f.folder.path() + " klasöründe: kbr_eski.mdb, dbs_eski.mdb.");
    {
        dao::Database keptMain, keptDbs;
        ASSERT_TRUE(keptMain.open(f.folder.file("kbr_eski.mdb")));
        ASSERT_TRUE(keptDbs.open(f.folder.file("dbs_eski.mdb")));
        EXPECT_TRUE(hasExamRow(&keptMain, "sabit", "40"));
        EXPECT_FALSE(hasExamRow(&keptMain, "sabit", "12"));
        EXPECT_TRUE(hasExamRow(&keptDbs, "sabit", "41"));
    }
    EXPECT_FALSE(f.ana->panelLock().isLocked());
    EXPECT_TRUE(hasExamRow(f.mainDb(), "sabit", "12"));
    EXPECT_FALSE(hasExamRow(f.mainDb(), "sabit", "40"));
    EXPECT_FALSE(hasExamRow(f.dbsDb(), "sabit", "41"));
    EXPECT_TRUE(f.state().unsetRecordsets().isEmpty());
    EXPECT_TRUE(exams::seekExamRow(f.state().rs.SabitRs.get(), "S_NO", "12"));
    EXPECT_TRUE(exams::seekExamRow(f.state().rs.CevapDbsRs.get(), "S_No", "3"));
    // The current exam's details come from the restored rows.
    EXPECT_TRUE(f.state().exam(ExamType::Oss).details.constantsFound);
    // Nothing is left behind in the program folder.
    const QStringList files = QDir(f.folder.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_FALSE(files.join(",").contains(".geri")) << files.join(",").toStdString();
    EXPECT_FALSE(files.join(",").contains(".eski")) << files.join(",").toStdString();
}

TEST(Restore, ABrokenOrIncompleteBackupLeavesTheLiveDataAsItWas)
{
    struct Case
    {
        const char* name;
        std::function<void(const QString& folder)> spoil;
    };
    const Case cases[] = {
        {"damaged dbs.mdb",
         [](const QString& folder) {
             QFile file(QDir(folder).filePath("dbs.mdb"));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write(QByteArray(3000, 'x'));
         }},
        {"no dbs.mdb", [](const QString& folder) { QFile::remove(QDir(folder).filePath("dbs.mdb")); }},
        {"the two swapped",
         [](const QString& folder) {
             const QDir dir(folder);
             QFile::rename(dir.filePath("kbr.mdb"), dir.filePath("x"));
             QFile::rename(dir.filePath("dbs.mdb"), dir.filePath("kbr.mdb"));
             QFile::rename(dir.filePath("x"), dir.filePath("dbs.mdb"));
         }},
    };
    for (const Case& c : cases) {
        RestoreFixture f;
        c.spoil(f.backup.path());
        const QByteArray kbrBefore = readBytes(f.folder.file("kbr.mdb"));
        f.dialogs.answerFolder(f.backup.path());
        f.ana->runOpener(app::opener::RestoreBackup);
        EXPECT_EQ(f.ana->staLabel()->text(), "Yedekten geri yükleme yapılamadı.") << c.name;
        EXPECT_TRUE(f.dialogs.lastText().contains("Yedek geri yüklenemedi")) << c.name;
        EXPECT_FALSE(f.ana->panelLock().isLocked()) << c.name;
        f.expectLiveDataAsChanged();
        EXPECT_EQ(readBytes(f.folder.file("kbr.mdb")), kbrBefore) << c.name;
    }
}

TEST(Restore, CancelAndTheProgramFolderChangeNothing)
{
    RestoreFixture f;
    f.dialogs.answerFolder("");
    f.ana->runOpener(app::opener::RestoreBackup);
    EXPECT_EQ(f.dialogs.count(), 1);
    EXPECT_EQ(f.ana->staLabel()->text(), "Yedekten geri yükleme yapılmadı.");
    f.expectLiveDataAsChanged();

    f.dialogs.clear();
    f.dialogs.answerFolder(f.folder.path());
    f.ana->runOpener(app::opener::RestoreBackup);
    EXPECT_EQ(f.ana->staLabel()->text(), "Yedekten geri yükleme yapılamadı.");
    f.expectLiveDataAsChanged();
}

// The status text of a finished task belongs to the exam it was done in: choosing
// an exam (here of another type) clears it, as the other work areas clear theirs.
TEST(DeleteExam, StatusTextGoesWhenAnotherExamIsChosen)
{
    ExamFixture f;
    addExam(f.mainDb(), "sabit", "Cevap", "3");
    addExam(f.mainDb(), "sabit2", "cevap2", "5");
    f.confirmTyped(ExamType::Oss, "7");
    f.dialogs.answerInput("3");
    f.ana->runOpener(app::opener::DeleteExam);
    ASSERT_EQ(f.ana->staLabel()->text(), "3 numaralı sınav silindi.");

    f.confirmTyped(ExamType::Ygs, "5");
    EXPECT_EQ(f.state().exam(ExamType::Ygs).examNo, "5");
    EXPECT_EQ(f.ana->staLabel()->text(), "");
}

// The exam openers need only the host interface: they run against a fake host,
// with the panels locked while they work and given back on every outcome.
TEST(DeleteExam, RunsAgainstAnyHost)
{
    TempFolder folder;
    FakeHost host(openedState(folder));
    ui::ScriptedDialogs dialogs;
    addExam(host.state().MainDb.get(), "sabit2", "cevap2", "4");
    host.state().checkedExamType = ExamType::Ygs;
    app::OpenerRegistry openers;
    exams::registerExamOpeners(openers);
    host.openers = &openers;

    const struct
    {
        const char* answer;
        const char* status; // nullptr: no status text
    } cases[] = {{"", nullptr}, {"12345", nullptr}, {"9", nullptr}, {"4", "4 numaralı sınav silindi."}};
    for (const auto& c : cases) {
        host.statusTexts.clear();
        dialogs.answerInput(c.answer);
        EXPECT_TRUE(host.runOpener(app::opener::DeleteExam));
        EXPECT_EQ(host.statusText(), c.status ? QString::fromUtf8(c.status) : QString()) << c.answer;
        EXPECT_TRUE(host.panelsEnabled()) << c.answer;
        EXPECT_EQ(dialogs.log().first().kind, ui::ScriptedDialogs::Kind::Input);
    }
    EXPECT_FALSE(hasExamRow(host.state().MainDb.get(), "sabit2", "4"));
    EXPECT_FALSE(host.panelLock().isLocked());
}

// The data controls bound to the databases are closed for the run and read the
// compacted file afterwards; the Database objects others point at stay valid.
TEST(Compaction, ReleasesAndReopensTheDataControls)
{
    ExamFixture f;
    addExam(f.mainDb(), "sabit2", "cevap2", "5");
    dao::Database* mainDb = f.mainDb();
    auto* control = new ui::DataControl(f.ana->workArea());
    control->setDatabase(mainDb);
    control->setRecordSource("cevap2");
    f.state().registerDataControl(control);
    ASSERT_TRUE(control->refresh());
    ASSERT_EQ(control->recordCount(), 1);

    exams::ReleasedHold hold = exams::releaseDatabases(f.state());
    EXPECT_FALSE(control->isOpen());
    EXPECT_FALSE(mainDb->isOpen());
    EXPECT_FALSE(QFileInfo::exists(f.folder.file("kbr.mdb-wal")));
    EXPECT_EQ(exams::compactBothDatabases(f.folder.path()), QStringList());
    QString error;
    ASSERT_TRUE(exams::reopenDatabases(f.state(), hold, &error)) << error.toStdString();
    EXPECT_EQ(f.mainDb(), mainDb);
    EXPECT_TRUE(control->isOpen());
    EXPECT_EQ(control->recordCount(), 1);
    EXPECT_EQ(control->value("S_No").toString(), "5");
}

// A backup that fails half-way leaves the older copies in the folder as they were.
TEST(Backup, AFailedBackupKeepsTheOlderCopies)
{
    ExamFixture f;
    TempFolder source;
    TempFolder target;
    {
        dao::Database kbr;
        ASSERT_TRUE(kbr.open(f.folder.file("kbr.mdb")));
        ASSERT_TRUE(kbr.compactInto(source.file("kbr.mdb"))); // no dbs.mdb beside it
    }
    const QByteArray older("an older backup");
    ASSERT_TRUE(writeBytes(target.file("kbr.mdb"), older));
    QString error;
    EXPECT_FALSE(exams::backUpDatabases(source.path(), target.path(), &error));
    EXPECT_TRUE(error.startsWith("dbs.mdb")) << error.toStdString();
    EXPECT_EQ(readBytes(target.file("kbr.mdb")), older);
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"kbr.mdb"}));
}

// ---- kills between the renames, a "-wal" beside the backup, full disks

// A restore or a backup between the two folders the environment names (program
// folder, backup folder), stopped where the parent test says.
TEST(ChildProcess, RestoreOrBackupInTheFoldersOfTheEnvironment)
{
    const QString folders = childFolder();
    if (folders.isEmpty())
        GTEST_SKIP() << "only run as the child of a test that stops it";
    const QStringList parts = folders.split('\n');
    ASSERT_EQ(parts.size(), 3);
    QString error;
    if (parts[2] == "restore")
        exams::restoreDatabases(parts[0], parts[1], &error);
    else
        exams::backUpDatabases(parts[0], parts[1], &error);
}

TEST(Restore, AKillBetweenTheRenamesIsCompletedByTheNextStart)
{
    // Before the marker, right after it, and between the two renames.
    for (const char* point : {"staged", "marked", "moved 1"}) {
        SCOPED_TRACE(point);
        {
            RestoreFixture f;
            f.ana.reset(); // the program has ended: no connection left
            ASSERT_EQ(runChildStoppedAt("RestoreOrBackupInTheFoldersOfTheEnvironment",
                                        f.folder.path() + '\n' + f.backup.path() + "\nrestore", point),
                      9);
            // The next start: both files come from the backup.
            app::OpenerRegistry openers;
            app::StartOptions options;
            options.showWindow = false;
            options.showLysNotice = [](app::LysNotice& notice) { notice.close(); };
            auto ana = app::startProgram(f.folder.path(), &openers, options);
            ASSERT_NE(ana, nullptr) << f.dialogs.texts().join("|").toStdString();
            dao::Database* main = ana->state().MainDb.get();
            dao::Database* dbs = ana->state().DbsDb.get();
            const bool restored = hasExamRow(main, "sabit", "12");
            // Before the marker the switch has not begun: neither file changed; once the
            // marker is written, both change.
            EXPECT_EQ(restored, std::string(point) != "staged");
            EXPECT_EQ(hasExamRow(main, "sabit", "40"), !restored);
            EXPECT_EQ(hasExamRow(dbs, "sabit", "41"), !restored);
            EXPECT_TRUE(hasExamRow(dbs, "sabit", "3"));
            EXPECT_FALSE(dao::fileSwitchPending(f.folder.path()));
        }
    }
}

TEST(Backup, AKillBetweenTheRenamesLeavesAPairThatBelongsTogether)
{
    RestoreFixture f; // its backup folder holds exam 12; the live data has exam 40
    exams::releaseDatabases(f.state());
    ASSERT_EQ(runChildStoppedAt("RestoreOrBackupInTheFoldersOfTheEnvironment",
                                f.folder.path() + '\n' + f.backup.path() + "\nbackup", "moved 1"),
              9);
    // A restore from the folder completes the backup first: both files are new.
    QString error;
    ASSERT_TRUE(exams::restoreDatabases(f.folder.path(), f.backup.path(), &error)) << error.toStdString();
    ASSERT_TRUE(exams::reopenDatabases(f.state(), {}, &error)) << error.toStdString();
    EXPECT_FALSE(dao::fileSwitchPending(f.backup.path()));
    f.expectLiveDataAsChanged();
}

TEST(Restore, ChangesHeldInTheBackupsWalFileAreRestored)
{
    RestoreFixture f;
    // A backup whose last change is still in its "-wal" file: exam 77 added by a
    // connection that was open when the files were copied.
    TempFolder copied;
    {
        dao::Database writer;
        ASSERT_TRUE(writer.open(f.backup.file("kbr.mdb")));
        ASSERT_TRUE(writer.execute("PRAGMA wal_autocheckpoint=0"));
        addExam(&writer, "sabit", "Cevap", "77");
        ASSERT_GT(QFileInfo(f.backup.file("kbr.mdb-wal")).size(), 0);
        for (const char* name : {"kbr.mdb", "kbr.mdb-wal", "dbs.mdb"})
            ASSERT_TRUE(QFile::copy(f.backup.file(name), copied.file(name))) << name;
    }
    f.dialogs.answerFolder(copied.path());
    f.ana->runOpener(app::opener::RestoreBackup);
    EXPECT_TRUE(f.ana->staLabel()->text().startsWith("Yedekten geri yükleme tamamlandı."))
        << f.dialogs.texts().join("|").toStdString();
    EXPECT_TRUE(hasExamRow(f.mainDb(), "sabit", "77"));
    EXPECT_TRUE(hasExamRow(f.mainDb(), "sabit", "12"));
    // The folder was picked with the folder chooser.
    EXPECT_EQ(f.dialogs.log()[0].kind, ui::ScriptedDialogs::Kind::Folder);
    EXPECT_EQ(f.dialogs.log()[0].title, exams::restoreFolderTitle());
}

TEST(Backup, AFullDiskIsNamedAndTheOlderCopiesStay)
{
    ExamFixture f;
    TempFolder target;
    const QByteArray older("an older backup");
    ASSERT_TRUE(writeBytes(target.file("kbr.mdb"), older));
    {
        DiskFaults faults;
        faults.fullDisk(target.path());
        f.dialogs.answerFolder(target.path());
        f.ana->runOpener(app::opener::CompactAndBackUp);
    }
    EXPECT_EQ(f.ana->staLabel()->text(), "Dosya düzenlendi ancak yedek alınamadı.");
    EXPECT_TRUE(f.dialogs.lastText().endsWith("kbr.mdb: disk dolu")) << f.dialogs.lastText().toStdString();
    EXPECT_EQ(f.dialogs.log()[0].kind, ui::ScriptedDialogs::Kind::Folder);
    EXPECT_EQ(f.dialogs.log()[0].title, exams::backupFolderTitle());
    EXPECT_EQ(readBytes(target.file("kbr.mdb")), older);
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"kbr.mdb"}));

    // A restore onto a full disk says so and leaves the live data whole.
    RestoreFixture r;
    {
        DiskFaults faults;
        faults.fullDisk(r.folder.path());
        r.dialogs.answerFolder(r.backup.path());
        r.ana->runOpener(app::opener::RestoreBackup);
    }
    EXPECT_EQ(r.ana->staLabel()->text(), "Yedekten geri yükleme yapılamadı.");
    EXPECT_TRUE(r.dialogs.lastText().endsWith("kbr.mdb: disk dolu")) << r.dialogs.lastText().toStdString();
    r.expectLiveDataAsChanged();
}
