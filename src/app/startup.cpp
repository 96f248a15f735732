/*
 * Starts the program in its folder, in a fixed order. First it completes any work a cut-short run
 * left behind, then builds a new installation when neither database exists, and waits while
 * another program holds a database. After that it opens both databases and their recordset groups,
 * reads sinav.ini and hands the text it leaves to the LYS notice, then builds the main window. A
 * mark file tracks a new installation until its pictures are written. TerminationWatch turns
 * SIGTERM, SIGHUP and SIGINT into a byte on a socket pair, which the event loop reads before
 * calling the main window's endSession.
 */
#include "app/startup.h"

#include "app/ana.h"
#include "app/chartpictures.h"
#include "app/lyssor.h"
#include "app/settings.h"
#include "app/theme.h"
#include "db/schema.h"
#include "platform/dao/dbfiles.h"
#include "platform/ui/dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <sqlite3.h>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace kuta::app {

// The option wins over the environment value, which wins over the home default. Example:
// "/a/b/../c/" becomes "/a/c", and a relative value is resolved against the current folder.
QString programFolderFor(const QString& folderOption, const QString& environmentValue)
{
    QString folder = folderOption;
    if (folder.isEmpty())
        folder = environmentValue;
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.local/share/kuta");
    return QDir::cleanPath(QDir(folder).absolutePath());
}

// mkpath also succeeds when the folder already exists. After setCurrent, relative paths resolve
// against the program folder.
bool prepareProgramFolder(const QString& folder, QString* error)
{
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Program klasörü oluşturulamadı: %1").arg(folder);
        return false;
    }
    if (!QDir::setCurrent(folder)) {
        if (error)
            *error = QStringLiteral("Program klasörüne geçilemedi: %1").arg(folder);
        return false;
    }
    return true;
}

// Only the presence of the files counts: a folder with just one of the two, or with an unreadable
// kbr.mdb, is not new.
bool isNewInstallation(const QString& folder)
{
    const QDir dir(folder);
    return !QFileInfo::exists(dir.filePath(QStringLiteral("kbr.mdb"))) &&
           !QFileInfo::exists(dir.filePath(QStringLiteral("dbs.mdb")));
}

namespace {

// Present from the start of a new installation until its pictures are in place.
const QString InstallationMark = QStringLiteral(".kuta-kurulum");

// The mark is an empty file. flush fails when the data can't be written, which shows that the
// folder is not writable.
bool writeInstallationMark(const QString& folder)
{
    QFile mark(QDir(folder).filePath(InstallationMark));
    return mark.open(QIODevice::WriteOnly | QIODevice::Truncate) && mark.flush();
}

// The mark is removed even when a picture failed, and only after both picture steps. A run that
// stops earlier therefore leaves the mark behind for finishInterruptedWork.
void completeInstallation(const QString& folder)
{
    // The pictures are a comfort, not a condition: a picture that can't be written
    // leaves its background empty, and the mail sends its chart pictures from within.
    installBuiltInThemes(folder);
    installChartPictures(folder);
    QFile::remove(QDir(folder).filePath(InstallationMark));
}

} // namespace

// The mark is written before the databases. If it can't be written, nothing is created and the
// message names the folder.
bool setUpNewInstallation(const QString& folder, QString* error)
{
    if (!writeInstallationMark(folder)) {
        if (error)
            *error =
                QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(folder),
                                             dao::fileWriteProblem(QDir(folder).filePath(InstallationMark),
                                                                   QStringLiteral("klasöre yazılamıyor")));
        return false;
    }
    if (!db::createNewInstallation(folder, error))
        return false;
    dao::stopPoint("databases installed");
    completeInstallation(folder);
    return true;
}

// When the mark exists but the databases do not, the folder still counts as new. startProgram then
// runs setUpNewInstallation again, which rewrites the mark.
bool finishInterruptedWork(const QString& folder, QString* error)
{
    if (!dao::finishFileSwitch(folder, error))
        return false;
    // An installation whose databases are in place but whose pictures may not be.
    if (QFileInfo::exists(QDir(folder).filePath(InstallationMark)) && !isNewInstallation(folder))
        completeInstallation(folder);
    return true;
}

// Every retry checks all paths again, and only file names are listed. When no file is held, it
// returns true without showing a box. Any answer other than Retry stops.
bool askWhileFilesInUse(QWidget* parent, const QStringList& paths, bool (*held)(const QString&),
                        const QString& stopText)
{
    for (;;) {
        QStringList names;
        for (const QString& path : paths)
            if (held(path))
                names << QFileInfo(path).fileName();
        if (names.isEmpty())
            return true;
        const QString text =
            QStringLiteral("%1 başka bir program tarafından kullanılıyor.\r"
                           "O programı kapatıp Yeniden Dene düğmesine basınız; %2 İptal düğmesine basınız.")
                .arg(names.join(QStringLiteral(", ")), stopText);
        if (ui::msgBox(parent, text, ui::Buttons::RetryCancel, ui::Icon::Warning) != ui::Answer::Retry)
            return false;
    }
}

