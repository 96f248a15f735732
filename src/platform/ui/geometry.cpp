#include "platform/ui/geometry.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kuta::ui {

int twips(int value)
{
    // Round half away from zero so that negative offsets mirror positive ones.
    const double pixels = double(value) / TwipsPerPixel;
    return int(std::lround(pixels));
}

int toTwips(int pixels)
{
    return pixels * TwipsPerPixel;
}

QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

QSize twipsSize(int width, int height)
{
    return QSize(twips(width), twips(height));
}

void placeTwips(QWidget* widget, int left, int top, int width, int height)
{
    if (widget)
        widget->setGeometry(twipsRect(left, top, width, height));
}

namespace {

// The classic Windows system colours by index, as the layouts expect them.
QColor systemColour(quint32 index)
{
    switch (index) {
    case 0x00: return QColor(212, 208, 200); // scroll bars
    case 0x01: return QColor(58, 110, 165);  // desktop
    case 0x02: return QColor(10, 36, 106);   // active title bar
    case 0x03: return QColor(128, 128, 128); // inactive title bar
    case 0x04: return QColor(212, 208, 200); // menu bar
    case 0x05: return QColor(255, 255, 255); // window background
    case 0x06: return QColor(0, 0, 0);       // window frame
    case 0x07: return QColor(0, 0, 0);       // menu text
    case 0x08: return QColor(0, 0, 0);       // window text
    case 0x09: return QColor(255, 255, 255); // active title text
    case 0x0A: return QColor(212, 208, 200); // active border
    case 0x0B: return QColor(212, 208, 200); // inactive border
    case 0x0C: return QColor(128, 128, 128); // application workspace
    case 0x0D: return QColor(10, 36, 106);   // highlight
    case 0x0E: return QColor(255, 255, 255); // highlight text
    case 0x0F: return QColor(212, 208, 200); // button face
    case 0x10: return QColor(128, 128, 128); // button shadow
    case 0x11: return QColor(128, 128, 128); // grey text
    case 0x12: return QColor(0, 0, 0);       // button text
    case 0x13: return QColor(212, 208, 200); // inactive title text
    case 0x14: return QColor(255, 255, 255); // button highlight
    case 0x15: return QColor(64, 64, 64);    // 3D dark shadow
    case 0x16: return QColor(212, 208, 200); // 3D light
    case 0x17: return QColor(0, 0, 0);       // tooltip text
    case 0x18: return QColor(255, 255, 225); // tooltip background
    default: return QColor(212, 208, 200);
    }
}

} // namespace

