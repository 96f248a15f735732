// Lists the entry points of the program and the preview windows of the member table
// that no window test reached, from the files the tests wrote into the folder given.
// A name that no test can reach carries its reason in the table below; with --strict
// the run fails when a name is left unreached without one.
#include "program.h"
#include "reports/members.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>

#include <cstdio>

namespace {

// Names that no test can reach, each with its reason (none at present).
QHash<QString, QString> unreachableReasons()
{
    return {};
}

QSet<QString> reachedNames(const QString& folder)
{
    QSet<QString> names;
    const QDir dir(folder);
    for (const QString& file : dir.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
        QFile f(dir.filePath(file));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                names.insert(QString::fromUtf8(line.trimmed()));
    }
    return names;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool strict = argc == 3 && qstrcmp(argv[2], "--strict") == 0;
    if (argc != 2 && !strict) {
        std::fprintf(stderr, "usage: kuta_reached_report <folder the tests wrote> [--strict]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QSet<QString> reached = reachedNames(folder);
    if (reached.isEmpty()) {
        std::fprintf(stderr, "kuta_reached_report: no test wrote into %s\n", argv[1]);
        return 2;
    }

    kuta::app::OpenerRegistry openers;
    kuta::registerProgramOpeners(openers);
    QStringList all = openers.names();
    for (const kuta::reports::PreviewMember& member : kuta::reports::previewMembers())
        all.append(member.name);
    all.removeDuplicates();
    all.sort();

    const QHash<QString, QString> reasons = unreachableReasons();

    int unexplained = 0, explained = 0;
    for (const QString& name : all) {
        if (reached.contains(name))
            continue;
        if (reasons.contains(name)) {
            ++explained;
            std::printf("not reached: %s (%s)\n", qPrintable(name), qPrintable(reasons.value(name)));
        } else {
            ++unexplained;
            std::printf("not reached: %s\n", qPrintable(name));
        }
    }
    std::printf("windows and previews: %lld, reached by a test: %lld, not reached: %d with a reason, %d "
                "without\n",
                static_cast<long long>(all.size()),
                static_cast<long long>(all.size() - explained - unexplained), explained, unexplained);
    return unexplained == 0 || !strict ? 0 : 1;
}
