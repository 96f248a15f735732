// A new installation with its shared state open, for the constants windows.
#pragma once

#include "app/appstate.h"
#include "app/startup.h"
#include "common/rows.h"
#include "common/testutil.h"
#include "constants/constantsform.h"
#include "db/schema.h"
#include "platform/text/lines.h"
#include "platform/ui/dialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace kuta::test {

struct ConstantsFixture
{
    TempFolder folder;
    app::AppState state;
    ui::ScriptedDialogs dialogs;

    ConstantsFixture()
    {
        QString error;
        EXPECT_TRUE(db::createNewInstallation(folder.path(), &error)) << error.toStdString();
        state.programFolder = folder.path();
        EXPECT_EQ(app::openSharedState(state), app::LoadResult::Loaded);
    }

    int rows(const QString& table)
    {
        auto rs = state.MainDb->openTable(table);
        return rs ? rs->recordCount() : -1;
    }
    // A field of the exam's row; Null when the exam has none.
    QVariant stored(const QString& table, const QString& examNo, const QString& field)
    {
        auto rs = state.MainDb->openTable(table);
        if (!rs || !rs->setIndex("S_NO") || !rs->seek("=", examNo))
            return {};
        return rs->value(field);
    }
    void addRow(const QString& table, const QVariantMap& values)
    {
        test::addRow(state.MainDb.get(), table, values);
    }
    void writeFile(const QString& name, const QStringList& lines)
    {
        ASSERT_TRUE(text::writeLines(folder.file(name), lines));
    }
};

// Types into a box as the user does (the box is cleared first).
inline void type(QLineEdit* box, const QString& text)
{
    ASSERT_NE(box, nullptr);
    box->clear();
    QTest::keyClicks(box, text);
}

} // namespace kuta::test
