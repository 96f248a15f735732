#include "engine.h"

#include "bandlayout.h"
#include "formula.h"
#include "formula_value.h"
#include "reportdialogs.h"
#include "textfit.h"
#include "textflow.h"

#include "platform/text/turkish.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <deque>
#include <exception>
#include <limits>
#include <numeric>
#include <span>
#include <unordered_map>

namespace kuta::report {

namespace {

bool isNull(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// Link keys: texts equal in the Turkish order (case and trailing blanks aside), numbers by value, a text
// holding a number equal to that number.
QString linkKey(const QVariant& v)
{
    if (isNull(v))
        return QString();
    if (isNumber(v))
        return "n" + QString::number(v.toDouble(), 'g', 17);
    const QString s = v.toString();
    if (const std::optional<double> d = textAsNumber(s))
        return "n" + QString::number(*d, 'g', 17);
    return "t" + text::FoldTurkish(s);
}

QVariant normalised(const QVariant& v)
{
    if (isNull(v))
        return QVariant();
    if (isNumber(v))
        return v.toDouble();
    return v;
}

// The number a cell holds, read in place when it is a double (as the data layer's numbers are).
std::optional<double> cellNumber(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<double>())
        return v.isNull() ? std::nullopt : std::optional(*static_cast<const double*>(v.constData()));
    return isNumber(v) ? std::optional(v.toDouble()) : std::nullopt;
}

bool truthy(const QVariant& v)
{
    return truthValue(v);
}

// The values of one group field ranked: per record, 0 for Null and from 1 up in the order
// compareGroupValues gives, values it finds equal the same rank.
struct GroupRanks
{
    std::vector<int> rank; // by record
    int top = 0;
};

// The ranks of the records' values of one group field (`cellOf` gives a record's cell as
// stored, or null) when, besides Nulls, they are all numbers or all texts. Then a stable
// sort on the ranks gives the same order as one comparing the values: a number is
// compared with a number by value and a text with a text in the Turkish order, each a
// consistent order in which values equal by QVariant's == compare equal. Nothing for
// other values or mixed kinds: a number against a text compares as text but against
// another number by value, and QVariant's == finds true equal to 1, so only the
// comparison itself gives their order.
template <typename CellOf>
std::optional<GroupRanks> groupRanks(const std::vector<int>& records, int recordCount, CellOf cellOf)
{
    GroupRanks out;
    out.rank.assign(size_t(recordCount), 0); // 1 + the value's place in `distinct` first
    std::vector<QVariant> distinct;          // as the group order compares them
    std::unordered_map<double, int> numbers;
    QHash<QStringView, int> texts;
    // Rows in runs of one value look their value up once per run.
    const QString* lastText = nullptr;
    double lastNumber = 0;
    int lastId = 0;
    for (int r : records) {
        const QVariant* v = cellOf(r);
        if (!v || isNull(*v))
            continue;
        if (v->typeId() == QMetaType::QString) {
            if (!numbers.empty())
                return std::nullopt;
            const QString& s = *static_cast<const QString*>(v->constData());
            if (!lastText || s != *lastText) {
                auto it = texts.constFind(s);
                if (it == texts.constEnd()) {
                    distinct.push_back(*v);
                    it = texts.insert(s, int(distinct.size()));
                }
                lastText = &s;
                lastId = *it;
            }
        } else if (isNumber(*v) && texts.isEmpty()) {
            const double d = v->toDouble();
            if (std::isnan(d))
                return std::nullopt; // compares equal to every number
            if (numbers.empty() || d != lastNumber) {
                const auto [it, added] = numbers.try_emplace(d, int(distinct.size()) + 1);
                if (added)
                    distinct.push_back(d);
                lastNumber = d;
                lastId = it->second;
            }
        } else {
            return std::nullopt;
        }
        out.rank[size_t(r)] = lastId;
    }
    // The distinct values sorted, equal ones given one rank.
    std::vector<int> byOrder(distinct.size());
    std::iota(byOrder.begin(), byOrder.end(), 0);
    const auto compare = [&](int a, int b) {
        return compareGroupValues(distinct[size_t(a)], distinct[size_t(b)]);
    };
    std::sort(byOrder.begin(), byOrder.end(), [&](int a, int b) { return compare(a, b) < 0; });
    std::vector<int> rankOf(distinct.size() + 1, 0);
    for (size_t i = 0; i < byOrder.size(); ++i) {
        if (i == 0 || compare(byOrder[i - 1], byOrder[i]) != 0)
            ++out.top;
        rankOf[size_t(byOrder[i]) + 1] = out.top;
    }
    for (int r : records)
        out.rank[size_t(r)] = rankOf[size_t(out.rank[size_t(r)])];
    return out;
}

// Sorts the records on their ranks, the first group's first, keeping the order of records
// of equal ranks: a counting sort per group, the last group's first.
void sortByRanks(std::vector<int>& records, const std::vector<GroupRanks>& ranks)
{
    std::vector<int> sorted(records.size());
    for (auto k = ranks.rbegin(); k != ranks.rend(); ++k) {
        std::vector<int> start(size_t(k->top) + 2, 0);
        for (int r : records)
            ++start[size_t(k->rank[size_t(r)]) + 1];
        std::partial_sum(start.begin(), start.end(), start.begin());
        for (int r : records)
            sorted[size_t(start[size_t(k->rank[size_t(r)])]++)] = r;
        records.swap(sorted);
    }
}

// Where a picture of that size prints in its box: as large as fits, in its proportions,
// centred.
QRect pictureRect(const QRect& box, const QSize& image)
{
    if (image.isEmpty() || box.isEmpty())
        return box;
    const QSize size = image.scaled(box.size(), Qt::KeepAspectRatio);
    return QRect(box.left() + (box.width() - size.width()) / 2,
                 box.top() + (box.height() - size.height()) / 2, size.width(), size.height());
}

} // namespace

// One printing of a section: copies of its objects that hooks may change.
struct SectionInstance
{
    const Section* section = nullptr;
    std::vector<ReportObject> objects;
    std::vector<std::optional<QString>> texts; // texts set on field objects
    int height = 0;
    // Filled by measuring the band when objects grow: their values, subreports, and
    // each object's move down.
    std::vector<std::optional<QVariant>> values;
    std::vector<std::shared_ptr<RenderedReport>> subreports;
    std::vector<int> shift;
    bool measured = false;
    // A hook set its height: the place where the next band begins (a pre-printed card's
    // second card), not room its objects need.
    bool placed = false;
    SheetPlace sheetPlace = SheetPlace::Flows;
};

// A band built at y = 0: its items, the frames it opens (boxes drawn "through" a later
// section), and its height.
struct Band
{
    QList<DrawItem> items;
    QList<DrawItem> frames;
    QStringList frameEnds; // the section that closes each frame
    int height = 0;
};

// A box framing several sections: drawn on each page it spans, from where it opens (or
// the top of the page's body) down to where it closes (or the bottom of the page's body).
struct OpenFrame
{
    DrawItem item;
    QString through;
    int page = -1;    // page of the part being drawn; -1 = waits for the next page's body
    int insertAt = 0; // its place among the page's items: under the bands it frames
};

struct GroupInstance
{
    int first = 0, last = 0; // print positions
    QString name;
    int parent = -1; // instance of the enclosing group
};

struct SummaryTable
{
    int level = 0; // 0 report, > 0 group level, -1 by the group field's value
    QString alias, field;
    QVariant total;
    std::vector<QVariant> perInstance;
    QHash<QString, QVariant> byValue;
};

// Where a field's two names are held: the formulas name a field by the same texts on
// every record.
struct NamesAddress
{
    const QChar *alias, *field;
    qsizetype aliasSize, fieldSize;
    bool operator==(const NamesAddress&) const = default;
};

size_t qHash(const NamesAddress& a, size_t seed = 0)
{
    return qHashMulti(seed, a.alias, a.field, a.aliasSize, a.fieldSize);
}

// One rendering of a report: the joined rows, their print order and groups, the
// summaries, and the page layout. It is also the formula context.
class RenderRun : public FormulaContext
{
public:
    RenderRun(Report& report, const QHash<QString, QString>& parameters, bool flat)
        : report_(report), t_(report.design_), parameters_(parameters), flat_(flat), joined_(report.joined_)
    {
    }

    bool prepare(QString& error);
    RenderedReport layout();

    // FormulaContext
    QVariant field(const QString& alias, const QString& field) override;
    QVariant previousField(const QString& alias, const QString& field) override;
    QVariant formula(const QString& name) override;
    QVariant parameter(const QString& name) override;
    int recordNumber() override { return pos_ >= 0 ? pos_ + 1 : (record_ >= 0 ? record_ + 1 : 0); }
    int pageNumber() override { return pageNumber_; }
    bool onFirstRecord() override { return pos_ == 0; }
    bool hasPreviousRecord() override { return pos_ > 0; }
    QVariant summary(const Formula& f, int summaryIndex) override;
    QVariant& variable(const QString& name) override { return variables_[name.toLower()]; }

    QVariant evaluate(const QString& text);
    QVariant objectValue(const SectionInstance& inst, int index);
    QString objectText(const SectionInstance& inst, int index);

private:
    friend class SectionFormat;
    struct Column
    {
        int table = -1, column = -1;
    };

    const Formula* compiled(const QString& text);
    bool compile(const QString& text, QString& error);
    Column resolve(const QString& alias, const QString& field);
    QVariant valueAt(int record, const Column& c) const;
    const QVariant* cellAt(int record, const Column& c) const; // as stored; null when none
    void setPosition(int pos);
    void setRecord(int record); // selection and group order: no print position yet
    void joinRows();
    void selectRows();
    void arrangeGroups();
    // A stable sort comparing the records' values of the group fields.
    void sortByValues(std::vector<int>& records, const std::vector<Column>& keys) const;
    void arrange(std::span<const int> records, int level, int parent);
    void computeSummaries();
    int groupLevelOf(const QString& alias, const QString& field) const;

