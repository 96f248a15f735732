#include "platform/text/turkish.h"

#include "platform/text/codepage.h"
#include "platform/text/vb.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace kuta::text {

namespace {

// ---- the Turkish order ------------------------------------------------------

// Weights: ASCII signs and digits their own code, letters from kLetterBase on in
// alphabet order, every other character kOtherBase plus its case fold.
constexpr char32_t kLetterBase = 0x10000;
constexpr char32_t kOtherBase = 0x20000;
// Code points below this have their weight in a table: ASCII, Latin-1 and Latin
// Extended-A, which hold every Turkish letter.
constexpr char32_t kTableSize = 0x180;

// The alphabet in order, each letter in its lower case (the form FoldTurkish gives).
constexpr char16_t kAlphabet[] = u"abcçdefgğhıijklmnoöpqrsştuüvwxyz";
constexpr int kLetters = int(std::size(kAlphabet)) - 1;

constexpr int letterIndex(char16_t lower)
{
    for (int k = 0; k < kLetters; ++k)
        if (kAlphabet[k] == lower)
            return k;
    return -1;
}

// Simple case fold (Unicode CaseFolding, status C and S) of a code point below
// kTableSize; the tests hold it against Qt's.
constexpr char32_t latinFold(char32_t cp)
{
    if (cp >= 'A' && cp <= 'Z')
        return cp + 0x20;
    if (cp == 0xB5)
        return 0x3BC; // micro sign: Greek mu
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)
        return cp + 0x20;
    if ((cp >= 0x100 && cp <= 0x12F) || (cp >= 0x132 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177))
        return cp % 2 == 0 ? cp + 1 : cp;
    if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E))
        return cp % 2 == 1 ? cp + 1 : cp;
    if (cp == 0x178)
        return 0xFF; // Ÿ
    if (cp == 0x17F)
        return 's'; // long s
    return cp;
}

// The letter a code point below kTableSize stands for in the order, or -1.
constexpr int letterOf(char32_t cp)
{
    switch (cp) {
    case 'I': return letterIndex(u'ı');    // capital I is the capital of ı
    case 0x0130: return letterIndex(u'i'); // İ
    case 0x00C2:                           // Â
    case 0x00E2: return letterIndex(u'a');
    case 0x00CE: // Î
    case 0x00EE: return letterIndex(u'i');
    case 0x00DB: // Û
    case 0x00FB: return letterIndex(u'u');
    default: break;
    }
    // Ç, Ğ, Ö, Ş, Ü by their lower case; a character outside ASCII whose fold is an ASCII
    // letter (the long s) is not a letter of the alphabet.
    const char32_t lower = latinFold(cp);
    if (lower >= 0x180 || (cp >= 0x80 && lower < 0x80))
        return -1;
    return letterIndex(char16_t(lower));
}

constexpr char32_t letterWeight(int index)
{
    return kLetterBase + char32_t(index) * 2;
}

constexpr std::array<char32_t, kTableSize> makeWeights()
{
    std::array<char32_t, kTableSize> w{};
    for (char32_t cp = 0; cp < kTableSize; ++cp) {
        const int letter = letterOf(cp);
        if (letter >= 0)
            w[cp] = letterWeight(letter);
        else if (cp < 0x80)
            w[cp] = cp;
        else
            w[cp] = kOtherBase + latinFold(cp);
    }
    return w;
}

constexpr std::array<char32_t, kTableSize> kWeights = makeWeights();

inline char32_t weightOf(char32_t cp)
{
    if (cp < kTableSize)
        return kWeights[cp];
    if (cp > 0x10FFFF)
        return kOtherBase + cp;
    return kOtherBase + QChar::toCaseFolded(cp);
}

// Reads one code point of UTF-8; a malformed byte stands for itself (above the
// Unicode range, so that the order stays total).
inline char32_t decodeUtf8(const unsigned char*& p, const unsigned char* end)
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

// Reads one code point of UTF-16; a lone surrogate stands for itself.
inline char32_t decodeUtf16(const QChar*& p, const QChar* end)
{
    const char16_t c = (p++)->unicode();
    if (QChar::isHighSurrogate(c) && p < end && p->isLowSurrogate())
        return QChar::surrogateToUcs4(c, (p++)->unicode());
    return c;
}

QStringView withoutTrailingBlanks(QStringView s)
{
    while (!s.isEmpty() && s.back() == u' ')
        s.chop(1);
    return s;
}

// Compares two runs of code units weight by weight; nextWeight reads the weight of the
// character at p and moves p past it. The shorter run comes first when one begins the other.
template <typename Unit, typename NextWeight>
int compareWeights(const Unit* pa, const Unit* ea, const Unit* pb, const Unit* eb, NextWeight nextWeight)
{
    while (pa < ea && pb < eb) {
        const char32_t wa = nextWeight(pa, ea);
        const char32_t wb = nextWeight(pb, eb);
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    if (pa < ea)
        return 1;
    if (pb < eb)
        return -1;
    return 0;
}

} // namespace

char32_t TurkishWeight(char32_t codePoint)
{
    return weightOf(codePoint);
}

int CompareTurkish(QStringView a, QStringView b)
{
    a = withoutTrailingBlanks(a);
    b = withoutTrailingBlanks(b);
    return compareWeights(a.data(), a.data() + a.size(), b.data(), b.data() + b.size(),
                          [](const QChar*& p, const QChar* end) { return weightOf(decodeUtf16(p, end)); });
}

