// The sheet-checking family: one row per member (the YGS, Fen/SBS, TANI, DBS and LYS1-4
// checking windows, the ÖSS frame of the main window and the guidance questionnaires'
// windows of rehber.mdb) with everything in which the
// members differ: exam type, sheet layout, record boxes, legend, rulers, colours, the
// grid of its table view, how its sheets are read and written, and the answer texts its
// key assignment takes. SheetCheckForm (sheetcheckform.h) is the one window of the family
// and the load and write-back (sheetfile.h) the one logic; they read these rows only.
#pragma once

#include "app/appstate.h"
#include "app/examtype.h"
#include "db/layouts.h"
#include "db/sheetcolumns.h"
#include "import/finalcheckgrid.h"
#include "keys/keystore.h"
#include "platform/ui/keybox.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kuta::checking {

// One text box of the record form: `txtFi(index)` or `txtFields(index)`.
struct RecordBox
{
    int index = 0;
    QString caption; // its label; empty: none
    QString field;   // the staging field it shows
    int offset = 0;  // the first character of the field it shows, from 0
    int limit = 0;   // characters that can be typed; 0: the member's number width
    bool required = false;
    int fillWhenEmpty = 0; // a save puts this many blanks into the box when it is empty
    int padTo = 0;         // the save stores the text followed by blanks to this length
    bool fixedPitch = false;
    bool trimmedShown = false; // shown without leading and trailing blanks
    int labelIndex = -1;       // its label's index in lblLabels; -1: the box's own
    // Typed letters: the key rule for the boxes of answer marks and the booklet mark,
    // Turkish capitals for names, groups and the other identity boxes.
    ui::Capitals capitals = ui::Capitals::Turkish;
};

// The two column rulers above an answer box: tens over units, in its fixed-pitch font.
struct Ruler
{
    int box = 0; // the box it stands over
    QString tensName, tens, unitsName, units;
};

// What the loader stores for a field whose piece of the line is empty.
struct EmptyPiece
{
    QString field;
    QString stored;
};

// The answer box and the key text it gives the key assignment.
struct KeyBox
{
    int box = 0;
    keys::SheetKeyPart part;
};

// The caption and colour a member takes at its first activation, by the guidance
// questionnaire chosen last (GuidanceScaleIndex).
struct ScaleLook
{
    int scaleIndex = 0;
    QString caption;
    QColor colour;
};

// A row of the layout help: a field of the sheet line and its width.
struct LayoutHelpRow
{
    QString field, width;
};

struct CheckMember
{
    QString formName;                         // "frmYGSKontrol"; the ÖSS frame: "OssRecordCheck"
    app::ExamType type = app::ExamType::None; // None: a guidance member, opened by its formName
    // The database of its staging table: kbr.mdb or dbs.mdb by its exam type, or
    // rehber.mdb, which the window opens through a connection of its own.
    db::DbKind database = db::DbKind::Main;
    QString caption;              // the window's caption; empty: "Okunan Kağıtların Kontrolü"
    std::vector<ScaleLook> looks; // caption and colours chosen at the first activation
    bool modal = false;           // modal over the window that opens it
    bool hasOpener = true;        // false: a row of the table that nothing opens
    bool pane = false;            // the ÖSS frame Frame2 of the main window, not a window of its own
    QString boxArray;             // "txtFi" or "txtFields"
    int nameBox = 0, numberBox = 2, bookletBox = 3; // bookletBox -1: no booklet
    std::vector<RecordBox> boxes;                   // top to bottom, the tab order
    std::vector<Ruler> rulers;
    QString legendName; // the legend label ("Label2", "Label3"); empty: no legend
    QStringList legend; // its lines
    bool legendEndsWithLineEnd = true;
    QColor back, labelBack, labelText;
    bool titledFrame = false; // the controls lie in the frame Frame2, whose title is the file's path
    int rowStep = 360;        // twips from one box to the next
    QString layoutHelpTitle;  // the layout help below the boxes; empty: none
    std::vector<LayoutHelpRow> layoutHelp;

    // The sheets.
    db::SheetLayout (*layout)(const app::AppState& state) = nullptr;
    int (*numberWidth)(const app::AppState& state) = nullptr; // limit of a box of limit 0
    std::vector<EmptyPiece> emptyPieces;
    QString trimmedOnWrite;           // a field written without its leading and trailing blanks
    bool emptyTableKeepsFile = false; // no rows: the file is not rewritten
    bool pathInState = false;         // the file's path is also SheetDataFilePath

    // Browsing, the table view and the key.
    bool nameSearchWithNumber = false;      // the name "Ara" is hidden with the number "Ara", and
                                            // emptying the form ends a running name search
    std::optional<import::GridMember> grid; // none: "Bu bölüm henüz hazırlanmadı"
    bool gridWhenEmpty = false;
    std::vector<KeyBox> keyBoxes;
    bool ossKey = false;            // the ÖSS key assignment of the answer keys
    bool bookletMessage = false;    // a refused booklet says "Kitapçık türünü kontrol edin"
    bool saveChecksBooklet = false; // "Kaydet" takes only one of the type's booklet letters
    bool leaveButton = false;       // "Kaydetmeden Çık" (Command1): the two buttons at the top
                                    // right, the legend below them
    bool searchCaptions = false;    // the two "Ara" pictures have their caption "Ara" beside them
    bool keyButton = true;          // "&Cevap Anahtarı Olarak Ata"
    bool tableInert = false;        // "Tablo" does nothing (no grid, no message)

    const RecordBox* box(int index) const;
    int limit(const RecordBox& box, const app::AppState& state) const;
};

// The members.
const std::vector<CheckMember>& checkMembers();
// The member of an exam type (Fen and SBS share one); null for types without one here.
const CheckMember* checkMemberFor(app::ExamType type);
// The member of a window name ("frmSKO"); null for none.
const CheckMember* checkMemberNamed(const QString& formName);

} // namespace kuta::checking
