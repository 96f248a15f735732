/*
 * Shows one preview member as a window: it opens the member's tables, opens its template, runs its
 * checks, binds the data and displays the rendered report in a viewer. load keeps a fixed order:
 * BeforeCheck tables, template, check, AfterCheck tables, binding, texts, prepare, hooks, render.
 * PreviewLoad is the handle the member's steps receive; it reaches the preview's context, report,
 * databases and opened tables, and keeps the first refusal. Databases open lazily, one per kind,
 * and close in release, which runs on close and on destruction. ReportPreviews keeps one window
 * per member name.
 */
#include "reports/reportpreview.h"

#include "platform/report/viewer.h"

#include "platform/dao/dao.h"
#include "platform/text/vb.h"
#include "platform/ui/dialogs.h"

#include <QCloseEvent>
#include <QDir>

namespace kuta::reports {

using report::Report;
using report::SectionFormat;

// File names are looked up in the context's folder by database(). Values outside the enumerators
// give an empty name.
QString databaseFile(PreviewDb db)
{
    switch (db) {
    case PreviewDb::Main: return QStringLiteral("kbr.mdb");
    case PreviewDb::Dbs: return QStringLiteral("dbs.mdb");
    case PreviewDb::Guidance: return QStringLiteral("rehber.mdb");
    }
    return {};
}

PreviewText institutionText(const QString& object)
{
    return {object, [](const PreviewContext& c) { return c.institution; }};
}

PreviewText sortCaptionText(const QString& object)
{
    return {object, [](const PreviewContext& c) { return c.sortCaption; }};
}

// The ending follows the trimmed exam number; the date is used as given.
PreviewText examTitleText(const QString& object, const QString& ending)
{
    return {object, [ending](const PreviewContext& c) {
                return c.examDate + " Tarihinde yapılan " + c.examNumber.trimmed() + ending;
            }};
}

// The value is looked up by name each time the text is built.
PreviewText valueText(const QString& object, const QString& valueName)
{
    return {object, [valueName](const PreviewContext& c) { return c.value(valueName); }};
}

QString noSortIndexMessage(const QString& index)
{
    return QStringLiteral("Sınavın sonuç tablosunda seçilen sıralamanın dizini (%1) yok. Lütfen sınavı "
                          "yeniden değerlendirin.")
        .arg(index);
}

QString missingTableMessage(const QString& table)
{
    return QStringLiteral("%1 tablosu bulunamadı. Raporu hazırlamak için bu tablo gerekli.").arg(table);
}

QString missingIndexMessage(const QString& table, const QString& index)
{
    return QStringLiteral("%1 tablosunda %2 dizini yok. Raporu hazırlamak için bu dizin gerekli.")
        .arg(table, index);
}

PreviewStep applySelection()
{
    return
        [](PreviewLoad& load) { load.report().setRecordSelectionFormula(load.context().selectionFormula); };
}

PreviewStep applyRowFilter()
{
    return [](PreviewLoad& load) { load.report().setRowFilter(load.context().rowFilter); };
}

PreviewStep askTopMargin()
{
    // Answers outside 50–250 fall back to 113. Example: "300" gives 113, and "120.5" rounds half
    // to even to 120.
    return [](PreviewLoad& load) {
        const QString answer = ui::inputBox(
            load.window(), "Üst kenar boşluğunu giriniz (50'den büyük 250'den küçük)", "2006", "113");
        double margin = text::Val(answer);
        if (margin < 50 || margin > 250)
            margin = 113;
        load.report().setTopMargin(int(text::RoundHalfEven(margin)));
    };
}

const PreviewContext& PreviewLoad::context() const
{
    return preview_.context_;
}

QWidget* PreviewLoad::window() const
{
    return &preview_;
}

Report& PreviewLoad::report()
{
    return *preview_.report_;
}

bool PreviewLoad::open(const PreviewTable& table)
{
    // A table tied to another choice is not opened and counts as success, so it never causes a
    // refusal.
    if (!table.choice.isEmpty() && preview_.context_.value(preview_.member_.choiceValue) != table.choice)
        return true; // not this choice's table
    // Failed attempts are recorded too, so missing() and refusalFor can see them; back() is the
    // attempt just made.
    preview_.opened_.push_back(preview_.openTable(table));
    return preview_.opened_.back().recordset != nullptr;
}

// Names are the resolved ones, with "{no}" already replaced.
QStringList PreviewLoad::missing() const
{
    QStringList names;
    for (const auto& o : preview_.opened_)
        if (!o.recordset)
            names.append(o.name);
    return names;
}

dao::Database* PreviewLoad::database(PreviewDb db)
{
    return preview_.database(db);
}

void PreviewLoad::bindEmpty(int reportTable, const QStringList& fields)
{
    // Queued here; bindTables gives the main report an empty DataTable with these fields for that
    // report table.
    preview_.empty_.emplace_back(reportTable, fields);
}

void PreviewLoad::refuse(const QString& message)
{
    // Only the first refusal is kept. load tests it after the check and after prepare.
    if (!refusal_)
        refusal_ = message;
}

ReportPreview::ReportPreview(PreviewMember member, PreviewContext context, QWidget* parent)
    : QWidget(parent, Qt::Window), member_(std::move(member)), context_(std::move(context))
{
    setObjectName(member_.name);
    setWindowTitle(member_.caption);
    // The window deletes itself when closed. The viewer is its child and is laid out in
    // resizeEvent.
    setAttribute(Qt::WA_DeleteOnClose);
    viewer_ = new report::ReportViewer(this);
}

ReportPreview::~ReportPreview()
{
    release();
}

void ReportPreview::release()
{
    // The viewer is detached before the recordsets are dropped and the databases closed. Closed
    // databases stay in databases_, so database() returns null for them afterwards rather than
    // reopening them.
    viewer_->setReportSource(nullptr);
    opened_.clear();
    empty_.clear();
    // Only open databases are closed, so release can run again from the destructor after
    // closeEvent.
    for (auto& [kind, db] : databases_)
        if (db->isOpen())
            db->close();
}

bool ReportPreview::isConnected() const
{
    for (const auto& [kind, db] : databases_)
        if (db->isOpen())
            return true;
    return false;
}

dao::Database* ReportPreview::database(PreviewDb db)
{
    // A database that failed to open also stays in the map and keeps returning null; it is never
    // retried.
    auto it = databases_.find(db);
    if (it == databases_.end()) {
        auto opened = std::make_unique<dao::Database>();
        opened->open(QDir(context_.folder).filePath(databaseFile(db)));
        it = databases_.emplace(db, std::move(opened)).first;
    }
    return it->second->isOpen() ? it->second.get() : nullptr;
}

ReportPreview::Opened ReportPreview::openTable(const PreviewTable& table)
{
    Opened opened{table, nullptr};
    opened.name = table.name;
    // "{no}" becomes the exam number and "{sort}" the exam's sort index name. missing records
    // which step failed, and recordset is set only when both the table and any index succeed.
    opened.name.replace("{no}", context_.examNumber);
    opened.index = table.index == "{sort}" ? context_.sortIndexName : table.index;
    dao::Database* db = database(table.db);
    if (!db) {
        opened.missing = Missing::Database;
        return opened;
    }
    auto rs = db->openTable(opened.name);
    if (!rs)
        opened.missing = Missing::Table;
    else if (!opened.index.isEmpty() && !rs->setIndex(opened.index))
        opened.missing = Missing::Index;
    else
        opened.recordset = std::move(rs);
    return opened;
}

// The result table (the member's first) missing means the exam was not evaluated, and so
// does a result table without the fixed index every evaluation gives it; its chosen sort
// index, a further table and that table's index missing each say so.
QString ReportPreview::refusalFor(const Opened& o) const
{
    // The result table is the member's first table, or the first of the chosen source in a
    // window whose tables follow a choice.
    const PreviewTable* first = nullptr;
    // The result table is the first table with no choice or the current choice.
    for (const PreviewTable& t : member_.tables)
        if (t.choice.isEmpty() || t.choice == context_.value(member_.choiceValue)) {
            first = &t;
            break;
        }
    // Matched by name and database.
    const bool result = first && o.table.name == first->name && o.table.db == first->db;
    switch (o.missing) {
    case Missing::None: return {};
    case Missing::Database: return kNotEvaluatedMessage;
    case Missing::Table: return result ? kNotEvaluatedMessage : missingTableMessage(o.name);
    case Missing::Index:
        if (!result)
            return missingIndexMessage(o.name, o.index);
        // A missing sort index on the result table names the resolved index. A missing fixed index
        // means the exam was not evaluated.
        return o.table.index == "{sort}" ? noSortIndexMessage(o.index) : kNotEvaluatedMessage;
    }
    return {};
}

bool ReportPreview::load()
{
    PreviewLoad run(*this);
    // Shows the message only when it is non-empty, then releases and returns false; the caller
    // then deletes the window.
    const auto refuse = [this](const QString& message) {
        if (!message.isEmpty())
            ui::msgBox(this, message);
        release();
        return false;
    };
    // OpenResultTable and the further tables needed before the check; the first missing
    // one says why.
    QString refusal;
    // Every BeforeCheck table is tried even after one fails; only the first failure's message is
    // kept.
    for (const PreviewTable& table : member_.tables)
        if (table.opening == Opening::BeforeCheck && !run.open(table) && refusal.isEmpty())
            refusal = refusalFor(opened_.back());
    if (!refusal.isEmpty())
        return refuse(refusal);
    // A window of several reports shows the one the shared choice names, or none.
    QString templateName = member_.templateName;
    if (!member_.templateChoices.isEmpty()) {
        templateName.clear();
        // No break, so the last matching value wins. With no match, the window shows no report, is
        // not maximised and still counts as loaded.
        for (const auto& [value, name] : member_.templateChoices)
            if (context_.value(member_.choiceValue) == value)
                templateName = name;
        if (templateName.isEmpty()) {
            setWindowState(windowState() & ~Qt::WindowMaximized);
            return true;
        }
    }
    QString error;
    report_ = Report::open(templateName, &error);
    if (!report_)
        return refuse(error);
    // CheckEvaluated, then the member's own checks.
    report_->setDialogParent(this);
    // The check runs before the AfterCheck tables open, so it sees only the tables opened so far.
    if (member_.check) {
        member_.check(run);
        if (run.refusal_)
            return refuse(*run.refusal_);
    }

    // BindTables: the tables opened after the check join the others; a missing one
    // leaves its report table empty.
    for (const PreviewTable& table : member_.tables)
        if (table.opening == Opening::AfterCheck)
            run.open(table);
    // Binds after every table has been tried, so a failed one leaves its report table unbound.
    bindTables();
    report_->discardSavedData();
    // SetReportTexts: a text object the report lacks leaves the report's own text.
    for (const PreviewText& t : member_.texts)
        report_->setText(t.object, t.text(context_));
    if (member_.prepare) {
        member_.prepare(run);
        if (run.refusal_)
            return refuse(*run.refusal_);
    }
    addHooks();
    setWindowState(windowState() | Qt::WindowMaximized);
    // PrepareOutput: the pages are laid out before the viewer shows the first; a report
    // that cannot be laid out says why and is never shown as an empty viewer.
    if (!report_->render())
        return refuse(report_->lastError());
    // The viewer gets the report only after it has rendered.
    viewer_->setReportSource(report_.get());
    viewer_->viewReport();
    return true;
}

void ReportPreview::bindTables()
{
    for (const Opened& o : opened_) {
        // Failed tables and tables with no report table number are skipped. An unavailable
        // subreport is passed over without a message.
        if (!o.recordset || o.table.reportTable <= 0)
            continue;
        Report* target =
            o.table.subreport.isEmpty() ? report_.get() : report_->openSubreport(o.table.subreport);
        if (target)
            target->setDataSource(*o.recordset, o.table.reportTable, o.table.sources);
    }
    for (const auto& [table, fields] : empty_)
        report_->setDataSource(report::DataTable(fields), table);
}

void ReportPreview::addHooks()
{
    if (!member_.logoSection.isEmpty())
        addLogoHook(*report_, member_.logoSection, context_.folder, context_.logoOnLists);
    if (!member_.layoutChanges.isEmpty())
        addLayoutModeHooks(*report_, member_.layoutChanges, context_.listLayoutMode);
}

void ReportPreview::closeEvent(QCloseEvent* event)
{
    release();
    event->accept();
}

void ReportPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    viewer_->setGeometry(0, 0, width(), height());
}

