/*
 * Drives the built program through its own windows for the term tests. PdfPrinting takes over the
 * report dialogs while it lives: it prints to a PDF path and answers text prompts from a queue.
 * The free helpers build sheet data files, read back what report objects printed, and type into or
 * choose from controls. TermProgram starts the program over a folder and clicks its named
 * controls. Each step queues its dialog answers before the click that asks them, and takeShown
 * then fails on any dialog left unscripted or any answer left unused.
 */
#include "termfixture.h"

#include "../scoring/transferwindow.h"
#include "app/lyssor.h"
#include "app/startup.h"
#include "checking/sheetcheckform.h"
#include "constants/constantsform.h"
#include "import/sheetcheck.h"
#include "keys/keygrid.h"
#include "keys/keystore.h"
#include "keys/keywindow.h"
#include "lists/listpanes.h"
#include "platform/dao/dao.h"
#include "platform/report/engine.h"
#include "platform/report/viewer.h"
#include "platform/text/codepage.h"
#include "program.h"
#include "reports/reportpreview.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <set>

namespace kuta::test {

// ---------------------------------------------------------------- printing

PdfPrinting::PdfPrinting() : previous_(&report::reportDialogs())
{
    // The dialogs installed before are kept in previous_ and put back by the destructor, so nested
    // instances must end in reverse order of their start.
    report::setReportDialogs(this);
}

PdfPrinting::~PdfPrinting()
{
    report::setReportDialogs(previous_);
}

// Each prompt is logged. With no queued answer the prompt also goes to messages and the result is
// as if cancelled; printPreview fails the test on any such message.
std::optional<QString> PdfPrinting::askText(QWidget*, const QString& prompt, const QString&)
{
    prompts << prompt;
    if (answers.isEmpty()) {
        messages << prompt;
        return std::nullopt;
    }
    return answers.takeFirst();
}

bool PdfPrinting::setupPrinter(QWidget*, QPrinter& printer, int pageCount)
{
    // With no path the printer is refused and nothing is printed. printPreview sets the path only
    // around its own print click.
    if (path.isEmpty())
        return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPrintRange(QPrinter::AllPages);
    printer.setFromTo(1, pageCount);
    return true;
}

// Counts page objects in the raw file; 0 for a file that can't be read or doesn't start as a PDF.
int pdfPageCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("%PDF-"))
        return 0;
    // Every page object says "/Type /Page"; the page tree says "/Type /Pages".
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    int pages = 0;
    // Latin-1 turns each byte into one character, so binary streams can't upset the decoding. The
    // lookahead skips "/Type /Pages" but counts "/Type/Page>>".
    for (auto it = page.globalMatch(QString::fromLatin1(bytes)); it.hasNext(); it.next())
        ++pages;
    return pages;
}

// ---------------------------------------------------------------- data files

QByteArray sheetFile(const QStringList& lines)
{
    // Each line is encoded and ends in CRLF, the last one too.
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += text::encode(line) + "\r\n";
    return bytes;
}

// Starts from a blank line and writes each text at its 1-based column, a later text overwriting an
// earlier one. Example: length 10 with {9,"ABC"} replaces the last two blanks with "ABC", making
// 11 characters, and left() cuts it back to "        AB".
QString sheetLine(int length, const std::vector<std::pair<int, QString>>& texts)
{
    QString line(length, u' ');
    for (const auto& [column, text] : texts)
        line.replace(column - 1, text.size(), text);
    return line.left(length);
}

// The first `right` questions get the key letter, the next `wrong` get the letter after it modulo
// `options`, and the rest stay blank. Example: key "ABCD", right 1, wrong 2, options 4 gives "ACD
// ". A 'D' marked wrong with 4 options wraps to 'A'.
QString markedAnswers(const QString& key, int right, int wrong, int options)
{
    QString out(key.size(), u' ');
    for (int q = 0; q < right + wrong && q < key.size(); ++q)
        out[q] = q < right ? key[q] : QChar(u'A' + (key[q].unicode() - u'A' + 1) % options);
    return out;
}

