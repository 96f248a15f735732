// The answer keys as the key panes and key windows read and write them: the member
// tables of the four panes of ÖSS, YGS, Fen/SBS and DBS and of the key windows of
// LYS1-LYS4 and TANI (table, booklets, fields, boxes, report copy),
// the exam's key row looked up by its number as a parameter, the booklet load and
// save with the report copies, the Fen/SBS prepared keys #0-#9, and a read ÖSS sheet
// taken as the key of its booklet. Every function works on a recordset of the key
// table and the shared state and returns an outcome; the panes map outcomes to texts.
#pragma once

#include "app/appstate.h"
#include "app/host.h"
#include "app/keyrules.h"
#include "platform/ui/keybox.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace kuta::keys {

// One key box of a pane: the box `txtFields(index)`, its caption label
// `lblLabels(label)`, the key-grid icon `Image28(icon)` (-1: none), its length and
// the field slot it fills (two boxes of one slot are joined, each filled to its length).
struct KeyBoxSpec
{
    int index;
    int label;
    QString caption;
    int icon;
    int length;
    int slot;
    QString ruler;          // the tens row over the box (a units row goes with it); empty: none
    QString gridTitle = {}; // the subject the key-entry grid shows; empty: the caption
    int width = 0;          // twips; 0: as wide as its characters
    ui::Capitals capitals = ui::Capitals::Key; // typed letters: every box holds a key
};

// When a pane writes the report copy of its key.
enum class ReportCopy {
    None,   // YGS: no report copy
    OnSave, // ÖSS (GeciciCevap) and Fen/SBS (GeciciCevapF): refreshed by every save
    OnExit, // DBS: DbsKeyA..E and dbs.mdb GeciciCevap refreshed from the row on exit
};

struct KeyPaneSpec
{
    QString frame;                     // "Frame1(0)"
    app::ExamType type;                // whose exam and tables it edits (Fen for Fen/SBS)
    QString opener;                    // its entry point: the key opener of its types' rows
    std::optional<app::WorkPane> role; // how the host reaches it (key-grid results)
    QString dataControl;               // "datPrimaryRS"
    QString recordSource;              // "select * from [Cevap]"
    QString combo;                     // "Combo1"
    QStringList stems;                 // field of slot i and booklet X: stems[i] + X
    QStringList bookletFields;         // instead of stems: the one field of each booklet (DBS)
    std::vector<KeyBoxSpec> boxes;     // top to bottom
    QString saveButton, exitButton, exitCaption;
    QColor colour;
    ReportCopy reportCopy;
    bool preparedKeys;                                // the prepared-key box Frame14 (Fen/SBS)
    bool fourOptionLegend;                            // the legend lists the two-option codes of A-D only
    double boxPoints;                                 // size of the boxes' fixed-pitch font
    int width, height;                                // twips
    QString headingLabel, bookletLabel, warningLabel; // legend heading, "Kitapçık Türü", warning
    int legendLeft, legendTop, legendStep;            // twips
    int legendBase;          // first index of the legend's Label12 elements (two per row)
    bool filledBack = false; // the save puts the blank-filled texts back into the boxes
    // Twips: "Kay&det" (top 5160) and the exit button; the warning ends before "Kay&det".
    int saveLeft = 4800, exitLeft = 4800, exitTop = 5760;
    QColor textColour = QColor(255, 255, 0); // the labels' text
    QString windowCaption = {};              // a key window's caption; empty for a work-area pane
    bool addRowOnSave = false;               // the first save adds the exam's key row (windows)
};

// The four panes: ÖSS, YGS, Fen/SBS, DBS.
const std::vector<KeyPaneSpec>& keyPaneSpecs();
// The key windows: LYSCevap of LYS1, LYS2, LYS3, LYS4 and TaniCevap.
const std::vector<KeyPaneSpec>& keyWindowSpecs();
// The key window of an exam type; null for the types without one.
const KeyPaneSpec* keyWindowFor(app::ExamType type);
// The pane of an exam type (by the type's key opener); null for the types with key
// windows of their own.
const KeyPaneSpec* keyPaneFor(app::ExamType type);
// The booklet letters and the database of a pane, from its exam type's row.
QString paneBooklets(const KeyPaneSpec& spec);
app::WhichDb paneDb(const KeyPaneSpec& spec);
// The fields of a booklet, by slot.
QStringList bookletFields(const KeyPaneSpec& spec, const QString& booklet);

// Makes the exam's key row (S_No equal to `examNo`, as a parameter) current. False
// when the recordset is missing, empty or holds no such row.
bool findKeyRow(dao::Recordset* rs, const QString& examNo);

enum class RowOutcome { Found, Added, Failed };
// Finds the exam's key row, adding one with only S_No when it is missing.
RowOutcome ensureKeyRow(dao::Recordset* rs, const QString& examNo);

