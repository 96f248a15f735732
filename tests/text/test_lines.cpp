#include "platform/text/lines.h"

#include "common/lineforms.h"
#include "common/testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace kuta::text;

// CR LF, a lone CR and a lone LF each end a line, whatever the rest of the text uses; an
// end-of-file mark in the run of marks and line ends a text ends with closes it; a
// byte-order mark is no part of a file's first line. A file read only as far as one of
// its lines gives that line as the whole file does.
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
        {"a\nb\r\nc", {"a", "b", "c"}},
        {"a\nb\r", {"a", "b"}},
        {"a\n", {"a"}},
        {"a\nb\n", {"a", "b"}},
        {"a\nb\nc\r\n", {"a", "b", "c"}},
        {"a\n\nb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"\r\n\r\n", {"", ""}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"\n", {""}},
        {"a\r\n\r\n\x1a", {"a", ""}},
        {"a\r\n\x1a", {"a"}},
        {"a\x1a\x1a\r\n", {"a"}},
        {"a\r\n\x1a\r\nb", {"a", "\x1a", "b"}},
        {"a\x1a"
         "b",
         {"a\x1a"
          "b"}},
        {"\x1a", {}},
        {"\xEF\xBB\xBF"
         "a\r\nb",
         {"a", "b"}},
        {"\xEF\xBB\xBF", {}},
        {"\xEF\xBB\xBF\r\n", {""}},
        {"a\xEF\xBB\xBF", {"a\xEF\xBB\xBF"}},
    };
    kuta::test::TempFolder folder;
    const QString path = folder.file("satirlar.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        EXPECT_EQ(splitLines(c.bytes), c.lines);
        QStringList texts;
        for (const QByteArray& l : c.lines)
            texts << decode(l, CodePage::Cp1254);
        EXPECT_EQ(textLines(c.bytes), texts);
        // The text form takes the text as it is, a mark at its start too.
        if (byteOrderMarkLength(c.bytes) == 0) {
            EXPECT_EQ(splitLines(decode(c.bytes, CodePage::Cp1254)), texts);
        }
        ASSERT_TRUE(kuta::test::writeBytes(path, c.bytes));
        EXPECT_EQ(readLines(path), texts);
        for (int n = 1; n <= c.lines.size() + 1; ++n) {
            const FileLine line = readFileLine(path, n, 1000);
            if (n <= c.lines.size()) {
                EXPECT_EQ(line.outcome, FileLine::Outcome::Read) << n;
                EXPECT_EQ(line.bytes, c.lines[n - 1]) << n;
            } else {
                EXPECT_EQ(line.outcome, FileLine::Outcome::NoLine) << n;
            }
        }
    }
}

