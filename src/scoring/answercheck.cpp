/*
 * Rates sheet marks against answer-key codes and turns counts into nets: CheckAnswer builds one
 * bitmask per key code, once, from the shared answer code table, and tests the mark's bit in it.
 * Net applies the penalty divisor. The helpers pick a sheet's booklet, read the divisor from a
 * constants value and name where a bad key character sits.
 */
#include "scoring/answercheck.h"

#include "app/appstate.h"
#include "platform/text/turkish.h"
#include "platform/text/vb.h"

#include <array>

namespace kuta::scoring {

qint16 CheckAnswer(QChar key, QChar mark)
{
    const int entry = key.unicode() - 'A';
    // Only A..O (0..14) are codes; any other character, lower case included, gives NotAKey before
    // the table is touched.
    if (entry < 0 || entry > 14)
        return NotAKey;
    // The accepted marks of each key character as bits A..E, read once from the table.
    static const std::array<quint8, 15> accepted = [] {
        std::array<quint8, 15> bits{};
        for (size_t e = 0; e < bits.size(); ++e)
            for (QChar c : app::answerCodeTable()[e])
                bits[e] |= quint8(1u << (c.unicode() - 'A'));
        return bits;
    }();
    const int option = mark.unicode() - 'A';
    // Marks outside A..H never match. If key F's table entry holds "AB", bits 0 and 1 are set, so
    // mark "B" (option 1) is Right and "C" is Wrong.
    return option >= 0 && option < 8 && (accepted[size_t(entry)] >> option) & 1u ? Right : Wrong;
}

QString keyFaultPlace(const QString& booklet, const QString& subject, int question, QChar key)
{
    return QStringLiteral("Kitapçık %1, %2, soru %3: \"%4\"").arg(booklet, subject).arg(question).arg(key);
}

int sheetBookletIndex(const QString& letter, const QString& booklets)
{
    const QString trimmed = text::Trim(letter);
    if (trimmed.isEmpty())
        return 0;
    // A single letter that booklets does not hold also gives -1, through indexOf.
    return trimmed.size() == 1 ? int(booklets.indexOf(text::UpperCaseTurkish(trimmed))) : -1;
}

double Net(double dogru, double yanlis, int wrongsPerRight)
{
    // With 10 right, 6 wrong and divisor 4 this gives 10 − 1.5 = 8.5.
    const double net = wrongsPerRight == 0 ? dogru : dogru - yanlis / wrongsPerRight;
    return net < 0 ? 0 : net;
}

std::optional<qint16> wrongsPerRight(const QVariant& dy)
{
    if (dy.isNull())
        return std::nullopt;
    bool number = false;
    const double value = dy.toDouble(&number);
    if (!number)
        return std::nullopt;
    bool fits = false;
    // A value outside the 16-bit range leaves fits false.
    const qint16 k = text::CInt(value, &fits);
    if (!fits)
        return std::nullopt;
    return k;
}

} // namespace kuta::scoring
