/*
 * Provides the clickable navigation widgets of the main window's panels and the pictures drawn for
 * them in code. NavLabel turns a left press followed by a left release inside it into clicked().
 * It draws its caption with the "&" access keys shown. NavIcon is a NavLabel showing a picture,
 * and it reports its status text on mouse moves through hovered(). NavPanel reports
 * backgroundHovered() on moves that reach it; because labels and icons accept their own moves, the
 * panel hears only moves over its bare background. navIconPicture and commandPicture paint on a
 * transparent square, with every coordinate a fraction of the size so the pictures scale.
 */
#include "app/anawidgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <algorithm>
#include <utility>

namespace kuta::app {

NavLabel::NavLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent)
{
    // Tracking lets move events arrive without a held button, which the hover reports of NavIcon
    // and NavPanel rely on.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    // Captions carry the "&" access keys of the layouts.
    setTextFormat(Qt::PlainText);
}

void NavLabel::mousePressEvent(QMouseEvent* event)
{
    // Only the left button is taken; other buttons go on to QLabel's handling.
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

void NavLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // A release counts only after a press on this same label, because pressed_ is set only by the
    // left press.
    if (event->button() == Qt::LeftButton && pressed_) {
        pressed_ = false;
        event->accept();
        // Dragging off the label before releasing cancels the click, and a disabled label never
        // emits. pressed_ is cleared in either case.
        if (isEnabled() && rect().contains(event->position().toPoint()))
            emit clicked();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void NavLabel::mouseMoveEvent(QMouseEvent* event)
{
    // Taken here, so the panel below does not clear the status text.
    event->accept();
}

void NavLabel::paintEvent(QPaintEvent* event)
{
    // Pictures and empty captions keep QLabel's own drawing; only text captions take the path
    // below.
    if (!pixmap().isNull() || text().isEmpty()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // TextShowMnemonic makes "&File" draw as an underlined F instead of a literal ampersand.
    int flags = int(alignment()) | Qt::TextShowMnemonic;
    if (wordWrap())
        flags |= Qt::TextWordWrap;
    // Passing isEnabled() lets the style draw a disabled caption with the palette's disabled
    // colours.
    style()->drawItemText(&painter, contentsRect(), flags, palette(), isEnabled(), text(), foregroundRole());
}

NavIcon::NavIcon(const QPixmap& picture, const QString& statusText, QWidget* parent)
    : NavLabel(QString(), parent), statusText_(statusText)
{
    setPixmap(picture);
    setAlignment(Qt::AlignCenter);
}

void NavIcon::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    // A null status text, the default QString(), reports nothing. An empty but non-null text is
    // still emitted.
    if (!statusText_.isNull())
        emit hovered(statusText_);
}

NavPanel::NavPanel(QWidget* parent) : QFrame(parent)
{
    setMouseTracking(true);
    // Auto-fill paints the palette's window colour under the children, so the panel's colour shows
    // behind its labels.
    setAutoFillBackground(true);
}

void NavPanel::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    // Emitted on every move that reaches the panel, including many in a row.
    emit backgroundHovered();
}

namespace {

void drawDoor(QPainter& p, int s)
{
    p.setBrush(QColor(150, 90, 50));
    p.drawRect(QRectF(s * 0.25, s * 0.12, s * 0.45, s * 0.78));
    p.setBrush(QColor(240, 200, 60));
    p.drawEllipse(QPointF(s * 0.6, s * 0.52), s * 0.04, s * 0.04);
    p.setPen(QPen(QColor(200, 30, 30), s * 0.08, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(s * 0.55, s * 0.3), QPointF(s * 0.88, s * 0.3));
    p.drawLine(QPointF(s * 0.78, s * 0.2), QPointF(s * 0.88, s * 0.3));
    p.drawLine(QPointF(s * 0.78, s * 0.4), QPointF(s * 0.88, s * 0.3));
}

void drawInfo(QPainter& p, int s)
{
    p.setBrush(QColor(40, 110, 200));
    p.drawEllipse(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(s * 0.5, s * 0.3), s * 0.07, s * 0.07);
    p.drawRoundedRect(QRectF(s * 0.43, s * 0.42, s * 0.14, s * 0.34), 2, 2);
}

void drawGuide(QPainter& p, int s)
{
    p.setBrush(QColor(60, 160, 90));
    p.drawEllipse(QPointF(s * 0.5, s * 0.3), s * 0.16, s * 0.16);
    QPainterPath body;
    body.moveTo(s * 0.2, s * 0.88);
    body.cubicTo(s * 0.2, s * 0.5, s * 0.8, s * 0.5, s * 0.8, s * 0.88);
    body.closeSubpath();
    p.drawPath(body);
}

void drawKey(QPainter& p, int s)
{
    p.setBrush(QColor(230, 190, 50));
    p.drawEllipse(QPointF(s * 0.3, s * 0.5), s * 0.18, s * 0.18);
    p.drawRect(QRectF(s * 0.45, s * 0.45, s * 0.45, s * 0.1));
    p.drawRect(QRectF(s * 0.75, s * 0.55, s * 0.07, s * 0.14));
    p.drawRect(QRectF(s * 0.62, s * 0.55, s * 0.07, s * 0.1));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(s * 0.3, s * 0.5), s * 0.07, s * 0.07);
}

void drawConstants(QPainter& p, int s)
{
    p.setBrush(QColor(245, 245, 235));
    p.drawRect(QRectF(s * 0.18, s * 0.1, s * 0.64, s * 0.8));
    p.setPen(QPen(QColor(60, 60, 140), s * 0.05));
    for (int i = 0; i < 4; ++i) {
        const double y = s * (0.27 + 0.16 * i);
        p.drawLine(QPointF(s * 0.28, y), QPointF(s * 0.5, y));
        p.drawLine(QPointF(s * 0.58, y), QPointF(s * 0.72, y));
    }
}

void drawReader(QPainter& p, int s)
{
    p.setBrush(QColor(120, 120, 130));
    p.drawRoundedRect(QRectF(s * 0.1, s * 0.45, s * 0.8, s * 0.35), 3, 3);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(s * 0.28, s * 0.12, s * 0.44, s * 0.42));
    p.setBrush(Qt::black);
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(s * (0.38 + 0.12 * i), s * (0.22 + 0.09 * i)), s * 0.035, s * 0.035);
    p.setBrush(QColor(80, 220, 80));
    p.drawEllipse(QPointF(s * 0.78, s * 0.62), s * 0.04, s * 0.04);
}

