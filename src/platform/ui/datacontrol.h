// A data control: a recordset over a table or a SELECT of one database, shown as a
// bar of navigation arrows with a caption, and boxes bound to its fields. The
// bound boxes show the current row; values changed in them (or handed in by code
// or a grid through setPendingValue) are written when the row changes, when the
// record is updated and before the control closes.
//
// Signals, in the order of the data control they stand for:
//  - validate: before every move, add, update, delete, find, bookmark jump and
//    close. The handler may cancel the action or tell that the changes are not to
//    be saved (they are then discarded).
//  - reposition: after every change of the current row, the first one after
//    opening included.
//  - error: when the control itself hits an error (the source can't be opened, a
//    changed row can't be written). Unless the handler clears showMessage the
//    control shows the message through the Dialogs seam. A row that can't be
//    written stays current with its changes, so nothing typed is lost.
//
// Moving with the arrows (and with moveNext/movePrevious) past either end stays on
// the last or first row. Code that moves recordset() directly calls showCurrent()
// afterwards so that the boxes follow.
#pragma once

#include "platform/dao/dao.h"

#include <QFrame>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QToolButton;

namespace kuta::ui {

// What the data control is about to do (the numbering of the original control).
enum class DataAction {
    Cancel = 0,
    MoveFirst = 1,
    MovePrevious = 2,
    MoveNext = 3,
    MoveLast = 4,
    AddNew = 5,
    Update = 6,
    Delete = 7,
    Find = 8,
    Bookmark = 9,
    Close = 10,
    Unload = 11,
};

struct ValidateEvent
{
    DataAction action = DataAction::Cancel;
    bool save = false;   // true when the current row has changes; clear it to discard them
    bool cancel = false; // set it to stop the action
};

struct DataErrorEvent
{
    QString message;
    bool showMessage = true; // clear it to answer the error silently
};

// A value as a bound box or grid cell shows it: Null as "", numbers with the
// decimal comma, a Single field's value to 7 digits, dates as dd.MM.yyyy.
QString valueText(const QVariant& value);
QString valueText(const QVariant& value, dao::FieldType type);
// Text typed into a box to a value of the field: numbers with the decimal comma,
// dates as dd.MM.yyyy; an empty box is Null (the empty text where a Text field
// allows it). False when the text is no value of the field's type.
bool textToValue(const QString& typed, const dao::Field& field, QVariant* value);

// The filler blank: the single blank " " that a text field holds for a box saved empty,
// where the field takes no empty text or its readers expect a blank there.
QString fillerBlank();
// True when a stored text is the filler blank.
bool isFillerBlank(const QString& stored);
// What a box shows for a stored text of a field that holds the filler blank: the filler
// as an empty box, every other text whole. Shown, the filler would hold one of the box's
// places, and the last character of a text typed to the box's length would be refused.
QString textWithoutFiller(const QString& stored);

class DataControl : public QFrame
{
    Q_OBJECT
public:
    explicit DataControl(QWidget* parent = nullptr);
    ~DataControl() override;

    // The database the control reads (not owned; it must outlive the control or be
    // handed over with setDatabase before it closes).
    void setDatabase(dao::Database* db);
    dao::Database* database() const { return db_; }
    // A table name ("cevap2") or a SELECT ("select * from [OSGECICI]"); a SELECT
    // takes values for its ? parameters (never built into the text).
    void setRecordSource(const QString& source, const QVariantList& params = {});
    const QString& recordSource() const { return source_; }
    // A read-only control saves nothing and refuses add and delete.
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool isReadOnly() const { return readOnly_; }

    // Opens the record source anew (saving changes of the current row first) and
    // makes the first row current. False, after an error event, when it can't.
    bool refresh();
    // Saves changes of the current row and closes the recordset. A window closes
    // its controls when it closes, so that a row that can't be written is reported;
    // the destructor still writes what it can, but shows nothing.
    void close();
    bool isOpen() const;
    dao::Recordset* recordset() const { return rs_.get(); }

