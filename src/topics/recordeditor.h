// The record editors of small tables: one window class (RecordEditorForm) over one
// logic class (RecordEditor), both driven by a member row. A member names its database
// and table, its text boxes (each shows and writes one field), the key box whose every
// change runs the live search, the boxes a save needs, an optional subject list and an
// optional table view, and its colours. The topic code editors are the members today.
//
// RecordEditor holds what the boxes show (a text per field) and the state of the
// commands; the window puts typed text in, runs a command, maps its outcome to the
// program's texts and shows the values and commands again.
//
// Contract:
//  - A row is shown by navigation, a search or a deletion. "Kaydet" (not adding) and
//    "Sil" act on the row last shown, never on a row the data source merely stands on
//    (after a search that found nothing it stands elsewhere); without a row shown they
//    write nothing.
//  - A save whose key another row already has (compared without case) is refused when
//    the member asks for unique keys; nothing is written.
//  - A write or delete the database refuses leaves the values, the state and the rows
//    as they were and gives WriteFailed or DeleteFailed with the database's reason.
//  - Fields the member does not show are never written.
//  - After a save the boxes keep the row saved; as soon as typing makes a box (or the
//    list) differ from it, "Kaydet" is offered again and rewrites that row.
#pragma once

#include "app/examtype.h"
#include "platform/dao/dao.h"

class QWidget;

namespace kuta::app {
class AppState;
}

#include <QColor>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace kuta::topics {

// One text box `txtFields(index)` with its caption `lblLabels(labelIndex)`.
struct EditorBox
{
    int index = 0;
    QString caption;
    int labelIndex = 0;
    int left = 0, top = 0, width = 0, height = 285; // twips of the box
    int maxLength = 0;
    QString field;
    bool required = false;
    bool number = false; // a number field: shown as plain decimal text, written when the text reads as one
};

// A label showing the net of two count boxes; a save stores the computed net.
struct EditorNet
{
    QString rightField, wrongField, netField;
    int labelIndex = 0;
    int left = 0, top = 0, width = 0;
};

// The fixed choice list `Combo1` of a subject field.
struct EditorList
{
    QString field;
    QString caption;
    int labelIndex = 0;
    int left = 0, top = 0, width = 0;
    QStringList entries; // in order; the empty entry means no value
};

struct EditorMember
{
    QString formName; // "frmKonular"
    QString caption;  // the window's caption
    app::WhichDb db = app::WhichDb::Main;
    QString table;
    std::vector<EditorBox> boxes; // in tab order
    int keyBox = 0;               // index of the box the live search follows
    std::optional<EditorList> list;
    bool tableView = false;    // "Tablo" opens the read-only grid of the table
    bool uniqueKey = false;    // a key another row has is refused on save
    QString duplicateText;     // what the refusal says
    QColor back, captions;     // window background, caption text
    int width = 0, height = 0; // twips of the window's inner area
    int captionWidth = 1215;   // twips of a box's caption

    // What some members differ in.
    bool liveSearch = true;      // a change of the key box's text searches
    int searchLength = 0;        // the live search runs only on a key text this long (0: any)
    QString orderIndex;          // the index the rows are browsed in (none: the table's order)
    int prefixBox = -1;          // a box whose own "Ara" finds rows beginning with its text, hit after hit
    bool blankOptional = false;  // an empty optional box is saved as a single blank (its box shows it empty)
    bool showFirst = false;      // opening shows the first row
    bool toolsAtRight = false;   // "Tablo" and "Çıkış" stand right of the two command rows
    std::vector<EditorNet> nets; // net labels; needs `net` and `netText`
    double (*net)(double right, double wrong) = nullptr;
    QString (*netText)(double net) = nullptr;
    QStringList zeroFields; // written as 0 on every save
    QString frameCaption;   // a frame around the boxes from `frameTop` down, under the given caption
    int frameLeft = 0, frameTop = 0, frameWidth = 0, frameHeight = 0;
    // "Tablo" through a grid that returns the picked 0-based position (none: nothing picked).
    std::optional<int> (*pickRow)(app::AppState& state, int position, QWidget* owner) = nullptr;

    const EditorBox* box(int index) const;
    const EditorBox& key() const { return *box(keyBox); }
    // Whether the box, left empty, is saved as the filler blank (ui::fillerBlank): an
    // optional text box of a member with blankOptional.
    bool savesFiller(const EditorBox& b) const { return blankOptional && !b.required && !b.number; }
};

