// Draws the five pictures of the score chart in the result mail's HTML page: a white
// filler and four bars (red, blue, yellow, green). The page stretches a bar to the
// height of its score and sets every picture 89 pixels wide, so a bar is shaded across
// its width only and looks the same at any height: a rounded, lit column with a
// darker rim. The pictures are kept small, as they may travel inside every message.
// Usage: epostapics <output folder>   (writes <folder>/<name>.jpg)
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cstdio>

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

bool save(const QImage& img, const QDir& out, const char* file)
{
    const QString path = out.filePath(QString::fromLatin1(file));
    if (!img.save(path, "JPEG", 92)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: epostapics <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    out.mkpath(QStringLiteral("."));
    QImage white(W, WhiteH, QImage::Format_RGB32);
    white.fill(Qt::white);
    if (!save(white, out, "beyaz.jpg"))
        return 1;
    for (const Bar& b : kBars)
        if (!save(bar(b.colour), out, b.file))
            return 1;
    return 0;
}
