#pragma once

// Value rules of the report formula language, shared by the evaluator and the summaries.
// Values: null QVariant = Null; numbers (double, and any other numeric type a caller hands in);
// text QString; bool; QDate/QDateTime.

#include <QString>
#include <QVariant>

#include <optional>

namespace kuta::report {

bool isNumber(const QVariant& v);
bool isText(const QVariant& v);

// Null, false, 0 and an empty text are false; everything else is true.
bool truthValue(const QVariant& v);

// A value as text: numbers without needless decimals and with a decimal comma ("12", "12,5"),
// true/false as "True"/"False", dates as dd.MM.yyyy; Null as an empty text.
QString valueToText(const QVariant& v);

// Order of two values: numbers by value, texts by character code, a text that reads as a
// number against a number by value, bools and dates among themselves. Nothing when either
// side is Null or the two cannot be compared.
std::optional<int> compareValues(const QVariant& a, const QVariant& b);

// Upper case by Turkish rules (i → İ, ı → I).
QString turkishUpper(const QString& s);

// Rounds to the given number of decimals, halves away from zero; negative decimals round to
// tens, hundreds …
double roundHalfAway(double x, int decimals);

// The number at the start of a text, as the Val of Basic: leading blanks skipped, an optional
// sign, digits with "." or "," as the decimal mark; 0 when the text starts with no number.
double leadingNumber(const QString& s);

} // namespace kuta::report