// The box texts (in the order of spec.boxes) of a booklet of the exam's row: a field
// holding text goes into its boxes as stored, split by box length; an empty field or
// Null empties them. Nothing when the row is missing or the booklet is not one of
// the pane's.
std::optional<QStringList> loadBooklet(const KeyPaneSpec& spec, dao::Recordset* rs, const QString& examNo,
                                       const QString& booklet);

enum class SaveOutcome { Saved, NoRow, NoBooklet, WrongKey, Failed };
struct SaveResult
{
    SaveOutcome outcome = SaveOutcome::Failed;
    int box = -1;         // WrongKey: position in spec.boxes of the refused box
    KeyCheckResult check; // WrongKey: what was wrong
    QStringList boxTexts; // Saved: the box texts filled with blanks to their lengths
    QString error;        // Failed: the database's reason
};

// Checks and stores the box texts as the booklet's key of the exam's row, each filled
// with blanks to its box length; a key with a character outside the key codes is
// refused whole. A missing row is NoRow, or is added with the key when the spec
// says addRowOnSave. Then keeps the loaded key of the type's current exam in step
// and, for a pane whose report copy follows each save, writes the report copy from
// the stored row.
SaveResult saveBooklet(app::AppState& state, const KeyPaneSpec& spec, dao::Recordset* rs,
                       const QString& examNo, const QString& booklet, const QStringList& boxTexts);

// The DBS exit: DbsKeyA..E (the DBS exam's loaded key) and the report copy of dbs.mdb,
// booklet F's `sozel_a1` included, from the stored row.
void refreshDbsReportCopy(app::AppState& state);

// Fen/SBS prepared keys. The row key of a number box: "#" and its digit; an empty box
// or any other character gives "#0".
QString preparedKeyName(const QString& numberBox);

enum class PreparedOutcome { Stored, Taken, NoExamKey, NotStored, Cancelled, Failed };
// "Sakla": copies the ten stored keys of the exam's row into the prepared row,
// asking `confirmOverwrite` when that row exists. NoExamKey when the exam has no row,
// or its booklet-A keys are all blank or one of them holds no value.
PreparedOutcome storePreparedKey(dao::Recordset* rs, const QString& examNo, const QString& numberBox,
                                 const std::function<bool()>& confirmOverwrite);
// "Al": copies the prepared row's ten keys into the exam's row (added when missing,
// else after `confirmOverwrite`), then refreshes the Fen/SBS report copy. NotStored
// when no prepared row has that number.
PreparedOutcome takePreparedKey(app::AppState& state, dao::Recordset* rs, const QString& examNo,
                                const QString& numberBox, const std::function<bool()>& confirmOverwrite);

// A read ÖSS sheet taken as the key of its booklet for the current ÖSS exam.
enum class SheetKeyOutcome { Assigned, NoExam, BadBooklet, WrongKey, Failed };
struct SheetKeyResult
{
    SheetKeyOutcome outcome = SheetKeyOutcome::Failed;
    QString booklet;
    int box = -1; // WrongKey: 0..7, the sheet's answer text refused
    KeyCheckResult check;
    QString error;
};
// `booklet` is the sheet's booklet box (blank counts as A); `answers` its eight answer
// texts Türkçe-1, Sosyal-1, Matematik-1, Fen-1, Türkçe-2, Sosyal-2, Matematik-2,
// Fen-2. Writes the eight fields of the booklet into the exam's row of Cevap (added
// when missing) and the report copy GeciciCevap with the question counts of the
// current ÖSS exam's constants row; on success sets PendingRecordNotice to
// "Cevap Anahtarı olarak atama tamam." and the line break. Messages for the outcomes:
// sheetKeyMessage.
SheetKeyResult assignSheetAsKey(app::AppState& state, const QString& booklet, const QStringList& answers);
QString sheetKeyMessage(const SheetKeyResult& result);

// One answer text of a checking window's sheet and the key field it fills: booklet X's
// field is `stem` followed by X, or, with `perBooklet`, the one key field of booklet X of
// the type's key pane (DBS). Texts of one field are joined in order, each filled with
// blanks to its width.
struct SheetKeyPart
{
    QString stem;
    int width = 0;
    bool perBooklet = false;
};
// The sheet of a checking window taken as the key of `booklet` (exactly one of the
// type's booklet letters, compared with case) for the type's current exam. Every text is
// held to the key rule and its width; then the fields are written into the exam's row of
// the type's key table (added when missing; S_No is the exam number), the loaded key and
// the report copies follow the stored row, and PendingRecordNotice is set as above.
// NoExam, BadBooklet, WrongKey (box: the part refused) and Failed store nothing.
SheetKeyResult assignSheetAsKey(app::AppState& state, app::ExamType type, const QString& booklet,
                                const std::vector<SheetKeyPart>& parts, const QStringList& answers);

} // namespace kuta::keys
