// Window kit: geometry, colours, fonts, control arrays, key box.
#include "platform/ui/controls.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keybox.h"

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include "common/windowutil.h"
#include "printers.h"

using namespace kuta::ui;

namespace {

// Types text key by key, letters outside ASCII included.
void type(QWidget* widget, const QString& text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

TEST(Geometry, TwipsToPixelsRoundToNearest)
{
    const struct
    {
        int twips;
        int pixels;
    } cases[] = {{0, 0}, {15, 1}, {7, 0}, {8, 1}, {2100, 140}, {2655, 177}, {975, 65}, {-15, -1}, {-8, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(twips(c.twips), c.pixels) << c.twips;
    EXPECT_EQ(twipsRect(120, 4800, 1815, 2175), QRect(8, 320, 121, 145));
}

TEST(Geometry, VbColoursPackedAndSystem)
{
    // 0x00BBGGRR: the exam type colours of the main window.
    EXPECT_EQ(vbColour(33023), QColor(255, 128, 0));
    EXPECT_EQ(vbColour(12632064), QColor(0, 192, 192));
    EXPECT_EQ(vbColour(12582912), QColor(0, 0, 192));
    EXPECT_EQ(vbPacked(QColor(0, 128, 128)), 8421376u);
    EXPECT_EQ(vbPacked(vbColour(49152)), 49152u);
    // System colours: button face, window background, window text; unknown index.
    EXPECT_EQ(vbColour(0x8000000F), QColor(212, 208, 200));
    EXPECT_EQ(vbColour(0x80000005), QColor(255, 255, 255));
    EXPECT_EQ(vbColour(0x80000008), QColor(0, 0, 0));
    EXPECT_EQ(vbColour(0x800000FE), QColor(212, 208, 200));
}

TEST(Geometry, BackColourStaysOnItsWidget)
{
    QWidget window;
    auto* button = new QPushButton("Tamam", &window);
    const QColor face = button->palette().color(QPalette::Button);
    setBackColour(&window, vbColour(12582912));
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(0, 0, 192));
    EXPECT_EQ(button->palette().color(QPalette::Button), face);
    setBackColour(button, QColor(255, 128, 0));
    EXPECT_EQ(button->palette().color(QPalette::Button), QColor(255, 128, 0));
}

// A frame's text colour is for the captions on its ground: the boxes, lists and buttons
// inside keep readable text on their own grounds; a box given a colour takes it.
TEST(Geometry, ForeColourStaysOnTheWidgetsOwnText)
{
    QGroupBox frame("Sınav Numarası");
    auto* label = new QLabel("YGS", &frame);
    auto* combo = new QComboBox(&frame);
    combo->setEditable(true);
    combo->addItem("Veri tabanı");
    auto* fixedCombo = new QComboBox(&frame);
    new QLineEdit(&frame);
    new QListWidget(&frame);
    auto* button = new QPushButton("Tamam", &frame);
    setBackColour(&frame, rgb(192, 192, 0));
    setForeColour(&frame, rgb(255, 255, 0));
    EXPECT_EQ(frame.palette().color(QPalette::WindowText), QColor(255, 255, 0));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    EXPECT_EQ(kuta::test::unreadableBoxes(&frame), QStringList());
    EXPECT_NE(button->palette().color(QPalette::ButtonText), QColor(255, 255, 0));
    EXPECT_NE(fixedCombo->palette().color(QPalette::ButtonText), QColor(255, 255, 0));

    setForeColour(combo, rgb(255, 255, 0)); // yellow on white: the walk names it
    EXPECT_EQ(combo->palette().color(QPalette::Text), QColor(255, 255, 0));
    combo->setObjectName("Combo12");
    EXPECT_TRUE(kuta::test::unreadableBoxes(&frame).contains("Combo12"));
    setForeColour(button, rgb(0, 0, 128));
    EXPECT_EQ(button->palette().color(QPalette::ButtonText), QColor(0, 0, 128));
}

TEST(Geometry, FontsStandInWithLiberation)
{
    EXPECT_EQ(fontFamily("Arial"), "Liberation Sans");
    EXPECT_EQ(fontFamily("Times New Roman"), "Liberation Serif");
    EXPECT_EQ(fontFamily("courier new"), "Liberation Mono");
    EXPECT_EQ(fontFamily("MS Sans Serif"), "Liberation Sans");
    EXPECT_EQ(fontFamily("Wingdings"), "Wingdings");

    const QFont title = layoutFont("Times New Roman", 14.25, true);
    EXPECT_DOUBLE_EQ(title.pointSizeF(), 14.25);
    EXPECT_TRUE(title.bold());
    EXPECT_DOUBLE_EQ(defaultFont().pointSizeF(), 8.25);
    // The font really resolves to a face that has the Turkish letters.
    const QFontInfo info(layoutFont("Arial", 10));
    EXPECT_TRUE(info.family().contains("Liberation")) << info.family().toStdString();
    EXPECT_TRUE(QFontInfo(fixedFont()).fixedPitch());
}

// The answer-key font asks for a fixed pitch the way every platform's matcher honours, and
// a proportional face is traded for the system's fixed-pitch font at the same size.
TEST(Geometry, FixedFontIsFixedPitchWhateverTheFamilyGives)
{
    const QFont courier = layoutFont("Courier New", 9.75);
    EXPECT_EQ(courier.styleHint(), QFont::TypeWriter);
    EXPECT_TRUE(courier.fixedPitch());
    for (const char* family : {"Liberation Sans", "Liberation Serif", "No Such Family"}) {
        SCOPED_TRACE(family);
        QFont proportional(QString::fromLatin1(family));
        proportional.setPointSizeF(9.75);
        const QFont fixed = fixedPitchFont(proportional);
        EXPECT_FALSE(drawsFixedPitch(proportional));
        EXPECT_TRUE(drawsFixedPitch(fixed)) << QFontInfo(fixed).family().toStdString();
        EXPECT_DOUBLE_EQ(fixed.pointSizeF(), 9.75);
        const QFontMetricsF metrics(fixed);
        EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(u'I'), metrics.horizontalAdvance(u'M'));
    }
    for (double points : {8.25, 9.75, 12.0})
        EXPECT_TRUE(drawsFixedPitch(fixedFont(points))) << points;
}

// A picture button's caption acts as the button while the button is shown and enabled.
TEST(Controls, CaptionActsAsItsPictureButton)
{
    QWidget window;
    auto* button = new QPushButton("x", &window);
    auto* caption = new QLabel("Çıkış", &window);
    button->setGeometry(0, 0, 30, 30);
    caption->setGeometry(40, 0, 80, 20);
    makeCaptionOf(caption, button);
    EXPECT_EQ(buttonOfCaption(caption), button);
    EXPECT_EQ(buttonOfCaption(button), nullptr);
    window.show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    QTest::mouseClick(caption, Qt::LeftButton, {}, caption->rect().center());
    EXPECT_EQ(clicks, 1);
    QTest::mouseClick(caption, Qt::RightButton, {}, caption->rect().center());
    EXPECT_EQ(clicks, 1);
    button->setEnabled(false);
    QTest::mouseClick(caption, Qt::LeftButton, {}, caption->rect().center());
    EXPECT_EQ(clicks, 1);
    button->setEnabled(true);
    button->hide();
    QTest::mouseClick(caption, Qt::LeftButton, {}, caption->rect().center());
    EXPECT_EQ(clicks, 1);
}

// The blank between a picture button and its caption, and around them within the
// rectangle they span, is the command's too: a click there is one click on the button.
// It follows the two as they move and hide; what stands over it keeps its own clicks.
TEST(Controls, GapBetweenPictureAndCaptionIsTheCommands)
{
    QWidget window;
    window.resize(300, 200);
    auto* button = new QPushButton("x", &window);
    auto* caption = new QLabel("Çıkış", &window);
    button->setGeometry(10, 10, 30, 30);
    caption->setGeometry(46, 15, 80, 20); // a gap of 6 pixels, the caption less high
    makeCaptionOf(caption, button);
    window.show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    const struct
    {
        QPoint at; // in the window
        int clicks;
    } cases[] = {
        {{43, 25}, 1},  // between them
        {{43, 12}, 1},  // between them, above the caption
        {{100, 38}, 1}, // under the caption, beside the button
        {{25, 25}, 1},  // the button itself
        {{100, 25}, 1}, // the caption
        {{130, 25}, 0}, // past the caption
        {{43, 45}, 0},  // under both
        {{5, 25}, 0},   // left of the button
    };
    for (const auto& c : cases) {
        clicks = 0;
        kuta::test::clickAt(&window, c.at);
        EXPECT_EQ(clicks, c.clicks) << c.at.x() << "," << c.at.y();
    }
    // Pressed in the gap and let go outside the command: no click.
    clicks = 0;
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, QPoint(43, 25));
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_EQ(clicks, 0);
    // Pressed on the caption and let go in the gap: one click.
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, QPoint(100, 25));
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, QPoint(43, 25));
    EXPECT_EQ(clicks, 1);

    // Moved apart, the gap moves with them.
    caption->move(86, 15);
    clicks = 0;
    kuta::test::clickAt(&window, {70, 25});
    EXPECT_EQ(clicks, 1);
    kuta::test::clickAt(&window, {43, 25});
    EXPECT_EQ(clicks, 2);
    // A control over the gap keeps its clicks.
    auto* over = new QPushButton("o", &window);
    over->setGeometry(50, 18, 20, 14);
    over->show();
    int overClicks = 0;
    QObject::connect(over, &QPushButton::clicked, [&] { ++overClicks; });
    clicks = 0;
    kuta::test::clickAt(&window, {60, 25});
    EXPECT_EQ(overClicks, 1);
    EXPECT_EQ(clicks, 0);
    delete over;
    // A hidden or disabled button's gap does nothing.
    button->hide();
    kuta::test::clickAt(&window, {70, 25});
    button->show();
    button->setEnabled(false);
    kuta::test::clickAt(&window, {70, 25});
    EXPECT_EQ(clicks, 0);
    button->setEnabled(true);
    kuta::test::clickAt(&window, {70, 25});
    EXPECT_EQ(clicks, 1);
}

