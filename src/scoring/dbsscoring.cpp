/*
 * Scores one DBS sheet position by position against its booklet's key. It also checks a key before
 * scoring and maps topic cells and group numbers to the codes the tallies and ranks use.
 * scoreDbsSheet fills its counts, marks and outcomes in one pass, then derives net and points. It
 * expects dbsKeyFault to have passed the key already, so its last branch meets only characters
 * that CheckAnswer judges.
 */
#include "scoring/dbsscoring.h"

#include "platform/text/turkish.h"
#include "scoring/answercheck.h"

namespace kuta::scoring {

int dbsBooklet(const QString& letter)
{
    return sheetBookletIndex(letter, QStringLiteral("ABCDEF"));
}

DbsSheetScore scoreDbsSheet(const QString& key, const QString& answers, int questions, int wrongsPerRight,
                            double coefficient, const DbsPoints* points)
{
    DbsSheetScore s;
    // Clamped to 0..120, so outcomes and the 120-entry points array are never indexed past their
    // end. A negative count scores nothing.
    questions = std::clamp(questions, 0, DbsMaxQuestions);
    s.marked.reserve(questions);
    s.outcomes.assign(size_t(questions), Outcome::Neither);
    double earned = 0;
    // Shared by the X case and a correct mark. It counts the right, adds that question's separate
    // points (index q-1) and keeps the mark as read, not lowered.
    auto right = [&](int q, QChar m) {
        ++s.rights;
        if (points)
            earned += (*points)[size_t(q - 1)];
        s.outcomes[size_t(q - 1)] = Outcome::Right;
        s.marked += m;
    };
    for (int q = 1; q <= questions; ++q) {
        const QChar k = charAt(key, q);
        const QChar m = charAt(answers, q);
        // X cancels the question. Every sheet gets it right, even with a blank mark, and still
        // earns that question's separate points.
        if (k == QLatin1Char('X')) {
            right(q, m);
        } else if (k == QLatin1Char(' ')) {
            if (m != QLatin1Char(' '))
                ++s.blanks;
            s.marked += m.toLower();
        } else if (m == QLatin1Char(' ')) {
            ++s.blanks;
            s.marked += m;
        } else if (CheckAnswer(k, m) == Right) {
            right(q, m);
        } else {
            // A bad key character is refused before scoring; here it is never right.
            ++s.wrongs;
            s.outcomes[size_t(q - 1)] = Outcome::Wrong;
            s.marked += m.toLower();
        }
    }
    s.net = Net(s.rights, s.wrongs, wrongsPerRight);
    // With separate points, wrongs cost nothing. For example, 10 rights worth 2.5 each give 25
    // whatever the wrongs.
    s.points = points ? earned : s.net * coefficient;
    return s;
}

std::optional<std::pair<int, QChar>> dbsKeyFault(const QString& key, int questions)
{
    // Uses the same clamp as scoreDbsSheet, so exactly the scored positions are checked.
    questions = std::clamp(questions, 0, DbsMaxQuestions);
    for (int q = 1; q <= questions; ++q)
        if (!isValidKeyCharacter(charAt(key, q)))
            return std::make_pair(q, charAt(key, q));
    return std::nullopt;
}

QString dbsTopicCode(const QVariant& cell)
{
    const QString code = cell.isNull() ? QString() : cell.toString();
    // A non-blank value comes back untrimmed. Only an empty or all-space cell becomes T.
    return code.trimmed().isEmpty() ? QStringLiteral("T") : code;
}

QString dbsGroupKey(const QString& group)
{
    bool whole = false;
    const qlonglong value = group.trimmed().toLongLong(&whole);
    // For example, "01" and " 1" both give "#1", while "A1" gives "'A1". A text group can never
    // equal a numeric one.
    return whole ? QStringLiteral("#%1").arg(value) : QStringLiteral("'") + group;
}

} // namespace kuta::scoring
