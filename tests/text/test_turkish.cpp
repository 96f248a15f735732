#include "platform/text/codepage.h"
#include "platform/text/turkish.h"

#include <gtest/gtest.h>

using namespace kuta::text;

TEST(OemToAnsiTurkish, TwelveLettersOfCp857ReadAsWindows1254)
{
    // Every byte of a line written in code page 857, read as Windows-1254 and repaired,
    // gives the same text as the line read as code page 857, for the twelve Turkish letters.
    const QByteArray oem("\x80\x81\x87\x8D\x94\x98\x99\x9A\x9E\x9F\xA6\xA7");
    EXPECT_EQ(OemToAnsiTurkish(decode(oem, CodePage::Cp1254)), QStringLiteral("ÇüçıöİÖÜŞşĞğ"));
    EXPECT_EQ(OemToAnsiTurkish(decode(oem, CodePage::Cp1254)), decode(oem, CodePage::Cp857));
    // Written back in Windows-1254, the letters are the bytes the table gives.
    EXPECT_EQ(encode(OemToAnsiTurkish(decode(oem))),
              QByteArray("\xC7\xFC\xE7\xFD\xF6\xDD\xD6\xDC\xDE\xFE\xD0\xF0"));
}

TEST(OemToAnsiTurkish, OtherCharactersStayAndLengthIsKept)
{
    struct Case
    {
        QString in, out;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("AHMET YILMAZ 12345 abc"), QStringLiteral("AHMET YILMAZ 12345 abc")},
        {QStringLiteral("§€"), QStringLiteral("ğÇ")},
        {QStringLiteral("âéî ĞÜŞ"), QStringLiteral("âéî ĞÜŞ")},
        {QStringLiteral("x\x0081y"), QStringLiteral("xüy")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OemToAnsiTurkish(c.in), c.out) << c.in.toStdString();
        EXPECT_EQ(OemToAnsiTurkish(c.in).size(), c.in.size());
    }
    // Bytes of code page 857 that are not among the twelve letters pass unchanged.
    const QString other = decode(QByteArray("\x83\x82\x8C"));
    EXPECT_EQ(OemToAnsiTurkish(other), other);
}

TEST(ParseTurkishNumber, Cases)
{
    struct Case
    {
        const char16_t* text;
        double value;
    } cases[] = {
        {u"1.234,56", 1234.56}, {u"12,75", 12.75}, {u"-2,5", -2.5}, {u"3.5", 35},    {u"1,2,3", 1.2},
        {u"7 , 5", 7.5},        {u"1;5", 1.5},     {u"", 0},        {u"abc", 0},     {u"1.000.000", 1000000},
        {u"  42 ", 42},         {u",5", 0.5},      {u"12abc", 12},  {u"1,5E2", 150}, {u"\t-\n3", -3},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ParseTurkishNumber(QString::fromUtf16(c.text)), c.value)
            << QString::fromUtf16(c.text).toStdString();
}

TEST(ParseTurkishNumber, TooLargeIsReportedNotThrown)
{
    bool ok = true;
    EXPECT_EQ(ParseTurkishNumber(QStringLiteral("1E999"), &ok), 0.0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ParseTurkishNumber(QStringLiteral("12,5"), &ok), 12.5);
    EXPECT_TRUE(ok);
}

TEST(UpperCaseKey, TypedCodes)
{
    struct Case
    {
        int in, out;
    } cases[] = {
        {'a', 'A'},   {'x', 'X'}, {'A', 'A'}, {'5', '5'}, {8, 8},
        {13, 13},     {0, 0},     {'-', '-'}, {' ', ' '}, {'i', 0xDD}, // i -> İ
        {0xFD, 'I'},                                                   // ı -> I
        {0xE7, 0xC7},                                                  // ç -> Ç
        {0xF0, 0xD0},                                                  // ğ -> Ğ
        {0xFE, 0xDE},                                                  // ş -> Ş
        {0xF6, 0xD6},                                                  // ö -> Ö
        {0xFC, 0xDC},                                                  // ü -> Ü
        {0xE2, 0xC2},                                                  // â -> Â
        {0xDD, 0xDD},                                                  // İ stays
        {0xDF, 0xDF}, // ß has no single capital in the code page
        {0xB5, 0xB5}, // µ: its capital is not in the code page
        {0x9A, 0x8A}, // š -> Š
        {0xFF, 0x9F}, // ÿ -> Ÿ
        {300, 300},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpperCaseKey(quint16(c.in), 0), c.out) << c.in;
}

TEST(UpperCaseKey, UnicodeCharacters)
{
    EXPECT_EQ(UpperCaseChar(u'i'), QChar(u'İ'));
    EXPECT_EQ(UpperCaseChar(u'ı'), QChar(u'I'));
    EXPECT_EQ(UpperCaseChar(u'ş'), QChar(u'Ş'));
    EXPECT_EQ(UpperCaseChar(u'7'), QChar(u'7'));
    EXPECT_EQ(UpperCaseChar(u'ж'), QChar(u'ж')); // capital outside the code page: kept
}
