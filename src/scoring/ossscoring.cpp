/*
 * Implements the ÖSS scoring steps as stateless functions over fixed tables. Subject counts become
 * per-test position ranges and then a position map. That map drives both the key check and the
 * scan, which fills the right and wrong counts and the marked strings. ossNets turns those counts
 * into subject, test and group nets, and ossScores turns the eight group nets into six scores. The
 * tables are statics or namespace constants, so each result depends only on its arguments.
 */
#include "scoring/ossscoring.h"

#include "scoring/answercheck.h"

namespace kuta::scoring {

const std::array<OssSubject, OssSubjectCount>& ossSubjects()
{
    static const std::array<OssSubject, OssSubjectCount> subjects = {{
        {"MAT1", 0, 1, "MatSS"},   {"GEO1", 0, 1, "geoss"},  {"FIZ1", 0, 2, "fizikss"},
        {"KIM1", 0, 2, "kimyass"}, {"BIY1", 0, 2, "biyoss"}, {"TUR1", 1, 1, "TurSS"},
        {"TAR1", 1, 2, "tarss"},   {"COG1", 1, 2, "Cogss"},  {"FEL1", 1, 2, "felss"},
        {"MAT2", 2, 1, "Mat2"},    {"GEO2", 2, 1, "Geo2"},   {"FIZ2", 2, 2, "fiz2"},
        {"KIM2", 2, 2, "kim2"},    {"BIY2", 2, 2, "biy2"},   {"TUR2", 3, 1, "Tur2"},
        {"COG2", 3, 1, "Cog2"},    {"PSI2", 3, 1, "Psi2"},   {"TAR2", 3, 2, "Tar2"},
        {"UCOG2", 3, 2, "Ucog2"},  {"SOS2", 3, 2, "Sos2"},   {"MAN2", 3, 2, "Man2"},
    }};
    return subjects;
}

const std::array<const char*, OssTests>& ossTestStems()
{
    static const std::array<const char*, OssTests> stems = {"SAY1", "SOZ1", "SAY2", "SOZ2"};
    return stems;
}

// Subjects fill a test in table order from position 1, and the first half-2 subject starts just
// after position 30 when the first half is shorter. Example: MAT1 18 and GEO1 6 take 1..24, the
// gap is 6, so FIZ1 starts at 31. A first half longer than 30 gives gap 0, and half 2 follows on
// directly.
std::array<PositionRange, OssSubjectCount> ossSubjectRanges(const OssCounts& counts)
{
    const auto& subjects = ossSubjects();
    std::array<PositionRange, OssSubjectCount> ranges;
    for (int test = 0; test < OssTests; ++test) {
        int firstHalf = 0;
        for (int s = 0; s < OssSubjectCount; ++s)
            if (subjects[s].test == test && subjects[s].half == 1)
                firstHalf += counts[s];
        const int gap = firstHalf < OssHalfLength ? OssHalfLength - firstHalf : 0;
        int next = 1;
        bool secondHalf = false;
        for (int s = 0; s < OssSubjectCount; ++s) {
            if (subjects[s].test != test)
                continue;
            if (subjects[s].half == 2 && !secondHalf) {
                secondHalf = true;
                next = gap + firstHalf + 1;
            }
            // Negative counts take no positions. The last position is clamped at 60, so a subject
            // that starts past 60 gets an empty range.
            const int count = counts[s] > 0 ? counts[s] : 0;
            ranges[s].first = next;
            ranges[s].last = std::min(next + count - 1, OssTestLength);
            next += count;
        }
    }
    return ranges;
}

OssPositionMap::OssPositionMap(const OssCounts& counts)
{
    // Positions covered by no subject stay -1; index 0 is never set because positions are 1-based.
    for (auto& test : subjectAt)
        test.fill(-1);
    const auto ranges = ossSubjectRanges(counts);
    for (int s = 0; s < OssSubjectCount; ++s)
        for (int p = ranges[s].first; p <= ranges[s].last; ++p)
            subjectAt[ossSubjects()[s].test][p] = qint8(s);
}

namespace {

QChar lowered(QChar mark)
{
    // Only A..E are lowered, by the ASCII case offset of 32; every other mark passes unchanged.
    return mark >= QLatin1Char('A') && mark <= QLatin1Char('E') ? QChar(mark.unicode() + 32) : mark;
}

} // namespace

std::optional<KeyFault> findOssKeyFault(const std::array<QString, OssTests>& keys, const OssPositionMap& map)
{
    // Only positions inside a subject are checked, so any character is allowed at an unused key
    // position.
    for (int test = 0; test < OssTests; ++test)
        for (int p = 1; p <= OssTestLength; ++p)
            if (map.subjectAt[test][p] >= 0 && !isValidKeyCharacter(charAt(keys[test], p)))
                return KeyFault{test, p, charAt(keys[test], p)};
    return std::nullopt;
}

bool scoreOssSheet(const std::array<QString, OssTests>& keys, const std::array<QString, OssTests>& answers,
                   const OssPositionMap& map, OssSheetCounts& out)
{
    out.right.fill(0);
    out.wrong.fill(0);
    for (int test = 0; test < OssTests; ++test) {
        QString& marked = out.marked[test];
        marked.clear();
        marked.reserve(OssTestLength);
        for (int p = 1; p <= OssTestLength; ++p) {
            const QChar k = charAt(keys[test], p);
            const QChar m = charAt(answers[test], p);
            const int s = map.subjectAt[test][p];
            // An X key counts right whatever was marked, blank included; at a position outside any
            // subject it adds nothing, not even to the marked string.
            if (k == QLatin1Char('X')) {
                if (s >= 0) {
                    ++out.right[s];
                    marked += m;
                }
            } else if (k == QLatin1Char(' ')) {
                marked += lowered(m);
            } else if (m == QLatin1Char(' ')) {
                marked += m;
            } else if (s >= 0) {
                switch (CheckAnswer(k, m)) {
                case Right:
                    ++out.right[s];
                    marked += m;
                    break;
                case Wrong:
                    ++out.wrong[s];
                    marked += lowered(m);
                    break;
                default: return false;
                }
            }
        }
    }
    return true;
}

namespace {

// The subjects of each group net T1 … F2.
const std::array<std::vector<int>, 8>& groupSubjects()
{
    // Entries are indices into ossSubjects: M1 {0,1} is MAT1 and GEO1, and F1 {2,3,4} is FIZ1,
    // KIM1 and BIY1. Reordering the subject table would change these groups without any error.
    static const std::array<std::vector<int>, 8> groups = {{
        {5},
        {6, 7, 8},
        {0, 1},
        {2, 3, 4},
        {14, 15, 16},
        {17, 18, 19, 20},
        {9, 10},
        {11, 12, 13},
    }};
    return groups;
}

using Weights = std::array<double, 8>;

// Standard route weights of the standard scores, by score.
const std::array<Weights, 6> kStandardWeights = {{
    {0.3, 0.2, 1, 0.7, 0, 0, 0, 0},
    {1, 0.7, 0.3, 0.2, 0, 0, 0, 0},
    {0.8, 0.3, 0.9, 0.2, 0, 0, 0, 0},
    {0.3, 0.2, 0.5, 0.35, 0, 0, 0.5, 0.35},
    {0.5, 0.35, 0.3, 0.2, 0.5, 0.35, 0, 0},
    {0.4, 0.3, 0.45, 0.2, 0.4, 0, 0.45, 0},
}};

// Shortcut route: a constant and the multiples of the group nets, by score.
const std::array<double, 6> kShortcutBase = {128.37, 127.05, 126.45, 115.23, 123.63, 120.12};
const std::array<Weights, 6> kShortcutWeights = {{
    {0.75, 0.527, 2.226, 2.218, 0, 0, 0, 0},
    {2.549, 1.886, 0.682, 0.648, 0, 0, 0, 0},
    {2.128, 0.842, 2.138, 0.677, 0, 0, 0, 0},
    {0.801, 0.563, 1.191, 1.187, 0, 0, 1.372, 1.045},
    {1.219, 0.901, 0.653, 0.62, 1.323, 1.163, 0, 0},
    {1.056, 0.838, 1.061, 0.672, 1.149, 0, 1.22, 0},
}};

// Zero weights are skipped, so a value in an unweighted slot never reaches the sum, even an
// infinite or NaN one.
double weighted(double start, const Weights& weights, const std::array<double, 8>& values)
{
    double sum = start;
    for (int g = 0; g < 8; ++g)
        if (weights[g] != 0)
            sum += weights[g] * values[g];
    return sum;
}

} // namespace

OssNets ossNets(const OssSheetCounts& counts, int wrongsPerRight)
{
    OssNets nets;
    const auto& subjects = ossSubjects();
    for (int s = 0; s < OssSubjectCount; ++s) {
        nets.subject[s] = Net(counts.right[s], counts.wrong[s], wrongsPerRight);
        // Test totals sum the subject counts, and the test net is then taken from those totals
        // with the same divisor.
        nets.right[subjects[s].test] += counts.right[s];
        nets.wrong[subjects[s].test] += counts.wrong[s];
    }
    for (int t = 0; t < OssTests; ++t)
        nets.test[t] = Net(nets.right[t], nets.wrong[t], wrongsPerRight);
    for (int g = 0; g < 8; ++g)
        for (int s : groupSubjects()[g])
            nets.group[g] += nets.subject[s];
    return nets;
}

std::array<double, 6> ossScores(const std::array<double, 8>& groupNets, const OssScoreConstants& c)
{
    std::array<double, 6> scores{};
    if (c.shortcut) {
        for (int i = 0; i < 6; ++i)
            scores[i] = weighted(kShortcutBase[i], kShortcutWeights[i], groupNets);
    } else {
        std::array<double, 8> z{};
        for (int g = 0; g < 8; ++g)
            z[g] = 50 + 10 * (groupNets[g] - c.mean[g]) / c.deviation[g];
        for (int i = 0; i < 6; ++i) {
            const double raw = weighted(0, kStandardWeights[i], z);
            // Maps low to 100 and high to 300, so a raw value halfway between them gives 200, and
            // the result is then held within 100..300.
            const double scaled = 100 + (raw - c.low[i]) * 200 / (c.high[i] - c.low[i]);
            scores[i] = std::max(100.0, std::min(300.0, scaled));
        }
    }
    // Extra points are added on either route after that clamp and capped only at 300; shortcut
    // scores are never clamped to 100..300.
    if (c.extraOn)
        for (double& score : scores)
            score = std::min(300.0, score + c.extra);
    return scores;
}

} // namespace kuta::scoring
