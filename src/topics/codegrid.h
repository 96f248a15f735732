// frmKodGrid "Tablo": a topic code list of kbr.mdb at a glance, read-only, its codes and
// names in table order. The topic code editors open it modally over themselves with
// their table and the code of the row they show; it opens on the first row of that
// code (the first row when none has it) and hands nothing back. Esc, "&Kapat" and the
// close box close it.
#pragma once

#include "app/appstate.h"

#include <QDialog>

class QPushButton;

namespace kuta::ui {
class BoundGrid;
class DataControl;
} // namespace kuta::ui

namespace kuta::topics {

class CodeGrid : public QDialog
{
    Q_OBJECT
public:
    CodeGrid(app::AppState& state, const QString& table, const QString& code, QWidget* owner = nullptr);
    ~CodeGrid() override;

    ui::BoundGrid* grid() const { return grid_; }
    ui::DataControl* dataControl() const { return data_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ui::BoundGrid* grid_ = nullptr;
    ui::DataControl* data_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
};

// Shows the grid maximised and modal over `owner` until it is closed.
void showCodeGrid(app::AppState& state, const QString& table, const QString& code, QWidget* owner);

} // namespace kuta::topics
