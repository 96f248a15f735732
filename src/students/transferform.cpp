/*
 * The roster import window. The constructor builds the widgets in twips. It then loads Aktar.ini
 * into the name-mode options and the column boxes, and applyOptions shows either the text frame or
 * the workbook frame. "Ko&ntrol" (check) reads the first line of the text roster into sample_ and
 * builds the units_ and tens_ rulers, which showSampleWindow slices and refreshPreviews cuts into
 * fields. "&Aktar" (transfer) writes the settings back and fills an ImportRequest from the boxes.
 * It then calls runImport, which holds the host's panel task through readRoster and storeImport,
 * and reports the ImportOutcome. nameChanged_ is set by edits of the file box and cleared by
 * check; importing_ blocks closing.
 */
#include "students/transferform.h"

#include "app/progress.h"
#include "platform/text/codepage.h"
#include "platform/text/files.h"
#include "platform/text/lines.h"
#include "platform/text/turkish.h"
#include "platform/text/vb.h"
#include "platform/ui/busy.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/geometry.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QScrollBar>

namespace kuta::students {

namespace {

const QString kSettings = QStringLiteral("Aktar.ini");
const QString kWorkbook = QStringLiteral("Okul.xls");
// Passed to readFileLine as its limit when the first line is read for the sample.
constexpr int kSampleLimit = 1000;
// The rulers and the sample line show at most this many characters, starting at the scroll bar's
// value.
constexpr int kWindowChars = 70;

// The box's text run through text::Val and then text::CInt. Every column box is read this way,
// both for the previews and for the ImportRequest.
int leading(const QLineEdit* box)
{
    return text::CInt(text::Val(box->text()));
}

// The sheet rows a workbook import read, for its closing message.
QString workbookRowsText(int firstRow, int lastRow)
{
    const QString headings = QStringLiteral("%1: 1. ve 2. satır başlık sayıldı; ").arg(kWorkbook);
    // A firstRow of 0 or less means no student row was found; the NoStudents outcome passes 0, 0
    // to get this text.
    if (firstRow <= 0)
        return headings +
               QStringLiteral("%1. satırdan itibaren öğrenci bulunamadı.").arg(kFirstWorkbookStudentRow);
    // One student: a single row is named rather than a range.
    if (firstRow == lastRow)
        return headings + QStringLiteral("öğrenci %1. satırdan okundu.").arg(firstRow);
    return headings +
           QStringLiteral("öğrenciler %1. satırdan %2. satıra kadar okundu.").arg(firstRow).arg(lastRow);
}

} // namespace

// build runs first so that the option, text and workbook boxes exist before the settings are put
// into them.
TransferForm::TransferForm(app::Host& host, QWidget* parent)
    : QWidget(parent, Qt::Window), host_(host), state_(host.state()), options_(QStringLiteral("Option1")),
      textBoxes_(QStringLiteral("Text2")), workbookBoxes_(QStringLiteral("Text4")),
      rulers_(QStringLiteral("Label2")), previews_(QStringLiteral("Label3")),
      captions_(QStringLiteral("Label1"))
{
    setObjectName(QStringLiteral("transfer"));
    setWindowTitle(QStringLiteral("Dosya Aktarımı"));
    setAttribute(Qt::WA_DeleteOnClose);
    build();
    const TransferSettings settings = readTransferSettings(path(kSettings));
    // Index 0 is "Bitişik" and index 1 is "Ayrı"; checking index 1 fires toggled, which runs
    // applyOptions.
    options_[settings.separateSurname ? 1 : 0]->setChecked(true);
    for (int i = 0; i < 8; ++i)
        textBoxes_[i]->setText(settings.textColumns[i]);
    for (int i = 0; i < 4; ++i)
        workbookBoxes_[i]->setText(settings.workbookColumns[i]);
    // Also needed when index 0 stays checked: it was already checked in build, so no toggled
    // signal fires and the Soyad row would not be hidden.
    applyOptions();
    // applyOptions writes Okul.xls into the file box in workbook mode, and that edit sets
    // nameChanged_. Resetting it here means a fresh window does not demand "Ko&ntrol" first.
    nameChanged_ = false;
}

// A relative name resolves inside the program folder; QDir::absoluteFilePath returns an absolute
// name unchanged.
QString TransferForm::path(const QString& name) const
{
    return QDir(state_.programFolder).absoluteFilePath(name);
}

void TransferForm::build()
{
    auto place = [this](QWidget* w, int l, int t, int wd, int h) { ui::placeTwips(w, l, t, wd, h); };
    place(captions_.add(0, new QLabel(QStringLiteral("Dosya Adı "), this)), 360, 300, 1095, 255);
    file_ = ui::named(new QLineEdit(this), QStringLiteral("Text1"));
    place(file_, 1455, 255, 3495, 315);
    place(ui::named(new QLabel(QStringLiteral("Özellikle i ve ı harflerine dikkat ediniz."), this),
                    QStringLiteral("Label5")),
          5160, 300, 4095, 255);
    check_ = ui::named(new QPushButton(QStringLiteral("Ko&ntrol"), this), QStringLiteral("Command1"));
    place(check_, 9480, 240, 1215, 375);

    auto frame = [&](const QString& name, const QString& title, int l, int t, int w, int h) {
        auto* box = ui::named(new QGroupBox(title, this), name);
        place(box, l, t, w, h);
        return box;
    };
    // The three frames of choices: each option inside its frame's border, below its title.
    auto option = [&](int index, QGroupBox* box, const QString& text, int l, int w) {
        auto* o = options_.add(index, new QRadioButton(text, box));
        place(o, l, 300, w, 255);
        // toggled fires for the button switched off as well; only the one switched on reruns
        // applyOptions, so it runs once per change.
        connect(o, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                applyOptions();
        });
    };
    auto* names = frame(QStringLiteral("Frame1"), QStringLiteral("Adı Soyadı"), 360, 660, 2535, 630);
    option(0, names, QStringLiteral("Bitişik"), 120, 1095);
    option(1, names, QStringLiteral("Ayrı"), 1320, 1095);
    auto* old =
        frame(QStringLiteral("Frame2"), QStringLiteral("Eski ve Yeni Bilgiler"), 3015, 660, 5775, 630);
    option(3, old, QStringLiteral("Yeni Bilgiler İlave Edilsin"), 120, 2655);
    option(2, old, QStringLiteral("Eski Bilgiler Silinsin"), 3000, 2655);
    auto* kind = frame(QStringLiteral("Frame5"), QStringLiteral("Excel veya Metin"), 8910, 660, 2535, 630);
    option(5, kind, QStringLiteral("Metin"), 120, 1095);
    option(4, kind, QStringLiteral("Excel"), 1320, 1095);
    // These defaults fire toggled, but workbookFrame_ is still null here, so applyOptions returns
    // at once.
    options_[0]->setChecked(true);
    options_[3]->setChecked(true);
    options_[5]->setChecked(true);

