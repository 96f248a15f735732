/*
 * Turns report templates stored as JSON into Template values and checks them. TemplateLibrary
 * finds a template file by name across its folders, resolves its "extends" chain by merging each
 * derived JSON over its fully resolved base, and templateFromJson then validates every level
 * against the KeySpec tables before building pages, tables, links, parameters, formulas, groups
 * and sections with their objects. That path stops at the first error, with a message prefixed by
 * the template's name. lintTemplate works on an already loaded Template: it parses every formula
 * and checks the names the template refers to, following subreports recursively. It collects every
 * problem it finds instead of stopping at the first.
 */
#include "template.h"

#include "formula.h"
#include "templatekeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace kuta::report {

namespace {

// The constructor puts this folder first, and readJson takes the first folder whose file opens, so
// a resource template shadows a same-named file in any added folder.
const QString kResourceFolder = QStringLiteral(":/reports/templates");

bool sameName(const QString& a, const QString& b)
{
    // Every name lookup in this file goes through this case-insensitive comparison.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// "alias.field" or "{alias.field}" into its two names.
bool splitFieldName(QString text, QString& alias, QString& field)
{
    // For example, "{ Orders.Total }" yields alias "Orders" and field "Total". A dot at either end
    // is rejected, and "a.b.c" splits at the first dot into "a" and "b.c".
    text = text.trimmed();
    if (text.startsWith('{') && text.endsWith('}'))
        text = text.mid(1, text.size() - 2).trimmed();
    const int dot = text.indexOf('.');
    if (dot <= 0 || dot == text.size() - 1)
        return false;
    alias = text.left(dot).trimmed();
    field = text.mid(dot + 1).trimmed();
    return true;
}

// Colours as "#rrggbb", a colour name, or a VB number 0x00BBGGRR (checked before).
QColor colorFrom(const QJsonValue& v, const QColor& fallback = QColor())
{
    // The low byte is red, so 255 gives pure red and 0xFF0000 gives pure blue; bits above the
    // third byte are masked away. A string goes straight to QColor, so an unknown name gives an
    // invalid colour rather than the fallback.
    if (v.isDouble()) {
        const auto n = quint32(v.toDouble());
        return QColor(int(n & 0xff), int((n >> 8) & 0xff), int((n >> 16) & 0xff));
    }
    if (v.isString())
        return QColor(v.toString());
    return fallback;
}

// A yes/no option that may also be a formula: true/false or the formula's text.
void flagOrFormula(const QJsonValue& v, bool& flag, QString& formula)
{
    // Any other value, including a blank string or an absent key, leaves both outputs as the
    // caller set them.
    if (v.isBool())
        flag = v.toBool();
    else if (v.isString() && !v.toString().trimmed().isEmpty())
        formula = v.toString();
}

std::optional<Qt::Alignment> alignFrom(const QString& s)
{
    // Both spellings of centre map to horizontal centring; an unknown word gives nullopt, which
    // callers report as an error.
    static const QList<QPair<QString, Qt::Alignment>> aligns = {{"left", Qt::AlignLeft},
                                                                {"center", Qt::AlignHCenter},
                                                                {"centre", Qt::AlignHCenter},
                                                                {"right", Qt::AlignRight},
                                                                {"justify", Qt::AlignJustify}};
    for (const auto& [name, align] : aligns)
        if (sameName(name, s))
            return align;
    return std::nullopt;
}

std::optional<SectionKind> sectionKindFrom(const QString& s)
{
    static const QList<QPair<QString, SectionKind>> kinds = {
        {"reportHeader", SectionKind::ReportHeader}, {"pageHeader", SectionKind::PageHeader},
        {"groupHeader", SectionKind::GroupHeader},   {"details", SectionKind::Details},
        {"groupFooter", SectionKind::GroupFooter},   {"reportFooter", SectionKind::ReportFooter},
        {"pageFooter", SectionKind::PageFooter}};
    for (const auto& [name, kind] : kinds)
        if (sameName(name, s))
            return kind;
    return std::nullopt;
}

// This table serves both directions, so the name a kind is reported under is always the one it is
// parsed from.
const QList<QPair<QString, ObjectKind>>& objectKinds()
{
    static const QList<QPair<QString, ObjectKind>> kinds = {
        {"text", ObjectKind::Text},          {"field", ObjectKind::Field},
        {"line", ObjectKind::Line},          {"box", ObjectKind::Box},
        {"picture", ObjectKind::Picture},    {"chart", ObjectKind::Chart},
        {"subreport", ObjectKind::Subreport}};
    return kinds;
}

std::optional<ObjectKind> objectKindFrom(const QString& s)
{
    for (const auto& [name, kind] : objectKinds())
        if (sameName(name, s))
            return kind;
    return std::nullopt;
}

QString objectKindName(ObjectKind kind)
{
    for (const auto& [name, k] : objectKinds())
        if (k == kind)
            return name;
    return QString();
}

constexpr unsigned bit(ObjectKind k)
{
    // Each object kind gets its own bit; the third field of the kObjectKeys entries below combines
    // these bits, and objectFrom passes bit(obj.kind) along with them to checkKeys.
    return 1u << unsigned(k);
}

constexpr unsigned kText = bit(ObjectKind::Text), kField = bit(ObjectKind::Field),
                   kLine = bit(ObjectKind::Line), kBox = bit(ObjectKind::Box),
                   kPicture = bit(ObjectKind::Picture), kChart = bit(ObjectKind::Chart),
                   kSub = bit(ObjectKind::Subreport);

using enum KeyType;

// One table of allowed keys and their value types for each JSON level, handed to checkKeys or
// checkList. Keys such as "remove" are allowed here only so that derived templates can use them
// while merging.
const KeySpec kRootKeys[] = {{"name", Text},   {"extends", Text},    {"page", Object},   {"tables", List},
                             {"links", List},  {"parameters", List}, {"formulas", List}, {"selection", Text},
                             {"groups", List}, {"sections", List},   {"font", Object}};
const KeySpec kPageKeys[] = {
    {"paper", Text}, {"orientation", Text}, {"width", Integer}, {"height", Integer}, {"margins", Object}};
const KeySpec kMarginKeys[] = {{"top", Integer}, {"bottom", Integer}, {"left", Integer}, {"right", Integer}};
const KeySpec kTableKeys[] = {{"alias", Text}, {"fields", List}, {"bind", Text}, {"remove", Flag}};
const KeySpec kFieldKeys[] = {{"name", Text}, {"type", Text}, {"width", Integer}, {"source", Text}};
const KeySpec kLinkKeys[] = {{"from", Text}, {"to", Text}};
const KeySpec kParameterKeys[] = {
    {"name", Text}, {"prompt", Text}, {"default", Text}, {"width", Integer}, {"remove", Flag}};
const KeySpec kFormulaKeys[] = {{"name", Text}, {"text", TextOrList}, {"remove", Flag}};
const KeySpec kGroupKeys[] = {{"field", Text},  {"sortBy", Object},  {"topN", Integer},
                              {"others", Text}, {"keepOrder", Flag}, {"eachRecord", Flag}};
const KeySpec kSortKeys[] = {{"function", Text}, {"value", Text}, {"descending", Flag}};
const KeySpec kSectionKeys[] = {{"name", Text},
                                {"kind", Text},
                                {"group", Integer},
                                {"height", Integer},
                                {"suppress", FlagOrFormula},
                                {"underlay", Flag},
                                {"newPageBefore", FlagOrFormula},
                                {"newPageAfter", FlagOrFormula},
                                {"repeat", Flag},
                                {"keepTogether", Flag},
                                {"objects", List},
                                {"defaults", Object},
                                {"remove", Flag}};
const KeySpec kDefaultKeys[] = {
    {"font", Object}, {"height", Integer}, {"align", Text}, {"decimals", Integer}};
const KeySpec kFontKeys[] = {
    {"family", Text}, {"size", Number}, {"bold", Flag}, {"italic", Flag}, {"underline", Flag}};
const KeySpec kRunKeys[] = {{"text", Text}, {"family", Text}, {"size", Number},
                            {"bold", Flag}, {"italic", Flag}, {"underline", Flag}};
const KeySpec kColorRuleKeys[] = {{"if", Text}, {"color", Colour}, {"background", Colour}};
const KeySpec kBarKeys[] = {{"label", Text}, {"value", Text}};
const KeySpec kSeriesKeys[] = {{"name", Text}, {"color", Colour}};
const KeySpec kSubLinkKeys[] = {{"parameter", Text}, {"value", Text}};
const KeySpec kObjectKeys[] = {
    {"name", Text},
    {"kind", Text},
    {"left", Integer},
    {"top", Integer},
    {"width", Integer},
    {"height", Integer},
    {"at", Geometry},
    {"suppress", FlagOrFormula},
    {"hidden", Flag},
    {"repeat", Flag},
    {"remove", Flag},
    {"text", Text, kText},
    {"runs", List, kText},
    {"source", Text, kField},
    {"groupName", Integer, kField},
    {"decimals", Integer, kField | kChart},
    {"thousands", Flag, kField | kChart},
    {"font", Object, kText | kField | kChart},
    {"align", Text, kText | kField},
    {"grow", Flag, kText | kField | kSub},
    {"color", Colour, kText | kField | kLine | kBox},
    {"background", Colour, kText | kField | kBox},
    {"colors", List, kText | kField},
    {"lineWidth", Integer, kLine | kBox},
    {"through", Text, kBox},
    {"image", Text, kPicture},
    {"imageData", Text, kPicture},
    {"title", Text, kChart},
    {"bars", List, kChart},
    {"group", Integer, kChart},
    {"records", Flag, kChart},
    {"value", Text, kChart},
    {"label", Text, kChart},
    {"orientation", Text, kChart},
    {"plot", Geometry, kChart},
    {"slots", List, kChart},
    {"captions", Flag, kChart},
    {"valueLabels", Flag, kChart},
    {"frame", Flag, kChart},
    {"axis", Flag, kChart},
    {"axisMax", Number, kChart},
    {"series", List, kChart},
    {"template", Text, kSub},
    {"links", List, kSub},
};

// Checks every element of a list as an object of the given keys.
QString checkList(const QJsonValue& list, std::span<const KeySpec> keys, const QString& where)
{
    // A value that is not an array reads as an empty one, so an absent list passes. The first bad
    // element ends the check, and it is labelled by its name or alias, as in "tables/Orders".
    for (const auto& v : list.toArray()) {
        if (!v.isObject())
            return QString("%1: her öğe {…} olmalı").arg(where);
        const QString name = v.toObject()["name"].toString(v.toObject()["alias"].toString());
        if (const QString m = checkKeys(v.toObject(), keys, name.isEmpty() ? where : where + "/" + name);
            !m.isEmpty())
            return m;
    }
    return QString();
}

FontSpec fontFrom(const QJsonObject& o, FontSpec font)
{
    // Only the keys that are present override the font passed in, which lets fonts inherit in
    // layers: template font, then section defaults, then object, then each run.
    if (o.contains("family"))
        font.family = o["family"].toString();
    if (o.contains("size"))
        font.size = o["size"].toDouble();
    if (o.contains("bold"))
        font.bold = o["bold"].toBool();
    if (o.contains("italic"))
        font.italic = o["italic"].toBool();
    if (o.contains("underline"))
        font.underline = o["underline"].toBool();
    return font;
}

// What a section gives its objects unless they say otherwise.
struct ObjectDefaults
{
    FontSpec font;
    // -1 means the section gave no default height; only text and field objects use it.
    int height = -1;
    std::optional<Qt::Alignment> align;
    // -1 means no default number of decimals was given.
    int decimals = -1;
};

// The kind an object without "kind" has, told by the keys only that kind takes.
std::optional<ObjectKind> inferredKind(const QJsonObject& o)
{
    // The tests run in order and the first match wins, so an object that has both "source" and
    // "text" is taken as a Field.
    if (o.contains("source") || o.contains("groupName"))
        return ObjectKind::Field;
    if (o.contains("text") || o.contains("runs"))
        return ObjectKind::Text;
    if (o.contains("template"))
        return ObjectKind::Subreport;
    if (o.contains("bars") || o.contains("value") || o.contains("records"))
        return ObjectKind::Chart;
    if (o.contains("image") || o.contains("imageData"))
        return ObjectKind::Picture;
    if (o.contains("through"))
        return ObjectKind::Box;
    return std::nullopt;
}

bool objectFrom(const QJsonObject& o, const ObjectDefaults& defaults, ReportObject& obj, QString& error)
{
    // Fills obj from one JSON object and returns false with error set at the first problem. All
    // key checks run before any field is read.
    obj.name = o["name"].toString();
    const QString where = obj.name.isEmpty() ? QString("adsız nesne") : obj.name;
    std::optional<ObjectKind> kind;
    if (o.contains("kind")) {
        kind = objectKindFrom(o["kind"].toString());
        if (!kind) {
            error = QString("Bilinmeyen nesne türü: %1").arg(o["kind"].toString());
            return false;
        }
    } else {
        kind = inferredKind(o);
        if (!kind) {
            error = QString("%1: nesnenin türü (\"kind\") yazılmamış").arg(where);
            return false;
        }
    }
    obj.kind = *kind;
    error = checkKeys(o, kObjectKeys, where, bit(obj.kind), objectKindName(obj.kind));
    // Each nested list is checked against its own key table, and the loop stops contributing once
    // any earlier check has failed.
    if (error.isEmpty())
        for (const auto& [key, keys] : {std::pair{"colors", std::span<const KeySpec>(kColorRuleKeys)},
                                        std::pair{"bars", std::span<const KeySpec>(kBarKeys)},
                                        std::pair{"series", std::span<const KeySpec>(kSeriesKeys)},
                                        std::pair{"links", std::span<const KeySpec>(kSubLinkKeys)}})
            if (error.isEmpty())
                error = checkList(o[key], keys, where + "/" + key);
    if (error.isEmpty() && o.contains("font"))
        error = checkKeys(o["font"].toObject(), kFontKeys, where + "/font");
    if (!error.isEmpty())
        return false;

    const bool textual = obj.kind == ObjectKind::Text || obj.kind == ObjectKind::Field;
    // Only text and field objects take the section's default height; for every other kind
    // defaultHeight is -1.
    const int defaultHeight = textual ? defaults.height : -1;
    if (o.contains("at")) {
        for (const char* key : {"left", "top", "width", "height"})
            if (o.contains(key)) {
                error = QString("%1: \"at\" ile \"%2\" birlikte yazılmaz").arg(where, key);
                return false;
            }
        const auto at = o["at"].toArray();
        // A three-number "at" borrows the section's default height: [100, 0, 2000] with a default
        // of 240 gives a 100,0 2000×240 rect. Without a default height it is an error.
        if (at.size() == 3 && defaultHeight < 0) {
            error = QString("%1: \"at\" dört sayı olmalı (bölümün varsayılan yüksekliği yok)").arg(where);
            return false;
        }
        obj.rect = QRect(at[0].toInt(), at[1].toInt(), at[2].toInt(),
                         at.size() == 4 ? at[3].toInt() : defaultHeight);
    } else {
        // With separate keys, a missing height falls back to the section default, or to 0 when
        // there is none.
        obj.rect = QRect(o["left"].toInt(), o["top"].toInt(), o["width"].toInt(),
                         o["height"].toInt(std::max(0, defaultHeight)));
    }
    obj.text = o["text"].toString();
    obj.font = fontFrom(o["font"].toObject(), defaults.font);
    for (const auto& r : o["runs"].toArray()) {
        // A plain string run takes the object's font; an object run starts from that font and
        // overrides only the keys it gives.
        TextRun run{r.toString(), obj.font};
        if (r.isObject()) {
            const auto ro = r.toObject();
            error = checkKeys(ro, kRunKeys, where + "/runs");
            if (!error.isEmpty())
                return false;
            run = {ro["text"].toString(), fontFrom(ro, obj.font)};
        } else if (!r.isString()) {
            error = QString("%1/runs: her parça metin ya da {…} olmalı").arg(where);
            return false;
        }
        obj.runs.append(run);
    }
    // The object's text becomes the runs joined together: ["Total: ", {"text": "5", "bold": true}]
    // gives "Total: 5". An empty "runs" list leaves "text" in use.
    if (!obj.runs.isEmpty()) {
        if (o.contains("text")) {
            error = QString("%1: \"text\" ile \"runs\" birlikte yazılmaz").arg(where);
            return false;
        }
        obj.text.clear();
        for (const auto& run : obj.runs)
            obj.text += run.text;
    }
    obj.source = o["source"].toString();
    obj.groupName = o["groupName"].toInt();
    // Objects without "decimals" take the section default, which is -1 when the section gave none.
    obj.decimals = o["decimals"].toInt(defaults.decimals);
    obj.thousands = o["thousands"].toBool();
    if (o.contains("align")) {
        const auto align = alignFrom(o["align"].toString());
        if (!align) {
            error = QString("%1: hizalama bilinmiyor: %2").arg(where, o["align"].toString());
            return false;
        }
        obj.align = *align;
        // alignGiven records that an alignment came from the object or its section, as opposed to
        // the member's initial value; section defaults apply only to text and field objects.
        obj.alignGiven = true;
    } else if (defaults.align && textual) {
        obj.align = *defaults.align;
        obj.alignGiven = true;
    }
    obj.canGrow = o["grow"].toBool();
    // The colour defaults to black, while an absent background stays invalid, which the painter
    // treats as no fill.
    obj.color = colorFrom(o["color"], Qt::black);
    obj.background = colorFrom(o["background"]);
    for (const auto& r : o["colors"].toArray()) {
        const auto rule = r.toObject();
        obj.colorRules.append(
            {rule["if"].toString(), colorFrom(rule["color"]), colorFrom(rule["background"])});
    }
    flagOrFormula(o["suppress"], obj.suppress, obj.suppressIf);
    obj.hidden = o["hidden"].toBool();
    obj.repeat = o["repeat"].toBool();
    // The line width defaults to 15 when absent.
    obj.lineWidth = o["lineWidth"].toInt(15);
    obj.through = o["through"].toString();
    if (o.contains("image")) {
        const QString path = o["image"].toString();
        // A file path that does not load is an error; "imageData" holds base64 image bytes decoded
        // directly.
        if (!obj.image.load(path)) {
            error = QString("Resim okunamadı: %1").arg(path);
            return false;
        }
    } else if (o.contains("imageData")) {
        obj.image.loadFromData(QByteArray::fromBase64(o["imageData"].toString().toLatin1()));
    }
    for (const auto& b : o["bars"].toArray()) {
        const auto bar = b.toObject();
        obj.bars.append({bar["label"].toString(), bar["value"].toString()});
    }
    obj.chartGroup = o["group"].toInt();
    obj.chartRecords = o["records"].toBool();
    obj.chartValue = o["value"].toString();
    obj.chartLabel = o["label"].toString();
    obj.chartTitle = o["title"].toString();
    // Chart-only settings are read only for chart objects. Orientation defaults to vertical,
    // captions, value labels and frame default to on, and decimals fall back to 2 when neither the
    // object nor its section set them.
    if (obj.kind == ObjectKind::Chart) {
        ChartStyle& c = obj.chart;
        const QString orientation = o["orientation"].toString("vertical");
        if (!sameName(orientation, "vertical") && !sameName(orientation, "horizontal")) {
            error = QString("%1: grafik yönü bilinmiyor: %2").arg(where, orientation);
            return false;
        }
        // A chart takes its bars either from a group or from the records, never from both.
        if (obj.chartRecords && obj.chartGroup > 0) {
            error = QString("%1: grafik ya gruplardan (\"group\") ya kayıtlardan (\"records\") çubuk alır")
                        .arg(where);
            return false;
        }
        c.horizontal = sameName(orientation, "horizontal");
        if (o.contains("plot")) {
            const auto plot = o["plot"].toArray();
            // "plot" must be exactly four numbers: left, top, width and height.
            if (plot.size() != 4) {
                error = QString("%1: \"plot\" dört sayı olmalı").arg(where);
                return false;
            }
            c.plot = QRect(plot[0].toInt(), plot[1].toInt(), plot[2].toInt(), plot[3].toInt());
        }
        for (const auto& slot : o["slots"].toArray()) {
            if (!slot.isString()) {
                error = QString("%1: \"slots\" nesne adlarının listesi olmalı").arg(where);
                return false;
            }
            c.slotObjects.append(slot.toString());
        }
        c.captions = o["captions"].toBool(true);
        c.valueLabels = o["valueLabels"].toBool(true);
        c.frame = o["frame"].toBool(true);
        c.axis = o["axis"].toBool();
        c.axisMax = o["axisMax"].toDouble();
        c.decimals = obj.decimals >= 0 ? obj.decimals : 2;
        c.thousands = obj.thousands;
        for (const auto& s : o["series"].toArray())
            c.series.append({s.toObject()["name"].toString(), colorFrom(s.toObject()["color"])});
    }
    obj.subreport = o["template"].toString();
    for (const auto& l : o["links"].toArray()) {
        const auto link = l.toObject();
        obj.links.append({link["parameter"].toString(), link["value"].toString()});
    }
    return true;
}

// Lists whose entries a derived template matches by name (tables by alias).
bool namedList(const QString& key)
{
    // Arrays under these keys are merged entry by entry, matched by name; an array under any other
    // key, such as "groups", is replaced whole by the derived template's.
    static const QStringList keys = {"sections", "objects", "formulas", "parameters", "tables"};
    return keys.contains(key);
}

QString keyOf(const QJsonValue& v)
{
    // "name" takes precedence over "alias", and both are lowercased so that matching ignores case.
    // Non-objects and entries with neither key give the empty text, which mergeNamedList rejects.
    const auto o = v.toObject();
    if (o.contains("name"))
        return o["name"].toString().toLower();
    if (o.contains("alias"))
        return o["alias"].toString().toLower();
    return QString();
}

// An object's geometry given one way ("at") in the base and the other in the derived
// template: the base's is turned into the derived one's form so that the merge holds
// one of them.
void alignGeometry(QJsonObject& base, const QJsonObject& derived)
{
    static const char* const keys[] = {"left", "top", "width", "height"};
    // Example: base "at": [0, 0, 1000, 240] and derived {"width": 2000} merge into left 0, top 0,
    // width 2000 and height 240. Without this step the result would carry both "at" and "width",
    // which objectFrom rejects.
    const bool derivedSides =
        std::any_of(std::begin(keys), std::end(keys), [&](const char* k) { return derived.contains(k); });
    if (derived.contains("at")) {
        for (const char* k : keys)
            base.remove(k);
    } else if (derivedSides && base.value("at").isArray()) { // value(): [] would add the key
        const auto at = base.value("at").toArray();
        base.remove("at");
        for (int i = 0; i < at.size() && i < 4; ++i)
            base[keys[i]] = at[i];
    }
}

// Declared ahead because mergeValue and mergeNamedList call each other for nested lists.
std::optional<QJsonValue> mergeValue(const QString& key, const QJsonValue& base, const QJsonValue& derived,
                                     QString* error);

std::optional<QJsonArray> mergeNamedList(const QString& key, const QJsonArray& base,
                                         const QJsonArray& derived, QString* error)
{
    // The result keeps the base entries in their order; derived entries that match nothing are
    // appended after them.
    QJsonArray out = base;
    for (const auto& d : derived) {
        const QString name = keyOf(d);
        if (name.isEmpty()) {
            if (error)
                *error =
                    QString("genişleten şablonda \"%1\" listesinde adsız öğe var: adıyla eşlenemez").arg(key);
            return std::nullopt;
        }
        int at = -1;
        // When several base entries share a key, the last of them is the one matched.
        for (int i = 0; i < out.size(); ++i)
            if (keyOf(out[i]) == name)
                at = i;
        const bool remove = d.toObject()["remove"].toBool();
        // A removal that matches nothing is dropped silently rather than appended.
        if (at >= 0 && remove) {
            out.removeAt(at);
        } else if (at >= 0) {
            const auto merged = mergeValue(key, out[at], d, error);
            if (!merged)
                return std::nullopt;
            out[at] = *merged;
            // A section given a new name keeps what it inherited under that name.
            const QString rename = d.toObject()["rename"].toString();
            // Only sections can be renamed. The "rename" key is removed from the merged entry, so
            // it never reaches templateFromJson.
            if (key == "sections" && !rename.isEmpty()) {
                QJsonObject section = out[at].toObject();
                section.remove("rename");
                section["name"] = rename;
                out[at] = section;
            }
        } else if (!remove) {
            out.append(d);
        }
    }
    return out;
}

std::optional<QJsonValue> mergeValue(const QString& key, const QJsonValue& base, const QJsonValue& derived,
                                     QString* error)
{
    // Objects merge key by key and named lists merge by name; for anything else, including
    // scalars, other arrays and mismatched types, the derived value replaces the base's.
    if (base.isObject() && derived.isObject()) {
        auto merged = mergeTemplateJson(base.toObject(), derived.toObject(), error);
        if (!merged)
            return std::nullopt;
        return QJsonValue(*merged);
    }
    if (base.isArray() && derived.isArray() && namedList(key)) {
        auto merged = mergeNamedList(key, base.toArray(), derived.toArray(), error);
        if (!merged)
            return std::nullopt;
        return QJsonValue(*merged);
    }
    return derived;
}

} // namespace

bool TableDef::hasField(const QString& name) const
{
    for (const auto& f : fields)
        if (sameName(f.name, name))
            return true;
    return false;
}

const ReportObject* Section::object(const QString& name) const
{
    // Unnamed objects are skipped so that the empty name never matches one.
    for (const auto& o : objects)
        if (!o.name.isEmpty() && sameName(o.name, name))
            return &o;
    return nullptr;
}

const TableDef* Template::table(const QString& alias) const
{
    const int i = tableIndex(alias);
    return i < 0 ? nullptr : &tables[i];
}

int Template::tableIndex(const QString& alias) const
{
    for (int i = 0; i < tables.size(); ++i)
        if (sameName(tables[i].alias, alias))
            return i;
    return -1;
}

const FormulaDef* Template::formula(const QString& name) const
{
    for (const auto& f : formulas)
        if (sameName(f.name, name))
            return &f;
    return nullptr;
}

const Parameter* Template::parameter(const QString& name) const
{
    for (const auto& p : parameters)
        if (sameName(p.name, name))
            return &p;
    return nullptr;
}

const Section* Template::section(const QString& name) const
{
    for (const auto& s : sections)
        if (sameName(s.name, name))
            return &s;
    return nullptr;
}

const ReportObject* Template::object(const QString& name, const Section** in) const
{
    // Sections are searched in order and the first match wins; when in is given, it receives the
    // section that holds the object.
    for (const auto& s : sections)
        if (const auto* o = s.object(name)) {
            if (in)
                *in = &s;
            return o;
        }
    return nullptr;
}

std::optional<QJsonObject> mergeTemplateJson(const QJsonObject& base, const QJsonObject& derived,
                                             QString* error)
{
    // Geometry is reconciled before the keys are copied so that the merged object never holds both
    // forms. "extends" and "remove" are skipped, leaving the derived template's own link and
    // removal flag out of the result.
    QJsonObject out = base;
    alignGeometry(out, derived);
    for (auto it = derived.begin(); it != derived.end(); ++it) {
        if (it.key() == "extends" || it.key() == "remove")
            continue;
        if (!out.contains(it.key())) {
            out[it.key()] = it.value();
            continue;
        }
        const auto merged = mergeValue(it.key(), out[it.key()], it.value(), error);
        if (!merged)
            return std::nullopt;
        out[it.key()] = *merged;
    }
    return out;
}

std::optional<Template> templateFromJson(const QJsonObject& json, QString* error)
{
    // message is shared by the check lambdas, so fail(message) reports whichever check failed
    // last.
    QString message;
    auto fail = [&](const QString& m) -> std::optional<Template> {
        if (error)
            *error = QString("%1: %2").arg(json["name"].toString(), m);
        return std::nullopt;
    };
    auto check = [&](const QJsonValue& v, std::span<const KeySpec> keys, const QString& where) {
        message = checkKeys(v.toObject(), keys, where);
        return message.isEmpty();
    };
    auto checkEach = [&](const QString& key, std::span<const KeySpec> keys) {
        message = checkList(json[key], keys, key);
        return message.isEmpty();
    };
    // Key checks for every level run before any value is read, and the first failing one stops the
    // load.
    if (!check(json, kRootKeys, "şablon") || !check(json["page"], kPageKeys, "page") ||
        !check(json["page"].toObject()["margins"], kMarginKeys, "page/margins") ||
        !check(json["font"], kFontKeys, "font") || !checkEach("tables", kTableKeys) ||
        !checkEach("links", kLinkKeys) || !checkEach("parameters", kParameterKeys) ||
        !checkEach("formulas", kFormulaKeys) || !checkEach("groups", kGroupKeys) ||
        !checkEach("sections", kSectionKeys))
        return fail(message);
    Template t;
    t.name = json["name"].toString();

    const auto page = json["page"].toObject();
    const QString orientation = page["orientation"].toString("portrait");
    if (!sameName(orientation, "portrait") && !sameName(orientation, "landscape"))
        return fail(QString("Sayfa yönü bilinmiyor: %1").arg(orientation));
    t.page.landscape = sameName(orientation, "landscape");
    // "A4" keeps the width and height Template starts with, "A5" replaces them, and any other
    // paper is an error. Explicit "width" and "height" then override either.
    const QString paper = page["paper"].toString("A4");
    if (sameName(paper, "A5")) {
        t.page.width = 8391;
        t.page.height = 11906;
    } else if (!sameName(paper, "A4")) {
        return fail(QString("Kağıt boyu bilinmiyor: %1").arg(paper));
    }
    t.page.width = page["width"].toInt(t.page.width);
    t.page.height = page["height"].toInt(t.page.height);
    // Landscape makes the width the longer side, so a landscape A5 ends up 11906 wide and 8391
    // high.
    if (t.page.landscape && t.page.width < t.page.height)
        std::swap(t.page.width, t.page.height);
    const auto margins = page["margins"].toObject();
    t.page.topMargin = margins["top"].toInt(t.page.topMargin);
    t.page.bottomMargin = margins["bottom"].toInt(t.page.bottomMargin);
    t.page.leftMargin = margins["left"].toInt(t.page.leftMargin);
    t.page.rightMargin = margins["right"].toInt(t.page.rightMargin);

    static const QStringList fieldTypes = {"text", "number", "date", "bool"};
    for (const auto& v : json["tables"].toArray()) {
        const auto o = v.toObject();
        TableDef table;
        table.alias = o["alias"].toString();
        if (table.alias.isEmpty())
            return fail("Tablonun adı (alias) yok");
        const QString bind = o["bind"].toString("name");
        if (!sameName(bind, "name") && !sameName(bind, "position"))
            return fail(
                QString("Tablonun bağlanışı \"name\" ya da \"position\" olmalı: %1").arg(table.alias));
        table.byPosition = sameName(bind, "position");
        for (const auto& f : o["fields"].toArray()) {
            // A bare string is shorthand for a field of type "number" with width 0 and no source.
            if (f.isString()) {
                table.fields.append({f.toString(), "number", 0, {}});
                continue;
            }
            if (!check(f, kFieldKeys, table.alias + "/fields"))
                return fail(message);
            const auto fo = f.toObject();
            const QString type = fo["type"].toString("number");
            // The type must match one of the four names exactly, since contains() here is
            // case-sensitive.
            if (!fieldTypes.contains(type))
                return fail(
                    QString("%1.%2: alan türü bilinmiyor: %3").arg(table.alias, fo["name"].toString(), type));
            table.fields.append({fo["name"].toString(), type, fo["width"].toInt(), fo["source"].toString()});
        }
        // Binding by position needs the field list to say which column is which, so an empty list
        // is rejected.
        if (table.byPosition && table.fields.isEmpty())
            return fail(QString("Sırayla bağlanan tablonun alan listesi yok: %1").arg(table.alias));
        t.tables.append(table);
    }
    for (const auto& v : json["links"].toArray()) {
        const auto o = v.toObject();
        Link link;
        if (!splitFieldName(o["from"].toString(), link.fromAlias, link.fromField) ||
            !splitFieldName(o["to"].toString(), link.toAlias, link.toField))
            return fail("Bağlantı alanları \"tablo.alan\" biçiminde olmalı");
        t.links.append(link);
    }
    for (const auto& v : json["parameters"].toArray()) {
        const auto o = v.toObject();
        t.parameters.append(
            {o["name"].toString(), o["prompt"].toString(), o["default"].toString(), o["width"].toInt()});
    }
    for (const auto& v : json["formulas"].toArray()) {
        const auto o = v.toObject();
        QString text = o["text"].toString();
        // For example, ["a", "b"] becomes the text "a\nb".
        if (o["text"].isArray()) { // multi-line formulas may be written as a list of lines
            QStringList lines;
            for (const auto& l : o["text"].toArray())
                lines.append(l.toString());
            text = lines.join('\n');
        }
        t.formulas.append({o["name"].toString(), text});
    }
    t.selection = json["selection"].toString();
    // Sort function names must match exactly, with case. The limit of three groups is checked only
    // after all groups are read.
    static const QStringList sortFunctions = {"Sum", "Average", "Count", "Maximum", "Minimum"};
    for (const auto& v : json["groups"].toArray()) {
        const auto o = v.toObject();
        GroupDef g;
        if (!splitFieldName(o["field"].toString(), g.alias, g.field))
            return fail("Grup alanı \"tablo.alan\" biçiminde olmalı");
        if (!check(o["sortBy"], kSortKeys, "groups/sortBy"))
            return fail(message);
        const auto sort = o["sortBy"].toObject();
        g.sortFunction = sort["function"].toString();
        if (!g.sortFunction.isEmpty() && !sortFunctions.contains(g.sortFunction))
            return fail(QString("Grup sırası işlevi bilinmiyor: %1").arg(g.sortFunction));
        g.sortValue = sort["value"].toString();
        g.sortDescending = sort["descending"].toBool();
        g.topN = o["topN"].toInt();
        g.othersName = o["others"].toString(g.othersName);
        g.eachRecord = o["eachRecord"].toBool();
        // "eachRecord" implies keeping arrival order, so it also rules out "sortBy".
        g.keepOrder = o["keepOrder"].toBool() || g.eachRecord;
        if (g.keepOrder && !g.sortFunction.isEmpty())
            return fail("Geliş sırasını koruyan grup sıralanmaz (keepOrder ile sortBy birlikte yazılmaz)");
        t.groups.append(g);
    }
    if (t.groups.size() > 3)
        return fail("En fazla üç grup olabilir");

    const FontSpec defaultFont = fontFrom(json["font"].toObject(), FontSpec());
    for (const auto& v : json["sections"].toArray()) {
        const auto o = v.toObject();
        Section s;
        s.name = o["name"].toString();
        const auto kind = sectionKindFrom(o["kind"].toString());
        if (!kind)
            return fail(QString("Bölümün türü bilinmiyor: %1").arg(s.name));
        s.kind = *kind;
        s.group = o["group"].toInt();
        // A group header or footer must name a group between 1 and the number of groups.
        if ((s.kind == SectionKind::GroupHeader || s.kind == SectionKind::GroupFooter) &&
            (s.group < 1 || s.group > t.groups.size()))
            return fail(QString("Bölümün grubu yok: %1").arg(s.name));
        // A missing height reads as 0; a fractional one is truncated, so 240.7 becomes 240.
        const double height = o["height"].toDouble();
        if (!(height >= 0 && height <= kMaxSectionHeight))
            return fail(QString("Bölümün yüksekliği 0 ile %1 twip arasında olmalı: %2")
                            .arg(kMaxSectionHeight)
                            .arg(s.name));
        s.height = int(height);
        flagOrFormula(o["suppress"], s.suppress, s.suppressIf);
        s.underlay = o["underlay"].toBool();
        flagOrFormula(o["newPageBefore"], s.newPageBefore, s.newPageBeforeIf);
        flagOrFormula(o["newPageAfter"], s.newPageAfter, s.newPageAfterIf);
        s.repeat = o["repeat"].toBool();
        s.keepTogether = o["keepTogether"].toBool();
        // Repeating and keeping together are accepted only on group headers.
        if ((s.repeat || s.keepTogether) && s.kind != SectionKind::GroupHeader)
            return fail(QString("Yalnızca grup başlığı sayfada tekrarlanır ve grubunu bir arada tutar: %1")
                            .arg(s.name));
        const auto d = o["defaults"].toObject();
        if (!check(d, kDefaultKeys, s.name + "/defaults") ||
            !check(d["font"], kFontKeys, s.name + "/defaults/font"))
            return fail(message);
        ObjectDefaults defaults;
        defaults.font = fontFrom(d["font"].toObject(), defaultFont);
        defaults.height = d["height"].toInt(-1);
        defaults.decimals = d["decimals"].toInt(-1);
        if (d.contains("align")) {
            defaults.align = alignFrom(d["align"].toString());
            if (!defaults.align)
                return fail(QString("%1: hizalama bilinmiyor: %2").arg(s.name, d["align"].toString()));
        }
        for (const auto& ov : o["objects"].toArray()) {
            ReportObject obj;
            if (!ov.isObject())
                return fail(QString("%1: nesneler {…} olmalı").arg(s.name));
            // Object errors are prefixed with the section name, as in "Details/Total: …".
            if (!objectFrom(ov.toObject(), defaults, obj, message))
                return fail(s.name + "/" + message);
            s.objects.append(obj);
        }
        t.sections.append(s);
    }
    return t;
}

TemplateLibrary::TemplateLibrary()
{
    folders_.append(kResourceFolder);
}

void TemplateLibrary::addFolder(const QString& folder)
{
    // Folders are compared as exact strings, and an added folder always comes after the resource
    // folder in the search order.
    if (!folders_.contains(folder))
        folders_.append(folder);
}

QStringList TemplateLibrary::names() const
{
    QSet<QString> seen;
    QStringList out;
    for (const auto& folder : folders_) {
        // Names are deduplicated without regard to case, keeping the spelling first seen;
        // completeBaseName keeps inner dots, so "sales.monthly.json" lists as "sales.monthly".
        for (const auto& info : QDir(folder).entryInfoList({"*.json"}, QDir::Files, QDir::Name)) {
            if (!seen.contains(info.completeBaseName().toLower())) {
                seen.insert(info.completeBaseName().toLower());
                out.append(info.completeBaseName());
            }
        }
    }
    out.sort(Qt::CaseInsensitive);
    return out;
}

std::optional<QJsonObject> TemplateLibrary::readJson(const QString& name, QString* error) const
{
    for (const auto& folder : folders_) {
        QFile file(folder + '/' + name + ".json");
        // A folder where the file does not open is skipped, but a file that opens and fails to
        // parse ends the search with an error instead of falling through to later folders.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QJsonParseError parseError;
        const auto doc = QJsonDocument::fromJson(file.readAll(), &parseError);
        if (!doc.isObject()) {
            if (error)
                *error = QString("%1: rapor şablonu okunamadı (%2, konum %3)")
                             .arg(name, parseError.errorString())
                             .arg(parseError.offset);
            return std::nullopt;
        }
        QJsonObject json = doc.object();
        // A template without its own "name" is given the name it was looked up by.
        if (!json.contains("name"))
            json["name"] = name;
        return json;
    }
    if (error)
        *error = QString("%1: rapor şablonu bulunamadı").arg(name);
    return std::nullopt;
}

std::optional<QJsonObject> TemplateLibrary::resolvedJson(const QString& name, QString* error) const
{
    // The chain from the template down to its first base; each template is then merged
    // over its base resolved whole, so that an entry it removes or renames is the one its
    // bases together made (not only the nearest base's partial entry).
    QList<QJsonObject> chain;
    QStringList names;
    QString next = name;
    while (true) {
        // Names are compared in lower case, so "A" extending "a" is caught as a cycle.
        if (names.contains(next.toLower())) {
            if (error)
                *error = QString("%1: şablon kendini genişletiyor (%2)").arg(name, next);
            return std::nullopt;
        }
        names.append(next.toLower());
        auto json = readJson(next, error);
        if (!json)
            return std::nullopt;
        chain.append(*json);
        if (!json->contains("extends"))
            break;
        next = (*json)["extends"].toString();
    }
    // For A extends B extends C, the chain is [A, B, C]: merging starts from C, then puts B over
    // C, then A over the combined B and C. Each step takes the derived template's name and drops
    // "extends".
    QJsonObject merged = chain.takeLast();
    while (!chain.isEmpty()) {
        const QJsonObject derived = chain.takeLast();
        QString message;
        const auto step = mergeTemplateJson(merged, derived, &message);
        if (!step) {
            if (error)
                *error = QString("%1: %2").arg(name, message);
            return std::nullopt;
        }
        merged = *step;
        merged["name"] = derived["name"];
        merged.remove("extends");
    }
    return merged;
}

std::optional<Template> TemplateLibrary::load(const QString& name, QString* error) const
{
    const auto json = resolvedJson(name, error);
    if (!json)
        return std::nullopt;
    // Resolving the chain comes before conversion, so validation sees only the fully merged JSON.
    return templateFromJson(*json, error);
}

namespace {

// Every formula text of a template with a label for messages.
QList<QPair<QString, QString>> formulaTexts(const Template& t)
{
    QList<QPair<QString, QString>> out;
    // Blank texts are skipped, so optional formulas that were never written produce no parse
    // errors.
    auto add = [&](const QString& where, const QString& text) {
        if (!text.trimmed().isEmpty())
            out.append({where, text});
    };
    for (const auto& f : t.formulas)
        add("@" + f.name, f.text);
    add("kayıt seçimi", t.selection);
    for (int i = 0; i < t.groups.size(); ++i)
        add(QString("grup %1 sırası").arg(i + 1), t.groups[i].sortValue);
    for (const auto& s : t.sections) {
        add(s.name + " gizle", s.suppressIf);
        add(s.name + " önce yeni sayfa", s.newPageBeforeIf);
        add(s.name + " sonra yeni sayfa", s.newPageAfterIf);
        for (const auto& o : s.objects) {
            const QString where = s.name + "/" + (o.name.isEmpty() ? QString("(adsız)") : o.name);
            // A field showing a group name has no source formula, so only fields with groupName 0
            // contribute their source.
            if (o.kind == ObjectKind::Field && o.groupName == 0)
                add(where, o.source);
            add(where + " gizle", o.suppressIf);
            for (const auto& r : o.colorRules)
                add(where + " renk", r.condition);
            for (const auto& b : o.bars)
                add(where + " " + b.label, b.value);
            add(where + " grafik", o.chartValue);
            add(where + " grafik etiketi", o.chartLabel);
            for (const auto& l : o.links)
                add(where + " " + l.parameter, l.value);
        }
    }
    return out;
}

} // namespace

namespace {

QStringList lintTemplate(const Template& t, const TemplateLibrary& library, QStringList chain)
{
    // chain holds the templates from the top down to this one; it is passed by value, so sibling
    // subreports do not see each other as ancestors.
    chain.append(t.name);
    QStringList problems;
    auto problem = [&](const QString& m) { problems.append(t.name + ": " + m); };
    auto checkField = [&](const QString& where, const QString& alias, const QString& field) {
        const auto* table = t.table(alias);
        if (!table)
            problem(QString("%1: tablo yok: %2").arg(where, alias));
        else if (!table->hasField(field))
            problem(QString("%1: alan yok: %2.%3").arg(where, alias, field));
    };
    for (const auto& [where, text] : formulaTexts(t)) {
        QString error;
        // A formula that fails to parse is reported, and its references are not checked.
        const auto f = Formula::parse(text, &error);
        if (!f) {
            problem(QString("%1: %2").arg(where, error));
            continue;
        }
        for (const auto& [alias, field] : f->fields())
            checkField(where, alias, field);
        for (const auto& name : f->formulas())
            if (!t.formula(name))
                problem(QString("%1: formül yok: @%2").arg(where, name));
        for (const auto& name : f->parameters())
            if (!t.parameter(name))
                problem(QString("%1: parametre yok: ?%2").arg(where, name));
    }
    for (int i = 0; i < t.groups.size(); ++i)
        checkField(QString("grup %1").arg(i + 1), t.groups[i].alias, t.groups[i].field);
    for (const auto& l : t.links) {
        checkField("bağlantı", l.fromAlias, l.fromField);
        checkField("bağlantı", l.toAlias, l.toField);
    }
    // Sections and named objects share one case-insensitive set of names, so a section and an
    // object with the same name are reported too.
    QSet<QString> names;
    for (const auto& s : t.sections) {
        if (names.contains(s.name.toLower()))
            problem(QString("ad iki kez kullanılmış: %1").arg(s.name));
        names.insert(s.name.toLower());
        for (const auto& o : s.objects) {
            if (o.name.isEmpty())
                continue;
            if (names.contains(o.name.toLower()))
                problem(QString("ad iki kez kullanılmış: %1").arg(o.name));
            names.insert(o.name.toLower());
            if (o.kind == ObjectKind::Field && o.groupName == 0 && o.source.trimmed().isEmpty())
                problem(QString("%1: alan nesnesinin kaynağı yok").arg(o.name));
            if (o.kind == ObjectKind::Field && o.groupName > t.groups.size())
                problem(QString("%1: grup yok: %2").arg(o.name).arg(o.groupName));
            if (o.kind == ObjectKind::Chart && o.chartGroup > t.groups.size())
                problem(QString("%1: grup yok: %2").arg(o.name).arg(o.chartGroup));
            if (o.kind == ObjectKind::Chart && (o.chartGroup > 0 || o.chartRecords) &&
                o.chartValue.trimmed().isEmpty())
                problem(QString("%1: grafiğin değeri (\"value\") yok").arg(o.name));
            if (o.kind == ObjectKind::Chart && !o.chart.slotObjects.isEmpty()) {
                for (const QString& slot : o.chart.slotObjects)
                    if (!s.object(slot))
                        problem(QString("%1: çubuk yerini veren nesne bölümde yok: %2").arg(o.name, slot));
                const int series = std::max(1, int(o.chart.series.size()));
                // Bars form clusters of one bar per series, rounded up: 6 bars with 2 series make
                // 3 clusters and need 3 slot objects. With no series listed, each bar is its own
                // cluster.
                const int clusters = int((o.bars.size() + series - 1) / series);
                if (!o.bars.isEmpty() && clusters != o.chart.slotObjects.size())
                    problem(QString("%1: %2 çubuk öbeğine %3 yer verilmiş")
                                .arg(o.name)
                                .arg(clusters)
                                .arg(o.chart.slotObjects.size()));
            }
            if (o.kind == ObjectKind::Box && !o.through.isEmpty() && !t.section(o.through))
                problem(QString("%1: çerçevenin bittiği bölüm yok: %2").arg(o.name, o.through));
            if (o.kind == ObjectKind::Subreport) {
                // A subreport that names any template already on the chain is reported with the
                // whole path and is not loaded.
                if (chain.contains(o.subreport, Qt::CaseInsensitive)) {
                    problem(QString("%1: alt rapor kendini içeriyor: %2")
                                .arg(o.name, (chain + QStringList{o.subreport}).join(" → ")));
                    continue;
                }
                QString error;
                const auto sub = library.load(o.subreport, &error);
                if (!sub) {
                    problem(error);
                    continue;
                }
                for (const auto& l : o.links)
                    if (!sub->parameter(l.parameter))
                        problem(QString("%1: alt raporda parametre yok: %2").arg(o.name, l.parameter));
                // The subreport's own problems are appended, each prefixed with the subreport's
                // name.
                problems.append(lintTemplate(*sub, library, chain));
            }
        }
    }
    return problems;
}

} // namespace

QStringList lintTemplate(const Template& t, const TemplateLibrary& library)
{
    // The top-level check starts with an empty chain.
    return lintTemplate(t, library, {});
}

QStringList missingNames(const Template& t, const QStringList& names)
{
    QStringList missing;
    // A name counts as found if it names a section or an object; each missing name is reported
    // once.
    for (const QString& name : names)
        if (!t.section(name) && !t.object(name) && !missing.contains(name))
            missing.append(name);
    return missing;
}

} // namespace kuta::report
