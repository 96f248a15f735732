#pragma once

// A report template: page setup, bound tables, links, parameters, formulas, groups,
// sections and their objects, held as data. Templates are JSON files compiled in as
// Qt resources under :/reports/templates/ and loaded by name. A template may name
// another in "extends" and give only what differs: sections, objects, formulas,
// parameters and tables are matched by name (tables by alias) and merged, an entry with
// "remove": true drops the inherited one, and any other value replaces the inherited
// value. The reader refuses what it does not know (a misspelt key, a colour or
// alignment it cannot read, an object of no kind), so that a slip never prints as
// silence. Every key is listed in src/reports/templates/README.md.

#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

namespace kuta::report {

// Twips: 1440 per inch, 20 per point.
constexpr int kTwipsPerInch = 1440;
// The tallest a section may be made, by its template or by a format hook (about 60 A4
// pages): positions on a page and sums of section heights then always fit an int.
constexpr int kMaxSectionHeight = 1000000;

struct PageSetup
{
    int width = 11906; // A4 portrait, twips
    int height = 16838;
    bool landscape = false;
    int topMargin = 360, bottomMargin = 360, leftMargin = 360, rightMargin = 360;
};

struct TableField
{
    QString name;
    QString type = "number"; // "text", "number", "date", "bool"
    int width = 0;           // text width
    QString source;          // the column that feeds it when named otherwise; empty = `name`
};

// How a table's fields take the columns of the rows handed to it: by name (each field
// the column of its name or of its `source`), or by position (field i the source's
// column i, whatever its name; JSON "bind": "position"). A table without a field list
// reads every column under the source's own names.
struct TableDef
{
    QString alias;
    QList<TableField> fields;
    bool byPosition = false;
    bool hasField(const QString& name) const;
};

// A left lookup: for every row of the tables before it, the row of `toAlias` whose
// `toField` equals `fromAlias.fromField`; no partner gives Null fields.
struct Link
{
    QString fromAlias, fromField, toAlias, toField;
};

struct Parameter
{
    QString name;
    QString prompt;
    QString defaultValue;
    int width = 0; // most characters; 0 = no limit
};

struct FormulaDef
{
    QString name;
    QString text;
};

struct GroupDef
{
    QString alias, field; // the condition field
    // Optional order by a summary of each group, e.g. Average of {t.score}.
    QString sortFunction; // "", "Sum", "Average", "Count", "Maximum", "Minimum"
    QString sortValue;    // formula whose values are summarised
    bool sortDescending = false;
    int topN = 0;                 // 0 = all groups; else the rest is gathered into one group
    QString othersName = "Diğer"; // name of that gathered group
    bool keepOrder = false;       // groups follow the rows' order: a new one on every change
    bool eachRecord = false;      // keeps the order and starts a new group at every record
};

enum class SectionKind {
    ReportHeader,
    PageHeader,
    GroupHeader,
    Details,
    GroupFooter,
    ReportFooter,
    PageFooter
};

enum class ObjectKind { Text, Field, Line, Box, Picture, Chart, Subreport };

struct FontSpec
{
    QString family = "Arial";
    double size = 10;
    bool bold = false, italic = false, underline = false;
    int stretch = 100; // the letters' width, percent of the font's own (a text narrowed to fit)
    bool operator==(const FontSpec&) const = default;
};

struct ColorRule
{
    QString condition; // formula giving true/false
    QColor color;      // invalid = keep
    QColor background; // invalid = keep
};

struct ChartBarDef
{
    QString label;
    QString value; // formula
};

struct ChartSeries
{
    QString name;
    QColor color;
};

// How a chart is drawn. Bars take the series in turn (bar i is series i mod n), and the
// bars of one round stand side by side as a cluster (pairs with two series).
struct ChartStyle
{
    bool horizontal = false; // bars grow to the right, the first on top
    QRect plot;              // the bars' area inside the chart, twips; empty = worked out
    QStringList slotObjects; // objects of the section whose extents place the clusters, one each
    bool captions = true;    // bar labels drawn by the chart (off when caption objects stand beside it)
    bool valueLabels = true;
    bool frame = true;  // a box drawn round the chart's area
    bool axis = false;  // a value axis with its scale and grid lines
    double axisMax = 0; // 0 = from the largest value
    int decimals = 2;   // value labels and axis
    bool thousands = false;
    QList<ChartSeries> series;
};

// A run of one font inside a text object; "\n" in a run's text starts a new paragraph.
struct TextRun
{
    QString text;
    FontSpec font;
    bool operator==(const TextRun&) const = default;
};

struct SubreportLink
{
    QString parameter; // parameter of the subreport
    QString value;     // formula of the main report giving its value
};

struct ReportObject
{
    QString name;
    ObjectKind kind = ObjectKind::Text;
    QRect rect;           // twips, relative to the section's top-left corner
    QString text;         // text objects
    QList<TextRun> runs;  // text objects in several fonts; `text` is then their joined text
    bool canGrow = false; // text, field, subreport: grows downward to fit, pushing what is below
    QString source;       // field objects: a formula, usually {alias.field}, {@name} or RecordNumber
    int groupName = 0;    // field objects: > 0 prints the name of the group of that level
    int decimals = -1;    // numbers: -1 = as many as needed
    bool thousands = false;
    FontSpec font;
    Qt::Alignment align = Qt::AlignLeft; // horizontal only
    bool alignGiven = false;
    QColor color = Qt::black;
    QColor background; // invalid = none
    QList<ColorRule> colorRules;
    bool suppress = false;
    QString suppressIf;
    bool hidden = false; // takes part (code reads it) but never prints
    // Prints again at the top of every further page that its record's bands go on to: the
    // heading of a card whose topic lines run over onto the next sheet names the student
    // there too.
    bool repeat = false;
    int lineWidth = 15; // lines and box borders, twips
    QString through;    // boxes: framing down to the end of the next printing of this section
    QImage image;       // pictures
    // Charts: either fixed bars evaluated at the current record, or one bar per
    // group of `chartGroup` within the section's scope, valued by `chartValue`.
    // With `chartRecords`, one bar per record of that scope, labelled by `chartLabel`.
    QList<ChartBarDef> bars;
    int chartGroup = 0;
    bool chartRecords = false;
    QString chartValue;
    QString chartLabel;
    QString chartTitle;
    ChartStyle chart;
    // Subreports.
    QString subreport;
    QList<SubreportLink> links;
};

struct Section
{
    QString name;
    SectionKind kind = SectionKind::Details;
    int group = 0; // group level (1..3) of a group header or footer
    int height = 0;
    bool suppress = false;
    QString suppressIf;
    bool underlay = false; // following sections print over this one
    bool newPageBefore = false;
    QString newPageBeforeIf;
    bool newPageAfter = false;
    QString newPageAfterIf;
    // Group headers: printed again at the top of every page the group goes on to.
    bool repeat = false;
    // Group headers: the whole group starts on a new page when it does not fit the room
    // left but fits a page of its own.
    bool keepTogether = false;
    QList<ReportObject> objects;
    const ReportObject* object(const QString& name) const;
};

struct Template
{
    QString name;
    PageSetup page;
    QList<TableDef> tables;
    QList<Link> links;
    QList<Parameter> parameters;
    QList<FormulaDef> formulas;
    QString selection;
    QList<GroupDef> groups;
    QList<Section> sections;

