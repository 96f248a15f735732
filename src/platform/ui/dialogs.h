// The one seam for every message box, question, input box and file dialog of the
// program. Windows call the functions below (or Dialogs::current()); the real
// implementation shows Qt dialogs, a test installs ScriptedDialogs, which answers
// from a queue and logs what would have been shown.
//
// While a long task is asked to stop (the program is ending: PanelLock::requestStop),
// every dialog of the seam is answered as its refusal: a box on screen closes at once
// with that answer, and one asked meanwhile is not shown at all. A window that waits
// for the user inside a task runs through runWindow() and follows the same rule.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>

class QDialog;
class QWidget;

namespace kuta::ui {

// OkCancelDefaultCancel: Tamam and İptal with İptal the default button (Enter answers it), for
// a question whose safe answer is to do nothing.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, OkCancelDefaultCancel };
enum class Icon { None, Information, Question, Warning, Critical };
enum class Answer { Ok, Cancel, Yes, No, Retry };

// What a file dialog is asked for.
struct FileRequest
{
    QWidget* owner = nullptr;
    QString title;
    QString initialDir;         // a folder, or a file whose folder is meant; empty = current folder
    QStringList filters;        // Qt form, e.g. "Veri Dosyaları (*.dat)"; the first is selected
    QString defaultSuffix;      // save dialogs: added to a name typed without one
    bool pathMustExist = false; // open dialogs: only an existing file can be picked
};

class Dialogs
{
public:
    virtual ~Dialogs() = default;

    // A message box with the given buttons and icon. An empty title means the
    // program's title. A carriage return (or CR LF) in the text breaks the line.
    // Closing the box without a button gives Cancel (or No for Yes/No, Ok for Ok).
    virtual Answer message(QWidget* parent, const QString& text, Buttons buttons, Icon icon,
                           const QString& title) = 0;
    // A message box whose buttons bear `captions` in place of their usual names, one
    // for each button of `buttons` in order ("Pencerede Kal", "Yazmadan Kapat" for Ok
    // and Cancel): a button named for what it does. It answers as message() does. The
    // base shows the usual names.
    virtual Answer namedMessage(QWidget* parent, const QString& text, Buttons buttons,
                                const QStringList& captions, Icon icon, const QString& title);
    // An input box: the typed text on OK, the empty text on Cancel.
    virtual QString input(QWidget* parent, const QString& prompt, const QString& title,
                          const QString& defaultText) = 0;
    // File dialogs: the full path picked, or the empty text when cancelled.
    virtual QString openFile(const FileRequest& request) = 0;
    virtual QString saveFile(const FileRequest& request) = 0;
    // A folder chooser (title, initialDir and owner of the request are used): the
    // folder picked, or the empty text when cancelled.
    virtual QString chooseFolder(const FileRequest& request) = 0;

    // The implementation in use: the real dialogs unless a test set another. While
    // refusing, an implementation that answers every dialog with its refusal, unshown.
    static Dialogs& current();
    // Installs an implementation (not owned); nullptr restores the real dialogs.
    static void setCurrent(Dialogs* dialogs);

    // The program's title, shown on message boxes that have none of their own.
    static QString programTitle();
    static void setProgramTitle(const QString& title);

    // The text as a message box shows it: CR LF, CR and LF each become one line break.
    static QString displayText(const QString& text);

    // True while a seam dialog is on screen; window activation ignores its closing.
    static bool isShowing();
    // Marks a top-level widget as a seam dialog (window activation ignores it).
    static void markAsSeamDialog(QWidget* widget);
    static bool isSeamDialog(const QWidget* widget);

