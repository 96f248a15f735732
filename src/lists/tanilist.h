// TaniListe "TANI Listeler": the list work area of the TANI exams, a window of its own
// that ShowLists opens modally over the main window after locking the navigation panels.
// The user picks a sort order (Combo4) and presses one of the nine list buttons or
// "Excel". A list button turns the order and the button into the preview's context
// (its index, caption, list mode, the course's name and the identity choice of Check1)
// and shows the preview its row of the button table names for the mode, modally over
// the window; a mode without a preview shows nothing. "Excel" writes TaniListe.xlsx in
// the program folder and hands it to the desktop. The window holds the panels locked
// from its opening until it closes, by "&Kapat" or its close box.
#pragma once

#include "app/sortorder.h"
#include "platform/ui/busy.h"
#include "reports/reportpreview.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace kuta::app {
class Host;
}

namespace kuta::lists {

// A list button: its course (1..6; 0 for the lists over several courses) and the
// preview it shows in list mode 0, 1 and 2 (empty: none).
struct TaniButton
{
    const char* name;
    const char* caption; // the design caption; the course buttons are captioned anew
    int left, top;       // twips
    int course;
    const char* previews[3];
};
const QList<TaniButton>& taniButtons();

// The caption of course n's button: "&Liste", a line break, the course's name, or
// "n.Ders" when the name is empty.
QString taniCourseCaption(int course, const QString& name);

class TaniListWindow : public QDialog
{
    Q_OBJECT
public:
    explicit TaniListWindow(app::Host& host, QWidget* parent = nullptr);

    // Runs the button of that name as its click does.
    void press(const QString& buttonName);
    // The context the button's preview would get with the current choices.
    reports::PreviewContext contextFor(const TaniButton& button) const;
    // The preview the button would show with the current choices (empty: none).
    QString previewFor(const TaniButton& button) const;

    QComboBox* sortCombo() const { return combo_; }
    QCheckBox* idCheck() const { return check_; }
    QPushButton* button(const QString& name) const;

    // Opens a document with the desktop's default program; tests replace it.
    std::function<bool(const QString& path)> openDocument;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void firstActivation();
    void exportWorkbook();

    app::Host& host_;
    QComboBox* combo_ = nullptr;
    QCheckBox* check_ = nullptr;
    bool firstActivation_ = true;
    ui::PanelHold panels_;
};

// The opener of TaniListe: the window, modal over the main window.
void ShowTaniListe(app::Host& host);

} // namespace kuta::lists
