/*
 * Copies the two databases of a new installation into a test folder from a template: the build's
 * folder when it holds both files, else a temporary one made once per process. Its statics keep
 * that folder and the creation result, so a failed creation is reported again rather than retried.
 */
#include "common/installation.h"

#include "db/schema.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace kuta::test {

namespace {

// The files of an installation; both the completeness check and the copy go by this list.
const char* const kFiles[] = {"kbr.mdb", "dbs.mdb"};

bool complete(const QString& folder)
{
    for (const char* name : kFiles)
        if (!QFile::exists(QDir(folder).filePath(name)))
            return false;
    return true;
}

// The folder to copy from: the build's, else one made on first use in this process.
QString templateFolder(QString* error)
{
#ifdef KUTA_TEST_INSTALLATION
    if (complete(QStringLiteral(KUTA_TEST_INSTALLATION)))
        return QStringLiteral(KUTA_TEST_INSTALLATION);
#endif
    static QTemporaryDir made(QDir::tempPath() + QStringLiteral("/kuta-test-XXXXXX"));
    static QString failure;
    // Evaluated once per process; the temporary folder lives until the process ends.
    static const bool ok = made.isValid() && db::createNewInstallation(made.path(), &failure);
    if (!ok && error != nullptr)
        *error = failure;
    return ok ? made.path() : QString();
}

} // namespace

bool newInstallation(const QString& folder, QString* error)
{
    auto fail = [error](const QString& message) {
        if (error != nullptr)
            *error = message;
        return false;
    };
    const QDir dir(folder);
    // Checked before any folder is made, so a refused folder is left untouched.
    for (const char* name : kFiles)
        if (QFile::exists(dir.filePath(name)))
            return fail(QStringLiteral("%1 already exists").arg(dir.filePath(name)));
    const QString from = templateFolder(error);
    if (from.isEmpty())
        return false;
    if (!dir.exists() && !QDir().mkpath(folder))
        return fail(QStringLiteral("can't make %1").arg(folder));
    // A copy failing partway leaves the files already copied in place.
    for (const char* name : kFiles)
        if (!QFile::copy(QDir(from).filePath(name), dir.filePath(name)))
            return fail(QStringLiteral("can't copy %1 into %2").arg(name, folder));
    return true;
}

} // namespace kuta::test
