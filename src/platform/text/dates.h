// Dates in the program's Turkish form, dd.MM.yyyy, whatever the machine's locale.
#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>

namespace kuta::text {

// "dd.MM.yyyy"; an invalid date gives the empty text.
QString formatShortDate(const QDate& date);
// A stored date value as text: the short date, followed by " HH:mm:ss" when the value
// carries a time of day other than midnight. Invalid gives the empty text.
QString formatDateValue(const QDateTime& value);

// Reads dd.MM.yyyy, d.M.yyyy, dd/MM/yyyy (d/M/yyyy) or yyyy-MM-dd, blanks around allowed.
// Anything else, or a day that does not exist, gives an invalid date.
QDate parseDate(const QString& text);

} // namespace kuta::text
