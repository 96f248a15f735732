// The sheet-checking window.
#include "checking/sheetcheckform.h"

#include "app/anawidgets.h"
#include "app/keyrules.h"
#include "checking/sheetfile.h"
#include "import/finalcheckgrid.h"
#include "platform/text/turkish.h"
#include "platform/text/vb.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/filedialog.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keybox.h"
#include "platform/ui/unsaved.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScopedValueRollback>

#include <algorithm>
#include <utility>

namespace kuta::checking {

using ui::twips;

namespace {

const QString kCaption = QStringLiteral("Okunan Kağıtların Kontrolü");
// Differs from kNoRows only in case: browsing shows kNoRows with a warning icon, while the two
// searches show this one without an icon.
const QString kNoRows = QStringLiteral("Dosyada Kayıt Bulunmamaktadır");
const QString kNoRowsToFind = QStringLiteral("Dosyada kayıt bulunmamaktadır");
const QString kNotFound = QStringLiteral("Aradığınız Kayıt Bulunamadı");

// Twips of a box of `limit` characters in its font.
int boxWidth(const QFont& font, int limit, bool fixedPitch)
{
    if (fixedPitch)
        return ui::fixedBoxWidth(font, limit);
    // A run of `limit` W letters is measured in the box's own font. For example, with W 10 pixels
    // wide and a limit of 4, the run is 40 pixels and the box gets 40 * 3 / 4 + 12 = 42 pixels,
    // given in twips.
    const int characters = QFontMetrics(font).horizontalAdvance(QString(limit, u'W'));
    return ui::toTwips(characters * 3 / 4 + 12);
}

// The text followed by blanks up to `length`; a longer text is kept.
QString padded(const QString& text, int length)
{
    // For example, ("AB", 4) gives "AB" followed by two blanks, and ("ABCDE", 4) gives "ABCDE"
    // unchanged.
    return text.size() >= length ? text : text + QString(length - text.size(), u' ');
}

// A Like pattern of the names that begin with `text`, its characters taken as they are.
QString prefixPattern(const QString& text)
{
    QString pattern;
    for (const QChar c : text) {
        // The pattern characters *, ? and # and an opening bracket are each put between brackets
        // so that they match only themselves. For example, "A*B" becomes "A[*]B*". An empty text
        // would give "*", which matches every row, but findByName returns before it builds a
        // pattern from an empty text.
        if (c == u'*' || c == u'?' || c == u'#' || c == u'[')
            pattern += u'[' + QString(c) + u']';
        else
            pattern += c;
    }
    return pattern + u'*';
}

} // namespace

SheetCheckForm::SheetCheckForm(app::Host& host, const CheckMember& member, QWidget* parent)
    : QWidget(parent, member.pane ? Qt::Widget : Qt::Dialog), host_(host), state_(host.state()),
      member_(member), boxes_(member.boxArray)
{
    // The object name is the member's window name, such as "frmSKO". A pane is a plain child
    // widget; every other member is a top-level dialog.
    setObjectName(member.formName);
    if (!member.pane)
        setWindowTitle(member.caption.isEmpty() ? kCaption : member.caption);
    // When no connection of the window's own is opened, the member's database is used. If that is
    // null as well, makeOwnRows reports ownDbError_ when the file is loaded.
    ownDb_ = openOwnDatabase(state_, member, &ownDbError_);
    sharedDb_ = ownDb_ ? ownDb_.get() : memberDatabase(state_, member);
    build();
    // Runs after build because clearing needs the boxes and the pictures that build makes.
    ClearAnswerRecordForm();
    host.closeAtSessionEnd(
        this, [this](QDeadlineTimer until, process::WriterLook& look) { closeForSessionEnd(until, look); });
}

SheetCheckForm::~SheetCheckForm() = default;

void SheetCheckForm::holdPanels(ui::PanelLock& lock)
{
    // The hold ends in closeEvent (panels_.reset()), so the panels stay locked for as long as the
    // window is open.
    panels_ = ui::PanelHold(lock);
}

QLabel* SheetCheckForm::picture(int imageNo) const
{
    // Null for an image number that build gave no picture. This lets setAvailable pass over
    // numbers a member doesn't have.
    const auto it = pictures_.find(imageNo);
    return it == pictures_.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------- layout

QWidget* SheetCheckForm::addPicture(QWidget* parent, int imageNo, const QString& kind, const QString& caption,
                                    int left, int top, int width, int height)
{
    // The icon is square, as large as the smaller of the two sides.
    auto* icon =
        new app::NavIcon(app::commandPicture(kind, std::min(twips(width), twips(height))), QString(), parent);
    icon->setObjectName(QStringLiteral("Image%1").arg(imageNo));
    icon->setGeometry(ui::twipsRect(left, top, width, height));
    // Only the two search pictures are added without a caption, so this tooltip names the search.
    icon->setToolTip(caption.isEmpty() ? QStringLiteral("Ara") : caption);
    pictures_[imageNo] = icon;
    if (!caption.isEmpty()) {
        auto* label = new app::NavLabel(caption, parent);
        label->setObjectName(QStringLiteral("lblImage%1").arg(imageNo));
        // The caption stands 60 twips to the right of the icon and is centred on its height. For a
        // 240-twip icon, (240 - 255) / 2 gives -7, so the caption starts 7 twips above the icon's
        // top.
        label->setGeometry(ui::twipsRect(left + width + 60, top + (height - 255) / 2, 975, 255));
        ui::setForeColour(label, member_.labelText);
        ui::makeCaptionOf(label, icon);
        // Recorded so that setAvailable hides and shows the caption together with its picture.
        pictureCaptions_[imageNo] = label;
    }
    return icon;
}

void SheetCheckForm::build()
{
    ui::setBackColour(this, member_.back);
    QWidget* host = this;
    // With a titled frame, every control is placed 240 twips lower, below the frame's title.
    const int titleTop = member_.titledFrame ? 240 : 0;
    if (member_.titledFrame) {
        frame_ = ui::named(new QGroupBox(this), QStringLiteral("Frame2"));
        ui::setForeColour(frame_, member_.labelText);
        host = frame_;
    }
    const QFont fixed = ui::fixedFont(8.25);
    const QFont plain = ui::defaultFont();
    // A pane has narrower labels. In a window, boxes start at 120 + 1755 + 60 = 1935 twips; in a
    // pane they start at 1575.
    const int labelLeft = 120, labelWidth = member_.pane ? 1395 : 1755, boxLeft = labelLeft + labelWidth + 60;
    const int boxHeight = 285;
    int y = 180 + titleTop;
    int right = boxLeft;

    ui::ControlArray<QLabel> labels(QStringLiteral("lblLabels"));
    for (const RecordBox& b : member_.boxes) {
        // Each ruler of this box goes above it and is drawn before it: two 180-twip rows (tens,
        // then units), then the box itself 375 twips lower. The ruler's width comes from the
        // length of the units text, in the fixed-pitch font.
        for (const Ruler& r : member_.rulers) {
            if (r.box != b.index)
                continue;
            const int width = boxWidth(fixed, r.units.size(), true);
            for (int row = 0; row < 2; ++row) {
                auto* ruler = new QLabel(row == 0 ? r.tens : r.units, host);
                ruler->setObjectName(row == 0 ? r.tensName : r.unitsName);
                ruler->setFont(fixed);
                ruler->setGeometry(ui::twipsRect(boxLeft + 45, y + 180 * row, width, 180));
                ui::setForeColour(ruler, member_.labelText);
            }
            y += 375;
        }
        // A box of limit 0 takes the member's number width here, so a box's width depends on the
        // state when the window is built.
        const int limit = member_.limit(b, state_);
        auto* box = new ui::KeyBox(limit, host);
        box->setCapitals(b.capitals);
        if (!b.fixedPitch)
            box->setFont(plain);
        QPalette colours = box->palette(); // black on white, not the frame's label colours
        colours.setColor(QPalette::Text, QColor(0, 0, 0));
        colours.setColor(QPalette::Base, QColor(255, 255, 255));
        box->setPalette(colours);
        // Registered under its index, so box(index) and boxes_.indexOf both find it.
        boxes_.add(b.index, box);
        // textChanged also fires for text the code sets itself. The filling_ flag lets boxEdited
        // tell that apart from typing.
        connect(box, &QLineEdit::textChanged, this, &SheetCheckForm::boxEdited);
        const int width = boxWidth(box->font(), limit, b.fixedPitch);
        box->setGeometry(ui::twipsRect(boxLeft, y, width, boxHeight));
        if (!b.caption.isEmpty()) {
            // A label takes its own labelIndex when one is given, else the box's index, so several
            // boxes can be labelled with chosen lblLabels indices.
            auto* label = labels.add(b.labelIndex >= 0 ? b.labelIndex : b.index, new QLabel(b.caption, host));
            label->setGeometry(ui::twipsRect(labelLeft, y + 15, labelWidth, 255));
            ui::setBackColour(label, member_.labelBack);
            ui::setForeColour(label, member_.labelText);
            // Kept so that applyLook can give these labels the colour of a chosen questionnaire.
            backLabels_.push_back(label);
        }
        int boxRight = boxLeft + width;
        // The name box gets search picture 12 and the number box gets picture 6. The handler table
        // at the end of build connects those numbers to findByName and findByNumber.
        if (b.index == member_.nameBox || b.index == member_.numberBox) {
            addPicture(host, b.index == member_.nameBox ? 12 : 6, QStringLiteral("search"),
                       member_.searchCaptions ? QStringLiteral("Ara") : QString(), boxRight + 60, y + 22, 240,
                       240);
            // The space of the caption "Ara" (60 plus 975 twips, the caption's width at
            // addPicture) is counted only when the member shows it.
            boxRight += member_.searchCaptions ? 300 + 60 + 975 : 300;
        }
        right = std::max(right, boxRight);
        y += member_.rowStep;
    }

    // The layout help: the fields of a sheet line in their order, each with its width.
    if (!member_.layoutHelpTitle.isEmpty()) {
        y += 120;
        auto addHelp = [&](int labelNo, const QString& text, int left, int width) {
            auto* label = ui::named(new QLabel(text, host), QStringLiteral("Label%1").arg(labelNo));
            label->setGeometry(ui::twipsRect(left, y, width, 255));
            ui::setBackColour(label, member_.labelBack);
            backLabels_.push_back(label);
        };
        // The title is Label3. A help of n rows names its field labels Label5 to Label(4+n) and
        // its width labels Label(5+n) to Label(4+2n). For example, 3 rows give fields Label5 to
        // Label7 and widths Label8 to Label10.
        addHelp(3, member_.layoutHelpTitle, labelLeft, 6135);
        const int rows = int(member_.layoutHelp.size());
        for (int i = 0; i < rows; ++i) {
            y += 240;
            addHelp(5 + i, member_.layoutHelp[size_t(i)].field, labelLeft, 1575);
            addHelp(5 + rows + i, member_.layoutHelp[size_t(i)].width, labelLeft + 1800, 1575);
        }
        y += 360;
    }

    // The legend at the right, near the top, and the key button below it; a member with
    // "Kaydetmeden Çık" has both buttons at the top right and the legend below them.
    int rightEdge = right;
    const int legendLeft = right + 300;
    const int buttonsTop = 240 + titleTop;
    // With "Kaydetmeden Çık", the legend starts below both buttons: 555 twips between them, plus
    // 120. For example, a window with no title frame puts the legend at 240 + 1110 + 120 = 1470.
    int legendTop = member_.leaveButton ? buttonsTop + 2 * 555 + 120 : buttonsTop;
    int keyTop = legendTop;
    if (!member_.legendName.isEmpty()) {
        auto* legendFrame = ui::named(new QFrame(host), QStringLiteral("Frame1"));
        legendFrame->setFrameShape(QFrame::Box);
        auto* legend = ui::named(new QLabel(legendFrame), member_.legendName);
        legend->setFont(fixed);
        ui::setForeColour(legend, QColor(0, 0, 0));
        // The lines are joined with CRLF; legendEndsWithLineEnd adds one more at the end.
        legend->setText(member_.legend.join(QStringLiteral("\r\n")) +
                        (member_.legendEndsWithLineEnd ? QStringLiteral("\r\n") : QString()));
        legend->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        const QFontMetrics fm(fixed);
        // One line more than the legend has is given room, and the width fits 19 zero digits in
        // the fixed-pitch font, with 120 twips of margin on each measure.
        const int lines = int(member_.legend.size()) + 1;
        const int legendWidth = ui::toTwips(fm.horizontalAdvance(QString(19, u'0'))) + 120;
        const int legendHeight = ui::toTwips(fm.lineSpacing() * lines) + 120;
        legend->setGeometry(ui::twipsRect(60, 60, legendWidth, legendHeight));
        legendFrame->setGeometry(ui::twipsRect(legendLeft, legendTop, legendWidth + 120, legendHeight + 120));
        ui::setBackColour(legendFrame, QColor(255, 255, 255));
        // Without the leave button, the key button sits 360 twips below the legend's frame.
        keyTop += legendHeight + 360;
        rightEdge = std::max(rightEdge, legendLeft + legendWidth + 120);
    }
    // With the leave button, the key button goes back to the top, and Command1 sits 555 twips
    // below it.
    if (member_.leaveButton)
        keyTop = buttonsTop;
    if (member_.keyButton) {
        command24_ =
            ui::named(new QPushButton(QStringLiteral("&Cevap Anahtarı Olarak Ata"), host), "Command24");
        ui::useSystemFace(command24_);
        command24_->setGeometry(ui::twipsRect(legendLeft, keyTop, 2655, 435));
        rightEdge = std::max(rightEdge, legendLeft + 2655);
        connect(command24_, &QPushButton::clicked, this, &SheetCheckForm::assignAsKey);
    }
    if (member_.leaveButton) {
        command1_ = ui::named(new QPushButton(QStringLiteral("Kaydetmeden Çık"), host), "Command1");
        ui::useSystemFace(command1_);
        command1_->setGeometry(ui::twipsRect(legendLeft, keyTop + 555, 2655, 435));
        // The boxes' unstored edits are dropped without a question; the stored rows are
        // written back as on every close.
        connect(command1_, &QPushButton::clicked, this, [this] {
            // closeEvent takes this flag once (std::exchange) to skip the question about unsaved
            // typing. The write-back still runs.
            closingQuietly_ = true;
            close();
        });
    }

    // The buttons in two rows at the bottom.
    const int step = 1560;
    // Both button rows start 60 twips below the last control, 600 twips apart, at columns 1560
    // twips apart.
    const int row1 = y + 60, row2 = row1 + 600;
    const struct
    {
        int imageNo;
        const char* kind;
        const char* caption;
        int row, column;
    } buttons[] = {{2, "first", "İlk Kayıt", 0, 0}, {3, "previous", "Önceki", 0, 1},
                   {4, "next", "Sonraki", 0, 2},    {5, "last", "Son Kayıt", 0, 3},
                   {11, "table", "Tablo", 0, 4},    {9, "clear", "Temizle", 1, 0},
                   {7, "new", "Yeni Kayıt", 1, 1},  {8, "save", "Kaydet", 1, 2},
                   {10, "delete", "Sil", 1, 3},     {1, "exit", "Çıkış", 1, 4}};
    for (const auto& b : buttons) {
        // "Sil" (image 10) is drawn 360 by 330 twips and lowered 75 twips, which centres it on the
        // 480-twip row: (480 - 330) / 2 = 75.
        const bool small = b.imageNo == 10;
        addPicture(host, b.imageNo, QString::fromLatin1(b.kind), QString::fromUtf8(b.caption),
                   120 + step * b.column, (b.row == 0 ? row1 : row2) + (small ? 75 : 0), small ? 360 : 480,
                   small ? 330 : 480);
    }
    // The right edge covers at least the five button columns: 120 + 1560 * 5 = 7920 twips.
    rightEdge = std::max(rightEdge, 120 + step * 5);
    // A pane is at least 8500 by 6375 twips, to fill its place in the main window. A window is
    // sized to its content and can't be resized.
    const int width = member_.pane ? std::max(8500, rightEdge + 240) : rightEdge + 240;
    const int height = member_.pane ? std::max(6375, row2 + 600) : row2 + 720;
    if (frame_)
        frame_->setGeometry(0, 0, twips(width), twips(height));
    resize(twips(width), twips(height));
    if (!member_.pane)
        setFixedSize(size());

    // The handlers.
    const std::pair<int, void (SheetCheckForm::*)()> handlers[] = {
        {2, &SheetCheckForm::firstRecord},  {3, &SheetCheckForm::previousRecord},
        {4, &SheetCheckForm::nextRecord},   {5, &SheetCheckForm::lastRecord},
        {11, &SheetCheckForm::showTable},   {9, &SheetCheckForm::clearForm},
        {7, &SheetCheckForm::newRecord},    {10, &SheetCheckForm::deleteRecord},
        {6, &SheetCheckForm::findByNumber}, {12, &SheetCheckForm::findByName}};
    // pictures_[imageNo] must have been added above. The search pictures 6 and 12 exist only for a
    // member whose boxes include its name and number boxes.
    for (const auto& [imageNo, handler] : handlers)
        connect(static_cast<app::NavIcon*>(pictures_[imageNo]), &app::NavIcon::clicked, this, handler);
    // save() and close() hand back a value, so they are connected through lambdas rather than
    // through the member-pointer table.
    connect(static_cast<app::NavIcon*>(pictures_[8]), &app::NavIcon::clicked, this, [this] { save(); });
    connect(static_cast<app::NavIcon*>(pictures_[1]), &app::NavIcon::clicked, this, [this] { close(); });
}

void SheetCheckForm::applyLook()
{
    // The look is chosen by the questionnaire chosen last. When no look has that scale index, the
    // colours from build stay, and so does the caption set in the constructor.
    const int scale = state_.guidance.GuidanceScaleIndex;
    const auto look = std::find_if(member_.looks.begin(), member_.looks.end(),
                                   [scale](const ScaleLook& l) { return l.scaleIndex == scale; });
    if (look == member_.looks.end())
        return; // the design look
    setWindowTitle(look->caption);
    ui::setBackColour(this, look->colour);
    for (QLabel* label : backLabels_)
        ui::setBackColour(label, look->colour);
}

void SheetCheckForm::setAvailable(std::initializer_list<int> imageNos, bool available)
{
    // Pictures and captions are shown or hidden, not disabled. Numbers without a picture or
    // caption are passed over.
    for (int imageNo : imageNos) {
        if (QLabel* p = picture(imageNo))
            p->setVisible(available);
        const auto it = pictureCaptions_.find(imageNo);
        if (it != pictureCaptions_.end())
            it->second->setVisible(available);
    }
}

// ---------------------------------------------------------------- loading

void SheetCheckForm::showNoFile(const QString& text)
{
    // Set before close, so that the write-back in closeEvent writes nothing over a file that was
    // never loaded. An empty text, as after a cancelled dialog, closes without a message.
    skipWriteBack_ = true;
    if (!text.isEmpty())
        ui::msgBox(this, text);
    close();
}

bool SheetCheckForm::makeOwnRows()
{
    // Each call first drops the rows of a previous call. db_ points into own_, so both are reset
    // together.
    own_.reset();
    db_ = nullptr;
    if (!sharedDb_) {
        ownRowsError_ = ownDbError_;
        return false;
    }
    // db_ is set only when the window's own rows were made. A null db_ later means the failure
    // text is in ownRowsError_.
    own_ = WindowRows::make(*sharedDb_, member_.layout(state_).table, &ownRowsError_);
    db_ = own_ ? &own_->db() : nullptr;
    return db_ != nullptr;
}

bool SheetCheckForm::openDataFile()
{
    // The look is applied before the file dialog, so the window is already coloured while the
    // dialog is open.
    applyLook();
    // The window's own dialog, kept for the run: it opens where the last file was chosen.
    path_ = state_.fileDialog(member_.formName)
                .showOpen(this, QStringLiteral("Dosya Aç"), QString(), ui::FileDialog::PathMustExist,
                          state_.messages.OpenDialogKind);
    if (path_.isEmpty()) {
        showNoFile(QString());
        return false;
    }
    // The path is kept in the state as soon as it is chosen, even when the check below then finds
    // no file there.
    if (member_.pathInState)
        state_.sheets.SheetDataFilePath = path_;
    // isFile is false for a folder as well as for a missing path, and both close the window.
    if (!QFileInfo(path_).isFile()) {
        showNoFile(path_ + QStringLiteral(" isimli dosya bulunamadı"));
        return false;
    }
    if (frame_)
        frame_->setTitle(path_);
    LoadResult result;
    {
        ui::BusyCursor busy;
        if (makeOwnRows())
            result = loadSheetFile(*db_, member_, state_, path_);
    }
    // The table is opened only after a full load. Any other outcome leaves rows_ null, and the
    // branch below reports it.
    if (result.outcome == LoadOutcome::Loaded)
        rows_ = db_->openTable(member_.layout(state_).table);
    // The reason, in order: the file's own error; else the database's last error in the words of
    // the window's rows; else the error met while making those rows.
    if (!rows_) {
        // Nothing loaded, so nothing is written back over the file.
        const QString reason = result.outcome == LoadOutcome::FileError ? result.error
                               : db_                                    ? own_->failure(db_->lastError())
                                                                        : ownRowsError_;
        showNoFile(QStringLiteral("Okunan kağıtlar yüklenemedi; dosya değiştirilmedi.") +
                   state_.messages.LineBreak + reason);
        return false;
    }
    // loaded_ is what lets writeBack write over the file, so it is set only once rows and sheets
    // are both in place.
    loaded_ = true;
    sheets_ = std::move(result.sheets);
    rows_->moveFirst();
    ShowAnswerRecord();
    return true;
}

void SheetCheckForm::showImported(const QString& path)
{
    path_ = path;
    if (frame_)
        frame_->setTitle(path);
    // The rows the import stored, copied at once into the frame's own table, each on the
    // line of the file it was read from.
    const QString table = member_.layout(state_).table;
    // The import's rows are copied into the window's own database before anything is shown, so
    // edits in the frame touch only the copy.
    if (makeOwnRows() && copyRows(*sharedDb_, *db_, table, &ownRowsError_))
        rows_ = db_->openTable(table);
    sheets_ = {};
    // sheets_ is rebuilt from the copied rows. When it can't be, loaded_ stays false and the frame
    // writes nothing back.
    loaded_ = rows_ && readSheets(*db_, member_, state_, sheets_, &ownRowsError_);
    // The frame stays open with an empty form after this message. Only openDataFile closes its
    // window on a failed load.
    if (!loaded_) {
        // A failure of the window's own rows (not of the rows read) may be the
        // temporary folder's full disk.
        if (db_ && ownRowsError_ == db_->lastError())
            ownRowsError_ = own_->failure(ownRowsError_);
        ui::msgBox(this,
                   QStringLiteral("Okunan kağıtlar gösterilemiyor; dosya değiştirilmedi.") +
                       state_.messages.LineBreak + ownRowsError_,
                   ui::Buttons::Ok, ui::Icon::Warning);
        return;
    }
    attachSheetFile(path, sheets_);
    rows_->moveFirst();
    ShowAnswerRecord();
}

// ---------------------------------------------------------------- the record form

QString SheetCheckForm::fieldText(const RecordBox& b) const
{
    // For example, offset 10 and limit 5 on the field "ABCDEFGHIJKLMNOP" give "KLMNO".
    return rows_->text(b.field).mid(b.offset, member_.limit(b, state_));
}

QString SheetCheckForm::boxValue(const RecordBox& b) const
{
    const QString text = box(b.index)->text();
    // While a box still shows what ShowAnswerRecord put there (trimmed), its value is the stored
    // piece with its blanks. An untouched box therefore saves and searches exactly what is stored,
    // and typed text is taken as it is.
    return text == shownTexts_.value(b.index) ? shownPieces_.value(b.index) : text;
}

void SheetCheckForm::markShown()
{
    // Both maps are rebuilt from scratch, so a box missing from them compares with an empty text.
    shownTexts_.clear();
    shownPieces_.clear();
    for (const RecordBox& b : member_.boxes) {
        shownTexts_[b.index] = box(b.index)->text();
        shownPieces_[b.index] = fieldText(b);
    }
}

bool SheetCheckForm::hasUnsavedTyping() const
{
    // In new-record mode shownTexts_ is empty, so any box holding text counts as unsaved typing.
    if (!shown_ && !newRecordMode_)
        return false; // an emptied form holds at most the text of a search
    for (const RecordBox& b : member_.boxes)
        if (box(b.index)->text() != shownTexts_.value(b.index))
            return true;
    return false;
}

void SheetCheckForm::boxEdited()
{
    // Typing into the sheet shown after a save offers "Kaydet" again.
    if (!filling_ && shown_ && !newRecordMode_ && hasUnsavedTyping())
        setAvailable({8}, true);
}

void SheetCheckForm::ShowAnswerRecord()
{
    if (!rows_ || !rows_->hasCurrent())
        return;
    {
        // Without the blanks that fill the piece to its width: a box full of them would
        // take no typing.
        const QScopedValueRollback<bool> filling(filling_, true);
        for (const RecordBox& b : member_.boxes) {
            const QString piece = fieldText(b);
            // trimmedShown boxes lose blanks at both ends; the others lose only trailing blanks.
            box(b.index)->setText(b.trimmedShown ? piece.trimmed() : text::RTrim(piece));
        }
    }
    markShown();
    // shown_ is the bookmark that "Sil" and "Kaydet" act on. It stays set until the form is
    // cleared or its row deleted.
    shown_ = rows_->bookmark();
    // A sheet shown from the table is never stored again as a new one.
    newRecordMode_ = false;
    // Every browsing, search, new, save and delete picture is shown. afterMove then hides some of
    // them again after a move.
    setAvailable({10, 8, 6, 7, 2, 3, 4, 5, 12}, true);
}

void SheetCheckForm::ClearAnswerRecordForm()
{
    // Only these members end a running name search when the form is emptied. For the others,
    // clearForm ends it.
    if (member_.nameSearchWithNumber) {
        nameSearchActive_ = false;
        nameSearchText_.clear();
    }
    {
        const QScopedValueRollback<bool> filling(filling_, true);
        for (QLineEdit* b : boxes_.widgets())
            b->clear();
    }
    shownTexts_.clear();
    shownPieces_.clear();
    shown_.reset();
    // With no sheet shown, "Sil" and "Kaydet" are hidden, while searching, "Yeni Kayıt" and
    // browsing stay available.
    setAvailable({10, 8}, false);
    setAvailable({6, 7, 2, 3, 4, 5, 12}, true);
}

bool SheetCheckForm::isEmptyTable() const
{
    // No open table counts as empty, so the browsing handlers never touch a null rows_.
    return !rows_ || rows_->recordCount() <= 0;
}

bool SheetCheckForm::goToShownRow()
{
    // False when nothing is shown or when the bookmark no longer leads to a row (one deleted in
    // the grid, for example), so callers never act on some other row.
    return rows_ && shown_ && rows_->setBookmark(*shown_) && rows_->hasCurrent();
}

// ---------------------------------------------------------------- browsing

void SheetCheckForm::afterMove()
{
    // "Sil" and "Kaydet" act on the sheet the form shows: without one they stay hidden.
    setAvailable({10, 8}, shown_.has_value());
    // After a move, searching by number and "Yeni Kayıt" are hidden until the form is emptied or a
    // save succeeds. ShowAnswerRecord, which runs first, had shown them.
    setAvailable({6, 7}, false);
    if (member_.nameSearchWithNumber)
        setAvailable({12}, false);
}

void SheetCheckForm::firstRecord()
{
    if (isEmptyTable()) {
        ui::msgBox(this, kNoRows, ui::Buttons::Ok, ui::Icon::Warning);
        return;
    }
    rows_->moveFirst();
    // The form changes only when the move lands on a row; otherwise it keeps the sheet it showed.
    if (!rows_->bof())
        ShowAnswerRecord();
    afterMove();
}

void SheetCheckForm::previousRecord()
{
    if (isEmptyTable()) {
        ui::msgBox(this, kNoRows, ui::Buttons::Ok, ui::Icon::Warning);
        return;
    }
    if (!rows_->bof())
        rows_->movePrevious();
    // Stepping back from the first row reaches bof. The cursor is put back on the first row and
    // the form keeps its sheet. For example, with three rows and the first one shown, "Önceki"
    // only says "Dosyadaki İlk Kayıt".
    if (rows_->bof()) {
        rows_->moveFirst();
        ui::msgBox(this, QStringLiteral("Dosyadaki İlk Kayıt"));
    } else {
        ShowAnswerRecord();
    }
    afterMove();
}

void SheetCheckForm::nextRecord()
{
    if (isEmptyTable()) {
        ui::msgBox(this, kNoRows, ui::Buttons::Ok, ui::Icon::Warning);
        return;
    }
    if (!rows_->eof())
        rows_->moveNext();
    // The same at the other end: past the last row, the cursor goes back to the last row, and
    // "Dosyadaki Son Kayıt" is shown.
    if (rows_->eof()) {
        rows_->moveLast();
        ui::msgBox(this, QStringLiteral("Dosyadaki Son Kayıt"));
    } else {
        ShowAnswerRecord();
    }
    afterMove();
}

void SheetCheckForm::lastRecord()
{
    if (isEmptyTable()) {
        ui::msgBox(this, kNoRows, ui::Buttons::Ok, ui::Icon::Warning);
        return;
    }
    rows_->moveLast();
    if (!rows_->eof())
        ShowAnswerRecord();
    afterMove();
}

void SheetCheckForm::findByNumber()
{
    // An untouched number box searches the stored piece, padding included (boxValue), so a shown
    // number finds its own row. An empty box does nothing, without a message.
    const QString text = boxValue(*member_.box(member_.numberBox));
    if (text.isEmpty())
        return;
    if (isEmptyTable()) {
        ui::msgBox(this, kNoRowsToFind);
        // With no rows, the form is emptied after the message, so no text is left that could be
        // saved.
        ClearAnswerRecordForm();
        return;
    }
    const QString field = member_.box(member_.numberBox)->field;
    rows_->moveFirst();
    // The search starts at the first row, so it finds the first row whose number field equals the
    // text, whatever row was current.
    if (rows_->findFirst({{field, QStringLiteral("="), text}})) {
        ShowAnswerRecord();
        return;
    }
    ui::msgBox(this, kNotFound);
    // After a miss, the cursor goes back to the sheet shown, or to the first row when none is
    // shown.
    if (!goToShownRow())
        rows_->moveFirst();
}

void SheetCheckForm::findByName()
{
    QString text;
    // While a search runs, each click goes on from the current match with the text of the first
    // click. Typing into the name box meanwhile does not change the search.
    if (nameSearchActive_) {
        text = nameSearchText_;
    } else {
        text = boxValue(*member_.box(member_.nameBox));
        nameSearchText_ = text;
        if (!isEmptyTable())
            rows_->moveFirst();
    }
    if (text.isEmpty()) {
        goToShownRow(); // the search's start moved off the sheet shown
        return;
    }
    if (isEmptyTable()) {
        ui::msgBox(this, kNoRowsToFind);
        ClearAnswerRecordForm();
        nameSearchActive_ = false;
        return;
    }
    // The data layer's Like passes over the trailing blanks of a stored name, so a text
    // that ends in blanks (the name box shows the name with its padding) is looked for by
    // what comes before them, and each row found is held to the whole text.
    const QString field = member_.box(member_.nameBox)->field;
    QString stem = text;
    while (stem.endsWith(u' '))
        stem.chop(1);
    const dao::Criteria criteria{{field, QStringLiteral("Like"), prefixPattern(stem)}};
    // The stored name is padded to the text's length and cut to it, then compared in Turkish
    // order. For example, with the text "ALİ " (stem "ALİ"), a stored "ALİ" becomes "ALİ " and is
    // found, while "ALİYE" becomes "ALİY" and is skipped.
    const auto beginsWithText = [&] {
        return text::CompareTurkish(padded(rows_->text(field), text.size()).left(text.size()), text) == 0;
    };
    bool found;
    if (nameSearchActive_) {
        found = rows_->findNext(criteria);
    } else {
        nameSearchActive_ = true;
        found = rows_->findFirst(criteria);
    }
    // Rows that match the pattern but not the whole text are passed over one by one.
    while (found && !beginsWithText())
        found = rows_->findNext(criteria);
    if (found) {
        ShowAnswerRecord();
        return;
    }
    ui::msgBox(this, kNotFound);
    // A miss ends the search, so the next click starts again from the first row with the box's
    // current text.
    nameSearchActive_ = false;
    // After a miss, the cursor goes back to the shown sheet, or to the last row when none is
    // shown.
    if (!goToShownRow())
        rows_->moveLast();
}

void SheetCheckForm::showTable()
{
    if (member_.tableInert)
        return;
    if (!member_.grid) {
        ui::msgBox(this, QStringLiteral("Bu bölüm henüz hazırlanmadı"));
        return;
    }
    // An empty table opens the grid only for members with gridWhenEmpty; otherwise the click does
    // nothing, without a message.
    if (!rows_ || (isEmptyTable() && !member_.gridWhenEmpty))
        return;
    goToShownRow(); // the grid opens on the sheet the form shows
    // The grid is given -1 when there is no current row.
    const int position = rows_->hasCurrent() ? rows_->absolutePosition() : -1;
    // A pane's grid is owned by the host's window, a dialog's by the dialog itself.
    QWidget* owner = member_.pane ? host_.owner() : this;
    // The grid shows the window's own rows: what the user changes there is the window's.
    const int chosen = import::showFinalCheckGrid(state_, *member_.grid, position, owner,
                                                  app::info(member_.type).lysNo, db_);
    // Reread whatever the grid returns, because edits made there change the rows the write-back
    // writes. Its result is not checked here.
    readSheets(*db_, member_, state_, sheets_);
    // The grid may have changed the rows: the row it hands back is shown, once.
    if (chosen < 0 || isEmptyTable())
        return;
    // A position that no longer exists after the grid's edits falls back to the last row.
    if (!rows_->setAbsolutePosition(chosen))
        rows_->moveLast();
    ShowAnswerRecord();
}

// ---------------------------------------------------------------- editing

void SheetCheckForm::clearForm()
{
    // Ends a running name search and new-record mode, whichever member this is, before the boxes
    // are emptied.
    nameSearchActive_ = false;
    newRecordMode_ = false;
    ClearAnswerRecordForm();
    box(member_.nameBox)->setFocus();
}

void SheetCheckForm::newRecord()
{
    ClearAnswerRecordForm();
    newRecordMode_ = true;
    // In new-record mode, only "Kaydet", "Temizle", "Tablo" and "Çıkış" stay shown (and the name
    // search, unless nameSearchWithNumber hides it).
    setAvailable({10, 6, 7, 2, 3, 4, 5}, false);
    setAvailable({8}, true);
    if (member_.nameSearchWithNumber)
        setAvailable({12}, false);
    box(member_.nameBox)->setFocus();
}

bool SheetCheckForm::save()
{
    bool missing = false;
    std::map<int, QString> texts;
    for (const RecordBox& b : member_.boxes) {
        QString text = boxValue(b);
        // A required box is checked before fillWhenEmpty, so blanks put in by the save never
        // satisfy it.
        missing = missing || (b.required && text.isEmpty());
        // An empty box that stands for blanks is stored as them; the box itself stays
        // empty, ready for typing.
        if (b.fillWhenEmpty > 0 && text.isEmpty())
            text = QString(b.fillWhenEmpty, u' ');
        texts[b.index] = text;
    }
    if (missing) {
        ui::msgBox(this, QStringLiteral("Eksik bilgi girişi yaptınız"));
        return false;
    }
    if (member_.saveChecksBooklet) {
        const QString booklet = texts[member_.bookletBox];
        // The booklet must be exactly one character and one of the exam type's booklet letters.
        // For example, "A " or "" is refused.
        if (booklet.size() != 1 || !app::info(member_.type).booklets.contains(booklet[0])) {
            ui::msgBox(this, QStringLiteral("Kitapçık türünü kontrol edin"));
            box(member_.bookletBox)->setFocus();
            return false;
        }
    }
    if (!rows_)
        return false;
    // When editing, the shown row must still exist. Otherwise the save would overwrite whatever
    // row is current.
    if (!newRecordMode_ && !goToShownRow()) {
        // The form shows no stored sheet (or one removed meanwhile): nothing is overwritten.
        ui::msgBox(this,
                   QStringLiteral("Kaydedilecek kayıt bulunamadı. Yeni bir kağıt için önce Yeni Kayıt'ı "
                                  "tıklatın."));
        return false;
    }
    // The field texts: the boxes of one field follow each other, each filled to its length.
    std::vector<std::pair<QString, QString>> values;
    std::vector<const RecordBox*> ordered;
    for (const RecordBox& b : member_.boxes)
        ordered.push_back(&b);
    // Boxes are ordered by offset, and the stable sort keeps the table order when offsets are
    // equal. For example, two boxes of the field "Cevap" at offsets 0 (padTo 40) and 40 give the
    // first text padded to 40 blanks followed by the second.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const RecordBox* a, const RecordBox* b) { return a->offset < b->offset; });
    for (const RecordBox* b : ordered) {
        const QString text = b->padTo > 0 ? padded(texts[b->index], b->padTo) : texts[b->index];
        auto it =
            std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == b->field; });
        if (it == values.end())
            values.emplace_back(b->field, text);
        else
            it->second += text;
    }
    bool ok = newRecordMode_ ? rows_->addNew() : rows_->edit();
    QString refused;
    for (const auto& [field, text] : values) {
        // The first field the row refuses is remembered for the message. The fields after it are
        // not set.
        if (ok && !rows_->setValue(field, text)) {
            ok = false;
            refused = field;
        }
    }
    ok = ok && rows_->update();
    if (!ok) {
        const QString reason = own_ ? own_->failure(db_->lastError()) : QString();
        // The half-made edit is dropped and the cursor goes back to the shown row, so the table
        // and the form still agree.
        rows_->cancelUpdate();
        goToShownRow();
        ui::msgBox(
            this,
            QStringLiteral("Kayıt yapılamadı.") + state_.messages.LineBreak +
                (refused.isEmpty() ? reason : QStringLiteral("%1 alanı bu değeri almıyor.").arg(refused)),
            ui::Buttons::Ok, ui::Icon::Warning);
        return false;
    }
    // The stored row becomes current and shown, a new one too, so a later "Kaydet" edits it rather
    // than adding it again.
    rows_->setBookmark(rows_->lastModified());
    shown_ = rows_->bookmark();
    // The stored row is recorded in sheets_ so that the write-back writes it to the file.
    keepRow(*rows_, member_, state_, sheets_);
    markShown(); // the boxes keep what was typed: the sheet as now stored
    newRecordMode_ = false;
    // After a save, "Sil" and "Kaydet" are hidden until the next typing; boxEdited shows "Kaydet"
    // again.
    setAvailable({10, 8}, false);
    setAvailable({6, 7, 2, 3, 4, 5, 12}, true);
    return true;
}

