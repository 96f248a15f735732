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

TEST(Lines, DataFileLines)
{
    // "lineNo:text" of each sheet line.
    struct Case
    {
        const char* what;
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"CR LF", "ab\r\ncd\r\n", {"1:ab", "2:cd"}},
        {"LF", "ab\ncd\n", {"1:ab", "2:cd"}},
        {"CR", "ab\rcd", {"1:ab", "2:cd"}},
        {"mixed, a lone LF among CR LF", "ab\r\ncd\nef\r\n", {"1:ab", "2:cd", "3:ef"}},
        {"empty and blank lines", "\r\nab\r\n   \r\n\r\ncd", {"2:ab", "5:cd"}},
        {"NUL tail", QByteArray("ab\r\n") + QByteArray(4, '\0'), {"1:ab"}},
        {"end-of-file mark", "ab\r\ncd\r\n\x1a", {"1:ab", "2:cd"}},
        {"mark on the last line", "ab\r\ncd\x1a", {"1:ab", "2:cd"}},
        {"mark and line end", "ab\r\n\x1a\r\n", {"1:ab"}},
        {"mark inside a line",
         "a\x1a"
         "b\r\n",
         {"1:a\x1a"
          "b"}},
        {"leading blanks kept", "  ab  \r\n", {"1:  ab  "}},
        {"only a mark", "\x1a", {}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        QStringList got;
        for (const DataLine& l : dataLines(QString::fromLatin1(c.bytes)))
            got << QStringLiteral("%1:%2").arg(l.lineNo).arg(l.text);
        EXPECT_EQ(got, c.lines) << c.what;
    }
    EXPECT_EQ(printableText(QStringLiteral("AL\x01İ\x1a\u0081 x")), QStringLiteral("AL?İ?? x"));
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
