/*
 * Table-driven tests for the text helpers in platform/text/vb.h: number parsing (Val, CDblTr,
 * HasStrayPoint), rounding and range-checked conversion (RoundHalfEven, CInt, CLng),
 * number-to-text forms (CStr, Str, PlainDecimal, CStrSingle, Format and their Turkish variants)
 * and the Mid and Trim string helpers. Each test fills an array of cases with the input and the
 * expected result for every variant, then loops over it. Each check streams the input text or
 * number, so a failure names the case. The local helper q turns the char16_t literals into
 * QString; no test shares state with another.
 */
#include "platform/text/vb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kuta::text;

namespace {

// Reads the zero-terminated UTF-16 literal, so the Turkish letters in the cases reach the
// functions unchanged.
QString q(const char16_t* s)
{
    return QString::fromUtf16(s);
}

} // namespace

TEST(Val, LeadingNumber)
{
    struct Case
    {
        const char16_t* text;
        double value;
    } cases[] = {
        {u"", 0},        {u"abc", 0},     {u"42", 42},        {u"  42  ", 42},     {u"12abc", 12},
        {u"1 2 3", 123}, {u"\t1\n2", 12}, {u"-5", -5},        {u"+5", 5},          {u"- 5", -5},
        {u"--5", 0},     {u"3.75", 3.75}, {u".5", 0.5},       {u"-.5", -0.5},      {u"1.2.3", 1.2},
        {u"12,5", 12},   {u"1e3", 1000},  {u"1.5E-2", 0.015}, {u"2D2", 200},       {u"1E", 1},
        {u"1E+", 1},     {u"1 E 2", 100}, {u"7.", 7},         {u"0012", 12},       {u"1\r2", 1},
        {u"&H10", 16},   {u"&hFF", 255},  {u"&HFFFF", -1},    {u"&H10000", 65536}, {u"&O17", 15},
        {u"&", 0},       {u"&HZ", 0},     {u"&O8", 0},        {u"1E-400", 0},      {u"5 kişi", 5},
    };
    for (const Case& c : cases) {
        bool ok = false;
        // The cases expect blanks, tabs and line feeds between digits to be skipped ("1 2 3" gives
        // 123) but a carriage return to end the number ("1\r2" gives 1). A four-digit hex value
        // comes back negative (&HFFFF gives -1), while a fifth digit does not (&H10000 gives
        // 65536).
        EXPECT_DOUBLE_EQ(Val(q(c.text), &ok), c.value) << q(c.text).toStdString();
        // Every case here expects ok to be true, even text with no number (0) and an exponent too
        // small for a double (1E-400 gives 0): only overflow is reported.
        EXPECT_TRUE(ok) << q(c.text).toStdString();
    }
}

TEST(Val, CommaAsDecimalMarkWhenAsked)
{
    struct Case
    {
        const char16_t* text;
        double point, pointOrComma;
    } cases[] = {
        {u"12,5 puan", 12, 12.5}, {u"  -3.25", -3.25, -3.25}, {u",5", 0, 0.5}, {u"1,2,3", 1, 1.2},
        {u"1.5,5", 1.5, 1.5},     {u"1,5E2", 1, 150},         {u"abc", 0, 0},  {u"7 , 5", 7, 7.5},
    };
    for (const Case& c : cases) {
        // With Point a comma ends the number; with PointOrComma the first comma or point is the
        // decimal mark and a second one ends it, so "1,2,3" gives 1.2 and "1.5,5" gives 1.5.
        EXPECT_DOUBLE_EQ(Val(q(c.text), DecimalMark::Point), c.point) << q(c.text).toStdString();
        EXPECT_DOUBLE_EQ(Val(q(c.text), DecimalMark::PointOrComma), c.pointOrComma)
            << q(c.text).toStdString();
    }
}

TEST(Val, OverflowIsReported)
{
    for (const char16_t* text : {u"1E400", u"-1e309", u"&H100000000"}) {
        bool ok = true;
        EXPECT_EQ(Val(q(text), &ok), 0.0) << q(text).toStdString();
        EXPECT_FALSE(ok) << q(text).toStdString();
    }
    // 400 digits before the point overflow; 400 zeros after it don't.
    bool ok = true;
    // Four hundred nines exceed the double range, so ok must turn false even though the return
    // value is ignored.
    Val(QString(400, u'9'), &ok);
    EXPECT_FALSE(ok);
    // Here the digit lies past the double range on the small side: the value underflows to 0 and
    // ok stays true.
    EXPECT_EQ(Val(QStringLiteral("0.") + QString(400, u'0') + u'1', &ok), 0.0);
    EXPECT_TRUE(ok);
}

