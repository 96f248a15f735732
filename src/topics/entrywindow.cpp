// What the question-topic entry windows share.
#include "topics/entrywindow.h"

#include "app/anawidgets.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/geometry.h"
#include "platform/ui/unsaved.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>

namespace kuta::topics {

// Base of the topic entry windows, deleted when closed. A subclass calls addBookletBox and
// addCommands to build the shared controls, and supplies save, clearBoxes, enteredCodes and
// bookletChosen. loadColumn and saveColumn find the map column from the member's columns, a
// subject and the booklet box's text, and work in the member's database. savedCodes_ holds the
// codes last saved, and hasUnsavedChanges compares them with enteredCodes. closeEvent uses that
// comparison to ask before closing and releases the panel hold.
EntryWindow::EntryWindow(app::AppState& state, const EntryMember& member, QWidget* parent)
    : QWidget(parent, Qt::Window), state_(state), member_(member), boxes_(QStringLiteral("Combo1"))
{
    setObjectName(member.formName);
    setWindowTitle(member.caption);
    setAttribute(Qt::WA_DeleteOnClose);
}

EntryWindow::~EntryWindow() = default;

void EntryWindow::addBookletBox(int left, int top)
{
    combo3_ = ui::named(new QComboBox(this), QStringLiteral("Combo3"));
    // Adding items to the empty box makes its first booklet current.
    combo3_->addItems(member_.booklets);
    ui::placeTwips(combo3_, left, top, 735, 315);
    // activated fires on every user choice, even a repeat of the current booklet, so the column is
    // reloaded then too.
    connect(combo3_, &QComboBox::activated, this, [this](int i) {
        combo3_->setCurrentIndex(i);
        bookletChosen();
    });
}

void EntryWindow::addCommands(const CommandPlaces& places)
{
    // Each command is a 480-twip icon at `at`, with its caption 540 twips to the right and 112
    // down, tied to the icon as its caption.
    auto add = [this](int imageNo, const char* kind, const char* caption, QPoint at) {
        auto* icon =
            new app::NavIcon(app::commandPicture(QString::fromLatin1(kind), ui::twips(480)), QString(), this);
        icon->setObjectName(QStringLiteral("Image%1").arg(imageNo));
        icon->setGeometry(ui::twipsRect(at.x(), at.y(), 480, 480));
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        label->setObjectName(QStringLiteral("lblImage%1").arg(imageNo));
        ui::placeTwips(label, at.x() + 540, at.y() + 112, 1215, 255);
        ui::makeCaptionOf(label, icon);
        return icon;
    };
    auto* save = add(8, "save", "Kaydet (F2)", places.save);
    // Kept so that saveColumn can hide it after a save and commandKey can check whether it is
    // shown.
    image8_ = save;
    connect(save, &app::NavIcon::clicked, this, [this] { this->save(); });
    connect(add(9, "clear", "Temizle (Esc)", places.clear), &app::NavIcon::clicked, this,
            [this] { clearBoxes(); });
    connect(add(1, "exit", "Çıkış (F10)", places.exit), &app::NavIcon::clicked, this, &QWidget::close);
    label4_ = ui::named(new QLabel(this), QStringLiteral("Label4"));
    ui::placeTwips(label4_, places.status.x(), places.status.y(), places.statusWidth, 255);
}

MapColumnLoad EntryWindow::loadColumn(const QString& subject) const
{
    // The column is looked up again on each call, from whatever booklet the box shows at that
    // moment.
    const QString column = mapColumnFor(member_.columns, subject, combo3_->currentText());
    return loadTopicColumn(entryDatabase(state_, member_), mapTableName(state_, member_),
                           state_.exam(member_.type).examNo, column, member_.questions);
}

bool EntryWindow::saveColumn(const QString& subject, const QStringList& codes)
{
    const QString table = mapTableName(state_, member_);
    const QString column = mapColumnFor(member_.columns, subject, combo3_->currentText());
    const MapSave saved = saveTopicColumn(entryDatabase(state_, member_), table,
                                          state_.exam(member_.type).examNo, column, codes);
    switch (saved.outcome) {
    case MapOutcome::Done:
        // Recording the codes makes hasUnsavedChanges false until a box changes again.
        savedCodes_ = codes;
        image8_->hide();
        label4_->setText(QStringLiteral("Kaydedildi"));
        return true;
    case MapOutcome::NoMap:
    case MapOutcome::NoColumn:
        // The table name is added in parentheses only when the exam has one.
        ui::msgBox(this,
                   QStringLiteral("Bu sınavın konu tablosu%1 açılamadı; hiçbir şey kaydedilmedi.")
                       .arg(table.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(table)),
                   ui::Buttons::Ok, ui::Icon::Warning);
        return false;
    case MapOutcome::WriteFailed:
        ui::msgBox(this,
                   QStringLiteral("Konular kaydedilemedi; tablo olduğu gibi kaldı.") +
                       state_.messages.LineBreak + saved.error,
                   ui::Buttons::Ok, ui::Icon::Warning);
        return false;
    }
    // Reached only for an outcome that the switch does not list.
    return false;
}

bool EntryWindow::commandKey(QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_F2 && key != Qt::Key_F10)
        return false;
    // Acted on at the press; the release is dropped, so that it counts as no typing.
    if (event->type() == QEvent::KeyRelease)
        return true;
    // F2 saves only while the save image is visible within the window, just like a click on it.
    if (key == Qt::Key_F10)
        close();
    else if (image8_ && image8_->isVisibleTo(this))
        save();
    return true;
}

void EntryWindow::keyPressEvent(QKeyEvent* event)
{
    if (!commandKey(event))
        QWidget::keyPressEvent(event);
}

void EntryWindow::closeEvent(QCloseEvent* event)
{
    // If mayCloseUnsaved returns false, the close is refused and the window stays open with its
    // entries.
    if (hasUnsavedChanges() && !ui::mayCloseUnsaved(this, [this] { return save(); })) {
        event->ignore();
        return;
    }
    // The panel hold is released only when the close goes ahead.
    panels_.reset();
    QWidget::closeEvent(event);
}

} // namespace kuta::topics