int CompareTurkishUtf8(const char* a, qsizetype na, const char* b, qsizetype nb)
{
    while (na > 0 && a[na - 1] == ' ')
        --na;
    while (nb > 0 && b[nb - 1] == ' ')
        --nb;
    auto pa = reinterpret_cast<const unsigned char*>(a);
    auto pb = reinterpret_cast<const unsigned char*>(b);
    // Equal bytes weigh alike: the comparison starts at the character holding the first
    // byte that differs (or the end of the shorter text). A byte that is no continuation
    // byte (10xxxxxx) always begins a character as decodeUtf8 reads them, malformed ones
    // included, and a character cut short by that byte or by the end of its text reads
    // as its first byte alone either way: from the first place where neither text holds
    // a continuation byte, both read on exactly as they would from their starts.
    const qsizetype common = std::min(na, nb);
    qsizetype same = 0;
    while (same < common && pa[same] == pb[same])
        ++same;
    auto continues = [](const unsigned char* p, qsizetype n, qsizetype i) {
        return i < n && (p[i] & 0xC0) == 0x80;
    };
    while (same > 0 && (continues(pa, na, same) || continues(pb, nb, same)))
        --same;
    return compareWeights(pa + same, pa + na, pb + same, pb + nb,
                          [](const unsigned char*& p, const unsigned char* end) {
                              return *p < 0x80 ? kWeights[*p++] : weightOf(decodeUtf8(p, end));
                          });
}

QString FoldTurkish(QStringView text)
{
    text = withoutTrailingBlanks(text);
    QString out;
    out.reserve(text.size());
    const QChar* p = text.data();
    const QChar* const end = p + text.size();
    while (p < end) {
        const char32_t cp = decodeUtf16(p, end);
        const char32_t w = weightOf(cp);
        char32_t form = cp;
        if (w >= kLetterBase && w < kOtherBase) {
            form = kAlphabet[(w - kLetterBase) / 2];
        } else if (w >= kOtherBase) {
            // The case fold stands for its class unless it weighs otherwise itself
            // (the Kelvin sign folds to k, a letter).
            const char32_t folded = w - kOtherBase;
            if (weightOf(folded) == w)
                form = folded;
        }
        if (QChar::requiresSurrogates(form)) {
            out += QChar(QChar::highSurrogate(form));
            out += QChar(QChar::lowSurrogate(form));
        } else {
            out += QChar(char16_t(form));
        }
    }
    return out;
}

QString OemToAnsiTurkish(const QString& text)
{
    // The code page 857 letter bytes, as Windows-1254 reads them, and the letters they are.
    static const struct
    {
        char16_t arrivesAs;
        char16_t letter;
    } table[] = {
        {0x00A6, 0x011E}, // A6 Ğ
        {0x0161, 0x00DC}, // 9A Ü
        {0x009E, 0x015E}, // 9E Ş
        {0x02DC, 0x0130}, // 98 İ
        {0x2122, 0x00D6}, // 99 Ö
        {0x20AC, 0x00C7}, // 80 Ç
        {0x00A7, 0x011F}, // A7 ğ
        {0x0081, 0x00FC}, // 81 ü
        {0x0178, 0x015F}, // 9F ş
        {0x008D, 0x0131}, // 8D ı
        {0x201D, 0x00F6}, // 94 ö
        {0x2021, 0x00E7}, // 87 ç
    };
    // Every letter to replace arrives at 0x81 or above: a line of plain ASCII (most of a
    // sheet line) is handed back shared, with no copy and no look-up per character.
    const QChar* chars = text.constData();
    qsizetype first = 0;
    while (first < text.size() && chars[first].unicode() < 0x81)
        ++first;
    if (first == text.size())
        return text;
    QString out = text;
    QChar* c = out.data();
    for (qsizetype i = first; i < out.size(); ++i) {
        if (c[i].unicode() < 0x81)
            continue;
        for (const auto& row : table) {
            if (c[i].unicode() == row.arrivesAs) {
                c[i] = QChar(row.letter);
                break;
            }
        }
    }
    return out;
}

double ParseTurkishNumber(const QString& text, bool* ok)
{
    QString s = text;
    qsizetype comma = s.indexOf(u',');
    if (comma >= 0)
        s[comma] = u';';
    s.remove(u'.');
    qsizetype semicolon = s.indexOf(u';');
    if (semicolon >= 0)
        s[semicolon] = u'.';
    return Val(s, ok);
}

namespace {

QChar upperTurkish(QChar ch)
{
    if (ch == u'i')
        return QChar(0x0130); // İ
    if (ch == QChar(0x0131))
        return QChar(u'I'); // ı
    return ch.toUpper();
}

} // namespace

QChar UpperCaseChar(QChar ch)
{
    // The key letters are ASCII: a-z map to A-Z (so i gives I, the two-option key
    // letter); only the other letters take the code page's upper case.
    if (ch >= u'a' && ch <= u'z')
        return QChar(ch.unicode() - (u'a' - u'A'));
    const QChar upper = upperTurkish(ch);
    if (upper == ch || encodeChar(upper, CodePage::Cp1254) < 0)
        return ch;
    return upper;
}

QString UpperCaseTurkish(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        c = upperTurkish(c);
    return out;
}

quint16 UpperCaseKey(quint16 keyAscii, quint16 /*unused*/)
{
    if (keyAscii > 255)
        return keyAscii;
    QChar upper = UpperCaseChar(decodeByte(static_cast<unsigned char>(keyAscii), CodePage::Cp1254));
    return quint16(encodeChar(upper, CodePage::Cp1254));
}

} // namespace kuta::text
