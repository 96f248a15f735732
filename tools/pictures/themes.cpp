// The nine background pictures of each of the seven themes of KUTA.
// Every picture is drawn here from shapes and gradients, so the sets are our own.
// The nine pictures of a theme share its motif; the picture index varies the
// palette and the arrangement, so the exam types look related but not alike.
#include "pictures.h"

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QtMath>

namespace {

// Every theme picture is 640 by 360 pixels, and the drawers below place their shapes in these
// pixel coordinates, such as ground at y 250 or a wall top at y 270.
constexpr int W = 640;
constexpr int H = 360;

// The picture index k that drawThemes passes to a drawer also picks the file name here, so each
// theme writes all nine names and k runs from 0 to 8.
const char* const kPictures[9] = {"resimoss.jpg",  "resimoks.jpg",  "resimdbs.jpg",
                                  "resimygs.jpg",  "resimlys1.jpg", "resimlys2.jpg",
                                  "resimlys3.jpg", "resimlys4.jpg", "resimtan.jpg"};

// Callers add hue offsets freely, so the hue in degrees is wrapped into 0 to 360: for h = -20,
// fmod gives -20 and adding 360 gives 340. Saturation and value are clamped to 0..1, and alpha
// 0..255 is scaled to 0..1.
QColor hsv(double h, double s, double v, int alpha = 255)
{
    double hh = std::fmod(h, 360.0);
    if (hh < 0)
        hh += 360.0;
    return QColor::fromHsvF(hh / 360.0, std::clamp(s, 0.0, 1.0), std::clamp(v, 0.0, 1.0), alpha / 255.0);
}

// The gradient runs down from y 0 to H·until, but the fill covers the whole picture. With until =
// 0.7 the bottom colour is reached at y 252, and the gradient's padding carries it on below that.
void sky(QPainter& p, const QColor& top, const QColor& bottom, double until = 1.0)
{
    QLinearGradient g(0, 0, 0, H * until);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(QRectF(0, 0, W, H), g);
}

// A band of rolling ground whose top follows a sum of two sines.
void hills(QPainter& p, double base, double amp, double phase, double freq, const QColor& c)
{
    // The path starts at the bottom left and traces the top every 8 pixels up to x = 640, which
    // 640 divisible by 8 reaches exactly. It then goes down to the bottom right and closes, so
    // everything below the curve is filled. The top stays within base ± 1.4·amp.
    QPainterPath path;
    path.moveTo(0, H);
    for (int x = 0; x <= W; x += 8) {
        double y =
            base + amp * std::sin(phase + x * freq) + amp * 0.4 * std::sin(phase * 1.7 + x * freq * 2.3);
        path.lineTo(x, y);
    }
    path.lineTo(W, H);
    path.closeSubpath();
    p.fillPath(path, c);
}

// ---- Doga: hills, a sun and trees, in nine times of day and seasons.
void drawDoga(QPainter& p, int k, QRandomGenerator& rnd)
{
    // The sky hue falls from 200 at k = 0 to 56 at k = 8. The sun moves right from x 120 to 480,
    // and its height cycles through 80, 100 and 120.
    const double hue = 200 - k * 18;
    sky(p, hsv(hue, 0.45, 0.95), hsv(hue + 40, 0.25, 1.0));
    QRadialGradient sun(120 + k * 45, 80 + (k % 3) * 20, 70);
    sun.setColorAt(0, QColor(255, 250, 220, 240));
    sun.setColorAt(0.35, QColor(255, 230, 150, 200));
    // The outer stop is fully transparent, so the gradient fill over the whole picture shows only
    // a glowing disc of radius 70.
    sun.setColorAt(1, QColor(255, 230, 150, 0));
    p.fillRect(QRectF(0, 0, W, H), sun);
    const double green = 95 + k * 6;
    hills(p, 210, 22, k * 0.7, 0.011, hsv(green, 0.35, 0.72));
    hills(p, 250, 18, k * 1.3 + 1, 0.014, hsv(green + 10, 0.45, 0.60));
    // The trees come between the two far hill bands and the near one at 305, so that near band is
    // painted over their feet. Changing this order would leave trunks standing on nothing.
    for (int i = 0; i < 7; ++i) {
        // An integer bound gives a whole number in [0, W), and a double bound gives a value in [0,
        // bound).
        double x = rnd.bounded(W);
        double y = 250 + rnd.bounded(60);
        double s = 0.6 + rnd.bounded(0.6);
        p.fillRect(QRectF(x - 3 * s, y, 6 * s, 26 * s), QColor(110, 80, 55));
        p.setBrush(hsv(green + 20 + rnd.bounded(30), 0.55, 0.45));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(x, y - 6 * s), 20 * s, 26 * s);
    }
    hills(p, 305, 12, k * 2.1 + 2, 0.02, hsv(green + 25, 0.55, 0.48));
}

