// The column-layout window family.
#include "import/sheettransferform.h"

#include "exams/examdetails.h"
#include "import/columnruler.h"
#include "platform/text/turkish.h"
#include "platform/text/vb.h"
#include "platform/ui/busy.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/geometry.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <climits>
#include <optional>

namespace kuta::import {

namespace {

// Background of the coloured windows only; older windows keep the system face.
constexpr quint32 WindowColour = 0x00800000; // RGB(0, 0, 128): yellow samples stand out on it
// Vertical distance in twips from one field row to the next; row k sits at firstRowTop + k *
// RowPitch.
constexpr int RowPitch = 360;

// The samples show the file's characters as they are: no label here reads markup.
QLabel* label(QWidget* parent, const QString& caption, int left, int top, int width, int height)
{
    auto* l = new QLabel(caption, parent);
    // Plain text keeps a sample containing characters such as '<' or '&' from being read as markup
    // or a mnemonic.
    l->setTextFormat(Qt::PlainText);
    ui::placeTwips(l, left, top, width, height);
    return l;
}

QString settingsPath(const app::AppState& state, const TransferMemberInfo& info)
{
    // The member's settings file is looked up in the program folder; QDir::filePath returns
    // settingsFile unchanged if it is already absolute.
    return QDir(state.programFolder).filePath(info.settingsFile);
}

// Ink of the labels, captions and option buttons only; boxes and buttons keep theirs.
void setLabelInk(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// The field colour of a column box.
void setBoxColour(QLineEdit* box, const QColor& colour)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, colour);
    // The box text takes ui::inkOn of the same field colour so it stays readable on it.
    palette.setColor(QPalette::Text, ui::inkOn(colour));
    box->setPalette(palette);
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, int left, int top,
                    int width)
{
    auto* b = ui::named(new QPushButton(caption, parent), name);
    ui::placeTwips(b, left, top, width, 375);
    // No button becomes the dialog's default when it gets focus, so Enter pressed in a column box
    // does not press a button.
    b->setAutoDefault(false);
    return b;
}

} // namespace

SheetTransferForm::SheetTransferForm(app::AppState& state, TransferMember member, const QString& dataFilePath,
                                     QWidget* owner)
    : QDialog(owner), state_(state), info_(transferMember(member)), dataFilePath_(dataFilePath)
{
    setObjectName(info_.formName);
    setWindowTitle(QStringLiteral("Değerlendirme"));
    setModal(true);
    // build must run first: loadSettings writes into the boxes and option buttons that build
    // creates.
    build();
    loadSettings();
}

SheetTransferForm::~SheetTransferForm() = default;

