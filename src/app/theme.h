// Themes: named sets of the nine background pictures. The built-in sets are compiled
// in and written into Temalar/<theme>/ of a new installation; choosing a theme copies
// its pictures over the working pictures of the program folder.
#pragma once

#include <QString>
#include <QStringList>

namespace kuta::app {

// The theme combo's fixed list, in order: Doga, Kediler, Arabalar, Osmanli,
// Ressamlar, Bebekler, Lorvena. Each is also its folder name under Temalar.
const QStringList& themeNames();
bool isThemeName(const QString& name); // exact, case-sensitive

// The nine picture names in copy order: resimoss.jpg, resimoks.jpg, resimdbs.jpg,
// resimygs.jpg, resimlys1.jpg .. resimlys4.jpg, resimtan.jpg.
const QStringList& themePictureNames();

// The folder of a theme: <programFolder>/Temalar/<theme>.
QString themeFolder(const QString& programFolder, const QString& theme);

// The theme choice: copies each picture that Temalar/<theme>/ holds as an ordinary
// file over the working picture of the same name in the program folder. A missing
// picture, or a copy that fails, leaves that working picture as it was; a copy never
// leaves a half-written picture. Returns the number of pictures copied.
int copyThemePictures(const QString& programFolder, const QString& theme);

// The compiled-in picture of a built-in theme (a Qt resource path).
QString builtInPicture(const QString& theme, const QString& picture);

// For a new installation: writes the built-in pictures of all seven themes into
// Temalar/<theme>/ (pictures already there are kept), and the working pictures of
// `workingTheme` into the program folder where they are missing. False, with *error
// set, when a picture could not be written.
bool installBuiltInThemes(const QString& programFolder, const QString& workingTheme = QStringLiteral("Doga"),
                          QString* error = nullptr);

} // namespace kuta::app