void SheetCheckForm::deleteRecord()
{
    const QString prompt = state_.sheets.PendingRecordNotice + QStringLiteral("Bu kayıt silinecek");
    const ui::Answer answer = ui::msgBox(this, prompt, ui::Buttons::OkCancel, ui::Icon::Warning);
    // The notice is cleared whatever the answer, so it is shown with one prompt only.
    state_.sheets.PendingRecordNotice.clear();
    if (answer != ui::Answer::Ok || !goToShownRow())
        return; // only the sheet the form shows is ever deleted
    ui::BusyCursor busy;
    // The bookmark is taken before the removal, because sheets_.rows is keyed by it and the row it
    // names is gone afterwards.
    const dao::Recordset::Bookmark removed = *shown_;
    if (!rows_->remove()) {
        // The busy cursor is ended before the message, so the message isn't shown under it.
        busy.release();
        ui::msgBox(this,
                   QStringLiteral("Kayıt silinemedi.") + state_.messages.LineBreak +
                       own_->failure(db_->lastError()),
                   ui::Buttons::Ok, ui::Icon::Warning);
        return;
    }
    sheets_.rows.erase(removed);
    shown_.reset();
    if (rows_->recordCount() <= 0) {
        ClearAnswerRecordForm();
        return;
    }
    // The row after the deleted one is shown. When the last row was deleted, the new last row is
    // shown instead.
    rows_->moveNext();
    if (rows_->eof())
        rows_->moveLast();
    ShowAnswerRecord();
}

