// Field types as stored, and the conversion of values into and out of SQLite.
//
// Stored form (kept stable: these files are the users' data):
//   Text(n)  TEXT(n) COLLATE TRK         Text(n) allowing "" : TEXT ZEROLENGTH(n) COLLATE TRK
//   Memo     LONGTEXT COLLATE TRK        Memo allowing ""    : LONGTEXT ZEROLENGTH COLLATE TRK
//   Byte     TINYINT     Integer  SMALLINT     Long  INTEGER
//   Single   FLOAT       Double   DOUBLE
//   Date     DATETIME, stored as the text "yyyy-MM-dd HH:mm:ss" (sorts and compares as dates)
//   Boolean  BOOLEAN, stored as 1 or 0
// A default value is the column's SQL DEFAULT: a plain number literal for the numbers
// and Boolean (1 or 0), a quoted text literal for the texts and dates (a date in its
// stored text form), always written from the value as stored.
// The declared types give SQLite's affinity its right kind (TEXT for the texts, INTEGER
// and REAL for the numbers), and read back to the same field.
#include "platform/dao/dao_internal.h"
#include "platform/dao/dbfiles.h"
#include "platform/text/vb.h"

#include <QLocale>
#include <QStringDecoder>

#include <algorithm>
#include <cfenv>
#include <climits>
#include <cmath>
#include <limits>

namespace kuta::dao {

// Gives the English name of a field type for messages such as the out-of-range error in toStored;
// a value outside the enum yields "?".
QString fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::Boolean: return QStringLiteral("Boolean");
    case FieldType::Byte: return QStringLiteral("Byte");
    case FieldType::Integer: return QStringLiteral("Integer");
    case FieldType::Long: return QStringLiteral("Long");
    case FieldType::Single: return QStringLiteral("Single");
    case FieldType::Double: return QStringLiteral("Double");
    case FieldType::Date: return QStringLiteral("Date");
    case FieldType::Text: return QStringLiteral("Text");
    case FieldType::Memo: return QStringLiteral("Memo");
    }
    return QStringLiteral("?");
}

// Of these factories only text takes a size and the allowZeroLength choice; the others set size 0
// and refuse "". The size is the character limit toStored checks when checkText is set.
Field text(const QString& name, int size, bool allowZeroLength)
{
    return Field{name, FieldType::Text, size, allowZeroLength};
}
Field memo(const QString& name)
{
    return Field{name, FieldType::Memo, 0, false};
}
Field byteField(const QString& name)
{
    return Field{name, FieldType::Byte, 0, false};
}
Field integer(const QString& name)
{
    return Field{name, FieldType::Integer, 0, false};
}
Field longField(const QString& name)
{
    return Field{name, FieldType::Long, 0, false};
}
Field single(const QString& name)
{
    return Field{name, FieldType::Single, 0, false};
}
Field doubleField(const QString& name)
{
    return Field{name, FieldType::Double, 0, false};
}
Field date(const QString& name)
{
    return Field{name, FieldType::Date, 0, false};
}
Field boolean(const QString& name)
{
    return Field{name, FieldType::Boolean, 0, false};
}

} // namespace kuta::dao

