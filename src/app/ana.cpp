#include "app/ana.h"

#include "app/bilgi.h"
#include "app/caption.h"
#include "app/progress.h"
#include "app/theme.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/geometry.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QSessionManager>
#include <QTimer>

#include <utility>

namespace kuta::app {

using ui::twips;

namespace {

constexpr int PanelHeight = 1950;        // both navigation panels, twips
constexpr int CommandPanelWidth = 10080; // Frame18; the side panel starts there
constexpr int SidePanelWidth = 2775;     // Frame20 at design
constexpr int StatusHeight = 375;        // Picture1
// The window's height at start: the tallest pane of the work area (the ÖSS sheet check)
// ends above the status strip, and the window still fits a screen of 768 pixels.
constexpr int MainWindowHeight = 9600;
constexpr int BackgroundAbovePanes = 180;
constexpr quint32 ButtonFace = 0x8000000F; // the panels' and status strip's own colour

} // namespace

const QStringList& switchedControlNames()
{
    static const QStringList names = {"Label9",  "Label15", "Label40", "Label50(0)", "Label50(1)",
                                      "Label51", "Label52", "Label53", "Command73"};
    return names;
}

Ana::Ana(std::unique_ptr<AppState> state, OpenerRegistry* openers, QWidget* parent)
    : QMainWindow(parent), state_(std::move(state)), panelLock_(std::make_unique<ui::PanelLock>()),
      events_(new HostEvents)
{
    events_->setParent(this);
    if (!state_)
        state_ = std::make_unique<AppState>();
    if (!openers) {
        ownOpeners_ = std::make_unique<OpenerRegistry>();
        openers = ownOpeners_.get();
    }
    openers_ = openers;
    quit_ = [] { QCoreApplication::exit(0); };

    setObjectName(QStringLiteral("Ana"));
    setWindowTitle(QStringLiteral("KUTA"));

    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("AnaClient"));
    client_->setAutoFillBackground(true);
    client_->installEventFilter(this);
    setCentralWidget(client_);

    image14_ = ui::named(new QLabel(client_), QStringLiteral("Image14"));
    image14_->setScaledContents(true);
    image14_->hide();

    buildMenu();
    buildCommandPanel();
    buildSidePanel();
    buildPanes();
    buildStatusStrip();

    progress_ = new ProgressDisplay(client_);
    ui::placeTwips(progress_, 120, 4800, 1815, 2175);
    progress_->hide();

    panelLock_->setPanels({frame18_, frame20_});

    // The window opens at the top left corner of the screen, wide enough for both
    // panels side by side and high enough for every pane above the status strip.
    move(0, 0);
    resize(twips(CommandPanelWidth + SidePanelWidth), twips(MainWindowHeight));

    // A desktop logout or shutdown ends the session: the open windows write the user's
    // work, and the databases are closed cleanly whichever way the program ends.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { endSession(); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (!ended_ && !afterTask(&Ana::closeDatabases))
            closeDatabases();
    });
    // An end put off while a long task ran is carried out once it has ended, from the
    // event loop, when the task's caller has finished with what it read.
    connect(
        panelLock_.get(), &ui::PanelLock::taskEnded, this,
        [this] {
            if (const auto then = std::exchange(afterTask_, nullptr))
                (this->*then)();
        },
        Qt::QueuedConnection);
}

Ana::~Ana()
{
    if (refusing_)
        ui::Dialogs::endRefusal();
    // The panes and windows made on the main window hold the shared state and its
    // recordsets: they go before the state does.
    const auto children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    qDeleteAll(children);
}

bool Ana::runOpener(const QString& name)
{
    return openers_->run(name, *this);
}

void Ana::openWorkArea(const QString& name)
{
    if (!runOpener(name))
        ui::msgBox(this, NotReadyText);
}

// ---------------------------------------------------------------- building