void SheetCheckForm::assignAsKey()
{
    const RecordBox* bookletBox = member_.box(member_.bookletBox);
    // A member without a booklet box passes an empty booklet.
    const QString booklet = bookletBox ? boxValue(*bookletBox) : QString();
    QStringList answers;
    std::vector<keys::SheetKeyPart> parts;
    for (const KeyBox& k : member_.keyBoxes) {
        answers << boxValue(*member_.box(k.box));
        parts.push_back(k.part);
    }
    const keys::SheetKeyResult result =
        member_.ossKey ? keys::assignSheetAsKey(state_, booklet, answers)
                       : keys::assignSheetAsKey(state_, member_.type, booklet, parts, answers);
    switch (result.outcome) {
    case keys::SheetKeyOutcome::Assigned: break;
    case keys::SheetKeyOutcome::BadBooklet:
        if (member_.bookletMessage)
            ui::msgBox(this, keys::sheetKeyMessage(result));
        return;
    case keys::SheetKeyOutcome::WrongKey: {
        // A negative box index from the result is taken as the first key box. Its caption names
        // the test in the message, or "Test" when it has none.
        const RecordBox* b = member_.box(member_.keyBoxes[size_t(std::max(0, result.box))].box);
        ui::msgBox(this,
                   keys::wrongKeyMessage(b && !b->caption.isEmpty() ? b->caption : QStringLiteral("Test"),
                                         result.check),
                   ui::Buttons::Ok, ui::Icon::Warning);
        return;
    }
    case keys::SheetKeyOutcome::NoExam:
    case keys::SheetKeyOutcome::Failed:
        ui::msgBox(this, keys::sheetKeyMessage(result), ui::Buttons::Ok, ui::Icon::Warning);
        return;
    }
    if (shown_) {
        deleteRecord(); // its prompt carries the notice
        return;
    }
    // A sheet typed into the form is not in the table: there is nothing to delete.
    state_.sheets.PendingRecordNotice.clear();
    ui::msgBox(this, keys::sheetKeyMessage(result));
}

