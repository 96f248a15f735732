/*
 * Checks the byte-to-character tables of the two code pages, Windows-1254 and CP857, through
 * decode, encode, decodeByte and encodeChar. Every one of the 256 bytes must decode to one
 * character and encode back to itself. Chosen letters are checked both ways. Characters a code
 * page lacks must encode as '?' and clear the ok flag.
 */
#include "platform/text/codepage.h"

#include <gtest/gtest.h>

using namespace kuta::text;

namespace {

// All 256 byte values in order, 0 to 255, so the round trip can be compared against one fixed
// array.
QByteArray allBytes()
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes.append(char(b));
    return bytes;
}

} // namespace

TEST(CodePage, EveryByteRoundTripsInBothCodePages)
{
    for (CodePage cp : {CodePage::Cp1254, CodePage::Cp857}) {
        const QString text = decode(allBytes(), cp);
        // One character per byte: no byte may be dropped or merged with its neighbour.
        ASSERT_EQ(text.size(), 256);
        bool ok = false;
        EXPECT_EQ(encode(text, cp, &ok), allBytes());
        EXPECT_TRUE(ok);
        // The single-character functions must agree with the whole-array ones, byte by byte.
        for (int b = 0; b < 256; ++b)
            EXPECT_EQ(encodeChar(decodeByte(uchar(b), cp), cp), b) << "byte " << b;
    }
}

TEST(CodePage, Windows1254Letters)
{
    struct Case
    {
        uchar byte;
        char16_t ch;
    } cases[] = {
        {0x41, u'A'},
        {0xD0, u'Ğ'},
        {0xDD, u'İ'},
        {0xDE, u'Ş'},
        {0xF0, u'ğ'},
        {0xFD, u'ı'},
        {0xFE, u'ş'},
        {0xC7, u'Ç'},
        {0xE7, u'ç'},
        {0xD6, u'Ö'},
        {0xFC, u'ü'},
        {0x80, u'€'},
        {0xA6, u'¦'},
        {0x9A, u'š'},
        {0x98, u'˜'},
        {0x99, u'™'},
        {0x9F, u'Ÿ'},
        {0x94, u'”'},
        // Bytes without a character of their own stay as C1 controls of the same value.
        {0x81, 0x0081},
        {0x8D, 0x008D},
        {0x8E, 0x008E},
        {0x8F, 0x008F},
        {0x90, 0x0090},
        {0x9D, 0x009D},
        {0x9E, 0x009E},
    };
    // Calls with no code page are checked against this Windows-1254 table, in both directions.
    for (const Case& c : cases) {
        EXPECT_EQ(decodeByte(c.byte).unicode(), c.ch) << int(c.byte);
        EXPECT_EQ(encodeChar(QChar(c.ch)), int(c.byte)) << int(c.byte);
    }
}

TEST(CodePage, Cp857Letters)
{
    struct Case
    {
        uchar byte;
        char16_t ch;
    } cases[] = {
        {0x80, u'Ç'}, {0x81, u'ü'}, {0x87, u'ç'}, {0x8D, u'ı'}, {0x94, u'ö'}, {0x98, u'İ'},
        {0x99, u'Ö'}, {0x9A, u'Ü'}, {0x9E, u'Ş'}, {0x9F, u'ş'}, {0xA6, u'Ğ'}, {0xA7, u'ğ'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeByte(c.byte, CodePage::Cp857).unicode(), c.ch) << int(c.byte);
        EXPECT_EQ(encodeChar(QChar(c.ch), CodePage::Cp857), int(c.byte)) << int(c.byte);
    }
    // The three bytes without a character still come back as themselves.
    for (uchar b : {0xD5, 0xE7, 0xF2})
        EXPECT_EQ(encode(decode(QByteArray(1, char(b)), CodePage::Cp857), CodePage::Cp857),
                  QByteArray(1, char(b)));
}

TEST(CodePage, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    bool ok = true;
    // The check mark has no byte, so it becomes '?' and ok turns false, while the letters around
    // it still encode.
    EXPECT_EQ(encode(QStringLiteral("Aİ✓ş"), CodePage::Cp1254, &ok), QByteArray("A\xDD?\xFE"));
    EXPECT_FALSE(ok);
    // encodeChar returns -1, not a byte, for a character the code page lacks.
    EXPECT_EQ(encodeChar(QChar(0x2713)), -1);
    // Empty text gives no bytes and sets ok back to true: ok is written on success too, not only
    // on failure.
    EXPECT_EQ(encode(QString(), CodePage::Cp1254, &ok), QByteArray());
    EXPECT_TRUE(ok);
}