// ---- Kediler: cat silhouettes sitting on a wall under a soft sky.
void cat(QPainter& p, double x, double y, double s, const QColor& c, bool tailLeft)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The caller passes y as the body's centre. The body is 34·s tall below it, which is why
    // drawKediler uses y = 270 - 34·s to seat the cat on the wall top.
    p.drawEllipse(QPointF(x, y), 26 * s, 34 * s);          // body
    p.drawEllipse(QPointF(x, y - 42 * s), 17 * s, 15 * s); // head
    QPolygonF ear1{QPointF(x - 15 * s, y - 48 * s), QPointF(x - 12 * s, y - 66 * s),
                   QPointF(x - 3 * s, y - 55 * s)};
    QPolygonF ear2{QPointF(x + 15 * s, y - 48 * s), QPointF(x + 12 * s, y - 66 * s),
                   QPointF(x + 3 * s, y - 55 * s)};
    p.drawPolygon(ear1);
    p.drawPolygon(ear2);
    QPainterPath tail;
    double d = tailLeft ? -1 : 1;
    tail.moveTo(x + d * 20 * s, y + 26 * s);
    tail.cubicTo(x + d * 55 * s, y + 30 * s, x + d * 50 * s, y - 10 * s, x + d * 40 * s, y - 20 * s);
    // The tail is stroked with no brush, so the curve is not filled in. The pen is then cleared,
    // so later fills are drawn without an outline.
    p.setPen(QPen(c, 7 * s, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tail);
    p.setPen(Qt::NoPen);
}

void drawKediler(QPainter& p, int k, QRandomGenerator& rnd)
{
    const double hue = 20 + k * 35;
    sky(p, hsv(hue, 0.25, 0.98), hsv(hue + 30, 0.12, 1.0));
    p.setBrush(QColor(255, 255, 240, 150));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(520 - k * 30, 70), 34, 34);
    QColor wall = hsv(hue + 180, 0.18, 0.62);
    p.fillRect(QRectF(0, 270, W, H - 270), wall);
    p.setPen(QPen(hsv(hue + 180, 0.2, 0.5), 2));
    // Every other row is offset by 30 pixels. Columns start at -1 and run past the right edge, so
    // shifted rows still cover both edges.
    for (int row = 0; row < 4; ++row)
        for (int col = -1; col < 12; ++col)
            p.drawRect(QRectF(col * 60 + (row % 2) * 30, 270 + row * 24, 60, 24));
    p.setPen(Qt::NoPen);
    // There are two, three or four cats. With three they are spaced 160 pixels apart from x 90,
    // plus up to 40 pixels of jitter. i % 2 turns odd cats' tails to the left.
    const int cats = 2 + k % 3;
    for (int i = 0; i < cats; ++i) {
        double x = 90 + i * (480.0 / cats) + rnd.bounded(40);
        double s = 0.8 + rnd.bounded(0.5);
        cat(p, x, 270 - 34 * s, s, hsv(hue + 200 + i * 25, 0.25, 0.28 + 0.08 * i), i % 2);
    }
}

// ---- Arabalar: little cars on a road before a city skyline.
void car(QPainter& p, double x, double y, double s, const QColor& body)
{
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    // (x, y) is the body's top left corner. The wheels below are centred on the body's bottom edge
    // at y + 30·s.
    p.drawRoundedRect(QRectF(x, y, 110 * s, 30 * s), 10 * s, 10 * s);
    QPainterPath cabin;
    cabin.moveTo(x + 22 * s, y + 2 * s);
    cabin.lineTo(x + 35 * s, y - 20 * s);
    cabin.lineTo(x + 75 * s, y - 20 * s);
    cabin.lineTo(x + 90 * s, y + 2 * s);
    cabin.closeSubpath();
    p.drawPath(cabin);
    p.setBrush(QColor(215, 235, 250));
    p.drawRect(QRectF(x + 38 * s, y - 16 * s, 16 * s, 15 * s));
    p.drawRect(QRectF(x + 57 * s, y - 16 * s, 16 * s, 15 * s));
    p.setBrush(QColor(40, 40, 45));
    p.drawEllipse(QPointF(x + 25 * s, y + 30 * s), 12 * s, 12 * s);
    p.drawEllipse(QPointF(x + 85 * s, y + 30 * s), 12 * s, 12 * s);
    p.setBrush(QColor(190, 190, 195));
    p.drawEllipse(QPointF(x + 25 * s, y + 30 * s), 5 * s, 5 * s);
    p.drawEllipse(QPointF(x + 85 * s, y + 30 * s), 5 * s, 5 * s);
}

