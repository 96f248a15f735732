// The databases of a new installation for tests that start from one.
//
// Making an installation takes a few hundred milliseconds, and CTest runs every test
// case in a process of its own, so the build makes one (kuta_make_installation) and
// each test copies its closed, checkpointed files. A test binary run where that copy
// is missing makes one itself, once per process.
#pragma once
#include <QString>

namespace kuta::test {

// Puts kbr.mdb and dbs.mdb of a new installation into `folder` (made when missing),
// exactly as db::createNewInstallation leaves them. Like it, refuses a folder that
// already holds either file. On failure returns false and says why in `error`.
bool newInstallation(const QString& folder, QString* error = nullptr);

} // namespace kuta::test