// ---------------------------------------------------------------- closing

namespace {

// The changes a message lists: the first ten, and how many more.
QString changeList(const QStringList& changes)
{
    // For example, 13 changes list the first ten, joined by commas, followed by " ve 3 kağıt
    // daha". An empty list gives an empty text.
    constexpr qsizetype kShown = 10;
    QString list = changes.first(std::min(kShown, changes.size())).join(QStringLiteral(", "));
    if (changes.size() > kShown)
        list += QStringLiteral(" ve %1 kağıt daha").arg(changes.size() - kShown);
    return list;
}

// Who wrote to the file while the window was open, as far as the close knows, and what it
// can't see, said when the file was written by others and the close appended sheets; empty
// otherwise. Another copy of the program alone is named alone where no line kept may be
// another program's; where such lines are kept, another program may have written too; where
// the close knows of no copy and of no other program, either may have written. Where no
// other program is known to have written, an optical reader is only said to be a maybe.
QString unseenWriters(const WriteResult& result, const QString& path)
{
    // Nothing to say when no one else wrote to the file, or when the close appended no sheets.
    if (!result.othersWrote || result.appended == 0)
        return {};
    const QString appended =
        QStringLiteral("Pencerede eklenen %1 kağıt dosyanın sonuna yazıldı ve geri okundu.")
            .arg(result.appended);
    if (result.copyWrote && !result.programWrote && !result.othersLines)
        return QStringLiteral("Pencere açıkken %1 dosyasına KUTA'nın başka bir kopyası da yazdı. ")
                   .arg(path) +
               appended;
    // When another program wrote and sheets were kept, the text stays empty and only the sentences
    // below are added.
    QString text;
    if (result.copyWrote && result.programWrote)
        text =
            QStringLiteral("Pencere açıkken %1 dosyasına KUTA'nın başka bir kopyası da, başka bir program da "
                           "yazdı. ")
                .arg(path);
    else if (result.copyWrote)
        text = QStringLiteral("Pencere açıkken %1 dosyasına KUTA'nın başka bir kopyası da yazdı; başka bir "
                              "program da yazmış olabilir. ")
                   .arg(path);
    else if (!result.programWrote)
        text =
            QStringLiteral("Pencere açıkken %1 dosyasına KUTA'nın başka bir kopyası ya da başka bir program "
                           "yazdı. ")
                .arg(path);
    else if (result.keptSheets == 0) // else said with the sheets kept
        text = QStringLiteral("Pencere açıkken %1 dosyasına başka bir program da yazdı. ").arg(path);
    // One sheet is spoken of in the singular ("bu kağıdın"), more in the plural.
    const QString sheets = result.appended == 1 ? QStringLiteral("kağıdın") : QStringLiteral("kağıtların");
    return text + appended +
           QStringLiteral(" Ancak başka bir bilgisayardan ya da başka bir kullanıcı olarak dosyaya kendi "
                          "bildiği yere yazan bir program bu %1 üzerine yine de yazabilir. ")
               .arg(sheets) +
           (result.programWrote ? QStringLiteral("Optik okuyucu işini bitirdikten sonra pencereyi yeniden "
                                                 "açıp eklenen %1 dosyada olduğuna bakın.")
                                : QStringLiteral("Yazan bir optik okuyucuysa, o işini bitirdikten sonra "
                                                 "pencereyi yeniden açıp eklenen %1 dosyada olduğuna bakın."))
               .arg(sheets);
}

} // namespace