void SheetTransferForm::build()
{
    const int K = info_.fieldCount();
    const bool older = olderWindow();
    int samplesRight = 0;
    for (const TransferField& f : info_.fields)
        samplesRight = std::max(samplesRight, 5040 + f.sampleWidth);
    // For example, with firstRowTop 2880 and 6 fields, bottomTop is 2880 + 6 * 360 + 240 = 5280;
    // the progress bar and the Devam and Çıkış buttons sit there, and the window is 5895 twips
    // tall.
    const int bottomTop = info_.firstRowTop + K * RowPitch + 240;
    setFixedSize(ui::twipsSize(samplesRight + 240, bottomTop + 615));
    if (!older) {
        ui::setBackColour(this, ui::vbColour(WindowColour));
        setLabelInk(this, ui::rgb(255, 255, 255));
    }

    label1_.add(0, label(this, QStringLiteral("Dosya Adı "), 240, 160, 1095, 255));
    text1_ = ui::named(new QLineEdit(this), QStringLiteral("Text1"));
    ui::placeTwips(text1_, 1440, 120, 7695, 315);

    command1_ = button(this, QStringLiteral("Command1"), QStringLiteral("Ko&ntrol"), 240, 480, 1215);
    command4_ = button(this, QStringLiteral("Command4"), QStringLiteral("&Sonraki"), 1560, 480, 1215);
    command5_ = button(this, QStringLiteral("Command5"), QStringLiteral("&Karvel Kağıdı"), 2880, 480, 1695);
    connect(command1_, &QPushButton::clicked, this, &SheetTransferForm::Kontrol);
    connect(command4_, &QPushButton::clicked, this, &SheetTransferForm::Sonraki);
    connect(command5_, &QPushButton::clicked, this, &SheetTransferForm::Karvel);
    // Only member D gets the key button; Kontrol checks command6_ for null before using it.
    if (info_.member == TransferMember::D) {
        command6_ = button(this, QStringLiteral("Command6"), QStringLiteral("Cevap Anahtarı Olarak Ata"),
                           4680, 480, 2535);
        connect(command6_, &QPushButton::clicked, this, &SheetTransferForm::AssignKey);
    }

    frame1_ = ui::named(new QGroupBox(QStringLiteral("Adı Soyadı"), this), QStringLiteral("Frame1"));
    ui::placeTwips(frame1_, 9480, 60, 2175, 1035);
    // Option 0 is the joined name and option 1 the separate name; layout and nameModeChanged read
    // only option 0's checked state.
    option1_.add(0, new QRadioButton(QStringLiteral("Bitişik"), frame1_));
    option1_.add(1, new QRadioButton(QStringLiteral("Ayrı"), frame1_));
    ui::placeTwips(option1_[0], 120, 300, 1815, 300);
    ui::placeTwips(option1_[1], 120, 630, 1815, 300);
    option1_.connectEach(&QRadioButton::clicked, [this](int) { nameModeChanged(); });

    ruler_ = new ColumnRuler(older, this);
    ruler_->move(ui::twips(240), ui::twips(older ? 960 : 1440));
    // The ruler asks for each column's colour while drawing, so it shows the ranges in the boxes
    // at the time it is drawn.
    ruler_->setColumnColour([this](int column) { return columnColour(column); });
    connect(ruler_, &ColumnRuler::cellClicked, this, &SheetTransferForm::rulerClicked);
    hscroll1_ = ui::named(new QScrollBar(Qt::Horizontal, this), QStringLiteral("HScroll1"));
    ui::placeTwips(hscroll1_, 240, older ? 2040 : 2400, 9015, 375);
    hscroll1_->setTracking(false); // the ruler follows the change, not the drag
    ui::useSystemFace(hscroll1_);
    // The scroll value is the first file column the ruler shows.
    connect(hscroll1_, &QScrollBar::valueChanged, this, [this] { showSampleLine(); });

    const QFont sampleFont = ui::layoutFont(QStringLiteral("Courier New"), 9.75, true);
    const int headTop = info_.firstRowTop - 330;
    label(this, QStringLiteral("Başlangıç"), 2280, headTop, 1095, 255);
    label(this, QStringLiteral("Bitiş"), 3600, headTop, 1095, 255);
    label(this, QStringLiteral("Örnek"), 5040, headTop, 1095, 255);
    // Field k's default width is kept at index k + 1, so this holds up to 13 fields; index 0 is
    // never read.
    fieldWidths_.assign(14, 0);
    for (int k = 0; k < K; ++k) {
        const TransferField& f = info_.fields[size_t(k)];
        const int top = info_.firstRowTop + k * RowPitch;
        QLabel* caption = label1_.add(f.captionLabel, label(this, f.caption, 240, top, 1455, 285));
        // Box 2k is field k's start column and box 2k+1 its end column; every handler relies on
        // this pairing.
        auto* start = text2_.add(2 * k, new QLineEdit(this));
        auto* end = text2_.add(2 * k + 1, new QLineEdit(this));
        ui::placeTwips(start, 2280, top, 1095, 285);
        ui::placeTwips(end, 3600, top, 1095, 285);
        QLabel* width = label5_.add(k, label(this, QString(), 1800, top, 375, 285));
        width->setAlignment(Qt::AlignCenter);
        QLabel* sample = label3_.add(k, label(this, QString(), 5040, top, f.sampleWidth, 285));
        sample->setFont(sampleFont);
        if (!older) {
            const QColor colour = ui::vbColour(f.colour);
            ui::setBackColour(caption, colour);
            setLabelInk(caption, ui::inkOn(colour)); // white on the blue of "Öğrenci No"
            setBoxColour(start, colour);
            setBoxColour(end, colour);
            setLabelInk(sample, ui::rgb(255, 255, 0));
            // Only coloured windows watch focus, so in older windows activeBoxIndex_ moves only
            // through rulerClicked.
            start->installEventFilter(this);
            end->installEventFilter(this);
        }
        fieldWidths_[size_t(k) + 1] = info_.defaultWidth(k, studentNoLength());
    }
    // textChanged also fires when code calls setText, so setting a start box runs the fill of its
    // end box, which then runs boxChanged for that end box as well.
    text2_.connectEach(&QLineEdit::textChanged, [this](int index) { boxChanged(index); });

    progress_ = ui::named(new QProgressBar(this), QStringLiteral("ProgressBar1"));
    ui::placeTwips(progress_, 240, bottomTop, 9015, 375);
    progress_->setRange(0, 100);
    progress_->hide();
    // The buttons are aligned to the right edge of the samples: Çıkış ends at samplesRight, and
    // Devam ends 225 twips before it.
    command2_ = button(this, QStringLiteral("Command2"), QStringLiteral("&Devam"), samplesRight - 2655,
                       bottomTop, 1215);
    command3_ = button(this, QStringLiteral("Command3"), QStringLiteral("Çı&kış"), samplesRight - 1215,
                       bottomTop, 1215);
    connect(command2_, &QPushButton::clicked, this, &SheetTransferForm::Devam);
    connect(command3_, &QPushButton::clicked, this, &SheetTransferForm::Cikis);
}