// A line read alone is cut to its limit; a file that can't be read says why.
TEST(Lines, OneLineOfAFile)
{
    kuta::test::TempFolder folder;
    const QString path = folder.file("uzun.dat");
    ASSERT_TRUE(kuta::test::writeBytes(path, QByteArray(200000, 'x') + "\x1a\r\nson"));
    FileLine line = readFileLine(path, 1, 1000);
    EXPECT_EQ(line.outcome, FileLine::Outcome::Read);
    EXPECT_EQ(line.bytes, QByteArray(1000, 'x'));
    EXPECT_EQ(readFileLine(path, 2, 1000).bytes, "son");
    // A mark at the end of a long line is cut off however far it stands.
    ASSERT_TRUE(kuta::test::writeBytes(path, QByteArray(70000, 'y') + QByteArray(70000, '\x1a') + "\r\n"));
    EXPECT_EQ(readFileLine(path, 1, 100000).bytes, QByteArray(70000, 'y'));
    EXPECT_EQ(readFileLine(path, 2, 10).outcome, FileLine::Outcome::NoLine);

    line = readFileLine(folder.file("yok.dat"), 1, 10);
    EXPECT_EQ(line.outcome, FileLine::Outcome::Unreadable);
    EXPECT_TRUE(line.error.startsWith(QStringLiteral("Dosya okunamadı"))) << line.error.toStdString();
    EXPECT_EQ(readFileLine(folder.path(), 1, 10).outcome, FileLine::Outcome::Unreadable);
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
         {"1:ab", "2:AYSE", "3:KAYA 12", "4:ef"}},
        {"lone LFs among lone CRs", "ab\rcd\nef\r", {"1:ab", "2:cd", "3:ef"}},
        {"LF lines, the last ended by CR LF", "ab\ncd\nef\r\n", {"1:ab", "2:cd", "3:ef"}},
        {"LF lines, a CR LF only at the end", "ab\ncd\n\r\n", {"1:ab", "2:cd"}},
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
        {"a byte-order mark",
         "\xEF\xBB\xBF"
         "ab\ncd",
         {"1:ab", "2:cd"}},
        {"a byte-order mark before an empty line", "\xEF\xBB\xBF\r\nab", {"2:ab"}},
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
    for (const DataLineCase& c : dataLineCases()) {
        EXPECT_EQ(shown(dataLines(c.bytes)), c.lines) << c.what;
        // The text form of a file without a mark reads the same sheets.
        if (byteOrderMarkLength(c.bytes) == 0) {
            EXPECT_EQ(shown(dataLines(QString::fromLatin1(c.bytes))), c.lines) << c.what;
        }
    }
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
    cases.push_back({"a mark before the first block's end, a line after it",
                     QByteArray((1 << 20) - 3, 'x') + "\x1a\r\nab",
                     {}});
    cases.push_back({"a byte-order mark and a CR LF across the end of a block",
                     "\xEF\xBB\xBF" + longLine.chopped(3) + "\r\nab",
                     {}});
    QByteArray lfLines;
    while (lfLines.size() < 2 * (1 << 20))
        lfLines += QByteArray(99, 'y') + "\n";
    cases.push_back({"LF lines over two blocks, the last CR LF", lfLines + "cd\r\nef", {}});
    cases.push_back({"LF lines over two blocks", lfLines + "cd", {}});
    // One line over three blocks, searched for its end once.
    cases.push_back({"a line over three blocks", "ab\r\n" + QByteArray(3 << 20, 'z') + "\rcd", {}});
    // How many sheets each of the long cases holds.
    const std::map<QByteArray, qsizetype> counts = {
        {"a lone LF ends the first block", 3},
        {"a lone LF begins the second block", 3},
        {"LF lines, an LF ends the first block", 3},
        {"a mark before the first block's end, a line after it", 2},
        {"a byte-order mark and a CR LF across the end of a block", 2},
        {"LF lines over two blocks, the last CR LF", lfLines.count('\n') + 2},
        {"LF lines over two blocks", lfLines.count('\n') + 1},
        {"a line over three blocks", 3},
    };
    cases.push_back({"a long run of marks and line ends", "ab" + QByteArray(5000, '\x1a') + "\r\n\x1a", {}});
    cases.push_back({"lines of blanks and NULs across the end of a block",
                     longLine + "\n  \r\n" + QByteArray(3, '\0') + "\r\nab\r\n  ",
                     {}});
    for (const DataLineCase& c : cases) {
        ASSERT_TRUE(kuta::test::writeBytes(path, c.bytes));
        // Read as every reader reads, and with the lines of blanks that the check for cut
        // sheets takes as pieces.
        for (const BlankLines blanks : {BlankLines::NoSheet, BlankLines::Sheet}) {
            DataLineReader reader;
            QString error;
            ASSERT_TRUE(reader.open(path, CodePage::Cp1254, &error, blanks)) << error.toStdString();
            QList<DataLine> read;
            DataLine line;
            while (reader.next(line))
                read << line;
            EXPECT_TRUE(reader.error().isEmpty()) << c.what;
            const QList<DataLine> whole = dataLines(c.bytes, CodePage::Cp1254, blanks);
            EXPECT_EQ(shown(read), shown(whole)) << c.what;
            ASSERT_EQ(read.size(), whole.size()) << c.what;
            for (qsizetype i = 0; i < read.size(); ++i) {
                EXPECT_EQ(read[i].offset, whole[i].offset) << c.what << " " << i;
                EXPECT_EQ(read[i].ending, whole[i].ending) << c.what << " " << i;
                EXPECT_EQ(read[i].blank, whole[i].blank) << c.what << " " << i;
                const bool blank = std::all_of(read[i].text.begin(), read[i].text.end(),
                                               [](QChar ch) { return ch == u' ' || ch == u'\0'; });
                EXPECT_EQ(read[i].blank, blanks == BlankLines::Sheet && blank) << c.what << " " << i;
            }
            if (blanks == BlankLines::Sheet)
                continue;
            if (!c.lines.isEmpty()) {
                EXPECT_EQ(shown(read), c.lines) << c.what;
            }
            if (const auto it = counts.find(c.what); it != counts.end()) {
                EXPECT_EQ(read.size(), it->second) << c.what;
            }
        }
    }
    DataLineReader reader;
    QString error;
    EXPECT_FALSE(reader.open(folder.file("yok.dat"), CodePage::Cp1254, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Dosya okunamadı"))) << error.toStdString();
}

// Every form of the same lines, read by every reader of this folder: the sheets are the
// lines (or, where a line end stands inside a field, the two halves of the cut line),
// each where it stands in the file with its own line end, and each reader numbers the
// lines as the others do.
TEST(Lines, EveryFormOfALineReadsAlikeInEveryReader)
{
    kuta::test::TempFolder folder;
    const QString path = folder.file("veri.dat");
    const QList<QByteArray> sheets = {"AY\xDE"
                                      "E KAYA  12 ABCDE",
                                      "BORA \x80\x9E  13  EDCBA", "CAN   14 AB    CD", "DEN\xDDZ 15 A"};
    for (const kuta::test::LineForm& form : kuta::test::lineForms()) {
        SCOPED_TRACE(form.what);
        const QByteArray bytes = form.make(sheets);
        ASSERT_TRUE(kuta::test::writeBytes(path, bytes));
        QStringList expected;
        for (const QByteArray& sheet : sheets)
            expected << decode(sheet, CodePage::Cp1254);
        if (form.cut) {
            const QString second = expected[1];
            expected[1] = second.left(5);
            expected.insert(2, second.mid(form.resumes));
        }

        // The sheets of the whole file, each standing at its place in the bytes.
        const QList<DataLine> lines = dataLines(bytes);
        QStringList texts;
        for (const DataLine& l : lines) {
            texts << l.text;
            EXPECT_EQ(decode(bytes.mid(l.offset, l.text.size()), CodePage::Cp1254), l.text);
            const QByteArray end = bytes.mid(l.offset + l.text.size(), l.ending);
            EXPECT_TRUE(l.ending == 0   ? end.isEmpty()
                        : l.ending == 2 ? end == "\r\n"
                                        : end == "\r" || end == "\n")
                << l.lineNo;
        }
        EXPECT_EQ(texts, expected);
        // A block at a time.
        DataLineReader reader;
        QString error;
        ASSERT_TRUE(reader.open(path, CodePage::Cp1254, &error));
        QList<DataLine> read;
        for (DataLine l; reader.next(l);)
            read << l;
        ASSERT_EQ(read.size(), lines.size());
        for (qsizetype i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].lineNo, lines[i].lineNo);
            EXPECT_EQ(read[i].text, lines[i].text);
            EXPECT_EQ(read[i].offset, lines[i].offset);
            EXPECT_EQ(read[i].ending, lines[i].ending);
        }
        // As a text file: the same lines by position, empty and blank ones among them.
        const std::optional<QStringList> all = readLines(path);
        ASSERT_TRUE(all);
        EXPECT_EQ(*all, textLines(bytes));
        QStringList filled;
        for (const QString& l : *all)
            if (!l.trimmed().isEmpty())
                filled << l;
        EXPECT_EQ(filled, expected);
        for (const DataLine& l : lines)
            EXPECT_EQ(all->value(l.lineNo - 1), l.text) << l.lineNo;
        // One line at a time, as far as the line.
        for (int n = 1; n <= all->size() + 1; ++n) {
            const FileLine line = readFileLine(path, n, 1000);
            if (n <= all->size()) {
                EXPECT_EQ(line.outcome, FileLine::Outcome::Read) << n;
                EXPECT_EQ(decode(line.bytes, CodePage::Cp1254), all->at(n - 1).left(1000)) << n;
            } else {
                EXPECT_EQ(line.outcome, FileLine::Outcome::NoLine) << n;
            }
        }
    }
}

