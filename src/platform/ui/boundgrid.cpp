/*
 * A table view that shows and edits the rows of a DataControl through BoundGridModel. The
 * control's rowsChanged signal triggers reload, which reads the shown columns' fields with
 * readRows. Its reposition signal triggers followControl, which moves the current cell to the
 * control's row. Typed edits go to the control as pending values and are painted over the read
 * rows. Moving the current cell to another row asks the control to move, and a refusal puts the
 * cell back. syncing_ marks moves the grid makes itself, so that currentChanged does not send them
 * back to the control.
 */
#include "platform/ui/boundgrid.h"

#include "platform/ui/datacontrol.h"
#include "platform/ui/geometry.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>

namespace kuta::ui {

// The rows of the data control as the grid shows them, with the edits of the
// current row laid over them.
class BoundGridModel : public QAbstractTableModel
{
public:
    // An empty field makes a column read-only and never shows a pending value.
    struct Column
    {
        QString caption;
        QString field;
        int width = 0; // twips of the layout; 0: none given
    };

    explicit BoundGridModel(QObject* parent) : QAbstractTableModel(parent) {}

    // Becomes null when the control is destroyed, so every use checks it first.
    QPointer<DataControl> control;
    std::vector<Column> columns;
    // A snapshot from the last reload. Edits do not change it; data() lays pending values over it.
    std::vector<DataControl::Row> rows;
    bool allowUpdate = true;
    bool allowAddNew = false;
    bool allowDelete = false;

    // Columns in use: the added ones, or every field of the recordset.
    std::vector<Column> effectiveColumns() const
    {
        // Added columns win. Without a control or recordset the empty list stands and the grid has
        // no columns.
        if (!columns.empty() || !control || !control->recordset())
            return columns;
        std::vector<Column> all;
        for (const QString& name : control->recordset()->fieldNames())
            all.push_back({name, name});
        return all;
    }

    void reload()
    {
        beginResetModel();
        // Replaced inside the reset because columnCount and data read it.
        shown = effectiveColumns();
        QStringList fields;
        for (const Column& column : shown)
            fields << column.field;
        // Fields are read in column order, so a row's values index by column.
        rows = control ? control->readRows(fields) : std::vector<DataControl::Row>{};
        endResetModel();
    }

    int dataRows() const { return int(rows.size()); }
    bool isNewLine(int row) const { return row == dataRows(); }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        if (parent.isValid())
            return 0;
        // Example: 3 data rows, allowAddNew set and an open control give 4 rows, and row 3 is the
        // empty line.
        return dataRows() + (allowAddNew && control && control->isOpen() ? 1 : 0);
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(shown.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        const Column& column = shown[size_t(index.column())];
        // The current row shows what the user typed but has not been written yet.
        if (control && !column.field.isEmpty() && index.row() == currentRow &&
            control->hasPendingValue(column.field))
            return control->fieldText(column.field, control->pendingValue(column.field));
        if (isNewLine(index.row()))
            return {};
        const DataControl::Row& row = rows[size_t(index.row())];
        // value() gives an empty QVariant for a column past the row's values.
        return control ? control->fieldText(column.field, row.values.value(index.column()))
                       : valueText(row.values.value(index.column()));
    }

    // Reads the control live, unlike currentRow, which is only updated by followControl.
    bool isCurrent(int row) const
    {
        if (!control)
            return false;
        if (control->isAdding())
            return isNewLine(row);
        return row == control->absolutePosition();
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Horizontal)
            return section < int(shown.size()) ? shown[size_t(section)].caption : QString();
        // The record selector: a mark on the current row, a star on the line for a new row.
        if (section == currentRow)
            return QStringLiteral("▶");
        return isNewLine(section) ? QStringLiteral("*") : QString();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // The new line follows allowAddNew, every other row follows allowUpdate.
        if (!index.isValid() || shown[size_t(index.column())].field.isEmpty())
            return f;
        if (isNewLine(index.row()) ? allowAddNew : allowUpdate)
            f |= Qt::ItemIsEditable;
        return f;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!control || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
            return false;
        // Typing on the empty line first starts an add on the control; a refused addNew refuses
        // the edit.
        if (isNewLine(index.row()) && !control->isAdding()) {
            if (!control->addNew())
                return false;
        }
        // An edit on any row but the control's current one is refused.
        if (!isCurrent(index.row()))
            return false;
        const QString field = shown[size_t(index.column())].field;
        // Compared with the shown text, pending value included, so retyping the same text leaves
        // nothing pending.
        if (value.toString() == data(index, Qt::EditRole).toString())
            return true; // unchanged
        control->setPendingValue(field, value.toString());
        // The signal covers the row from its first to its last column.
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
        return true;
    }

    std::vector<Column> shown;
    // The control's current row as last seen (for painting; edits check it live).
    int currentRow = -1;
};

