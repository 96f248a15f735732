#include "scoring/answercheck.h"

#include "app/appstate.h"
#include "platform/text/vb.h"

namespace kuta::scoring {

qint16 CheckAnswer(QChar key, QChar mark)
{
    const int entry = key.unicode() - 'A';
    if (entry < 0 || entry > 14)
        return NotAKey;
    return app::answerCodeTable()[size_t(entry)].contains(mark) ? Right : Wrong;
}

bool isValidKeyCharacter(QChar key)
{
    return key == QLatin1Char(' ') || key == QLatin1Char('X') ||
           (key >= QLatin1Char('A') && key <= QLatin1Char('O'));
}

double Net(double dogru, double yanlis, int wrongsPerRight)
{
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
    const qint16 k = text::CInt(value, &fits);
    if (!fits)
        return std::nullopt;
    return k;
}

} // namespace kuta::scoring
