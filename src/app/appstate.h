// The program's shared state: what the main window holds for the whole run and
// hands to every window it makes (the open databases and their shared recordsets,
// the checked exam type, each exam type's current exam, the settings read at start
// and the values set at load). Tests build their own.
#pragma once

#include "app/examcontext.h"
#include "app/examtype.h"
#include "app/settings.h"
#include "app/sortorder.h"
#include "platform/dao/dao.h"
#include "platform/ui/filedialog.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace kuta::ui {
class DataControl;
}

namespace kuta::app {

// What is kept of the current exam of one exam type. The exam number is the
// empty text while none is chosen; it counts as set when it is not empty (it is
// not trimmed for that test). The exam selection keeps its other values here.
struct ExamContext
{
    QString examNo;
    ExamDetails details; // what the confirmation of the number loaded

    bool hasExamNo() const { return !examNo.isEmpty(); }
};

// The shared table recordsets opened at start and kept open for the run.
struct SharedRecordsets
{
    using Rs = std::unique_ptr<dao::Recordset>;
    Rs FrekansFRs, FengenelRs;
    Rs SabitRs, SabitDbsRs, Sabit1Rs, Sabit2Rs, Sabit3Rs, Cevap3Rs, Sabit4Rs, Cevap4Rs, Sabit5Rs, Cevap5Rs,
        Sabit6Rs, Cevap6Rs, Sabit7Rs, Cevap7Rs, CevapRs, CevapDbsRs, GeciciCevapRs, GeciciCevapDbsRs,
        GeciciCevapFRs, FrekansRs, Frekans1Rs, FrekansDbsRs, Frekans1DbsRs, Frekans1FRs, OssgenelRs,
        YgsgenelRs, OssgenelDbsRs;
    Rs Cevap1Rs, Cevap2Rs, OsgeciciRs, OsgeciciDbsRs, FngeciciRs, OgrenciDbsRs, YggeciciRs, L1GeciciRs,
        L2GeciciRs, L3GeciciRs, L4GeciciRs, TGeciciRs;
};

// The kept recordset of an exam type's constants table (Fen and SBS share one);
// null for None or while it is not open. Short for recordset(rs, info(type).constantsRs).
dao::Recordset* constantsRecordset(SharedRecordsets& rs, ExamType type);

// What a failed open of a shared recordset does at start: a tolerant one stays
// unset, a missing core table ends the program, a missing work table makes the
// start create the student table of dbs.mdb.
enum class RecordsetGroup { Tolerant, Core, Work };

struct SharedRecordsetEntry
{
    QString name; // the recordset's name, e.g. "SabitRs"
    SharedRecordsets::Rs SharedRecordsets::*member;
    QString table;
    WhichDb db;
    RecordsetGroup group;
};

// The 42 opens in start order (`FrekansFRs` twice: tolerant first, core again):
// the schema's list of shared tables, with the member each recordset is kept in.
const std::vector<SharedRecordsetEntry>& sharedRecordsetTable();

// `AnswerCodeTable`: the accepted marks of each answer-key letter A..O, by
// (letter code − code of "A").
using AnswerCodes = std::array<QString, 15>;
const AnswerCodes& answerCodeTable();

// Exam selection: which LYS type was chosen last, 1..4; 0 until the first LYS switch.
struct ExamValues
{
    int CurrentLysNo = 0;
};

// The answer sheets (import, checking, evaluation).
struct SheetValues
{
    int DatHasTcNo = 0;          // the next Fen/SBS data file carries the identity number
    int TaniNumberWidth = 10;    // width of the student number on TANI sheets
    QString PendingRecordNotice; // shown with the next record-deletion prompt
    QString SheetDataFilePath;   // the optical reader's data file of the sheet check in progress
};

// Dialogs and message boxes.
struct MessageValues
{
    QString OpenDialogKind = QStringLiteral("dat"); // the open dialog lists data files first
    QString LineBreak = QStringLiteral("\r");       // breaks the lines of message boxes
};

// Students: written by "Öğrenci Aktar", read by the roster import; the program whose
// reader mode reads Okul.xls for the import (the program itself, set at start).
struct StudentValues
{
    int TransferToDbs = 0;
    int TransferNumberWidth = 0;
    QString WorkbookReader;
};

// Exam administration: the folder of the last backup chosen in this run, where
// the next choice of a backup folder opens; empty until then.
struct AdministrationValues
{
    QString LastBackupFolder;
};

// The exams linked to an LYS evaluation or report card in `SinavAlimi`: each number
// as chosen (first four characters, blanks kept), "" when none was chosen. A YGS
// number of "...." takes the YGS results typed into OgrenciDB.
struct LinkedExamValues
{
    QString LinkedYgsExamNo;
    std::array<QString, 4> LinkedLysExamNo; // LYS1..LYS4
    int LinkedExamsCancelled = 0;           // 1: the last choice was cancelled

