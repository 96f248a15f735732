// The steps of a whole term that every exam type shares, driven through the windows as a
// teacher drives them: the program started on a new, empty program folder; the exam
// chosen through the exam picker; the constants window, the key pane and the key grid;
// data files of sheets; the column-layout window of the evaluation; the sheet check; the
// list pane with each list and card printed to a PDF file; the backup, the restore and a
// fresh start of the program on the restored folder.
//
// Every message the program shows goes through the scripted dialogs: a step takes the
// texts shown since the last step (takeShown) and the test asserts on them.
#pragma once

#include "app/ana.h"
#include "app/examtype.h"
#include "common/testutil.h"
#include "common/windowutil.h"
#include "platform/report/reportdialogs.h"
#include "platform/ui/dialogs.h"

#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

class QComboBox;
class QLineEdit;

// Texts as gtest prints them in a failure: the characters, not their bytes.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace kuta::dao {
class Database;
}
namespace kuta::checking {
class SheetCheckForm;
}
namespace kuta::constants {
class ConstantsForm;
}
namespace kuta::keys {
class CevapGir;
}
namespace kuta::lists {
class ListPane;
}
namespace kuta::reports {
class ReportPreview;
}

namespace kuta::test {

// Answers the printer question of the report viewer with a PDF printer writing into
// `path`, the values a report asks (its parameters) from `answers` in order, and keeps
// the prompts and the messages the viewer shows (a prompt without an answer is a
// cancel and a message). Installed for its lifetime.
class PdfPrinting : public report::ReportDialogs
{
public:
    PdfPrinting();
    ~PdfPrinting() override;
    PdfPrinting(const PdfPrinting&) = delete;
    PdfPrinting& operator=(const PdfPrinting&) = delete;

    QString path;        // the file the next print writes
    QStringList answers; // the values the next reports ask, in order
    QStringList prompts, messages;

    std::optional<QString> askText(QWidget*, const QString& prompt, const QString&) override;
    QString saveFileName(QWidget*, const QString&, const QString&) override { return path; }
    bool setupPrinter(QWidget*, QPrinter& printer, int pageCount) override;
    void message(QWidget*, const QString& text) override { messages << text; }

private:
    report::ReportDialogs* previous_;
};

// The pages of a PDF file: 0 when it is missing or not a PDF.
int pdfPageCount(const QString& path);

// `lines` as a data file of the optical reader: code page 1254, each line ended by CR LF.
QByteArray sheetFile(const QStringList& lines);
// A line of `length` blanks with `texts` put in at their 1-based columns.
QString sheetLine(int length, const std::vector<std::pair<int, QString>>& texts);

// The answers of a sheet to `key`: the first `right` questions answered right, the next
// `wrong` with the letter after the key's round the first `options` letters (A..),
// the rest blank.
QString markedAnswers(const QString& key, int right, int wrong, int options = 5);

// A field of the row whose `keyField` holds `key` (blanks around it ignored) in a
// result table; null when there is no such row.
QVariant resultValue(dao::Database* db, const QString& table, const QString& keyField, const QString& key,
                     const QString& field);

// The texts a report object printed, page by page, in order.
QStringList printedTexts(const reports::ReportPreview* preview, const QString& object);

// The text `object` printed where each object of `context` had last printed its text
// on that page (a question's row of one subject: {{"Field21", "Matematik"},
// {"FieldSoruNo", "3"}}); empty when it printed none there.
QString printedAt(const reports::ReportPreview* preview,
                  const std::vector<std::pair<QString, QString>>& context, const QString& object);

// Types into a box as the user does: the box gets the focus, its text is selected and
// replaced by the keys typed.
void typeInto(QLineEdit* box, const QString& text);

// Picks the entry of `text` in a combo box's list as a click in the list does.
void chooseEntry(QComboBox* box, const QString& text);

// Runs `drive` on the modal window named `objectName` once it is up as the active modal
// window (frmKonular, ...); one that never comes up fails the test.
void whenModalShows(const QString& objectName, std::function<void(QWidget*)> drive);
// Runs `drive` on the key grid once it is up as the active modal window.
void whenKeyGridShows(std::function<void(keys::CevapGir*)> drive);
// Clicks the options of `key` into the grid, one letter a question from question 1
// (a blank clears its question), then "&Gönder ve Çık".
void sendThroughKeyGrid(keys::CevapGir* grid, const QString& key);

struct TermProgram
{
    TempFolder folder;   // the program folder of the term
    TempFolder backups;  // the backup folder chosen in "Dosya Düzenleme"
    TempFolder restored; // the new program folder the backup is restored into
    TempFolder out;      // the PDFs printed and the data files read
    ui::ScriptedDialogs dialogs;
    PdfPrinting printing;
    app::OpenerRegistry openers;
    std::unique_ptr<app::Ana> ana;
    QString programFolder; // the folder the running program was started on