int SheetTransferForm::studentNoLength() const
{
    const int n = state_.settings.StudentNoLength;
    // A setting outside 3 to 16 counts as 5; for example, both 20 and 0 give 5.
    return n >= 3 && n <= 16 ? n : 5;
}

void SheetTransferForm::loadSettings()
{
    const LayoutSettings s = readLayoutSettings(settingsPath(state_, info_), info_.fieldCount());
    // A negative nameMode means no saved choice, and then neither option is checked.
    if (s.nameMode >= 0) {
        option1_[s.nameMode]->setChecked(true);
    } else {
        // Qt does not uncheck the checked button of an auto-exclusive group, so exclusivity is
        // turned off while both are cleared and turned on again afterwards.
        option1_[0]->setAutoExclusive(false);
        option1_[1]->setAutoExclusive(false);
        option1_[0]->setChecked(false);
        option1_[1]->setChecked(false);
        option1_[0]->setAutoExclusive(true);
        option1_[1]->setAutoExclusive(true);
    }
    // Boxes are set in index order, so each start box fills its end box first, and then the saved
    // end value replaces that fill.
    for (int i = 0; i < s.boxes.size(); ++i)
        text2_[i]->setText(s.boxes[i]);
    // The name mode as a click on option 0: field 0's end follows its start and width.
    nameModeChanged();
}

void SheetTransferForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (activated_)
        return;
    activated_ = true;
    text1_->setText(dataFilePath_);
    sampleLineNo_ = 1;
    Kontrol();
}

bool SheetTransferForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // Only text2_ boxes count; the event goes on to normal handling, not consumed.
        const int index = text2_.indexOf(watched);
        if (index >= 0)
            activeBoxIndex_ = index;
    }
    return QDialog::eventFilter(watched, event);
}

int SheetTransferForm::number(int boxIndex) const
{
    const QLineEdit* b = text2_.at(boxIndex);
    if (!b)
        return 0;
    const double v = text::Val(b->text());
    // text::Val's result is truncated by the cast, so 12.7 gives 12; a missing box or a value
    // outside the int range gives 0.
    return v >= INT_MIN && v <= INT_MAX ? int(v) : 0;
}

bool SheetTransferForm::fieldVisible(int k) const
{
    const QLineEdit* b = text2_.at(2 * k);
    // A field counts as visible only while its start box is not hidden; nameModeChanged hides
    // field 1's boxes in joined mode.
    return b && !b->isHidden();
}

ColumnLayout SheetTransferForm::layout() const
{
    ColumnLayout l;
    // With neither option checked the layout records mode 1.
    l.nameMode = option1_[0]->isChecked() ? 0 : 1;
    for (int k = 0; k < info_.fieldCount(); ++k) {
        l.start.push_back(number(2 * k));
        l.end.push_back(number(2 * k + 1));
    }
    return l;
}

