/*
 * Implements the record navigator that binds widgets to the fields of a recordset, opened from a
 * table name or a select statement, and the helpers that turn field values into text and typed
 * text back into values. Each binding keeps the value last shown and the functions that read and
 * show its widget; a change is a box whose text differs from that value, or a pending value,
 * compared as displayed text. Every move passes through ready(), which emits validate and writes
 * changes with saveRow() before the recordset moves; afterMove() then drops pending values, shows
 * the row, sets the arrows and emits reposition. adding_ marks a new row that lives only in the
 * boxes until saveRow() calls addNew() and update().
 */
#include "platform/ui/datacontrol.h"

#include "platform/text/dates.h"
#include "platform/text/vb.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/geometry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <cmath>

namespace kuta::ui {

namespace {

bool isSelect(const QString& source)
{
    // Leading blanks and case are ignored: "  SELECT * FROM t" opens as a query, anything else as
    // a table name.
    return source.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive);
}

QToolButton* arrow(QWidget* parent, const QString& name, Qt::ArrowType type, bool bar)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(false);
    button->setFocusPolicy(Qt::NoFocus);
    if (bar) // first/last: an arrow with a bar, drawn as text
        button->setText(type == Qt::LeftArrow ? QStringLiteral("|◀") : QStringLiteral("▶|"));
    else
        button->setArrowType(type);
    return button;
}

} // namespace

QString valueText(const QVariant& value)
{
    // Null gives the empty text, so a Null field and an empty box compare as equal in sameValue().
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime: return text::formatDateValue(value.toDateTime());
    case QMetaType::QDate: return text::formatShortDate(value.toDate());
    case QMetaType::Double:
    case QMetaType::Float: return text::CStrTr(value.toDouble());
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return value.toString();
    }
}

QString valueText(const QVariant& value, dao::FieldType type)
{
    // Single fields use the single-precision formatter, except for Null and text values, which
    // take the general formatting below.
    if (type == dao::FieldType::Single && !value.isNull() && value.canConvert<double>() &&
        value.typeId() != QMetaType::QString)
        return text::CStrSingleTr(value.toDouble());
    return valueText(value);
}

QString fillerBlank()
{
    return QStringLiteral(" ");
}

bool isFillerBlank(const QString& stored)
{
    // Only the one-space text of fillerBlank() counts; textWithoutFiller() turns it into the empty
    // text and passes any other text through unchanged.
    return stored == fillerBlank();
}

QString textWithoutFiller(const QString& stored)
{
    return isFillerBlank(stored) ? QString() : stored;
}

bool textToValue(const QString& typed, const dao::Field& field, QVariant* value)
{
    // Text and Memo keep the typed text untrimmed; every other type works on the trimmed text. On
    // a parse failure false is returned and *value is left as it was.
    const QString trimmed = typed.trimmed();
    switch (field.type) {
    case dao::FieldType::Text:
    case dao::FieldType::Memo:
        // An empty box is Null, or the empty text where the field allows it.
        *value =
            typed.isEmpty() ? (field.allowZeroLength ? QVariant(QString()) : QVariant()) : QVariant(typed);
        return true;
    default: break;
    }
    // Only non-text types reach this point, so blanks typed into a number or date box give Null
    // rather than a parse failure.
    if (trimmed.isEmpty()) {
        *value = QVariant();
        return true;
    }
    switch (field.type) {
    case dao::FieldType::Date: {
        const QDate date = text::parseDate(trimmed);
        if (!date.isValid())
            return false;
        *value = QDateTime(date, QTime(0, 0));
        return true;
    }
    case dao::FieldType::Boolean: {
        const QString t = trimmed.toLower();
        // The typed word is lowered before comparison, so "TRUE" and "-1" both give true; any word
        // outside these lists fails.
        if (t == QLatin1String("true") || t == QLatin1String("-1") || t == QLatin1String("1") ||
            t == QLatin1String("evet") || t == QString::fromUtf8("doğru"))
            *value = true;
        else if (t == QLatin1String("false") || t == QLatin1String("0") || t == QLatin1String("hayır") ||
                 t == QString::fromUtf8("yanlış"))
            *value = false;
        else
            return false;
        return true;
    }
    default: {
        const std::optional<double> number = text::CDblTr(trimmed);
        if (!number)
            return false;
        const bool whole = field.type == dao::FieldType::Byte || field.type == dao::FieldType::Integer ||
                           field.type == dao::FieldType::Long;
        // Whole-number types reject fractions: a parsed 12.5 for an Integer field fails, while
        // 12.0 is stored as qint64 12.
        if (whole && *number != std::floor(*number))
            return false;
        *value = whole ? QVariant(qint64(*number)) : QVariant(*number);
        return true;
    }
    }
}