namespace kuta::dao::detail {

// Writes the declared type that fieldFromDeclaredType reads back to the same field. Text and Memo
// carry the kCollation collation, and the word ZEROLENGTH marks allowZeroLength. A type outside
// the enum gives an empty string.
QString columnDefinition(const Field& f)
{
    const QString collate = QStringLiteral(" COLLATE ") + QLatin1String(kCollation);
    switch (f.type) {
    case FieldType::Text:
        return (f.allowZeroLength ? QStringLiteral("TEXT ZEROLENGTH(%1)") : QStringLiteral("TEXT(%1)"))
                   .arg(f.size) +
               collate;
    case FieldType::Memo:
        return (f.allowZeroLength ? QStringLiteral("LONGTEXT ZEROLENGTH") : QStringLiteral("LONGTEXT")) +
               collate;
    case FieldType::Byte: return QStringLiteral("TINYINT");
    case FieldType::Integer: return QStringLiteral("SMALLINT");
    case FieldType::Long: return QStringLiteral("INTEGER");
    case FieldType::Single: return QStringLiteral("FLOAT");
    case FieldType::Double: return QStringLiteral("DOUBLE");
    case FieldType::Date: return QStringLiteral("DATETIME");
    case FieldType::Boolean: return QStringLiteral("BOOLEAN");
    }
    return {};
}

// The order of the tests matters: LONGTEXT is checked before the general TEXT test, and TINYINT
// and SMALLINT are matched exactly before the test for any "INT", which would otherwise make them
// Long. For example, "TEXT ZEROLENGTH(50) COLLATE TRK" gives size 50 and t = "TEXT ZEROLENGTH", so
// the result is Text, size 50, allowing "".
Field fieldFromDeclaredType(const QString& declared)
{
    Field f;
    QString t = declared.trimmed().toUpper();
    int size = 0;
    const qsizetype open = t.indexOf(u'(');
    // Everything from "(" on is cut off, including a COLLATE clause after it. A type with no
    // parentheses keeps its COLLATE words, which the prefix and contains tests below tolerate.
    if (open >= 0) {
        const qsizetype close = t.indexOf(u')', open);
        // Only the first number inside the parentheses counts, so "DECIMAL(10,2)" gives 10.
        size = t.mid(open + 1, close - open - 1).section(u',', 0, 0).trimmed().toInt();
        t = t.left(open).trimmed();
    }
    // ZEROLENGTH is looked for in whatever type text is left, so it is found only before any "(".
    // This matches the form columnDefinition writes.
    f.allowZeroLength = t.contains(QLatin1String("ZEROLENGTH"));
    if (t.startsWith(QLatin1String("LONGTEXT")) || t == QLatin1String("MEMO")) {
        f.type = FieldType::Memo;
    } else if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT")) ||
               t.contains(QLatin1String("CLOB"))) {
        // A text type with no positive length, such as a bare VARCHAR or CLOB, is read as Memo.
        f.type = size > 0 ? FieldType::Text : FieldType::Memo;
        f.size = size > 0 ? size : 0;
    } else if (t == QLatin1String("TINYINT") || t == QLatin1String("BYTE")) {
        f.type = FieldType::Byte;
    } else if (t == QLatin1String("SMALLINT") || t == QLatin1String("SHORT")) {
        f.type = FieldType::Integer;
    } else if (t.contains(QLatin1String("INT")) || t == QLatin1String("LONG")) {
        f.type = FieldType::Long;
    } else if (t == QLatin1String("FLOAT") || t == QLatin1String("SINGLE")) {
        f.type = FieldType::Single;
    } else if (t.startsWith(QLatin1String("DATE")) || t.startsWith(QLatin1String("TIME"))) {
        f.type = FieldType::Date;
    } else if (t.startsWith(QLatin1String("BOOL")) || t == QLatin1String("BIT")) {
        f.type = FieldType::Boolean;
    } else if (t.isEmpty()) {
        // A column declared with no type at all reads as Memo.
        f.type = FieldType::Memo;
    } else {
        f.type = FieldType::Double; // REAL, DOUBLE, NUMERIC, DECIMAL ...
    }
    return f;
}