    // The program started on the empty folder `folder`: a new installation.
    TermProgram();
    ~TermProgram();

    // Starts the program on `folder` as main() does, and lets the first activation run.
    // False (with a test failure) when it ends at start.
    bool start(const QString& folder);
    // "Çıkış": writes the sheet check back, closes the databases; the window goes.
    void end();

    app::AppState& state() const { return ana->state(); }
    dao::Database* mainDb() const;
    dao::Database* dbsDb() const;

    template <class W = QWidget>
    W* widget(const QString& name) const
    {
        return ui::control<W>(ana.get(), name);
    }
    // Clicks a control of the main window (a panel's label or icon).
    void click(const QString& name) { test::click(ana.get(), name); }
    QString statusText() const;

    // The texts of the message and input boxes shown since the last call; the log is
    // cleared. Fails the test for a dialog no script answered.
    QStringList takeShown();

    // The exam-type label of the command panel ("ÖSS", "YGS", "SBS", ... "TANI"); Fen
    // has none: its exam is SBS's.
    static QString typeLabel(app::ExamType type);
    // Clicks the type's label ("İptal" first when the picker of another type holds the
    // panels), opens the exam picker ("Sınav &No Değiştir" when it is
    // not up), types `examNo` and confirms it. True when the exam is then current.
    bool chooseExam(app::ExamType type, const QString& examNo);
    // "İptal" of the exam picker when it is up.
    void cancelExamPicker();

    // "Sabit": the constants window of the checked type, or null.
    constants::ConstantsForm* openConstants();
    // "Cevap": the key pane (or window) of the checked type; null when none is up.
    QWidget* openKeys();

    // Writes a data file into `out`; returns its path.
    QString writeDataFile(const QString& name, const QStringList& lines);

    // "Kontrol" on `dataFile` (the Karvel question answered OK where it is asked): the
    // sheet-check window or frame, or null.
    checking::SheetCheckForm* openSheetCheck(const QString& dataFile);
    // "Çıkış" of the sheet check: the data file is written back.
    void leaveSheetCheck(checking::SheetCheckForm* form);

    // "Değerlendirme" on `dataFile`. `transferButtons`: the buttons that answer the
    // column-layout window ("&Karvel Kağıdı", "&Devam"), empty for a type without one;
    // `inputs` the input boxes the run asks (the extra points). The windows answered
    // are listed in `transferWindows`.
    void evaluate(const QString& dataFile, const QStringList& transferButtons = {},
                  const QStringList& inputs = {});
    QStringList transferWindows;

    // "Listeler": the checked type's list pane; its documents are opened by nobody.
    lists::ListPane* openListPane();
    // Clicks a list pane button and prints the preview it shows to `<out>/<preview>.pdf`
    // through the viewer's "Yazdır" with a PDF printer, then closes the preview. Returns
    // the PDF's path, empty when no preview came up (the texts shown say why).
    // `look`, when given, sees the preview before it is printed.
    QString printFromPane(lists::ListPane* pane, const QString& button,
                          const std::function<void(reports::ReportPreview*)>& look = {});
    // Prints a shown preview the same way and closes it.
    QString printPreview(reports::ReportPreview* preview);
    // A visible preview (of the member `name` when one is given), or null.
    static reports::ReportPreview* shownPreview(const QString& name = {});

    // With KUTA_TERM_LOOK=<folder>: a picture of `window` kept there as <name>.png (the
    // PDFs printed are copied there too).
    static void keepPicture(QWidget* window, const QString& name);

    // "Soru Analizleri" → the button (Command71 "Genel", Command72 "Grup", Command73
    // "Öğrenci"); the questions it asks are the caller's to script.
    void runAnalysis(const QString& button);

    // "Dosya Düzenleme" with `backups` chosen: both databases compacted and copied there.
    void backUp();
    // Ends the program, starts it on the new folder `restored`, restores the backup
    // through "Yedekten Geri Yükle", ends it and starts it again over that folder.
    // Returns the status text the restore left.
    QString restoreOnNewFolder();
};

} // namespace kuta::test
