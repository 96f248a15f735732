// The two rules every evaluation rates with: `CheckAnswer` rates one mark of a sheet
// against one character of the answer key, `Net` turns right and wrong counts into a
// net with the exam's penalty divisor.
//
// Contract:
//  - Key letters A..O are the answer-key codes (A-E one option, F-O two options in the
//    order AB AC AD AE BC BD BE CD CE DE, as the shared AnswerCodeTable holds them).
//    Every other key character, P..Z included, is no code: CheckAnswer gives 0.
//  - The callers deal with "X" (cancelled), a blank key and a blank mark themselves;
//    isValidKeyCharacter tells which characters a key may hold at a scored position.
//  - wrongsPerRight reads `dy` of a constants row: rounded halves to even, 16 bit; no
//    value for Null, a text that is no number, or a number out of range.
#pragma once

#include "app/keyrules.h"

#include <QChar>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <optional>

namespace kuta::scoring {

enum Rating : qint16 { NotAKey = 0, Right = 1, Wrong = 2 };

// 1 when the mark is one the key letter accepts, 2 when it is not, 0 when the key
// character is not one of A..O. Codes are compared exactly ("a" is no "A").
qint16 CheckAnswer(QChar key, QChar mark);

// What a key may hold at a scored position: the key rule's own.
using keys::isValidKeyCharacter;

// Where a bad key character is, as the key refusal names it: "Kitapçık A, Matematik,
// soru 7: \"P\"".
QString keyFaultPlace(const QString& booklet, const QString& subject, int question, QChar key);

// dogru − yanlis / wrongsPerRight (dogru alone when it is 0), never below 0.
double Net(double dogru, double yanlis, int wrongsPerRight);

// The key character or mark at a 1-based position; a blank past the end, so that a short
// key or answer string reads as blanks there.
inline QChar charAt(const QString& text, int position)
{
    return position <= text.size() ? text[position - 1] : QLatin1Char(' ');
}

// The booklet a sheet is scored with, as an index into `booklets` ("ABCDE"): the
// letter without its blanks and upper-cased ("b" is B), a blank or empty one the
// first booklet; -1 for anything else ("G", "*", "AB"): that sheet is not scored,
// it is listed as left out.
int sheetBookletIndex(const QString& letter, const QString& booklets);

// `WrongsPerRight` from the constants field `dy`.
std::optional<qint16> wrongsPerRight(const QVariant& dy);

} // namespace kuta::scoring
