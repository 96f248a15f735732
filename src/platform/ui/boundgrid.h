// A grid bound to a DataControl: one line per row of the control's recordset, in
// its order; columns bound to fields by name (without regard to case). The grid's
// current row is the control's current row. Edits of a cell are held for the row
// and written, through the control, when the current row changes or the control
// saves; a row that can't be written keeps the grid on it. With adding allowed an
// empty last line takes a new row; with deleting allowed the Delete key removes
// the row selected by its row header.
#pragma once

#include <QTableView>

namespace kuta::ui {

class DataControl;
class BoundGridModel;

class BoundGrid : public QTableView
{
    Q_OBJECT
public:
    explicit BoundGrid(QWidget* parent = nullptr);
    ~BoundGrid() override;

    void setDataControl(DataControl* control);
    DataControl* dataControl() const;

    // Adds a column headed by caption and bound to field (an empty field: a column
    // with nothing in it). Returns the column's index.
    int addColumn(const QString& caption, const QString& field, bool hidden = false);
    // Width of a column in twips of the layout, kept across reloads.
    void setColumnWidthTwips(int column, int width);
    // On: every column without a layout width is as wide as its widest text, the
    // caption included, in the grid's font, measured again at every reload.
    void setFitColumnsToText(bool on);
    int columnCount() const;
    QString columnField(int column) const;
    QString columnCaption(int column) const;
    // Without columns added, the grid shows every field headed by its name.

    void setAllowUpdate(bool allow);
    void setAllowAddNew(bool allow);
    void setAllowDelete(bool allow);
    bool allowUpdate() const;
    bool allowAddNew() const;
    bool allowDelete() const;

    // The text a cell shows (for tests and callers that read the grid).
    QString cellText(int row, int column) const;
    // Number of data rows shown (the empty line for adding not counted).
    int rowCount() const;

    // Reads the rows again from the control.
    void reload();
    // Selects a whole row as its row header does (the row the Delete key removes).
    void selectDataRow(int row);

signals:
    // A double click on a cell or row header, after the clicked row became current.
    void rowDoubleClicked(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void followControl();
    void applyColumnWidths();

    BoundGridModel* model_;
    bool syncing_ = false;
    bool fitColumnsToText_ = false;
    int selectedRow_ = -1; // the row selected by its header, -1 for none
    // The column of the current cell, kept while the rows are read again (a written
    // row re-reads them), so that typing and the arrows stay in the user's column.
    int column_ = -1;
};

} // namespace kuta::ui
