#include "app/progress.h"

#include "platform/ui/geometry.h"

#include <QImage>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace kuta::app {

std::optional<int> progressPercent(double done, std::optional<qint64> total)
{
    if (!total || *total == 0)
        return 0;
    const double percent = std::floor(done / double(*total) * 100.0);
    if (!(percent >= 0) || percent >= 100) // NaN, negative, or complete
        return std::nullopt;
    return int(percent);
}

QPixmap digitPicture(int digit)
{
    // Segments a..g of a seven-segment digit; bit 0 is a (top), then b (top right),
    // c (bottom right), d (bottom), e (bottom left), f (top left), g (middle).
    static const int kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    constexpr int W = 43, H = 65;
    QImage image(W, H, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 160));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Slanted: the top leans right. Segments are drawn upright in a 24 × 50 box and
    // sheared so that the bottom moves 9 pixels to the left.
    QTransform t;
    t.translate(14, 7);
    t.shear(-0.18, 0);
    p.setTransform(t);
    const double w = 24, h = 50, s = 5; // box width and height, segment thickness
    auto horizontal = [&](double y) {
        QPolygonF poly{QPointF(s / 2, y),     QPointF(s, y - s / 2),     QPointF(w - s, y - s / 2),
                       QPointF(w - s / 2, y), QPointF(w - s, y + s / 2), QPointF(s, y + s / 2)};
        p.drawPolygon(poly);
    };
    auto vertical = [&](double x, double y0, double y1) {
        QPolygonF poly{QPointF(x, y0 + s / 2), QPointF(x + s / 2, y0 + s), QPointF(x + s / 2, y1 - s),
                       QPointF(x, y1 - s / 2), QPointF(x - s / 2, y1 - s), QPointF(x - s / 2, y0 + s)};
        p.drawPolygon(poly);
    };
    const int bits = kSegments[std::clamp(digit, 0, 9)];
    for (int pass = 0; pass < 2; ++pass) {
        // First the unlit segments faintly, then the lit ones in yellow.
        for (int seg = 0; seg < 7; ++seg) {
            const bool lit = bits & (1 << seg);
            if (lit != (pass == 1))
                continue;
            p.setPen(Qt::NoPen);
            p.setBrush(lit ? QColor(255, 230, 0) : QColor(20, 30, 190));
            switch (seg) {
            case 0: horizontal(0); break;
            case 1: vertical(w, 0, h / 2); break;
            case 2: vertical(w, h / 2, h); break;
            case 3: horizontal(h); break;
            case 4: vertical(0, h / 2, h); break;
            case 5: vertical(0, 0, h / 2); break;
            case 6: horizontal(h / 2); break;
            }
        }
    }
    p.end();
    return QPixmap::fromImage(image);
}

ProgressDisplay::ProgressDisplay(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Frame5"));
    setFrameShape(QFrame::NoFrame);
    ui::placeTwips(this, 120, 4800, 1815, 2175);
    tens_ = new QLabel(this);
    tens_->setObjectName(QStringLiteral("Image13(11)"));
    ui::placeTwips(tens_, 240, 480, 645, 975);
    units_ = new QLabel(this);
    units_->setObjectName(QStringLiteral("Image13(10)"));
    ui::placeTwips(units_, 840, 480, 645, 975);
    for (QLabel* place : {tens_, units_}) {
        place->setScaledContents(true);
        place->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    setColour(ui::vbColour(12582912)); // red 0, green 0, blue 192
    showDigits(0, 0);
    hide();
}

void ProgressDisplay::ProgressStart(ExamType type)
{
    showDigits(0, 0);
    // The frame takes the colour of the exam type whose window it stands in; without a
    // type it keeps the colour of the last run.
    if (const QColor colour = examTypeColour(type); colour.isValid())
        setColour(colour);
    show();
}

void ProgressDisplay::ProgressStep()
{
    const std::optional<int> percent = progressPercent(ProgressDone, ProgressTotal);
    if (!percent)
        return;
    showDigits(*percent / 10, *percent % 10);
}

void ProgressDisplay::ProgressHide()
{
    hide();
}

QString ProgressDisplay::shownDigits() const
{
    return QString::number(shownTens_) + QString::number(shownUnits_);
}

void ProgressDisplay::showDigits(int tens, int units)
{
    // The pictures are made once per display and only handed to the places here: a
    // step costs two picture assignments and no repaint of its own.
    if (digits_[0].isNull()) {
        for (int d = 0; d < 10; ++d)
            digits_[d] = digitPicture(d);
    }
    if (tens != shownTens_ || tens_->pixmap().isNull())
        tens_->setPixmap(digits_[tens]);
    if (units != shownUnits_ || units_->pixmap().isNull())
        units_->setPixmap(digits_[units]);
    shownTens_ = tens;
    shownUnits_ = units;
}

void ProgressDisplay::setColour(const QColor& colour)
{
    colour_ = colour;
    ui::setBackColour(this, colour);
}

} // namespace kuta::app
