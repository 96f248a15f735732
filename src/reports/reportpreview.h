#pragma once

// The window that shows one report: it opens its own connections to the program's
// databases, opens the tables its member row names (the exam's result table in the chosen
// sort order, and the further tables), binds them to the report and its subreports,
// writes the heading texts, runs the member's own steps and shows the report in the
// viewer, maximised. One window class serves every preview; a member row says what
// differs, as data (tables, texts, logo, layout modes) and as functions (the member's own
// checks and steps). When a table needed before the check is missing it says "Bu sınav
// değerlendirilmemiş…" and is never shown.
//
// A member row, field by field:
// - name, caption, templateName: the window's name ("PreListeFT"), its caption ("Liste",
//   "Karne"), the report template it shows ("ListeFT").
// - tables: every table the load opens, in opening order (the result table first); a
//   table tagged with a choice only when the member's choice value names it. Each
//   names its database, the index to set, whether it is opened before the evaluated-check
//   or after it, the report table it feeds (of the report, or of a subreport object) and,
//   for rows of another layout, the binding taken from the schema catalogue.
// - texts: text objects set after binding, each from the shared values (institution,
//   sort caption, exam title) or from a function of the member.
// - logoSection, layoutChanges: the logo and list-layout format steps.
// - check: the member's own checks after the evaluated-check; it may open more tables
//   and refuse with its own message.
// - prepare: the member's own steps after the texts (selection formula, top margin, its
//   own texts and format hooks).
// - namesUsed: the sections and objects check and prepare reach by name, for the lint.
//
// Before the viewer gets the report the load lays its pages out (the step the program
// calls PrepareOutput); it asks nothing and writes no file. A report that cannot be laid
// out says why, and its window is never shown.
//
// A missing result table, or one lacking a fixed index the member names (not the chosen
// sort), says kNotEvaluatedMessage: the evaluation makes every result table with it.

#include "platform/report/engine.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace kuta::dao {
class Database;
class Recordset;
} // namespace kuta::dao

namespace kuta::report {
class ReportViewer;
}

namespace kuta::reports {

// The databases of the program folder a preview reads.
enum class PreviewDb { Main, Dbs, Guidance };
// "kbr.mdb", "dbs.mdb", "rehber.mdb".
QString databaseFile(PreviewDb db);

// A table opened before the evaluated-check stops the preview when it is missing; one
// opened after it leaves its report table empty.
enum class Opening { BeforeCheck, AfterCheck };

struct PreviewTable
{
    QString name; // "fen{no}", "Gruplar": "{no}" stands for the exam number as held
    PreviewDb db = PreviewDb::Main;
    QString index; // the index to set: "{sort}" = the chosen sort index; empty = none
    Opening opening = Opening::BeforeCheck;
    int reportTable = 1; // the report table it feeds, 1 = the first; 0 = opened, never bound
    // The {} of the members below lets rows leave them out without a compiler warning.
    QString subreport{};            // the subreport object whose table it feeds; empty = the report's
    report::FieldSources sources{}; // for rows of another layout, from the schema catalogue
    // Set: the table is opened only when the member's choice value is this text (a
    // window whose source depends on the choice, such as the exam type).
    QString choice{};
};

// What the preview reads from the program's shared state. The two functions are read
// again at every formatting of a section, so an open preview follows later changes.
struct PreviewContext
{
    QString folder; // the program folder, holding the databases and logo.bmp
    QString examNumber;
    QString sortIndexName;
    QString sortCaption;
    QString institution;
    QString examDate;
    QString selectionFormula;
    // The rows of the result table a request of the opener keeps; null keeps every row.
    report::Report::RowFilter rowFilter;
    std::function<int()> logoOnLists = [] { return 0; };
    std::function<int()> listLayoutMode = [] { return 0; };
    // Further shared values by the program's names (question counts such as
    // "TurkishQuestionCount", the lesson chosen "LessonName", the earlier exams of the
    // detailed card "DetailCardExamNo1", "DetailCardExamDate1" …); a missing one reads empty.
    QHash<QString, QString> values;
    QString value(const QString& name) const { return values.value(name); }
};

// A text object set by the load.
struct PreviewText
{
    QString object;
    std::function<QString(const PreviewContext&)> text;
};
PreviewText institutionText(const QString& object);
PreviewText sortCaptionText(const QString& object);
// The exam date, " Tarihinde yapılan ", the trimmed exam number and the ending
// (" numaralı Deneme Sınavı").
PreviewText examTitleText(const QString& object, const QString& ending);
// The shared value of that name (see PreviewContext::values).
PreviewText valueText(const QString& object, const QString& valueName);

// A change of the list layout modes: in `section`, when the mode is `mode`, hide these
// objects, title these "Düşünceler", move these to a new left edge (twips).
struct LayoutChange
{
    QString section;
    int mode = 0;
    QStringList hide;
    QStringList retitle;
    QList<QPair<QString, int>> moves;
};

class PreviewLoad;
using PreviewStep = std::function<void(PreviewLoad&)>;

struct PreviewMember
{
    QString name;
    QString caption;
    QString templateName;
    QList<PreviewTable> tables;
    QList<PreviewText> texts;
    QString logoSection; // the section whose formatting lays logo.bmp into Picture1
    QList<LayoutChange> layoutChanges;
    PreviewStep check;
    PreviewStep prepare;
    QStringList namesUsed;
    // A window that shows one of several reports, chosen at load by the shared value
    // `choiceValue` compared exactly with each choice's text; no match shows an empty
    // window. The lint walks every choice.
    QString choiceValue;
    QList<QPair<QString, QString>> templateChoices; // (value, template)
};

// Ready-made steps for `prepare`.
PreviewStep applySelection(); // the record selection formula of the context
PreviewStep applyRowFilter(); // the row filter of the context
PreviewStep askTopMargin();   // asks the top margin (50 to 250, else 113)

inline const QString kNotEvaluatedMessage =
    QStringLiteral("Bu sınav değerlendirilmemiş. Lütfen değerlendirme işleminden sonra döküm alın");
// The result table lacks the index of the chosen sort.
QString noSortIndexMessage(const QString& index);
// A further table the preview binds is missing, or lacks its index.
QString missingTableMessage(const QString& table);
QString missingIndexMessage(const QString& table, const QString& index);

class ReportPreview;

// What the member's steps see of a load in progress.
class PreviewLoad
{
public:
    const PreviewContext& context() const;
    QWidget* window() const;
    report::Report& report();
    // Opens a table now, as a member row does; it is bound with the others. False when
    // the database, the table or its index is missing.
    bool open(const PreviewTable& table);
    // The tables opened so far (the exam number put in) that could not be opened or lack
    // their index.
    QStringList missing() const;
    // The preview's own connection to that database, for a step that reads a row (a
    // constants row) without binding it; null when the database can't be opened.
    dao::Database* database(PreviewDb db);
    // Binds an empty row set with these fields to report table n (a slot the user left
    // unchosen).
    void bindEmpty(int reportTable, const QStringList& fields);
    // Stops the load: the message is shown, the window never. An empty message stops it
    // without a word (the user cancelled a question of the load).
    void refuse(const QString& message);

private:
    friend class ReportPreview;
    explicit PreviewLoad(ReportPreview& preview) : preview_(preview) {}
    ReportPreview& preview_;
    std::optional<QString> refusal_;
};

class ReportPreview : public QWidget
{
public:
    ReportPreview(PreviewMember member, PreviewContext context, QWidget* parent = nullptr);
    ~ReportPreview() override;