DataControl::DataControl(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    // The arrows take no focus, so clicking them leaves the keyboard focus in the bound box;
    // updateButtons() at the end disables them until a recordset opens.
    useSystemFace(this);
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    first_ = arrow(this, QStringLiteral("first"), Qt::LeftArrow, true);
    previous_ = arrow(this, QStringLiteral("previous"), Qt::LeftArrow, false);
    caption_ = new QLabel(this);
    caption_->setObjectName(QStringLiteral("caption"));
    caption_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    caption_->setContentsMargins(4, 0, 4, 0);
    next_ = arrow(this, QStringLiteral("next"), Qt::RightArrow, false);
    last_ = arrow(this, QStringLiteral("last"), Qt::RightArrow, true);
    layout->addWidget(first_);
    layout->addWidget(previous_);
    layout->addWidget(caption_, 1);
    layout->addWidget(next_);
    layout->addWidget(last_);
    connect(first_, &QToolButton::clicked, this, [this] { moveFirst(); });
    connect(previous_, &QToolButton::clicked, this, [this] { movePrevious(); });
    connect(next_, &QToolButton::clicked, this, [this] { moveNext(); });
    connect(last_, &QToolButton::clicked, this, [this] { moveLast(); });
    updateButtons();
}

DataControl::~DataControl()
{
    // Closing from the destructor: changes are written (as the control does when its
    // window unloads), but no signals reach handlers of a window being destroyed.
    if (rs_ && rs_->isOpen() && isDirty()) {
        // Unlike close(), this calls saveRow() without a validate event; the blocker also silences
        // error(), and quiet_ keeps reportError() from opening a box.
        const QSignalBlocker blocker(this);
        quiet_ = true; // no message box from a window being destroyed
        saveRow();
    }
}

void DataControl::setDatabase(dao::Database* db)
{
    // Switching databases closes the recordset first, so pending changes go to the old database
    // before db_ is replaced.
    if (db_ == db)
        return;
    close();
    db_ = db;
}

void DataControl::setRecordSource(const QString& source, const QVariantList& params)
{
    // Only stored; the new source takes effect at the next refresh().
    source_ = source;
    params_ = params;
}

bool DataControl::isOpen() const
{
    return rs_ && rs_->isOpen();
}

QString DataControl::caption() const
{
    return caption_->text();
}

void DataControl::setCaption(const QString& caption)
{
    caption_->setText(caption);
}

void DataControl::showRowNumber()
{
    // Each call adds another connection. Position 0 shows "Kayıt: 1"; with no current row
    // absolutePosition() is -1, which shows "Kayıt: 0".
    connect(this, &DataControl::reposition, this,
            [this] { setCaption(QStringLiteral("Kayıt: %1").arg(absolutePosition() + 1)); });
}

void DataControl::reportError(const QString& message)
{
    DataErrorEvent event;
    event.message = message;
    // A handler of error() may clear showMessage to keep the box from showing.
    emit error(&event);
    if (event.showMessage && !quiet_)
        msgBox(window(), message, Buttons::Ok, Icon::Critical);
}

