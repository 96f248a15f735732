/*
 * Counts right and wrong answers per course against the booklet's keys, then derives nets, points,
 * the total and the success rates from the loaded constants. It also locates the first bad key
 * character and maps the staged gender mark to its code. The total and the rates are only known
 * when every constant they rest on is.
 */
#include "scoring/taniscoring.h"

#include "scoring/answercheck.h"

namespace kuta::scoring {

TaniSheetScore scoreTaniSheet(const std::array<QString, TaniCourses>& keys,
                              const std::array<QString, TaniCourses>& answers, const TaniConstants& constants)
{
    TaniSheetScore s;
    bool totalKnown = true;
    double total = 0;
    for (int c = 0; c < TaniCourses; ++c) {
        TaniCourseScore& course = s.courses[size_t(c)];
        for (int q = 1; q <= TaniQuestions; ++q) {
            const QChar k = charAt(keys[size_t(c)], q);
            // X is tested before the mark is read, so a blank mark still counts as right there.
            if (k == QLatin1Char('X')) {
                ++course.right;
                continue;
            }
            const QChar m = charAt(answers[size_t(c)], q);
            if (k == QLatin1Char(' ') || m == QLatin1Char(' '))
                continue;
            if (CheckAnswer(k, m) == Right)
                ++course.right;
            else
                ++course.wrong;
        }
        course.net = Net(course.right, course.wrong, constants.wrongsPerRight);
        std::optional<double> coefficient = constants.coefficients[size_t(c)];
        if (!coefficient && c >= 4)
            coefficient = 0.0;
        // For example, coefficient 2 and net 12.5 give 25 points; one unknown points value leaves
        // the total empty but still scores the other courses.
        if (coefficient) {
            course.points = *coefficient * course.net;
            total += *course.points;
        } else {
            totalKnown = false;
        }
    }
    if (totalKnown)
        s.total = total;
    double nets = 0, counts = 0;
    bool countsKnown = true;
    // A course with no count still adds its net to nets, but the overall rate is then dropped. For
    // counts 40, 40, 20, 20 and nets 20, 10, 5, 5 the overall rate is 100 × 40 / 120 ≈ 33.3. A
    // count of 0 leaves only that course's rate empty.
    for (int c = 0; c < 4; ++c) {
        const std::optional<double> count = constants.counts[size_t(c)];
        nets += s.courses[size_t(c)].net;
        if (!count) {
            countsKnown = false;
            continue;
        }
        counts += *count;
        if (*count != 0)
            s.rates[size_t(c)] = 100.0 * s.courses[size_t(c)].net / *count;
    }
    if (countsKnown && counts != 0)
        s.overallRate = 100.0 * nets / counts;
    return s;
}

std::optional<std::pair<int, QChar>> taniKeyFault(const QString& key)
{
    // Only the first bad position is reported, scanning from 1.
    for (int q = 1; q <= TaniQuestions; ++q)
        if (!isValidKeyCharacter(charAt(key, q)))
            return std::make_pair(q, charAt(key, q));
    return std::nullopt;
}

int taniGenderCode(const QString& mark)
{
    const QString m = mark.trimmed();
    if (m == QLatin1String("1") || m == QLatin1String("K") || m == QLatin1String("A"))
        return 1;
    if (m == QLatin1String("2") || m == QLatin1String("E") || m == QLatin1String("B"))
        return 2;
    return 0;
}

} // namespace kuta::scoring