QColor SheetTransferForm::columnColour(int column) const
{
    // The first visible field whose range covers the column gives its colour; for example, field 0
    // set to 3..7 colours column 5 even if a later field also covers it.
    for (int k = 0; k < info_.fieldCount(); ++k)
        if (fieldVisible(k) && column >= number(2 * k) && column <= number(2 * k + 1))
            return ui::vbColour(info_.fields[size_t(k)].colour);
    return ui::vbColour(UncoveredColumnColour);
}

void SheetTransferForm::refreshSamples()
{
    for (int k = 0; k < info_.fieldCount(); ++k) {
        QString cut = cutColumns(sampleLine_, number(2 * k), number(2 * k + 1));
        // For member D, field 4's sample is upper-cased, and AssignKey reads this upper-cased
        // text.
        if (info_.member == TransferMember::D && k == 4)
            for (QChar& c : cut)
                c = text::UpperCaseChar(c);
        label3_[k]->setText(cut);
    }
}

void SheetTransferForm::boxChanged(int index)
{
    auto fill = [&] {
        // For a start box, the end becomes start + width - 1; for example, start 10 with width 5
        // gives end 14. End boxes fill nothing.
        if (index % 2 == 0 && text2_.at(index + 1))
            text2_[index + 1]->setText(
                QString::number(number(index) + fieldWidths_[size_t(index / 2) + 1] - 1));
    };
    // The older window refreshes the samples before the fill and never redraws the ruler here.
    if (olderWindow()) {
        refreshSamples();
        fill();
        return;
    }
    fill();
    refreshSamples();
    showSampleLine();
}

void SheetTransferForm::nameModeChanged()
{
    const bool joined = option1_[0]->isChecked();
    // Joined mode hides field 1's boxes, sample and width label, together with caption label 4.
    for (QWidget* w : {static_cast<QWidget*>(label1_[4]), static_cast<QWidget*>(text2_[2]),
                       static_cast<QWidget*>(text2_[3]), static_cast<QWidget*>(label3_[1]),
                       static_cast<QWidget*>(label5_[1])})
        w->setVisible(!joined);
    label1_[3]->setText(joined ? QStringLiteral("Ad Soyad") : QStringLiteral("Ad"));
    // Joined mode sets field 0's width to joinedNameWidth; separate mode gives both field 0 and
    // field 1 separateNameWidth.
    if (joined) {
        fieldWidths_[1] = info_.joinedNameWidth;
    } else {
        fieldWidths_[1] = info_.separateNameWidth;
        fieldWidths_[2] = info_.separateNameWidth;
    }
    for (int k = 0; k < info_.fieldCount(); ++k)
        label5_[k]->setText(QString::number(fieldWidths_[size_t(k) + 1]));
    // Only coloured windows refill field 0's end from its new width; older windows keep what the
    // box holds.
    if (!olderWindow())
        boxChanged(0);
}

void SheetTransferForm::showSampleLine()
{
    ruler_->showSample(sampleLine_, rulerDigits_, rulerTens_, hscroll1_->value());
}

void SheetTransferForm::clearSampleLine()
{
    ruler_->clearRows();
    for (int k = 0; k < 4; ++k)
        label3_[k]->clear();
}

void SheetTransferForm::Kontrol()
{
    // sampleLineNo_ is 1-based; readSampleLine reports whether the file name, the file or the line
    // is missing.
    const SampleLine s = readSampleLine(text1_->text(), sampleLineNo_);
    auto stop = [&](const QString& message, bool clear, bool focus) {
        ui::msgBox(this, message);
        if (clear)
            clearSampleLine();
        if (focus)
            text1_->setFocus();
    };
    switch (s.outcome) {
    case SampleOutcome::NoFileName: return stop(QStringLiteral("Dosya adını giriniz"), true, true);
    case SampleOutcome::NoSuchFile: return stop(QStringLiteral("Dosya bulunamadı"), true, true);
    // At end of file the previous sample stays shown, and sampleLineNo_ stays past the last line,
    // so each further Sonraki reports the end again.
    case SampleOutcome::EndOfFile: return stop(QStringLiteral("Dosya Sonu"), false, false);
    case SampleOutcome::Empty:
    case SampleOutcome::Shown: break;
    }
    if (command6_)
        command6_->setEnabled(sampleLineNo_ <= 1);
    // sampleLine_ is updated before the empty check, so an empty file leaves an empty sample line.
    sampleLine_ = s.text;
    if (s.outcome == SampleOutcome::Empty)
        return stop(QStringLiteral("Dosya bilgi içermemektedir."), true, false);
    rulerDigits_ = rulerDigits(int(sampleLine_.size()));
    rulerTens_ = rulerTens(int(sampleLine_.size()));
    {
        // The blocker stops the range change from redrawing the ruler before the samples are
        // updated; the redraw happens once at the end.
        const QSignalBlocker block(hscroll1_); // the scroll's own change handling runs below
        // For example, an 80-character line gives a scroll range of 1 to 80, moving 10 columns per
        // step or page.
        hscroll1_->setRange(1, int(sampleLine_.size()));
        hscroll1_->setSingleStep(10);
        hscroll1_->setPageStep(10);
    }
    boxChanged(0);
    showSampleLine();
}