void drawCheck(QPainter& p, int s)
{
    p.setBrush(QColor(245, 245, 235));
    p.drawRect(QRectF(s * 0.15, s * 0.1, s * 0.6, s * 0.8));
    p.setPen(QPen(QColor(20, 150, 40), s * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(
        QPolygonF({QPointF(s * 0.3, s * 0.55), QPointF(s * 0.45, s * 0.72), QPointF(s * 0.85, s * 0.25)}));
}

void drawEvaluate(QPainter& p, int s)
{
    p.setBrush(QColor(250, 250, 250));
    p.drawRect(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8));
    const QColor bars[] = {QColor(220, 80, 60), QColor(60, 140, 220), QColor(240, 180, 40)};
    const double heights[] = {0.35, 0.6, 0.45};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(bars[i]);
        p.drawRect(QRectF(s * (0.2 + 0.22 * i), s * (0.85 - heights[i]), s * 0.15, s * heights[i]));
    }
}

void drawLists(QPainter& p, int s)
{
    p.setBrush(QColor(250, 250, 240));
    p.drawRect(QRectF(s * 0.22, s * 0.08, s * 0.6, s * 0.78));
    p.drawRect(QRectF(s * 0.15, s * 0.14, s * 0.6, s * 0.78));
    p.setPen(QPen(QColor(90, 90, 90), s * 0.04));
    for (int i = 0; i < 5; ++i) {
        const double y = s * (0.28 + 0.12 * i);
        p.drawLine(QPointF(s * 0.24, y), QPointF(s * 0.66, y));
    }
}

} // namespace

QPixmap navIconPicture(const QString& kind, int size)
{
    // The square is cleared to transparent first, so only the drawn shapes show on the panel
    // behind them.
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // This thin dark pen outlines every shape below unless a drawing function sets its own pen for
    // later strokes.
    p.setPen(QPen(QColor(40, 40, 40), 1));
    // An unknown kind draws nothing and returns the blank transparent square.
    if (kind == QLatin1String("exit"))
        drawDoor(p, size);
    else if (kind == QLatin1String("info"))
        drawInfo(p, size);
    else if (kind == QLatin1String("guide"))
        drawGuide(p, size);
    else if (kind == QLatin1String("key"))
        drawKey(p, size);
    else if (kind == QLatin1String("constants"))
        drawConstants(p, size);
    else if (kind == QLatin1String("reader"))
        drawReader(p, size);
    else if (kind == QLatin1String("check"))
        drawCheck(p, size);
    else if (kind == QLatin1String("evaluate"))
        drawEvaluate(p, size);
    else if (kind == QLatin1String("lists"))
        drawLists(p, size);
    return picture;
}

