/*
 * A constants window laid out entirely from its FormConfig. build makes the frames, labels, boxes,
 * check boxes and buttons in twips and keys them by name (boxes by array and index), so
 * exam-specific code reaches them through the lookups. On activation, reload fetches the current
 * exam number's row from the exam type's constants table, shows it and snapshots the shown values;
 * hasUnsavedChanges compares against that snapshot. Saving runs zeroFillAndCheck, then store in
 * one transaction, then publish and the saved signal. Closing asks about unsaved changes unless
 * closeQuietly is doing the closing.
 */
#include "constants/constantsform.h"

#include "app/settings.h"
#include "exams/examdetails.h"
#include "platform/text/dates.h"
#include "platform/text/vb.h"
#include "platform/ui/activation.h"
#include "platform/ui/controls.h"
#include "platform/ui/datacontrol.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/geometry.h"
#include "platform/ui/unsaved.h"

#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kuta::constants {

// The messages take the box's caption as the user sees it.
QString badNumberText(const QString& caption)
{
    return QStringLiteral("\"%1\" kutusuna geçerli bir sayı giriniz.").arg(caption);
}

QString strayPointText(const QString& caption)
{
    return QStringLiteral("\"%1\" kutusundaki nokta binlik ayırıcı olamaz (1.000 gibi üç rakam ayırır); "
                          "ondalık için virgül kullanınız (1,5).")
        .arg(caption);
}

QString badCountText(const QString& caption, int maxValue)
{
    return QStringLiteral("\"%1\" kutusuna 0 ile %2 arasında bir tam sayı giriniz.")
        .arg(caption)
        .arg(maxValue);
}

QString badDateText()
{
    return QStringLiteral("Tarihi kontrol edin");
}

QString noExamText()
{
    return QStringLiteral("Sınav no girilmedi");
}

QString saveFailedText(const QString& reason)
{
    return QStringLiteral("Sabit değerler kaydedilemedi: %1").arg(reason);
}

// Done gives an empty text; every other outcome names the box and says that no bound was computed.
QString calcFailureText(CalcOutcome outcome, const QString& caption)
{
    switch (outcome) {
    case CalcOutcome::Empty: return QStringLiteral("\"%1\" kutusu boş; sınırlar hesaplanmadı.").arg(caption);
    case CalcOutcome::NotNumber:
        return QStringLiteral("\"%1\" kutusunda sayı yok; sınırlar hesaplanmadı.").arg(caption);
    case CalcOutcome::StrayPoint: return strayPointText(caption) + QStringLiteral(" Sınırlar hesaplanmadı.");
    case CalcOutcome::ZeroSapma:
        return QStringLiteral("\"%1\" kutusundaki sapma 0 olamaz; sınırlar hesaplanmadı.").arg(caption);
    case CalcOutcome::Done: break;
    }
    return {};
}

namespace {

// Every box is placed with this height in twips.
const int BoxHeight = 285;

} // namespace

// An empty table name in the config falls back to the exam type's constants table. Nothing is
// loaded here: the watcher's activated signal calls reload, which fills the boxes the first time
// the window is activated.
ConstantsForm::ConstantsForm(app::AppState& state, FormConfig config, QWidget* parent)
    : QWidget(parent, Qt::Window), state_(state), config_(std::move(config))
{
    if (config_.table.isEmpty())
        config_.table = app::info(config_.examType).constantsTable;
    build();
    auto* watcher = new ui::ActivationWatcher(this);
    connect(watcher, &ui::ActivationWatcher::activated, this, &ConstantsForm::reload);
}

ConstantsForm::~ConstantsForm() = default;