    bool suppressed(const Section& s);
    bool objectSuppressed(const ReportObject& o);
    SectionInstance makeInstance(const Section& s);
    QVariant fieldValue(SectionInstance& inst, int index);
    std::shared_ptr<RenderedReport> subreport(SectionInstance& inst, int index);
    int measureBand(SectionInstance& inst);
    Band buildBand(SectionInstance& inst);
    void emitBand(SectionInstance& inst, int x, int y, Page& page, int insertAt = -1);
    void emitItems(const QList<DrawItem>& items, int x, int y, Page& page, int insertAt = -1);
    QList<ChartBar> chartBars(const SectionInstance& inst, const ReportObject& o);
    QList<QPair<int, int>> chartSlots(const SectionInstance& inst, const ReportObject& o) const;
    std::pair<int, int> chartScope(const Section& s, int level) const;
    void placeBand(const Section& s);
    void keepTogether(int pos);
    std::optional<int> keptGroupHeight(int level, const GroupInstance& g, int left);
    std::vector<const Section*> sectionsAt(int pos) const;
    int blockHeight(const std::vector<const Section*>& sections);
    std::vector<const Section*> repeatedHeaders() const;
    int freshRoom();
    void newPage();
    void breakToKeep();
    void repeatHeaders();
    int headingRoom(const QList<DrawItem>& items) const;
    int overhang(SectionInstance& inst);
    int reach(SectionInstance& inst);
    bool startsWhereItStands(SectionInstance& inst);
    void keepForHeading(const QList<DrawItem>& printed, int top);
    void clearHeading();
    void placeHeading();
    void beginBody();
    void openFrames(Band& band, int upTo, int y);
    void closeFrames(const QString& section, int bottom);
    void drawFramePart(OpenFrame& frame, int bottom);
    void startPage(bool first);
    void finishPage();
    void emitPendingHeader();
    std::vector<const Section*> sectionsOf(SectionKind kind, int group = 0) const;

    Report& report_;
    const Template& t_;
    QHash<QString, QString> parameters_;
    bool flat_;

    std::vector<const DataTable*> tables_;
    QHash<QString, std::shared_ptr<Formula>> formulas_; // by text
    QHash<QString, const Formula*> named_;              // by lower-case name
    QHash<QString, Column> columns_;                    // by lower-case "alias.field"
    // The columns by the address of the names asked with, and those names, kept so that
    // no other text takes their place while the run lasts.
    QHash<NamesAddress, Column> byAddress_;
    std::vector<QString> namesKept_;
    // Per driving row: the row of each table or -1, one run of as many as there are
    // tables per record. Kept by the report between renderings of the same data (a
    // subreport renders once per record of its parent).
    std::vector<int>& joined_;
    int recordCount() const { return tables_.empty() ? 0 : int(joined_.size() / tables_.size()); }
    std::vector<int> selected_;
    std::vector<int> seq_;                           // print order: records
    std::vector<GroupRanks> ranks_;                  // per group level, when its values were ranked
    std::vector<std::vector<GroupInstance>> groups_; // per level
    std::vector<std::vector<int>> groupOf_;          // per level, per print position
    std::map<const Formula*, std::vector<SummaryTable>> summaries_;

    int pos_ = -1, record_ = -1;
    QHash<QString, QVariant> cache_; // formula values of the current record
    QSet<QString> evaluating_;
    QHash<QString, QVariant> variables_;

