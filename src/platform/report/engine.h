#pragma once

// The report run time: a template bound to data, rendered into pages of drawn items.
// The calls follow the order in which a preview uses a report: open it from its
// template, set each table's data source, discard saved data, set texts, the record
// selection formula and the top margin, register format hooks, then render (the
// viewer does that) or put it out as PDF.

#include "datatable.h"
#include "formula_value.h" // compareGroupValues, the order of groups and sorts
#include "page.h"
#include "template.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace kuta::dao {
class Recordset;
}

namespace kuta::report {

class RenderRun;
struct SectionInstance;

// Where a band prints on a sheet of pre-printed forms (two cards a sheet): `Flows`, the
// default, as every band (on to the next page when it doesn't fit the room left);
// `OpensSheet`, at the top of a new sheet (the page it is on when nothing is printed there
// yet); `StaysOnSheet`, on the sheet it falls on whatever room is left there. A band given
// a sheet place is neither cut nor moved to another page: its objects print where the
// hooks put them on the paper's form, and one an offset moves past the paper's edge stays
// there for the page check to name.
enum class SheetPlace { Flows, OpensSheet, StaysOnSheet };

// What a format hook sees of one instance of a section: the section's objects as the
// template designed them (with the texts set before rendering), the current record,
// and the section's height. Changes apply to this instance only; the next instance
// starts again from the design. Operations on names the section lacks return false and
// change nothing.
class SectionFormat
{
public:
    const QString& sectionName() const;
    int height() const;
    void setHeight(int twips);
    void setSheetPlace(SheetPlace place);
    // The room a fresh page gives its body: between its margins, below the page headers
    // that take room; with `clearOfEdge`, ending no lower than that many twips above the
    // paper's bottom edge (the strip a printer leaves blank).
    int pageRoom(int clearOfEdge = 0) const;

    int objectCount() const;
    // The instance's copy of an object, by position (0-based, template order) or name.
    ReportObject* object(int index);
    ReportObject* object(const QString& name);
    QStringList objectNames() const;

    bool setText(const QString& name, const QString& text);
    // A text object's text or the text a field object prints.
    QString text(const QString& name);
    // A field object's value for the current record.
    QVariant value(const QString& name);
    bool setSuppress(const QString& name, bool suppress = true);
    bool setLeft(const QString& name, int twips);
    bool setTop(const QString& name, int twips);
    // Replaces a picture object's image by the file's; false (the template's picture
    // stays) when the file can't be read.
    bool setPicture(const QString& name, const QString& file);
    // Moves every object of the section.
    void moveAll(int dx, int dy);

    QVariant field(const QString& alias, const QString& field);
    QVariant formula(const QString& name);
    QVariant parameter(const QString& name);
    int recordNumber() const;
    int pageNumber() const;

private:
    friend class RenderRun;
    SectionFormat(RenderRun& run, SectionInstance& instance) : run_(run), instance_(instance) {}
    int indexOf(const QString& name) const;
    RenderRun& run_;
    SectionInstance& instance_;
};

using FormatHook = std::function<void(SectionFormat&)>;

// Report fields fed from columns of other names: (report field, source column).
using FieldSources = QList<QPair<QString, QString>>;

// The source column each field of a report table reads, in the table's field order, for
// a source with these columns; empty where the source has none for the field. With
// `sources` given they replace the template's binding (see Report::setDataSource).
QStringList boundColumns(const TableDef& table, const QStringList& sourceColumns,
                         const FieldSources& sources = {});

class Report
{
public:
    // Opens a template by name from the library; null and a message when it can't.
    static std::unique_ptr<Report> open(const QString& templateName, QString* error = nullptr,
                                        const TemplateLibrary& library = TemplateLibrary());
    explicit Report(Template design, TemplateLibrary library = TemplateLibrary());
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    const Template& design() const { return design_; }
    const QString& name() const { return design_.name; }

    // Table number n (1 = the first table of the template) reads these rows, in their
    // order, under the alias of the template's n-th table whatever the source's name; its
    // fields take the columns as the template binds them (see TableDef).
    bool setDataSource(const DataTable& table, int tableNumber = 1);
    // The same from a recordset, read now in its current index order.
    bool setDataSource(dao::Recordset& recordset, int tableNumber = 1);
    // The same with the caller's binding in place of the template's, for rows of another
    // layout: each field takes the column `sources` names for it, else the column of its
    // own name.
    bool setDataSource(const DataTable& table, int tableNumber, const FieldSources& sources);
    bool setDataSource(dao::Recordset& recordset, int tableNumber, const FieldSources& sources);
    // Drops pages rendered from earlier data.
    void discardSavedData();

    // Replaces the text of a named text object; false when there is none.
    bool setText(const QString& objectName, const QString& text);
    // Empty selects every row. False (the old formula kept) when it does not parse.
    bool setRecordSelectionFormula(const QString& formula);
    QString recordSelectionFormula() const { return design_.selection; }
    // Rows of the first table a caller keeps or leaves out, beside the selection formula:
    // a row the filter refuses is never selected. Null keeps every row.
    using RowFilter = std::function<bool(const DataTable& rows, int row)>;
    void setRowFilter(RowFilter filter);
    void setTopMargin(int twips);
    int topMargin() const { return design_.page.topMargin; }

    // Parameters left unset are asked once, before the first page.
    bool setParameter(const QString& name, const QString& value);
    std::optional<QString> parameterValue(const QString& name) const;

    // The report of a subreport object, to bind its tables; null when there is none.
    Report* openSubreport(const QString& objectName);

    // Runs `hook` before every instance of the named section (after the ones added earlier).
    void addFormatHook(const QString& sectionName, FormatHook hook);

    // Parent of the dialogs the report shows.
    void setDialogParent(QWidget* parent) { dialogParent_ = parent; }

    // Lays out the pages (asking for unset parameters). False, with lastError(), when a
    // parameter was not given or a formula is faulty.
    bool render();
    // The pages, rendered when not yet done; empty when rendering failed.
    const RenderedReport& pages();
    bool isRendered() const { return rendered_.has_value(); }
    const QString& lastError() const { return error_; }

    // Writes the report to a PDF file; false with lastError() on failure.
    bool exportPdf(const QString& path);
    // Puts the report out by itself, for a report that is never shown (the list-file
    // buttons): asks where, writes PDF there. A preview lays its pages out with render()
    // instead and asks nothing.
    bool prepareOutput(QWidget* parent = nullptr);

    const TemplateLibrary& library() const { return library_; }

private:
    friend class RenderRun;
    bool askParameters();
    std::optional<RenderedReport> renderWith(const QHash<QString, QString>& linked, bool flat);

    Template design_;
    TemplateLibrary library_;
    std::vector<std::optional<DataTable>> tables_;
    QHash<QString, QString> parameters_;                    // by lower-case name
    std::map<QString, std::unique_ptr<Report>> subreports_; // by lower-case object name
    std::vector<std::pair<QString, FormatHook>> hooks_;
    RowFilter rowFilter_;
    std::optional<RenderedReport> rendered_;
    std::vector<int> joined_; // the bound tables' rows joined, see RenderRun
    bool joinedValid_ = false;
    QHash<QString, QHash<QString, std::vector<int>>> selectionIndex_;
    QWidget* dialogParent_ = nullptr;
    const Report* parent_ = nullptr; // the report a subreport sits in
    QString error_;
};

} // namespace kuta::report