    // The refusal while a task is stopped: beginRefusal() closes every dialog on screen
    // (and every window run by runWindow) as refused, and from then on until the
    // matching endRefusal() every dialog is answered with its refusal unshown. Calls nest.
    static void beginRefusal();
    static void endRefusal();
    static bool isRefusing();
    // True while a dialog of the seam or a window run by runWindow is on screen; after a
    // refusal has closed it, until its caller has gone on.
    static bool hasOnScreen();
    // The refusal of a message box, its Esc answer: Ok for OK alone, No for Yes/No,
    // Cancel otherwise. An input box and a file dialog refuse with the empty text.
    static Answer refusal(Buttons buttons);
    // Runs a modal window that waits for the user inside a long task (exec()), under
    // the refusal: while refusing it is not shown and gives QDialog::Rejected; when the
    // refusal begins while it is open it is rejected at once.
    static int runWindow(QDialog& window);
};

// Shortcuts over Dialogs::current().
Answer msgBox(QWidget* parent, const QString& text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
              const QString& title = {});
Answer msgBox(QWidget* parent, const QString& text, Buttons buttons, const QStringList& captions,
              Icon icon = Icon::None, const QString& title = {});
QString inputBox(QWidget* parent, const QString& prompt, const QString& title = {},
                 const QString& defaultText = {});

// The real dialogs (QMessageBox, QInputDialog, QFileDialog).
class QtDialogs : public Dialogs
{
public:
    Answer message(QWidget* parent, const QString& text, Buttons buttons, Icon icon,
                   const QString& title) override;
    Answer namedMessage(QWidget* parent, const QString& text, Buttons buttons, const QStringList& captions,
                        Icon icon, const QString& title) override;
    QString input(QWidget* parent, const QString& prompt, const QString& title,
                  const QString& defaultText) override;
    QString openFile(const FileRequest& request) override;
    QString saveFile(const FileRequest& request) override;
    QString chooseFolder(const FileRequest& request) override;
};

// Test implementation: answers from a queue and logs every dialog it was asked
// to show. A dialog with no scripted answer (or an answer of the wrong kind) gets
// the default answer and is counted in unscripted().
// Default answers: message Ok (Yes for the Yes/No boxes, Cancel for Retry/Cancel and
// OkCancelDefaultCancel), input "", file "", folder "".
// Like the real dialog, an open dialog asked for an existing file answers "" when
// the scripted path does not exist.
class ScriptedDialogs : public Dialogs
{
public:
    enum class Kind { Message, Input, OpenFile, SaveFile, Folder };

    struct Shown
    {
        Kind kind = Kind::Message;
        QString title; // as shown (the program's title when none was given)
        QString text;  // message text or prompt with line breaks as "\n"; file dialogs: empty
        Buttons buttons = Buttons::Ok;
        Icon icon = Icon::None;
        QStringList captions; // message boxes whose buttons are named (namedMessage)
        QString defaultText;  // input boxes
        FileRequest request;  // file dialogs
        QString answer;       // what was answered: "Ok", "Yes", ... or the text/path
    };

    // Installs itself as the current implementation; the destructor puts back the
    // one that was current before.
    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    ScriptedDialogs& answer(Answer a);                  // the next message box
    ScriptedDialogs& answerInput(const QString& text);  // the next input box
    ScriptedDialogs& answerFile(const QString& path);   // the next file dialog ("" = cancel)
    ScriptedDialogs& answerFolder(const QString& path); // the next folder chooser ("" = cancel)

    const QList<Shown>& log() const { return log_; }
    QStringList texts() const; // the texts of all dialogs shown, in order
    QString lastText() const;
    int count() const { return int(log_.size()); }
    int unscripted() const { return unscripted_; }
    int pending() const { return int(queue_.size()); }
    void clear();

    Answer message(QWidget* parent, const QString& text, Buttons buttons, Icon icon,
                   const QString& title) override;
    Answer namedMessage(QWidget* parent, const QString& text, Buttons buttons, const QStringList& captions,
                        Icon icon, const QString& title) override;
    QString input(QWidget* parent, const QString& prompt, const QString& title,
                  const QString& defaultText) override;
    QString openFile(const FileRequest& request) override;
    QString saveFile(const FileRequest& request) override;
    QString chooseFolder(const FileRequest& request) override;

private:
    struct Scripted
    {
        Kind kind;
        Answer answer;
        QString text;
    };
    bool take(Kind kind, Scripted& out);
    QString file(Kind kind, const FileRequest& request);

    std::deque<Scripted> queue_;
    QList<Shown> log_;
    int unscripted_ = 0;
    Dialogs* previous_ = nullptr;
};

QString answerName(Answer answer);

} // namespace kuta::ui
