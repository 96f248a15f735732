// The final-check grids.
#include "import/finalcheckgrid.h"

#include "db/sheetcolumns.h"
#include "platform/ui/boundgrid.h"
#include "platform/ui/controls.h"
#include "platform/ui/datacontrol.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/geometry.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kuta::import {

namespace {

using E = GridMemberInfo::Editing;
using Err = GridMemberInfo::Errors;

// One entry per GridMember, in enum order. Later entries start as copies of earlier ones, so
// fields they don't set carry over: FrmGrid keeps FrmGridY's columns, height and double-click
// close, and FrmGridFR keeps FrmGridF's columns and record source.
std::vector<GridMemberInfo> makeMembers()
{
    std::vector<GridMemberInfo> m;
    GridMemberInfo y;
    y.member = GridMember::FrmGridY;
    y.formName = "FrmGridY";
    y.recordSource = "YGGecici";
    y.doubleClickCloses = true;
    y.clientWidth = 16185;
    y.clientHeight = 4515;
    y.background = y.strip = 0x00808000; // RGB(0, 128, 128)
    y.columns = {{"Dersane No", "E_DERNO"}, {"Ad Soyad", "E_Adi"}, {"Grup", "E_Grno"},
                 {"No", "E_DERNO"},         {"Kitap", "E_KT"},     {"Sözel", "E_CEVSOZ1"},
                 {"Sayisal", "E_CEVSAY1"}};
    m.push_back(y);

    GridMemberInfo oss = y;
    oss.member = GridMember::FrmGrid;
    oss.formName = "FrmGrid";
    oss.recordSource = "OSGECICI";
    oss.clientWidth = 7770;
    oss.background = oss.strip = 0x00C00000; // RGB(0, 0, 192)
    // "Sözel" and "Sayisal" show the part-1 answers the sheet check keeps (E_CevSoz1,
    // E_CevSay1), as in the YGS grid; E_CEVSOS and E_CEVFEN are never filled.
    m.push_back(oss);

    // Copied from FrmGrid, so it still reads OSGECICI (now from the dbs database) and keeps
    // FrmGrid's strip colour, since only the background is changed.
    GridMemberInfo d = oss;
    d.member = GridMember::FrmGridD;
    d.formName = "FrmGridD";
    d.dbsDatabase = true;
    d.background = 0x00C0C000; // RGB(0, 192, 192)
    // The last column has an empty caption and field, giving an empty column.
    d.columns = {{"Ad Soyad", "E_ADI"}, {"Grup", "E_GRNO"},   {"No", "E_DERNO"},
                 {"Kit", "E_KT"},       {"Test", "E_CEVSOS"}, {"", ""}};
    m.push_back(d);

    GridMemberInfo f;
    f.member = GridMember::FrmGridF;
    f.formName = "FrmGridF";
    f.recordSource = "FNGECICI";
    f.editing = E::ChangeAddDelete;
    f.errors = Err::ControlOwn; // a row that can't be written is reported, not passed over
    f.clientWidth = 7575;
    f.clientHeight = 6255;
    f.background = 0x000000C0; // RGB(192, 0, 0)
    f.columns = {{"Dersane No", "E_DERNO"},   {"Adı Soyadı", "E_Adi"},        {"Grup", "E_Grno"},
                 {"Kitapçık", "E_KT"},        {"Türkçe", "E_CEVTUR"},         {"Matematik", "E_CEVMAT"},
                 {"Fen Bilgisi", "E_CEVFEN"}, {"Sosyal Bilgiler", "E_CEVSOS"}};
    m.push_back(f);

    GridMemberInfo fr = f;
    fr.member = GridMember::FrmGridFR;
    fr.formName = "FrmGridFR";
    fr.background = 0x0080C0FF; // RGB(255, 192, 128)
    fr.opened = false;
    m.push_back(fr);

    // No record source, columns or background are set here: the constructor picks all three from
    // the LYS number.
    GridMemberInfo lys;
    lys.member = GridMember::frmGridLYSS;
    lys.formName = "frmGridLYSS";
    lys.editing = E::ChangeOnly;
    lys.errors = Err::ControlOwn;
    lys.clientWidth = 11790;
    lys.clientHeight = 6960;
    m.push_back(lys);

    GridMemberInfo key;
    key.member = GridMember::sallamasyon;
    key.formName = "sallamasyon";
    key.caption = "Cevap";
    key.recordSource = "select * from [Cevap]";
    key.errors = Err::ControlOwn;
    key.clientWidth = 5550;
    key.clientHeight = 1920;
    key.columns = {{"Tur1A:", "Tur1A"}, {"Sos1A:", "Sos1A"}, {"Mat1A:", "Mat1A"}, {"Fen1A:", "Fen1A"}};
    key.opened = false;
    m.push_back(key);
    return m;
}

// The columns of the LYS grid: the sheet's fields of the current LYS (the subjects differ).
std::vector<GridColumn> lysColumns(int lysNo)
{
    // The name comes first as E_Adi, then each layout column except Ad and Soyad follows. These
    // take the captions by position while they last and their field name after that; e.g. the
    // column at index 1 is captioned "Grup". A lysNo outside 1 to 4 uses layout 1, as
    // lysGridSource does.
    std::vector<GridColumn> columns;
    const QStringList captions{"Adi Soyadi", "Grup", "Ogr. No", "Kitapcik"};
    columns.push_back({captions[0], "E_Adi"});
    const db::SheetLayout sheet = db::lysSheetLayout(lysNo >= 1 && lysNo <= 4 ? lysNo : 1);
    for (const db::SheetColumn& c : sheet.columns) {
        if (c.field == QStringLiteral("Ad") || c.field == QStringLiteral("Soyad"))
            continue;
        const int i = int(columns.size());
        columns.push_back({i < captions.size() ? captions[i] : c.field, c.field});
    }
    return columns;
}

} // namespace

