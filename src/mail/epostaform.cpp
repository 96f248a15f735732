// The result mail window (see epostaform.h).
#include "mail/epostaform.h"

#include "app/host.h"
#include "app/openers.h"
#include "app/progress.h"
#include "db/schema.h"
#include "mail/parentbook.h"
#include "platform/dao/dao.h"
#include "platform/text/lines.h"
#include "platform/ui/busy.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/geometry.h"
#include "topics/recordeditorform.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace kuta::mail {

namespace {

// setCountLine appends the number to this prefix.
const QString kCountLine = QStringLiteral("Gönderilecek e-Posta sayısı = ");
// Shown by the opener when load reports a missing table or database, before the window is deleted.
const QString kFileDeleted = QStringLiteral("Önemli bir dosya silinmiş");

// Word wrap is switched on only for labels taller than one row (255 twips), such as the 480-twip
// notes.
QLabel* label(QWidget* parent, const QString& name, const QString& text, int left, int top, int width,
              int height = 255)
{
    auto* l = ui::named(new QLabel(text, parent), name);
    l->setTextFormat(Qt::PlainText); // the run's line names the address as it is stored
    l->setWordWrap(height > 255);
    ui::placeTwips(l, left, top, width, height);
    return l;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& text, int left, int top,
                    int width = 1695, int height = 375)
{
    auto* b = ui::named(new QPushButton(text, parent), name);
    ui::placeTwips(b, left, top, width, height);
    return b;
}

// A fixed-width font keeps the exam-number and date columns aligned under the "Sınav No     Tarih"
// heading.
QListWidget* list(QWidget* parent, const QString& name, int left, int top, int width, int height)
{
    auto* l = ui::named(new QListWidget(parent), name);
    l->setFont(QFont(QStringLiteral("Liberation Mono"), 9));
    ui::placeTwips(l, left, top, width, height);
    return l;
}

} // namespace

// The Fen exam's number and details are taken once here. Later changes to the current exam reach
// this window only through the write-back after a run.
EPostaForm::EPostaForm(app::Host& host, QWidget* parent)
    : QDialog(parent), host_(host), state_(host.state()), examNo_(state_.exam(app::ExamType::Fen).examNo),
      details_(state_.exam(app::ExamType::Fen).details), text1_(QStringLiteral("Text1"))
{
    setObjectName(QStringLiteral("ePosta"));
    setWindowTitle(QStringLiteral("e-Posta gönderimi"));
    // The window is not modal. While a run is going on, reject and closeEvent keep it from
    // closing.
    setModal(false);
    build();
}

EPostaForm::~EPostaForm() = default;