    // "Metin": the rulers and the sample line in one fixed-pitch font and one left edge.
    textFrame_ = frame(QStringLiteral("Frame3"), QStringLiteral("Metin"), 360, 1320, 11895, 4455);
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::TypeWriter);
    mono.setFixedPitch(true);
    mono.setBold(true);
    mono.setPointSizeF(9.75);
    // rulers_[2] (tens) on top, rulers_[0] (units) in the middle, rulers_[1] (the sample) below.
    // They share one font and one left edge, so column c of each line stands over the same column.
    for (int row : {2, 0, 1}) {
        auto* label = rulers_.add(row, new QLabel(textFrame_));
        label->setFont(mono);
        label->setTextFormat(Qt::PlainText);
        const int top = row == 2 ? 300 : row == 0 ? 540 : 780;
        place(label, 720, top, 8895, 240);
    }
    scroll_ = ui::named(new QScrollBar(Qt::Horizontal, textFrame_), QStringLiteral("HScroll1"));
    place(scroll_, 720, 1080, 8895, 255);
    // A placeholder range until check sets it to the sample's length.
    scroll_->setRange(1, 1);
    connect(scroll_, &QScrollBar::valueChanged, this, [this](int value) { showSampleWindow(value); });
    place(captions_.add(5, new QLabel(QStringLiteral("Şube Sıralaması"), textFrame_)), 720, 1560, 1575, 255);
    order_ = ui::named(new QLineEdit(defaultGroupOrder(), textFrame_), QStringLiteral("Text3"));
    order_->setToolTip(QStringLiteral("Kutu boş olur ise A'dan Z'ye alfabe kabul edilir."));
    place(order_, 2400, 1515, 3375, 315);
    const char* heads[] = {"Başlangıç", "Bitiş", "Örnek"};
    for (int i = 0; i < 3; ++i)
        place(ui::named(new QLabel(QString::fromUtf8(heads[i]), textFrame_),
                        ui::arrayName(QStringLiteral("Label4"), i)),
              2400 + 1200 * i, 2040, 1095, 255);
    const char* fields[] = {"Grup", "Numara", "Ad Soyad", "Soyad"};
    // Field k owns textBoxes_ 2k (start) and 2k+1 (end), captions_ k+1 and previews_ k. The fields
    // run Grup, Numara, Ad Soyad, Soyad, so the Soyad row is boxes 6 and 7, captions_[4] and
    // previews_[3].
    for (int k = 0; k < 4; ++k) {
        const int top = 2400 + 450 * k;
        place(captions_.add(k + 1, new QLabel(QString::fromUtf8(fields[k]), textFrame_)), 720, top + 30, 1575,
              255);
        for (int j = 0; j < 2; ++j) {
            auto* box = textBoxes_.add(2 * k + j, new QLineEdit(textFrame_));
            place(box, 2400 + 1200 * j, top, 975, 315);
            // Any start or end edit recomputes all four previews from the current sample_.
            connect(box, &QLineEdit::textChanged, this, [this] { refreshPreviews(); });
        }
        auto* preview = previews_.add(k, new QLabel(textFrame_));
        preview->setFont(mono);
        preview->setTextFormat(Qt::PlainText);
        place(preview, 4800, top + 30, 6855, 255);
    }

    // "Excel": the column of each item.
    workbookFrame_ = frame(QStringLiteral("Frame4"), QStringLiteral("Excel"), 360, 1320, 11895, 4455);
    const char* columns[] = {"Numara sütunu", "Grup sütunu", "Adı sütunu", "Soyadı sütunu"};
    for (int i = 0; i < 4; ++i) {
        place(ui::named(new QLabel(QString::fromUtf8(columns[i]), workbookFrame_),
                        ui::arrayName(QStringLiteral("Label6"), i)),
              720, 480 + 480 * i + 30, 1935, 255);
        // workbookBoxes_ run Numara, Grup, Adı, Soyadı, an order unlike the text boxes;
        // request.workbookColumns takes them by the same index.
        place(workbookBoxes_.add(i, new QLineEdit(workbookFrame_)), 2760, 480 + 480 * i, 735, 315);
    }
    // Shown while the workbook is read.
    progress_ = new app::ProgressDisplay(workbookFrame_);
    place(progress_, 4320, 480, 1815, 2175);
    progress_->hide();

    run_ = ui::named(new QPushButton(QStringLiteral("&Aktar"), this), QStringLiteral("Command2"));
    place(run_, 8880, 5940, 1575, 495);
    exit_ = ui::named(new QPushButton(QStringLiteral("Çı&kış"), this), QStringLiteral("Command3"));
    place(exit_, 10680, 5940, 1575, 495);
    setFixedSize(ui::twipsSize(12615, 6720));

    // Any edit counts, including applyOptions writing Okul.xls.
    connect(file_, &QLineEdit::textChanged, this, [this] { nameChanged_ = true; });
    connect(check_, &QPushButton::clicked, this, [this] { check(); });
    connect(run_, &QPushButton::clicked, this, [this] { transfer(); });
    connect(exit_, &QPushButton::clicked, this, &QWidget::close);
}