// Built on the first call and never changed afterwards, so the references gridMember hands out,
// kept in FinalCheckGrid::info_, stay valid.
const std::vector<GridMemberInfo>& gridMembers()
{
    static const std::vector<GridMemberInfo> members = makeMembers();
    return members;
}

const GridMemberInfo& gridMember(GridMember member)
{
    // Each of the seven enum values has an entry, so the fallback to the first entry is only
    // reached by a value outside the enum.
    for (const GridMemberInfo& m : gridMembers())
        if (m.member == member)
            return m;
    return gridMembers().front();
}

QString lysGridSource(int lysNo)
{
    // lysNo 3 gives "L3Gecici"; 0 or 5 give "L1Gecici".
    return QStringLiteral("L%1Gecici").arg(lysNo >= 1 && lysNo <= 4 ? lysNo : 1);
}

quint32 lysGridBackground(int lysNo)
{
    static const quint32 colours[] = {0x0000C000, 0x00C000C0, 0x00808080, 0x0000C0C0};
    // 0 is returned outside 1 to 4, and the constructor reads 0 as "keep the default background".
    return lysNo >= 1 && lysNo <= 4 ? colours[lysNo - 1] : 0;
}

FinalCheckGrid::FinalCheckGrid(app::AppState& state, GridMember member, int position, QWidget* owner,
                               int lysNo, dao::Database* rows)
    : QDialog(owner), state_(state), info_(gridMember(member)), given_(position), chosen_(position)
{
    const bool lys = member == GridMember::frmGridLYSS;
    // A lysNo of 0 or below follows the current LYS; the number only matters for frmGridLYSS.
    if (lysNo <= 0)
        lysNo = state.exams.CurrentLysNo;
    setObjectName(info_.formName);
    setWindowTitle(info_.caption);
    setModal(true);
    resize(ui::twipsSize(info_.clientWidth, info_.clientHeight));
    const quint32 background = lys ? lysGridBackground(lysNo) : info_.background;
    if (background != 0)
        ui::setBackColour(this, ui::vbColour(background));

    grid_ =
        ui::named(new ui::BoundGrid(this), lys ? QStringLiteral("DBGrid1") : QStringLiteral("grdDataGrid"));
    data_ =
        ui::named(new ui::DataControl(this), lys ? QStringLiteral("Data1") : QStringLiteral("datPrimaryRS"));
    strip_ = ui::named(new QFrame(this), QStringLiteral("picButtons"));
    strip_->setFixedHeight(ui::twips(300));
    ui::setBackColour(strip_, ui::vbColour(info_.strip));
    cmdClose_ = ui::named(new QPushButton(QStringLiteral("&Seç"), strip_), QStringLiteral("cmdClose"));
    ui::placeTwips(cmdClose_, 120, 0, 975, 300);
    ui::useSystemFace(cmdClose_);
    connect(cmdClose_, &QPushButton::clicked, this, &FinalCheckGrid::choose);

    // The grid fills the window above the strip and the data control, 30 twips apart.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(grid_, 1);
    layout->addSpacing(ui::twips(30));
    layout->addWidget(strip_);
    data_->setFixedHeight(ui::twips(lys ? 495 : 345));
    layout->addWidget(data_);

    // An explicit rows database wins; otherwise the member's flag picks the dbs or the main
    // database.
    dao::Database* db = rows ? rows : info_.dbsDatabase ? state.DbsDb.get() : state.MainDb.get();
    data_->setDatabase(db);
    data_->setRecordSource(lys ? lysGridSource(lysNo) : info_.recordSource);
    data_->setReadOnly(info_.editing == GridMemberInfo::Editing::None);
    data_->showRowNumber();
    // Message members suppress the control's own report and show a fixed text instead; ControlOwn
    // members leave the event untouched.
    connect(data_, &ui::DataControl::error, this, [this](ui::DataErrorEvent* event) {
        if (info_.errors != GridMemberInfo::Errors::Message)
            return;
        event->showMessage = false;
        ui::msgBox(this, QStringLiteral("Bu sınav değerlendirilmemiş"));
    });
    // Only members that may add and delete ask before a delete; any answer but Yes cancels it.
    if (info_.editing == GridMemberInfo::Editing::ChangeAddDelete)
        connect(data_, &ui::DataControl::validate, this, [this](ui::ValidateEvent* event) {
            if (event->action == ui::DataAction::Delete &&
                ui::msgBox(this, QStringLiteral("Seçili kayıt silinecek. Emin misiniz?"), ui::Buttons::YesNo,
                           ui::Icon::Question) != ui::Answer::Yes)
                event->cancel = true;
        });
    data_->setCaption(QStringLiteral(" "));

    grid_->setDataControl(data_);
    // The layouts give no column widths: a column is as wide as its texts, so that no
    // name or answer string is cut.
    grid_->setFitColumnsToText(true);
    for (const GridColumn& c : lys ? lysColumns(lysNo) : info_.columns)
        grid_->addColumn(c.caption, c.field);
    // None makes the grid read-only, ChangeOnly allows updates only, and ChangeAddDelete also
    // allows adding and deleting rows.
    grid_->setAllowUpdate(info_.editing != GridMemberInfo::Editing::None);
    grid_->setAllowAddNew(info_.editing == GridMemberInfo::Editing::ChangeAddDelete);
    grid_->setAllowDelete(info_.editing == GridMemberInfo::Editing::ChangeAddDelete);
    if (info_.doubleClickCloses)
        connect(grid_, &ui::BoundGrid::rowDoubleClicked, this, &FinalCheckGrid::choose);

    // When refresh fails, the grid is not reloaded and the position is not applied.
    if (data_->refresh()) {
        grid_->reload();
        // The opener's row, once; a position that doesn't exist leaves the first row.
        if (position >= 0)
            data_->setAbsolutePosition(position);
    }
}

FinalCheckGrid::~FinalCheckGrid() = default;

void FinalCheckGrid::choose()
{
    close();
}

// The order matters here. A dirty row is written first, and a failed write ignores the close so
// the row can be mended. The position is read before data_->close(), and a control that isn't open
// hands back the position given.
void FinalCheckGrid::closeEvent(QCloseEvent* event)
{
    if (data_->isOpen()) {
        // A changed row that can't be written keeps the window open on it.
        if (data_->isDirty() && !data_->updateRecord()) {
            event->ignore();
            return;
        }
        chosen_ = data_->absolutePosition();
        data_->close();
    } else {
        chosen_ = given_;
    }
    QDialog::closeEvent(event);
}

// The dialog lives on the stack and is shown maximised; chosenPosition is read only after
// runWindow returns, once closeEvent has set it.
int showFinalCheckGrid(app::AppState& state, GridMember member, int position, QWidget* owner, int lysNo,
                       dao::Database* rows)
{
    FinalCheckGrid grid(state, member, position, owner, lysNo, rows);
    grid.setWindowState(Qt::WindowMaximized);
    // At the end of the program the grid closes with its caller's other questions.
    ui::Dialogs::runWindow(grid);
    return grid.chosenPosition();
}

} // namespace kuta::import
