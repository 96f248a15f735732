/*
 * Makes each test's temporary folder and reads or writes whole files through QFile, answering
 * false or an empty array when a file can't be opened.
 */
#include "testutil.h"

#include <QFile>

namespace kuta::test {

// QTemporaryDir replaces the trailing XXXXXX with random characters, so each object gets a folder
// of its own.
TempFolder::TempFolder() : dir_(QDir::tempPath() + "/kuta-test-XXXXXX")
{
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

bool appendBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::Append) && f.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace kuta::test
