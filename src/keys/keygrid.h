// The key-entry grid `CevapGir`: one subject's key entered by clicking one option per
// question. A key pane or key window opens it modally for one of its key boxes with
// the box's text, its length as the question count and the subject's title, and
// puts the returned key into that box (cut to the box's length); a cancelled grid
// returns nothing and the box stays as it was.
//
// Contract of the returned key:
//  - it starts as the text it was given; only the questions the user changed (an
//    option clicked, or the question's number clicked to clear it) get a new
//    character, "A"-"E" or a blank;
//  - characters the grid cannot show (the two-option codes F-O, the cancel mark X,
//    an "E" of a four-option key, anything else) stay as they were unless the user
//    changes that question;
//  - once a question was changed the key has at least the shown questions' length;
//    it is never shorter than the text given.
// The grid reads and writes no database and no file.
#pragma once

#include "platform/ui/controls.h"

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QRadioButton;
class QGroupBox;

namespace kuta::keys {

struct KeyGridRequest
{
    QString title;            // the subject; the caption is the title and " Cevap Anahtarları"
    QString text;             // the key box's text, one character per question
    int questionCount = 50;   // questions shown (the box's length); the grid has room for 50
    bool fourOptions = false; // options A-D only
};

class CevapGir : public QDialog
{
    Q_OBJECT
public:
    static constexpr int MaxQuestions = 50;

    explicit CevapGir(const KeyGridRequest& request, QWidget* owner = nullptr);

    // The key as "&Gönder ve Çık" would send it now.
    const QString& keyText() const { return key_; }
    // The key line under the rulers: the characters of the shown questions.
    QString keyLine() const;
    // 1-based question, option 0..4 for A..E.
    QRadioButton* option(int question, int k) const;
    QLabel* number(int question) const;
    // Clears a question's option and puts a blank at its place (its number's click).
    void clearQuestion(int question);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void preselect();
    // Sets question `question`'s character as the user changed it.
    void setAnswer(int question, QChar letter);
    void showKeyLine();

    KeyGridRequest request_;
    int shown_ = 0; // questions shown
    QString key_;
    ui::ControlArray<QGroupBox> frames_{QStringLiteral("Frame1")};
    ui::ControlArray<QLabel> numbers_{QStringLiteral("Label1")};
    ui::ControlArray<QRadioButton> options_{QStringLiteral("Option1")};
    QLabel* keyLine_ = nullptr;
};

// Shows the grid modally over `owner` (its window stays disabled until the grid has
// closed): the key sent with "&Gönder ve Çık", or nothing after "İ&ptal" or the close
// box.
std::optional<QString> runKeyGrid(QWidget* owner, const KeyGridRequest& request);

} // namespace kuta::keys