bool DataControl::refresh()
{
    // When validate cancels or the save fails, the old recordset stays open and nothing is read
    // again.
    if (isOpen() && !validateAndSave(DataAction::Close))
        return false;
    rs_.reset();
    adding_ = false;
    pending_.clear();
    noMatch_ = false;
    if (!db_ || !db_->isOpen()) {
        updateButtons();
        showRow();
        reportError(QStringLiteral("Veritabanı açık değil; \"%1\" okunamadı.").arg(source_));
        return false;
    }
    if (isSelect(source_))
        rs_ = db_->openQuery(source_, params_);
    else
        rs_ = db_->openTable(source_.trimmed());
    if (!rs_) {
        const QString detail = db_->lastError();
        updateButtons();
        showRow();
        // A failed open emits rowsChanged, so views reading rows see that none are left.
        emit rowsChanged();
        reportError(QStringLiteral("\"%1\" açılamadı.").arg(source_) +
                    (detail.isEmpty() ? QString() : QStringLiteral("\r") + detail));
        return false;
    }
    // With no rows nothing is moved, and afterMove() shows empty boxes.
    if (rs_->recordCount() > 0)
        rs_->moveFirst();
    emit rowsChanged();
    afterMove();
    return true;
}

void DataControl::close()
{
    if (!rs_)
        return;
    // The result is not checked: the recordset is dropped even when validate cancels or the save
    // fails.
    validateAndSave(DataAction::Close);
    rs_.reset();
    adding_ = false;
    pending_.clear();
    showRow();
    updateButtons();
}

void DataControl::bind(QLineEdit* box, const QString& field)
{
    bind(
        box, field, [box] { return QVariant(box->text()); },
        [this, box, field](const QVariant& value) {
            // The cursor goes back to the start, so a long value shows its beginning.
            box->setText(fieldText(field, value));
            box->setCursorPosition(0);
        });
}

void DataControl::bind(QWidget* widget, const QString& field, std::function<QVariant()> read,
                       std::function<void(const QVariant&)> show)
{
    // Binding a widget again replaces its earlier binding; unbind() also drops every binding whose
    // widget is gone.
    unbind(widget);
    Binding binding;
    binding.widget = widget;
    binding.field = field;
    binding.read = std::move(read);
    binding.show = std::move(show);
    bindings_.push_back(std::move(binding));
    Binding& added = bindings_.back();
    // The new binding shows the current row at once, Null while adding, so it starts with no
    // change.
    added.shown = (rs_ && rs_->hasCurrent() && !adding_) ? rs_->value(field) : QVariant();
    added.show(added.shown);
}

void DataControl::unbind(QWidget* widget)
{
    std::erase_if(bindings_, [widget](const Binding& b) { return b.widget == widget || !b.widget; });
}

void DataControl::setPendingValue(const QString& field, const QVariant& value)
{
    // Keys are lowered, so "Ad" and "AD" name one pending value, and the later write wins.
    pending_[field.toLower()] = value;
}

QVariant DataControl::pendingValue(const QString& field) const
{
    return pending_.value(field.toLower());
}

bool DataControl::hasPendingValue(const QString& field) const
{
    return pending_.contains(field.toLower());
}

QVariant DataControl::boxValue(const Binding& binding) const
{
    return binding.read ? binding.read() : QVariant();
}

// The fields whose value differs from what the row holds, with their new values.
bool DataControl::changedValues(QMap<QString, QVariant>* values) const
{
    bool changed = false;
    const bool current = rs_ && rs_->hasCurrent() && !adding_;
    auto stored = [&](const QString& field) { return current ? rs_->value(field) : QVariant(); };
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        // While adding, every pending value counts as a change; otherwise it is compared as text
        // with the stored value.
        if (adding_ || !sameValue(it.key(), it.value(), stored(it.key()))) {
            changed = true;
            if (values)
                values->insert(it.key(), it.value());
        }
    }
    for (const Binding& binding : bindings_) {
        if (!binding.widget)
            continue;
        const QVariant now = boxValue(binding);
        if (sameValue(binding.field, now, binding.shown))
            continue; // the user did not change the box
        changed = true;
        if (values)
            values->insert(binding.field.toLower(), now);
    }
    return changed;
}

bool DataControl::isDirty() const
{
    if (!rs_)
        return false;
    // A new row counts as dirty even with nothing typed, so validate sees save set and an empty
    // row is written.
    return adding_ || changedValues(nullptr);
}