void Ana::buildMenu()
{
    sinav_ = menuBar()->addMenu(QStringLiteral("Sınav"));
    sinav_->setObjectName(QStringLiteral("Sinav"));
    for (ExamType type : allExamTypes()) {
        QAction* action = sinav_->addAction(examTypeItemCaption(type));
        action->setObjectName(examTypeItemName(type));
        action->setCheckable(true);
        action->setEnabled(false);
        examActions_[type] = action;
    }
    sinav_->addSeparator();
    struct Item
    {
        const char* name;
        const char* caption;
        bool enabled;
    };
    const Item items[] = {
        {"pugrgraf", "Puanlara Göre Karşılaştırmalı Grup &Grafiği", true},
        {"degrgraf", "Derslere Göre Karşılaştırmalı Gru&p Grafiği", true},
        {"DersGraf", "Sı&navlara Göre Grup-Ders Grafiği", true},
        {"grbbaz_tum", "Grup Bazında Tüm Sınavlar Listesi", true},
        {"ogrbaztum", "Öğrenci &Bazında Tüm Sınavlar Listesi", true},
        {"grbaztum", "Grup Ba&zında Tüm Sınavlar Listesi", false},
        {"yapama", "Belli Bir Soruyu &Yapamayan Öğrenciler", true},
    };
    for (const Item& item : items) {
        QAction* action = sinav_->addAction(QString::fromUtf8(item.caption));
        const QString name = QString::fromLatin1(item.name);
        action->setObjectName(name);
        action->setEnabled(item.enabled);
        if (name != QLatin1String("grbaztum")) {
            const QString target = name == QLatin1String("yapama") ? opener::FailedQuestionChoice : name;
            connect(action, &QAction::triggered, this, [this, target] { openWorkArea(target); });
        }
        if (name == QLatin1String("grbbaz_tum"))
            grbbazTum_ = action;
        else if (name == QLatin1String("ogrbaztum"))
            ogrbaztum_ = action;
    }
    // The menu holds the current exam type as its check mark; it is never opened.
    sinav_->menuAction()->setEnabled(false);
    sinav_->setEnabled(false);

    QMenu* product = menuBar()->addMenu(QStringLiteral("KUTA"));
    product->setObjectName(QStringLiteral("mnuKuta"));
}

