// FrmGridDB "Son Kontrol": the students of OgrenciDB at a glance (first name, surname,
// number), read-only, in table order. The student entry opens it modally with the
// position of the row it shows; the grid starts there, and "&Seç", a double click or
// the close box hand back the position of the grid's current row.
#pragma once

#include "app/appstate.h"

#include <QDialog>

#include <optional>

class QPushButton;

namespace kuta::ui {
class BoundGrid;
class DataControl;
} // namespace kuta::ui

namespace kuta::students {

class StudentGrid : public QDialog
{
    Q_OBJECT
public:
    StudentGrid(app::AppState& state, int position, QWidget* owner = nullptr);
    ~StudentGrid() override;

    ui::BoundGrid* grid() const { return grid_; }
    ui::DataControl* dataControl() const { return data_; }
    // The 0-based position of the row picked when the window closed; none before.
    std::optional<int> picked() const { return picked_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ui::BoundGrid* grid_ = nullptr;
    ui::DataControl* data_ = nullptr;
    std::optional<int> picked_;
};

// Shows the grid maximised and modal over `owner`; the position picked, none when the
// table could not be read or has no rows.
std::optional<int> pickStudent(app::AppState& state, int position, QWidget* owner);

} // namespace kuta::students
