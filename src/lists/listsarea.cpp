#include "lists/listsarea.h"

#include "app/appstate.h"
#include "app/host.h"
#include "platform/ui/busy.h"
#include "reports/members.h"

#include <QWidget>

namespace kuta::lists {

reports::PreviewContext previewContext(app::AppState& state, app::ExamType type)
{
    const app::ExamContext& exam = state.exam(type);
    reports::PreviewContext c;
    c.folder = state.programFolder;
    c.examNumber = exam.examNo;
    c.sortIndexName = state.lists.sort.indexName;
    c.sortCaption = state.lists.sort.caption;
    c.institution = exam.details.institutionName;
    c.examDate = exam.details.examDate;
    app::AppState* s = &state;
    c.logoOnLists = [s] { return s->settings.LogoOnLists ? 1 : 0; };
    c.listLayoutMode = [s] { return s->lists.ListLayoutMode; };
    return c;
}

const reports::PreviewMember* findPreviewMember(const QString& name)
{
    static const QList<reports::PreviewMember> members = reports::previewMembers();
    for (const reports::PreviewMember& m : members)
        if (m.name == name)
            return &m;
    return nullptr;
}

ListsArea::ListsArea(app::Host& host) : QObject(host.owner()), host_(host)
{
    setObjectName(QStringLiteral("ListsArea"));
}

ListsArea& ListsArea::of(app::Host& host)
{
    auto* area = host.owner()->findChild<ListsArea*>(QStringLiteral("ListsArea"), Qt::FindDirectChildrenOnly);
    return area ? *area : *new ListsArea(host);
}

reports::ReportPreview* ListsArea::showPreview(const QString& name, app::ExamType type, bool busy)
{
    emit previewRequested(name);
    const reports::PreviewMember* member = findPreviewMember(name);
    if (!member)
        return nullptr;
    std::optional<ui::BusyCursor> cursor;
    if (busy)
        cursor.emplace();
    return previews_.show(*member, previewContext(host_.state(), type));
}

QWidget* ListsArea::pane(const QString& name) const
{
    const auto it = panes_.find(name);
    return it == panes_.end() ? nullptr : it->second.data();
}

void ListsArea::addPane(QWidget* pane)
{
    panes_[pane->objectName()] = pane;
}

} // namespace kuta::lists
