// The sheet-checking window of every member of the family (checkmembers.h): the YGS,
// Fen/SBS, TANI, DBS and LYS1-4 windows "Okunan Kağıtların Kontrolü", the ÖSS frame
// Frame2 of the main window and the guidance windows frmOSGECICIr (ABKÖ and KDE), frmSKO
// and frmCDDO are this one class, configured by their member row. A guidance window
// opens rehber.mdb through a connection of its own and takes the caption and colours
// of the questionnaire chosen last at its first activation.
//
// The window's rows are its own: its load fills a table of its own (WindowRows,
// windowrows.h), which no other window, instance, import or evaluation touches, so the
// sheet it shows stays there until the window itself changes it.
//
// The record form shows one sheet of the window's rows at a time. It is tied to the row
// it shows: "Kaydet" changes that row (or, after "Yeni Kayıt", adds one new row), "Sil"
// and the key assignment's delete remove that row only. After "Temizle", after a search
// that found nothing or a move past the end the form is tied to the row it still shows,
// or to none, and never to another sheet. A row shown from the table always leaves the
// new-sheet state, so a shown sheet is never stored twice.
//
// Contract:
//  - Windows: openDataFile() asks for the data file and loads it (the first activation);
//    when no file is loaded the window closes without writing anything.
//  - The ÖSS frame: showImported() shows the rows the "Kontrol" import put into OSGECICI,
//    copied into its own table at once.
//  - Every box shows its piece of the sheet without the blanks that fill it to its width
//    (a box full of them would take no typing); what a box shows untouched stands for its
//    piece as stored, blanks and all, so a save stores an untouched box as it was.
//  - "Kaydet" is offered again as soon as a box of the shown sheet differs from its row.
//    A close ("Çıkış", Esc, the close box, the end of the program) while a box differs
//    from the shown sheet's row, or after "Yeni Kayıt" while a box holds a text, asks
//    "Değişiklikler kaydedilsin mi?": Evet saves first (a refused save keeps the window
//    open), Hayır drops the typing, İptal keeps the window.
//  - Esc closes the window only while no box has the focus; typed into a box it does
//    nothing, so the typing stays.
//  - Every close then writes the window's changes into the data file, once: the rows this
//    window loaded, saved and deleted, written into the file where they stand (sheetclose.h:
//    it is never replaced; sheets another program appends meanwhile stay). A table that
//    was never loaded is not written, nor a file where nothing changed. The user is told
//    of sheets appended meanwhile, of a file made anew after it was removed, and, when
//    another program wrote to the file while the window was open and the close appended
//    sheets, who wrote as far as the close knows (another copy of KUTA, another program,
//    both, or either), that a program the window can't see may still write over them and
//    how to look. When the file can't be written, a line to change was changed meanwhile,
//    or the sheets to append can't go in yet, the user is told (which changes are in the
//    file and which are not) and chooses between "Pencerede Kal" (a later close writes
//    what is left) and "Yazmadan Kapat". A sheet another program wrote over is named with
//    its line at every later close, never written again, and the window says to reopen it
//    to see what the file holds.
//  - The panels stay locked (holdPanels) until the window closes; then closed() is sent.
//  - At the end of the session the host closes the window through closeForSessionEnd()
//    (Host::closeAtSessionEnd).
//  - Searches take the typed text as a parameter: a number search compares the student
//    number, a name search finds the names that begin with the text (letters of any case,
//    the typed "*", "?", "#", "[" and "'" as themselves).
//  - The table view's chosen row is shown once, when the grid window returns; coming
//    back to the window otherwise keeps its row and what its boxes hold.
//  - "Kaydetmeden Çık" (members with it) closes as "Çıkış" does, without the question:
//    what the boxes hold unstored is dropped, the stored rows are written back.
//  - "Kaydet" refuses a missing required box ("Eksik bilgi girişi yaptınız") and, for
//    members that check it, a booklet that is not one of the type's letters.
#pragma once

#include "app/appstate.h"
#include "app/host.h"
#include "checking/checkmembers.h"
#include "checking/sheetclose.h"
#include "checking/windowrows.h"
#include "platform/dao/dao.h"
#include "platform/ui/busy.h"
#include "platform/ui/controls.h"

#include <QHash>
#include <QLineEdit>
#include <QWidget>

#include <memory>
#include <optional>

class QGroupBox;
class QLabel;
class QPushButton;

namespace kuta::checking {

class SheetCheckForm : public QWidget
{
    Q_OBJECT
public:
    SheetCheckForm(app::Host& host, const CheckMember& member, QWidget* parent = nullptr);
    ~SheetCheckForm() override;

    const CheckMember& member() const { return member_; }
    void holdPanels(ui::PanelLock& lock);
    // The close at the end of the session (a logout, a shutdown, a termination request),
    // when nobody is there to answer: as "Kaydetmeden Çık", what the boxes hold unsaved is
    // dropped without the question (a sheet half typed is never stored unasked), and the
    // rows saved, added and deleted are written into the file as every close writes them.
    // The host answers every question as refused meanwhile, so a write the close can't make
    // closes the window as "Yazmadan Kapat", writing nothing; so does one that can't get
    // its turn by `until` (what it wrote in place by then stays written).
    void closeForSessionEnd(QDeadlineTimer until, process::WriterLook& look);