void ConstantsForm::build()
{
    setObjectName(config_.name);
    // The layouts are measured for the default control font.
    setFont(ui::defaultFont());
    setWindowTitle(config_.caption);
    resize(ui::twipsSize(config_.width, config_.height));
    auto parentOf = [this](const QString& name) -> QWidget* {
        auto it = frames_.find(name);
        return it == frames_.end() ? this : it->second;
    };
    // Frames are made first, in config order, so that labels, boxes, checks, buttons and later
    // frames can name one as parent. parentOf gives the window itself for an empty, unknown or not
    // yet made name. A captioned frame becomes a titled group box, an uncaptioned one a plain
    // frame.
    for (const FrameRow& f : config_.frames) {
        QWidget* frame = f.caption.isEmpty() ? static_cast<QWidget*>(new QFrame(parentOf(f.parent)))
                                             : new QGroupBox(f.caption, parentOf(f.parent));
        frame->setObjectName(f.name);
        ui::placeTwips(frame, f.left, f.top, f.width, f.height);
        frame->setVisible(f.visible);
        frames_[f.name] = frame;
    }
    for (const LabelRow& l : config_.labels) {
        auto* label = new QLabel(l.caption, parentOf(l.parent));
        // Only labels taller than 300 twips wrap.
        label->setWordWrap(l.height > 300);
        label->setAlignment(l.align);
        ui::placeTwips(label, l.left, l.top, l.width, l.height);
        label->setVisible(l.visible);
        if (!l.name.isEmpty()) {
            label->setObjectName(l.name);
            labels_[l.name] = label;
        }
    }
    for (const BoxRow& b : config_.boxes) {
        auto* box = new ui::KeyBox(parentOf(b.parent));
        box->setFont(ui::defaultFont());
        box->setCapitals(b.capitals);
        if (b.maxLength > 0 && config_.typingLimitsOnly)
            box->setTypingLimit(b.maxLength);
        else if (b.maxLength > 0)
            box->setMaxLength(b.maxLength);
        box->setObjectName(ui::arrayName(b.array, b.index));
        ui::placeTwips(box, b.left, b.top, b.width, BoxHeight);
        box->setEnabled(b.enabled);
        box->setVisible(b.visible);
        // Boxes are keyed by array and index. A text change goes through boxChanged, which limits
        // how deeply the rules can run inside each other.
        boxes_[{b.array, b.index}] = box;
        connect(box, &QLineEdit::textChanged, this,
                [this, array = b.array, index = b.index] { boxChanged(array, index); });
    }
    for (const CheckRow& c : config_.checks) {
        auto* check = ui::named(new QCheckBox(c.caption, parentOf(c.parent)), c.name);
        ui::placeTwips(check, c.left, c.top, c.width, c.height);
        check->setVisible(c.visible);
        checks_[c.name] = check;
        // A toggle calls changed directly, with index -1, so it bypasses boxChanged's depth count.
        connect(check, &QCheckBox::toggled, this, [this, name = c.name] { changed({name, -1}); });
    }
    for (const ButtonRow& b : config_.buttons) {
        // A caption wider than its button breaks between words, as the layouts show it.
        QString shown = b.caption;
        // Only the last space becomes a line break, and only on buttons at least 500 twips tall
        // whose caption is wider than the button less 8 pixels.
        if (QFontMetrics(font()).horizontalAdvance(shown) > ui::twips(b.width) - 8 && b.height >= 500)
            shown.replace(shown.lastIndexOf(QLatin1Char(' ')), 1, QLatin1Char('\n'));
        auto* button = ui::named(new QPushButton(shown, parentOf(b.parent)), b.name);
        ui::placeTwips(button, b.left, b.top, b.width, b.height);
        button->setVisible(b.visible);
        button->setAutoDefault(false);
        buttons_[b.name] = button;
    }
    // The save button starts disabled and setSaveBlocked switches it. Enter in keyPressEvent saves
    // only while it is enabled.
    if (QPushButton* saveButton = button(config_.saveButton)) {
        saveButton->setDefault(true);
        saveButton->setEnabled(false);
        connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    }
    // Exit goes through closeQuietly, so it closes without asking about unsaved changes.
    if (QPushButton* exit = button(config_.exitButton))
        connect(exit, &QPushButton::clicked, this, &ConstantsForm::closeQuietly);
}

