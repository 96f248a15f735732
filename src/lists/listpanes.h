// The list panes of the "Listeler" work area: ÖSS (Frame3), Fen/SBS (Frame7), DBS
// (Frame9) and YGS (Frame19). One class serves all four; a pane's member table says
// what differs: its sort combo, its buttons (name, caption, busy pointer, sort step,
// list layout mode, the group and the plain preview) and the buttons with a behaviour
// of their own (exports, the card offsets, the second DBS exam).
//
// A button whose preview (or whose action's preview or report) is not built yet says
// app::NotReadyText and changes nothing. Otherwise it runs, each step only where its
// row says so: the pane's sort-key procedure
// over the sort combo into the shared sort state, the list layout mode, then its own
// action or the preview by name (the group variant when the order runs within groups),
// through the lists area (listsarea.h). The pane holds the navigation panels locked
// from open() until its close button.
#pragma once

#include "app/examtype.h"
#include "app/host.h"
#include "app/sortorder.h"
#include "platform/ui/busy.h"

#include <QGroupBox>

#include <functional>
#include <optional>

class QComboBox;
class QPushButton;

namespace kuta::app {
class AppState;
class Host;
} // namespace kuta::app

namespace kuta::lists {

class ListPane;

struct ListButton
{
    QString name;    // "Command3", "Command88(0)"
    QString caption; // with its access key
    bool busy = false;
    bool sort = true;
    int layoutMode = -1;                   // ListLayoutMode set by the button; -1 leaves it
    QString groupPreview;                  // shown when the chosen order runs within groups
    QString preview;                       // shown otherwise; both empty: no preview
    std::function<void(ListPane&)> action; // a behaviour of its own, after the sort step
    QStringList needs;                     // the previews or reports the action opens
    int span = 1;                          // columns of the pane's grid it takes
};

struct ListPaneSpec
{
    QString name; // Frame3, Frame7, Frame9, Frame19
    app::ExamType type = app::ExamType::None;
    app::SortPane sort = app::SortPane::Oss;
    QString comboName;
    std::optional<app::WorkPane> role; // the role the host knows the pane by
    int columns = 3;
    int buttonWidth = 3255; // twips
    QList<ListButton> buttons;
    // Further controls of the pane, made after the buttons.
    std::function<void(ListPane&)> extras;
    int extraHeight = 0; // twips the extras take below the buttons
};

// The member tables of the four panes.
ListPaneSpec ossListPane();
ListPaneSpec fenListPane();
ListPaneSpec dbsListPane();
ListPaneSpec ygsListPane();
// The pane whose objectName is `name`; an empty spec for another name.
ListPaneSpec listPaneSpec(const QString& name);

class ListPane : public QGroupBox
{
    Q_OBJECT
public:
    ListPane(app::Host& host, ListPaneSpec spec);

    // ShowLists: locks the panels and shows the pane at Left 60 of the work area.
    void open();
    // "&Kapat": unlocks the panels and hides the pane.
    void closePane();
    // Runs the button of that name as its click does.
    void press(const QString& buttonName);

    // The pane's sort-key procedure over the sort combo's text.
    void applySort();

    app::Host& host() const { return host_; }
    app::AppState& state() const;
    const ListPaneSpec& spec() const { return spec_; }
    QComboBox* sortCombo() const { return combo_; }
    QPushButton* button(const QString& name) const;
    // The top of the space below the buttons, for the extras (twips).
    int extrasTop() const { return extrasTop_; }

    // Opens a document with the desktop's default program (a workbook written for the
    // user); tests replace it.
    std::function<bool(const QString& path)> openDocument;

private:
    void run(const ListButton& button);

    app::Host& host_;
    ListPaneSpec spec_;
    QComboBox* combo_ = nullptr;
    int extrasTop_ = 0;
    ui::PanelHold panels_;
};

class ListsArea;
// The sort-key procedure of the type's list pane over its sort combo; a pane not made
// yet gives its first text ("Adı Soyadı").
void applyListPaneSort(ListsArea& area, app::ExamType type);

// ShowLists: the checked type's pane (made on first use) or its window's opener.
void ShowLists(app::Host& host);

} // namespace kuta::lists
