/*
 * Checks a preview member against its template and the schema catalogue, and checks rendered pages
 * for layout faults. lintPreviewMember splits a member with template choices into one member per
 * choice and lints each. For a single template it loads that template, runs the template lint, and
 * tests each bound table against the report's tables and the catalogue layout. The page passes
 * scan the rendered draw items. lookAtGroupPages maps each item to its section by lower-cased
 * name, uses bodyOf to get each page's body sorted by top, and appends keptGroupsSplit's messages.
 * Every function collects messages instead of stopping at the first fault.
 */
#include "reports/previewlint.h"

#include "db/layouts.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>
#include <optional>

namespace kuta::reports {

namespace {

// Maps a preview database to its catalogue kind. The trailing nullopt covers values outside the
// three enumerators, and lintPreviewMember reports such a table as missing from the catalogue.
std::optional<db::DbKind> catalogueOf(PreviewDb db)
{
    switch (db) {
    case PreviewDb::Main: return db::DbKind::Main;
    case PreviewDb::Dbs: return db::DbKind::Dbs;
    case PreviewDb::Guidance: return db::DbKind::Guidance;
    }
    return std::nullopt;
}

// A page's body from its top: the items of the sections between page header and page
// footer with their sections, and where its page footer begins.
struct PageBody
{
    // Filled in draw order, then sorted by top in bodyOf.
    std::vector<std::pair<const report::DrawItem*, const report::Section*>> items;
    // Starts at the bottom margin line and only moves up, to the highest page footer item's top.
    int footerTop = 0;
};

// Items whose section sectionOf cannot find are dropped. Page and report header items are left out
// of the body.
template <typename SectionOf>
PageBody bodyOf(const report::RenderedReport& pages, int p, const SectionOf& sectionOf)
{
    using report::SectionKind;
    PageBody body;
    // Example: pageHeight 16838 with a bottom margin of 1440 gives 15398, unless a page footer
    // item starts higher.
    body.footerTop = pages.pageHeight - pages.margins.bottom();
    for (const report::DrawItem& item : pages.pages[p].items) {
        const report::Section* s = sectionOf(item);
        if (!s)
            continue;
        if (s->kind == SectionKind::PageFooter)
            body.footerTop = std::min(body.footerTop, item.rect.top());
        else if (s->kind != SectionKind::PageHeader && s->kind != SectionKind::ReportHeader)
            body.items.emplace_back(&item, s);
    }
    // A stable sort keeps draw order among items with equal tops, so the band grouping in
    // keptGroupsSplit sees them in that order.
    std::stable_sort(body.items.begin(), body.items.end(),
                     [](const auto& a, const auto& b) { return a.first->rect.top() < b.first->rect.top(); });
    return body;
}

// The groups kept together (their header marked so) that print over two pages or more
// though they take no more than a page's room: one message each. A group's printing runs
// from its header to the next header of its level or an outer one, or to its own footer;
// a header repeated at the top of the next page (the same texts) goes on with it.
template <typename SectionOf>
QStringList keptGroupsSplit(const report::Template& design, const report::RenderedReport& pages,
                            const SectionOf& sectionOf)
{
    using report::SectionKind;
    QStringList problems;
    // Levels are 1-based like Section::group, so groups[level - 1] is the level's definition.
    for (int level = 1; level <= design.groups.size(); ++level) {
        // Only levels with a header marked keepTogether are checked.
        if (std::none_of(design.sections.begin(), design.sections.end(), [&](const report::Section& s) {
                return s.kind == SectionKind::GroupHeader && s.group == level && s.keepTogether;
            }))
            continue;
        // One group's printing while it is open: the top and bottom it covers on each page, and
        // each page's room when first touched.
        struct Printing
        {
            QString heading;
            std::map<int, std::pair<int, int>> spans; // page: top, bottom
            std::map<int, int> room;                  // page: from its body's top to its footer
        };
        std::optional<Printing> open;
        // Ends the open printing. It reports only when the printing covers two or more pages and
        // the heights summed over pages fit the room of its second page. Example: page index 3
        // covers 12000–15000 and page index 4 covers 1500–2500, a total of 4000. If page 4's room
        // is 13000, the message names page 4, the 1-based number of the first page.
        const auto close = [&] {
            if (!open)
                return;
            // Copied first because reset destroys the held object.
            const Printing printing = *open;
            open.reset();
            if (printing.spans.size() < 2)
                return;
            int height = 0;
            for (const auto& [page, span] : printing.spans)
                height += span.second - span.first;
            // The map is ordered by page, so std::next(begin) is the second page. Its room already
            // excludes headers repeated for groups going on.
            if (height <= printing.room.at(std::next(printing.spans.begin())->first)) {
                const report::GroupDef& g = design.groups[level - 1];
                problems.append(QString("%1: sayfa %2, %3 grubu (%4.%5) \"%6\" bölündü; bir sayfaya sığardı")
                                    .arg(design.name)
                                    .arg(printing.spans.begin()->first + 1)
                                    .arg(level)
                                    .arg(g.alias, g.field, printing.heading));
            }
        };
        // Kept across pages, so a header repeated at the next page's top can be matched by its
        // texts.
        QHash<int, QString> headings; // the texts of the last header printed, by level
        for (int p = 0; p < pages.pages.size(); ++p) {
            const PageBody body = bodyOf(pages, p, sectionOf);
            // The page's bands: runs of items of one section.
            struct Band
            {
                const report::Section* section;
                int top, bottom;
                QStringList texts;
            };
            // Consecutive items of one section form one band. The same section after another one
            // starts a new band.
            std::vector<Band> bands;
            for (const auto& [item, s] : body.items) {
                if (bands.empty() || bands.back().section != s)
                    bands.push_back({s, item->rect.top(), item->rect.top(), {}});
                Band& b = bands.back();
                b.bottom = std::max(b.bottom, item->rect.top() + item->rect.height());
                // Blank texts are skipped, so they do not change the joined text compared across
                // pages.
                if (!item->text.trimmed().isEmpty())
                    b.texts.append(item->text.trimmed());
            }
            // The room of the page's body for a group: below the headers repeated at its top
            // for the groups going on, which a page of its own would repeat too.
            int bodyTop = body.items.empty() ? 0 : body.items.front().first->rect.top();
            // Stays true until the first band that is not a repeated header, so only leading
            // headers count as repeats.
            bool atTop = true;
            for (const Band& b : bands) {
                const report::Section& s = *b.section;
                const QString text = b.texts.join(' ');
                if (s.kind == SectionKind::GroupHeader) {
                    // A leading repeated header with the same texts as the last one printed at its
                    // level continues the group. It neither closes nor opens a printing, and
                    // bodyTop moves below it so the page's room leaves it out.
                    if (atTop && s.repeat && headings.value(s.group) == text) {
                        bodyTop = std::max(bodyTop, b.bottom);
                        continue; // repeated for a group going on
                    }
                    // A header of this level or an outer one ends the open printing; an inner
                    // level's header does not.
                    headings[s.group] = text;
                    if (s.group <= level)
                        close();
                    if (s.group == level)
                        open = Printing{text, {}, {}};
                } else if (s.kind == SectionKind::ReportFooter ||
                           (s.kind == SectionKind::GroupFooter && s.group < level)) {
                    close();
                }
                atTop = false;
                // Bands before the first header of this level belong to no printing.
                if (!open)
                    continue;
                // The first band on a page records that page's room. Repeated headers come first,
                // so bodyTop is already below them.
                auto [span, added] = open->spans.try_emplace(p, b.top, b.bottom);
                if (added)
                    open->room[p] = body.footerTop - bodyTop;
                span->second.first = std::min(span->second.first, b.top);
                span->second.second = std::max(span->second.second, b.bottom);
                // The group's own footer is added to its span before closing it.
                if (s.kind == SectionKind::GroupFooter && s.group == level)
                    close();
            }
        }
        // Closes a group still open at the report's end.
        close();
    }
    return problems;
}

} // namespace

// With choices, each choice lints a copy that uses that choice's template and keeps only the
// tables with no choice or that choice. Their messages are joined, and the member is not linted on
// its own template name.
QStringList lintPreviewMember(const PreviewMember& member, const report::TemplateLibrary& library)
{
    QStringList problems;
    if (!member.templateChoices.isEmpty()) {
        for (const auto& choice : member.templateChoices) {
            PreviewMember one = member;
            one.templateChoices.clear();
            one.templateName = choice.second;
            one.tables.removeIf(
                [&](const PreviewTable& t) { return !t.choice.isEmpty() && t.choice != choice.first; });
            problems += lintPreviewMember(one, library);
        }
        return problems;
    }
    // Prefixes every message with the member's name.
    auto problem = [&](const QString& m) { problems.append(member.name + ": " + m); };
    QString error;
    const auto design = library.load(member.templateName, &error);
    // If the template does not load, only the load error is reported and nothing else is checked.
    if (!design) {
        problem(error);
        return problems;
    }
    for (const QString& p : report::lintTemplate(*design, library))
        problem(p);

    QSet<QString> fed;
    // Report tables are numbered from 1. A table with 0 or less feeds no report table and is
    // skipped.
    for (const PreviewTable& table : member.tables) {
        if (table.reportTable <= 0)
            continue;
        // Label for messages: the table's name, an arrow, the subreport's name if any, and the
        // report table number.
        const QString where = table.name + " → " +
                              (table.subreport.isEmpty() ? QString() : table.subreport + " ") +
                              QString::number(table.reportTable);
        // The template (or subreport template) whose table it feeds.
        std::optional<report::Template> target = design;
        if (!table.subreport.isEmpty()) {
            const report::ReportObject* o = design->object(table.subreport);
            // The subreport must be an object of the template, and of the Subreport kind.
            if (!o || o->kind != report::ObjectKind::Subreport) {
                problem(QString("%1: alt rapor nesnesi yok").arg(where));
                continue;
            }
            // A failed load is silent here because lintTemplate already reported that subreport.
            target = library.load(o->subreport);
            if (!target)
                continue; // the template lint has said why
        }
        // Numbers are 1-based, so a number equal to the size is the last valid table.
        if (table.reportTable > target->tables.size()) {
            problem(QString("%1: raporda bu numarada tablo yok").arg(where));
            continue;
        }
        // The lower-cased subreport name (empty for the main report), '#', and the number. Each
        // further binding of the same report table gets its own message.
        const QString key = table.subreport.toLower() + '#' + QString::number(table.reportTable);
        if (fed.contains(key))
            problem(QString("%1: rapor tablosu iki kez bağlanmış").arg(where));
        fed.insert(key);

        const auto kind = catalogueOf(table.db);
        QString name = table.name;
        // "{no}" stands in the per-exam table names. Replacing it with 1 lets the catalogue lookup
        // find that table's layout.
        name.replace("{no}", "1");
        // Without a catalogue kind there is no layout, and this is reported like a table missing
        // from the catalogue.
        const auto layout = kind ? db::tableLayout(*kind, name) : std::nullopt;
        if (!layout) {
            problem(QString("%1: %2 içinde şema kataloğunda yok").arg(where, databaseFile(table.db)));
            continue;
        }
        QStringList columns;
        for (const auto& f : layout->fields)
            columns.append(f.name);
        const report::TableDef& def = target->tables[table.reportTable - 1];
        // Read below with one entry per field of def; an empty entry means no column feeds that
        // field.
        const QStringList bound = report::boundColumns(def, columns, table.sources);
        for (int i = 0; i < def.fields.size(); ++i)
            if (bound[i].isEmpty())
                problem(QString("%1: %2.%3 alanını besleyen sütun yok")
                            .arg(where, def.alias, def.fields[i].name));
        // Every source column named in the row's binding must be in the layout.
        for (const auto& [field, source] : table.sources)
            if (!layout->field(source))
                problem(QString("%1: bağlamadaki sütun tabloda yok: %2").arg(where, source));
        // "{sort}" names the exam's sort index only at run time, so it is not checked here.
        const QString index = table.index == "{sort}" ? QString() : table.index;
        if (!index.isEmpty() &&
            std::none_of(layout->indexes.begin(), layout->indexes.end(), [&](const dao::Index& x) {
                // Index names are compared case-insensitively.
                return x.name.compare(index, Qt::CaseInsensitive) == 0;
            }))
            problem(QString("%1: dizin yok: %2").arg(where, index));
    }
    // The names the member's texts, logo, layout changes and listed names reach must exist in the
    // template.
    for (const QString& name : report::missingNames(*design, namesUsed(member)))
        problem(QString("kodun eriştiği ad şablonda yok: %1").arg(name));
    return problems;
}

// Only Text and Field items not drawn Whole are kept, with one note per drawn item. A text printed
// on several pages gives several notes, each with a 1-based page.
QList<TextFitNote> textFitNotes(const QString& reportName, const report::RenderedReport& pages)
{
    QList<TextFitNote> notes;
    for (int p = 0; p < pages.pages.size(); ++p)
        for (const report::DrawItem& item : pages.pages[p].items)
            if ((item.kind == report::ItemKind::Text || item.kind == report::ItemKind::Field) &&
                item.fit != report::TextFit::Whole)
                notes.append({reportName, item.name.isEmpty() ? item.section : item.name, item.text, p + 1,
                              item.fit, item.fitScale});
    return notes;
}

// An item passes only when its whole rect lies inside the margin box. Example: pageWidth 11906
// with a right margin of 1134 gives right 10772, so an item at left 1200 with width 9700 ends at
// 10900 and is reported.
QStringList lookAtEdges(const QString& reportName, const report::RenderedReport& pages)
{
    const int left = pages.margins.left(), top = pages.margins.top();
    const int right = pages.pageWidth - pages.margins.right(),
              bottom = pages.pageHeight - pages.margins.bottom();
    QStringList problems;
    QSet<QString> named;
    for (int p = 0; p < pages.pages.size(); ++p)
        for (const report::DrawItem& item : pages.pages[p].items) {
            const QRect& r = item.rect;
            const QString object = item.name.isEmpty() ? item.section : item.name;
            if ((r.left() >= left && r.top() >= top && r.left() + r.width() <= right &&
                 r.top() + r.height() <= bottom) ||
                named.contains(object))
                continue;
            // Keyed by object name, or by section name when the item has none. Each key gets one
            // message, on the first page it crosses a margin, and unnamed items of one section
            // share it.
            named.insert(object);
            problems.append(
                QString("%1: sayfa %2, %3 sayfanın kenar boşluğuna taşıyor (%4, %5, %6 × %7 twip)")
                    .arg(reportName)
                    .arg(p + 1)
                    .arg(object)
                    .arg(r.left())
                    .arg(r.top())
                    .arg(r.width())
                    .arg(r.height()));
        }
    return problems;
}

QStringList lookAtPages(const QString& reportName, const report::RenderedReport& pages)
{
    // Texts that were only shrunk are notes, not problems; only Cut texts are added after the edge
    // messages.
    QStringList problems = lookAtEdges(reportName, pages);
    for (const TextFitNote& note : textFitNotes(reportName, pages))
        if (note.fit == report::TextFit::Cut)
            problems.append(QString("%1: sayfa %2, %3: \"%4\" kutusuna sığmıyor, kesildi")
                                .arg(reportName)
                                .arg(note.page)
                                .arg(note.object, note.text));
    return problems;
}

QStringList lookAtGroupPages(const report::Template& design, const report::RenderedReport& pages)
{
    using report::SectionKind;
    QStringList problems;
    // Item section names are matched case-insensitively through this table.
    QHash<QString, const report::Section*> sections; // by lower-case name
    for (const report::Section& s : design.sections)
        sections.insert(s.name.toLower(), &s);
    const auto sectionOf = [&](const report::DrawItem& item) {
        return sections.value(item.section.toLower());
    };
    // The group levels whose headers print something somewhere in the report.
    QSet<int> printing;
    // Only groups whose header draws something somewhere are expected to head a page they continue
    // on.
    for (const report::Page& page : pages.pages)
        for (const report::DrawItem& item : page.items)
            if (const report::Section* s = sectionOf(item); s && s->kind == SectionKind::GroupHeader)
                printing.insert(s->group);
    // The first Details section in template order.
    const report::Section* details = nullptr;
    for (const report::Section& s : design.sections)
        if (s.kind == SectionKind::Details && !details)
            details = &s;
    const auto name = [&](const report::Section& s) {
        // QList::value gives a default GroupDef when the index is out of range, as for a report
        // footer's group.
        const report::GroupDef& g = design.groups.value(s.group - 1);
        return s.kind == SectionKind::ReportFooter
                   ? QString("rapor sonu %1").arg(s.name)
                   : QString("%1 grubunun (%2.%3) %4 bölümü").arg(s.group).arg(g.alias, g.field, s.name);
    };
    // Starts from the second page, because the first page continues nothing.
    for (int p = 1; p < pages.pages.size(); ++p) {
        const PageBody page = bodyOf(pages, p, sectionOf);
        const auto& body = page.items;
        const int pageFooterTop = page.footerTop;
        if (body.empty())
            continue;
        // The headers at the top of the page, then the first other section.
        QSet<int> headed;
        // headed collects the groups whose headers lead the page. first is the first section after
        // them, or null when the page body is all headers.
        const report::Section* first = nullptr;
        for (const auto& [item, s] : body) {
            if (s->kind != SectionKind::GroupHeader) {
                first = s;
                break;
            }
            headed.insert(s->group);
        }
        if (!first)
            continue;
        int goesOn = 0; // the levels 1 … goesOn go on from the page before
        // Details first means every level goes on. A footer of level n first means levels 1 to n
        // go on. Example: with three groups, a page starting with a level-2 footer needs headers
        // for levels 1 and 2 at its top.
        if (first->kind == SectionKind::Details)
            goesOn = int(design.groups.size());
        else if (first->kind == SectionKind::GroupFooter)
            goesOn = first->group;
        // Only levels that print a header somewhere and lack one at this page's top are reported.
        for (int level = 1; level <= goesOn; ++level)
            if (printing.contains(level) && !headed.contains(level)) {
                const report::GroupDef& g = design.groups[level - 1];
                problems.append(QString("%1: sayfa %2, %3 grubu (%4.%5) başlığı olmadan sürüyor")
                                    .arg(design.name)
                                    .arg(p + 1)
                                    .arg(level)
                                    .arg(g.alias, g.field));
            }
        // Footers alone: nothing but footers (and headers repeated above them) on the page,
        // where the row before them had room too.
        QSet<const report::Section*> footers;
        // Set by any body section that is neither a footer nor a group header.
        bool other = false;
        for (const auto& [item, s] : body) {
            if (s->kind == SectionKind::GroupFooter || s->kind == SectionKind::ReportFooter)
                footers.insert(s);
            else if (s->kind != SectionKind::GroupHeader)
                other = true;
        }
        // A report without printing rows (a chart per group) has no row to take along.
        if (other || footers.isEmpty() || !details || details->suppress || details->height == 0)
            continue;
        // The room the row before them took, as laid out (a card's height is the one typed for
        // it), and the footers' down to their lowest object: their blank rest ends with a page.
        int row = details->height;
        // The last Details band placed on the previous page gives the row height, replacing the
        // template's height.
        for (const report::PlacedBand& band : pages.pages[p - 1].bands)
            if (const report::Section* s = sections.value(band.section.toLower());
                s && s->kind == SectionKind::Details)
                row = band.height;
        // top starts at the page footer and is pulled up by the footer sections' bands and items.
        // bottom is the lowest footer item's bottom.
        int top = pageFooterTop, bottom = 0;
        for (const report::PlacedBand& band : pages.pages[p].bands)
            if (footers.contains(sections.value(band.section.toLower())))
                top = std::min(top, band.top);
        for (const auto& [item, s] : body)
            if (footers.contains(s)) {
                top = std::min(top, item->rect.top());
                bottom = std::max(bottom, item->rect.top() + item->rect.height());
            }
        // Example: top 1500, row 400 and bottom 2300 give 1500 + 400 + 800 = 2700. That fits above
        // a footer top of 15398, so every footer section on the page is reported.
        if (top + row + std::max(0, bottom - top) <= pageFooterTop)
            for (const report::Section* s : footers)
                problems.append(QString("%1: sayfa %2, %3 tek başına; önceki satırla birlikte sığardı")
                                    .arg(design.name)
                                    .arg(p + 1)
                                    .arg(name(*s)));
    }
    return problems + keptGroupsSplit(design, pages, sectionOf);
}

} // namespace kuta::reports
