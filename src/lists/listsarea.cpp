/*
 * Keeps the host's one lists area and opens report previews by name through it. previewContext
 * snapshots an exam type's number, details, question counts and the shared list settings into the
 * values a preview template prints. findPreviewMember and isBuilt look names up in the preview
 * registry and the template library, and sayNotReady turns a missing name into the not-ready
 * message. ListsArea hangs off the host's owner window, where of() finds it again by objectName,
 * and it keeps the open previews and a name-keyed map of its panes.
 */
#include "lists/listsarea.h"

#include "app/appstate.h"
#include "app/host.h"
#include "app/openers.h"
#include "platform/report/template.h"
#include "platform/ui/busy.h"
#include "platform/ui/dialogs.h"
#include "reports/members.h"

#include <QWidget>

namespace kuta::lists {

reports::PreviewContext previewContext(app::AppState& state, app::ExamType type)
{
    // Every plain value below is copied now, so a preview shows the exam and sort settings as they
    // stand when it is requested.
    const app::ExamContext& exam = state.exam(type);
    reports::PreviewContext c;
    c.folder = state.programFolder;
    c.examNumber = exam.examNo;
    c.sortIndexName = state.lists.sort.indexName;
    c.sortCaption = state.lists.sort.caption;
    c.institution = exam.details.institutionName;
    c.examDate = exam.details.examDate;
    app::AppState* s = &state;
    // Both callbacks capture the state's address and read it on each call, so the logo setting and
    // layout mode are taken when the preview asks for them, not when the context is built.
    c.logoOnLists = [s] { return s->settings.LogoOnLists ? 1 : 0; };
    c.listLayoutMode = [s] { return s->lists.ListLayoutMode; };
    // The shared values the templates print, by the program's names.
    const app::QuestionCounts& n = exam.details.counts;
    // Each pair gives a template key by appending "QuestionCount" to the name, e.g. "Math" becomes
    // "MathQuestionCount" holding n.Math.
    const std::pair<const char*, const QString*> counts[] = {
        {"Math", &n.Math},           {"Geometry", &n.Geometry},     {"Physics", &n.Physics},
        {"Chemistry", &n.Chemistry}, {"Turkish", &n.Turkish},       {"History", &n.History},
        {"Geography", &n.Geography}, {"Science", &n.Science},       {"Social", &n.Social},
        {"Verbal1", &n.Verbal1},     {"Numeric1", &n.Numeric1},     {"Math2", &n.Math2},
        {"Geometry2", &n.Geometry2}, {"Physics2", &n.Physics2},     {"Chemistry2", &n.Chemistry2},
        {"Turkish2", &n.Turkish2},   {"Geography2", &n.Geography2}, {"Psychology2", &n.Psychology2},
        {"History2", &n.History2},   {"Ucog2", &n.Ucog2},           {"Sociology2", &n.Sociology2},
        {"Verbal2", &n.Verbal2},     {"Biology", &n.Biology},       {"Philosophy", &n.Philosophy},
        {"English", &n.English},     {"Literature", &n.Literature}, {"Biology2", &n.Biology2},
        {"Logic2", &n.Logic2},       {"Numeric2", &n.Numeric2}};
    for (const auto& [name, value] : counts)
        c.values.insert(QLatin1String(name) + QLatin1String("QuestionCount"), *value);
    c.values.insert(QStringLiteral("LessonName"), state.lists.CourseListSubject);
    c.values.insert(QStringLiteral("CourseTitle"), exam.details.courseTitle);
    c.values.insert(QStringLiteral("ExamDescription"), exam.details.description);
    c.values.insert(QStringLiteral("QuestionCount"), exam.details.dbsQuestionCount);
    c.values.insert(QStringLiteral("SecondDbsExamNo"), state.lists.SecondDbsExamNo);
    c.values.insert(QStringLiteral("ListTitlePrefix"), state.lists.ListTitlePrefix);
    // The print offsets of the pre-printed cards (twips), as karne.ini last gave them.
    c.values.insert(QStringLiteral("CardTopOffset"), QString::number(state.lists.CardTopOffset));
    c.values.insert(QStringLiteral("CardLeftOffset"), QString::number(state.lists.CardLeftOffset));
    c.values.insert(QStringLiteral("CardSecondOffset"), QString::number(state.lists.CardSecondOffset));
    c.values.insert(QStringLiteral("MixedBookletOrder"), state.analysis.MixedBookletOrder);
    c.values.insert(QStringLiteral("ExamType"), app::info(type).itemName);
    c.values.insert(QStringLiteral("DbsQuestionCount"), exam.details.dbsQuestionCount);
    // The exams linked in the companion-exam picker, for the LYS cards.
    c.values.insert(QStringLiteral("LinkedYgsExamNo"), state.linked.LinkedYgsExamNo);
    // Keys LinkedLys1ExamNo..LinkedLys4ExamNo read elements 0..3 of the linked array.
    for (int k = 1; k <= 4; ++k)
        c.values.insert(QStringLiteral("LinkedLys%1ExamNo").arg(k),
                        state.linked.LinkedLysExamNo[size_t(k - 1)]);
    for (int k = 1; k <= 3; ++k) {
        c.values.insert(QStringLiteral("DetailCardExamNo%1").arg(k),
                        state.lists.DetailCardExamNos[size_t(k)]);
        c.values.insert(QStringLiteral("DetailCardExamDate%1").arg(k),
                        state.lists.DetailCardExamDates[size_t(k)]);
    }
    return c;
}

const reports::PreviewMember* findPreviewMember(const QString& name)
{
    // Built once on the first call and kept for the program's life, so the returned pointers stay
    // valid; with two rows of one name the first wins.
    static const QList<reports::PreviewMember> members = reports::previewMembers();
    for (const reports::PreviewMember& m : members)
        if (m.name == name)
            return &m;
    return nullptr;
}

bool isBuilt(const QString& name)
{
    // A name counts as built when either a preview row or a report template of that name exists,
    // so file-only lists pass without a preview window.
    return findPreviewMember(name) || report::TemplateLibrary().names().contains(name);
}

bool sayNotReady(QWidget* parent, const QStringList& names)
{
    for (const QString& name : names)
        if (!name.isEmpty() && !isBuilt(name)) {
            ui::msgBox(parent, app::NotReadyText);
            return true;
        }
    return false;
}

// Parenting to the owner window makes Qt delete the area with it; the objectName is what of()
// searches for.
ListsArea::ListsArea(app::Host& host) : QObject(host.owner()), host_(host)
{
    setObjectName(QStringLiteral("ListsArea"));
}

ListsArea& ListsArea::of(app::Host& host)
{
    // Only direct children of the owner are searched, so the area must stay parented there for
    // this lookup to find it rather than make a second one.
    auto* area = host.owner()->findChild<ListsArea*>(QStringLiteral("ListsArea"), Qt::FindDirectChildrenOnly);
    return area ? *area : *new ListsArea(host);
}

reports::ReportPreview* ListsArea::showPreview(const QString& name, app::ExamType type, bool busy,
                                               QWidget* owner)
{
    return showPreview(name, previewContext(host_.state(), type), busy, owner);
}

reports::ReportPreview* ListsArea::showPreview(const QString& name, const reports::PreviewContext& context,
                                               bool busy, QWidget* owner)
{
    // Emitted before the lookup, so listeners hear requests for names that then show only the
    // not-ready message.
    emit previewRequested(name);
    const reports::PreviewMember* member = findPreviewMember(name);
    if (!member) {
        ui::msgBox(owner ? owner : host_.owner(), app::NotReadyText);
        return nullptr;
    }
    // The optional busy cursor lives until this function returns, covering only the window's load
    // in previews_.show.
    std::optional<ui::BusyCursor> cursor;
    if (busy)
        cursor.emplace();
    return previews_.show(*member, context, owner);
}

QWidget* ListsArea::pane(const QString& name) const
{
    const auto it = panes_.find(name);
    // The QPointer turns null once its pane is destroyed, so a deleted pane reads as null while
    // its key stays in the map.
    return it == panes_.end() ? nullptr : it->second.data();
}

void ListsArea::addPane(QWidget* pane)
{
    // Keyed by the objectName the pane has now; a second pane of the same name replaces the first.
    panes_[pane->objectName()] = pane;
}

} // namespace kuta::lists