// The members.
const EditorMember& konularMember();    // frmKonular: Fen/SBS, kbr.mdb Konular
const EditorMember& konularYMember();   // frmKonularY: YGS, kbr.mdb KonularY
const EditorMember& konularDbsMember(); // frmKonularDBS: DBS, dbs.mdb Konular
const std::vector<const EditorMember*>& editorMembers();

// What a command did; the window says the message that belongs to it.
enum class EditorOutcome {
    Done,
    Nothing,      // nothing to do (an empty key box for "Ara")
    NoRows,       // navigation on an empty table: "Dosyada Kayıt Bulunmamaktadır"
    AtFirst,      // "Dosyadaki İlk Kayıt"
    AtLast,       // "Dosyadaki Son Kayıt"
    NoRowsToFind, // "Ara" on an empty table: "Dosyada kayıt bulunmamaktadır"
    NotFound,     // "Aradığınız Kayıt Bulunamadı"
    Missing,      // a required box is empty: "Eksik bilgi girişi yaptınız"
    DuplicateKey, // another row has the key
    NoRowShown,   // "Kaydet" or "Sil" without a row shown (or one removed meanwhile)
    WriteFailed,  // the database refused the row
    DeleteFailed, // the database refused the deletion
};

// The commands a state shows.
enum class EditorState {
    Idle,     // "Ara", "Yeni Kayıt", navigation
    RowShown, // all
    Browsing, // "Sil", "Kaydet", navigation
    Adding,   // "Kaydet"
    Changed,  // a box typed after a save differs from the row saved: idle's commands and "Kaydet"
};

class RecordEditor
{
public:
    // Opens the member's table on `db` (not owned). isOpen() is false when it can't.
    RecordEditor(dao::Database* db, const EditorMember& member);
    ~RecordEditor();

    bool isOpen() const { return rows_ != nullptr; }
    const EditorMember& member() const { return member_; }
    dao::Recordset* rows() const { return rows_.get(); }

    // What the boxes (and the list) show, by field.
    QString text(const QString& field) const;
    QString keyText() const { return text(member_.key().field); }
    // The user typed into a box or chose from the list. A change of the key box's
    // text runs the live search, which may show a row.
    void setText(const QString& field, const QString& text);

    EditorState state() const { return state_; }
    bool adding() const { return adding_; }
    // The row the values came from; none after a clear or before the first showing.
    std::optional<dao::Recordset::Bookmark> shownRow() const { return shown_; }
    // The database's reason for the last WriteFailed or DeleteFailed.
    const QString& error() const { return error_; }

    void clear();             // empties the values; the idle commands
    void clearForm();         // "Temizle": ends adding, then clear
    EditorOutcome first();    // "İlk Kayıt"
    EditorOutcome previous(); // "Önceki"
    EditorOutcome next();     // "Sonraki"
    EditorOutcome last();     // "Son Kayıt"
    EditorOutcome find();     // "Ara"
    // The prefix box's "Ara": the first row beginning with its text, then at each press
    // the next one, until a miss starts anew with the box's text.
    EditorOutcome findPrefix();
    // The net of a member's net label from the count boxes' leading numbers.
    double netValue(const EditorNet& net) const;
    // Shows the first row (nothing on an empty table).
    void showFirst();
    // 0-based position of the row shown (-1 for none); showing the row at a position.
    int shownPosition();
    bool showPosition(int position);
    void newRecord();       // "Yeni Kayıt"
    EditorOutcome save();   // "Kaydet"
    bool canRemove() const; // a row is shown that "Sil" would delete
    EditorOutcome remove(); // "Sil", once the user agreed

private:
    EditorOutcome search(bool live);
    void showCurrent();
    bool isEmpty() const;
    bool goToShownRow();
    EditorOutcome move(int step);
    bool keyTakenElsewhere(const QString& key);

    const EditorMember& member_;
    dao::Database* db_;
    std::unique_ptr<dao::Recordset> rows_;
    std::map<QString, QString> values_;
    std::map<QString, QString> stored_; // the values as last shown from or saved to the row
    EditorState state_ = EditorState::Idle;
    bool adding_ = false;
    bool liveSearch_ = false;
    bool prefixActive_ = false;
    QString prefixText_;
    std::optional<dao::Recordset::Bookmark> shown_;
    QString error_;
};

} // namespace kuta::topics
