// Number and text conversions with the outcomes the program's rules are written in:
// leading-number reading, integer rounding, number texts and format patterns.
// Nothing here throws or depends on the machine's locale.
#pragma once
#include <QString>
#include <QtGlobal>

#include <optional>

namespace kuta::text {

// Value of the number at the start of a text. Blanks, tabs and line feeds are skipped
// wherever they stand; an optional sign, digits, one "." decimal point and an optional
// exponent (E or D) form the number; "&H" / "&O" start a hexadecimal / octal number.
// Reading stops at the first character that cannot continue the number; no number gives 0.
// *ok (when given) is false only when the number is too large for a double (result 0).
double Val(const QString& text, bool* ok = nullptr);
// The marks Val takes as the decimal point: "." only (Basic's Val), or "," as well (the
// Val of the report formulas, where "12,5 puan" gives 12.5). At most one mark is read.
enum class DecimalMark { Point, PointOrComma };
double Val(const QString& text, DecimalMark mark, bool* ok = nullptr);

// Rounding to a whole number, halves to the even neighbour (2.5 gives 2, 3.5 gives 4).
// A result outside the type's range (or NaN) gives 0 with *ok false.
qint16 CInt(double value, bool* ok = nullptr); // -32768 .. 32767
qint32 CLng(double value, bool* ok = nullptr); // -2147483648 .. 2147483647
// Halves to the even neighbour at the given number of decimals, as a double.
double RoundHalfEven(double value, int decimals = 0);

// Number text with at most 15 significant digits, trailing zeros and a bare decimal
// separator dropped, no grouping; exponent form for very large or small values
// (1E+16, 1.5E-07). 0.1 + 0.2 gives "0.3".
QString CStr(double value);   // "." decimal point
QString CStrTr(double value); // "," decimal comma (the program's Turkish number text)
// The same for a value held as Single (4-byte float, as the data layer keeps Single
// fields): at most 7 significant digits, so a stored 12.1 prints "12.1", not the
// float's "12.1000003814697"; exponent form from 1E+07 on.
QString CStrSingle(double value);
QString CStrSingleTr(double value);
// The number in plain decimal form: a minus sign for a negative value, the digits, and
// where it has a fraction a "." and the fraction's digits; never an exponent. Up to 10^15
// at most 15 significant digits, as CStr (0.1 + 0.2 gives "0.3", 1.5E-07 gives
// "0.00000015"); from 10^15 on every digit of the whole part (1E+15 gives
// "1000000000000000", 1234567890123456 gives itself). Not a finite number: empty.
QString PlainDecimal(double value);
// CStr with one leading blank for a value that is not negative: 25 gives " 25", -3 gives "-3".
QString Str(double value);

// Whole text read as a Turkish number: optional blanks around, optional sign, digits with
// "." as thousands mark, "," as decimal comma, optional exponent. Empty or non-numeric
// text gives no value.
std::optional<double> CDblTr(const QString& text);
// Whether the text holds a "." that cannot be a thousands mark: one not standing between a
// digit and exactly three digits ("1.5", "12.50", "1.2345", "1."). CDblTr reads such a
// point as a thousands mark all the same ("1.5" gives 15); a box that takes typed numbers
// refuses the text instead, so that a decimal point typed for the comma never changes a value
// silently. "1.234,5" and "12.000" have none.
bool HasStrayPoint(const QString& text);

// Format patterns of # 0 . , and literal text ("##0", "#0.00", "###.##0", "#,##0.00", "000").
// "0" is a digit always shown, "#" a digit shown only when needed, "." the decimal point,
// "," between digit placeholders groups thousands (commas right before the decimal point
// divide by 1000 each); other characters, \-escaped characters and "quoted" texts are
// copied. Rounds half away from zero at the pattern's decimals. An empty pattern gives CStr.
QString Format(double value, const QString& pattern);   // "." decimal, "," thousands
QString FormatTr(double value, const QString& pattern); // "," decimal, "." thousands

// Mid$: `length` characters from the 1-based position `start`; a start past the end gives
// the empty text, a length past the end (or negative) gives the rest. A start below 1 counts as 1.
QString Mid(const QString& text, int start, int length = -1);
// Blanks (only the space character) removed at both ends / the left / the right.
QString Trim(const QString& text);
QString LTrim(const QString& text);
QString RTrim(const QString& text);

} // namespace kuta::text