// Fields run from largest to smallest and are zero-padded, so comparing the texts orders the
// dates. Milliseconds are dropped.
QString storedDate(const QDateTime& dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Tries the stored form, then ISO form, then a bare year-month-day date taken at midnight. If none
// fits, the result is an invalid QDateTime, which callers test with isValid.
QDateTime parseStoredDate(const QString& text)
{
    QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

namespace {

// A number from a value: numbers as they are, texts read as numbers ("12", " 3,5 ").
bool numberOf(const QVariant& v, double& out)
{
    // Whole-number types go through toLongLong and then double, so magnitudes above 2^53 lose
    // precision. Floating values must be finite.
    switch (v.typeId()) {
    case QMetaType::Bool:
        out = v.toBool() ? -1 : 0; // True is -1, as in the engine
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong: out = double(v.toLongLong()); return true;
    case QMetaType::Double:
    case QMetaType::Float: out = v.toDouble(); return std::isfinite(out);
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        // Text is first read with a dot as the decimal point. Only when that fails, and the text
        // has exactly one comma and no dot, is the comma taken as the decimal point. So " 3,5 "
        // gives 3.5, while "1,234.5" is not retried.
        QString s = v.toString().trimmed();
        if (s.isEmpty())
            return false;
        bool ok = false;
        out = s.toDouble(&ok);
        if (!ok && s.count(u',') == 1 && !s.contains(u'.')) {
            s.replace(u',', u'.');
            out = s.toDouble(&ok);
        }
        return ok && std::isfinite(out);
    }
    default: return false;
    }
}

// Rounds half to even, as the engine does when it stores a fraction in a whole-number field.
double roundEven(double x)
{
    // The caller's rounding mode is restored because the mode is per thread and would otherwise
    // change later arithmetic. Round to nearest breaks ties to even: 2.5 gives 2 and 3.5 gives 4.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(x);
    std::fesetround(mode);
    return r;
}

// Gives the text form used in error messages and when a non-text value goes into a text field.
// Dates use day.month.year, with the time left out at midnight. Bool becomes True or False.
QString valueText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("dd.MM.yyyy"))
                                        : dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    }
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double: return text::CStrTr(v.toDouble());
    case QMetaType::Float: return text::CStrSingleTr(v.toDouble());
    default: return v.toString();
    }
}

QString notANumber(const Field& field, const QVariant& in)
{
    return QStringLiteral("'%1' alanına sayı olmayan değer verildi: '%2'.").arg(field.name, valueText(in));
}

} // namespace

