/*
 * Implements the rendered report's lookups for tests and the Turkish number and value formatting
 * that field items print with. formatNumber first builds plain digits with a dot, either rounded
 * to a fixed count of decimals or trimmed to what the value needs. It then splits off the sign,
 * groups the whole part and swaps the dot for a comma. formatValue hands numbers to it and dates
 * to text::formatShortDate.
 */
#include "page.h"

#include "formula_value.h"

#include "platform/text/dates.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace kuta::report {

// An out-of-range page gives an empty list; only Text and Field items contribute, so lines, boxes,
// pictures and charts are skipped.
QStringList RenderedReport::texts(int page) const
{
    QStringList out;
    if (page < 0 || page >= pages.size())
        return out;
    for (const auto& item : pages[page].items)
        if (item.kind == ItemKind::Text || item.kind == ItemKind::Field)
            out.append(item.text);
    return out;
}

// Names match without regard to case across every page; the pointers point into pages and stay
// valid only while pages is unchanged.
QList<const DrawItem*> RenderedReport::itemsNamed(const QString& name) const
{
    QList<const DrawItem*> out;
    for (const auto& page : pages)
        for (const auto& item : page.items)
            if (item.name.compare(name, Qt::CaseInsensitive) == 0)
                out.append(&item);
    return out;
}

QString formatNumber(double value, int decimals, bool thousands)
{
    if (!std::isfinite(value))
        return QString();
    QString digits;
    if (decimals >= 0) {
        // Half away from zero, as printed reports round.
        const double scale = std::pow(10.0, decimals);
        // The 1e-9 nudge lifts halves that binary misses by a hair, and rounding the absolute
        // value sends halves away from zero: -2.5 at 0 decimals prints "-3", and a negative that
        // rounds to zero prints with no sign.
        const double rounded = std::round(std::abs(value) * scale + 1e-9) / scale;
        digits = QString::number(rounded, 'f', decimals);
        if (value < 0 && rounded != 0)
            digits.prepend('-');
    } else {
        // Fifteen significant digits at most, so that binary noise never prints.
        const int whole = value == 0 ? 1 : std::max(1, int(std::floor(std::log10(std::abs(value)))) + 1);
        digits = QString::number(value, 'f', std::clamp(15 - whole, 0, 10));
        if (digits.contains('.')) {
            while (digits.endsWith('0'))
                digits.chop(1);
            if (digits.endsWith('.'))
                digits.chop(1);
        }
        if (digits == "-0")
            digits = "0";
    }
    const bool negative = digits.startsWith('-');
    if (negative)
        digits.remove(0, 1);
    const int dot = digits.indexOf('.');
    QString whole = dot < 0 ? digits : digits.left(dot);
    const QString fraction = dot < 0 ? QString() : digits.mid(dot + 1);
    // Dots go in from the right every three digits: "1234567" becomes "1.234.567".
    if (thousands)
        for (int i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, '.');
    QString out = negative ? "-" + whole : whole;
    if (!fraction.isEmpty())
        out += ',' + fraction;
    return out;
}

QString formatValue(const QVariant& value, int decimals, bool thousands)
{
    // Null and invalid values print as nothing, and a date-time prints only its date.
    if (value.isNull() || !value.isValid())
        return QString();
    if (isNumber(value))
        return formatNumber(value.toDouble(), decimals, thousands);
    switch (value.metaType().id()) {
    case QMetaType::QDate: return text::formatShortDate(value.toDate());
    case QMetaType::QDateTime: return text::formatShortDate(value.toDateTime().date());
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("Doğru") : QStringLiteral("Yanlış");
    default: return value.toString();
    }
}

} // namespace kuta::report
