/*
 * Converts between numbers and text in the manner of VB's Val, CStr, Str, Format, CInt and CLng,
 * and adds Turkish-form variants (a decimal comma, "." as the thousands mark) and 1-based string
 * helpers. Text is parsed by building a C-form std::string ("-12.5e3") and handing it to
 * parseCNumber, which uses std::from_chars and magnitude to tell overflow from underflow. Numbers
 * become text through Decimal: toDecimal takes 15 (or 7) significant digits, roundDecimal rounds
 * them, and integerDigits and fractionDigits lay them out for numberText or for the placeholder
 * patterns of formatNumber.
 */
#include "platform/text/vb.h"

#include <QChar>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

namespace kuta::text {

namespace {

// Val and valRadix skip blanks, tabs and line feeds anywhere inside a number, so "1 2" reads as
// 12; a carriage return is not skipped.
bool isSkipped(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Decimal exponent of the leading significant digit of a C-form number ("0.05" gives -1,
// "12e3" gives 5); only its sign matters, to tell overflow from underflow.
long long magnitude(const std::string& s)
{
    // Example "0.05": there is no exponent, the point is at 1 and the first nonzero digit at 3,
    // giving -(3-1-1) = -1. For "12e3" the result is 3 + 2 = 5.
    long long exponent = 0;
    auto e = s.find_first_of("eE");
    if (e != std::string::npos) {
        std::size_t i = e + 1;
        bool negative = i < s.size() && s[i] == '-';
        if (i < s.size() && (s[i] == '-' || s[i] == '+'))
            ++i;
        for (; i < s.size(); ++i)
            exponent = std::min(exponent * 10 + (s[i] - '0'), 1000000000LL);
        if (negative)
            exponent = -exponent;
    }
    const std::string mantissa = s.substr(0, e);
    auto point = mantissa.find('.');
    if (point == std::string::npos)
        point = mantissa.size();
    auto first = mantissa.find_first_of("123456789");
    if (first == std::string::npos)
        return 0;
    return exponent + (first < point ? (long long)(point - first) : -(long long)(first - point - 1));
}

// Parses a plain C-form number ("-12.5e3"). Overflow gives nullopt; underflow gives 0.
std::optional<double> parseCNumber(const std::string& s)
{
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    Q_UNUSED(end);
    if (ec == std::errc())
        return v;
    // An out-of-range result whose leading digit sits at or below 10^0 is too small, not too
    // large: "1e-400" gives magnitude -399 and reads as a signed zero, while "1e400" gives 401 and
    // reads as an overflow.
    if (ec == std::errc::result_out_of_range && magnitude(s) <= 0)
        return s.starts_with('-') ? -0.0 : 0.0;
    return std::nullopt;
}

double valRadix(const QString& text, qsizetype pos, int radix, bool* ok)
{
    // Reads the digits after &H or &O and stops at the first character that is not a digit of the
    // radix, so "&O19" gives 1.
    quint64 value = 0;
    bool any = false;
    for (; pos < text.size(); ++pos) {
        QChar c = text[pos];
        if (isSkipped(c))
            continue;
        int d = -1;
        if (isDigit(c))
            d = c.unicode() - u'0';
        else if (c >= u'a' && c <= u'f')
            d = c.unicode() - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            d = c.unicode() - u'A' + 10;
        if (d < 0 || d >= radix)
            break;
        any = true;
        value = value * radix + d;
        // A value that needs more than 32 bits sets *ok false and gives 0. *ok is never set true
        // here, because Val has already done so.
        if (value > 0xFFFFFFFFull) {
            if (ok)
                *ok = false;
            return 0;
        }
    }
    if (!any)
        return 0;
    // As in VB: up to 16 bits the number is an Integer, up to 32 bits a Long.
    if (value <= 0xFFFF)
        return double(qint16(quint16(value)));
    // The digits are taken as a signed two's-complement number: &HFFFF gives -1 through the qint16
    // cast above, &H8000 gives -32768, &H10000 gives 65536, and &HFFFFFFFF gives -1 here.
    return double(qint32(quint32(value)));
}

// A decimal number: digits without leading zeros (empty for zero), value = 0.digits * 10^point.
struct Decimal
{
    bool negative = false;
    std::string digits;
    int point = 0;
};

Decimal toDecimal(double v, int significant)
{
    // to_chars in scientific form with significant-1 places gives "d.ddd…e±XX". The point is
    // dropped, trailing zeros are cut, and point = exponent + 1. Example: 123.45 gives digits
    // "12345" with point 3. A zero keeps its sign in negative but has no digits.
    Decimal d;
    d.negative = std::signbit(v);
    v = std::fabs(v);
    if (v == 0)
        return d;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, significant - 1);
    std::string s(buf, res.ptr);
    auto e = s.find('e');
    int exp10 = std::stoi(s.substr(e + 1));
    for (std::size_t i = 0; i < e; ++i)
        if (s[i] != '.')
            d.digits += s[i];
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    d.point = exp10 + 1;
    return d;
}

// Rounds to `decimals` places after the point, halves away from zero or to even.
void roundDecimal(Decimal& d, int decimals, bool halfEven)
{
    // Example for 1.25 (digits "125", point 1) rounded to 1 place: keep is 2 and the next digit is
    // '5' with nothing after it. Half-even looks at '2', which is even, and gives 1.2; away from
    // zero gives 1.3. A keep below 0 means the value is under a tenth of the last place, so it
    // becomes zero.
    long long keep = (long long)d.point + decimals; // digits kept
    if (keep >= (long long)d.digits.size())
        return;
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    char next = d.digits[keep];
    bool restNonZero = d.digits.find_first_not_of('0', keep + 1) != std::string::npos;
    bool lastOdd = keep > 0 && ((d.digits[keep - 1] - '0') % 2 == 1);
    bool up = next > '5' || (next == '5' && (!halfEven || restNonZero || lastOdd));
    d.digits.resize(keep);
    if (up) {
        long long i = keep - 1;
        // Carries through 9s. For 9.95 at 1 place: "99" becomes "00", a '1' is put in front with
        // point 2, and trimming leaves "1", which is 10.
        while (i >= 0 && d.digits[i] == '9') {
            d.digits[i] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[i];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
}

// Digits before the point (no leading zeros, empty for a value below 1).
std::string integerDigits(const Decimal& d)
{
    if (d.digits.empty() || d.point <= 0)
        return {};
    // When the point lies past the digits it pads with zeros: digits "12" with point 4 give
    // "1200".
    std::string s = d.digits.substr(0, std::min<std::size_t>(d.point, d.digits.size()));
    s.resize(d.point, '0');
    return s;
}

// Exactly `count` digits after the point.
std::string fractionDigits(const Decimal& d, int count)
{
    std::string s;
    for (int i = 0; i < count; ++i) {
        // Places before the first digit read as '0'. Digits "5" with point -1 (0.05) and count 2
        // give "05".
        long long idx = (long long)d.point + i;
        s += (idx >= 0 && idx < (long long)d.digits.size()) ? d.digits[idx] : '0';
    }
    return s;
}

// The number with at most `significant` digits, exponent form from 10^significant on
// and below 10^-5 unless `exponentForm` is false.
QString numberText(double value, QChar decimalSeparator, int significant = 15, bool exponentForm = true)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Inf") : QStringLiteral("-Inf");
    Decimal d = toDecimal(value, significant);
    if (d.digits.empty())
        return QStringLiteral("0");
    QString out;
    if (d.negative)
        out += u'-';
    int exp10 = d.point - 1;
    // Exponent form starts at 10^significant and below 10^-5: with 15 digits, 1e15 prints "1E+15",
    // 0.00001 prints "0.00001" and 0.000001 prints "1E-06". Keeping only 15 digits makes 0.1+0.2
    // print "0.3".
    if (exponentForm && (exp10 >= significant || exp10 < -5)) {
        out += QLatin1Char(d.digits[0]);
        if (d.digits.size() > 1) {
            out += decimalSeparator;
            out += QString::fromLatin1(d.digits.substr(1));
        }
        out += exp10 < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
        out += QStringLiteral("%1").arg(std::abs(exp10), 2, 10, QChar(u'0'));
        return out;
    }
    std::string ip = integerDigits(d);
    out += ip.empty() ? QStringLiteral("0") : QString::fromLatin1(ip);
    // This is negative or zero for a whole number, since trailing zeros were cut from the digits,
    // so no point is printed.
    int decimals = int(d.digits.size()) - d.point;
    if (decimals > 0) {
        out += decimalSeparator;
        out += QString::fromLatin1(fractionDigits(d, decimals));
    }
    return out;
}

struct Token
{
    enum Kind { Zero, Hash, Point, Comma, Literal } kind;
    QString text;
};

// A backslash makes the next character a literal, and a backslash at the very end stays a literal
// backslash. Text in double quotes is one literal; an unclosed quote takes the rest of the
// pattern.
QList<Token> tokenize(const QString& pattern)
{
    QList<Token> tokens;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        QChar c = pattern[i];
        if (c == u'0')
            tokens.append(Token{Token::Zero, {}});
        else if (c == u'#')
            tokens.append(Token{Token::Hash, {}});
        else if (c == u'.')
            tokens.append(Token{Token::Point, {}});
        else if (c == u',')
            tokens.append(Token{Token::Comma, {}});
        else if (c == u'\\' && i + 1 < pattern.size())
            tokens.append(Token{Token::Literal, QString(pattern[++i])});
        else if (c == u'"') {
            qsizetype end = pattern.indexOf(u'"', i + 1);
            if (end < 0)
                end = pattern.size();
            tokens.append(Token{Token::Literal, pattern.mid(i + 1, end - i - 1)});
            i = end;
        } else
            tokens.append(Token{Token::Literal, QString(c)});
    }
    return tokens;
}

bool isDigitToken(const Token& t)
{
    return t.kind == Token::Zero || t.kind == Token::Hash;
}

QString formatNumber(double value, const QString& pattern, QChar decimalSeparator, QChar groupSeparator)
{
    // An empty pattern, NaN or an infinity is printed as CStr would, whatever the pattern.
    if (pattern.isEmpty() || !std::isfinite(value))
        return numberText(value, decimalSeparator);
    const QList<Token> tokens = tokenize(pattern);
    qsizetype pointAt = -1;
    // Only the first point divides the pattern. Any later point, or a comma after it, is neither
    // literal nor placeholder in the loops below and prints nothing.
    for (qsizetype i = 0; i < tokens.size() && pointAt < 0; ++i)
        if (tokens[i].kind == Token::Point)
            pointAt = i;
    const qsizetype intEnd = pointAt < 0 ? tokens.size() : pointAt;

    // Integer placeholders, the leftmost "0" among them, grouping and scaling commas.
    int intPlaces = 0, firstZero = -1, lastIntDigit = -1;
    // firstZero counts placeholders from the left. In "#,##0" there are 4 placeholders and
    // firstZero is 3, so at least one integer digit always shows.
    for (qsizetype i = 0; i < intEnd; ++i)
        if (isDigitToken(tokens[i])) {
            if (tokens[i].kind == Token::Zero && firstZero < 0)
                firstZero = intPlaces;
            ++intPlaces;
            lastIntDigit = int(i);
        }
    bool grouping = false;
    int scaleCommas = 0;
    for (qsizetype i = 0; i < intEnd; ++i) {
        if (tokens[i].kind != Token::Comma)
            continue;
        // Each comma after the last integer placeholder divides by 1000: "0," with 1234567 scales
        // to 1234.567 and prints 1235. Any other comma turns on grouping by three.
        if (i > lastIntDigit && lastIntDigit >= 0)
            ++scaleCommas;
        else
            grouping = true;
    }
    // Fraction placeholders: all of them shown at most, up to the last "0" at least.
    int decPlaces = 0, decRequired = 0;
    if (pointAt >= 0)
        for (qsizetype i = pointAt + 1; i < tokens.size(); ++i)
            if (isDigitToken(tokens[i])) {
                ++decPlaces;
                if (tokens[i].kind == Token::Zero)
                    decRequired = decPlaces;
            }

    double scaled = value;
    for (int i = 0; i < scaleCommas; ++i)
        scaled /= 1000.0;
    Decimal d = toDecimal(scaled, 15);
    roundDecimal(d, decPlaces, false);

    std::string ip = integerDigits(d);
    // Pads with zeros up to the leftmost "0" placeholder: "000" with 5 gives "005".
    if (firstZero >= 0 && int(ip.size()) < intPlaces - firstZero)
        ip.insert(0, std::size_t(intPlaces - firstZero) - ip.size(), '0');
    std::string fp = fractionDigits(d, decPlaces);
    // Zeros that only "#" places would show are dropped. "0.0#" with 1.5 gives fp "50", trimmed to
    // "5".
    while (int(fp.size()) > decRequired && fp.back() == '0')
        fp.pop_back();

    // Digit j of ip (from the left) followed by a group separator when grouping.
    auto digitWithGroup = [&](std::size_t j) {
        QString s(1, QLatin1Char(ip[j]));
        // Example with ip "1234567": j = 0 is 6 places from the right and yields "1,", and j = 3
        // yields "4,".
        std::size_t fromRight = ip.size() - 1 - j;
        if (grouping && fromRight > 0 && fromRight % 3 == 0)
            s += groupSeparator;
        return s;
    };

    // Integer part, filled from the right; the leftmost placeholder takes the extra digits.
    QStringList pieces;
    std::size_t remaining = ip.size();
    int placesSeen = 0;
    // Placeholders take digits from the right, one each, and the leftmost takes every digit left
    // over. "#,##0" with 1234567 gives "1,234," + "5" + "6" + "7". "00-00" with 1234 gives
    // "12-34". A "#" with no digit left shows nothing.
    for (qsizetype i = intEnd - 1; i >= 0; --i) {
        const Token& t = tokens[i];
        if (t.kind == Token::Literal) {
            pieces.prepend(t.text);
        } else if (isDigitToken(t)) {
            ++placesSeen;
            if (placesSeen == intPlaces) {
                QString s;
                for (std::size_t j = 0; j < remaining; ++j)
                    s += digitWithGroup(j);
                remaining = 0;
                pieces.prepend(s);
            } else if (remaining > 0) {
                --remaining;
                pieces.prepend(digitWithGroup(remaining));
            }
        }
    }
    QString out = pieces.join(QString());
    // ".00" with 12.5 has no integer placeholder yet prints "12.50", with the digits put after any
    // literals that come before the point.
    if (intPlaces == 0 && !ip.empty()) {
        // No integer placeholder: the integer digits still show, just before the point.
        QString s;
        for (std::size_t j = 0; j < ip.size(); ++j)
            s += digitWithGroup(j);
        out += s;
    }
    if (pointAt >= 0) {
        // The separator is printed whenever the pattern has a point, even with no fraction digits:
        // "#.##" with 5 gives "5.".
        out += decimalSeparator;
        std::size_t next = 0;
        for (qsizetype i = pointAt + 1; i < tokens.size(); ++i) {
            const Token& t = tokens[i];
            if (t.kind == Token::Literal)
                out += t.text;
            else if (isDigitToken(t) && next < fp.size())
                out += QLatin1Char(fp[next++]);
        }
    }
    // A value that rounds to zero shows no minus sign.
    bool nonZero = !d.digits.empty();
    if (d.negative && nonZero)
        out.prepend(u'-');
    return out;
}

} // namespace

double Val(const QString& text, bool* ok)
{
    return Val(text, DecimalMark::Point, ok);
}

// A sign is taken only at the start, and the decimal mark only once, so "1 234.5.6" reads 1234.5.
// Reading stops at the first other character ("12abc" gives 12). Text without digits, or a bare
// "-" or ".", gives 0 with *ok still true.
double Val(const QString& text, DecimalMark mark, bool* ok)
{
    const bool comma = mark == DecimalMark::PointOrComma;
    if (ok)
        *ok = true;
    const qsizetype n = text.size();
    qsizetype pos = 0;
    auto skip = [&] {
        while (pos < n && isSkipped(text[pos]))
            ++pos;
    };
    skip();
    // After "&", only H or O lead to a number; any other letter, as in "&B1", gives 0.
    if (pos < n && text[pos] == u'&') {
        ++pos;
        skip();
        if (pos < n && (text[pos] == u'H' || text[pos] == u'h'))
            return valRadix(text, pos + 1, 16, ok);
        if (pos < n && (text[pos] == u'O' || text[pos] == u'o'))
            return valRadix(text, pos + 1, 8, ok);
        return 0;
    }
    std::string s;
    if (pos < n && (text[pos] == u'+' || text[pos] == u'-')) {
        if (text[pos] == u'-')
            s += '-';
        ++pos;
    }
    bool anyDigit = false, seenPoint = false;
    for (; pos < n; ++pos) {
        QChar c = text[pos];
        if (isSkipped(c))
            continue;
        if (isDigit(c)) {
            anyDigit = true;
            s += char(c.unicode());
        } else if ((c == u'.' || (comma && c == u',')) && !seenPoint) {
            seenPoint = true;
            s += '.';
        } else {
            break;
        }
    }
    if (!anyDigit)
        return 0;
    // E and D both start an exponent. An exponent letter with no digits after it is ignored, so
    // "5e" and "5e+" read as 5.
    if (pos < n && (text[pos] == u'E' || text[pos] == u'e' || text[pos] == u'D' || text[pos] == u'd')) {
        qsizetype p = pos + 1;
        while (p < n && isSkipped(text[p]))
            ++p;
        bool negExp = false;
        if (p < n && (text[p] == u'+' || text[p] == u'-')) {
            negExp = text[p] == u'-';
            ++p;
        }
        std::string expDigits;
        for (; p < n; ++p) {
            if (isSkipped(text[p]))
                continue;
            if (!isDigit(text[p]))
                break;
            expDigits += char(text[p].unicode());
        }
        if (!expDigits.empty()) {
            s += negExp ? "e-" : "e";
            s += expDigits;
        }
    }
    // Only overflow fails, as in "1e400"; underflow has already become zero.
    std::optional<double> v = parseCNumber(s);
    if (!v) {
        if (ok)
            *ok = false;
        return 0;
    }
    return *v;
}

double RoundHalfEven(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. For -2.5 the floor is -3, the
    // difference is 0.5 and fmod is -1, so the result is -2.
    if (decimals == 0) {
        double f = std::floor(value);
        double diff = value - f;
        if (diff > 0.5 || (diff == 0.5 && std::fmod(f, 2.0) != 0))
            f += 1;
        return f;
    }
    // Rounding works on the 15-digit decimal, not on the binary value. 2.675 is stored just below
    // itself but reads as digits "2675", and half-even with the odd '7' gives 2.68.
    Decimal d = toDecimal(value, 15);
    roundDecimal(d, decimals, true);
    if (d.digits.empty())
        return 0.0;
    // Rebuilds the value as "0.digits" times 10^point and parses it back. A result that rounds
    // away entirely comes back as a positive 0.
    std::string s = d.negative ? "-0." : "0.";
    s += d.digits;
    s += "e" + std::to_string(d.point);
    double r = 0;
    std::from_chars(s.data(), s.data() + s.size(), r);
    return r;
}

namespace {

template <typename T>
T roundToInteger(double value, bool* ok)
{
    double r = std::isnan(value) ? value : RoundHalfEven(value);
    // The rounded value is checked against T's range. NaN, an infinity or a value out of range
    // gives 0 with *ok false.
    bool fits = !std::isnan(r) && r >= double(std::numeric_limits<T>::min()) &&
                r <= double(std::numeric_limits<T>::max());
    if (ok)
        *ok = fits;
    return fits ? T(r) : T(0);
}

} // namespace

qint16 CInt(double value, bool* ok)
{
    return roundToInteger<qint16>(value, ok);
}

qint32 CLng(double value, bool* ok)
{
    return roundToInteger<qint32>(value, ok);
}

QString CStr(double value)
{
    return numberText(value, u'.');
}

QString CStrTr(double value)
{
    return numberText(value, u',');
}

QString CStrSingle(double value)
{
    // The value goes through float and keeps 7 digits: 0.1 becomes 0.100000001490116… as a float
    // and prints "0.1".
    return numberText(double(float(value)), u'.', 7);
}

QString CStrSingleTr(double value)
{
    return numberText(double(float(value)), u',', 7);
}

QString PlainDecimal(double value)
{
    if (!std::isfinite(value))
        return {};
    // From 10^15 on 15 digits would change a whole number: every digit the double needs.
    if (std::fabs(value) >= 1e15) {
        char buf[400];
        const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
        return QString::fromLatin1(buf, res.ptr - buf);
    }
    return numberText(value, u'.', 15, false);
}

QString Str(double value)
{
    QString s = CStr(value);
    // A value that is not negative gets a leading blank where a minus sign would go: 5 gives " 5",
    // and -0.0 gives " 0".
    return s.startsWith(u'-') ? s : u' ' + s;
}

std::optional<double> CDblTr(const QString& text)
{
    // Unlike Val, the whole trimmed text must be the number, or the result is none. A "." after a
    // digit is skipped as a thousands mark wherever it stands, so "1.234,5" gives 1234.5 and
    // "1.2.3" gives 123. A second comma, as in "1,2,3", or an exponent letter without digits gives
    // none.
    const QString t = Trim(text);
    qsizetype pos = 0;
    const qsizetype n = t.size();
    std::string s;
    if (pos < n && (t[pos] == u'+' || t[pos] == u'-')) {
        if (t[pos] == u'-')
            s += '-';
        ++pos;
    }
    bool anyDigit = false;
    for (; pos < n; ++pos) {
        if (isDigit(t[pos])) {
            anyDigit = true;
            s += char(t[pos].unicode());
        } else if (t[pos] == u'.' && anyDigit) {
            continue; // thousands mark
        } else {
            break;
        }
    }
    if (pos < n && t[pos] == u',') {
        s += '.';
        for (++pos; pos < n && isDigit(t[pos]); ++pos) {
            anyDigit = true;
            s += char(t[pos].unicode());
        }
    }
    if (!anyDigit)
        return std::nullopt;
    if (pos < n && (t[pos] == u'E' || t[pos] == u'e')) {
        s += 'e';
        ++pos;
        if (pos < n && (t[pos] == u'+' || t[pos] == u'-'))
            s += char(t[pos++].unicode());
        bool expDigit = false;
        for (; pos < n && isDigit(t[pos]); ++pos) {
            expDigit = true;
            s += char(t[pos].unicode());
        }
        if (!expDigit)
            return std::nullopt;
    }
    if (pos != n)
        return std::nullopt;
    return parseCNumber(s);
}

bool HasStrayPoint(const QString& text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] != u'.')
            continue;
        // A digit before it, three after it, and no fourth.
        bool group = i > 0 && isDigit(text[i - 1]) && i + 3 < n;
        for (qsizetype d = 1; group && d <= 3; ++d)
            group = isDigit(text[i + d]);
        if (!group || (i + 4 < n && isDigit(text[i + 4])))
            return true;
    }
    return false;
}

QString Format(double value, const QString& pattern)
{
    return formatNumber(value, pattern, u'.', u',');
}

QString FormatTr(double value, const QString& pattern)
{
    return formatNumber(value, pattern, u',', u'.');
}

QString Mid(const QString& text, int start, int length)
{
    // Positions are 1-based, and a start below 1 counts as 1. A start past the end gives an empty
    // string, and a negative length takes the rest: Mid("abc", 2, -1) gives "bc".
    if (start < 1)
        start = 1;
    if (start > text.size())
        return QString();
    if (length < 0)
        return text.mid(start - 1);
    return text.mid(start - 1, length);
}

QString LTrim(const QString& text)
{
    qsizetype i = 0;
    // Only spaces are trimmed, not tabs or line ends, and RTrim does the same.
    while (i < text.size() && text[i] == u' ')
        ++i;
    return text.mid(i);
}

QString RTrim(const QString& text)
{
    qsizetype i = text.size();
    while (i > 0 && text[i - 1] == u' ')
        --i;
    return text.left(i);
}

QString Trim(const QString& text)
{
    return LTrim(RTrim(text));
}

} // namespace kuta::text