bool toStored(const Field& field, const QVariant& in, QVariant& out, QString& error, bool checkText)
{
    // Only a non-string null stores as Null. A null QString goes on as a text, so a Text field
    // that refuses "" rejects it, and a number or date field reports it as not a number or date.
    if (in.isNull() && in.typeId() != QMetaType::QString) {
        out = QVariant();
        return true;
    }
    switch (field.type) {
    case FieldType::Text:
    case FieldType::Memo: {
        // A number, date or Bool given to a text field is stored in its valueText form; for
        // example, true becomes "True".
        QString s = in.typeId() == QMetaType::QString ? in.toString() : valueText(in);
        // With checkText false (criteria and defaults read back), the length and "" checks are
        // skipped, so a criterion may be longer than the field.
        if (checkText) {
            // Length is counted in UTF-16 units (QString::size), so a character outside the BMP
            // counts as two.
            if (field.type == FieldType::Text && s.size() > field.size) {
                error = QStringLiteral("'%1' alanı en çok %2 karakter alır (%3 karakter verildi).")
                            .arg(field.name)
                            .arg(field.size)
                            .arg(s.size());
                return false;
            }
            if (s.isEmpty() && !field.allowZeroLength) {
                error = QStringLiteral("'%1' alanı boş metin (\"\") kabul etmez.").arg(field.name);
                return false;
            }
        }
        out = storableText(s);
        return true;
    }
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long: {
        double d = 0;
        if (!numberOf(in, d)) {
            error = notANumber(field, in);
            return false;
        }
        // Rounding comes before the range check. For Byte, 254.5 rounds to 254 and is stored,
        // while 255.5 rounds to 256 and is refused. The ranges below are 0..255 for Byte and the
        // signed 16-bit and 32-bit ranges for Integer and Long.
        d = roundEven(d);
        const double lo = field.type == FieldType::Byte      ? 0
                          : field.type == FieldType::Integer ? -32768
                                                             : -2147483648.0;
        const double hi = field.type == FieldType::Byte      ? 255
                          : field.type == FieldType::Integer ? 32767
                                                             : 2147483647.0;
        if (d < lo || d > hi) {
            error = QStringLiteral("'%1' alanı (%2) için değer sınır dışında: %3.")
                        .arg(field.name, fieldTypeName(field.type), valueText(in));
            return false;
        }
        // The range check above keeps d within int, so this cast gives the rounded whole number.
        out = int(d);
        return true;
    }
    case FieldType::Single:
    case FieldType::Double: {
        double d = 0;
        if (!numberOf(in, d)) {
            error = notANumber(field, in);
            return false;
        }
        // A Single is refused above float's largest magnitude, then rounded through float so the
        // stored double is exactly what a float holds. For example, 0.1 is stored as
        // 0.100000001490116….
        if (field.type == FieldType::Single) {
            if (std::fabs(d) > double(std::numeric_limits<float>::max())) {
                error = QStringLiteral("'%1' alanı (Single) için değer sınır dışında: %2.")
                            .arg(field.name, valueText(in));
                return false;
            }
            d = double(float(d));
        }
        out = d;
        return true;
    }
    case FieldType::Date: {
        // A QDate is taken at midnight. A string tries the dotted day-first forms, with seconds,
        // then minutes, then none, then single-digit day and month, and after them the stored and
        // ISO forms. Numbers and other types leave dt invalid and are refused.
        QDateTime dt;
        if (in.typeId() == QMetaType::QDateTime)
            dt = in.toDateTime();
        else if (in.typeId() == QMetaType::QDate)
            dt = QDateTime(in.toDate(), QTime(0, 0));
        else if (in.typeId() == QMetaType::QString) {
            const QString s = in.toString().trimmed();
            for (const char* format : {"dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm", "dd.MM.yyyy", "d.M.yyyy"}) {
                dt = QDateTime::fromString(s, QLatin1String(format));
                if (dt.isValid())
                    break;
            }
            if (!dt.isValid())
                dt = parseStoredDate(s);
        }
        // Years outside 100..9999 are refused, so the four-digit year of the stored text form
        // always holds.
        if (!dt.isValid() || dt.date().year() < 100 || dt.date().year() > 9999) {
            error = QStringLiteral("'%1' alanına tarih olmayan değer verildi: '%2'.")
                        .arg(field.name, valueText(in));
            return false;
        }
        out = storedDate(dt);
        return true;
    }
    // Stored as 1 or 0, even though numberOf reads True as -1. The words true/evet and false/hayır
    // are matched without regard to case. Any other number counts as true when nonzero, so "-1"
    // stores 1.
    case FieldType::Boolean: {
        if (in.typeId() == QMetaType::Bool) {
            out = in.toBool() ? 1 : 0;
            return true;
        }
        const QString s = in.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
            s.compare(QLatin1String("evet"), Qt::CaseInsensitive) == 0) {
            out = 1;
            return true;
        }
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
            s.compare(QLatin1String("hayır"), Qt::CaseInsensitive) == 0) {
            out = 0;
            return true;
        }
        double d = 0;
        if (!numberOf(in, d)) {
            error = QStringLiteral("'%1' alanına Evet/Hayır olmayan değer verildi: '%2'.")
                        .arg(field.name, valueText(in));
            return false;
        }
        out = d != 0 ? 1 : 0;
        return true;
    }
    }
    // Reached only for a type value outside the enum's cases.
    error = QStringLiteral("'%1' alanının türü bilinmiyor.").arg(field.name);
    return false;
}

// For Byte, Integer and Long fields, a criterion keeps its number as a double, with no rounding
// and no range check. So "= 2.5" matches no row rather than the rounded 2, and an out-of-range
// value simply matches nothing instead of failing. Null and the other types go through toStored
// without the text checks.
bool criterionValue(const Field& field, const QVariant& in, QVariant& out, QString& error)
{
    const bool whole =
        field.type == FieldType::Byte || field.type == FieldType::Integer || field.type == FieldType::Long;
    if (!whole || (in.isNull() && in.typeId() != QMetaType::QString))
        return toStored(field, in, out, error, false);
    double d = 0;
    if (!numberOf(in, d)) {
        error = notANumber(field, in);
        return false;
    }
    out = d;
    return true;
}

