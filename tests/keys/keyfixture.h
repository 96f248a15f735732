// The exam fixture with the answer-key work area registered, and helpers to read
// key rows.
#pragma once

#include "exams/examdetails.h"
#include "exams/examfixture.h"
#include "keys/keygrid.h"
#include "keys/keyopeners.h"
#include "keys/keypane.h"
#include "keys/keywindow.h"

#include <QApplication>
#include <QComboBox>
#include <QTimer>

#include <functional>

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
    // The open key window (LYSCevap or TaniCevap).
    keys::KeyWindow* keyWindow() const { return ana->findChild<keys::KeyWindow*>(); }
};

// `n` blanks.
inline QString blanks(int n)
{
    return QString(n, u' ');
}

// `pattern` repeated and cut to `length` characters.
inline QString repeat(const QString& pattern, int length)
{
    QString out;
    while (out.size() < length)
        out += pattern;
    return out.left(length);
}

// Picks a booklet as the user does.
inline void pick(QComboBox* combo, const QString& letter)
{
    const int index = combo->findText(letter);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Runs `drive` on the key-entry grid as soon as it is shown modally (drive ends it
// with accept() or reject()); a grid that never shows fails the test.
inline void whenGridShows(std::function<void(keys::CevapGir*)> drive, int tries = 200)
{
    QTimer::singleShot(5, [drive, tries] {
        auto* grid = qobject_cast<keys::CevapGir*>(QApplication::activeModalWidget());
        if (grid && grid->isVisible())
            drive(grid);
        else if (tries > 0)
            whenGridShows(drive, tries - 1);
        else
            ADD_FAILURE() << "the key grid was not shown";
    });
}

} // namespace kuta::test