// Copies the heading boxes into details. The date box is parsed and written back as a short date,
// and a blank description is published as the filler blank, as store does for a blank remark.
void ConstantsForm::publishHeading(app::ExamDetails& details, int institutionBox, int dateBox,
                                   int descriptionBox) const
{
    details.institutionName = txt(institutionBox)->text();
    details.examDate = text::formatShortDate(text::parseDate(txt(dateBox)->text()));
    const QString description = txt(descriptionBox)->text();
    details.description = description.trimmed().isEmpty() ? ui::fillerBlank() : description;
}

void ConstantsForm::publishStored()
{
    exams::loadExamDetails(state_, config_.examType);
}

// The institution box changes only when the program folder's settings file holds the institution
// line; otherwise the box keeps its text.
void ConstantsForm::offerInstitution(int institutionBox)
{
    const app::SinavIni ini = app::SinavIni::read(state_.programFolder);
    if (ini.hasLine(app::InstitutionLine))
        txt(institutionBox)->setText(ini.institutionName());
}

// A box that doesn't read as a Turkish number counts as 0.
QString ConstantsForm::countOf(int box) const
{
    return exams::countText(text::CDblTr(txt(box)->text()).value_or(0));
}

// For a name the config never made, the lookups give nullptr, text gives an empty string and
// setText does nothing, so a rule may name a box a layout lacks.
QLineEdit* ConstantsForm::box(const QString& array, int index) const
{
    auto it = boxes_.find({array, index});
    return it == boxes_.end() ? nullptr : it->second;
}

QString ConstantsForm::text(const BoxRef& ref) const
{
    QLineEdit* b = box(ref.array, ref.index);
    return b ? b->text() : QString();
}

void ConstantsForm::setText(const BoxRef& ref, const QString& text)
{
    if (QLineEdit* b = box(ref.array, ref.index))
        b->setText(text); // a text past the box's length is cut to it
}

QCheckBox* ConstantsForm::check(const QString& name) const
{
    auto it = checks_.find(name);
    return it == checks_.end() ? nullptr : it->second;
}

QPushButton* ConstantsForm::button(const QString& name) const
{
    auto it = buttons_.find(name);
    return it == buttons_.end() ? nullptr : it->second;
}

QWidget* ConstantsForm::frame(const QString& name) const
{
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second;
}

QLabel* ConstantsForm::label(const QString& name) const
{
    auto it = labels_.find(name);
    return it == labels_.end() ? nullptr : it->second;
}

// Gives the caption of the first BoxRow with that array and index, or the array name with its
// index when no row matches.
QString ConstantsForm::caption(const BoxRef& ref) const
{
    for (const BoxRow& b : config_.boxes)
        if (b.array == ref.array && b.index == ref.index)
            return b.caption;
    return ui::arrayName(ref.array, ref.index);
}

// With no button of that name, the handler is dropped unconnected.
void ConstantsForm::onClick(const QString& name, std::function<void()> handler)
{
    if (QPushButton* b = button(name))
        connect(b, &QPushButton::clicked, this, [handler = std::move(handler)] { handler(); });
}

void ConstantsForm::apply(const std::vector<BoxValue>& values)
{
    for (const BoxValue& v : values)
        setText(v.box, v.text);
}

void ConstantsForm::applyDefaults(const QString& fileName, const Defaults& defaults)
{
    if (defaults.outcome == DefaultsOutcome::Unreadable) {
        ui::msgBox(this, QStringLiteral("%1 dosyası okunamadı; kutular değiştirilmedi.").arg(fileName));
        return;
    }
    if (defaults.outcome == DefaultsOutcome::NotEntered) {
        ui::msgBox(this, QStringLiteral("Varsayılan değerler Genel Sabitler penceresinde girilmemiş."));
        return;
    }
    apply(defaults.values);
    if (defaults.outcome == DefaultsOutcome::Short)
        ui::msgBox(this, QStringLiteral("%1 dosyası eksik: %2. satırdan sonrası okunamadı, o satırların "
                                        "kutuları değiştirilmedi.")
                             .arg(fileName)
                             .arg(defaults.firstMissingLine - 1));
}