void TransferForm::applyOptions()
{
    // The options fire toggled while build is still creating the frames.
    if (!workbookFrame_) // the options are being built
        return;
    const bool separate = options_[1]->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(captions_[4]), static_cast<QWidget*>(textBoxes_[6]),
                       static_cast<QWidget*>(textBoxes_[7]), static_cast<QWidget*>(previews_[3])})
        w->setVisible(separate);
    // captions_[3] is the third field's caption; with a separate surname that field holds only the
    // name.
    captions_[3]->setText(separate ? QStringLiteral("Ad") : QStringLiteral("Ad Soyad"));
    const bool workbook = options_[4]->isChecked();
    textFrame_->setVisible(!workbook);
    workbookFrame_->setVisible(workbook);
    check_->setVisible(!workbook);
    file_->setEnabled(!workbook);
    // The workbook is always Okul.xls in the program folder, so the file box is locked to that
    // name. Switching back to "Metin" leaves Okul.xls in it until the user edits it.
    if (workbook)
        file_->setText(kWorkbook);
}

void TransferForm::refreshPreviews()
{
    for (int k = 0; k < 4; ++k)
        previews_[k]->setText(columns(sample_, leading(textBoxes_[2 * k]), leading(textBoxes_[2 * k + 1])));
}

void TransferForm::showSampleWindow(int start)
{
    // Converts the 1-based scroll value to a 0-based offset. For example, a value of 11 gives from
    // 10, so the window shows columns 11 to 80.
    const int from = std::max(start, 1) - 1;
    // Clamped to the sample's end. For a 75-character sample at value 11, count is min(70, 65) =
    // 65; past the end it is 0.
    const int count = std::max(0, std::min<int>(kWindowChars, int(sample_.size()) - from));
    // All three lines are cut with the same from and count, so the digits stay over their
    // characters.
    rulers_[0]->setText(units_.mid(from, count));
    rulers_[1]->setText(sample_.mid(from, count));
    rulers_[2]->setText(tens_.mid(from, count));
}

