// Draws the pictures of KUTA into a resources folder: the theme backgrounds into its
// themes/ and the score-chart bars of the result mail into its eposta/.
// Usage: pictures <resources folder>
#include "pictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

bool saveJpeg(const QImage& image, const QString& path, int quality)
{
    if (!image.save(path, "JPEG", quality)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: pictures <resources folder>\n");
        return 2;
    }
    const QDir resources(QString::fromLocal8Bit(argv[1]));
    const QDir themes(resources.filePath(QStringLiteral("themes")));
    const QDir eposta(resources.filePath(QStringLiteral("eposta")));
    resources.mkpath(QStringLiteral("themes"));
    return drawThemes(themes) && drawMailBars(eposta) ? 0 : 1;
}
