#include "template.h"

#include "formula.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace kuta::report {

namespace {

const QString kResourceFolder = QStringLiteral(":/reports/templates");

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// "alias.field" or "{alias.field}" into its two names.
bool splitFieldName(QString text, QString& alias, QString& field)
{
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

// Colours as "#rrggbb", a colour name, or a VB number 0x00BBGGRR.
QColor colorFrom(const QJsonValue& v, const QColor& fallback = QColor())
{
    if (v.isDouble()) {
        const auto n = quint32(v.toDouble());
        return QColor(int(n & 0xff), int((n >> 8) & 0xff), int((n >> 16) & 0xff));
    }
    if (v.isString()) {
        QColor c(v.toString());
        return c.isValid() ? c : fallback;
    }
    return fallback;
}

// A yes/no option that may also be a formula: true/false or the formula's text.
void flagOrFormula(const QJsonValue& v, bool& flag, QString& formula)
{
    if (v.isBool())
        flag = v.toBool();
    else if (v.isString() && !v.toString().trimmed().isEmpty())
        formula = v.toString();
}

Qt::Alignment alignFrom(const QString& s)
{
    const QString a = s.toLower();
    if (a == "center" || a == "centre")
        return Qt::AlignHCenter;
    if (a == "right")
        return Qt::AlignRight;
    if (a == "justify")
        return Qt::AlignJustify;
    return Qt::AlignLeft;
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

std::optional<ObjectKind> objectKindFrom(const QString& s)
{
    static const QList<QPair<QString, ObjectKind>> kinds = {
        {"text", ObjectKind::Text},          {"field", ObjectKind::Field},
        {"line", ObjectKind::Line},          {"box", ObjectKind::Box},
        {"picture", ObjectKind::Picture},    {"chart", ObjectKind::Chart},
        {"subreport", ObjectKind::Subreport}};
    for (const auto& [name, kind] : kinds)
        if (sameName(name, s))
            return kind;
    return std::nullopt;
}

FontSpec fontFrom(const QJsonObject& o, FontSpec font)
{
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

bool objectFrom(const QJsonObject& o, const FontSpec& defaultFont, ReportObject& obj, QString& error)
{
    obj.name = o["name"].toString();
    const auto kind = objectKindFrom(o["kind"].toString("text"));
    if (!kind) {
        error = QString("Bilinmeyen nesne türü: %1").arg(o["kind"].toString());
        return false;
    }
    obj.kind = *kind;
    obj.rect = QRect(o["left"].toInt(), o["top"].toInt(), o["width"].toInt(), o["height"].toInt());
    obj.text = o["text"].toString();
    obj.source = o["source"].toString();
    obj.groupName = o["groupName"].toInt();
    obj.decimals = o["decimals"].toInt(-1);
    obj.thousands = o["thousands"].toBool();
    obj.font = fontFrom(o["font"].toObject(), defaultFont);
    if (o.contains("align")) {
        obj.align = alignFrom(o["align"].toString());
        obj.alignGiven = true;
    }
    obj.color = colorFrom(o["color"], Qt::black);
    obj.background = colorFrom(o["background"]);
    for (const auto& r : o["colors"].toArray()) {
        const auto rule = r.toObject();
        obj.colorRules.append(
            {rule["if"].toString(), colorFrom(rule["color"]), colorFrom(rule["background"])});
    }
    flagOrFormula(o["suppress"], obj.suppress, obj.suppressIf);
    obj.hidden = o["hidden"].toBool();
    obj.lineWidth = o["lineWidth"].toInt(15);
    if (o.contains("image")) {
        const QString path = o["image"].toString();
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
    obj.chartValue = o["value"].toString();
    obj.chartTitle = o["title"].toString();
    obj.subreport = o["template"].toString();
    for (const auto& l : o["links"].toArray()) {
        const auto link = l.toObject();
        obj.links.append({link["parameter"].toString(), link["value"].toString()});
    }
    return true;
}

QString keyOf(const QJsonValue& v)
{
    const auto o = v.toObject();
    if (o.contains("name"))
        return o["name"].toString().toLower();
    if (o.contains("alias"))
        return o["alias"].toString().toLower();
    return QString();
}

bool keyedArray(const QJsonArray& a)
{
    if (a.isEmpty())
        return false;
    for (const auto& v : a)
        if (!v.isObject() || keyOf(v).isEmpty())
            return false;
    return true;
}

QJsonValue mergeValue(const QJsonValue& base, const QJsonValue& derived);

QJsonArray mergeArrays(const QJsonArray& base, const QJsonArray& derived)
{
    QJsonArray out = base;
    for (const auto& d : derived) {
        const QString key = keyOf(d);
        int at = -1;
        for (int i = 0; i < out.size(); ++i)
            if (keyOf(out[i]) == key)
                at = i;
        const bool remove = d.toObject()["remove"].toBool();
        if (at >= 0 && remove)
            out.removeAt(at);
        else if (at >= 0)
            out[at] = mergeValue(out[at], d);
        else if (!remove)
            out.append(d);
    }
    return out;
}

QJsonValue mergeValue(const QJsonValue& base, const QJsonValue& derived)
{
    if (base.isObject() && derived.isObject())
        return mergeTemplateJson(base.toObject(), derived.toObject());
    if (base.isArray() && derived.isArray() && keyedArray(base.toArray()) && keyedArray(derived.toArray()))
        return mergeArrays(base.toArray(), derived.toArray());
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
    for (const auto& s : sections)
        if (const auto* o = s.object(name)) {
            if (in)
                *in = &s;
            return o;
        }
    return nullptr;
}

QJsonObject mergeTemplateJson(const QJsonObject& base, const QJsonObject& derived)
{
    QJsonObject out = base;
    for (auto it = derived.begin(); it != derived.end(); ++it) {
        if (it.key() == "extends")
            continue;
        out[it.key()] = out.contains(it.key()) ? mergeValue(out[it.key()], it.value()) : it.value();
    }
    return out;
}

std::optional<Template> templateFromJson(const QJsonObject& json, QString* error)
{
    QString message;
    auto fail = [&](const QString& m) -> std::optional<Template> {
        if (error)
            *error = QString("%1: %2").arg(json["name"].toString(), m);
        return std::nullopt;
    };
    Template t;
    t.name = json["name"].toString();

    const auto page = json["page"].toObject();
    t.page.landscape = sameName(page["orientation"].toString(), "landscape");
    if (sameName(page["paper"].toString(), "A5")) {
        t.page.width = 8391;
        t.page.height = 11906;
    }
    t.page.width = page["width"].toInt(t.page.width);
    t.page.height = page["height"].toInt(t.page.height);
    if (t.page.landscape && t.page.width < t.page.height)
        std::swap(t.page.width, t.page.height);
    const auto margins = page["margins"].toObject();
    t.page.topMargin = margins["top"].toInt(t.page.topMargin);
    t.page.bottomMargin = margins["bottom"].toInt(t.page.bottomMargin);
    t.page.leftMargin = margins["left"].toInt(t.page.leftMargin);
    t.page.rightMargin = margins["right"].toInt(t.page.rightMargin);

    for (const auto& v : json["tables"].toArray()) {
        const auto o = v.toObject();
        TableDef table;
        table.alias = o["alias"].toString();
        if (table.alias.isEmpty())
            return fail("Tablonun adı (alias) yok");
        for (const auto& f : o["fields"].toArray()) {
            if (f.isString()) {
                table.fields.append({f.toString(), "number", 0});
            } else {
                const auto fo = f.toObject();
                table.fields.append(
                    {fo["name"].toString(), fo["type"].toString("number"), fo["width"].toInt()});
            }
        }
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
        if (o["text"].isArray()) { // multi-line formulas may be written as a list of lines
            QStringList lines;
            for (const auto& l : o["text"].toArray())
                lines.append(l.toString());
            text = lines.join('\n');
        }
        t.formulas.append({o["name"].toString(), text});
    }
    t.selection = json["selection"].toString();
    for (const auto& v : json["groups"].toArray()) {
        const auto o = v.toObject();
        GroupDef g;
        if (!splitFieldName(o["field"].toString(), g.alias, g.field))
            return fail("Grup alanı \"tablo.alan\" biçiminde olmalı");
        const auto sort = o["sortBy"].toObject();
        g.sortFunction = sort["function"].toString();
        g.sortValue = sort["value"].toString();
        g.sortDescending = sort["descending"].toBool();
        g.topN = o["topN"].toInt();
        g.othersName = o["others"].toString(g.othersName);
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
        if ((s.kind == SectionKind::GroupHeader || s.kind == SectionKind::GroupFooter) &&
            (s.group < 1 || s.group > t.groups.size()))
            return fail(QString("Bölümün grubu yok: %1").arg(s.name));
        s.height = o["height"].toInt();
        flagOrFormula(o["suppress"], s.suppress, s.suppressIf);
        s.underlay = o["underlay"].toBool();
        flagOrFormula(o["newPageBefore"], s.newPageBefore, s.newPageBeforeIf);
        flagOrFormula(o["newPageAfter"], s.newPageAfter, s.newPageAfterIf);
        for (const auto& ov : o["objects"].toArray()) {
            ReportObject obj;
            if (!objectFrom(ov.toObject(), defaultFont, obj, message))
                return fail(message);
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
    if (!folders_.contains(folder))
        folders_.append(folder);
}

QStringList TemplateLibrary::names() const
{
    QSet<QString> seen;
    QStringList out;
    for (const auto& folder : folders_) {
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
    QStringList chain;
    auto json = readJson(name, error);
    if (!json)
        return std::nullopt;
    chain.append(name.toLower());
    QJsonObject merged = *json;
    while (merged.contains("extends")) {
        const QString baseName = merged["extends"].toString();
        if (chain.contains(baseName.toLower())) {
            if (error)
                *error = QString("%1: şablon kendini genişletiyor (%2)").arg(name, baseName);
            return std::nullopt;
        }
        chain.append(baseName.toLower());
        auto base = readJson(baseName, error);
        if (!base)
            return std::nullopt;
        QJsonObject derived = merged;
        merged = mergeTemplateJson(*base, derived);
        merged["name"] = derived["name"];
        if (base->contains("extends"))
            merged["extends"] = (*base)["extends"];
        else
            merged.remove("extends");
    }
    return merged;
}

std::optional<Template> TemplateLibrary::load(const QString& name, QString* error) const
{
    const auto json = resolvedJson(name, error);
    if (!json)
        return std::nullopt;
    return templateFromJson(*json, error);
}

namespace {

// Every formula text of a template with a label for messages.
QList<QPair<QString, QString>> formulaTexts(const Template& t)
{
    QList<QPair<QString, QString>> out;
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
            if (o.kind == ObjectKind::Field && o.groupName == 0)
                add(where, o.source);
            add(where + " gizle", o.suppressIf);
            for (const auto& r : o.colorRules)
                add(where + " renk", r.condition);
            for (const auto& b : o.bars)
                add(where + " " + b.label, b.value);
            add(where + " grafik", o.chartValue);
            for (const auto& l : o.links)
                add(where + " " + l.parameter, l.value);
        }
    }
    return out;
}

} // namespace

QStringList lintTemplate(const Template& t, const TemplateLibrary& library)
{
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
            if (o.kind == ObjectKind::Subreport) {
                QString error;
                const auto sub = library.load(o.subreport, &error);
                if (!sub) {
                    problem(error);
                    continue;
                }
                for (const auto& l : o.links)
                    if (!sub->parameter(l.parameter))
                        problem(QString("%1: alt raporda parametre yok: %2").arg(o.name, l.parameter));
                problems.append(lintTemplate(*sub, library));
            }
        }
    }
    return problems;
}

QStringList missingNames(const Template& t, const QStringList& names)
{
    QStringList missing;
    for (const QString& name : names)
        if (!t.section(name) && !t.object(name) && !missing.contains(name))
            missing.append(name);
    return missing;
}

} // namespace kuta::report
