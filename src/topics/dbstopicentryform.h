// KonuDBS "Konu Bilgi Girişi": the topic of each of the 120 questions of the current
// DBS exam, one booklet at a time. Twenty rows of boxes `Combo1(j)` scroll over the
// questions (VScroll1: the first question shown, 1..101); every box offers every topic
// of the DBS code list. The working list holds one code per question, so scrolling loses
// nothing; a save writes the whole list into the booklet's map column.
//
// Contract:
//  - At its opening booklet "A" is chosen and its stored topics loaded; choosing another
//    booklet reloads every question that has a row (before the first save the list keeps
//    what it holds).
//  - A box that gets the focus without a topic takes the topic of the box above it;
//    tabbing out of the last box moves the view on by one question and gives the focus
//    back to the last box. The space bar empties a box.
//  - "Kaydedildi" shows only when every question was written; otherwise a message says
//    why and nothing is written.
//  - The panels stay locked (holdPanels) until the window closes.
#pragma once

#include "topics/entrywindow.h"

class QScrollBar;

namespace kuta::topics {

class DbsTopicEntryForm : public EntryWindow
{
    Q_OBJECT
public:
    explicit DbsTopicEntryForm(app::AppState& state, QWidget* parent = nullptr);
    ~DbsTopicEntryForm() override;

    QLabel* number(int j) const { return numbers_.at(j); }
    QScrollBar* scrollBar() const { return scroll_; }
    // The code the working list holds for a question (1..120).
    QString code(int question) const { return codes_[size_t(question)]; }

    void chooseBooklet(const QString& booklet);
    bool save() override;
    void clearBoxes() override;
    QStringList enteredCodes() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void bookletChosen() override { loadBookletTopics(); }

private:
    void build();
    void showRows();
    void loadBookletTopics();
    void store(int j);
    void markChanged();

    std::vector<TopicChoice> topics_;
    std::vector<QString> codes_; // by question, 1..120 (0 unused)
    ui::ControlArray<QLabel> numbers_;
    QScrollBar* scroll_ = nullptr;
};

} // namespace kuta::topics