    // Layout state.
    QList<Page> pages_;
    int pageNumber_ = 0;
    int y_ = 0, bodyBottom_ = 0;
    int printedBottom_ = std::numeric_limits<int>::min(); // of the body's items on the page; none yet
    bool pageHasBody_ = false;
    bool breakPending_ = false;
    struct PendingHeader
    {
        bool pending = false;
        int insertAt = 0;
        std::vector<std::pair<const Section*, int>> bands; // section, y
    } header_;
    std::vector<std::pair<const Section*, int>> footer_; // section, y
    int lastPos_ = -1;                                   // last record printed on the page
    std::vector<OpenFrame> frames_;
    // Per group level: a group has printed its headers and not yet its footers, so a new
    // page repeats its headers marked to repeat.
    std::vector<bool> open_;
    bool repeating_ = false;
    // The record's heading: the items marked to repeat that the bands of the record being
    // printed have drawn, band under band, each band's part taking the room down to the
    // band's next item below it; drawn again at the top of every page the record goes on to.
    QList<DrawItem> heading_;
    int headingHeight_ = 0;
    bool headingPending_ = false; // a new page waits for it
    // The last print position of a group kept together on one page: the rows up to it
    // print where the group's start put them.
    int keptUntil_ = -1;
    // Instances measured ahead to keep sections together, taken up when they print for
    // the same record on the same page, so that hooks format each printing once.
    struct Measured
    {
        const Section* section;
        int pos;
        qsizetype page;
        SectionInstance inst;
    };
    std::vector<Measured> measured_;
    SectionInstance& measuredInstance(const Section& s);
    SectionInstance instanceToPlace(const Section& s);
};

const Formula* RenderRun::compiled(const QString& text)
{
    const auto it = formulas_.constFind(text);
    return it == formulas_.constEnd() ? nullptr : it->get();
}

bool RenderRun::compile(const QString& text, QString& error)
{
    if (text.trimmed().isEmpty() || formulas_.contains(text))
        return true;
    QString message;
    auto f = Formula::parse(text, &message);
    if (!f) {
        error = QString("Formül hatalı: %1 (%2)").arg(text.simplified(), message);
        return false;
    }
    formulas_.insert(text, std::move(f));
    return true;
}

bool RenderRun::prepare(QString& error)
{
    for (const auto& f : t_.formulas) {
        if (!compile(f.text, error))
            return false;
        if (const auto* c = compiled(f.text))
            named_.insert(f.name.toLower(), c);
    }
    bool ok = compile(t_.selection, error);
    for (const auto& g : t_.groups)
        ok = ok && compile(g.sortValue, error);
    for (const auto& s : t_.sections) {
        ok = ok && compile(s.suppressIf, error) && compile(s.newPageBeforeIf, error) &&
             compile(s.newPageAfterIf, error);
        for (const auto& o : s.objects) {
            if (o.kind == ObjectKind::Field && o.groupName == 0)
                ok = ok && compile(o.source, error);
            ok = ok && compile(o.suppressIf, error) && compile(o.chartValue, error) &&
                 compile(o.chartLabel, error);
            for (const auto& r : o.colorRules)
                ok = ok && compile(r.condition, error);
            for (const auto& b : o.bars)
                ok = ok && compile(b.value, error);
            for (const auto& l : o.links)
                ok = ok && compile(l.value, error);
        }
    }
    if (!ok)
        return false;

    static const DataTable empty;
    for (int i = 0; i < t_.tables.size(); ++i) {
        const bool bound = size_t(i) < report_.tables_.size() && report_.tables_[size_t(i)].has_value();
        tables_.push_back(bound ? &*report_.tables_[size_t(i)] : &empty);
    }
    if (!report_.joinedValid_) {
        joined_.clear();
        report_.selectionIndex_.clear();
        joinRows();
        report_.joinedValid_ = true;
    }
    selectRows();
    arrangeGroups();
    computeSummaries();
    variables_.clear();
    return true;
}

RenderRun::Column RenderRun::resolve(const QString& alias, const QString& field)
{
    // Found again by where its names are held, without folding them for every value read.
    const NamesAddress at{alias.constData(), field.constData(), alias.size(), field.size()};
    if (const auto known = byAddress_.constFind(at); known != byAddress_.constEnd())
        return *known;
    const QString key = alias.toLower() + '.' + field.toLower();
    auto it = columns_.constFind(key);
    if (it == columns_.constEnd()) {
        Column c;
        c.table = t_.tableIndex(alias);
        if (c.table >= 0)
            c.column = tables_[size_t(c.table)]->column(field);
        it = columns_.insert(key, c);
    }
    if (byAddress_.size() < 4096) {
        namesKept_.push_back(alias);
        namesKept_.push_back(field);
        byAddress_.insert(at, *it);
    }
    return *it;
}

QVariant RenderRun::valueAt(int record, const Column& c) const
{
    const QVariant* v = cellAt(record, c);
    return v ? normalised(*v) : QVariant();
}

const QVariant* RenderRun::cellAt(int record, const Column& c) const
{
    if (record < 0 || c.table < 0 || c.column < 0)
        return nullptr;
    const int row = joined_[size_t(record) * tables_.size() + size_t(c.table)];
    const DataTable* table = tables_[size_t(c.table)];
    if (row < 0 || row >= table->rowCount())
        return nullptr;
    const auto& values = table->row(row);
    return size_t(c.column) < values.size() ? &values[size_t(c.column)] : nullptr;
}

void RenderRun::joinRows()
{
    const int n = int(tables_.size());
    if (n == 0)
        return;
    // An index of each linked table on its link fields.
    std::vector<std::vector<std::pair<Column, int>>> linksTo(
        static_cast<size_t>(n)); // (from column, to column)
    std::vector<QHash<QString, int>> index(static_cast<size_t>(n));
    for (const auto& l : t_.links) {
        const int to = t_.tableIndex(l.toAlias);
        const Column from = resolve(l.fromAlias, l.fromField);
        if (to <= 0 || from.table < 0 || from.table >= to)
            continue; // links run from earlier tables to later ones
        linksTo[size_t(to)].push_back({from, tables_[size_t(to)]->column(l.toField)});
    }
    for (int i = 1; i < n; ++i) {
        if (linksTo[size_t(i)].empty())
            continue;
        const DataTable* table = tables_[size_t(i)];
        for (int r = 0; r < table->rowCount(); ++r) {
            QString key;
            for (const auto& [from, toColumn] : linksTo[size_t(i)])
                key += linkKey(table->value(r, toColumn)) + '\x1f';
            if (!index[size_t(i)].contains(key))
                index[size_t(i)].insert(key, r); // the first partner in the table's order
        }
    }
    const DataTable* driving = tables_[0];
    joined_.assign(size_t(driving->rowCount()) * size_t(n), -1);
    for (int record = 0; record < driving->rowCount(); ++record) {
        int* rows = &joined_[size_t(record) * size_t(n)];
        rows[0] = record;
        for (int i = 1; i < n; ++i) {
            if (linksTo[size_t(i)].empty()) {
                rows[i] = tables_[size_t(i)]->rowCount() > 0 ? 0 : -1;
                continue;
            }
            QString key;
            bool missing = false;
            for (const auto& [from, toColumn] : linksTo[size_t(i)]) {
                const QString k = linkKey(valueAt(record, from));
                missing = missing || k.isEmpty();
                key += k + '\x1f';
            }
            rows[i] = missing ? -1 : index[size_t(i)].value(key, -1);
        }
    }
}

void RenderRun::setRecord(int record)
{
    if (record_ == record && pos_ < 0)
        return;
    record_ = record;
    pos_ = -1;
    cache_.clear();
}

void RenderRun::setPosition(int pos)
{
    if (pos_ == pos && pos >= 0)
        return;
    pos_ = pos;
    record_ = pos >= 0 && size_t(pos) < seq_.size() ? seq_[size_t(pos)] : -1;
    cache_.clear();
}

void RenderRun::selectRows()
{
    const Formula* selection = compiled(t_.selection);
    const auto kept = [this](int r) {
        return !report_.rowFilter_ || report_.rowFilter_(*tables_[0], joined_[size_t(r) * tables_.size()]);
    };
    // A selection of the form {alias.field} = {?parameter}, the way a subreport takes its
    // rows, looks the candidates up in an index of that field instead of trying every row;
    // the formula still decides for each candidate.
    static const QRegularExpression byParameter(
        QStringLiteral("^\\s*\\{([^.{}]+)\\.([^.{}]+)\\}\\s*=\\s*\\{\\?([^{}]+)\\}\\s*$"));
    if (const auto m = byParameter.match(t_.selection); selection && m.hasMatch()) {
        const Column c = resolve(m.captured(1), m.captured(2));
        const QString indexKey = QString("%1.%2").arg(c.table).arg(c.column);
        auto it = report_.selectionIndex_.find(indexKey);
        if (it == report_.selectionIndex_.end()) {
            QHash<QString, std::vector<int>> index;
            for (int r = 0; r < recordCount(); ++r)
                index[linkKey(valueAt(r, c))].push_back(r);
            it = report_.selectionIndex_.insert(indexKey, index);
        }
        for (int r : it->value(linkKey(parameter(m.captured(3))))) {
            if (!kept(r))
                continue;
            setRecord(r);
            if (truthy(selection->evaluate(*this)))
                selected_.push_back(r);
        }
        variables_.clear();
        return;
    }
    selected_.reserve(size_t(recordCount()));
    for (int r = 0; r < recordCount(); ++r) {
        if (!kept(r))
            continue;
        if (selection) {
            setRecord(r);
            if (!truthy(selection->evaluate(*this)))
                continue;
        }
        selected_.push_back(r);
    }
    variables_.clear();
}

void RenderRun::arrangeGroups()
{
    const int levels = int(t_.groups.size());
    groups_.assign(size_t(levels), {});
    std::vector<Column> keys;
    for (const auto& g : t_.groups) {
        if (g.keepOrder)
            break; // this group and the ones inside it are ordered where they are formed
        keys.push_back(resolve(g.alias, g.field));
    }
    // Sorted on the ranks of the group values where every group field's values can be
    // ranked, else comparing the values.
    std::vector<int> records = std::move(selected_);
    for (const Column& key : keys) {
        auto r = groupRanks(records, recordCount(), [&](int record) { return cellAt(record, key); });
        if (!r)
            break;
        ranks_.push_back(std::move(*r));
    }
    if (ranks_.size() == keys.size()) {
        sortByRanks(records, ranks_);
    } else {
        ranks_.clear();
        sortByValues(records, keys);
    }
    seq_.reserve(records.size());
    arrange(records, 0, -1);
    groupOf_.assign(size_t(levels), std::vector<int>(seq_.size(), -1));
    for (int l = 0; l < levels; ++l)
        for (int i = 0; i < int(groups_[size_t(l)].size()); ++i) {
            const auto& g = groups_[size_t(l)][size_t(i)];
            for (int p = g.first; p <= g.last; ++p)
                groupOf_[size_t(l)][size_t(p)] = i;
        }
}

void RenderRun::sortByValues(std::vector<int>& records, const std::vector<Column>& keys) const
{
    // Each record's group values found once, not at every comparison of the sort: the
    // cells where the tables hold them as their values read, copies of the others.
    static const QVariant none;
    std::deque<QVariant> converted;
    std::vector<std::vector<const QVariant*>> values(keys.size());
    for (size_t k = 0; k < keys.size(); ++k) {
        values[k].assign(size_t(recordCount()), &none);
        for (int r : records) {
            const QVariant* cell = cellAt(r, keys[k]);
            if (cell && isNumber(*cell) && cell->typeId() != QMetaType::Double)
                cell = &converted.emplace_back(normalised(*cell));
            if (cell && !isNull(*cell))
                values[k][size_t(r)] = cell;
        }
    }
    const auto before = [&](int a, int b) {
        for (const auto& v : values) {
            const QVariant &x = *v[size_t(a)], &y = *v[size_t(b)];
            if (x == y)
                continue; // the same value: no need to compare it as text
            const int c = compareGroupValues(x, y);
            if (c != 0)
                return c < 0;
        }
        return false;
    };
    // Rows that come already in group order (as a table read by its index does) need no sort.
    if (!std::is_sorted(records.begin(), records.end(), before))
        std::stable_sort(records.begin(), records.end(), before);
}

void RenderRun::arrange(std::span<const int> records, int level, int parent)
{
    if (level == int(t_.groups.size())) {
        seq_.insert(seq_.end(), records.begin(), records.end());
        return;
    }
    const GroupDef& def = t_.groups[level];
    const Column key = resolve(def.alias, def.field);
    // Inside a group that keeps the rows' order, a sorted group sorts its own rows.
    std::vector<int> sorted;
    if (!def.keepOrder && std::any_of(t_.groups.begin(), t_.groups.begin() + level,
                                      [](const GroupDef& g) { return g.keepOrder; })) {
        sorted.assign(records.begin(), records.end());
        std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) {
            return compareGroupValues(valueAt(a, key), valueAt(b, key)) < 0;
        });
        records = sorted;
    }
    struct Block
    {
        std::span<const int> records; // a run of `records`, or `others`
        QString name;
        QVariant order;
    };
    // Where the values were ranked, a group starts where the rank changes: the same as
    // comparing the values, without reading them for every record.
    const GroupRanks* ranked = size_t(level) < ranks_.size() ? &ranks_[size_t(level)] : nullptr;
    std::vector<Block> blocks;
    QVariant last;
    for (size_t i = 0; i < records.size(); ++i) {
        const int r = records[i];
        bool starts = blocks.empty() || def.eachRecord;
        if (!starts && ranked) {
            starts = ranked->rank[size_t(r)] != ranked->rank[size_t(blocks.back().records.front())];
        } else if (!starts) {
            const QVariant v = valueAt(r, key);
            starts = v != last && compareGroupValues(last, v) != 0;
        }
        if (starts) {
            last = valueAt(r, key);
            blocks.push_back({records.subspan(i, 0), formatValue(last, -1, false), {}});
        }
        Block& b = blocks.back();
        b.records = std::span<const int>(b.records.data(), b.records.size() + 1);
    }
    if (const Formula* value = compiled(def.sortValue); value && !def.sortFunction.isEmpty()) {
        for (auto& b : blocks) {
            SummaryAccumulator acc(def.sortFunction);
            for (int r : b.records) {
                setRecord(r);
                acc.add(value->evaluate(*this));
            }
            b.order = acc.result();
        }
        variables_.clear();
        std::stable_sort(blocks.begin(), blocks.end(), [&](const Block& a, const Block& b) {
            // Groups without a value go last in either direction.
            if (isNull(a.order) || isNull(b.order))
                return !isNull(a.order) && isNull(b.order);
            const int c = compareGroupValues(a.order, b.order);
            return def.sortDescending ? c > 0 : c < 0;
        });
    }
    std::vector<int> others;
    if (def.topN > 0 && int(blocks.size()) > def.topN) {
        for (size_t i = size_t(def.topN); i < blocks.size(); ++i)
            others.insert(others.end(), blocks[i].records.begin(), blocks[i].records.end());
        blocks.resize(size_t(def.topN));
        blocks.push_back({others, def.othersName, {}});
    }
    auto& instances = groups_[size_t(level)];
    for (const auto& b : blocks) {
        const int index = int(instances.size());
        instances.push_back({int(seq_.size()), 0, b.name, parent});
        arrange(b.records, level + 1, index);
        instances[size_t(index)].last = int(seq_.size()) - 1;
    }
}

int RenderRun::groupLevelOf(const QString& alias, const QString& field) const
{
    for (int l = 0; l < t_.groups.size(); ++l)
        if (t_.groups[l].alias.compare(alias, Qt::CaseInsensitive) == 0 &&
            t_.groups[l].field.compare(field, Qt::CaseInsensitive) == 0)
            return l + 1;
    return -1;
}

