/*
 * Builds a modal dialog of up to fifty question frames of radio buttons and turns clicks into a
 * key string. The constructor clamps the question count, builds the widgets, checks the options
 * that match the given text and shows the key line. Each option click calls setAnswer, which pads
 * the key with blanks and writes one letter. A click on a question number, caught by the event
 * filter, clears that question's buttons and writes a blank. runKeyGrid places the dialog on the
 * screen, runs it and returns the key only when it was accepted.
 */
#include "keys/keygrid.h"

#include "platform/ui/geometry.h"

#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <algorithm>

namespace kuta::keys {

namespace {

// Both rulers are cut to the shown count in build(). Read down one column, they give the question
// number, but the tens digit stands only over each multiple of ten, so column 20 shows 2 over 0.
const QString kTensRuler = QStringLiteral("         1         2         3         4         5");
const QString kUnitsRuler = QStringLiteral("12345678901234567890123456789012345678901234567890");
// Option k (0..4) writes kLetters[k], and preselect maps a key character back with indexOf, so any
// character outside these five checks nothing.
const QString kLetters = QStringLiteral("ABCDE");

// Twips of the layout.
constexpr int kColumnLeft[] = {240, 3120, 6000}; // questions 1-20, 21-40, 41-50
// A question at row r of its column has its top at kFrameTop + kFrameStep * r; row 19 gives 360 +
// 480 * 19 = 9480, and its frame ends at 9975, above the rulers at 10060.
constexpr int kFrameTop = 360, kFrameStep = 480, kFrameHeight = 495;
constexpr int kFrameWidth = 2295, kFourOptionWidth = 1920; // 1920: where the E option begins
constexpr int kOptionLeft = 480, kOptionStep = 360, kCellTop = 120, kCell = 255;
constexpr int kHeaderLeft[] = {720, 3600, 6480};
constexpr int kRulerLeft = 240, kRulerWidth = 7000;

// Puts one text line in the fixed-pitch font at the rulers' common left edge, so that each
// character stands in the same column as the ruler characters above it.
QLabel* fixedLine(QWidget* parent, const QString& name, const QString& text, int top)
{
    auto* label = ui::named(new QLabel(text, parent), name);
    label->setTextFormat(Qt::PlainText); // the key line is stored text, shown as it is
    label->setFont(ui::fixedFont(9.75));
    ui::placeTwips(label, kRulerLeft, top, kRulerWidth, kCell);
    return label;
}

} // namespace

// A count of 70 shows 50 questions and a negative count shows none; key_ keeps the whole given
// text even when it is longer than the shown count.
CevapGir::CevapGir(const KeyGridRequest& request, QWidget* owner)
    : QDialog(owner), request_(request), shown_(std::clamp(request.questionCount, 0, MaxQuestions)),
      key_(request.text)
{
    setObjectName(QStringLiteral("CevapGir"));
    setWindowTitle(request.title + QStringLiteral(" Cevap Anahtarları"));
    setModal(true);
    setFixedSize(ui::twipsSize(9885, 10950));
    // build must run first, because preselect and showKeyLine use the option buttons and the
    // key-line label it creates.
    build();
    preselect();
    showKeyLine();
}

void CevapGir::build()
{
    // Fifty question frames in three columns, each with its number and five options.
    const int frameWidth = request_.fourOptions ? kFourOptionWidth : kFrameWidth;
    // All fifty frames are made and the ones past shown_ are hidden, so option() and number() can
    // index every question 1..50 whatever the count.
    for (int i = 0; i < MaxQuestions; ++i) {
        // Indexes 0-19 go to column 0, 20-39 to column 1 and 40-49 to column 2; for example, index
        // 27 gives column 1, row 7.
        const int column = i < 20 ? 0 : i < 40 ? 1 : 2;
        const int row = i - 20 * column;
        auto* frame = frames_.add(i, new QGroupBox(this));
        ui::placeTwips(frame, kColumnLeft[column], kFrameTop + kFrameStep * row, frameWidth, kFrameHeight);
        frame->setVisible(i < shown_);
        auto* number = numbers_.add(i, new QLabel(QString::number(i + 1), frame));
        ui::placeTwips(number, 120, kCellTop, kCell, kCell);
        number->setCursor(Qt::PointingHandCursor);
        number->installEventFilter(this);
        for (int k = 0; k < 5; ++k) {
            // Options lie flat at 5 * i + k, so option C (k = 2) of question 3 is index 12;
            // option() depends on this layout.
            auto* option = options_.add(5 * i + k, new QRadioButton(frame));
            ui::placeTwips(option, kOptionLeft + kOptionStep * k, kCellTop, kCell, kCell);
            option->setVisible(k < 4 || !request_.fourOptions);
            // The lambda captures the 0-based index and passes the 1-based question number that
            // setAnswer expects.
            connect(option, &QRadioButton::clicked, this, [this, i, k] { setAnswer(i + 1, kLetters[k]); });
        }
    }

    // Column headers over the options, one per shown column: each letter stands
    // centred over its option column (E only with five options).
    ui::ControlArray<QWidget> headers(QStringLiteral("Label2"));
    for (int c = 0; c < 3; ++c) {
        auto* header = headers.add(c, new QWidget(this));
        ui::placeTwips(header, kHeaderLeft[c], 120, 1815, kCell);
        // A column's header shows only when some question of that column is shown: with 25
        // questions, columns 0 and 1 show and column 2 stays hidden.
        header->setVisible(shown_ > 20 * c);
        for (int k = 0; k < (request_.fourOptions ? 4 : 5); ++k) {
            auto* letter = ui::named(new QLabel(kLetters.mid(k, 1), header), kLetters.mid(k, 1));
            ui::placeTwips(letter, kOptionStep * k, 0, 195, kCell);
            letter->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        }
    }

    // The rulers and the key line, one fixed-pitch column per question.
    fixedLine(this, QStringLiteral("Label4(1)"), kTensRuler.left(shown_), 10060);
    fixedLine(this, QStringLiteral("Label2(3)"), kUnitsRuler.left(shown_), 10315);
    // The key line starts empty; showKeyLine fills it from key_.
    keyLine_ = fixedLine(this, QStringLiteral("Label4(0)"), {}, 10570);

    auto* send =
        ui::named(new QPushButton(QStringLiteral("&Gönder ve Çık"), this), QStringLiteral("Command1"));
    ui::placeTwips(send, 6000, 5640, 1815, 495);
    connect(send, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = ui::named(new QPushButton(QStringLiteral("İ&ptal"), this), QStringLiteral("Command2"));
    ui::placeTwips(cancel, 6000, 6600, 1815, 495);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CevapGir::preselect()
{
    // Only the first min(shown, text length) characters are matched; text "AB" with 40 questions
    // checks questions 1 and 2 only.
    for (int q = 1; q <= std::min<int>(shown_, key_.size()); ++q) {
        const int k = kLetters.indexOf(key_[q - 1]);
        // An E in a four-option key, or any character outside A-E, leaves the question unchecked,
        // but key_ still holds that character.
        if (k >= 0 && (k < 4 || !request_.fourOptions))
            option(q, k)->setChecked(true);
    }
}

QRadioButton* CevapGir::option(int question, int k) const
{
    return options_.at(5 * (question - 1) + k);
}

QLabel* CevapGir::number(int question) const
{
    return numbers_.at(question - 1);
}

void CevapGir::setAnswer(int question, QChar letter)
{
    // Padding first to shown_ and then to the question keeps the key at least the shown length
    // once anything changes. With "AB", 10 shown questions and question 4, the key grows by eight
    // blanks to 10 characters, and then position 4 is set.
    if (key_.size() < shown_)
        key_ += QString(shown_ - key_.size(), u' ');
    // This second pad only matters for a question past shown_, which clearQuestion accepts up to
    // 50.
    if (key_.size() < question)
        key_ += QString(question - key_.size(), u' ');
    key_[question - 1] = letter;
    showKeyLine();
}

void CevapGir::clearQuestion(int question)
{
    if (question < 1 || question > MaxQuestions)
        return;
    for (int k = 0; k < 5; ++k) {
        QRadioButton* button = option(question, k);
        // An auto-exclusive radio button cannot be unchecked while it is the checked one, so
        // exclusivity is switched off around the uncheck and then restored.
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
    }
    setAnswer(question, u' ');
}

QString CevapGir::keyLine() const
{
    // Characters past shown_ stay in key_ and in keyText() but are left out of the line that is
    // shown.
    return key_.left(shown_);
}

void CevapGir::showKeyLine()
{
    keyLine_->setText(keyLine());
}

bool CevapGir::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        // Only a release on a number label clears a question. Returning true keeps the label from
        // handling that release too, and every other event goes to the base filter.
        const int index = numbers_.indexOf(watched);
        if (index >= 0) {
            clearQuestion(index + 1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<QString> runKeyGrid(QWidget* owner, const KeyGridRequest& request)
{
    CevapGir grid(request, owner);
    // At the right of the screen's top edge, where it leaves the opener's boxes in view.
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        ui::placeFrame(&grid, QPoint(area.left() + ui::twips(9195), area.top()), owner);
    }
    // Cancel and the close box both give nullopt. The key is read after exec while the dialog on
    // the stack still exists.
    if (grid.exec() != QDialog::Accepted)
        return std::nullopt;
    return grid.keyText();
}

} // namespace kuta::keys
