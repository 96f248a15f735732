// Geometry, colours and fonts of the window layouts. Layouts are given in twips
// (15 twips = 1 logical pixel at 96 dpi), colours as packed VB values and fonts by
// the names of the original layouts; these helpers turn them into Qt terms in one
// place.
#pragma once

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QRect>
#include <QString>

class QApplication;
class QWidget;

namespace kuta::ui {

constexpr int TwipsPerPixel = 15;

// Twips to logical pixels, rounded to the nearest pixel.
int twips(int value);
// Logical pixels to twips (for code that reads sizes back in layout terms).
int toTwips(int pixels);
QRect twipsRect(int left, int top, int width, int height);
QSize twipsSize(int width, int height);
// Places a widget by the twips of its layout.
void placeTwips(QWidget* widget, int left, int top, int width, int height);

// Where a window opens. A window whose layout gives it no place is centred on the
// window of `over` (its owner, normally the main window), or on the screen when
// `over` is null or not shown; every window is then moved as little as needed so
// that its frame lies whole within the available area of its screen (a window larger
// than that area keeps its top left corner on it). Call it before showing the window.
void centreWindow(QWidget* window, const QWidget* over = nullptr);
// Places a window with the top left corner of its frame at `corner`, moved as little as
// needed to lie whole within the available area of its screen (that of `over` when shown).
void placeFrame(QWidget* window, QPoint corner, const QWidget* over = nullptr);
// Only the second step: moves a window back onto its screen where it reaches over an edge.
void keepOnScreen(QWidget* window);
// The frame the window system draws around a window's inner area (title bar, borders).
// Most window systems tell it only once they show the window; until then it is taken to
// be the frame of `over`'s window, else of another shown window of the program, else none.
// A frameless window has none.
QMargins frameMargins(const QWidget* window, const QWidget* over = nullptr);
// `frame` moved as little as needed to lie whole within `area`; a frame larger than the
// area keeps its top left corner on it.
QRect frameWithin(QRect frame, const QRect& area);

// A packed colour 0x00BBGGRR, or a system colour 0x800000nn (the Windows system
// colour index nn: button face, window, window text, ...), to a QColor. An unknown
// system index gives the button face colour.
QColor vbColour(quint32 value);
// The packed value of a colour: blue * 65536 + green * 256 + red.
quint32 vbPacked(const QColor& colour);
// Red, green, blue as the layouts give them.
inline QColor rgb(int red, int green, int blue)
{
    return QColor(red, green, blue);
}

// How far apart two colours read, as the contrast ratio of their relative luminances:
// 1 for the same lightness up to 21 for black on white. Text reads well from 4.5 on.
double contrastRatio(const QColor& a, const QColor& b);
// Black or white, whichever reads better on the ground.
QColor inkOn(const QColor& ground);

// Sets the background colour of a widget (fills it, as the layouts' BackColor).
void setBackColour(QWidget* widget, const QColor& colour);
// Sets the colour of the widget's own text (the layouts' ForeColor): a caption's, a
// button's, or a box's or list's text. The boxes, lists and buttons inside a container
// keep their own text colours, so they stay readable on their own grounds.
void setForeColour(QWidget* widget, const QColor& colour);
// Gives a control the face of the system colours (button face, button text), so it
// keeps them whatever colour the window around it has.
void useSystemFace(QWidget* widget);

// The font family that stands for a layout's font name: Liberation Sans for Arial
// and MS Sans Serif, Liberation Serif for Times New Roman, Liberation Mono for
// Courier New; any other name is kept as it is.
QString fontFamily(const QString& layoutName);
// A font by layout name and point size (fractional sizes such as 8.25 allowed).
QFont layoutFont(const QString& layoutName, double pointSize, bool bold = false, bool italic = false);
// The fixed-pitch font of answer-key boxes: Courier New's stand-in, or the system's
// fixed-pitch font where the platform draws that family in a proportional face; hinted
// so that the Turkish capitals show their marks where the face allows it.
QFont fixedFont(double pointSize = 8.25);
// True when İ, Ü, Ö and Ğ drawn in `font` show their dot, dieresis and breve apart from
// the letter, a line without ink between (İ not read as I).
bool showsTurkishMarks(const QFont& font);
// True when the face drawn for `font` gives its narrow and wide letters, Turkish capitals
// and digits one advance each, whatever the platform's font database says of the face.
bool drawsFixedPitch(const QFont& font);
// `font` when it draws fixed-pitch; else the system's fixed-pitch font at its size.
QFont fixedPitchFont(const QFont& font);
// Twips of a one-line box that shows `characters` characters of a fixed-pitch font whole,
// its frame and margins included, so that its text never scrolls away from a ruler above.
int fixedBoxWidth(const QFont& font, int characters);
// The default control font of the layouts: a sans of 8.25 pt.
QFont defaultFont();
// Sets defaultFont() as the application font.
void applyDefaultFont(QApplication& app);

} // namespace kuta::ui
