// The question-topic entry window of Fen/SBS and YGS exams.
#include "topics/topicentryform.h"

#include "app/anawidgets.h"
#include "platform/ui/geometry.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>

namespace kuta::topics {

namespace {

// Twips of the question rows: a number, then its box; two columns side by side.
constexpr int kRowTop = 720, kRowStep = 345, kColumnStep = 4080, kBoxWidth = 3255;

} // namespace

TopicEntryForm::TopicEntryForm(app::AppState& state, const EntryMember& member, QWidget* parent)
    : QWidget(parent, Qt::Window), state_(state), member_(member), boxes_(QStringLiteral("Combo1"))
{
    setObjectName(member.formName);
    setWindowTitle(member.caption);
    setAttribute(Qt::WA_DeleteOnClose);
    topics_ = readTopicList(entryDatabase(state_, member_), member_.codeList);
    build();
    // The first showing: "Türkçe", booklet "A", the lists and the stored topics.
    combo2_->setCurrentIndex(0);
    combo3_->setCurrentIndex(0);
    fillSubjectTopicLists();
}

TopicEntryForm::~TopicEntryForm() = default;

void TopicEntryForm::build()
{
    combo2_ = ui::named(new QComboBox(this), QStringLiteral("Combo2"));
    combo2_->addItems(member_.subjects);
    ui::placeTwips(combo2_, 660, 240, 1935, 315);
    combo3_ = ui::named(new QComboBox(this), QStringLiteral("Combo3"));
    combo3_->addItems(member_.booklets);
    ui::placeTwips(combo3_, 660 + kColumnStep, 240, 735, 315);
    connect(combo2_, &QComboBox::activated, this, [this](int i) { chooseSubject(combo2_->itemText(i)); });
    connect(combo3_, &QComboBox::activated, this, [this](int i) { chooseBooklet(combo3_->itemText(i)); });

    ui::ControlArray<QLabel> numbers(QStringLiteral("Label2"));
    for (int k = 0; k < member_.questions; ++k) {
        const int column = k / member_.rows, row = k % member_.rows;
        const int left = 240 + kColumnStep * column, top = kRowTop + kRowStep * row;
        auto* number = numbers.add(k, new QLabel(QString::number(k + 1), this));
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ui::placeTwips(number, left, top, 315, 315);
        auto* box = boxes_.add(k, new QComboBox(this));
        ui::placeTwips(box, left + 420, top, kBoxWidth, 315);
        box->installEventFilter(this);
        connect(box, &QComboBox::activated, this, [this] { refreshSaveImage(); });
    }
    // Tab order: the subject box, the questions in order, the booklet box.
    QWidget* previous = combo2_;
    for (QComboBox* box : boxes_.widgets()) {
        setTabOrder(previous, box);
        previous = box;
    }
    setTabOrder(previous, combo3_);

    const int commandsTop = kRowTop + kRowStep * member_.rows + 180;
    image8_ =
        addEntryCommand(this, 8, QStringLiteral("save"), QStringLiteral("Kaydet (F2)"), 240, commandsTop);
    addEntryCommand(this, 9, QStringLiteral("clear"), QStringLiteral("Temizle (Esc)"), 2880, commandsTop);
    addEntryCommand(this, 1, QStringLiteral("exit"), QStringLiteral("Çıkış (F10)"), 5520, commandsTop);
    image8_->hide();
    connect(static_cast<app::NavIcon*>(image8_), &app::NavIcon::clicked, this, [this] { save(); });
    connect(ui::control<app::NavIcon>(this, QStringLiteral("Image9")), &app::NavIcon::clicked, this,
            &TopicEntryForm::clearBoxes);
    connect(ui::control<app::NavIcon>(this, QStringLiteral("Image1")), &app::NavIcon::clicked, this,
            &QWidget::close);
    label4_ = ui::named(new QLabel(this), QStringLiteral("Label4"));
    ui::placeTwips(label4_, 240, commandsTop + 600, 2400, 255);
    auto* hint = ui::named(
        new QLabel(QStringLiteral("İPUCU : TAB tuşunu kullanarak daha pratik bilgi girişi yapabilirsiniz"),
                   this),
        QStringLiteral("Label3"));
    ui::placeTwips(hint, 240, commandsTop + 900, 7800, 255);
    setFixedSize(ui::twipsSize(240 + kColumnStep + 420 + kBoxWidth + 240, commandsTop + 1380));
}

void TopicEntryForm::chooseSubject(const QString& subject)
{
    combo2_->setCurrentText(subject);
    fillSubjectTopicLists();
}

void TopicEntryForm::chooseBooklet(const QString& booklet)
{
    combo3_->setCurrentText(booklet);
    showStoredTopics();
}

void TopicEntryForm::fillSubjectTopicLists()
{
    std::vector<TopicChoice> ofSubject;
    for (const TopicChoice& t : topics_)
        if (t.subject == combo2_->currentText())
            ofSubject.push_back(t);
    for (QComboBox* box : boxes_.widgets())
        fillTopicBox(box, ofSubject);
    showStoredTopics();
}

void TopicEntryForm::showStoredTopics()
{
    const QString column = mapColumnFor(member_.columns, combo2_->currentText(), combo3_->currentText());
    const MapColumnLoad load = loadTopicColumn(entryDatabase(state_, member_), mapTableName(state_, member_),
                                               state_.exam(member_.type).examNo, column, member_.questions);
    // A map without rows (a new exam) leaves the boxes as they are.
    for (int k = 0; k < member_.questions; ++k)
        if (load.codes[size_t(k)])
            chooseCode(box(k), *load.codes[size_t(k)]);
}

void TopicEntryForm::refreshSaveImage()
{
    bool any = false;
    for (QComboBox* box : boxes_.widgets())
        any = any || box->currentIndex() >= 0;
    if (any)
        label4_->clear();
    image8_->setVisible(any);
}

bool TopicEntryForm::save()
{
    QStringList codes;
    for (QComboBox* box : boxes_.widgets())
        codes << chosenCode(box);
    const QString column = mapColumnFor(member_.columns, combo2_->currentText(), combo3_->currentText());
    if (!saveColumnAndSay(this, state_, member_, column, codes))
        return false;
    image8_->hide();
    label4_->setText(QStringLiteral("Kaydedildi"));
    return true;
}

void TopicEntryForm::clearBoxes()
{
    // The map is not touched until the next save, which then stores blanks.
    for (QComboBox* box : boxes_.widgets())
        box->setCurrentIndex(-1);
}

bool TopicEntryForm::eventFilter(QObject* watched, QEvent* event)
{
    const int k = boxes_.indexOf(watched);
    if (k < 0)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        refreshSaveImage();
        // The topic of the question above is carried on.
        if (k > 0 && box(k - 1)->currentIndex() >= 0)
            chooseCode(box(k), chosenCode(box(k - 1)));
        break;
    case QEvent::FocusOut: refreshSaveImage(); break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
            // The space bar empties the box; it opens no list.
            if (event->type() == QEvent::KeyRelease) {
                box(k)->setCurrentIndex(-1);
                refreshSaveImage();
            }
            return true;
        }
        if (event->type() == QEvent::KeyRelease)
            refreshSaveImage();
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void TopicEntryForm::closeEvent(QCloseEvent* event)
{
    panels_.reset();
    QWidget::closeEvent(event);
}

} // namespace kuta::topics