// Only the labels are emptied; sample_ and the rulers keep the last good line.
void TransferForm::clearSamplePreview()
{
    for (QLabel* l : rulers_.widgets())
        l->clear();
    for (QLabel* l : previews_.widgets())
        l->clear();
}

void TransferForm::check()
{
    // Cleared at the start of every check, whatever its result.
    nameChanged_ = false;
    const QString name = file_->text();
    if (name.isEmpty() || !QFile::exists(path(name))) {
        ui::msgBox(this, name.isEmpty() ? QStringLiteral("Dosya adını giriniz")
                                        : QStringLiteral("Dosya bulunamadı"));
        clearSamplePreview();
        file_->setFocus();
        return;
    }
    // The file's first line, as the import reads it.
    const text::FileLine first = text::readFileLine(path(name), 1, kSampleLimit);
    // Any other outcome is taken as a line that was read, even if empty; the empty case is caught
    // after decoding.
    if (first.outcome == text::FileLine::Outcome::Unreadable) {
        ui::msgBox(this, first.error, ui::Buttons::Ok, ui::Icon::Warning);
        clearSamplePreview();
        return;
    }
    // The bytes are decoded and then converted with OemToAnsiTurkish, so the preview shows the
    // text as the import reads it.
    sample_ = text::OemToAnsiTurkish(text::decode(first.bytes));
    if (sample_.isEmpty()) {
        ui::msgBox(this, QStringLiteral("Dosya bilgi içermemektedir."));
        clearSamplePreview();
        return;
    }
    // For a 23-character line, units_ is "12345678901234567890123". tens_ adds k while 10k−1 ≤ 23,
    // so k = 1 and 2 give "         1         2". Each tens digit falls at column 10k, over a
    // units 0.
    const int length = int(sample_.size());
    units_.clear();
    for (int c = 1; c <= length; ++c)
        units_ += QChar(u'0' + c % 10);
    tens_.clear();
    for (int k = 1; 10 * k - 1 <= length; ++k)
        tens_ += QString::number(k).rightJustified(10, u' ');
    // Every column of the sample can be the window's first column.
    scroll_->setRange(1, length);
    scroll_->setSingleStep(10);
    scroll_->setPageStep(10);
    refreshPreviews();
    showSampleWindow(scroll_->value());
}

