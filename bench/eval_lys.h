// The LYS part of eval_bench (eval_lys.cpp).
#pragma once

#include "evalrun.h"

#include <QString>

#include <array>

// Times an LYS1 exam of `sheets` generated sheets with linked YGS nets against its raw
// limit and prints the figures of the run.
kuta::bench::RunFigures runLysBench(int sheets);

// "lys1".."lys4".
bool isLysType(const QString& type);

// The companion exams given on the command line (--ygs, --lys1 .. --lys4).
struct LysLinks
{
    QString ygs;
    std::array<QString, 4> lys;
};

// Evaluates that exam of a program folder and leaves the results in its database.
int evaluateLysFolder(const QString& type, const QString& folder, const QString& examNo, const QString& data,
                      const LysLinks& links);
