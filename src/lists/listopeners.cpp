#include "lists/listopeners.h"

#include "app/appstate.h"
#include "app/host.h"
#include "lists/crossexam.h"
#include "lists/detailcard.h"
#include "lists/listpanes.h"
#include "lists/listsarea.h"
#include "lists/lyskarneler.h"
#include "lists/tanilist.h"
#include "platform/ui/dialogs.h"

namespace kuta::lists {

namespace {

using app::ExamType;

// The graph commands: the preview each opens per exam type (Fen and SBS alike); a type
// not listed opens nothing. A graph over all exams of the type draws the cross-exam
// table, which it gathers first as the all-exams lists do, so that it never draws what
// an older gathering left (or nothing, before the first).
struct GraphRow
{
    QString command;
    QList<QPair<ExamType, QString>> previews;
    bool allExams;
};

const QList<GraphRow>& graphTable()
{
    static const QList<GraphRow> rows{
        {app::opener::pugrgraf,
         {{ExamType::Oss, "preToplam"},
          {ExamType::Fen, "preToplamF"},
          {ExamType::Sbs, "preToplamF"},
          {ExamType::Ygs, "preToplamYGS"},
          {ExamType::Dbs, "preToplamD"}},
         false},
        {app::opener::degrgraf,
         {{ExamType::Oss, "preGenel"},
          {ExamType::Fen, "preGenelF"},
          {ExamType::Sbs, "preGenelF"},
          {ExamType::Ygs, "preGenelYGS"}},
         false},
        {app::opener::DersGraf,
         {{ExamType::Fen, "preGenelF2"}, {ExamType::Sbs, "preGenelF2"}, {ExamType::Ygs, "preGenelYGS2"}},
         true},
    };
    return rows;
}

const GraphRow* graphRow(const QString& command)
{
    for (const GraphRow& row : graphTable())
        if (row.command == command)
            return &row;
    return nullptr;
}

void showGraph(app::Host& host, const QString& command)
{
    host.setStatusText(QString());
    const ExamType type = host.state().checkedExamType;
    const QString preview = graphPreview(command, type);
    if (preview.isEmpty())
        return;
    if (graphRow(command)->allExams) { // a command with a preview has its row
        if (sayNotReady(host.owner(), {preview}))
            return; // the table is gathered only for a graph that can draw it
        const GatherResult gathered = gatherForDisplay(host, type);
        if (gathered.outcome == GatherResult::Failed)
            return;
        if (gathered.rows == 0) {
            ui::msgBox(host.owner(), kNoExamForGraphText);
            return;
        }
    }
    ListsArea::of(host).showPreview(preview, type);
}

} // namespace

QString graphPreview(const QString& command, ExamType type)
{
    if (const GraphRow* row = graphRow(command))
        for (const auto& [t, preview] : row->previews)
            if (t == type)
                return preview;
    return {};
}

QStringList namedPreviews()
{
    QStringList names;
    for (ListPaneSpec (*pane)() : {ossListPane, fenListPane, dbsListPane, ygsListPane})
        for (const ListButton& b : pane().buttons)
            names << b.groupPreview << b.preview << b.needs;
    for (const TaniButton& b : taniButtons())
        for (const char* preview : b.previews)
            names << QString::fromLatin1(preview);
    for (const app::ExamType type : app::allExamTypes()) {
        for (const GraphRow& row : graphTable())
            names << graphPreview(row.command, type);
        names << allExamsPreview(type, false) << allExamsPreview(type, true);
        // The LYS window's lists and card.
        for (const QString& list : app::info(type).lysListPreviews)
            names << list;
        names << app::info(type).lysCardPreview;
    }
    names.removeAll(QString());
    names.removeDuplicates();
    return names;
}

void registerListOpeners(app::OpenerRegistry& openers)
{
    openers.set(app::opener::ShowLists, ShowLists);
    openers.set(kLysKarneler, openLysKarneler);
    openers.set(app::opener::ShowDetailedReportCard, ShowDetailedReportCard);
    for (const GraphRow& row : graphTable()) {
        const QString command = row.command;
        openers.set(command, [command](app::Host& host) { showGraph(host, command); });
    }
    openers.set(app::info(app::ExamType::Tani).listsPane, ShowTaniListe);
    openers.set(app::opener::ogrbaztum, StudentBasedAllExams);
    openers.set(app::opener::grbbaz_tum, GroupBasedAllExams);
}

} // namespace kuta::lists
