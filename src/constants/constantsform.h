// The constants window of one exam type, as one reusable class configured by row
// tables. A configuration (FormConfig) lists the window's frames, labels, boxes,
// check boxes and buttons with their places in twips; every box and check box that
// has a field is loaded from and saved to that field of the exam's row of the
// constants table. The ÖSS and Fen/SBS windows are configurations of it, and so are
// the constants windows of the other exam types.
//
// What the base does for every configuration:
//  - Load: on activation (the first showing, and every return to the window) it
//    shows the row of the current exam of the configured type. A field that holds a
//    value shows it (numbers with the decimal comma, dates as dd.MM.yyyy); an empty
//    or Null field shows the row's fallback: the empty text, "0", or the box keeps
//    its text. The filler blank a remark is saved as when empty shows as an empty box,
//    so that a text typed later to the box's length goes in whole. When the exam has
//    no row, nothing is stored: rowMissing() runs and the exam number is shown. A
//    return to the window for the same exam keeps what the user typed; a changed exam
//    is loaded afresh.
//  - Change rules: every change of a box's text (typed or set by code) and every
//    click of a check box calls changed(); a configuration recomputes totals and
//    calls setSaveBlocked() there. The save button follows SaveBlocked.
//  - Keys: letters typed into a box become the capitals its row names (Turkish
//    capitals for the names, dates, counts and remarks these windows hold); Enter runs the
//    save while it is enabled; Esc closes the window without saving.
//  - Save: first every box is checked (count boxes marked zeroFill get "0" when
//    empty; numbers, a number's "." only as a thousands mark, whole counts in their
//    range, dates and the configuration's own validate()), and the first
//    wrong box is named in a message while the window stays open and nothing is
//    written. Then all fields are written in one transaction, adding the exam's row
//    when it has none; only after the commit succeeded does publish() set the
//    shared exam values, and the window closes. A failed write is reported, rolled
//    back, and the window stays open.
//  - Closing by the window's frame after a box or check box changed since the load
//    asks "Değişiklikler kaydedilsin mi?": Evet saves (a refused save keeps the
//    window open), Hayır closes without saving, İptal keeps the window. The exit
//    button and Esc close without asking.
//  - Closing, by any road, lets the panels go (holdPanels) and emits closed() once.
#pragma once

#include "app/appstate.h"
#include "app/examtype.h"
#include "constants/defaults.h"
#include "platform/ui/busy.h"
#include "platform/ui/keybox.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class QLabel;

namespace kuta::constants {

// What a box shows for an empty or Null field.
enum class Fallback { Empty, Zero, Keep };
// How a box's text is checked and stored.
enum class BoxKind {
    Text,   // stored as typed
    Remark, // stored as typed; blank or empty is stored as the filler blank " ",
            // which shows as an empty box (ui::textWithoutFiller)
    Number, // a Turkish number; empty is stored as Null
    Date,   // a date (dd.MM.yyyy); a wrong date is refused with "Tarihi kontrol edin"
    ExamNo, // the exam number: shown on load, written from the current exam
    Count,  // a question count: a whole number from 0 to BoxRow::maxValue; empty is Null
};

struct FrameRow
{
    QString name, caption, parent; // parent: the name of a frame, empty for the window
    int left, top, width, height;
    bool visible = true;
};

struct LabelRow
{
    QString caption, parent;
    int left, top, width, height = 255; // a label higher than one line wraps its words
    bool visible = true;
    QString name = {}; // objectName when the label is addressed (formula captions)
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
};

struct BoxRow
{
    QString array; // "txtFields", "Text1"
    int index;
    QString field; // empty: not stored
    BoxKind kind;
    Fallback fallback;
    int maxLength; // 0: no limit
    QString parent;
    int left, top, width;
    QString caption; // names the box in messages
    bool enabled = true;
    bool visible = true;
    bool zeroFill = false;                         // set to "0" before the save when empty
    ui::Capitals capitals = ui::Capitals::Turkish; // what typed letters become
    int maxValue = 99;                             // the largest count a Count box takes
};

struct CheckRow
{
    QString name, caption, field, parent; // field stored as 0 / 1
    int left, top, width, height;
    bool visible = true;
};

struct ButtonRow
{
    QString name, caption, parent;
    int left, top, width, height;
    bool visible = true;
};

struct FormConfig
{
    QString name;    // objectName of the window
    QString caption; // window title
    QString table;   // the constants table; empty: the exam type's, in its database
    app::ExamType examType = app::ExamType::None;
    int width = 0, height = 0; // client area, twips
    std::vector<FrameRow> frames;
    std::vector<LabelRow> labels;
    std::vector<BoxRow> boxes; // in the order fields are loaded and saved
    std::vector<CheckRow> checks;
    std::vector<ButtonRow> buttons;
    QString saveButton = QStringLiteral("Command1");
    QString exitButton = QStringLiteral("Command2");
    // The boxes' lengths limit only what the user types: a text the window sets
    // itself (a computed coefficient) is shown whole.
    bool typingLimitsOnly = false;
    // Captions of the fields the window shows by controls of its own (showFields,
    // writeFields), for the messages that name a stored field.
    std::map<QString, QString> otherFields;
};

// Messages of the save.
QString badNumberText(const QString& caption);
// A "." that cannot be a thousands mark ("1.5" typed for "1,5").
QString strayPointText(const QString& caption);
QString badCountText(const QString& caption, int maxValue);
QString badDateText();
QString noExamText();
QString saveFailedText(const QString& reason);
// Why a calculator wrote nothing, naming the box that stopped it.
QString calcFailureText(CalcOutcome outcome, const QString& caption);

class ConstantsForm : public QWidget
{
    Q_OBJECT
public:
    ConstantsForm(app::AppState& state, FormConfig config, QWidget* parent = nullptr);
    ~ConstantsForm() override;