void addLogoHook(Report& report, const QString& section, const QString& folder,
                 std::function<int()> logoOnLists)
{
    // logoOnLists is read each time the section formats. Non-zero shows logo.bmp from the folder
    // in Picture1, and zero suppresses Picture1.
    report.addFormatHook(section, [folder, logoOnLists](SectionFormat& f) {
        if (logoOnLists() != 0)
            f.setPicture("Picture1",
                         QDir(folder).filePath("logo.bmp")); // unreadable: the template's picture stays
        else
            f.setSuppress("Picture1");
    });
}

void addLayoutModeHooks(Report& report, const QList<LayoutChange>& changes,
                        std::function<int()> listLayoutMode)
{
    QStringList sections;
    // Sections are deduplicated, so each gets one hook, which applies every change listed for it.
    for (const auto& c : changes)
        if (!sections.contains(c.section))
            sections.append(c.section);
    for (const QString& section : sections) {
        report.addFormatHook(section, [section, changes, listLayoutMode](SectionFormat& f) {
            // The mode is read at format time, and only changes for this section and mode apply:
            // retitles, hides, then moves.
            const int mode = listLayoutMode();
            for (const auto& c : changes) {
                if (c.section != section || c.mode != mode)
                    continue;
                for (const auto& name : c.retitle)
                    f.setText(name, "Düşünceler");
                for (const auto& name : c.hide)
                    f.setSuppress(name);
                for (const auto& [name, left] : c.moves)
                    f.setLeft(name, left);
            }
        });
    }
}

