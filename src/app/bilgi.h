// The information window `Bilgi`: a short explanation of the two-stage YGS/LYS
// scoring, shown modally from the side panel's "Bilgi".
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace kuta::app {

// The explanation text the window shows.
QString bilgiText();

class Bilgi : public QDialog
{
    Q_OBJECT
public:
    explicit Bilgi(QWidget* owner = nullptr);

    QPlainTextEdit* text() const { return text1_; }
    QPushButton* okButton() const { return command1_; }

private:
    QPlainTextEdit* text1_ = nullptr;
    QPushButton* command1_ = nullptr;
};

} // namespace kuta::app
