// Themes: the built-in picture sets and the theme choice copying them; the built-in
// pictures of the result mail's chart.
#include "app/chartpictures.h"
#include "app/theme.h"
#include "common/testutil.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>

#include <algorithm>

#include <gtest/gtest.h>

using namespace kuta::app;
using kuta::test::readBytes;
using kuta::test::TempFolder;
using kuta::test::writeBytes;

namespace {

// Gives the working pictures of `folder` recognisable contents.
void markWorkingPictures(const TempFolder& dir, const QByteArray& mark)
{
    // Each working picture gets the mark followed by its own name, so every file differs from the
    // others and from any theme copy. For example, the mark "eski " gives "eski resimoss.jpg",
    // which later checks compare against.
    for (const QString& picture : themePictureNames())
        ASSERT_TRUE(writeBytes(dir.file(picture), mark + picture.toUtf8()));
}

} // namespace

TEST(Theme, NamesAndPictures)
{
    // The comparison is on whole QStringLists, so both the set of themes and their order are fixed
    // by this check.
    EXPECT_EQ(themeNames(),
              QStringList({"Doga", "Kediler", "Arabalar", "Osmanli", "Ressamlar", "Bebekler", "Lorvena"}));
    EXPECT_EQ(themePictureNames(),
              QStringList({"resimoss.jpg", "resimoks.jpg", "resimdbs.jpg", "resimygs.jpg", "resimlys1.jpg",
                           "resimlys2.jpg", "resimlys3.jpg", "resimlys4.jpg", "resimtan.jpg"}));
    EXPECT_TRUE(isThemeName("Osmanli"));
    // The match is exact: a lower-case first letter, a leading blank and an empty string are all
    // rejected.
    EXPECT_FALSE(isThemeName("osmanli"));
    EXPECT_FALSE(isThemeName(" Doga"));
    EXPECT_FALSE(isThemeName(""));
    // The compiled-in pictures can be read without installing them first.
    EXPECT_FALSE(QImage(builtInPicture("Lorvena", "resimtan.jpg")).isNull());
    // An unknown theme name gives bytes from which no image can be loaded.
    EXPECT_TRUE(QImage(builtInPicture("Yok", "resimtan.jpg")).isNull());
}

TEST(Theme, NewInstallationGetsEverySetAndWorkingPictures)
{
    TempFolder dir;
    QString error;
    // The second argument names the theme whose pictures become the working ones. The loop after
    // the sets are walked checks that they match "Doga".
    ASSERT_TRUE(installBuiltInThemes(dir.path(), "Doga", &error)) << error.toStdString();
    QSet<QByteArray> distinct;
    for (const QString& theme : themeNames()) {
        for (const QString& picture : themePictureNames()) {
            const QString path = themeFolder(dir.path(), theme) + '/' + picture;
            const QImage image(path, "JPEG");
            ASSERT_FALSE(image.isNull()) << path.toStdString();
            EXPECT_GE(image.width(), 320);
            distinct.insert(readBytes(path));
        }
    }
    // Seven themes times nine pictures gives 63 files. Having 63 distinct byte contents means no
    // two places share a picture.
    EXPECT_EQ(distinct.size(), 63); // every picture is drawn for its place
    for (const QString& picture : themePictureNames())
        EXPECT_EQ(readBytes(dir.file(picture)), readBytes(themeFolder(dir.path(), "Doga") + '/' + picture));

    // Installing again keeps what is there (a user's own pictures too).
    ASSERT_TRUE(writeBytes(dir.file("resimoss.jpg"), "kendi resmim"));
    ASSERT_TRUE(writeBytes(themeFolder(dir.path(), "Kediler") + "/resimtan.jpg", "kendi kedim"));
    // This call passes only the folder. The edited working picture and the edited theme picture
    // must both come through unchanged.
    ASSERT_TRUE(installBuiltInThemes(dir.path()));
    EXPECT_EQ(readBytes(dir.file("resimoss.jpg")), "kendi resmim");
    EXPECT_EQ(readBytes(themeFolder(dir.path(), "Kediler") + "/resimtan.jpg"), "kendi kedim");
}

TEST(Theme, SwitchingThemesCopiesAllNinePictures)
{
    TempFolder dir;
    ASSERT_TRUE(installBuiltInThemes(dir.path()));
    for (const QString& theme :
         {QStringLiteral("Kediler"), QStringLiteral("Arabalar"), QStringLiteral("Doga")}) {
        // The return value counts the pictures copied, which is all nine for a fully installed
        // theme.
        EXPECT_EQ(copyThemePictures(dir.path(), theme), 9);
        for (const QString& picture : themePictureNames())
            EXPECT_EQ(readBytes(dir.file(picture)), readBytes(themeFolder(dir.path(), theme) + '/' + picture))
                << theme.toStdString() << " " << picture.toStdString();
    }
}

TEST(Theme, PartialThemeReplacesOnlyWhatItHolds)
{
    TempFolder dir;
    markWorkingPictures(dir, "eski ");
    const QString folder = themeFolder(dir.path(), "Kediler");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(writeBytes(folder + "/resimygs.jpg", "yeni ygs"));
    ASSERT_TRUE(writeBytes(folder + "/resimtan.jpg", "yeni tani"));
    // A directory carrying a picture's name is neither copied nor counted. So the call below
    // returns 2, not 3.
    ASSERT_TRUE(QDir(folder).mkdir("resimoss.jpg")); // a folder of that name is no picture

    EXPECT_EQ(copyThemePictures(dir.path(), "Kediler"), 2);
    EXPECT_EQ(readBytes(dir.file("resimygs.jpg")), "yeni ygs");
    EXPECT_EQ(readBytes(dir.file("resimtan.jpg")), "yeni tani");
    // Pictures the theme does not hold keep their old marked contents.
    EXPECT_EQ(readBytes(dir.file("resimoss.jpg")), "eski resimoss.jpg");
    EXPECT_EQ(readBytes(dir.file("resimlys3.jpg")), "eski resimlys3.jpg");
}