// The default first goes through toStored, so it must be a valid value of the field. The literal
// is then written from the stored form: a stored date is a text, so it comes out quoted. A Null
// default leaves the literal empty and returns true.
bool defaultLiteral(const Field& field, QString& literal, QString& error)
{
    literal.clear();
    QVariant stored;
    QString why;
    if (!toStored(field, field.defaultValue, stored, why)) {
        error = QStringLiteral("'%1' alanının varsayılan değeri uygun değil: %2").arg(field.name, why);
        return false;
    }
    switch (stored.typeId()) {
    case QMetaType::UnknownType: return true; // Null: no default
    case QMetaType::Int: literal = QString::number(stored.toInt()); return true;
    case QMetaType::Double:
        // The shortest form that reads back as the same double.
        literal = QString::number(stored.toDouble(), 'g', QLocale::FloatingPointShortest);
        return true;
    case QMetaType::QString: {
        // A NUL in the text is refused instead of being written into the quoted literal.
        QString text = stored.toString();
        if (text.contains(QChar(u'\0'))) {
            error =
                QStringLiteral("'%1' alanının varsayılan değerinde geçersiz karakter var.").arg(field.name);
            return false;
        }
        // Single quotes are doubled as SQL requires, so the text it's becomes 'it''s'.
        literal = u'\'' + text.replace(u'\'', QLatin1String("''")) + u'\'';
        return true;
    }
    default:
        error = QStringLiteral("'%1' alanının varsayılan değeri saklanamaz.").arg(field.name);
        return false;
    }
}