namespace {

// Only the first failure is recorded, because *problem is written only while it is empty; with
// both opens failing, kbr.mdb's cause is kept. A database that fails to open gives null.
std::unique_ptr<dao::Database> openDatabase(const QString& folder, const QString& name, QString* problem)
{
    const QString path = QDir(folder).filePath(name);
    auto db = std::make_unique<dao::Database>();
    if (!db->open(path)) {
        if (problem && problem->isEmpty())
            *problem = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path),
                                                    dao::fileProblem(path, db->lastError()));
        return nullptr;
    }
    return db;
}

// sqlite3_db_readonly returns 1 only for a read-only "main"; a null or closed database does not
// count here.
bool readOnly(const dao::Database* db)
{
    return db && db->isOpen() && sqlite3_db_readonly(db->handle(), "main") == 1;
}

// The core tables that could not be opened, by database, with what the database
// last reported (a table the schema steps could not create says why).
QString missingTablesProblem(const AppState& state)
{
    // Each missing entry has the form "file:table". Example: "kbr.mdb:X" adds X to the kbr.mdb
    // line. The cause appended is the database's last error, else "disk dolu" when the disk is
    // full, else nothing; the lines are joined with "\r".
    QStringList lines;
    const QStringList missing = db::missingSharedTables(state.MainDb.get(), state.DbsDb.get());
    for (auto [db, name] : {std::pair{state.MainDb.get(), QStringLiteral("kbr.mdb")},
                            std::pair{state.DbsDb.get(), QStringLiteral("dbs.mdb")}}) {
        QStringList tables;
        for (const QString& entry : missing)
            if (entry.startsWith(name + u':'))
                tables << entry.mid(name.size() + 1);
        if (tables.isEmpty())
            continue;
        QString line = QStringLiteral("%1: eksik tablolar: %2")
                           .arg(QDir::toNativeSeparators(QDir(state.programFolder).filePath(name)),
                                tables.join(QStringLiteral(", ")));
        if (db && !db->lastError().isEmpty())
            line += QStringLiteral(" (%1)").arg(db->lastError());
        else if (dao::diskFull(state.programFolder))
            line += QStringLiteral(" (disk dolu)");
        lines << line;
    }
    return lines.join(QStringLiteral("\r"));
}

// Opens the recordsets of one group; true when every open succeeded.
bool openGroup(AppState& state, RecordsetGroup group)
{
    // Every entry of the group is tried, even after a failure. Its member is overwritten, with
    // null on failure, so it never keeps an earlier recordset. A null database also gives null.
    bool allOpen = true;
    for (const auto& entry : sharedRecordsetTable()) {
        if (entry.group != group)
            continue;
        dao::Database* db = entry.db == WhichDb::Main ? state.MainDb.get() : state.DbsDb.get();
        auto rs = db ? db->openTable(entry.table) : nullptr;
        if (!rs)
            allOpen = false;
        state.rs.*entry.member = std::move(rs);
    }
    return allOpen;
}

} // namespace

// Both databases are opened before anything is checked, so `opening` holds the first open failure.
// The read-only check comes before the schema steps so that no step writes first.
LoadResult openSharedState(AppState& state, QString* problem)
{
    const QString folder = state.programFolder;
    QString opening;
    state.MainDb = openDatabase(folder, QStringLiteral("kbr.mdb"), &opening);
    state.DbsDb = openDatabase(folder, QStringLiteral("dbs.mdb"), &opening);
    // A database that opened for reading only would take none of the work's writes.
    for (auto [db, name] : {std::pair{state.MainDb.get(), QStringLiteral("kbr.mdb")},
                            std::pair{state.DbsDb.get(), QStringLiteral("dbs.mdb")}}) {
        if (readOnly(db)) {
            if (problem)
                *problem = QStringLiteral("%1: dosya salt okunur; yazılamıyor")
                               .arg(QDir::toNativeSeparators(QDir(folder).filePath(name)));
            return LoadResult::ReadOnly;
        }
    }

    // Runs before the groups are opened, so tables these steps create are there to open.
    db::runStartupSchemaSteps(state.MainDb.get(), state.DbsDb.get());

    // The tolerant group's result is ignored, so its members may stay null.
    openGroup(state, RecordsetGroup::Tolerant);
    if (!openGroup(state, RecordsetGroup::Core)) {
        if (problem)
            *problem = opening.isEmpty() ? missingTablesProblem(state) : opening;
        return LoadResult::CoreTableMissing;
    }
    // A failed work group still ends as Loaded, after the student table is created in dbs.mdb.
    if (!openGroup(state, RecordsetGroup::Work))
        db::CreateOgrenciTable(state.DbsDb.get());
    return LoadResult::Loaded;
}