NavLabel* Ana::addLabel(QWidget* parent, const QString& name, const QString& caption, int left, int top,
                        int width, int height)
{
    auto* label = new NavLabel(caption, parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    ui::placeTwips(label, left, top, width, height);
    return label;
}

NavIcon* Ana::addIcon(QWidget* parent, const QString& name, const QString& kind, const QString& status,
                      int left, int top)
{
    auto* icon = new NavIcon(navIconPicture(kind, 32), status, parent);
    icon->setObjectName(name);
    ui::placeTwips(icon, left, top, 480, 480);
    connect(icon, &NavIcon::hovered, this, &Ana::setStatusText);
    return icon;
}

void Ana::buildCommandPanel()
{
    frame18_ = ui::named(new NavPanel(client_), QStringLiteral("Frame18"));
    frame18_->setFrameShape(QFrame::Panel);
    frame18_->setFrameShadow(QFrame::Raised);
    ui::placeTwips(frame18_, 0, 0, CommandPanelWidth, PanelHeight);
    ui::setBackColour(frame18_, ui::vbColour(ButtonFace));
    connect(frame18_, &NavPanel::backgroundHovered, this, [this] { setStatusText(QString()); });

    // The exam types, one under the other, each in its colour.
    const ExamType labelTypes[] = {ExamType::Oss,  ExamType::Ygs,  ExamType::Sbs,
                                   ExamType::Lys1, ExamType::Lys2, ExamType::Lys3,
                                   ExamType::Lys4, ExamType::Dbs,  ExamType::Tani};
    const char* labelCaptions[] = {"ÖSS", "YGS", "SBS", "LYS1", "LYS2", "LYS3", "LYS4", "DBS", "TANI"};
    QFont typeFont = ui::defaultFont();
    typeFont.setBold(true);
    for (int i = 0; i < 9; ++i) {
        auto* label =
            addLabel(frame18_, QString(), QString::fromUtf8(labelCaptions[i]), 120, 75 + 200 * i, 660, 195);
        label58_.add(i, label);
        label->setFont(typeFont);
        QPalette pal = label->palette();
        // Greyed like the other labels while the panel is locked.
        for (auto group : {QPalette::Active, QPalette::Inactive})
            pal.setColor(group, QPalette::WindowText, examTypeColour(labelTypes[i]).darker(115));
        label->setPalette(pal);
    }
    label58_.connectEach(&NavLabel::clicked,
                         [this, labelTypes](int index) { switchExamType(labelTypes[index]); });

    auto* line1 = new QFrame(frame18_);
    line1->setFrameShape(QFrame::VLine);
    line1->setFrameShadow(QFrame::Sunken);
    ui::placeTwips(line1, 810, 90, 30, PanelHeight - 180);

    // The work areas of the checked exam type: icons with their captions under them.
    struct IconItem
    {
        const char* image;
        const char* label;
        const char* kind;
        const char* caption;
        const char* status;
    };
    const IconItem icons[] = {
        {"Image23", "Label46", "key", "Cevap", "Cevap Anahtarları"},
        {"Image22", "Label48", "constants", "Sabit", "Sabitler"},
        {"Image21", "Label54", "reader", "Optik Okuyucu", "Optik Okuyucu"},
        {"Image25", "Label55", "check", "Kontrol", "Kontrol"},
        {"Image26", "Label56", "evaluate", "Değer lendirme", "Değerlendirme"},
        {"Image27", "Label57", "lists", "Listeler", "Karne ve Listeler"},
    };
    const std::function<void()> iconActions[] = {
        [this] { openWorkArea(opener::ShowAnswerKeyEditor); },
        [this] { ShowConstantsForm(); },
        [this] { RunOpticalReaderProgram(); },
        [this] { openWorkArea(opener::ShowSheetCheck); },
        [this] { openWorkArea(opener::EvaluateCurrentExam); },
        [this] { openWorkArea(opener::ShowLists); },
    };
    for (int i = 0; i < 6; ++i) {
        const int left = 870 + 870 * (i % 3);
        const int top = 90 + 930 * (i / 3);
        auto* icon =
            addIcon(frame18_, QString::fromLatin1(icons[i].image), QString::fromLatin1(icons[i].kind),
                    QString::fromUtf8(icons[i].status), left + 195, top);
        // Two lines where a caption needs them ("Değer lendirme" breaks at its blank).
        auto* label = addLabel(frame18_, QString::fromLatin1(icons[i].label),
                               QString::fromUtf8(icons[i].caption), left, top + 500, 870, 420);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWordWrap(true);
        connect(icon, &NavIcon::clicked, this, iconActions[i]);
        ui::makeCaptionOf(label, icon);
    }

    auto* line2 = new QFrame(frame18_);
    line2->setFrameShape(QFrame::VLine);
    line2->setFrameShadow(QFrame::Sunken);
    ui::placeTwips(line2, 3510, 90, 30, PanelHeight - 180);

    // The other work areas in three columns: the current exam's results, students
    // and topics, exam files and settings.
    struct TextItem
    {
        const char* name;
        int index; // element of Label50, or -1
        const char* caption;
        std::function<void()> action;
    };
    const TextItem items[] = {
        {"Label51", -1, "&Detaylı Karne", [this] { openWorkArea(opener::ShowDetailedReportCard); }},
        {"Label53", -1, "&Puan Hesabı", [this] { openWorkArea(opener::ShowScoreCalculator); }},
        {"Label52", -1, "&Soru Analizleri", [this] { showQuestionAnalysisPane(); }},
        {"Label50", 0, "Grafik ve Diğer Listeler", [this] { showGraphsPane(); }},
        {"Label50", 1, "e-Posta gönderimi",
         [this] {
             if (state_->exam(ExamType::Fen).hasExamNo())
                 openWorkArea(opener::ePosta);
             else
                 ui::msgBox(this, QStringLiteral("Sınav no girilmedi"));
         }},
        {"Label50", 2, "Öğrenci Bilgi Girişi", [this] { openWorkArea(opener::frmDatabase); }},
        {"Label38", -1, "Öğrenci &Aktar",
         [this] {
             prepareStudentTransfer();
             ShowStudentTransfer();
         }},
        {"Label9", -1, "&Grup Bilgi Girişi", [this] { ShowGroupEditor(); }},
        {"Label15", -1, "K&onu Maddeleri Kod Girişi", [this] { ShowTopicCodeEditor(); }},
        {"Label40", -1, "K&onu Madde Girişi", [this] { ShowTopicEntry(); }},
        {"Label21", -1, "Genel Sa&bitler",
         [this] {
             themeBeforeSettings_ = state_->settings.ThemeName;
             ShowGeneralSettings();
         }},
        {"Label19", -1, "Sınav &No Değiştir", [this] { openWorkArea(opener::RefreshExamPicker); }},
        {"Label20", -1, "Sına&v Sil", [this] { openWorkArea(opener::DeleteExam); }},
        {"Label17", -1, "Dosya Dü&zenleme", [this] { openWorkArea(opener::CompactAndBackUp); }},
        {"Label18", -1, "&Yedekten Geri Yükle", [this] { openWorkArea(opener::RestoreBackup); }},
    };
    const int columnLeft[] = {3600, 5730, 8130};
    const int columnWidth[] = {2130, 2400, 1920};
    for (int i = 0; i < 15; ++i) {
        const TextItem& item = items[i];
        const int top = 120 + 360 * (i % 5);
        auto* label = addLabel(frame18_, QString(), QString::fromUtf8(item.caption), columnLeft[i / 5], top,
                               columnWidth[i / 5], 300);
        if (item.index >= 0)
            label50_.add(item.index, label);
        else
            label->setObjectName(QString::fromLatin1(item.name));
        connect(label, &NavLabel::clicked, this, item.action);
    }
}

void Ana::buildSidePanel()
{
    frame20_ = ui::named(new NavPanel(client_), QStringLiteral("Frame20"));
    frame20_->setFrameShape(QFrame::Panel);
    frame20_->setFrameShadow(QFrame::Raised);
    ui::placeTwips(frame20_, CommandPanelWidth, 0, SidePanelWidth, PanelHeight);
    ui::setBackColour(frame20_, ui::vbColour(ButtonFace));
    connect(frame20_, &NavPanel::backgroundHovered, this, [this] { setStatusText(QString()); });

    frame25_ = ui::named(new QFrame(frame20_), QStringLiteral("Frame25"));
    ui::placeTwips(frame25_, 0, 0, 2655, 975);
    combo15_ = ui::named(new QComboBox(frame25_), QStringLiteral("Combo15"));
    combo15_->addItems(themeNames());
    combo15_->setCurrentIndex(-1);
    ui::placeTwips(combo15_, 120, 360, 2415, 315);
    connect(combo15_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            applyThemeChoice(combo15_->itemText(index));
    });

    struct SideItem
    {
        const char* image;
        const char* kind;
        const char* status; // nullptr: the icon neither sets nor clears the status text
        const char* caption;
        std::function<void()> action;
    };
    const SideItem items[] = {
        {"Image17", "exit", "Çıkış", "Çıkış", [this] { EndProgram(); }},
        {"Image18", "info", nullptr, "Bilgi", [this] { showBilgi(); }},
        {"Image24", "guide", nullptr, "Rehberlik", [this] { openWorkArea(opener::RehAna); }},
    };
    for (int i = 0; i < 3; ++i) {
        const SideItem& item = items[i];
        const int left = 60 + 880 * i;
        auto* icon = addIcon(frame20_, QString::fromLatin1(item.image), QString::fromLatin1(item.kind),
                             item.status ? QString::fromUtf8(item.status) : QString(), left + 200, 1020);
        auto* label = addLabel(frame20_, QString(), QString::fromUtf8(item.caption), left, 1530, 880, 240);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label45_.add(i, label);
        connect(icon, &NavIcon::clicked, this, item.action);
        ui::makeCaptionOf(label, icon);
    }
}

