// Turkish text helpers of the shared module: code page 857 letters read through
// Windows-1254, numbers typed the Turkish way, typed keys made capitals, and the one
// Turkish text order of the program.
//
// The order is that of the data layer's collation, and the report engine sorts and groups
// with it too, so a list prints in the order of the index it was read in: letters of the
// Turkish alphabet (a b c ç d e f g ğ h ı i j k l m n o ö p r s ş t u ü v y z, with q w x
// at their Latin places) come after every ASCII sign and digit, upper and lower case alike;
// I pairs with ı and İ with i; Â, Î and Û weigh as a, i and u; other characters come after
// the letters by their code, case folded; trailing blanks are ignored.
#pragma once
#include <QChar>
#include <QString>
#include <QStringView>

namespace kuta::text {

// Replaces the twelve Turkish letters of code page 857, as they arrive when a file is
// read as Windows-1254, by the Windows-1254 letters. Every other character is kept; the
// result has the argument's length.
QString OemToAnsiTurkish(const QString& text);

// Reads a number written with "." as thousands mark and "," as decimal comma
// ("1.234,56" gives 1234.56, "3.5" gives 35). A text without a leading number gives 0.
// *ok (when given) is false only when the number is too large for a double; the result is then 0.
double ParseTurkishNumber(const QString& text, bool* ok = nullptr);

// Upper case of a typed Windows-1254 character code, as the key and record boxes take
// it: a-z give A-Z (i gives I, so that a typed two-option key letter stays a key letter);
// the other letters take the code page's upper case (ı gives I, ç gives Ç ...). Codes without an upper-case
// form (digits, punctuation, Backspace 8, Enter 13, 0) and codes above 255 come back unchanged. The second
// value is not used.
quint16 UpperCaseKey(quint16 keyAscii, quint16 unused = 0);

// The same rule for a typed Unicode character (what a Qt key event carries): A-Z for
// a-z, else its upper case when that exists in Windows-1254, else the character itself.
// Names that need Turkish capitals (i gives İ) use UpperCaseTurkish.
QChar UpperCaseChar(QChar ch);

// Upper case of a text by Turkish rules (i gives İ, ı gives I, ş gives Ş ...), character by
// character, so the result has the argument's length.
QString UpperCaseTurkish(const QString& text);

// Sort weight of one character (a Unicode code point) in the Turkish order; two characters
// are the same in the order exactly when their weights are equal. ASCII signs and digits
// weigh their own code, every letter more than any of them. Code points above the
// Unicode range (the data layer's stand-ins for malformed bytes) weigh above every letter.
char32_t TurkishWeight(char32_t codePoint);

// Order of two texts in the Turkish order: -1, 0 or 1.
int CompareTurkish(QStringView a, QStringView b);
// The same for two UTF-8 texts of the given byte lengths (the collation of every text
// column). A byte that is not valid UTF-8 stands for itself, after every character.
int CompareTurkishUtf8(const char* a, qsizetype na, const char* b, qsizetype nb);

// The text folded to one form per class of the order: trailing blanks removed, letters
// in the Turkish lower case (I gives ı, İ gives i, Â gives a), other characters case
// folded. Two texts fold to the same text exactly when CompareTurkish finds them equal.
QString FoldTurkish(QStringView text);

} // namespace kuta::text
