// The Turkish, case-insensitive text order of the data layer and the Like matcher.
//
// Every character gets a weight; texts compare weight by weight, the shorter first
// when one is the start of the other, trailing blanks ignored. Letters of the Turkish
// alphabet (a b c ç d e f g ğ h ı i j k l m n o ö p r s ş t u ü v y z, with q w x at
// their Latin places) come after every ASCII sign and digit, upper and lower case
// alike: I pairs with ı, İ with i. Â, Î and Û weigh as a, i and u.
#include "platform/dao/dao_internal.h"

#include <array>

namespace kuta::dao::detail {

namespace {

constexpr char32_t kLetterBase = 0x10000;
constexpr char32_t kOtherBase = 0x20000;

// Index of each letter in the Turkish alphabet order.
constexpr char32_t letterWeight(int index)
{
    return kLetterBase + char32_t(index) * 2;
}

enum Letter {
    A,
    B,
    C,
    CC,
    D,
    E,
    F,
    G,
    GG,
    H,
    DOTLESS_I,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    OO,
    P,
    Q,
    R,
    S,
    SS,
    T,
    U,
    UU,
    V,
    W,
    X,
    Y,
    Z
};

constexpr std::array<char32_t, 128> makeAsciiWeights()
{
    std::array<char32_t, 128> w{};
    for (int c = 0; c < 128; ++c)
        w[c] = char32_t(c);
    const int plain[26] = {A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z};
    for (int k = 0; k < 26; ++k) {
        w['a' + k] = letterWeight(plain[k]);
        w['A' + k] = letterWeight(plain[k]);
    }
    w['I'] = letterWeight(DOTLESS_I); // capital I is the capital of ı
    return w;
}

constexpr std::array<char32_t, 128> kAscii = makeAsciiWeights();

char32_t weightOf(char32_t cp)
{
    if (cp < 128)
        return kAscii[cp];
    switch (cp) {
    case 0x00C7: // Ç
    case 0x00E7: return letterWeight(CC);
    case 0x011E: // Ğ
    case 0x011F: return letterWeight(GG);
    case 0x0131: // ı
        return letterWeight(DOTLESS_I);
    case 0x0130: // İ
        return letterWeight(I);
    case 0x00D6: // Ö
    case 0x00F6: return letterWeight(OO);
    case 0x015E: // Ş
    case 0x015F: return letterWeight(SS);
    case 0x00DC: // Ü
    case 0x00FC: return letterWeight(UU);
    case 0x00C2: // Â
    case 0x00E2: return letterWeight(A);
    case 0x00CE: // Î
    case 0x00EE: return letterWeight(I);
    case 0x00DB: // Û
    case 0x00FB: return letterWeight(U);
    default: return kOtherBase + QChar::toCaseFolded(cp);
    }
}

// Reads one code point of UTF-8; a malformed byte stands for itself (above the
// Unicode range, so that the order stays total).
char32_t decodeUtf8(const unsigned char*& p, const unsigned char* end)
{
    unsigned char c = *p++;
    if (c < 0x80)
        return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0 || end - p < extra)
        return 0x110000 + c;
    char32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return 0x110000 + c;
        cp = (cp << 6) | (p[k] & 0x3F);
    }
    p += extra;
    return cp;
}

int trimmedLength(const char* s, int n)
{
    while (n > 0 && s[n - 1] == ' ')
        --n;
    return n;
}

int collationCallback(void*, int na, const void* a, int nb, const void* b)
{
    return compareUtf8(static_cast<const char*>(a), na, static_cast<const char*>(b), nb);
}

// Weights of a text for the Like matcher; digits keep a mark for '#'.
std::vector<char32_t> weights(const QString& s)
{
    std::vector<char32_t> out;
    out.reserve(s.size());
    for (char32_t cp : s.toUcs4())
        out.push_back(weightOf(cp));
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
                p.weight = weightOf(cp);
            } else {
                for (qsizetype k = j; k < close; ++k) {
                    char32_t lo = weightOf(cps[k]);
                    char32_t hi = lo;
                    if (k + 2 < close && cps[k + 1] == '-') {
                        hi = weightOf(cps[k + 2]);
                        k += 2;
                    }
                    set.ranges.emplace_back(lo, hi);
                }
                p = set;
                i = close;
            }
        } else {
            p.weight = weightOf(cp);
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
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                 sqlite3_value_bytes(v));
    };
    sqlite3_result_int(ctx, likeMatch(text(argv[0]), text(argv[1])) ? 1 : 0);
}

} // namespace

int compareUtf8(const char* a, int na, const char* b, int nb)
{
    na = trimmedLength(a, na);
    nb = trimmedLength(b, nb);
    auto pa = reinterpret_cast<const unsigned char*>(a);
    auto pb = reinterpret_cast<const unsigned char*>(b);
    const auto ea = pa + na;
    const auto eb = pb + nb;
    while (pa < ea && pb < eb) {
        char32_t wa, wb;
        if (*pa < 0x80 && *pb < 0x80) {
            wa = kAscii[*pa++];
            wb = kAscii[*pb++];
        } else {
            wa = weightOf(decodeUtf8(pa, ea));
            wb = weightOf(decodeUtf8(pb, eb));
        }
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    if (pa < ea)
        return 1;
    if (pb < eb)
        return -1;
    return 0;
}

int compareText(const QString& a, const QString& b)
{
    const QByteArray ua = a.toUtf8();
    const QByteArray ub = b.toUtf8();
    return compareUtf8(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()));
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
