// The answer-key panes of the main window's work area (ÖSS Frame1(0), YGS Frame23,
// Fen/SBS Frame6, DBS Frame8), and the panel of the key windows (keywindow.h): one
// class configured by the member row. A pane shows the key boxes of one booklet of
// the current exam over a hidden data control on the key table; its booklet list
// loads, "Kay&det" checks and stores, the exit hides it (a window's panel: closes
// the window) and unlocks the navigation panels. Unsaved typing is never dropped
// without a question. A box's grid icon opens the key-entry grid for that box and
// puts a sent key into it.
#pragma once

#include "keys/keystore.h"
#include "platform/ui/busy.h"
#include "platform/ui/controls.h"
#include "platform/ui/keybox.h"

#include <QFrame>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kuta::app {
class Host;
}
namespace kuta::ui {
class DataControl;
}

namespace kuta::keys {

class KeyPane : public QFrame
{
    Q_OBJECT
public:
    // `parent`: the key window holding the panel; none for a work-area pane.
    KeyPane(app::Host& host, const KeyPaneSpec& spec, QWidget* parent = nullptr);

    const KeyPaneSpec& spec() const { return spec_; }
    // Opens the pane on the current exam, which it keeps until it is opened again:
    // locks the panels, shows the pane at the top of the work area, adds the exam's
    // key row when it is missing (a window's panel leaves that to the first save)
    // and shows booklet A. Nothing happens while the type has no current exam.
    void open();
    // Selects and loads a booklet, asking first when the boxes hold unsaved typing.
    // False when the user kept the typing.
    bool selectBooklet(const QString& booklet);
    void save();
    // The exit; false when the user kept the unsaved typing and the pane stays.
    bool exit();
    // Opens the key-entry grid for a box of the spec; a sent key goes into the box.
    void openGrid(const KeyBoxSpec& box);
    // The exam whose key is shown (fixed by open()).
    const QString& examNo() const { return examNo_; }
    // True when a box differs from what was loaded or saved.
    bool hasUnsavedTyping() const;

    QLineEdit* box(int index) const { return txtFields_.at(index); }
    QComboBox* combo() const { return combo_; }
    ui::DataControl* dataControl() const { return data_; }

private:
    void build();
    void buildPreparedKeys();
    bool inWindow() const { return !spec_.windowCaption.isEmpty(); }
    QString gridTitle(const KeyBoxSpec& box) const;
    QStringList boxTexts() const;
    void showTexts(const QStringList& texts);
    bool askDiscard();
    void storePrepared();
    void takePrepared();
    bool askOverwrite();

    app::Host& host_;
    const KeyPaneSpec& spec_;
    ui::DataControl* data_ = nullptr;
    QComboBox* combo_ = nullptr;
    QString examNo_;     // the exam opened
    QString shown_;      // the booklet on show; empty before the first pick
    QStringList loaded_; // the box texts as loaded or saved
    ui::ControlArray<QLineEdit> txtFields_{QStringLiteral("txtFields")}; // key boxes (ui::KeyBox)
    ui::PanelHold hold_; // the navigation panels stay locked while the pane is open
    ui::ControlArray<QLineEdit> text2_{QStringLiteral("Text2")};
};

// The pane of a spec in the host's window, made (and registered) on first use.
KeyPane* keyPane(app::Host& host, const KeyPaneSpec& spec);

} // namespace kuta::keys