TEST(Lines, FileRoundTripKeepsEveryByte)
{
    kuta::test::TempFolder folder;
    const QString path = folder.file("veri.dat");
    // Turkish letters, undefined 1254 bytes, an empty line, a last line without end.
    const QByteArray bytes("AY\xDD\xDE"
                           "E \x81\x8D\x9E\r\nx y\r\n\r\nson");
    ASSERT_TRUE(kuta::test::writeBytes(path, bytes));
    std::optional<QStringList> lines = readLines(path);
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 4);
    EXPECT_EQ(lines->at(0), QStringLiteral("AYİŞE \x0081\x008D\x009E"));
    EXPECT_EQ(lines->at(1), QStringLiteral("x y"));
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

// A text shown from outside keeps to its line and reads as it stands: line breaks and
// control characters become blanks as oneLine makes them, and the characters that are
// not seen but would turn the text round or hide in it (direction marks, overrides and
// isolates, zero width characters, the soft hyphen, a byte-order mark, a tag beyond
// U+FFFF) are left out; letters, blanks and signs of any plane stay.
TEST(Lines, ShownLineLeavesOutWhatTurnsTheTextRound)
{
    const struct
    {
        QString in, out;
    } cases[] = {
        {QStringLiteral("550 5.7.1 \u202Eeralc\u202C tekst"), QStringLiteral("550 5.7.1 eralc tekst")},
        {QStringLiteral("a\u200Eb\u200Fc\u2066d\u2067e\u2068f\u2069g\u061Ch"), QStringLiteral("abcdefgh")},
        {QStringLiteral("a\u202Ab\u202Bc\u202Dd"), QStringLiteral("abcd")},
        {QStringLiteral("\uFEFFa\u200Bb\u200Dc\u00ADd\u2060e"), QStringLiteral("abcde")},
        {QStringLiteral("a") + QString::fromUcs4(U"\U000E0041\U000E007F") + QStringLiteral("b"),
         QStringLiteral("ab")},
        {QStringLiteral("a\tb\r\nc\u2028d\x01"), QStringLiteral("a b c d ")},
        {QStringLiteral("ALİ ÇĞÖŞÜ\u00A0ığ") + QString::fromUcs4(U"\U0001F600"),
         QStringLiteral("ALİ ÇĞÖŞÜ\u00A0ığ") + QString::fromUcs4(U"\U0001F600")},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shownLine(c.in), c.out) << c.in.toStdString();
}
