// The question-topic entry window of DBS exams.
#include "topics/dbstopicentryform.h"

#include "app/anawidgets.h"
#include "platform/ui/geometry.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>

namespace kuta::topics {

namespace {

// Twips: the first row's top, the step between rows, and the left edge and width of the boxes.
constexpr int kRowTop = 720, kRowStep = 345, kBoxLeft = 840, kBoxWidth = 3255;

} // namespace

// codes_ has questions + 1 entries so that question q is stored at index q; index 0 is unused.
DbsTopicEntryForm::DbsTopicEntryForm(app::AppState& state, QWidget* parent)
    : EntryWindow(state, konuDbsMember(), parent), codes_(size_t(konuDbsMember().questions + 1)),
      numbers_(QStringLiteral("Label2"))
{
    // build creates boxes_ before the topic list fills them; the booklet box starts at its first
    // entry, and then that booklet's codes are loaded.
    build();
    topics_ = readTopicList(entryDatabase(state_, member_), member_.codeList);
    for (QComboBox* box : boxes_.widgets())
        fillTopicBox(box, topics_);
    combo3_->setCurrentIndex(0);
    loadBookletTopics();
}

DbsTopicEntryForm::~DbsTopicEntryForm() = default;

void DbsTopicEntryForm::build()
{
    addBookletBox(kBoxLeft, 240);

    for (int j = 0; j < member_.rows; ++j) {
        const int top = kRowTop + kRowStep * j;
        auto* number = numbers_.add(j, new QLabel(this));
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ui::placeTwips(number, 240, top, 495, 315);
        auto* box = boxes_.add(j, new QComboBox(this));
        ui::placeTwips(box, kBoxLeft, top, kBoxWidth, 315);
        box->installEventFilter(this);
        // Only a choice the user makes (activated) stores the code, not a programmatic change.
        connect(box, &QComboBox::activated, this, [this, j] { store(j); });
    }
    scroll_ = ui::named(new QScrollBar(Qt::Vertical, this), QStringLiteral("VScroll1"));
    ui::placeTwips(scroll_, kBoxLeft + kBoxWidth + 60, kRowTop, 255, kRowStep * member_.rows - 30);
    // The value is the first question shown. With 40 questions and 10 rows, the range is 1 to 31
    // and the last view shows 31 to 40.
    scroll_->setRange(1, member_.questions - member_.rows + 1);
    scroll_->setPageStep(member_.rows);
    scroll_->setSingleStep(1);
    scroll_->setFocusPolicy(Qt::TabFocus);
    scroll_->installEventFilter(this);
    connect(scroll_, &QScrollBar::valueChanged, this, [this] { showRows(); });
    // Tab order: the boxes from top to bottom, the scroll bar, the booklet box.
    QWidget* previous = nullptr;
    for (QComboBox* box : boxes_.widgets()) {
        if (previous)
            setTabOrder(previous, box);
        previous = box;
    }
    setTabOrder(previous, scroll_);
    setTabOrder(scroll_, combo3_);

    const int commandsTop = kRowTop + kRowStep * member_.rows + 180;
    addCommands(
        {{240, commandsTop}, {2880, commandsTop}, {240, commandsTop + 600}, {2880, commandsTop + 712}, 1500});
    const QStringList hints{
        QStringLiteral("İPUCU : TAB tuşunu kullanarak daha pratik bilgi girişi yapabilirsiniz"),
        QStringLiteral("İPUCU : BOŞLUK tuşunu kullanarak bulunduğunuz kutuyu temizleyebilirsiniz.")};
    for (int i = 0; i < hints.size(); ++i) {
        auto* hint = ui::named(new QLabel(hints[i], this), ui::arrayName(QStringLiteral("Label3"), i));
        hint->setWordWrap(true);
        ui::placeTwips(hint, 240, commandsTop + 1200 + 510 * i, 4200, 480);
    }
    // The width covers the boxes, the scroll bar and a right margin; the height covers the
    // commands and both hints.
    setFixedSize(ui::twipsSize(kBoxLeft + kBoxWidth + 60 + 255 + 240, commandsTop + 2280));
}

void DbsTopicEntryForm::showRows()
{
    const int first = scroll_->value();
    for (int j = 0; j < member_.rows; ++j) {
        number(j)->setText(QString::number(first + j));
        // Each box shows the stored code of the question beside it; the shown number is what store
        // later reads back.
        chooseCode(box(j), codes_[size_t(first + j)]);
    }
}

void DbsTopicEntryForm::store(int j)
{
    // The question is taken from the row's number label, so row j writes to whichever question it
    // currently shows.
    codes_[size_t(number(j)->text().toInt())] = chosenCode(box(j));
}

void DbsTopicEntryForm::markChanged()
{
    image8_->show();
    label4_->clear();
}

void DbsTopicEntryForm::chooseBooklet(const QString& booklet)
{
    combo3_->setCurrentText(booklet);
    loadBookletTopics();
}

void DbsTopicEntryForm::loadBookletTopics()
{
    // load.codes is 0-based, so question q reads entry q−1 into codes_[q].
    const MapColumnLoad load = loadColumn(QString());
    // A question without a row keeps its topic; a stored code that is not in the list
    // loads as none.
    for (int q = 1; q <= member_.questions; ++q)
        if (const auto& stored = load.codes[size_t(q - 1)])
            codes_[size_t(q)] = listedCode(topics_, *stored);
    showRows();
    // The screen now matches the stored column, so the window is marked saved.
    markSaved();
}

QStringList DbsTopicEntryForm::enteredCodes() const
{
    // Question order 1 to questions; index 0 of codes_ is skipped.
    QStringList codes;
    for (int q = 1; q <= member_.questions; ++q)
        codes << codes_[size_t(q)];
    return codes;
}

bool DbsTopicEntryForm::save()
{
    return saveColumn(QString(), enteredCodes());
}

void DbsTopicEntryForm::clearBoxes()
{
    for (QComboBox* box : boxes_.widgets())
        box->setCurrentIndex(-1);
    std::fill(codes_.begin(), codes_.end(), QString());
}

bool DbsTopicEntryForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scroll_ && event->type() == QEvent::FocusIn) {
        // Tabbing out of the last box: the view moves on by one question and the last
        // box, now showing the next question, takes the focus again.
        scroll_->setValue(std::min(scroll_->value() + 1, scroll_->maximum()));
        box(member_.rows - 1)->setFocus(Qt::TabFocusReason);
        return false;
    }
    const int j = boxes_.indexOf(watched);
    // Command keys are consumed before the box sees them.
    if (j >= 0 && commandKey(event))
        return true;
    if (j < 0)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        if (!entersBox(event))
            break;
        markChanged();
        // Entering an empty box copies the code of the box above. For example, if box 2 shows a
        // code and box 3 is empty, box 3 takes that code and it is stored for box 3's question.
        if (j > 0 && box(j)->currentIndex() < 0)
            chooseCode(box(j), chosenCode(box(j - 1)));
        store(j);
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // The space key empties the box; the callback stores the empty code and marks the window
        // changed.
        if (spaceEmptiesBox(event, box(j), [this, j] {
                store(j);
                markChanged();
            }))
            return true;
        // Every other key release in a box marks the window changed, whether or not the choice
        // moved.
        if (event->type() == QEvent::KeyRelease)
            markChanged();
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kuta::topics