void Ana::buildPanes()
{
    // "Soru Analizleri": its buttons hide the pane, then start their analysis.
    auto* frame21 =
        ui::named(new QGroupBox(QStringLiteral("Soru Analizleri"), client_), QStringLiteral("Frame21"));
    frame21_ = frame21;
    ui::placeTwips(frame21, 0, WorkAreaTop, 3975, 3255);
    ui::setBackColour(frame21, ui::vbColour(ButtonFace));
    auto paneButton = [this](QWidget* pane, const QString& caption, int left, int top, int width,
                             const QString& target) {
        auto* button = new QPushButton(caption, pane);
        ui::placeTwips(button, left, top, width, 375);
        connect(button, &QPushButton::clicked, this, [this, pane, target] {
            pane->hide();
            if (!target.isEmpty())
                openWorkArea(target);
        });
        return button;
    };
    paneButton(frame21, QStringLiteral("Genel"), 240, 360, 1695, opener::StartGeneralQuestionAnalysis)
        ->setObjectName(QStringLiteral("Command71"));
    paneButton(frame21, QStringLiteral("Grup"), 240, 840, 1695, opener::StartGroupQuestionAnalysis)
        ->setObjectName(QStringLiteral("Command72"));
    paneButton(frame21, QStringLiteral("Öğrenci"), 240, 1320, 1695, opener::StartStudentQuestionAnalysis)
        ->setObjectName(QStringLiteral("Command73"));
    command74_.add(0, paneButton(frame21, QStringLiteral("Karışık Genel"), 2040, 360, 1695,
                                 opener::RunMixedBookletAnalysis));
    command74_.add(1, paneButton(frame21, QStringLiteral("Karışık Grup"), 2040, 840, 1695,
                                 opener::RunMixedBookletAnalysisByGroup));
    auto* sortLabel = new NavLabel(QStringLiteral("Sıralama"), frame21); // no action of its own
    label50_.add(3, sortLabel);
    ui::placeTwips(sortLabel, 2040, 1320, 1695, 240);
    auto* booklet = ui::named(new QComboBox(frame21), QStringLiteral("Combo6(1)"));
    booklet->addItems({"A", "B", "C", "D", "E"});
    // The booklet of the mixed-booklet analyses belongs to the exam: A for a new one.
    resetOnExamConfirmed(*events_, booklet, QStringLiteral("A"));
    connect(booklet, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { state_->analysis.MixedBookletOrder = text; });
    ui::placeTwips(booklet, 2040, 1590, 1695, 315);
    paneButton(frame21, QStringLiteral("Kapat"), 1140, 2640, 1695, QString())
        ->setObjectName(QStringLiteral("Command81"));
    frame21->hide();

    // "Grafik ve Diğer Listeler".
    auto* frame22 = ui::named(new QGroupBox(QStringLiteral("Grafik ve Diğer Listeler"), client_),
                              QStringLiteral("Frame22"));
    frame22_ = frame22;
    ui::placeTwips(frame22, 0, WorkAreaTop, 5175, 3735);
    ui::setBackColour(frame22, ui::vbColour(ButtonFace));
    const int width = 4695;
    command76_.add(0, paneButton(frame22, QStringLiteral("Puanlara Göre Karşılaştırmalı Grup &Grafiği"), 240,
                                 360, width, opener::pugrgraf));
    command76_.add(1, paneButton(frame22, QStringLiteral("Derslere Göre Karşılaştırmalı Gru&p Grafiği"), 240,
                                 780, width, opener::degrgraf));
    command76_.add(2, paneButton(frame22, QStringLiteral("Sı&navlara Göre Grup-Ders Grafiği"), 240, 1200,
                                 width, opener::DersGraf));
    paneButton(frame22, QStringLiteral("Grup Bazında Tüm Sınavlar Listesi"), 240, 1620, width,
               opener::grbbaz_tum)
        ->setObjectName(QStringLiteral("Command77"));
    paneButton(frame22, QStringLiteral("Öğrenci &Bazında Tüm Sınavlar Listesi"), 240, 2040, width,
               opener::ogrbaztum)
        ->setObjectName(QStringLiteral("Command78"));
    paneButton(frame22, QStringLiteral("Belli Bir Soruyu &Yapamayan Öğrenciler"), 240, 2460, width,
               opener::PrepareFailedQuestionChoice)
        ->setObjectName(QStringLiteral("Command79"));
    paneButton(frame22, QStringLiteral("Kapat"), 1740, 3120, 1695, QString())
        ->setObjectName(QStringLiteral("Command80"));
    frame22->hide();
}