QColor vbColour(quint32 value)
{
    if (value & 0x80000000u)
        return systemColour(value & 0xFFu);
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

quint32 vbPacked(const QColor& colour)
{
    return quint32(colour.blue()) * 65536u + quint32(colour.green()) * 256u + quint32(colour.red());
}

namespace {

double relativeLuminance(const QColor& colour)
{
    auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor inkOn(const QColor& ground)
{
    const QColor black(0, 0, 0), white(255, 255, 255);
    return contrastRatio(black, ground) >= contrastRatio(white, ground) ? black : white;
}

void setBackColour(QWidget* widget, const QColor& colour)
{
    if (!widget)
        return;
    // Only the widget's own face: a container's colour must not reach the faces of
    // the buttons, headers and arrows inside it, which keep their own colours.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    if (qobject_cast<QAbstractButton*>(widget))
        palette.setColor(QPalette::Button, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void setForeColour(QWidget* widget, const QColor& colour)
{
    if (!widget)
        return;
    // Only the roles the widget writes its own text with: a frame's colour reaches the
    // captions on its ground, never the boxes, lists and buttons inside it, which write
    // on grounds of their own (yellow text on a white box would be unreadable).
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget))
        palette.setColor(QPalette::ButtonText, colour);
    if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget) ||
        qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QAbstractScrollArea*>(widget))
        palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

void useSystemFace(QWidget* widget)
{
    if (!widget)
        return;
    QPalette own = widget->palette();
    own.setColor(QPalette::Window, vbColour(0x8000000F));
    own.setColor(QPalette::Button, vbColour(0x8000000F));
    own.setColor(QPalette::WindowText, vbColour(0x80000012));
    own.setColor(QPalette::ButtonText, vbColour(0x80000012));
    widget->setPalette(own);
}

QString fontFamily(const QString& layoutName)
{
    const QString name = layoutName.trimmed().toLower();
    if (name == QLatin1String("arial") || name == QLatin1String("ms sans serif") ||
        name == QLatin1String("microsoft sans serif") || name == QLatin1String("tahoma") || name.isEmpty())
        return QStringLiteral("Liberation Sans");
    if (name == QLatin1String("times new roman") || name == QLatin1String("ms serif"))
        return QStringLiteral("Liberation Serif");
    if (name == QLatin1String("courier new") || name == QLatin1String("courier"))
        return QStringLiteral("Liberation Mono");
    return layoutName.trimmed();
}

QFont layoutFont(const QString& layoutName, double pointSize, bool bold, bool italic)
{
    QFont font(fontFamily(layoutName));
    font.setPointSizeF(pointSize > 0 ? pointSize : 8.25);
    font.setBold(bold);
    font.setItalic(italic);
    if (font.family().contains(QLatin1String("Mono"))) {
        // TypeWriter is the hint every platform's font matcher honours for a fixed pitch.
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
    } else if (font.family().contains(QLatin1String("Serif")) &&
               !font.family().contains(QLatin1String("Sans")))
        font.setStyleHint(QFont::Serif);
    else
        font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont fixedFont(double pointSize)
{
    const QFont font = fixedPitchFont(layoutFont(QStringLiteral("Courier New"), pointSize));
    if (showsTurkishMarks(font))
        return font;
    // At some sizes the face's light hinting sets the dots and breves right on their
    // capitals; its full hinting keeps a line between them.
    QFont hinted = font;
    hinted.setHintingPreference(QFont::PreferFullHinting);
    return drawsFixedPitch(hinted) && showsTurkishMarks(hinted) ? hinted : font;
}

bool showsTurkishMarks(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int size = 2 * metrics.height();
    // The rows of a capital drawn dark enough to read as its ink.
    const auto inkRows = [&](QChar capital) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(metrics.height() / 2, metrics.height() + metrics.ascent() / 2),
                         QString(capital));
        painter.end();
        std::vector<bool> rows(size_t(size), false);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size && !rows[size_t(y)]; ++x)
                rows[size_t(y)] = qGray(image.pixel(x, y)) < 160;
        return rows;
    };
    for (const auto& [plain, marked] : {std::pair{u'I', u'İ'}, {u'U', u'Ü'}, {u'O', u'Ö'}, {u'G', u'Ğ'}}) {
        const std::vector<bool> letter = inkRows(QChar(plain)), withMark = inkRows(QChar(marked));
        const auto letterTop = std::find(letter.begin(), letter.end(), true) - letter.begin();
        const auto markTop = std::find(withMark.begin(), withMark.end(), true) - withMark.begin();
        // The mark's ink, then a line without ink, then the letter.
        if (markTop >= letterTop || std::find(withMark.begin() + markTop, withMark.begin() + letterTop,
                                              false) == withMark.begin() + letterTop)
            return false;
    }
    return true;
}

bool drawsFixedPitch(const QFont& font)
{
    const QFontMetricsF metrics(font);
    const qreal cell = metrics.horizontalAdvance(u'0');
    for (const QChar c : QStringLiteral("iIlMW.İŞ"))
        if (metrics.horizontalAdvance(c) != cell)
            return false;
    return cell > 0;
}

