// The constants of an ÖSS exam as its `sabit` row gives them, checked once for the
// evaluation and the score calculator.
//
// Contract: a question count without a value counts as 0; `dy` must be a number
// that fits the penalty divisor; on the standard route (`formulmu` 0 or no such
// field) every mean, deviation and bound must be present, no deviation 0 and no
// high bound equal to its low one. `formulmu` Null or not 0 selects the shortcut
// route; `OobpSec` Null or not 0 adds `OObp` (Null or missing: 0). `faults` names
// the fields that are missing or can't be used; empty when the row is good.
#pragma once

#include "scoring/ossscoring.h"

#include <QStringList>

namespace kuta::dao {
class Recordset;
}

namespace kuta::scoring {

struct OssConstants
{
    OssCounts counts{};
    OssScoreConstants score;
};

struct OssConstantsRead
{
    OssConstants constants;
    QStringList faults;
};

OssConstantsRead readOssConstants(const dao::Recordset& row);

} // namespace kuta::scoring
