// Rows the tests put into a table through the data layer.
#pragma once

#include "platform/dao/dao.h"

#include <QString>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace kuta::test {

// Adds a row of the given field values; fails the test when the row can't be saved.
inline void addRow(dao::Database* db, const QString& table, const QVariantMap& values)
{
    ASSERT_NE(db, nullptr);
    auto rs = db->openTable(table);
    ASSERT_TRUE(rs) << table.toStdString() << " " << db->lastError().toStdString();
    ASSERT_TRUE(rs->addNew());
    for (auto it = values.begin(); it != values.end(); ++it)
        ASSERT_TRUE(rs->setValue(it.key(), it.value()))
            << table.toStdString() << "." << it.key().toStdString();
    ASSERT_TRUE(rs->update()) << db->lastError().toStdString();
}

} // namespace kuta::test
