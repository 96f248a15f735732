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

// The topic list is read once, when the window opens. build() creates combo2_ before its index is
// set, and the booklet box combo3_ is made through addBookletBox.
TopicEntryForm::TopicEntryForm(app::AppState& state, const EntryMember& member, QWidget* parent)
    : EntryWindow(state, member, parent)
{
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
    addBookletBox(660 + kColumnStep, 240);
    connect(combo2_, &QComboBox::activated, this, [this](int i) { chooseSubject(combo2_->itemText(i)); });

    ui::ControlArray<QLabel> numbers(QStringLiteral("Label2"));
    for (int k = 0; k < member_.questions; ++k) {
        // Questions fill the first column, then the second. With 20 rows, question 23 (k = 22)
        // goes to column 1, row 2: left 4320, top 1410.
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
    // The booklet box comes last in the tab order, after the final question box.
    setTabOrder(previous, combo3_);

    // Commands start 180 twips below the last question row.
    const int commandsTop = kRowTop + kRowStep * member_.rows + 180;
    addCommands(
        {{240, commandsTop}, {2880, commandsTop}, {5520, commandsTop}, {240, commandsTop + 600}, 2400});
    // Hidden until some box has a choice; refreshSaveImage shows it.
    image8_->hide();
    auto* hint = ui::named(
        new QLabel(QStringLiteral("İPUCU : TAB tuşunu kullanarak daha pratik bilgi girişi yapabilirsiniz"),
                   this),
        QStringLiteral("Label3"));
    ui::placeTwips(hint, 240, commandsTop + 900, 7800, 255);
    // The width covers two question columns: the second column's left, the number's 420 twips, the
    // box and a 240 margin.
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
    // Only the topics of the subject now chosen are offered; every box is refilled with them
    // before the stored topics are shown.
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
    // The map's codes for the current subject, one optional code per question.
    const MapColumnLoad load = loadColumn(combo2_->currentText());
    // A map without rows (a new exam) leaves the boxes as they are.
    for (int k = 0; k < member_.questions; ++k)
        if (load.codes[size_t(k)])
            chooseCode(box(k), *load.codes[size_t(k)]);
    // The stored state becomes the saved one once the stored topics are shown.
    markSaved();
}

void TopicEntryForm::refreshSaveImage()
{
    // Any box with a choice clears label4_ and shows the save picture; with none chosen the
    // picture is hidden.
    bool any = false;
    for (QComboBox* box : boxes_.widgets())
        any = any || box->currentIndex() >= 0;
    if (any)
        label4_->clear();
    image8_->setVisible(any);
}

QStringList TopicEntryForm::enteredCodes() const
{
    QStringList codes;
    // One code per box, in question order, so the list lines up with the map's question positions.
    for (QComboBox* box : boxes_.widgets())
        codes << chosenCode(box);
    return codes;
}

bool TopicEntryForm::save()
{
    return saveColumn(combo2_->currentText(), enteredCodes());
}

void TopicEntryForm::clearBoxes()
{
    // The map is not touched until the next save, which then stores blanks.
    for (QComboBox* box : boxes_.widgets())
        box->setCurrentIndex(-1);
}

bool TopicEntryForm::eventFilter(QObject* watched, QEvent* event)
{
    // A command key in a question box is swallowed; any other widget's events go straight on.
    const int k = boxes_.indexOf(watched);
    if (k >= 0 && commandKey(event))
        return true;
    if (k < 0)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        // On entering a question, the question above's topic replaces whatever the box held, but
        // only when that question has one; question 5 thus takes question 4's topic.
        if (!entersBox(event))
            break;
        refreshSaveImage();
        // The topic of the question above is carried on.
        if (k > 0 && box(k - 1)->currentIndex() >= 0)
            chooseCode(box(k), chosenCode(box(k - 1)));
        break;
    case QEvent::FocusOut: refreshSaveImage(); break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // The space bar empties the box and refreshes the save picture; the event then stops here.
        if (spaceEmptiesBox(event, box(k), [this] { refreshSaveImage(); }))
            return true;
        if (event->type() == QEvent::KeyRelease)
            refreshSaveImage();
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kuta::topics