// The reverse of defaultLiteral, applied to the default text SQLite reports. One pair of outer
// parentheses is removed; an empty text or NULL means no default. A quoted text is unquoted with
// '' turned back to ', and anything else is read as an integer, then as a double. The raw value is
// then converted as the field stores it; for example "('it''s')" gives it's. A value the field
// cannot hold, such as a number for a Date field, gives Null.
QVariant storedDefault(const Field& field, const QString& literal)
{
    QString t = literal.trimmed();
    if (t.size() >= 2 && t.startsWith(u'(') && t.endsWith(u')'))
        t = t.mid(1, t.size() - 2).trimmed();
    if (t.isEmpty() || t.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return QVariant();
    QVariant raw;
    if (t.size() >= 2 && t.startsWith(u'\'') && t.endsWith(u'\'')) {
        raw = t.mid(1, t.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
    } else {
        bool ok = false;
        const qlonglong whole = t.toLongLong(&ok);
        if (ok) {
            raw = whole;
        } else {
            const double number = t.toDouble(&ok);
            if (!ok)
                return QVariant(); // an expression or keyword: not a default of ours
            raw = number;
        }
    }
    QVariant stored;
    QString ignored;
    return toStored(field, raw, stored, ignored, false) ? stored : QVariant();
}

} // namespace kuta::dao::detail

namespace kuta::dao {

namespace {

// Whether the text is stored as it is given: it holds no half of a surrogate pair without
// its other half and no U+FFFE. Both lie at U+D800 or above, so a text below that
// throughout (nearly every text) needs no closer look.
bool storableAsItIs(QStringView text)
{
    // Finding the highest code unit is one cheap pass. Only a text that reaches U+D800 pays for
    // the validity and U+FFFE checks.
    char16_t highest = 0;
    for (const QChar c : text)
        highest = std::max(highest, c.unicode());
    return highest < 0xD800 || (text.isValidUtf16() && !text.contains(QChar(0xFFFE)));
}

} // namespace

// Each lone surrogate and each U+FFFE becomes U+FFFD, one unit for one, so the length is
// unchanged. A valid pair is stepped over as a whole. For example, a, a lone U+D800, b becomes a,
// U+FFFD, b.
QString storableText(const QString& text)
{
    if (storableAsItIs(text))
        return text;
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t c = out.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < out.size() && QChar::isLowSurrogate(out.at(i + 1).unicode()))
            ++i;
        else if (QChar::isSurrogate(c) || c == 0xFFFE)
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

// The three bytes tested are the UTF-8 byte-order mark. With ConvertInitialBom the decoder keeps
// it as a U+FEFF character instead of skipping it, so a text stored starting with U+FEFF reads
// back unchanged.
QString storedText(const char* utf8, qsizetype size)
{
    if (size >= 3 && utf8[0] == '\xEF' && utf8[1] == '\xBB' && utf8[2] == '\xBF') {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return decoder(QByteArrayView(utf8, size));
    }
    return QString::fromUtf8(utf8, size);
}

} // namespace kuta::dao

namespace kuta::dao::detail {

namespace {

// Binds a text as it is stored (storableText), with its length (a NUL stays in it), in
// UTF-8: the databases' own encoding, which SQLite keeps as it is given (a UTF-16 text it
// would translate, and take a U+FEFF or U+FFFE at its start for a byte-order mark).
void bindText(sqlite3_stmt* stmt, int index, const QString& s)
{
    const QByteArray utf8 = storableText(s).toUtf8();
    // An empty text gives a null QByteArray, which is bound as "" of length 0, so "" is stored as
    // an empty text and not as NULL. SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed
    // because utf8 is destroyed on return.
    sqlite3_bind_text(stmt, index, utf8.isNull() ? "" : utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

} // namespace

// Binds a value by its QVariant type. Dates are bound as their stored text, Bool as 1 or 0, and
// any other null or invalid value as NULL. Another type that converts to double is bound as a
// double; the rest are bound as text.
void bindStored(sqlite3_stmt* stmt, int index, const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: sqlite3_bind_int(stmt, index, v.toInt()); break;
    case QMetaType::LongLong: sqlite3_bind_int64(stmt, index, v.toLongLong()); break;
    case QMetaType::Double: sqlite3_bind_double(stmt, index, v.toDouble()); break;
    case QMetaType::QString: bindText(stmt, index, *static_cast<const QString*>(v.constData())); break;
    case QMetaType::Bool: sqlite3_bind_int(stmt, index, v.toBool() ? 1 : 0); break;
    case QMetaType::QByteArray: {
        const QByteArray& b = *static_cast<const QByteArray*>(v.constData());
        // SQLITE_STATIC lets SQLite use the bytes in place, so the QByteArray inside v must stay
        // alive and unchanged for as long as the statement uses the binding.
        sqlite3_bind_blob(stmt, index, b.constData(), int(b.size()), SQLITE_STATIC);
        break;
    }
    case QMetaType::QDateTime:
        sqlite3_bind_text16(stmt, index, storedDate(v.toDateTime()).utf16(), -1, SQLITE_TRANSIENT);
        break;
    case QMetaType::QDate:
        sqlite3_bind_text16(stmt, index, storedDate(QDateTime(v.toDate(), QTime(0, 0))).utf16(), -1,
                            SQLITE_TRANSIENT);
        break;
    default:
        if (v.isNull() || !v.isValid()) {
            sqlite3_bind_null(stmt, index);
        } else if (v.canConvert<double>() && v.typeId() != QMetaType::QString) {
            sqlite3_bind_double(stmt, index, v.toDouble());
        } else {
            bindText(stmt, index, v.toString());
        }
        break;
    }
}

// Replaces the buffer with count columns starting at column first. append adds cells without
// clearing, so one buffer can hold the cells of many rows, as the index keys of a recordset's
// order list do.
void RowBuffer::read(sqlite3_stmt* stmt, int first, int count)
{
    cells.resize(size_t(count));
    arena.clear();
    fill(stmt, first, count, 0);
}

void RowBuffer::append(sqlite3_stmt* stmt, int first, int count)
{
    const size_t base = cells.size();
    cells.resize(base + size_t(count));
    fill(stmt, first, count, base);
}

// Text and blob bytes are copied into arena because SQLite's pointers last only until the next
// step. A cell keeps an offset, not a pointer, since arena may reallocate as more cells are
// appended.
void RowBuffer::fill(sqlite3_stmt* stmt, int first, int count, size_t base)
{
    for (int k = 0; k < count; ++k) {
        Cell& c = cells[base + size_t(k)];
        const int col = first + k;
        c.type = sqlite3_column_type(stmt, col);
        switch (c.type) {
        case SQLITE_INTEGER: c.i = sqlite3_column_int64(stmt, col); break;
        case SQLITE_FLOAT: c.d = sqlite3_column_double(stmt, col); break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const char* p = c.type == SQLITE_TEXT
                                ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, col))
                                : static_cast<const char*>(sqlite3_column_blob(stmt, col));
            // The byte count is asked for after sqlite3_column_text or sqlite3_column_blob, so it
            // is the length of the form just fetched. A null pointer, as for an empty blob, gives
            // length 0.
            c.len = sqlite3_column_bytes(stmt, col);
            c.off = int(arena.size());
            if (p)
                arena.append(p, size_t(c.len));
            else
                c.len = 0;
            break;
        }
        default: break;
        }
    }
}

