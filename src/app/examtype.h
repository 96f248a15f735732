// The exam types and the one table of what the program knows about each of them:
// its menu item, colour and background picture, its database and tables, the
// names of its windows, its booklets and the fields its exams are read from.
//
// Contract: `info(type)` gives the row of every type, None included (a row of
// empty values, colour -1); the reference stays valid for the run. Code that
// needs a fact of an exam type reads it here; a new fact is a new column of
// ExamTypeInfo, filled in for every row (the table test walks them all), never a
// `switch` over the type somewhere else.
#pragma once

#include "app/examcontext.h"
#include "platform/text/lines.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

namespace kuta::dao {
class Database;
class Recordset;
} // namespace kuta::dao

namespace kuta::app {

// The exam types, in the order of the items of the exam-type menu `Sinav`.
// `Fen` and `Sbs` are two items for one exam type (they share the current exam).
enum class ExamType { None, Oss, Ygs, Lys1, Lys2, Lys3, Lys4, Fen, Sbs, Dbs, Tani };

// The database a table lives in: kbr.mdb or dbs.mdb.
enum class WhichDb { Main, Dbs };

// Availability the exam-type switch gives a navigation control.
enum class Availability { Off, On, Kept };
// In the order of `switchedControlNames()` (see ana.h).
using NavigationAvailability = std::array<Availability, 9>;

struct SharedRecordsets;
// A kept recordset of the shared state (e.g. &SharedRecordsets::SabitRs).
using RecordsetMember = std::unique_ptr<dao::Recordset> SharedRecordsets::*;
// The kept recordset a member names; null for a null member or while it is not open.
dao::Recordset* recordset(SharedRecordsets& rs, RecordsetMember member);

// A field of a constants row and the question count it fills.
struct CountField
{
    const char* field;
    QString QuestionCounts::*count;
};

struct ExamTypeInfo
{
    ExamType type = ExamType::None;

    // ---- the exam-type menu and the main window
    QString itemName;    // menu item name: "OSS", "ygs", "LYS1".."LYS4", "Fen", "SBS", "DBS", "tani"
    QString itemCaption; // menu item caption: "OSS", "YGS", ..., "TANI"
    int vbColour = -1;   // `ExamTypeColour`, 0x00BBGGRR (Fen and SBS share one); -1 for None
    int startValue = 0;  // the `StartExamType` of sinav.ini that starts with this type; 0 none
    int lysNo = 0;       // 1..4 for the LYS types
    int examSlot = -1;   // the current-exam slot of AppState (Fen and SBS share one)
    QString captionWord; // the caption's type word, ending in one blank ("ÖSS ", "SBS " for Fen)
    bool captionDescription = false;     // the caption shows the exam's description
    QString backgroundPicture;           // "resimoss.jpg", ...
    NavigationAvailability navigation{}; // what the switch does to the navigation controls
    bool allExamsLists = false;          // the menu's all-exams lists are available
    QString listsPane; // "Listeler" shows this pane (Frame3, ...) or window (LYSKarneler, TaniListe)
    // The LYS window "Karne ve Listeler" (LYSKarneler), whose colour is vbColour: the
    // list each of its buttons "Genel Liste &MF", "Genel Liste &TM", "Genel Liste T&S"
    // shows (empty: the button is disabled), and the pre-printed A5 card "De&vam" shows.
    std::array<QString, 3> lysListPreviews;
    QString lysCardPreview;
    QString allExamsTable; // the cross-exam table the all-exams lists fill; empty: none

    // ---- data
    WhichDb db = WhichDb::Main;
    QString constantsTable, keyTable, stagingTable, reportKeyTable; // empty: the type has none
    RecordsetMember constantsRs = nullptr, keyRs = nullptr, stagingRs = nullptr, reportKeyRs = nullptr;
    QString resultPrefix;          // result table = prefix + exam number ("oss12")
    QStringList examTablePrefixes; // the topic map and topic tally tables, prefix + number
    QString pointsTable;           // the question points kept per exam (rows by s_no)
    QString booklets;              // booklet letters, "ABCDE"
    // How its evaluation takes the letters of a sheet line, and so how its check window
    // shows them: YGS, Fen/SBS and DBS read their sheets through a column-layout member,
    // which takes the code page 857 letters as Turkish letters; ÖSS, LYS and TANI read the
    // lines as they are.
    text::SheetLetters sheetLetters = text::SheetLetters::AsRead;
    // Its sheets are read through the saved column layout of the sheet transfer (YGS,
    // Fen/SBS and DBS; its check window asks first whether they are "Karvel" sheets), which
    // takes lines longer than the layout: a line that reaches the layout's last answer is a
    // whole sheet. The other types read lines of the layout's own length.
    bool sheetsByColumnLayout = false;

    // ---- windows: names of their entry points (empty: the type has none)
    QString constantsOpener, keyOpener, checkOpener, topicEntryOpener, topicCodeOpener;

    // ---- the launchers of "Soru Analizleri" (empty: the type has none): the previews of
    // the whole-exam and by-group analyses, the status text after a whole-exam run (a
    // run by group always says "Soru Analizi yapıldı."), and the per-student preview,
    // sorted by the sort combo of the type's list pane (listsPane).
    QString analysisPreview, groupAnalysisPreview, analysisDoneText, studentAnalysisPreview;

    // ---- what the confirmation of an exam number reads and writes
    void (*createTopicMap)(dao::Database* db, const QString& examNo) = nullptr;
    bool resultGroupIndex = false; // an evaluated exam's result table gets the GrupNo index
    QString descriptionField;      // the description's field of the constants row
    std::vector<CountField> countFields;
    QString countFallback;                     // the count of a field without a value
    bool todayWhenNoDate = false;              // an exam without a date takes today's
    bool courseTitle = false;                  // the row gives a course title, one count (SosSS) and B
    int courseNames = 0;                       // the row names its courses Ders1..DersN
    QStringList keyFields;                     // the key row's fields read
    QString emptyKey;                          // what an empty key field gives
    QStringList reportKeyFields;               // key fields of the report key row (others written Null)
    std::vector<CountField> reportCountFields; // counts of the report key row (others written "")
    bool reportExamNo = false;                 // the report key row holds the exam number S_No
    bool reportNullWithoutKey = true;          // without a key row the report keys are Null (else "")
};

// The row of a type.
const ExamTypeInfo& info(ExamType type);

// The ten checkable exam types in menu order.
const std::array<ExamType, 10>& allExamTypes();

// Short forms of the table's columns.
QString examTypeItemName(ExamType type);
QString examTypeItemCaption(ExamType type);
int examTypeVbColour(ExamType type);
QColor examTypeColour(ExamType type); // invalid for None
// The type switched to at the first activation for a `StartExamType` value:
// 1 ÖSS, 2 Fen, 3 DBS, 4 YGS, 5..8 LYS1..LYS4, 9 TANI, anything else ÖSS.
ExamType startExamType(int value);
// 1..4 for the LYS types, 0 otherwise.
int lysNumber(ExamType type);

} // namespace kuta::app
