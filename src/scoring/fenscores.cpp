/*
 * Reads the Fen exam's per-subject constants and total bounds from one recordset row, and turns
 * five subject nets into MF and TM subject scores and two totals. readFenConstants fills a
 * FenConstants and collects the names of missing or non-numeric fields and of a zero deviation, so
 * the caller can refuse to score. fenScores then standardises each scored subject's net and maps
 * each summed score linearly from its low-high bounds onto 100-700.
 */
#include "scoring/fenscores.h"

#include "platform/dao/dao.h"

namespace kuta::scoring {

namespace {

// Mean, deviation, "Katsayı 1", "Artım", "MF Katsayı", "TM Katsayı" of each subject.
// The fields ending in "sap" hold the mean and those ending in "ort" the deviation,
// as the constants window stores them.
const std::array<std::array<const char*, 6>, FenSubjects> kSubjectFields = {{
    {"fsap", "Fort", "fkat1", "fart", "fkat2", "fkat3"},
    {"msap", "Mort", "mkat1", "mart", "mkat2", "mkat3"},
    {"tsap", "Tort", "tkat1", "tart", "tkat2", "tkat3"},
    {"ssap", "s_ort", "skat1", "sart", "skat2", "skat3"},
    {"isap", "iort", "ikat1", "iart", "ikat2", "ikat3"},
}};

} // namespace

const std::array<std::array<const char*, 6>, FenSubjects>& fenConstantFields()
{
    return kSubjectFields;
}

FenConstantsRead readFenConstants(const dao::Recordset& row, const std::array<bool, FenSubjects>& asked)
{
    FenConstantsRead read;
    auto number = [&](const char* field, double& out, QStringList& faults) {
        const QVariant v = row.value(QLatin1String(field));
        bool ok = false;
        out = v.toDouble(&ok);
        // A Null field counts as a fault whatever the conversion reports, so an empty database
        // value is named rather than read as a number.
        if (v.isNull() || !ok)
            faults << QLatin1String(field);
    };
    for (size_t s = 0; s < FenSubjects; ++s) {
        FenConstants::Subject& subject = read.constants.subjects[s];
        const auto& f = kSubjectFields[s];
        QStringList faults;
        for (auto [field, value] : {std::pair{f[0], &subject.mean},
                                    {f[1], &subject.deviation},
                                    {f[2], &subject.factor},
                                    {f[3], &subject.increment},
                                    {f[4], &subject.mf},
                                    {f[5], &subject.tm}})
            number(field, *value, faults);
        // A zero deviation is named only when the field itself read cleanly, so one field never
        // yields two faults; fenScores divides by this value.
        if (!faults.contains(QLatin1String(f[1])) && subject.deviation == 0)
            faults << QLatin1String(f[1]) + QStringLiteral(" = 0");
        // Each subject's own faults decide whether it is scored, but only asked subjects pass them
        // on, so an unasked subject with a bad field just drops out of the totals.
        subject.scored = faults.isEmpty();
        if (asked[s])
            read.faults << faults;
    }
    FenConstants& c = read.constants;
    // The four bound fields are checked and reported whatever `asked` holds.
    number("EKMFASP", c.mfLow, read.faults);
    number("EBMFASP", c.mfHigh, read.faults);
    number("EKTMASP", c.tmLow, read.faults);
    number("EBTMASP", c.tmHigh, read.faults);
    // Equal bounds would make the mapping in fenScores divide by zero; they are flagged here, not
    // named as faults.
    read.mfBoundsEqual = c.mfHigh == c.mfLow;
    read.tmBoundsEqual = c.tmHigh == c.tmLow;
    return read;
}

FenScores fenScores(const std::array<double, FenSubjects>& nets, const FenConstants& c)
{
    FenScores out;
    double mfSum = 0, tmSum = 0;
    for (size_t s = 0; s < FenSubjects; ++s) {
        const FenConstants::Subject& k = c.subjects[s];
        if (!k.scored)
            continue;
        // Net 15, mean 10, deviation 5, factor 10 and increment 50 give (15-10)/5*10+50 = 60; with
        // an MF factor of 2 the subject's MF score is 120.
        const double base = (nets[s] - k.mean) / k.deviation * k.factor + k.increment;
        out.mf[s] = base * k.mf;
        out.tm[s] = base * k.tm;
        mfSum += out.mf[s];
        tmSum += out.tm[s];
    }
    // A sum equal to mfLow maps to 100 and one equal to mfHigh to 700; low 200, high 500 and sum
    // 350 give 100+600*150/300 = 400. Sums outside the bounds land outside 100-700.
    out.mfTotal = 100 + 600 * (mfSum - c.mfLow) / (c.mfHigh - c.mfLow);
    out.tmTotal = 100 + 600 * (tmSum - c.tmLow) / (c.tmHigh - c.tmLow);
    return out;
}

} // namespace kuta::scoring