std::unique_ptr<Ana> startProgram(const QString& folder, OpenerRegistry* openers, const StartOptions& options)
{
    QString unfinished;
    // Runs before the new-installation check, so a half-done switch of data files is settled
    // before the folder is judged new.
    if (!finishInterruptedWork(folder, &unfinished)) {
        ui::msgBox(nullptr, QStringLiteral("Yarım kalan bir işlem tamamlanamadı.\r%1").arg(unfinished),
                   ui::Buttons::Ok, ui::Icon::Critical);
        return nullptr;
    }
    if (isNewInstallation(folder)) {
        QString error;
        if (!setUpNewInstallation(folder, &error)) {
            ui::msgBox(nullptr, QStringLiteral("Yeni veri dosyaları oluşturulamadı.\r%1").arg(error),
                       ui::Buttons::Ok, ui::Icon::Critical);
            return nullptr;
        }
    }

    // Another program holding a database would make every step of the start wait
    // for it: the user hears of it at once instead.
    const QDir dir(folder);
    if (!askWhileFilesInUse(
            nullptr, {dir.filePath(QStringLiteral("kbr.mdb")), dir.filePath(QStringLiteral("dbs.mdb"))},
            [](const QString& path) { return dao::lockedByAnother(path); },
            QStringLiteral("programı kapatmak için")))
        return nullptr;

    auto state = std::make_unique<AppState>();
    state->programFolder = folder;
    QString problem;
    // On either failure, everything opened is closed before the message appears.
    switch (openSharedState(*state, &problem)) {
    case LoadResult::Loaded: break;
    case LoadResult::CoreTableMissing:
        state->closeAll();
        ui::msgBox(nullptr, QStringLiteral("Önemli Bir dosya silinmiş\r%1").arg(problem));
        return nullptr;
    case LoadResult::ReadOnly:
        state->closeAll();
        ui::msgBox(nullptr, QStringLiteral("Veri dosyasına yazılamıyor; program çalışamaz.\r%1").arg(problem),
                   ui::Buttons::Ok, ui::Icon::Critical);
        return nullptr;
    }

    // rehber.mdb and its tables; a guidance window names a failure when it opens the file.
    db::prepareGuidanceDatabase(folder);
    // veli.mdb and its table Veli; the mail window names a failure when it opens the file.
    db::prepareParentDatabase(folder);

    // The text buffer readSinavIni leaves is the starting point for reading lys.ini.
    QString buffer = readSinavIni(folder, state->settings);
    auto ana = std::make_unique<Ana>(std::move(state), openers);
    // Attached before the notice, so a request that arrived before the window existed ends it at
    // once.
    if (options.termination)
        options.termination->attach(ana.get());
    if (!ana->hasEnded())
        readLysIniAndNotify(folder, buffer, ana.get(), options.showLysNotice);
    // The system may have asked the program to end while the notice was open.
    if (ana->hasEnded())
        return nullptr;
    if (options.showWindow)
        ana->show();
    return ana;
}

namespace {

// The write end of the pipe of the watch in force; the signal handler only writes.
volatile std::sig_atomic_t signalWriteFd = -1;

// Only reads the descriptor once and writes one byte to it. The socket is non-blocking, so a full
// buffer drops the byte instead of blocking inside the handler.
void onTerminationSignal(int)
{
    const int fd = signalWriteFd;
    if (fd < 0)
        return;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
}

// The same handler serves all three signals. SA_RESTART makes calls interrupted by a signal resume
// instead of failing with EINTR.
void setTerminationHandler(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
}

} // namespace

TerminationWatch::TerminationWatch()
{
    // When socketpair fails, no handler is installed, and a request can then only arrive through
    // request().
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds_) != 0) {
        fds_[0] = fds_[1] = -1;
        return;
    }
    auto* notifier = new QSocketNotifier(fds_[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // Drains every pending byte until the non-blocking read returns nothing, so several
        // signals in a row make one request.
        while (::read(fds_[0], bytes, sizeof bytes) > 0) {
        }
        request();
    });
    // The latest watch overwrites the descriptor, which puts it in force.
    signalWriteFd = fds_[1];
    setTerminationHandler(onTerminationSignal);
}

TerminationWatch::~TerminationWatch()
{
    if (fds_[0] < 0)
        return;
    // Default handlers are restored only when this watch is still in force; a later watch keeps
    // its own handler.
    if (signalWriteFd == fds_[1]) {
        setTerminationHandler(SIG_DFL);
        signalWriteFd = -1;
    }
    ::close(fds_[0]);
    ::close(fds_[1]);
}

void TerminationWatch::attach(Ana* ana)
{
    // QPointer turns null if the window is destroyed. A request made earlier stays recorded and is
    // carried out here.
    ana_ = ana;
    if (requested_ && ana_)
        ana_->endSession();
}

// Before a window is attached, this only records the request.
void TerminationWatch::request()
{
    requested_ = true;
    if (ana_)
        ana_->endSession();
}

} // namespace kuta::app