QFont fixedPitchFont(const QFont& font)
{
    if (drawsFixedPitch(font))
        return font;
    // The system's fixed-pitch font, else the matcher's "monospace", at the same size.
    QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    QFont generic(QStringLiteral("monospace"));
    for (QFont* candidate : {&system, &generic}) {
        candidate->setPointSizeF(font.pointSizeF());
        candidate->setBold(font.bold());
        candidate->setItalic(font.italic());
        candidate->setStyleHint(QFont::TypeWriter);
        candidate->setFixedPitch(true);
        if (drawsFixedPitch(*candidate))
            return *candidate;
    }
    return system;
}

int fixedBoxWidth(const QFont& font, int characters)
{
    return toTwips(QFontMetrics(font).horizontalAdvance(QString(characters, u'0')) + 12);
}

QFont defaultFont()
{
    return layoutFont(QStringLiteral("MS Sans Serif"), 8.25);
}

void applyDefaultFont(QApplication& app)
{
    app.setFont(defaultFont());
}

namespace {

QScreen* screenOf(const QWidget* window, const QWidget* over)
{
    if (over && over->isVisible() && over->screen())
        return over->screen();
    return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

// The frame a window has around its inner area, as far as the window system has told it.
QMargins knownFrame(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom());
}

// A shown window of the program that the window system decorates as it does `window`.
bool decoratedLikeWindows(const QWidget* window)
{
    const Qt::WindowType type = window->windowType();
    return window->isWindow() && window->isVisible() && (type == Qt::Window || type == Qt::Dialog) &&
           !window->windowFlags().testFlag(Qt::FramelessWindowHint);
}

// Moves a window so that its frame's top left corner comes to `corner`, its frame being
// `frame` around its inner area.
void moveFrameTo(QWidget* window, QPoint corner, const QMargins& frame)
{
    // move() places the inner area at the point plus the frame the window knows of; a
    // window not yet shown may know none yet, and the window system then draws the frame
    // around the inner area where it stands.
    const QPoint known = window->geometry().topLeft() - window->pos();
    window->move(corner + QPoint(frame.left(), frame.top()) - known);
}

} // namespace

QMargins frameMargins(const QWidget* window, const QWidget* over)
{
    if (!window || window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return {};
    const QMargins own = knownFrame(window);
    if (!own.isNull())
        return own;
    std::vector<const QWidget*> shown;
    if (over)
        shown.push_back(over->window());
    for (const QWidget* other : QApplication::topLevelWidgets())
        shown.push_back(other);
    for (const QWidget* other : shown)
        if (other != window && decoratedLikeWindows(other) && !knownFrame(other).isNull())
            return knownFrame(other);
    return {};
}

QRect frameWithin(QRect frame, const QRect& area)
{
    if (frame.right() > area.right())
        frame.moveRight(area.right());
    if (frame.bottom() > area.bottom())
        frame.moveBottom(area.bottom());
    if (frame.left() < area.left())
        frame.moveLeft(area.left());
    if (frame.top() < area.top())
        frame.moveTop(area.top());
    return frame;
}

void placeFrame(QWidget* window, QPoint corner, const QWidget* over)
{
    if (!window)
        return;
    window->winId();
    const QMargins frame = frameMargins(window, over);
    QRect placed(corner, window->size().grownBy(frame));
    if (const QScreen* screen = screenOf(window, over))
        placed = frameWithin(placed, screen->availableGeometry());
    moveFrameTo(window, placed.topLeft(), frame);
}

void centreWindow(QWidget* window, const QWidget* over)
{
    if (!window)
        return;
    window->winId();
    const QScreen* screen = screenOf(window, over);
    const QRect target = over && over->isVisible() ? over->window()->frameGeometry()
                         : screen                  ? screen->availableGeometry()
                                                   : QRect();
    QRect frame(window->pos(), window->size().grownBy(frameMargins(window, over)));
    if (target.isValid())
        frame.moveCenter(target.center());
    placeFrame(window, frame.topLeft(), over);
}

void keepOnScreen(QWidget* window)
{
    if (window)
        placeFrame(window, window->frameGeometry().topLeft());
}

} // namespace kuta::ui
