// A program folder with a new installation's kbr.mdb and dbs.mdb, its shared state
// opened as at start, and the main window over it with the exam openers.
#pragma once

#include "app/ana.h"
#include "app/startup.h"
#include "common/installation.h"
#include "common/rows.h"
#include "common/testutil.h"
#include "common/windowutil.h"
#include "db/schema.h"
#include "exams/examopeners.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"

#include <QComboBox>
#include <QDateTime>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace kuta::test {

inline QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// The value of a field in the first row of a table (null when there is none).
inline QVariant firstRowValue(dao::Database* db, const QString& table, const QString& field)
{
    auto rs = db ? db->openTable(table) : nullptr;
    if (!rs || !rs->moveFirst() || !rs->hasCurrent())
        return {};
    return rs->value(field);
}

inline int rowCount(dao::Database* db, const QString& table)
{
    auto rs = db ? db->openTable(table) : nullptr;
    return rs ? rs->recordCount() : -1;
}

struct ExamFixture
{
    TempFolder folder;
    app::OpenerRegistry openers;
    std::unique_ptr<app::Ana> ana;
    ui::ScriptedDialogs dialogs;

    ExamFixture()
    {
        QString error;
        EXPECT_TRUE(newInstallation(folder.path(), &error)) << error.toStdString();
        auto state = std::make_unique<app::AppState>();
        state->programFolder = folder.path();
        EXPECT_EQ(app::openSharedState(*state), app::LoadResult::Loaded);
        exams::registerExamOpeners(openers);
        ana = std::make_unique<app::Ana>(std::move(state), &openers);
        ana->setQuitHandler([] {});
        ana->resize(1000, 700);
    }

    app::AppState& state() { return ana->state(); }
    dao::Database* mainDb() { return state().MainDb.get(); }
    dao::Database* dbsDb() { return state().DbsDb.get(); }

    template <class W = QWidget>
    W* widget(const QString& name) const
    {
        return ui::control<W>(ana.get(), name);
    }
    void click(const QString& name) { test::click(ana.get(), name); }
    bool pickerVisible() const
    {
        QWidget* picker = widget(QStringLiteral("Frame13(0)"));
        return picker && !picker->isHidden();
    }
    QComboBox* pickerCombo() const { return widget<QComboBox>(QStringLiteral("Combo12(0)")); }

    // Switches to the type (the picker opens when it has no exam yet, else through
    // "Sınav No Değiştir") and confirms the text typed into the picker.
    void confirmTyped(app::ExamType type, const QString& text)
    {
        openPicker(type);
        ASSERT_NE(pickerCombo(), nullptr);
        pickerCombo()->setEditText(text);
        click(QStringLiteral("Command44(0)"));
    }
    // The same with the picker's entry at `index` picked from the list.
    void confirmPicked(app::ExamType type, int index)
    {
        openPicker(type);
        ASSERT_NE(pickerCombo(), nullptr);
        ASSERT_LT(index, pickerCombo()->count());
        pickerCombo()->setCurrentIndex(index);
        click(QStringLiteral("Command44(0)"));
    }
    void openPicker(app::ExamType type)
    {
        if (ana->checkedExamType() != type)
            ana->switchExamType(type);
        if (!pickerVisible())
            ana->runOpener(app::opener::RefreshExamPicker);
    }
};

} // namespace kuta::test