QPixmap commandPicture(const QString& kind, int size)
{
    // The exit picture is shared with the panel icon, so both look the same.
    if (kind == QLatin1String("exit"))
        return navIconPicture(QStringLiteral("exit"), size);
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    // The outline width grows with the size but never drops below one pixel: 24 gives 1, 48 gives
    // 2.
    p.setPen(QPen(QColor(30, 30, 30), std::max(1.0, s / 24)));
    // With right true the tip is at x+w and points right; otherwise the tip is at x. For example,
    // "next" at size 24 has x = 9.12 and w = 7.2, giving corners at (9.12, 6), (16.32, 12) and
    // (9.12, 18).
    auto triangle = [&](double x, bool right) {
        QPainterPath path;
        const double w = s * 0.3;
        path.moveTo(right ? x : x + w, s * 0.25);
        path.lineTo(right ? x + w : x, s * 0.5);
        path.lineTo(right ? x : x + w, s * 0.75);
        path.closeSubpath();
        p.fillPath(path, QColor(40, 90, 170));
        p.drawPath(path);
    };
    // The bar is a tenth of the size wide and spans the same half height as the triangles.
    auto bar = [&](double x) { p.fillRect(QRectF(x, s * 0.25, s * 0.1, s * 0.5), QColor(40, 90, 170)); };
    // "first" and "last" mirror each other: a bar stands beside the triangle's tip.
    if (kind == QLatin1String("first")) {
        bar(s * 0.2);
        triangle(s * 0.34, false);
    } else if (kind == QLatin1String("previous")) {
        triangle(s * 0.32, false);
    } else if (kind == QLatin1String("next")) {
        triangle(s * 0.38, true);
    } else if (kind == QLatin1String("last")) {
        triangle(s * 0.36, true);
        bar(s * 0.7);
    } else if (kind == QLatin1String("table")) {
        const QRectF r(s * 0.12, s * 0.18, s * 0.76, s * 0.64);
        p.fillRect(r, Qt::white);
        p.drawRect(r);
        // Three rules at the quarters of the height, plus one column rule at 40% of the width,
        // make the grid.
        for (int i = 1; i < 4; ++i)
            p.drawLine(QPointF(r.left(), r.top() + r.height() * i / 4),
                       QPointF(r.right(), r.top() + r.height() * i / 4));
        p.drawLine(QPointF(r.left() + r.width() * 0.4, r.top()),
                   QPointF(r.left() + r.width() * 0.4, r.bottom()));
    } else if (kind == QLatin1String("clear")) {
        QPainterPath rubber;
        rubber.addRoundedRect(QRectF(s * 0.2, s * 0.35, s * 0.6, s * 0.3), s * 0.06, s * 0.06);
        p.fillPath(rubber, QColor(235, 120, 140));
        p.drawPath(rubber);
        p.drawLine(QPointF(s * 0.45, s * 0.35), QPointF(s * 0.45, s * 0.65));
    } else if (kind == QLatin1String("new")) {
        const QRectF r(s * 0.25, s * 0.15, s * 0.5, s * 0.7);
        p.fillRect(r, Qt::white);
        p.drawRect(r);
        // The plus is drawn with a thicker green pen after the page outline, so the page keeps the
        // thin dark edge.
        p.setPen(QPen(QColor(20, 140, 40), s / 10));
        p.drawLine(QPointF(s * 0.5, s * 0.35), QPointF(s * 0.5, s * 0.65));
        p.drawLine(QPointF(s * 0.35, s * 0.5), QPointF(s * 0.65, s * 0.5));
    } else if (kind == QLatin1String("save")) {
        const QRectF r(s * 0.18, s * 0.18, s * 0.64, s * 0.64);
        p.fillRect(r, QColor(50, 70, 130));
        p.drawRect(r);
        p.fillRect(QRectF(s * 0.3, s * 0.18, s * 0.4, s * 0.22), QColor(220, 220, 220));
        p.fillRect(QRectF(s * 0.28, s * 0.55, s * 0.44, s * 0.27), Qt::white);
    } else if (kind == QLatin1String("delete")) {
        // A red cross on a white rim edged in dark red, so that it reads on every window's
        // ground: the dark edge on the light ones, the white rim on the red of the Fen/SBS
        // check window and the other dark ones.
        const double rim = std::max(2.0, s / 8);
        // The three strokes go from widest to narrowest, so each is drawn on top of the one
        // before. At size 32 the rim is 4 and s/7 is about 4.57, giving widths of about 10.57,
        // 8.57 and 4.57.
        for (const auto& [colour, width] :
             {std::pair{QColor(70, 0, 0), s / 7 + rim + 2}, std::pair{QColor(Qt::white), s / 7 + rim},
              std::pair{QColor(200, 20, 20), s / 7}}) {
            p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(s * 0.25, s * 0.25), QPointF(s * 0.75, s * 0.75));
            p.drawLine(QPointF(s * 0.75, s * 0.25), QPointF(s * 0.25, s * 0.75));
        }
    } else if (kind == QLatin1String("search")) {
        // The lens is filled from the brush and the handle is drawn with the same thick pen, with
        // a minimum width of 1.5.
        p.setPen(QPen(QColor(30, 30, 30), std::max(1.5, s / 8)));
        p.setBrush(QColor(200, 230, 255));
        p.drawEllipse(QRectF(s * 0.12, s * 0.12, s * 0.5, s * 0.5));
        p.drawLine(QPointF(s * 0.56, s * 0.56), QPointF(s * 0.88, s * 0.88));
    }
    // An unknown kind falls through every branch and returns the transparent square.
    return pixmap;
}

} // namespace kuta::app
