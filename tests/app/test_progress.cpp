// The progress display: percentages, digit pictures and the frame's colour.
#include "app/progress.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace kuta::app;

// progressPercent gives the whole percent to show, or nullopt when a step should leave the display
// unchanged.
TEST(Progress, Percentages)
{
    struct Case
    {
        double done;
        std::optional<qint64> total;
        std::optional<int> percent; // none: the step changes nothing
    };
    // Fractions are cut, not rounded: 1 of 3 is 33.3 → 33, 5 of 7 is 71.4 → 71, 249 of 250 is 99.6
    // → 99. A done count of at least the total, or a negative count, gives nullopt. A zero or
    // absent total gives 0.
    const Case cases[] = {
        {0, 250, 0},
        {1, 3, 33},
        {5, 7, 71},
        {249, 250, 99},
        {250, 250, std::nullopt},
        {300, 250, std::nullopt},
        {1, 0, 0},
        {0, 0, 0},
        {7, std::nullopt, 0},
        {-1, 10, std::nullopt},
        {1, -4, std::nullopt},
        {99.9, 100, 99},
        // The quotient is taken first: 29 / 100 * 100 is 28.999... in double precision.
        {29, 100, 28},
        {57, 100, 56},
        {50, 100, 50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(progressPercent(c.done, c.total), c.percent)
            << c.done << " of " << (c.total ? *c.total : -999);
}

TEST(Progress, TaskRunShowsPercentBelowHundred)
{
    // A new display starts hidden and stays so until a run starts.
    ProgressDisplay display;
    EXPECT_EQ(display.objectName(), "Frame5");
    EXPECT_TRUE(display.isHidden());
    display.ProgressTotal = 3;
    display.ProgressDone = 0;
    // ProgressStart shows the frame and resets the digits, but leaves ProgressDone and
    // ProgressTotal as they were set.
    display.ProgressStart(ExamType::Oss);
    EXPECT_FALSE(display.isHidden());
    EXPECT_EQ(display.shownDigits(), "00");

    QStringList seen;
    // Steps 1, 2 and 3 of 3 give 33, 66 and 100; 100 is nullopt, so the third step keeps 66.
    for (int i = 0; i < 3; ++i) {
        display.ProgressDone += 1;
        display.ProgressStep();
        seen << display.shownDigits();
    }
    // The last step would be 100: the display stands at the last value below it.
    EXPECT_EQ(seen, QStringList({"33", "66", "66"}));
    display.ProgressDone = 10; // more done than announced changes nothing
    display.ProgressStep();
    EXPECT_EQ(display.shownDigits(), "66");

    display.ProgressHide();
    EXPECT_TRUE(display.isHidden());
    EXPECT_EQ(display.shownDigits(), "66"); // the digits stay while hidden

    // A second pass starts again from 00 without touching the counters.
    display.ProgressStart(ExamType::Oss);
    EXPECT_EQ(display.shownDigits(), "00");
    EXPECT_EQ(display.ProgressDone, 10);
    EXPECT_EQ(*display.ProgressTotal, 3);

    // A zero total gives 0, so a step after the restart still shows 00.
    display.ProgressTotal = 0;
    display.ProgressStep();
    EXPECT_EQ(display.shownDigits(), "00");
}

TEST(Progress, DigitPlacesShowTheStorePictures)
{
    ProgressDisplay display;
    // The digit places are looked up by object name: tens in Image13(11), units in Image13(10),
    // each as large as a digit picture.
    auto* tens = display.findChild<QLabel*>("Image13(11)");
    auto* units = display.findChild<QLabel*>("Image13(10)");
    ASSERT_TRUE(tens && units);
    EXPECT_EQ(display.geometry(), QRect(8, 320, 121, 145));
    EXPECT_EQ(tens->geometry(), QRect(16, 32, 43, 65));
    EXPECT_EQ(units->geometry(), QRect(56, 32, 43, 65));

    display.ProgressTotal = 7;
    display.ProgressDone = 5;
    display.ProgressStart(ExamType::Dbs);
    // 5 of 7 is 71.4, so the tens place shows picture 7 and the units place picture 1; pixmaps are
    // compared as images.
    display.ProgressStep();
    EXPECT_EQ(display.shownDigits(), "71");
    EXPECT_EQ(tens->pixmap().toImage(), digitPicture(7).toImage());
    EXPECT_EQ(units->pixmap().toImage(), digitPicture(1).toImage());
}

TEST(Progress, DigitPicturesAreYellowOnBlueAndDistinct)
{
    QList<QImage> images;
    for (int d = 0; d < 10; ++d) {
        const QImage img = digitPicture(d).toImage();
        // Every picture must fit the 43×65 label; its corner must be the blue background, and it
        // must hold more than 60 yellow pixels and differ from all earlier digits.
        ASSERT_EQ(img.size(), QSize(43, 65));
        const QColor corner = img.pixelColor(0, 0);
        EXPECT_GT(corner.blue(), 120);
        EXPECT_LT(corner.red(), 40);
        int yellow = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                // The bool test adds 1 for each pixel inside the yellow thresholds.
                yellow += c.red() > 200 && c.green() > 180 && c.blue() < 80;
            }
        EXPECT_GT(yellow, 60) << d;
        for (const QImage& other : images)
            EXPECT_NE(img, other) << d;
        images << img;
    }
    // 8 lights every segment, 1 only two.
    auto lit = [](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixelColor(x, y).red() > 200;
        return n;
    };
    EXPECT_GT(lit(images[8]), 2 * lit(images[1]));
}

TEST(Progress, FrameColourFollowsExamType)
{
    struct Case
    {
        ExamType type;
        QColor colour;
    };
    const Case cases[] = {
        {ExamType::Oss, QColor(255, 128, 0)},
        {ExamType::Fen, QColor(192, 0, 0)},
        {ExamType::Sbs, QColor(192, 0, 0)},
        {ExamType::Dbs, QColor(0, 192, 192)},
        {ExamType::Ygs, QColor(0, 128, 128)},
        {ExamType::Lys1, QColor(0, 192, 0)},
        // Each LYS type in its own window's colour, not that of the LYS run before it.
        {ExamType::Lys2, QColor(192, 0, 192)},
        {ExamType::Lys3, QColor(128, 128, 128)},
        {ExamType::Lys4, QColor(192, 192, 0)},
        {ExamType::Tani, QColor(0, 0, 192)},
    };
    for (const Case& c : cases) {
        // Each case uses a new display started as LYS1 first, so a type that kept the colour of
        // the run before it would show LYS1's green and fail.
        ProgressDisplay display;
        display.ProgressStart(ExamType::Lys1); // a run of another type before
        display.ProgressStart(c.type);
        EXPECT_EQ(display.colour(), c.colour) << int(c.type);
        EXPECT_EQ(display.colour(), examTypeColour(c.type)) << int(c.type);
        // The colour must also reach the palette's background role, which is what the frame paints
        // with.
        EXPECT_EQ(display.palette().color(display.backgroundRole()), c.colour);
    }
}

// The initial blue equals TANI's colour; an exam type of None changes nothing.
TEST(Progress, NoExamTypeKeepsTheLastColour)
{
    ProgressDisplay display;
    display.ProgressStart(ExamType::None); // first run: the initial blue
    EXPECT_EQ(display.colour(), QColor(0, 0, 192));
    display.ProgressStart(ExamType::Oss);
    display.ProgressStart(ExamType::None); // after an ÖSS task: ÖSS's colour
    EXPECT_EQ(display.colour(), QColor(255, 128, 0));
}