BoundGrid::BoundGrid(QWidget* parent) : QTableView(parent), model_(new BoundGridModel(this))
{
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A typed key on the current cell opens its editor.
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // The row height and the selector width are given in twips of the layout.
    verticalHeader()->setDefaultSectionSize(twips(255));
    verticalHeader()->setMinimumWidth(twips(270));
    horizontalHeader()->setHighlightSections(false);
    // A column fitted to its text measures every row, not a sample of them.
    horizontalHeader()->setResizeContentsPrecision(-1);
    setGridStyle(Qt::SolidLine);
    // The system window colours, whatever the colour of the window around the grid.
    useSystemFace(this);
    QPalette own = palette();
    own.setColor(QPalette::Base, vbColour(0x80000005));
    own.setColor(QPalette::Text, vbColour(0x80000008));
    own.setColor(QPalette::Highlight, vbColour(0x8000000D));
    own.setColor(QPalette::HighlightedText, vbColour(0x8000000E));
    setPalette(own);
    // A double-click on a cell or on the record selector both report the row.
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { emit rowDoubleClicked(index.row()); });
    connect(verticalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int row) { emit rowDoubleClicked(row); });
    connect(verticalHeader(), &QHeaderView::sectionPressed, this, &BoundGrid::selectDataRow);
}

BoundGrid::~BoundGrid() = default;

void BoundGrid::setDataControl(DataControl* control)
{
    // Drops every connection from the old control to this grid, so it no longer reloads or
    // repositions it.
    if (model_->control)
        disconnect(model_->control, nullptr, this, nullptr);
    model_->control = control;
    if (control) {
        connect(control, &DataControl::rowsChanged, this, &BoundGrid::reload);
        connect(control, &DataControl::reposition, this, &BoundGrid::followControl);
        // Sent from the base destructor: the control's own members are gone already.
        connect(control, &QObject::destroyed, this, [this] {
            model_->control = nullptr;
            // With the control gone, the reload empties the rows and columns.
            reload();
        });
    }
    reload();
}

DataControl* BoundGrid::dataControl() const
{
    return model_->control;
}

int BoundGrid::addColumn(const QString& caption, const QString& field, bool hidden)
{
    // The width stays 0, so the column is fitted or keeps the default width. The returned index
    // matches the shown column because added columns replace the recordset's columns.
    model_->columns.push_back({caption, field});
    reload();
    const int column = int(model_->columns.size()) - 1;
    setColumnHidden(column, hidden);
    return column;
}

void BoundGrid::setColumnWidthTwips(int column, int width)
{
    // Only added columns keep the width for later reloads. A recordset column gets it once, and
    // the next reload drops it.
    if (column >= 0 && column < int(model_->columns.size()))
        model_->columns[size_t(column)].width = width;
    setColumnWidth(column, twips(width));
}

void BoundGrid::setFitColumnsToText(bool on)
{
    fitColumnsToText_ = on;
    applyColumnWidths();
}

// A reload resets the header's sections: each column gets its width again, the one the
// layout gave it or, when fitting, the width of its widest text.
void BoundGrid::applyColumnWidths()
{
    // A column with no width and no fitting keeps the header's default width.
    for (int c = 0; c < model_->columnCount(); ++c) {
        const int width = model_->shown[size_t(c)].width;
        if (width > 0)
            setColumnWidth(c, twips(width));
        else if (fitColumnsToText_)
            resizeColumnToContents(c);
    }
}

int BoundGrid::columnCount() const
{
    return model_->columnCount();
}

QString BoundGrid::columnField(int column) const
{
    return column >= 0 && column < int(model_->shown.size()) ? model_->shown[size_t(column)].field
                                                             : QString();
}

QString BoundGrid::columnCaption(int column) const
{
    return column >= 0 && column < int(model_->shown.size()) ? model_->shown[size_t(column)].caption
                                                             : QString();
}

void BoundGrid::setAllowUpdate(bool allow)
{
    model_->allowUpdate = allow;
}

void BoundGrid::setAllowAddNew(bool allow)
{
    model_->allowAddNew = allow;
    reload();
}

void BoundGrid::setAllowDelete(bool allow)
{
    model_->allowDelete = allow;
}

bool BoundGrid::allowUpdate() const
{
    return model_->allowUpdate;
}

bool BoundGrid::allowAddNew() const
{
    return model_->allowAddNew;
}

bool BoundGrid::allowDelete() const
{
    return model_->allowDelete;
}

QString BoundGrid::cellText(int row, int column) const
{
    return model_->data(model_->index(row, column), Qt::DisplayRole).toString();
}

int BoundGrid::rowCount() const
{
    return model_->dataRows();
}