    const TableDef* table(const QString& alias) const;
    int tableIndex(const QString& alias) const;
    const FormulaDef* formula(const QString& name) const;
    const Parameter* parameter(const QString& name) const;
    const Section* section(const QString& name) const;
    // The object of that name in any section, with its section.
    const ReportObject* object(const QString& name, const Section** in = nullptr) const;
};

// Where templates are found: the compiled-in resources first, then extra folders
// (the lint test adds the source folder).
class TemplateLibrary
{
public:
    TemplateLibrary();
    void addFolder(const QString& folder);
    QStringList folders() const { return folders_; }
    // Names of every template found (file base names), sorted, without repeats.
    QStringList names() const;
    // Loads a template by name, resolving "extends". Empty and a message on failure.
    std::optional<Template> load(const QString& name, QString* error = nullptr) const;
    // The JSON of a template with its bases merged in.
    std::optional<QJsonObject> resolvedJson(const QString& name, QString* error = nullptr) const;

private:
    std::optional<QJsonObject> readJson(const QString& name, QString* error) const;
    QStringList folders_;
};

// Builds a template from JSON already merged with its bases.
std::optional<Template> templateFromJson(const QJsonObject& json, QString* error = nullptr);
// Merges a derived template's JSON over its base's (see the file comment).
// An unnamed object in the derived list of sections, objects, formulas, parameters or
// tables can't be matched: the merge refuses it (empty result, `error` says where).
std::optional<QJsonObject> mergeTemplateJson(const QJsonObject& base, const QJsonObject& derived,
                                             QString* error = nullptr);

// Checks that a template holds together: its formulas parse, the fields, formulas and
// parameters they name exist, group and link fields exist in their tables, object names
// are unique, subreports load. Returns one message per fault, empty when sound.
QStringList lintTemplate(const Template& t, const TemplateLibrary& library);
// The names among `names` that are neither a section nor an object of the template
// (for the lint of the names that code reaches).
QStringList missingNames(const Template& t, const QStringList& names);

} // namespace kuta::report