// Writes the changes of the current or new row. On failure the changes stay in
// the boxes and pending values and the recordset is back out of edit mode.
bool DataControl::saveRow()
{
    if (!rs_ || !db_)
        return false;
    QMap<QString, QVariant> values;
    changedValues(&values);
    // An existing row with no changes succeeds without putting the recordset into edit mode.
    if (!adding_ && values.isEmpty())
        return true;
    if (!adding_ && !rs_->hasCurrent())
        return true; // nothing to write to
    if (readOnly_) {
        reportError(QStringLiteral("Bu kayıtlar yalnızca okunabilir; değişiklik kaydedilmedi."));
        return false;
    }
    // From here on, every failure calls cancelUpdate() to take the recordset back out of edit
    // mode.
    const bool started = adding_ ? rs_->addNew() : rs_->edit();
    if (!started) {
        reportError(QStringLiteral("Kayıt kaydedilemedi.\r%1").arg(db_->lastError()));
        return false;
    }
    for (auto it = values.begin(); it != values.end(); ++it) {
        QVariant value = it.value();
        const auto info = rs_->fieldInfo(it.key());
        if (!info) {
            rs_->cancelUpdate();
            reportError(QStringLiteral("\"%1\" alanı bulunamadı; kayıt kaydedilmedi.").arg(it.key()));
            return false;
        }
        // Strings from boxes are converted by the field's type, while other values, set in code as
        // pending values, are written as they are; "abc" for a Date field fails here.
        if (value.typeId() == QMetaType::QString && !textToValue(value.toString(), *info, &value)) {
            rs_->cancelUpdate();
            reportError(QStringLiteral("\"%1\" alanına yazılan değer uygun değil: %2\rKayıt kaydedilmedi.")
                            .arg(info->name, it.value().toString()));
            return false;
        }
        if (!rs_->setValue(it.key(), value)) {
            // The error is read before cancelUpdate(), so the message carries the error of the
            // write itself.
            const QString detail = db_->lastError();
            rs_->cancelUpdate();
            reportError(QStringLiteral("\"%1\" alanına yazılan değer uygun değil: %2\rKayıt kaydedilmedi.")
                            .arg(info->name, it.value().toString()) +
                        (detail.isEmpty() ? QString() : QStringLiteral("\r") + detail));
            return false;
        }
    }
    if (!rs_->update()) {
        const QString detail = db_->lastError();
        rs_->cancelUpdate();
        reportError(QStringLiteral("Kayıt kaydedilemedi.") +
                    (detail.isEmpty() ? QString() : QStringLiteral("\r") + detail));
        return false;
    }
    if (adding_) {
        // The new row becomes the current one.
        rs_->setBookmark(rs_->lastModified());
        adding_ = false;
    }
    pending_.clear();
    // The boxes now match the row.
    for (Binding& binding : bindings_)
        if (binding.widget)
            binding.shown = rs_->value(binding.field);
    // Emitted after every successful write, so views reading rows can read them again.
    emit rowsChanged();
    return true;
}

// Runs the validate event for an action and saves the row's changes unless the
// handler declines them. False when the action must not go on.
bool DataControl::validateAndSave(DataAction action)
{
    if (!rs_)
        return true;
    if (!rs_->isOpen()) {
        // The database was closed under the control: nothing left to write to.
        rs_.reset();
        adding_ = false;
        pending_.clear();
        return true;
    }
    ValidateEvent event;
    event.action = action;
    // save starts as whether anything changed; a handler may set cancel to stop the action or
    // clear save to drop the changes.
    event.save = isDirty();
    emit validate(&event);
    if (event.cancel)
        return false;
    if (!event.save) {
        if (isDirty()) {
            // Changes declined: drop them.
            adding_ = false;
            pending_.clear();
            showRow();
        }
        return true;
    }
    return saveRow();
}

// Validates and saves for an action; true when the action can go on over an open
// recordset.
bool DataControl::ready(DataAction action)
{
    // rs_ is checked again because validateAndSave() resets it and returns true when the recordset
    // was closed under the control.
    return rs_ && validateAndSave(action) && rs_;
}

