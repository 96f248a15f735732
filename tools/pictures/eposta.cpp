// The five pictures of the score chart in the result mail's HTML page: a white
// filler and four bars (red, blue, yellow, green). The page stretches a bar to the
// height of its score and sets every picture 89 pixels wide, so a bar is shaded across
// its width only and looks the same at any height: a rounded, lit column with a
// darker rim. The pictures are kept small, as they may travel inside every message.
#include "pictures.h"

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace {

constexpr int W = 89;     // the width the page gives every picture
constexpr int BarH = 24;  // any height will do: the page stretches bars
constexpr int WhiteH = 8; // the filler keeps its own height

struct Bar
{
    const char* file;
    QColor colour;
};

const Bar kBars[] = {{"kirmizi.jpg", QColor(214, 69, 65)},
                     {"mavi.jpg", QColor(52, 120, 200)},
                     {"sari.jpg", QColor(240, 190, 50)},
                     {"yesil.jpg", QColor(64, 160, 90)}};

QImage bar(const QColor& colour)
{
    QImage img(W, BarH, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // Across the width: darker at the rims, a soft light a little left of the middle.
    QLinearGradient g(0, 0, W, 0);
    g.setColorAt(0.0, colour.darker(150));
    g.setColorAt(0.08, colour.darker(115));
    g.setColorAt(0.35, colour.lighter(135));
    g.setColorAt(0.55, colour.lighter(110));
    g.setColorAt(0.92, colour.darker(120));
    g.setColorAt(1.0, colour.darker(160));
    // A white margin of three pixels on each side keeps neighbouring bars apart.
    p.fillRect(QRect(3, 0, W - 6, BarH), g);
    return img;
}

} // namespace

bool drawMailBars(const QDir& out)
{
    out.mkpath(QStringLiteral("."));
    QImage white(W, WhiteH, QImage::Format_RGB32);
    white.fill(Qt::white);
    if (!saveJpeg(white, out.filePath(QStringLiteral("beyaz.jpg")), 92))
        return false;
    for (const Bar& b : kBars)
        if (!saveJpeg(bar(b.colour), out.filePath(QString::fromLatin1(b.file)), 92))
            return false;
    return true;
}