    const FormConfig& config() const { return config_; }
    app::AppState& state() { return state_; }

    QLineEdit* box(const QString& array, int index) const;
    QLineEdit* txt(int index) const { return box(QStringLiteral("txtFields"), index); }
    QString text(const BoxRef& ref) const;
    void setText(const BoxRef& ref, const QString& text);
    QCheckBox* check(const QString& name) const;
    QPushButton* button(const QString& name) const;
    QWidget* frame(const QString& name) const;
    QLabel* label(const QString& name) const;
    // The caption that names a box in messages.
    QString caption(const BoxRef& ref) const;

    // Sets box texts in order, each running the change rules.
    void apply(const std::vector<BoxValue>& values);
    // Applies a default set read from a settings file; a missing or short file is
    // reported (the boxes of missing lines keep their text).
    void applyDefaults(const QString& fileName, const Defaults& defaults);

    // The exam number of the configured type now current, and the one loaded.
    QString currentExamNo() const;
    QString loadedExamNo() const { return loadedExamNo_; }
    // True when the last load found the exam's row.
    bool rowFound() const { return rowFound_; }

    // Loads the current exam's row (see the header); called on activation.
    void reload();
    // Checks, stores and closes (see the header); false when it refused or failed.
    bool save();

    bool saveBlocked() const { return saveBlocked_; }
    // True when a box or check box differs from what the last load showed.
    bool hasUnsavedChanges() const;

    // Keeps the main window's navigation panels locked until the window closes.
    void holdPanels(ui::PanelLock& lock) { panels_ = ui::PanelHold(lock); }

signals:
    void closed();
    // The constants were stored and the shared exam values set.
    void saved();

protected:
    // Change rules after any box change or check-box click; `changed` names it
    // (array "" and the check box's name for a check box).
    virtual void changed(const BoxRef& changed) { Q_UNUSED(changed); }
    // The exam has no row; `tableEmpty` tells whether the table has none at all.
    virtual void rowMissing(bool tableEmpty) { Q_UNUSED(tableEmpty); }
    // Further checks of the save; the message of the first failure, else empty.
    virtual QString validate() { return {}; }
    // Sets the shared exam values after a successful save; by default they are read
    // back from the stored row (publishStored).
    virtual void publish(app::ExamDetails& details)
    {
        Q_UNUSED(details);
        publishStored();
    }
    // Fields that are not one box's: shown after the boxes on load, and written
    // after them inside the save's transaction (false, *error set, stops the save).
    virtual void showFields(dao::Recordset& row) { Q_UNUSED(row); }
    virtual bool writeFields(dao::Recordset& row, QString* error)
    {
        Q_UNUSED(row);
        Q_UNUSED(error);
        return true;
    }

    // The shared exam values read back from the stored row, as choosing the exam
    // reads them (institution, date, description, every count, DBS and TANI extras).
    void publishStored();
    // The institution name offered to a new exam: line 20 of sinav.ini into the
    // box; a file without that line leaves the box as it is.
    void offerInstitution(int institutionBox);

    // The values every type publishes: institution, date (dd.MM.yyyy) and description
    // (a blank when empty) from the given boxes.
    void publishHeading(app::ExamDetails& details, int institutionBox, int dateBox, int descriptionBox) const;
    // A question-count box as the shared exam values hold counts (" 40"); empty is 0.
    QString countOf(int box) const;

    void setSaveBlocked(bool blocked);
    // A button or check box of the configuration, for a handler.
    void onClick(const QString& name, std::function<void()> handler);

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    dao::Database* database() const;
    void boxChanged(const QString& array, int index);
    void showRow(dao::Recordset& row);
    bool zeroFillAndCheck();
    bool store(QString* error);
    // The save without the closing; false when it refused or failed.
    bool storeChanges();
    // Closes without asking (the exit button, Esc, a finished save).
    void closeQuietly();
    QStringList shownValues() const;

    app::AppState& state_;
    FormConfig config_;
    std::map<QString, QWidget*> frames_;
    std::map<std::pair<QString, int>, QLineEdit*> boxes_;
    std::map<QString, QCheckBox*> checks_;
    std::map<QString, QPushButton*> buttons_;
    std::map<QString, QLabel*> labels_;
    QString loadedExamNo_;
    bool loaded_ = false;
    bool rowFound_ = false;
    bool saveBlocked_ = true;
    bool closedEmitted_ = false;
    bool closingQuietly_ = false;
    QStringList loadedValues_; // box texts and check states as the last load showed them
    ui::PanelHold panels_;
    int ruleDepth_ = 0;
    bool titlesCleared_ = false;
};

} // namespace kuta::constants
