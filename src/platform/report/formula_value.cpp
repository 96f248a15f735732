/*
 * Implements the formula language's value rules: type tests, truth, text form, two kinds of
 * comparison and rounding. isNumber and isText gate the other functions, so a null QVariant of any
 * type is neither a number nor a text. compareValues returns nothing for Null or for kinds it
 * cannot pair, while compareGroupValues always returns an order: Null first, then numbers or dates
 * by value, and every other pair as text through text::CompareTurkish.
 */
#include "platform/report/formula_value.h"

#include "platform/text/turkish.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace kuta::report {

// Only the numeric meta types listed count; a null QVariant of one of these types still returns
// false, so callers never read a number from an empty value.
bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong: return !v.isNull();
    default: return false;
    }
}

bool isText(const QVariant& v)
{
    return v.typeId() == QMetaType::QString && !v.isNull();
}

// Any non-null value that is not a bool, number or text, such as a date, counts as true.
bool truthValue(const QVariant& v)
{
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isNumber(v))
        return v.toDouble() != 0;
    if (isText(v))
        return !v.toString().isEmpty();
    return true;
}

QString valueToText(const QVariant& v)
{
    if (v.isNull())
        return QString();
    if (isNumber(v)) {
        const double d = v.toDouble();
        // Whole numbers below 1e15 print as integers (12.0 gives "12"), a bound that keeps the
        // qint64 cast in range; others get ten fixed decimals with trailing zeros and the dot
        // stripped, so 12.5 goes "12.5000000000", "12.5", then "12,5".
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 1e15)
            return QString::number(qint64(d));
        QString s = QString::number(d, 'f', 10);
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
        s.replace(u'.', u',');
        return s;
    }
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    default: return v.toString();
    }
}

namespace {

// A three-way order built from operator< alone, so it serves doubles, QDate and QDateTime alike; a
// NaN fails both tests and orders as 0.
template <typename T>
int order(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

std::optional<double> textAsNumber(const QString& s)
{
    QString t = s.trimmed();
    t.replace(u',', u'.');
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return d;
}

std::optional<int> compareValues(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return std::nullopt;
    if (isNumber(a) && isNumber(b))
        return order(a.toDouble(), b.toDouble());
    if (isText(a) && isText(b)) {
        const int c = a.toString().compare(b.toString(), Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // A number meets a text only when the whole text parses as a number; otherwise there is no
    // order.
    if (isNumber(a) && isText(b)) {
        if (const auto n = textAsNumber(b.toString()))
            return order(a.toDouble(), *n);
        return std::nullopt;
    }
    if (isText(a) && isNumber(b)) {
        if (const auto n = textAsNumber(a.toString()))
            return order(*n, b.toDouble());
        return std::nullopt;
    }
    if (a.typeId() == QMetaType::Bool && b.typeId() == QMetaType::Bool)
        return order(int(a.toBool()), int(b.toBool()));
    // A QDate against a QDateTime compares the date as its start of day, so the two are equal only
    // at midnight.
    const bool aDate = a.typeId() == QMetaType::QDate || a.typeId() == QMetaType::QDateTime;
    const bool bDate = b.typeId() == QMetaType::QDate || b.typeId() == QMetaType::QDateTime;
    if (aDate && bDate) {
        if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDate)
            return order(a.toDate(), b.toDate());
        const QDateTime x = a.typeId() == QMetaType::QDate ? a.toDate().startOfDay() : a.toDateTime();
        const QDateTime y = b.typeId() == QMetaType::QDate ? b.toDate().startOfDay() : b.toDateTime();
        return order(x, y);
    }
    return std::nullopt;
}

int compareGroupValues(const QVariant& a, const QVariant& b)
{
    // Invalid and null variants both count as Null; two Nulls are equal and Null sorts before any
    // value.
    const bool na = !a.isValid() || a.isNull(), nb = !b.isValid() || b.isNull();
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if ((a.metaType().id() == QMetaType::QDate || a.metaType().id() == QMetaType::QDateTime) &&
        (b.metaType().id() == QMetaType::QDate || b.metaType().id() == QMetaType::QDateTime)) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Every remaining pair, a bool against a number or a text against a number included, compares
    // as text.
    return text::CompareTurkish(a.toString(), b.toString());
}

double roundHalfAway(double x, int decimals)
{
    if (!std::isfinite(x))
        return x;
    // Decimals are held to ±15; a negative count divides instead of multiplying, so
    // roundHalfAway(1250, -2) scales to 12.5, rounds to 13 and returns 1300.
    decimals = std::clamp(decimals, -15, 15);
    const double scale = std::pow(10.0, std::abs(decimals));
    const double scaled = decimals >= 0 ? x * scale : x / scale;
    const double whole = std::trunc(scaled);
    const double fraction = std::abs(scaled - whole);
    // A half that the binary form of a decimal fraction misses by a hair (1.005 * 100 is
    // 100.49999…) still counts as a half.
    const double tolerance = 1e-9 * std::max(1.0, std::abs(scaled));
    // Halves step away from zero: -2.5 at 0 decimals has whole -2 and fraction 0.5, and becomes
    // -3; the tolerance grows with the scaled size.
    const double rounded = fraction >= 0.5 - tolerance ? whole + (scaled < 0 ? -1 : 1) : whole;
    return decimals >= 0 ? rounded / scale : rounded * scale;
}

} // namespace kuta::report