void EPostaForm::build()
{
    // The settings' rows end with the picture server's; what stands below them is
    // placed `down`, one row, lower.
    constexpr int down = 510;
    // The window is one `down` step taller than the layout the rows below are placed from.
    setFixedSize(ui::twipsSize(11400, 8220 + down));
    struct Box
    {
        int index;
        int labelIndex;
        const char* caption;
        int top, width;
    };
    // The text1_ index and the label index differ. Text1 index 6 is taken by the message box
    // (Text1(6)), and Label1 indices 2, 4, 6 and 12 are the notes placed below.
    const Box boxes[] = {{0, 0, "Kullanıcı Adı", 240, 2400},   {1, 1, "Şifre", 750, 2400},
                         {2, 3, "Giden sunucu", 1260, 2400},   {3, 5, "SMTP Port", 1770, 975},
                         {4, 8, "Gönderen adres", 2280, 2400}, {5, 9, "Konu", 2790, 2400},
                         {7, 11, "Resim sunucusu", 3300, 2400}};
    for (const Box& b : boxes) {
        label(this, ui::arrayName(QStringLiteral("Label1"), b.labelIndex), QString::fromUtf8(b.caption), 120,
              b.top + 30, 1455);
        auto* edit = text1_.add(b.index, new QLineEdit(this));
        ui::placeTwips(edit, 1680, b.top, b.width, 315);
    }
    // The password is masked. firstActivation never fills it, so it must be typed for each
    // session.
    text1_[1]->setEchoMode(QLineEdit::Password);
    label(this, QStringLiteral("Label1(2)"),
          QStringLiteral("Not: Şifre her hangi bir yerde saklanmamaktadır. Lütfen her seferinde giriniz."),
          4200, 690, 4560, 480);
    label(this, QStringLiteral("Label1(4)"),
          QStringLiteral("Not: Giden sunucunuzu e-posta programınızın ayarlarından görebilirsiniz. "), 4200,
          1200, 4560, 480);
    label(this, QStringLiteral("Label1(6)"), QStringLiteral("İpucu: 25 veya 587 olabilir."), 2760, 1800,
          3000);
    text1_[7]->setPlaceholderText(QStringLiteral("http://"));
    label(this, QStringLiteral("Label1(12)"),
          QStringLiteral("Not: Boş bırakılırsa grafiğin resimleri her mesajın içinde gönderilir."), 4200,
          3270, 4560, 480);
    label(this, QStringLiteral("Label1(7)"), QStringLiteral("Mesaj"), 120, 3330 + down, 1455);
    message_ = ui::named(new QPlainTextEdit(this), QStringLiteral("Text1(6)"));
    message_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ui::placeTwips(message_, 1680, 3300 + down, 6960, 1005);
    ssl_ = ui::named(new QCheckBox(QStringLiteral("SSL Kullanılsın"), this), QStringLiteral("Check1"));
    ui::placeTwips(ssl_, 1680, 4380 + down, 2400, 285);

    // The exam panel: the other exams and the ones the chart draws.
    auto* frame4 = ui::named(new QFrame(this), QStringLiteral("Frame4"));
    frame4->setFrameShape(QFrame::StyledPanel);
    ui::placeTwips(frame4, 120, 4740 + down, 8520, 2175);
    const QString heading = QStringLiteral("Sınav No     Tarih");
    label(frame4, QStringLiteral("Label22(0)"), heading, 120, 90, 3000)
        ->setFont(QFont(QStringLiteral("Liberation Mono"), 9));
    label(frame4, QStringLiteral("Label22(1)"), heading, 5280, 90, 3000)
        ->setFont(QFont(QStringLiteral("Liberation Mono"), 9));
    list2_ = list(frame4, QStringLiteral("List2"), 120, 390, 3120, 1650);
    list3_ = list(frame4, QStringLiteral("List3"), 5280, 390, 3120, 1650);
    addExam_ = button(frame4, QStringLiteral("Command8"), QStringLiteral("&Ekle >>"), 3480, 720);
    removeExam_ = button(frame4, QStringLiteral("Command6"), QStringLiteral("<< Çıka&r"), 3480, 1260);
    // Enabled only while List3 holds an exam, and kept in step by addExam and removeExam.
    removeExam_->setEnabled(false);
    connect(addExam_, &QPushButton::clicked, this, &EPostaForm::addExam);
    connect(removeExam_, &QPushButton::clicked, this, &EPostaForm::removeExam);

    // Right column: the students not mailed, the count line and the commands.
    label(this, QStringLiteral("Label1(10)"), QStringLiteral("Gönderilemeyen"), 8880, 240, 2300);
    list1_ = list(this, QStringLiteral("List1"), 8880, 540, 2400, 3015);
    label3_ = label(this, QStringLiteral("Label3"), kCountLine, 120, 7020 + down, 5000);
    label2_ = label(this, QStringLiteral("Label2"), QString(), 120, 7320 + down, 8520);
    text2_ = ui::named(new QPlainTextEdit(this), QStringLiteral("Text2"));
    text2_->setReadOnly(true);
    ui::placeTwips(text2_, 120, 7620 + down, 8520, 435);

    // The order matters: the connects below use indices 0 to 4. The exam buttons are appended
    // afterwards so that a run disables all of them together.
    const std::tuple<const char*, const char*, int> commands[] = {
        {"Command2", "&Gönder", 3720},
        {"Command3", "&Veli Bilgi Girişi", 4200},
        {"Command4", "Öğrenci Seçimi", 4680},
        {"Command11", "En Son Gönderilemeyen", 5160},
        {"Command1", "Çı&kış", 7650 + down}};
    for (const auto& [name, text, top] : commands)
        buttons_ << button(this, QString::fromLatin1(name), QString::fromUtf8(text), 8880, top, 2400);
    connect(buttons_[0], &QPushButton::clicked, this, &EPostaForm::runMailing);
    connect(buttons_[1], &QPushButton::clicked, this, &EPostaForm::showParentBook);
    connect(buttons_[2], &QPushButton::clicked, this, &EPostaForm::openStudentPanel);
    connect(buttons_[3], &QPushButton::clicked, this, &EPostaForm::showLastFailures);
    connect(buttons_[4], &QPushButton::clicked, this, &QDialog::close);
    buttons_ << addExam_ << removeExam_;

    // While the run goes on: its "İptal", and how far it has come, over the middle of the
    // exam panel (whose buttons wait meanwhile).
    cancel_ = button(this, QStringLiteral("Command13"), QStringLiteral("İ&ptal"), 8880, 5640, 2400);
    cancel_->setEnabled(false);
    // Cancelling only sets the flag and disables the button. The run reads the flag through
    // hooks.cancelled and stops on its own.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        cancelRequested_ = true;
        cancel_->setEnabled(false);
    });
    progress_ = new app::ProgressDisplay(this);
    // The progress display sits between the two exam lists, over the add and remove buttons it
    // hides during a run.
    ui::placeTwips(progress_, 3465, 4740 + down, 1815, 2175);

    // The student panel, over the whole window while shown.
    frame1_ = ui::named(new QFrame(this), QStringLiteral("Frame1"));
    frame1_->setAutoFillBackground(true);
    frame1_->setFrameShape(QFrame::StyledPanel);
    frame1_->hide();
    list5_ = list(frame1_, QStringLiteral("List5"), 240, 240, 4200, 7080 + down);
    list6_ = list(frame1_, QStringLiteral("List6"), 6720, 240, 4200, 7080 + down);
    auto* add = button(frame1_, QStringLiteral("Command9"), QStringLiteral("&Ekle >>"), 4740, 2400);
    auto* remove = button(frame1_, QStringLiteral("Command10"), QStringLiteral("<< Çıka&r"), 4740, 2940);
    auto* ok = button(frame1_, QStringLiteral("Command7"), QStringLiteral("&Tamam"), 6720, 7500 + down);
    auto* cancel = button(frame1_, QStringLiteral("Command5"), QStringLiteral("İ&ptal"), 9225, 7500 + down);
    connect(add, &QPushButton::clicked, this, [this] { moveItem(list5_, list6_); });
    connect(remove, &QPushButton::clicked, this, [this] { moveItem(list6_, list5_); });
    connect(ok, &QPushButton::clicked, this, [this] {
        // The count is the number of chosen students, or all result rows when none are chosen. For
        // example, 3 chosen gives 3, and none chosen gives resultRows_.
        setCountLine(list6_->count() ? list6_->count() : resultRows_);
        frame1_->hide();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        // Cancelling drops the choices, so the next run goes back to all result rows.
        list6_->clear();
        setCountLine(resultRows_);
        frame1_->hide();
    });

    // The failure panel.
    frame2_ = ui::named(new QFrame(this), QStringLiteral("Frame2"));
    frame2_->setAutoFillBackground(true);
    frame2_->setFrameShape(QFrame::StyledPanel);
    ui::placeTwips(frame2_, 2400, 600, 6600, 5400);
    frame2_->hide();
    text3_ = ui::named(new QPlainTextEdit(frame2_), QStringLiteral("Text3"));
    text3_->setReadOnly(true);
    text3_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ui::placeTwips(text3_, 120, 120, 6360, 4560);
    auto* close = button(frame2_, QStringLiteral("Command12"), QStringLiteral("&Kapat"), 4785, 4860);
    connect(close, &QPushButton::clicked, frame2_, &QWidget::hide);
}

