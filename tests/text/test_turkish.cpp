#include "platform/text/codepage.h"
#include "platform/text/turkish.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>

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
        {13, 13},     {0, 0},     {'-', '-'}, {' ', ' '}, {'i', 'I'}, // key letter i -> I, not İ
        {0xFD, 'I'},                                                  // ı -> I
        {0xE7, 0xC7},                                                 // ç -> Ç
        {0xF0, 0xD0},                                                 // ğ -> Ğ
        {0xFE, 0xDE},                                                 // ş -> Ş
        {0xF6, 0xD6},                                                 // ö -> Ö
        {0xFC, 0xDC},                                                 // ü -> Ü
        {0xE2, 0xC2},                                                 // â -> Â
        {0xDD, 0xDD},                                                 // İ stays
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
    EXPECT_EQ(UpperCaseChar(u'i'), QChar(u'I')); // the key letter, not İ
    EXPECT_EQ(UpperCaseChar(u'f'), QChar(u'F'));
    EXPECT_EQ(UpperCaseChar(u'ı'), QChar(u'I'));
    EXPECT_EQ(UpperCaseChar(u'ş'), QChar(u'Ş'));
    EXPECT_EQ(UpperCaseChar(u'7'), QChar(u'7'));
    EXPECT_EQ(UpperCaseChar(u'ж'), QChar(u'ж')); // capital outside the code page: kept
}

TEST(UpperCaseTurkish, TextsKeepTheirLength)
{
    struct Case
    {
        const char16_t *in, *out;
    } cases[] = {
        {u"", u""},
        {u"istanbul ılık", u"İSTANBUL ILIK"},
        {u"çğöşü âîû", u"ÇĞÖŞÜ ÂÎÛ"},
        {u"İI 12-x", u"İI 12-X"},
        {u"straße", u"STRAßE"}, // no capital of one character: kept
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpperCaseTurkish(QString::fromUtf16(c.in)), QString::fromUtf16(c.out));
}