    QString caption() const;
    void setCaption(const QString& caption);
    // From now on the caption names the current row after every move, counted from 1:
    // "Kayıt: 3" ("Kayıt: 0" with no current row). Every grid window's bar reads so.
    void showRowNumber();

    // Binds a line box to a field: it shows the field's text and its edits are
    // saved with the row. An empty box is saved as Null (or as the empty text where
    // the field allows it).
    void bind(QLineEdit* box, const QString& field);
    // Binds any widget through two functions: read gives the widget's value, show
    // puts a value into it.
    void bind(QWidget* widget, const QString& field, std::function<QVariant()> read,
              std::function<void(const QVariant&)> show);
    void unbind(QWidget* widget);
    // A value for a field of the current row given by code or a grid, saved with
    // the row like the edits of a bound box.
    void setPendingValue(const QString& field, const QVariant& value);
    QVariant pendingValue(const QString& field) const;
    bool hasPendingValue(const QString& field) const;
    // True when the current row has changes not yet written.
    bool isDirty() const;

    // Moves; each saves the changes of the current row first and fails (staying
    // where it is) when they can't be written or a validate handler cancels.
    bool moveFirst();
    bool movePrevious();
    bool moveNext();
    bool moveLast();
    // 0-based position of the current row, -1 for none.
    int absolutePosition() const;
    // Makes the row at a 0-based position current; a position that doesn't exist
    // changes nothing and gives false.
    bool setAbsolutePosition(int position);
    bool setBookmark(dao::Recordset::Bookmark bookmark);
    // Finds the first row matching; on no match the current row stays and noMatch()
    // is true.
    bool findFirst(const dao::Criteria& criteria);
    bool noMatch() const { return noMatch_; }
    int recordCount() const;

    // Begins a new row: the bound boxes are emptied; the row is written when the
    // control moves off it or updateRecord() runs. Then it is the current row.
    bool addNew();
    bool isAdding() const { return adding_; }
    // Writes the changes of the current (or new) row now; the row stays current.
    bool updateRecord();
    // Forgets the changes: the boxes show the stored row again.
    void cancelUpdate();
    // Deletes the current row and makes the next row current, or the last row when
    // the deleted row was the last. A new row being added is only dropped.
    bool removeCurrent();

    // A value of a field as the boxes show it.
    QString fieldText(const QString& field, const QVariant& value) const;
    // The stored value of a field of the current row (Null when there is none).
    QVariant value(const QString& field) const;
    // Shows the current row in the bound boxes again and reports a reposition.
    void showCurrent();

    // Reads the given fields of every row in the recordset's order, with each row's
    // bookmark. The current row stays current. For grids.
    struct Row
    {
        dao::Recordset::Bookmark bookmark = 0;
        QVariantList values;
    };
    std::vector<Row> readRows(const QStringList& fields) const;

signals:
    void reposition();
    void validate(kuta::ui::ValidateEvent* event);
    void error(kuta::ui::DataErrorEvent* event);
    // Rows were written, added or deleted, or the source was opened again.
    void rowsChanged();

private:
    struct Binding
    {
        QPointer<QWidget> widget;
        QString field;
        std::function<QVariant()> read;
        std::function<void(const QVariant&)> show;
        QVariant shown; // the value put into the widget
    };

    bool validateAndSave(DataAction action);
    bool ready(DataAction action);
    bool sameValue(const QString& field, const QVariant& a, const QVariant& b) const;
    bool saveRow();
    void reportError(const QString& message);
    void afterMove();
    void showRow();
    bool changedValues(QMap<QString, QVariant>* values) const;
    QVariant boxValue(const Binding& binding) const;
    void updateButtons();

    dao::Database* db_ = nullptr;
    QString source_;
    QVariantList params_;
    bool readOnly_ = false;
    std::unique_ptr<dao::Recordset> rs_;
    std::vector<Binding> bindings_;
    QMap<QString, QVariant> pending_;
    bool adding_ = false;
    bool noMatch_ = false;
    bool quiet_ = false;
    QLabel* caption_ = nullptr;
    QToolButton* first_ = nullptr;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    QToolButton* last_ = nullptr;
};

} // namespace kuta::ui
