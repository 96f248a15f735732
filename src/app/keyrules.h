// The rule every answer key is held to before it is stored or scored. A key text has
// one character per question: A-E the right option, F-O two accepted options (AB, AC,
// AD, AE, BC, BD, BE, CD, CE, DE), X every option right, a blank a cancelled question.
// The key panes check a key with checkKeyText before they store it; an evaluation
// checks the stored key of a booklet with the same function before it scores. The
// rule sits beside the shared state, so that every folder that stores a key (the key
// panes, the sheet checks, the DBS transfer window) holds it to the same rule.
#pragma once

#include <QString>

namespace kuta::keys {

// What a key may hold at a scored position: a blank, "X" or a key letter A..O.
bool isValidKeyCharacter(QChar key);

enum class KeyCheck { Ok, WrongCharacter, TooLong };

struct KeyCheckResult
{
    KeyCheck outcome = KeyCheck::Ok;
    int position = 0; // 1-based question of the first wrong character (WrongCharacter)
    QChar character;  // that character
    bool ok() const { return outcome == KeyCheck::Ok; }
};

// Checks a key text of at most `length` questions (trailing blanks count as blank
// keys). The first wrong character is named; a longer text is TooLong.
KeyCheckResult checkKeyText(const QString& text, int length);

// The text as it is stored: followed by blanks up to `length` (a longer text is kept).
QString padKey(const QString& text, int length);

// The booklet of a sheet: a blank or empty booklet counts as "A". Empty when the
// letter is not one of `booklets` (e.g. "ABCDE"), compared with case.
QString sheetBooklet(const QString& letter, const QString& booklets);

// The message of a refused key: names the subject, the question and the character.
QString wrongKeyMessage(const QString& subject, const KeyCheckResult& result);

} // namespace kuta::keys
