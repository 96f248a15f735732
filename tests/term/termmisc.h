// Steps of the guidance, student and mail whole-term tests that termfixture.h does not
// have: driving a window the program shows modally (exec), the texts a report drew, and
// pictures of the windows to look at.
#pragma once

#include "platform/dao/dao.h"
#include "reports/reportpreview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kuta::test::term {

// The texts a laid-out report drew on all its pages, blanks around them dropped.
inline QStringList drawnTexts(const reports::ReportPreview* preview)
{
    QStringList out;
    if (!preview || !preview->report())
        return out;
    for (const auto& page : preview->report()->pages().pages)
        for (const auto& item : page.items)
            if (!item.text.trimmed().isEmpty())
                out << item.text.trimmed();
    return out;
}

// The exam's row of a constants or key table (the one whose S_No is that of `values`)
// given these values: edited when the exam picker made it, else added.
inline void putExamRow(dao::Database* db, const QString& table, const QVariantMap& values)
{
    auto rs = db->openTable(table);
    ASSERT_TRUE(rs);
    const QString key = values.value("S_No").toString();
    bool found = false;
    for (rs->moveFirst(); !rs->eof() && !found; rs->moveNext())
        found = rs->text("S_No").trimmed() == key;
    if (found) {
        rs->movePrevious();
        ASSERT_TRUE(rs->edit());
    } else {
        ASSERT_TRUE(rs->addNew());
    }
    for (auto it = values.begin(); it != values.end(); ++it)
        ASSERT_TRUE(rs->setValue(it.key(), it.value())) << it.key().toStdString();
    ASSERT_TRUE(rs->update()) << db->lastError().toStdString();
}

} // namespace kuta::test::term