void drawArabalar(QPainter& p, int k, QRandomGenerator& rnd)
{
    const double hue = 210 + k * 14;
    sky(p, hsv(hue, 0.40, 0.85), hsv(hue - 20, 0.15, 0.98), 0.7);
    p.setPen(Qt::NoPen);
    double x = 0;
    // Buildings 30 to 74 pixels wide are laid left to right with 4-pixel gaps until x passes W.
    // The last building may run off the right edge.
    while (x < W) {
        double w = 30 + rnd.bounded(45);
        double h = 50 + rnd.bounded(110);
        p.setBrush(hsv(hue, 0.18, 0.55 + rnd.bounded(0.15)));
        p.drawRect(QRectF(x, 250 - h, w, h));
        p.setBrush(QColor(255, 245, 200, 120));
        for (double wy = 250 - h + 8; wy < 240; wy += 14)
            for (double wx = x + 5; wx < x + w - 8; wx += 10)
                if (rnd.bounded(3) == 0)
                    p.drawRect(QRectF(wx, wy, 5, 7));
        x += w + 4;
    }
    p.fillRect(QRectF(0, 250, W, H - 250), QColor(70, 72, 78));
    p.setBrush(QColor(235, 225, 150));
    // The dashes are shifted by (k·13) mod 60, so each picture's markings sit differently. For k =
    // 5 the shift is 5.
    for (int dx = 0; dx < W; dx += 60)
        p.drawRect(QRectF(dx + (k * 13) % 60, 300, 32, 5));
    // Odd cars use the lower lane (y 302) and a larger scale of 0.95.
    const int cars = 2 + k % 2;
    for (int i = 0; i < cars; ++i)
        car(p, 40 + i * (560.0 / cars) + rnd.bounded(30), 262 + (i % 2) * 40, 0.8 + 0.15 * (i % 2),
            hsv(k * 40 + i * 120, 0.65, 0.85));
}

