// The Turkish, case-insensitive text order of the data layer and the Like matcher:
// the collation every text column is declared with, registered on each connection,
// and the Like operator of finds. The order itself is the program's one Turkish order
// (platform/text/turkish.h); texts compare weight by weight, trailing blanks ignored.
#include "platform/dao/dao_internal.h"
#include "platform/text/turkish.h"

#include <QList>
#include <QString>

#include <utility>
#include <vector>

namespace kuta::dao::detail {

namespace {

int collationCallback(void*, int na, const void* a, int nb, const void* b)
{
    return text::CompareTurkishUtf8(static_cast<const char*>(a), na, static_cast<const char*>(b), nb);
}

// Weights of a text for the Like matcher; digits keep a mark for '#'.
std::vector<char32_t> weights(const QString& s)
{
    std::vector<char32_t> out;
    out.reserve(s.size());
    for (char32_t cp : s.toUcs4())
        out.push_back(text::TurkishWeight(cp));
    return out;
}

struct Pattern
{
    enum Kind { Char, One, Digit, Any, Set };
    Kind kind = Char;
    char32_t weight = 0;
    bool negate = false;
    std::vector<std::pair<char32_t, char32_t>> ranges; // weights, inclusive
};

std::vector<Pattern> compilePattern(const QString& pattern)
{
    const QList<uint> cps = pattern.toUcs4();
    std::vector<Pattern> out;
    for (qsizetype i = 0; i < cps.size(); ++i) {
        Pattern p;
        char32_t cp = cps[i];
        if (cp == '*') {
            p.kind = Pattern::Any;
        } else if (cp == '?') {
            p.kind = Pattern::One;
        } else if (cp == '#') {
            p.kind = Pattern::Digit;
        } else if (cp == '[') {
            qsizetype j = i + 1;
            Pattern set;
            set.kind = Pattern::Set;
            if (j < cps.size() && cps[j] == '!') {
                set.negate = true;
                ++j;
            }
            qsizetype close = j;
            while (close < cps.size() && cps[close] != ']')
                ++close;
            if (close >= cps.size()) { // no closing bracket: a plain '['
                p.weight = text::TurkishWeight(cp);
            } else {
                for (qsizetype k = j; k < close; ++k) {
                    char32_t lo = text::TurkishWeight(cps[k]);
                    char32_t hi = lo;
                    if (k + 2 < close && cps[k + 1] == '-') {
                        hi = text::TurkishWeight(cps[k + 2]);
                        k += 2;
                    }
                    set.ranges.emplace_back(lo, hi);
                }
                p = set;
                i = close;
            }
        } else {
            p.weight = text::TurkishWeight(cp);
        }
        out.push_back(std::move(p));
    }
    return out;
}

bool matchOne(const Pattern& p, char32_t w)
{
    switch (p.kind) {
    case Pattern::Char: return p.weight == w;
    case Pattern::One: return true;
    case Pattern::Digit: return w >= '0' && w <= '9';
    case Pattern::Set: {
        bool in = false;
        for (const auto& [lo, hi] : p.ranges)
            if (w >= lo && w <= hi)
                in = true;
        return in != p.negate;
    }
    case Pattern::Any: break;
    }
    return false;
}

void likeFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    auto text = [](sqlite3_value* v) {
        return storedText(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    };
    sqlite3_result_int(ctx, likeMatch(text(argv[0]), text(argv[1])) ? 1 : 0);
}

} // namespace

int compareText(const QString& a, const QString& b)
{
    return text::CompareTurkish(a, b);
}

bool likeMatch(const QString& pattern, const QString& value)
{
    const std::vector<Pattern> pat = compilePattern(pattern);
    QString trimmed = value;
    while (trimmed.endsWith(u' '))
        trimmed.chop(1);
    const std::vector<char32_t> w = weights(trimmed);
    // Greedy matcher with one back-tracking point per '*'.
    size_t pi = 0, wi = 0, starP = size_t(-1), starW = 0;
    while (wi < w.size()) {
        if (pi < pat.size() && pat[pi].kind == Pattern::Any) {
            starP = pi++;
            starW = wi;
        } else if (pi < pat.size() && matchOne(pat[pi], w[wi])) {
            ++pi;
            ++wi;
        } else if (starP != size_t(-1)) {
            pi = starP + 1;
            wi = ++starW;
        } else {
            return false;
        }
    }
    while (pi < pat.size() && pat[pi].kind == Pattern::Any)
        ++pi;
    // Trailing blanks of the pattern are ignored as those of the value are.
    while (pi < pat.size() && pat[pi].kind == Pattern::Char && pat[pi].weight == ' ')
        ++pi;
    return pi == pat.size();
}

bool registerFunctions(sqlite3* db)
{
    if (sqlite3_create_collation(db, kCollation, SQLITE_UTF8, nullptr, collationCallback) != SQLITE_OK)
        return false;
    return sqlite3_create_function(db, kLikeFunction, 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   likeFunction, nullptr, nullptr) == SQLITE_OK;
}

QString nameKey(const QString& name)
{
    QString key = name.toCaseFolded();
    for (QChar& c : key) {
        const char16_t u = c.unicode();
        if (u == u'ı' || u == u'İ')
            c = u'i';
    }
    // İ folds to "i" followed by a combining dot.
    key.remove(QChar(0x0307));
    return key;
}

} // namespace kuta::dao::detail
