#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVariant>

#include <algorithm>

namespace kuta::ui {

namespace {

Dialogs* installed = nullptr;
QString title = QStringLiteral("KUTA");
int showing = 0;
int refusing = 0;
const char* const SeamProperty = "kutaSeamDialog";
// The dialogs and task windows on screen, which a refusal closes.
QList<QPointer<QDialog>> onScreen;

// Counts a seam dialog as on screen for the lifetime of the guard.
struct ShowingGuard
{
    ShowingGuard() { ++showing; }
    ~ShowingGuard() { --showing; }
};

// Keeps a dialog or window where a refusal finds it while it is on screen.
class OnScreen
{
public:
    explicit OnScreen(QDialog* dialog) : dialog_(dialog) { onScreen.append(dialog_); }
    ~OnScreen() { onScreen.removeOne(dialog_); }
    OnScreen(const OnScreen&) = delete;
    OnScreen& operator=(const OnScreen&) = delete;

private:
    QPointer<QDialog> dialog_;
};

// Answers every dialog with its refusal and shows nothing: the implementation in use
// while a task is stopped.
class RefusingDialogs : public Dialogs
{
public:
    Answer message(QWidget*, const QString&, Buttons buttons, Icon, const QString&) override
    {
        return refusal(buttons);
    }
    QString input(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString openFile(const FileRequest&) override { return {}; }
    QString saveFile(const FileRequest&) override { return {}; }
    QString chooseFolder(const FileRequest&) override { return {}; }
};

QString titleOr(const QString& given)
{
    return given.isEmpty() ? Dialogs::programTitle() : given;
}

// The folder a file dialog opens in: the one the request names (a folder, or a file's
// folder) when it is there, else the current folder, which is the program folder. The
// dialog is always given it: Qt's own dialog otherwise opens where the last dialog
// stood, even one that was cancelled.
QString startFolder(const QString& path)
{
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::currentPath();
}

} // namespace

Dialogs& Dialogs::current()
{
    static QtDialogs real;
    static RefusingDialogs refused;
    if (refusing > 0)
        return refused;
    return installed ? *installed : real;
}

void Dialogs::setCurrent(Dialogs* dialogs)
{
    installed = dialogs;
}

QString Dialogs::programTitle()
{
    return title;
}

void Dialogs::setProgramTitle(const QString& newTitle)
{
    title = newTitle;
}

QString Dialogs::displayText(const QString& text)
{
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

bool Dialogs::isShowing()
{
    return showing > 0;
}

void Dialogs::markAsSeamDialog(QWidget* widget)
{
    if (widget)
        widget->setProperty(SeamProperty, true);
}

bool Dialogs::isSeamDialog(const QWidget* widget)
{
    return widget && widget->property(SeamProperty).toBool();
}

void Dialogs::beginRefusal()
{
    ++refusing;
    // Rejecting ends each dialog's own event loop; its caller then reads the refusal.
    const QList<QPointer<QDialog>> open = onScreen;
    for (const QPointer<QDialog>& dialog : open)
        if (dialog)
            dialog->reject();
}

void Dialogs::endRefusal()
{
    if (refusing > 0)
        --refusing;
}

bool Dialogs::isRefusing()
{
    return refusing > 0;
}

bool Dialogs::hasOnScreen()
{
    return std::any_of(onScreen.begin(), onScreen.end(),
                       [](const QPointer<QDialog>& d) { return !d.isNull(); });
}

Answer Dialogs::refusal(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::YesNo: return Answer::No;
    default: return Answer::Cancel;
    }
}

int Dialogs::runWindow(QDialog& window)
{
    if (isRefusing())
        return QDialog::Rejected;
    const OnScreen screen(&window);
    const int result = window.exec();
    return isRefusing() ? int(QDialog::Rejected) : result;
}

Answer msgBox(QWidget* parent, const QString& text, Buttons buttons, Icon icon, const QString& title)
{
    return Dialogs::current().message(parent, text, buttons, icon, title);
}

Answer Dialogs::namedMessage(QWidget* parent, const QString& text, Buttons buttons, const QStringList&,
                             Icon icon, const QString& title)
{
    return message(parent, text, buttons, icon, title);
}

Answer msgBox(QWidget* parent, const QString& text, Buttons buttons, const QStringList& captions, Icon icon,
              const QString& title)
{
    return Dialogs::current().namedMessage(parent, text, buttons, captions, icon, title);
}

QString inputBox(QWidget* parent, const QString& prompt, const QString& title, const QString& defaultText)
{
    return Dialogs::current().input(parent, prompt, title, defaultText);
}

QString answerName(Answer answer)
{
    switch (answer) {
    case Answer::Ok: return QStringLiteral("Ok");
    case Answer::Cancel: return QStringLiteral("Cancel");
    case Answer::Yes: return QStringLiteral("Yes");
    case Answer::No: return QStringLiteral("No");
    case Answer::Retry: return QStringLiteral("Retry");
    }
    return {};
}

// ---- real dialogs

Answer QtDialogs::message(QWidget* parent, const QString& text, Buttons buttons, Icon icon,
                          const QString& boxTitle)
{
    return namedMessage(parent, text, buttons, {}, icon, boxTitle);
}

Answer QtDialogs::namedMessage(QWidget* parent, const QString& text, Buttons buttons,
                               const QStringList& captions, Icon icon, const QString& boxTitle)
{
    ShowingGuard guard;
    QMessageBox box(parent);
    const OnScreen screen(&box);
    Dialogs::markAsSeamDialog(&box);
    box.setWindowTitle(titleOr(boxTitle));
    box.setText(Dialogs::displayText(text));
    box.setTextFormat(Qt::PlainText);
    switch (icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    }
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    QPushButton* retry = nullptr;
    switch (buttons) {
    case Buttons::Ok:
        ok = box.addButton(QStringLiteral("Tamam"), QMessageBox::AcceptRole);
        box.setEscapeButton(ok);
        break;
    case Buttons::OkCancel:
    case Buttons::OkCancelDefaultCancel:
        ok = box.addButton(QStringLiteral("Tamam"), QMessageBox::AcceptRole);
        cancel = box.addButton(QStringLiteral("İptal"), QMessageBox::RejectRole);
        box.setEscapeButton(cancel);
        break;
    case Buttons::YesNo:
        yes = box.addButton(QStringLiteral("Evet"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("Hayır"), QMessageBox::NoRole);
        box.setEscapeButton(no);
        break;
    case Buttons::YesNoCancel:
        yes = box.addButton(QStringLiteral("Evet"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("Hayır"), QMessageBox::NoRole);
        cancel = box.addButton(QStringLiteral("İptal"), QMessageBox::RejectRole);
        box.setEscapeButton(cancel);
        break;
    case Buttons::RetryCancel:
        retry = box.addButton(QStringLiteral("Yeniden Dene"), QMessageBox::AcceptRole);
        cancel = box.addButton(QStringLiteral("İptal"), QMessageBox::RejectRole);
        box.setEscapeButton(cancel);
        break;
    }
    qsizetype named = 0;
    for (QPushButton* b : {ok, yes, no, retry, cancel})
        if (b && named < captions.size())
            b->setText(captions[named++]);
    box.setDefaultButton(buttons == Buttons::OkCancelDefaultCancel ? cancel : ok ? ok : yes ? yes : retry);
    box.exec();
    // A box closed by a refusal answers as refused, whatever was clicked meanwhile.
    if (Dialogs::isRefusing())
        return Dialogs::refusal(buttons);
    QAbstractButton* clicked = box.clickedButton();
    if (clicked && clicked == ok)
        return Answer::Ok;
    if (clicked && clicked == yes)
        return Answer::Yes;
    if (clicked && clicked == no)
        return Answer::No;
    if (clicked && clicked == cancel)
        return Answer::Cancel;
    if (clicked && clicked == retry)
        return Answer::Retry;
    // Closed without a button: the escape answer.
    return Dialogs::refusal(buttons);
}

QString QtDialogs::input(QWidget* parent, const QString& prompt, const QString& boxTitle,
                         const QString& defaultText)
{
    ShowingGuard guard;
    QInputDialog dialog(parent);
    const OnScreen screen(&dialog);
    Dialogs::markAsSeamDialog(&dialog);
    dialog.setWindowTitle(titleOr(boxTitle));
    dialog.setLabelText(Dialogs::displayText(prompt));
    dialog.setTextValue(defaultText);
    dialog.setOkButtonText(QStringLiteral("Tamam"));
    dialog.setCancelButtonText(QStringLiteral("İptal"));
    if (dialog.exec() != QDialog::Accepted || Dialogs::isRefusing())
        return {};
    return dialog.textValue();
}

namespace {

QString runFileDialog(const FileRequest& request, bool save)
{
    ShowingGuard guard;
    QFileDialog dialog(request.owner, request.title, startFolder(request.initialDir));
    const OnScreen screen(&dialog);
    Dialogs::markAsSeamDialog(&dialog);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (save)
        dialog.setFileMode(QFileDialog::AnyFile);
    else
        dialog.setFileMode(request.pathMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!request.filters.isEmpty()) {
        dialog.setNameFilters(request.filters);
        dialog.selectNameFilter(request.filters.first());
    }
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    const QFileInfo initial(request.initialDir);
    if (!request.initialDir.isEmpty() && !initial.isDir())
        dialog.selectFile(initial.fileName());
    if (dialog.exec() != QDialog::Accepted || Dialogs::isRefusing())
        return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

} // namespace

QString QtDialogs::openFile(const FileRequest& request)
{
    return runFileDialog(request, false);
}

QString QtDialogs::saveFile(const FileRequest& request)
{
    return runFileDialog(request, true);
}

QString QtDialogs::chooseFolder(const FileRequest& request)
{
    ShowingGuard guard;
    QFileDialog dialog(request.owner, request.title, startFolder(request.initialDir));
    const OnScreen screen(&dialog);
    Dialogs::markAsSeamDialog(&dialog);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (dialog.exec() != QDialog::Accepted || Dialogs::isRefusing())
        return {};
    const QStringList folders = dialog.selectedFiles();
    return folders.isEmpty() ? QString() : folders.first();
}

// ---- scripted dialogs

ScriptedDialogs::ScriptedDialogs() : previous_(installed)
{
    Dialogs::setCurrent(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    if (installed == this)
        Dialogs::setCurrent(previous_);
}

ScriptedDialogs& ScriptedDialogs::answer(Answer a)
{
    queue_.push_back({Kind::Message, a, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerInput(const QString& text)
{
    queue_.push_back({Kind::Input, Answer::Ok, text});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerFile(const QString& path)
{
    queue_.push_back({Kind::OpenFile, Answer::Ok, path});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerFolder(const QString& path)
{
    queue_.push_back({Kind::Folder, Answer::Ok, path});
    return *this;
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const Shown& shown : log_)
        out << shown.text;
    return out;
}

QString ScriptedDialogs::lastText() const
{
    return log_.isEmpty() ? QString() : log_.last().text;
}

void ScriptedDialogs::clear()
{
    queue_.clear();
    log_.clear();
    unscripted_ = 0;
}

bool ScriptedDialogs::take(Kind kind, Scripted& out)
{
    // Open and save dialogs share the file answers.
    auto matches = [kind](Kind scripted) {
        if (kind == Kind::OpenFile || kind == Kind::SaveFile)
            return scripted == Kind::OpenFile || scripted == Kind::SaveFile;
        return scripted == kind;
    };
    if (queue_.empty() || !matches(queue_.front().kind)) {
        ++unscripted_;
        return false;
    }
    out = queue_.front();
    queue_.pop_front();
    return true;
}

Answer ScriptedDialogs::message(QWidget* parent, const QString& text, Buttons buttons, Icon icon,
                                const QString& boxTitle)
{
    return namedMessage(parent, text, buttons, {}, icon, boxTitle);
}

Answer ScriptedDialogs::namedMessage(QWidget*, const QString& text, Buttons buttons,
                                     const QStringList& captions, Icon icon, const QString& boxTitle)
{
    ShowingGuard guard;
    Shown shown;
    shown.kind = Kind::Message;
    shown.title = titleOr(boxTitle);
    shown.text = Dialogs::displayText(text);
    shown.buttons = buttons;
    shown.captions = captions;
    shown.icon = icon;
    Scripted scripted;
    Answer result = (buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel) ? Answer::Yes
                    : (buttons == Buttons::RetryCancel || buttons == Buttons::OkCancelDefaultCancel)
                        ? Answer::Cancel
                        : Answer::Ok;
    if (take(Kind::Message, scripted))
        result = scripted.answer;
    shown.answer = answerName(result);
    log_.append(shown);
    return result;
}

QString ScriptedDialogs::input(QWidget*, const QString& prompt, const QString& boxTitle,
                               const QString& defaultText)
{
    ShowingGuard guard;
    Shown shown;
    shown.kind = Kind::Input;
    shown.title = titleOr(boxTitle);
    shown.text = Dialogs::displayText(prompt);
    shown.defaultText = defaultText;
    Scripted scripted;
    QString result;
    if (take(Kind::Input, scripted))
        result = scripted.text;
    shown.answer = result;
    log_.append(shown);
    return result;
}

QString ScriptedDialogs::file(Kind kind, const FileRequest& request)
{
    ShowingGuard guard;
    Shown shown;
    shown.kind = kind;
    shown.title = request.title;
    shown.request = request;
    Scripted scripted;
    QString result;
    if (take(kind, scripted))
        result = scripted.text;
    // An open dialog that insists on an existing file cannot return a missing one.
    if (kind == Kind::OpenFile && request.pathMustExist && !result.isEmpty() && !QFileInfo::exists(result))
        result.clear();
    // A folder chooser gives only a folder that is there.
    if (kind == Kind::Folder && !result.isEmpty() && !QFileInfo(result).isDir())
        result.clear();
    shown.answer = result;
    log_.append(shown);
    return result;
}

QString ScriptedDialogs::openFile(const FileRequest& request)
{
    return file(Kind::OpenFile, request);
}

QString ScriptedDialogs::saveFile(const FileRequest& request)
{
    return file(Kind::SaveFile, request);
}

QString ScriptedDialogs::chooseFolder(const FileRequest& request)
{
    return file(Kind::Folder, request);
}

} // namespace kuta::ui