void Ana::buildStatusStrip()
{
    picture1_ = ui::named(new QFrame(client_), QStringLiteral("Picture1"));
    picture1_->setFrameShape(QFrame::Panel);
    picture1_->setFrameShadow(QFrame::Sunken);
    ui::setBackColour(picture1_, ui::vbColour(ButtonFace));
    staLabel_ = ui::named(new QLabel(picture1_), QStringLiteral("staLabel"));
    staLabel_->setTextFormat(Qt::PlainText);
    staLabel_->setGeometry(twips(120), twips(60), 600, twips(255));
}

// ---------------------------------------------------------------- activation

void Ana::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (ilkGecis_ && !firstActivationQueued_) {
        firstActivationQueued_ = true;
        QTimer::singleShot(0, this, &Ana::firstActivation);
    }
}

void Ana::firstActivation()
{
    if (!ilkGecis_)
        return;
    ilkGecis_ = false;
    setThemeText(state_->settings.ThemeName);
    switchExamType(startExamType(state_->settings.StartExamType));
}

// ---------------------------------------------------------------- exam types

QAction* Ana::examTypeAction(ExamType type) const
{
    const auto it = examActions_.find(type);
    return it == examActions_.end() ? nullptr : it->second;
}

void Ana::switchExamType(ExamType type)
{
    if (type == ExamType::None)
        return;
    const bool fenVariant = type == ExamType::Fen;

    // The check mark is the store of the current exam type.
    state_->checkedExamType = type;
    for (const auto& [itemType, action] : examActions_)
        action->setChecked(itemType == type);
    if (const int lys = lysNumber(type))
        state_->exams.CurrentLysNo = lys;

    ExamCaption();
    // The window's own colour; the panes and buttons on it keep theirs.
    QPalette palette = client_->palette();
    palette.setColor(QPalette::Window, examTypeColour(type));
    client_->setPalette(palette);

    grbbazTum_->setEnabled(info(type).allExamsLists);
    ogrbaztum_->setEnabled(info(type).allExamsLists);
    if (fenVariant) {
        if (auto* command73 = ui::control(this, QStringLiteral("Command73")))
            command73->setEnabled(true);
    }
    staLabel_->update();

    ArrangeMainWindow();

    if (!state_->exam(type).hasExamNo())
        runOpener(opener::FillExamPicker);
    else
        hideExamPicker();

    if (!fenVariant)
        setAvailability(type);
    update();
    if (!fenVariant)
        RefreshFramesAndButtons();
}

