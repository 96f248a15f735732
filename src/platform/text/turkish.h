// Turkish text helpers of the shared module: code page 857 letters read through
// Windows-1254, numbers typed the Turkish way, typed keys made capitals.
#pragma once
#include <QChar>
#include <QString>

namespace kuta::text {

// Replaces the twelve Turkish letters of code page 857, as they arrive when a file is
// read as Windows-1254, by the Windows-1254 letters. Every other character is kept; the
// result has the argument's length.
QString OemToAnsiTurkish(const QString& text);

// Reads a number written with "." as thousands mark and "," as decimal comma
// ("1.234,56" gives 1234.56, "3.5" gives 35). A text without a leading number gives 0.
// *ok (when given) is false only when the number is too large for a double; the result is then 0.
double ParseTurkishNumber(const QString& text, bool* ok = nullptr);

// Upper case of a typed Windows-1254 character code, Turkish rules (i gives İ, ı gives I,
// ç gives Ç ...). Codes without an upper-case form (digits, punctuation, Backspace 8,
// Enter 13, 0) and codes above 255 come back unchanged. The second value is not used.
quint16 UpperCaseKey(quint16 keyAscii, quint16 unused = 0);

// The same rule for a typed Unicode character (what a Qt key event carries): its Turkish
// upper case when that upper case exists in Windows-1254, else the character itself.
QChar UpperCaseChar(QChar ch);

} // namespace kuta::text
