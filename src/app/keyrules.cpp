/*
 * Checks answer-key text one character at a time against the allowed set, pads a key with blanks
 * to its question count, picks a sheet's booklet letter, and builds the refusal message from a
 * check result.
 */
#include "app/keyrules.h"

namespace kuta::keys {

bool isValidKeyCharacter(QChar key)
{
    return key == QLatin1Char(' ') || key == QLatin1Char('X') ||
           (key >= QLatin1Char('A') && key <= QLatin1Char('O'));
}

// Character errors are found before length: "ABCDEFZ" with length 5 gives WrongCharacter at
// position 7, not TooLong. An empty text is Ok.
KeyCheckResult checkKeyText(const QString& text, int length)
{
    KeyCheckResult result;
    for (int i = 0; i < text.size(); ++i) {
        // The characters a key may hold are the scoring's own, so a saved key always scores.
        if (!isValidKeyCharacter(text[i])) {
            result.outcome = KeyCheck::WrongCharacter;
            result.position = i + 1;
            result.character = text[i];
            return result;
        }
    }
    if (text.size() > length)
        result.outcome = KeyCheck::TooLong;
    return result;
}

QString padKey(const QString& text, int length)
{
    // A text already at `length` or longer is returned unchanged; "AB" with length 4 becomes "AB
    // ".
    return text.size() >= length ? text : text + QString(length - text.size(), u' ');
}

QString sheetBooklet(const QString& letter, const QString& booklets)
{
    // A whitespace-only letter gives "A" even when `booklets` lacks A. A letter that is longer
    // than one character, or not in `booklets`, gives an empty string: "b" against "ABCDE" is
    // empty.
    if (letter.trimmed().isEmpty())
        return QStringLiteral("A");
    if (letter.size() == 1 && booklets.contains(letter[0]))
        return letter;
    return {};
}

QString wrongKeyMessage(const QString& subject, const KeyCheckResult& result)
{
    if (result.outcome == KeyCheck::TooLong)
        return QStringLiteral("%1 cevap anahtarı çok uzun.").arg(subject);
    return QStringLiteral("%1 cevap anahtarının %2. sorusunda geçersiz karakter var: \"%3\"\r"
                          "Cevap anahtarında yalnız A-E, F-O, X ve boşluk kullanılabilir. Kayıt yapılmadı.")
        .arg(subject)
        .arg(result.position)
        .arg(result.character);
}

} // namespace kuta::keys
