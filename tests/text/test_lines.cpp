#include "platform/text/lines.h"

#include "common/testutil.h"

#include <gtest/gtest.h>

using namespace kuta::text;

TEST(Lines, LineEnds)
{
    struct Case
    {
        QByteArray bytes;
        QList<QByteArray> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\nb\r\nc", {"a\nb", "c"}},
        {"a\n", {"a\n"}},
        {"\r\n", {""}},
        {"\r\n\r\n", {"", ""}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a\n", "b"}},
        {"\n", {"\n"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(splitLines(c.bytes), c.lines) << c.bytes.toStdString();
        // The text form cuts the same lines.
        QStringList texts;
        for (const QByteArray& l : c.lines)
            texts << QString::fromLatin1(l);
        EXPECT_EQ(splitLines(QString::fromLatin1(c.bytes)), texts) << c.bytes.toStdString();
    }
}

TEST(Lines, FileRoundTripKeepsEveryByte)
{
    kuta::test::TempFolder folder;
    const QString path = folder.file("veri.dat");
    // Turkish letters, undefined 1254 bytes, a lone LF inside a line, a last line without end.
    const QByteArray bytes("AY\xDD\xDE"
                           "E \x81\x8D\x9E\r\nx\ny\r\n\r\nson");
    ASSERT_TRUE(kuta::test::writeBytes(path, bytes));
    std::optional<QStringList> lines = readLines(path);
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 4);
    EXPECT_EQ(lines->at(0), QStringLiteral("AYİŞE \x0081\x008D\x009E"));
    EXPECT_EQ(lines->at(1), QStringLiteral("x\ny"));
    EXPECT_EQ(lines->at(2), QString());
    QString error;
    ASSERT_TRUE(writeLines(path, *lines, CodePage::Cp1254, &error)) << error.toStdString();
    EXPECT_EQ(kuta::test::readBytes(path), bytes + "\r\n");

    // Code page 857 reads the reader's letters directly.
    ASSERT_TRUE(kuta::test::writeBytes(path, QByteArray("\x98\x9E\x80\xA6\r\n")));
    EXPECT_EQ(readLines(path, CodePage::Cp857), QStringList{QStringLiteral("İŞÇĞ")});
}

TEST(Lines, WriteAndJoin)
{
    EXPECT_EQ(joinLines({}), QString());
    EXPECT_EQ(joinLines({QString(), QStringLiteral("a")}), QStringLiteral("\r\na\r\n"));
    kuta::test::TempFolder folder;
    const QString path = folder.file("bos.txt");
    ASSERT_TRUE(writeLines(path, {}));
    EXPECT_EQ(kuta::test::readBytes(path), QByteArray());
    EXPECT_EQ(readLines(path), QStringList());
}

TEST(Lines, MissingFileIsNoLines)
{
    kuta::test::TempFolder folder;
    QString error;
    EXPECT_FALSE(readLines(folder.file("yok.txt"), CodePage::Cp1254, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("yok.txt")));
    EXPECT_FALSE(readLines(folder.path()));
}
