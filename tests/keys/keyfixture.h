// The exam fixture with the answer-key work area registered, and helpers to read
// key rows.
#pragma once

#include "exams/examdetails.h"
#include "exams/examfixture.h"
#include "keys/keyopeners.h"
#include "keys/keypane.h"

namespace kuta::test {

struct KeyFixture : ExamFixture
{
    KeyFixture() { keys::registerKeyOpeners(openers); }

    // Checks `type` and confirms `no` as its current exam through the exam picker.
    void choose(app::ExamType type, const QString& no)
    {
        confirmTyped(type, no);
        ASSERT_EQ(state().exam(type).examNo, no);
        ASSERT_FALSE(pickerVisible());
    }
    // The value of a field of the key row `no` of a key table.
    QVariant keyValue(dao::Database* db, const QString& table, const QString& no, const QString& field)
    {
        auto rs = db->openTable(table);
        return rs && exams::seekExamRow(rs.get(), "S_No", no) ? rs->value(field) : QVariant();
    }
    keys::KeyPane* pane(const QString& frame) const { return widget<keys::KeyPane>(frame); }
};

} // namespace kuta::test
