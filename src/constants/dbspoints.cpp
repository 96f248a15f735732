/*
 * Prepares and edits the DBS point table, which is the PuanTablo rows whose s_no is the exam
 * number. seedPointTable adds PointTableQuestions rows once per exam, in one transaction, putting
 * the question number 1 to N in column A. The dialog binds an edit-only grid to a hidden data
 * control filtered to the exam. Each row being saved goes through checkRow by way of the control's
 * validate signal. An arrow above each booklet column, or a click on its heading, writes the
 * current row and then queries the rows again, ordered by that booklet.
 */
#include "constants/dbspoints.h"

#include "platform/ui/boundgrid.h"
#include "platform/ui/controls.h"
#include "platform/ui/datacontrol.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/geometry.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace kuta::constants {

namespace {

const QString kTable = QStringLiteral("PuanTablo");
const QString kLetters = QStringLiteral("ABCDEF");
const QString kPoints = QStringLiteral("Puan");

// Callers pass 0 to 5, which give the letters A to F.
QString letter(int booklet)
{
    return QString(kLetters.at(booklet));
}

} // namespace

SeedOutcome seedPointTable(dao::Database* db, const QString& examNo, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return SeedOutcome::Failed;
    };
    if (!db)
        return fail(QStringLiteral("dbs.mdb açık değil"));
    auto rs = db->openTable(kTable);
    if (!rs || !rs->setIndex(QStringLiteral("s_no")))
        return fail(db->lastError());
    // If the exam has any row at all, it counts as seeded and nothing is added, even when it has
    // fewer rows than PointTableQuestions.
    if (rs->seek("=", examNo))
        return SeedOutcome::HadRows;
    if (!db->beginTrans())
        return fail(db->lastError());
    bool ok = true;
    // The first failing step ends the loop, and the whole batch is then rolled back.
    for (int i = 1; ok && i <= PointTableQuestions; ++i)
        ok = rs->addNew() && rs->setValue(QStringLiteral("s_no"), examNo) &&
             rs->setValue(QStringLiteral("A"), QString::number(i)) && rs->update();
    if (ok && db->commitTrans())
        return SeedOutcome::Seeded;
    // The reason is taken before the cleanup calls, so the message names the step that failed.
    const QString why = db->lastError();
    rs->cancelUpdate();
    db->rollback();
    return fail(why);
}

std::optional<QString> questionNumberText(const QString& typed)
{
    const QString t = typed.trimmed();
    // An empty cell gives an empty string, which checkRow stores as Null.
    if (t.isEmpty())
        return QString();
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    // Leading zeros drop, so "007" is stored as "7". With at most 4 digits, the value is at most
    // 9999.
    return QString::number(t.toInt());
}

std::optional<QString> pointsText(const QString& typed)
{
    QString t = typed.trimmed();
    if (t.isEmpty())
        return QString();
    // A comma counts as the decimal mark, so "2,5" becomes "2.5". The 4-character limit includes
    // the point: "12.5" passes and "12.25" is refused.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression number(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    if (t.size() > 4 || !number.match(t).hasMatch())
        return std::nullopt;
    return t;
}

QString pointTableSource(int booklet)
{
    // Orders by the absolute value of the chosen booklet's column, so booklet 2 sorts by [C]. The
    // exam number binds to the one parameter.
    return QStringLiteral("select * from [PuanTablo] where [s_no]=? order by ABS([%1]) ASC")
        .arg(letter(booklet));
}

