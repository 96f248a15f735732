// Start-up of the program: the program folder, a new installation, the opening of
// both databases with their schema steps and shared recordsets, the settings, and
// the main window.
#pragma once

#include "app/appstate.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace kuta::app {

class Ana;
class LysNotice;
class OpenerRegistry;

// The program folder: the --folder option when given, else the environment's
// KUTA_FOLDER, else ~/.local/share/kuta. Made absolute and clean.
QString programFolderFor(const QString& folderOption, const QString& environmentValue);

// Creates the folder when missing and makes it the current folder.
bool prepareProgramFolder(const QString& folder, QString* error);

// A folder that holds neither kbr.mdb nor dbs.mdb is a new installation.
bool isNewInstallation(const QString& folder);
// Creates both databases with the tables a new installation brings and copies the
// built-in theme pictures in. A mark in the folder says that the installation is
// under way until the pictures are in place, so that a start cut short is completed
// by the next one.
bool setUpNewInstallation(const QString& folder, QString* error);

// Completes what a run cut short left half done in the folder, before anything
// opens its files: a switch of the data files (new installation, restore), and the
// pictures of a new installation. False with the reason when it can't be completed.
bool finishInterruptedWork(const QString& folder, QString* error);

// While another program holds one of the files (by `held`), says so at once and
// offers to try again or stop; `stopText` says what stopping means. True when the
// files are free, false when the user stops.
bool askWhileFilesInUse(QWidget* parent, const QStringList& paths, bool (*held)(const QString&),
                        const QString& stopText);

// How the opening of the shared state ended.
enum class LoadResult {
    Loaded,           // everything needed is open (tolerant or work tables may be unset)
    CoreTableMissing, // a database or a core table is missing: the program must end
    ReadOnly,         // a database can't be written: the program must end
};

// The data part of the load sequence on `state` (whose programFolder is set):
// opens kbr.mdb and dbs.mdb by name, runs the start-up schema steps, opens the
// shared recordsets in their groups, and creates the student table of dbs.mdb when
// a work table failed to open. The values set at load are AppState's defaults.
// When it fails, *problem names the file and the cause ("<path>: dosya bulunamadı",
// "<path>: eksik tablolar: sabit2" ...).
LoadResult openSharedState(AppState& state, QString* problem = nullptr);

class TerminationWatch;

struct StartOptions
{
    // Runs the LYS change notice (tests answer it without blocking); empty = modal exec.
    std::function<void(LysNotice&)> showLysNotice;
    // Shows the main window (tests may skip it); empty = show().
    bool showWindow = true;
    // Ends the program cleanly on a termination request of the system.
    TerminationWatch* termination = nullptr;
};

// The whole start in a prepared program folder: a new installation when due, the
// shared state, the settings, the LYS notice and the main window, shown. Null when
// the program ends at start: "Önemli Bir dosya silinmiş" has been shown with the file
// and the cause on a second line (or a database is read-only, or the new installation
// could not be made, or the user stopped while another program held a database, or the
// system asked the program to end), and everything opened is closed again.
std::unique_ptr<Ana> startProgram(const QString& folder, OpenerRegistry* openers,
                                  const StartOptions& options = {});

// A termination request of the system (SIGTERM, SIGHUP, SIGINT: shutdown, logout, a
// closed terminal) ends the session through the main window's endSession: the open
// windows write the user's work, unasked, and the databases are closed cleanly. A request that comes before
// the main window exists is kept and carried out when the window is attached. The watch made last is the one
// in force.
class TerminationWatch : public QObject
{
    Q_OBJECT
public:
    TerminationWatch();
    ~TerminationWatch() override;

    void attach(Ana* ana);
    bool requested() const { return requested_; }
    // What a request does (tests call it; the signal handler ends up here).
    void request();

private:
    QPointer<Ana> ana_;
    bool requested_ = false;
    int fds_[2] = {-1, -1}; // the signal handler writes a byte into [1]
};

} // namespace kuta::app