// ---- Osmanli: eight-pointed star tiles above a skyline of domes and minarets.
void star8(QPainter& p, QPointF c, double r, const QColor& fill)
{
    QPolygonF poly;
    // Sixteen vertices at 22.5° steps alternate between the full radius and 0.62 of it, giving
    // eight points. The outline uses whatever pen the caller has set.
    for (int i = 0; i < 16; ++i) {
        double a = M_PI / 8 * i;
        double rr = (i % 2) ? r * 0.62 : r;
        poly << QPointF(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
    }
    p.setBrush(fill);
    p.drawPolygon(poly);
}

// No random numbers are drawn here, so the picture depends on k alone.
void drawOsmanli(QPainter& p, int k, QRandomGenerator&)
{
    const double hue = 185 + k * 9;
    p.fillRect(QRectF(0, 0, W, H), hsv(hue, 0.06, 0.97));
    p.setPen(QPen(hsv(hue, 0.55, 0.55), 1.5));
    for (int row = 0; row < 6; ++row) {
        for (int col = 0; col < 12; ++col) {
            // Tiles are 56 pixels apart, and odd rows are shifted by half a tile. Neighbouring
            // tiles alternate their hue by 18 in a checkerboard.
            QPointF c(col * 56 + (row % 2) * 28, row * 48 + 20);
            star8(p, c, 20, hsv(hue + ((row + col) % 2) * 18, 0.45, 0.80, 190));
            p.setBrush(hsv(k * 40, 0.55, 0.85, 200));
            p.drawEllipse(c, 4, 4);
        }
    }
    // Running from clear at y 160 to pale at the bottom, this wash fades the tiles behind the
    // silhouette.
    QLinearGradient fade(0, 160, 0, H);
    fade.setColorAt(0, QColor(255, 255, 255, 0));
    fade.setColorAt(1, hsv(hue, 0.15, 0.95));
    p.fillRect(QRectF(0, 160, W, H - 160), fade);
    const QColor silhouette = hsv(hue + 20, 0.45, 0.35);
    // The tile pen is cleared first, or the silhouette would be outlined.
    p.setPen(Qt::NoPen);
    p.setBrush(silhouette);
    // The mosque moves right from cx 200 to 440. At k = 8 its minarets stand at 275 and 605, both
    // inside the picture.
    const double cx = 200 + k * 30;
    p.drawRect(QRectF(cx - 130, 290, 260, 70));
    p.drawEllipse(QPointF(cx, 290), 80, 62);
    p.drawEllipse(QPointF(cx - 105, 295), 36, 28);
    p.drawEllipse(QPointF(cx + 105, 295), 36, 28);
    for (double mx : {cx - 165, cx + 165}) {
        p.drawRect(QRectF(mx - 5, 150, 10, 210));
        QPolygonF cone{QPointF(mx - 6, 150), QPointF(mx, 115), QPointF(mx + 6, 150)};
        p.drawPolygon(cone);
        p.drawRect(QRectF(mx - 9, 200, 18, 5));
    }
    p.fillRect(QRectF(0, 345, W, 15), silhouette);
}

// ---- Ressamlar: painters' manners: colour grids, brush strokes and dots.
void drawRessamlar(QPainter& p, int k, QRandomGenerator& rnd)
{
    // The three manners cycle: grids at k = 0, 3 and 6, strokes at 1, 4 and 7, and dots at 2, 5
    // and 8.
    const int manner = k % 3;
    if (manner == 0) {
        p.fillRect(QRectF(0, 0, W, H), QColor(245, 242, 232));
        // Two of the five entries are the background cream, so about two cells in five are left
        // blank.
        const QColor cols[] = {QColor(200, 45, 40), QColor(30, 70, 160), QColor(240, 200, 40),
                               QColor(245, 242, 232), QColor(245, 242, 232)};
        QList<double> xs{0}, ys{0};
        for (double x = 0; x < W;) {
            x += 60 + rnd.bounded(150);
            // Each step is 60 to 209 pixels. The last line is clamped to the edge, so the last
            // column ends exactly at W.
            xs << std::min<double>(x, W);
        }
        for (double y = 0; y < H;) {
            y += 50 + rnd.bounded(120);
            ys << std::min<double>(y, H);
        }
        for (int i = 0; i + 1 < xs.size(); ++i)
            for (int j = 0; j + 1 < ys.size(); ++j)
                p.fillRect(QRectF(xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]), cols[rnd.bounded(5)]);
        // The black lines are drawn after the cells so they cover every cell edge, including lines
        // at 0 and W.
        p.setPen(QPen(QColor(25, 25, 25), 6));
        for (double x : xs)
            p.drawLine(QPointF(x, 0), QPointF(x, H));
        for (double y : ys)
            p.drawLine(QPointF(0, y), QPointF(W, y));
    } else if (manner == 1) {
        const double hue = 20 + k * 40;
        sky(p, hsv(hue + 200, 0.35, 0.75), hsv(hue + 220, 0.25, 0.95));
        for (int i = 0; i < 260; ++i) {
            double x = rnd.bounded(W), y = rnd.bounded(H);
            // Each stroke's angle follows a sine of its place, within ±0.8 radians. This makes
            // nearby strokes lean alike.
            double a = std::sin(x * 0.01 + y * 0.02) * 0.8;
            QColor c =
                hsv(hue + 200 + rnd.bounded(60) + (y > 200 ? 140 : 0), 0.55, 0.75 + rnd.bounded(0.25), 150);
            p.setPen(QPen(c, 5 + rnd.bounded(6), Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(x, y), QPointF(x + 28 * std::cos(a), y + 28 * std::sin(a)));
        }
        p.setPen(Qt::NoPen);
        QRadialGradient sun(480, 90, 45);
        sun.setColorAt(0, QColor(255, 240, 120));
        sun.setColorAt(1, QColor(255, 200, 80, 0));
        p.fillRect(QRectF(0, 0, W, H), sun);
    } else {
        p.fillRect(QRectF(0, 0, W, H), QColor(250, 248, 240));
        const double hue = 180 + k * 20;
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 2600; ++i) {
            double x = rnd.bounded(W), y = rnd.bounded(H);
            // The dot hue changes by band: above y 150, from 150 to 250, and below 250.
            double band = y < 150 ? hue : (y < 250 ? hue - 90 : hue - 150);
            p.setBrush(hsv(band + rnd.bounded(40), 0.45, 0.85, 200));
            p.drawEllipse(QPointF(x, y), 3.2, 3.2);
        }
    }
}

// ---- Bebekler: pastel night and day skies with clouds, stars, balloons.
void cloud(QPainter& p, double x, double y, double s)
{
    p.setBrush(QColor(255, 255, 255, 220));
    p.drawEllipse(QPointF(x, y), 40 * s, 22 * s);
    p.drawEllipse(QPointF(x + 30 * s, y - 12 * s), 30 * s, 24 * s);
    p.drawEllipse(QPointF(x + 60 * s, y), 36 * s, 20 * s);
}