TEST(Controls, ArrayNamesSplitBack)
{
    EXPECT_EQ(arrayName("txtFields", 8), "txtFields(8)");
    QString name;
    int index = -1;
    EXPECT_TRUE(splitArrayName("Command44(0)", &name, &index));
    EXPECT_EQ(name, "Command44");
    EXPECT_EQ(index, 0);
    for (const char* bad : {"Command44", "(3)", "x(a)", "x(-1)", "x(3"})
        EXPECT_FALSE(splitArrayName(bad, &name, &index)) << bad;
}

TEST(Controls, ArrayElementsFoundByNameAndHandlersGetIndex)
{
    QWidget window;
    ControlArray<QPushButton> buttons("Command44");
    buttons.add(0, new QPushButton("a", &window));
    buttons.add(2, new QPushButton("b", &window));

    std::vector<int> clicked;
    buttons.connectEach(&QPushButton::clicked, [&](int index) { clicked.push_back(index); });
    // An element added after the connection gets the handler too.
    buttons.add(5, new QPushButton("c", &window));

    auto* two = control<QPushButton>(&window, "Command44(2)");
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(buttons.indexOf(two), 2);
    two->click();
    control<QPushButton>(&window, "Command44(5)")->click();
    buttons[0]->click();
    EXPECT_EQ(clicked, (std::vector<int>{2, 5, 0}));
    EXPECT_EQ(buttons.indices(), (std::vector<int>{0, 2, 5}));

    // Handlers may take the signal's arguments after the index.
    ControlArray<QPushButton> toggles("Check1");
    toggles.add(3, new QPushButton(&window))->setCheckable(true);
    std::vector<std::pair<int, bool>> toggled;
    toggles.connectEach(&QPushButton::toggled, [&](int index, bool on) { toggled.push_back({index, on}); });
    toggles[3]->toggle();
    EXPECT_EQ(toggled, (std::vector<std::pair<int, bool>>{{3, true}}));

    // A destroyed element drops out of the array.
    delete buttons[2];
    EXPECT_FALSE(buttons.contains(2));
    EXPECT_EQ(buttons.size(), 2);
}

