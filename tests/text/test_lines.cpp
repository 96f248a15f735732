#include "platform/text/lines.h"

#include "common/testutil.h"

#include <gtest/gtest.h>

#include <map>

using namespace kuta::text;

// CR LF and a lone CR end a line and a lone LF stays inside it, except in a text without
// any CR, whose lines end at LF.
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
        {"a\nb\r", {"a\nb"}},
        {"a\n", {"a"}},
        {"a\nb\n", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"\r\n\r\n", {"", ""}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a\n", "b"}},
        {"\n", {""}},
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
        {"LF, empty and blank lines", "ab\n\n  \ncd", {"1:ab", "4:cd"}},
        {"a lone LF inside a CR LF file",
         "ab\r\nAYSE\nKAYA 12\r\nef\r\n",
         {"1:ab", "2:AYSE\nKAYA 12", "3:ef"}},
        {"a lone LF among lone CRs", "ab\rcd\nef\r", {"1:ab", "2:cd\nef"}},
        {"LF lines, a CR only at the end", "ab\ncd\n\r\n", {"1:ab\ncd"}},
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
    EXPECT_EQ(shown(dataLines(QString::fromLatin1(QByteArray("a\r\n   \r\n\r\n\0\0\rb\r\n\x1a", 17)),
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
    cases.push_back({"a lone LF ends the first block", longLine + "\nAY\r\nab\r\n", {}});
    cases.push_back({"a lone LF begins the second block", longLine + "x\nAY\r\nab", {}});
    cases.push_back({"LF lines, an LF ends the first block", longLine + "\nab\n\ncd\n", {}});
    // The first CR of the file two blocks on: every LF before it stays inside its line.
    QByteArray lfLines;
    while (lfLines.size() < 2 * (1 << 20))
        lfLines += QByteArray(99, 'y') + "\n";
    cases.push_back({"a CR only after two blocks of LF lines", lfLines + "cd\r\nef", {}});
    cases.push_back({"LF lines over two blocks", lfLines + "cd", {}});
    // How many sheets each of the long cases holds.
    const std::map<QByteArray, qsizetype> counts = {
        {"a lone LF ends the first block", 2},
        {"a lone LF begins the second block", 2},
        {"LF lines, an LF ends the first block", 3},
        {"a CR only after two blocks of LF lines", 2},
        {"LF lines over two blocks", lfLines.count('\n') + 1},
    };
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
        if (!c.lines.isEmpty()) {
            EXPECT_EQ(shown(read), c.lines) << c.what;
        }
        if (const auto it = counts.find(c.what); it != counts.end()) {
            EXPECT_EQ(read.size(), it->second) << c.what;
        }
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