void TransferForm::closeEvent(QCloseEvent* event)
{
    // While importing_ is set the close box and "Çı&kış" do nothing; runImport sets it and clears
    // it.
    if (importing_)
        event->ignore();
    else
        QWidget::closeEvent(event);
}

// The import as a long task of the program; nothing when another one runs. Events are
// let through wherever the import asks whether to stop, and the window answers
// meanwhile with its buttons off. While Okul.xls is read the display counts the share
// of the reader's time limit used: how far the reader has come cannot be seen from
// here, how long the wait can last can.
std::optional<ImportResult> TransferForm::runImport(ImportRequest request)
{
    // beginTask gives nothing when another long task holds the panels, and then the import does
    // not run.
    auto task = host_.panelLock().beginTask();
    if (!task)
        return std::nullopt;
    importing_ = true;
    for (QPushButton* button : {check_, run_, exit_})
        button->setEnabled(false);
    if (request.workbook) {
        // The total is the reader's time limit in milliseconds; the reader reports the elapsed
        // milliseconds through waiting.
        progress_->ProgressTotal = request.reader.timeoutMs;
        progress_->ProgressDone = 0;
        progress_->ProgressStart(state_.checkedExamType);
        progress_->raise();
        request.reader.waiting = [this](int elapsedMs) {
            progress_->ProgressDone = elapsedMs;
            progress_->ProgressStep();
        };
    }
    // The program's end (EndProgram, a logout) asks the task to stop: the reader is ended
    // at once, rows being stored are rolled back, and the end goes on once the task has
    // ended.
    request.shouldStop = [&task] {
        task->processEvents();
        return task->stopRequested();
    };
    // The read runs with all events let through, the user's input included.
    const ReadResult read = readRoster(request);
    // While the rows are stored dbs.mdb is in the import's transaction: what the user does
    // meanwhile in another window of the program must not write into it (a rollback would
    // take that along), so only the window system's own events go through; the user's
    // wait until the rows are stored.
    request.shouldStop = [&task] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return task->stopRequested();
    };
    // The database is taken after the read: events ran meanwhile.
    ImportResult result = storeImport(request, read, state_.DbsDb.get());
    // Everything set up before the read is undone here in reverse, on every outcome that reaches
    // this point.
    if (request.workbook)
        progress_->ProgressHide();
    for (QPushButton* button : {check_, run_, exit_})
        button->setEnabled(true);
    importing_ = false;
    return result;
}

