// The main window `Ana`: the two navigation panels, the exam-type switch, the layout
// with its background picture, the work area where the panes of the other parts of
// the program are shown, the status strip, and the end of the program. The other
// parts see it only through the host interface it implements (host.h); what it
// knows of an exam type comes from the exam-type table (examtype.h).
#pragma once

#include "app/anawidgets.h"
#include "app/appstate.h"
#include "app/host.h"
#include "app/openers.h"
#include "platform/ui/busy.h"
#include "platform/ui/controls.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <map>
#include <memory>

class QComboBox;
class QGroupBox;
class QPushButton;
class QAction;
class QMenu;

namespace kuta::app {

class ProgressDisplay;

// The controls whose availability the exam-type switch sets, in the order of
// ExamTypeInfo::navigation: Label9, Label15, Label40, Label50(0), Label50(1),
// Label51, Label52, Label53, Command73.
const QStringList& switchedControlNames();

// The main window is the host of every entry point, pane and window (host.h).
class Ana : public QMainWindow, public Host
{
    Q_OBJECT
public:
    static constexpr int WorkAreaTop = app::WorkAreaTop; // twips: the Top of every work-area pane

    Ana(std::unique_ptr<AppState> state, OpenerRegistry* openers = nullptr, QWidget* parent = nullptr);
    ~Ana() override;

    // The host interface (host.h).
    AppState& state() override { return *state_; }
    const AppState& state() const { return *state_; }
    QWidget* owner() override { return this; }
    void showPane(QWidget* pane, int left = 0) override;
    void setStatusText(const QString& text) override;
    ProgressDisplay& progress() override { return *progress_; }
    ui::PanelLock& panelLock() override { return *panelLock_; }
    void refreshCaption() override { ExamCaption(); }
    // Runs a registered entry point; false when none is registered.
    bool runOpener(const QString& name) override;
    // What a label, icon or pane button does: runs the entry point, or says
    // NotReadyText when none is registered.
    void openWorkArea(const QString& name);
    HostEvents& events() override { return *events_; }
    void registerPane(WorkPane role, QWidget* pane,
                      const ui::ControlArray<QLineEdit>* keyBoxes = nullptr) override;
    QWidget* pane(WorkPane role) const override;

    OpenerRegistry& openers() { return *openers_; }

    // True from the load until the first activation.
    bool IlkGecis() const { return ilkGecis_; }
    // The first activation: applies the configured theme and switches to the start
    // exam type. Runs once, when the window is first shown; later calls do nothing.
    void firstActivation();

    // The switch of an exam-type menu item (`OSS`, `ygs`, ..., `tani`, `Fen`).
    void switchExamType(ExamType type);
    ExamType checkedExamType() const { return state_->checkedExamType; }
    QAction* examTypeAction(ExamType type) const;

    // Writes the checked type and its current exam into the caption.
    void ExamCaption();
    // Lays the window out for its size and the checked type, loading the background.
    void ArrangeMainWindow();
    void RefreshFramesAndButtons();

    // The panels, the work area where panes are shown, the status strip.
    QFrame* Frame18() const { return frame18_; }
    QFrame* Frame20() const { return frame20_; }
    QWidget* workArea() const { return client_; }
    QLabel* staLabel() const { return staLabel_; }
    ProgressDisplay* progressDisplay() const { return progress_; }
    QComboBox* Combo15() const { return combo15_; }
    QLabel* Image14() const { return image14_; }

    // LockMainPanels / UnlockMainPanels: for a window that the main window opens
    // and that unlocks the panels when it closes. Other code holds a ui::PanelHold.
    void LockMainPanels();
    void UnlockMainPanels();

    // Openers of the panels.
    void ShowConstantsForm();
    void RunOpticalReaderProgram();
    void ShowTopicEntry();
    void ShowTopicCodeEditor();
    void ShowGroupEditor();
    void ShowGeneralSettings();
    void ShowStudentTransfer();
    void showBilgi();
    void showQuestionAnalysisPane();
    void showGraphsPane();
    void prepareStudentTransfer();
    // Ends the program: closes the recordsets and databases, then quits.
    void EndProgram();
    // What EndProgram calls after closing the databases (tests replace it).
    void setQuitHandler(std::function<void()> quit);
    bool hasEnded() const { return ended_; }

