/*
 * Validates a template's JSON object key by key against a table of allowed keys and returns a
 * message for the first problem found, or an empty string when there is none. checkKeys looks up
 * each key in the table, tests the key's kind bits, and then tests the value with fits. When a key
 * is unknown, distance finds the nearest known key to suggest. The message texts come from
 * expected.
 */
#include "templatekeys.h"

#include <QColor>
#include <QJsonArray>

#include <algorithm>
#include <vector>

namespace kuta::report {

namespace {

// Edits (insert, delete, change, swap of neighbours) from a to b, case folded.
int distance(const QString& a, const QString& b)
{
    const QString x = a.toLower(), y = b.toLower();
    const qsizetype n = x.size(), m = y.size();
    std::vector<std::vector<int>> d(size_t(n + 1), std::vector<int>(size_t(m + 1)));
    for (qsizetype i = 0; i <= n; ++i)
        d[size_t(i)][0] = int(i);
    for (qsizetype j = 0; j <= m; ++j)
        d[0][size_t(j)] = int(j);
    for (qsizetype i = 1; i <= n; ++i)
        for (qsizetype j = 1; j <= m; ++j) {
            int v = std::min({d[size_t(i - 1)][size_t(j)] + 1, d[size_t(i)][size_t(j - 1)] + 1,
                              d[size_t(i - 1)][size_t(j - 1)] + (x[i - 1] == y[j - 1] ? 0 : 1)});
            // A swap counts as one edit only for the two letters just before i and j.
            if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1])
                v = std::min(v, d[size_t(i - 2)][size_t(j - 2)] + 1);
            d[size_t(i)][size_t(j)] = v;
        }
    return d[size_t(n)][size_t(m)];
}

bool isInteger(const QJsonValue& v)
{
    // True only for numbers with no fraction: 3.0 passes, 3.5 fails because qint64 truncates it to
    // 3.
    return v.isDouble() && v.toDouble() == double(qint64(v.toDouble()));
}

bool fits(const QJsonValue& v, KeyType type)
{
    switch (type) {
    case KeyType::Text: return v.isString();
    case KeyType::Integer: return isInteger(v);
    case KeyType::Number: return v.isDouble();
    case KeyType::Flag: return v.isBool();
    case KeyType::FlagOrFormula: return v.isBool() || v.isString();
    // A string passes only if QColor knows it as a colour name or "#…" form.
    case KeyType::Colour: return isInteger(v) || (v.isString() && QColor::isValidColorName(v.toString()));
    case KeyType::Object: return v.isObject();
    case KeyType::List: return v.isArray();
    case KeyType::TextOrList: return v.isString() || v.isArray();
    case KeyType::Geometry: {
        const QJsonArray a = v.toArray();
        // Three or four elements, and every one of them must be an integer.
        return v.isArray() && (a.size() == 3 || a.size() == 4) &&
               std::all_of(a.begin(), a.end(), [](const QJsonValue& e) { return isInteger(e); });
    }
    }
    return false;
}

// The text naming each kind of value, placed in the "beklenir" message.
QString expected(KeyType type)
{
    switch (type) {
    case KeyType::Text: return "metin";
    case KeyType::Integer: return "tam sayı";
    case KeyType::Number: return "sayı";
    case KeyType::Flag: return "true ya da false";
    case KeyType::FlagOrFormula: return "true, false ya da formül";
    case KeyType::Colour: return "renk (\"#rrggbb\", renk adı ya da sayı)";
    case KeyType::Object: return "{…}";
    case KeyType::List: return "liste";
    case KeyType::TextOrList: return "metin ya da satır listesi";
    case KeyType::Geometry: return "[sol, üst, genişlik, yükseklik]";
    }
    return QString();
}

} // namespace

QString checkKeys(const QJsonObject& o, std::span<const KeySpec> keys, const QString& where, unsigned kind,
                  const QString& kindName)
{
    // Checks keys in the object's iteration order and returns at the first problem, so a message
    // names one key only.
    for (auto it = o.begin(); it != o.end(); ++it) {
        const auto spec = std::find_if(keys.begin(), keys.end(),
                                       [&](const KeySpec& k) { return it.key() == QLatin1String(k.key); });
        if (spec == keys.end()) {
            QString message = QString("%1: bilinmeyen anahtar \"%2\"").arg(where, it.key());
            // Gives end() only when the table is empty, hence the test below. On a tie, the key
            // listed first in the table wins.
            const auto near =
                std::min_element(keys.begin(), keys.end(), [&](const KeySpec& a, const KeySpec& b) {
                    return distance(it.key(), a.key) < distance(it.key(), b.key);
                });
            // A suggestion is added only within two edits, so a key that looks nothing like a
            // known one gets none.
            if (near != keys.end() && distance(it.key(), near->key) <= 2)
                message += QString(" (\"%1\" mi?)").arg(near->key);
            return message;
        }
        // With the default kind ~0u, any key whose kinds has at least one bit set passes.
        if (!(spec->kinds & kind))
            return QString("%1: \"%2\" anahtarı %3 nesnesinde kullanılmaz").arg(where, it.key(), kindName);
        if (!fits(it.value(), spec->type)) {
            // A string the colour test refused gets its own message that quotes the value.
            if (spec->type == KeyType::Colour && it.value().isString())
                return QString("%1: renk okunamadı: \"%2\"").arg(where, it.value().toString());
            return QString("%1: \"%2\" için %3 beklenir").arg(where, it.key(), expected(spec->type));
        }
    }
    return QString();
}

} // namespace kuta::report