// An index out of range gives Null. Integers that fit in int come back as int, the form toStored
// produces, so the two compare equal; larger ones come back as qlonglong.
QVariant RowBuffer::stored(int col) const
{
    if (col < 0 || col >= int(cells.size()))
        return QVariant();
    const Cell& c = cells[size_t(col)];
    switch (c.type) {
    case SQLITE_INTEGER: return c.i >= INT_MIN && c.i <= INT_MAX ? QVariant(int(c.i)) : QVariant(c.i);
    case SQLITE_FLOAT: return c.d;
    case SQLITE_TEXT: return storedText(arena.data() + c.off, c.len);
    case SQLITE_BLOB: return QByteArray(arena.data() + c.off, c.len);
    default: return QVariant();
    }
}

// Unlike stored, this does no bounds check, so col must be a valid cell. Each type converts the
// forms it can and otherwise returns the cell's text; for example, "abc" in a Long column comes
// back as "abc".
QVariant RowBuffer::value(int col, FieldType type) const
{
    const Cell& c = cells[size_t(col)];
    if (c.type == SQLITE_NULL)
        return QVariant();
    auto textOf = [&] { return storedText(arena.data() + c.off, c.len); };
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo:
        if (c.type == SQLITE_INTEGER)
            return QString::number(c.i);
        if (c.type == SQLITE_FLOAT)
            return text::CStrTr(c.d);
        return textOf();
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long:
        if (c.type == SQLITE_INTEGER)
            return c.i >= INT_MIN && c.i <= INT_MAX ? QVariant(int(c.i)) : QVariant(c.i);
        if (c.type == SQLITE_FLOAT)
            return c.d;
        return textOf();
    case FieldType::Single:
    case FieldType::Double:
        if (c.type == SQLITE_INTEGER)
            return double(c.i);
        if (c.type == SQLITE_FLOAT)
            return c.d;
        return textOf();
    case FieldType::Date: {
        // A text that is not a valid date is returned as the text itself rather than as Null.
        if (c.type == SQLITE_TEXT) {
            const QString s = textOf();
            const QDateTime dt = parseStoredDate(s);
            return dt.isValid() ? QVariant(dt) : QVariant(s);
        }
        // A number: days since 30.12.1899, the engine's own date form.
        const double days = c.type == SQLITE_INTEGER ? double(c.i) : c.d;
        const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
        return base.addMSecs(qint64(std::llround(days * 86400.0)) * 1000);
    }
    case FieldType::Boolean:
        if (c.type == SQLITE_INTEGER)
            return c.i != 0;
        if (c.type == SQLITE_FLOAT)
            return c.d != 0;
        return textOf();
    }
    return QVariant();
}

// Turns a stored value into the form handed to callers: a Date text becomes a QDateTime when it
// parses, and a Boolean becomes true for any nonzero number. Null or invalid gives Null.
QVariant outputValue(const QVariant& stored, FieldType type)
{
    if (!stored.isValid() || stored.isNull())
        return QVariant();
    switch (type) {
    case FieldType::Date:
        if (stored.typeId() == QMetaType::QString) {
            const QDateTime dt = parseStoredDate(stored.toString());
            return dt.isValid() ? QVariant(dt) : stored;
        }
        return stored;
    case FieldType::Boolean: return stored.toInt() != 0;
    default: return stored;
    }
}

// Null gives an empty string. A Single held as a double is shown with the Single formatter, so it
// does not show the extra digits of its double form.
QString displayText(const QVariant& v, FieldType type)
{
    if (!v.isValid() || v.isNull())
        return QString();
    if (type == FieldType::Single && v.typeId() == QMetaType::Double)
        return text::CStrSingleTr(v.toDouble());
    return valueText(v);
}

// Without an open connection handle, gives a fixed message instead of asking SQLite.
QString sqliteError(sqlite3* db)
{
    return db ? connectionError(db) : QStringLiteral("Veritabanı açık değil.");
}

} // namespace kuta::dao::detail