bool SheetCheckForm::writeBack(QDeadlineTimer until, process::WriterLook* look)
{
    // The form is emptied first, so typing that was never stored is dropped. closeEvent has
    // already asked about it.
    ClearAnswerRecordForm();
    // Returning true lets the window close. This happens when nothing was loaded, or when this
    // window already wrote or closed without writing.
    if (skipWriteBack_ || !loaded_ || !db_)
        return true;
    WriteResult result;
    {
        ui::BusyCursor busy;
        result = writeBackSheets(member_, state_, path_, sheets_, until, look);
    }
    const QString br = state_.messages.LineBreak;
    const QString unseen = unseenWriters(result, path_);
    switch (result.outcome) {
    case WriteOutcome::Written: {
        // Every path that lets the window close sets this, so a further call (the close after
        // closeForSessionEnd, for example) writes nothing again.
        skipWriteBack_ = true;
        QStringList notes;
        if (result.keptSheets > 0)
            notes << QStringLiteral("Pencere açıkken %1 dosyasına %2 kağıt eklenmiş; %3 dosyanın sonunda "
                                    "korundu.")
                         .arg(path_, QString::number(result.keptSheets),
                              result.keptSheets == 1 ? QStringLiteral("bu kağıt")
                                                     : QStringLiteral("bu kağıtlar"));
        if (result.fileGone)
            notes << QStringLiteral("Pencere açıkken %1 dosyası silinmiş; kağıtlar dosyaya yeniden yazıldı.")
                         .arg(path_);
        if (!unseen.isEmpty())
            notes << unseen;
        if (!notes.isEmpty())
            ui::msgBox(this, notes.join(br), ui::Buttons::Ok, ui::Icon::Information);
        return true;
    }
    case WriteOutcome::Unchanged:
    case WriteOutcome::KeptFile: skipWriteBack_ = true; return true;
    case WriteOutcome::FileChanged:
    case WriteOutcome::Failed:
    case WriteOutcome::PartlyWritten: break;
    }
    // The sheets to append held back while another program holds the file to write at its
    // own position (or it could not be looked at in time), or goes on writing its last line.
    const bool held = !result.heldBy.isEmpty() || result.writersUnknown || result.lastLineOpen;
    // One cause is named, in this order: the file changed; another copy holds it; the writers
    // couldn't be looked at; another program holds it; the last line is still being written;
    // otherwise the write-back's own error.
    QString text =
        result.outcome == WriteOutcome::FileChanged
            ? QStringLiteral("Pencere açıkken %1 dosyası başka bir programca değiştirilmiş.").arg(path_)
        : result.heldByCopy
            ? QStringLiteral(
                  "%1 dosyasını KUTA'nın başka bir kopyası da yazmak için açık tutuyor. O kopyadaki "
                  "kontrol penceresi kapandıktan sonra bu pencereyi yeniden kapatın; eklenen "
                  "kağıtlar ve satırına sığmayan düzeltmeler o zaman yazılır.")
                  .arg(path_)
        : result.writersUnknown
            ? QStringLiteral("%1 dosyasını yazmak için açık tutan programlara zamanında bakılamadı. Eklenen "
                             "kağıtlar ve satırına sığmayan düzeltmeler, başka bir programın yazdıklarının "
                             "üzerine gelmesin diye yazılmadı.")
                  .arg(path_)
        : !result.heldBy.isEmpty()
            ? QStringLiteral("%1 dosyası %2 programınca yazılmak üzere açık tutuluyor. Bu program kağıtları "
                             "dosyanın sonuna değil kendi bildiği yere yazdığından, eklenen kağıtlar ve "
                             "satırına sığmayan düzeltmeler ancak %2 dosyayı kapattıktan sonra yazılabilir.")
                  .arg(path_, result.heldBy)
        : result.lastLineOpen
            ? QStringLiteral("%1 dosyasının son satırını başka bir program hâlâ yazıyor. Eklenen kağıtlar "
                             "ve satırına sığmayan düzeltmeler ancak o satır bittikten sonra dosyanın sonuna "
                             "yazılabilir.")
                  .arg(path_)
            : result.error;
    // Details are listed when part of the write-back was done, when it was held back, or when
    // lines are named. Otherwise the file was left untouched.
    if (result.outcome == WriteOutcome::PartlyWritten || held || result.linesNamed) {
        if (!result.done.isEmpty())
            text += br +
                    (held ? QStringLiteral("Dosyaya yazılanlar: ")
                          : QStringLiteral("Değişikliklerin bir kısmı dosyaya yazıldı: ")) +
                    changeList(result.done) + u'.';
        if (!result.notDurable.isEmpty())
            text += br + QStringLiteral("Dosyaya yazılan, ama diske kaydedilemeyenler: ") +
                    changeList(result.notDurable) +
                    QStringLiteral(". Pencere bir sonraki kapanışında dosyayı yeniden diske kaydeder.");
        if (!result.notDone.isEmpty())
            text += br +
                    (result.heldByCopy ? QStringLiteral("O pencere kapandıktan sonra yazılacaklar: ")
                     : !result.heldBy.isEmpty()
                         ? QStringLiteral("Program dosyayı kapattıktan sonra yazılacaklar: ")
                     : result.writersUnknown ? QStringLiteral("Pencere yeniden kapatıldığında yazılacaklar: ")
                     : result.lastLineOpen ? QStringLiteral("Satır bittikten sonra yazılacaklar: ")
                                           : QStringLiteral("Dosyaya yazılamayanlar: ")) +
                    changeList(result.notDone) + u'.';
        if (result.writtenOver)
            text += br +
                    QStringLiteral("Başka bir programın yazdıklarıyla karışan kağıtlar bu pencereden yeniden "
                                   "yazılmaz. Dosyada ne olduğunu görmek için pencereyi yazmadan kapatıp "
                                   "yeniden açın.");
        if (!unseen.isEmpty())
            text += br + unseen;
    } else {
        text += br + QStringLiteral("Dosya olduğu gibi kaldı; düzeltmeler henüz dosyaya yazılmadı.");
    }
    const ui::Answer stay =
        ui::msgBox(this, text, ui::Buttons::OkCancel,
                   {QStringLiteral("Pencerede Kal"), QStringLiteral("Yazmadan Kapat")}, ui::Icon::Warning);
    // "Pencerede Kal" keeps the window open: the close is refused, and the current row is shown
    // again in the form emptied above.
    if (stay == ui::Answer::Ok) {
        if (rows_ && rows_->hasCurrent())
            ShowAnswerRecord();
        return false;
    }
    skipWriteBack_ = true;
    return true;
}