void RenderRun::computeSummaries()
{
    struct Work
    {
        const Formula* formula;
        int index;
        SummaryTable* table;
        std::vector<SummaryAccumulator> perInstance;
        QHash<QString, SummaryAccumulator> byValue;
        std::optional<SummaryAccumulator> total;
        // A summary of a field alone reads the field's cells here, not through the formula.
        std::optional<Column> plainField;
    };
    std::vector<Work> work;
    for (const auto& [text, f] : formulas_.asKeyValueRange()) {
        const auto& refs = f->summaries();
        if (refs.empty())
            continue;
        auto& tables = summaries_[f.get()];
        tables.resize(refs.size());
        for (size_t i = 0; i < refs.size(); ++i) {
            SummaryTable& st = tables[i];
            st.alias = refs[i].groupAlias;
            st.field = refs[i].groupField;
            st.level = st.field.isEmpty() ? 0 : groupLevelOf(st.alias, st.field);
            Work w{f.get(), int(i), &st, {}, {}, {}, {}};
            if (QString alias, name; f->summaryArgumentIsField(int(i), &alias, &name))
                w.plainField = resolve(alias, name);
            if (st.level == 0)
                w.total.emplace(refs[i].function);
            else if (st.level > 0)
                w.perInstance.assign(groups_[size_t(st.level - 1)].size(),
                                     SummaryAccumulator(refs[i].function));
            work.push_back(std::move(w));
        }
    }
    if (work.empty())
        return;
    // Fields read in the order their cells lie in a row.
    std::stable_sort(work.begin(), work.end(), [](const Work& a, const Work& b) {
        const auto place = [](const Work& w) {
            return w.plainField ? std::pair(w.plainField->table, w.plainField->column)
                                : std::pair(std::numeric_limits<int>::max(), 0);
        };
        return place(a) < place(b);
    });
    for (int p = 0; p < int(seq_.size()); ++p) {
        setPosition(p);
        for (auto& w : work) {
            SummaryAccumulator* acc;
            if (w.table->level == 0) {
                acc = &*w.total;
            } else if (w.table->level > 0) {
                acc = &w.perInstance[size_t(groupOf_[size_t(w.table->level - 1)][size_t(p)])];
            } else {
                const QString key = linkKey(field(w.table->alias, w.table->field));
                auto it = w.byValue.find(key);
                if (it == w.byValue.end())
                    it = w.byValue.insert(
                        key, SummaryAccumulator(w.formula->summaries()[size_t(w.index)].function));
                acc = &*it;
            }
            if (!w.plainField) {
                acc->add(w.formula->evaluateSummaryArgument(w.index, *this));
                continue;
            }
            const QVariant* cell = cellAt(record_, *w.plainField);
            if (const auto d = cell ? cellNumber(*cell) : std::nullopt)
                acc->addNumber(*d); // what the field's value adds: the number
            else
                acc->add(cell ? normalised(*cell) : QVariant());
        }
    }
    for (auto& w : work) {
        if (w.total)
            w.table->total = w.total->result();
        for (const auto& acc : w.perInstance)
            w.table->perInstance.push_back(acc.result());
        for (auto it = w.byValue.begin(); it != w.byValue.end(); ++it)
            w.table->byValue.insert(it.key(), it->result());
    }
    // An empty report still answers Count and Sum with 0.
    if (seq_.empty())
        for (auto& w : work)
            if (w.total)
                w.table->total = w.total->result();
    setPosition(-1);
    variables_.clear();
}

QVariant RenderRun::field(const QString& alias, const QString& field)
{
    return valueAt(record_, resolve(alias, field));
}

QVariant RenderRun::previousField(const QString& alias, const QString& field)
{
    if (pos_ <= 0)
        return {};
    return valueAt(seq_[size_t(pos_ - 1)], resolve(alias, field));
}

QVariant RenderRun::formula(const QString& name)
{
    const QString key = name.toLower();
    const auto cached = cache_.constFind(key);
    if (cached != cache_.constEnd())
        return *cached;
    const Formula* f = named_.value(key);
    if (!f || evaluating_.contains(key))
        return {};
    evaluating_.insert(key);
    const QVariant v = f->evaluate(*this);
    evaluating_.remove(key);
    cache_.insert(key, v);
    return v;
}

QVariant RenderRun::parameter(const QString& name)
{
    const auto it = parameters_.constFind(name.toLower());
    if (it != parameters_.constEnd())
        return *it;
    if (const Parameter* p = t_.parameter(name))
        return p->defaultValue;
    return {};
}

QVariant RenderRun::summary(const Formula& f, int summaryIndex)
{
    const auto it = summaries_.find(&f);
    if (it == summaries_.end() || summaryIndex < 0 || size_t(summaryIndex) >= it->second.size())
        return {};
    const SummaryTable& st = it->second[size_t(summaryIndex)];
    if (st.level == 0)
        return st.total;
    if (st.level > 0) {
        if (pos_ < 0)
            return {};
        const int g = groupOf_[size_t(st.level - 1)][size_t(pos_)];
        return g >= 0 && size_t(g) < st.perInstance.size() ? st.perInstance[size_t(g)] : QVariant();
    }
    return st.byValue.value(linkKey(field(st.alias, st.field)));
}

QVariant RenderRun::evaluate(const QString& text)
{
    const Formula* f = compiled(text);
    return f ? f->evaluate(*this) : QVariant();
}

QVariant RenderRun::objectValue(const SectionInstance& inst, int index)
{
    const ReportObject& o = inst.objects[size_t(index)];
    if (o.kind != ObjectKind::Field)
        return o.kind == ObjectKind::Text ? QVariant(o.text) : QVariant();
    if (o.groupName > 0) {
        const int level = o.groupName - 1;
        if (pos_ < 0 || level >= int(groups_.size()))
            return {};
        return groups_[size_t(level)][size_t(groupOf_[size_t(level)][size_t(pos_)])].name;
    }
    return evaluate(o.source);
}

QString RenderRun::objectText(const SectionInstance& inst, int index)
{
    if (inst.texts[size_t(index)])
        return *inst.texts[size_t(index)];
    const ReportObject& o = inst.objects[size_t(index)];
    if (o.kind == ObjectKind::Text)
        return o.text;
    if (o.kind == ObjectKind::Field)
        return formatValue(objectValue(inst, index), o.decimals, o.thousands);
    return QString();
}

std::vector<const Section*> RenderRun::sectionsOf(SectionKind kind, int group) const
{
    std::vector<const Section*> out;
    for (const auto& s : t_.sections)
        if (s.kind == kind && (group == 0 || s.group == group))
            out.push_back(&s);
    return out;
}

bool RenderRun::suppressed(const Section& s)
{
    return s.suppress || (!s.suppressIf.isEmpty() && truthy(evaluate(s.suppressIf)));
}

SectionInstance RenderRun::makeInstance(const Section& s)
{
    SectionInstance inst;
    inst.section = &s;
    inst.objects.assign(s.objects.begin(), s.objects.end());
    inst.texts.assign(inst.objects.size(), std::nullopt);
    inst.height = s.height;
    for (const auto& [name, hook] : report_.hooks_) {
        if (name.compare(s.name, Qt::CaseInsensitive) != 0)
            continue;
        SectionFormat format(*this, inst);
        try {
            hook(format);
        } catch (const std::exception&) {
            // A failing hook skips the rest of its changes; formatting goes on.
        }
    }
    return inst;
}

// The print positions [first, last] a chart in section `s` draws its bars from: the
// group of the section's own level (outside `level`, the level the bars stand for), the
// record's innermost group in details, the whole report elsewhere.
std::pair<int, int> RenderRun::chartScope(const Section& s, int level) const
{
    int scopeLevel = -1;
    if ((s.kind == SectionKind::GroupHeader || s.kind == SectionKind::GroupFooter) && s.group - 1 < level)
        scopeLevel = s.group - 1;
    else if (s.kind == SectionKind::Details && level > 0)
        scopeLevel = level - 1;
    if (scopeLevel < 0 || pos_ < 0)
        return {0, int(seq_.size()) - 1};
    const auto& g = groups_[size_t(scopeLevel)][size_t(groupOf_[size_t(scopeLevel)][size_t(pos_)])];
    return {g.first, g.last};
}

QList<ChartBar> RenderRun::chartBars(const SectionInstance& inst, const ReportObject& o)
{
    QList<ChartBar> bars;
    auto number = [](const QVariant& v) { return isNull(v) ? 0.0 : v.toDouble(); };
    const int levels = int(groups_.size());
    if (o.chartRecords) {
        // One bar per record of the section's scope, in print order.
        const auto [first, last] = chartScope(*inst.section, levels);
        const int saved = pos_;
        for (int p = first; p <= last; ++p) {
            setPosition(p);
            bars.append({formatValue(evaluate(o.chartLabel), -1, false), number(evaluate(o.chartValue))});
        }
        setPosition(saved);
        return bars;
    }
    if (o.chartGroup <= 0 || o.chartGroup > levels) {
        for (const auto& b : o.bars)
            bars.append({b.label, number(evaluate(b.value))});
        return bars;
    }
    // One bar per group of the chart's level inside the group the section belongs to.
    const int level = o.chartGroup - 1;
    const auto [first, last] = chartScope(*inst.section, level);
    const int saved = pos_;
    for (const auto& g : groups_[size_t(level)]) {
        if (g.first < first || g.first > last)
            continue;
        setPosition(g.first);
        bars.append({g.name, number(evaluate(o.chartValue))});
    }
    setPosition(saved);
    return bars;
}

