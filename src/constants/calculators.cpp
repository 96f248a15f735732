/*
 * Computes the bounds the constants windows show from the box texts they hand in. readNumber turns
 * each box into a number or a CalcOutcome; ossScoreBounds turns the sixteen ÖSS inputs into
 * standard scores weighted by the ossWeights table; fenScoreBounds sums per-subject terms for TM
 * and MF and rounds them with roundToHundredths. Both calculators return at the first bad box
 * before writing any bound, so a failure leaves every bound at zero.
 */
#include "constants/calculators.h"

#include "platform/text/vb.h"

#include <cmath>
#include <optional>

namespace kuta::constants {

namespace {

// Reads a box as the calculators need it: a Turkish number, the box named on failure.
std::optional<double> readNumber(const QString& typed, CalcOutcome* outcome)
{
    // Checked in this order, so a blank box reports Empty rather than NotNumber. *outcome is
    // written only on failure, so a caller that starts at Done still holds Done after every box
    // reads.
    if (typed.trimmed().isEmpty()) {
        *outcome = CalcOutcome::Empty;
        return std::nullopt;
    }
    if (text::HasStrayPoint(typed)) {
        *outcome = CalcOutcome::StrayPoint;
        return std::nullopt;
    }
    const auto value = text::CDblTr(typed);
    if (!value)
        *outcome = CalcOutcome::NotNumber;
    return value;
}

// One term of a raw score: which of the T1..F2 standard scores it takes and its factor.
struct Weighted
{
    int test; // index into the eight standard scores
    double weight;
};

// The raw scores as the ÖSS evaluation weighs the standard scores, added in this order.
const std::array<std::array<Weighted, 6>, 6>& ossWeights()
{
    enum { T1, S1, M1, F1, T2, S2, M2, F2 };
    // Row i is raw score i in OssBounds order. Rows with four terms are padded with {0, 0}
    // entries, which the sum skips by their zero weight.
    static const std::array<std::array<Weighted, 6>, 6> weights{{
        {{{T1, 1}, {S1, 0.7}, {M1, 0.3}, {F1, 0.2}, {0, 0}, {0, 0}}},
        {{{T1, 0.3}, {S1, 0.2}, {M1, 1}, {F1, 0.7}, {0, 0}, {0, 0}}},
        {{{M1, 0.9}, {F1, 0.2}, {T1, 0.8}, {S1, 0.3}, {0, 0}, {0, 0}}},
        {{{T1, 0.5}, {S1, 0.35}, {M1, 0.3}, {F1, 0.2}, {T2, 0.5}, {S2, 0.35}}},
        {{{T1, 0.3}, {S1, 0.2}, {M1, 0.5}, {F1, 0.35}, {M2, 0.5}, {F2, 0.35}}},
        {{{M1, 0.45}, {F1, 0.2}, {T1, 0.4}, {S1, 0.3}, {T2, 0.4}, {M2, 0.45}}},
    }};
    return weights;
}

// Rounds half up to two decimals: 12.344 becomes floor(1234.9) / 100 = 12.34, and 12.346 becomes
// floor(1235.1) / 100 = 12.35.
double roundToHundredths(double sum)
{
    return std::floor((sum + 0.005) * 100) / 100;
}

} // namespace

// Entry i is the box of raw score i, matching OssBounds::low and the rows of ossWeights;
// ossHighBoxes pairs the same way with high.
const std::array<int, 6>& ossLowBoxes()
{
    static const std::array<int, 6> boxes{28, 30, 32, 75, 77, 79};
    return boxes;
}

const std::array<int, 6>& ossHighBoxes()
{
    static const std::array<int, 6> boxes{27, 29, 31, 74, 76, 78};
    return boxes;
}

OssBounds ossScoreBounds(const OssTests& tests)
{
    OssBounds result;
    std::array<double, 8> mean{}, sapma{};
    // Each mean is read before its sapma, T1 first, so the message names the first bad box in that
    // order. A zero sapma stops the calculation before anything divides by it.
    for (int i = 0; i < 8; ++i) {
        const auto m = readNumber(tests[i].mean, &result.outcome);
        if (!m) {
            result.badBox = tests[i].meanBox;
            return result;
        }
        const auto s = readNumber(tests[i].sapma, &result.outcome);
        if (!s) {
            result.badBox = tests[i].sapmaBox;
            return result;
        }
        if (*s == 0) {
            result.outcome = CalcOutcome::ZeroSapma;
            result.badBox = tests[i].sapmaBox;
            return result;
        }
        mean[i] = *m;
        sapma[i] = *s;
    }
    // One pass at net 0 fills low and one at net 30 fills high. With mean 10 and sapma 5, a test's
    // standard score is 30 at net 0 and 90 at net 30. These sums stay unrounded.
    for (const double net : {0.0, 30.0}) {
        std::array<double, 8> standard{};
        for (int i = 0; i < 8; ++i)
            standard[i] = (net - mean[i]) / sapma[i] * 10 + 50;
        auto& out = net == 0 ? result.low : result.high;
        for (int score = 0; score < 6; ++score) {
            double sum = 0;
            for (const Weighted& w : ossWeights()[score])
                if (w.weight != 0)
                    sum += w.weight * standard[w.test];
            out[score] = sum;
        }
    }
    return result;
}

FenBounds fenScoreBounds(const FenSubjects& subjects, FenMethod method)
{
    enum { O, S, K, A, MF, TM };
    FenBounds result;
    // Sums: [0] TM at net 0, [1] TM at the counts, [2] MF at net 0, [3] MF at the counts.
    std::array<double, 4> sums{};
    // An all-blank row is skipped before any box is read, but a row with any box typed must have
    // all six as numbers.
    for (const FenSubjectInput& subject : subjects) {
        bool wholeRowEmpty = true;
        for (const QString& t : subject.grid)
            wholeRowEmpty = wholeRowEmpty && t.trimmed().isEmpty();
        if (wholeRowEmpty)
            continue;
        std::array<double, 6> v{};
        for (int c = 0; c < 6; ++c) {
            const auto value = readNumber(subject.grid[c], &result.outcome);
            if (!value) {
                result.badBox = {QStringLiteral("Text1"), subject.gridBoxes[c]};
                return result;
            }
            v[c] = *value;
        }
        if (v[S] == 0) {
            result.outcome = CalcOutcome::ZeroSapma;
            result.badBox = {QStringLiteral("Text1"), subject.gridBoxes[S]};
            return result;
        }
        const double count = text::Val(subject.count);
        // With O 20, S 10, K 2, A 50 and weight 1, net 0 gives −2 × 2 + 50 = 46, and a count of 40
        // gives 2 × 2 + 50 = 54.
        auto term = [&](double net, double weight) { return ((net - v[O]) / v[S] * v[K] + v[A]) * weight; };
        sums[0] += term(0, v[TM]);
        sums[1] += term(count, v[TM]);
        sums[2] += term(0, v[MF]);
        sums[3] += term(count, v[MF]);
    }
    // Rounding comes once, after all subjects are summed, not per term.
    for (int i = 0; i < 4; ++i)
        result.values[i] = roundToHundredths(sums[i]);
    // d is taken from the already rounded TM maximum and subtracted from both maxima without
    // rounding again; the minima stay. A TM maximum of 1071 gives d = 33, leaving 1038.
    if (method == FenMethod::Kurum) {
        const double d = result.values[1] * 33 / 1071;
        result.values[1] -= d;
        result.values[3] -= d;
    }
    return result;
}

QString boundText(double value)
{
    return text::CStrTr(value);
}

std::optional<QString> pointsPerQuestion(const QString& count)
{
    const double questions = text::Val(count);
    // A count whose value is 0 or below gives nothing, rather than a division by zero or a
    // negative coefficient.
    if (questions <= 0)
        return std::nullopt;
    return text::CStrTr(100.0 / questions);
}

} // namespace kuta::constants