void TransferForm::transfer()
{
    const bool workbook = options_[4]->isChecked();
    // Only "Metin" needs the check, since in workbook mode the file name is fixed. This keeps the
    // sample and previews from describing a file other than the one imported.
    if (!workbook && nameChanged_) {
        ui::msgBox(this, QStringLiteral("Kontrol düğmesine bastıktan sonra dosya adını değiştirdiniz.") +
                             state_.messages.LineBreak +
                             QStringLiteral("Lütfen Kontrol düğmesine tekrar basınız"));
        return;
    }
    std::array<QString, 8> textTexts;
    for (int i = 0; i < 8; ++i)
        textTexts[i] = textBoxes_[i]->text();
    std::array<QString, 4> workbookTexts;
    for (int i = 0; i < 4; ++i)
        workbookTexts[i] = workbookBoxes_[i]->text();
    const bool separate = options_[1]->isChecked();
    // The settings are saved before the import runs, so they are kept whatever its outcome.
    writeTransferSettings(path(kSettings), separate, textTexts, workbookTexts);

    ImportRequest request;
    request.workbook = workbook;
    // Workbook mode ignores the file box and always reads Okul.xls from the program folder.
    request.path = path(workbook ? kWorkbook : file_->text());
    request.separateSurname = separate;
    request.deleteOld = options_[2]->isChecked();
    for (int i = 0; i < 8; ++i)
        request.textColumns[i] = leading(textBoxes_[i]);
    for (int i = 0; i < 4; ++i)
        request.workbookColumns[i] = leading(workbookBoxes_[i]);
    request.groupOrder = order_->text();
    // toOgrNo is set only when TransferToDbs is exactly 1.
    request.toOgrNo = state_.students.TransferToDbs == 1;
    // Any width of 0 or less falls back to 5.
    request.width = state_.students.TransferNumberWidth > 0 ? state_.students.TransferNumberWidth : 5;
    request.reader.program = state_.students.WorkbookReader;
    const std::optional<ImportResult> ran = runImport(request);
    // No result means another task held the panels; nothing is shown.
    if (!ran)
        return;
    const ImportResult& result = *ran;

    const QString br = state_.messages.LineBreak;
    switch (result.outcome) {
    case ImportOutcome::Imported: {
        QString text = QStringLiteral("Dosya aktarma işlemi sona erdi") + br +
                       QStringLiteral("%1 öğrenci eklendi.").arg(result.added);
        // Row 2 of the workbook is never a student: a roster that starts there loses
        // its first student, so the rows read are named.
        if (workbook)
            text += br + workbookRowsText(result.firstRow, result.lastRow);
        if (!result.sharedCodes.isEmpty())
            text += br + QStringLiteral("Aynı grup kodunu alan gruplar:") + br + result.sharedCodes.join(br);
        ui::msgBox(this, text);
        return;
    }
    case ImportOutcome::CannotRead:
        // The reason line is added only when the reader gave one.
        ui::msgBox(this, QStringLiteral("Dosya Hatası   !!!") + br +
                             (result.reason.isEmpty() ? QString() : result.reason + br) +
                             QStringLiteral("Öğrenci listesi değişmedi."));
        return;
    case ImportOutcome::NoDatabase:
        ui::msgBox(this, QStringLiteral("dbs.mdb açık değil; dosya aktarılamadı."), ui::Buttons::Ok,
                   ui::Icon::Warning);
        return;
    case ImportOutcome::RowRefused:
        ui::msgBox(this,
                   QStringLiteral("%1. öğrenci kaydedilemedi; dosya aktarılamadı, öğrenci listesi değişmedi.")
                           .arg(result.refusedRow) +
                       br + result.reason,
                   ui::Buttons::Ok, ui::Icon::Warning);
        return;
    case ImportOutcome::Failed:
        ui::msgBox(this,
                   QStringLiteral("Dosya aktarılamadı, öğrenci listesi değişmedi.") + br + result.reason,
                   ui::Buttons::Ok, ui::Icon::Warning);
        return;
    case ImportOutcome::NoStudents:
        ui::msgBox(this, QStringLiteral("Dosya aktarma işlemi sona erdi") + br +
                             (workbook ? workbookRowsText(0, 0)
                                       : QStringLiteral("%1: öğrenci bulunamadı.").arg(file_->text())) +
                             br + QStringLiteral("Öğrenci listesi değişmedi."));
        return;
    // No message: the end of the program asked the task to stop.
    case ImportOutcome::Stopped: return; // the program is ending
    }
}

} // namespace kuta::students