TEST(CIntCLng, RoundHalfToEvenAndRange)
{
    struct Case
    {
        double in;
        int out;
        bool ok;
    } cases[] = {
        {2.5, 2, true},       {3.5, 4, true},           {-2.5, -2, true},         {-3.5, -4, true},
        {7.5, 8, true},       {2.4999, 2, true},        {0.5, 0, true},           {1.5, 2, true},
        {32767, 32767, true}, {32767.5, 0, false},      {-32768.5, -32768, true}, {-32769, 0, false},
        {1e10, 0, false},     {std::nan(""), 0, false},
    };
    for (const Case& c : cases) {
        // Starting ok at the opposite of the expected flag proves that CInt writes ok on success
        // as well as on failure.
        bool ok = !c.ok;
        // Halves go to the even neighbour: 32767.5 rounds to 32768, which exceeds the 16-bit range
        // and fails, while -32768.5 rounds to -32768, which fits. NaN is expected to fail like an
        // out-of-range value.
        EXPECT_EQ(CInt(c.in, &ok), c.out) << c.in;
        EXPECT_EQ(ok, c.ok) << c.in;
    }
    bool ok = false;
    EXPECT_EQ(CLng(100000.5, &ok), 100000);
    EXPECT_TRUE(ok);
    EXPECT_EQ(CLng(2147483647.0, &ok), 2147483647);
    EXPECT_TRUE(ok);
    // 2147483647.5 rounds to the even 2147483648, one past the qint32 maximum, so it is refused.
    EXPECT_EQ(CLng(2147483647.5, &ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(CLng(-2147483648.0, &ok), std::numeric_limits<qint32>::min());
    EXPECT_TRUE(ok);
}

TEST(RoundHalfEven, Decimals)
{
    EXPECT_DOUBLE_EQ(RoundHalfEven(2.5), 2);
    EXPECT_DOUBLE_EQ(RoundHalfEven(-0.5), 0);
    // 1.125 is exactly halfway and goes to the even 1.12, while 1.1251 lies above halfway and goes
    // up to 1.13.
    EXPECT_DOUBLE_EQ(RoundHalfEven(1.125, 2), 1.12);
    EXPECT_DOUBLE_EQ(RoundHalfEven(1.135, 2), 1.14);
    EXPECT_DOUBLE_EQ(RoundHalfEven(1.1251, 2), 1.13);
    EXPECT_DOUBLE_EQ(RoundHalfEven(-1.375, 2), -1.38);
}

TEST(NumberText, CStrAndStr)
{
    struct Case
    {
        double in;
        const char16_t* cstr;
        const char16_t* cstrTr;
        const char16_t* str;
    } cases[] = {
        {0, u"0", u"0", u" 0"},
        {-0.0, u"0", u"0", u" 0"},
        {25, u"25", u"25", u" 25"},
        {-3, u"-3", u"-3", u"-3"},
        {2.5, u"2.5", u"2,5", u" 2.5"},
        {-0.25, u"-0.25", u"-0,25", u"-0.25"},
        {0.1 + 0.2, u"0.3", u"0,3", u" 0.3"},
        {100.0 / 30.0, u"3.33333333333333", u"3,33333333333333", u" 3.33333333333333"},
        {678.431372549019607, u"678.43137254902", u"678,43137254902", u" 678.43137254902"},
        {1091.88, u"1091.88", u"1091,88", u" 1091.88"},
        {1234567, u"1234567", u"1234567", u" 1234567"},
        {999999999999999, u"999999999999999", u"999999999999999", u" 999999999999999"},
        {1e15, u"1E+15", u"1E+15", u" 1E+15"},
        {1e16, u"1E+16", u"1E+16", u" 1E+16"},
        {-1.5e20, u"-1.5E+20", u"-1,5E+20", u"-1.5E+20"},
        {0.00001, u"0.00001", u"0,00001", u" 0.00001"},
        {1.5e-7, u"1.5E-07", u"1,5E-07", u" 1.5E-07"},
    };
    for (const Case& c : cases) {
        // CStr keeps 15 significant digits and switches to an exponent from 1e15 on, which is why
        // 0.1 + 0.2 prints as 0.3. Str adds a leading blank for non-negative values, and -0.0
        // prints as 0 in all three forms.
        EXPECT_EQ(CStr(c.in), q(c.cstr)) << c.in;
        EXPECT_EQ(CStrTr(c.in), q(c.cstrTr)) << c.in;
        EXPECT_EQ(Str(c.in), q(c.str)) << c.in;
    }
}

// The plain decimal form never takes an exponent: a whole number keeps every digit, a
// fraction is taken at 15 significant digits as CStr takes it.
TEST(NumberText, PlainDecimal)
{
    struct Case
    {
        double in;
        const char16_t* text;
    } cases[] = {
        {0, u"0"},
        {-0.0, u"0"},
        {25, u"25"},
        {-3, u"-3"},
        {2.5, u"2.5"},
        {0.1 + 0.2, u"0.3"},
        {100.0 / 30.0, u"3.33333333333333"},
        {999999999999999, u"999999999999999"},
        {999999999999999.9, u"1000000000000000"},
        {1e15, u"1000000000000000"},
        {1234567890123456, u"1234567890123456"},
        {-1234567890123456, u"-1234567890123456"},
        {1234567890123456.5, u"1234567890123456.5"},
        {1e16, u"10000000000000000"},
        {12345678901234567.0, u"12345678901234568"},
        {-1.5e20, u"-150000000000000000000"},
        {0.00001, u"0.00001"},
        {1.5e-7, u"0.00000015"},
        {-2.5e-9, u"-0.0000000025"},
        {std::numeric_limits<double>::quiet_NaN(), u""},
        {std::numeric_limits<double>::infinity(), u""},
    };
    // NaN and infinity have no plain decimal form and are expected to give an empty string.
    for (const Case& c : cases)
        EXPECT_EQ(PlainDecimal(c.in), q(c.text)) << c.in;
}

TEST(NumberText, SingleValues)
{
    struct Case
    {
        float in;
        const char16_t* text;
        const char16_t* turkish;
    } cases[] = {
        {12.1f, u"12.1", u"12,1"},
        {0.1f, u"0.1", u"0,1"},
        {-63.75f, u"-63.75", u"-63,75"},
        {1234567.f, u"1234567", u"1234567"},
        {1e7f, u"1E+07", u"1E+07"},
        {245.123456f, u"245.1235", u"245,1235"},
        {0.f, u"0", u"0"},
    };
    for (const Case& c : cases) {
        // As the data layer hands it back: the float widened to a double.
        EXPECT_EQ(CStrSingle(double(c.in)), q(c.text)) << c.in;
        EXPECT_EQ(CStrSingleTr(double(c.in)), q(c.turkish)) << c.in;
    }
    // CStr of the same widened float shows the float's binary error at 15 digits, which is why the
    // single form is needed.
    EXPECT_EQ(CStr(double(12.1f)), QStringLiteral("12.1000003814697"));
}

TEST(Format, Patterns)
{
    struct Case
    {
        double in;
        const char16_t* pattern;
        const char16_t* invariant;
        const char16_t* turkish;
    } cases[] = {
        {245.5, u"###.##0", u"245.500", u"245,500"},
        {0.5, u"###.##0", u".500", u",500"},
        {-0.5, u"###.##0", u"-.500", u"-,500"},
        {1234.5678, u"###.##0", u"1234.568", u"1234,568"},
        {2.5, u"##0", u"3", u"3"},
        {-2.5, u"##0", u"-3", u"-3"},
        {0.4, u"##0", u"0", u"0"},
        {95.49, u"##0", u"95", u"95"},
        {12.345, u"#0.00", u"12.35", u"12,35"},
        {0.125, u"#0.00", u"0.13", u"0,13"},
        {2.675, u"#0.00", u"2.68", u"2,68"},
        {0, u"#0.00", u"0.00", u"0,00"},
        {-0.001, u"#0.00", u"0.00", u"0,00"},
        {-7.1, u"#0.000", u"-7.100", u"-7,100"},
        {1234567.891, u"#,##0.00", u"1,234,567.89", u"1.234.567,89"},
        {999.999, u"#,##0.00", u"1,000.00", u"1.000,00"},
        {-1234, u"#,##0", u"-1,234", u"-1.234"},
        {12, u"#,##0.00", u"12.00", u"12,00"},
        {7, u"000", u"007", u"007"},
        {1234, u"000", u"1234", u"1234"},
        {5, u"#0", u"5", u"5"},
        {5, u"#", u"5", u"5"},
        {0, u"#", u"", u""},
        {5, u"#.##", u"5.", u"5,"},
        {5.5, u".00", u"5.50", u"5,50"},
        {1.5, u"0.0#", u"1.5", u"1,5"},
        {1.567, u"0.0#", u"1.57", u"1,57"},
        {1234567, u"#,##0,", u"1,235", u"1.235"},
        {42, u"0 \"puan\"", u"42 puan", u"42 puan"},
        {42, u"\\#0", u"#42", u"#42"},
        {-5, u"$0", u"-$5", u"-$5"},
        {12345, u"0-0", u"1234-5", u"1234-5"},
        {3.14159, u"", u"3.14159", u"3,14159"},
    };
    for (const Case& c : cases) {
        // In the cases a half rounds away from zero (2.5 with ##0 gives 3, -2.5 gives -3). 2.675
        // is expected to give 2.68 even though the nearest double lies just below it. A value that
        // rounds to zero loses its sign. A trailing comma divides by a thousand (1234567 with
        // #,##0, gives 1,235). FormatTr swaps the point and the comma.
        EXPECT_EQ(Format(c.in, q(c.pattern)), q(c.invariant)) << c.in << " " << q(c.pattern).toStdString();
        EXPECT_EQ(FormatTr(c.in, q(c.pattern)), q(c.turkish)) << c.in << " " << q(c.pattern).toStdString();
    }
}

TEST(CDblTr, WholeTextAsTurkishNumber)
{
    struct Case
    {
        const char16_t* text;
        std::optional<double> value;
    } cases[] = {
        {u"12,5", 12.5},
        {u" 10,5 ", 10.5},
        {u"-3", -3},
        {u"1.234,5", 1234.5},
        {u"3.5", 35},
        {u",5", 0.5},
        {u"7,", 7},
        {u"1,5E2", 150},
        {u"+2", 2},
        {u"0", 0},
        {u"", std::nullopt},
        {u" ", std::nullopt},
        {u"abc", std::nullopt},
        {u"12a", std::nullopt},
        {u"1,2,3", std::nullopt},
        {u"-", std::nullopt},
        {u".5", std::nullopt},
        {u"1E", std::nullopt},
        {u"1E999", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDblTr(q(c.text)), c.value) << q(c.text).toStdString();
    // Too small for a double reads as zero; too large is no number.
    EXPECT_EQ(CDblTr(QStringLiteral("0,") + QString(400, u'0') + u'1'), 0.0);
    EXPECT_EQ(CDblTr(QString(400, u'9')), std::nullopt);
}

// A point groups thousands only between a digit and exactly three digits.
TEST(CDblTr, StrayPointIsOneThatCannotGroupThousands)
{
    const struct
    {
        const char16_t* text;
        bool stray;
    } cases[] = {
        {u"1.5", true},     {u"3.25", true},   {u"1.2345", true}, {u"1.", true},       {u".500", true},
        {u"1..000", true},  {u"-1.5", true},   {u"1.000", false}, {u"1.234,5", false}, {u"12.345.678", false},
        {u"1,5", false},    {u"15", false},    {u"", false},      {u" 2.500 ", false}, {u"2.500E3", false},
        {u"1.000.5", true}, {u"1.23,5", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasStrayPoint(q(c.text)), c.stray) << q(c.text).toStdString();
}

TEST(Mid, Edges)
{
    const QString s = QStringLiteral("ABCDEF");
    struct Case
    {
        int start, length;
        const char16_t* out;
    } cases[] = {
        {1, 3, u"ABC"}, {4, 2, u"DE"},     {5, 10, u"EF"}, {6, 1, u"F"},  {7, 1, u""},
        {100, 5, u""},  {2, -1, u"BCDEF"}, {3, 0, u""},    {0, 2, u"AB"}, {1, 6, u"ABCDEF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Mid(s, c.start, c.length), q(c.out)) << c.start << "," << c.length;
    EXPECT_EQ(Mid(s, 3), QStringLiteral("CDEF"));
    EXPECT_EQ(Mid(QString(), 1, 1), QString());
}

TEST(Trim, OnlyBlanks)
{
    const QString s = QStringLiteral("  \tab c\t  ");
    // Only spaces are removed; tabs count as content and are kept.
    EXPECT_EQ(Trim(s), QStringLiteral("\tab c\t"));
    EXPECT_EQ(LTrim(s), QStringLiteral("\tab c\t  "));
    EXPECT_EQ(RTrim(s), QStringLiteral("  \tab c\t"));
    // An all-blank text is expected to equal a default-constructed QString.
    EXPECT_EQ(Trim(QStringLiteral("   ")), QString());
}
