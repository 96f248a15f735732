// Makes the new installation that tests copy (see common/installation.h):
//   kuta_make_installation <folder>
// Replaces the databases already in the folder. The files are closed, so they carry
// no write-ahead log and may be copied as they are.
#include "db/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kuta_make_installation <folder>\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    for (const char* name : {"kbr.mdb", "dbs.mdb"})
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(dir.filePath(QString::fromLatin1(name) + QString::fromLatin1(suffix)));
    QString error;
    if (!kuta::db::createNewInstallation(dir.path(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
