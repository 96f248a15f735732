// The student grid.
#include "students/studentgrid.h"

#include "platform/ui/boundgrid.h"
#include "platform/ui/controls.h"
#include "platform/ui/datacontrol.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/geometry.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace kuta::students {

// Builds the window and binds the grid to OgrenciDB through the data control. When the table can
// be read, the grid starts on `position`.
StudentGrid::StudentGrid(app::AppState& state, int position, QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FrmGridDB"));
    setWindowTitle(QStringLiteral("Son Kontrol"));
    setModal(true);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui::setBackColour(this, ui::rgb(0, 128, 128));
    // 6000 by 5000 twips is the size before pickStudent maximises the window.
    resize(ui::twipsSize(6000, 5000));

    grid_ = ui::named(new ui::BoundGrid(this), QStringLiteral("grdDataGrid"));
    data_ = ui::named(new ui::DataControl(this), QStringLiteral("datPrimaryRS"));
    data_->setFixedHeight(ui::twips(345));
    auto* strip = ui::named(new QFrame(this), QStringLiteral("picButtons"));
    strip->setFixedHeight(ui::twips(300));
    auto* select = ui::named(new QPushButton(QStringLiteral("&Seç"), strip), QStringLiteral("cmdClose"));
    ui::placeTwips(select, 0, 0, 1095, 300);
    ui::useSystemFace(select);
    select->setAutoDefault(false);
    // Both ways out go through close(), as does the close box, so closeEvent records the position
    // however the window is left.
    connect(select, &QPushButton::clicked, this, &QDialog::close);
    connect(grid_, &ui::BoundGrid::rowDoubleClicked, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(grid_, 1);
    layout->addWidget(strip);
    layout->addWidget(data_);

    data_->setDatabase(state.MainDb.get());
    data_->setRecordSource(QStringLiteral("OgrenciDB"));
    data_->setReadOnly(true);
    // The bar names the row the grid stands on, counted from 1.
    data_->showRowNumber();
    // A table the control cannot read is named to the user in the program's words,
    // not in the control's own.
    connect(data_, &ui::DataControl::error, this, [this](ui::DataErrorEvent* event) {
        event->showMessage = false;
        ui::msgBox(this, QStringLiteral("Bu sınav değerlendirilmemiş"));
    });
    // The three columns show E_Adi, E_Soyadi and E_Derno, with editing, adding and deleting turned
    // off like the read-only control.
    grid_->setDataControl(data_);
    grid_->setFitColumnsToText(true);
    grid_->addColumn(QStringLiteral("Adi"), QStringLiteral("E_Adi"));
    grid_->addColumn(QStringLiteral("Soyadi"), QStringLiteral("E_Soyadi"));
    grid_->addColumn(QStringLiteral("No"), QStringLiteral("E_Derno"));
    grid_->setAllowUpdate(false);
    grid_->setAllowAddNew(false);
    grid_->setAllowDelete(false);
    // When refresh fails, the grid is not loaded and no position is set.
    if (data_->refresh()) {
        grid_->reload();
        // A position the grid cannot take starts it on the first row.
        if (!data_->setAbsolutePosition(position))
            data_->moveFirst();
    }
}

StudentGrid::~StudentGrid() = default;

void StudentGrid::closeEvent(QCloseEvent* event)
{
    // The position is read before the control is closed; a negative value, meaning no current row,
    // leaves picked_ empty.
    const int position = data_->absolutePosition();
    if (position >= 0)
        picked_ = position;
    data_->close();
    QDialog::closeEvent(event);
}

std::optional<int> pickStudent(app::AppState& state, int position, QWidget* owner)
{
    // exec blocks until the window closes, and the grid lives on the stack, so picked() is read
    // before the grid is destroyed.
    StudentGrid grid(state, position, owner);
    grid.setWindowState(Qt::WindowMaximized);
    grid.exec();
    return grid.picked();
}

} // namespace kuta::students