// Scans the table row by row and returns the field of the first row whose trimmed key field equals
// key. The QVariant is invalid with no database, a table that won't open, or no matching row.
QVariant resultValue(dao::Database* db, const QString& table, const QString& keyField, const QString& key,
                     const QString& field)
{
    auto rs = db ? db->openTable(table) : nullptr;
    if (!rs)
        return {};
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        if (rs->value(keyField).toString().trimmed() == key)
            return rs->value(field);
    return {};
}

// Texts of every item named `object`, in page order over all pages; empty with no preview or
// report.
QStringList printedTexts(const reports::ReportPreview* preview, const QString& object)
{
    QStringList out;
    if (!preview || !preview->report())
        return out;
    for (const auto& page : preview->report()->pages().pages)
        for (const auto& item : page.items)
            if (item.name == object)
                out << item.text;
    return out;
}

// On each page it keeps the last text printed by each item name, and it returns the first `object`
// item at which every context name last printed the given text. Example: context {{"Ad","ALİ"}}
// gives the object's text that follows ALİ's name item. The memory is reset per page, so context
// never carries over a page break, and an empty context gives the first occurrence.
QString printedAt(const reports::ReportPreview* preview,
                  const std::vector<std::pair<QString, QString>>& context, const QString& object)
{
    if (!preview || !preview->report())
        return {};
    for (const auto& page : preview->report()->pages().pages) {
        QMap<QString, QString> last;
        for (const auto& item : page.items) {
            if (item.name == object) {
                bool there = true;
                for (const auto& [name, text] : context)
                    there = there && last.value(name) == text;
                if (there)
                    return item.text;
            }
            last[item.name] = item.text;
        }
    }
    return {};
}

// Focus and select-all make the typed text replace the old one; for empty text, Delete clears the
// selection.
void typeInto(QLineEdit* box, const QString& text)
{
    ASSERT_NE(box, nullptr);
    box->setFocus();
    box->selectAll();
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    // A Turkish letter has no key code of its own (QTest asserts on it): its key events
    // carry it as text.
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(box, char(c.unicode()));
            continue;
        }
        // The character travels only as the event's text, with Key_unknown as its key.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
        QApplication::sendEvent(box, &release);
    }
}

// ---------------------------------------------------------------- key grid

void chooseEntry(QComboBox* box, const QString& text)
{
    // setCurrentIndex doesn't emit activated, which Qt emits only for a user's choice, so it is
    // emitted here to run what a real choice would.
    ASSERT_NE(box, nullptr) << text.toStdString();
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box->setCurrentIndex(index);
    emit box->activated(index);
}

namespace {

// Polls for the active modal window that `match` accepts and runs `drive` on it; one that
// never comes up fails the test as `what`.
void whenModal(std::function<bool(QWidget*)> match, std::function<void(QWidget*)> drive, const QString& what)
{
    // Returns at once and polls from timers, so it must be called before the click that opens the
    // modal, whose own event loop then runs the timers. 400 tries of 5 ms give it at least about
    // two seconds. The poll holds a shared pointer to itself so it can schedule itself again.
    auto tries = std::make_shared<int>(400);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [match, drive, what, tries, poll] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && match(modal)) {
            drive(modal);
            *poll = nullptr;
        } else if (--*tries > 0) {
            QTimer::singleShot(5, *poll);
        } else {
            ADD_FAILURE() << what.toStdString() << " was not shown";
            *poll = nullptr;
        }
    };
    QTimer::singleShot(5, *poll);
}

} // namespace

// Matches the modal by object name, which also names it in the failure.
void whenModalShows(const QString& objectName, std::function<void(QWidget*)> drive)
{
    whenModal([objectName](QWidget* w) { return w->objectName() == objectName; }, std::move(drive),
              objectName);
}

// Matches the first modal that is the key grid, whatever its name.
void whenKeyGridShows(std::function<void(keys::CevapGir*)> drive)
{
    whenModal([](QWidget* w) { return qobject_cast<keys::CevapGir*>(w) != nullptr; },
              [drive](QWidget* w) { drive(qobject_cast<keys::CevapGir*>(w)); },
              QStringLiteral("the key grid"));
}

