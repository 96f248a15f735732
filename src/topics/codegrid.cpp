// The topic code grid.
#include "topics/codegrid.h"

#include "platform/ui/boundgrid.h"
#include "platform/ui/controls.h"
#include "platform/ui/datacontrol.h"
#include "platform/ui/geometry.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace kuta::topics {

// Builds a read-only grid over a hidden data control bound to table in MainDb, showing the E_GrNo
// and E_GrAd columns, and then positions it on code.
CodeGrid::CodeGrid(app::AppState& state, const QString& table, const QString& code, QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmKodGrid"));
    setWindowTitle(QStringLiteral("Tablo"));
    setModal(true);
    resize(ui::twipsSize(6000, 5000));

    grid_ = ui::named(new ui::BoundGrid(this), QStringLiteral("grdDataGrid"));
    data_ = ui::named(new ui::DataControl(this), QStringLiteral("datPrimaryRS"));
    data_->hide();
    auto* bar = ui::named(new QFrame(this), QStringLiteral("Picture1"));
    bar->setFixedHeight(ui::twips(435));
    ui::setBackColour(bar, ui::vbColour(0x8000000F));
    cmdClose_ = ui::named(new QPushButton(QStringLiteral("&Kapat"), bar), QStringLiteral("cmdClose"));
    ui::placeTwips(cmdClose_, 60, 60, 1215, 315);
    ui::useSystemFace(cmdClose_);
    // The cancel button: Esc presses it.
    cmdClose_->setAutoDefault(false);
    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(grid_, 1);
    layout->addWidget(bar);

    data_->setDatabase(state.MainDb.get());
    data_->setRecordSource(table);
    data_->setReadOnly(true);
    grid_->setDataControl(data_);
    grid_->setFitColumnsToText(true);
    grid_->addColumn(QStringLiteral("Kodu"), QStringLiteral("E_GrNo"));
    grid_->addColumn(QStringLiteral("Karşılık"), QStringLiteral("E_GrAd"));
    // Together with setReadOnly on the data control, the grid takes no edits, additions or
    // deletions.
    grid_->setAllowUpdate(false);
    grid_->setAllowAddNew(false);
    grid_->setAllowDelete(false);
    // If the refresh fails, the grid stays empty and no position is sought.
    if (data_->refresh()) {
        grid_->reload();
        // An empty code leaves the grid where the refresh left it; a code that no row has falls
        // back to the first row.
        if (!code.isEmpty() && !data_->findFirst({{QStringLiteral("E_GrNo"), QStringLiteral("="), code}}))
            data_->moveFirst();
    }
}

CodeGrid::~CodeGrid() = default;

void CodeGrid::closeEvent(QCloseEvent* event)
{
    // The data control is closed before the dialog closes.
    data_->close();
    QDialog::closeEvent(event);
}

void showCodeGrid(app::AppState& state, const QString& table, const QString& code, QWidget* owner)
{
    // Lives on the stack: exec blocks until the dialog is closed, and the grid is destroyed when
    // this returns.
    CodeGrid grid(state, table, code, owner);
    grid.setWindowState(Qt::WindowMaximized);
    grid.exec();
}

} // namespace kuta::topics
