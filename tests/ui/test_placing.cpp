// Where windows open: centred on their owner or placed at a corner, always with the whole
// frame (title bar included) on the screen's available area.
#include "platform/ui/geometry.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "printers.h"

using namespace kuta::ui;

std::ostream& operator<<(std::ostream& os, const QRect& r)
{
    return os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

std::ostream& operator<<(std::ostream& os, const QMargins& m)
{
    return os << m.left() << "," << m.top() << "," << m.right() << "," << m.bottom();
}

namespace {

QRect screenArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// A shown owner window with its frame's top left corner at the area's.
std::unique_ptr<QWidget> shownOwner(QSize size)
{
    auto owner = std::make_unique<QWidget>();
    owner->resize(size);
    owner->move(screenArea().topLeft());
    owner->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(owner.get()));
    return owner;
}

// The frame of a window once shown, measured against its inner area.
QMargins shownFrame(const QWidget& window)
{
    const QRect frame = window.frameGeometry(), inner = window.geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

} // namespace

// A frame is moved as little as needed to lie within the area: over one edge it comes back
// to that edge, over two to the corner, and one larger than the area keeps its top left
// corner on the area's.
TEST(WindowPlace, FramesAreKeptWithinTheArea)
{
    const QRect screen(0, 0, 1280, 800);
    const QRect belowPanel(0, 30, 1280, 770);
    const struct
    {
        const char* what;
        QRect frame, area, expected;
    } cases[] = {
        {"inside", {100, 100, 300, 200}, screen, {100, 100, 300, 200}},
        {"title bar above the top (a tall window over a shorter owner)",
         {274, -14, 312, 693},
         screen,
         {274, 0, 312, 693}},
        {"under a panel at the top", {274, 10, 312, 693}, belowPanel, {274, 30, 312, 693}},
        {"over the right edge", {1100, 100, 300, 200}, screen, {980, 100, 300, 200}},
        {"over the bottom right corner", {1100, 700, 300, 200}, screen, {980, 600, 300, 200}},
        {"left of the area", {-40, 100, 300, 200}, screen, {0, 100, 300, 200}},
        {"taller than the area", {100, 50, 300, 900}, screen, {100, 0, 300, 900}},
        {"larger than the area", {-10, -10, 1400, 900}, screen, {0, 0, 1400, 900}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(frameWithin(c.frame, c.area), c.expected);
    }
}

// A window not yet shown has no frame the window system told; it is placed by the frame
// of its owner (or of another shown window), and a frameless window by none.
TEST(WindowPlace, AWindowNotYetShownIsPlacedByItsOwnersFrame)
{
    const auto owner = shownOwner({400, 300});
    const QMargins ownerFrame = shownFrame(*owner);
    ASSERT_FALSE(ownerFrame.isNull()) << "the platform draws no frames";

    QWidget window;
    EXPECT_EQ(frameMargins(&window, owner.get()), ownerFrame);
    EXPECT_EQ(frameMargins(&window), ownerFrame); // another shown window of the program
    QWidget frameless(nullptr, Qt::FramelessWindowHint);
    EXPECT_EQ(frameMargins(&frameless, owner.get()), QMargins());
}

// A window taller than the owner it is centred on opens with its title bar on the
// screen, centred across the owner; a window placed at a corner near the right edge
// comes back so that its right border is on the screen. (On X11 a window is told its
// frame only once shown: run there, this also checks that the frame is reckoned with
// before.)
TEST(WindowPlace, WindowsOpenWholeOnTheScreen)
{
    const QRect area = screenArea();
    const auto owner = shownOwner({area.width() / 2, area.height() / 3});

    QWidget tall(owner.get(), Qt::Window);
    tall.setFixedSize(area.width() / 4, area.height() * 3 / 4);
    centreWindow(&tall, owner.get());
    tall.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tall));
    EXPECT_TRUE(area.contains(tall.frameGeometry())) << tall.frameGeometry() << " on " << area;
    EXPECT_EQ(tall.frameGeometry().top(), area.top());
    EXPECT_EQ(tall.geometry().top(), area.top() + shownFrame(tall).top());
    EXPECT_LE(std::abs(tall.frameGeometry().center().x() - owner->frameGeometry().center().x()), 1);

    QWidget atCorner(owner.get(), Qt::Window);
    atCorner.setFixedSize(300, 200);
    placeFrame(&atCorner, QPoint(area.right() - 100, area.top()), owner.get());
    atCorner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&atCorner));
    EXPECT_EQ(atCorner.frameGeometry().right(), area.right());
    EXPECT_EQ(atCorner.frameGeometry().top(), area.top());
}
