#pragma once

// What the benchmarks start from: a new program folder in a temporary folder, and the
// data file they read written into it.

#include "db/schema.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace kuta::bench {

// Makes the new installation in `dir`; false, with the cause on stderr, when it can't.
inline bool newInstallation(const QTemporaryDir& dir)
{
    QString error;
    if (db::createNewInstallation(dir.path(), &error))
        return true;
    std::fprintf(stderr, "installation: %s\n", qPrintable(error));
    return false;
}

// Writes `bytes` to `path`; false when the file can't be written.
inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace kuta::bench