    // Runs the load sequence. False when the preview must not be shown (the message was
    // given); the caller then drops the window.
    bool load();

    const PreviewMember& member() const { return member_; }
    report::Report* report() const { return report_.get(); }
    report::ReportViewer* viewer() const { return viewer_; }
    bool isConnected() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class PreviewLoad;
    enum class Missing { None, Database, Table, Index };
    struct Opened
    {
        PreviewTable table;
        std::unique_ptr<dao::Recordset> recordset; // null: missing
        Missing missing = Missing::None;
        QString name{}, index{}; // as opened: the exam number and the sort put in
    };
    QString refusalFor(const Opened& opened) const;
    dao::Database* database(PreviewDb db);
    Opened openTable(const PreviewTable& table);
    void bindTables();
    void addHooks();
    void release();

    PreviewMember member_;
    PreviewContext context_;
    std::map<PreviewDb, std::unique_ptr<dao::Database>> databases_;
    std::vector<Opened> opened_;
    std::vector<std::pair<int, QStringList>> empty_; // report tables bound to no rows
    std::unique_ptr<report::Report> report_;
    report::ReportViewer* viewer_;
};

// The logo and layout-mode steps as format hooks, for a report shown by other means.
void addLogoHook(report::Report& report, const QString& section, const QString& folder,
                 std::function<int()> logoOnLists);
void addLayoutModeHooks(report::Report& report, const QList<LayoutChange>& changes,
                        std::function<int()> listLayoutMode);

// The sections and objects a member's load steps and hooks reach by name, for the lint.
QStringList namesUsed(const PreviewMember& member);

// Keeps one preview per member: showing one that is open brings it to the front
// unchanged; a closed one loads anew. The main window owns one.
class ReportPreviews
{
public:
    // The window shown, or null when its load refused to show it. With an owner the
    // window is modal over it: the owner stays open beneath it, taking no input until
    // the preview closes, and takes the preview with it when it goes.
    ReportPreview* show(const PreviewMember& member, const PreviewContext& context, QWidget* owner = nullptr);
    ReportPreview* find(const QString& memberName) const;

private:
    std::map<QString, QPointer<ReportPreview>> open_;
};

} // namespace kuta::reports
