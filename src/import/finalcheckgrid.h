// The final-check grids "Son Kontrol": every read sheet of a staging table in one grid,
// opened by the record browsers of the sheet checking from their "Tablo" button. One
// window class over BoundGrid and DataControl, driven by the member table below.
//
// Contract with the opener: it passes the 0-based position of its current row; the grid
// opens on that row (a position that doesn't exist leaves it on the first row) and, once
// closed, gives back the position of the row current at its close ("&Seç", a double click
// where the member allows it, or the close box), -1 for none, or the position it was given
// when its table could not be read. The opener moves there once.
//
// frmGridLYSS shows the staging table of one LYS test: the opener names it by its number
// (1..4); without one (0) the grid follows CurrentLysNo.
#pragma once

#include "app/appstate.h"

#include <QDialog>

#include <vector>

class QPushButton;
class QFrame;

namespace kuta::ui {
class BoundGrid;
class DataControl;
} // namespace kuta::ui

namespace kuta::import {

enum class GridMember { FrmGridY, FrmGrid, FrmGridD, FrmGridF, FrmGridFR, frmGridLYSS, sallamasyon };

struct GridColumn
{
    QString caption;
    QString field; // empty: a column with nothing in it
};

struct GridMemberInfo
{
    enum class Editing { None, ChangeAddDelete, ChangeOnly };
    enum class Errors {
        Message,    // "Bu sınav değerlendirilmemiş" instead of the control's own report
        ControlOwn, // the data control reports the error itself
    };

    GridMember member = GridMember::FrmGridY;
    QString formName;
    QString caption = QStringLiteral("Son Kontrol");
    bool dbsDatabase = false;
    QString recordSource; // frmGridLYSS: chosen by the current LYS
    Editing editing = Editing::None;
    Errors errors = Errors::Message;
    bool doubleClickCloses = false;
    int clientWidth = 0, clientHeight = 0; // twips of the restored window
    quint32 background = 0;                // VB colour; frmGridLYSS: by the current LYS
    quint32 strip = 0x8000000F;            // colour of the button strip
    std::vector<GridColumn> columns;
    // Nothing in the program opens the member (FrmGridFR, sallamasyon); sallamasyon is
    // a one-record editor of the ÖSS key table, not a grid, and is not built.
    bool opened = true;
};

const std::vector<GridMemberInfo>& gridMembers();
const GridMemberInfo& gridMember(GridMember member);

// The record source and background of frmGridLYSS for the current LYS (1..4; any other
// value: L1Gecici and no colour of its own, 0).
QString lysGridSource(int lysNo);
quint32 lysGridBackground(int lysNo);

class FinalCheckGrid : public QDialog
{
    Q_OBJECT
public:
    // `rows`: the database of the table shown (a checking window's own rows); null: the
    // member's own, kbr.mdb or dbs.mdb.
    FinalCheckGrid(app::AppState& state, GridMember member, int position, QWidget* owner = nullptr,
                   int lysNo = 0, dao::Database* rows = nullptr);
    ~FinalCheckGrid() override;

    const GridMemberInfo& member() const { return info_; }
    // The position handed back (valid once the window has closed).
    int chosenPosition() const { return chosen_; }

    ui::BoundGrid* grid() const { return grid_; }
    ui::DataControl* dataControl() const { return data_; }
    // "&Seç".
    void choose();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    app::AppState& state_;
    const GridMemberInfo& info_;
    int given_;
    int chosen_;
    ui::BoundGrid* grid_ = nullptr;
    ui::DataControl* data_ = nullptr;
    QFrame* strip_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
};

// Shows the member's grid modally over `owner` on the row at `position` and returns the
// position of the row chosen (see above). `lysNo`: the LYS test of frmGridLYSS. At the
// end of the program it is closed as refused (ui::Dialogs::runWindow): the row being
// typed is dropped and the position given is returned.
int showFinalCheckGrid(app::AppState& state, GridMember member, int position, QWidget* owner, int lysNo = 0,
                       dao::Database* rows = nullptr);

} // namespace kuta::import