    // Windows: the first activation. False when no file was loaded (the window closes).
    bool openDataFile();
    // The ÖSS frame: the rows already read from `path`, the first one shown.
    void showImported(const QString& path);

    // Controls by their program names.
    QLineEdit* box(int index) const { return boxes_.at(index); }
    QLabel* picture(int imageNo) const;                    // Image1 .. Image12
    QPushButton* keyButton() const { return command24_; }  // null when the member has none
    QPushButton* leaveButton() const { return command1_; } // null when the member has none
    QGroupBox* titledFrame() const { return frame_; }
    dao::Recordset* rows() const { return rows_.get(); }
    const QString& dataFilePath() const { return path_; }
    bool newRecordMode() const { return newRecordMode_; }
    bool nameSearchActive() const { return nameSearchActive_; }
    // The row the form shows, when it shows one.
    std::optional<dao::Recordset::Bookmark> shownRow() const { return shown_; }
    // True when a box differs from the shown sheet's row, or after "Yeni Kayıt" holds a text.
    bool hasUnsavedTyping() const;

    // The operations of the buttons.
    void ShowAnswerRecord();
    void ClearAnswerRecordForm();
    void firstRecord();    // "İlk Kayıt"
    void previousRecord(); // "Önceki"
    void nextRecord();     // "Sonraki"
    void lastRecord();     // "Son Kayıt"
    void findByNumber();   // number "Ara"
    void findByName();     // name "Ara"
    void showTable();      // "Tablo"
    void clearForm();      // "Temizle"
    void newRecord();      // "Yeni Kayıt"
    bool save();           // "Kaydet": true when the row was stored
    void deleteRecord();   // "Sil"
    void assignAsKey();    // "&Cevap Anahtarı Olarak Ata"

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    QWidget* addPicture(QWidget* parent, int imageNo, const QString& kind, const QString& caption, int left,
                        int top, int width, int height);
    void setAvailable(std::initializer_list<int> imageNos, bool available);
    bool isEmptyTable() const;
    void afterMove();
    bool goToShownRow();
    // The piece of the current row a box shows, as stored.
    QString fieldText(const RecordBox& b) const;
    // What a box stands for: its piece as stored while it shows it untouched, else its text.
    QString boxValue(const RecordBox& b) const;
    // What the boxes hold now stands for the current row's pieces as stored.
    void markShown();
    void boxEdited();
    // Writes the table back, done by `until`; `look`: the look for the programs holding the
    // file open that the end of the program's closes share (none: the close makes its own).
    // False when the window is to stay open.
    bool writeBack(QDeadlineTimer until = QDeadlineTimer(QDeadlineTimer::Forever),
                   process::WriterLook* look = nullptr);
    void showNoFile(const QString& text);
    // A new, empty table of the window's own for its rows (db_); false, with the reason in
    // ownRowsError_, when it can't be made.
    bool makeOwnRows();
    // The caption and colours of the member's look for the questionnaire chosen last.
    void applyLook();

    app::Host& host_;
    app::AppState& state_;
    const CheckMember& member_;
    std::unique_ptr<dao::Database> ownDb_; // the guidance members' rehber.mdb
    QString ownDbError_;
    dao::Database* sharedDb_ = nullptr; // the database of the member's staging table
    std::unique_ptr<WindowRows> own_;   // the window's own rows (windowrows.h)
    QString ownRowsError_;
    dao::Database* db_ = nullptr; // the database of the window's own rows, once made
    std::unique_ptr<dao::Recordset> rows_;
    QString path_;
    CheckedSheets sheets_;       // the window's rows and its file as loaded: what a close writes
    bool loaded_ = false;        // the table holds the file's sheets: it may be written back
    bool skipWriteBack_ = false; // written (or nothing to write): the close writes nothing
    bool newRecordMode_ = false;
    bool nameSearchActive_ = false;
    QString nameSearchText_;
    std::optional<dao::Recordset::Bookmark> shown_;
    // By box index: what each box showed of the form's sheet, and that sheet's pieces as
    // stored (none after "Yeni Kayıt" and when the form shows nothing).
    QHash<int, QString> shownTexts_, shownPieces_;
    bool filling_ = false;        // the boxes are being filled by code, not typed into
    bool closingQuietly_ = false; // "Kaydetmeden Çık": the close asks nothing
    ui::PanelHold panels_;

    QGroupBox* frame_ = nullptr;
    ui::ControlArray<QLineEdit> boxes_;
    std::map<int, QLabel*> pictures_;
    std::map<int, QLabel*> pictureCaptions_;
    std::vector<QLabel*> backLabels_; // the labels in the window's colour
    QPushButton* command24_ = nullptr;
    QPushButton* command1_ = nullptr;
};

} // namespace kuta::checking
