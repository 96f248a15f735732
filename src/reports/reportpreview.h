#pragma once

// The window that shows one report of an exam: it opens its own connection to kbr.mdb,
// reads the exam's result table in the chosen sort order (and the further tables its
// member names), binds them to the report, writes the heading texts and shows the report
// in the viewer, maximised. One window class serves every preview; a member table row
// says what differs. When the result table or its sort index is missing it says "Bu
// sınav değerlendirilmemiş…" and is never shown.

#include "platform/report/engine.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

namespace kuta::dao {
class Database;
class Recordset;
} // namespace kuta::dao

namespace kuta::report {

class ReportViewer;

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

// A further table of a preview: its name ("{no}" stands for the exam number), the index
// to set (may be empty), and whether it is opened before the evaluated-check (so that
// its absence stops the preview) or after it (its absence leaves its report table empty).
struct PreviewTable
{
    QString name;
    QString index;
    bool beforeCheck = true;
};

struct PreviewMember
{
    QString name;         // "PreListeFT"
    QString caption;      // "Liste" or "Karne"
    QString resultPrefix; // "oss" or "fen"
    QString templateName; // "ListeFT"
    QList<PreviewTable> tables;
    bool sortIndex = true;     // set the chosen sort index on the result table
    QString institutionObject; // text objects the load writes; empty = none
    QString sortCaptionObject;
    QString titleObject;
    QString titleSuffix = " numaralı Deneme Sınavı";
    bool clearErrorAfterFolder = false;
    bool applySelection = false;
    bool askTopMargin = false;
    bool prepareOutput = false;
    QString logoSection; // the section whose formatting lays logo.bmp into Picture1
    QList<LayoutChange> layoutChanges;
};

// What the preview reads from the program's shared state. The two functions are read
// again at every formatting of a section, so an open preview follows later changes.
struct PreviewContext
{
    QString folder; // the program folder, holding kbr.mdb and logo.bmp
    QString examNumber;
    QString sortIndexName;
    QString sortCaption;
    QString institution;
    QString examDate;
    QString selectionFormula;
    std::function<int()> logoOnLists = [] { return 0; };
    std::function<int()> listLayoutMode = [] { return 0; };
};

inline const QString kNotEvaluatedMessage =
    QStringLiteral("Bu sınav değerlendirilmemiş. Lütfen değerlendirme işleminden sonra döküm alın");

class ReportPreview : public QWidget
{
public:
    ReportPreview(PreviewMember member, PreviewContext context, QWidget* parent = nullptr);
    ~ReportPreview() override;

    // Runs the load sequence. False when the preview must not be shown (the message was
    // given); the caller then drops the window.
    bool load();

    const PreviewMember& member() const { return member_; }
    Report* report() const { return report_.get(); }
    ReportViewer* viewer() const { return viewer_; }
    bool isConnected() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void addHooks();

    PreviewMember member_;
    PreviewContext context_;
    std::unique_ptr<dao::Database> db_;
    std::vector<std::unique_ptr<dao::Recordset>> recordsets_;
    std::unique_ptr<Report> report_;
    ReportViewer* viewer_;
};

// The logo and layout-mode steps as format hooks, for a report shown by other means.
void addLogoHook(Report& report, const QString& section, const QString& folder,
                 std::function<int()> logoOnLists);
void addLayoutModeHooks(Report& report, const QList<LayoutChange>& changes,
                        std::function<int()> listLayoutMode);

// The sections and objects a member's load steps and hooks reach by name, for the lint.
QStringList namesUsed(const PreviewMember& member);

// Keeps one preview per member: showing one that is open brings it to the front
// unchanged; a closed one loads anew. The main window owns one.
class ReportPreviews
{
public:
    // The window shown, or null when its load refused to show it.
    ReportPreview* show(const PreviewMember& member, const PreviewContext& context);
    ReportPreview* find(const QString& memberName) const;

private:
    std::map<QString, QPointer<ReportPreview>> open_;
};

} // namespace kuta::report
