// ePosta, the result mail window "e-Posta gönderimi": the mail settings, the other
// Fen/SBS exams drawn in the report's chart, the optional choice of students, the
// students the last run did not mail, and the mailing run itself.
//
// Contract:
//  - The window belongs to the exam current when it opened: its number names the result
//    table, the constants row, the headings and the lists for the window's whole life.
//    The shared institution name and date are refreshed only while that exam is still
//    the current one.
//  - load() opens the result table (it must hold a row), sabit1 and veli.mdb; when one
//    fails the opener says "Önemli bir dosya silinmiş" and shows nothing.
//  - The settings come from ePosta.ini at the first showing; the password and the
//    message are never read from or written to any file. The picture server's box
//    Text1(7) is kept on the file's seventh line.
//  - At most three exams are chosen for the chart ("&Ekle >>" is disabled at three).
//  - The count line shows how many students the run will handle.
//  - While the run goes on, the window's buttons are disabled and the main window's
//    panels locked (a run does not start while another long task runs); the window
//    keeps answering, shows how far the run has come (the progress display over the
//    middle of the exam panel) and offers "İ&ptal" (Command13), which stops the run
//    after the message under way. The window does not close while the run goes on;
//    the program's end (a logout, a shutdown) asked for meanwhile has the list written
//    at once and gives the message under way a few seconds at most (kEndingGrace), then
//    the run ends, writes its list and shows no message.
#pragma once

#include "app/appstate.h"
#include "app/openers.h"
#include "mail/mailrun.h"
#include "platform/ui/controls.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace kuta::app {
class Host;
class ProgressDisplay;
} // namespace kuta::app

namespace kuta::mail {

class EPostaForm : public QDialog
{
    Q_OBJECT
public:
    EPostaForm(app::Host& host, QWidget* parent = nullptr);
    ~EPostaForm() override;

    // Opens the tables; false when one of them is missing.
    bool load();
    const QString& examNo() const { return examNo_; }
    dao::Database* parentDb() const { return parentDb_.get(); }

    // The transport's trust and TLS mode (tests: a local server with its own CA).
    void setTransportForTests(const QString& caFile, std::optional<bool> implicitTls);
    // The time each message may take, with its whole dialogue (60 seconds unless set).
    void setMessageTimeLimit(int seconds) { messageTimeLimit_ = seconds; }

    // The last run's result (tests).
    const RunResult& lastRun() const { return lastRun_; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void firstActivation();
    void addExam();
    void removeExam();
    void rewriteDetailSlots(int oldCount);
    void openStudentPanel();
    void moveItem(QListWidget* from, QListWidget* to);
    void setCountLine(int count);
    void showParentBook();
    void runMailing();
    void showLastFailures();
    MailSettings settings() const;

    app::Host& host_;
    app::AppState& state_;
    QString examNo_;
    app::ExamDetails details_; // of the window's exam, as it opened
    std::unique_ptr<dao::Database> parentDb_;
    int resultRows_ = 0;
    bool firstActivation_ = true;
    QString caFile_;
    std::optional<bool> implicitTls_;
    RunResult lastRun_;
    int messageTimeLimit_ = 60;
    bool running_ = false;         // the mailing run goes on
    bool cancelRequested_ = false; // "İptal" was clicked while it went on

    ui::ControlArray<QLineEdit> text1_;
    QPlainTextEdit* message_ = nullptr; // Text1(6)
    QCheckBox* ssl_ = nullptr;
    QListWidget *list1_ = nullptr, *list2_ = nullptr, *list3_ = nullptr, *list5_ = nullptr, *list6_ = nullptr;
    QLabel *label2_ = nullptr, *label3_ = nullptr;
    QPlainTextEdit *text2_ = nullptr, *text3_ = nullptr;
    QFrame *frame1_ = nullptr, *frame2_ = nullptr;
    QPushButton *addExam_ = nullptr, *removeExam_ = nullptr;
    QPushButton* cancel_ = nullptr; // Command13, "İptal" of the run
    app::ProgressDisplay* progress_ = nullptr;
    QList<QPushButton*> buttons_;
};

// Registers the opener of the window.
void registerMailOpeners(app::OpenerRegistry& openers);

} // namespace kuta::mail