void SheetCheckForm::closeForSessionEnd(QDeadlineTimer until, process::WriterLook& look)
{
    // Written first, by `until` and with the shared look; the close then finds it done.
    if (!writeBack(until, &look))
        return;
    // The write-back has already run and set skipWriteBack_, so the close asks nothing and writes
    // nothing again.
    closingQuietly_ = true;
    close();
}

void SheetCheckForm::closeEvent(QCloseEvent* event)
{
    // The flag holds for this one close only, whether or not the close goes through.
    const bool quietly = std::exchange(closingQuietly_, false);
    // The unsaved-typing question comes first (its save runs through save()), then the write-back.
    // A refusal from either keeps the window open.
    if ((!quietly && hasUnsavedTyping() && !ui::mayCloseUnsaved(this, [this] { return save(); })) ||
        !writeBack()) {
        event->ignore();
        return;
    }
    event->accept();
    // The rows are released, then the panel hold. A pane also has the host refresh its caption
    // before closed is emitted.
    rows_.reset();
    panels_.reset();
    if (member_.pane)
        host_.refreshCaption();
    emit closed();
}

void SheetCheckForm::keyPressEvent(QKeyEvent* event)
{
    // A pane never closes on Esc; the key goes nowhere for it.
    if (!member_.pane && event->key() == Qt::Key_Escape) {
        // Esc typed into a box stays there, and so does the typing: the window closes on
        // Esc only while no box has the focus.
        if (boxes_.indexOf(focusWidget()) < 0)
            close();
        return;
    }
    // Keys other than Esc are handled as usual.
    QWidget::keyPressEvent(event);
}

} // namespace kuta::checking