void SheetTransferForm::Sonraki()
{
    // Kontrol reads the line with the new number.
    ++sampleLineNo_;
    Kontrol();
}

void SheetTransferForm::Karvel()
{
    const int w = studentNoLength();
    for (int k = 0; k < info_.fieldCount(); ++k)
        text2_[2 * k]->setText(QString::number(info_.fields[size_t(k)].preset(w)));
    option1_[0]->setChecked(true);
    nameModeChanged();
    // The older window does not scroll back to column 1 or redraw the ruler.
    if (olderWindow())
        return;
    hscroll1_->setValue(1);
    showSampleLine();
}

void SheetTransferForm::rulerClicked(int cell)
{
    // Rounds down to the active field's start box; for example, index 5 (field 2's end) becomes 4.
    activeBoxIndex_ = 2 * (activeBoxIndex_ / 2);
    if (QLineEdit* start = text2_.at(activeBoxIndex_)) {
        // The clicked column is the scroll value plus the cell; for example, scroll value 21 and
        // cell 3 give 24.
        const QString column = QString::number(hscroll1_->value() + cell);
        if (start->text() == column)
            boxChanged(activeBoxIndex_);
        else
            start->setText(column); // runs the change handling
    }
    activeBoxIndex_ += 2;
    // Skips over at most one missing or hidden field; for example, in joined mode a click from
    // field 0 moves on to box 4, passing hidden box 2.
    if (!text2_.at(activeBoxIndex_) || text2_[activeBoxIndex_]->isHidden())
        activeBoxIndex_ += 2;
    if (QLineEdit* next = text2_.at(activeBoxIndex_)) {
        next->selectAll();
        next->setFocus();
    }
    showSampleLine();
}

dao::Database* SheetTransferForm::stagingDatabase() const
{
    dao::Database* db = info_.dbsDatabase ? state_.DbsDb.get() : state_.MainDb.get();
    // The staging database is returned only if it is open and has the member's staging table;
    // otherwise nullptr.
    return db && db->isOpen() && db->tableExists(info_.stagingTable) ? db : nullptr;
}

void SheetTransferForm::Devam()
{
    const ColumnLayout l = layout();
    // The layout is saved before the database check, so it is kept even when the transfer cannot
    // start.
    writeLayoutSettings(settingsPath(state_, info_), l); // a file that can't be written is skipped
    dao::Database* db = stagingDatabase();
    if (!db) {
        ui::msgBox(this,
                   QStringLiteral("Dosya açılamadı. Internet sitemizden MDB dosyasını indirin lütfen."));
        return;
    }
    TransferOptions options;
    options.studentNoLength = studentNoLength();
    options.progress = [this](int percent) {
        progress_->setValue(percent);
        // User input is excluded, so the bar repaints but no clicks are handled during the
        // transfer.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // The window takes no input while the sheets are read.
    const QList<QWidget*> controls = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* w : controls)
        w->setEnabled(false);
    progress_->setValue(0);
    progress_->setEnabled(true);
    progress_->show();
    {
        // The busy cursor lives only in this scope, so the normal pointer is back before any
        // outcome message.
        std::optional<ui::BusyCursor> busy(std::in_place);
        // A file the cut check questions: asked over the window, with the normal pointer.
        options.readCutFile = [this, &busy](const SheetFileCheck& check) {
            busy.reset();
            const bool read = askReadCutFile(this, check, CutFileReader::LayoutWindow);
            busy.emplace();
            return read;
        };
        // A transfer set with setTransfer replaces the default write into the staging table.
        result_ = transfer_ ? transfer_(text1_->text(), l, options)
                            : transferSheetFile(*db, info_, text1_->text(), l, options);
    }
    progress_->hide();
    for (QWidget* w : controls)
        w->setEnabled(true);

    switch (result_.outcome) {
    case TransferOutcome::Stored:
        choice_ = TransferChoice::Continued;
        accept();
        return;
    // File errors and empty files fall through to the end and close the window with Exited.
    case TransferOutcome::FileError: ui::msgBox(this, QStringLiteral("Dosya Hatası   !!!")); break;
    case TransferOutcome::NoRows: ui::msgBox(this, QStringLiteral("Dosyada bilgi bulunmamaktadır")); break;
    case TransferOutcome::Refused:
        // Nothing was read; the columns or the file can be corrected in the window.
        ui::msgBox(this, result_.error);
        return;
    case TransferOutcome::Declined:
        // The user chose to correct the columns or the file: nothing read, nothing more said.
        return;
    case TransferOutcome::Failed:
        // Nothing was stored; the window stays open for another try.
        ui::msgBox(this, QStringLiteral("Okunan kağıtlar kaydedilemedi.\r%1").arg(result_.error),
                   ui::Buttons::Ok, ui::Icon::Critical);
        return;
    }
    choice_ = TransferChoice::Exited;
    reject();
}