    // The companions an LYS exam was last evaluated with in this run, by its test
    // (1..4) and exam number: the picker proposes them at its next showing.
    struct Companions
    {
        QString ygs;
        std::array<QString, 4> lys;
    };
    std::map<std::pair<int, QString>, Companions> evaluatedWith;
};

// Lists and report cards: the sort order and layout the list buttons set for the
// previews, the print offsets of the pre-printed cards (karne.ini), the earlier exams
// of the detailed card, and the mode of the next all-exams list.
struct ListValues
{
    SortState sort;         // SortIndexName, SortCaption, SortByGroup
    int ListLayoutMode = 0; // 0 full, 1 and 2 reduced layouts of some Fen/SBS lists
    int CardTopOffset = 0, CardLeftOffset = 0, CardSecondOffset = 0; // twips
    QString CardPaperSize;                                           // "A4" or "A5"
    int DetailCardExamCount = 0;                                     // 0..3
    std::array<QString, 4> DetailCardExamNos, DetailCardExamDates;   // slots 1..3
    int AllExamsByGroup = 0; // the next all-exams list opens its group preview
    QString CourseListSubject = QStringLiteral("Fen Bilgisi"); // Combo11: subject of the course lists
    QString SecondDbsExamNo; // the second exam of the two-exam DBS list (SavedRecordPosition)
    QString ListTitlePrefix; // its course title
};

// The question analyses: the booklet whose question order the mixed-booklet analysis
// previews follow ("A".."E"; another text keeps the table's order), as chosen in the
// "Soru Analizleri" pane (Combo6(1)).
struct AnalysisValues
{
    QString MixedBookletOrder = QStringLiteral("A");
};

// The guidance wing: the questionnaire chosen last on the guidance window's toolbar
// (0 ABKÖ, 2 SKÖ, 3 KDE, 4 ÇDDÖ) with its title, and the session number typed last for
// each questionnaire, which names its result table.
struct GuidanceValues
{
    int GuidanceScaleIndex = 0;
    QString GuidanceScaleTitle;
    QString AbkoSessionNo, SkoSessionNo, KdeSessionNo, RehSessionNo;
};

class AppState
{
public:
    AppState();
    ~AppState();
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    // The program folder (also the current folder from start-up on).
    QString programFolder;

    // kbr.mdb and dbs.mdb; each is set only while its file is open.
    std::unique_ptr<dao::Database> MainDb;
    std::unique_ptr<dao::Database> DbsDb;
    SharedRecordsets rs;

    // The checked item of the exam-type menu; None until the first activation.
    ExamType checkedExamType = ExamType::None;
    bool isChecked(ExamType type) const { return checkedExamType == type; }
    bool isFenOrSbs() const { return checkedExamType == ExamType::Fen || checkedExamType == ExamType::Sbs; }
    // The current exam of a type (Fen and SBS share one); None gives an empty one.
    ExamContext& exam(ExamType type);
    const ExamContext& exam(ExamType type) const;
    ExamContext& currentExam() { return exam(checkedExamType); }
    Settings settings;
    const AnswerCodes& AnswerCodeTable = answerCodeTable();

    // The values the areas of the program hand each other, one group per area. A
    // new value goes into the group of the area that writes it.
    ExamValues exams;
    SheetValues sheets;
    MessageValues messages;
    StudentValues students;
    AdministrationValues administration;
    LinkedExamValues linked;
    ListValues lists;
    GuidanceValues guidance;
    AnalysisValues analysis;

    // The open dialog of a window, kept for the run by the window's name ("Ana" for the
    // main window, whose evaluations and sheet check share it): it opens at the path
    // last picked through it, or else at the path last picked through any of them.
    ui::FileDialog& fileDialog(const QString& window);

    // The data controls bound to kbr.mdb or dbs.mdb: a window registers each one
    // it makes, so that the databases can be released and reopened under it
    // (compaction, restore). A destroyed control drops out.
    void registerDataControl(ui::DataControl* control);
    QList<ui::DataControl*> dataControls() const;

    // Names of the shared recordsets that are not open; empty after a clean start.
    QStringList unsetRecordsets() const;

    // Closes every shared recordset, then both databases. Safe to call twice.
    void closeAll();

private:
    std::map<QString, ui::FileDialog> fileDialogs_;
    QString lastPickedPath_;
    QList<QPointer<QObject>> dataControls_;
    std::array<ExamContext, 9> exams_;
    mutable ExamContext noExam_; // what "no type checked" reads: always empty
};

} // namespace kuta::app