void DataControl::showRow()
{
    // While adding, every box shows Null.
    const bool current = rs_ && rs_->hasCurrent() && !adding_;
    for (Binding& binding : bindings_) {
        if (!binding.widget)
            continue;
        binding.shown = current ? rs_->value(binding.field) : QVariant();
        if (binding.show)
            binding.show(binding.shown);
    }
}

void DataControl::afterMove()
{
    // Pending values belong to one row and are dropped on every move.
    pending_.clear();
    showRow();
    updateButtons();
    emit reposition();
}

void DataControl::showCurrent()
{
    adding_ = false;
    afterMove();
}

void DataControl::updateButtons()
{
    // The arrows depend only on there being rows, not on the position: on the last row Next stays
    // enabled.
    const bool rows = rs_ && rs_->recordCount() > 0;
    first_->setEnabled(rows);
    previous_->setEnabled(rows);
    next_->setEnabled(rows);
    last_->setEnabled(rows);
}

bool DataControl::moveFirst()
{
    if (!ready(DataAction::MoveFirst))
        return false;
    rs_->moveFirst();
    afterMove();
    return rs_->hasCurrent();
}

bool DataControl::moveLast()
{
    if (!ready(DataAction::MoveLast))
        return false;
    rs_->moveLast();
    afterMove();
    return rs_->hasCurrent();
}

bool DataControl::moveNext()
{
    if (!ready(DataAction::MoveNext))
        return false;
    // From a row or before the first, this steps forward; a step past the end falls back, so with
    // 3 rows Next on the third stays on the third.
    if (rs_->hasCurrent() || rs_->bof())
        rs_->moveNext();
    if (rs_->eof())
        rs_->moveLast();
    afterMove();
    return rs_->hasCurrent();
}

bool DataControl::movePrevious()
{
    if (!ready(DataAction::MovePrevious))
        return false;
    // The mirror of moveNext(): Previous on the first row stays on it.
    if (rs_->hasCurrent() || rs_->eof())
        rs_->movePrevious();
    if (rs_->bof())
        rs_->moveFirst();
    afterMove();
    return rs_->hasCurrent();
}

int DataControl::absolutePosition() const
{
    // -1 while adding or without a current row; otherwise the recordset's zero-based position.
    if (!rs_ || adding_ || !rs_->hasCurrent())
        return -1;
    return rs_->absolutePosition();
}

bool DataControl::setAbsolutePosition(int position)
{
    if (!rs_ || position < 0 || !ready(DataAction::Bookmark))
        return false;
    // Positions count from 0: with 5 rows, 0 to 4 are accepted and 5 fails, after the validate and
    // save have already run.
    if (position >= rs_->recordCount())
        return false;
    if (!rs_->setAbsolutePosition(position))
        return false;
    afterMove();
    return true;
}

bool DataControl::setBookmark(dao::Recordset::Bookmark bookmark)
{
    if (!ready(DataAction::Bookmark))
        return false;
    if (!rs_->setBookmark(bookmark))
        return false;
    afterMove();
    return true;
}

bool DataControl::findFirst(const dao::Criteria& criteria)
{
    // Set before ready(), so a refused action also reads as no match.
    noMatch_ = true;
    if (!ready(DataAction::Find))
        return false;
    const bool hadCurrent = rs_->hasCurrent();
    const dao::Recordset::Bookmark before = hadCurrent ? rs_->bookmark() : 0;
    rs_->findFirst(criteria);
    noMatch_ = rs_->noMatch();
    if (noMatch_) {
        // The current row stays what it was.
        if (hadCurrent)
            rs_->setBookmark(before);
        return false;
    }
    afterMove();
    return true;
}

int DataControl::recordCount() const
{
    return rs_ ? rs_->recordCount() : 0;
}

bool DataControl::addNew()
{
    if (!rs_)
        return false;
    // The read-only check comes before validate, so no handler runs for a refused add.
    if (readOnly_) {
        reportError(QStringLiteral("Bu kayıtlara ekleme yapılamaz."));
        return false;
    }
    if (!ready(DataAction::AddNew))
        return false;
    // Nothing is added to the recordset yet; the boxes show Null and saveRow() calls addNew() when
    // the row is written.
    adding_ = true;
    pending_.clear();
    showRow();
    emit reposition();
    return true;
}

