// The five pictures of the score chart in the result mail's HTML page. They are
// compiled in and written into eposta/ of a new installation, from where a school can
// put them on its web server; without one, the mail sends them inside each message.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kuta::app {

// The picture names: beyaz.jpg (the white filler), then the bars kirmizi.jpg,
// mavi.jpg, sari.jpg and yesil.jpg.
const QStringList& chartPictureNames();

// The folder of the pictures: <programFolder>/eposta.
QString chartPictureFolder(const QString& programFolder);

// A picture as the program folder holds it in eposta/ (an ordinary file that can be
// read and is not empty), else the compiled-in one; empty for a name not among them.
QByteArray chartPicture(const QString& programFolder, const QString& name);

// For a new installation: writes the compiled-in pictures into eposta/ where they are
// missing. False, with *error set, when a picture could not be written.
bool installChartPictures(const QString& programFolder, QString* error = nullptr);

} // namespace kuta::app