void SheetTransferForm::Cikis()
{
    // Also the choice when the window closes any other way, since choice_ starts as Exited.
    choice_ = TransferChoice::Exited;
    reject();
}

void SheetTransferForm::AssignKey()
{
    if (!state_.DbsDb)
        return;
    const KeyResult key = storeDbsKey(*state_.DbsDb, state_.exam(app::ExamType::Dbs).examNo,
                                      label3_[4]->text(), label3_[5]->text());
    switch (key.outcome) {
    // Each failed outcome returns before the exam details are reloaded.
    case KeyOutcome::BadBooklet: return; // not a booklet letter: nothing happens
    case KeyOutcome::NoExam: ui::msgBox(this, QStringLiteral("DBS Sınav no girilmedi")); return;
    case KeyOutcome::WrongKey:
        ui::msgBox(this, keys::wrongKeyMessage(QStringLiteral("Test"), key.check), ui::Buttons::Ok,
                   ui::Icon::Warning);
        return;
    case KeyOutcome::Failed:
        ui::msgBox(this, QStringLiteral("Cevap anahtarı kaydedilemedi.\r%1").arg(key.error), ui::Buttons::Ok,
                   ui::Icon::Critical);
        return;
    case KeyOutcome::Stored: break;
    }
    // The main window's DBS key texts and the report copy, as the key pane's exit makes them.
    exams::loadExamDetails(state_, app::ExamType::Dbs);

    // RemoveKeySheetLine.
    if (ui::msgBox(this, QStringLiteral("Cevap Anahtarı olarak atama tamam. Bu kayıt silinecek!"),
                   ui::Buttons::YesNo) == ui::Answer::Yes) {
        RemoveResult removed;
        {
            // The busy cursor ends with this scope, before any error message.
            ui::BusyCursor busy;
            removed = removeKeySheetLine(text1_->text(), state_.programFolder);
        }
        // A file without the key line counts as success; only other failures are reported.
        if (removed.outcome != RemoveOutcome::Removed && removed.outcome != RemoveOutcome::NoLine)
            ui::msgBox(
                this,
                QStringLiteral("Kayıt dosyadan silinemedi; dosya değiştirilmedi.\r%1").arg(removed.error),
                ui::Buttons::Ok, ui::Icon::Critical);
    }
    sampleLineNo_ = 1;
    Kontrol();
}

TransferChoice showSheetTransfer(app::AppState& state, TransferMember member, const QString& dataFilePath,
                                 QWidget* owner, SheetTransferFn transfer)
{
    SheetTransferForm form(state, member, dataFilePath, owner);
    // The transfer function has to be set before the window runs, since Devam reads transfer_ when
    // it is clicked.
    form.setTransfer(std::move(transfer));
    ui::Dialogs::runWindow(form);
    // A window the program's end closed (or never showed) transfers nothing.
    return ui::Dialogs::isRefusing() ? TransferChoice::Exited : form.choice();
}

} // namespace kuta::import
