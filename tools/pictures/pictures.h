// The pictures KUTA carries as resources, drawn from shapes and gradients: the theme
// backgrounds and the bars of the result mail's score chart. Each writer makes its
// folder and returns false (after a line on stderr) when a picture can't be written.
#pragma once

#include <QString>

class QDir;
class QImage;

// <out>/<Theme>/<picture>.jpg: the nine pictures of each of the seven themes.
bool drawThemes(const QDir& out);
// <out>/<name>.jpg: the white filler and the four bars of the mail's score chart.
bool drawMailBars(const QDir& out);

// Writes a JPEG picture of the given quality; false, with a line on stderr, when it can't.
bool saveJpeg(const QImage& image, const QString& path, int quality);
