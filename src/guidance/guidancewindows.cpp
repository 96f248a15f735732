/*
 * Builds the main guidance window (RehAna) and the window of one questionnaire, with the pictures
 * both draw. A toolbar click in RehAna does three things in the shared app state: it stores the
 * scale title and index, asks for an exam number, and stores that number in the questionnaire's
 * session field. It then opens a QuestionnaireWindow, which finds its questionnaire from that same
 * index. The questionnaire window's Değerlendirme button holds its panel task while
 * runGuidanceEvaluation runs and shows progress on a two-digit percentage display built from ten
 * pre-painted digit pictures.
 */
#include "guidance/guidancewindows.h"

#include "app/appstate.h"
#include "app/openers.h"
#include "db/schema.h"
#include "exams/examdetails.h"
#include "exams/examwidgets.h"
#include "platform/text/vb.h"
#include "platform/ui/activation.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/geometry.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

namespace kuta::guidance {

// ---------------------------------------------------------------- pictures

namespace {

// One toolbar button: key is matched by toolbarPicture and by questionnaireByKey in ButtonClick,
// picture is the text painted on its icon, tip its tooltip.
struct ToolbarKey
{
    const char* key;
    const char* picture; // the text the picture carries
    QColor colour;
    const char* tip;
};

// The order here is the toolbar's order, left to right; "pte" and "cikis" have no questionnaire
// and ButtonClick handles them by key.
const ToolbarKey kToolbar[] = {
    {"abko", "ABKÖ", QColor(255, 192, 128), "Akademik Benlik Kavramı Ölçeği (ABKÖ)"},
    {"pte", "PTE", QColor(200, 200, 200), "PTE"},
    {"sko", "SKÖ", QColor(128, 128, 255), "Sınav Kaygısı Ölçeği (SKÖ)"},
    {"kde", "KDE", QColor(255, 128, 255), "Kendini Değerlendirme Envanteri (KDE)"},
    {"cddo", "ÇDDÖ", QColor(192, 255, 192), "Çalışma Davranışını Değerlendirme Ölçeği (ÇDDÖ)"},
    {"cikis", "Çıkış", QColor(220, 90, 80), "Çıkış"},
};

// The window's background: a warm gradient with soft rings and the window's name.
class Backdrop : public QWidget
{
public:
    // paintEvent fills the whole rectangle, so Qt need not erase the background before painting.
    explicit Backdrop(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient ground(rect().topLeft(), rect().bottomRight());
        ground.setColorAt(0, QColor(255, 224, 190));
        ground.setColorAt(1, QColor(255, 192, 128));
        p.fillRect(rect(), ground);
        p.setPen(QPen(QColor(255, 255, 255, 90), 18));
        // The rings centre at three quarters of the width and a third of the height; radii grow by
        // 70 from 60 while below the width, so a width of 800 px gives 11 rings (60 to 760).
        const QPoint centre(width() * 3 / 4, height() / 3);
        for (int r = 60; r < width(); r += 70)
            p.drawEllipse(centre, r, r);
        QFont font = ui::layoutFont(QStringLiteral("Arial"), 30, true);
        p.setFont(font);
        p.setPen(QColor(140, 80, 30, 150));
        // The name sits at the bottom right, inset 480 twips from the right edge and 360 from the
        // bottom.
        p.drawText(rect().adjusted(0, 0, -ui::twips(480), -ui::twips(360)), Qt::AlignRight | Qt::AlignBottom,
                   QStringLiteral("Rehberlik Sistemi"));
    }
};

} // namespace

// An unknown key leaves the pixmap transparent; the keys in kToolbar are distinct, so at most one
// entry is painted.
QPixmap toolbarPicture(const QString& key, QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    for (const ToolbarKey& k : kToolbar) {
        if (key != QLatin1String(k.key))
            continue;
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The box is inset by half a pixel more than the 1.5 pen's half width, so the outline
        // stays inside the pixmap.
        const QRectF box = QRectF(pixmap.rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        QLinearGradient fill(box.topLeft(), box.bottomLeft());
        fill.setColorAt(0, k.colour.lighter(125));
        fill.setColorAt(1, k.colour);
        p.setBrush(fill);
        p.setPen(QPen(k.colour.darker(160), 1.5));
        p.drawRoundedRect(box, 6, 6);
        QFont font = ui::layoutFont(QStringLiteral("Arial"), 10, true);
        // Text height follows the picture: a 40 px tall picture gets 16 px text.
        font.setPixelSize(size.height() * 2 / 5);
        p.setFont(font);
        p.setPen(QColor(40, 30, 30));
        p.drawText(box, Qt::AlignCenter, QString::fromUtf8(k.picture));
    }
    return pixmap;
}

// The window paints the digits 0 to 9 once with this and swaps the pixmaps as the percentage
// changes.
QPixmap digitPicture(int digit, QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(pixmap.rect()).adjusted(1, 1, -1, -1);
    p.setBrush(QColor(16, 48, 64));
    p.setPen(QPen(QColor(0, 96, 96), 2));
    p.drawRoundedRect(box, 6, 6);
    QFont font = ui::layoutFont(QStringLiteral("Arial"), 10, true);
    font.setPixelSize(size.height() * 3 / 4);
    p.setFont(font);
    p.setPen(QColor(160, 255, 240));
    p.drawText(box, Qt::AlignCenter, QString::number(digit));
    return pixmap;
}

// ---------------------------------------------------------------- frmABKO

namespace {

// A button's place and size in twips; name becomes its object name.
struct ButtonRow
{
    const char* name;
    const char* caption;
    int left, top, width, height;
};

// The four buttons, stacked from the top.
const ButtonRow kButtons[] = {
    {"Command2", "K&ontrol", 2160, 480, 3585, 615},
    {"Command3", "&Değerlendirme", 2160, 1320, 3585, 615},
    {"Command4", "&Rapor", 2160, 2160, 3585, 615},
    {"Command5", "Çı&kış", 2160, 3000, 3585, 615},
};

constexpr int FormWidth = 7905, FormHeight = 7875;
constexpr quint32 ButtonFace = 0x8000000F; // the system colour of button faces and status strips
// Size in twips of each digit picture and of the two digit labels in Frame5.
constexpr int DigitWidth = 645, DigitHeight = 975;

} // namespace

// When the scale index names no questionnaire (PTE, say), the window falls back to the first
// member of questionnaires(). The four buttons are handed to lock_ as its panels.
QuestionnaireWindow::QuestionnaireWindow(app::Host& host, QWidget* owner)
    : QDialog(owner), host_(host), member_(questionnaireByIndex(host.state().guidance.GuidanceScaleIndex))
{
    if (!member_)
        member_ = &questionnaires().front();
    setObjectName(QStringLiteral("frmABKO"));
    setWindowTitle(host.state().guidance.GuidanceScaleTitle);
    setModal(true);
    setFixedSize(ui::twipsSize(FormWidth, FormHeight));

    QList<QWidget*> buttons;
    for (const ButtonRow& row : kButtons) {
        auto* button =
            ui::named(new QPushButton(QString::fromUtf8(row.caption), this), QString::fromLatin1(row.name));
        ui::useSystemFace(button);
        ui::placeTwips(button, row.left, row.top, row.width, row.height);
        buttons << button;
    }
    lock_.setPanels(buttons);
    connect(static_cast<QPushButton*>(buttons[0]), &QPushButton::clicked, this,
            &QuestionnaireWindow::Kontrol);
    // Degerlendirme returns a GuidanceResult, so a lambda drops it to fit the clicked signal.
    connect(static_cast<QPushButton*>(buttons[1]), &QPushButton::clicked, this, [this] { Degerlendirme(); });
    connect(static_cast<QPushButton*>(buttons[2]), &QPushButton::clicked, this, &QuestionnaireWindow::Rapor);
    // Closing goes through closeEvent, so Çıkış does nothing while an evaluation task runs.
    connect(static_cast<QPushButton*>(buttons[3]), &QPushButton::clicked, this, &QDialog::close);

    // The percentage display: two digits in Frame5, the ten pictures hidden beside it.
    frame5_ = ui::named(new QFrame(this), QStringLiteral("Frame5"));
    frame5_->setFrameShape(QFrame::Box);
    ui::placeTwips(frame5_, (FormWidth - 1815) / 2, 4080, 1815, 1935);
    const QSize digitSize = ui::twipsSize(DigitWidth, DigitHeight);
    // image13_ keys 0 to 9 hold hidden labels with the ten digits; key 11 (left) shows tens and
    // key 10 (right) shows units inside Frame5.
    for (int d = 0; d < 10; ++d) {
        digits_[size_t(d)] = digitPicture(d, digitSize);
        auto* image = image13_.add(d, new QLabel(this));
        image->setPixmap(digits_[size_t(d)]);
        image->hide();
    }
    ui::placeTwips(image13_.add(11, new QLabel(frame5_)), 240, 480, DigitWidth, DigitHeight);
    ui::placeTwips(image13_.add(10, new QLabel(frame5_)), 930, 480, DigitWidth, DigitHeight);
    frame5_->hide();

    auto* picture1 = ui::named(new QFrame(this), QStringLiteral("Picture1"));
    picture1->setFrameShape(QFrame::Panel);
    picture1->setFrameShadow(QFrame::Sunken);
    ui::placeTwips(picture1, 0, FormHeight - 495, FormWidth, 495);
    ui::setBackColour(picture1, ui::vbColour(ButtonFace));
    staLabel_ = ui::named(new QLabel(picture1), QStringLiteral("staLabel"));
    ui::placeTwips(staLabel_, 120, 120, FormWidth - 240, 255);

    auto* watch = new ui::ActivationWatcher(this);
    connect(watch, &ui::ActivationWatcher::activated, this, &QuestionnaireWindow::applyColour);
    applyColour();

    // The database is opened last; on failure db_ stays null and openError_ holds the reason,
    // which RehAna shows instead of opening the window.
    db_ = db::prepareGuidanceDatabase(host.state().programFolder, &openError_);
}

QuestionnaireWindow::~QuestionnaireWindow() = default;

// The index is read from the state anew rather than from member_; an index with no questionnaire
// leaves the colour as it was.
void QuestionnaireWindow::applyColour()
{
    if (const QuestionnaireInfo* q = questionnaireByIndex(host_.state().guidance.GuidanceScaleIndex))
        ui::setBackColour(this, q->colour);
}

void QuestionnaireWindow::showEvent(QShowEvent* event)
{
    applyColour();
    QDialog::showEvent(event);
}

void QuestionnaireWindow::closeEvent(QCloseEvent* event)
{
    if (lock_.isTaskRunning()) { // an evaluation runs to its end
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void QuestionnaireWindow::setStatus(const QString& text)
{
    staLabel_->setText(text);
    // repaint draws at once instead of waiting for the event loop, so the status shows during a
    // long run.
    staLabel_->repaint();
}

// shown_ is set to match the two pictures just put up, so GuidanceProgressStep compares against
// what is on screen.
void QuestionnaireWindow::GuidanceProgressStart()
{
    image13_[10]->setPixmap(digits_[0]);
    image13_[11]->setPixmap(digits_[0]);
    shown_ = {0, 0};
    ui::setBackColour(frame5_, QColor(0, 192, 192));
    frame5_->show();
}

// The percentage is truncated: 37 done of 120 gives 3700/120 = 30, tens 3 and units 0. qint64
// keeps done*100 from overflowing. At 100 and above the display keeps its last value (e.g. 99).
// Only a label whose digit changed gets a new pixmap.
void QuestionnaireWindow::GuidanceProgressStep(int done, int total)
{
    if (total <= 0)
        return;
    const qint64 p = qint64(done) * 100 / total;
    if (p < 0 || p >= 100)
        return; // the display keeps what it showed
    const int tens = int(p / 10), units = int(p % 10);
    if (shown_[1] != units)
        image13_[10]->setPixmap(digits_[size_t(units)]);
    if (shown_[0] != tens)
        image13_[11]->setPixmap(digits_[size_t(tens)]);
    shown_ = {tens, units};
}

void QuestionnaireWindow::GuidanceProgressHide()
{
    frame5_->hide();
}

// Tens then units as shown, e.g. "30"; empty while the display is hidden.
QString QuestionnaireWindow::shownPercentage() const
{
    if (frame5_->isHidden() || shown_[0] < 0)
        return {};
    return QString::number(shown_[0]) + QString::number(shown_[1]);
}

// An opener the host cannot run gets the not-ready message; the colour is applied again once
// control returns.
void QuestionnaireWindow::runOpener(const QString& name)
{
    if (!host_.runOpener(name))
        ui::msgBox(this, app::NotReadyText);
    applyColour();
}

void QuestionnaireWindow::Kontrol()
{
    runOpener(member_->checkOpener);
}

void QuestionnaireWindow::Rapor()
{
    runOpener(member_->reportOpener);
}

// A falsy task (one already running) or a closed database returns the default result, Cancelled
// with 0 rows, and nothing runs. The events step captures task by reference, which holds because
// the run finishes within this call. An empty dataFile_ makes the run ask for the file.
GuidanceResult QuestionnaireWindow::Degerlendirme()
{
    auto task = lock_.beginTask();
    if (!task || !db_)
        return {};
    GuidanceSteps steps;
    steps.owner = this;
    steps.status = [this](const QString& text) { setStatus(text); };
    steps.progressStart = [this] { GuidanceProgressStart(); };
    steps.progress = [this](int done, int total) { GuidanceProgressStep(done, total); };
    steps.progressHide = [this] { GuidanceProgressHide(); };
    steps.events = [&task] { task->processEvents(); };
    steps.dataFile = dataFile_;
    const GuidanceResult result = runGuidanceEvaluation(host_.state(), *db_, *member_, steps);
    // The display stays on show after an answer the run could not score, as it stood.
    if (result.outcome != GuidanceOutcome::BadAnswer)
        GuidanceProgressHide();
    return result;
}

// ---------------------------------------------------------------- RehAna

namespace {
// Sizes in twips: the window, the toolbar on top and the status strip at the bottom.
constexpr int RehWidth = 12000, RehHeight = 8910, ToolbarHeight = 660, StripHeight = 375;
} // namespace

RehAna::RehAna(app::Host& host, QWidget* owner) : QDialog(owner), host_(host)
{
    setObjectName(QStringLiteral("RehAna"));
    setWindowTitle(QStringLiteral("Rehberlik Sistemi"));
    setModal(true);
    setFixedSize(ui::twipsSize(RehWidth, RehHeight));
    ui::setBackColour(this, QColor(255, 192, 128));
    // Stores in the shared messages state that the open dialog's kind is "dat".
    host.state().messages.OpenDialogKind = QStringLiteral("dat");

    toolbar_ = ui::named(new QToolBar(this), QStringLiteral("Toolbar1"));
    ui::placeTwips(toolbar_, 0, 0, RehWidth, ToolbarHeight);
    ui::useSystemFace(toolbar_);
    toolbar_->setMovable(false);
    // Icons are 900 twips wide and 10 px shorter than the toolbar, so they fit inside it.
    const QSize picture(ui::twips(900), ui::twips(ToolbarHeight) - 10);
    toolbar_->setIconSize(picture);
    for (const ToolbarKey& k : kToolbar) {
        const QString key = QString::fromLatin1(k.key);
        auto* button = ui::named(new QToolButton(toolbar_), key);
        button->setIcon(QIcon(toolbarPicture(key, picture)));
        button->setToolTip(QString::fromUtf8(k.tip));
        button->setAutoRaise(true);
        toolbar_->addWidget(button);
        // key is copied into each lambda, so each button reports its own key.
        connect(button, &QToolButton::clicked, this, [this, key] { ButtonClick(key); });
    }

    auto* backdrop = new Backdrop(this);
    ui::placeTwips(backdrop, 0, ToolbarHeight, RehWidth, RehHeight - ToolbarHeight - StripHeight);

    auto* picture1 = ui::named(new QFrame(this), QStringLiteral("Picture1"));
    picture1->setFrameShape(QFrame::Panel);
    picture1->setFrameShadow(QFrame::Sunken);
    ui::placeTwips(picture1, 0, RehHeight - StripHeight, RehWidth, StripHeight);
    ui::setBackColour(picture1, ui::vbColour(ButtonFace));
    auto* label33 = ui::named(new QLabel(QStringLiteral("Sürüm 1.02"), picture1), QStringLiteral("Label33"));
    label33->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui::placeTwips(label33, RehWidth - 2400, 60, 2280, 255);
}

// The title and index are stored before the exam number is asked, so cancelling the question
// leaves them changed while the session number stays as it was. An invalid number gets the warning
// and the question again.
void RehAna::ButtonClick(const QString& key)
{
    app::GuidanceValues& g = host_.state().guidance;
    if (const QuestionnaireInfo* q = questionnaireByKey(key)) {
        g.GuidanceScaleTitle = q->title;
        g.GuidanceScaleIndex = q->scaleIndex;
        QString number;
        for (;;) {
            const QString answer = ui::inputBox(this, QStringLiteral("Sınav No giriniz"));
            if (answer.isEmpty())
                return; // nothing opens; the session number stays
            number = text::Trim(answer);
            if (exams::isValidExamNumber(number))
                break;
            ui::msgBox(this, exams::invalidExamNumberMessage(), ui::Buttons::Ok, ui::Icon::Warning);
        }
        // Writes through the member pointer into this questionnaire's own session field, which
        // resultTableName reads to name the result table.
        g.*q->session = number;
        // The window is built after the index is stored, because its constructor picks its
        // questionnaire and title from the state.
        QuestionnaireWindow window(host_, this);
        if (!window.isOpen()) {
            ui::msgBox(this, QStringLiteral("Rehberlik veri dosyası açılamadı.\r%1").arg(window.openError()),
                       ui::Buttons::Ok, ui::Icon::Critical);
            return;
        }
        ui::centreWindow(&window);
        // When run_ is set it takes the window in place of the modal loop.
        if (run_)
            run_(window);
        else
            window.exec();
    } else if (key == QLatin1String("pte")) {
        ui::msgBox(this, QStringLiteral("Bu bölüm henüz hazırlanmamıştır."));
    } else if (key == QLatin1String("cikis")) {
        close();
        return;
    }
    // Redraws the toolbar once the questionnaire window or message is gone; Çıkış returns before
    // this.
    toolbar_->update();
}

} // namespace kuta::guidance