// saveBlocked_ also makes storeChanges refuse, so answering "save" when closing cannot store while
// the button is off.
void ConstantsForm::setSaveBlocked(bool blocked)
{
    saveBlocked_ = blocked;
    if (QPushButton* b = button(config_.saveButton))
        b->setEnabled(!blocked);
}

// Trace: a typed change enters at depth 0 and runs changed at depth 1. A box set there re-enters
// and runs at depth 2. A box set in that run returns here, so rules run at most two deep.
void ConstantsForm::boxChanged(const QString& array, int index)
{
    // A rule that sets a box runs the rules again inside itself; the rules write the
    // same texts then, so one nested run settles it.
    if (ruleDepth_ > 1)
        return;
    ++ruleDepth_;
    changed({array, index});
    --ruleDepth_;
}

QString ConstantsForm::currentExamNo() const
{
    return state_.exam(config_.examType).examNo;
}

void ConstantsForm::reload()
{
    // Only the first activation, or a change of the app's exam number since the last load,
    // reloads, replacing whatever was typed.
    const QString examNo = currentExamNo();
    // A return to the window for the exam it shows keeps what was typed.
    if (loaded_ && examNo == loadedExamNo_)
        return;
    loaded_ = true;
    loadedExamNo_ = examNo;
    rowFound_ = false;
    dao::Database* db = database();
    auto rs = db ? db->openTable(config_.table) : nullptr;
    // tableEmpty also holds when the table can't be opened or the database is null, and rowMissing
    // is told this. A row is looked up only for a non-empty exam number, on the S_NO index.
    const bool tableEmpty = !rs || rs->recordCount() < 1;
    if (rs && !examNo.isEmpty() && rs->setIndex(QStringLiteral("S_NO")) && rs->seek("=", examNo))
        rowFound_ = true;
    if (rowFound_) {
        showRow(*rs);
    } else {
        rowMissing(tableEmpty);
        // Without a row, the exam-number boxes still show the current exam number, set after
        // rowMissing has run.
        for (const BoxRow& b : config_.boxes)
            if (b.kind == BoxKind::ExamNo)
                setText({b.array, b.index}, examNo);
    }
    // The snapshot is taken after everything the load wrote, rule runs included, so the load
    // itself never counts as an unsaved change.
    loadedValues_ = shownValues();
}