// A blank question gets a click on its number button; any other letter picks option letter − 'A',
// so 'C' is option 2. The click lands half the button's height in from its top-left corner, not at
// its centre. Command1 then sends the grid.
void sendThroughKeyGrid(keys::CevapGir* grid, const QString& key)
{
    for (int q = 1; q <= key.size(); ++q) {
        const QChar c = key.at(q - 1);
        if (c == u' ') {
            QTest::mouseClick(grid->number(q), Qt::LeftButton);
            continue;
        }
        QRadioButton* option = grid->option(q, c.unicode() - u'A');
        ASSERT_NE(option, nullptr) << q;
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(option->height() / 2, option->height() / 2));
    }
    test::click(grid, QStringLiteral("Command1"));
}

// ---------------------------------------------------------------- the program

TermProgram::TermProgram()
{
    // The openers must be registered before start, which hands their address to startProgram.
    kuta::registerProgramOpeners(openers);
    start(folder.path());
}

TermProgram::~TermProgram()
{
    // Only a program still running is ended; the DeferredDelete flush then deletes widgets queued
    // with deleteLater.
    if (ana && !ana->hasEnded())
        end();
    ana.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool TermProgram::start(const QString& where)
{
    app::StartOptions options;
    // The LYS notice is closed as soon as it shows, so no test waits on it.
    options.showLysNotice = [](app::LysNotice& notice) { notice.close(); };
    ana = app::startProgram(where, &openers, options);
    EXPECT_NE(ana, nullptr) << dialogs.texts().join('\n').toStdString();
    if (!ana)
        return false;
    programFolder = where;
    // A no-op quit handler keeps ending the program from quitting the test application.
    ana->setQuitHandler([] {});
    QCoreApplication::processEvents(); // the first activation
    return true;
}

void TermProgram::end()
{
    ASSERT_NE(ana, nullptr);
    // Ending is checked by hasEnded, and on failure the panel lock state is reported. Any other
    // visible top-level windows are then closed by hand.
    click(QStringLiteral("Image17")); // "Çıkış"
    EXPECT_TRUE(ana->hasEnded()) << "the panels are " << (ana->panelLock().isLocked() ? "locked" : "free");
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != ana.get() && w->isVisible())
            w->close();
    ana.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

dao::Database* TermProgram::mainDb() const
{
    return state().MainDb.get();
}

dao::Database* TermProgram::dbsDb() const
{
    return state().DbsDb.get();
}

QString TermProgram::statusText() const
{
    return ana->staLabel()->text();
}

QStringList TermProgram::takeShown()
{
    // Only message and input dialogs are returned; the log is cleared so the next call sees only
    // later dialogs.
    QStringList out;
    for (const auto& shown : dialogs.log())
        if (shown.kind == ui::ScriptedDialogs::Kind::Message ||
            shown.kind == ui::ScriptedDialogs::Kind::Input)
            out << shown.text;
    EXPECT_EQ(dialogs.unscripted(), 0) << out.join('\n').toStdString();
    EXPECT_EQ(dialogs.pending(), 0) << "answers left over after: " << out.join('\n').toStdString();
    dialogs.clear();
    return out;
}

QString TermProgram::typeLabel(app::ExamType type)
{
    // The position in this order picks the element of the Label58 array, with Fen sharing SBS's
    // label. Example: Dbs is at index 7, giving arrayName("Label58", 7).
    const app::ExamType order[] = {app::ExamType::Oss,  app::ExamType::Ygs,  app::ExamType::Sbs,
                                   app::ExamType::Lys1, app::ExamType::Lys2, app::ExamType::Lys3,
                                   app::ExamType::Lys4, app::ExamType::Dbs,  app::ExamType::Tani};
    if (type == app::ExamType::Fen)
        type = app::ExamType::Sbs;
    for (int i = 0; i < 9; ++i)
        if (order[i] == type)
            return ui::arrayName(QStringLiteral("Label58"), i);
    return {};
}

void TermProgram::cancelExamPicker()
{
    QWidget* picker = widget(QStringLiteral("Frame13(0)"));
    if (picker && picker->isVisible())
        click(QStringLiteral("Command45(0)")); // "İptal"
}

// Returns true only if the state now holds examNo for the type and the picker has closed.
bool TermProgram::chooseExam(app::ExamType type, const QString& examNo)
{
    // The picker of another type holds the panels until it is answered.
    const app::ExamType checked = type == app::ExamType::Fen ? app::ExamType::Sbs : type;
    if (ana->checkedExamType() != checked)
        cancelExamPicker();
    click(typeLabel(type));
    EXPECT_EQ(ana->checkedExamType(), checked);
    QWidget* picker = widget(QStringLiteral("Frame13(0)"));
    // A picker not shown by the type click is opened through Label19.
    if (!picker || picker->isHidden()) {
        click(QStringLiteral("Label19")); // "Sınav &No Değiştir"
        picker = widget(QStringLiteral("Frame13(0)"));
    }
    if (!picker || picker->isHidden()) {
        ADD_FAILURE() << "the exam picker is not up";
        return false;
    }
    auto* combo = widget<QComboBox>(QStringLiteral("Combo12(0)"));
    EXPECT_NE(combo, nullptr);
    if (!combo)
        return false;
    combo->setFocus();
    combo->setEditText(examNo);
    click(QStringLiteral("Command44(0)"));
    return state().exam(type).examNo == examNo && picker->isHidden();
}

constants::ConstantsForm* TermProgram::openConstants()
{
    click(QStringLiteral("Image22")); // "Sabit"
    for (auto* form : ana->findChildren<constants::ConstantsForm*>())
        if (form->isVisible())
            return form;
    return nullptr;
}

QWidget* TermProgram::openKeys()
{
    click(QStringLiteral("Image23")); // "Cevap"
    // A type with a key pane in the work area gets that frame; the others get a visible KeyWindow.
    if (const keys::KeyPaneSpec* spec = keys::keyPaneFor(ana->checkedExamType())) {
        QWidget* pane = widget(spec->frame);
        return pane && pane->isVisible() ? pane : nullptr;
    }
    for (auto* window : ana->findChildren<keys::KeyWindow*>())
        if (window->isVisible())
            return window;
    return nullptr;
}

QString TermProgram::writeDataFile(const QString& name, const QStringList& lines)
{
    const QString path = out.file(name);
    EXPECT_TRUE(writeBytes(path, sheetFile(lines)));
    return path;
}

checking::SheetCheckForm* TermProgram::openSheetCheck(const QString& dataFile)
{
    // Answers are queued in the order they are asked: OK to the Karvel question for types that ask
    // it, then the data file.
    if (import::asksForKarvelSheets(ana->checkedExamType()))
        dialogs.answer(ui::Answer::Ok);
    dialogs.answerFile(dataFile);
    click(QStringLiteral("Image25")); // "Kontrol"
    for (auto* form : ana->findChildren<checking::SheetCheckForm*>())
        if (form->isVisible())
            return form;
    return nullptr;
}

void TermProgram::leaveSheetCheck(checking::SheetCheckForm* form)
{
    ASSERT_NE(form, nullptr);
    test::click(form, QStringLiteral("Image1")); // "Çıkış"
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TermProgram::evaluate(const QString& dataFile, const QStringList& transferButtons,
                           const QStringList& inputs)
{
    // The file is queued first, then each input in order, then the transfer-window buttons; the
    // windows shown are appended to transferWindows.
    TransferWindowAnswers window;
    dialogs.answerFile(dataFile);
    for (const QString& input : inputs)
        dialogs.answerInput(input);
    if (!transferButtons.isEmpty())
        window.answer(transferButtons);
    click(QStringLiteral("Image26")); // "Değerlendirme"
    transferWindows << window.windows;
}

lists::ListPane* TermProgram::openListPane()
{
    click(QStringLiteral("Image27")); // "Listeler"
    auto* pane = widget<lists::ListPane>(app::info(ana->checkedExamType()).listsPane);
    if (pane)
        pane->openDocument = [](const QString&) { return true; };
    return pane && pane->isVisible() ? pane : nullptr;
}

reports::ReportPreview* TermProgram::shownPreview(const QString& name)
{
    // An empty name accepts any visible preview; the first found in allWidgets order wins.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* preview = dynamic_cast<reports::ReportPreview*>(w);
            preview && preview->isVisible() && (name.isEmpty() || preview->member().name == name))
            return preview;
    return nullptr;
}

namespace {

std::set<QWidget*> visiblePreviews()
{
    std::set<QWidget*> out;
    for (QWidget* w : QApplication::allWidgets())
        if (dynamic_cast<reports::ReportPreview*>(w) && w->isVisible())
            out.insert(w);
    return out;
}

} // namespace

QString TermProgram::printFromPane(lists::ListPane* pane, const QString& button,
                                   const std::function<void(reports::ReportPreview*)>& look)
{
    if (!pane) {
        ADD_FAILURE() << "no list pane";
        return {};
    }
    // Previews already open before the click are left out, so only one this click opened is
    // printed. The path is empty when none came up.
    const auto before = visiblePreviews();
    test::click(pane, button);
    for (QWidget* w : visiblePreviews())
        if (!before.count(w)) {
            auto* preview = dynamic_cast<reports::ReportPreview*>(w);
            if (look)
                look(preview);
            return printPreview(preview);
        }
    return {};
}

QString TermProgram::printPreview(reports::ReportPreview* preview)
{
    if (!preview || !preview->viewer()) {
        ADD_FAILURE() << "no preview";
        return {};
    }
    // The PDF is named after the report member, and an old file is removed first so a failed print
    // can't leave one that looks printed.
    const QString path = out.file(preview->member().name + QStringLiteral(".pdf"));
    QFile::remove(path);
    printing.path = path;
    test::click(preview->viewer(), QStringLiteral("btnPrint"));
    printing.path.clear();
    if (const QString look = qEnvironmentVariable("KUTA_TERM_LOOK"); !look.isEmpty()) {
        QFile::remove(QDir(look).filePath(QFileInfo(path).fileName()));
        QFile::copy(path, QDir(look).filePath(QFileInfo(path).fileName()));
    }
    // A prompt that found no answer, or an answer nobody asked for, fails the test; both lists are
    // cleared for the next print.
    EXPECT_TRUE(printing.messages.isEmpty()) << printing.messages.join('\n').toStdString();
    printing.messages.clear();
    EXPECT_TRUE(printing.answers.isEmpty()) << printing.answers.join('\n').toStdString();
    printing.answers.clear();
    preview->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return path;
}

void TermProgram::keepPicture(QWidget* window, const QString& name)
{
    const QString folder = qEnvironmentVariable("KUTA_TERM_LOOK");
    if (folder.isEmpty() || !window)
        return;
    // The short wait lets pending paints reach the window before it is grabbed.
    QTest::qWait(20);
    EXPECT_TRUE(window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
}

void TermProgram::runAnalysis(const QString& button)
{
    click(QStringLiteral("Label52")); // "&Soru Analizleri"
    QWidget* frame = widget(QStringLiteral("Frame21"));
    ASSERT_TRUE(frame && frame->isVisible());
    click(button);
}

void TermProgram::backUp()
{
    dialogs.answerFolder(backups.path());
    click(QStringLiteral("Label17")); // "Dosya Dü&zenleme"
}

QString TermProgram::restoreOnNewFolder()
{
    // The status is read before the second end, and the restart loads the restored data on a fresh
    // start. An empty result means the program would not start on the restored folder.
    end();
    if (!start(restored.path()))
        return {};
    cancelExamPicker(); // a first start shows the picker, which holds the panels
    dialogs.answerFolder(backups.path());
    click(QStringLiteral("Label18")); // "&Yedekten Geri Yükle"
    const QString status = statusText();
    end();
    start(restored.path());
    return status;
}

} // namespace kuta::test
