// The roster import window `transfer` "Dosya Aktarımı": where the group, number, name and
// surname stand in a text roster (with its first line under a column ruler and a preview
// of each field) or in the workbook Okul.xls, and "&Aktar", which runs importRoster and
// says its outcome. Aktar.ini keeps the name mode and the columns between openings.
//
// Contract:
//  - In "Metin" mode "&Aktar" refuses to run after the file name changed until "Ko&ntrol"
//    is pressed again.
//  - The closing message names the outcome: the rows added (and the group texts that
//    share a code), or why nothing was stored; the register is then as it was.
//  - An import runs as a long task: the window answers, its buttons are off, it cannot
//    be closed, and the main window's panels are locked (none other starts meanwhile;
//    "&Aktar" does nothing while one runs); while its rows are stored, what the user
//    types or clicks waits until they are. While Okul.xls is read (in the reader
//    process) its progress display counts the share of the reader's time limit used.
//    When the program's end asks the task to stop, at any moment of the import, the
//    reader is ended at once, nothing is stored (rows being stored are rolled back) and
//    no message is shown.
//  - An import that finds no student says so and leaves the register as it was.
#pragma once

#include "app/appstate.h"
#include "app/host.h"
#include "platform/ui/controls.h"
#include "students/roster.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <optional>

class QGroupBox;
class QScrollBar;

namespace kuta::app {
class ProgressDisplay;
}

namespace kuta::students {

class TransferForm : public QWidget
{
    Q_OBJECT
public:
    explicit TransferForm(app::Host& host, QWidget* parent = nullptr);

    // "Ko&ntrol" and "&Aktar".
    void check();
    void transfer();

    const QString& sampleLine() const { return sample_; }
    bool fileNameChanged() const { return nameChanged_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    std::optional<ImportResult> runImport(ImportRequest request);
    void applyOptions();
    void refreshPreviews();
    void showSampleWindow(int start);
    void clearSamplePreview();
    QString path(const QString& name) const;

    app::Host& host_;
    app::AppState& state_;
    QLineEdit* file_ = nullptr;
    QLineEdit* order_ = nullptr;
    QPushButton* check_ = nullptr;
    QPushButton* run_ = nullptr;
    QPushButton* exit_ = nullptr;
    app::ProgressDisplay* progress_ = nullptr;
    QGroupBox* textFrame_ = nullptr;
    QGroupBox* workbookFrame_ = nullptr;
    QScrollBar* scroll_ = nullptr;
    ui::ControlArray<QRadioButton> options_;
    ui::ControlArray<QLineEdit> textBoxes_;
    ui::ControlArray<QLineEdit> workbookBoxes_;
    ui::ControlArray<QLabel> rulers_;
    ui::ControlArray<QLabel> previews_;
    ui::ControlArray<QLabel> captions_;
    QString sample_, units_, tens_;
    bool nameChanged_ = false;
    bool importing_ = false;
};

} // namespace kuta::students