bool DataControl::updateRecord()
{
    if (!rs_ || !rs_->isOpen())
        return false;
    ValidateEvent event;
    event.action = DataAction::Update;
    event.save = isDirty();
    emit validate(&event);
    if (event.cancel)
        return false;
    // Unlike validateAndSave(), a declined save keeps the changes in the boxes.
    if (!event.save)
        return true;
    const bool wasAdding = adding_;
    if (!saveRow())
        return false;
    // A written new row is now current; afterMove() shows it and emits reposition.
    if (wasAdding)
        afterMove();
    return true;
}

void DataControl::cancelUpdate()
{
    const bool wasAdding = adding_;
    adding_ = false;
    pending_.clear();
    showRow();
    // reposition is emitted only when leaving a new row, since an edited row keeps its position.
    if (wasAdding)
        emit reposition();
}

bool DataControl::removeCurrent()
{
    if (!rs_)
        return false;
    // An unsaved new row is just abandoned, with no validate event.
    if (adding_) {
        cancelUpdate();
        return true;
    }
    if (!rs_->isOpen() || !rs_->hasCurrent())
        return false;
    if (readOnly_) {
        reportError(QStringLiteral("Bu kayıtlardan silme yapılamaz."));
        return false;
    }
    ValidateEvent event;
    event.action = DataAction::Delete;
    // save is false because deleting writes nothing; a handler can still cancel.
    event.save = false;
    emit validate(&event);
    if (event.cancel)
        return false;
    pending_.clear();
    if (!rs_->remove()) {
        reportError(QStringLiteral("Kayıt silinemedi.\r%1").arg(db_ ? db_->lastError() : QString()));
        return false;
    }
    // The row after the deleted one becomes current, or the last row when the deleted row was
    // last.
    rs_->moveNext();
    if (rs_->eof())
        rs_->moveLast();
    emit rowsChanged();
    afterMove();
    return true;
}

QString DataControl::fieldText(const QString& field, const QVariant& value) const
{
    const auto info = rs_ ? rs_->fieldInfo(field) : std::nullopt;
    // Without a recordset or an unknown field the general formatting is used.
    return info ? valueText(value, info->type) : valueText(value);
}

bool DataControl::sameValue(const QString& field, const QVariant& a, const QVariant& b) const
{
    // Comparing as displayed text makes 5 and "5" equal, while "05" and 5 differ.
    return fieldText(field, a) == fieldText(field, b);
}

QVariant DataControl::value(const QString& field) const
{
    // Null while adding, so readers never see the row under the new one.
    if (!rs_ || adding_ || !rs_->hasCurrent())
        return {};
    return rs_->value(field);
}

std::vector<DataControl::Row> DataControl::readRows(const QStringList& fields) const
{
    std::vector<Row> rows;
    if (!rs_)
        return rows;
    const bool hadCurrent = rs_->hasCurrent();
    const dao::Recordset::Bookmark current = hadCurrent ? rs_->bookmark() : 0;
    const bool atEof = rs_->eof();
    std::vector<int> ordinals;
    // Ordinals are looked up once; an empty field gives -1 and reads as Null in every row.
    for (const QString& field : fields)
        ordinals.push_back(field.isEmpty() ? -1 : rs_->fieldOrdinal(field));
    rows.reserve(size_t(rs_->recordCount()));
    // moveFirst() returns false with no rows, so the loop reads nothing.
    for (bool ok = rs_->moveFirst(); ok && !rs_->eof(); ok = rs_->moveNext()) {
        Row row;
        row.bookmark = rs_->bookmark();
        for (int ordinal : ordinals)
            row.values.append(ordinal < 0 ? QVariant() : rs_->value(ordinal));
        rows.push_back(std::move(row));
    }
    // The cursor is put back: a current row by its bookmark, a position past the end by stepping
    // past the last row again.
    if (hadCurrent)
        rs_->setBookmark(current);
    else if (atEof && rs_->recordCount() > 0) {
        rs_->moveLast();
        rs_->moveNext();
    }
    return rows;
}

} // namespace kuta::ui
