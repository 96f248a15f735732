// KonuGiris and KonuGirisY "Konu Madde Girişi": the topic of every question of the
// current Fen/SBS or YGS exam, per subject and booklet, one class over the member row
// (entrymembers.h). The question boxes `Combo1(k)` offer the topics of the chosen
// subject; a save writes the codes of all questions into the map column of the subject
// and booklet.
//
// Contract:
//  - At its opening the window shows subject "Türkçe", booklet "A" and the stored topics.
//    A subject change refills the boxes and shows that subject's stored topics; a
//    booklet change shows the stored topics of every question that has a row (before the
//    first save the boxes keep what they show).
//  - A box that gets the focus takes the topic of the box above it, when that one has a
//    topic; the space bar empties a box. "Kaydet" (Image8) is hidden at the opening and
//    whenever a box is left or used with no box holding a topic; "Temizle" leaves it as
//    it is, so a following "Kaydet" stores blanks.
//  - "Kaydedildi" shows only when every question was written; otherwise a message says
//    why and nothing is written.
//  - The panels stay locked (holdPanels) until the window closes.
#pragma once

#include "app/appstate.h"
#include "platform/ui/busy.h"
#include "platform/ui/controls.h"
#include "topics/entrymembers.h"

#include <QComboBox>
#include <QWidget>

class QLabel;

namespace kuta::topics {

class TopicEntryForm : public QWidget
{
    Q_OBJECT
public:
    TopicEntryForm(app::AppState& state, const EntryMember& member, QWidget* parent = nullptr);
    ~TopicEntryForm() override;

    const EntryMember& member() const { return member_; }
    void holdPanels(ui::PanelLock& lock) { panels_ = ui::PanelHold(lock); }

    QComboBox* subjectBox() const { return combo2_; }
    QComboBox* bookletBox() const { return combo3_; }
    QComboBox* box(int k) const { return boxes_.at(k); }
    QLabel* saveImage() const { return image8_; }
    QLabel* status() const { return label4_; }

    // The user chooses a subject or a booklet.
    void chooseSubject(const QString& subject);
    void chooseBooklet(const QString& booklet);
    bool save();       // "Kaydet"
    void clearBoxes(); // "Temizle"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void fillSubjectTopicLists();
    void showStoredTopics();
    void refreshSaveImage();

    app::AppState& state_;
    const EntryMember& member_;
    std::vector<TopicChoice> topics_;
    ui::PanelHold panels_;
    QComboBox* combo2_ = nullptr;
    QComboBox* combo3_ = nullptr;
    ui::ControlArray<QComboBox> boxes_;
    QLabel* image8_ = nullptr;
    QLabel* label4_ = nullptr;
};

} // namespace kuta::topics