DbsPointTable::DbsPointTable(app::AppState& state, const QString& examNo, QWidget* owner)
    : QDialog(owner), state_(state), examNo_(examNo)
{
    setObjectName(QStringLiteral("frmDBSPuan"));
    setWindowTitle(QStringLiteral("DBS Soru No ve Puan Girişi"));
    setModal(true);
    setFont(ui::defaultFont());
    resize(ui::twipsSize(7080, 7200));

    // One arrow per booklet sits in a strip above the grid, and placeArrows aligns each one over
    // its column.
    arrowStrip_ = new QWidget(this);
    arrowStrip_->setFixedHeight(ui::twips(330));
    for (int i = 0; i < 6; ++i) {
        auto* arrow = ui::named(new QToolButton(arrowStrip_), ui::arrayName(QStringLiteral("Image1"), i));
        arrow->setArrowType(Qt::DownArrow);
        arrow->setAutoRaise(true);
        arrow->setToolTip(QStringLiteral("%1 kitapçığına göre sırala").arg(letter(i)));
        connect(arrow, &QToolButton::clicked, this, [this, i] { sortBy(i); });
        arrows_[size_t(i)] = arrow;
    }
    grid_ = ui::named(new ui::BoundGrid(this), QStringLiteral("DBGrid1"));
    data_ = ui::named(new ui::DataControl(this), QStringLiteral("Data1"));
    data_->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(arrowStrip_);
    layout->addWidget(grid_, 1);
    layout->addWidget(data_);

    data_->setDatabase(state.DbsDb.get());
    // The data opens ordered by booklet A.
    data_->setRecordSource(pointTableSource(0), {examNo_});
    connect(data_, &ui::DataControl::validate, this, [this](ui::ValidateEvent* event) {
        // Only a save is checked; a refused row cancels the write and the grid stays on it.
        if (event->save && !checkRow())
            event->cancel = true;
    });
    grid_->setDataControl(data_);
    // Column 0 is s_no, so the booklet columns are 1 to 6 and Puan is 7, which are the seven
    // widths set below.
    grid_->addColumn(QStringLiteral("s_no"), QStringLiteral("s_no"), true);
    for (int i = 0; i < 6; ++i)
        grid_->addColumn(letter(i), letter(i));
    grid_->addColumn(kPoints, kPoints);
    for (int column = 1; column <= 7; ++column)
        grid_->setColumnWidthTwips(column, 900);
    grid_->setAllowUpdate(true);
    grid_->setAllowAddNew(false);
    grid_->setAllowDelete(false);
    // A click on a booklet column's heading sorts as its arrow does.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // Heading 1 is booklet A, so a click on heading 3 sorts by C.
        if (column >= 1 && column <= 6)
            sortBy(column - 1);
    });
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { placeArrows(); });
    if (data_->refresh())
        grid_->reload();
}

DbsPointTable::~DbsPointTable() = default;

void DbsPointTable::sortBy(int booklet)
{
    if (booklet < 0 || booklet > 5)
        return;
    // The row being left is checked and written first; a wrong row keeps the order.
    if (data_->isDirty() && !data_->updateRecord())
        return;
    // The booklet now sorted by is kept in sortedBy_.
    sortedBy_ = booklet;
    data_->setRecordSource(pointTableSource(booklet), {examNo_});
    if (data_->refresh())
        grid_->reload();
}

bool DbsPointTable::checkRow()
{
    // Indexes 0 to 5 are the booklet letters and 6 is Puan. A cell without a pending value is
    // skipped, so untouched cells always pass.
    for (int i = 0; i <= 6; ++i) {
        const QString field = i < 6 ? letter(i) : kPoints;
        if (!data_->hasPendingValue(field))
            continue;
        const QString typed = data_->pendingValue(field).toString();
        const std::optional<QString> stored = i < 6 ? questionNumberText(typed) : pointsText(typed);
        if (!stored) {
            ui::msgBox(this, i < 6 ? QStringLiteral("%1 kitapçığı sütununa soru numarasını yalnız rakamla "
                                                    "yazınız (ör. 7).")
                                         .arg(field)
                                   : QStringLiteral("Puan sütununa en fazla 4 karakterlik bir sayı yazınız "
                                                    "(ör. 5 ya da 2,5)."));
            return false;
        }
        // The cleaned text replaces what was typed, and an empty result is stored as Null.
        data_->setPendingValue(field, stored->isEmpty() ? QVariant() : QVariant(*stored));
    }
    return true;
}

void DbsPointTable::placeArrows()
{
    // Each arrow's x is the grid frame plus the row-header width when shown plus the column's
    // viewport position. Each 300-twip arrow is centred in its column, so a 900-twip column leaves
    // 300 twips on either side.
    const int offset = grid_->verticalHeader()->isVisible() ? grid_->verticalHeader()->width() : 0;
    for (int i = 0; i < 6; ++i) {
        const int column = i + 1;
        const int x = grid_->frameWidth() + offset + grid_->columnViewportPosition(column);
        const int w = grid_->columnWidth(column);
        arrows_[size_t(i)]->setGeometry(x + (w - ui::twips(300)) / 2, ui::twips(15), ui::twips(300),
                                        ui::twips(300));
    }
}

void DbsPointTable::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The arrows are placed when the dialog first shows, as well as after every column resize.
    placeArrows();
}

void DbsPointTable::closeEvent(QCloseEvent* event)
{
    if (data_->isOpen()) {
        // A changed row that can't be written keeps the window open on it.
        if (data_->isDirty() && !data_->updateRecord()) {
            event->ignore();
            return;
        }
        // The data control is closed only after any changed row was written.
        data_->close();
    }
    QDialog::closeEvent(event);
}

} // namespace kuta::constants
