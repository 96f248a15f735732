// A new installation opened as at start, a host with the topic openers, and helpers to
// fill the code lists and read the maps.
#pragma once

#include "app/startup.h"
#include "common/installation.h"
#include "common/installedprogram.h"
#include "common/rows.h"
#include "common/testutil.h"
#include "common/windowutil.h"
#include "db/schema.h"
#include "platform/ui/dialogs.h"
#include "topics/topicopeners.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace kuta::test {

struct Topic
{
    const char* code;
    const char* name;
    const char* subject; // nullptr: Null
};

struct TopicsFixture : InstalledProgram
{
    TopicsFixture() { topics::registerTopicOpeners(openers); }

    // Makes the table hold exactly these rows, in this order.
    static void setTopics(dao::Database* db, const QString& table, std::initializer_list<Topic> topics)
    {
        ASSERT_TRUE(db->execute("DELETE FROM [" + table + "]")) << db->lastError().toStdString();
        for (const Topic& t : topics) {
            QVariantMap row{{"E_GrNo", QString::fromUtf8(t.code)}, {"E_GrAd", QString::fromUtf8(t.name)}};
            if (t.subject)
                row.insert("E_Ders", QString::fromUtf8(t.subject));
            addRow(db, table, row);
        }
    }

    // The rows of a table as "code|name|subject" (Null as "-"), in table order.
    static QStringList rows(dao::Database* db, const QString& table)
    {
        QStringList out;
        auto rs = db->openTable(table);
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            QStringList cells;
            for (const char* f : {"E_GrNo", "E_GrAd", "E_Ders"}) {
                const QVariant v = rs->value(QString::fromLatin1(f));
                cells << (v.isNull() ? QStringLiteral("-") : v.toString());
            }
            out << cells.join('|');
        }
        return out;
    }

    // One column of a map, question by question ("SoruNo=value", Null as "-").
    static QStringList mapColumn(dao::Database* db, const QString& table, const QString& column)
    {
        QStringList out;
        auto rs = db->openTable(table);
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            const QVariant v = rs->value(column);
            out << rs->text("SoruNo") + "=" + (v.isNull() ? QStringLiteral("-") : v.toString());
        }
        return out;
    }

    // A trigger that makes the database refuse `what` ("INSERT", "UPDATE", "DELETE") on a table.
    static void refuse(dao::Database* db, const QString& table, const QString& what)
    {
        ASSERT_TRUE(db->execute(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON [%2] BEGIN SELECT "
                                               "RAISE(ABORT, 'yazılamadı'); END")
                                    .arg(what, table)))
            << db->lastError().toStdString();
    }
};

} // namespace kuta::test