void Ana::setAvailability(ExamType type)
{
    const NavigationAvailability& table = info(type).navigation;
    const QStringList& names = switchedControlNames();
    for (int i = 0; i < names.size(); ++i) {
        if (table[i] == Availability::Kept)
            continue;
        if (auto* widget = ui::control(this, names[i]))
            widget->setEnabled(table[i] == Availability::On);
    }
}

void Ana::hideExamPicker()
{
    if (QWidget* picker = pane(WorkPane::ExamPicker))
        picker->hide();
}

void Ana::ExamCaption()
{
    setWindowTitle(app::ExamCaption(*state_));
}

// ---------------------------------------------------------------- layout

void Ana::registerPane(WorkPane role, QWidget* pane, const ui::ControlArray<QLineEdit>* keyBoxes)
{
    panes_[role] = {pane, keyBoxes};
}

QWidget* Ana::pane(WorkPane role) const
{
    const auto it = panes_.find(role);
    return it == panes_.end() ? nullptr : it->second.pane.data();
}

bool Ana::isPaneVisible(WorkPane role) const
{
    const QWidget* widget = pane(role);
    return widget && widget->isVisibleTo(const_cast<Ana*>(this));
}

void Ana::ArrangeMainWindow()
{
    const int top = twips(WorkAreaTop - BackgroundAbovePanes);

    const QString& picture = info(state_->checkedExamType).backgroundPicture;
    if (!picture.isEmpty()) {
        // Read through QImage: QPixmap::load would serve a cached copy of a file
        // replaced within the same second with one of the same size.
        QImage image;
        const QString path = QDir(state_->programFolder).filePath(picture);
        if (image.load(path))
            image14_->setPixmap(QPixmap::fromImage(image));
        else
            image14_->clear();
    }

    // The background reaches from above the work area down to the status strip and
    // across the whole window; a size that would come out negative is refused.
    QRect background = image14_->geometry();
    background.moveTo(0, top);
    const int height = client_->height() - top - twips(StatusHeight);
    if (height >= 0)
        background.setHeight(height);
    background.setWidth(client_->width());
    image14_->setGeometry(background);

    const int sideWidth = client_->width() - twips(CommandPanelWidth);
    if (sideWidth >= 0)
        frame20_->resize(sideWidth, frame20_->height());

    image14_->show();
    image14_->lower();

    RefreshFramesAndButtons();

    if (isPaneVisible(WorkPane::ExamPicker))
        runOpener(opener::RefreshExamPicker);
    if (isPaneVisible(WorkPane::OssLists))
        runOpener(opener::ShowLists);
    if (isPaneVisible(WorkPane::DbsLists))
        runOpener(opener::ShowLists);
}

