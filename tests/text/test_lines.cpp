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

namespace {

// "lineNo:text" of each sheet line of the bytes of a data file.
struct DataLineCase
{
    const char* what;
    QByteArray bytes;
    QStringList lines;
};

const std::vector<DataLineCase>& dataLineCases()
{
    static const std::vector<DataLineCase> cases = {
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
    return cases;
}

QStringList shown(const QList<DataLine>& lines)
{
    QStringList out;
    for (const DataLine& l : lines)
        out << QStringLiteral("%1:%2").arg(l.lineNo).arg(l.text);
    return out;
}

} // namespace

TEST(Lines, DataFileLines)
{
    for (const DataLineCase& c : dataLineCases())
        EXPECT_EQ(shown(dataLines(QString::fromLatin1(c.bytes))), c.lines) << c.what;
    EXPECT_EQ(printableText(QStringLiteral("AL\x01İ\x1a\u0081 x")), QStringLiteral("AL?İ?? x"));

    // Where a line of blanks is a sheet, only an empty line is none; the end of the file
    // is found as before.
    EXPECT_EQ(shown(dataLines(QString::fromLatin1(QByteArray("a\r\n   \r\n\r\n\0\0\nb\r\n\x1a", 17)),
                              BlankLines::Sheet)),
              (QStringList{"1:a", "2:   ", QStringLiteral("4:") + QString(2, QChar(0)), "5:b"}));
}

// The reader that holds a block of the file at a time splits it as dataLines does, a line
// end across the end of a block included.
TEST(Lines, DataLineReaderSplitsAsDataLines)
{
    kuta::test::TempFolder folder;
    const QString path = folder.file("veri.dat");
    std::vector<DataLineCase> cases = dataLineCases();
    const QByteArray longLine((1 << 20) - 1, 'x'); // its CR ends the first block
    cases.push_back({"CR LF across the end of a block", longLine + "\r\nab\r\n", {}});
    cases.push_back({"CR across the end of a block", longLine + "\rab", {}});
    cases.push_back({"blank line across the end of a block", longLine + "\n   \r\n" + longLine, {}});
    cases.push_back({"a long run of marks and line ends", "ab" + QByteArray(5000, '\x1a') + "\r\n\x1a", {}});
    for (const DataLineCase& c : cases) {
        ASSERT_TRUE(kuta::test::writeBytes(path, c.bytes));
        DataLineReader reader;
        QString error;
        ASSERT_TRUE(reader.open(path, CodePage::Cp1254, &error)) << error.toStdString();
        QList<DataLine> read;
        DataLine line;
        while (reader.next(line))
            read << line;
        EXPECT_TRUE(reader.error().isEmpty()) << c.what;
        EXPECT_EQ(shown(read), shown(dataLines(decode(c.bytes, CodePage::Cp1254)))) << c.what;
    }
    DataLineReader reader;
    QString error;
    EXPECT_FALSE(reader.open(folder.file("yok.dat"), CodePage::Cp1254, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Dosya okunamadı"))) << error.toStdString();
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
