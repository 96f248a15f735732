#include "app/startup.h"

#include "app/ana.h"
#include "app/lyssor.h"
#include "app/settings.h"
#include "app/theme.h"
#include "db/schema.h"
#include "platform/ui/dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace kuta::app {

QString programFolderFor(const QString& folderOption, const QString& environmentValue)
{
    QString folder = folderOption;
    if (folder.isEmpty())
        folder = environmentValue;
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.local/share/kuta");
    return QDir::cleanPath(QDir(folder).absolutePath());
}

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

bool isNewInstallation(const QString& folder)
{
    const QDir dir(folder);
    return !QFileInfo::exists(dir.filePath(QStringLiteral("kbr.mdb"))) &&
           !QFileInfo::exists(dir.filePath(QStringLiteral("dbs.mdb")));
}

bool setUpNewInstallation(const QString& folder, QString* error)
{
    if (!db::createNewInstallation(folder, error))
        return false;
    // The pictures are a comfort, not a condition: a picture that can't be written
    // leaves its background empty.
    installBuiltInThemes(folder);
    return true;
}

namespace {

std::unique_ptr<dao::Database> openDatabase(const QString& folder, const QString& name)
{
    auto db = std::make_unique<dao::Database>();
    if (!db->open(QDir(folder).filePath(name)))
        return nullptr;
    return db;
}

// Opens the recordsets of one group; true when every open succeeded.
bool openGroup(AppState& state, RecordsetGroup group)
{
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

LoadResult openSharedState(AppState& state)
{
    const QString folder = state.programFolder;
    state.MainDb = openDatabase(folder, QStringLiteral("kbr.mdb"));
    state.DbsDb = openDatabase(folder, QStringLiteral("dbs.mdb"));

    db::runStartupSchemaSteps(state.MainDb.get(), state.DbsDb.get());

    openGroup(state, RecordsetGroup::Tolerant);
    if (!openGroup(state, RecordsetGroup::Core))
        return LoadResult::CoreTableMissing;
    if (!openGroup(state, RecordsetGroup::Work))
        db::CreateOgrenciTable(state.DbsDb.get());
    return LoadResult::Loaded;
}

std::unique_ptr<Ana> startProgram(const QString& folder, OpenerRegistry* openers, const StartOptions& options)
{
    if (isNewInstallation(folder)) {
        QString error;
        if (!setUpNewInstallation(folder, &error)) {
            ui::msgBox(nullptr, QStringLiteral("Yeni veri dosyaları oluşturulamadı.\r%1").arg(error),
                       ui::Buttons::Ok, ui::Icon::Critical);
            return nullptr;
        }
    }

    auto state = std::make_unique<AppState>();
    state->programFolder = folder;
    if (openSharedState(*state) == LoadResult::CoreTableMissing) {
        state->closeAll();
        ui::msgBox(nullptr, QStringLiteral("Önemli Bir dosya silinmiş"));
        return nullptr;
    }

    QString buffer = readSinavIni(folder, state->settings);
    auto ana = std::make_unique<Ana>(std::move(state), openers);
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

void onTerminationSignal(int)
{
    const int fd = signalWriteFd;
    if (fd < 0)
        return;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
}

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
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds_) != 0) {
        fds_[0] = fds_[1] = -1;
        return;
    }
    auto* notifier = new QSocketNotifier(fds_[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (::read(fds_[0], bytes, sizeof bytes) > 0) {
        }
        request();
    });
    signalWriteFd = fds_[1];
    setTerminationHandler(onTerminationSignal);
}

TerminationWatch::~TerminationWatch()
{
    if (fds_[0] < 0)
        return;
    if (signalWriteFd == fds_[1]) {
        setTerminationHandler(SIG_DFL);
        signalWriteFd = -1;
    }
    ::close(fds_[0]);
    ::close(fds_[1]);
}

void TerminationWatch::attach(Ana* ana)
{
    ana_ = ana;
    if (requested_ && ana_)
        ana_->EndProgram();
}

void TerminationWatch::request()
{
    requested_ = true;
    if (ana_)
        ana_->EndProgram();
}

} // namespace kuta::app