TEST(Controls, ArrayDestroyedBeforeItsWidgetsIsSafe)
{
    QWidget window;
    {
        ControlArray<QLabel> labels("Label1");
        labels.add(0, new QLabel(&window));
    }
    // The window deletes the label after the array is gone: no call back into it.
    SUCCEED();
}

TEST(KeyBox, TypedLettersBecomeCapitalsWithinMaxLength)
{
    KeyBox box(10);
    box.show();
    QTest::keyClicks(&box, "abc5-x");
    EXPECT_EQ(box.text(), "ABC5-X");
    box.clear();
    // a-z give A-Z (i is the key letter I, not İ); the other letters their capitals.
    type(&box, QString::fromUtf8("iışğüöç"));
    EXPECT_EQ(box.text(), QString::fromUtf8("IIŞĞÜÖÇ"));
    box.clear();
    QTest::keyClicks(&box, "abcdefghjklmn");
    EXPECT_EQ(box.text(), "ABCDEFGHJK");
    // Backspace still works.
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.text(), "ABCDEFGHJ");
    // Turkish capitals for names: i gives İ, ı gives I.
    box.clear();
    box.setCapitals(Capitals::Turkish);
    type(&box, QString::fromUtf8("deniz ılgaz"));
    EXPECT_EQ(box.text(), QString::fromUtf8("DENİZ ILGA"));
    // Switched off, letters are taken as typed.
    box.clear();
    box.setCapitals(Capitals::None);
    QTest::keyClicks(&box, "ab");
    EXPECT_EQ(box.text(), "ab");
    EXPECT_TRUE(QFontInfo(box.font()).fixedPitch());
}

// A text set by code shows from its start, however long; typing keeps its cursor.
TEST(KeyBox, TextSetByCodeShowsFromItsStart)
{
    KeyBox box;
    box.resize(60, 24);
    box.show();
    box.setText(QStringLiteral("6,66666666666667"));
    EXPECT_EQ(box.cursorPosition(), 0);
    box.setFocus();
    box.end(false);
    QTest::keyClicks(&box, "8");
    EXPECT_EQ(box.text(), QStringLiteral("6,666666666666678"));
    EXPECT_EQ(box.cursorPosition(), 17);
}
