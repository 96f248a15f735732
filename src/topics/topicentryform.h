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

#include "topics/entrywindow.h"

namespace kuta::topics {

class TopicEntryForm : public EntryWindow
{
    Q_OBJECT
public:
    TopicEntryForm(app::AppState& state, const EntryMember& member, QWidget* parent = nullptr);
    ~TopicEntryForm() override;

    QComboBox* subjectBox() const { return combo2_; }

    // The user chooses a subject or a booklet.
    void chooseSubject(const QString& subject);
    void chooseBooklet(const QString& booklet);
    bool save() override;
    void clearBoxes() override;
    QStringList enteredCodes() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void bookletChosen() override { showStoredTopics(); }

private:
    void build();
    void fillSubjectTopicLists();
    void showStoredTopics();
    void refreshSaveImage();

    std::vector<TopicChoice> topics_;
    QComboBox* combo2_ = nullptr;
};

} // namespace kuta::topics
