// The LYS change notice `frmLYSSor`, shown at start-up while lys.ini holds "0".
// Its check box "Bu mesajı bir daha gösterme" rewrites lys.ini at every click.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace kuta::app {

class LysNotice : public QDialog
{
    Q_OBJECT
public:
    // `folder` is the program folder that holds lys.ini.
    explicit LysNotice(const QString& folder, QWidget* owner = nullptr);

    QCheckBox* check() const { return check1_; }
    QPushButton* okButton() const { return command1_; }

private:
    void Check1_Click();

    QString folder_;
    QLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    QCheckBox* check1_ = nullptr;
    QPushButton* command1_ = nullptr;
};

// The reading of lys.ini at the end of the start-up: `buffer` is what the reading of
// sinav.ini left. Shows the notice modally, owned by `owner`, when it is due, and
// returns when it is closed. True when the notice was shown. `show` replaces the
// modal run of the notice (tests answer it without blocking); empty = exec().
bool readLysIniAndNotify(const QString& folder, QString& buffer, QWidget* owner = nullptr,
                         const std::function<void(LysNotice&)>& show = {});

} // namespace kuta::app