void Ana::RefreshFramesAndButtons()
{
    const auto children = findChildren<QWidget*>();
    for (QWidget* widget : children) {
        const QString prefix = widget->objectName().left(5);
        if ((prefix == QLatin1String("Frame") || prefix == QLatin1String("Comma")) && !widget->isHidden())
            widget->update();
    }
}

bool Ana::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == client_ && event->type() == QEvent::Resize) {
        // The status strip stays docked to the bottom.
        picture1_->setGeometry(0, client_->height() - twips(StatusHeight), client_->width(),
                               twips(StatusHeight));
        staLabel_->resize(std::max(0, client_->width() - twips(240)), staLabel_->height());
        if (!ilkGecis_)
            ArrangeMainWindow();
    }
    return QMainWindow::eventFilter(watched, event);
}

void Ana::setStatusText(const QString& text)
{
    staLabel_->setText(text);
    staLabel_->repaint();
}

void Ana::showPane(QWidget* pane, int left)
{
    if (!pane)
        return;
    if (pane->parentWidget() != client_)
        pane->setParent(client_);
    pane->move(twips(left), twips(WorkAreaTop));
    pane->show();
    pane->raise();
}

// ---------------------------------------------------------------- panels

void Ana::LockMainPanels()
{
    panelLock_->lock();
}

void Ana::UnlockMainPanels()
{
    panelLock_->unlock();
}

// ---------------------------------------------------------------- openers

void Ana::ShowConstantsForm()
{
    setStatusText(QString());
    const QString& window = info(state_->checkedExamType).constantsOpener;
    if (window.isEmpty() || !state_->currentExam().hasExamNo())
        return;
    if (!openers_->has(window)) {
        ui::msgBox(this, NotReadyText);
        return;
    }
    // The constants window unlocks the panels when it closes.
    LockMainPanels();
    runOpener(window);
}

void Ana::ShowTopicEntry()
{
    setStatusText(QString());
    const QString& window = info(state_->checkedExamType).topicEntryOpener;
    if (window.isEmpty())
        return;
    if (!state_->currentExam().hasExamNo()) {
        ui::msgBox(this, QStringLiteral("Sınav no girilmedi"));
        return;
    }
    if (!openers_->has(window)) {
        ui::msgBox(this, NotReadyText);
        return;
    }
    LockMainPanels();
    runOpener(window);
}

void Ana::ShowTopicCodeEditor()
{
    const QString& window = info(state_->checkedExamType).topicCodeOpener;
    if (!window.isEmpty())
        openWorkArea(window);
}

void Ana::ShowGroupEditor()
{
    openWorkArea(opener::frmGruplar);
}

void Ana::ShowGeneralSettings()
{
    openWorkArea(opener::GenSabit);
}

void Ana::ShowStudentTransfer()
{
    openWorkArea(opener::transfer);
}

void Ana::prepareStudentTransfer()
{
    state_->students.TransferToDbs = 0;
    if (state_->isChecked(ExamType::Sbs)) {
        state_->students.TransferToDbs = 0;
        state_->students.TransferNumberWidth = 5;
    } else if (state_->isChecked(ExamType::Dbs)) {
        state_->students.TransferToDbs = 1;
        state_->students.TransferNumberWidth = state_->settings.StudentNoLength;
    } else {
        // Other exam types keep the SBS register's five-digit numbers; a width of 0
        // would empty every number.
        state_->students.TransferNumberWidth = 5;
    }
}

void Ana::showQuestionAnalysisPane()
{
    showPane(frame21_, 0);
}

void Ana::showGraphsPane()
{
    const bool ygs = state_->isChecked(ExamType::Ygs);
    const bool dbs = !ygs && state_->isChecked(ExamType::Dbs);
    command76_[2]->setEnabled(!dbs);
    command76_[1]->setEnabled(!dbs);
    command76_[0]->setEnabled(true);
    ui::control(frame22_, QStringLiteral("Command77"))->setEnabled(!dbs);
    ui::control(frame22_, QStringLiteral("Command78"))->setEnabled(true);
    ui::control(frame22_, QStringLiteral("Command79"))->setEnabled(!ygs);
    showPane(frame22_, 0);
}

void Ana::showBilgi()
{
    Bilgi window(this);
    window.exec();
}