void BoundGrid::reload()
{
    // Hidden columns keep their state across a reload of the rows.
    std::vector<bool> hidden;
    // Hidden state is kept by position and restored to the same column numbers.
    for (int c = 0; c < model_->columnCount(); ++c)
        hidden.push_back(isColumnHidden(c));
    // Saved rather than cleared, so a reload made while syncing leaves syncing set. During the
    // reset, currentChanged sees syncing and does not move the control.
    const bool wasSyncing = syncing_;
    syncing_ = true;
    model_->reload();
    for (int c = 0; c < int(hidden.size()) && c < model_->columnCount(); ++c)
        setColumnHidden(c, hidden[size_t(c)]);
    applyColumnWidths();
    syncing_ = wasSyncing;
    // Runs with the earlier syncing state, so a plain reload also places the current cell.
    followControl();
}

// Puts the grid's current cell on the control's current row.
void BoundGrid::followControl()
{
    DataControl* control = model_->control;
    // -1 without a control, the empty line while adding, otherwise the control's position.
    const int row = !control ? -1 : control->isAdding() ? model_->dataRows() : control->absolutePosition();
    if (row != model_->currentRow) {
        model_->currentRow = row;
        // The whole vertical header is refreshed so the old marker disappears.
        emit model_->headerDataChanged(Qt::Vertical, 0, model_->rowCount() - 1);
        viewport()->update();
    }
    // While syncing, only the marker and the painting follow the control.
    if (!control || syncing_)
        return;
    if (row < 0 || row >= model_->rowCount())
        return;
    // The column is kept across rows. Example: column 2 of 5, hidden, moves right to column 3; a
    // hidden last column stays chosen.
    int column = currentIndex().isValid() ? currentIndex().column() : std::max(column_, 0);
    column = std::min(column, model_->columnCount() - 1);
    while (column < model_->columnCount() - 1 && isColumnHidden(column))
        ++column;
    // With no columns, column is -1 here, so it leaves before making an index.
    if (model_->columnCount() == 0)
        return;
    // Keeps currentChanged from moving the control back to where it came from.
    syncing_ = true;
    setCurrentIndex(model_->index(row, column));
    scrollTo(model_->index(row, column));
    syncing_ = false;
}

void BoundGrid::selectDataRow(int row)
{
    if (row < 0 || row >= model_->rowCount())
        return;
    const int column = currentIndex().isValid() ? currentIndex().column() : std::max(column_, 0);
    // Goes through currentChanged, which can refuse the move and put the cell back with
    // followControl.
    setCurrentIndex(model_->index(row, column));
    if (currentIndex().row() != row)
        return; // the row left behind could not be written
    selectionModel()->select(model_->index(row, 0),
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Set after the move, because currentChanged clears it. Delete then works only on a row chosen
    // with the selector.
    selectedRow_ = row;
}

void BoundGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Any change of current cell forgets the selector's row.
    selectedRow_ = -1;
    if (current.isValid())
        column_ = current.column();
    QTableView::currentChanged(current, previous);
    DataControl* control = model_->control;
    if (syncing_ || !control || !current.isValid())
        return;
    // Moving between columns of one row does not touch the control.
    if (previous.isValid() && current.row() == previous.row())
        return;
    if (model_->isNewLine(current.row())) {
        // Arriving on the empty line begins nothing until something is typed there,
        // but the row left behind is written now.
        if (!control->isAdding() && !control->isDirty())
            return;
        // A dirty row is written when leaving it. If it can't be written, the cell returns to the
        // control's row.
        if (!control->isAdding() && !control->updateRecord()) {
            followControl();
            return;
        }
        return;
    }
    // While adding, even the control's own row needs a move, to leave the new row.
    if (current.row() == control->absolutePosition() && !control->isAdding())
        return;
    // Moving to another row writes the row left behind; a row that can't be
    // written keeps the grid on it.
    if (!control->setAbsolutePosition(current.row())) {
        syncing_ = false;
        // Puts the current cell back on the row the control stayed on.
        followControl();
    }
}

void BoundGrid::keyPressEvent(QKeyEvent* event)
{
    DataControl* control = model_->control;
    // No row is removed while an editor is open, nor on the empty line, nor on a row not chosen
    // with the selector.
    if (event->key() == Qt::Key_Delete && model_->allowDelete && control && state() != EditingState) {
        const int row = selectedRow_;
        if (row >= 0 && !model_->isNewLine(row) && row == currentIndex().row()) {
            // The control is moved to the row first. If it can't move, nothing is removed, but the
            // key is still consumed.
            if (control->absolutePosition() == row || control->setAbsolutePosition(row))
                control->removeCurrent();
            event->accept();
            return;
        }
    }
    // Outside an editor, Escape drops the pending changes, and the reload repaints the rows
    // without them.
    if (event->key() == Qt::Key_Escape && control && control->isDirty() && state() != EditingState) {
        control->cancelUpdate();
        reload();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace kuta::ui
