/*
 * Holds the detailed report card pane, where up to three exams are moved from List1 to List2. Each
 * move keeps the slots in AppState::lists in step with List2. add fills the next slot from the
 * chosen item. remove rebuilds every slot from List2's order, so slots never leave gaps. open
 * takes the panel lock once and starts an empty choice. closePane releases the lock. Confirming
 * another exam clears both lists and the slots through HostEvents. ShowDetailedReportCard reuses
 * the pane found by name in the lists area, or creates it there first.
 */
#include "lists/detailcard.h"

#include "app/appstate.h"
#include "app/host.h"
#include "exams/examwidgets.h"
#include "lists/listsarea.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/geometry.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace kuta::lists {

// Items are a four-character number, one separator character and the date. For an item "A12  B",
// the number is "A12" and the date is "B".
QString itemExamNo(const QString& item)
{
    return item.left(4).trimmed();
}

QString itemExamDate(const QString& item)
{
    return item.mid(5).trimmed();
}

DetailCardPane::DetailCardPane(app::Host& host) : QGroupBox(host.owner()), host_(host)
{
    setObjectName(QStringLiteral("Frame4"));
    ui::placeTwips(this, 1080, app::WorkAreaTop, 6375, 3735);
    const QFont fixed = ui::fixedFont();
    label22_ = ui::named(new QLabel(QStringLiteral("Sınav No     Tarih"), this), QStringLiteral("Label22"));
    ui::placeTwips(label22_, 240, 240, 2415, 255);
    list1_ = ui::named(new QListWidget(this), QStringLiteral("List1"));
    list1_->setFont(fixed);
    ui::placeTwips(list1_, 240, 540, 2415, 2535);
    list2_ = ui::named(new QListWidget(this), QStringLiteral("List2"));
    list2_->setFont(fixed);
    ui::placeTwips(list2_, 3720, 540, 2415, 2535);
    add_ = ui::named(new QPushButton(QStringLiteral("&Ekle >>"), this), QStringLiteral("Command8"));
    ui::placeTwips(add_, 2700, 900, 975, 435);
    remove_ = ui::named(new QPushButton(QStringLiteral("<< Çıka&r"), this), QStringLiteral("Command6"));
    ui::placeTwips(remove_, 2700, 1500, 975, 435);
    ok_ = ui::named(new QPushButton(QStringLiteral("&Tamam"), this), QStringLiteral("Command7"));
    ui::placeTwips(ok_, 1680, 3180, 1335, 435);
    auto* close = ui::named(new QPushButton(QStringLiteral("&Kapat"), this), QStringLiteral("Command9"));
    ui::placeTwips(close, 3360, 3180, 1335, 435);
    connect(add_, &QPushButton::clicked, this, &DetailCardPane::add);
    connect(remove_, &QPushButton::clicked, this, &DetailCardPane::remove);
    connect(ok_, &QPushButton::clicked, this, &DetailCardPane::confirm);
    connect(close, &QPushButton::clicked, this, &DetailCardPane::closePane);
    // The choice belongs to the current exam: a newly confirmed one starts empty.
    app::resetOnExamConfirmed(host_.events(), list1_);
    app::resetOnExamConfirmed(host_.events(), list2_);
    // The slots are cleared together with the two lists, so they do not keep exams that no longer
    // appear in List2.
    connect(&host_.events(), &app::HostEvents::examConfirmed, this, [this] { clearChoice(); });
    hide();
}

void DetailCardPane::clearChoice()
{
    app::ListValues& v = host_.state().lists;
    v.DetailCardExamCount = 0;
    // Slots are indexed 1 to 3, and index 0 is never used.
    for (int k = 1; k <= 3; ++k) {
        v.DetailCardExamNos[k].clear();
        v.DetailCardExamDates[k].clear();
    }
}