namespace {

int sign(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

int compareUtf8(const QString& a, const QString& b)
{
    const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
    return CompareTurkishUtf8(ua.constData(), ua.size(), ub.constData(), ub.size());
}

} // namespace

TEST(TurkishOrder, PairsOfTexts)
{
    struct Case
    {
        const char16_t *a, *b;
        int order;
    } cases[] = {
        {u"Ahmet", u"Wagner", -1},
        {u"Ali", u"Âli", 0},
        {u"Ömer", u"Xavier", -1},
        {u"Oya", u"Quentin", -1},
        {u"Quentin", u"Rana", -1},
        {u"Veli", u"Wagner", -1},
        {u"Xavier", u"Yusuf", -1},
        {u"Cem", u"Çelik", -1},
        {u"Çelik", u"Deniz", -1},
        {u"Gül", u"Ğ", -1},
        {u"ğ", u"Hale", -1},
        {u"ılık", u"İpek", -1},
        {u"Irmak", u"ırmak", 0},
        {u"İpek", u"ipek", 0},
        {u"Irmak", u"irmak", -1},
        {u"Îmran", u"imran", 0},
        {u"Ûmit", u"Umit", 0},
        {u"Umut", u"Ümit", -1},
        {u"Şule", u"Sabri", 1},
        {u"Ali  ", u"ali", 0},
        {u" Ali", u"Ali", -1},
        {u"Al", u"Ali", -1},
        {u"12", u"Ali", -1},
        {u"1 2", u"12", -1},
        {u"Zeki", u"Émile", -1},
        {u"é", u"É", 0},
        {u"", u"  ", 0},
        {u"a", u"", 1},
        {u"Zeki", u"\U0001D11E", -1}, // a character outside the BMP: after the letters
    };
    for (const Case& c : cases) {
        const QString a = QString::fromUtf16(c.a), b = QString::fromUtf16(c.b);
        SCOPED_TRACE(a.toStdString() + " / " + b.toStdString());
        EXPECT_EQ(CompareTurkish(a, b), c.order);
        EXPECT_EQ(CompareTurkish(b, a), -c.order);
        EXPECT_EQ(compareUtf8(a, b), c.order);
        EXPECT_EQ(FoldTurkish(a) == FoldTurkish(b), c.order == 0);
    }
}

TEST(TurkishOrder, FoldMatchesTheOrderAndUtf8MatchesUtf16)
{
    // Every character below U+0250 against every other, and a few beyond: the UTF-8 form
    // (the collation) orders as the UTF-16 form does, and folding keeps exactly the classes.
    QStringList texts;
    for (char16_t c = 0x20; c < 0x250; ++c)
        texts.append(QString(QChar(c)));
    texts << QStringLiteral("\u212A") << QStringLiteral("\u212B") << QStringLiteral("\u1E9E")
          << QString::fromUtf16(u"\U0001D11E") << QString::fromUtf16(u"\U00010400")
          << QString::fromUtf16(u"\U00010428");
    for (const QString& a : texts) {
        for (const QString& b : texts) {
            const int order = CompareTurkish(a, b);
            ASSERT_EQ(sign(compareUtf8(a, b)), order) << a.toStdString() << " " << b.toStdString();
            ASSERT_EQ(FoldTurkish(a) == FoldTurkish(b), order == 0)
                << a.toStdString() << " " << b.toStdString();
        }
        EXPECT_EQ(CompareTurkish(FoldTurkish(a), a), 0) << a.toStdString();
    }
}

TEST(TurkishOrder, OtherCharactersWeighByTheirCaseFold)
{
    // Outside the Turkish letters and ASCII, the weight is the Unicode case fold: the
    // table kept for Latin-1 and Latin Extended-A gives what Qt's folding gives.
    const char32_t beyond = 0x0250; // its own fold, weighed without the table
    for (char32_t cp = 0x80; cp < 0x250; ++cp) {
        if (QStringLiteral("çğıöşüÇĞİÖŞÜâîûÂÎÛ").contains(QChar(char16_t(cp))))
            continue; // a letter of the alphabet
        EXPECT_EQ(qint64(TurkishWeight(cp)) - qint64(TurkishWeight(beyond)),
                  qint64(QChar::toCaseFolded(cp)) - qint64(beyond))
            << std::hex << unsigned(cp);
    }
    // Letters weigh above every ASCII sign and digit, case pairs alike.
    EXPECT_GT(TurkishWeight(u'a'), TurkishWeight(u'~'));
    EXPECT_EQ(TurkishWeight(u'I'), TurkishWeight(u'ı'));
    EXPECT_EQ(TurkishWeight(u'İ'), TurkishWeight(u'i'));
    EXPECT_EQ(TurkishWeight(u'7'), char32_t(u'7'));
}

TEST(TurkishOrder, SortsAWordList)
{
    QStringList words = {"Zeki", "Wagner", "Âli",   "Ahmet", "Xavier", "Ömer", "Quentin", "ılık", "Irmak",
                         "İpek", "ipek",   "Îmran", "Ûmit",  "Umut",   "Ümit", "Çelik",   "Cem",  "12"};
    std::stable_sort(words.begin(), words.end(),
                     [](const QString& a, const QString& b) { return CompareTurkish(a, b) < 0; });
    EXPECT_EQ(words,
              QStringList({"12", "Ahmet", "Âli", "Cem", "Çelik", "ılık", "Irmak", "Îmran", "İpek", "ipek",
                           "Ömer", "Quentin", "Ûmit", "Umut", "Ümit", "Wagner", "Xavier", "Zeki"}));
}

// The UTF-8 order skips the bytes two texts share: texts that differ inside a character
// (the same first byte), that end inside one, or hold malformed bytes after a shared
// beginning order as the same texts without it, and valid ones as their UTF-16 forms.
TEST(TurkishOrder, Utf8TextsWithASharedBeginning)
{
    const QByteArray tails[] = {
        "",
        "A",
        "I",
        " ",
        "\xC3\x87",     // Ç
        "\xC3\x9C",     // Ü
        "\xC3\xA7",     // ç
        "\xC3",         // Ç cut short
        "\xC5\x9E",     // Ş
        "\x87",         // a stray continuation byte
        "\xE2\x82\xAC", // €
        "\xE2\x82",
        "\xF0\x9D\x84\x9E",
        "\xF0\x9D\x84",
        "\xC3\x87x",
        "\xC3x",
    };
    auto compare = [](const QByteArray& a, const QByteArray& b) {
        return sign(CompareTurkishUtf8(a.constData(), a.size(), b.constData(), b.size()));
    };
    for (const QByteArray& head : {QByteArray("ÖĞRENCİ "), QByteArray("ab"), QByteArray("\xC3\x87")})
        for (const QByteArray& a : tails)
            for (const QByteArray& b : tails) {
                SCOPED_TRACE((a.toHex() + " / " + b.toHex()).toStdString());
                EXPECT_EQ(compare(head + a, head + b), compare(a, b));
                if (a.isValidUtf8() && b.isValidUtf8()) {
                    EXPECT_EQ(compare(a, b), CompareTurkish(QString::fromUtf8(a), QString::fromUtf8(b)));
                }
            }
    struct Case
    {
        QByteArray a, b;
        int order;
    } cases[] = {
        {"\xC3\x9C", "\xC3\xA7", 1}, // Ü after ç: their first bytes are the same
        {"\xC3", "\xC3\x87", 1},     // a character cut short: a malformed byte, after the letters
        {"\xC3\x87", "\xC3", -1},    {"ab\xC3", "ab\xC3\x87x", 1}, {"\x87", "\xC3\x87", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compare(c.a, c.b), c.order) << c.a.toHex().constData() << " " << c.b.toHex().constData();
}