bool EPostaForm::load()
{
    // Returns early without touching the count line, which keeps the bare prefix set in build.
    if (!state_.isFenOrSbs())
        return true; // the window stays open without any table
    dao::Database* main = state_.MainDb.get();
    bool ok = main != nullptr;
    if (ok) {
        // The results table must open and hold at least one record (moveFirst). Its record count
        // becomes the default mail count.
        auto results = main->openTable(QStringLiteral("fen") + examNo_);
        ok = results && results->moveFirst();
        resultRows_ = ok ? results->recordCount() : 0;
        ok = ok && main->openTable(QStringLiteral("sabit1")) != nullptr;
    }
    // The parent database is prepared even when the main checks have failed. The result is true
    // only when all of them succeed.
    parentDb_ = db::prepareParentDatabase(state_.programFolder);
    ok = ok && parentDb_ != nullptr;
    setCountLine(resultRows_);
    return ok;
}

void EPostaForm::setTransportForTests(const QString& caFile, std::optional<bool> implicitTls)
{
    caFile_ = caFile;
    implicitTls_ = implicitTls;
}

void EPostaForm::reject()
{
    // Escape is ignored during a run, so the dialog cannot close while runMailing is still on the
    // stack.
    if (!running_)
        QDialog::reject();
}

void EPostaForm::closeEvent(QCloseEvent* event)
{
    if (running_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void EPostaForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (firstActivation_) {
        firstActivation_ = false;
        firstActivation();
    }
}

void EPostaForm::firstActivation()
{
    list1_->clear();
    // Everything is restored from the settings file except the password, which is left empty.
    const MailIni ini = readMailIni(state_.programFolder);
    text1_[0]->setText(ini.user);
    text1_[2]->setText(ini.server);
    text1_[3]->setText(ini.port);
    text1_[4]->setText(ini.sender);
    text1_[5]->setText(ini.subject);
    ssl_->setChecked(ini.ssl != 0);
    text1_[7]->setText(ini.pictureBase);

    dao::Database* main = state_.MainDb.get();
    auto constants = main ? main->openTable(QStringLiteral("sabit1")) : nullptr;
    // Without the constants table or its TARIH index, the exam list stays empty.
    if (!constants || !constants->setIndex(QStringLiteral("TARIH")))
        return;
    // At most 50 other exams are listed, in TARIH index order. Rows with no number, and the
    // window's own exam, are skipped.
    for (bool more = constants->moveFirst(); more && !constants->eof() && list2_->count() < 50;
         more = constants->moveNext()) {
        const QString no = constants->text(QStringLiteral("S_No"));
        if (no.isEmpty() || no == examNo_)
            continue;
        list2_->addItem(examItem(no, constants->text(QStringLiteral("tarih"))));
    }
}

void EPostaForm::addExam()
{
    QListWidgetItem* item = list2_->currentItem();
    // At most three exams can be chosen; beyond that, the click does nothing.
    if (!item || list3_->count() >= 3)
        return;
    const QString text = item->text();
    list3_->addItem(text);
    delete list2_->takeItem(list2_->row(item));
    // Slots are 1-based and follow List3's order: after the add, the count is the slot. For
    // example, a second chosen exam goes to index 2, and index 0 is never written here.
    const int slot = list3_->count();
    state_.lists.DetailCardExamNos[size_t(slot)] = examNoOfItem(text);
    state_.lists.DetailCardExamDates[size_t(slot)] = dateOfItem(text);
    removeExam_->setEnabled(true);
    addExam_->setEnabled(list3_->count() < 3);
}

void EPostaForm::removeExam()
{
    QListWidgetItem* item = list3_->currentItem();
    if (!item)
        return;
    const int oldCount = list3_->count();
    list2_->addItem(item->text());
    delete list3_->takeItem(list3_->row(item));
    // All remaining slots are rewritten from List3, and the old last slot is cleared. Example:
    // with three chosen, removing the middle one rewrites slots 1 and 2 and clears slot 3.
    rewriteDetailSlots(oldCount);
    removeExam_->setEnabled(list3_->count() > 0);
    addExam_->setEnabled(true);
}

void EPostaForm::rewriteDetailSlots(int oldCount)
{
    auto& nos = state_.lists.DetailCardExamNos;
    auto& dates = state_.lists.DetailCardExamDates;
    for (int i = 0; i < list3_->count(); ++i) {
        nos[size_t(i + 1)] = examNoOfItem(list3_->item(i)->text());
        dates[size_t(i + 1)] = dateOfItem(list3_->item(i)->text());
    }
    // Keeps the clear within slots 1 to 3, the only slots addExam writes.
    if (oldCount >= 1 && oldCount <= 3) {
        nos[size_t(oldCount)].clear();
        dates[size_t(oldCount)].clear();
    }
}

void EPostaForm::openStudentPanel()
{
    list5_->clear();
    list6_->clear();
    if (dao::Database* main = state_.MainDb.get()) {
        auto results = main->openTable(QStringLiteral("fen") + examNo_);
        // Lists the results in E_DERNO index order as "E_DERNO E_Adi". If the table or index is
        // missing, List5 stays empty but the panel still opens.
        if (results && results->setIndex(QStringLiteral("E_DERNO")))
            for (bool more = results->moveFirst(); more && !results->eof(); more = results->moveNext())
                list5_->addItem(results->text(QStringLiteral("E_DERNO")) + u' ' +
                                results->text(QStringLiteral("E_Adi")));
    }
    // The panel covers the whole window and is raised above the other controls.
    frame1_->setGeometry(rect());
    frame1_->raise();
    frame1_->show();
}

void EPostaForm::moveItem(QListWidget* from, QListWidget* to)
{
    QListWidgetItem* item = from->currentItem();
    if (!item)
        return;
    to->addItem(item->text());
    // takeItem detaches the item from the source list; deleting it frees the item.
    delete from->takeItem(from->row(item));
}

void EPostaForm::setCountLine(int count)
{
    label3_->setText(kCountLine + QString::number(count));
}

void EPostaForm::showParentBook()
{
    // The editor is offered only when load prepared the parent database.
    if (parentDb_)
        topics::showRecordEditor(state_, parentBookMember(), this, parentDb_.get());
}

MailSettings EPostaForm::settings() const
{
    // The picture server is not part of these settings; runMailing reads it separately.
    MailSettings s;
    s.user = text1_[0]->text();
    s.password = text1_[1]->text();
    s.server = text1_[2]->text();
    s.port = text1_[3]->text();
    s.sender = text1_[4]->text();
    s.subject = text1_[5]->text();
    s.message = message_->toPlainText();
    s.ssl = ssl_->isChecked();
    return s;
}

void EPostaForm::runMailing()
{
    RunInput in;
    in.folder = state_.programFolder;
    in.examNo = examNo_;
    in.settings = settings();
    in.pictureBase = text1_[7]->text();
    // Every check that fails shows its own message and returns before anything is locked or
    // changed.
    switch (checkStart(in.settings, in.pictureBase)) {
    case StartCheck::NoPassword: ui::msgBox(this, QStringLiteral("Şifrenizi girmediniz")); return;
    case StartCheck::BadPort:
        ui::msgBox(this, QStringLiteral("SMTP Port 1 ile 65535 arasında bir sayı olmalıdır."));
        return;
    case StartCheck::LineBreakInHeader:
        ui::msgBox(this, QStringLiteral("Gönderen adres ve konu tek satır olmalıdır."));
        return;
    case StartCheck::BadSender:
        ui::msgBox(this, QStringLiteral("Gönderen adres tek bir e-posta adresi olmalıdır."));
        return;
    case StartCheck::SenderForm:
        ui::msgBox(this, QStringLiteral(
                             "Gönderen e-posta adresinde parantez, köşeli parantez, iki nokta üst üste, ters "
                             "bölü, tırnak veya görünmeyen karakter olamaz; nokta da @ işaretinin iki "
                             "yanında başta, sonda veya art arda olamaz."));
        return;
    case StartCheck::SenderEncodedWord:
        ui::msgBox(this, QStringLiteral("Gönderen e-posta adresinde =? ile başlayıp ?= ile biten kodlanmış "
                                        "sözcük biçimi olamaz: e-posta programları onu çözüp başka bir adres "
                                        "gösterir."));
        return;
    case StartCheck::BadPictureServer:
        ui::msgBox(this,
                   QStringLiteral("Resim sunucusu http:// veya https:// ile başlayan bir adres olmalıdır "
                                  "(boşluk ve tırnak içermeden)."));
        return;
    case StartCheck::Ok: break;
    }
    // Without both databases, the run returns silently after the checks.
    if (!parentDb_ || !state_.MainDb)
        return;
    // Chosen students and exams are passed as the lists' display texts.
    for (int i = 0; i < list6_->count(); ++i)
        in.chosenStudents << list6_->item(i)->text();
    for (int i = 0; i < list3_->count(); ++i)
        in.chosenExams << list3_->item(i)->text();
    in.institutionName = details_.institutionName;
    in.examDate = details_.examDate;
    in.scienceCount = details_.counts.Science;
    in.mathCount = details_.counts.Math;
    in.turkishCount = details_.counts.Turkish;
    in.socialCount = details_.counts.Social;
    in.englishCount = details_.counts.English;
    in.caFile = caFile_;
    in.implicitTls = implicitTls_;
    in.messageTimeLimit = messageTimeLimit_;

    // The window answers while the run goes on; no other long task starts meanwhile.
    auto task = host_.panelLock().beginTask();
    if (!task)
        return;
    list1_->clear();
    // The last run's closing line goes: until this run's first student it would read as
    // this run's outcome.
    label2_->clear();
    // Every command and exam button is disabled until the run returns; only "İptal" stays usable.
    for (QPushButton* b : buttons_)
        b->setEnabled(false);
    running_ = true;
    cancelRequested_ = false;
    cancel_->setEnabled(true);
    // The progress display is reset before it starts, so values from the previous run do not show.
    progress_->ProgressTotal.reset();
    progress_->ProgressDone = 0;
    progress_->ProgressStart(app::ExamType::Fen);
    progress_->raise();
    RunHooks hooks;
    hooks.progress = [this](const RunProgress& p) {
        text2_->setPlainText(p.reportText);
        label2_->setText(p.statusText);
        progress_->ProgressTotal = p.total;
        progress_->ProgressDone = p.handled;
        progress_->ProgressStep();
    };
    // Captured by reference: the task lives until after runMailing returns, because the run is
    // synchronous within this function.
    hooks.events = [&task] { task->processEvents(); };
    hooks.cancelled = [this] { return cancelRequested_; };
    // The program's end (a logout, a shutdown) has the list written at once and leaves
    // the message under way a few seconds; then the run ends and writes its list again
    // before the databases are closed.
    hooks.ending = [&task] { return task->stopRequested(); };
    // The run is synchronous. The events hook keeps the window answering and lets the user press
    // "İptal".
    lastRun_ = mail::runMailing(*state_.MainDb, *parentDb_, in, hooks);
    // Read before the task is released, because the release below ends the way to ask.
    const bool programEnding = task->stopRequested();
    task.reset();
    running_ = false;
    cancel_->setEnabled(false);
    progress_->ProgressHide();
    for (QPushButton* b : buttons_)
        b->setEnabled(true);
    // Unlike the other buttons, the exam buttons are restored to the state List3's count allows.
    removeExam_->setEnabled(list3_->count() > 0);
    addExam_->setEnabled(list3_->count() < 3);

    list1_->addItems(lastRun_.notMailed);
    details_.institutionName = lastRun_.institutionName;
    details_.examDate = lastRun_.examDate;
    app::ExamContext& current = state_.exam(app::ExamType::Fen);
    // The name and date are written back to the shared state only if the current Fen exam is still
    // the one this window opened with.
    if (current.examNo == examNo_) {
        current.details.institutionName = lastRun_.institutionName;
        current.details.examDate = lastRun_.examDate;
    }
    // The stop message is suppressed when the program is ending, so shutdown is not held up by a
    // dialog.
    if (lastRun_.stopped && !programEnding)
        ui::msgBox(this, stopMessage(lastRun_), ui::Buttons::Ok, ui::Icon::Critical);
    // Set last so that it replaces the run's final status line.
    label2_->setText(closingText(lastRun_));
}

void EPostaForm::showLastFailures()
{
    text3_->clear();
    QString all;
    // A missing or unreadable file leaves the panel empty. The lines are joined with CR LF.
    if (const auto lines =
            text::readLines(QDir(state_.programFolder).filePath(QStringLiteral("gonderilmeyen.txt"))))
        for (const QString& line : *lines)
            all += line + QStringLiteral("\r\n");
    text3_->setPlainText(all);
    frame2_->raise();
    frame2_->show();
}

void registerMailOpeners(app::OpenerRegistry& openers)
{
    // The QPointer becomes null once the window deletes itself on close, so the next call opens a
    // new window. Meanwhile, repeated calls only bring the existing one forward.
    auto open = std::make_shared<QPointer<EPostaForm>>();
    openers.set(app::opener::ePosta, [open](app::Host& host) {
        if (*open) {
            (*open)->raise();
            (*open)->activateWindow();
            return;
        }
        auto* window = new EPostaForm(host, host.owner());
        window->setAttribute(Qt::WA_DeleteOnClose);
        // On a failed load, the window is deleted before it is recorded as open, so the next call
        // tries again.
        if (!window->load()) {
            ui::msgBox(host.owner(), kFileDeleted);
            delete window;
            return;
        }
        *open = window;
        ui::centreWindow(window, host.owner());
        window->show();
    });
}

} // namespace kuta::mail