void DetailCardPane::open()
{
    // The hold is taken only when none is held, so reopening an already open pane keeps its single
    // lock.
    if (!panels_.isHeld())
        panels_ = ui::PanelHold(host_.panelLock());
    host_.setStatusText(QString());
    exams::FillExamLists(host_.state(), list1_, list2_);
    // The choice is cleared after the lists are filled, so the slots start empty whatever was
    // chosen before.
    clearChoice();
    list1_->setEnabled(true);
    list2_->setEnabled(true);
    add_->setEnabled(true);
    ok_->setEnabled(true);
    remove_->setEnabled(false);
    if (host_.state().isFenOrSbs()) {
        ui::setBackColour(this, ui::vbColour(192));
        ui::setBackColour(label22_, ui::vbColour(192));
    }
    host_.showPane(this, 1080);
}

void DetailCardPane::add()
{
    QListWidgetItem* item = list1_->currentItem();
    if (!item || item->text().isEmpty())
        return;
    app::ListValues& v = host_.state().lists;
    // At most three exams can be chosen, and any further add does nothing.
    if (v.DetailCardExamCount >= 3)
        return;
    // Pre-increment fills slot 1 for the first exam, which matches List2's first row.
    const int slot = ++v.DetailCardExamCount;
    list2_->addItem(item->text());
    v.DetailCardExamNos[slot] = itemExamNo(item->text());
    v.DetailCardExamDates[slot] = itemExamDate(item->text());
    // The item is taken out of List1 and deleted, so the same exam cannot be added twice.
    delete list1_->takeItem(list1_->row(item));
    list1_->setCurrentRow(-1);
    if (v.DetailCardExamCount >= 3)
        add_->setEnabled(false);
    if (v.DetailCardExamCount > 0)
        remove_->setEnabled(true);
}

// Rewrites all three slots from List2's current rows, so removing from the middle shifts later
// exams up. For example, with A, B, C, removing B leaves slot 1 as A, slot 2 as C and slot 3
// empty.
void DetailCardPane::rebuildSlots()
{
    app::ListValues& v = host_.state().lists;
    for (int k = 1; k <= 3; ++k) {
        const bool filled = k <= list2_->count();
        v.DetailCardExamNos[k] = filled ? itemExamNo(list2_->item(k - 1)->text()) : QString();
        v.DetailCardExamDates[k] = filled ? itemExamDate(list2_->item(k - 1)->text()) : QString();
    }
}

void DetailCardPane::remove()
{
    QListWidgetItem* item = list2_->currentItem();
    if (!item || item->text().isEmpty())
        return;
    list1_->addItem(item->text());
    delete list2_->takeItem(list2_->row(item));
    list2_->setCurrentRow(-1);
    rebuildSlots();
    app::ListValues& v = host_.state().lists;
    // The count is taken from List2 after the rebuild, so it always equals the number of filled
    // slots.
    v.DetailCardExamCount = list2_->count();
    if (v.DetailCardExamCount == 0)
        remove_->setEnabled(false);
    if (v.DetailCardExamCount < 3)
        add_->setEnabled(true);
}

// For any type other than Fen or SBS, confirming does nothing.
void DetailCardPane::confirm()
{
    // The hourglass shows only while a card loads.
    if (host_.state().isFenOrSbs())
        ListsArea::of(host_).showPreview(QStringLiteral("PreKarneDetayF"), app::ExamType::Fen, true);
}

void DetailCardPane::closePane()
{
    // The panel lock is released before the pane hides, so the navigation panels are free again.
    panels_.reset();
    hide();
}

void ShowDetailedReportCard(app::Host& host)
{
    app::AppState& state = host.state();
    if (state.isChecked(app::ExamType::Oss)) {
        ui::msgBox(host.owner(), QStringLiteral("Bu bölüm henuz hazırlanmadı."));
        return;
    }
    if (state.isChecked(app::ExamType::Dbs))
        return;
    ListsArea& area = ListsArea::of(host);
    // The pane is found by its object name Frame4, so later calls reuse the same pane and its
    // connections.
    auto* pane = qobject_cast<DetailCardPane*>(area.pane(QStringLiteral("Frame4")));
    if (!pane) {
        pane = new DetailCardPane(host);
        area.addPane(pane);
    }
    pane->open();
}

} // namespace kuta::lists