TEST(Theme, MissingOrUnsafeThemeChangesNothing)
{
    TempFolder dir;
    markWorkingPictures(dir, "eski ");
    // With "Temalar" present, the zero results below come from the names themselves and not from a
    // missing folder.
    ASSERT_TRUE(QDir().mkpath(dir.file("Temalar")));
    // A picture set right in the program folder's parent must not be reachable by name.
    for (const QString& theme : {QStringLiteral("Yok"), QString(), QStringLiteral(".."),
                                 QStringLiteral("../x"), QStringLiteral(".")}) {
        // Every one of these names gives 0, including the empty name, "..", "../x" and ".". None
        // of them may change a working picture.
        EXPECT_EQ(copyThemePictures(dir.path(), theme), 0) << theme.toStdString();
    }
    for (const QString& picture : themePictureNames())
        EXPECT_EQ(readBytes(dir.file(picture)), "eski " + picture.toUtf8());
}

TEST(Theme, CopyDoesNotFollowIntoATargetFolder)
{
    // A working picture that cannot be replaced (a folder of that name) is skipped and
    // the others are still copied.
    TempFolder dir;
    ASSERT_TRUE(installBuiltInThemes(dir.path(), QString()));
    ASSERT_TRUE(QDir(dir.path()).mkdir("resimdbs.jpg"));
    // Nine pictures, less the one blocked by a directory of that name, gives 8.
    EXPECT_EQ(copyThemePictures(dir.path(), "Osmanli"), 8);
    EXPECT_TRUE(QFileInfo(dir.file("resimdbs.jpg")).isDir());
    EXPECT_EQ(readBytes(dir.file("resimoss.jpg")),
              readBytes(themeFolder(dir.path(), "Osmanli") + "/resimoss.jpg"));
}

TEST(ChartPictures, ANewInstallationGetsThemAndTheFolderOnesComeFirst)
{
    TempFolder dir;
    QString error;
    // On failure the reason is left in error, and the assertion prints it.
    ASSERT_TRUE(installChartPictures(dir.path(), &error)) << error.toStdString();
    EXPECT_EQ(chartPictureNames(),
              (QStringList{"beyaz.jpg", "kirmizi.jpg", "mavi.jpg", "sari.jpg", "yesil.jpg"}));
    QSet<QByteArray> distinct;
    for (const QString& picture : chartPictureNames()) {
        const QByteArray bytes = readBytes(dir.file("eposta/" + picture));
        const QImage image = QImage::fromData(bytes, "JPEG");
        ASSERT_FALSE(image.isNull()) << picture.toStdString();
        // All five pictures must decode as JPEG at exactly this width.
        EXPECT_EQ(image.width(), 89); // the width the page sets
        EXPECT_LT(bytes.size(), 4096) << "they may travel inside every message";
        // Right after installation, the folder copy and the value chartPicture returns are the
        // same bytes.
        EXPECT_EQ(chartPicture(dir.path(), picture), bytes);
        distinct.insert(bytes);
    }
    EXPECT_EQ(distinct.size(), 5);
    // Pixel (40, 2) lies near the top middle of the 89-wide picture. Requiring every channel to be
    // at least 250 means the white picture really is near white.
    const QColor white = QImage::fromData(readBytes(dir.file("eposta/beyaz.jpg"))).pixelColor(40, 2);
    EXPECT_GE(std::min({white.red(), white.green(), white.blue()}), 250);

    // A school's own picture is kept and used; a missing or empty one gives the built-in.
    const QByteArray builtInRed = readBytes(dir.file("eposta/kirmizi.jpg"));
    ASSERT_TRUE(writeBytes(dir.file("eposta/yesil.jpg"), "okulun yesili"));
    ASSERT_TRUE(QFile::remove(dir.file("eposta/mavi.jpg")));
    // An empty file counts as absent, so chartPicture falls back to the built-in bytes. These
    // equal the red that was installed and saved above.
    ASSERT_TRUE(writeBytes(dir.file("eposta/kirmizi.jpg"), ""));
    EXPECT_EQ(chartPicture(dir.path(), "yesil.jpg"), "okulun yesili");
    EXPECT_EQ(chartPicture(dir.path(), "kirmizi.jpg"), builtInRed);
    // A removed file also falls back to the built-in picture, so something is still returned.
    EXPECT_FALSE(chartPicture(dir.path(), "mavi.jpg").isEmpty());
    // A name that climbs out of the folder gives empty bytes rather than reading another file.
    EXPECT_TRUE(chartPicture(dir.path(), "../kbr.mdb").isEmpty());
    // Installing again keeps the school's own green and writes the blue that was removed.
    ASSERT_TRUE(installChartPictures(dir.path()));
    EXPECT_EQ(readBytes(dir.file("eposta/yesil.jpg")), "okulun yesili");
    EXPECT_NE(readBytes(dir.file("eposta/mavi.jpg")), QByteArray());
}
