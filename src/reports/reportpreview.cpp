#include "reports/reportpreview.h"

#include "platform/report/viewer.h"

#include "platform/dao/dao.h"
#include "platform/text/vb.h"
#include "platform/ui/dialogs.h"

#include <QCloseEvent>
#include <QDir>

namespace kuta::report {

ReportPreview::ReportPreview(PreviewMember member, PreviewContext context, QWidget* parent)
    : QWidget(parent, Qt::Window), member_(std::move(member)), context_(std::move(context))
{
    setObjectName(member_.name);
    setWindowTitle(member_.caption);
    setAttribute(Qt::WA_DeleteOnClose);
    viewer_ = new ReportViewer(this);
}

ReportPreview::~ReportPreview()
{
    viewer_->setReportSource(nullptr);
    recordsets_.clear();
    if (db_)
        db_->close();
}

bool ReportPreview::isConnected() const
{
    return db_ && db_->isOpen();
}

bool ReportPreview::load()
{
    bool failed = false; // the load's error state: any failing step before the check
    // EnterProgramFolder.
    if (!context_.folder.isEmpty() && !QDir::setCurrent(context_.folder))
        failed = true;
    if (member_.clearErrorAfterFolder)
        failed = false;

    // OpenResultTable.
    db_ = std::make_unique<dao::Database>();
    std::unique_ptr<dao::Recordset> result;
    if (!db_->open(QDir(context_.folder).filePath("kbr.mdb"))) {
        failed = true;
    } else {
        result = db_->openTable(member_.resultPrefix + context_.examNumber);
        if (!result || (member_.sortIndex && !result->setIndex(context_.sortIndexName)))
            failed = true;
    }
    // OpenExtraTables (those opened before the check).
    auto openExtra = [&](const PreviewTable& t) -> std::unique_ptr<dao::Recordset> {
        if (!db_->isOpen())
            return nullptr;
        QString name = t.name;
        name.replace("{no}", context_.examNumber);
        auto rs = db_->openTable(name);
        if (rs && !t.index.isEmpty() && !rs->setIndex(t.index))
            return nullptr;
        return rs;
    };
    std::vector<std::unique_ptr<dao::Recordset>> extra(size_t(member_.tables.size()));
    for (int i = 0; i < member_.tables.size(); ++i)
        if (member_.tables[i].beforeCheck && !(extra[size_t(i)] = openExtra(member_.tables[i])))
            failed = true;

    QString error;
    if (!failed) {
        report_ = Report::open(member_.templateName, &error);
        failed = !report_;
    }
    // CheckEvaluated.
    if (failed) {
        ui::msgBox(this, report_ || error.isEmpty() ? kNotEvaluatedMessage : error);
        return false;
    }
    report_->setDialogParent(this);

    // BindTables: the result table first, then the further tables in the member's order.
    for (int i = 0; i < member_.tables.size(); ++i)
        if (!member_.tables[i].beforeCheck)
            extra[size_t(i)] = openExtra(member_.tables[i]);
    report_->setDataSource(*result, 1);
    for (size_t i = 0; i < extra.size(); ++i)
        if (extra[i])
            report_->setDataSource(*extra[i], int(i) + 2);
    recordsets_.push_back(std::move(result));
    for (auto& rs : extra)
        recordsets_.push_back(std::move(rs));

    report_->discardSavedData();
    // SetReportTexts: a text object the report lacks leaves the report's own text.
    if (!member_.institutionObject.isEmpty())
        report_->setText(member_.institutionObject, context_.institution);
    if (!member_.sortCaptionObject.isEmpty())
        report_->setText(member_.sortCaptionObject, context_.sortCaption);
    if (!member_.titleObject.isEmpty())
        report_->setText(member_.titleObject, context_.examDate + " Tarihinde yapılan " +
                                                  context_.examNumber.trimmed() + member_.titleSuffix);
    if (member_.applySelection)
        report_->setRecordSelectionFormula(context_.selectionFormula);
    if (member_.askTopMargin) {
        const QString answer =
            ui::inputBox(this, "Üst kenar boşluğunu giriniz (50'den büyük 250'den küçük)", "2006", "113");
        double margin = text::Val(answer);
        if (margin < 50 || margin > 250)
            margin = 113;
        report_->setTopMargin(int(text::RoundHalfEven(margin)));
    }
    addHooks();
    setWindowState(windowState() | Qt::WindowMaximized);
    if (member_.prepareOutput)
        report_->prepareOutput(this);
    viewer_->setReportSource(report_.get());
    viewer_->viewReport();
    return true;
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
    viewer_->setReportSource(nullptr);
    recordsets_.clear();
    if (db_ && db_->isOpen())
        db_->close();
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
    for (const auto& c : changes)
        if (!sections.contains(c.section))
            sections.append(c.section);
    for (const QString& section : sections) {
        report.addFormatHook(section, [section, changes, listLayoutMode](SectionFormat& f) {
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
    for (const QString& n : {member.institutionObject, member.sortCaptionObject, member.titleObject})
        if (!n.isEmpty())
            names.append(n);
    if (!member.logoSection.isEmpty())
        names << member.logoSection << "Picture1";
    for (const auto& c : member.layoutChanges) {
        names << c.section << c.hide << c.retitle;
        for (const auto& move : c.moves)
            names.append(move.first);
    }
    names.removeDuplicates();
    return names;
}

ReportPreview* ReportPreviews::show(const PreviewMember& member, const PreviewContext& context)
{
    if (ReportPreview* open = find(member.name)) {
        open->raise();
        open->activateWindow();
        return open;
    }
    auto* preview = new ReportPreview(member, context);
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
    return it == open_.end() ? nullptr : it->second.data();
}

} // namespace kuta::report
