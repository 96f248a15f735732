/*
 * Reads one constants row into OssConstants and lists in `faults` the names of fields that are
 * absent, not numeric or unusable, so the caller can refuse the row before any sheet is scored.
 * Subject counts are read first, then the penalty divisor from `dy`, then the shortcut and
 * extra-point switches. The eight group means and deviations and the six score bounds are read
 * only on the standard route.
 */
#include "scoring/ossconstants.h"

#include "platform/dao/dao.h"
#include "platform/text/vb.h"
#include "scoring/answercheck.h"

namespace kuta::scoring {

namespace {

// Mean and deviation fields of the group nets T1 … F2.
const std::array<std::array<const char*, 2>, 8> kGroupConstants = {{
    {"TUR_ORT", "TUR_SAP"},
    {"SOS_ORT", "SOS_SAP"},
    {"MAT_ORT", "MAT_SAP"},
    {"FEN_ORT", "FEN_SAP"},
    {"TUR2_ORT", "TUR2_SAP"},
    {"SOS2_ORT", "SOS2_SAP"},
    {"MAT2_ORT", "MAT2_SAP"},
    {"FEN2_ORT", "FEN2_SAP"},
}};
// High and low bounds of the scores, in result-field order.
const std::array<std::array<const char*, 2>, 6> kBounds = {{
    {"Saysoz", "Saysay"},
    {"Sozsoz", "Sozsay"},
    {"Easoz", "Easay"},
    {"Say2soz", "Say2say"},
    {"Soz2soz", "Soz2say"},
    {"Ea2soz", "Ea2say"},
}};

} // namespace

OssConstantsRead readOssConstants(const dao::Recordset& row)
{
    OssConstantsRead read;
    OssConstants& c = read.constants;
    // Presence is tested by ordinal, so a missing field is told apart from one that exists but
    // holds Null.
    auto has = [&](const char* field) { return row.fieldOrdinal(QLatin1String(field)) >= 0; };
    auto value = [&](const char* field) { return row.value(QLatin1String(field)); };
    // The converted value is stored even when it fails, and the field name is recorded on Null or
    // non-numeric text; the result tells callers whether a further check on the value makes sense.
    auto number = [&](const char* field, double& out) {
        const QVariant v = value(field);
        bool ok = false;
        out = v.toDouble(&ok);
        if (v.isNull() || !ok) {
            read.faults << QLatin1String(field);
            return false;
        }
        return true;
    };

    for (int s = 0; s < OssSubjectCount; ++s) {
        const QVariant v = value(ossSubjects()[s].countField);
        // A Null count means the subject has no questions; a count never adds a fault.
        c.counts[s] = v.isNull() ? 0 : text::CInt(v.toDouble());
    }
    if (const auto k = wrongsPerRight(value("dy")))
        c.score.wrongsPerRight = *k;
    else
        read.faults << QStringLiteral("dy");

    // A missing field selects the standard route, while a present field that is Null or nonzero
    // selects the shortcut; `OobpSec` follows the same rule.
    c.score.shortcut = has("formulmu") && (value("formulmu").isNull() || value("formulmu").toDouble() != 0);
    c.score.extraOn = has("OobpSec") && (value("OobpSec").isNull() || value("OobpSec").toDouble() != 0);
    c.score.extra = has("OObp") ? value("OObp").toDouble() : 0;

    // On the shortcut route the means, deviations and bounds are never read, so they stay 0 and
    // raise no fault.
    if (!c.score.shortcut) {
        for (int g = 0; g < 8; ++g) {
            number(kGroupConstants[g][0], c.score.mean[g]);
            // The deviation divides the standard score, so 0 is a fault even though it reads as a
            // number.
            if (number(kGroupConstants[g][1], c.score.deviation[g]) && c.score.deviation[g] == 0)
                read.faults << QLatin1String(kGroupConstants[g][1]) + QStringLiteral(" = 0");
        }
        for (int k = 0; k < 6; ++k) {
            const bool high = number(kBounds[k][0], c.score.high[k]);
            const bool low = number(kBounds[k][1], c.score.low[k]);
            // Equal bounds would divide the scaling by zero: high 5 and low 5 record "Saysoz =
            // Saysay". The check runs only when both values read, so a missing field is not
            // reported twice.
            if (high && low && c.score.high[k] == c.score.low[k])
                read.faults << QStringLiteral("%1 = %2").arg(QLatin1String(kBounds[k][0]),
                                                             QLatin1String(kBounds[k][1]));
        }
    }
    return read;
}

} // namespace kuta::scoring
