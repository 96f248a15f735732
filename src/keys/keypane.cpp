/*
 * Implements the key pane: a frame built from a KeyPaneSpec over a hidden data control. It holds
 * one fixed-pitch key box per box spec, with optional rulers and grid icons, plus a code legend, a
 * booklet list and save and exit buttons. open() fixes the exam number, locks the panels, points
 * the data control at the database the spec names and loads booklet A. selectBooklet, save, exit
 * and the prepared-key buttons hand the recordset and box texts to the key-store functions and
 * report their outcomes. shown_ and loaded_ together track unsaved typing, and selectBooklet and
 * exit ask before dropping it.
 */
#include "keys/keypane.h"

#include "app/appstate.h"
#include "app/host.h"
#include "keys/keygrid.h"
#include "platform/ui/datacontrol.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/geometry.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>

namespace kuta::keys {

namespace {

struct LegendRow
{
    const char* code;
    const char* meaning;
    bool fourOptions; // listed in the legend of four-option keys too
};

// Rows show in this order. A four-option legend skips the four rows marked false, the ones that
// name option E, which leaves eight of the twelve.
const LegendRow kLegend[] = {
    {"boşluk", "Soru İptal", true},    {"F", "Hem A hem B doğru", true},  {"G", "Hem A hem C doğru", true},
    {"H", "Hem A hem D doğru", true},  {"I", "Hem A hem E doğru", false}, {"J", "Hem B hem C doğru", true},
    {"K", "Hem B hem D doğru", true},  {"L", "Hem B hem E doğru", false}, {"M", "Hem C hem D doğru", true},
    {"N", "Hem C hem E doğru", false}, {"O", "Hem D hem E doğru", false}, {"X", "Bütün şıklar doğru", true},
};

const QString kWarning =
    QStringLiteral("KİTAPÇIK TÜRÜNÜ DEĞİŞTİRMEDEN ÖNCE KAYDET TUŞUNA BASMAYI UNUTMAYIN.");

// Writes one digit per column, c mod 10, so length 12 gives "123456789012"; the tens ruler comes
// from the box spec's own ruler text.
QString unitsRuler(int length)
{
    QString out;
    for (int c = 1; c <= length; ++c)
        out += QChar(u'0' + c % 10);
    return out;
}

// Width of a key box in twips: as its layout gives it, else its characters in the
// fixed-pitch font and a margin; never narrower than its whole key in the font drawn,
// as the sheet-check boxes are measured, so that a loaded key never scrolls away from
// its ruler where the font comes out larger.
int boxWidth(const KeyPaneSpec& spec, const KeyBoxSpec& box)
{
    // A width in the spec wins. Otherwise the width is the length times a per-character figure
    // picked by font size, plus 75; for example, 40 characters at 9 points give 40 * 105 + 75 =
    // 4275.
    const int laidOut = box.width > 0 ? box.width : box.length * (spec.boxPoints > 9 ? 122 : 105) + 75;
    return std::max(laidOut, ui::fixedBoxWidth(ui::fixedFont(spec.boxPoints), box.length));
}

} // namespace

KeyPane::KeyPane(app::Host& host, const KeyPaneSpec& spec, QWidget* parent)
    : QFrame(parent ? parent : host.owner()), host_(host), spec_(spec)
{
    setObjectName(spec.frame);
    hide();
    build();
    // build runs first because it creates data_, which is then registered with the app state.
    host.state().registerDataControl(data_);
    // Only a spec with a role registers the pane and its key boxes with the host.
    if (spec.role)
        host.registerPane(*spec.role, this, &txtFields_);
}

namespace {

QLabel* addLabel(QWidget* parent, const QString& name, const QString& text, int left, int top, int width,
                 int height, const QColor& colour)
{
    auto* label = ui::named(new QLabel(text, parent), name);
    ui::placeTwips(label, left, top, width, height);
    ui::setForeColour(label, colour);
    return label;
}

} // namespace

void KeyPane::build()
{
    ui::setBackColour(this, spec_.colour);
    resize(ui::twipsSize(spec_.width, spec_.height));

    data_ = ui::named(new ui::DataControl(this), spec_.dataControl);
    data_->setRecordSource(spec_.recordSource);
    data_->hide();

    // Key boxes top to bottom, each with its caption, grid icon and rulers.
    ui::ControlArray<QLabel> captions(QStringLiteral("lblLabels"));
    ui::ControlArray<QToolButton> icons(QStringLiteral("Image28"));
    int top = 240;
    // Ruler labels are numbered in order across all boxes, two per box that has a ruler, so that
    // their names stay distinct.
    int rulerNo = 0;
    for (const KeyBoxSpec& b : spec_.boxes) {
        const int width = boxWidth(spec_, b);
        // A box with a ruler gets a tens row and a units row 180 twips apart above it, and is
        // pushed 480 twips down.
        if (!b.ruler.isEmpty()) {
            const QFont font = ui::fixedFont(spec_.boxPoints);
            auto* tens = addLabel(this, ui::arrayName(QStringLiteral("Ruler"), rulerNo++), b.ruler, 1230, top,
                                  width, 255, spec_.textColour);
            auto* units = addLabel(this, ui::arrayName(QStringLiteral("Ruler"), rulerNo++),
                                   unitsRuler(b.length), 1230, top + 180, width, 255, spec_.textColour);
            tens->setFont(font);
            units->setFont(font);
            top += 480;
        }
        if (!b.caption.isEmpty())
            captions.add(b.label, addLabel(this, {}, b.caption, 60, top + 60, 1140, 255, spec_.textColour));
        auto* keyBox = new ui::KeyBox(b.length, this);
        keyBox->setCapitals(b.capitals);
        // Boxes are stored by the spec's index, not by loop position; boxTexts and showTexts map
        // position i to boxes[i].index.
        auto* box = txtFields_.add(b.index, keyBox);
        box->setFont(ui::fixedFont(spec_.boxPoints));
        ui::placeTwips(box, 1200, top, width, 360);
        if (b.icon >= 0) {
            auto* icon = icons.add(b.icon, new QToolButton(this));
            icon->setText(QStringLiteral("▦"));
            icon->setToolTip(gridTitle(b));
            ui::placeTwips(icon, 1200 + width + 105, top, 360, 360);
            // The lambda holds a reference to the box spec inside spec_, which is valid only as
            // long as that spec lives.
            connect(icon, &QToolButton::clicked, this, [this, &b] { openGrid(b); });
        }
        top += 360;
    }
    // The booklet list, warning and buttons stand below the last box.
    const int below = std::max(0, top + 120 - 4560);

    // The legend of the key codes.
    const int step = spec_.legendStep;
    addLabel(this, spec_.headingLabel, QStringLiteral("Hatalı Sorular için"), spec_.legendLeft,
             spec_.legendTop, 1935, 255, spec_.textColour);
    ui::ControlArray<QLabel> legend(QStringLiteral("Label12"));
    const int meaningWidth = std::min(2040, spec_.width - spec_.legendLeft - 840 - 60);
    int row = 0;
    for (const LegendRow& r : kLegend) {
        if (spec_.fourOptionLegend && !r.fourOptions)
            continue;
        // With legendTop 2000 and step 255, the first row lies at 2000 + 240 + 2 * 15 = 2270, and
        // each later row is 255 lower.
        const int y = spec_.legendTop + 240 + 2 * (step - 240) + step * row;
        // Codes take legendBase + 2 * row and meanings the next index, where row counts only the
        // kept rows.
        legend.add(spec_.legendBase + 2 * row, addLabel(this, {}, QString::fromUtf8(r.code), spec_.legendLeft,
                                                        y, 615, 255, spec_.textColour));
        legend.add(spec_.legendBase + 2 * row + 1,
                   addLabel(this, {}, QString::fromUtf8(r.meaning), spec_.legendLeft + 840, y, meaningWidth,
                            255, spec_.textColour));
        ++row;
    }

    // Booklet list, warning, buttons.
    addLabel(this, spec_.bookletLabel, QStringLiteral("Kitapçık Türü"), 120, 4560 + below, 1215, 255,
             spec_.textColour);
    combo_ = ui::named(new QComboBox(this), spec_.combo);
    for (QChar letter : paneBooklets(spec_))
        combo_->addItem(QString(letter));
    // No booklet is selected until open() loads A.
    combo_->setCurrentIndex(-1);
    ui::placeTwips(combo_, 1440, 4560 + below, 2535, 315);
    // activated fires only on a user pick. When selectBooklet refuses because the user kept the
    // typing, the list returns to the booklet on show, with signals blocked; an empty shown_ gives
    // index -1, which selects nothing.
    connect(combo_, &QComboBox::activated, this, [this](int index) {
        if (!selectBooklet(combo_->itemText(index))) {
            const QSignalBlocker block(combo_);
            combo_->setCurrentIndex(combo_->findText(shown_));
        }
    });
    auto* warning = addLabel(this, spec_.warningLabel, kWarning, 240, 5040 + below, spec_.saveLeft - 465,
                             1215, spec_.textColour);
    warning->setFont(ui::layoutFont(QStringLiteral("Arial"), 12, true));
    warning->setWordWrap(true);
    auto* saveButton = ui::named(new QPushButton(QStringLiteral("Kay&det"), this), spec_.saveButton);
    ui::placeTwips(saveButton, spec_.saveLeft, 5160 + below, 1095, 495);
    ui::useSystemFace(saveButton);
    connect(saveButton, &QPushButton::clicked, this, &KeyPane::save);
    auto* exitButton = ui::named(new QPushButton(spec_.exitCaption, this), spec_.exitButton);
    ui::placeTwips(exitButton, spec_.exitLeft, spec_.exitTop + below, 1095, 495);
    ui::useSystemFace(exitButton);
    // A window's panel exits through the window's close, so that closing the window by any route
    // takes the same path.
    connect(exitButton, &QPushButton::clicked, this, [this] {
        if (inWindow())
            window()->close(); // the window's closing runs exit()
        else
            exit();
    });

    if (spec_.preparedKeys)
        buildPreparedKeys();
}

void KeyPane::buildPreparedKeys()
{
    auto* box = ui::named(new QGroupBox(QStringLiteral("Hazırlanmış Cevap Anahtarları"), this),
                          QStringLiteral("Frame14"));
    ui::placeTwips(box, 5280, 3720, 3495, 2175);
    ui::setForeColour(box, ui::rgb(255, 255, 0));
    ui::ControlArray<QLabel> labels(QStringLiteral("Label12"));
    struct Line
    {
        int text2;
        const char* label;
        const char* button;
        const char* caption;
        int top;
    };
    // Text2(0) and "Al" take a prepared key; Text2(1) and "Sakla" store one. Their labels take
    // indexes 64 and 65.
    const Line lines[] = {{0, "nolu cevap anahtarından", "Command49", "Al", 480},
                          {1, "nolu cevap anahtarına", "Command50", "Sakla", 960}};
    for (const Line& l : lines) {
        auto* number = text2_.add(l.text2, new QLineEdit(box));
        number->setMaxLength(1);
        ui::placeTwips(number, 240, l.top, 495, 285);
        labels.add(64 + l.text2,
                   addLabel(box, {}, QString::fromUtf8(l.label), 840, l.top, 1935, 255, spec_.textColour));
        auto* button =
            ui::named(new QPushButton(QString::fromUtf8(l.caption), box), QString::fromLatin1(l.button));
        ui::placeTwips(button, 2760, l.top, 615, 375);
        ui::useSystemFace(button);
        // The slot is chosen by the field index, so each button acts on the number typed in its
        // own line.
        connect(button, &QPushButton::clicked, this,
                l.text2 == 0 ? &KeyPane::takePrepared : &KeyPane::storePrepared);
    }
    labels.add(66, addLabel(box, {}, QStringLiteral("0 - 9 arası no yazınız."), 240, 1320, 1935, 255,
                            spec_.textColour));
    auto* note = addLabel(
        box, {},
        QStringLiteral("DİKKAT! Hazırlanmış Cevap Anahtarı olarak saklamadan önce kaydetmeniz gerekir"), 240,
        1560, 3135, 495, spec_.textColour);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    labels.add(67, note);
    // The box's texts in a smaller face, so that they keep to their places.
    for (QLabel* label : labels.widgets())
        label->setFont(ui::layoutFont(QStringLiteral("Arial"), 7.5));
}

QString KeyPane::gridTitle(const KeyBoxSpec& box) const
{
    return box.gridTitle.isEmpty() ? box.caption : box.gridTitle;
}

void KeyPane::openGrid(const KeyBoxSpec& b)
{
    QLineEdit* box = txtFields_.at(b.index);
    // The grid gets the box's text, the box length as its question count, and the spec's legend
    // flag as the four-option switch.
    const std::optional<QString> key =
        runKeyGrid(window(), {gridTitle(b), box->text(), b.length, spec_.fourOptionLegend});
    if (!key)
        return;
    // The returned key is cut to the box's length before it goes into the box; a cancelled grid
    // returned above and left the box as it was.
    box->setText(key->left(b.length));
    box->setFocus();
}

QStringList KeyPane::boxTexts() const
{
    QStringList texts;
    for (const KeyBoxSpec& b : spec_.boxes)
        texts << txtFields_.at(b.index)->text();
    return texts;
}

void KeyPane::showTexts(const QStringList& texts)
{
    for (int i = 0; i < int(spec_.boxes.size()); ++i)
        txtFields_.at(spec_.boxes[i].index)->setText(texts.value(i));
}

bool KeyPane::hasUnsavedTyping() const
{
    // Before any booklet is shown nothing counts as typing, so the first load after open() never
    // asks.
    if (shown_.isEmpty())
        return false;
    const QStringList texts = boxTexts();
    for (int i = 0; i < int(spec_.boxes.size()); ++i) {
        const int length = spec_.boxes[i].length;
        // loaded_.value(i) gives an empty string when loaded_ is shorter, and both sides pass
        // through padKey with the box length before they are compared.
        if (padKey(texts[i], length) != padKey(loaded_.value(i), length))
            return true;
    }
    return false;
}

bool KeyPane::askDiscard()
{
    return ui::msgBox(this, QStringLiteral("Kaydedilmemiş değişiklikler var. Kaydetmeden devam edilsin mi?"),
                      ui::Buttons::OkCancel, ui::Icon::Question) == ui::Answer::Ok;
}

void KeyPane::open()
{
    if (!host_.state().exam(spec_.type).hasExamNo())
        return;
    examNo_ = host_.state().exam(spec_.type).examNo;
    // The hold keeps the navigation panels locked until exit() resets it.
    hold_ = ui::PanelHold(host_.panelLock());
    for (QLineEdit* number : text2_.widgets())
        number->clear();
    if (!inWindow())
        host_.showPane(this, 0);
    const app::AppState& state = host_.state();
    // The spec decides which of the two databases the data control reads.
    data_->setDatabase(paneDb(spec_) == app::WhichDb::Dbs ? state.DbsDb.get() : state.MainDb.get());
    data_->refresh();
    // Specs that add their row on save skip this, so the first save makes the row.
    if (!spec_.addRowOnSave)
        ensureKeyRow(data_->recordset(), examNo_);
    shown_.clear(); // what the boxes hold from an earlier opening is not kept
    // With shown_ cleared, this load cannot ask about typing left from the earlier exam.
    selectBooklet(QStringLiteral("A"));
}

bool KeyPane::selectBooklet(const QString& booklet)
{
    if (hasUnsavedTyping() && !askDiscard())
        return false;
    {
        const QSignalBlocker block(combo_);
        combo_->setCurrentIndex(combo_->findText(booklet));
    }
    // When loadBooklet gives nothing, the boxes keep their text, yet loaded_ is still taken from
    // them below, so that text counts as loaded.
    const std::optional<QStringList> texts = loadBooklet(spec_, data_->recordset(), examNo_, booklet);
    if (texts)
        showTexts(*texts);
    // A booklet missing from the list gives index -1, so shown_ becomes empty and no later typing
    // counts as unsaved.
    shown_ = combo_->currentText();
    loaded_ = boxTexts();
    return true;
}

void KeyPane::save()
{
    const SaveResult result =
        saveBooklet(host_.state(), spec_, data_->recordset(), examNo_, combo_->currentText(), boxTexts());
    switch (result.outcome) {
    case SaveOutcome::Saved:
        if (spec_.filledBack)
            showTexts(result.boxTexts);
        // Only a successful save moves the baseline; every other outcome leaves the typing
        // unsaved.
        loaded_ = boxTexts();
        break;
    case SaveOutcome::WrongKey: {
        const KeyBoxSpec& b = spec_.boxes[result.box];
        // The subject is the box's caption if it is not blank, then its grid title, then the first
        // box's caption.
        const QString subject = !b.caption.trimmed().isEmpty() ? b.caption
                                : !b.gridTitle.isEmpty()       ? b.gridTitle
                                                               : spec_.boxes.front().caption;
        ui::msgBox(this, wrongKeyMessage(subject, result.check), ui::Buttons::Ok, ui::Icon::Warning);
        QLineEdit* box = txtFields_.at(b.index);
        box->setFocus();
        // The check gives a 1-based position and the cursor is 0-based; a position of 0 puts the
        // cursor at the start.
        box->setCursorPosition(std::max(0, result.check.position - 1));
        break;
    }
    case SaveOutcome::Failed:
        ui::msgBox(this, QStringLiteral("Cevap anahtarı kaydedilemedi: %1").arg(result.error),
                   ui::Buttons::Ok, ui::Icon::Critical);
        break;
    case SaveOutcome::NoRow:
    case SaveOutcome::NoBooklet: break;
    }
}

bool KeyPane::exit()
{
    if (hasUnsavedTyping() && !askDiscard())
        return false;
    if (spec_.reportCopy == ReportCopy::OnExit)
        refreshDbsReportCopy(host_.state());
    if (!inWindow())
        hide();
    // Resetting the hold unlocks the navigation panels that open() locked.
    hold_.reset();
    return true;
}

void KeyPane::storePrepared()
{
    const PreparedOutcome outcome = storePreparedKey(data_->recordset(), examNo_, text2_.at(1)->text(),
                                                     [this] { return askOverwrite(); });
    if (outcome == PreparedOutcome::NoExamKey)
        ui::msgBox(this, QStringLiteral("Tüm kitapçıkların cevaplarını girdikten sonra saklayın"));
    else if (outcome == PreparedOutcome::Failed)
        ui::msgBox(this, QStringLiteral("Cevap anahtarı saklanamadı."), ui::Buttons::Ok, ui::Icon::Critical);
}

void KeyPane::takePrepared()
{
    const PreparedOutcome outcome = takePreparedKey(host_.state(), data_->recordset(), examNo_,
                                                    text2_.at(0)->text(), [this] { return askOverwrite(); });
    if (outcome == PreparedOutcome::NotStored) {
        ui::msgBox(this, QStringLiteral("Girdiğiniz cevap anahtarı numarası daha önce kaydedilmemiş"));
        return;
    }
    if (outcome == PreparedOutcome::Failed)
        ui::msgBox(this, QStringLiteral("Cevap anahtarı alınamadı."), ui::Buttons::Ok, ui::Icon::Critical);
    // After any outcome other than NotStored, booklet A is reloaded, and this may ask about
    // unsaved typing first.
    selectBooklet(QStringLiteral("A"));
}

bool KeyPane::askOverwrite()
{
    return ui::msgBox(this, QStringLiteral("Daha önceden kayıtlı olan Cevap Anahtarı değiştirilsin mi?"),
                      ui::Buttons::OkCancel) == ui::Answer::Ok;
}

KeyPane* keyPane(app::Host& host, const KeyPaneSpec& spec)
{
    // Panes are matched by the address of their spec among all descendants of the host's owner, so
    // each spec gets one pane at most.
    for (KeyPane* pane : host.owner()->findChildren<KeyPane*>())
        if (&pane->spec() == &spec)
            return pane;
    return new KeyPane(host, spec);
}

} // namespace kuta::keys
