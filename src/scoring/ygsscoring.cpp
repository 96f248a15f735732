/*
 * Turns one YGS sheet into counts, nets and scores through plain functions that share the subject
 * table of ygsSubjects. YgsPositionMap uses the question counts to lay each subject's block into
 * the two 100-position halves. findYgsKeyFault checks a booklet's keys against that map, and
 * scoreYgsSheet walks the same map to count rights and wrongs per subject and to record each
 * position's mark and outcome. ygsNets folds those counts into subject, half and group nets, which
 * ComputeYgsScores weighs into six scores.
 */
#include "scoring/ygsscoring.h"

#include "scoring/answercheck.h"

#include <QRegularExpression>

#include <algorithm>

namespace kuta::scoring {

// The order here indexes YgsCounts, nets.subject and the result fields; ygsNets and ygsGroupCounts
// pick subjects by these indexes.
const std::array<YgsSubject, YgsSubjectCount>& ygsSubjects()
{
    using T = YgsTest;
    static const std::array<YgsSubject, YgsSubjectCount> subjects = {{
        {"MAT1", 0, T::Matematik, "MatSS"},
        {"GEO1", 0, T::Matematik, "geoss"},
        {"FIZ1", 0, T::Fen, "fizikss"},
        {"KIM1", 0, T::Fen, "kimyass"},
        {"BIY1", 0, T::Fen, "biyoss"},
        {"TUR1", 1, T::Turkce, "TurSS"},
        {"TAR1", 1, T::Sosyal, "tarss"},
        {"COG1", 1, T::Sosyal, "Cogss"},
        {"FEL1", 1, T::Sosyal, "felss"},
    }};
    return subjects;
}

namespace {

// The first test of each half; the other test of the half follows the gap.
bool firstTest(YgsTest test)
{
    return test == YgsTest::Matematik || test == YgsTest::Turkce;
}

QChar lowered(QChar mark)
{
    // Only ASCII A–Z is lowered, e.g. 'C' to 'c'; any other character is returned as is.
    return mark >= QLatin1Char('A') && mark <= QLatin1Char('Z') ? QChar(mark.unicode() + 32) : mark;
}

} // namespace

YgsPositionMap::YgsPositionMap(const YgsCounts& counts)
{
    for (auto& half : subjectAt)
        half.fill(-1);
    testStart.fill(1);
    const auto& subjects = ygsSubjects();
    for (int half = 0; half < YgsHalves; ++half) {
        // first is the size of the half's first test: MAT1 30 and GEO1 10 give 40 and a gap of 10,
        // so Fen starts at 51. From 50 questions on, the gap is 0 and the second test follows
        // directly.
        int first = 0;
        for (int s = 0; s < YgsSubjectCount; ++s)
            if (subjects[s].half == half && firstTest(subjects[s].test))
                first += std::max(0, counts[s]);
        const int gap = first < YgsTestLength ? YgsTestLength - first : 0;
        int next = 1;
        bool second = false;
        for (int s = 0; s < YgsSubjectCount; ++s) {
            const YgsSubject& subject = subjects[s];
            if (subject.half != half)
                continue;
            // Subjects come in ygsSubjects order with first-test ones first, so the first other
            // subject opens the second test past the gap.
            if (!firstTest(subject.test) && !second) {
                second = true;
                next = first + gap + 1;
                testStart[size_t(subject.test)] = next;
            }
            const int count = std::max(0, counts[s]);
            // Positions past 100 are dropped; continuing the example, FIZ1 with 14 questions fills
            // 51–64.
            for (int p = next; p < next + count && p <= YgsHalfLength; ++p)
                subjectAt[size_t(half)][size_t(p)] = qint8(s);
            next += count;
        }
    }
}

int YgsPositionMap::question(int half, int p) const
{
    // 0 outside every block.
    const int s = subjectAt[size_t(half)][size_t(p)];
    if (s < 0)
        return 0;
    return p - testStart[size_t(ygsSubjects()[size_t(s)].test)] + 1;
}

std::array<QString, YgsHalves> ygsKeyStrings(const QString& mat, const QString& fen, const QString& tur,
                                             const QString& sos)
{
    // Truncating as well as padding keeps each key at 50 characters, so a second-test key always
    // starts at position 51.
    auto fit = [](const QString& key) { return key.leftJustified(YgsTestLength, QLatin1Char(' '), true); };
    return {fit(mat) + fit(fen), fit(tur) + fit(sos)};
}

std::optional<YgsKeyFault> findYgsKeyFault(const std::array<QString, YgsHalves>& keys,
                                           const YgsPositionMap& map)
{
    // Scans half 0 before half 1 and positions in order, returning the first fault; positions
    // outside blocks are not checked.
    for (int half = 0; half < YgsHalves; ++half)
        for (int p = 1; p <= YgsHalfLength; ++p) {
            const QChar k = p <= keys[half].size() ? keys[half][p - 1] : QLatin1Char(' ');
            if (map.subjectAt[size_t(half)][size_t(p)] >= 0 && !isValidKeyCharacter(k))
                return YgsKeyFault{half, p, k};
        }
    return std::nullopt;
}

void scoreYgsSheet(const std::array<QString, YgsHalves>& keys, const std::array<QString, YgsHalves>& answers,
                   const YgsPositionMap& map, YgsSheetScore& out)
{
    // Every position 1..100 of both halves gets an outcome below, so out can be reused from sheet
    // to sheet.
    out.right.fill(0);
    out.wrong.fill(0);
    for (int half = 0; half < YgsHalves; ++half) {
        const QString& key = keys[half];
        const QString& answer = answers[half];
        QString& marked = out.marked[half];
        marked.fill(QLatin1Char(' '), YgsHalfLength);
        QChar* mark = marked.data();
        auto& outcome = out.outcome[size_t(half)];
        for (int p = 1; p <= YgsHalfLength; ++p) {
            const int s = map.subjectAt[size_t(half)][size_t(p)];
            if (s < 0) {
                outcome[size_t(p)] = YgsOutcome::Outside;
                continue;
            }
            const QChar k = charAt(key, p);
            const QChar m = charAt(answer, p);
            YgsOutcome o = YgsOutcome::Neither;
            // A cancelled question counts as right whatever was marked, and the mark is kept as
            // read.
            if (k == QLatin1Char('X')) {
                ++out.right[size_t(s)];
                mark[p - 1] = m;
                o = YgsOutcome::Right;
            } else if (k == QLatin1Char(' ')) {
                mark[p - 1] = lowered(m);
            } else if (m != QLatin1Char(' ')) {
                switch (CheckAnswer(k, m)) {
                case Right:
                    ++out.right[size_t(s)];
                    mark[p - 1] = m;
                    o = YgsOutcome::Right;
                    break;
                case Wrong:
                    ++out.wrong[size_t(s)];
                    mark[p - 1] = lowered(m);
                    o = YgsOutcome::Wrong;
                    break;
                default: mark[p - 1] = lowered(m); // keys are checked before: not met
                }
            }
            outcome[size_t(p)] = o;
        }
    }
}

YgsNets ygsNets(const std::array<int, YgsSubjectCount>& right, const std::array<int, YgsSubjectCount>& wrong,
                int wrongsPerRight)
{
    YgsNets nets;
    const auto& subjects = ygsSubjects();
    for (int s = 0; s < YgsSubjectCount; ++s) {
        // The half net is taken from the summed counts, not added up from the subject nets.
        nets.subject[size_t(s)] = Net(right[size_t(s)], wrong[size_t(s)], wrongsPerRight);
        nets.right[size_t(subjects[size_t(s)].half)] += right[size_t(s)];
        nets.wrong[size_t(subjects[size_t(s)].half)] += wrong[size_t(s)];
    }
    for (int h = 0; h < YgsHalves; ++h)
        nets.half[size_t(h)] = Net(nets.right[size_t(h)], nets.wrong[size_t(h)], wrongsPerRight);
    const auto& n = nets.subject;
    // By ygsSubjects index: 5 is TUR1; 0–1 are MAT1 and GEO1; 6–8 are TAR1, COG1 and FEL1; 2–4 are
    // FIZ1, KIM1 and BIY1.
    nets.T = n[5];
    nets.M = n[0] + n[1];
    nets.S = n[6] + n[7] + n[8];
    nets.F = n[2] + n[3] + n[4];
    return nets;
}

std::optional<YgsFormula> ygsFormula(double formulmu)
{
    // Compared exactly: 1.5 or 3 gives no formula.
    if (formulmu == 0)
        return YgsFormula::Simple;
    if (formulmu == 1 || formulmu == 2)
        return YgsFormula::Shortcut;
    return std::nullopt;
}

std::array<int, 4> ygsGroupCounts(const YgsCounts& c)
{
    auto n = [&](int s) { return std::max(0, c[size_t(s)]); };
    return {n(5), n(0) + n(1), n(6) + n(7) + n(8), n(2) + n(3) + n(4)};
}

namespace {

struct Weights
{
    double base, t, m, s, f;
};

// The simple formula: weights of T M S F per score (each row sums to 10).
const std::array<Weights, YgsScoreCount> kSimple = {{
    {100, 2, 4, 1, 3},
    {100, 2, 3, 1, 4},
    {100, 4, 2, 3, 1},
    {100, 3, 2, 4, 1},
    {100, 3.7, 3.3, 2, 1},
    {100, 3.3, 3.7, 1, 2},
}};

// The shortcut formula: a base and multiples of the raw group nets per score.
const std::array<Weights, YgsScoreCount> kShortcut = {{
    {98.196, 2.569, 3.759, 1.03, 2.684},
    {98.191, 2.582, 2.833, 1.036, 3.595},
    {96.22, 4.714, 1.725, 2.837, 0.822},
    {96.254, 3.618, 1.764, 3.87, 0.839},
    {96.832, 4.413, 2.909, 1.923, 0.834},
    {97.58, 4.068, 3.301, 0.982, 1.706},
}};

} // namespace

std::array<double, YgsScoreCount> ComputeYgsScores(double T, double M, double S, double F,
                                                   const std::array<int, 4>& groupCounts, YgsFormula formula,
                                                   double bonus)
{
    std::array<double, YgsScoreCount> scores{};
    // Simple formula: a group's net counts as if the group had 40 questions; a group
    // without questions adds nothing.
    std::array<double, 4> factor{};
    for (int g = 0; g < 4; ++g)
        factor[size_t(g)] = groupCounts[size_t(g)] > 0 ? 40.0 / groupCounts[size_t(g)] : 0.0;
    for (int i = 0; i < YgsScoreCount; ++i) {
        double score = 0;
        // For example, score 1 with T 20 and M 10 (40 questions each, factor 1), S 5 (20
        // questions, factor 2) and F 0 gives 100 + 40 + 40 + 10 = 190.
        if (formula == YgsFormula::Simple) {
            const Weights& w = kSimple[size_t(i)];
            score = w.base + T * w.t * factor[0] + M * w.m * factor[1] + S * w.s * factor[2] +
                    F * w.f * factor[3];
        } else {
            // Uses the raw group nets: groupCounts does not enter the shortcut.
            const Weights& w = kShortcut[size_t(i)];
            score = w.base + T * w.t + M * w.m + S * w.s + F * w.f;
        }
        // Added before the bounds: 495 plus 10 gives 500, and a negative bonus cannot take a score
        // under 100.
        score += bonus;
        score = std::min(score, 500.0);
        scores[size_t(i)] = std::max(score, 100.0);
    }
    return scores;
}

std::optional<double> parseYgsBonus(const QString& text)
{
    // An optional sign, then digits with an optional mark and digits, or a mark then digits: "5",
    // "-2,5", "3." and ",5" pass, while "1.000,5" fails.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0.0;
    if (!number.match(trimmed).hasMatch())
        return std::nullopt;
    QString plain = trimmed;
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = plain.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace kuta::scoring