void Ana::RunOpticalReaderProgram()
{
    setStatusText(QString());
    const QDir folder(state_->programFolder.isEmpty() ? QDir::currentPath() : state_->programFolder);
    for (const QString& name : {QStringLiteral("lavrin.exe"), QStringLiteral("lavrin")}) {
        const QFileInfo program(folder.filePath(name));
        if (program.isFile() && program.isExecutable() &&
            QProcess::startDetached(program.absoluteFilePath(), {}, folder.absolutePath()))
            return;
    }
    ui::msgBox(this, QStringLiteral("Optik Okuyucu Programı bulunamadı."));
}

void Ana::setQuitHandler(std::function<void()> quit)
{
    quit_ = std::move(quit);
}

bool Ana::finishOssCheck()
{
    // The ÖSS sheet check writes its data file back first; it may ask to stay open.
    QWidget* check = pane(WorkPane::OssCheck);
    return !check || !check->isVisible() || check->close();
}

bool Ana::afterTask(void (Ana::*then)())
{
    if (!panelLock_->isTaskRunning())
        return false;
    if (!afterTask_)
        afterTask_ = then;
    panelLock_->requestStop();
    return true;
}

void Ana::closeDatabases()
{
    // The program quits some other way than through its ends: the windows that write
    // the user's work close first, unasked, as at the session's end.
    refuseQuestions();
    sessionEndWindows_.closeAll();
    state_->closeAll();
}

void Ana::refuseQuestions()
{
    if (std::exchange(refusing_, true))
        return;
    ui::Dialogs::beginRefusal();
}

void Ana::closeAtSessionEnd(QWidget* window, SessionEndClose close)
{
    sessionEndWindows_.add(window, std::move(close));
}

void Ana::EndProgram()
{
    // A long task under way (it lets events through, which is how this call came) reads
    // the databases: it is asked to stop, and the program ends once it has.
    if (afterTask(&Ana::EndProgram))
        return;
    // Nothing is left half-written: the ÖSS sheet check writes its data file back, then
    // every recordset and both databases are closed before the program ends; other
    // open windows are not asked.
    if (!finishOssCheck())
        return;
    ended_ = true;
    state_->closeAll();
    if (quit_)
        quit_();
}

void Ana::endSession()
{
    sessionEnding_ = true;
    if (ended_) { // all done but the window
        close();
        return;
    }
    // As in EndProgram: a long task under way stops first.
    if (afterTask(&Ana::endSession))
        return;
    refuseQuestions();
    // A box the refusal closed returns to its caller, which is under this call when the
    // request came while the box was up: the windows close once it has gone on. Should
    // one stay, the session ends regardless after a few seconds.
    constexpr qint64 LongestWait = 5000; // ms
    if (ui::Dialogs::hasOnScreen()) {
        if (!sessionEndWait_.isValid())
            sessionEndWait_.start();
        if (!sessionEndWait_.hasExpired(LongestWait)) {
            QTimer::singleShot(10, this, &Ana::endSession);
            return;
        }
    }
    // Each window writes the user's work as its own close would; one it can't write is
    // closed without writing, as every question is now refused.
    sessionEndWindows_.closeAll();
    ended_ = true;
    state_->closeAll();
    close();
    if (quit_)
        quit_();
}

void Ana::closeEvent(QCloseEvent* event)
{
    // The close box is refused: the program ends through "Çıkış". A desktop
    // logout or shutdown ends the session, and the window closes with it.
    if (sessionEnding_ && !ended_)
        endSession();
    if (ended_)
        event->accept();
    else
        event->ignore();
}

// ---------------------------------------------------------------- themes

void Ana::setThemeText(const QString& name)
{
    const int index = combo15_->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return;
    combo15_->setCurrentIndex(index);
    applyThemeChoice(name);
}

void Ana::applyThemeChoice(const QString& theme)
{
    const QString folder = state_->programFolder.isEmpty() ? QDir::currentPath() : state_->programFolder;
    copyThemePictures(folder, theme);
    if (!ilkGecis_)
        ArrangeMainWindow();
}

void Ana::generalSettingsClosed()
{
    if (themeBeforeSettings_ != state_->settings.ThemeName)
        setThemeText(state_->settings.ThemeName);
    themeBeforeSettings_ = state_->settings.ThemeName;
}

} // namespace kuta::app
