// What the question-topic entry windows (TopicEntryForm, DbsTopicEntryForm) share: the
// member row, the panels held until the window closes, the booklet box `Combo3`, the
// topic boxes `Combo1(k)`, the commands "Kaydet (F2)" (Image8), "Temizle (Esc)"
// (Image9) and "Çıkış (F10)" (Image1) with the status line `Label4`, and the reading and
// writing of the map column of a subject and the booklet chosen.
#pragma once

#include "app/appstate.h"
#include "platform/ui/busy.h"
#include "platform/ui/controls.h"
#include "topics/entrymembers.h"

#include <QComboBox>
#include <QWidget>

class QLabel;

namespace kuta::topics {

class EntryWindow : public QWidget
{
    Q_OBJECT
public:
    EntryWindow(app::AppState& state, const EntryMember& member, QWidget* parent);
    ~EntryWindow() override;

    const EntryMember& member() const { return member_; }
    void holdPanels(ui::PanelLock& lock) { panels_ = ui::PanelHold(lock); }

    QComboBox* bookletBox() const { return combo3_; }
    QComboBox* box(int k) const { return boxes_.at(k); }
    QLabel* saveImage() const { return image8_; }
    QLabel* status() const { return label4_; }

    virtual bool save() = 0;       // "Kaydet"
    virtual void clearBoxes() = 0; // "Temizle"
    // The codes the boxes hold now, one per question.
    virtual QStringList enteredCodes() const = 0;
    // True when the boxes differ from what was last loaded or saved.
    bool hasUnsavedChanges() const { return enteredCodes() != savedCodes_; }

protected:
    // Twips of the commands and the status line.
    struct CommandPlaces
    {
        QPoint save, clear, exit, status;
        int statusWidth = 0;
    };
    void addBookletBox(int left, int top);
    void addCommands(const CommandPlaces& places);
    // The stored codes of the subject's column for the booklet chosen.
    MapColumnLoad loadColumn(const QString& subject) const;
    // Writes the codes into the subject's column for the booklet chosen: "Kaydedildi"
    // when every question was written, else a message and nothing written.
    bool saveColumn(const QString& subject, const QStringList& codes);
    virtual void bookletChosen() = 0;
    // What the boxes hold now is what the table holds.
    void markSaved() { savedCodes_ = enteredCodes(); }

    // F2 saves as "Kaydet (F2)" does while it is shown; F10 closes.
    void keyPressEvent(QKeyEvent* event) override;
    // The same for a key event of a box the window watches: true (handled) for F2 and F10.
    bool commandKey(QEvent* event);
    // Closing with unsaved entries asks "Değişiklikler kaydedilsin mi?".
    void closeEvent(QCloseEvent* event) override;

    app::AppState& state_;
    const EntryMember& member_;
    ui::PanelHold panels_;
    QComboBox* combo3_ = nullptr;
    ui::ControlArray<QComboBox> boxes_;
    QLabel* image8_ = nullptr;
    QLabel* label4_ = nullptr;
    QStringList savedCodes_;
};

} // namespace kuta::topics