// The places of a chart's clusters across its bars, from the objects of the section it
// names for them (a hook may have moved them), relative to the chart's box.
QList<QPair<int, int>> RenderRun::chartSlots(const SectionInstance& inst, const ReportObject& o) const
{
    QList<QPair<int, int>> places;
    for (const QString& name : o.chart.slotObjects) {
        const auto it = std::find_if(inst.objects.begin(), inst.objects.end(), [&](const ReportObject& x) {
            return x.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (it == inst.objects.end())
            return {}; // the lint names it; the bars take equal shares
        places.append(o.chart.horizontal ? qMakePair(it->rect.top() - o.rect.top(), it->rect.height())
                                         : qMakePair(it->rect.left() - o.rect.left(), it->rect.width()));
    }
    return places;
}

bool RenderRun::objectSuppressed(const ReportObject& o)
{
    return o.hidden || o.suppress || (!o.suppressIf.isEmpty() && truthy(evaluate(o.suppressIf)));
}

QVariant RenderRun::fieldValue(SectionInstance& inst, int index)
{
    auto& cached = inst.values[size_t(index)];
    if (!cached)
        cached = objectValue(inst, index);
    return *cached;
}

std::shared_ptr<RenderedReport> RenderRun::subreport(SectionInstance& inst, int index)
{
    auto& cached = inst.subreports[size_t(index)];
    if (cached)
        return cached;
    const ReportObject& o = inst.objects[size_t(index)];
    Report* sub = report_.openSubreport(o.name);
    if (!sub)
        return nullptr;
    QHash<QString, QString> linked;
    for (const auto& l : o.links)
        linked.insert(l.parameter.toLower(), formatValue(evaluate(l.value), -1, false));
    auto rendered = sub->renderWith(linked, true);
    if (!rendered || rendered->pages.isEmpty())
        return nullptr;
    cached = std::make_shared<RenderedReport>(std::move(*rendered));
    return cached;
}

int RenderRun::measureBand(SectionInstance& inst)
{
    if (inst.measured)
        return inst.height;
    inst.measured = true;
    const size_t n = inst.objects.size();
    inst.values.assign(n, std::nullopt);
    inst.subreports.assign(n, nullptr);
    inst.shift.assign(n, 0);
    if (std::none_of(inst.objects.begin(), inst.objects.end(),
                     [](const ReportObject& o) { return o.canGrow; }))
        return inst.height;
    std::vector<QRect> rects;
    std::vector<int> extra(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const ReportObject& o = inst.objects[i];
        rects.push_back(o.rect);
        if (!o.canGrow || objectSuppressed(o))
            continue;
        int needed = 0;
        if (o.kind == ObjectKind::Subreport) {
            if (const auto sub = subreport(inst, int(i)))
                needed = sub->contentHeight;
        } else if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Field) {
            DrawItem probe;
            probe.rect = o.rect;
            probe.font = o.font;
            probe.align = o.align;
            probe.runs = inst.texts[i] ? QList<TextRun>() : o.runs;
            probe.text = o.kind == ObjectKind::Field && !inst.texts[i]
                             ? formatValue(fieldValue(inst, int(i)), o.decimals, o.thousands)
                             : objectText(inst, int(i));
            needed = probe.text.isEmpty() ? 0 : flowHeight(probe);
        }
        extra[i] = std::max(0, needed - o.rect.height());
    }
    const BandGrowth growth = growBand(rects, extra, inst.height);
    inst.shift = growth.shift;
    // Grown objects keep their new height in the instance.
    for (size_t i = 0; i < n; ++i)
        inst.objects[i].rect.setHeight(inst.objects[i].rect.height() + extra[i]);
    inst.height = growth.height;
    return inst.height;
}

Band RenderRun::buildBand(SectionInstance& inst)
{
    Band band;
    band.height = measureBand(inst);
    for (int i = 0; i < int(inst.objects.size()); ++i) {
        const ReportObject& o = inst.objects[size_t(i)];
        if (objectSuppressed(o))
            continue;
        DrawItem item;
        item.name = o.name;
        item.section = inst.section->name;
        item.rect = o.rect.translated(0, inst.shift[size_t(i)]);
        item.font = o.font;
        item.align = o.align;
        item.color = o.color;
        item.background = o.background;
        item.lineWidth = o.lineWidth;
        item.repeat = o.repeat;
        for (const auto& rule : o.colorRules) {
            if (truthy(evaluate(rule.condition))) {
                if (rule.color.isValid())
                    item.color = rule.color;
                if (rule.background.isValid())
                    item.background = rule.background;
                break;
            }
        }
        switch (o.kind) {
        case ObjectKind::Text:
            item.kind = ItemKind::Text;
            item.text = objectText(inst, i);
            item.wrap = true;
            if (!inst.texts[size_t(i)])
                item.runs = o.runs;
            item.flow = o.canGrow || !item.runs.isEmpty();
            if (!o.canGrow)
                fitText(item);
            break;
        case ObjectKind::Field: {
            item.kind = ItemKind::Field;
            if (inst.texts[size_t(i)]) {
                item.text = *inst.texts[size_t(i)];
            } else {
                const QVariant v = fieldValue(inst, i);
                item.text = formatValue(v, o.decimals, o.thousands);
                if (!o.alignGiven && isNumber(v))
                    item.align = Qt::AlignRight;
            }
            item.wrap = item.flow = o.canGrow;
            if (!o.canGrow)
                fitText(item);
            break;
        }
        case ObjectKind::Line: item.kind = ItemKind::Line; break;
        case ObjectKind::Box:
            item.kind = ItemKind::Box;
            if (!o.through.isEmpty()) {
                band.frames.append(item);
                band.frameEnds.append(o.through);
                continue;
            }
            break;
        case ObjectKind::Picture:
            if (o.image.isNull())
                continue;
            item.kind = ItemKind::Picture;
            item.image = o.image;
            item.rect = pictureRect(item.rect, o.image.size());
            break;
        case ObjectKind::Chart:
            item.kind = ItemKind::Chart;
            item.title = o.chartTitle;
            item.bars = chartBars(inst, o);
            item.chart = o.chart;
            item.barSlots = chartSlots(inst, o);
            break;
        case ObjectKind::Subreport: {
            const auto rendered = subreport(inst, i);
            if (!rendered)
                continue;
            for (DrawItem subItem : rendered->pages.front().items) {
                if (!o.canGrow && subItem.rect.top() >= o.rect.height())
                    continue; // what does not fit the subreport's box is cut off
                subItem.rect.translate(item.rect.topLeft());
                band.items.append(subItem);
            }
            continue;
        }
        }
        band.items.append(item);
    }
    return band;
}

void RenderRun::emitItems(const QList<DrawItem>& items, int x, int y, Page& page, int insertAt)
{
    if (insertAt < 0 || insertAt > page.items.size())
        insertAt = int(page.items.size());
    for (DrawItem item : items) {
        item.rect.translate(x, y);
        page.items.insert(insertAt++, item);
    }
}

// Page headers and footers: their frames are plain boxes of the band.
void RenderRun::emitBand(SectionInstance& inst, int x, int y, Page& page, int insertAt)
{
    Band band = buildBand(inst);
    band.items.append(band.frames);
    emitItems(band.items, x, y, page, insertAt);
}

void RenderRun::emitPendingHeader()
{
    if (!header_.pending)
        return;
    header_.pending = false;
    int insertAt = header_.insertAt;
    for (const auto& [section, y] : header_.bands) {
        SectionInstance inst = makeInstance(*section);
        const int before = pages_.back().items.size();
        emitBand(inst, t_.page.leftMargin, y, pages_.back(), insertAt);
        insertAt += pages_.back().items.size() - before;
    }
}

void RenderRun::startPage(bool first)
{
    pages_.append(Page());
    const qsizetype page = pages_.size();
    ++pageNumber_;
    cache_.clear();
    y_ = t_.page.topMargin;
    pageHasBody_ = false;
    printedBottom_ = std::numeric_limits<int>::min();
    lastPos_ = -1;
    header_ = PendingHeader();
    footer_.clear();
    int footerHeight = 0;
    std::vector<std::pair<const Section*, int>> heights;
    for (const Section* s : sectionsOf(SectionKind::PageFooter)) {
        if (suppressed(*s))
            continue;
        SectionInstance inst = makeInstance(*s);
        const int h = measureBand(inst);
        heights.push_back({s, h});
        footerHeight += h;
    }
    int fy = t_.page.height - t_.page.bottomMargin - footerHeight;
    for (const auto& [s, h] : heights) {
        footer_.push_back({s, fy});
        fy += h;
    }
    bodyBottom_ = t_.page.height - t_.page.bottomMargin - footerHeight;
    if (first) {
        // The report header opens the first page, above its page header; one taller than
        // the page goes on over the next pages, which have their page headers.
        for (const Section* s : sectionsOf(SectionKind::ReportHeader))
            placeBand(*s);
        if (pages_.size() != page)
            return;
    }
    // The page header takes its values from the first record printed on the page, so
    // its place is kept now and it is drawn when that record comes.
    header_.pending = true;
    header_.insertAt = pages_.back().items.size();
    for (const Section* s : sectionsOf(SectionKind::PageHeader)) {
        if (suppressed(*s))
            continue;
        SectionInstance inst = makeInstance(*s);
        const int h = measureBand(inst);
        header_.bands.push_back({s, y_});
        if (!s->underlay)
            y_ += h;
    }
}

void RenderRun::finishPage()
{
    emitPendingHeader();
    for (auto& frame : frames_)
        if (frame.page == pages_.size() - 1) {
            drawFramePart(frame, y_);
            frame.page = -1; // goes on on the next page
        }
    // Page footers show the last record printed on their page.
    const int pos = pos_;
    const auto cache = cache_;
    if (lastPos_ >= 0 && lastPos_ != pos_)
        setPosition(lastPos_);
    for (const auto& [s, y] : footer_) {
        SectionInstance inst = makeInstance(*s);
        emitBand(inst, t_.page.leftMargin, y, pages_.back());
    }
    if (pos_ != pos) {
        setPosition(pos);
        cache_ = cache;
    }
}

// What every band of the page body does first: the pending page header, and the
// frames going on from the page before start at the top of the body.
void RenderRun::beginBody()
{
    emitPendingHeader();
    const int page = int(pages_.size()) - 1;
    for (auto& frame : frames_)
        if (frame.page < 0) {
            frame.page = page;
            frame.insertAt = int(pages_.back().items.size());
            frame.item.rect.moveTop(y_);
        }
}

// Opens the band's frames that start above `upTo` (the band printed at y) and takes
// them out of the band.
void RenderRun::openFrames(Band& band, int upTo, int y)
{
    for (int i = 0; i < band.frames.size();) {
        DrawItem item = band.frames[i];
        if (item.rect.top() >= upTo) {
            ++i;
            continue;
        }
        item.rect.translate(t_.page.leftMargin, y);
        frames_.push_back({item, band.frameEnds[i], int(pages_.size()) - 1, int(pages_.back().items.size())});
        band.frames.removeAt(i);
        band.frameEnds.removeAt(i);
    }
}

void RenderRun::drawFramePart(OpenFrame& frame, int bottom)
{
    DrawItem item = frame.item;
    item.rect.setBottom(std::max(item.rect.top(), bottom - 1));
    auto& items = pages_[frame.page].items;
    const int at = std::clamp(frame.insertAt, 0, int(items.size()));
    items.insert(at, item);
    for (auto& other : frames_)
        if (&other != &frame && other.page == frame.page && other.insertAt >= at)
            ++other.insertAt;
}

void RenderRun::closeFrames(const QString& section, int bottom)
{
    for (size_t i = 0; i < frames_.size();) {
        if (frames_[i].through.compare(section, Qt::CaseInsensitive) != 0) {
            ++i;
            continue;
        }
        if (frames_[i].page >= 0)
            drawFramePart(frames_[i], bottom);
        frames_.erase(frames_.begin() + std::ptrdiff_t(i));
    }
}

void RenderRun::placeBand(const Section& s)
{
    if (suppressed(s))
        return;
    if (flat_) {
        SectionInstance inst = makeInstance(s);
        emitBand(inst, 0, y_, pages_.back());
        if (!s.underlay)
            y_ += inst.height;
        return;
    }
    const bool before =
        s.newPageBefore || (!s.newPageBeforeIf.isEmpty() && truthy(evaluate(s.newPageBeforeIf)));
    if ((before && pageHasBody_) || breakPending_) {
        breakPending_ = false;
        newPage();
    }
    SectionInstance inst = instanceToPlace(s);
    if (inst.sheetPlace == SheetPlace::OpensSheet && pageHasBody_) {
        newPage();
        inst = makeInstance(s); // hooks see the new page
    }
    // A band at its place on a pre-printed sheet prints there, whatever room the margins
    // leave.
    const bool onForm = inst.sheetPlace != SheetPlace::Flows;
    // Objects a hook moved above the band's top (a card moved up on its form) stand clear
    // of what the page's body printed above them.
    if (const int up = s.underlay ? 0 : overhang(inst);
        up > 0 && printedBottom_ > std::numeric_limits<int>::min())
        y_ = std::max(y_, printedBottom_ + up);
    // A band goes on to a new page when it doesn't fit the room left; a card band placed by
    // a hook, when its objects don't: its blank rest below them ends with the page.
    if (pageHasBody_ && !onForm && y_ + reach(inst) > bodyBottom_ && !startsWhereItStands(inst)) {
        newPage();
        inst = makeInstance(s); // hooks see the new page
    }
    beginBody();
    Band band = buildBand(inst);
    const int wholeHeight = band.height;
    // A band that draws nothing and takes no room (an empty header) leaves the page empty:
    // a band after it that is taller than the page still starts on this page.
    const bool drawsSomething = band.height > 0 || !band.items.isEmpty() || !band.frames.isEmpty();
    if (drawsSomething)
        placeHeading();
    // The band's part of the record's heading, filled as its items print.
    const int headingTop = headingHeight_;
    headingHeight_ += headingRoom(band.items);
    // A band taller than the page's room goes on over the next pages, cut between its
    // objects.
    int printed = 0; // of the band's height, on the pages before
    while (!s.underlay && !onForm && band.height > bodyBottom_ - y_) {
        const int cut = bandCut(band.items, bodyBottom_ - y_);
        if (cut <= 0)
            break; // no room at all: the rest prints where it is
        openFrames(band, cut, y_);
        for (auto& frame : band.frames)
            frame.rect.translate(0, -cut);
        const QList<DrawItem> above = takeAbove(band.items, cut);
        keepForHeading(above, headingTop + printed);
        emitItems(above, t_.page.leftMargin, y_, pages_.back());
        pages_.back().bands.append({s.name, y_, wholeHeight});
        band.height = std::max(0, band.height - cut);
        printed += cut;
        y_ += cut;
        pageHasBody_ = true;
        lastPos_ = pos_;
        if (band.items.isEmpty() && band.frames.isEmpty()) {
            band.height = 0; // the rest is blank room: it ends with the page
            break;
        }
        newPage();
        beginBody();
        placeHeading();
    }
    openFrames(band, std::numeric_limits<int>::max(), y_);
    keepForHeading(band.items, headingTop + printed);
    emitItems(band.items, t_.page.leftMargin, y_, pages_.back());
    if (!s.underlay && drawsSomething && (band.height > 0 || !band.items.isEmpty()))
        pages_.back().bands.append({s.name, y_, wholeHeight});
    if (!s.underlay)
        for (const DrawItem& item : band.items)
            printedBottom_ = std::max(printedBottom_, y_ + item.rect.top() + item.rect.height());
    pageHasBody_ = pageHasBody_ || drawsSomething;
    lastPos_ = pos_;
    closeFrames(s.name, y_ + band.height);
    if (!s.underlay)
        y_ += band.height;
    if (s.newPageAfter || (!s.newPageAfterIf.isEmpty() && truthy(evaluate(s.newPageAfterIf))))
        breakPending_ = true;
}

// The sections printed for the record at `pos`: the headers of the groups it begins, its
// details, the footers of the groups it ends (innermost first) and, after the last record,
// the report footer.
std::vector<const Section*> RenderRun::sectionsAt(int pos) const
{
    std::vector<const Section*> out;
    const int levels = int(t_.groups.size());
    const auto groupAt = [&](int l) -> const GroupInstance& {
        return groups_[size_t(l)][size_t(groupOf_[size_t(l)][size_t(pos)])];
    };
    for (int l = 0; l < levels; ++l)
        if (groupAt(l).first == pos)
            for (const Section* s : sectionsOf(SectionKind::GroupHeader, l + 1))
                out.push_back(s);
    for (const Section* s : sectionsOf(SectionKind::Details))
        out.push_back(s);
    for (int l = levels - 1; l >= 0; --l)
        if (groupAt(l).last == pos)
            for (const Section* s : sectionsOf(SectionKind::GroupFooter, l + 1))
                out.push_back(s);
    if (pos == int(seq_.size()) - 1)
        for (const Section* s : sectionsOf(SectionKind::ReportFooter))
            out.push_back(s);
    return out;
}

// The room the sections take printed one under the other at the current record.
int RenderRun::blockHeight(const std::vector<const Section*>& sections)
{
    int y = 0, bottom = 0;
    for (const Section* s : sections) {
        if (suppressed(*s))
            continue;
        const int height = measureBand(measuredInstance(*s));
        bottom = std::max(bottom, y + height);
        if (!s->underlay)
            y += height;
    }
    return std::max(y, bottom);
}

SectionInstance& RenderRun::measuredInstance(const Section& s)
{
    for (Measured& m : measured_)
        if (m.section == &s && m.pos == pos_ && m.page == pages_.size())
            return m.inst;
    measured_.push_back({&s, pos_, pages_.size(), makeInstance(s)});
    return measured_.back().inst;
}

SectionInstance RenderRun::instanceToPlace(const Section& s)
{
    for (auto it = measured_.begin(); it != measured_.end(); ++it)
        if (it->section == &s && it->pos == pos_ && it->page == pages_.size()) {
            SectionInstance inst = std::move(it->inst);
            measured_.erase(it);
            return inst;
        }
    return makeInstance(s);
}

// The headers marked to repeat of the groups going on, outermost first.
std::vector<const Section*> RenderRun::repeatedHeaders() const
{
    std::vector<const Section*> out;
    for (size_t l = 0; l < open_.size(); ++l)
        if (open_[l])
            for (const Section* s : sectionsOf(SectionKind::GroupHeader, int(l) + 1))
                if (s->repeat)
                    out.push_back(s);
    return out;
}

// The room a new page gives its body: below its page headers and the headers repeated
// there for the groups going on.
int RenderRun::freshRoom()
{
    std::vector<const Section*> top = sectionsOf(SectionKind::PageHeader);
    for (const Section* s : repeatedHeaders())
        top.push_back(s);
    // A section printed under the others (a form picture the size of the page) takes no
    // room from the body.
    std::erase_if(top, [](const Section* s) { return s->underlay; });
    return bodyBottom_ - t_.page.topMargin - blockHeight(top);
}

void RenderRun::newPage()
{
    finishPage();
    startPage(false);
    repeatHeaders();
}

// The page ends early to keep what belongs together. A page that has drawn nothing yet
// (only the room of an empty report header) is not left blank: it starts again without
// that room, so what is kept together opens the first page.
void RenderRun::breakToKeep()
{
    if (pages_.size() == 1 && pages_.back().items.isEmpty() && frames_.empty()) {
        pages_.removeLast();
        --pageNumber_;
        startPage(false);
        repeatHeaders();
        return;
    }
    newPage();
}

// The headers of the groups going on from the page before, those marked to repeat, at the
// top of the new page's body. They alone do not make the page one with a body: the band
// that follows them is never sent on to a further page.
void RenderRun::repeatHeaders()
{
    if (repeating_)
        return;
    repeating_ = true;
    for (const Section* s : repeatedHeaders())
        placeBand(*s);
    // The heading of the record going on opens the page when the record prints more on it.
    headingPending_ = !heading_.isEmpty();
    repeating_ = false;
    pageHasBody_ = false;
}

// How far the instance's printed objects stand above its top: 0 when none does.
int RenderRun::overhang(SectionInstance& inst)
{
    measureBand(inst);
    int top = 0;
    for (size_t i = 0; i < inst.objects.size(); ++i)
        if (const int t = inst.objects[i].rect.top() + inst.shift[i];
            t < top && !objectSuppressed(inst.objects[i]))
            top = t;
    return -top;
}

// The room the instance needs at the foot of a page: its height or, for a band whose height
// a hook set (a pre-printed card placing the next one), down to its lowest printed object:
// its blank rest below them ends with the page.
int RenderRun::reach(SectionInstance& inst)
{
    const int height = measureBand(inst);
    if (!inst.placed)
        return height;
    int bottom = 0;
    for (size_t i = 0; i < inst.objects.size(); ++i) {
        const ReportObject& o = inst.objects[i];
        if (!objectSuppressed(o))
            bottom = std::max(bottom, o.rect.top() + inst.shift[i] + o.rect.height());
    }
    return bottom;
}

// A band whose subreport grows (a card's topic lines) starts where it stands when a part of
// it fits the room left, and goes on over the next pages under the record's heading, even
// when it would fit a page of its own.
bool RenderRun::startsWhereItStands(SectionInstance& inst)
{
    const bool grows = std::any_of(inst.objects.begin(), inst.objects.end(), [&](const ReportObject& o) {
        return o.kind == ObjectKind::Subreport && o.canGrow && !objectSuppressed(o);
    });
    return grows && partFits(buildBand(inst).items, bodyBottom_ - y_);
}

// The room a band's items marked to repeat take in the record's heading: from the band's
// top down to its first item below them, so the heading keeps the space the band shows
// under it; 0 when none is marked.
int RenderRun::headingRoom(const QList<DrawItem>& items) const
{
    int bottom = -1;
    for (const DrawItem& item : items)
        if (item.repeat)
            bottom = std::max(bottom, item.rect.top() + item.rect.height());
    if (bottom < 0)
        return 0;
    int next = std::numeric_limits<int>::max();
    for (const DrawItem& item : items)
        if (!item.repeat && item.rect.top() >= bottom)
            next = std::min(next, item.rect.top());
    return next == std::numeric_limits<int>::max() ? bottom : next;
}

// The heading of the record going on from the page before, above the first band of the
// record that draws on this page, when it leaves room for what goes on.
void RenderRun::placeHeading()
{
    if (!headingPending_)
        return;
    headingPending_ = false;
    if (headingHeight_ >= bodyBottom_ - y_)
        return;
    emitItems(heading_, t_.page.leftMargin, y_, pages_.back());
    y_ += headingHeight_;
    printedBottom_ = std::max(printedBottom_, y_);
}

// The items marked to repeat among those a band prints, `top` below the heading's top.
void RenderRun::keepForHeading(const QList<DrawItem>& printed, int top)
{
    for (DrawItem item : printed)
        if (item.repeat) {
            item.rect.translate(0, top);
            heading_.append(item);
        }
}

void RenderRun::clearHeading()
{
    heading_.clear();
    headingHeight_ = 0;
    headingPending_ = false;
}

// Before the record at `pos` prints, the page ends early where what belongs together
// would otherwise part:
// - a group whose header is marked to keep together starts on a new page when the whole
//   group, with the footers after its last row that fit a new page with it (outer groups'
//   and the report's), does not fit the room left but fits a new page; its rows then print
//   where that put them. A kept group taller than a page leaves the groups inside it to
//   their own rules;
// - the headers of the groups the record begins keep with its row, so that a heading
//   never prints alone at the foot of a page;
// - the record's row keeps with the footers of the groups it ends and, the last record,
//   with the report footer, as many of them as fit a new page with it, so that a footer
//   (the averages) never prints alone at the top of a page.
void RenderRun::keepTogether(int pos)
{
    if (flat_ || pos <= keptUntil_)
        return;
    // A page with nothing in its body yet, or one that ends before the record anyway, gives
    // the record a page of its own: nothing to break for.
    const bool ownPage = !pageHasBody_ || breakPending_;
    const int levels = int(t_.groups.size());
    for (int l = 0; l < levels; ++l) {
        const GroupInstance& g = groups_[size_t(l)][size_t(groupOf_[size_t(l)][size_t(pos)])];
        const auto headers = sectionsOf(SectionKind::GroupHeader, l + 1);
        if (g.first != pos ||
            std::none_of(headers.begin(), headers.end(), [](const Section* s) { return s->keepTogether; }))
            continue;
        const int left = breakPending_ ? freshRoom() : bodyBottom_ - y_;
        const std::optional<int> height = keptGroupHeight(l, g, left);
        if (!height)
            continue; // taller than a page: the groups inside it and the rules of its rows hold
        if (*height > left && !ownPage)
            breakToKeep();
        keptUntil_ = g.last;
        return;
    }
    if (ownPage)
        return;

    std::vector<const Section*> row, tail;
    bool begins = false;
    for (const Section* s : sectionsAt(pos)) {
        if (s->kind == SectionKind::GroupHeader)
            begins = true;
        (s->kind == SectionKind::GroupFooter || s->kind == SectionKind::ReportFooter ? tail : row)
            .push_back(s);
    }
    if (!begins && tail.empty())
        return;
    // A card at its place on a pre-printed sheet keeps it, whatever follows.
    if (std::any_of(row.begin(), row.end(), [this](const Section* s) {
            return !suppressed(*s) && measuredInstance(*s).sheetPlace != SheetPlace::Flows;
        }))
        return;
    // The room the sections need printed one under the other at the foot of a page: the
    // blank rest of a card band placed by a hook ends with the page, and bands that take no
    // room need none.
    const auto needed = [this](const std::vector<const Section*>& block) {
        int y = 0, need = 0;
        for (const Section* s : block) {
            if (suppressed(*s))
                continue;
            SectionInstance& inst = measuredInstance(*s);
            const int height = measureBand(inst);
            if (const int reached = reach(inst); reached > 0)
                need = std::max(need, y + reached);
            if (!s->underlay)
                y += height;
        }
        return need;
    };
    int kept = 0; // the footers that go with the row
    int height = needed(row);
    std::vector<const Section*> whole = row;
    whole.insert(whole.end(), tail.begin(), tail.end());
    if (!tail.empty() && y_ + needed(whole) > bodyBottom_) {
        const int room = freshRoom();
        std::vector<const Section*> block = row;
        for (const Section* s : tail) {
            block.push_back(s);
            const int h = needed(block);
            if (h > room)
                break;
            ++kept;
            height = h;
        }
    }
    if ((begins || kept > 0) && y_ + height > bodyBottom_)
        breakToKeep();
}

// The room the kept group `g` of level `level` takes, with the footers after its last row
// that fit a new page with it; none when it is taller than both the room `left` and a new
// page.
std::optional<int> RenderRun::keptGroupHeight(int level, const GroupInstance& g, int left)
{
    // Formulas of the records looked at ahead may set variables: they start again from
    // here when the records print.
    const auto variables = variables_;
    const int pos = pos_;
    std::optional<int> fresh;
    const auto fits = [&](int height) {
        if (height <= left)
            return true;
        if (!fresh)
            fresh = freshRoom();
        return height <= *fresh;
    };
    int height = 0;
    bool fitting = true;
    for (int p = g.first; p < g.last && fitting; ++p) {
        setPosition(p);
        height += blockHeight(sectionsAt(p)); // with the headers of groups it opens
        fitting = fits(height);
    }
    if (fitting) {
        // The last row with its own group's footers and those of the groups inside it;
        // then what follows the group.
        setPosition(g.last);
        std::vector<const Section*> block, after;
        for (const Section* s : sectionsAt(g.last)) {
            const bool follows = s->kind == SectionKind::ReportFooter ||
                                 (s->kind == SectionKind::GroupFooter && s->group <= level);
            (follows ? after : block).push_back(s);
        }
        height += blockHeight(block);
        fitting = fits(height);
        if (fitting && !after.empty()) {
            if (!fresh)
                fresh = freshRoom();
            const int row = height;
            for (size_t n = 1; n <= after.size(); ++n) {
                const int h =
                    row + blockHeight(std::vector<const Section*>(after.begin(), after.begin() + n));
                if (h > *fresh)
                    break;
                height = h;
            }
        }
    }
    setPosition(pos);
    variables_ = variables;
    return fitting ? std::optional(height) : std::nullopt;
}

RenderedReport RenderRun::layout()
{
    RenderedReport out;
    out.pageWidth = t_.page.width;
    out.pageHeight = t_.page.height;
    out.landscape = t_.page.landscape;
    out.margins = QMargins(t_.page.leftMargin, t_.page.topMargin, t_.page.rightMargin, t_.page.bottomMargin);
    const int levels = int(t_.groups.size());
    const int count = int(seq_.size());
    variables_.clear();
    setPosition(count > 0 ? 0 : -1);

    if (flat_) {
        // A subreport: its sections one under the other, no pages.
        pages_.append(Page());
        pageNumber_ = 1;
        y_ = 0;
        for (const Section* s : sectionsOf(SectionKind::ReportHeader))
            placeBand(*s);
    } else {
        startPage(true);
    }
    const auto details = sectionsOf(SectionKind::Details);
    open_.assign(size_t(levels), false);
    for (int p = 0; p < count; ++p) {
        setPosition(p);
        measured_.clear();
        clearHeading();
        keepTogether(p);
        for (int l = 0; l < levels; ++l)
            if (groups_[size_t(l)][size_t(groupOf_[size_t(l)][size_t(p)])].first == p) {
                for (const Section* s : sectionsOf(SectionKind::GroupHeader, l + 1))
                    placeBand(*s);
                open_[size_t(l)] = true;
            }
        for (const Section* s : details)
            placeBand(*s);
        for (int l = levels - 1; l >= 0; --l)
            if (groups_[size_t(l)][size_t(groupOf_[size_t(l)][size_t(p)])].last == p) {
                for (const Section* s : sectionsOf(SectionKind::GroupFooter, l + 1))
                    placeBand(*s);
                open_[size_t(l)] = false;
            }
    }
    clearHeading();
    for (const Section* s : sectionsOf(SectionKind::ReportFooter))
        placeBand(*s);
    if (!flat_)
        finishPage();
    out.pages = pages_;
    out.contentHeight = y_;
    return out;
}

// ---- SectionFormat ----

const QString& SectionFormat::sectionName() const
{
    return instance_.section->name;
}

int SectionFormat::height() const
{
    return instance_.height;
}

void SectionFormat::setHeight(int twips)
{
    instance_.height = std::clamp(twips, 0, kMaxSectionHeight);
    instance_.placed = true;
}

void SectionFormat::setSheetPlace(SheetPlace place)
{
    instance_.sheetPlace = place;
}

int SectionFormat::pageRoom(int clearOfEdge) const
{
    // Below the body lie the bottom margin and the page footers.
    const int below = run_.t_.page.height - run_.bodyBottom_;
    return run_.freshRoom() - std::max(0, clearOfEdge - below);
}

int SectionFormat::objectCount() const
{
    return int(instance_.objects.size());
}

ReportObject* SectionFormat::object(int index)
{
    if (index < 0 || index >= objectCount())
        return nullptr;
    return &instance_.objects[size_t(index)];
}

int SectionFormat::indexOf(const QString& name) const
{
    for (int i = 0; i < objectCount(); ++i)
        if (!instance_.objects[size_t(i)].name.isEmpty() &&
            instance_.objects[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

ReportObject* SectionFormat::object(const QString& name)
{
    return object(indexOf(name));
}

QStringList SectionFormat::objectNames() const
{
    QStringList out;
    for (const auto& o : instance_.objects)
        out.append(o.name);
    return out;
}

bool SectionFormat::setText(const QString& name, const QString& text)
{
    const int i = indexOf(name);
    if (i < 0)
        return false;
    auto& o = instance_.objects[size_t(i)];
    if (o.kind == ObjectKind::Text) {
        o.text = text;
        o.runs.clear();
    } else if (o.kind == ObjectKind::Field) {
        instance_.texts[size_t(i)] = text;
    } else {
        return false;
    }
    return true;
}

QString SectionFormat::text(const QString& name)
{
    const int i = indexOf(name);
    return i < 0 ? QString() : run_.objectText(instance_, i);
}

QVariant SectionFormat::value(const QString& name)
{
    const int i = indexOf(name);
    return i < 0 ? QVariant() : run_.objectValue(instance_, i);
}

bool SectionFormat::setSuppress(const QString& name, bool suppress)
{
    ReportObject* o = object(name);
    if (!o)
        return false;
    o->suppress = suppress;
    if (!suppress)
        o->suppressIf.clear();
    return true;
}

bool SectionFormat::setLeft(const QString& name, int twips)
{
    ReportObject* o = object(name);
    if (!o)
        return false;
    o->rect.moveLeft(twips);
    return true;
}

bool SectionFormat::setTop(const QString& name, int twips)
{
    ReportObject* o = object(name);
    if (!o)
        return false;
    o->rect.moveTop(twips);
    return true;
}

bool SectionFormat::setPicture(const QString& name, const QString& file)
{
    ReportObject* o = object(name);
    if (!o || o->kind != ObjectKind::Picture)
        return false;
    QImage image;
    if (!image.load(file))
        return false;
    o->image = image;
    return true;
}

void SectionFormat::moveAll(int dx, int dy)
{
    for (auto& o : instance_.objects)
        o.rect.translate(dx, dy);
}

QVariant SectionFormat::field(const QString& alias, const QString& field)
{
    return run_.field(alias, field);
}

QVariant SectionFormat::formula(const QString& name)
{
    return run_.formula(name);
}

QVariant SectionFormat::parameter(const QString& name)
{
    return run_.parameter(name);
}

int SectionFormat::recordNumber() const
{
    return run_.recordNumber();
}

int SectionFormat::pageNumber() const
{
    return run_.pageNumber();
}

// ---- Report ----

std::unique_ptr<Report> Report::open(const QString& templateName, QString* error,
                                     const TemplateLibrary& library)
{
    auto design = library.load(templateName, error);
    if (!design)
        return nullptr;
    return std::make_unique<Report>(std::move(*design), library);
}

Report::Report(Template design, TemplateLibrary library)
    : design_(std::move(design)), library_(std::move(library))
{
    tables_.resize(size_t(design_.tables.size()));
}

Report::~Report() = default;

QStringList boundColumns(const TableDef& table, const QStringList& sourceColumns, const FieldSources& sources)
{
    const auto find = [&](const QString& name) {
        for (const QString& c : sourceColumns)
            if (c.compare(name, Qt::CaseInsensitive) == 0)
                return c;
        return QString();
    };
    QStringList columns;
    for (int i = 0; i < table.fields.size(); ++i) {
        const TableField& f = table.fields[i];
        QString column;
        if (!sources.isEmpty()) {
            column = f.name;
            for (const auto& [field, source] : sources)
                if (field.compare(f.name, Qt::CaseInsensitive) == 0)
                    column = source;
            column = find(column);
        } else if (table.byPosition) {
            column = sourceColumns.value(i);
        } else {
            column = find(f.source.isEmpty() ? f.name : f.source);
        }
        columns.append(column);
    }
    return columns;
}

namespace {

// The rows of `source` under the table's field names, each field from its bound column.
DataTable bindRows(const TableDef& table, const DataTable& source, const FieldSources& sources)
{
    const bool asTheyAre = std::none_of(table.fields.begin(), table.fields.end(),
                                        [](const TableField& f) { return !f.source.isEmpty(); }) &&
                           !table.byPosition && sources.isEmpty();
    if (table.fields.isEmpty() || asTheyAre)
        return source;
    QStringList names;
    for (const auto& f : table.fields)
        names.append(f.name);
    std::vector<int> columns;
    for (const QString& c : boundColumns(table, source.fields(), sources))
        columns.push_back(c.isEmpty() ? -1 : source.column(c));
    DataTable bound(names);
    for (int r = 0; r < source.rowCount(); ++r) {
        std::vector<QVariant> values;
        values.reserve(columns.size());
        for (int c : columns)
            values.push_back(source.value(r, c));
        bound.addRow(std::move(values));
    }
    return bound;
}

} // namespace

bool Report::setDataSource(const DataTable& table, int tableNumber)
{
    return setDataSource(table, tableNumber, {});
}

bool Report::setDataSource(const DataTable& table, int tableNumber, const FieldSources& sources)
{
    if (tableNumber < 1 || tableNumber > design_.tables.size()) {
        error_ = QString("%1: %2 numaralı tablo yok").arg(design_.name).arg(tableNumber);
        return false;
    }
    tables_[size_t(tableNumber - 1)] = bindRows(design_.tables[tableNumber - 1], table, sources);
    rendered_.reset();
    joinedValid_ = false;
    return true;
}

bool Report::setDataSource(dao::Recordset& recordset, int tableNumber)
{
    return setDataSource(snapshotRecordset(recordset), tableNumber, {});
}

bool Report::setDataSource(dao::Recordset& recordset, int tableNumber, const FieldSources& sources)
{
    return setDataSource(snapshotRecordset(recordset), tableNumber, sources);
}

void Report::discardSavedData()
{
    rendered_.reset();
    for (auto& [name, sub] : subreports_)
        sub->discardSavedData();
}

bool Report::setText(const QString& objectName, const QString& text)
{
    for (auto& s : design_.sections)
        for (auto& o : s.objects)
            if (o.kind == ObjectKind::Text && !o.name.isEmpty() &&
                o.name.compare(objectName, Qt::CaseInsensitive) == 0) {
                o.text = text;
                o.runs.clear();
                rendered_.reset();
                return true;
            }
    return false;
}

bool Report::setRecordSelectionFormula(const QString& formula)
{
    if (!formula.trimmed().isEmpty()) {
        QString message;
        if (!Formula::parse(formula, &message)) {
            error_ = QString("Kayıt seçme formülü hatalı: %1").arg(message);
            return false;
        }
    }
    design_.selection = formula;
    rendered_.reset();
    return true;
}

void Report::setRowFilter(RowFilter filter)
{
    rowFilter_ = std::move(filter);
    rendered_.reset();
}

void Report::setTopMargin(int twips)
{
    design_.page.topMargin = std::max(0, twips);
    rendered_.reset();
}

bool Report::setParameter(const QString& name, const QString& value)
{
    if (!design_.parameter(name))
        return false;
    parameters_.insert(name.toLower(), value);
    rendered_.reset();
    return true;
}

std::optional<QString> Report::parameterValue(const QString& name) const
{
    const auto it = parameters_.constFind(name.toLower());
    if (it == parameters_.constEnd())
        return std::nullopt;
    return *it;
}

Report* Report::openSubreport(const QString& objectName)
{
    const QString key = objectName.toLower();
    if (const auto it = subreports_.find(key); it != subreports_.end())
        return it->second.get();
    const ReportObject* o = design_.object(objectName);
    if (!o || o->kind != ObjectKind::Subreport)
        return nullptr;
    // A subreport that names a report it sits in would print itself without end.
    for (const Report* outer = this; outer; outer = outer->parent_)
        if (outer->name().compare(o->subreport, Qt::CaseInsensitive) == 0) {
            error_ = QString("%1: alt rapor kendini içeriyor: %2").arg(o->name, o->subreport);
            return nullptr;
        }
    auto sub = Report::open(o->subreport, &error_, library_);
    if (!sub)
        return nullptr;
    sub->parent_ = this;
    sub->setDialogParent(dialogParent_);
    Report* raw = sub.get();
    subreports_[key] = std::move(sub);
    return raw;
}

void Report::addFormatHook(const QString& sectionName, FormatHook hook)
{
    hooks_.emplace_back(sectionName, std::move(hook));
    rendered_.reset();
}

bool Report::askParameters()
{
    for (const auto& p : design_.parameters) {
        if (parameters_.contains(p.name.toLower()))
            continue;
        QString value = p.defaultValue;
        for (;;) {
            const auto answer =
                reportDialogs().askText(dialogParent_, p.prompt.isEmpty() ? p.name : p.prompt, value);
            if (!answer) {
                error_ = "Rapor iptal edildi.";
                return false;
            }
            if (p.width > 0 && answer->size() > p.width) {
                reportDialogs().message(dialogParent_,
                                        QString("En fazla %1 karakter girilebilir.").arg(p.width));
                value = *answer;
                continue;
            }
            parameters_.insert(p.name.toLower(), *answer);
            break;
        }
    }
    return true;
}

std::optional<RenderedReport> Report::renderWith(const QHash<QString, QString>& linked, bool flat)
{
    QHash<QString, QString> values = parameters_;
    for (auto it = linked.begin(); it != linked.end(); ++it)
        values.insert(it.key(), it.value());
    RenderRun run(*this, values, flat);
    QString error;
    if (!run.prepare(error)) {
        error_ = QString("%1: %2").arg(design_.name, error);
        return std::nullopt;
    }
    return run.layout();
}

bool Report::render()
{
    rendered_.reset();
    error_.clear();
    if (!askParameters())
        return false;
    auto out = renderWith({}, false);
    if (!out)
        return false;
    rendered_ = std::move(*out);
    return true;
}

const RenderedReport& Report::pages()
{
    static const RenderedReport none;
    if (!rendered_ && !render())
        return none;
    return *rendered_;
}

bool Report::prepareOutput(QWidget* parent)
{
    const QString path =
        reportDialogs().saveFileName(parent, "Raporu PDF olarak kaydet", design_.name + ".pdf");
    if (path.isEmpty())
        return false;
    if (!exportPdf(path)) {
        reportDialogs().message(parent, error_);
        return false;
    }
    return true;
}

} // namespace kuta::report
