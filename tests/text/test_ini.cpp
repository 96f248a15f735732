/*
 * Tests the INI helpers: splitting a line into key and value, and an IniFile that holds lines by
 * 1-based position. Setting a line past the end grows the file with empty lines. Saving writes
 * Windows-1254 with CR LF after each line, and loading reads the same lines back.
 */
#include "platform/text/ini.h"

#include "common/testutil.h"

#include <gtest/gtest.h>

using namespace kuta::text;

TEST(Ini, KeyAndValueOfALine)
{
    struct Case
    {
        const char* line;
        const char* key;
        const char* value;
    } cases[] = {
        {"Ossfen=1", "Ossfen", "1"},
        {" ossfen = 4", "ossfen", " 4"},
        {"Logo= 1 ", "Logo", " 1 "},
        {"Tema", "", "Tema"},
        {"a=b=c", "a", "b=c"},
        {"=x", "", "x"},
        {"", "", ""},
        {"Isim=", "Isim", ""},
    };
    // The key is the text before the first '=' with blanks trimmed, and the value is everything
    // after it as it stands, so " ossfen = 4" gives "ossfen" and " 4"; a line without '=' is all
    // value.
    for (const auto& c : cases) {
        EXPECT_EQ(iniKey(QString::fromUtf8(c.line)), QString::fromUtf8(c.key)) << c.line;
        EXPECT_EQ(iniValue(QString::fromUtf8(c.line)), QString::fromUtf8(c.value)) << c.line;
    }
}

TEST(Ini, LinesByPositionAndRoundTrip)
{
    kuta::test::TempFolder folder;
    const QString path = folder.file("sinav.ini");
    IniFile ini;
    ini.setValue(1, QStringLiteral("Ossfen"), QStringLiteral("4"));
    ini.setValue(21, QStringLiteral("Logo"), QStringLiteral("1"));
    ini.setLine(48, QStringLiteral(" Kış Teması"));
    EXPECT_EQ(ini.lineCount(), 48);
    EXPECT_EQ(ini.line(2), QString());
    QString error;
    ASSERT_TRUE(ini.save(path, &error)) << error.toStdString();

    const QByteArray bytes = kuta::test::readBytes(path);
    EXPECT_TRUE(bytes.startsWith("Ossfen=4\r\n\r\n"));
    EXPECT_TRUE(bytes.endsWith(" K\xFD\xFE Temas\xFD\r\n")); // Windows-1254, CR LF
    // The last line ends with CR LF too, so 48 lines give 48 line ends.
    EXPECT_EQ(bytes.count("\r\n"), 48);

    IniFile back;
    ASSERT_TRUE(back.load(path));
    EXPECT_EQ(back.lines(), ini.lines());
    EXPECT_EQ(back.key(1), QStringLiteral("Ossfen"));
    EXPECT_EQ(back.value(21), QStringLiteral("1"));
    EXPECT_EQ(back.line(48), QStringLiteral(" Kış Teması"));
    // Lines the file does not have read as empty.
    EXPECT_FALSE(back.hasLine(49));
    EXPECT_EQ(back.line(49), QString());
    EXPECT_EQ(back.line(0), QString());
    EXPECT_EQ(back.value(60), QString());
}

TEST(Ini, MissingFileLoadsEmpty)
{
    kuta::test::TempFolder folder;
    IniFile ini({QStringLiteral("eski")});
    QString error;
    // A failed load still drops the line given to the constructor, as the count of 0 shows.
    EXPECT_FALSE(ini.load(folder.file("yok.ini"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ini.lineCount(), 0);
    // An empty file has no lines.
    ASSERT_TRUE(kuta::test::writeBytes(folder.file("bos.ini"), QByteArray()));
    EXPECT_TRUE(ini.load(folder.file("bos.ini")));
    EXPECT_EQ(ini.lineCount(), 0);
}