void drawBebekler(QPainter& p, int k, QRandomGenerator& rnd)
{
    // Even k gives pink skies and odd k blue ones.
    const bool pink = k % 2 == 0;
    const double hue = pink ? 340 - k * 3 : 200 + k * 4;
    sky(p, hsv(hue, 0.22, 1.0), hsv(hue + 25, 0.10, 1.0));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 245, 190));
    p.drawEllipse(QPointF(540, 70), 38, 38);
    // A disc in the sky's top colour, offset over the pale one, leaves a crescent moon.
    p.setBrush(hsv(hue, 0.22, 1.0));
    p.drawEllipse(QPointF(556, 60), 32, 32);
    for (int i = 0; i < 14; ++i)
        star8(p, QPointF(rnd.bounded(W), rnd.bounded(160)), 5 + rnd.bounded(5), QColor(255, 240, 170, 220));
    cloud(p, 60 + k * 20, 120, 1.0);
    cloud(p, 330 - k * 10, 80, 0.7);
    for (int i = 0; i < 3; ++i) {
        double x = 180 + i * 120 + rnd.bounded(30), y = 200 + rnd.bounded(40);
        p.setPen(QPen(QColor(150, 150, 160), 1.2));
        // Each string runs from just below its balloon (radius 31, string at y + 32) down to the
        // bottom edge.
        p.drawLine(QPointF(x, y + 32), QPointF(x - 10 + i * 10, H));
        p.setPen(Qt::NoPen);
        p.setBrush(hsv(hue + 60 + i * 70, 0.35, 1.0));
        p.drawEllipse(QPointF(x, y), 24, 31);
    }
    hills(p, 330, 8, k, 0.015, hsv(hue + 120, 0.18, 0.95));
}

// ---- Lorvena: flowing ribbons of colour over a deep gradient.
void drawLorvena(QPainter& p, int k, QRandomGenerator&)
{
    const double hue = 225 + k * 15;
    sky(p, hsv(hue, 0.55, 0.35), hsv(hue + 40, 0.45, 0.65));
    for (int band = 0; band < 6; ++band) {
        QPainterPath path;
        const double base = 80 + band * 45;
        const double amp = 30 + band * 6;
        const double ph = k * 0.9 + band * 0.8;
        path.moveTo(0, base);
        for (int x = 0; x <= W; x += 8)
            path.lineTo(x, base + amp * std::sin(ph + x * 0.009));
        // The ribbon's lower edge returns right to left, 22 pixels lower and with its phase
        // shifted by 0.6, so the ribbon's thickness varies along its length. Alpha 90 lets
        // overlapping ribbons show through each other.
        for (int x = W; x >= 0; x -= 8)
            path.lineTo(x, base + 22 + amp * std::sin(ph + 0.6 + x * 0.009));
        path.closeSubpath();
        p.fillPath(path, hsv(hue + 30 + band * 25, 0.45, 0.95, 90));
    }
    QRadialGradient glow(150 + k * 40, 90, 160);
    glow.setColorAt(0, QColor(255, 255, 255, 70));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRectF(0, 0, W, H), glow);
}

struct Theme
{
    const char* name;
    // The drawer receives the painter, the picture index k from 0 to 8, and that picture's own
    // generator.
    void (*draw)(QPainter&, int, QRandomGenerator&);
};

const Theme kThemes[] = {{"Doga", drawDoga},       {"Kediler", drawKediler},     {"Arabalar", drawArabalar},
                         {"Osmanli", drawOsmanli}, {"Ressamlar", drawRessamlar}, {"Bebekler", drawBebekler},
                         {"Lorvena", drawLorvena}};

} // namespace

bool drawThemes(const QDir& out)
{
    // The seed counts up across all 63 pictures, in the order of kThemes and then k. Each picture
    // gets a fresh generator, so runs repeat exactly. Reordering or inserting themes changes the
    // seeds of every later picture.
    int seed = 1;
    for (const Theme& theme : kThemes) {
        out.mkpath(QString::fromLatin1(theme.name));
        for (int k = 0; k < 9; ++k) {
            QImage img(W, H, QImage::Format_RGB32);
            // A Format_RGB32 image starts with undefined pixels, so the white fill gives every
            // drawer a defined base.
            img.fill(Qt::white);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            QRandomGenerator rnd(seed++ * 7919);
            theme.draw(p, k, rnd);
            // Painting is ended before the image is saved. The first picture that can't be written
            // stops the run, and later pictures are not written.
            p.end();
            if (!saveJpeg(img, out.filePath(QString::fromLatin1(theme.name) + '/' + kPictures[k]), 80))
                return false;
        }
    }
    return true;
}
