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

// Compares two values as groups and sorts order them: Null first, numbers by value, dates
// by date, texts in the Turkish order of the data layer's indexes (text::CompareTurkish,
// trailing blanks aside), so a list grouped by a field prints in its index order.
int compareGroupValues(const QVariant& a, const QVariant& b);

// Rounds to the given number of decimals, halves away from zero; negative decimals round to
// tens, hundreds …
double roundHalfAway(double x, int decimals);

// A text that holds nothing but a number (blanks around allowed), with "." or "," as the
// decimal mark; nothing for any other text.
std::optional<double> textAsNumber(const QString& s);

} // namespace kuta::report