    // Sets the theme combo to a name; a listed name applies that theme.
    void setThemeText(const QString& name);
    QString themeBeforeSettings() const { return themeBeforeSettings_; }
    // Called when the general-settings window has closed: applies the configured
    // theme when it changed while the window was open.
    void generalSettingsClosed() override;
    void closeAtSessionEnd(QWidget* window, SessionEndClose close) override;

    // The end of the session: a desktop logout or shutdown (the session manager's
    // request to commit data, or a close of this window once one has come) and a
    // termination request of the system (TerminationWatch). Nobody is there to answer:
    // every question of the seam is answered as refused from here on, unshown. Every
    // window registered through closeAtSessionEnd is closed (a checking window writes
    // its changes, and a write it can't make is closed as "Yazmadan Kapat"), then the
    // databases are closed, the window closes and the program quits. Every other
    // close request of this window is refused.
    // While a long task runs (it lets events through and reads the databases), this and
    // EndProgram ask it to stop and are carried out once it has ended; a question the
    // task has open then, or asks afterwards, is answered as refused (ui::Dialogs).
    // A box or window of the seam that was on screen is closed as refused at once; the
    // windows are closed once its caller has gone on (at most a few seconds later).
    void endSession();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    void buildCommandPanel();
    void buildSidePanel();
    void buildPanes();
    void buildStatusStrip();
    NavLabel* addLabel(QWidget* parent, const QString& name, const QString& caption, int left, int top,
                       int width, int height);
    NavIcon* addIcon(QWidget* parent, const QString& name, const QString& kind, const QString& status,
                     int left, int top);
    void setAvailability(ExamType type);
    void applyThemeChoice(const QString& theme);
    void hideExamPicker();
    // Closes the ÖSS sheet check, which writes its data file back; false when it stays open.
    bool finishOssCheck();
    bool isPaneVisible(WorkPane role) const;
    // True when a long task runs: it is asked to stop, and `then` is done once it has
    // ended (the first end asked for stands).
    bool afterTask(void (Ana::*then)());
    void closeDatabases();
    // From here on every question of the seam is answered as refused (undone with the window).
    void refuseQuestions();

    std::unique_ptr<AppState> state_;
    std::unique_ptr<OpenerRegistry> ownOpeners_;
    OpenerRegistry* openers_ = nullptr;
    std::unique_ptr<ui::PanelLock> panelLock_;
    HostEvents* events_ = nullptr;
    struct RegisteredPane
    {
        QPointer<QWidget> pane;
        const ui::ControlArray<QLineEdit>* keyBoxes = nullptr;
    };
    std::map<WorkPane, RegisteredPane> panes_;
    std::function<void()> quit_;
    bool ilkGecis_ = true;
    bool firstActivationQueued_ = false;
    bool sessionEnding_ = false;
    bool ended_ = false;
    bool refusing_ = false;        // refuseQuestions() began a refusal of the seam
    QElapsedTimer sessionEndWait_; // since the session's end first waited for a box to go
    SessionEndWindows sessionEndWindows_;
    void (Ana::*afterTask_)() = nullptr; // the end put off until the running task has ended
    QString themeBeforeSettings_;

    QMenu* sinav_ = nullptr;
    std::map<ExamType, QAction*> examActions_;
    QAction* grbbazTum_ = nullptr;
    QAction* ogrbaztum_ = nullptr;

    QWidget* client_ = nullptr;
    QLabel* image14_ = nullptr;
    NavPanel* frame18_ = nullptr;
    NavPanel* frame20_ = nullptr;
    QFrame* frame25_ = nullptr;
    QComboBox* combo15_ = nullptr;
    QFrame* picture1_ = nullptr;
    QLabel* staLabel_ = nullptr;
    QGroupBox* frame21_ = nullptr;
    QGroupBox* frame22_ = nullptr;
    ProgressDisplay* progress_ = nullptr;
    ui::ControlArray<NavLabel> label58_{QStringLiteral("Label58")};
    ui::ControlArray<NavLabel> label50_{QStringLiteral("Label50")};
    ui::ControlArray<NavLabel> label45_{QStringLiteral("Label45")};
    ui::ControlArray<QPushButton> command76_{QStringLiteral("Command76")};
    ui::ControlArray<QPushButton> command74_{QStringLiteral("Command74")};
};

} // namespace kuta::app
