// The general settings window `GenSabit` ("Genel Sabitler"): the start exam type, the
// institution name, the logo and name options, the DBS student-number width, the
// picture theme and the default constant sets that the constants windows load. It
// shows sinav.ini when it opens and writes the whole file on "&Tamam".
//
// Contract:
//  - A start-type option sets StartExamType at once; a theme selection (also the one
//    the load makes) copies the theme's pictures and sets ThemeName at once.
//  - "&Tamam" refuses a width outside 3..16 with a message and writes nothing; a file
//    that can't be written is reported and the old one stays. After a write it sets
//    LogoOnLists, NamesFromFile (a greyed box counts as off), ToolbarRight and
//    StudentNoLength, and closes the window.
//  - However it closes, the host hears generalSettingsClosed() once.
#pragma once

#include "app/openers.h"
#include "platform/ui/controls.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace kuta::app {
class Host;
}

namespace kuta::constants {

class GenSabit : public QWidget
{
    Q_OBJECT
public:
    explicit GenSabit(app::Host& host);

    // Fills the window from the globals and sinav.ini.
    void load();
    // "&Tamam": true when the file was written and the window closes.
    bool save();

    QLineEdit* box(const QString& array, int index) const;
    QCheckBox* check(int number) const; // Check1..Check3
    QComboBox* themeList() const { return combo15_; }
    const ui::ControlArray<QRadioButton>& options() const { return option1_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void selectTheme(int index);

    app::Host& host_;
    ui::ControlArray<QLineEdit> txtFields_{QStringLiteral("txtFields")};
    ui::ControlArray<QLineEdit> text1_{QStringLiteral("Text1")};
    ui::ControlArray<QRadioButton> option1_{QStringLiteral("Option1")};
    QCheckBox* checks_[3] = {};
    QComboBox* combo15_ = nullptr;
    bool closed_ = false;
};

// The message of a width outside 3..16.
QString widthRefusedText();

// Registers GenSabit: shows the window, or brings an open one to the front.
void registerGeneralSettingsOpeners(app::OpenerRegistry& openers);

} // namespace kuta::constants
