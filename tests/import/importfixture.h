// A program folder with a new installation's kbr.mdb and dbs.mdb opened by the test
// (or the shared state opened on it), and helpers to write data files and read staging rows.
#pragma once

#include "app/appstate.h"
#include "app/startup.h"
#include "common/installation.h"
#include "common/testutil.h"
#include "db/schema.h"
#include "platform/dao/dao.h"
#include "platform/ui/dialogs.h"

#include <QDir>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace kuta::test {

struct ImportDbFixture
{
    TempFolder folder;
    dao::Database mainDb;
    dao::Database dbsDb;

    ImportDbFixture()
    {
        QString error;
        EXPECT_TRUE(test::newInstallation(folder.path(), &error)) << error.toStdString();
        EXPECT_TRUE(mainDb.open(folder.file("kbr.mdb")));
        EXPECT_TRUE(dbsDb.open(folder.file("dbs.mdb")));
    }

    // Writes a data file of raw bytes into the folder and returns its path.
    QString dataFile(const QByteArray& bytes, const QString& name = QStringLiteral("sinav.dat"))
    {
        const QString path = folder.file(name);
        EXPECT_TRUE(writeBytes(path, bytes));
        return path;
    }
};

// The same folder with the program's shared state opened as at start, for windows.
struct StateFixture
{
    TempFolder folder;
    ui::ScriptedDialogs dialogs;
    app::AppState state;

    StateFixture()
    {
        QString error;
        EXPECT_TRUE(test::newInstallation(folder.path(), &error)) << error.toStdString();
        state.programFolder = folder.path();
        EXPECT_EQ(app::openSharedState(state), app::LoadResult::Loaded);
    }
    ~StateFixture() { state.closeAll(); }
};

// Every row of a table as field -> text, in table order.
inline std::vector<QVariantMap> tableRows(dao::Database& db, const QString& table)
{
    std::vector<QVariantMap> rows;
    auto rs = db.openTable(table);
    if (!rs)
        return rows;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        QVariantMap row;
        for (const QString& f : rs->fieldNames())
            row[f] = rs->value(f);
        rows.push_back(row);
    }
    return rows;
}

// A line of blanks with texts placed at 1-based columns.
inline QByteArray sheetLine(int length, const std::vector<std::pair<int, QByteArray>>& texts)
{
    QByteArray line(length, ' ');
    for (const auto& [column, text] : texts)
        line.replace(column - 1, text.size(), text);
    return line;
}

} // namespace kuta::test
