/*
 * Formats and parses dates in the day.month.year form, and also parses year-month-day. An invalid
 * date or date-time formats as an empty string.
 */
#include "platform/text/dates.h"

#include "platform/text/vb.h"

#include <QRegularExpression>

namespace kuta::text {

QString formatShortDate(const QDate& date)
{
    if (!date.isValid())
        return QString();
    // Zero padding gives two-digit day and month and a four-digit year, so day 5 of month 3 starts
    // "05.03.".
    return QStringLiteral("%1.%2.%3")
        .arg(date.day(), 2, 10, QChar(u'0'))
        .arg(date.month(), 2, 10, QChar(u'0'))
        .arg(date.year(), 4, 10, QChar(u'0'));
}

QString formatDateValue(const QDateTime& value)
{
    if (!value.isValid())
        return QString();
    QString s = formatShortDate(value.date());
    const QTime t = value.time();
    // A time at exactly midnight is left out, so a date-only value prints as the date alone.
    if (t.isValid() && t != QTime(0, 0))
        s += QStringLiteral(" %1:%2:%3")
                 .arg(t.hour(), 2, 10, QChar(u'0'))
                 .arg(t.minute(), 2, 10, QChar(u'0'))
                 .arg(t.second(), 2, 10, QChar(u'0'));
    return s;
}

QDate parseDate(const QString& text)
{
    // The backreference \2 requires the same separator twice, so "1.2/2020" is refused.
    static const QRegularExpression dayFirst(QStringLiteral("^([0-9]{1,2})([./])([0-9]{1,2})\\2([0-9]{4})$"));
    static const QRegularExpression yearFirst(QStringLiteral("^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})$"));
    const QString t = Trim(text);
    if (auto m = dayFirst.match(t); m.hasMatch())
        return QDate(m.captured(4).toInt(), m.captured(3).toInt(), m.captured(1).toInt());
    if (auto m = yearFirst.match(t); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return QDate();
}

} // namespace kuta::text
