/*
 * Reads and writes the three card offsets of karne.ini and moves them between the file, the offset
 * boxes and the shared offsets in AppState. The file and the boxes both pass through inRange, so
 * an offset can only take a value that rounds into the 16-bit range. Loading starts from the
 * offsets already held, and saving sets them before it writes, so they change even when the write
 * fails.
 */
#include "lists/karneini.h"

#include "app/appstate.h"

#include "platform/text/files.h"
#include "platform/text/lines.h"
#include "platform/text/vb.h"

#include <QDir>
#include <QFile>

#include <cmath>

namespace kuta::lists {

namespace {

std::optional<int> inRange(double value)
{
    // Rounding comes before the range check: 32767.4 rounds to 32767 and is taken, while 32767.5
    // rounds to the even 32768 and is refused. NaN and infinities are refused as well.
    const double rounded = text::RoundHalfEven(value);
    if (!std::isfinite(rounded) || rounded < -32768 || rounded > 32767)
        return std::nullopt;
    return int(rounded);
}

QString line(int value)
{
    // -5 gives "-5" and 0 gives " 0", each followed by CR LF.
    return (value < 0 ? QString::number(value) : " " + QString::number(value)) + "\r\n";
}

} // namespace

void readKarneIni(const QString& path, CardOffsets& offsets)
{
    // A missing file reads as no lines, so all three offsets become 0.
    const QStringList lines = text::readLines(path).value_or(QStringList());
    int* targets[] = {&offsets.top, &offsets.left, &offsets.second};
    for (int i = 0; i < 3; ++i) {
        // A number too large for a double is as far outside the range as any.
        bool ok = true;
        // A line past the end counts as a valid 0, so that offset is set to 0 rather than kept.
        const double value = i < lines.size() ? text::Val(lines.at(i), &ok) : 0;
        if (const auto v = inRange(value); v && ok)
            *targets[i] = *v;
    }
}

bool writeKarneIni(const QString& path, const CardOffsets& offsets, QString* error)
{
    const QString text = line(offsets.top) + line(offsets.left) + line(offsets.second);
    // The text holds only digits, minus signs, blanks and CR LF, so Latin-1 loses nothing.
    return text::writeFileAtomically(path, text.toLatin1(), error);
}

std::optional<int> offsetFromText(const QString& text)
{
    QString t = text.trimmed();
    // A comma is taken as the decimal point: "12,6" becomes 12.6 and rounds to 13.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return inRange(value);
}

namespace {

QString karneIni(const app::AppState& state)
{
    return QDir(state.programFolder).filePath(QStringLiteral("karne.ini"));
}

} // namespace

CardOffsets loadCardOffsets(app::AppState& state)
{
    app::ListValues& v = state.lists;
    // Starting from the held values means a line that is refused keeps the offset it had.
    CardOffsets offsets{v.CardTopOffset, v.CardLeftOffset, v.CardSecondOffset};
    readKarneIni(karneIni(state), offsets);
    v.CardTopOffset = offsets.top;
    v.CardLeftOffset = offsets.left;
    v.CardSecondOffset = offsets.second;
    return offsets;
}

bool saveCardOffsets(app::AppState& state, const QString& top, const QString& left, const QString& second,
                     QString* error)
{
    app::ListValues& v = state.lists;
    if (const auto value = offsetFromText(top))
        v.CardTopOffset = *value;
    if (const auto value = offsetFromText(left))
        v.CardLeftOffset = *value;
    if (const auto value = offsetFromText(second))
        v.CardSecondOffset = *value;
    return writeKarneIni(karneIni(state), {v.CardTopOffset, v.CardLeftOffset, v.CardSecondOffset}, error);
}

} // namespace kuta::lists