// Box texts come first, then check states as 1 or 0. No controls are added after build, so every
// snapshot walks the same controls in the same order, and two lists compare position by position.
QStringList ConstantsForm::shownValues() const
{
    QStringList values;
    for (const auto& [key, box] : boxes_)
        values << box->text();
    for (const auto& [name, check] : checks_)
        values << (check->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    return values;
}

bool ConstantsForm::hasUnsavedChanges() const
{
    // Before the first load, nothing counts as unsaved.
    return loaded_ && shownValues() != loadedValues_;
}

void ConstantsForm::showRow(dao::Recordset& row)
{
    // Boxes with no field, or whose field the row lacks, keep their text. A non-empty value is
    // shown, and an empty one still overwrites an exam-number box. Otherwise the row's fallback
    // decides: Empty clears the box, Zero writes 0, and any other leaves the box as it was. Remark
    // boxes lose the filler that store writes for a blank.
    for (const BoxRow& b : config_.boxes) {
        if (b.field.isEmpty())
            continue;
        const auto info = row.fieldInfo(b.field);
        if (!info)
            continue;
        QString shown = ui::valueText(row.value(b.field), info->type);
        if (b.kind == BoxKind::Remark)
            shown = ui::textWithoutFiller(shown);
        if (!shown.isEmpty() || b.kind == BoxKind::ExamNo)
            setText({b.array, b.index}, shown);
        else if (b.fallback == Fallback::Empty)
            setText({b.array, b.index}, QString());
        else if (b.fallback == Fallback::Zero)
            setText({b.array, b.index}, QStringLiteral("0"));
    }
    for (const CheckRow& c : config_.checks)
        if (!c.field.isEmpty())
            checks_[c.name]->setChecked(row.value(c.field).toInt() != 0);
    // showFields runs last, after every configured box and check is set.
    showFields(row);
}

namespace {

// A whole number from 0 to `maxValue`, blanks around allowed.
bool isCount(const QString& typed, int maxValue)
{
    // Whole and in range is not enough: a '.' or ',' fails even in "12,0" or "1.000", which read
    // as whole numbers. "12" with a maximum of 50 passes.
    const auto value = text::CDblTr(typed);
    return value && *value >= 0 && *value <= maxValue && *value == std::floor(*value) &&
           !typed.contains(QLatin1Char('.')) && !typed.contains(QLatin1Char(','));
}

} // namespace

bool ConstantsForm::zeroFillAndCheck()
{
    // Zero-filled boxes are then checked like a typed 0. The fill stays, and runs the box rules,
    // even if a later check fails.
    for (const BoxRow& b : config_.boxes)
        if (b.zeroFill && text({b.array, b.index}).isEmpty())
            setText({b.array, b.index}, QStringLiteral("0"));
    // Boxes are checked in config order, and the first failing one is named and focused. Blank
    // Number and Count boxes pass, but a Date box is checked even when blank. validate runs only
    // when every box passes.
    for (const BoxRow& b : config_.boxes) {
        const QString typed = text({b.array, b.index});
        QString message;
        const bool number = b.kind == BoxKind::Number && !typed.trimmed().isEmpty();
        if (number && text::HasStrayPoint(typed))
            message = strayPointText(b.caption);
        else if (number && !text::CDblTr(typed))
            message = badNumberText(b.caption);
        else if (b.kind == BoxKind::Count && !typed.trimmed().isEmpty() && !isCount(typed, b.maxValue))
            message = badCountText(b.caption, b.maxValue);
        else if (b.kind == BoxKind::Date && !text::parseDate(typed).isValid())
            message = badDateText();
        if (!message.isEmpty()) {
            ui::msgBox(this, message);
            if (QLineEdit* wrong = box(b.array, b.index))
                wrong->setFocus();
            return false;
        }
    }
    const QString message = validate();
    if (!message.isEmpty()) {
        ui::msgBox(this, message);
        return false;
    }
    return true;
}

dao::Database* ConstantsForm::database() const
{
    // DBS exam types keep their constants in the DBS database and the others in the main one;
    // either may be null when no file is open.
    return app::info(config_.examType).db == app::WhichDb::Dbs ? state_.DbsDb.get() : state_.MainDb.get();
}

bool ConstantsForm::store(QString* error)
{
    dao::Database* db = database();
    if (!db) {
        *error = QStringLiteral("veri dosyası açık değil");
        return false;
    }
    auto rs = db->openTable(config_.table);
    // The transaction starts only after the table is open and indexed, so these early failures
    // need no rollback.
    if (!rs || !rs->setIndex(QStringLiteral("S_NO")) || !db->beginTrans()) {
        *error = db->lastError();
        return false;
    }
    const QString examNo = currentExamNo();
    const bool found = rs->seek("=", examNo);
    // An existing row for the exam number is edited; otherwise a new one is added. The exam-number
    // field always gets the app's current number, not the box text.
    bool ok = found ? rs->edit() : rs->addNew();
    for (const BoxRow& b : config_.boxes) {
        // Once one field fails, the rest are skipped, so *error names the first failing box
        // together with the data layer's reason.
        if (!ok || b.field.isEmpty())
            continue;
        const auto info = rs->fieldInfo(b.field);
        QVariant value;
        QString typed = text({b.array, b.index});
        if (b.kind == BoxKind::ExamNo)
            typed = examNo;
        else if (b.kind == BoxKind::Remark && typed.trimmed().isEmpty())
            typed = ui::fillerBlank();
        ok = info && ui::textToValue(typed, *info, &value) && rs->setValue(b.field, value);
        if (!ok)
            *error = QStringLiteral("\"%1\" (%2)").arg(b.caption, db->lastError());
    }
    for (const CheckRow& c : config_.checks)
        if (ok && !c.field.isEmpty())
            ok = rs->setValue(c.field, checks_[c.name]->isChecked() ? 1 : 0);
    // writeFields adds the window's own fields. update and commit run only if every write
    // succeeded.
    ok = ok && writeFields(*rs, error);
    ok = ok && rs->update() && db->commitTrans();
    if (!ok) {
        // A failure with no message yet, such as a failed update or commit, takes the database's
        // last error. The edit is then cancelled and the transaction rolled back.
        if (error->isEmpty())
            *error = db->lastError();
        rs->cancelUpdate();
        db->rollback();
    }
    return ok;
}

// The window closes only when the store succeeded. The close is quiet because nothing is left
// unsaved.
bool ConstantsForm::save()
{
    if (!storeChanges())
        return false;
    closeQuietly();
    return true;
}

bool ConstantsForm::storeChanges()
{
    // A blocked save returns false without a message.
    if (saveBlocked_)
        return false;
    // The app's exam number must match the one loaded, so a window showing an old exam's values
    // can't write them under a new exam number.
    if (currentExamNo().isEmpty() || currentExamNo() != loadedExamNo_) {
        ui::msgBox(this, noExamText());
        return false;
    }
    if (!zeroFillAndCheck())
        return false;
    QString error;
    if (!store(&error)) {
        ui::msgBox(this, saveFailedText(error));
        return false;
    }
    // After a store, the row exists, the exam's details mark constants as found, and publish
    // updates them. The new snapshot clears the unsaved state before saved is emitted.
    rowFound_ = true;
    app::ExamDetails& details = state_.exam(config_.examType).details;
    details.constantsFound = true;
    publish(details);
    loadedValues_ = shownValues();
    emit saved();
    return true;
}

void ConstantsForm::closeQuietly()
{
    // close() sends closeEvent at once, so the flag covers exactly that event.
    closingQuietly_ = true;
    close();
    closingQuietly_ = false;
}

void ConstantsForm::showEvent(QShowEvent* event)
{
    // The layouts place a titled frame's controls from 240 twips below its top, under a
    // title drawn on the border line; the style here draws the title above the border, so
    // the controls move down together as far as the title and border take, and a little
    // more, to stand clear of the border line.
    if (!titlesCleared_) {
        // Runs once, at the first show. Each titled group's direct children move down together by
        // the gap between the top of its contents plus 60 twips and its topmost child: with a
        // contents top of 18, 60 twips of 4 and a topmost child at 16, all move 6. Nothing moves
        // up, and a group with no children stays put, since its topmost y remains the int maximum.
        titlesCleared_ = true;
        for (QGroupBox* frame : findChildren<QGroupBox*>()) {
            if (frame->title().isEmpty())
                continue;
            const QList<QWidget*> held = frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            int first = std::numeric_limits<int>::max();
            for (const QWidget* w : held)
                first = std::min(first, w->y());
            const int shift = std::max(0, frame->contentsRect().top() + ui::twips(60) - first);
            for (QWidget* w : held)
                w->move(w->x(), w->y() + shift);
        }
    }
    QWidget::showEvent(event);
}

void ConstantsForm::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    // Escape closes without asking, dropping unsaved edits. Enter saves only while the save button
    // exists and is enabled, and the key is consumed either way.
    case Qt::Key_Escape: closeQuietly(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (QPushButton* b = button(config_.saveButton); b && b->isEnabled())
            save();
        return;
    default: QWidget::keyPressEvent(event);
    }
}

void ConstantsForm::closeEvent(QCloseEvent* event)
{
    // mayCloseUnsaved gets storeChanges as its save action. When it refuses, the event is ignored
    // and the window stays open with its edits.
    if (!closingQuietly_ && hasUnsavedChanges()) {
        if (!ui::mayCloseUnsaved(this, [this] { return storeChanges(); })) {
            event->ignore();
            return;
        }
    }
    event->accept();
    panels_.reset();
    // closed is emitted once, even if close events reach this point again.
    if (!closedEmitted_) {
        closedEmitted_ = true;
        emit closed();
    }
}

} // namespace kuta::constants