QStringList namesUsed(const PreviewMember& member)
{
    QStringList names;
    for (const PreviewText& t : member.texts)
        names.append(t.object);
    names << member.namesUsed;
    // Picture1 is included with the logo section because the logo hook sets or suppresses it.
    if (!member.logoSection.isEmpty())
        names << member.logoSection << "Picture1";
    for (const auto& c : member.layoutChanges) {
        names << c.section << c.hide << c.retitle;
        for (const auto& move : c.moves)
            names.append(move.first);
    }
    // Duplicates are removed, so each name is checked once.
    names.removeDuplicates();
    return names;
}

ReportPreview* ReportPreviews::show(const PreviewMember& member, const PreviewContext& context,
                                    QWidget* owner)
{
    // An already open window for the name is raised and returned as is, without reloading or
    // taking the new context.
    if (ReportPreview* open = find(member.name)) {
        open->raise();
        open->activateWindow();
        return open;
    }
    auto* preview = new ReportPreview(member, context, owner);
    if (owner)
        preview->setWindowModality(Qt::WindowModal);
    // A failed load deletes the window and records nothing. A window whose choice matched no
    // template loads successfully and is shown.
    if (!preview->load()) {
        delete preview;
        return nullptr;
    }
    preview->show();
    open_[member.name] = preview;
    return preview;
}

ReportPreview* ReportPreviews::find(const QString& memberName) const
{
    const auto it = open_.find(memberName);
    // Null when no window is recorded under the name.
    return it == open_.end() ? nullptr : it->second.data();
}

} // namespace kuta::reports
