// The lists area of the main window: the one place where its panes and the report
// previews they open are kept for the host's life. Every list button, card button,
// graph and all-exams command opens its preview here by name; the preview's member
// row comes from the report framework's registry (reports::previewMembers()). A name
// that has no member row yet says app::NotReadyText.
//
// Contract:
//  - of(host) gives the host's one area, made on first use as a child of the host's
//    owner window, so that it lives exactly as long as the main window.
//  - showPreview(name, type) emits previewRequested(name) first (tests and the status
//    of a pane hear every request); a name without a member row says app::NotReadyText
//    and shows nothing. Otherwise it shows the member's window for the exam type
//    (its exam number, details, the sort and layout settings of that moment), or
//    brings an open one to the front. With busy set the hourglass shows while a window
//    loads; the window itself is never waited for. With an owner the preview is modal
//    over it (a window that opens lists over itself, such as the LYS and TANI list
//    windows); without one it stands beside the main window.
//  - previewContext(state, type) is what a preview of that type reads.
#pragma once

#include "app/examtype.h"
#include "reports/reportpreview.h"

#include <QObject>
#include <QPointer>

#include <map>

namespace kuta::app {
class AppState;
class Host;
} // namespace kuta::app

namespace kuta::lists {

reports::PreviewContext previewContext(app::AppState& state, app::ExamType type);

// The member row of a preview name, or null when none is registered yet.
const reports::PreviewMember* findPreviewMember(const QString& name);
// True when a preview of that name, or a report template of that name (the lists
// written to a file), is built.
bool isBuilt(const QString& name);
// Says app::NotReadyText over `parent` unless every name is built; true when it said so.
bool sayNotReady(QWidget* parent, const QStringList& names);

class ListsArea : public QObject
{
    Q_OBJECT
public:
    static ListsArea& of(app::Host& host);

    app::Host& host() const { return host_; }

    // The window shown, or null (no member of that name, or its load refused).
    reports::ReportPreview* showPreview(const QString& name, app::ExamType type, bool busy = false,
                                        QWidget* owner = nullptr);
    // The same with a context of the caller's own (a preview of another exam than the
    // type's current one).
    reports::ReportPreview* showPreview(const QString& name, const reports::PreviewContext& context,
                                        bool busy = false, QWidget* owner = nullptr);
    reports::ReportPreviews& previews() { return previews_; }

    // The area's panes by their objectName (Frame3, Frame7, Frame9, Frame19, Frame4).
    QWidget* pane(const QString& name) const;
    void addPane(QWidget* pane);

signals:
    void previewRequested(const QString& name);

private:
    explicit ListsArea(app::Host& host);

    app::Host& host_;
    reports::ReportPreviews previews_;
    std::map<QString, QPointer<QWidget>> panes_;
};

} // namespace kuta::lists
